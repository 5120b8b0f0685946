#pragma once

#include "AdaptiveDetection.h"
#include "CellSpacing.h"
#include "FrameGeometry.h"
#include "UBCellFinder.h"
#include "VoronoiDistMatrix.h"

#include <string_view>

namespace endomira {

// What the verdict weighs of the picture under an ROI, whatever detection the analysis used.
struct TFrameQuality {
    TSpacingEstimate Spacing;
    // The brightest part of the ROI over its darkest: the 90th over the 10th percentile of the
    // mean grey level of blocks two cells wide. 1 for an even light.
    double Unevenness = 1.0;
    // The standard deviation of the ROI's grey levels over their mean. A region of one level
    // holds nothing at all.
    double Contrast = 0.0;
    // The fine detail of the ROI: the mean magnitude of the Laplacian of the picture smoothed
    // over 2 pixels, over the mean grey level. A picture blurred past its borders keeps only
    // what noise survives the smoothing.
    double Detail = 0.0;
    // How well the cells found follow the picture's own borders: the mean of the border map
    // on the edges of the adaptive tessellation inside the ROI over its mean in the whole ROI.
    // Edges laid over noise score about 1. 0 when the adaptive detection found too few centres
    // to tessellate.
    double BorderAgreement = 0.0;
    // Cells of the spacing found that the ROI would hold; 0 when no spacing was found.
    double ExpectedCells = 0.0;
    // The adaptive centres inside the ROI over ExpectedCells (TAdaptiveFinder::DensityRatio).
    double DensityRatio = 0.0;
};

// Measures the ROI, running the adaptive detection and its tessellation for the border
// agreement.
TFrameQuality MeasureFrameQuality(TGreyImage image, const TRect& roi);
// The same from an adaptive detection already run on that ROI, and its tessellation (null when
// it found too few centres to tessellate).
TFrameQuality MeasureFrameQuality(TGreyImage image, const TRect& roi, const TAdaptiveFinder& finder,
                                  const TDistMatrix* matrix);

enum class TVerdictReason {
    None,               // analysable
    UnevenIllumination, // part of the ROI far darker or brighter than the rest
    TooBlurred,         // no detail left finer than the smoothing: no border to find cells by
    SpacingNotFound,    // no mosaic of cells in the ROI (or nothing at all)
    TooFewCells,        // not enough cells for a morphometry
};

struct TAnalysisVerdict {
    bool Analysable = true;
    TVerdictReason Reason = TVerdictReason::None;
    // Fewer than kReliableCellCount cells analysed: the figures stand, the coefficient of
    // variation of the areas is not to be trusted.
    bool FewCells = false;
};

// Below this many analysed cells the coefficient of variation is unreliable.
inline constexpr int kReliableCellCount = 75;
// An analysis needs more cells than this, as the frame analysis has always required.
inline constexpr int kTooFewCellCount = 30;

// The thresholds, chosen on the synthetic frames of the detection table (bench/analysis),
// where they separate every frame made unreadable from the readable ones.
inline constexpr double kMaxUnevenness = 3.0;
inline constexpr double kMinContrast = 0.02;
inline constexpr double kMinDetail = 0.0035;
inline constexpr double kMinBorderAgreement = 1.32;
// The adaptive centres may outnumber, or fall short of, the cells of their spacing by at most
// this factor.
inline constexpr double kMaxDensityFactor = 1.5;

// The verdict on one analysis: the picture's measures and the number of cells the analysis
// kept (CellsInsideROI of its tessellation; 0 when it stopped before tessellating).
TAnalysisVerdict JudgeAnalysis(const TFrameQuality& quality, int analysedCells);

// The cells an analysis keeps: the cells of the tessellation whose centre lies strictly inside
// the ROI, as the frame's morphometry counts them.
int CellsInsideROI(const TCellStats& cells, int count, const TRect& roi);

// The verdict's code for files and tools: "analysable", "uneven_illumination", "too_blurred",
// "spacing_not_found", "too_few_cells".
std::string_view VerdictCode(TVerdictReason reason);

} // namespace endomira
