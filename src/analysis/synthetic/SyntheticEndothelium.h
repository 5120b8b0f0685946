#pragma once

#include "FrameGeometry.h"

#include <cstdint>
#include <vector>

// Synthetic specular images of the corneal endothelium for tests, benchmarks, tools and the
// simulated main camera: a mosaic of bright cell bodies with dark borders whose true centres are
// known.
namespace endomira::synthetic {

enum class TBodyKind {
    // Flat bodies with grain and 8 x 8 blocks of slightly different level, as in the
    // JPEG-compressed pictures of real instruments. Such bodies break into several blobs.
    FlatGrainy,
    // Bodies brightest in the middle: one clean blob per cell.
    Domed,
};

struct TEndotheliumParams {
    std::uint64_t Seed = 1;
    double CellsPerMm2 = 2500.0;
    double MmPerPixel = 0.0014;
    TBodyKind Kind = TBodyKind::Domed;
    double Jitter = 0.18;          // centre displacement, as a fraction of the lattice spacing
    double BorderWidth = 2.0;      // pixels of dark border between two bodies
    double BodyLevel = 180.0;      // grey level of a body under full illumination
    double BorderLevel = 70.0;     // grey level of a border under full illumination
    double CellLevelSpread = 12.0; // standard deviation of the per-cell body level
    double Grain = 10.0;           // flat bodies: per-pixel grain, standard deviation
    double Blockiness = 6.0;       // flat bodies: 8 x 8 block offsets, standard deviation
    int BlurPasses = 1;            // 3 x 3 binomial blur passes
    double Noise = 3.0;            // sensor noise after the blur, standard deviation
    double Gradient = 0.25;        // illumination falls by this fraction from left to right
    // Width of the lit vertical band, as a fraction of the frame; outside it the picture
    // darkens to DarkFactor of its level over a soft edge. 1 lights the whole frame.
    double LitFraction = 1.0;
    double DarkFactor = 0.15;
    // The picture's size; a frame unless a larger mosaic is wanted (the simulated camera drifts
    // over one).
    int Width = kFrameWidth;
    int Height = kFrameHeight;

    // The degradations of real pictures. Each is off at its default, and none of them changes
    // the frame drawn without it: they draw their random numbers from a stream of their own.

    // Centre-to-centre spacing of neighbouring cells in pixels; above 0 it replaces
    // CellsPerMm2 and MmPerPixel.
    double SpacingPx = 0.0;
    // Spread of cell sizes (polymegathism): the standard deviation of the logarithm of the cell
    // radius. Above 0 the cells are packed at random instead of on a jittered lattice, and
    // their true centres are the centroids of their cells.
    double SizeSpread = 0.0;
    // Flat bodies: the width in pixels of the grain's own texture (a Gaussian blur of the
    // per-pixel grain, brought back to the standard deviation Grain); 0 keeps it per pixel.
    // Real bodies are mottled at a few pixels, a scale the presets' smoothing does not remove.
    double GrainScale = 0.0;
    // Gaussian blur of the whole mosaic, in pixels (after BlurPasses); 0 none.
    double BlurSigma = 0.0;
    // Out-of-focus patches, 50 to 110 pixels across, blurred with this Gaussian width.
    int BlurPatches = 0;
    double BlurPatchSigma = 3.0;
    // Dark spots over the mosaic (guttae), not cells; their radius is GuttaRadius times the
    // spacing, give or take 40 %. The cells they cover are not visible.
    int Guttae = 0;
    double GuttaRadius = 0.8;
    // A bright featureless band of this many pixels along the left (lit) edge; the cells under
    // it are not visible.
    double BrightBand = 0.0;
    double BrightBandLevel = 235.0;
    // JPEG-like compression of the final frame: 8 x 8 blocks quantised at this quality
    // (1 ... 100, the usual luminance table); 0 none.
    int JpegQuality = 0;
};

struct TTrueCentre {
    double Row = 0.0;
    double Col = 0.0;
    // False for a cell hidden under a gutta or the bright band: no reader could place it.
    bool Visible = true;
};

struct TEndotheliumFrame {
    std::vector<std::uint8_t> Grey;   // Width x Height (a frame: 640 x 480), row after row
    std::vector<TTrueCentre> Centres; // every cell centre inside the frame
    double SpacingPx = 0.0;           // the spacing the mosaic was drawn with
};

// The centre-to-centre spacing in pixels that the parameters ask for.
double SpacingOf(const TEndotheliumParams& params);

// Deterministic: the same parameters give the same bytes.
TEndotheliumFrame GenerateEndothelium(const TEndotheliumParams& params);

// The look of real specular pictures at the given spacing: flat bodies mottled by a grain of a
// pixel and a half, borders a little less than a tenth of the spacing wide, JPEG blocking at
// quality 75, light falling by 45 % across the frame, noise. On such frames the presets break
// the larger cells into several blobs. Callers add guttae, blur, a bright band or unequal cells.
TEndotheliumParams RealLikeParams(double spacingPx, std::uint64_t seed);

// Small deterministic generator shared by the fixtures.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    double Uniform(); // [0, 1)
    double Uniform(double lo, double hi);
    double Gaussian(); // mean 0, standard deviation 1
    int Below(int n);  // 0 ... n - 1

private:
    std::uint64_t state_;
};

} // namespace endomira::synthetic
