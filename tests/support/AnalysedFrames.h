#pragma once

#include "CellOverlay.h"
#include "FrameAnalysis.h"
#include "SyntheticEndothelium.h"
#include "UBFrameBuffer.h"

#include <QImage>
#include <cstdint>
#include <stdexcept>

namespace endomira::test {

// Appends a frame of a synthetic endothelium analysed as the editing page leaves it: its ROI, its
// tessellation and statistics at mmPerPixel, the plain and processed crops cut from the painted
// overlay, a pachymetry line of 150 pixels, and used in the calculation. Returns its index.
inline std::uint16_t AddAnalysedFrame(TBFrameBuffer& buffer, std::uint64_t seed, const TRect& roi,
                                      double mmPerPixel = 0.0014, std::uint8_t eye = 0,
                                      const TFixation& fixation = {}) {
    synthetic::TEndotheliumParams params;
    params.Seed = seed;
    params.CellsPerMm2 = 2200.0;
    params.MmPerPixel = mmPerPixel;
    const std::vector<std::uint8_t> grey = synthetic::GenerateEndothelium(params).Grey;
    QImage image(kFrameWidth, kFrameHeight, QImage::Format_RGB888);
    for (int y = 0; y < kFrameHeight; ++y) {
        std::uint8_t* line = image.scanLine(y);
        for (int x = 0; x < kFrameWidth; ++x) {
            const std::uint8_t g = grey[static_cast<std::size_t>(FrameIndex(y, x))];
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = g;
        }
    }
    if (!buffer.BAddFrame(image, fixation, eye, kFrameLevel, TRect{}, {}, kNormalSensitivity)) {
        throw std::runtime_error("frame not added");
    }
    const auto index = static_cast<std::uint16_t>(buffer.BGetCount() - 1);
    buffer.BSetROI(index, roi);
    TFrameAnalysis analysis = AnalyseFrame(TGreyImage(grey.data(), kFramePixels), roi, -3.0);
    if (analysis.Result != TFrameAnalysisResult::Analysed) {
        throw std::runtime_error("frame not analysed");
    }
    const TDistMatrix& cells = *analysis.Cells;
    buffer.BCalculateStatistics(index, cells.Count(), mmPerPixel, cells.CellStats(), roi);
    QImage picture = image.copy();
    QImage snapshot;
    DrawCellOverlay(picture, roi, cells, TOverlayOptions{}, TContrastSettings{}, snapshot);
    buffer.BCropFrame(index, snapshot, picture, false, roi);
    buffer.BCropFrame(index, snapshot, picture, true, roi);
    buffer.BSetVoronoi(index, std::move(analysis.Cells));
    buffer.BSetPachymetryLine(index, 100, 250, 150);
    buffer.BSetUseInCalculation(index, true);
    return index;
}

} // namespace endomira::test
