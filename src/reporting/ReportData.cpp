/*
 * Exam counts and texts become plain values for the charts and the printed report. Sides counts
 * become pie slices with marks and colours, and each slice gets a label arm length from where its
 * middle falls on the pie. Area class counts become bars in ascending order along the area axis.
 * Smaller helpers give the density axis top, the centred crop rectangle for a picture and a file
 * name cleared of characters that file names cannot hold.
 */
#include "ReportData.h"

#include "CellOverlay.h"
#include "DateText.h"
#include "Rounding.h"

#include <algorithm>
#include <cmath>

namespace endomira {

namespace {

// The number of sides that stands for each sides class.
constexpr std::array<int, kSidesClasses> kClassSides{4, 5, 6, 7, 3};
// Indexed like kClassSides, so "N lados" takes the colour SideClassColour gives for 3 sides.
const std::array<QString, kSidesClasses> kClassLabels{
    QStringLiteral("4 lados"), QStringLiteral("5 lados"), QStringLiteral("6 lados"),
    QStringLiteral("7 lados"), QStringLiteral("N lados")};

// The highest line of the reference band.
constexpr double kBandTop = 3439.0;

} // namespace

QColor SidesClassColour(std::size_t sidesClass) {
    // No bounds check: sidesClass must be below kSidesClasses.
    return SideClassColour(kClassSides[sidesClass]);
}

std::vector<TSidesSlice> SidesSlices(const TSidesCounts& counts) {
    std::vector<TSidesSlice> slices;
    for (std::size_t i = 0; i < kSidesClasses; ++i) {
        // Empty classes give no slice, so slice indices stop matching class indices: counts {10,
        // 0, 50, 0, 0} give two slices, 4 and 6 sides.
        if (counts[i] != 0) {
            slices.push_back({kClassLabels[i], counts[i], SidesClassColour(i)});
        }
    }
    return slices;
}

QString SliceMark(const TSidesSlice& slice) {
    return slice.Label + QStringLiteral(": ") + QString::number(slice.Value);
}

std::vector<double> SliceArmLengths(const std::vector<TSidesSlice>& slices) {
    std::vector<double> arms(slices.size(), kShortArm);
    double total = 0.0;
    for (const TSidesSlice& slice : slices) {
        total += slice.Value;
    }
    if (slices.size() < 2 || total <= 0.0) {
        return arms;
    }
    std::vector<double> middles;
    double start = 0.0;
    for (const TSidesSlice& slice : slices) {
        // Values 90 and 10 give spans of 324 and 36 degrees and middles at 162 and 342.
        const double span = 360.0 * slice.Value / total;
        middles.push_back(start + span / 2.0);
        start += span;
    }
    for (std::size_t i = 0; i < slices.size(); ++i) {
        // The first slice's neighbour is the last one, across the top of the pie; it is taken
        // on its short arm (the two marks go to opposite sides of the top when both are long).
        const bool first = i == 0;
        const std::size_t before = first ? slices.size() - 1 : i - 1;
        const double gap =
            first ? middles[0] + 360.0 - middles[before] : middles[i] - middles[before];
        // A slice goes long only when the one before stayed short, so a run of close marks
        // alternates short, long, short, long.
        if (gap < kCloseMarks && (first || arms[before] == kShortArm)) {
            arms[i] = kLongArm;
        }
    }
    return arms;
}

std::array<TAreaBar, kAreaClasses> AreaBars(const TAreaClassCounts& counts) {
    std::array<TAreaBar, kAreaClasses> bars;
    // The classes run from the largest areas down; the bars from the smallest up.
    for (std::size_t i = 0; i < kAreaClasses; ++i) {
        // i = 0 gives X = 100 with the count of the last class.
        bars[i] = TAreaBar{static_cast<int>(i + 1) * 100, counts[kAreaClasses - 1 - i]};
    }
    return bars;
}

double DensityAxisMaximum(double minimum, double step, double patientDensity) {
    const double highest = std::max(kBandTop, patientDensity);
    // For minimum 500 and step 500 with no patient, (3439 - 500) / 500 = 5.878 rounds up to 6,
    // giving 3500; a density of 3600 gives 7 steps and 4000.
    return minimum + std::ceil((highest - minimum) / step) * step;
}

QString ReportFixationText(const QString& fixation) {
    // Only the exact text "0h" is replaced.
    return fixation == QStringLiteral("0h") ? QStringLiteral("0 (Central)") : fixation;
}

QRect CropPlacement(QSize picture, const QRect& box) {
    if (picture.isEmpty() || box.isEmpty()) {
        return {};
    }
    // The smaller ratio keeps both sides inside the box: a 400x300 picture in a 200x200 box gets
    // 0.5, becoming 200x150 placed 25 pixels down.
    const double factor = std::min(static_cast<double>(box.width()) / picture.width(),
                                   static_cast<double>(box.height()) / picture.height());
    const int width = static_cast<int>(RoundHalfEven(picture.width() * factor));
    const int height = static_cast<int>(RoundHalfEven(picture.height() * factor));
    return QRect(box.left() + (box.width() - width) / 2, box.top() + (box.height() - height) / 2,
                 width, height);
}

QString ReportFileName(const QString& patientName, const QString& examDate, const QString& eye) {
    // simplified() trims the ends and turns inner whitespace runs into single spaces before the
    // remaining control characters are replaced.
    QString name = patientName.simplified();
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) {
            c = u'_';
        }
    }
    // Only a blank name falls back; a name such as "/" stays as "_".
    if (name.isEmpty()) {
        name = QStringLiteral("Exame");
    }
    const std::optional<QDate> date = TextToDate(examDate);
    // An unreadable date drops the day and its separator: "Ana - OD.pdf".
    const QString day = date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QString();
    QString file = name;
    if (!day.isEmpty()) {
        file += QStringLiteral(" - ") + day;
    }
    return file + QStringLiteral(" - ") + eye + QStringLiteral(".pdf");
}

} // namespace endomira
