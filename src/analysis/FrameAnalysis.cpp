#include "FrameAnalysis.h"

#include "AdaptiveDetection.h"

namespace endomira {

std::span<const TCenter> TFrameAnalysis::DetectedCentres() const {
    if (Cells) {
        return std::span<const TCenter>(Cells->Backup())
            .subspan(1, static_cast<std::size_t>(Detected));
    }
    return FewCentres;
}

namespace {

// More than 30 centres go on to the tessellation; fewer are kept as they were found.
void Tessellate(TFrameAnalysis& analysis, const TCenterList& centres, std::int32_t maxCellArea) {
    if (analysis.Detected <= kTooFewCentres) {
        analysis.Result = TFrameAnalysisResult::TooFewCells;
        analysis.FewCentres.assign(centres.begin() + 1, centres.begin() + 1 + CenterCount(centres));
        return;
    }
    analysis.Result = TFrameAnalysisResult::Analysed;
    analysis.Cells = std::make_unique<TDistMatrix>(centres, maxCellArea);
    analysis.Cells->Recompute();
}

} // namespace

TFrameAnalysis AnalyseFrame(TGreyImage grey, const TRect& roi, double sensitivity) {
    TFrameAnalysis analysis;
    if (!IsROIAreaValid(roi)) {
        return analysis;
    }
    TCMFinder finder(grey);
    analysis.Detected = finder.FindCenters(kAnalysisPasses, sensitivity, roi);
    Tessellate(analysis, finder.Centers(), kMaxCellArea);
    return analysis;
}

TFrameAnalysis AnalyseFrameAdaptive(TAdaptiveFinder& finder, const TRect& roi) {
    TFrameAnalysis analysis;
    if (!IsROIAreaValid(roi)) {
        return analysis;
    }
    analysis.Detected = finder.FindCenters(roi);
    Tessellate(analysis, finder.Centers(), AdaptiveMaxCellArea(finder.Spacing().SpacingPx));
    return analysis;
}

} // namespace endomira
