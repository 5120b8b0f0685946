/*
 * Builds three charts: a sides pie, an area class bar chart and a density-by-age chart with three
 * reference lines and a patient point. TBSeriesPlot is given the series of such charts and the
 * exam summary, and fills them. Its plot methods find their axes through the series, so the series
 * must already be attached to axes, as CreateExamCharts does. Axis ranges are set both at creation
 * and on each plot, with the density top recomputed from the band and the patient.
 */
#include "UBSeriesPlot.h"

#include "DensityReference.h"
#include "ReportData.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>

namespace endomira {

namespace {

constexpr double kDensityStep = 500.0;
const QColor kTitleBlue(0, 0, 255);
const QColor kTeal(0, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kPatientBlue(0, 0, 255);

// Sizes are in pixels, so text keeps the same pixel height whatever the screen density.
QFont PixelFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The chart has no parent; the caller owns it, and it takes ownership of the series and axes later
// added to it.
QChart* NewChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(PixelFont(13, true));
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

QValueAxis* NewValueAxis(const QString& title) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setTitleFont(PixelFont(11));
    axis->setLabelsFont(PixelFont(10));
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

// Returns null when no vertical axis is attached or when the first vertical axis is not a value
// axis.
QValueAxis* VerticalAxisOf(QXYSeries* series) {
    for (QAbstractAxis* axis : series->attachedAxes()) {
        if (axis->orientation() == Qt::Vertical) {
            return qobject_cast<QValueAxis*>(axis);
        }
    }
    return nullptr;
}

} // namespace

// Density_ must hold the band lines at 0 to 2 and the patient series at 3, the order
// CreateExamCharts builds.
TBSeriesPlot::TBSeriesPlot(QPieSeries* pieSeries, const TExamSummary& summary,
                           const TDensitySeriesList& densitySeries, QBarSeries* barSeries)
    : Pie_(pieSeries), Summary_(summary), Density_(densitySeries), Bars_(barSeries) {}

void TBSeriesPlot::BClearSeries() {
    // Axis ranges are left as the last plot set them.
    Pie_->clear();
    Bars_->clear();
    for (QXYSeries* series : Density_) {
        series->clear();
    }
}

void TBSeriesPlot::BPlotSides() {
    const std::vector<TSidesSlice> slices = SidesSlices(Summary_.SidesCount);
    const std::vector<double> arms = SliceArmLengths(slices);
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const TSidesSlice& s = slices[i];
        // Slices are appended in SidesSlices order, so arms[i] belongs to this slice.
        QPieSlice* slice = Pie_->append(SliceMark(s), s.Value);
        slice->setColor(s.Colour);
        slice->setBorderColor(QColor(90, 90, 90));
        slice->setLabelVisible(true);
        slice->setLabelFont(PixelFont(10));
        slice->setLabelColor(Qt::black);
        // The factor is a fraction of the pie radius: 0.08 or 0.38.
        slice->setLabelArmLengthFactor(arms[i]);
    }
}

void TBSeriesPlot::BPlotAreaClasses() {
    // Each call adds a new set, so without BClearSeries first the bars would repeat.
    auto* set = new QBarSet(QString());
    set->setColor(kAreaBarColour);
    set->setBorderColor(QColor(60, 120, 85));
    set->setLabelFont(PixelFont(10));
    set->setLabelColor(Qt::black);
    int highest = 0;
    for (const TAreaBar& bar : AreaBars(Summary_.AreaClassCount)) {
        set->append(bar.Count);
        highest = std::max(highest, bar.Count);
    }
    Bars_->append(set);
    // Room above the highest bar for its count.
    for (QAbstractAxis* axis : Bars_->attachedAxes()) {
        if (auto* counts = qobject_cast<QValueAxis*>(axis)) {
            // A highest count of 60 gives 60 + 10 + 1 = 71 before nice rounding; counts of zero
            // keep the floor of 5. The category axis fails the cast and is skipped.
            counts->setRange(0, std::max(5, highest + highest / 6 + 1));
            counts->applyNiceNumbers();
        }
    }
}

void TBSeriesPlot::BPlotDensityBand() {
    // Without an age only the band is built. Each band line goes into the series of the same
    // index, so the band may have no more lines than the three before the patient series.
    const TDensityChartData data = DensityChartData(std::nullopt, 0.0);
    for (std::size_t line = 0; line < data.Band.size(); ++line) {
        for (const TDensityPoint& point : data.Band[line].Points) {
            Density_[line]->append(point.Age, point.Density);
        }
    }
    if (QValueAxis* axis = VerticalAxisOf(Density_[0])) {
        // The minimum set at creation is kept; with density 0 the top falls back to the band
        // alone, 3500 from 500, undoing a higher top from an earlier patient.
        axis->setMax(DensityAxisMaximum(axis->min(), kDensityStep, 0.0));
    }
}

void TBSeriesPlot::BPlotDensityByAge(std::uint8_t age) {
    // The band is appended again here, so the series must be cleared before each call or its
    // points double.
    BPlotDensityBand();
    const TDensityChartData data = DensityChartData(age, Summary_.Density);
    Density_[3]->append(data.Patient->Age, data.Patient->Density);
    if (QValueAxis* axis = VerticalAxisOf(Density_[3])) {
        // A patient density of 3600 on the 493 axis needs 7 steps: 3993.
        axis->setMax(DensityAxisMaximum(axis->min(), kDensityStep, data.Patient->Density));
    }
}

TExamCharts CreateExamCharts(TDensityAxisKind densityAxis) {
    TExamCharts c;

    c.Sides = NewChart(QStringLiteral("Polimorfismo"));
    c.Pie = new QPieSeries;
    c.Pie->setPieSize(0.48);
    c.Sides->addSeries(c.Pie);

    c.Areas = NewChart(QStringLiteral("Polimegatismo"));
    c.Bars = new QBarSeries;
    c.Bars->setLabelsVisible(true);
    c.Bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    c.Bars->setLabelsFormat(QStringLiteral("@value"));
    c.Bars->setBarWidth(0.7);
    c.Areas->addSeries(c.Bars);
    auto* positions = new QBarCategoryAxis;
    QStringList categories;
    // Seven labels, 100 to 700, matching the X of AreaBars.
    for (int x = 100; x <= 700; x += 100) {
        categories << QString::number(x);
    }
    positions->append(categories);
    positions->setTitleText(QStringLiteral("Área (µm²)"));
    positions->setTitleFont(PixelFont(11));
    positions->setLabelsFont(PixelFont(10));
    c.Areas->addAxis(positions, Qt::AlignBottom);
    c.Bars->attachAxis(positions);
    QValueAxis* counts = NewValueAxis(QStringLiteral("Qtde."));
    // The same floor of 5 that BPlotAreaClasses keeps.
    counts->setRange(0, 5);
    c.Areas->addAxis(counts, Qt::AlignLeft);
    c.Bars->attachAxis(counts);

    c.Density = NewChart(DensityChartTitle());
    c.Density->setTitleBrush(kTitleBlue);
    QValueAxis* ages = NewValueAxis(QString());
    ages->setRange(0, kReferenceLastAge);
    // 11 ticks cut the age range into 10 intervals.
    ages->setTickCount(11);
    c.Density->addAxis(ages, Qt::AlignBottom);
    c.DensityAxis = NewValueAxis(QString());
    // Dynamic ticks anchored at the minimum fall at 493, 993, ... on the results page and at 500,
    // 1000, ... otherwise.
    const double minimum = densityAxis == TDensityAxisKind::ResultsPage ? 493.0 : 500.0;
    c.DensityAxis->setTickType(QValueAxis::TicksDynamic);
    c.DensityAxis->setTickAnchor(minimum);
    c.DensityAxis->setTickInterval(kDensityStep);
    // With no patient yet, the top covers only the band: 3493 or 3500.
    c.DensityAxis->setRange(minimum, DensityAxisMaximum(minimum, kDensityStep, 0.0));
    c.Density->addAxis(c.DensityAxis, Qt::AlignLeft);

    auto* centre = new QLineSeries;
    centre->setPen(QPen(kTeal, 2, Qt::SolidLine));
    auto* upper = new QLineSeries;
    upper->setPen(QPen(kRed, 1, Qt::DashDotLine));
    auto* lower = new QLineSeries;
    lower->setPen(QPen(kRed, 1, Qt::DashDotLine));
    auto* patient = new QScatterSeries;
    patient->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
    patient->setMarkerSize(11);
    patient->setColor(kPatientBlue);
    patient->setBorderColor(kPatientBlue);
    // The plot methods rely on this order: band lines at 0 to 2, patient at 3.
    c.DensitySeries = {centre, upper, lower, patient};
    // Every series is attached to both axes, so VerticalAxisOf finds DensityAxis from any of them.
    for (QXYSeries* series : c.DensitySeries) {
        c.Density->addSeries(series);
        series->attachAxis(ages);
        series->attachAxis(c.DensityAxis);
    }
    return c;
}

} // namespace endomira
