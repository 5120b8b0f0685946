#pragma once

#include <QString>
#include <ibase.h>

namespace endomira {

// The client library's message for a failed call, its lines joined as the Qt driver joins them.
QString ClientStatusText(const ISC_STATUS* status);

} // namespace endomira
