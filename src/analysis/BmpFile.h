#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace endomira {

// Why a bitmap was refused.
enum class TBmpFault {
    None,
    Missing,     // no such file
    Unreadable,  // a folder, a file the user may not read, a read error
    NotBmp,      // another format, whatever its name says
    Unsupported, // a bitmap of a kind that is not read (header, depth or compression)
    TooLarge,    // more pixels than any picture of the program
    Truncated,   // the file ends before its pixels do
    Corrupt,     // the header or the pixel data contradict themselves
};

struct TBmpRead {
    QImage Image; // 24-bit RGB; null on failure
    TBmpFault Fault = TBmpFault::None;
    QString Detail; // what was wrong, naming the file, for a log or a command-line tool
};

// The one reader of the program's bitmaps (captured frames, stored crops): the whole picture or
// a refusal, never a picture with rows that were not in the file. Every common depth is read
// (1, 4 and 8 bits with a palette, RLE8 and RLE4, 16 and 32 bits with or without bit masks,
// 24 bits, bottom-up and top-down); pixels an RLE stream skips on purpose take the palette's
// first colour.
TBmpRead DecodeBmp(QByteArrayView data, const QString& name);

// Reads a file named in the system's own bytes, which need not be valid UTF-8.
TBmpRead ReadBmpFile(const QByteArray& encodedPath);
TBmpRead ReadBmpFile(const QString& path);

} // namespace endomira
