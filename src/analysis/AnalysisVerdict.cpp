/*
 * Measures how fit a frame is for analysis and turns those measures into a verdict.
 * MeasureFrameQuality runs the adaptive finder on the ROI and builds a tessellation only when the
 * finder returns more than kTooFewCellCount centres. Unevenness, contrast and detail are measured
 * over the measurement window, while border agreement and the expected cell count use the ROI
 * clamped to the frame. JudgeAnalysis checks these measures in a fixed order, and the first check
 * that fails gives the reason. CellsInsideROI counts the cell statistics that lie strictly inside
 * an ROI, and VerdictCode turns a reason into its text code.
 */
#include "AnalysisVerdict.h"

#include "FloatPlane.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace endomira {

namespace {

struct TBox {
    int Top, Left, Bottom, Right; // inclusive, inside the frame
    int Rows() const { return Bottom - Top + 1; }
    int Cols() const { return Right - Left + 1; }
};

TBox Measured(const TRect& roi) {
    const TRect w = MeasurementWindow(roi);
    return {w.Top, w.Left, w.Bottom, w.Right};
}

// The block side is twice the spacing, clamped to 16 ... 64, or 32 when no spacing was found; a
// spacing of 10 px gives blocks of 20. Only whole blocks inside the box count. The result is the
// block mean at the top tenth over the one at the bottom tenth: with 10 blocks that is sorted
// index 8 over index 1. The low mean is floored at 1 so dark frames do not divide by zero. Fewer
// than 4 blocks reads as perfectly even (1.0).
double Unevenness(TGreyImage image, const TBox& box, const TSpacingEstimate& spacing) {
    const int block =
        spacing.Found ? std::clamp(static_cast<int>(std::lround(2.0 * spacing.SpacingPx)), 16, 64)
                      : 32;
    std::vector<double> means;
    for (int y = box.Top; y + block - 1 <= box.Bottom; y += block) {
        for (int x = box.Left; x + block - 1 <= box.Right; x += block) {
            double sum = 0.0;
            for (int yy = y; yy < y + block; ++yy) {
                for (int xx = x; xx < x + block; ++xx) {
                    sum += image[static_cast<std::size_t>(FrameIndex(yy, xx))];
                }
            }
            means.push_back(sum / (block * block));
        }
    }
    if (means.size() < 4) {
        return 1.0;
    }
    std::sort(means.begin(), means.end());
    const double low = means[means.size() / 10];
    const double high = means[means.size() - 1 - means.size() / 10];
    return high / std::max(low, 1.0);
}

// The box is blurred with sigma 2. The absolute 4-neighbour Laplacian is summed over interior
// pixels and divided by their summed grey, so the measure does not change with overall brightness.
// A black box gives 0.
double Detail(TGreyImage image, const TBox& box) {
    TFloatPlane smooth{box.Rows(), box.Cols(),
                       std::vector<float>(static_cast<std::size_t>(box.Rows() * box.Cols()))};
    for (int y = 0; y < smooth.Rows; ++y) {
        const std::uint8_t* row = image.data() + FrameIndex(box.Top + y, box.Left);
        std::copy(row, row + smooth.Cols,
                  smooth.Values.begin() + static_cast<std::ptrdiff_t>(y) * smooth.Cols);
    }
    GaussianBlur(smooth, 2.0);
    double laplacian = 0.0;
    double grey = 0.0;
    for (int y = 1; y + 1 < smooth.Rows; ++y) {
        // Each row is summed in float and then added to the double totals.
        float sum = 0.0F;
        float level = 0.0F;
        for (int x = 1; x + 1 < smooth.Cols; ++x) {
            const float centre = smooth.At(y, x);
            sum += std::abs(smooth.At(y, x - 1) + smooth.At(y, x + 1) + smooth.At(y - 1, x) +
                            smooth.At(y + 1, x) - 4.0F * centre);
            level += centre;
        }
        laplacian += sum;
        grey += level;
    }
    return grey > 0.0 ? laplacian / grey : 0.0;
}

// The spread relative to brightness, as the standard deviation over the mean. The variance is
// clamped at zero against rounding, and a black box gives 0.
double Contrast(TGreyImage image, const TBox& box) {
    double sum = 0.0;
    double squares = 0.0;
    for (int y = box.Top; y <= box.Bottom; ++y) {
        for (int x = box.Left; x <= box.Right; ++x) {
            const double v = image[static_cast<std::size_t>(FrameIndex(y, x))];
            sum += v;
            squares += v * v;
        }
    }
    const double n = static_cast<double>(box.Rows()) * box.Cols();
    const double mean = sum / n;
    return mean > 0.0 ? std::sqrt(std::max(squares / n - mean * mean, 0.0)) / mean : 0.0;
}

// The mean border map on tessellation edges over its mean across the whole box. A value of 1 means
// the edges ignore the borders; edges averaging 120 against 40 overall give 3. The result is 0
// when there are no edges or no border at all.
double BorderAgreement(TGreyImage borders, const TBox& box, const TDistMatrix& matrix) {
    double onEdges = 0.0;
    double edges = 0.0;
    double all = 0.0;
    double pixels = 0.0;
    const TEdgeMap& edgeMap = matrix.EdgeMap();
    for (int y = box.Top; y <= box.Bottom; ++y) {
        for (int x = box.Left; x <= box.Right; ++x) {
            const auto i = static_cast<std::size_t>(FrameIndex(y, x));
            all += borders[i];
            pixels += 1.0;
            if (edgeMap[i] != 0) {
                onEdges += borders[i];
                edges += 1.0;
            }
        }
    }
    return edges > 0.0 && all > 0.0 ? (onEdges / edges) / (all / pixels) : 0.0;
}

} // namespace

TFrameQuality MeasureFrameQuality(TGreyImage image, const TRect& roi) {
    TAdaptiveFinder finder(image);
    // With too few centres no tessellation is built, so border agreement is not measured.
    if (finder.FindCenters(roi) <= kTooFewCellCount) {
        return MeasureFrameQuality(image, roi, finder, nullptr);
    }
    TDistMatrix matrix(finder.Centers(), AdaptiveMaxCellArea(finder.Spacing().SpacingPx));
    matrix.Recompute();
    return MeasureFrameQuality(image, roi, finder, &matrix);
}

TFrameQuality MeasureFrameQuality(TGreyImage image, const TRect& roi, const TAdaptiveFinder& finder,
                                  const TDistMatrix* matrix) {
    TFrameQuality q;
    q.Spacing = finder.Spacing();
    q.DensityRatio = finder.DensityRatio();
    // The picture is judged around a small ROI as the spacing is; the border agreement and
    // the cells expected stay with the ROI itself.
    const TBox box = Measured(roi);
    const TRect r = roi.Normalized();
    // The ROI's corners are clamped into the frame, so the box always lies within it.
    const TBox inside{
        std::clamp(r.Top, 0, kFrameHeight - 1), std::clamp(r.Left, 0, kFrameWidth - 1),
        std::clamp(r.Bottom, 0, kFrameHeight - 1), std::clamp(r.Right, 0, kFrameWidth - 1)};
    q.Unevenness = Unevenness(image, box, q.Spacing);
    q.Contrast = Contrast(image, box);
    q.Detail = Detail(image, box);
    if (matrix != nullptr) {
        q.BorderAgreement = BorderAgreement(finder.Borders(), inside, *matrix);
    }
    if (q.Spacing.Found) {
        const double a = q.Spacing.SpacingPx;
        q.ExpectedCells =
            static_cast<double>(inside.Rows()) * inside.Cols() / (std::sqrt(3.0) / 2.0 * a * a);
    }
    return q;
}

TAnalysisVerdict JudgeAnalysis(const TFrameQuality& quality, int analysedCells) {
    TAnalysisVerdict v;
    // FewCells is set apart from the reason and does not affect Analysable.
    v.FewCells = analysedCells < kReliableCellCount;
    // The cells found are weighed against the mosaic only where the ROI holds enough of them.
    const bool weighable = quality.ExpectedCells > 2 * kTooFewCellCount;
    const bool tessellated = quality.BorderAgreement > 0.0;
    // Off the mosaic means there is no tessellation, the tessellation does not follow the borders
    // closely enough, or the centres outnumber or fall short of the spacing's mosaic by more than
    // kMaxDensityFactor.
    const bool offMosaic = !tessellated || quality.BorderAgreement < kMinBorderAgreement ||
                           quality.DensityRatio > kMaxDensityFactor ||
                           quality.DensityRatio < 1.0 / kMaxDensityFactor;
    if (quality.Unevenness > kMaxUnevenness) {
        v.Reason = TVerdictReason::UnevenIllumination;
    } else if (quality.Contrast < kMinContrast) {
        v.Reason = TVerdictReason::SpacingNotFound;
    } else if (quality.Detail < kMinDetail) {
        v.Reason = TVerdictReason::TooBlurred;
    } else if (!quality.Spacing.Found || (weighable && offMosaic)) {
        // No ring, or cells laid over noise, in a number that no mosaic of their spacing has, or
        // none where a mosaic of that spacing would hold many: the spacing was that of no mosaic.
        v.Reason = TVerdictReason::SpacingNotFound;
    } else if (analysedCells <= kTooFewCellCount) {
        v.Reason = TVerdictReason::TooFewCells;
    }
    v.Analysable = v.Reason == TVerdictReason::None;
    return v;
}

// The count is clamped to 0 ... kMaxCenters and entries 1 ... count are read. A cell on the ROI's
// edge is not counted, and the ROI is used as given, without normalizing.
int CellsInsideROI(const TCellStats& cells, int count, const TRect& roi) {
    int inside = 0;
    const int last = std::clamp(count, 0, kMaxCenters);
    for (int i = 1; i <= last; ++i) {
        const TCellStat& c = cells[static_cast<std::size_t>(i)];
        inside += roi.Top < c.Row && c.Row < roi.Bottom && roi.Left < c.Col && c.Col < roi.Right;
    }
    return inside;
}

std::string_view VerdictCode(TVerdictReason reason) {
    switch (reason) {
    case TVerdictReason::None:
        return "analysable";
    case TVerdictReason::UnevenIllumination:
        return "uneven_illumination";
    case TVerdictReason::TooBlurred:
        return "too_blurred";
    case TVerdictReason::SpacingNotFound:
        return "spacing_not_found";
    case TVerdictReason::TooFewCells:
        return "too_few_cells";
    }
    // Reached only for a value outside the enumerators.
    return "analysable";
}

} // namespace endomira
