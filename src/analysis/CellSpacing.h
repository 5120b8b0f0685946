#pragma once

#include "FrameGeometry.h"
#include "UBCellFinder.h"

#include <cstdint>
#include <span>
#include <vector>

namespace endomira {

// The spacing of the cell mosaic in a region, estimated from the region's own pixels: the
// radial peak of its power spectrum. Endothelial cells pack into a mosaic of nearly constant
// spacing, so its spectrum has a ring at the inverse of the spacing whatever the cells look
// like inside; grain, blocking and noise spread their power elsewhere.
struct TSpacingEstimate {
    bool Found = false;
    // Centre-to-centre distance of neighbouring cells, in pixels; 0 when not found.
    double SpacingPx = 0.0;
    // How far the ring stands above the spectrum's trend beneath it (power ratio, 1 = not at
    // all). A mosaic gives several; blur, a blank region or noise alone give about 1.
    double Prominence = 0.0;
    // The depth of the thin dark lines of the region against its brightness: the mean of the
    // border map over the mean grey level. Sharp borders give several hundredths; a blurred
    // picture, whose borders have spread wider than the map's square, next to none.
    double BorderStrength = 0.0;
};

// Region analysed: the ROI clipped to the frame and grown around its middle to at least
// kSpacingWindowMin pixels a side where it is smaller.
inline constexpr int kSpacingWindowMin = 128;
// The spacings looked for, in pixels.
inline constexpr double kMinSpacingPx = 8.0;
inline constexpr double kMaxSpacingPx = 100.0;
// ... and no more than the region's shorter side over this.
inline constexpr double kCellsAcrossWindow = 6.0;

TSpacingEstimate EstimateCellSpacing(TGreyImage image, const TRect& roi);
// The same with the frame's border map at kSpectrumBorderReach already made.
TSpacingEstimate EstimateCellSpacing(TGreyImage image, TGreyImage borders, const TRect& roi);

// The cell borders of the frame: how much darker each pixel is than the closing of the picture
// by a square of 2 reach + 1 pixels (a black top-hat), the frame's edge pixels repeated
// outwards. Thin dark lines stand out; the bodies and their levels, the illumination and dark
// spots wider than the square do not.
void BorderMap(TGreyImage image, int reach, std::span<std::uint8_t, kFramePixels> out);
// The square the spacing estimate looks for borders with: 7 x 7, wide enough for the borders
// of every spacing it looks for.
inline constexpr int kSpectrumBorderReach = 3;

// The radial power profile behind the estimate, for diagnosis: Power[k] is the mean power at k
// cycles across the transform of Size samples, each sample covering Step pixels.
struct TRadialSpectrum {
    int Size = 0;
    int Step = 1;
    int WindowSide = 0; // the region's shorter side, in pixels
    std::vector<double> Power;
    double BorderStrength = 0.0; // as in TSpacingEstimate
};
TRadialSpectrum RadialSpectrum(TGreyImage image, const TRect& roi);
TRadialSpectrum RadialSpectrum(TGreyImage image, TGreyImage borders, const TRect& roi);
TSpacingEstimate SpacingFromSpectrum(const TRadialSpectrum& spectrum);

} // namespace endomira
