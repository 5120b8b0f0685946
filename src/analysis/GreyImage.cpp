/*
 * Turns colour pixels into grey levels through a table of all 766 possible channel sums, built
 * once. BitmapToGrey converts the bitmap to RGB888 if needed, then writes its clipped rows into
 * the 640-wide frame.
 */
#include "GreyImage.h"

#include "Rounding.h"

#include <algorithm>
#include <array>

namespace endomira {

namespace {

// Every sum of three colour parts, 0 ... 765, and its grey level.
const std::array<std::uint8_t, 766>& GreyTable() {
    // Built on the first call; for example a sum of 500 gives 500/3 = 166.67, stored as 167.
    static const std::array<std::uint8_t, 766> table = [] {
        std::array<std::uint8_t, 766> t{};
        for (int sum = 0; sum < 766; ++sum) {
            t[static_cast<std::size_t>(sum)] =
                static_cast<std::uint8_t>(RoundRatioHalfEven(sum, 3));
        }
        return t;
    }();
    return table;
}

} // namespace

std::uint8_t GreyOf(int blue, int green, int red) {
    return GreyTable()[static_cast<std::size_t>(blue + green + red)];
}

void BitmapToGrey(const QImage& bitmap, std::span<std::uint8_t, kFramePixels> dest) {
    // An RGB888 bitmap is used as is, skipping a conversion.
    const QImage rgb = bitmap.format() == QImage::Format_RGB888
                           ? bitmap
                           : bitmap.convertToFormat(QImage::Format_RGB888);
    const auto& table = GreyTable();
    const int rows = std::min(rgb.height(), kFrameHeight);
    const int cols = std::min(rgb.width(), kFrameWidth);
    for (int y = 0; y < rows; ++y) {
        const uchar* line = rgb.constScanLine(y);
        // The destination stride is the frame width, not cols, so a narrower bitmap leaves each
        // row's tail untouched.
        std::uint8_t* out = dest.data() + static_cast<std::size_t>(y) * kFrameWidth;
        for (int x = 0; x < cols; ++x) {
            const uchar* px = line + 3 * x; // red, green, blue
            // The channel order does not matter for the sum, which is at most 765 and so always
            // within the table.
            out[x] = table[static_cast<std::size_t>(px[0] + px[1] + px[2])];
        }
    }
}

} // namespace endomira
