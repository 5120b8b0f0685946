#pragma once

#include "CellOverlay.h"
#include "FrameAnalysis.h"

#include <QImage>
#include <QString>
#include <Qt>
#include <cstdint>
#include <vector>

namespace endomira {

class TExamSession;

// Sensitivity presets of the detection.
inline constexpr double kHighSensitivity = -2.5;
inline constexpr double kLowSensitivity = -3.5;
enum class TSensitivityPreset { High, Normal, Low };
double SensitivityOf(TSensitivityPreset preset);
// The preset a stored sensitivity shows: exact -2.5 and -3.5, anything else normal.
TSensitivityPreset PresetOf(double sensitivity);

// What the editing page shows over the cells: its button groups and bars.
struct TDisplayModes {
    enum class TMarks { Centres, Edges, All }; // "Somente o centro", "Somente o contorno", both
    bool ContrastView = true;                  // "Imagem contraste" down, else "Imagem original"
    bool ColourBySides = false;                // "Cores do nº de lados" down, else "Tons de cinza"
    TMarks Marks = TMarks::Edges;
    int Transparency = 50; // 0 ... 100
    int Zoom = 0;          // 0 ... 100

    // The transparency bar matters only for what it blends: colours and boundaries.
    bool TransparencyShown() const { return ColourBySides || Marks != TMarks::Centres; }
    bool LegendShown() const { return ColourBySides; }
};

// The edit a press on the zoomed crop makes.
enum class TCellEdit { None, Add, Delete };
enum class TEditMode { None, Add, Delete }; // "Adicionar células" / "Remover células" down
// Left adds when "Adicionar células" is down or Ctrl is held (even in delete mode); left
// deletes in delete mode; right with Ctrl deletes; anything else does nothing.
TCellEdit CellEditOf(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, TEditMode mode);

// The frames' analysis and their editing: detection and tessellation of a frame, its painting on
// the frame view (overlay, crops, statistics), the edits on the zoomed crop, the display modes,
// and the thumbnail strip's choices of the frames used and the frame printed.
class TFrameEditing {
public:
    explicit TFrameEditing(TExamSession& session);

    TDisplayModes& Display() { return Display_; }
    const TDisplayModes& Display() const { return Display_; }
    TEditMode EditMode() const { return EditMode_; }
    void SetEditMode(TEditMode mode) { EditMode_ = mode; }

    // The frame view of the review page as last painted (640 x 480), and the frame it shows.
    const QImage& View() const { return View_; }
    int ViewFrame() const { return ViewFrame_; }
    // The frame's own picture in the view (no overlay); an empty view for no frame.
    void ShowFrameImage(int index);

    // Detection and tessellation of a frame with its ROI at the given sensitivity; with enough
    // cells the frame's cells are replaced, the frame painted and marked for use, and the editing
    // page offered. With too few its ROI is cleared (the operator draws another) and the view
    // shows the frame alone. Nothing without a valid ROI.
    TFrameAnalysisResult AnalyseFrame(int index, double sensitivity);
    // A sensitivity button on the current frame: stored as the frame's, then analysed again.
    TFrameAnalysisResult ChangeSensitivity(int index, TSensitivityPreset preset);

    // Paints the frame with its overlay into the view, cuts both crops from it, marks the frame
    // for use and recomputes its statistics. ShowAnalysedFrame draws the frame's pachymetry
    // line, RedrawAnalysedFrame the line at column 0. False without a valid ROI or cells.
    bool ShowAnalysedFrame(int index, bool showEdges, bool showCentres, bool colourBySides);
    bool RedrawAnalysedFrame(int index, bool showEdges, bool showCentres, bool colourBySides);
    // The two with the marks and colouring the display modes give (edits, display changes,
    // the view buttons, a thumbnail chosen).
    bool RedrawWithDisplayModes(int index);
    bool ShowWithDisplayModes(int index);

    // The frame of the editing view (-1 for none) and its zoomed crop's geometry in its panel.
    int EditFrame() const { return EditFrame_; }
    void SetEditFrame(int index) { EditFrame_ = index; }
    TZoomedCropGeometry ZoomedCrop() const;
    // A press at (x, y) in the zoomed crop's own pixels: the frame pixel it maps to, and the
    // edit made there (none outside the frame). Returns whether the cells changed hands.
    bool EditAt(int controlX, int controlY, TCellEdit edit);
    // The cells of the last analysis back in place of the operator's edits.
    void RestoreCells();

    // The thumbnail strip: the frames with a valid ROI, in order, while it is built.
    bool ThumbnailsBuilt() const { return ThumbnailsBuilt_; }
    const std::vector<int>& Thumbnails() const { return Thumbnails_; }
    void BuildThumbnails();
    void ClearThumbnails();
    // A thumbnail chosen: the frame goes into the editing view, drawn again (which marks it used).
    void SelectThumbnail(int index);
    // "Usar dados no relatório?": the editing view's frame counts in the results or not.
    void SetUseInCalculation(bool use);
    bool EditFrameUsed() const;
    // "Usar imagem no relatório?": the editing view's frame is the one printed, or no longer.
    void SetPrintIt(bool print);
    bool EditFrameIsReportFrame() const;
    // "Gerar relatório" answers once a frame is chosen for the report.
    bool GenerateReportEnabled() const;

    // The frames were replaced: every view and choice goes back to none.
    void Reset();

private:
    bool PaintFrame(int index, bool showEdges, bool showCentres, bool colourBySides,
                    bool framePachymetry);

    TExamSession& Session_;
    TDisplayModes Display_;
    TEditMode EditMode_ = TEditMode::None;
    QImage View_;
    QImage Snapshot_;
    int ViewFrame_ = -1;
    int EditFrame_ = -1;
    bool ThumbnailsBuilt_ = false;
    std::vector<int> Thumbnails_;
};

} // namespace endomira
