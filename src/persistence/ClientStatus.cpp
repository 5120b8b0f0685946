/*
 * Turns a client library status vector into readable text by interpreting each message in turn and
 * joining the lines with dashes.
 */
#include "ClientStatus.h"

#include <QStringList>

namespace endomira {

QString ClientStatusText(const ISC_STATUS* status) {
    QStringList lines;
    const ISC_STATUS* cursor = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        lines << QString::fromLocal8Bit(buffer);
    }
    return lines.join(QStringLiteral(" - "));
}

} // namespace endomira
