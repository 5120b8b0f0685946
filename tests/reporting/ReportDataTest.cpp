// What the charts and the printed report are drawn from.
#include "ReportData.h"

#include <gtest/gtest.h>

namespace endomira {
namespace {

// SidesSlices gives one slice per class with a nonzero count, in class order. Here the zero
// seven-sided count leaves four slices, so "N lados" lands at index 3. SidesClassColour(3) still
// yields the seven-sided class's colour, because colours follow the class index and not the slice
// position. SliceMark joins the label and the count as "label: count".
TEST(ReportData, SlicesOfTheClassesWithCellsInTheirColours) {
    const std::vector<TSidesSlice> slices = SidesSlices(TSidesCounts{12, 30, 45, 0, 4});
    ASSERT_EQ(slices.size(), 4u) << "no slice for the seven-sided cells";
    EXPECT_EQ(slices[0], (TSidesSlice{QStringLiteral("4 lados"), 12, QColor(192, 19, 15)}));
    EXPECT_EQ(slices[1], (TSidesSlice{QStringLiteral("5 lados"), 30, QColor(255, 114, 0)}));
    EXPECT_EQ(slices[2], (TSidesSlice{QStringLiteral("6 lados"), 45, QColor(111, 215, 152)}));
    EXPECT_EQ(slices[3], (TSidesSlice{QStringLiteral("N lados"), 4, QColor(12, 58, 144)}));
    EXPECT_EQ(SidesClassColour(3), QColor(203, 235, 255));
    EXPECT_EQ(SliceMark(slices[2]), QStringLiteral("6 lados: 45"));
}

// Each expected vector holds one arm per slice, in SidesSlices order, so zero-count classes add no
// entry. With a single slice no neighbour is near, which leaves one short arm; with all zeros
// there are no slices and no arms.
TEST(ReportData, MarksOfNeighbouringSmallSlicesAlternateTheirArms) {
    constexpr double S = kShortArm;
    constexpr double L = kLongArm;
    struct TCase {
        TSidesCounts Counts;
        std::vector<double> Arms;
    };
    for (const TCase& c : {
             // Seven-sided and other cells side by side at the top: the other's mark goes out.
             TCase{{0, 24, 117, 18, 1}, {S, S, S, L}},
             // The 4-sided slice just after the top, the others' just before it.
             TCase{{3, 20, 60, 15, 2}, {L, S, S, S, S}},
             // Two pairs of small slices: each pair alternates.
             TCase{{2, 2, 92, 2, 2}, {L, S, S, S, L}},
             // Slices wide apart keep their short arms.
             TCase{{10, 30, 40, 15, 5}, {S, S, S, S, S}},
             TCase{{0, 0, 7, 0, 0}, {S}},
             TCase{{0, 0, 0, 0, 0}, {}},
         }) {
        EXPECT_EQ(SliceArmLengths(SidesSlices(c.Counts)), c.Arms)
            << c.Counts[0] << ' ' << c.Counts[1] << ' ' << c.Counts[2] << ' ' << c.Counts[3] << ' '
            << c.Counts[4];
    }
}

// The counts are given from the largest area class down, and the bars come out reversed, labelled
// 100 to 700. The last count, 7, becomes {100, 7}, and the first, 1, becomes {700, 1}. A zero
// class still gets its bar, here {500, 0}.
TEST(ReportData, SevenBarsFromTheSmallestAreasUpAlsoWhenEmpty) {
    // The classes run from above 699 µm² down to below 200 µm².
    const auto bars = AreaBars(TAreaClassCounts{1, 2, 0, 4, 5, 6, 7});
    const std::array<TAreaBar, 7> expected{
        {{100, 7}, {200, 6}, {300, 5}, {400, 4}, {500, 0}, {600, 2}, {700, 1}}};
    EXPECT_EQ(bars, expected);
}

// In every case the expected top is Minimum + 3000, raised in steps of 500 while the patient's
// value lies above it. 2500 fits under 3500. 3600 exceeds 3500, so the top becomes 4000. 3494
// exceeds 493 + 3000 by one, so it becomes 3993. A patient value of 0 keeps the base 3493.
TEST(ReportData, TheDensityAxisHoldsTheBandAndThePatient) {
    struct TCase {
        double Minimum;
        double Patient;
        double Maximum;
    };
    for (const TCase c : {TCase{500, 2500, 3500}, TCase{500, 3600, 4000}, TCase{493, 0, 3493},
                          TCase{493, 3494, 3993}}) {
        EXPECT_EQ(DensityAxisMaximum(c.Minimum, 500, c.Patient), c.Maximum)
            << c.Minimum << " " << c.Patient;
    }
}

// The crop is scaled to fit the box with its aspect kept, then centred on the free axis. For
// 300x300, the height limits the scale to 273, and x = 10 + (350 - 273) / 2 = 48.5, expected as
// 48. For 700x100, the width gives 350x50, and y = 20 + (273 - 50) / 2 = 131.5, expected as 131.
// An empty size gives a null rectangle.
TEST(ReportData, CropsScaledIntoTheirBoxesKeepingProportions) {
    const QRect box(10, 20, 350, 273);
    EXPECT_EQ(CropPlacement(QSize(300, 300), box), QRect(48, 20, 273, 273));
    EXPECT_EQ(CropPlacement(QSize(100, 240), box), QRect(128, 20, 114, 273)); // 113.75
    EXPECT_EQ(CropPlacement(QSize(700, 100), box), QRect(10, 131, 350, 50));
    EXPECT_EQ(CropPlacement(QSize(), box), QRect());
}

// Only the bare "0h" gains the "(Central)" wording; other fixations pass unchanged. In the file
// name, runs of spaces collapse, '/' becomes '_', and the dd/MM/yyyy date turns into yyyy-MM-dd.
// When the name and date are both empty, "Exame" replaces the name and the date part is dropped.
TEST(ReportData, FixationAndFileName) {
    EXPECT_EQ(ReportFixationText(QStringLiteral("0h")), QStringLiteral("0 (Central)"));
    EXPECT_EQ(ReportFixationText(QStringLiteral("10h (N)")), QStringLiteral("10h (N)"));
    EXPECT_EQ(ReportFileName(QStringLiteral("Ana  Lúcia / Souza"), QStringLiteral("05/03/2021"),
                             QStringLiteral("OD")),
              QStringLiteral("Ana Lúcia _ Souza - 2021-03-05 - OD.pdf"));
    EXPECT_EQ(ReportFileName(QString(), QString(), QStringLiteral("OS")),
              QStringLiteral("Exame - OS.pdf"));
}

} // namespace
} // namespace endomira
