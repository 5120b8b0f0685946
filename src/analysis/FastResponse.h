#pragma once

#include <cstddef>
#include <cstdint>

// The fast route of the detection's threshold test. The smoothing passes and the Laplace
// filter are defined in extended precision (EndomiraProcessing.h), but their result is used only
// through "response <= sensitivity". These kernels compute the same response in double precision,
// vectorised, and decide a pixel only when the fast response lies farther from the sensitivity
// than a proven bound on its distance from the extended-precision response; when any live pixel
// does not, the caller runs the extended-precision pipeline instead. Either way the mask is the
// one the definition gives. The bound and its derivation are in FastResponse.cpp.
namespace endomira {

enum class TResponseKernel {
    Exact,    // the extended-precision pipeline only
    Portable, // double precision with the vectors every processor of the platform has
    Avx2,     // with fused multiply-adds
    Avx512,
};

const char* ResponseKernelName(TResponseKernel kernel);

// Whether this processor (and its operating system) runs the kernel.
bool ResponseKernelRuns(TResponseKernel kernel);

// The kernel detection uses in this process: the widest one the processor runs, or the one named
// by the environment variable ENDOMIRA_DETECTION_KERNEL ("exact", "portable", "avx2", "avx512";
// "auto" or unset for the widest), read on first use. A named kernel that this processor cannot
// run is replaced by the widest one it can.
TResponseKernel ActiveResponseKernel();

// Makes detection in this process use the given kernel from now on, for benchmarks and tests that
// compare kernels side by side. Returns false, changing nothing, for a kernel the processor cannot
// run.
bool UseResponseKernel(TResponseKernel kernel);

// The fast kernels run the first smoothing pass and up to this many in-place passes; a pass
// count above it takes the extended-precision pipeline.
inline constexpr int kMaxFastInPlacePasses = 7;

// Half the width of the band around the sensitivity inside which a fast response decides
// nothing, for the given number of in-place smoothing passes after the first.
double ResponseBound(int inPlacePasses);

// The band itself: a fast response r with Low <= r <= High leaves the pixel undecided. Empty
// (Low > High) for a sensitivity that is not finite, which every finite response decides alike
// on both routes.
struct TUndecidedBand {
    double Low;
    double High;
};
TUndecidedBand UndecidedBand(int inPlacePasses, double sensitivity);

struct TFastResponseJob {
    const std::uint8_t* Grey = nullptr; // 640 x 480 grey levels
    const double* Lut = nullptr;        // the normalised value of each of the 256 grey levels
    int InPlacePasses = 0;              // 0 ... kMaxFastInPlacePasses
    double Sensitivity = 0.0;
    TUndecidedBand Band{1.0, 0.0};
    // 640 x 480; the kernel writes 255 or 0 on the live pixels (rows and columns 9 ... from
    // each edge) and leaves every other byte as it is.
    std::uint8_t* Mask = nullptr;
    double* Work = nullptr; // kFastResponseWorkDoubles doubles, any alignment
    // Optional, for diagnosis: a 640 x 480 plane that receives the fast response of every live
    // pixel of the rows decided so far.
    double* Response = nullptr;
};

inline constexpr std::size_t kFastResponseWorkDoubles = 96 * 1024;

// Runs one kernel (not Exact) on the job. Returns false as soon as a live pixel's response falls
// inside the band: the mask is then incomplete and the caller must decide the frame the
// extended-precision way. The kernel must be one that ResponseKernelRuns accepts.
bool RunFastResponse(TResponseKernel kernel, const TFastResponseJob& job);

// The kernels themselves, one per instruction set (FastResponse*.cpp).
bool FastResponsePortable(const TFastResponseJob& job);
bool FastResponseAvx2(const TFastResponseJob& job);
bool FastResponseAvx512(const TFastResponseJob& job);

} // namespace endomira
