/*
 * Finds line breaks of several kinds and folds text onto one line, character by character.
 */
#include "SingleLineText.h"

namespace endomira {

namespace {

bool IsLineBreak(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

bool HasLineBreak(QStringView text) {
    for (const QChar c : text) {
        if (IsLineBreak(c)) {
            return true;
        }
    }
    return false;
}

// Each run of breaks becomes at most one blank. No blank is added at the start, because out is
// still empty, nor at the end, because no character follows. None is added beside an existing
// space either. For example, "A\r\n B" gives "A B", and "\nA" gives "A".
QString SingleLineText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsLineBreak(text[i])) {
            out.append(text[i]);
            continue;
        }
        // Breaks next to each other, such as \r\n or blank lines, form one run.
        while (i + 1 < text.size() && IsLineBreak(text[i + 1])) {
            ++i;
        }
        const bool blankBefore = !out.isEmpty() && out.back() == u' ';
        const bool blankAfter = i + 1 < text.size() && text[i + 1] == u' ';
        if (!out.isEmpty() && i + 1 < text.size() && !blankBefore && !blankAfter) {
            out.append(u' ');
        }
    }
    return out;
}

} // namespace endomira
