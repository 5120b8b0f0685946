#include "FastResponse.h"

#include "EndomiraProcessing.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#ifdef ENDOMIRA_X86_KERNELS
#include <xmmintrin.h>
#endif

namespace endomira {

const char* ResponseKernelName(TResponseKernel kernel) {
    switch (kernel) {
    case TResponseKernel::Exact:
        return "exact";
    case TResponseKernel::Portable:
        return "portable";
    case TResponseKernel::Avx2:
        return "avx2";
    case TResponseKernel::Avx512:
        return "avx512";
    }
    return "?";
}

bool ResponseKernelRuns(TResponseKernel kernel) {
    switch (kernel) {
    case TResponseKernel::Exact:
    case TResponseKernel::Portable:
        return true;
#ifdef ENDOMIRA_X86_KERNELS
    case TResponseKernel::Avx2:
        // Safe to call at any time, even before the run-time library's own initialisation.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case TResponseKernel::Avx512:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
#else
    case TResponseKernel::Avx2:
    case TResponseKernel::Avx512:
        return false;
#endif
    }
    return false;
}

namespace {

TResponseKernel WidestKernel() {
    for (const TResponseKernel k : {TResponseKernel::Avx512, TResponseKernel::Avx2}) {
        if (ResponseKernelRuns(k)) {
            return k;
        }
    }
    return TResponseKernel::Portable;
}

TResponseKernel ChooseKernel() {
    const char* named = std::getenv("ENDOMIRA_DETECTION_KERNEL");
    if (named != nullptr) {
        for (const TResponseKernel k : {TResponseKernel::Exact, TResponseKernel::Portable,
                                        TResponseKernel::Avx2, TResponseKernel::Avx512}) {
            if (std::strcmp(named, ResponseKernelName(k)) == 0 && ResponseKernelRuns(k)) {
                return k;
            }
        }
    }
    return WidestKernel();
}

} // namespace

namespace {

constexpr int kUnchosen = -1;
std::atomic<int> chosenKernel{kUnchosen};

} // namespace

TResponseKernel ActiveResponseKernel() {
    int kernel = chosenKernel.load(std::memory_order_relaxed);
    if (kernel == kUnchosen) {
        int expected = kUnchosen;
        chosenKernel.compare_exchange_strong(expected, static_cast<int>(ChooseKernel()));
        kernel = chosenKernel.load(std::memory_order_relaxed);
    }
    return static_cast<TResponseKernel>(kernel);
}

bool UseResponseKernel(TResponseKernel kernel) {
    if (!ResponseKernelRuns(kernel)) {
        return false;
    }
    chosenKernel.store(static_cast<int>(kernel), std::memory_order_relaxed);
    return true;
}

// How far the fast response can lie from the extended-precision one
// ===================================================================
//
// Notation. u = 2^-53 is the unit roundoff of double precision, ux = 2^-64 that of the x87
// extended format; gamma(k, u) = k u / (1 - k u) bounds the relative error of a product of k
// roundings. c_i are the nine smoothing coefficients as extended constants (kSmoothCorner,
// kSmoothEdge, kSmoothCentre), K = sum c_i = 0.99563... . V = 256. "Tiny" is 2^-1022, the
// smallest normal double: the kernels run with results below it flushed to zero and inputs below
// it read as zero (TFlushSubnormals below), which errs by less than tiny per operation or input.
//
// Range. The normalised frame lies in [0, 255 (1 + u)^2] (a difference of grey levels times a
// rounded factor 255 / (Max - Min)), and a smoothing pass of non-negative values with weights
// adding up to less than 1 stays non-negative and below its input's maximum on both routes (a
// rounded sum of non-negative terms is non-negative, and (1 + gamma) K < 1). So every value of
// every smoothed plane, on either route, lies in [0, V), and every term c_i x_i of a smoothing sum
// is non-negative: the sum of the terms' magnitudes is the sum itself, at most K V < V.
//
// 1. One pixel of one pass, same inputs on both routes. Write S = sum c_i x_i, exactly.
//    Extended route: each term is widened exactly, multiplied (one rounding) and added in kernel
//    order (at most eight roundings), with no underflow in the extended exponent range; then it
//    is stored as a double (relative error u, or at most 2^-1075 below tiny):
//    |stored - S| <= (gamma(9, ux) + u (1 + gamma(9, ux))) S + 2^-1075 <= 2 u V + 2^-1074 =: etaX.
//    Fast route: the coefficient is rounded to double (one relative error of at most u), and a term
//    then passes through at most six roundings, a fused multiply-add counting as one: corner
//    values through two additions of the corner group, its multiplication and three additions
//    (edge group, centre term, left neighbour); edge values likewise; the centre value through a
//    multiplication and two additions; the left neighbour through a multiplication and one
//    addition. Flushing adds less than tiny for each of the nine inputs and twelve operations,
//    each scaled by at most (1 + u)^6 afterwards: |fast - S| <= gamma(7, u) V + 2^-1017 =: etaF.
//    eta = etaF + etaX.
// 2. The first pass reads the normalised frame, which both routes take from the same table of
//    doubles, so its two planes differ by at most D1 = eta everywhere.
// 3. An in-place pass reads, for pixel (r, c), the row above and the left neighbour from its own
//    output (weights a = 2 corner + 2 edge = 0.40690...) and the centre, the right neighbour and
//    the row below from the previous pass (weights b = K - a = 0.58872...), on both routes, in
//    whatever order a route computes them. Let Din bound the difference of the previous pass's
//    planes. Taking the pixels in raster order, where everything a pixel reads from its own pass
//    comes earlier: if every earlier pixel of this pass differs by at most B, then this one differs
//    by at most a B + b Din + eta (the weighted inputs by linearity, plus both errors of step 1);
//    rows 0 and 479 and columns 0 and 639 are zero on both routes. So
//    B = (b Din + eta) / (1 - a) holds for the whole plane: Dout = (b Din + eta) / (1 - a).
//    Because a + b < 1, the bound grows by less than eta / (1 - a) per pass.
// 4. Laplace. The magnitudes of its weights add up to 24, so the exact Laplace of the two last
//    planes differ by at most 24 D. Extended route: products by 1, 2 and -12 of a double are
//    exact in 64 bits, and eight additions err by at most gamma(8, ux) 24 V. Fast route: the
//    corner and edge groups take two additions each, the edge group is doubled exactly, the centre
//    is multiplied by 12 (one rounding) and two additions finish: at most four roundings per term,
//    gamma(4, u) 24 V, and flushing adds less than 2^-1010. In all, the fast response r and the
//    extended sum x before its rounding to double satisfy
//    |r - x| <= beta0 = 24 D + (gamma(4, u) + gamma(8, ux)) 24 V + 2^-1010.
// 5. Decision. The extended route marks a pixel when double(x) <= s. If r < s - beta0, then
//    x < s and, rounding being monotonic and s a double, double(x) <= s: both mark it. If
//    r > s + beta0 + |s| 2^-52, then x exceeds s by more than the spacing of doubles above s (at
//    most |s| 2^-52, or 2^-1074 far below beta0 for the smallest s), so double(x) > s: neither
//    marks it. The band [s - beta, s + beta] with beta = 2 beta0 + |s| 2^-52, its ends rounded
//    outwards, therefore contains every fast response that could be decided differently; the
//    factor 2 covers the rounding of this computation.
//
// For the five in-place passes of the frame analysis, D = 2.37e-12 and beta0 = 5.96e-11: a fast
// response must lie more than about 1.2e-10 from the sensitivity, where responses of the cell
// mosaic are spread over tens of units.
double ResponseBound(int inPlacePasses) {
    const auto gamma = [](int k, double unit) { return k * unit / (1.0 - k * unit); };
    const double u = 0x1p-53;
    const double ux = 0x1p-64;
    const double v = 256.0;
    const double corner = static_cast<double>(kSmoothCorner);
    const double edge = static_cast<double>(kSmoothEdge);
    const double centre = static_cast<double>(kSmoothCentre);
    const double sameRowWeights = 2 * corner + 2 * edge;
    const double previousPassWeights = centre + 2 * edge + 2 * corner;
    const double eta = (gamma(7, u) * v + 0x1p-1017) + (2 * u * v + 0x1p-1074);
    double d = eta;
    for (int p = 0; p < inPlacePasses; ++p) {
        d = (previousPassWeights * d + eta) / (1.0 - sameRowWeights);
    }
    const double laplaceWeights = 24.0;
    return laplaceWeights * d + (gamma(4, u) + gamma(8, ux)) * laplaceWeights * v + 0x1p-1010;
}

TUndecidedBand UndecidedBand(int inPlacePasses, double sensitivity) {
    if (!std::isfinite(sensitivity)) {
        return {1.0, 0.0};
    }
    const double inf = std::numeric_limits<double>::infinity();
    const double beta = 2 * ResponseBound(inPlacePasses) + std::fabs(sensitivity) * 0x1p-52;
    return {std::nextafter(sensitivity - beta, -inf), std::nextafter(sensitivity + beta, inf)};
}

namespace {

// Subnormal results flushed to zero and subnormal inputs read as zero while a kernel runs: the
// in-place chains along a row decay geometrically over a dark part of a frame and reach the
// subnormal range, where every operation would cost a hundred cycles. The bound above counts the
// error. The previous mode is put back on return.
class TFlushSubnormals {
public:
#ifdef ENDOMIRA_X86_KERNELS
    TFlushSubnormals() : saved_(_mm_getcsr()) {
        constexpr unsigned kFlushToZero = 0x8000;
        constexpr unsigned kDenormalsAreZero = 0x0040;
        _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
    }
    ~TFlushSubnormals() {
        _mm_setcsr(saved_);
    }

private:
    unsigned saved_;
#endif
};

} // namespace

bool RunFastResponse(TResponseKernel kernel, const TFastResponseJob& job) {
    const TFlushSubnormals flush;
    switch (kernel) {
    case TResponseKernel::Portable:
        return FastResponsePortable(job);
#ifdef ENDOMIRA_X86_KERNELS
    case TResponseKernel::Avx2:
        return FastResponseAvx2(job);
    case TResponseKernel::Avx512:
        return FastResponseAvx512(job);
#endif
    default:
        return false;
    }
}

} // namespace endomira
