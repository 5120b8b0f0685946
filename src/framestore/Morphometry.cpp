/*
 * Computes one frame's cell morphometry from a table of detected cells, counting only cells whose
 * centres lie strictly inside the ROI. Each counted cell is tallied by side class and by area
 * class, and its area is converted from pixels to whole µm² before it enters the extremes, mean,
 * standard deviation and coefficient of variation. Density comes from the total pixel area in mm².
 * A step with no value throws a private fault type. That fault, or std::bad_alloc, is caught at
 * the end and marks the outcome failed, keeping whatever figures were filled in before the throw.
 */
#include "Morphometry.h"

#include "Rounding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace endomira {

namespace {

// A step of the statistics that has no value (a division by zero, a number beyond the integers):
// the statistics stop there, as a floating-point fault would stop them.
struct TStatisticsFault {};

// The result must be finite and at most 4e18 in magnitude, so that it fits in std::int64_t after
// rounding. NaN, infinity or anything larger ends the statistics.
std::int64_t CheckedRound(double value) {
    constexpr double kLimit = 4.0e18;
    if (!std::isfinite(value) || std::fabs(value) > kLimit) {
        throw TStatisticsFault{};
    }
    return RoundHalfEven(value);
}

// Both a zero denominator and a non-finite quotient end the statistics. For example, mmPerPixel 0
// makes the analysed area 0, and the density division throws here.
double CheckedDivide(double numerator, double denominator) {
    if (denominator == 0.0) {
        throw TStatisticsFault{};
    }
    const double quotient = numerator / denominator;
    if (!std::isfinite(quotient)) {
        throw TStatisticsFault{};
    }
    return quotient;
}

// Area classes in whole µm², largest first.
std::size_t AreaClass(std::int64_t area) {
    // For example, 700 gives class 0, 699 gives 1, 250 gives 5, and 199 or any negative area gives
    // 6.
    if (area > 699) {
        return 0;
    }
    if (area >= 600) {
        return 1;
    }
    if (area >= 500) {
        return 2;
    }
    if (area >= 400) {
        return 3;
    }
    if (area >= 300) {
        return 4;
    }
    if (area >= 200) {
        return 5;
    }
    return 6;
}

} // namespace

TMorphometryOutcome ComputeFrameMorphometry(std::span<const TCellStat> cells, int lastCell,
                                            const TRect& roi, double mmPerPixel) {
    TMorphometryOutcome outcome;
    TFrameMorphometry& f = outcome.Figures;
    // The first counted cell's smaller area replaces this starting value; a frame that counts no
    // cell keeps it.
    f.MinArea = kNoMinArea;
    try {
        // For example, 0.002 mm per pixel is 2 µm per pixel and 4 µm² per pixel.
        const double umPerPixel = mmPerPixel * 1000.0;
        const double umSquaredPerPixel = umPerPixel * umPerPixel;
        std::int64_t pixels = 0; // wide enough for the whole frame
        std::vector<double> areas;

        // Entry 0 is the table's header, never a cell; a count beyond the table reads no further.
        const int last = std::clamp(lastCell, 0, static_cast<int>(cells.size()) - 1);
        areas.reserve(static_cast<std::size_t>(std::max(last, 0)));
        // Indices above the table end are lowered to its last entry. A negative lastCell becomes
        // 0, so the loop does not run.
        for (int i = 1; i <= last; ++i) {
            const TCellStat& cell = cells[static_cast<std::size_t>(i)];
            // The comparisons are strict, so a centre on the ROI's edge is not counted. An
            // all-zero ROI counts no cell.
            if (!(roi.Top < cell.Row && cell.Row < roi.Bottom && roi.Left < cell.Col &&
                  cell.Col < roi.Right)) {
                continue;
            }
            ++f.SidesCount[static_cast<std::size_t>(SidesClassOf(cell.Sides))];
            pixels += cell.Area;
            // For example, 50 px at 4 µm² per pixel is 200 µm², which falls in area class 5. Raw
            // pixels are summed separately for the analysed area.
            const std::int64_t area = CheckedRound(cell.Area * umSquaredPerPixel);
            ++f.AreaClassCount[AreaClass(area)];
            const auto a = static_cast<double>(area);
            if (a > f.MaxArea) {
                f.MaxArea = a;
            }
            if (a < f.MinArea) {
                f.MinArea = a;
            }
            // MeanArea holds the running sum of rounded areas until it is divided below.
            f.MeanArea += a;
            areas.push_back(a);
            ++f.CellCount;
        }
        // Without counted cells, mean, SD, CV, analysed area and density stay 0.
        if (f.CellCount > 0) {
            const auto count = static_cast<double>(f.CellCount);
            f.MeanArea = f.MeanArea / count;
            double deviation = 0.0;
            for (const double a : areas) {
                deviation += (a - f.MeanArea) * (a - f.MeanArea);
            }
            // Population SD, dividing by n. For areas 200 and 400: mean 300, squared deviations
            // 20000, SD 100, CV 1/3.
            f.AreaSD = std::sqrt(deviation / count);
            f.AnalysedArea = (mmPerPixel * mmPerPixel) * static_cast<double>(pixels);
            // For example, 100 cells over 0.05 mm² give 2000 cells per mm².
            f.Density = Low16(CheckedRound(CheckedDivide(count, f.AnalysedArea)));
            // A zero mean, reached when every area rounds to 0, ends the statistics here.
            f.AreaCV = CheckedDivide(f.AreaSD, f.MeanArea);
        }
    } catch (const TStatisticsFault&) {
        // At this point, figures set before the failing step stay set. A fault in the density step
        // leaves AnalysedArea filled but Density and AreaCV at 0.
        outcome.Failed = true;
    } catch (const std::bad_alloc&) {
        outcome.Failed = true;
    }
    return outcome;
}

} // namespace endomira
