/*
 * TImageView keeps an RGB32 copy of the last image given to it. It paints that copy either at its
 * own size from the top-left corner or stretched over the widget. Each mouse event is turned into
 * bitmap coordinates by ToBitmap before the matching signal is emitted. The stretch and reporting
 * flags change only painting and this mapping.
 */
#include "ImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace endomira {

TImageView::TImageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TImageView::SetImage(const QImage& image) {
    Bitmap_ = image.convertToFormat(QImage::Format_RGB32);
    // The size hint follows the bitmap's size, so the layout must be told that it may have
    // changed.
    updateGeometry();
    update();
}

void TImageView::Clear() {
    Bitmap_ = QImage();
    update();
}

void TImageView::SetStretch(bool stretch) {
    Stretch_ = stretch;
    update();
}

QPoint TImageView::ToBitmap(const QPointF& widgetPos) const {
    // Unstretched views, control-pixel reporting, an empty bitmap or a widget with zero size all
    // map 1:1, which also keeps the division below away from zero.
    if (ControlPixels_ || !Stretch_ || Bitmap_.isNull() || width() <= 0 || height() <= 0) {
        return QPoint(static_cast<int>(std::floor(widgetPos.x())),
                      static_cast<int>(std::floor(widgetPos.y())));
    }
    // For example, a 640-pixel-wide bitmap stretched over a 320-pixel widget maps x = 100.5 to
    // floor(201.0) = 201. Using floor rather than truncation sends points just left of the widget
    // to -1 instead of 0.
    return QPoint(static_cast<int>(std::floor(widgetPos.x() * Bitmap_.width() / width())),
                  static_cast<int>(std::floor(widgetPos.y() * Bitmap_.height() / height())));
}

QSize TImageView::sizeHint() const {
    return Bitmap_.isNull() ? QSize(100, 100) : Bitmap_.size();
}

void TImageView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (Bitmap_.isNull()) {
        return;
    }
    if (Stretch_) {
        painter.drawImage(rect(), Bitmap_);
    } else {
        painter.drawImage(QPoint(0, 0), Bitmap_);
    }
}

void TImageView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = ToBitmap(event->position());
    emit MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TImageView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = ToBitmap(event->position());
    emit MouseMove(event->modifiers(), p.x(), p.y());
}

void TImageView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = ToBitmap(event->position());
    emit MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

} // namespace endomira
