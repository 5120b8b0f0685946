// The adaptive detection and the verdict on synthetic frames like real specular pictures: the
// spacing estimate, the counts the presets get wrong, and the reasons for refusing a frame.
#include "AdaptiveDetection.h"
#include "AnalysisFixtures.h"
#include "AnalysisVerdict.h"
#include "CellSpacing.h"
#include "VoronoiDistMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace endomira {
namespace {

using synthetic::TBodyKind;
using synthetic::TEndotheliumFrame;
using synthetic::TEndotheliumParams;

constexpr TRect kLargeRoi{110, 40, 600, 440};

enum class TMosaic { Flat, Domed, Unequal };

// Real-like frames with guttae and an out-of-focus patch.
TEndotheliumParams RealLike(double spacing, TMosaic mosaic, std::uint64_t seed) {
    // Starts from the real-like parameters of that spacing, then sets the body kind and the size
    // spread, 0.5 only for unequal cells. It adds two guttae and one blurred patch whose sigma is
    // 12% of the spacing: 2.4 px at a spacing of 20.
    TEndotheliumParams p = synthetic::RealLikeParams(spacing, seed);
    p.Kind = mosaic == TMosaic::Domed ? TBodyKind::Domed : TBodyKind::FlatGrainy;
    p.SizeSpread = mosaic == TMosaic::Unequal ? 0.5 : 0.0;
    p.Guttae = 2;
    p.BlurPatches = 1;
    p.BlurPatchSigma = 0.12 * spacing;
    return p;
}

bool Inside(const TRect& roi, double row, double col) {
    // Strict bounds: a point on the ROI's edge is outside.
    return roi.Top < row && row < roi.Bottom && roi.Left < col && col < roi.Right;
}

int VisibleInside(const TEndotheliumFrame& frame, const TRect& roi) {
    int n = 0;
    for (const auto& c : frame.Centres) {
        // Only visible generated centres count, since hidden ones cannot be found.
        n += c.Visible && Inside(roi, c.Row, c.Col) ? 1 : 0;
    }
    return n;
}

int CentresInside(const TCenterList& list, const TRect& roi) {
    int n = 0;
    // The centre list is read from index 1 up to CenterCount inclusive.
    for (int i = 1; i <= CenterCount(list); ++i) {
        n += Inside(roi, list[static_cast<std::size_t>(i)].Row,
                    list[static_cast<std::size_t>(i)].Col);
    }
    return n;
}

struct TAnalysis {
    std::unique_ptr<TAdaptiveFinder> Finder;
    std::unique_ptr<TDistMatrix> Matrix;
    TAnalysisVerdict Verdict;
    int Cells = 0;
};

// The adaptive analysis of a frame as the tool runs it, with its verdict.
TAnalysis Analyse(const std::vector<std::uint8_t>& grey, const TRect& roi) {
    TAnalysis a;
    const TGreyImage image(grey.data(), kFramePixels);
    a.Finder = std::make_unique<TAdaptiveFinder>(image);
    // The tessellation is built only when more than kTooFewCellCount centres are found. Otherwise
    // Matrix stays null, Cells stays 0, and the quality is measured without a matrix.
    if (a.Finder->FindCenters(roi) > kTooFewCellCount) {
        a.Matrix = std::make_unique<TDistMatrix>(
            a.Finder->Centers(), AdaptiveMaxCellArea(a.Finder->Spacing().SpacingPx));
        a.Matrix->Recompute();
        a.Cells = CellsInsideROI(a.Matrix->CellStats(), a.Matrix->Count(), roi);
    }
    a.Verdict = JudgeAnalysis(MeasureFrameQuality(image, roi, *a.Finder, a.Matrix.get()), a.Cells);
    return a;
}

TEST(CellSpacing, EstimateWithinTenPerCentOnMosaicsOfKnownSpacing) {
    struct TCase {
        TMosaic Mosaic;
        double Spacing;
    };
    const TCase cases[] = {{TMosaic::Flat, 14.0},   {TMosaic::Flat, 24.0},
                           {TMosaic::Flat, 42.0},   {TMosaic::Domed, 16.0},
                           {TMosaic::Domed, 34.0},  {TMosaic::Unequal, 20.0},
                           {TMosaic::Unequal, 38.0}};
    // Incremented before each use, so the cases use seeds 32 to 38.
    std::uint64_t seed = 31;
    for (const TCase& c : cases) {
        const TEndotheliumFrame frame =
            synthetic::GenerateEndothelium(RealLike(c.Spacing, c.Mosaic, ++seed));
        const TGreyImage image(frame.Grey.data(), kFramePixels);
        const std::string name =
            std::to_string(static_cast<int>(c.Mosaic)) + " " + std::to_string(c.Spacing);
        // Only regular mosaics are held to the direct estimate.
        if (c.Mosaic != TMosaic::Unequal) {
            // The ring of a regular mosaic alone gives the spacing.
            const TSpacingEstimate e = EstimateCellSpacing(image, kLargeRoi);
            ASSERT_TRUE(e.Found) << name;
            EXPECT_NEAR(e.SpacingPx, frame.SpacingPx, 0.1 * frame.SpacingPx) << name;
        }
        // Unequal cells ring faintly; the detection brings the spacing in line with their number.
        TAdaptiveFinder finder(image);
        finder.FindCenters(kLargeRoi);
        EXPECT_NEAR(finder.Spacing().SpacingPx, frame.SpacingPx, 0.1 * frame.SpacingPx) << name;
    }
}

// Large flat grainy cells: each breaks into several preset blobs, and the presets' tessellation
// would drop every cell above 800 pixels. The adaptive analysis counts them.
TEST(AdaptiveDetection, CountsTheLargeGrainyCellsThePresetsBreakUp) {
    const TEndotheliumFrame frame =
        synthetic::GenerateEndothelium(RealLike(36.0, TMosaic::Flat, 7));
    const TGreyImage image(frame.Grey.data(), kFramePixels);
    const int truth = VisibleInside(frame, kLargeRoi);
    ASSERT_GT(truth, 120);

    TCMFinder preset(image);
    preset.FindCenters(5, -3.0, kLargeRoi);
    // The preset detector finds more than one and a half times the true number.
    EXPECT_GT(CentresInside(preset.Centers(), kLargeRoi), 1.5 * truth);

    const TAnalysis a = Analyse(frame.Grey, kLargeRoi);
    const int found = CentresInside(a.Finder->Centers(), kLargeRoi);
    EXPECT_NEAR(found, truth, 0.05 * truth);
    // Nearly every centre lies on a true one.
    int near = 0;
    for (int i = 1; i <= a.Finder->Count(); ++i) {
        const TCenter& c = a.Finder->Centers()[static_cast<std::size_t>(i)];
        for (const auto& t : frame.Centres) {
            // A third of the spacing: 12 pixels for this 36-pixel mosaic.
            if (std::hypot(c.Row - t.Row, c.Col - t.Col) <= frame.SpacingPx / 3.0) {
                ++near;
                break;
            }
        }
    }
    EXPECT_GT(near, 0.95 * a.Finder->Count());
    ASSERT_NE(a.Matrix, nullptr);
    EXPECT_NEAR(a.Cells, truth, 0.1 * truth);
    // Built without the adaptive area limit, the tessellation keeps fewer than half of the true
    // cells.
    TDistMatrix presetLimit(a.Finder->Centers());
    presetLimit.Recompute();
    EXPECT_LT(CellsInsideROI(presetLimit.CellStats(), presetLimit.Count(), kLargeRoi), truth / 2);
    EXPECT_TRUE(a.Verdict.Analysable);
    EXPECT_FALSE(a.Verdict.FewCells);
}

TEST(AnalysisVerdict, ReasonsForEachKindOfFrame) {
    struct TCase {
        const char* Name;
        std::vector<std::uint8_t> Grey;
        TRect Roi;
        TVerdictReason Reason;
        bool FewCells;
    };
    std::vector<TCase> cases;
    cases.push_back({"readable",
                     synthetic::GenerateEndothelium(RealLike(20.0, TMosaic::Flat, 3)).Grey,
                     kLargeRoi, TVerdictReason::None, false});
    cases.push_back({"readable, large cells in a small ROI",
                     synthetic::GenerateEndothelium(RealLike(40.0, TMosaic::Domed, 4)).Grey,
                     {200, 100, 500, 400},
                     TVerdictReason::None,
                     true});
    // One readable frame serves both ROI cases below, so only the ROI decides their verdict.
    const std::vector<std::uint8_t> readable =
        synthetic::GenerateEndothelium(RealLike(30.0, TMosaic::Flat, 5)).Grey;
    // A strip two pixels high is judged on the picture around it, and holds no cell.
    cases.push_back(
        {"a thin strip", readable, {0, 200, 639, 201}, TVerdictReason::TooFewCells, true});
    cases.push_back(
        {"too small an ROI", readable, {300, 200, 427, 327}, TVerdictReason::TooFewCells, true});
    TEndotheliumParams blurred = RealLike(25.0, TMosaic::Flat, 6);
    // A blur sigma of 10 pixels, 0.4 times the spacing of 25.
    blurred.BlurSigma = 0.4 * 25.0;
    cases.push_back({"blurred", synthetic::GenerateEndothelium(blurred).Grey, kLargeRoi,
                     TVerdictReason::TooBlurred, true});
    // Grain, guttae, light and blocking, but one level for bodies and borders: no mosaic.
    TEndotheliumParams empty = RealLike(20.0, TMosaic::Flat, 7);
    // Borders at body level and no spread between cells leave no mosaic to find.
    empty.BorderLevel = empty.BodyLevel;
    empty.CellLevelSpread = 0.0;
    cases.push_back({"no cells", synthetic::GenerateEndothelium(empty).Grey, kLargeRoi,
                     TVerdictReason::SpacingNotFound, true});
    cases.push_back({"one grey level", testing::Constant(128), kLargeRoi,
                     TVerdictReason::SpacingNotFound, true});
    TEndotheliumParams uneven = RealLike(22.0, TMosaic::Domed, 8);
    // A strong gradient with a dark share of the frame, on domed cells.
    uneven.Gradient = 0.9;
    uneven.LitFraction = 0.6;
    uneven.DarkFactor = 0.1;
    cases.push_back({"uneven light", synthetic::GenerateEndothelium(uneven).Grey, kLargeRoi,
                     TVerdictReason::UnevenIllumination, false});
    for (const TCase& c : cases) {
        const TAnalysis a = Analyse(c.Grey, c.Roi);
        EXPECT_EQ(VerdictCode(a.Verdict.Reason), VerdictCode(c.Reason)) << c.Name;
        EXPECT_EQ(a.Verdict.Analysable, c.Reason == TVerdictReason::None) << c.Name;
        // Few cells is checked only for the verdicts where the case states it.
        if (c.Reason == TVerdictReason::None || c.Reason == TVerdictReason::TooFewCells) {
            EXPECT_EQ(a.Verdict.FewCells, c.FewCells) << c.Name;
        }
    }
}

TEST(BorderMap, ThinDarkLinesStandOutAndWideSpotsDoNot) {
    // A flat grey of 200 with a dark line, a darker edge column and a wide dark spot.
    testing::TGrey grey = testing::Constant(200);
    const auto set = [&](int r, int c, std::uint8_t v) {
        grey[static_cast<std::size_t>(FrameIndex(r, c))] = v;
    };
    for (int r = 0; r < kFrameHeight; ++r) {
        set(r, 100, 120); // a line one pixel wide
        set(r, 0, 150);   // on the frame's edge
    }
    for (int r = 200; r < 260; ++r) {
        for (int c = 300; c < 360; ++c) {
            set(r, c, 60); // a spot wider than the square
        }
    }
    std::vector<std::uint8_t> map(kFramePixels);
    BorderMap(testing::AsImage(grey), 3, std::span<std::uint8_t, kFramePixels>(map));
    const auto at = [&](int r, int c) { return map[static_cast<std::size_t>(FrameIndex(r, c))]; };
    // The map gives how far a thin line falls below its surroundings: 200 − 120 = 80. The column
    // beside it scores 0.
    EXPECT_EQ(at(50, 100), 80);
    EXPECT_EQ(at(50, 101), 0);
    // The edge column still counts: 200 − 150 = 50.
    EXPECT_EQ(at(50, 0), 50);
    // The middle of the 60 by 60 spot and the flat background both give 0.
    EXPECT_EQ(at(230, 330), 0);
    EXPECT_EQ(at(400, 500), 0);
}

} // namespace
} // namespace endomira
