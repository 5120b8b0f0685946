// Detection and tessellation on realistic synthetic frames: 900 to 1100 centres, an ROI of
// 300 x 300, densities of 1500 to 3500 cells/mm^2 at 0.0014 mm/pixel.
//
// Unless a benchmark says "cold", the working storage of detection and tessellation is recycled
// between analyses (as in the program, where the next analysis reuses it), so the figures do
// not include faulting in fresh pages; the cold variants free it before every iteration.
//
// Benchmarks with a kernel argument run detection with that kernel (exact, portable, avx2,
// avx512) side by side; the others use the kernel the process picks.
#include "AdaptiveDetection.h"
#include "AnalysisVerdict.h"
#include "EndomiraProcessing.h"
#include "FastResponse.h"
#include "ScratchPool.h"
#include "SyntheticEndothelium.h"
#include "UBCellFinder.h"
#include "VoronoiDistMatrix.h"
#ifdef ENDOMIRA_HAVE_REFERENCE
#include "ReferenceAnalysis.h"
#endif

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace endomira;
using synthetic::TBodyKind;

constexpr TRect kRoi{170, 90, 470, 390};
constexpr double kSensitivity = -3.0;

struct TBenchFrame {
    const char* Name;
    double Density;
    TBodyKind Kind;
    double Lit;
};

// Lit bands chosen so that each frame yields 900 to 1100 centres.
constexpr TBenchFrame kFrames[] = {
    {"1500 domed", 1500.0, TBodyKind::Domed, 1.0},
    {"2000 flat", 2000.0, TBodyKind::FlatGrainy, 0.7},
    {"3500 flat", 3500.0, TBodyKind::FlatGrainy, 0.45},
};

const std::vector<std::uint8_t>& Grey(int index) {
    static std::vector<std::uint8_t> frames[std::size(kFrames)];
    auto& g = frames[index];
    if (g.empty()) {
        synthetic::TEndotheliumParams p;
        p.Seed = 1000 + static_cast<std::uint64_t>(index);
        p.CellsPerMm2 = kFrames[index].Density;
        p.Kind = kFrames[index].Kind;
        p.LitFraction = kFrames[index].Lit;
        g = synthetic::GenerateEndothelium(p).Grey;
    }
    return g;
}

TGreyImage Image(int index) {
    return TGreyImage(Grey(index).data(), kFramePixels);
}

void Label(benchmark::State& state, int count) {
    state.SetLabel(kFrames[state.range(0)].Name);
    state.counters["centres"] = count;
}

constexpr TResponseKernel kKernels[] = {TResponseKernel::Exact, TResponseKernel::Portable,
                                        TResponseKernel::Avx2, TResponseKernel::Avx512};

// Selects the kernel of argument 1 for the benchmark's run; false (the benchmark skipped) when
// this processor does not run it.
class TKernelRun {
public:
    explicit TKernelRun(benchmark::State& state) : saved_(ActiveResponseKernel()) {
        const TResponseKernel kernel = kKernels[state.range(1)];
        ok_ = UseResponseKernel(kernel);
        if (!ok_) {
            state.SkipWithError("this processor does not run the kernel");
        }
    }
    ~TKernelRun() { UseResponseKernel(saved_); }
    TKernelRun(const TKernelRun&) = delete;
    TKernelRun& operator=(const TKernelRun&) = delete;
    bool Ok() const { return ok_; }

private:
    TResponseKernel saved_;
    bool ok_ = false;
};

void KernelLabel(benchmark::State& state, const TCMFinder& finder) {
    state.SetLabel(std::string(kFrames[state.range(0)].Name) + " " +
                   ResponseKernelName(kKernels[state.range(1)]));
    state.counters["centres"] = finder.Count();
    state.counters["exact_path"] = finder.Route().Exact ? 1 : 0;
}

void BM_FindCenters(benchmark::State& state) {
    const TKernelRun kernel(state);
    if (!kernel.Ok()) {
        return;
    }
    const int frame = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TCMFinder finder(Image(frame));
        finder.FindCenters(5, kSensitivity, kRoi);
        benchmark::DoNotOptimize(finder.Centers().data());
    }
    TCMFinder finder(Image(frame));
    finder.FindCenters(5, kSensitivity, kRoi);
    KernelLabel(state, finder);
}

// Detection and the first tessellation of its centres, as the frame analysis runs them.
void BM_FindCentersAndTessellate(benchmark::State& state) {
    const TKernelRun kernel(state);
    if (!kernel.Ok()) {
        return;
    }
    const int frame = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TCMFinder finder(Image(frame));
        finder.FindCenters(5, kSensitivity, kRoi);
        TDistMatrix m(finder.Centers());
        m.Recompute();
        benchmark::DoNotOptimize(m.LabelMap().data());
    }
    TCMFinder finder(Image(frame));
    finder.FindCenters(5, kSensitivity, kRoi);
    KernelLabel(state, finder);
}

// How often the extended-precision pipeline decides, on generated frames of one sort at the three
// sensitivities of the program, with the kernel the process picks. One iteration: a survey, not a
// timing.
void BM_ExactPathShare(benchmark::State& state) {
    const int sort = static_cast<int>(state.range(0));
    std::vector<std::vector<std::uint8_t>> frames;
    std::string name;
    if (sort <= 1) {
        const TBodyKind kind = sort == 0 ? TBodyKind::Domed : TBodyKind::FlatGrainy;
        name = sort == 0 ? "domed" : "flat grainy";
        std::uint64_t seed = 5000;
        for (const double density : {1000.0, 1500.0, 2000.0, 2500.0, 3000.0, 3500.0}) {
            for (const double lit : {1.0, 0.7, 0.45}) {
                synthetic::TEndotheliumParams p;
                p.Seed = seed++;
                p.CellsPerMm2 = density;
                p.Kind = kind;
                p.LitFraction = lit;
                frames.push_back(synthetic::GenerateEndothelium(p).Grey);
            }
        }
    } else if (sort == 2) {
        name = "uniform noise";
        for (std::uint64_t seed = 1; seed <= 18; ++seed) {
            synthetic::TRandom random(seed);
            std::vector<std::uint8_t> g(kFramePixels);
            for (auto& v : g) {
                v = static_cast<std::uint8_t>(random.Below(256));
            }
            frames.push_back(std::move(g));
        }
    } else {
        // Flat frames: one grey level (no range in the window: nothing to decide), and one grey
        // level with a speck of sensor noise, one level up or down.
        name = "flat";
        for (int level = 20; level <= 240; level += 40) {
            frames.emplace_back(kFramePixels, static_cast<std::uint8_t>(level));
            synthetic::TRandom random(static_cast<std::uint64_t>(level));
            std::vector<std::uint8_t> g(kFramePixels);
            for (auto& v : g) {
                v = static_cast<std::uint8_t>(level - 1 + random.Below(3));
            }
            frames.push_back(std::move(g));
        }
    }
    int decided = 0;
    int exact = 0;
    for (auto _ : state) {
        for (const auto& grey : frames) {
            for (const double s : {-2.5, -3.0, -3.5}) {
                TCMFinder finder(TGreyImage(grey.data(), kFramePixels));
                finder.FindCenters(5, s, kRoi);
                const TGreyRange range = ScanGreyRange(kRoi, [&](int r, int c) {
                    return static_cast<double>(grey[static_cast<std::size_t>(FrameIndex(r, c))]);
                });
                if (range.IsUsable()) {
                    ++decided;
                    exact += finder.Route().Exact ? 1 : 0;
                }
            }
        }
    }
    state.SetLabel(name + " " + ResponseKernelName(ActiveResponseKernel()));
    state.counters["runs"] = static_cast<double>(frames.size() * 3);
    state.counters["with_range"] = decided;
    state.counters["exact_path"] = exact;
}

void BM_FindCentersCold(benchmark::State& state) {
    const int frame = static_cast<int>(state.range(0));
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ReleaseAnalysisScratch();
        state.ResumeTiming();
        TCMFinder finder(Image(frame));
        count = finder.FindCenters(5, kSensitivity, kRoi);
        benchmark::DoNotOptimize(finder.Centers().data());
    }
    Label(state, count);
}

std::unique_ptr<TDistMatrix> Tessellated(int frame) {
    TCMFinder finder(Image(frame));
    finder.FindCenters(5, kSensitivity, kRoi);
    auto m = std::make_unique<TDistMatrix>(finder.Centers());
    m->Recompute();
    return m;
}

// A pixel inside a live cell near the middle of the frame.
TCenter LiveCentre(const TDistMatrix& m) {
    const std::int32_t label = m.LabelAt(240, 320);
    return m.Centers()[static_cast<std::size_t>(label > 0 ? label : 1)];
}

void BM_RecomputeAfterAddCell(benchmark::State& state) {
    const int frame = static_cast<int>(state.range(0));
    auto m = Tessellated(frame);
    const TCenter c = LiveCentre(*m);
    for (auto _ : state) {
        state.PauseTiming();
        m->AddCell(c.Row + 3, c.Col + 2);
        state.ResumeTiming();
        m->Recompute();
        state.PauseTiming();
        m->DeleteCell(c.Row + 3, c.Col + 2);
        m->Recompute();
        state.ResumeTiming();
    }
    Label(state, m->Count());
}

void BM_RecomputeAfterDeleteCell(benchmark::State& state) {
    const int frame = static_cast<int>(state.range(0));
    auto m = Tessellated(frame);
    const TCenter c = LiveCentre(*m);
    for (auto _ : state) {
        state.PauseTiming();
        m->DeleteCell(c.Row, c.Col);
        state.ResumeTiming();
        m->Recompute();
        state.PauseTiming();
        m->RestoreDetection();
        state.ResumeTiming();
    }
    Label(state, m->Count());
}

// Create and first Recompute, as the frame analysis does after detection.
void BM_CreateAndRecompute(benchmark::State& state) {
    const int frame = static_cast<int>(state.range(0));
    TCMFinder finder(Image(frame));
    finder.FindCenters(5, kSensitivity, kRoi);
    for (auto _ : state) {
        TDistMatrix m(finder.Centers());
        m.Recompute();
        benchmark::DoNotOptimize(m.LabelMap().data());
    }
    Label(state, finder.Count());
}

std::int64_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The memory of one analysis: finder and tessellation alive together, every recycled block
// counted (the storage is freed first, so all of it is allocated inside the measurement).
void BM_AnalysisMemory(benchmark::State& state) {
    const int frame = static_cast<int>(state.range(0));
    double heap = 0;
    double resident = 0;
    for (auto _ : state) {
        ReleaseAnalysisScratch();
        malloc_trim(0);
        const std::int64_t heap0 = HeapInUse();
        const std::int64_t rss0 = ResidentBytes();
        TCMFinder finder(Image(frame));
        finder.FindCenters(5, kSensitivity, kRoi);
        TDistMatrix m(finder.Centers());
        m.Recompute();
        heap = static_cast<double>(HeapInUse() - heap0);
        resident = static_cast<double>(ResidentBytes() - rss0);
    }
    state.counters["heap_MB"] = heap / 1e6;
    state.counters["rss_MB"] = resident / 1e6;
    state.SetLabel(kFrames[frame].Name);
}

// Frames like real specular pictures (flat grainy bodies, blocking, uneven light) of three
// spacings, on which a preset analysis and an adaptive one run side by side.
constexpr double kRealLikeSpacings[] = {17.0, 25.0, 36.0};
constexpr TRect kRealLikeRoi{110, 40, 600, 440};

const std::vector<std::uint8_t>& RealLikeGrey(int index) {
    static std::vector<std::uint8_t> frames[std::size(kRealLikeSpacings)];
    auto& g = frames[index];
    if (g.empty()) {
        g = synthetic::GenerateEndothelium(
                synthetic::RealLikeParams(kRealLikeSpacings[index],
                                          2000 + static_cast<std::uint64_t>(index)))
                .Grey;
    }
    return g;
}

void RealLikeLabel(benchmark::State& state, int count) {
    state.SetLabel("real-like " +
                   std::to_string(static_cast<int>(kRealLikeSpacings[state.range(0)])) + " px");
    state.counters["centres"] = count;
}

// Detection at -3.0 and the tessellation, as the frame analysis runs them.
void BM_PresetAnalysis(benchmark::State& state) {
    const TGreyImage image(RealLikeGrey(static_cast<int>(state.range(0))).data(), kFramePixels);
    int count = 0;
    for (auto _ : state) {
        TCMFinder finder(image);
        count = finder.FindCenters(5, kSensitivity, kRealLikeRoi);
        if (count > kTooFewCellCount) {
            TDistMatrix m(finder.Centers());
            m.Recompute();
            benchmark::DoNotOptimize(m.LabelMap().data());
        }
    }
    RealLikeLabel(state, count);
}

// The spacing estimate, the adaptive detection and the tessellation.
void BM_AdaptiveAnalysis(benchmark::State& state) {
    const TGreyImage image(RealLikeGrey(static_cast<int>(state.range(0))).data(), kFramePixels);
    int count = 0;
    for (auto _ : state) {
        TAdaptiveFinder finder(image);
        count = finder.FindCenters(kRealLikeRoi);
        if (count > kTooFewCellCount) {
            TDistMatrix m(finder.Centers(), AdaptiveMaxCellArea(finder.Spacing().SpacingPx));
            m.Recompute();
            benchmark::DoNotOptimize(m.LabelMap().data());
        }
    }
    RealLikeLabel(state, count);
}

// The verdict's own measures once the adaptive analysis is done.
void BM_FrameQuality(benchmark::State& state) {
    const TGreyImage image(RealLikeGrey(static_cast<int>(state.range(0))).data(), kFramePixels);
    TAdaptiveFinder finder(image);
    const int count = finder.FindCenters(kRealLikeRoi);
    TDistMatrix m(finder.Centers(), AdaptiveMaxCellArea(finder.Spacing().SpacingPx));
    m.Recompute();
    for (auto _ : state) {
        benchmark::DoNotOptimize(MeasureFrameQuality(image, kRealLikeRoi, finder, &m));
    }
    RealLikeLabel(state, count);
}

BENCHMARK(BM_PresetAnalysis)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdaptiveAnalysis)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameQuality)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

#ifdef ENDOMIRA_HAVE_REFERENCE
// The whole-plane steps that the tests use as the oracle, for comparison side by side.
void BM_PlainFindCenters(benchmark::State& state) {
    const int frame = static_cast<int>(state.range(0));
    int count = 0;
    for (auto _ : state) {
        count =
            CenterCount(reference::FindCenters(Grey(frame).data(), 5, kSensitivity, kRoi)->Centers);
    }
    Label(state, count);
}

void BM_PlainRecompute(benchmark::State& state) {
    const int frame = static_cast<int>(state.range(0));
    auto m = Tessellated(frame);
    for (auto _ : state) {
        benchmark::DoNotOptimize(reference::Recompute(m->Centers())->LabelMap.data());
    }
    Label(state, m->Count());
}
BENCHMARK(BM_PlainFindCenters)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRecompute)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_FindCenters)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCentersAndTessellate)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactPathShare)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCentersCold)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecomputeAfterAddCell)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecomputeAfterDeleteCell)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateAndRecompute)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisMemory)->DenseRange(0, 2)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
