/*
 * Turns the session's frame buffer into what the editing and review pages show. AnalyseFrame runs
 * detection on a frame's grey plane inside its ROI, stores the cells and hands over to PaintFrame,
 * which overlays them on a copy of the frame, cuts the crops, marks the frame used and recomputes
 * its statistics. Edits on the zoomed crop change the stored cells in place and repaint them
 * through the display modes. EditFrame_ is the editing view's frame and ViewFrame_ the frame last
 * put in View_; Reset returns both to -1 when the frames are replaced.
 */
#include "FrameEditing.h"

#include "ExamSession.h"
#include "GreyImage.h"
#include "Rounding.h"

#include <algorithm>

namespace endomira {

// Normal, and any value outside the enumeration, falls through to the normal sensitivity.
double SensitivityOf(TSensitivityPreset preset) {
    switch (preset) {
    case TSensitivityPreset::High:
        return kHighSensitivity;
    case TSensitivityPreset::Low:
        return kLowSensitivity;
    case TSensitivityPreset::Normal:
        break;
    }
    return kNormalSensitivity;
}

// Compares exactly, so only the two preset constants map back to their presets; a stored value
// that differs from them by any amount reads as Normal.
TSensitivityPreset PresetOf(double sensitivity) {
    if (sensitivity == kHighSensitivity) {
        return TSensitivityPreset::High;
    }
    if (sensitivity == kLowSensitivity) {
        return TSensitivityPreset::Low;
    }
    return TSensitivityPreset::Normal;
}

// The add test comes first, so Ctrl with the left button adds even in delete mode; the right
// button without Ctrl, and every other button, gives None.
TCellEdit CellEditOf(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, TEditMode mode) {
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (button == Qt::LeftButton && (mode == TEditMode::Add || ctrl)) {
        return TCellEdit::Add;
    }
    if ((button == Qt::LeftButton && mode == TEditMode::Delete) ||
        (button == Qt::RightButton && ctrl)) {
        return TCellEdit::Delete;
    }
    return TCellEdit::None;
}

TFrameEditing::TFrameEditing(TExamSession& session) : Session_(session) {}

void TFrameEditing::ShowFrameImage(int index) {
    const TBFrameBuffer& frames = Session_.Frames();
    if (index < 0 || index >= frames.BGetCount()) {
        View_ = QImage();
        ViewFrame_ = -1;
        return;
    }
    View_ = frames.BGetFrame(static_cast<std::uint16_t>(index)).Image;
    ViewFrame_ = index;
}

// Reads the frame's grey plane into a buffer of kFramePixels and runs detection inside the ROI.
// Only an Analysed result replaces the stored cells, paints the frame with edges and centres and
// tells the session.
TFrameAnalysisResult TFrameEditing::AnalyseFrame(int index, double sensitivity) {
    TBFrameBuffer& frames = Session_.Frames();
    if (index < 0 || index >= frames.BGetCount() ||
        !frames.BHasValidROI(static_cast<std::uint16_t>(index))) {
        return TFrameAnalysisResult::NoRoi;
    }
    const auto i = static_cast<std::uint16_t>(index);
    std::vector<std::uint8_t> grey(kFramePixels);
    const std::span<std::uint8_t, kFramePixels> plane(grey.data(), kFramePixels);
    frames.BGetGreyImage(i, plane);
    // Qualified so that the free analysis function is called, not this member of the same name.
    TFrameAnalysis analysis = endomira::AnalyseFrame(plane, frames.BGetROI(i), sensitivity);
    if (analysis.Result != TFrameAnalysisResult::Analysed) {
        // The operator draws another region: the frame keeps its former cells, unseen without a
        // ROI, and the view shows the frame without the rubber band.
        frames.BSetROI(i, TRect{});
        ShowFrameImage(index);
        return analysis.Result;
    }
    frames.BSetVoronoi(i, std::move(analysis.Cells));
    ShowAnalysedFrame(index, true, true, false);
    // Applied after the painting, which has already set the frame's use flag and statistics.
    Session_.Apply(TExamEvent::FrameAnalysed);
    return TFrameAnalysisResult::Analysed;
}

TFrameAnalysisResult TFrameEditing::ChangeSensitivity(int index, TSensitivityPreset preset) {
    TBFrameBuffer& frames = Session_.Frames();
    if (index < 0 || index >= frames.BGetCount()) {
        return TFrameAnalysisResult::NoRoi;
    }
    const double value = SensitivityOf(preset);
    // Stored before the analysis, so the frame keeps the chosen sensitivity even when the analysis
    // finds too few cells or no ROI.
    frames.BSetSensitivity(static_cast<std::uint16_t>(index), value);
    // The plain frame goes in first: without a ROI the analysis returns without touching the view,
    // which then still shows this frame.
    ShowFrameImage(index);
    return AnalyseFrame(index, value);
}

bool TFrameEditing::PaintFrame(int index, bool showEdges, bool showCentres, bool colourBySides,
                               bool framePachymetry) {
    TBFrameBuffer& frames = Session_.Frames();
    if (index < 0 || index >= frames.BGetCount()) {
        return false;
    }
    const auto i = static_cast<std::uint16_t>(index);
    const TDistMatrix* cells = frames.BGetVoronoi(i);
    if (!frames.BHasValidROI(i) || cells == nullptr) {
        return false;
    }
    const TRect roi = frames.BGetROI(i);
    const TExamContext& context = Session_.Context();
    TOverlayOptions options;
    options.ContrastView = Display_.ContrastView;
    options.ColourBySides = colourBySides;
    options.ShowCentres = showCentres;
    options.ShowEdges = showEdges;
    options.Transparency = TTransparency{Display_.Transparency, 100};
    options.PachymetryLine = framePachymetry ? frames.BGetPachymetryLine(i) : TPachymetryLine{};
    // The overlay is drawn on a copy held in View_, not on the buffer's own picture.
    View_ = frames.BGetFrame(i).Image.copy();
    ViewFrame_ = index;
    // When the overlay fails, the view keeps the plain copy and ViewFrame_ names the frame, but no
    // crop, use flag or statistics change.
    if (!DrawCellOverlay(View_, roi, *cells, options, context.Contrast, Snapshot_)) {
        return false;
    }
    frames.BCropFrame(i, Snapshot_, View_, false, roi);
    frames.BCropFrame(i, Snapshot_, View_, true, roi);
    // Every successful painting marks the frame used, so a redraw after an edit or a thumbnail
    // choice sets the flag again.
    frames.BSetUseInCalculation(i, true);
    frames.BCalculateStatistics(i, cells->Count(), context.PixelToMM, cells->CellStats(), roi);
    return true;
}

bool TFrameEditing::ShowAnalysedFrame(int index, bool showEdges, bool showCentres,
                                      bool colourBySides) {
    return PaintFrame(index, showEdges, showCentres, colourBySides, true);
}

bool TFrameEditing::RedrawAnalysedFrame(int index, bool showEdges, bool showCentres,
                                        bool colourBySides) {
    return PaintFrame(index, showEdges, showCentres, colourBySides, false);
}

bool TFrameEditing::RedrawWithDisplayModes(int index) {
    // "Centro e Contorno" passes neither single mark, which the painting reads as both.
    return RedrawAnalysedFrame(index, Display_.Marks == TDisplayModes::TMarks::Edges,
                               Display_.Marks == TDisplayModes::TMarks::Centres,
                               Display_.ColourBySides);
}

TZoomedCropGeometry TFrameEditing::ZoomedCrop() const {
    const TBFrameBuffer& frames = Session_.Frames();
    if (EditFrame_ < 0 || EditFrame_ >= frames.BGetCount()) {
        return {};
    }
    return ZoomedCropGeometry(Display_.Zoom,
                              frames.BGetROI(static_cast<std::uint16_t>(EditFrame_)));
}

// Rejects a missing edit, an editing frame outside the buffer, a frame without cells or ROI, and
// negative press coordinates, all before any mapping.
bool TFrameEditing::EditAt(int controlX, int controlY, TCellEdit edit) {
    TBFrameBuffer& frames = Session_.Frames();
    if (edit == TCellEdit::None || EditFrame_ < 0 || EditFrame_ >= frames.BGetCount()) {
        return false;
    }
    const auto i = static_cast<std::uint16_t>(EditFrame_);
    TDistMatrix* cells = frames.BGetVoronoi(i);
    if (cells == nullptr || !frames.BHasValidROI(i) || controlX < 0 || controlY < 0) {
        return false;
    }
    const TPlotPoint plot = ControlToPlot(controlX, controlY);
    const TRect roi = frames.BGetROI(i);
    // The mapping in wide arithmetic: a press beyond the frame must not wrap onto it.
    const double zoom = ZoomOf(Display_.Zoom);
    // With a zoom factor of 2 and a ROI whose left edge is column 100, a press at plot X 50 maps
    // to column 125; rows use the ROI's top the same way.
    const double col = plot.X / zoom + roi.Left;
    const double row = plot.Y / zoom + roi.Top;
    if (!IsInsideFrame(static_cast<std::int64_t>(RoundHalfEven(row)),
                       static_cast<std::int64_t>(RoundHalfEven(col)))) {
        return false;
    }
    const TFramePoint point = PlotToFrame(Display_.Zoom, roi, plot.X, plot.Y);
    if (edit == TCellEdit::Add) {
        cells->AddCell(point.Row, point.Col);
    } else {
        cells->DeleteCell(point.Row, point.Col);
    }
    // The tessellation is recomputed after each single edit, then the frame is painted again with
    // the current display modes, which also refreshes its statistics.
    cells->Recompute();
    RedrawWithDisplayModes(EditFrame_);
    return true;
}

// The restored cells are drawn with edges and centres in grey, whatever the display modes say.
void TFrameEditing::RestoreCells() {
    if (EditFrame_ < 0 || EditFrame_ >= Session_.Frames().BGetCount()) {
        return;
    }
    Session_.Frames().BRestoreDetection(static_cast<std::uint16_t>(EditFrame_));
    RedrawAnalysedFrame(EditFrame_, true, true, false);
}

// Lists the indices of frames that have a valid ROI, in buffer order; frames without one get no
// thumbnail.
void TFrameEditing::BuildThumbnails() {
    Thumbnails_.clear();
    const TBFrameBuffer& frames = Session_.Frames();
    for (int j = 0; j < frames.BGetCount(); ++j) {
        if (frames.BHasValidROI(static_cast<std::uint16_t>(j))) {
            Thumbnails_.push_back(j);
        }
    }
    ThumbnailsBuilt_ = true;
}

void TFrameEditing::ClearThumbnails() {
    Thumbnails_.clear();
    ThumbnailsBuilt_ = false;
}

// The index is stored even when it is out of range; the painting then refuses it, and the other
// editing-view methods check the range themselves.
void TFrameEditing::SelectThumbnail(int index) {
    EditFrame_ = index;
    ShowWithDisplayModes(index);
}

bool TFrameEditing::ShowWithDisplayModes(int index) {
    return ShowAnalysedFrame(index, Display_.Marks == TDisplayModes::TMarks::Edges,
                             Display_.Marks == TDisplayModes::TMarks::Centres,
                             Display_.ColourBySides);
}

void TFrameEditing::SetUseInCalculation(bool use) {
    if (EditFrame_ >= 0 && EditFrame_ < Session_.Frames().BGetCount()) {
        Session_.Frames().BSetUseInCalculation(static_cast<std::uint16_t>(EditFrame_), use);
    }
}

bool TFrameEditing::EditFrameUsed() const {
    return EditFrame_ >= 0 && EditFrame_ < Session_.Frames().BGetCount() &&
           Session_.Frames().BGetUseInCalculation(static_cast<std::uint16_t>(EditFrame_));
}

void TFrameEditing::SetPrintIt(bool print) {
    if (EditFrame_ < 0 || EditFrame_ >= Session_.Frames().BGetCount()) {
        return;
    }
    // Clearing touches the report frame only when it is this frame, so unticking a frame that is
    // not printed leaves another frame's choice in place.
    if (print) {
        Session_.SetReportFrame(static_cast<std::int16_t>(EditFrame_));
    } else if (EditFrameIsReportFrame()) {
        Session_.SetReportFrame(-1);
    }
}

bool TFrameEditing::EditFrameIsReportFrame() const {
    // The >= 0 test keeps -1 for no editing frame from matching -1 for no report frame.
    return EditFrame_ >= 0 && EditFrame_ == Session_.ReportFrame();
}

bool TFrameEditing::GenerateReportEnabled() const {
    return Session_.ReportFrame() >= 0 && Session_.ReportFrame() < Session_.Frames().BGetCount();
}

// The display modes and the edit mode survive; only the views, the chosen frames and the
// thumbnails are cleared.
void TFrameEditing::Reset() {
    View_ = QImage();
    Snapshot_ = QImage();
    ViewFrame_ = -1;
    EditFrame_ = -1;
    ClearThumbnails();
}

} // namespace endomira
