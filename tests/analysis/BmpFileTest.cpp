// The bitmap reader: every common kind of BMP read whole, and every damaged or foreign file
// refused, never decoded into a picture with rows the file did not hold.
#include "BmpFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace endomira {
namespace {

void Put16(QByteArray& b, int at, int v) {
    b[at] = static_cast<char>(v & 0xff);
    b[at + 1] = static_cast<char>((v >> 8) & 0xff);
}

void Put32(QByteArray& b, int at, std::int64_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    }
}

// A bitmap with a 40-byte header (or `headerSize`), the given palette (BGR0 entries), bit masks
// behind the header when given, and the pixel bytes as they stand in the file.
QByteArray Bmp(int width, int height, int bits, int compression, const QByteArray& pixels,
               const std::vector<std::uint32_t>& palette = {},
               const std::vector<std::uint32_t>& masks = {}, int headerSize = 40) {
    const int tables = static_cast<int>(4 * (palette.size() + masks.size()));
    const int offset = 14 + headerSize + tables;
    QByteArray b(offset, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, offset + pixels.size());
    Put32(b, 10, offset);
    Put32(b, 14, headerSize);
    Put32(b, 18, width);
    Put32(b, 22, height);
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    Put32(b, 30, compression);
    Put32(b, 34, pixels.size());
    Put32(b, 46, static_cast<std::int64_t>(palette.size()));
    int at = 14 + headerSize;
    for (const std::uint32_t m : masks) {
        Put32(b, at, m);
        at += 4;
    }
    for (const std::uint32_t c : palette) {
        Put32(b, at, c);
        at += 4;
    }
    return b + pixels;
}

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (const int v : values) {
        b.append(static_cast<char>(v));
    }
    return b;
}

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// Pixels as "RRGGBB" texts, row after row, for readable failures.
std::vector<QString> Pixels(const QImage& image) {
    std::vector<QString> out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            out.push_back(
                QString::number(image.pixel(x, y) & 0xffffff, 16).rightJustified(6, u'0'));
        }
    }
    return out;
}

// A picture in which every pixel differs from its neighbours.
QImage Pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y,
                           qRgb((x * 37 + y) & 0xff, (y * 53 + x * 3) & 0xff, (x ^ y) & 0xff));
        }
    }
    return image;
}

TEST(BmpFile, ReadsTheKindsOfBitmapThatQtWrites) {
    const QImage rgb = Pattern(13, 7); // odd width: every row is padded
    QImage grey(13, 7, QImage::Format_Grayscale8);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x) {
            grey.setPixel(x, y, static_cast<uint>((x * 19 + y * 7) & 0xff));
        }
    }
    const QImage cases[] = {rgb, rgb.convertToFormat(QImage::Format_RGB32),
                            grey.convertToFormat(QImage::Format_Indexed8),
                            rgb.convertToFormat(QImage::Format_Mono)};
    for (const QImage& image : cases) {
        SCOPED_TRACE(static_cast<int>(image.format()));
        const TBmpRead read = DecodeBmp(Encoded(image, "BMP"), QStringLiteral("x.bmp"));
        ASSERT_EQ(read.Fault, TBmpFault::None) << qPrintable(read.Detail);
        EXPECT_EQ(read.Image.format(), QImage::Format_RGB888);
        EXPECT_EQ(Pixels(read.Image), Pixels(image.convertToFormat(QImage::Format_RGB888)));
    }
}

TEST(BmpFile, ReadsMasksPalettesAndCompressionBuiltByHand) {
    const std::uint32_t black = 0x000000, red = 0xff0000, green = 0x00ff00; // palette: BGR0
    const struct {
        const char* Case;
        QByteArray File;
        std::vector<QString> Expected; // rows from the top
    } cases[] = {
        // 2 x 2 at 16 bits, 5-5-5 without masks: 31 widens to ff, 16 to 84.
        {"16-bit 555",
         Bmp(2, 2, 16, 0, Bytes({0x1f, 0x00, 0xe0, 0x03, 0x00, 0x7c, 0x10, 0x42})),
         {"ff0000", "848484", "0000ff", "00ff00"}},
        // 5-6-5 under explicit masks behind the header.
        {"16-bit 565 masks",
         Bmp(1, 1, 16, 3, Bytes({0xe0, 0x07, 0, 0}), {}, {0xf800, 0x07e0, 0x001f}),
         {"00ff00"}},
        // Top-down (negative height) 24 bits: the first row in the file is the top.
        {"top-down", Bmp(1, -2, 24, 0, Bytes({0, 0, 255, 0, 0, 255, 0, 0})), {"ff0000", "00ff00"}},
        // 32 bits with masks in a V5 header, blue in the high byte.
        {"V5 masks",
         [] {
             QByteArray b = Bmp(1, 1, 32, 3, Bytes({0x11, 0x22, 0x33, 0x44}), {}, {}, 124);
             Put32(b, 14 + 40, 0x000000ff);
             Put32(b, 14 + 44, 0x0000ff00);
             Put32(b, 14 + 48, 0xff000000);
             return b;
         }(),
         {"112244"}},
        // RLE8, 4 x 3: the bottom row a run and a literal, end of line, a jump over the middle
        // row to the top row's second pixel, one pixel, end of bitmap. The pixels skipped take
        // the palette's first colour.
        {"RLE8 with a jump and an early end",
         Bmp(4, 3, 8, 1, Bytes({1, 1, 0, 3, 2, 1, 2, 0, 0, 0, 0, 2, 1, 1, 1, 2, 0, 1}),
             {black, red, green}),
         {"000000", "00ff00", "000000", "000000", "000000", "000000", "000000", "000000", "ff0000",
          "00ff00", "ff0000", "00ff00"}},
        // RLE4: a run of three alternating 1 and 2, a literal of 2, 1, 2, end of bitmap.
        {"RLE4",
         Bmp(6, 1, 4, 2, Bytes({3, 0x12, 0, 3, 0x21, 0x20, 0, 1}), {black, red, green}),
         {"ff0000", "00ff00", "ff0000", "00ff00", "ff0000", "00ff00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const TBmpRead read = DecodeBmp(c.File, QStringLiteral("x.bmp"));
        ASSERT_EQ(read.Fault, TBmpFault::None) << qPrintable(read.Detail);
        EXPECT_EQ(Pixels(read.Image), c.Expected);
    }
}

TEST(BmpFile, DamagedAndForeignFilesAreRefusedNotHalfRead) {
    const QByteArray frame = Encoded(Pattern(640, 480), "BMP");
    const int offset = 54;
    QByteArray offsetPastData = frame;
    Put32(offsetPastData, 10, frame.size() - 100);
    QByteArray headerOverlap = frame;
    Put32(headerOverlap, 10, 40);
    QByteArray hugeSides = frame;
    Put32(hugeSides, 18, 100000);
    Put32(hugeSides, 22, 100000);
    QByteArray unknownHeader = Bmp(1, 1, 24, 0, Bytes({0, 0, 0, 0}));
    Put32(unknownHeader, 14, 20);
    // The smallest GIF: one transparent pixel.
    const QByteArray gif =
        Bytes({0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0,    0x80, 0, 0,    0xff, 0xff,
               0xff, 0,    0,    0,    0x21, 0xf9, 4, 1, 0, 0,    0,    0, 0x2c, 0,    0,
               0,    0,    1,    0,    1,    0,    0, 2, 2, 0x44, 1,    0, 0x3b});
    QByteArray badMask = Bmp(1, 1, 32, 3, Bytes({0, 0, 0, 0}), {}, {0x00ff00ff, 0xff00, 0xff});
    const std::uint32_t grey = 0x808080;
    const struct {
        const char* Case;
        QByteArray File;
        TBmpFault Fault;
    } cases[] = {
        {"empty", QByteArray(), TBmpFault::NotBmp},
        {"a GIF", gif, TBmpFault::NotBmp},
        {"a PNG", Encoded(Pattern(8, 8), "PNG"), TBmpFault::NotBmp},
        {"frame cut in half", frame.left(frame.size() / 2), TBmpFault::Truncated},
        {"frame cut after its header", frame.left(offset), TBmpFault::Truncated},
        {"frame cut inside its header", frame.left(30), TBmpFault::Truncated},
        {"frame short by one byte", frame.left(frame.size() - 1), TBmpFault::Truncated},
        {"data offset past the data", offsetPastData, TBmpFault::Truncated},
        {"data offset inside the header", headerOverlap, TBmpFault::Corrupt},
        {"RLE8 stream that ends early", Bmp(4, 3, 8, 1, Bytes({4, 1, 0, 0, 4, 1}), {0, grey}),
         TBmpFault::Truncated},
        {"RLE4 literal cut short", Bmp(4, 1, 4, 2, Bytes({0, 4, 0x12}), {0, grey}),
         TBmpFault::Truncated},
        {"RLE8 run past the row", Bmp(4, 1, 8, 1, Bytes({5, 1, 0, 1}), {0, grey}),
         TBmpFault::Corrupt},
        {"palette index out of range", Bmp(2, 1, 8, 0, Bytes({0, 2, 0, 0}), {0, grey}),
         TBmpFault::Corrupt},
        {"palette cut short", Bmp(1, 1, 8, 0, QByteArray(), {0, grey}).left(14 + 40 + 6),
         TBmpFault::Truncated},
        {"sides beyond any picture", hugeSides, TBmpFault::TooLarge},
        {"no rows", Bmp(1, 0, 24, 0, Bytes({0, 0, 0, 0})), TBmpFault::Corrupt},
        {"JPEG compression", Bmp(1, 1, 24, 4, Bytes({0, 0, 0, 0})), TBmpFault::Unsupported},
        {"7 bits a pixel", Bmp(1, 1, 7, 0, Bytes({0, 0, 0, 0})), TBmpFault::Unsupported},
        {"unknown header", unknownHeader, TBmpFault::Unsupported},
        {"masks with a gap", badMask, TBmpFault::Corrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const TBmpRead read = DecodeBmp(c.File, QStringLiteral("frame.bmp"));
        EXPECT_EQ(read.Fault, c.Fault) << qPrintable(read.Detail);
        EXPECT_TRUE(read.Image.isNull());
        EXPECT_TRUE(read.Detail.endsWith(QStringLiteral(": frame.bmp"))) << qPrintable(read.Detail);
    }
}

TEST(BmpFile, FilesAreOpenedByTheirOwnBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    // A Latin-1 "é": not UTF-8, so no QString names this file.
    const QByteArray latin1 = folder + "/fr\xe9.bmp";
    {
        const QByteArray bytes = Encoded(Pattern(3, 2), "BMP");
        FILE* file = std::fopen(latin1.constData(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file),
                  static_cast<std::size_t>(bytes.size()));
        std::fclose(file);
    }
    const TBmpRead read = ReadBmpFile(latin1);
    ASSERT_EQ(read.Fault, TBmpFault::None) << qPrintable(read.Detail);
    EXPECT_EQ(Pixels(read.Image), Pixels(Pattern(3, 2)));
    std::remove(latin1.constData()); // the temporary folder's cleaning cannot name it

    EXPECT_EQ(ReadBmpFile(folder + "/missing.bmp").Fault, TBmpFault::Missing);
    EXPECT_EQ(ReadBmpFile(folder).Fault, TBmpFault::Unreadable);
    EXPECT_EQ(ReadBmpFile(QDir(dir.path()).filePath(QStringLiteral("missing.bmp"))).Fault,
              TBmpFault::Missing);
}

} // namespace
} // namespace endomira
