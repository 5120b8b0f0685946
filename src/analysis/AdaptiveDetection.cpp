#include "AdaptiveDetection.h"

#include "EndomiraProcessing.h"
#include "FloatPlane.h"
#include "VoronoiDistMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace endomira {

namespace {

// Detection keeps off the frame's edge as the presets do: a band of this many pixels.
constexpr int kEdgeBand = kBorderClearWidth + 1;

// A region of the frame, both ends included.
struct TRegion {
    int Top = 0, Left = 0, Bottom = -1, Right = -1;
    int Rows() const { return Bottom - Top + 1; }
    int Cols() const { return Right - Left + 1; }
    bool IsEmpty() const { return Bottom < Top || Right < Left; }
};

// A wide Gaussian mean: the plane averaged over blocks, blurred at the blocks' scale and
// brought back by bilinear interpolation. A mean over a cell's width needs no finer grid.
TFloatPlane LocalMean(const TFloatPlane& p, double sigma) {
    const int f = std::max(1, static_cast<int>(sigma / 6.0));
    const int rows = (p.Rows + f - 1) / f;
    const int cols = (p.Cols + f - 1) / f;
    TFloatPlane small{rows, cols, std::vector<float>(static_cast<std::size_t>(rows * cols), 0.0F)};
    // Each block's sum runs over its rows in order, along each row from the left.
    for (int y = 0; y < p.Rows; ++y) {
        const float* src = p.Values.data() + static_cast<std::ptrdiff_t>(y) * p.Cols;
        float* sums = small.Values.data() + static_cast<std::ptrdiff_t>(y / f) * cols;
        for (int bx = 0; bx < cols; ++bx) {
            float sum = sums[bx];
            for (int x = bx * f; x < std::min((bx + 1) * f, p.Cols); ++x) {
                sum += src[x];
            }
            sums[bx] = sum;
        }
    }
    for (int by = 0; by < rows; ++by) {
        const int blockRows = std::min((by + 1) * f, p.Rows) - by * f;
        for (int bx = 0; bx < cols; ++bx) {
            const int blockCols = std::min((bx + 1) * f, p.Cols) - bx * f;
            small.At(by, bx) /= static_cast<float>(blockRows * blockCols);
        }
    }
    GaussianBlur(small, sigma / f);
    if (f == 1) {
        return small;
    }
    TFloatPlane out{p.Rows, p.Cols, std::vector<float>(p.Values.size())};
    // Block centres sit at (block + 0.5) f - 0.5.
    const auto place = [f](int i, int n, int& i0, int& i1, float& t) {
        const double at = std::clamp((i + 0.5) / f - 0.5, 0.0, n - 1.0);
        i0 = std::min(static_cast<int>(at), n - 1);
        i1 = std::min(i0 + 1, n - 1);
        t = static_cast<float>(at - i0);
    };
    std::vector<int> x0(static_cast<std::size_t>(p.Cols));
    std::vector<int> x1(x0.size());
    std::vector<float> tx(x0.size());
    for (int x = 0; x < p.Cols; ++x) {
        place(x, cols, x0[static_cast<std::size_t>(x)], x1[static_cast<std::size_t>(x)],
              tx[static_cast<std::size_t>(x)]);
    }
    // A row of blocks interpolated along the frame's columns; rows of the frame between the
    // same two rows of blocks share them.
    const auto along = [&](int by, std::vector<float>& line) {
        const float* blocks = small.Values.data() + static_cast<std::ptrdiff_t>(by) * cols;
        for (int x = 0; x < p.Cols; ++x) {
            const auto i = static_cast<std::size_t>(x);
            line[i] = blocks[x0[i]] + tx[i] * (blocks[x1[i]] - blocks[x0[i]]);
        }
    };
    std::vector<float> upper(static_cast<std::size_t>(p.Cols));
    std::vector<float> lower(upper.size());
    int upperRow = -1;
    int lowerRow = -1;
    for (int y = 0; y < p.Rows; ++y) {
        int y0 = 0;
        int y1 = 0;
        float ty = 0.0F;
        place(y, rows, y0, y1, ty);
        if (y0 != upperRow) {
            if (y0 == lowerRow) {
                std::swap(upper, lower);
                lowerRow = -1;
            } else {
                along(y0, upper);
            }
            upperRow = y0;
        }
        if (y1 != lowerRow) {
            along(y1, lower);
            lowerRow = y1;
        }
        float* dst = out.Values.data() + static_cast<std::ptrdiff_t>(y) * p.Cols;
        for (int x = 0; x < p.Cols; ++x) {
            const auto i = static_cast<std::size_t>(x);
            dst[x] = upper[i] + ty * (lower[i] - upper[i]);
        }
    }
    return out;
}

float MedianOver(const TFloatPlane& p, const TRegion& work, const TRegion& region) {
    std::vector<float> sample;
    for (int row = region.Top; row <= region.Bottom; row += 4) {
        for (int col = region.Left; col <= region.Right; col += 4) {
            sample.push_back(p.At(row - work.Top, col - work.Left));
        }
    }
    if (sample.empty()) {
        return 0.0F;
    }
    const auto middle = sample.begin() + static_cast<std::ptrdiff_t>(sample.size() / 2);
    std::nth_element(sample.begin(), middle, sample.end());
    return *middle;
}

// Otsu's threshold of values sampled over a region: the cut that best separates them into two
// classes. Values are binned over 0 ... top.
double OtsuThreshold(const std::vector<float>& values, double top) {
    constexpr int kBins = 256;
    std::vector<double> hist(kBins, 0.0);
    for (const float v : values) {
        const int b = std::clamp(static_cast<int>(v / top * kBins), 0, kBins - 1);
        hist[static_cast<std::size_t>(b)] += 1.0;
    }
    const auto total = static_cast<double>(values.size());
    double sumAll = 0.0;
    for (int b = 0; b < kBins; ++b) {
        sumAll += b * hist[static_cast<std::size_t>(b)];
    }
    double below = 0.0;
    double sumBelow = 0.0;
    double best = -1.0;
    int bestBin = kBins / 4;
    for (int b = 0; b < kBins; ++b) {
        below += hist[static_cast<std::size_t>(b)];
        sumBelow += b * hist[static_cast<std::size_t>(b)];
        const double above = total - below;
        if (below == 0.0 || above == 0.0) {
            continue;
        }
        const double difference = sumBelow / below - (sumAll - sumBelow) / above;
        const double between = below * above * difference * difference;
        if (between > best) {
            best = between;
            bestBin = b;
        }
    }
    return (bestBin + 1) * top / kBins;
}

// Clears the 8-connected islands of the mask smaller than minPixels. The mask is cut into runs
// along the rows; a run joins the runs of the row above that touch it, corners included, in a
// union-find over the runs, which are far fewer than the pixels.
void DropSmallIslands(std::vector<std::uint8_t>& mask, int rows, int cols, int minPixels) {
    struct TRun {
        int Row, Begin, End; // columns Begin ... End - 1
    };
    std::vector<TRun> runs;
    std::vector<int> rowStart(static_cast<std::size_t>(rows + 1), 0);
    for (int y = 0; y < rows; ++y) {
        rowStart[static_cast<std::size_t>(y)] = static_cast<int>(runs.size());
        const std::uint8_t* line = mask.data() + static_cast<std::ptrdiff_t>(y) * cols;
        for (int x = 0; x < cols;) {
            if (line[x] == 0) {
                ++x;
                continue;
            }
            const int begin = x;
            while (x < cols && line[x] != 0) {
                ++x;
            }
            runs.push_back({y, begin, x});
        }
    }
    rowStart[static_cast<std::size_t>(rows)] = static_cast<int>(runs.size());
    std::vector<int> parent(runs.size());
    for (std::size_t i = 0; i < parent.size(); ++i) {
        parent[i] = static_cast<int>(i);
    }
    const auto find = [&parent](int i) {
        while (parent[static_cast<std::size_t>(i)] != i) {
            parent[static_cast<std::size_t>(i)] =
                parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
            i = parent[static_cast<std::size_t>(i)];
        }
        return i;
    };
    for (int y = 1; y < rows; ++y) {
        int above = rowStart[static_cast<std::size_t>(y - 1)];
        const int aboveEnd = rowStart[static_cast<std::size_t>(y)];
        for (int i = rowStart[static_cast<std::size_t>(y)];
             i < rowStart[static_cast<std::size_t>(y + 1)]; ++i) {
            const TRun& run = runs[static_cast<std::size_t>(i)];
            // Runs above that end before this one starts (less one, for the corner) are done.
            while (above < aboveEnd && runs[static_cast<std::size_t>(above)].End < run.Begin) {
                ++above;
            }
            for (int j = above; j < aboveEnd && runs[static_cast<std::size_t>(j)].Begin <= run.End;
                 ++j) {
                const int a = find(i);
                const int b = find(j);
                if (a != b) {
                    parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
                }
            }
        }
    }
    std::vector<int> size(runs.size(), 0);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        size[static_cast<std::size_t>(find(static_cast<int>(i)))] += runs[i].End - runs[i].Begin;
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (size[static_cast<std::size_t>(find(static_cast<int>(i)))] < minPixels) {
            const TRun& run = runs[i];
            std::fill(mask.begin() + static_cast<std::ptrdiff_t>(run.Row) * cols + run.Begin,
                      mask.begin() + static_cast<std::ptrdiff_t>(run.Row) * cols + run.End, 0);
        }
    }
}

// Distance of every pixel to the nearest pixel of the mask by the 5-7-11 chamfer: two raster
// sweeps over a padded copy, within 2 % of the Euclidean distance. Each sweep takes a row's
// steps from the rows before it all along the row, then the step along the row itself pixel
// after pixel; every pixel still sees its neighbours' final values, as in a sweep pixel by
// pixel, and the integer costs give the same distances.
TFloatPlane ChamferDistance(const std::vector<std::uint8_t>& mask, int rows, int cols) {
    constexpr std::int32_t kFar = 1 << 29;
    const int pad = 2;
    const int w = cols + 2 * pad;
    const int h = rows + 2 * pad;
    std::vector<std::int32_t> d(static_cast<std::size_t>(w * h), kFar);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* src = mask.data() + static_cast<std::ptrdiff_t>(y) * cols;
        std::int32_t* dst = d.data() + static_cast<std::ptrdiff_t>(y + pad) * w + pad;
        for (int x = 0; x < cols; ++x) {
            dst[x] = src[x] != 0 ? 0 : kFar;
        }
    }
    // The steps from the two rows on one side (step = -1: above, +1: below) of row y.
    const auto fromRows = [&](int y, int step) {
        std::int32_t* v = d.data() + static_cast<std::ptrdiff_t>(y) * w;
        const std::int32_t* near = v + static_cast<std::ptrdiff_t>(step) * w;
        const std::int32_t* far = v + static_cast<std::ptrdiff_t>(2 * step) * w;
        for (int x = pad; x < w - pad; ++x) {
            std::int32_t m = v[x];
            m = std::min(m, far[x - 1] + 11);
            m = std::min(m, far[x + 1] + 11);
            m = std::min(m, near[x - 2] + 11);
            m = std::min(m, near[x - 1] + 7);
            m = std::min(m, near[x] + 5);
            m = std::min(m, near[x + 1] + 7);
            m = std::min(m, near[x + 2] + 11);
            v[x] = m;
        }
    };
    for (int y = pad; y < h - pad; ++y) {
        fromRows(y, -1);
        std::int32_t* v = d.data() + static_cast<std::ptrdiff_t>(y) * w;
        for (int x = pad; x < w - pad; ++x) {
            v[x] = std::min(v[x], v[x - 1] + 5);
        }
    }
    for (int y = h - pad - 1; y >= pad; --y) {
        fromRows(y, 1);
        std::int32_t* v = d.data() + static_cast<std::ptrdiff_t>(y) * w;
        for (int x = w - pad - 1; x >= pad; --x) {
            v[x] = std::min(v[x], v[x + 1] + 5);
        }
    }
    TFloatPlane out{rows, cols, std::vector<float>(static_cast<std::size_t>(rows * cols))};
    const float far = static_cast<float>(rows + cols);
    for (int y = 0; y < rows; ++y) {
        const std::int32_t* src = d.data() + static_cast<std::ptrdiff_t>(y + pad) * w + pad;
        float* dst = out.Values.data() + static_cast<std::ptrdiff_t>(y) * cols;
        for (int x = 0; x < cols; ++x) {
            dst[x] = std::min(static_cast<float>(src[x]) / 5.0F, far);
        }
    }
    return out;
}

struct TCandidate {
    float Radius;
    int Row;
    int Col;
};

// The pixels of the region at least as high as every neighbour and strictly higher than the
// neighbours before them in raster order (a flat top yields its first pixel), within the
// bounds. The region lies inside the plane with a pixel to spare on every side.
std::vector<TCandidate> Tops(const TFloatPlane& p, const TRegion& work, const TRegion& region,
                             float lowest, float highest) {
    std::vector<TCandidate> out;
    for (int row = region.Top; row <= region.Bottom; ++row) {
        const int y = row - work.Top;
        const float* mid = p.Values.data() + static_cast<std::ptrdiff_t>(y) * p.Cols;
        const float* up = mid - p.Cols;
        const float* down = mid + p.Cols;
        for (int col = region.Left; col <= region.Right; ++col) {
            const int x = col - work.Left;
            const float v = mid[x];
            if (v < lowest || v > highest || mid[x - 1] >= v || mid[x + 1] > v) {
                continue;
            }
            if (up[x - 1] < v && up[x] < v && up[x + 1] < v && down[x - 1] <= v && down[x] <= v &&
                down[x + 1] <= v) {
                out.push_back({v, row, col});
            }
        }
    }
    return out;
}

// The rounds of detection that bring the spacing in line with the number of centres found, the
// tolerance on that number (as a logarithm of its ratio to the number the spacing implies) and
// the fewest centres inside the ROI that can correct a spacing.
constexpr int kSpacingRounds = 4;
constexpr double kSpacingTolerance = 0.3;
constexpr int kTooFewForSpacing = 10;

// Borders fainter than this share of their median strength over the region are no borders: a
// featureless patch (glare, a gutta, a blank band) holds no cells.
constexpr double kBorderFloor = 0.3;
// The cut is set a little above Otsu's threshold, which the many faint pixels pull down.
constexpr double kCutOverOtsu = 1.1;
// A lower top within this many inscribed radii of a centre kept (and never farther than the
// largest radius) lies in the same cell.
constexpr double kSameCellReach = 1.25;

} // namespace

TAdaptiveScales AdaptiveScalesFor(double spacingPx) {
    const double a = spacingPx;
    TAdaptiveScales s;
    // The borders of every spacing are a few pixels wide; the square grows with the spacing so
    // that it closes the wider blurred borders of large cells.
    s.BorderReach = std::max(kSpectrumBorderReach, static_cast<int>(std::lround(0.1 * a)));
    s.LineSigma = std::max(1.0, 0.04 * a);
    s.LocalSigma = a;
    s.MinBorderPixels = static_cast<int>(1.5 * a);
    s.DistanceSigma = std::max(1.0, 0.08 * a);
    s.MinRadius = 0.08 * a;
    s.MaxRadius = 0.9 * a;
    s.MinSeparation = 0.3 * a;
    return s;
}

std::int32_t AdaptiveMaxCellArea(double spacingPx) {
    const double hexagon = std::sqrt(3.0) / 2.0 * spacingPx * spacingPx;
    return std::max(kMaxCellArea, static_cast<std::int32_t>(std::lround(2.5 * hexagon)));
}

TAdaptiveFinder::TAdaptiveFinder(TGreyImage image)
    : image_(image), centers_(std::make_unique<TCenterList>()), borders_(kFramePixels, 0) {}

TAdaptiveFinder::~TAdaptiveFinder() = default;

int TAdaptiveFinder::FindCenters(const TRect& roi) {
    centers_->fill(TCenter{});
    densityRatio_ = 0.0;
    BorderMap(image_, kSpectrumBorderReach, std::span<std::uint8_t, kFramePixels>(borders_));
    spacing_ = SpacingFromBorders(Borders(), roi);
    if (!spacing_.Found) {
        return 0;
    }
    // The spectrum's ring of a mosaic of unequal cells is broad and may sit off the spacing
    // that the cells' number gives. Where the centres found are too many or too few for the
    // spacing they were found with, they are found again with the spacing their number gives.
    const TRect r = roi.Normalized();
    const double roiArea = static_cast<double>(r.Bottom - r.Top - 1) * (r.Right - r.Left - 1);
    double a = spacing_.SpacingPx;
    int count = 0;
    for (int round = 0; round < kSpacingRounds; ++round) {
        count = Detect(r, a);
        int inside = 0;
        for (int i = 1; i <= count; ++i) {
            const TCenter& c = (*centers_)[static_cast<std::size_t>(i)];
            inside += r.Top < c.Row && c.Row < r.Bottom && r.Left < c.Col && c.Col < r.Right;
        }
        const double expected = roiArea / (std::sqrt(3.0) / 2.0 * a * a);
        densityRatio_ = expected > 0.0 ? inside / expected : 0.0;
        if (inside < kTooFewForSpacing || std::abs(std::log(densityRatio_)) <= kSpacingTolerance) {
            break;
        }
        const double next = std::clamp(a / std::sqrt(densityRatio_), kMinSpacingPx, kMaxSpacingPx);
        if (round + 1 == kSpacingRounds || std::abs(next / a - 1.0) < 0.05) {
            break;
        }
        a = next;
    }
    spacing_.SpacingPx = a;
    return count;
}

int TAdaptiveFinder::Detect(const TRect& r, double a) {
    TCenterList& list = *centers_;
    list.fill(TCenter{});
    const TAdaptiveScales scales = AdaptiveScalesFor(a);
    const int grow = static_cast<int>(std::ceil(a));
    TRegion accept;
    accept.Top = std::max(r.Top - grow, kEdgeBand);
    accept.Bottom = std::min(r.Bottom + grow, kFrameHeight - 1 - kEdgeBand);
    accept.Left = std::max(r.Left - grow, kEdgeBand);
    accept.Right = std::min(r.Right + grow, kFrameWidth - 1 - kEdgeBand);
    if (accept.IsEmpty()) {
        return 0;
    }
    const int margin = static_cast<int>(std::ceil(1.5 * a));
    TRegion work;
    work.Top = std::max(accept.Top - margin, 0);
    work.Bottom = std::min(accept.Bottom + margin, kFrameHeight - 1);
    work.Left = std::max(accept.Left - margin, 0);
    work.Right = std::min(accept.Right + margin, kFrameWidth - 1);
    const int rows = work.Rows();
    const int cols = work.Cols();

    // The border map, lightly smoothed, and its local mean.
    std::vector<std::uint8_t> wider;
    if (scales.BorderReach != kSpectrumBorderReach) {
        wider.resize(kFramePixels);
        BorderMap(image_, scales.BorderReach, std::span<std::uint8_t, kFramePixels>(wider));
    }
    const std::uint8_t* map = wider.empty() ? borders_.data() : wider.data();
    TFloatPlane lines{rows, cols, std::vector<float>(static_cast<std::size_t>(rows * cols))};
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* src = map + FrameIndex(work.Top + y, work.Left);
        std::copy(src, src + cols, lines.Values.begin() + static_cast<std::ptrdiff_t>(y) * cols);
    }
    GaussianBlur(lines, scales.LineSigma);
    const TFloatPlane local = LocalMean(lines, scales.LocalSigma);

    // The borders: where the map stands above its neighbourhood by the cut, and above a floor.
    std::vector<float> ratios;
    for (int row = accept.Top; row <= accept.Bottom; row += 2) {
        for (int col = accept.Left; col <= accept.Right; col += 2) {
            const int y = row - work.Top;
            const int x = col - work.Left;
            ratios.push_back(lines.At(y, x) / std::max(local.At(y, x), 1e-6F));
        }
    }
    const double cut = kCutOverOtsu * OtsuThreshold(ratios, 4.0);
    const double floor = kBorderFloor * MedianOver(local, work, accept);
    std::vector<std::uint8_t> borders(lines.Values.size());
    for (std::size_t i = 0; i < borders.size(); ++i) {
        borders[i] = lines.Values[i] > std::max(cut * local.Values[i], floor) ? 1 : 0;
    }
    DropSmallIslands(borders, rows, cols, scales.MinBorderPixels);

    TFloatPlane distance = ChamferDistance(borders, rows, cols);
    GaussianBlur(distance, scales.DistanceSigma);
    std::vector<TCandidate> candidates =
        Tops(distance, work, accept, static_cast<float>(scales.MinRadius),
             static_cast<float>(scales.MaxRadius));
    // The farthest from the borders first; the order of equal ones is the raster order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const TCandidate& p, const TCandidate& q) { return p.Radius > q.Radius; });

    // Kept centres are looked up in a grid of cells as wide as the largest reach.
    const double largest = std::max(scales.MaxRadius, 1.0);
    const int gridCols = static_cast<int>(kFrameWidth / largest) + 1;
    const int gridRows = static_cast<int>(kFrameHeight / largest) + 1;
    std::vector<std::vector<int>> grid(static_cast<std::size_t>(gridRows * gridCols));
    std::vector<double> reach(1, 0.0);
    int count = 0;
    for (const TCandidate& c : candidates) {
        if (count >= kMaxCenters) {
            break;
        }
        const int gr = static_cast<int>(c.Row / largest);
        const int gc = static_cast<int>(c.Col / largest);
        bool free = true;
        for (int nr = std::max(gr - 1, 0); nr <= std::min(gr + 1, gridRows - 1) && free; ++nr) {
            for (int nc = std::max(gc - 1, 0); nc <= std::min(gc + 1, gridCols - 1) && free; ++nc) {
                for (const int k : grid[static_cast<std::size_t>(nr * gridCols + nc)]) {
                    const TCenter& o = list[static_cast<std::size_t>(k)];
                    const double dy = o.Row - c.Row;
                    const double dx = o.Col - c.Col;
                    const double limit = reach[static_cast<std::size_t>(k)];
                    if (dy * dy + dx * dx < limit * limit) {
                        free = false;
                        break;
                    }
                }
            }
        }
        if (free) {
            ++count;
            list[static_cast<std::size_t>(count)] = TCenter{c.Row, c.Col, 1, 0};
            reach.push_back(
                std::clamp(kSameCellReach * c.Radius, scales.MinSeparation, scales.MaxRadius));
            grid[static_cast<std::size_t>(gr * gridCols + gc)].push_back(count);
        }
    }
    list[0] = TCenter{count, count, count, 0};
    SortCentersByRow(list, 1, count, TCenterExchange::RowColWeight);
    return count;
}

} // namespace endomira
