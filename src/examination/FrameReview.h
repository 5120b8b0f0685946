#pragma once

#include "FrameAnalysis.h"
#include "FrameGeometry.h"

#include <QPoint>
#include <QString>
#include <Qt>
#include <optional>
#include <vector>

namespace endomira {

class TExamSession;
class TFrameEditing;

// The predefined ROI: 100 x 240 pixels centred on the mouse.
inline constexpr int kPredefinedHalfWidth = 50;
inline constexpr int kPredefinedHalfHeight = 120;

enum class TNavCommand { First, Last, Next, Previous, GoTo };

// What the frame view must draw after a mouse event: optionally the frame afresh (which removes
// every rectangle), then rectangles outlined in not-xor (drawing one twice erases it).
struct TViewDrawing {
    bool Refresh = false;
    std::vector<TRect> NotXor;
};

// The end of a drawing on the frame view.
struct TRoiRelease {
    bool Done = false;   // a button went up over a frame
    bool Manual = false; // the right button: a pachymetry line drawn by hand
    TFrameAnalysisResult Analysis = TFrameAnalysisResult::NoRoi;
};

// The review page: navigation among the captured frames, the ROI drawn with the mouse in free or
// predefined size, the pachymetry measured when the ROI is drawn or by hand, and the frame's
// information. Every finished drawing analyses the frame (through the frame editing).
class TFrameReview {
public:
    TFrameReview(TExamSession& session, TFrameEditing& editing);

    int CurrentIndex() const { return Current_; }
    int PreviousIndex() const { return Previous_; }
    int NextIndex() const { return Next_; }
    // No frame under review (the frames were replaced).
    void Reset();
    // The page shown: the first frame and the next, the current one drawn with its cells.
    void Init();
    // A navigation button, a key or the number edit (GoTo, 1-based). Returns whether it acted;
    // an action draws the new current frame with its cells when it has a ROI.
    bool GoToFrame(TNavCommand command, int number = 0);
    // The number edit's text: acts when it is a whole number of a frame.
    bool GoToFrameText(const QString& text);

    // "Imagem # de #" before a frame is shown, then "Imagem n de N".
    QString ImageCaption() const;
    // The five information labels of the current frame: ID, ROI area (mm², "0.0000"), ROI
    // width x height (mm), pachymetry (µm) and fixation; "-" each without a frame.
    struct TFrameInfo {
        QString Id = QStringLiteral("-");
        QString Area = QStringLiteral("-");
        QString Dimension = QStringLiteral("-");
        QString Pachymetry = QStringLiteral("-");
        QString Fixation = QStringLiteral("-");
    };
    TFrameInfo FrameInfo() const;

    // "Tamanho Predefinido": Sim or Não.
    bool Predefined() const { return Predefined_; }
    void SetPredefined(bool on) { Predefined_ = on; }

    // The mouse on the frame view, in frame pixels; the view is viewWidth x viewHeight.
    TViewDrawing MouseDown(Qt::MouseButton button, int x, int y);
    TViewDrawing MouseMove(int x, int y);
    TRoiRelease MouseUp(Qt::MouseButton button, int x, int y);
    const TRect& DrawnRoi() const { return Drawn_; }
    void SetViewSize(int width, int height);

private:
    void ResetDrawing();
    TRect PredefinedAround(int x, int y) const;
    QPoint Clamp(int x, int y) const;

    TExamSession& Session_;
    TFrameEditing& Editing_;
    int Current_ = -1;
    int Previous_ = -1;
    int Next_ = -1;
    bool Shown_ = false;
    bool Predefined_ = false;
    bool Drawing_ = false;
    TRect Drawn_;
    int LastX_ = 0;
    int LastY_ = 0;
    int ViewWidth_ = kFrameWidth;
    int ViewHeight_ = kFrameHeight;
};

} // namespace endomira
