/*
 * Keeps the review page's place among the captured frames and turns mouse events on the frame view
 * into ROI and pachymetry changes. Current_, Previous_ and Next_ hold 0-based indices, with -1
 * where there is no neighbour. Each navigation ends by showing the plain frame, then painting its
 * cells through the frame editing. A drawing runs from MouseDown through MouseMove, which returns
 * not-xor rectangles for the view, to MouseUp, which stores the ROI or a hand-drawn line and
 * analyses the frame; Drawn_, LastX_ and LastY_ carry it between the calls.
 */
#include "FrameReview.h"

#include "ExamSession.h"
#include "FrameEditing.h"
#include "RealText.h"

#include <QPoint>
#include <algorithm>

namespace endomira {

TFrameReview::TFrameReview(TExamSession& session, TFrameEditing& editing)
    : Session_(session), Editing_(editing) {}

// Predefined_ and the view size are kept across a reset.
void TFrameReview::Reset() {
    Current_ = Previous_ = Next_ = -1;
    Shown_ = false;
    ResetDrawing();
}

void TFrameReview::ResetDrawing() {
    Drawn_ = TRect{};
    LastX_ = LastY_ = 0;
    Drawing_ = false;
}

// With no frames nothing changes, so the indices stay -1 and the caption shows no frame.
void TFrameReview::Init() {
    const int count = Session_.Frames().BGetCount();
    if (count == 0) {
        return;
    }
    Current_ = 0;
    Previous_ = -1;
    Next_ = count > 1 ? 1 : -1;
    Shown_ = true;
    ResetDrawing();
    Editing_.ShowFrameImage(Current_);
    // Painted without the frame's pachymetry line; a frame without ROI or cells keeps the plain
    // picture shown just before.
    Editing_.RedrawAnalysedFrame(Current_, true, true, false);
}

// Returns false only for a rejected command; Next on the last frame or Previous on the first
// leaves the indices as they are, but still redraws and returns true.
bool TFrameReview::GoToFrame(TNavCommand command, int number) {
    const int count = Session_.Frames().BGetCount();
    const auto first = [&] {
        Current_ = 0;
        Previous_ = -1;
        Next_ = count > 1 ? 1 : -1;
    };
    const auto last = [&] {
        Current_ = count - 1;
        Next_ = -1;
        Previous_ = count - 2; // -1 with a single frame
    };
    switch (command) {
    case TNavCommand::First:
        if (count < 1) {
            return false;
        }
        first();
        break;
    case TNavCommand::Last:
        if (count < 1) {
            return false;
        }
        last();
        break;
    case TNavCommand::Next:
        if (count < 1) {
            return false;
        }
        // Next and Previous drop any drawing in progress; First, Last and GoTo keep it.
        ResetDrawing();
        if (Next_ != -1) {
            Previous_ = Current_;
            Current_ = Next_;
            Next_ = Current_ + 1 < count ? Current_ + 1 : -1;
        }
        break;
    case TNavCommand::Previous:
        if (count < 2) {
            return false;
        }
        ResetDrawing();
        if (Previous_ != -1) {
            Next_ = Current_;
            Current_ = Previous_;
            Previous_ = Current_ > 0 ? Current_ - 1 : -1;
        }
        break;
    case TNavCommand::GoTo:
        // GoTo takes a 1-based number, bounded also by the capture's MaxFrames.
        if (number < 1 || number > count || number > Session_.Context().Capture.MaxFrames) {
            return false;
        }
        // With 5 frames, 3 gives Previous 1, Current 2 and Next 3, while 5 goes through last()
        // with Next -1; a single frame with number 1 goes through first().
        if (number == count && count > 1) {
            last();
        } else if (number == 1) {
            first();
        } else {
            Previous_ = number - 2;
            Current_ = number - 1;
            Next_ = number;
        }
        break;
    }
    Shown_ = true;
    // The new current frame shows itself, with its cells when it has a ROI.
    Editing_.ShowFrameImage(Current_);
    Editing_.RedrawAnalysedFrame(Current_, true, true, false);
    return true;
}

// Text that is not a whole number does nothing; the count is checked here as well as in GoToFrame.
bool TFrameReview::GoToFrameText(const QString& text) {
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number > Session_.Frames().BGetCount()) {
        return false;
    }
    return GoToFrame(TNavCommand::GoTo, number);
}

QString TFrameReview::ImageCaption() const {
    const int count = Session_.Frames().BGetCount();
    if (count == 0 || Current_ < 0) {
        return QStringLiteral("Imagem # de #");
    }
    return QStringLiteral("Imagem %1 de %2").arg(Current_ + 1).arg(count);
}

TFrameReview::TFrameInfo TFrameReview::FrameInfo() const {
    TFrameInfo info;
    const TBFrameBuffer& frames = Session_.Frames();
    if (Current_ < 0 || Current_ >= frames.BGetCount()) {
        return info;
    }
    const auto i = static_cast<std::uint16_t>(Current_);
    const double s = Session_.Context().PixelToMM;
    const TRect roi = frames.BGetROI(i);
    const QStringView fourDecimals = u"0.0000";
    info.Id = QString::number(Current_ + 1);
    // The product is taken in double; at a scale of 0.001, a 100 x 240 pixel ROI gives area 0.0240
    // and dimension 0.1000 x 0.2400.
    info.Area = FormatReal(
        static_cast<double>(roi.Bottom - roi.Top) * (roi.Right - roi.Left) * s * s, fourDecimals);
    info.Dimension = FormatReal((roi.Right - roi.Left) * s, fourDecimals) + QStringLiteral(" x ") +
                     FormatReal((roi.Bottom - roi.Top) * s, fourDecimals);
    info.Pachymetry = QString::number(frames.BGetPachymetry(i, Session_.Context().PixelToPaq));
    info.Fixation = FixationText(frames.BGetFixation(i));
    return info;
}

void TFrameReview::SetViewSize(int width, int height) {
    ViewWidth_ = width;
    ViewHeight_ = height;
}

// The bounds are inclusive, so a point may lie on the view's width or height.
QPoint TFrameReview::Clamp(int x, int y) const {
    return QPoint(std::clamp(x, 0, ViewWidth_), std::clamp(y, 0, ViewHeight_));
}

TRect TFrameReview::PredefinedAround(int x, int y) const {
    return TRect{x - kPredefinedHalfWidth, y - kPredefinedHalfHeight, x + kPredefinedHalfWidth,
                 y + kPredefinedHalfHeight};
}

// The left button starts a ROI: the view is refreshed, and in predefined mode Drawn_ takes the
// top-left of the rectangle around the press. The right button only records the start of a
// hand-drawn pachymetry line, without refreshing.
TViewDrawing TFrameReview::MouseDown(Qt::MouseButton button, int x, int y) {
    TViewDrawing drawing;
    if (Session_.Frames().BGetCount() == 0 || Current_ < 0) {
        return drawing;
    }
    if (button == Qt::LeftButton) {
        drawing.Refresh = true; // the current frame afresh, without any rectangle
        Editing_.ShowFrameImage(Current_);
        ResetDrawing();
        if (!Predefined_) {
            Drawing_ = true;
            Drawn_.Left = x;
            Drawn_.Top = y;
        } else {
            Drawing_ = false;
            Drawn_.Left = x - kPredefinedHalfWidth;
            Drawn_.Top = y - kPredefinedHalfHeight;
        }
        LastX_ = x;
        LastY_ = y;
    } else if (button == Qt::RightButton) {
        Drawn_.Left = x;
        Drawn_.Top = y;
        LastX_ = x;
        LastY_ = y;
    }
    return drawing;
}

// Each rectangle goes out twice, once to draw it and once to erase it, so the previous rectangle
// is paired with each new one.
TViewDrawing TFrameReview::MouseMove(int x, int y) {
    TViewDrawing drawing;
    if (Session_.Frames().BGetCount() == 0 || Current_ < 0) {
        return drawing;
    }
    const QPoint p = Clamp(x, y);
    if (!Predefined_) {
        if (Drawing_) {
            drawing.NotXor.push_back(TRect{Drawn_.Left, Drawn_.Top, p.x(), p.y()});
            drawing.NotXor.push_back(TRect{Drawn_.Left, Drawn_.Top, LastX_, LastY_});
            LastX_ = p.x();
            LastY_ = p.y();
        }
        return drawing;
    }
    // The predefined rectangle follows the mouse, even with no button pressed.
    drawing.NotXor.push_back(PredefinedAround(p.x(), p.y()));
    // (0, 0) is what ResetDrawing leaves, and is read as no rectangle drawn yet.
    if (LastX_ != 0 || LastY_ != 0) {
        drawing.NotXor.push_back(PredefinedAround(LastX_, LastY_));
    }
    LastX_ = p.x();
    LastY_ = p.y();
    Drawn_.Left = p.x() - kPredefinedHalfWidth;
    Drawn_.Top = p.y() - kPredefinedHalfHeight;
    return drawing;
}

TRoiRelease TFrameReview::MouseUp(Qt::MouseButton button, int x, int y) {
    TRoiRelease release;
    TBFrameBuffer& frames = Session_.Frames();
    if (frames.BGetCount() == 0 || Current_ < 0 ||
        (button != Qt::LeftButton && button != Qt::RightButton)) {
        return release;
    }
    QPoint p = Clamp(x, y);
    // The release point becomes the bottom-right corner of the predefined rectangle and both
    // corners are pulled inside the view: a release at (20, 100), with Left -30 and Top -20, gives
    // the rectangle 0, 0, 70, 220.
    if (Predefined_) {
        Drawing_ = false;
        p += QPoint(kPredefinedHalfWidth, kPredefinedHalfHeight);
        Drawn_.Left = std::max(Drawn_.Left, 0);
        Drawn_.Top = std::max(Drawn_.Top, 0);
        p.setX(std::min(p.x(), ViewWidth_));
        p.setY(std::min(p.y(), ViewHeight_));
    }
    const auto i = static_cast<std::uint16_t>(Current_);
    Drawing_ = false;
    Drawn_.Right = p.x();
    Drawn_.Bottom = p.y();
    // The left button stores the ROI and measures the pachymetry from the frame's picture. The
    // right button stores a line from the press column to the release column: a press at 100 and a
    // release at 40 give length 60.
    if (button == Qt::LeftButton) {
        frames.BSetROI(i, Drawn_);
        const TPachymetryLine line = MeasurePachymetry(frames.BGetFrame(i).Image);
        frames.BSetPachymetryLine(i, line.StartX, line.EndX, line.LengthPx);
    } else {
        // Only the horizontal distance counts; the frame's ROI stays.
        release.Manual = true;
        frames.BSetPachymetryLine(i, Drawn_.Left, p.x(), std::abs(p.x() - Drawn_.Left));
    }
    release.Done = true;
    // Both buttons analyse the frame at its stored sensitivity; a failed analysis clears the ROI,
    // so the use flag set next is true only when a valid ROI remains.
    release.Analysis = Editing_.AnalyseFrame(Current_, frames.BGetSensitivity(i));
    frames.BSetUseInCalculation(i, frames.BHasValidROI(i));
    Session_.Apply(TExamEvent::RoiDrawn);
    return release;
}

} // namespace endomira
