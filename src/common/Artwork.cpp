/*
 * Draws the program's artwork with QPainter instead of loading image files. PaintCells tiles an
 * area with a staggered grid of slightly irregular hexagons, and each hexagon's position, vertices
 * and shade come from a hash of its row and column, so every run draws the same picture. CellsLogo
 * clips that mosaic to a disc on a deep-blue ground and draws a ring around it. CellsBand fills a
 * whole rectangle with paler cells, and ProgramIcon collects logos at seven sizes.
 */
#include "Artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <numbers>

namespace endomira {

namespace {

const QColor kDeepBlue(16, 58, 112);
const QColor kCellBlue(120, 176, 232);
const QColor kCellLight(196, 224, 250);

// A fixed, repeatable jitter so that the cells look natural without changing between runs.
double Jitter(int i, int j, int salt) {
    // Unsigned arithmetic: the products wrap by design.
    const unsigned h = static_cast<unsigned>(i) * 73856093u ^ static_cast<unsigned>(j) * 19349663u ^
                       static_cast<unsigned>(salt) * 83492791u;
    // h % 1000 lies in 0 ... 999, so the result lies in [-0.5, 0.499]; for example, i = j = salt =
    // 0 gives h = 0 and so -0.5.
    return static_cast<double>(h % 1000) / 1000.0 - 0.5;
}

// The cell argument is each hexagon's circumradius. The sides of a pointy-top hexagon are cell *
// sqrt(3) wide, and its rows step down by 1.5 * cell, so odd rows shifted by half a width
// interlock with even ones. The pen is cell / 7 wide but never thinner than one pixel.
void PaintCells(QPainter& p, const QRectF& area, double cell, const QColor& fill,
                const QColor& border) {
    const double w = cell * std::sqrt(3.0);
    const double h = cell * 1.5;
    p.setPen(QPen(border, std::max(1.0, cell / 7.0)));
    // Starting at -1 and adding three extra rows and columns covers the edges despite the
    // half-width shift and the jitter. For example, height 100 with cell 10 gives a row step of 15
    // and rows = 6 + 3 = 9, so r runs from -1 to 8.
    const int rows = static_cast<int>(area.height() / h) + 3;
    const int cols = static_cast<int>(area.width() / w) + 3;
    for (int r = -1; r < rows; ++r) {
        for (int c = -1; c < cols; ++c) {
            const double cx =
                area.left() + c * w + ((r & 1) != 0 ? w / 2 : 0) + Jitter(r, c, 1) * cell * 0.25;
            const double cy = area.top() + r * h + Jitter(r, c, 2) * cell * 0.25;
            QPolygonF hexagon;
            for (int k = 0; k < 6; ++k) {
                // The angles start at 30 degrees and step by 60, so two vertices point straight up
                // and down.
                const double a = std::numbers::pi / 3.0 * k + std::numbers::pi / 6.0;
                // Each vertex gets its own radius, within about ±6% of 0.98 * cell; the r * 7 + k
                // term and salt 3 keep these values apart from the centre jitter.
                const double radius = cell * (0.98 + Jitter(r * 7 + k, c, 3) * 0.12);
                hexagon << QPointF(cx + radius * std::cos(a), cy + radius * std::sin(a));
            }
            QColor shade = fill;
            // The factor runs from 100 to 124, so each cell is lightened by up to about a quarter.
            shade = shade.lighter(100 + static_cast<int>((Jitter(r, c, 4) + 0.5) * 25));
            p.setBrush(shade);
            p.drawPolygon(hexagon);
        }
    }
}

} // namespace

QPixmap CellsLogo(int diameter) {
    QPixmap pixmap(diameter, diameter);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The disc is inset by one pixel so its antialiased edge stays inside the pixmap.
    const QRectF disc(1, 1, diameter - 2, diameter - 2);
    QPainterPath clip;
    clip.addEllipse(disc);
    p.setClipPath(clip);
    p.fillRect(disc, kDeepBlue);
    // A radius of diameter / 7 puts only a few cells across the disc. The borders use the ground
    // colour, so the gaps between cells blend into it.
    PaintCells(p, disc, diameter / 7.0, kCellBlue, kDeepBlue);
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kDeepBlue, std::max(1.5, diameter / 24.0)));
    // The ring is drawn after clipping is switched off. It is inset by diameter / 48, which is
    // half its pen width, so its outer edge meets the disc's edge; for example, diameter 48 gives
    // a 2-pixel pen inset by 1.
    p.drawEllipse(
        disc.adjusted(diameter / 48.0, diameter / 48.0, -diameter / 48.0, -diameter / 48.0));
    return pixmap;
}

QPixmap CellsBand(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(pixmap.rect(), kCellLight);
    // The fill colour matches the ground, so cells stand out only through their lightened shades
    // and their darker borders.
    PaintCells(p, QRectF(pixmap.rect()), size.height() / 2.6, kCellLight, QColor(168, 204, 238));
    return pixmap;
}

QIcon ProgramIcon() {
    QIcon icon;
    // Each size is drawn on its own, so small icons keep visible cells instead of being a shrunken
    // large picture.
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(CellsLogo(side));
    }
    return icon;
}

} // namespace endomira
