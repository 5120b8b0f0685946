// The fast response kernels against the extended-precision definition: the bound holds, responses
// placed on the threshold send the frame to the extended-precision pipeline, and every route gives
// the mask and the centres of the plain steps.
//
// FastResponseKernels runs every kernel this processor has in one process; FastResponseRoute runs
// the finder with the kernel of the process, which CMake sets per registered run.
#include "FastResponse.h"
#include "AnalysisFixtures.h"
#include "EndomiraProcessing.h"
#include "ReferenceAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace endomira {
namespace {

using synthetic::TBodyKind;
using testing::TGrey;

constexpr TRect kRoi{170, 90, 470, 390};
constexpr int kFirstLive = kBorderClearWidth + 1;
constexpr int kLastLiveRow = kFrameHeight - 2 - kBorderClearWidth;
constexpr int kLastLiveCol = kFrameWidth - 2 - kBorderClearWidth;
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<TResponseKernel> FastKernels() {
    std::vector<TResponseKernel> kernels;
    for (const TResponseKernel k :
         {TResponseKernel::Portable, TResponseKernel::Avx2, TResponseKernel::Avx512}) {
        if (ResponseKernelRuns(k)) {
            kernels.push_back(k);
        }
    }
    return kernels;
}

// The response plane exactly as defined: whole planes, extended-precision sums.
std::unique_ptr<TPlane> DefinedResponse(const TGrey& grey, int passes) {
    auto normalized = std::make_unique<TPlane>();
    for (int i = 0; i < kFramePixels; ++i) {
        (*normalized)[static_cast<std::size_t>(i)] = grey[static_cast<std::size_t>(i)];
    }
    EXPECT_TRUE(NormalizeToROI(*normalized, kRoi));
    auto smoothed = std::make_unique<TPlane>();
    Smooth(*normalized, *smoothed);
    for (int p = 0; p < passes; ++p) {
        Smooth(*smoothed, *smoothed);
    }
    auto response = std::make_unique<TPlane>();
    Laplace(*smoothed, *response);
    return response;
}

struct TFastRun {
    bool Decided = false;
    std::vector<std::uint8_t> Mask;
    std::unique_ptr<TPlane> Response;
};

// One kernel on a frame; an empty band makes the kernel decide every pixel by its own response.
TFastRun RunKernel(TResponseKernel kernel, const TGrey& grey, int passes, double sensitivity,
                   TUndecidedBand band) {
    const TGreyRange range = ScanGreyRange(kRoi, [&](int r, int c) {
        return static_cast<double>(grey[static_cast<std::size_t>(FrameIndex(r, c))]);
    });
    double lut[256];
    for (int g = 0; g < 256; ++g) {
        lut[g] = NormalizedValue(g, range);
    }
    std::vector<double> work(kFastResponseWorkDoubles);
    TFastRun run;
    run.Mask.assign(kFramePixels, 0);
    run.Response = std::make_unique<TPlane>();
    TFastResponseJob job;
    job.Grey = grey.data();
    job.Lut = lut;
    job.InPlacePasses = passes;
    job.Sensitivity = sensitivity;
    job.Band = band;
    job.Mask = run.Mask.data();
    job.Work = work.data();
    job.Response = run.Response->data();
    run.Decided = RunFastResponse(kernel, job);
    return run;
}

constexpr TUndecidedBand kNoBand{1.0, 0.0};

double At(const TPlane& plane, int r, int c) {
    return plane[static_cast<std::size_t>(FrameIndex(r, c))];
}

void ExpectSameDetection(const TCMFinder& finder, const reference::TDetection& plain) {
    const TCenterList& a = finder.Centers();
    ASSERT_EQ(a[0], plain.Centers[0]);
    for (int i = 1; i <= CenterCount(plain.Centers); ++i) {
        ASSERT_EQ(a[static_cast<std::size_t>(i)], plain.Centers[static_cast<std::size_t>(i)])
            << "entry " << i;
    }
    for (int p = 0; p < kFramePixels; ++p) {
        ASSERT_EQ(finder.Mask()[static_cast<std::size_t>(p)],
                  static_cast<int>(plain.Mask[static_cast<std::size_t>(p)]))
            << "mask pixel " << p / kFrameWidth << "," << p % kFrameWidth;
    }
}

// Puts the process's kernel back when a test that chose another one ends.
class TKernelChoice {
public:
    TKernelChoice() : saved_(ActiveResponseKernel()) {}
    ~TKernelChoice() { UseResponseKernel(saved_); }
    TKernelChoice(const TKernelChoice&) = delete;
    TKernelChoice& operator=(const TKernelChoice&) = delete;

private:
    TResponseKernel saved_;
};

// A bright band on the left and black (below the window's minimum, so 0 after normalisation) to
// the right: the in-place chains along the rows decay through the subnormal range.
TGrey BrightThenBlack() {
    TGrey g = testing::Endothelium(61, 2500.0, TBodyKind::Domed);
    for (int r = 0; r < kFrameHeight; ++r) {
        for (int c = 200; c < kFrameWidth; ++c) {
            g[static_cast<std::size_t>(FrameIndex(r, c))] = 0;
        }
    }
    return g;
}

TEST(FastResponseKernels, EveryResponseLiesWithinTheBoundOfTheDefinedOne) {
    struct TCase {
        std::string Name;
        TGrey Grey;
        std::vector<int> Passes;
    };
    const TCase cases[] = {
        {"flat 2000", testing::Endothelium(12, 2000.0, TBodyKind::FlatGrainy, 0.7), {0, 1, 5, 7}},
        {"domed 1500", testing::Endothelium(13, 1500.0, TBodyKind::Domed), {5}},
        {"noise", testing::Noise(7), {5}},
        {"checkerboard", testing::Checkerboard(3, 0, 255), {5}},
        {"bright then black", BrightThenBlack(), {5}},
    };
    for (const TCase& f : cases) {
        for (const int passes : f.Passes) {
            const auto defined = DefinedResponse(f.Grey, passes);
            const double bound = ResponseBound(passes);
            for (const TResponseKernel k : FastKernels()) {
                SCOPED_TRACE(f.Name + ", " + std::to_string(passes) + " passes, " +
                             ResponseKernelName(k));
                const TFastRun run = RunKernel(k, f.Grey, passes, -3.0, kNoBand);
                ASSERT_TRUE(run.Decided);
                for (int r = kFirstLive; r <= kLastLiveRow; ++r) {
                    for (int c = kFirstLive; c <= kLastLiveCol; ++c) {
                        const double exact = At(*defined, r, c);
                        const double fast = At(*run.Response, r, c);
                        // The bound is on the sum before its rounding to double.
                        ASSERT_LE(std::fabs(fast - exact), bound + std::fabs(exact) * 0x1p-52)
                            << "pixel " << r << "," << c;
                        ASSERT_EQ(run.Mask[static_cast<std::size_t>(FrameIndex(r, c))],
                                  fast <= -3.0 ? 255 : 0);
                    }
                }
            }
        }
    }
}

// Sensitivities placed on a pixel's defined response, where the kernel's own response differs
// from it: left to itself the kernel would decide that pixel wrongly; with its band it refuses,
// and the finder takes the extended-precision pipeline and matches the plain steps.
TEST(FastResponseKernels, ResponsesOnTheThresholdTakeTheExactPathAndKeepTheMask) {
    const TGrey grey = testing::Endothelium(21, 2000.0, TBodyKind::FlatGrainy, 0.7);
    const auto defined = DefinedResponse(grey, 5);
    const TKernelChoice restore;
    for (const TResponseKernel k : FastKernels()) {
        SCOPED_TRACE(ResponseKernelName(k));
        const TFastRun own = RunKernel(k, grey, 5, -3.0, kNoBand);
        // Pixels of a cell body or border (responses of a few units) whose two responses differ,
        // spread over the frame.
        std::vector<std::pair<int, int>> pixels;
        for (int r = kFirstLive; r <= kLastLiveRow && pixels.size() < 2; r += 101) {
            for (int c = kFirstLive; c <= kLastLiveCol; ++c) {
                const double exact = At(*defined, r, c);
                if (std::fabs(exact) > 0.5 && At(*own.Response, r, c) != exact) {
                    pixels.emplace_back(r, c);
                    break;
                }
            }
        }
        ASSERT_FALSE(pixels.empty()) << "no pixel where the kernel's response differs";
        ASSERT_TRUE(UseResponseKernel(k));
        for (const auto& [r, c] : pixels) {
            const double exact = At(*defined, r, c);
            const double fast = At(*own.Response, r, c);
            const double between = std::min(exact, fast);
            for (const double s : {between, std::max(exact, fast)}) {
                SCOPED_TRACE("pixel " + std::to_string(r) + "," + std::to_string(c));
                const TFastRun raw = RunKernel(k, grey, 5, s, kNoBand);
                const bool rawOn = raw.Mask[static_cast<std::size_t>(FrameIndex(r, c))] != 0;
                if (s == between) {
                    // The case the band exists for: the kernel alone gets this pixel wrong.
                    ASSERT_NE(rawOn, exact <= s);
                }
                EXPECT_FALSE(RunKernel(k, grey, 5, s, UndecidedBand(5, s)).Decided);

                TCMFinder finder(testing::AsImage(grey));
                finder.FindCenters(5, s, kRoi);
                EXPECT_TRUE(finder.Route().Exact);
                EXPECT_EQ(finder.Route().Kernel, k);
                ExpectSameDetection(finder, *reference::FindCenters(grey.data(), 5, s, kRoi));
            }
        }
    }
}

#if defined(__SSE__)
TEST(FastResponseKernels, LeaveTheFloatingPointModeAsTheyFoundIt) {
    const TGrey grey = BrightThenBlack();
    for (const TResponseKernel k : FastKernels()) {
        const unsigned before = _mm_getcsr();
        RunKernel(k, grey, 5, -3.0, UndecidedBand(5, -3.0));
        EXPECT_EQ(_mm_getcsr(), before) << ResponseKernelName(k);
    }
}
#endif

TEST(FastResponseRoute, TheNamedKernelIsTheOneInUse) {
    const char* named = std::getenv("ENDOMIRA_DETECTION_KERNEL");
    if (named == nullptr) {
        GTEST_SKIP() << "no kernel named in the environment";
    }
    bool known = false;
    for (const TResponseKernel k : {TResponseKernel::Exact, TResponseKernel::Portable,
                                    TResponseKernel::Avx2, TResponseKernel::Avx512}) {
        if (std::strcmp(named, ResponseKernelName(k)) == 0) {
            known = true;
            if (!ResponseKernelRuns(k)) {
                GTEST_SKIP() << named << " does not run on this processor";
            }
            EXPECT_EQ(ActiveResponseKernel(), k);
        }
    }
    EXPECT_TRUE(known) << named;
}

// Sensitivities that no response can sit beside, and zero, which the exact zeros of a black part
// of the frame sit on: every route gives the plain steps' result, and only the last needs the
// extended-precision pipeline.
TEST(FastResponseRoute, NonFiniteAndZeroSensitivitiesMatchThePlainSteps) {
    const TGrey grey = BrightThenBlack();
    const TResponseKernel kernel = ActiveResponseKernel();
    const struct {
        double Sensitivity;
        bool Exact;
    } cases[] = {
        {std::nan(""), false}, {kInf, false}, {-kInf, false}, {-1e300, false}, {0.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("sensitivity " + std::to_string(c.Sensitivity));
        TCMFinder finder(testing::AsImage(grey));
        finder.FindCenters(5, c.Sensitivity, kRoi);
        EXPECT_EQ(finder.Route().Exact, c.Exact || kernel == TResponseKernel::Exact);
        ExpectSameDetection(finder, *reference::FindCenters(grey.data(), 5, c.Sensitivity, kRoi));
    }
}

// The frames of the program at its three sensitivities are decided by the fast kernel; pass
// counts beyond the kernels take the extended-precision pipeline.
TEST(FastResponseRoute, OrdinaryFramesAreDecidedByTheFastKernel) {
    const TResponseKernel kernel = ActiveResponseKernel();
    const bool fast = kernel != TResponseKernel::Exact;
    int seed = 70;
    for (const double density : {1000.0, 2000.0, 3500.0}) {
        for (const TBodyKind kind : {TBodyKind::Domed, TBodyKind::FlatGrainy}) {
            const TGrey grey = testing::Endothelium(seed++, density, kind, 0.6);
            for (const double s : {-2.5, -3.0, -3.5}) {
                TCMFinder finder(testing::AsImage(grey));
                finder.FindCenters(5, s, kRoi);
                EXPECT_EQ(finder.Route().Kernel, kernel);
                EXPECT_EQ(finder.Route().Exact, !fast) << density << " " << s;
            }
        }
    }
    const TGrey grey = testing::Endothelium(80, 2000.0, TBodyKind::Domed);
    for (const int passes : {-3, 0, 7, 8, 100}) {
        TCMFinder finder(testing::AsImage(grey));
        finder.FindCenters(passes, -3.0, kRoi);
        EXPECT_EQ(finder.Route().Exact, !fast || passes > kMaxFastInPlacePasses) << passes;
    }
}

} // namespace
} // namespace endomira
