#include "CellSpacing.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

namespace endomira {

namespace {

using TComplex = std::complex<double>;

// In-place radix-2 transforms of n = 2^k contiguous values, with the tables they share:
// twiddle[j] = exp(-2 pi i j / n) for j < n / 2, and the bit-reversed order.
class TFft {
public:
    explicit TFft(int n) : n_(n), twiddle_(static_cast<std::size_t>(n / 2)) {
        for (int j = 0; j < n / 2; ++j) {
            const double angle = -2.0 * std::numbers::pi * j / n;
            twiddle_[static_cast<std::size_t>(j)] = TComplex(std::cos(angle), std::sin(angle));
        }
        for (int i = 1, j = 0; i < n; ++i) {
            int bit = n >> 1;
            for (; (j & bit) != 0; bit >>= 1) {
                j ^= bit;
            }
            j ^= bit;
            if (i < j) {
                swaps_.push_back({i, j});
            }
        }
    }

    void operator()(TComplex* data) const {
        for (const auto& [i, j] : swaps_) {
            std::swap(data[i], data[j]);
        }
        // On the parts one by one: stored as pairs, the values of one stage reach the next
        // through the processor's store buffer far more slowly.
        double* v = reinterpret_cast<double*>(data);
        const double* w = reinterpret_cast<const double*>(twiddle_.data());
        for (int len = 2; len <= n_; len <<= 1) {
            const int half = len / 2;
            const int stride = n_ / len;
            for (int start = 0; start < n_; start += len) {
                for (int k = 0; k < half; ++k) {
                    double* a = v + 2 * (start + k);
                    double* b = v + 2 * (start + k + half);
                    const double* t = w + 2 * k * stride;
                    const double re = b[0] * t[0] - b[1] * t[1];
                    const double im = b[0] * t[1] + b[1] * t[0];
                    b[0] = a[0] - re;
                    b[1] = a[1] - im;
                    a[0] += re;
                    a[1] += im;
                }
            }
        }
    }

private:
    int n_;
    std::vector<TComplex> twiddle_;
    std::vector<std::pair<int, int>> swaps_;
};

// One pass of the closing: the maximum (or minimum) over 2 reach + 1 neighbours along the
// rows (or the columns), the frame's edge pixels repeated outwards. The loops run over whole
// rows so that the compiler does them many bytes at a time.
void ExtremePass(const std::uint8_t* in, std::uint8_t* out, int reach, bool alongRows,
                 bool maximum) {
    const auto pick = [maximum](std::uint8_t a, std::uint8_t b) {
        return maximum ? std::max(a, b) : std::min(a, b);
    };
    if (alongRows) {
        for (int y = 0; y < kFrameHeight; ++y) {
            const std::uint8_t* src = in + static_cast<std::ptrdiff_t>(y) * kFrameWidth;
            std::uint8_t* dst = out + static_cast<std::ptrdiff_t>(y) * kFrameWidth;
            for (int k = -reach; k <= reach; ++k) {
                // Columns x + k inside the frame; outside it the edge pixel.
                const int lo = std::clamp(-k, 0, kFrameWidth);
                const int hi = std::clamp(kFrameWidth - k, 0, kFrameWidth);
                if (k == -reach) {
                    std::fill(dst, dst + lo, src[0]);
                    std::copy(src + lo + k, src + hi + k, dst + lo);
                    std::fill(dst + hi, dst + kFrameWidth, src[kFrameWidth - 1]);
                    continue;
                }
                for (int x = 0; x < lo; ++x) {
                    dst[x] = pick(dst[x], src[0]);
                }
                for (int x = lo; x < hi; ++x) {
                    dst[x] = pick(dst[x], src[x + k]);
                }
                for (int x = hi; x < kFrameWidth; ++x) {
                    dst[x] = pick(dst[x], src[kFrameWidth - 1]);
                }
            }
        }
        return;
    }
    for (int y = 0; y < kFrameHeight; ++y) {
        std::uint8_t* dst = out + static_cast<std::ptrdiff_t>(y) * kFrameWidth;
        for (int k = -reach; k <= reach; ++k) {
            const int row = std::clamp(y + k, 0, kFrameHeight - 1);
            const std::uint8_t* src = in + static_cast<std::ptrdiff_t>(row) * kFrameWidth;
            if (k == -reach) {
                std::copy(src, src + kFrameWidth, dst);
                continue;
            }
            for (int x = 0; x < kFrameWidth; ++x) {
                dst[x] = pick(dst[x], src[x]);
            }
        }
    }
}

} // namespace

void BorderMap(TGreyImage image, int reach, std::span<std::uint8_t, kFramePixels> out) {
    reach = std::max(reach, 1);
    std::vector<std::uint8_t> a(kFramePixels);
    std::vector<std::uint8_t> b(kFramePixels);
    ExtremePass(image.data(), b.data(), reach, true, true);
    ExtremePass(b.data(), a.data(), reach, false, true);
    ExtremePass(a.data(), b.data(), reach, true, false);
    ExtremePass(b.data(), a.data(), reach, false, false);
    for (std::size_t i = 0; i < a.size(); ++i) {
        out[i] = static_cast<std::uint8_t>(a[i] - image[i]);
    }
}

TRect MeasurementWindow(const TRect& roi) {
    const TRect r = roi.Normalized();
    int top = std::clamp(r.Top, 0, kFrameHeight - 1);
    int bottom = std::clamp(r.Bottom, 0, kFrameHeight - 1);
    int left = std::clamp(r.Left, 0, kFrameWidth - 1);
    int right = std::clamp(r.Right, 0, kFrameWidth - 1);
    const auto grow = [](int& lo, int& hi, int limit) {
        if (hi - lo + 1 >= kSpacingWindowMin) {
            return;
        }
        const int middle = (lo + hi) / 2;
        lo = std::clamp(middle - kSpacingWindowMin / 2, 0, limit - kSpacingWindowMin);
        hi = lo + kSpacingWindowMin - 1;
    };
    grow(top, bottom, kFrameHeight);
    grow(left, right, kFrameWidth);
    return TRect{left, top, right, bottom};
}

namespace {

// The radial power profile of the border map over the measurement window: Power[k] is the mean
// power at k cycles across the transform of Size samples, each sample the sum of Step x Step
// pixels.
struct TRadialSpectrum {
    int Size = 0;
    int Step = 1;
    int WindowSide = 0; // the window's shorter side, in pixels
    std::vector<double> Power;
};

TRadialSpectrum RadialSpectrum(TGreyImage borders, const TRect& roi) {
    const TRect window = MeasurementWindow(roi);
    struct {
        int Top, Left, Rows, Cols;
    } const w{window.Top, window.Left, window.Bottom - window.Top + 1,
              window.Right - window.Left + 1};
    TRadialSpectrum out;
    // At most 256 samples a side: larger regions are averaged over blocks of Step pixels.
    out.Step = std::max(1, (std::max(w.Rows, w.Cols) + 255) / 256);
    out.WindowSide = std::min(w.Rows, w.Cols);
    const int rows = w.Rows / out.Step;
    const int cols = w.Cols / out.Step;
    int n = 1;
    while (n < std::max(rows, cols)) {
        n <<= 1;
    }
    out.Size = n;

    std::vector<double> samples(static_cast<std::size_t>(rows * cols));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            double sum = 0.0;
            for (int dr = 0; dr < out.Step; ++dr) {
                for (int dc = 0; dc < out.Step; ++dc) {
                    sum += borders[static_cast<std::size_t>(
                        FrameIndex(w.Top + r * out.Step + dr, w.Left + c * out.Step + dc))];
                }
            }
            samples[static_cast<std::size_t>(r * cols + c)] = sum;
        }
    }
    // The illumination: a least-squares plane, taken off so that its slope does not leak
    // power across the spectrum.
    {
        double s1 = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, sv = 0, svx = 0, svy = 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const double v = samples[static_cast<std::size_t>(r * cols + c)];
                const double x = c - cols / 2.0;
                const double y = r - rows / 2.0;
                s1 += 1;
                sx += x;
                sy += y;
                sxx += x * x;
                syy += y * y;
                sxy += x * y;
                sv += v;
                svx += v * x;
                svy += v * y;
            }
        }
        // The window is symmetric about its middle, so sx, sy and sxy vanish up to halves.
        const double mean = sv / s1;
        const double gx = sxx > 0 ? (svx - mean * sx) / (sxx - sx * sx / s1) : 0.0;
        const double gy = syy > 0 ? (svy - mean * sy) / (syy - sy * sy / s1) : 0.0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                double& v = samples[static_cast<std::size_t>(r * cols + c)];
                v -= mean + gx * (c - cols / 2.0 - sx / s1) + gy * (r - rows / 2.0 - sy / s1);
            }
        }
    }
    // A Hann window over the samples, then the transform of the rows and of the columns.
    std::vector<double> rowWindow(static_cast<std::size_t>(rows));
    std::vector<double> colWindow(static_cast<std::size_t>(cols));
    for (int r = 0; r < rows; ++r) {
        rowWindow[static_cast<std::size_t>(r)] =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (r + 0.5) / rows);
    }
    for (int c = 0; c < cols; ++c) {
        colWindow[static_cast<std::size_t>(c)] =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (c + 0.5) / cols);
    }
    const TFft fft(n);
    // The samples are real, so their transform is symmetric: the value at (-ky, -kx) is the
    // conjugate of the one at (ky, kx). Two rows are transformed at once, one as the real part
    // and one as the imaginary part, and only the columns kx = 0 ... n / 2 are kept.
    const int kept = n / 2 + 1;
    std::vector<TComplex> grid(static_cast<std::size_t>(n * kept));
    std::vector<TComplex> line(static_cast<std::size_t>(n));
    const auto windowed = [&](int r, int c) {
        return rowWindow[static_cast<std::size_t>(r)] * colWindow[static_cast<std::size_t>(c)] *
               samples[static_cast<std::size_t>(r * cols + c)];
    };
    for (int r = 0; r < rows; r += 2) {
        const bool pair = r + 1 < rows;
        std::fill(line.begin(), line.end(), TComplex{});
        for (int c = 0; c < cols; ++c) {
            line[static_cast<std::size_t>(c)] =
                TComplex(windowed(r, c), pair ? windowed(r + 1, c) : 0.0);
        }
        fft(line.data());
        TComplex* first = grid.data() + static_cast<std::ptrdiff_t>(r) * kept;
        TComplex* second = first + kept;
        for (int k = 0; k < kept; ++k) {
            const TComplex z = line[static_cast<std::size_t>(k)];
            const TComplex mirror = std::conj(line[static_cast<std::size_t>((n - k) % n)]);
            first[k] = 0.5 * (z + mirror);
            if (pair) {
                const TComplex d = z - mirror; // times -i / 2
                second[k] = TComplex(0.5 * d.imag(), -0.5 * d.real());
            }
        }
    }
    // Columns through a contiguous copy; the rows below the samples are zero. A column kx
    // stands for -kx as well, whose power is the same at the opposite ky.
    out.Power.assign(static_cast<std::size_t>(n / 2 + 1), 0.0);
    std::vector<double> counts(out.Power.size(), 0.0);
    // The axes carry the leakage of the window's edges and the block grid of compressed
    // pictures, not the mosaic: left out (|kx| <= 1 or |ky| <= 1).
    for (int c = 2; c < kept; ++c) {
        std::fill(line.begin(), line.end(), TComplex{});
        for (int r = 0; r < rows; ++r) {
            line[static_cast<std::size_t>(r)] = grid[static_cast<std::size_t>(r * kept + c)];
        }
        fft(line.data());
        const double copies = c == n / 2 ? 1.0 : 2.0;
        for (int r = 0; r < n; ++r) {
            const int ky = r <= n / 2 ? r : r - n;
            if (std::abs(ky) <= 1) {
                continue;
            }
            const auto k =
                static_cast<std::size_t>(std::sqrt(static_cast<double>(c * c + ky * ky)) + 0.5);
            if (k < out.Power.size()) {
                out.Power[k] += copies * std::norm(line[static_cast<std::size_t>(r)]);
                counts[k] += copies;
            }
        }
    }
    for (std::size_t k = 0; k < out.Power.size(); ++k) {
        out.Power[k] = counts[k] > 0 ? out.Power[k] / counts[k] : 0.0;
    }
    return out;
}

TSpacingEstimate SpacingFromSpectrum(const TRadialSpectrum& s) {
    TSpacingEstimate e;
    // A hexagonal mosaic of spacing a has its first ring at 2 / (sqrt(3) a) cycles per pixel.
    const double span = static_cast<double>(s.Size) * s.Step;
    const auto ringOf = [&](double spacing) { return 2.0 / (std::sqrt(3.0) * spacing) * span; };
    const int last = static_cast<int>(s.Power.size()) - 2;
    // A ring needs several cells across the region: no spacing above a sixth of its side.
    const double longest = std::min(kMaxSpacingPx, s.WindowSide / kCellsAcrossWindow);
    const int kLo = std::max(5, static_cast<int>(std::floor(ringOf(longest))));
    const int kHi = std::min(last - 1, static_cast<int>(std::ceil(ringOf(kMinSpacingPx))));
    if (kHi - kLo < 4) {
        return e;
    }
    // The profile in logarithms, smoothed over three rings.
    std::vector<double> logPower(s.Power.size(), 0.0);
    for (std::size_t k = 1; k < s.Power.size(); ++k) {
        logPower[k] = std::log(std::max(s.Power[k], 1e-30));
    }
    std::vector<double> smooth(s.Power.size(), 0.0);
    for (int k = 4; k <= last; ++k) {
        const auto i = static_cast<std::size_t>(k);
        smooth[i] = (logPower[i - 1] + 2.0 * logPower[i] + logPower[i + 1]) / 4.0;
    }
    // Every local peak is measured against the line through the lowest points on either side
    // of it within a factor 1.6 in frequency, a line that follows the fall of the spectrum.
    struct TPeak {
        int Ring = 0;
        double Height = 0.0; // log power above the line
        int Low = 0, High = 0;
        double Line(int k) const {
            return LowValue + Slope * std::log(static_cast<double>(k) / Low);
        }
        double LowValue = 0.0, Slope = 0.0;
    };
    std::vector<TPeak> peaks;
    for (int k = kLo; k <= last - 1; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (smooth[i] < smooth[i - 1] || smooth[i] < smooth[i + 1]) {
            continue;
        }
        TPeak p;
        p.Ring = k;
        p.Low = k;
        for (int j = std::max(4, static_cast<int>(std::floor(k / 1.6))); j < k; ++j) {
            if (smooth[static_cast<std::size_t>(j)] < smooth[static_cast<std::size_t>(p.Low)]) {
                p.Low = j;
            }
        }
        p.High = k;
        for (int j = k + 1; j <= std::min(last, static_cast<int>(std::ceil(k * 1.6))); ++j) {
            if (smooth[static_cast<std::size_t>(j)] < smooth[static_cast<std::size_t>(p.High)]) {
                p.High = j;
            }
        }
        if (p.Low == k || p.High == k) {
            continue;
        }
        p.LowValue = smooth[static_cast<std::size_t>(p.Low)];
        p.Slope = (smooth[static_cast<std::size_t>(p.High)] - p.LowValue) /
                  std::log(static_cast<double>(p.High) / p.Low);
        p.Height = smooth[i] - p.Line(k);
        peaks.push_back(p);
    }
    // The mosaic's ring is among the highest peaks; a mosaic of thin borders also rings at
    // sqrt(3) and 2 times its frequency, sometimes as high. Of the peaks at least half as high
    // as the highest, the one whose harmonics stand highest with it is the mosaic's.
    double highest = 0.0;
    for (const TPeak& p : peaks) {
        if (p.Ring <= kHi) {
            highest = std::max(highest, p.Height);
        }
    }
    const auto heightNear = [&](double ring) {
        double h = 0.0;
        for (const TPeak& p : peaks) {
            if (std::abs(p.Ring - ring) <= std::max(1.0, 0.08 * ring)) {
                h = std::max(h, p.Height);
            }
        }
        return h;
    };
    const TPeak* chosen = nullptr;
    double chosenScore = 0.0;
    for (const TPeak& p : peaks) {
        if (p.Ring > kHi || p.Height < 0.5 * highest || p.Height <= 0.0) {
            continue;
        }
        const double score =
            p.Height + heightNear(p.Ring * std::sqrt(3.0)) + heightNear(2.0 * p.Ring);
        if (chosen == nullptr || score > chosenScore) {
            chosen = &p;
            chosenScore = score;
        }
    }
    if (chosen == nullptr) {
        return e;
    }
    const int best = chosen->Ring;
    const double bestHeight = chosen->Height;
    // The ring's position between rings: the centre of the power above the line, which a broad
    // ring (a mosaic of unequal cells) needs more than a parabola through three rings would.
    double weights = 0.0;
    double moments = 0.0;
    for (int k = chosen->Low; k <= chosen->High; ++k) {
        const double excess =
            std::max(0.0, std::exp(logPower[static_cast<std::size_t>(k)] - chosen->Line(k)) - 1.0);
        weights += excess;
        moments += excess * k;
    }
    const double ring = weights > 0 ? moments / weights : best;
    e.Prominence = std::exp(bestHeight);
    e.SpacingPx = std::clamp(2.0 / (std::sqrt(3.0) * ring) * span, kMinSpacingPx, longest);
    e.Found = true;
    return e;
}

} // namespace

TSpacingEstimate EstimateCellSpacing(TGreyImage image, const TRect& roi) {
    std::vector<std::uint8_t> borders(kFramePixels);
    BorderMap(image, kSpectrumBorderReach, std::span<std::uint8_t, kFramePixels>(borders));
    return SpacingFromBorders(TGreyImage(borders.data(), kFramePixels), roi);
}

TSpacingEstimate SpacingFromBorders(TGreyImage borders, const TRect& roi) {
    return SpacingFromSpectrum(RadialSpectrum(borders, roi));
}

} // namespace endomira
