/*
 * Reduces database errors to text and maps known server and client messages to Portuguese
 * sentences for the operator. ErrorText picks the text out of a QSqlError. KnownDBCause and
 * IsLostConnection look for fixed English phrases in that text, ignoring case, and OperatorDBText
 * falls back to the raw text when no phrase matches. TDBError carries the text both as the
 * runtime_error's what() and as a QString, so callers can translate it later.
 */
#include "DBError.h"

#include <QRegularExpression>
#include <QSqlError>

namespace endomira {

QString ErrorText(const QSqlError& error) {
    // The server's lines are preferred. The driver's text is used only when they are empty after
    // trimming, and the result is empty when both are.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) {
        text = error.driverText().trimmed();
    }
    return text;
}

bool IsLostConnection(const QString& text) {
    // Any one of the four phrases found anywhere in the text is enough.
    for (const char* words :
         {"Error reading data from the connection", "Error writing data to the connection",
          "connection shutdown", "connection lost"}) {
        if (text.contains(QLatin1String(words), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

std::optional<QString> KnownDBCause(const QString& text) {
    const auto has = [&](const char* words) {
        return text.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    // The file a server message names, after `before` and between double quotes.
    const auto fileAfter = [&](const char* before) {
        // Escaping keeps the characters of `before` literal in the pattern. When no quoted name
        // follows, the failed match captures an empty string.
        const QRegularExpression pattern(QRegularExpression::escape(QLatin1String(before)) +
                                         QStringLiteral(R"re(\s*"([^"]*)")re"));
        return pattern.match(text).captured(1);
    };
    // The checks run in order and the first phrase found decides. A text that names both an I/O
    // error and a lock conflict, for example, gets the I/O sentence.
    if (has("Cannot transliterate character")) {
        return QStringLiteral("O texto contém um caractere que o banco de dados não aceita (fora "
                              "do conjunto WIN1252, o das letras e símbolos do português).");
    }
    if (has("string right truncation")) {
        // The regex is compiled once and shared by all calls. For example, "expected length 10,
        // actual 12" yields "no máximo 10 caracteres, e o texto tem 12".
        static const QRegularExpression lengths(
            QStringLiteral(R"(expected length (\d+), actual (\d+))"));
        const QRegularExpressionMatch m = lengths.match(text);
        if (m.hasMatch()) {
            return QStringLiteral("Um texto é mais longo do que o campo do banco de dados permite: "
                                  "no máximo %1 caracteres, e o texto tem %2.")
                .arg(m.captured(1), m.captured(2));
        }
        return QStringLiteral("Um texto é mais longo do que o campo do banco de dados permite.");
    }
    if (has("numeric value is out of range") || has("numeric overflow")) {
        return QStringLiteral("Um número está fora do intervalo que o campo do banco de dados "
                              "permite.");
    }
    if (has("Unable to complete network request")) {
        return QStringLiteral("O servidor de banco de dados não está em execução: não foi possível "
                              "conectar a ele nesta máquina.");
    }
    if (has("connection rejected by remote interface")) {
        return QStringLiteral("O servidor de banco de dados não responde.");
    }
    if (IsLostConnection(text)) {
        return QStringLiteral("A conexão com o servidor de banco de dados foi perdida.");
    }
    if (has("user name and password are not defined")) {
        return QStringLiteral("O servidor de banco de dados recusou o usuário e a senha do "
                              "programa.");
    }
    if (has("is not allowed by server configuration")) {
        // The quotes are optional and the capture is lazy, so the path comes out with or without
        // quotes. If the pattern does not match, %1 becomes empty.
        static const QRegularExpression notAllowed(QStringLiteral(
            R"re((?:database at location|Access to database)\s+"?(.+?)"?\s+is not allowed)re"));
        return QStringLiteral("A configuração do servidor de banco de dados não permite abrir "
                              "\"%1\": a pasta não está entre as pastas permitidas.")
            .arg(notAllowed.match(text).captured(1));
    }
    if (has("is not a valid database")) {
        // The server names this file without quotes.
        static const QRegularExpression notDatabase(
            QStringLiteral(R"re(file\s+"?(.+?)"?\s+is not a valid database)re"));
        return QStringLiteral("O arquivo \"%1\" não é um banco de dados válido.")
            .arg(notDatabase.match(text).captured(1));
    }
    if (has("I/O error during")) {
        const QString file = fileAfter("operation for file");
        // Only the create flag or the create phrase marks a creation. With either present, a
        // missing entry means a missing folder rather than a missing database file.
        const bool creating = has("O_CREAT") || has("trying to create file");
        if (creating && has("No such file or directory")) {
            return QStringLiteral("A pasta de \"%1\" não existe.").arg(file);
        }
        if (creating && has("Permission denied")) {
            return QStringLiteral("O servidor de banco de dados não tem permissão para criar o "
                                  "arquivo \"%1\" (a pasta deve ser gravável pelo usuário do "
                                  "servidor).")
                .arg(file);
        }
        if (has("No such file or directory")) {
            return QStringLiteral("O arquivo de banco de dados \"%1\" não existe.").arg(file);
        }
        if (has("Permission denied")) {
            return QStringLiteral("O servidor de banco de dados não tem permissão para usar o "
                                  "arquivo \"%1\".")
                .arg(file);
        }
        if (has("No space left on device")) {
            return QStringLiteral("Não há espaço no disco para o arquivo de banco de dados \"%1\".")
                .arg(file);
        }
        return QStringLiteral("O servidor de banco de dados não conseguiu ler ou gravar o arquivo "
                              "\"%1\".")
            .arg(file);
    }
    // All three phrases mean that another transaction holds the row, so they share the same advice
    // to retry.
    if (has("lock conflict") || has("deadlock") || has("update conflicts with concurrent update")) {
        return QStringLiteral("O registro está sendo alterado por outra conexão; tente novamente.");
    }
    return std::nullopt;
}

QString OperatorDBText(const QString& text) {
    // When no cause is known, the text passes through unchanged, in English as the server wrote
    // it.
    return KnownDBCause(text).value_or(text);
}

TDBError::TDBError(const QString& message)
    : std::runtime_error(message.toStdString()), Message_(message) {}

// Delegates to the message constructor, so what() and Message() both hold the ErrorText result.
TDBError::TDBError(const QSqlError& error) : TDBError(ErrorText(error)) {}

} // namespace endomira
