#include "FloatPlane.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace endomira {

namespace {

// dst[x] = w[0] row(0)[x] + w[1] row(1)[x] + ..., the products added in that order to 0. Four
// taps are added in one sweep of the row, in the same order, so each value is rounded as when
// the taps are added one sweep at a time; the loops run over whole rows so that the compiler
// does them many values at a time.
template <class Row> void Weighted(float* dst, int cols, const float* w, int taps, Row row) {
    {
        const float w0 = w[0];
        const float* s = row(0);
        for (int x = 0; x < cols; ++x) {
            dst[x] = 0.0F + w0 * s[x];
        }
    }
    int k = 1;
    for (; k + 3 < taps; k += 4) {
        const float w0 = w[k];
        const float w1 = w[k + 1];
        const float w2 = w[k + 2];
        const float w3 = w[k + 3];
        const float* s0 = row(k);
        const float* s1 = row(k + 1);
        const float* s2 = row(k + 2);
        const float* s3 = row(k + 3);
        for (int x = 0; x < cols; ++x) {
            dst[x] = dst[x] + w0 * s0[x] + w1 * s1[x] + w2 * s2[x] + w3 * s3[x];
        }
    }
    for (; k < taps; ++k) {
        const float wk = w[k];
        const float* s = row(k);
        for (int x = 0; x < cols; ++x) {
            dst[x] += wk * s[x];
        }
    }
}

} // namespace

// Along the rows first, then along the columns. The rows blurred along are kept in a ring of
// as many rows as the kernel has taps, so that the pass along the columns reads them while
// they are still in the processor's cache; a row of the plane is replaced once no row below
// it needs it any more.
void GaussianBlur(TFloatPlane& p, double sigma) {
    const int radius = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
    const int taps = 2 * radius + 1;
    std::vector<float> kernel(static_cast<std::size_t>(taps));
    double total = 0.0;
    for (int k = -radius; k <= radius; ++k) {
        total += std::exp(-0.5 * k * k / (sigma * sigma));
    }
    for (int k = -radius; k <= radius; ++k) {
        kernel[static_cast<std::size_t>(k + radius)] =
            static_cast<float>(std::exp(-0.5 * k * k / (sigma * sigma)) / total);
    }
    const int rows = p.Rows;
    const int cols = p.Cols;
    if (rows <= 0 || cols <= 0) {
        return;
    }
    // A row with its edge values repeated outwards by the radius.
    std::vector<float> line(static_cast<std::size_t>(cols + 2 * radius));
    std::vector<float> ring(static_cast<std::size_t>(taps) * static_cast<std::size_t>(cols));
    const auto ringRow = [&ring, taps, cols](int y) {
        return ring.data() + static_cast<std::ptrdiff_t>(y % taps) * cols;
    };
    const auto alongRow = [&](int y) {
        const float* src = p.Values.data() + static_cast<std::ptrdiff_t>(y) * cols;
        std::fill(line.begin(), line.begin() + radius, src[0]);
        std::copy(src, src + cols, line.begin() + radius);
        std::fill(line.begin() + radius + cols, line.end(), src[cols - 1]);
        const float* padded = line.data();
        Weighted(ringRow(y), cols, kernel.data(), taps, [padded](int k) { return padded + k; });
    };
    int along = 0; // rows blurred along so far
    for (int y = 0; y < rows; ++y) {
        for (; along < std::min(rows, y + radius + 1); ++along) {
            alongRow(along);
        }
        Weighted(p.Values.data() + static_cast<std::ptrdiff_t>(y) * cols, cols, kernel.data(), taps,
                 [&](int k) { return ringRow(std::clamp(y + k - radius, 0, rows - 1)); });
    }
}

} // namespace endomira
