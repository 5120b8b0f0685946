// The synthetic endothelium: reproducible, at the asked density, and with centres that the
// detection finds.
#include "AnalysisFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace endomira {
namespace {

using synthetic::TBodyKind;
using synthetic::TEndotheliumParams;

// Two runs on the same parameters must give identical grey bytes and as many true centres, and a
// change of seed alone must change the grey bytes.
TEST(Synthetic, SameSeedSameFrameOtherSeedOtherFrame) {
    TEndotheliumParams p;
    p.Seed = 42;
    p.Kind = TBodyKind::FlatGrainy;
    const auto a = synthetic::GenerateEndothelium(p);
    const auto b = synthetic::GenerateEndothelium(p);
    EXPECT_EQ(a.Grey, b.Grey);
    ASSERT_EQ(a.Centres.size(), b.Centres.size());
    p.Seed = 43;
    EXPECT_NE(synthetic::GenerateEndothelium(p).Grey, a.Grey);
}

TEST(Synthetic, CentreCountFollowsTheDensity) {
    // The frame covers 640 x 480 pixels of 0.0014 mm: 0.602 mm^2.
    for (const double density : {1000.0, 2500.0, 3500.0}) {
        TEndotheliumParams p;
        p.CellsPerMm2 = density;
        // At 2500 cells per mm^2 the expected count is 2500 x 0.602112, about 1505, and the 6 %
        // margin of about 90 accepts 1415 to 1595 centres.
        const double expected = density * 640 * 480 * 0.0014 * 0.0014;
        const auto frame = synthetic::GenerateEndothelium(p);
        EXPECT_NEAR(static_cast<double>(frame.Centres.size()), expected, 0.06 * expected)
            << density;
    }
}

TEST(Synthetic, DetectionFindsTheTrueCentresOfBothKinds) {
    for (const TBodyKind kind : {TBodyKind::Domed, TBodyKind::FlatGrainy}) {
        TEndotheliumParams p;
        p.Seed = 7;
        p.CellsPerMm2 = 2000.0;
        p.Kind = kind;
        const auto frame = synthetic::GenerateEndothelium(p);
        // The generated grey bytes are read as one whole frame, and detection runs on a 300 x 300
        // ROI inside it.
        TCMFinder finder(TGreyImage(frame.Grey.data(), kFramePixels));
        const int count = finder.FindCenters(5, -3.0, {170, 90, 470, 390});
        // At 2000 cells per mm^2 the ROI's 0.1764 mm^2 holds about 350 true cells, so a count of
        // 30 or fewer means detection failed, and a near-empty result cannot pass the share check
        // below.
        ASSERT_GT(count, 30);
        // Most detected centres lie within 3 pixels of a true centre.
        int near = 0;
        // The finder's centre list is read from index 1 up to the returned count.
        for (int i = 1; i <= count; ++i) {
            const TCenter& c = finder.Centers()[static_cast<std::size_t>(i)];
            for (const auto& t : frame.Centres) {
                // The break counts a detected centre once, at the first true centre within 3
                // pixels, so near never exceeds count.
                if (std::hypot(c.Row - t.Row, c.Col - t.Col) <= 3.0) {
                    ++near;
                    break;
                }
            }
        }
        // With 350 detections, more than 315 must lie near a true centre.
        EXPECT_GT(near, 0.9 * count) << static_cast<int>(kind);
    }
}

// FNV-1a over the grey bytes and the true centres' coordinates.
std::uint64_t Fingerprint(const synthetic::TEndotheliumFrame& frame) {
    std::uint64_t h = 1469598103934665603ULL;
    const auto mix = [&h](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            h = (h ^ bytes[i]) * 1099511628211ULL;
        }
    };
    // The grey bytes come first, then each true centre's row and column taken as two doubles, so a
    // shift of a centre or a change in their order changes the hash.
    mix(frame.Grey.data(), frame.Grey.size());
    for (const auto& c : frame.Centres) {
        const double rc[2] = {c.Row, c.Col};
        mix(rc, sizeof rc);
    }
    return h;
}

// Tests, benchmarks and the simulated camera rely on these frames: parameters added to the
// generator must leave them as they were, byte for byte.
TEST(Synthetic, FramesWithoutTheNewDegradationsAreUnchanged) {
    struct TCase {
        TEndotheliumParams Params;
        std::uint64_t Fingerprint;
        std::size_t Centres;
    };
    // Each case keeps the generator's default parameters except the fields set below.
    std::vector<TCase> cases(4);
    cases[0].Params.Seed = 11;
    cases[1].Params.Seed = 12;
    cases[1].Params.Kind = TBodyKind::FlatGrainy;
    cases[2].Params.Seed = 13;
    cases[2].Params.Kind = TBodyKind::FlatGrainy;
    cases[2].Params.LitFraction = 0.6;
    cases[2].Params.CellsPerMm2 = 3000.0;
    cases[3].Params.Seed = 14;
    cases[3].Params.BlurPasses = 3;
    cases[3].Params.Noise = 0.0;
    cases[3].Params.CellsPerMm2 = 1200.0;
    // The recorded hash and centre count pin each frame; a generator change that moves one byte or
    // one centre fails here, with the seed naming the case.
    cases[0].Fingerprint = 0x9dd6b85b29d3cb45ULL;
    cases[1].Fingerprint = 0xf440624231438094ULL;
    cases[2].Fingerprint = 0x65ac0191e22de2d9ULL;
    cases[3].Fingerprint = 0xc16c26da51708d94ULL;
    cases[0].Centres = 1501;
    cases[1].Centres = 1496;
    cases[2].Centres = 1778;
    cases[3].Centres = 722;
    for (const TCase& c : cases) {
        const auto frame = synthetic::GenerateEndothelium(c.Params);
        EXPECT_EQ(frame.Centres.size(), c.Centres) << c.Params.Seed;
        EXPECT_EQ(Fingerprint(frame), c.Fingerprint) << c.Params.Seed;
    }
}

} // namespace
} // namespace endomira
