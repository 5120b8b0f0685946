#pragma once

#include "CellSpacing.h"
#include "FrameGeometry.h"
#include "UBCellFinder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace endomira {

// The scales of the adaptive detection for a mosaic of the given spacing, in pixels.
struct TAdaptiveScales {
    int BorderReach = 0;        // half the side of the square whose closing finds the borders
    double LineSigma = 0.0;     // smoothing of the border map before it is cut
    double LocalSigma = 0.0;    // the neighbourhood the cut is relative to
    int MinBorderPixels = 0;    // smaller islands of border are grain, not the border network
    double DistanceSigma = 0.0; // smoothing of the distance to the borders
    double MinRadius = 0.0;     // least distance from a centre to its borders
    double MaxRadius = 0.0;     // farther from any border is a featureless patch, not a cell
    double MinSeparation = 0.0; // closer centres are one cell whatever their radius
};
TAdaptiveScales AdaptiveScalesFor(double spacingPx);

// The largest cell the tessellation of an adaptive detection keeps: two and a half times the
// hexagon of that spacing, and never less than the presets' limit. The presets' fixed limit
// would discard every cell of a mosaic with a spacing above about 30 pixels; the limit exists
// to drop the holes left where no centre was found, and those grow with the cells.
std::int32_t AdaptiveMaxCellArea(double spacingPx);

// Finds the cell centres of a frame with scales taken from the cell spacing of the ROI itself,
// for the pictures on which the fixed presets break one cell into several blobs: flat-topped
// grainy bodies, large cells, uneven light. Deterministic; needs no training.
//
// A cell is a body walled in by dark borders, whatever the body looks like inside. The borders
// are the thin dark lines of the picture (a black top-hat, cut at Otsu's threshold of its ratio
// to its local mean, without the small islands that grain leaves); a centre is a top of the
// distance to the nearest border, at least MinRadius and at most MaxRadius from it. The tops
// are taken highest first, and a lower top within 1.25 inscribed radii of one kept lies in the
// same cell. Cells of unequal size keep their own centres: each cell's reach is its own.
//
// Centres are looked for in the ROI and a band of one spacing around it, so that the cells at
// the ROI's edge get their true neighbours, and never within 9 pixels of the frame's edge, as
// with the presets. The centre list feeds the same tessellation as theirs (with
// AdaptiveMaxCellArea as its largest cell).
class TAdaptiveFinder {
public:
    explicit TAdaptiveFinder(TGreyImage image);
    ~TAdaptiveFinder();
    TAdaptiveFinder(const TAdaptiveFinder&) = delete;
    TAdaptiveFinder& operator=(const TAdaptiveFinder&) = delete;

    // Returns the number of centres; 0 when the spacing is not found. Spacing() is then the
    // spacing the centres were found with.
    int FindCenters(const TRect& roi);

    const TCenterList& Centers() const { return *centers_; }
    int Count() const { return CenterCount(*centers_); }
    const TSpacingEstimate& Spacing() const { return spacing_; }
    // The frame's border map at kSpectrumBorderReach, made by FindCenters.
    TGreyImage Borders() const { return TGreyImage(borders_.data(), kFramePixels); }
    // The centres found inside the ROI over the number a mosaic of the spacing would put
    // there; near 1 when the spacing and the centres agree.
    double DensityRatio() const { return densityRatio_; }

private:
    int Detect(const TRect& roi, double spacingPx);

    TGreyImage image_;
    std::unique_ptr<TCenterList> centers_;
    TSpacingEstimate spacing_;
    std::vector<std::uint8_t> borders_;
    double densityRatio_ = 0.0;
};

} // namespace endomira
