#pragma once

#include <QString>
#include <QStringView>

namespace endomira {

// Line breaks in the broad sense: line feed, carriage return, vertical tab, form feed, next
// line and the Unicode line and paragraph separators. Any of them ends a line for some reader.
bool HasLineBreak(QStringView text);

// The text on one line: each run of line breaks becomes one blank, or nothing where a blank
// already stands beside it ("Rua A\nSão Paulo" -> "Rua A São Paulo").
QString SingleLineText(QStringView text);

} // namespace endomira
