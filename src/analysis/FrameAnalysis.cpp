/*
 * Runs detection on one frame's grey image over the ROI and, with more than kTooFewCentres
 * centres, builds and recomputes the tessellation over them. Otherwise the centres are copied out
 * first, since the finder's list lives in scratch the finder returns on destruction.
 */
#include "FrameAnalysis.h"

namespace endomira {

std::span<const TCenter> TFrameAnalysis::DetectedCentres() const {
    // Entry 0 of the backup is skipped, as with the finder's list.
    if (Cells) {
        return std::span<const TCenter>(Cells->Backup())
            .subspan(1, static_cast<std::size_t>(Detected));
    }
    return FewCentres;
}

TFrameAnalysis AnalyseFrame(TGreyImage grey, const TRect& roi, double sensitivity) {
    TFrameAnalysis analysis;
    if (!IsROIAreaValid(roi)) {
        return analysis;
    }
    TCMFinder finder(grey);
    analysis.Detected = finder.FindCenters(kAnalysisPasses, sensitivity, roi);
    if (analysis.Detected <= kTooFewCentres) {
        analysis.Result = TFrameAnalysisResult::TooFewCells;
        const TCenterList& centres = finder.Centers();
        analysis.FewCentres.assign(centres.begin() + 1, centres.begin() + 1 + CenterCount(centres));
        return analysis;
    }
    analysis.Result = TFrameAnalysisResult::Analysed;
    analysis.Cells = std::make_unique<TDistMatrix>(finder.Centers());
    analysis.Cells->Recompute();
    return analysis;
}

} // namespace endomira
