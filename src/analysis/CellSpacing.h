#pragma once

#include "FrameGeometry.h"
#include "UBCellFinder.h"

#include <cstdint>
#include <span>
#include <vector>

namespace endomira {

// The spacing of the cell mosaic in a region, estimated from the region's own pixels: the
// radial peak of the power spectrum of its border map. Endothelial cells pack into a mosaic of
// nearly constant spacing, so the network of their borders rings at the inverse of the spacing
// whatever the bodies look like inside; the bodies' levels, the light and large dark spots do
// not reach the border map, and grain, blocking and noise spread their power elsewhere. The
// spacing is that of the hexagonal mosaic whose first ring is there.
struct TSpacingEstimate {
    bool Found = false;
    // Centre-to-centre distance of neighbouring cells, in pixels; 0 when not found.
    double SpacingPx = 0.0;
    // How far the ring stands above the line beneath it (a power ratio). A regular mosaic gives
    // ten or more; unequal cells ring faintly, at 2 to 4, no more than some pictures without
    // cells: the ring gives the scale, not the verdict.
    double Prominence = 0.0;
};

// The region the picture is measured on for an ROI: the ROI clipped to the frame and grown
// around its middle to at least kSpacingWindowMin pixels a side where it is smaller, so that a
// thin or small ROI is judged on enough of the picture around it.
inline constexpr int kSpacingWindowMin = 128;
TRect MeasurementWindow(const TRect& roi);
// The spacings looked for, in pixels.
inline constexpr double kMinSpacingPx = 8.0;
inline constexpr double kMaxSpacingPx = 100.0;
// ... and no more than the region's shorter side over this.
inline constexpr double kCellsAcrossWindow = 6.0;

TSpacingEstimate EstimateCellSpacing(TGreyImage image, const TRect& roi);
// The same from the frame's border map at kSpectrumBorderReach.
TSpacingEstimate SpacingFromBorders(TGreyImage borders, const TRect& roi);

// The cell borders of the frame: how much darker each pixel is than the closing of the picture
// by a square of 2 reach + 1 pixels (a black top-hat), the frame's edge pixels repeated
// outwards. Thin dark lines stand out; the bodies and their levels, the illumination and dark
// spots wider than the square do not.
void BorderMap(TGreyImage image, int reach, std::span<std::uint8_t, kFramePixels> out);
// The square the spacing estimate looks for borders with: 7 x 7, wide enough for the borders
// of every spacing it looks for.
inline constexpr int kSpectrumBorderReach = 3;

} // namespace endomira
