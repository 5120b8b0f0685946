/*
 * Checks the rubber-band selection editor of the calibration window on a bare image, without
 * widgets. Each test builds an EditedView and drags with the left button through TBImage32Editor's
 * mouse handlers. It then reads back the selection size, the calibration factor, the text from
 * CalibrationValues or the bitmap's pixels. The editor draws its band straight into the bitmap and
 * puts the picture back from its backup, so several tests compare pixels with a copy taken before
 * the drag. SeparatorScope sets the decimal separator of the formatted values and restores the
 * previous one.
 */
#include "RealText.h"
#include "UBTImageEditor.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace endomira;

namespace {

// A view's bitmap with a picture in it, and an editor attached as the calibration window does.
struct EditedView {
    // The editor gets this image's address, so replacing its contents changes what the editor
    // draws on.
    QImage Bitmap;
    int Repaints = 0;
    std::unique_ptr<TBImage32Editor> Editor;

    EditedView() : Bitmap(640, 480, QImage::Format_RGB32) {
        for (int y = 0; y < Bitmap.height(); ++y) {
            for (int x = 0; x < Bitmap.width(); ++x) {
                // The channels follow the coordinates modulo 256, so the picture varies and a band
                // over it can be checked pixel by pixel.
                Bitmap.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
            }
        }
        // The callback takes the place of the view's repaint; counting calls shows that drawing
        // asked for one.
        Editor = std::make_unique<TBImage32Editor>(
            &Bitmap, [this] { ++Repaints; }, TBImage32Editor::skRectangle);
    }

    // Only the last point of `through` is used for the release, so the selection ends there;
    // earlier points only produce moves.
    void Drag(QPoint from, std::initializer_list<QPoint> through) {
        Editor->MouseDown(Qt::LeftButton, {}, from.x(), from.y());
        QPoint last = from;
        for (const QPoint p : through) {
            Editor->MouseMove({}, p.x(), p.y());
            last = p;
        }
        Editor->MouseUp(Qt::LeftButton, {}, last.x(), last.y());
    }
};

struct SeparatorScope {
    // Initialised before the constructor body runs, so it keeps the separator that was in force
    // before this scope.
    QChar Previous = DecimalSeparator();
    explicit SeparatorScope(QChar separator) { SetDecimalSeparator(separator); }
    ~SeparatorScope() { SetDecimalSeparator(Previous); }
};

} // namespace

TEST(CalibrationEditor, SelectionValuesInEveryDirection) {
    SeparatorScope comma(u',');
    // The same 90 x 90 rectangle drawn from each corner.
    const QPoint a(100, 50);
    const QPoint b(190, 140);
    // Top-left to bottom-right, the reverse, top-right to bottom-left and its reverse; each drag
    // first passes a point in between.
    const std::pair<QPoint, QPoint> drags[] = {
        {a, b}, {b, a}, {QPoint(190, 50), QPoint(100, 140)}, {QPoint(100, 140), QPoint(190, 50)}};
    for (const auto& [from, to] : drags) {
        EditedView v;
        v.Drag(from, {QPoint(120, 80), to});
        EXPECT_EQ(v.Editor->SelectionWidth(), 90);
        // Factor times width is 0.9 in both cases: 0.01 × 90 here, 0.03 × 30 below. The area text
        // is factor squared times pixel area, 0.0001 × 8100 = 0.81, with four decimals; the factor
        // has six.
        EXPECT_EQ(v.Editor->SelectionArea(), 8100);
        EXPECT_DOUBLE_EQ(v.Editor->CalibrationFactor(), 0.01);
        const auto values = CalibrationValues(*v.Editor);
        EXPECT_EQ(values.Factor, QStringLiteral("0,010000"));
        EXPECT_EQ(values.Area, QStringLiteral("0,8100"));
        EXPECT_FALSE(v.Editor->IsDragging());
    }
    // Destroyed first at the end of the test, bringing back the comma before the outer scope
    // restores the original separator.
    SeparatorScope stop(u'.');
    EditedView v;
    // A 30 x 60 selection: width 30, area 1800 pixels.
    v.Drag(QPoint(10, 10), {QPoint(40, 70)});
    EXPECT_EQ(CalibrationValues(*v.Editor).Factor, QStringLiteral("0.030000"));
    EXPECT_EQ(CalibrationValues(*v.Editor).Area, QStringLiteral("1.6200")); // 0.03^2 * 1800
}

TEST(CalibrationEditor, ZeroWidthGivesZeroFactorAndArea) {
    SeparatorScope comma(u',');
    EditedView v;
    // A vertical line: width 0 and height 200, and both derived values are zero.
    v.Drag(QPoint(200, 100), {QPoint(200, 300)});
    EXPECT_EQ(v.Editor->SelectionWidth(), 0);
    EXPECT_EQ(v.Editor->CalibrationFactor(), 0.0);
    const auto values = CalibrationValues(*v.Editor);
    EXPECT_EQ(values.Factor, QStringLiteral("0,000000"));
    EXPECT_EQ(values.Area, QStringLiteral("0,0000"));
}

TEST(CalibrationEditor, BandIsATwoToneOutlineAndANewPressRemovesIt) {
    EditedView v;
    const QImage original = v.Bitmap.copy();
    // Before any drag the backup is the picture as it was when the editor was attached.
    EXPECT_EQ(v.Editor->Backup(), original);

    // The moves draw and remove intermediate bands; the final rectangle runs from (100,100) to
    // (200,180).
    v.Drag(QPoint(100, 100), {QPoint(150, 150), QPoint(130, 160), QPoint(200, 180)});
    EXPECT_GT(v.Repaints, 0);
    // Only the last rectangle's outline remains, each pixel the inverse of the picture or the
    // picture moved by half the range, both tones along every side; earlier bands are gone.
    int changedOutside = 0;
    int inverted = 0;
    int halfMoved = 0;
    int neither = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // Edges included: 101 pixels along each horizontal side and 81 along each vertical
            // one, 360 in all.
            const bool onOutline = (x >= 100 && x <= 200 && (y == 100 || y == 180)) ||
                                   (y >= 100 && y <= 180 && (x == 100 || x == 200));
            // The mask drops the alpha byte so only the colour is compared.
            const QRgb before = original.pixel(x, y) & 0xFFFFFF;
            const QRgb after = v.Bitmap.pixel(x, y) & 0xFFFFFF;
            if (!onOutline) {
                changedOutside += after != before;
            } else if (after == (before ^ 0xFFFFFF)) {
                ++inverted;
            } else if (after == (before ^ 0x808080)) {
                ++halfMoved;
            } else {
                ++neither;
            }
        }
    }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_EQ(neither, 0);
    // Both counts above 100 show that neither tone alone draws the outline.
    EXPECT_GT(inverted, 100);
    EXPECT_GT(halfMoved, 100);

    // The next press puts the picture back before a new band starts.
    v.Editor->MouseDown(Qt::LeftButton, {}, 300, 300);
    EXPECT_EQ(v.Bitmap, original);
    EXPECT_TRUE(v.Editor->IsDragging());
    EXPECT_EQ(v.Editor->SelectionWidth(), 0);
}

TEST(CalibrationEditor, PositionsOutsideThePictureStopAtItsEdge) {
    EditedView v;
    // The end lies outside the 640 x 480 picture and stops at (639, 0): 639 - 600 = 39 wide and 20
    // - 0 = 20 high.
    v.Drag(QPoint(600, 20), {QPoint(900, -40)});
    EXPECT_EQ(v.Editor->EndX(), 639);
    EXPECT_EQ(v.Editor->EndY(), 0);
    EXPECT_EQ(v.Editor->SelectionWidth(), 39);
    EXPECT_EQ(v.Editor->SelectionArea(), 39 * 20);
    // Another button does not start a selection.
    v.Editor->MouseDown(Qt::RightButton, {}, 10, 10);
    EXPECT_FALSE(v.Editor->IsDragging());
    EXPECT_EQ(v.Editor->StartX(), 600);
}

TEST(CalibrationEditor, NewFrameBecomesTheBackup) {
    EditedView v;
    QImage second(640, 480, QImage::Format_RGB32);
    second.fill(qRgb(10, 200, 30));
    // The assignment replaces the image the editor points at; TakeBackup then records it as the
    // picture to restore.
    v.Bitmap = second;
    v.Editor->TakeBackup();
    v.Drag(QPoint(10, 10), {QPoint(50, 50)});
    v.Editor->MouseDown(Qt::LeftButton, {}, 5, 5);
    EXPECT_EQ(v.Bitmap, second);
}
