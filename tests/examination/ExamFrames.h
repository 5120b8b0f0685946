#pragma once

#include "FrameGeometry.h"
#include "SyntheticEndothelium.h"

#include <QColor>
#include <QImage>
#include <cmath>

namespace endomira::test {

// A frame of n bright round spots on a dark ground, 50 pixels apart in rows of ten from (60, 60):
// the detection finds exactly n centres.
inline QImage SpotsFrame(int n) {
    QImage image(kFrameWidth, kFrameHeight, QImage::Format_RGB888);
    image.fill(QColor(20, 20, 20));
    for (int k = 0; k < n; ++k) {
        const int cx = 60 + (k % 10) * 50;
        const int cy = 60 + (k / 10) * 60;
        for (int y = cy - 8; y <= cy + 8; ++y) {
            for (int x = cx - 8; x <= cx + 8; ++x) {
                const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                const int v = 20 + static_cast<int>(std::lround(200 * std::exp(-d2 / 12.5)));
                image.setPixelColor(x, y, QColor(v, v, v));
            }
        }
    }
    return image;
}

// A synthetic endothelium with domed bodies, few enough cells in the frame for the detection.
inline QImage EndotheliumFrame(std::uint64_t seed, double cellsPerMm2 = 1500.0) {
    synthetic::TEndotheliumParams p;
    p.Seed = seed;
    p.CellsPerMm2 = cellsPerMm2;
    const synthetic::TEndotheliumFrame frame = synthetic::GenerateEndothelium(p);
    QImage image(kFrameWidth, kFrameHeight, QImage::Format_RGB888);
    for (int y = 0; y < kFrameHeight; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < kFrameWidth; ++x) {
            const std::uint8_t g = frame.Grey[static_cast<std::size_t>(FrameIndex(y, x))];
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = g;
        }
    }
    return image;
}

} // namespace endomira::test
