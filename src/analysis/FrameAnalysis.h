#pragma once

#include "FrameGeometry.h"
#include "UBCellFinder.h"
#include "VoronoiDistMatrix.h"

#include <memory>
#include <span>
#include <vector>

namespace endomira {

// The analysis of one frame: every analysis runs the detection with this many extra smoothing
// passes, and goes on to the tessellation only with more than kTooFewCentres centres.
inline constexpr int kAnalysisPasses = 5;
inline constexpr int kTooFewCentres = 30;

enum class TFrameAnalysisResult {
    NoRoi,       // no ROI, or an area of 50 pixels or less: nothing was run
    TooFewCells, // 30 centres or fewer: no tessellation
    Analysed,    // the tessellation is built and recomputed
};

struct TFrameAnalysis {
    TFrameAnalysisResult Result = TFrameAnalysisResult::NoRoi;
    int Detected = 0; // centres the detection found
    // The detected centres, entries 1 ... Detected, when there were too few to go on.
    std::vector<TCenter> FewCentres;
    // The tessellation of the detected centres, when analysed; its backup holds them.
    std::unique_ptr<TDistMatrix> Cells;

    // The detected centres (entries 1 ... Detected), whatever the result.
    std::span<const TCenter> DetectedCentres() const;
};

// Detection with the frame's sensitivity over the ROI (normalised by the caller), then, with
// enough centres, the tessellation. The finder lives only for the call.
TFrameAnalysis AnalyseFrame(TGreyImage grey, const TRect& roi, double sensitivity);

} // namespace endomira
