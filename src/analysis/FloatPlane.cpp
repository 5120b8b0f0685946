#include "FloatPlane.h"

#include <algorithm>
#include <cmath>

namespace endomira {

// The passes run over whole rows so that the compiler does them many values at a time.
void GaussianBlur(TFloatPlane& p, double sigma) {
    const int radius = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
    std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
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
    std::vector<float> tmp(p.Values.size(), 0.0F);
    for (int y = 0; y < rows; ++y) {
        const float* src = p.Values.data() + static_cast<std::ptrdiff_t>(y) * cols;
        float* dst = tmp.data() + static_cast<std::ptrdiff_t>(y) * cols;
        for (int k = -radius; k <= radius; ++k) {
            const float w = kernel[static_cast<std::size_t>(k + radius)];
            const int lo = std::clamp(-k, 0, cols);
            const int hi = std::clamp(cols - k, 0, cols);
            for (int x = 0; x < lo; ++x) {
                dst[x] += w * src[0];
            }
            for (int x = lo; x < hi; ++x) {
                dst[x] += w * src[x + k];
            }
            for (int x = hi; x < cols; ++x) {
                dst[x] += w * src[cols - 1];
            }
        }
    }
    std::fill(p.Values.begin(), p.Values.end(), 0.0F);
    for (int y = 0; y < rows; ++y) {
        float* dst = p.Values.data() + static_cast<std::ptrdiff_t>(y) * cols;
        for (int k = -radius; k <= radius; ++k) {
            const float w = kernel[static_cast<std::size_t>(k + radius)];
            const float* src =
                tmp.data() + static_cast<std::ptrdiff_t>(std::clamp(y + k, 0, rows - 1)) * cols;
            for (int x = 0; x < cols; ++x) {
                dst[x] += w * src[x];
            }
        }
    }
}

} // namespace endomira
