// The Gaussian blur of the adaptive detection and the verdict against the plain filter it
// stands for: along the rows, then down the columns, the edge values repeated outwards, each
// value the taps added in order. The blur keeps only a ring of rows and adds four taps to a
// sweep, so planes smaller than the kernel and a kernel longer than four taps are the cases.
#include "FloatPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace endomira {
namespace {

TFloatPlane PlainBlur(const TFloatPlane& p, double sigma) {
    const int radius = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
    std::vector<float> kernel;
    double total = 0.0;
    for (int k = -radius; k <= radius; ++k) {
        total += std::exp(-0.5 * k * k / (sigma * sigma));
    }
    for (int k = -radius; k <= radius; ++k) {
        kernel.push_back(static_cast<float>(std::exp(-0.5 * k * k / (sigma * sigma)) / total));
    }
    const auto pass = [&](const TFloatPlane& in, bool alongRows) {
        TFloatPlane out = in;
        for (int y = 0; y < in.Rows; ++y) {
            for (int x = 0; x < in.Cols; ++x) {
                float sum = 0.0F;
                for (int k = -radius; k <= radius; ++k) {
                    const int yy = alongRows ? y : std::clamp(y + k, 0, in.Rows - 1);
                    const int xx = alongRows ? std::clamp(x + k, 0, in.Cols - 1) : x;
                    sum += kernel[static_cast<std::size_t>(k + radius)] * in.At(yy, xx);
                }
                out.At(y, x) = sum;
            }
        }
        return out;
    };
    return pass(pass(p, true), false);
}

TEST(FloatPlane, GaussianBlurGivesThePlainFiltersValues) {
    struct TCase {
        int Rows, Cols;
        double Sigma;
    };
    // A wide plane, planes shorter and narrower than the kernel, a single value, and kernels
    // of 7 (one sweep of four and two single taps left over) to 37 taps.
    const TCase cases[] = {{48, 70, 1.0}, {5, 90, 3.0}, {90, 4, 2.5}, {1, 1, 1.5}, {30, 40, 6.0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rows << " x " << c.Cols << " sigma " << c.Sigma);
        TFloatPlane p{c.Rows, c.Cols,
                      std::vector<float>(static_cast<std::size_t>(c.Rows * c.Cols))};
        for (int y = 0; y < c.Rows; ++y) {
            for (int x = 0; x < c.Cols; ++x) {
                // Uneven values with a step, so that a row or tap taken from the wrong place
                // shows.
                p.At(y, x) =
                    static_cast<float>((y * 37 + x * 11) % 23) + (x > c.Cols / 2 ? 40.0F : 0.0F);
            }
        }
        const TFloatPlane expected = PlainBlur(p, c.Sigma);
        GaussianBlur(p, c.Sigma);
        EXPECT_EQ(p.Values, expected.Values);
    }
}

} // namespace
} // namespace endomira
