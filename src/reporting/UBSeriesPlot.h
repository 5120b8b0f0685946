#pragma once

#include "UBFrameBuffer.h"

#include <array>
#include <cstdint>

class QBarSeries;
class QChart;
class QPieSeries;
class QValueAxis;
class QXYSeries;

namespace endomira {

// The four series of a density-by-age chart, in the order of the chart: centre, upper and lower
// lines of the reference band, and the patient's point.
using TDensitySeriesList = std::array<QXYSeries*, 4>;

// Fills the three charts of an examination (the pleomorphism pie, the polymegathism bars and the
// density by age) from its Summary. It owns nothing: the series and the Summary belong to the
// results page or to the printed report.
class TBSeriesPlot {
public:
    TBSeriesPlot(QPieSeries* pieSeries, const TExamSummary& summary,
                 const TDensitySeriesList& densitySeries, QBarSeries* barSeries);

    // Empties every series of the three charts.
    void BClearSeries();
    // One slice per sides class with cells (4, 5, 6, 7, other), marked with its label and count,
    // in the class colour.
    void BPlotSides();
    // Seven bars, x = 100 (below 200 µm²) ... 700 (above 699 µm²), also for a count of zero.
    void BPlotAreaClasses();
    // The reference band and the patient's point (age capped at 100, the Summary's density).
    void BPlotDensityByAge(std::uint8_t age);
    // The reference band alone, for a patient without a valid birth date.
    void BPlotDensityBand();

private:
    QPieSeries* Pie_;
    const TExamSummary& Summary_;
    TDensitySeriesList Density_;
    QBarSeries* Bars_;
};

// How the density axis starts: the results page's from 493 up, the report's from 500 up; both
// in steps of 500, as high as the band and the patient's point need.
enum class TDensityAxisKind { ResultsPage, Report };

// The three charts, built empty with their titles, axes and series styles. The caller owns the
// charts (a chart view or a scene takes them); the series and axes belong to their charts.
// Every font is sized in pixels, so that a chart drawn on paper keeps the proportions it has on
// screen.
struct TExamCharts {
    QChart* Sides = nullptr;
    QPieSeries* Pie = nullptr;
    QChart* Areas = nullptr;
    QBarSeries* Bars = nullptr;
    QChart* Density = nullptr;
    TDensitySeriesList DensitySeries{};
    QValueAxis* DensityAxis = nullptr;
};
TExamCharts CreateExamCharts(TDensityAxisKind densityAxis);

} // namespace endomira
