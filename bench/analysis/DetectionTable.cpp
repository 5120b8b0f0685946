// The figures of the adaptive detection on a grid of synthetic frames like real specular
// pictures (flat grainy bodies, blocking, uneven light, blur, guttae), beside the presets.
//
//   bench_detection_table              the whole grid, the table on standard output
//   bench_detection_table --frames     one line per frame as well
//   --only PREFIX                      the frames whose name starts so
//   --seed N                           another grid of the same kinds (the first seed, 100 by
//   default)
//   --pictures DIR                     each frame as DIR/NAME.ppm, true centres green (hidden
//                                      ones blue), adaptive centres red
//   --repeat N                         each analysis timed N times, the median kept (1 by
//                                      default); steadier figures, and a profile of the
//                                      analyses rather than of the generator
// scripts/bench.sh detection_table runs it too.
//
// Every figure comes from the generator's known centres, so the table is reproducible.
#include "AdaptiveDetection.h"
#include "AnalysisVerdict.h"
#include "SyntheticEndothelium.h"
#include "UBCellFinder.h"
#include "VoronoiDistMatrix.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace endomira;
using synthetic::TBodyKind;
using synthetic::TEndotheliumParams;

// RealLike maps Domed to domed bodies and both Flat and Unequal to flat grainy bodies; Unequal
// differs from Flat only by a size spread of 0.5.
enum class TMosaic { Flat, Domed, Unequal };
const char* MosaicName(TMosaic m) {
    return m == TMosaic::Flat ? "flat" : m == TMosaic::Domed ? "domed" : "unequal";
}

// What a frame is meant to be: readable, or made unreadable on purpose.
enum class TIntent { Readable, HeavyBlur, NoCells, Uneven };

// One generated frame to analyse. Roi is both the analysed and the scored region, Spacing is the
// nominal spacing that InBin sorts readable frames by, and Name is matched by the --only prefix
// and, with spaces turned to underscores, names the picture file.
struct TCase {
    std::string Name;
    TIntent Intent = TIntent::Readable;
    TEndotheliumParams Params;
    TRect Roi;
    double Spacing = 0.0;
};

// The frame of a readable case: the look of real pictures, its degradations varied by seed.
TEndotheliumParams RealLike(double spacing, TMosaic mosaic, std::uint64_t seed) {
    TEndotheliumParams p = synthetic::RealLikeParams(spacing, seed);
    p.Kind = mosaic == TMosaic::Domed ? TBodyKind::Domed : TBodyKind::FlatGrainy;
    p.SizeSpread = mosaic == TMosaic::Unequal ? 0.5 : 0.0;
    // The degradations come from their own generator, seeded from the case seed (seed 101 gives
    // 101 * 7919 + 17 = 799836), so one seed always yields the same picks. Each call advances the
    // stream, so reordering or adding a pick changes every later value and thus every frame of the
    // grid.
    synthetic::TRandom pick(seed * 7919 + 17);
    p.BorderLevel = pick.Uniform(70.0, 110.0);
    // At least 2 px wide: at spacing 13 the drawn fraction gives 0.65 to 1.17 px, so the floor
    // wins; at 45 it gives 2.25 to 4.05 px.
    p.BorderWidth = std::max(2.0, pick.Uniform(0.05, 0.09) * spacing);
    p.Grain = pick.Uniform(10.0, 18.0);
    p.GrainScale = pick.Uniform(1.0, 2.5);
    p.Noise = pick.Uniform(2.0, 6.0);
    // One value in four of Below(4) sets JpegQuality to 0, the other three to 75.
    p.JpegQuality = pick.Below(4) == 0 ? 0 : 75;
    p.Gradient = pick.Uniform(0.2, 0.6);
    // Uniform is drawn only when Below(2) is not 0, so this branch decides how many values the
    // stream has consumed before the next picks.
    p.BrightBand = pick.Below(2) == 0 ? 0.0 : pick.Uniform(50.0, 90.0);
    p.Guttae = pick.Below(4);
    p.BlurPatches = pick.Below(3);
    // Fixed at 0.12 of the spacing, not drawn, while the number of patches is drawn as 0 to 2.
    p.BlurPatchSigma = 0.12 * spacing;
    p.BlurSigma = pick.Uniform(0.0, 0.06) * spacing;
    return p;
}

// 11 spacings times 3 mosaics times 3 cases make 99 readable frames, followed by 8 heavily
// blurred, 6 without cells and 6 with uneven light, 119 in all. The seed is pre-incremented, so
// the first case uses firstSeed + 1 (101 by default). Every later case takes the next seed in loop
// order, so inserting a case shifts the seeds of all cases after it.
std::vector<TCase> Grid(std::uint64_t firstSeed) {
    std::vector<TCase> cases;
    const double spacings[] = {13, 15, 17, 19, 22, 25, 28, 32, 36, 40, 45};
    const TRect large{110, 40, 600, 440};
    const TRect medium{200, 100, 500, 400};
    std::uint64_t seed = firstSeed;
    for (const double a : spacings) {
        for (const TMosaic m : {TMosaic::Flat, TMosaic::Domed, TMosaic::Unequal}) {
            // Cases k 0 and 1 share the large ROI and differ only by seed; case k 2 uses the
            // medium ROI.
            for (int k = 0; k < 3; ++k) {
                TCase c;
                c.Params = RealLike(a, m, ++seed);
                c.Roi = k == 2 ? medium : large;
                c.Spacing = a;
                c.Name = std::string(MosaicName(m)) + " " + std::to_string(static_cast<int>(a)) +
                         (k == 2 ? " medium" : " large");
                cases.push_back(c);
            }
        }
    }
    // Made unreadable: so blurred that no border is left, or no cells at all.
    for (const double a : {15.0, 22.0, 32.0, 45.0}) {
        for (const TMosaic m : {TMosaic::Flat, TMosaic::Domed}) {
            TCase c;
            c.Intent = TIntent::HeavyBlur;
            c.Params = RealLike(a, m, ++seed);
            // The blur is 0.4 of the spacing, e.g. 18 px at spacing 45, against at most 0.06 of it
            // (2.7 px) in the readable frames.
            c.Params.BlurSigma = 0.4 * a;
            c.Roi = large;
            c.Spacing = a;
            c.Name =
                std::string("blurred ") + MosaicName(m) + " " + std::to_string(static_cast<int>(a));
            cases.push_back(c);
        }
    }
    // Over k 0 to 5, grain alternates 0 and 14 while guttae cycle 0, 1, 2. Each of the six
    // pairings therefore occurs once: (0,0) (14,1) (0,2) (14,0) (0,1) (14,2).
    for (int k = 0; k < 6; ++k) {
        TCase c;
        c.Intent = TIntent::NoCells;
        c.Params = RealLike(20.0, TMosaic::Flat, ++seed);
        // Body and border of one level: the mosaic vanishes, grain, light and noise remain.
        c.Params.BorderLevel = c.Params.BodyLevel;
        // No spread of levels between cells either, so no cell stands out from its neighbours.
        c.Params.CellLevelSpread = 0.0;
        c.Params.Grain = k % 2 == 0 ? 0.0 : 14.0;
        c.Params.Guttae = k % 3;
        c.Roi = large;
        c.Spacing = 20.0;
        c.Name = "no cells " + std::to_string(k);
        cases.push_back(c);
    }
    // Light falling to a tenth across the ROI, and a dark side.
    for (const double a : {17.0, 25.0, 36.0}) {
        for (const TMosaic m : {TMosaic::Flat, TMosaic::Domed}) {
            TCase c;
            c.Intent = TIntent::Uneven;
            c.Params = RealLike(a, m, ++seed);
            // Overrides the gradient of 0.2 to 0.6 that RealLike drew.
            c.Params.Gradient = 0.9;
            c.Params.LitFraction = 0.6;
            c.Params.DarkFactor = 0.1;
            c.Roi = large;
            c.Spacing = a;
            c.Name =
                std::string("uneven ") + MosaicName(m) + " " + std::to_string(static_cast<int>(a));
            cases.push_back(c);
        }
    }
    return cases;
}

// Strict on every side: a centre exactly on an edge of the ROI is outside. Score applies this to
// detected and true centres alike.
bool Inside(const TRect& roi, double row, double col) {
    return roi.Top < row && row < roi.Bottom && roi.Left < col && col < roi.Right;
}

// Truth counts only visible true centres, whereas Detected counts every detection in the ROI,
// including those matched to hidden cells. CountError is signed and relative: 1050 detected
// against 1000 true gives +0.05. It is 0 when there is no truth, as on the frames without cells.
struct TScore {
    int Truth = 0;    // visible true centres inside the ROI
    int Detected = 0; // detected centres inside the ROI
    double F1 = 0.0;
    double CountError() const {
        return Truth > 0 ? (Detected - Truth) / static_cast<double>(Truth) : 0.0;
    }
};

// Detected centres matched one to one to true centres within a third of the spacing, the
// closest pairs first. A detection on a hidden cell counts for nothing either way.
TScore Score(const TCenterList& centers, const synthetic::TEndotheliumFrame& frame,
             const TRect& roi) {
    TScore s;
    struct TPair {
        double Distance;
        int Detected;
        int True;
    };
    // A spacing of 25 px gives a match radius of 8.33 px.
    const double radius = frame.SpacingPx / 3.0;
    std::vector<TPair> pairs;
    const int n = CenterCount(centers);
    // Detected centres are indexed 1 to n, as this loop and partnerOf, sized n + 1, rely on. Pairs
    // are formed for all centres regardless of the ROI, so a detection just inside can claim a
    // true centre just outside.
    for (int i = 1; i <= n; ++i) {
        const TCenter& c = centers[static_cast<std::size_t>(i)];
        for (std::size_t t = 0; t < frame.Centres.size(); ++t) {
            const double d = std::hypot(c.Row - frame.Centres[t].Row, c.Col - frame.Centres[t].Col);
            if (d <= radius) {
                pairs.push_back({d, i, static_cast<int>(t)});
            }
        }
    }
    // Greedy matching from the closest pair, with each detected and each true centre used at most
    // once. Suppose A lies 2 px from T1 and 3 px from T2, and B lies 2.5 px from T1. A takes T1,
    // B's pair with T1 is refused, and A's pair with T2 is refused, so B and T2 stay unmatched.
    // The sort is not stable, so the order of equal distances is unspecified.
    std::sort(pairs.begin(), pairs.end(),
              [](const TPair& a, const TPair& b) { return a.Distance < b.Distance; });
    std::vector<int> partnerOf(static_cast<std::size_t>(n + 1), -1);
    std::vector<char> taken(frame.Centres.size(), 0);
    for (const TPair& p : pairs) {
        if (partnerOf[static_cast<std::size_t>(p.Detected)] < 0 &&
            taken[static_cast<std::size_t>(p.True)] == 0) {
            partnerOf[static_cast<std::size_t>(p.Detected)] = p.True;
            taken[static_cast<std::size_t>(p.True)] = 1;
        }
    }
    int truePositives = 0;
    int detectedCounted = 0;
    // Only detections inside the ROI count. One matched to a hidden true centre stays in Detected
    // but is left out of the precision figures.
    for (int i = 1; i <= n; ++i) {
        const TCenter& c = centers[static_cast<std::size_t>(i)];
        if (!Inside(roi, c.Row, c.Col)) {
            continue;
        }
        ++s.Detected;
        const int t = partnerOf[static_cast<std::size_t>(i)];
        if (t >= 0 && !frame.Centres[static_cast<std::size_t>(t)].Visible) {
            continue;
        }
        ++detectedCounted;
        truePositives += t >= 0 ? 1 : 0;
    }
    // Recall counts visible true centres in the ROI that were taken, even when their partner
    // detection lies outside the ROI.
    int found = 0;
    for (std::size_t t = 0; t < frame.Centres.size(); ++t) {
        const auto& c = frame.Centres[t];
        if (c.Visible && Inside(roi, c.Row, c.Col)) {
            ++s.Truth;
            found += taken[t] != 0 ? 1 : 0;
        }
    }
    const double precision =
        detectedCounted > 0 ? truePositives / static_cast<double>(detectedCounted) : 0.0;
    const double recall = s.Truth > 0 ? found / static_cast<double>(s.Truth) : 0.0;
    // Harmonic mean: precision 0.9 and recall 0.8 give 2 * 0.72 / 1.7 = 0.847. It is 0 when both
    // are 0.
    s.F1 = precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0.0;
    return s;
}

// Takes v by value, so sorting leaves the caller's vector alone, and interpolates linearly between
// ranks. For {1, 2, 3, 10} at q 0.5, pos is 1.5, giving 2 + (3 - 2) * 0.5 = 2.5. An empty vector
// gives NaN, which the tables print as nan.
double Percentile(std::vector<double> v, double q) {
    if (v.empty()) {
        return std::nan("");
    }
    std::sort(v.begin(), v.end());
    const double pos = q * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(pos));
    const auto hi = static_cast<std::size_t>(std::ceil(pos));
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Index 1 (-3.0) is the preset that is timed into PresetMs and shown in the -3.0 columns.
constexpr double kPresets[] = {-2.5, -3.0, -3.5};

struct TRow {
    TCase Case;
    double TrueSpacing = 0.0;
    TScore Preset[3];
    TScore Adaptive;
    TSpacingEstimate Spacing;
    TFrameQuality Quality;
    TAnalysisVerdict Verdict;
    int AnalysedCells = 0;
    double PresetMs = 0.0;   // detection and tessellation at -3.0
    double AdaptiveMs = 0.0; // spacing, detection and tessellation
    double QualityMs = 0.0;  // the verdict's own measures once the spacing is known
};

template <class F> double Timed(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return Milliseconds(std::chrono::steady_clock::now() - t0);
}

// The frame as a PPM picture with the true centres in green (hidden ones in blue) and the
// adaptive centres in red, for looking at a case.
void WritePicture(const std::string& path, const synthetic::TEndotheliumFrame& frame,
                  const TCenterList& centers) {
    // The grey frame is copied into all three channels, giving grey RGB that the coloured dots
    // then overwrite.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(kFramePixels) * 3);
    for (int i = 0; i < kFramePixels; ++i) {
        for (int k = 0; k < 3; ++k) {
            rgb[static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(k)] =
                frame.Grey[static_cast<std::size_t>(i)];
        }
    }
    // Paints a 3 by 3 square around the rounded position, clipped at the frame's edges.
    const auto dot = [&](double row, double col, unsigned char r, unsigned char g,
                         unsigned char b) {
        const int y0 = static_cast<int>(std::lround(row));
        const int x0 = static_cast<int>(std::lround(col));
        for (int y = y0 - 1; y <= y0 + 1; ++y) {
            for (int x = x0 - 1; x <= x0 + 1; ++x) {
                if (IsInsideFrame(y, x)) {
                    const auto i = static_cast<std::size_t>(FrameIndex(y, x)) * 3;
                    rgb[i] = r;
                    rgb[i + 1] = g;
                    rgb[i + 2] = b;
                }
            }
        }
    };
    // True centres are drawn first and detections after them, so where the two overlap, red covers
    // green or blue.
    for (const auto& t : frame.Centres) {
        dot(t.Row, t.Col, 0, t.Visible ? 255 : 0, t.Visible ? 0 : 255);
    }
    for (int i = 1; i <= CenterCount(centers); ++i) {
        dot(centers[static_cast<std::size_t>(i)].Row, centers[static_cast<std::size_t>(i)].Col, 255,
            0, 0);
    }
    // When the file cannot be opened, no picture is written and the analysis goes on.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return;
    }
    // Binary PPM: header with width, height and maximum 255, then 3 bytes per pixel in row order.
    std::fprintf(f, "P6\n%d %d\n255\n", kFrameWidth, kFrameHeight);
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
}

// Both are set by main while it reads the arguments, before any Analyse call.
std::string g_pictures; // folder for the pictures, when asked for
int g_repeat = 1;       // times each analysis is timed

// The median time of g_repeat runs of f.
template <class F> double MedianTime(F&& f) {
    // With an even g_repeat, Percentile averages the two middle times; with 1 it returns the
    // single time.
    std::vector<double> times;
    for (int i = 0; i < g_repeat; ++i) {
        times.push_back(Timed(f));
    }
    return Percentile(times, 0.5);
}

// Generates the frame once, then times and scores each preset and the adaptive analysis.
// Tessellation is timed only when detection finds more than kTooFewCellCount centres. Each repeat
// replaces the finder, and the score uses the finder left by the last run. main keeps g_repeat at
// least 1, so that finder always exists.
TRow Analyse(const TCase& c) {
    const synthetic::TEndotheliumFrame frame = synthetic::GenerateEndothelium(c.Params);
    const TGreyImage image(frame.Grey.data(), kFramePixels);
    TRow row;
    row.Case = c;
    row.TrueSpacing = frame.SpacingPx;
    for (int k = 0; k < 3; ++k) {
        std::unique_ptr<TCMFinder> finder;
        const double ms = MedianTime([&] {
            finder = std::make_unique<TCMFinder>(image);
            if (finder->FindCenters(5, kPresets[k], c.Roi) > kTooFewCellCount) {
                TDistMatrix matrix(finder->Centers());
                matrix.Recompute();
            }
        });
        row.Preset[k] = Score(finder->Centers(), frame, c.Roi);
        if (k == 1) {
            row.PresetMs = ms;
        }
    }
    std::unique_ptr<TAdaptiveFinder> finder;
    std::unique_ptr<TDistMatrix> matrix;
    row.AdaptiveMs = MedianTime([&] {
        // The old matrix is dropped first, so one from an earlier repeat cannot outlive a run that
        // finds too few cells.
        matrix.reset();
        finder = std::make_unique<TAdaptiveFinder>(image);
        if (finder->FindCenters(c.Roi) > kTooFewCellCount) {
            matrix = std::make_unique<TDistMatrix>(
                finder->Centers(), AdaptiveMaxCellArea(finder->Spacing().SpacingPx));
            matrix->Recompute();
        }
    });
    row.Adaptive = Score(finder->Centers(), frame, c.Roi);
    if (!g_pictures.empty()) {
        std::string name = c.Name;
        std::replace(name.begin(), name.end(), ' ', '_');
        WritePicture(g_pictures + "/" + name + ".ppm", frame, finder->Centers());
    }
    // The spacing, quality and verdict use the finder and matrix of the last repeat. The matrix is
    // null when too few cells were found; AnalysedCells is then 0.
    row.Spacing = finder->Spacing();
    row.QualityMs =
        Timed([&] { row.Quality = MeasureFrameQuality(image, c.Roi, *finder, matrix.get()); });
    row.AnalysedCells = matrix ? CellsInsideROI(matrix->CellStats(), matrix->Count(), c.Roi) : 0;
    row.Verdict = JudgeAnalysis(row.Quality, row.AnalysedCells);
    return row;
}

const char* IntentName(TIntent i) {
    switch (i) {
    case TIntent::Readable:
        return "readable";
    case TIntent::HeavyBlur:
        return "heavy blur";
    case TIntent::NoCells:
        return "no cells";
    case TIntent::Uneven:
        return "uneven light";
    }
    return "";
}

struct TBin {
    const char* Name;
    double Lo, Hi;
};
// Half-integer edges, Lo included and Hi excluded, put 13 and 15 in the first bin, 17 to 22 in the
// second, 25 to 32 in the third and 36 to 45 in the fourth. The "all" bin takes every readable
// frame.
constexpr TBin kBins[] = {{"13-16", 13, 16.5},
                          {"17-22", 16.5, 22.5},
                          {"25-32", 22.5, 32.5},
                          {"36-45", 32.5, 46},
                          {"all", 0, 100}};

// Only readable frames fall in any bin, so the frames made unreadable never reach the preset or
// adaptive tables.
bool InBin(const TRow& r, const TBin& b) {
    return r.Case.Intent == TIntent::Readable && r.Case.Spacing >= b.Lo && r.Case.Spacing < b.Hi;
}

void PrintPresetTable(const std::vector<TRow>& rows) {
    std::printf("\nPresets on the readable frames: centres in the ROI against the visible true "
                "centres\n");
    std::printf("%-7s %6s | %9s %9s %9s | %9s %9s | %9s %8s\n", "spacing", "frames", "-2.5", "-3.0",
                "-3.5", "best of 3", "within", "none at", "F1 at");
    std::printf("%-7s %6s | %9s %9s %9s | %9s %9s | %9s %8s\n", "px", "", "med err", "med err",
                "med err", "med|err|", "5 %", "-3.0 (*)", "-3.0");
    for (const TBin& b : kBins) {
        std::vector<double> err[3], best, f1;
        int within = 0;
        int none = 0;
        for (const TRow& r : rows) {
            if (!InBin(r, b)) {
                continue;
            }
            // The smallest absolute count error among the three presets, as if the best preset had
            // been chosen per frame. within counts frames where that best error is at most 5 %.
            double smallest = 1e300;
            for (int k = 0; k < 3; ++k) {
                err[k].push_back(100 * r.Preset[k].CountError());
                smallest = std::min(smallest, std::abs(100 * r.Preset[k].CountError()));
            }
            best.push_back(smallest);
            within += smallest <= 5.0 ? 1 : 0;
            // Counts frames where the -3.0 preset left no detection inside the ROI.
            none += r.Preset[1].Detected == 0 ? 1 : 0;
            f1.push_back(r.Preset[1].F1);
        }
        // The max with 1 avoids dividing by zero in an empty bin, whose percentiles print as nan.
        std::printf("%-7s %6zu | %+8.0f%% %+8.0f%% %+8.0f%% | %8.0f%% %8.0f%% | %9d %8.2f\n",
                    b.Name, best.size(), Percentile(err[0], 0.5), Percentile(err[1], 0.5),
                    Percentile(err[2], 0.5), Percentile(best, 0.5),
                    100.0 * within / static_cast<double>(std::max<std::size_t>(best.size(), 1)),
                    none, Percentile(f1, 0.5));
    }
    std::printf("(*) frames on which the preset returns no centre: more than 1300 blobs in the "
                "frame\n");
}

void PrintAdaptiveTable(const std::vector<TRow>& rows) {
    std::printf("\nAdaptive detection on the readable frames the verdict calls analysable\n");
    std::printf("%-7s %6s %10s | %9s %9s %8s | %9s\n", "spacing", "frames", "analysable",
                "med|err|", "p90|err|", "med F1", "spacing");
    std::printf("%-7s %6s %10s | %9s %9s %8s | %9s\n", "px", "", "", "count", "count", "",
                "med|err|");
    for (const TBin& b : kBins) {
        std::vector<double> err, f1, spacing;
        int frames = 0;
        for (const TRow& r : rows) {
            if (!InBin(r, b)) {
                continue;
            }
            // frames counts every readable frame in the bin, but the error, F1 and spacing columns
            // use only those the verdict calls analysable.
            ++frames;
            if (!r.Verdict.Analysable) {
                continue;
            }
            err.push_back(std::abs(100 * r.Adaptive.CountError()));
            f1.push_back(r.Adaptive.F1);
            // Error of the spacing estimate against the generator's spacing: an estimate of 24
            // against 25 gives 4 %.
            spacing.push_back(std::abs(100 * (r.Spacing.SpacingPx / r.TrueSpacing - 1)));
        }
        std::printf("%-7s %6d %10zu | %8.1f%% %8.1f%% %8.3f | %8.1f%%\n", b.Name, frames,
                    err.size(), Percentile(err, 0.5), Percentile(err, 0.9), Percentile(f1, 0.5),
                    Percentile(spacing, 0.5));
    }
}

void PrintVerdictTable(const std::vector<TRow>& rows) {
    std::printf("\nVerdict (adaptive analysis)\n");
    std::printf("%-13s %6s %10s  %s\n", "frames", "count", "analysable", "reasons given");
    for (const TIntent intent :
         {TIntent::Readable, TIntent::HeavyBlur, TIntent::NoCells, TIntent::Uneven}) {
        int count = 0;
        int analysable = 0;
        int few = 0;
        // The map orders the reasons by code, and they are counted only for frames judged not
        // analysable. few separately counts analysable frames flagged with few cells.
        std::map<std::string, int> reasons;
        for (const TRow& r : rows) {
            if (r.Case.Intent != intent) {
                continue;
            }
            ++count;
            analysable += r.Verdict.Analysable ? 1 : 0;
            few += r.Verdict.Analysable && r.Verdict.FewCells ? 1 : 0;
            if (!r.Verdict.Analysable) {
                ++reasons[std::string(VerdictCode(r.Verdict.Reason))];
            }
        }
        std::string text;
        for (const auto& [code, n] : reasons) {
            text += (text.empty() ? "" : ", ") + code + " " + std::to_string(n);
        }
        // The temporary string behind c_str lives until the end of the full expression, so its
        // pointer stays valid for the duration of printf.
        std::printf("%-13s %6d %10d  %s%s\n", IntentName(intent), count, analysable, text.c_str(),
                    few > 0 ? (" (" + std::to_string(few) + " analysable with few cells)").c_str()
                            : "");
    }
}

} // namespace

int main(int argc, char** argv) {
    bool perFrame = false;
    std::uint64_t firstSeed = 100;
    std::string only;
    // An unknown argument, or an option without its value, prints the usage and exits with 2.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0) {
            perFrame = true;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            // A value that strtoull cannot read gives seed 0, so the cases start at seed 1.
            firstSeed = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--pictures") == 0 && i + 1 < argc) {
            g_pictures = argv[++i];
        } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            g_repeat = std::max(1, std::atoi(argv[++i]));
        } else if (std::strncmp(argv[i], "--benchmark_", 12) == 0) {
            // scripts/bench.sh passes the Google Benchmark flags to every benchmark; the table
            // is made once.
        } else {
            std::fprintf(stderr, "usage: bench_detection_table [--frames] [--only NAME-PREFIX] "
                                 "[--seed N] [--pictures DIR] [--repeat N]\n");
            return 2;
        }
    }
    std::vector<TRow> rows;
    for (const TCase& c : Grid(firstSeed)) {
        // rfind from position 0 succeeds only when the name starts with the prefix.
        if (!only.empty() && c.Name.rfind(only, 0) != 0) {
            continue;
        }
        rows.push_back(Analyse(c));
        const TRow& r = rows.back();
        if (perFrame) {
            std::printf("%-22s spacing %5.1f est %5.1f prom %6.2f uneven %.2f agree "
                        "%.2f detail %.4f | "
                        "truth %4d adaptive %4d (%+6.1f%%) F1 %.3f cells %4d %s | preset %4d "
                        "(%+7.1f%%) | %.1f ms vs %.1f ms\n",
                        r.Case.Name.c_str(), r.TrueSpacing, r.Spacing.SpacingPx,
                        r.Spacing.Prominence, r.Quality.Unevenness, r.Quality.BorderAgreement,
                        r.Quality.Detail, r.Adaptive.Truth, r.Adaptive.Detected,
                        100 * r.Adaptive.CountError(), r.Adaptive.F1, r.AnalysedCells,
                        std::string(VerdictCode(r.Verdict.Reason)).c_str(), r.Preset[1].Detected,
                        100 * r.Preset[1].CountError(), r.AdaptiveMs, r.PresetMs);
        }
    }
    int readable = 0;
    // Counted after the --only filter, so the totals describe the frames actually analysed.
    for (const TRow& r : rows) {
        readable += r.Case.Intent == TIntent::Readable ? 1 : 0;
    }
    std::printf("%d synthetic frames: %d readable (flat grainy, domed and unequal mosaics, "
                "spacings 13 to 45 px), %d made unreadable\n",
                static_cast<int>(rows.size()), readable, static_cast<int>(rows.size()) - readable);
    PrintPresetTable(rows);
    PrintAdaptiveTable(rows);
    PrintVerdictTable(rows);
    std::vector<double> adaptiveMs, presetMs, qualityMs, ratio;
    for (const TRow& r : rows) {
        adaptiveMs.push_back(r.AdaptiveMs);
        presetMs.push_back(r.PresetMs);
        qualityMs.push_back(r.QualityMs);
        // The ratio is formed per frame before the median, so it is not the quotient of the two
        // medians.
        ratio.push_back(r.AdaptiveMs / r.PresetMs);
    }
    std::printf("\nTime of one analysis (detection and tessellation), median over the frames: "
                "preset -3.0 %.1f ms, adaptive %.1f ms (median ratio %.2f); the verdict's "
                "measures %.2f ms more\n",
                Percentile(presetMs, 0.5), Percentile(adaptiveMs, 0.5), Percentile(ratio, 0.5),
                Percentile(qualityMs, 0.5));
    return 0;
}
