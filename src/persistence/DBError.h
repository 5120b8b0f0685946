#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

class QSqlError;

namespace endomira {

// A failed database statement or connection. The text is what the server or the client library
// said (or, for values the program converts itself, a text in the same style), so that the error
// translation shown to the operator reads the same words whatever raised it.
class TDBError : public std::runtime_error {
public:
    explicit TDBError(const QString& message);
    explicit TDBError(const QSqlError& error);

    const QString& Message() const { return Message_; }

private:
    QString Message_;
};

// The text of a failed statement: the server's lines, else the client driver's own words.
QString ErrorText(const QSqlError& error);

// The operator's sentence, in Portuguese, for a server or client text whose cause is known: a
// character outside the database's WIN1252, a text longer than its column, a server that is not
// running, does not answer or was lost, a refused login, a database file that is missing, closed
// to the server, not a database or in a folder the server may not open, a record another
// connection is changing. Nullopt for any other text.
std::optional<QString> KnownDBCause(const QString& text);
// True for a text that says this program's connection to the server is gone (the server was
// stopped or restarted, the link broke, or the server ended the attachment).
bool IsLostConnection(const QString& text);
// The known cause's sentence, else the text as it is.
QString OperatorDBText(const QString& text);

} // namespace endomira
