/*
 * Decodes Windows bitmap bytes into a 24-bit RGB QImage, or refuses them with a fault and a
 * message naming the file. ReadBmpFile checks the path with stat, refuses anything that is not a
 * regular file or is too large, reads the whole file into memory and hands the bytes to DecodeBmp.
 * DecodeBmp runs a TDecoder: Decode first calls ReadHeader, which fills the geometry, depth,
 * compression, palette and bit masks kept as members, then allocates the picture and fills it
 * through DecodeRle or DecodeRows. Each step returns the first failure it meets, so ReadHeader
 * must run before either decoder. TChannel turns the masked colour parts of 16- and 32-bit pixels
 * into 8-bit values.
 */
#include "BmpFile.h"

#include <QFile>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace endomira {

namespace {

// The file header: the 'BM' mark, then fields up to the pixel data offset at byte 10.
constexpr std::int64_t kFileHeaderSize = 14;
// No picture of the program comes near: a frame is 640 x 480.
constexpr std::int64_t kMaxSide = 16384;
// kMaxSide alone would allow 16384 x 16384, about 268 million pixels; this caps the product as
// well.
constexpr std::int64_t kMaxPixels = 40'000'000;
// The largest file such a picture can need (32 bits a pixel, every header, a full palette).
constexpr std::int64_t kMaxFileSize = kMaxPixels * 4 + 4 * kMaxSide + 4096;

// The compression codes as stored at byte 16 of the info header; ReadHeader refuses any code not
// listed here.
enum TCompression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

struct TFailure {
    TBmpFault Fault;
    QString Detail;
};

// Little-endian reads; the caller must already know the bytes lie inside the data.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One colour part under a bit mask, widened to 8 bits by repeating its bits (a 5-bit 31 becomes
// 255, a 1-bit 1 becomes 255); parts wider than 8 bits keep their top 8.
class TChannel {
public:
    // False for a mask whose bits are not contiguous.
    bool Set(std::uint32_t mask) {
        // Shift_ and Bits_ place and size the part; a zero mask yields a part that always reads 0.
        Mask_ = mask;
        Shift_ = mask == 0 ? 0 : std::countr_zero(mask);
        Bits_ = std::popcount(mask);
        // The shifted mask is contiguous only if it has the form 2^k - 1, so adding 1 clears all
        // its bits: 0x7c00 shifts to 0x1f, and 0x1f & 0x20 is 0; the mask 0x5 gives 5 & 6 = 4 and
        // is refused.
        return mask == 0 || ((mask >> Shift_) & ((mask >> Shift_) + 1)) == 0;
    }
    std::uint8_t Of(std::uint32_t pixel) const {
        if (Bits_ == 0) {
            return 0;
        }
        const std::uint32_t v = (pixel & Mask_) >> Shift_;
        // Wider parts drop their low bits: a 10-bit 1023 shifted right by 2 gives 255.
        if (Bits_ >= 8) {
            return static_cast<std::uint8_t>(v >> (Bits_ - 8));
        }
        std::uint32_t wide = 0;
        int have = 0;
        // The part's bits are repeated until 8 or more are gathered, then the top 8 are kept: a
        // 5-bit 16 (10000) becomes 1000010000, and shifted right by 2 that gives 132.
        while (have < 8) {
            wide = (wide << Bits_) | v;
            have += Bits_;
        }
        return static_cast<std::uint8_t>(wide >> (have - 8));
    }

private:
    std::uint32_t Mask_ = 0;
    int Shift_ = 0;
    int Bits_ = 0;
};

struct TRgb {
    std::uint8_t R = 0, G = 0, B = 0;
};

class TDecoder {
public:
    // The decoder reads the bytes in place, so the data must outlive it.
    TDecoder(QByteArrayView data, const QString& name)
        : Data_(reinterpret_cast<const std::uint8_t*>(data.data())), Size_(data.size()),
          Name_(name) {}

    // The picture, or the reason it is refused.
    std::optional<TFailure> Decode(QImage& out);

private:
    TFailure Fail(TBmpFault fault, const QString& what) const {
        return {fault, QStringLiteral("%1: %2").arg(what, Name_)};
    }
    std::optional<TFailure> ReadHeader();
    std::optional<TFailure> DecodeRows(QImage& out) const;
    std::optional<TFailure> DecodeRle(QImage& out) const;
    // The colour of a palette index; false when the palette has no such entry.
    bool PaletteColour(int index, TRgb& colour) const {
        // An index past the declared colour count is refused even though Palette_ has 256 slots.
        if (index >= static_cast<int>(Palette_.size()) || index >= Colours_) {
            return false;
        }
        colour = Palette_[static_cast<std::size_t>(index)];
        return true;
    }

    const std::uint8_t* Data_;
    std::int64_t Size_;
    QString Name_;

    // Filled by ReadHeader. Height_ is always positive once the header passes, with TopDown_
    // holding the row order; Colours_ is the number of palette entries read.
    std::int64_t DataOffset_ = 0;
    std::int64_t Width_ = 0;
    std::int64_t Height_ = 0;
    bool TopDown_ = false;
    int Bits_ = 0;
    std::uint32_t Compression_ = kRgb;
    int Colours_ = 0;
    std::array<TRgb, 256> Palette_{};
    TChannel Red_, Green_, Blue_;
};

std::optional<TFailure> TDecoder::ReadHeader() {
    if (Size_ < 2 || Data_[0] != 'B' || Data_[1] != 'M') {
        return Fail(TBmpFault::NotBmp, QStringLiteral("not a BMP file"));
    }
    // Four bytes past the file header are needed to read the info header's size; these 18 bytes
    // also cover the data offset read next.
    if (Size_ < kFileHeaderSize + 4) {
        return Fail(TBmpFault::Truncated, QStringLiteral("truncated BMP file (no header)"));
    }
    DataOffset_ = U32(Data_ + 10);
    const std::int64_t headerSize = U32(Data_ + kFileHeaderSize);
    // A 12-byte core header stores width and height in 16 bits and has no compression or
    // colour-count fields.
    const bool core = headerSize == 12;
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64 &&
        headerSize != 108 && headerSize != 124) {
        return Fail(TBmpFault::Unsupported,
                    QStringLiteral("unsupported BMP header of %1 bytes").arg(headerSize));
    }
    // The whole info header must be present before any of its fields are read through h.
    if (Size_ < kFileHeaderSize + headerSize) {
        return Fail(TBmpFault::Truncated, QStringLiteral("truncated BMP file (header cut short)"));
    }
    const std::uint8_t* h = Data_ + kFileHeaderSize;
    int planes = 0;
    if (core) {
        Width_ = U16(h + 4);
        Height_ = U16(h + 6);
        planes = U16(h + 8);
        Bits_ = U16(h + 10);
    } else {
        // Signed 32-bit values; a negative height marks a top-down bitmap.
        Width_ = static_cast<std::int32_t>(U32(h + 4));
        Height_ = static_cast<std::int32_t>(U32(h + 8));
        planes = U16(h + 12);
        Bits_ = U16(h + 14);
        Compression_ = U32(h + 16);
        // A count of 0 means a full palette, settled further down; the cap keeps the cast to int
        // in range.
        Colours_ = static_cast<int>(std::min<std::uint32_t>(U32(h + 32), 1u << 16));
    }
    TopDown_ = Height_ < 0;
    // Height_ is 64-bit, so negating the most negative 32-bit height does not overflow.
    Height_ = TopDown_ ? -Height_ : Height_;
    if (planes != 1 || Width_ <= 0 || Height_ <= 0) {
        return Fail(TBmpFault::Corrupt,
                    QStringLiteral("BMP header gives %1 x %2 pixels in %3 planes")
                        .arg(Width_)
                        .arg(TopDown_ ? -Height_ : Height_)
                        .arg(planes));
    }
    // The product is taken in 64 bits and cannot overflow after the side checks.
    if (Width_ > kMaxSide || Height_ > kMaxSide || Width_ * Height_ > kMaxPixels) {
        return Fail(TBmpFault::TooLarge,
                    QStringLiteral("BMP of %1 x %2 pixels is too large").arg(Width_).arg(Height_));
    }
    const bool depthKnown =
        Bits_ == 1 || Bits_ == 4 || Bits_ == 8 || Bits_ == 16 || Bits_ == 24 || Bits_ == 32;
    const bool masked = Compression_ == kBitFields || Compression_ == kAlphaBitFields;
    // RLE is accepted only for bottom-up bitmaps of its own depth, and bit masks only for 16 or 32
    // bits; core headers have no masks, so they cannot give 16 or 32 bits.
    const bool compressionFits = (Compression_ == kRgb && depthKnown) ||
                                 (Compression_ == kRle8 && Bits_ == 8 && !TopDown_) ||
                                 (Compression_ == kRle4 && Bits_ == 4 && !TopDown_) ||
                                 (masked && (Bits_ == 16 || Bits_ == 32));
    if (!compressionFits || (core && Bits_ == 16) || (core && Bits_ == 32)) {
        return Fail(TBmpFault::Unsupported,
                    QStringLiteral("unsupported BMP of %1 bits a pixel with compression %2")
                        .arg(Bits_)
                        .arg(Compression_));
    }

    // Bit masks, then the palette, then the pixels.
    std::int64_t tableEnd = kFileHeaderSize + headerSize;
    if (Bits_ == 16 || Bits_ == 32) {
        // Without masks, 32-bit pixels are 8-8-8 with the top byte ignored, and 16-bit pixels are
        // 5-5-5.
        std::uint32_t masks[3] = {0x00ff0000u, 0x0000ff00u, 0x000000ffu};
        if (Bits_ == 16) {
            masks[0] = 0x7c00u;
            masks[1] = 0x03e0u;
            masks[2] = 0x001fu;
        }
        if (masked) {
            // Headers of 52 bytes or more hold the masks themselves, right after their first 40
            // bytes.
            const std::uint8_t* at = h + 40;
            if (headerSize < 52) {
                // Behind a plain header, as three (or four, with alpha) words of their own.
                const std::int64_t words = Compression_ == kAlphaBitFields ? 4 : 3;
                if (Size_ < tableEnd + 4 * words) {
                    return Fail(TBmpFault::Truncated,
                                QStringLiteral("truncated BMP file (bit masks cut short)"));
                }
                at = Data_ + tableEnd;
                tableEnd += 4 * words;
            }
            // Only the red, green and blue masks are read; an alpha mask only moves tableEnd.
            for (int i = 0; i < 3; ++i) {
                masks[i] = U32(at + 4 * i);
            }
        }
        if (!Red_.Set(masks[0]) || !Green_.Set(masks[1]) || !Blue_.Set(masks[2])) {
            return Fail(TBmpFault::Corrupt, QStringLiteral("BMP bit masks are not contiguous"));
        }
    } else if (Bits_ <= 8) {
        // A palette depth of 1, 4 or 8 bits allows 2, 16 or 256 entries.
        const int most = 1 << Bits_;
        if (Colours_ == 0) {
            Colours_ = most;
        }
        if (Colours_ > most) {
            return Fail(
                TBmpFault::Corrupt,
                QStringLiteral("BMP palette of %1 colours for %2 bits").arg(Colours_).arg(Bits_));
        }
        // Core palette entries are 3 bytes; the others carry a fourth, unused byte.
        const std::int64_t entry = core ? 3 : 4;
        if (Size_ < tableEnd + Colours_ * entry) {
            return Fail(TBmpFault::Truncated,
                        QStringLiteral("truncated BMP file (palette cut short)"));
        }
        for (int i = 0; i < Colours_; ++i) {
            const std::uint8_t* p = Data_ + tableEnd + i * entry;
            // Entries are stored blue, green, red.
            Palette_[static_cast<std::size_t>(i)] = {p[2], p[1], p[0]};
        }
        tableEnd += Colours_ * entry;
    }
    // The pixels must start after the header, masks and palette; a gap before them is allowed.
    if (DataOffset_ < tableEnd) {
        return Fail(
            TBmpFault::Corrupt,
            QStringLiteral("BMP pixel data at byte %1 overlaps its header, which ends at %2")
                .arg(DataOffset_)
                .arg(tableEnd));
    }
    return std::nullopt;
}

std::optional<TFailure> TDecoder::DecodeRows(QImage& out) const {
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits give 120 bits, (120 + 31) / 32
    // * 4 = 16 bytes.
    const std::int64_t stride = (Width_ * Bits_ + 31) / 32 * 4;
    const std::int64_t needed = stride * Height_;
    // Checking the offset first keeps the subtraction from going negative.
    if (DataOffset_ > Size_ || Size_ - DataOffset_ < needed) {
        return Fail(TBmpFault::Truncated,
                    QStringLiteral("truncated BMP file (%1 bytes of pixels from byte %2, the file "
                                   "has %3 bytes)")
                        .arg(needed)
                        .arg(DataOffset_)
                        .arg(Size_));
    }
    const int width = static_cast<int>(Width_);
    for (std::int64_t fileRow = 0; fileRow < Height_; ++fileRow) {
        const std::uint8_t* row = Data_ + DataOffset_ + fileRow * stride;
        // A bottom-up file stores the picture's last row first.
        const std::int64_t y = TopDown_ ? fileRow : Height_ - 1 - fileRow;
        uchar* dest = out.scanLine(static_cast<int>(y));
        for (int x = 0; x < width; ++x) {
            TRgb c;
            if (Bits_ <= 8) {
                int index = 0;
                if (Bits_ == 8) {
                    index = row[x];
                } else if (Bits_ == 4) {
                    // The high nibble holds the left pixel; with 1 bit, the top bit of each byte
                    // holds the leftmost pixel.
                    index = (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0f;
                } else {
                    index = (row[x / 8] >> (7 - x % 8)) & 1;
                }
                if (!PaletteColour(index, c)) {
                    return Fail(TBmpFault::Corrupt,
                                QStringLiteral("BMP pixel refers to colour %1 of a palette of %2")
                                    .arg(index)
                                    .arg(Colours_));
                }
            } else if (Bits_ == 24) {
                // 24-bit pixels are stored blue, green, red.
                c = {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
            } else {
                const std::uint32_t pixel = Bits_ == 16 ? U16(row + 2 * x) : U32(row + 4 * x);
                c = {Red_.Of(pixel), Green_.Of(pixel), Blue_.Of(pixel)};
            }
            // Format_RGB888 lays out each pixel as red, green, blue bytes.
            dest[3 * x] = c.R;
            dest[3 * x + 1] = c.G;
            dest[3 * x + 2] = c.B;
        }
    }
    return std::nullopt;
}

std::optional<TFailure> TDecoder::DecodeRle(QImage& out) const {
    TRgb background;
    // Every pixel starts as palette entry 0, so pixels a delta, an early end of line or an end
    // mark skip keep that colour; when there is no entry 0 they stay black.
    PaletteColour(0, background);
    for (int y = 0; y < out.height(); ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            line[3 * x] = background.R;
            line[3 * x + 1] = background.G;
            line[3 * x + 2] = background.B;
        }
    }
    const auto truncated = [&] {
        return Fail(TBmpFault::Truncated,
                    QStringLiteral("truncated BMP file (the compressed pixels end early)"));
    };
    const auto corrupt = [&](const QString& what) {
        return Fail(TBmpFault::Corrupt, QStringLiteral("corrupt BMP compression (%1)").arg(what));
    };
    // x and y count from the bitmap's bottom-left corner, as the stream does.
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t p = DataOffset_;
    std::optional<TFailure> failure;
    // put writes at the current position and advances x; it relies on its callers' bounds checks
    // and can only report a bad index through failure.
    const auto put = [&](int index) {
        TRgb c;
        if (!PaletteColour(index, c)) {
            failure = Fail(TBmpFault::Corrupt,
                           QStringLiteral("BMP pixel refers to colour %1 of a palette of %2")
                               .arg(index)
                               .arg(Colours_));
            return;
        }
        uchar* dest = out.scanLine(static_cast<int>(Height_ - 1 - y)) + 3 * x;
        dest[0] = c.R;
        dest[1] = c.G;
        dest[2] = c.B;
        ++x;
    };
    const bool four = Compression_ == kRle4;
    while (true) {
        // Every record starts with two bytes.
        if (p + 2 > Size_) {
            // A stream may end without its end mark once every row is closed.
            if (y >= Height_) {
                return std::nullopt;
            }
            return truncated();
        }
        const int count = Data_[p];
        const int value = Data_[p + 1];
        p += 2;
        // An encoded run: count pixels of one value; RLE4 alternates its two nibbles, so count 5
        // of 0x12 gives 1, 2, 1, 2, 1.
        if (count > 0) {
            // The bounds are checked before any pixel is written.
            if (y >= Height_ || x + count > Width_) {
                return corrupt(QStringLiteral("a run past the edge of the picture"));
            }
            for (int i = 0; i < count && !failure; ++i) {
                put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0f) : value);
            }
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            // End of bitmap: the pixels not yet written keep the background.
            return std::nullopt;
        } else if (value == 2) {
            if (p + 2 > Size_) {
                return truncated();
            }
            x += Data_[p];
            y += Data_[p + 1];
            p += 2;
            // Landing at column 0 just past the last row is allowed, as if every row were closed;
            // any run after it fails the bounds check.
            if (x > Width_ || y > Height_ || (y == Height_ && x > 0)) {
                return corrupt(QStringLiteral("a jump past the edge of the picture"));
            }
        } else {
            // An absolute run of value pixels, its bytes padded to an even count: RLE4 with 5
            // pixels needs 3 bytes, read as 4.
            const std::int64_t bytes = four ? (value + 1) / 2 : value;
            const std::int64_t padded = (bytes + 1) / 2 * 2;
            if (p + padded > Size_) {
                return truncated();
            }
            if (y >= Height_ || x + value > Width_) {
                return corrupt(QStringLiteral("a run past the edge of the picture"));
            }
            for (int i = 0; i < value && !failure; ++i) {
                const int byte = Data_[p + (four ? i / 2 : i)];
                put(four ? (i % 2 == 0 ? byte >> 4 : byte & 0x0f) : byte);
            }
            p += padded;
        }
        // A bad palette index stops the whole decode.
        if (failure) {
            return failure;
        }
    }
}

std::optional<TFailure> TDecoder::Decode(QImage& out) {
    if (auto failure = ReadHeader()) {
        return failure;
    }
    // A null image means the allocation failed.
    out = QImage(static_cast<int>(Width_), static_cast<int>(Height_), QImage::Format_RGB888);
    if (out.isNull()) {
        return Fail(TBmpFault::TooLarge, QStringLiteral("no memory for the picture"));
    }
    if (Compression_ == kRle8 || Compression_ == kRle4) {
        return DecodeRle(out);
    }
    return DecodeRows(out);
}

} // namespace

// On failure the image stays null and only the fault and detail are set.
TBmpRead DecodeBmp(QByteArrayView data, const QString& name) {
    TBmpRead result;
    QImage image;
    if (auto failure = TDecoder(data, name).Decode(image)) {
        result.Fault = failure->Fault;
        result.Detail = failure->Detail;
        return result;
    }
    result.Image = std::move(image);
    return result;
}

TBmpRead ReadBmpFile(const QByteArray& encodedPath) {
    // Shown as far as it decodes; opened as given.
    const QString name = QString::fromLocal8Bit(encodedPath);
    TBmpRead result;
    const auto fail = [&](TBmpFault fault, const QString& what) {
        result.Fault = fault;
        result.Detail = QStringLiteral("%1: %2").arg(what, name);
        return result;
    };
    struct stat info {};
    // An empty path counts as missing without calling stat, so errno is not consulted for it.
    if (encodedPath.isEmpty() || ::stat(encodedPath.constData(), &info) != 0) {
        // Other stat errors, such as a denied permission, are reported as unreadable with the
        // system's message.
        if (errno == ENOENT || errno == ENOTDIR || encodedPath.isEmpty()) {
            return fail(TBmpFault::Missing, QStringLiteral("file not found"));
        }
        return fail(TBmpFault::Unreadable, QStringLiteral("cannot read file (%1)")
                                               .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Folders, devices and the like are refused.
    if (!S_ISREG(info.st_mode)) {
        return fail(TBmpFault::Unreadable, QStringLiteral("not a file"));
    }
    // The size is checked before a buffer of that size is allocated.
    if (info.st_size > kMaxFileSize) {
        return fail(TBmpFault::TooLarge,
                    QStringLiteral("file of %1 bytes is too large for a picture")
                        .arg(static_cast<qint64>(info.st_size)));
    }
    std::ifstream file(encodedPath.constData(), std::ios::binary);
    if (!file) {
        return fail(TBmpFault::Unreadable, QStringLiteral("cannot read file (%1)")
                                               .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    QByteArray bytes(static_cast<qsizetype>(info.st_size), Qt::Uninitialized);
    file.read(bytes.data(), bytes.size());
    // A short read means fewer bytes than stat reported.
    if (file.gcount() != bytes.size()) {
        // The file changed under the reader, or the disk failed.
        return fail(TBmpFault::Unreadable, QStringLiteral("cannot read the whole file"));
    }
    return DecodeBmp(bytes, name);
}

TBmpRead ReadBmpFile(const QString& path) {
    // encodeName turns the name into the bytes the file system expects.
    return ReadBmpFile(QFile::encodeName(path));
}

} // namespace endomira
