// The density the examination reports for a frame (detection with a sensitivity preset,
// tessellation, morphometry, as the frame analysis runs them) against the true density of the
// generator's mosaic under the same ROI, on domed and on flat grainy frames.
//
//   bench_density_table            the table on standard output
//   --seeds N                      frames per row (5 by default)
// scripts/bench.sh density_table runs it too.
//
// Flat grainy bodies break into several blobs; the lit band of each flat frame is the widest of a
// few that keeps every preset under the detection's blob limit, and the ROI lies inside it. The
// true density counts the generator's centres strictly inside the ROI (as the morphometry counts
// the centres it found) over the ROI's area.
#include "FrameAnalysis.h"
#include "Morphometry.h"
#include "SyntheticEndothelium.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using namespace endomira;
using synthetic::TBodyKind;

constexpr double kMmPerPixel = 0.0014;
constexpr double kPresets[] = {-2.5, -3.0, -3.5};
constexpr const char* kPresetNames[] = {"alta", "normal", "baixa"};
constexpr double kLitFractions[] = {1.0, 0.85, 0.7, 0.6, 0.5, 0.42, 0.35};

// The lit band's columns, inside its soft edge, and the rows away from the frame's border.
TRect RoiFor(double litFraction) {
    const int half = static_cast<int>(litFraction * kFrameWidth / 2.0);
    const int left = std::max(20, kFrameWidth / 2 - half + 10);
    const int right = std::min(kFrameWidth - 20, kFrameWidth / 2 + half - 10);
    return TRect{left, 40, right, 440};
}

double TrueDensity(const synthetic::TEndotheliumFrame& frame, const TRect& roi) {
    int inside = 0;
    for (const synthetic::TTrueCentre& c : frame.Centres) {
        inside += roi.Left < c.Col && c.Col < roi.Right && roi.Top < c.Row && c.Row < roi.Bottom;
    }
    const double mm2 = (roi.Right - roi.Left) * kMmPerPixel * (roi.Bottom - roi.Top) * kMmPerPixel;
    return inside / mm2;
}

// The frame's density as the examination computes it; none when the analysis stops short.
std::optional<double> MeasuredDensity(const std::vector<std::uint8_t>& grey, const TRect& roi,
                                      double sensitivity) {
    const TFrameAnalysis analysis =
        AnalyseFrame(TGreyImage(grey.data(), kFramePixels), roi, sensitivity);
    if (analysis.Result != TFrameAnalysisResult::Analysed) {
        return std::nullopt;
    }
    const TMorphometryOutcome outcome = ComputeFrameMorphometry(
        analysis.Cells->CellStats(), analysis.Cells->Count(), roi, kMmPerPixel);
    if (outcome.Failed) {
        return std::nullopt;
    }
    return outcome.Figures.Density;
}

struct TFrame {
    double Lit = 1.0;
    TRect Roi;
    double Truth = 0.0;
    double Measured[3] = {0, 0, 0};
};

// The widest lit band at which every preset analyses the frame.
std::optional<TFrame> Make(TBodyKind kind, double density, std::uint64_t seed) {
    for (const double lit : kLitFractions) {
        synthetic::TEndotheliumParams p;
        p.Seed = seed;
        p.CellsPerMm2 = density;
        p.MmPerPixel = kMmPerPixel;
        p.Kind = kind;
        p.LitFraction = lit;
        const synthetic::TEndotheliumFrame frame = synthetic::GenerateEndothelium(p);
        TFrame f;
        f.Lit = lit;
        f.Roi = RoiFor(lit);
        f.Truth = TrueDensity(frame, f.Roi);
        bool all = true;
        for (int k = 0; k < 3; ++k) {
            const std::optional<double> measured = MeasuredDensity(frame.Grey, f.Roi, kPresets[k]);
            all = all && measured.has_value();
            f.Measured[k] = measured.value_or(0.0);
        }
        if (all) {
            return f;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    int seeds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc) {
            seeds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strncmp(argv[i], "--benchmark_", 12) == 0) {
            // scripts/bench.sh passes the Google Benchmark flags to every benchmark; the table
            // is made once.
        } else {
            std::fprintf(stderr, "usage: bench_density_table [--seeds N]\n");
            return 2;
        }
    }
    std::printf("density error of the presets against the true mosaic under the ROI, %d frames "
                "per row\n(error = measured / true - 1, in %%: mean, and the largest in size)\n\n",
                seeds);
    std::printf("%-12s %7s %5s %8s", "bodies", "cells", "lit", "true");
    for (const char* name : kPresetNames) {
        std::printf("  %-15s", name);
    }
    std::printf("\n");
    double worst[2][3] = {};
    for (const TBodyKind kind : {TBodyKind::Domed, TBodyKind::FlatGrainy}) {
        const int kindIndex = kind == TBodyKind::Domed ? 0 : 1;
        for (const double density : {1500.0, 2000.0, 2500.0, 3000.0, 3500.0}) {
            std::vector<TFrame> frames;
            int unreadable = 0;
            for (int s = 0; s < seeds; ++s) {
                const std::uint64_t seed = 7000 + static_cast<std::uint64_t>(density) + s;
                if (const std::optional<TFrame> f = Make(kind, density, seed)) {
                    frames.push_back(*f);
                } else {
                    ++unreadable;
                }
            }
            std::printf("%-12s %7.0f", kind == TBodyKind::Domed ? "domed" : "flat grainy", density);
            if (frames.empty()) {
                std::printf("  no frame analysed at any lit band\n");
                continue;
            }
            double lit = 0.0;
            double truth = 0.0;
            for (const TFrame& f : frames) {
                lit += f.Lit / static_cast<double>(frames.size());
                truth += f.Truth / static_cast<double>(frames.size());
            }
            std::printf(" %5.2f %8.0f", lit, truth);
            for (int k = 0; k < 3; ++k) {
                double mean = 0.0;
                double largest = 0.0;
                for (const TFrame& f : frames) {
                    const double error = 100.0 * (f.Measured[k] / f.Truth - 1.0);
                    mean += error / static_cast<double>(frames.size());
                    if (std::abs(error) > std::abs(largest)) {
                        largest = error;
                    }
                }
                worst[kindIndex][k] = std::max(worst[kindIndex][k], std::abs(largest));
                std::printf("  %+6.1f %+7.1f", mean, largest);
            }
            if (unreadable > 0) {
                std::printf("  (%d frames not analysed)", unreadable);
            }
            std::printf("\n");
        }
    }
    std::printf("\nlargest error in size:");
    for (int kind = 0; kind < 2; ++kind) {
        std::printf("  %s", kind == 0 ? "domed" : "flat grainy");
        for (int k = 0; k < 3; ++k) {
            std::printf(" %s %.1f%%", kPresetNames[k], worst[kind][k]);
        }
        std::printf(kind == 0 ? ";" : "\n");
    }
    return 0;
}
