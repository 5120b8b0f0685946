/*
 * Draws a rubber-band rectangle or ellipse over a view bitmap and turns it into a calibration. The
 * constructor and TakeBackup force the view to 32 bits and copy it. MouseDown puts that copy back
 * and fixes the start corner, each MouseMove draws the new band and erases the previous one, and
 * MouseUp ends the drag but leaves the band and its corners in place. CalibrationFactor and
 * CalibrationValues then work from the last corners.
 */
#include "UBTImageEditor.h"

#include "CellOverlay.h"
#include "RealText.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace endomira {

namespace {

// Not-xor needs a surface of 32 bits per pixel.
void MakeThirtyTwoBit(QImage& image) {
    // A null image stays null, and ARGB32 premultiplied is kept because it already has 32 bits per
    // pixel.
    if (!image.isNull() && image.format() != QImage::Format_RGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
}

} // namespace

TBImage32Editor::TBImage32Editor(QImage* viewBitmap, std::function<void()> repaint,
                                 std::uint8_t shapeKind)
    : View_(viewBitmap), Repaint_(std::move(repaint)), ShapeKind_(shapeKind) {
    // The view is dereferenced here at once, so viewBitmap must not be null.
    TakeBackup();
}

void TBImage32Editor::TakeBackup() {
    MakeThirtyTwoBit(*View_);
    Backup_ = View_->copy();
}

void TBImage32Editor::RestoreImage() {
    *View_ = Backup_.copy();
    if (Repaint_) {
        Repaint_();
    }
}

std::uint16_t TBImage32Editor::ClampX(int x) const {
    // The upper bound never drops below 0 for an empty view, because std::clamp needs low not
    // above high. A press at x = -5 gives 0.
    return static_cast<std::uint16_t>(std::clamp(x, 0, std::max(0, View_->width() - 1)));
}

std::uint16_t TBImage32Editor::ClampY(int y) const {
    return static_cast<std::uint16_t>(std::clamp(y, 0, std::max(0, View_->height() - 1)));
}

void TBImage32Editor::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers /*modifiers*/, int x,
                                int y) {
    if (button != Qt::LeftButton) {
        return;
    }
    // Putting the backup back removes the band of an earlier selection. Start and end are equal,
    // so the first move has no old band to erase.
    RestoreImage();
    Dragging_ = true;
    StartX_ = EndX_ = ClampX(x);
    StartY_ = EndY_ = ClampY(y);
}

void TBImage32Editor::MouseMove(Qt::KeyboardModifiers /*modifiers*/, int x, int y) {
    if (!Dragging_ || View_->isNull()) {
        return;
    }
    const auto cx = ClampX(x);
    const auto cy = ClampY(y);
    DrawShape(StartX_, StartY_, cx, cy);
    // Drawing the previous band a second time undoes it. The ends are updated only after this, so
    // the next move erases the band drawn now.
    DrawShape(StartX_, StartY_, EndX_, EndY_);
    if (Repaint_) {
        Repaint_();
    }
    EndX_ = cx;
    EndY_ = cy;
}

void TBImage32Editor::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers /*modifiers*/,
                              int /*x*/, int /*y*/) {
    if (button != Qt::LeftButton) {
        return;
    }
    // Only the drag ends here: the band stays drawn and its corners keep feeding the values.
    Dragging_ = false;
}

void TBImage32Editor::DrawShape(int x0, int y0, int x1, int y1) {
    // The first draw from the start to the start (a fresh press) has nothing to undo.
    if (x0 == x1 && y0 == y1) {
        return;
    }
    MakeThirtyTwoBit(*View_);
    QPainter painter(View_);
    SetRubberBandPen(painter);
    // The outline runs through the corner pixels themselves.
    const QRect rect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
    if (ShapeKind_ == skEllipse) {
        painter.drawEllipse(rect);
    } else {
        painter.drawRect(rect);
    }
}

int TBImage32Editor::SelectionWidth() const {
    return std::abs(static_cast<int>(EndX_) - static_cast<int>(StartX_));
}

int TBImage32Editor::SelectionArea() const {
    const int w = std::max(StartX_, EndX_) - std::min(StartX_, EndX_);
    const int h = std::max(StartY_, EndY_) - std::min(StartY_, EndY_);
    return w * h;
}

double TBImage32Editor::CalibrationFactor() const {
    const int width = SelectionWidth();
    return width != 0 ? kCalibrationTargetWidthMM / width : 0.0;
}

TCalibrationValues CalibrationValues(const TBImage32Editor& editor) {
    const double factor = editor.CalibrationFactor();
    // A band from (10,20) to (110,70) is 100 by 50 pixels, so the factor is 0.9 / 100 = 0.009 and
    // the area is 0.009² × 5000 = 0.405 mm². A zero-width band gives 0 for both.
    const double area = factor * factor * editor.SelectionArea();
    return {FormatReal(area, u"0.0000"), FormatReal(factor, u"0.000000")};
}

} // namespace endomira
