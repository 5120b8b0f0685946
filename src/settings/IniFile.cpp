/*
 * Reads and edits single values of an INI file as text lines, so that a write changes one line and
 * leaves the others as they were. Load turns the file into lines and remembers its byte-order
 * mark, its encoding, its line ending and whether it ends with one. Small parsers recognise
 * headers, comments and key=value lines, and FindSection with SectionEnd bounds the first matching
 * section. Read and Write both reload the file at each call and keep nothing between calls. State
 * judges the raw bytes apart from all of this.
 */
#include "IniFile.h"

#include "SingleLineText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringList>
#include <stdexcept>

namespace endomira {

namespace {

// The file as lines, with what is needed to write it back byte for byte where nothing changed.
struct TIniText {
    // Lines are held without their ends; Eol is the single ending Write joins them with.
    QStringList Lines;
    QString Eol = QStringLiteral("\n");
    bool EndsWithEol = true;
    bool Utf8 = true;
    bool Bom = false;
};

std::optional<TIniText> Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    TIniText text;
    // The mark is stripped so that the first line parses as a header, and it is remembered so that
    // Write puts it back.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text.Bom = true;
        bytes.remove(0, 3);
    }
    // Files written on other systems may be in the Windows code page; Latin-1 keeps every byte.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString content = utf8.decode(bytes);
    // A decoding error anywhere sends the whole file to Latin-1, and Write then encodes it back
    // the same way.
    if (utf8.hasError()) {
        text.Utf8 = false;
        content = QString::fromLatin1(bytes);
    }
    // One CRLF anywhere makes CRLF the ending of every line when the file is written back.
    if (content.contains(QStringLiteral("\r\n"))) {
        text.Eol = QStringLiteral("\r\n");
    }
    // Splitting "a\nb\n" gives a, b and an empty last item, which is dropped here. An empty file
    // gives one empty item, and so no lines at all.
    text.EndsWithEol = content.isEmpty() || content.endsWith(QLatin1Char('\n'));
    text.Lines = content.split(QLatin1Char('\n'));
    if (text.EndsWithEol) {
        text.Lines.removeLast();
    }
    // Removes the \r of CRLF endings, and of any line ending in \r, so keys and values never carry
    // it.
    for (QString& line : text.Lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    return text;
}

// "[NAME]" -> NAME, else nullopt.
std::optional<QString> SectionName(const QString& line) {
    // "[ Camera ]" gives "Camera"; "[]" gives an empty name but is still a header.
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        return t.mid(1, t.size() - 2).trimmed();
    }
    return std::nullopt;
}

bool IsComment(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// "key=value" -> (key, value) with both trimmed.
std::optional<std::pair<QString, QString>> KeyValue(const QString& line) {
    // Comments are skipped even when they contain '='.
    if (IsComment(line)) {
        return std::nullopt;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // eq <= 0 rejects lines without '=' and lines that start with it. " =x" has eq 1 and gives an
    // empty key.
    if (eq <= 0) {
        return std::nullopt;
    }
    return std::make_pair(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first line of the first matching section's header, or -1.
qsizetype FindSection(const QStringList& lines, const QString& section) {
    // Only the first match is returned, so a later section with the same name is never seen by
    // Read or Write.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i]);
        if (name && SameName(*name, section)) {
            return i;
        }
    }
    return -1;
}

// One past the last line of the section whose header is at `header`.
qsizetype SectionEnd(const QStringList& lines, qsizetype header) {
    // A section runs to the next header or to the end of the file. Lines before the first header
    // belong to no section.
    qsizetype i = header + 1;
    while (i < lines.size() && !SectionName(lines[i])) {
        ++i;
    }
    return i;
}

// Only one pair of surrounding double quotes is stripped. A value needs at least two characters,
// so a lone quote stays as it is.
QString Unquoted(const QString& value) {
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
        value.endsWith(QLatin1Char('"'))) {
        return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

// Each call loads the file anew, so a value written by another program is seen at once.
std::optional<QString> TIniFile::Read(const QString& section, const QString& key) const {
    const auto text = Load(Path_);
    if (!text) {
        return std::nullopt;
    }
    const qsizetype header = FindSection(text->Lines, section);
    if (header < 0) {
        return std::nullopt;
    }
    const qsizetype end = SectionEnd(text->Lines, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const auto kv = KeyValue(text->Lines[i]);
        if (kv && SameName(kv->first, key)) {
            return Unquoted(kv->second);
        }
    }
    return std::nullopt;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    return Read(section, key).value_or(def);
}

void TIniFile::Write(const QString& section, const QString& key, const QString& value) const {
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
        throw std::runtime_error(QStringLiteral("A chave %1 da seção [%2] não pode receber um "
                                                "texto com quebra de linha; %3 não foi alterado.")
                                     .arg(key, section, Path_)
                                     .toStdString());
    }
    // A file that cannot be loaded is treated as empty, with the defaults of UTF-8, no mark and \n
    // endings.
    TIniText text = Load(Path_).value_or(TIniText{});
    QStringList& lines = text.Lines;
    const QString newLine = key + QLatin1Char('=') + value;
    const qsizetype header = FindSection(lines, section);
    if (header < 0) {
        // A new section goes at the end, after a blank line when the file has content.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) {
            lines.append(QString());
        }
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(newLine);
    } else {
        const qsizetype end = SectionEnd(lines, header);
        bool replaced = false;
        for (qsizetype i = header + 1; i < end; ++i) {
            const auto kv = KeyValue(lines[i]);
            if (kv && SameName(kv->first, key)) {
                // Keep the key as the file spells it and any indentation before it.
                const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
                // A line such as " =old" has no key text left after trimming, so it is rewritten
                // whole.
                lines[i] = lines[i].left(eq).trimmed().isEmpty()
                               ? newLine
                               : lines[i].left(eq).trimmed() + QLatin1Char('=') + value;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            // After the section's last non-blank line, so that blank lines between sections stay.
            qsizetype at = end;
            // Example: for the lines [S], a=1, a blank and [T], end is 3. The blank line moves at
            // back to 2, so the new key follows a=1 and the blank stays before [T].
            while (at > header + 1 && lines[at - 1].trimmed().isEmpty()) {
                --at;
            }
            lines.insert(at, newLine);
        }
    }

    // Every line is joined with the one ending Load chose, and the file always ends with it.
    const QString content = lines.join(text.Eol) + text.Eol;
    QByteArray bytes = text.Utf8 ? content.toUtf8() : content.toLatin1();
    if (text.Bom) {
        bytes.prepend("\xEF\xBB\xBF");
    }
    // QSaveFile writes to a temporary file and replaces Path_ only on commit, so a failed write
    // leaves the old file in place.
    QSaveFile file(Path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(Path_, file.errorString()).toStdString());
    }
}

// Works on the raw bytes and checks in this order: missing, unreadable (a folder, no permission, a
// failed open or a failed read), not text, then empty.
TIniFile::TState TIniFile::State(QString* reason) const {
    const QFileInfo info(Path_);
    if (!info.exists()) {
        return TState::Missing;
    }
    QFile file(Path_);
    if (info.isDir() || !info.isReadable() || !file.open(QIODevice::ReadOnly)) {
        if (reason != nullptr) {
            *reason = info.isDir()         ? QStringLiteral("é uma pasta")
                      : !info.isReadable() ? QStringLiteral("sem permissão de leitura")
                                           : file.errorString();
        }
        return TState::Unreadable;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (reason != nullptr) {
            *reason = file.errorString();
        }
        return TState::Unreadable;
    }
    // The mark alone leaves nothing behind, so a file holding only a BOM is Empty.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    bool blank = true;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        // Tabs, line ends, form feeds and the old end-of-file mark are text; other control
        // bytes (NUL above all) are not.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f' &&
            c != 0x1a) {
            return TState::NotText;
        }
        // 0x1A passes as text but is not blank, so a file holding only that byte is Text.
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
            blank = false;
        }
    }
    if (blank) {
        return TState::Empty;
    }
    return TState::Text;
}

} // namespace endomira
