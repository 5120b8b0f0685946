#pragma once

#include "FrameGeometry.h"
#include "VoronoiDistMatrix.h"

#include <array>
#include <cstdint>
#include <span>

namespace endomira {

inline constexpr std::size_t kSidesClasses = kSidesClassCount; // 4, 5, 6, 7 sides, any other
inline constexpr std::size_t kAreaClasses = 7; // > 699, 600-699, ..., 200-299, < 200 µm²
using TSidesCounts = std::array<std::uint16_t, kSidesClasses>;
using TAreaClassCounts = std::array<std::uint16_t, kAreaClasses>;

// MinArea of a frame without counted cells.
inline constexpr double kNoMinArea = 65000.0;

// The figures of one analysed frame.
struct TFrameMorphometry {
    std::uint16_t CellCount = 0;
    TSidesCounts SidesCount{};
    std::uint16_t Density = 0; // cells per mm²
    TAreaClassCounts AreaClassCount{};
    double MaxArea = 0.0;      // µm²
    double MinArea = 0.0;      // µm²
    double MeanArea = 0.0;     // µm²
    double AnalysedArea = 0.0; // mm²
    double AreaSD = 0.0;       // µm²
    double AreaCV = 0.0;       // a fraction

    friend bool operator==(const TFrameMorphometry&, const TFrameMorphometry&) = default;
};

struct TMorphometryOutcome {
    // On a failure, the figures computed before the step that failed (the others as reset).
    TFrameMorphometry Figures;
    // A step had no value (a division by zero, a number beyond the integers).
    bool Failed = false;
};

// The morphometry of one frame over the cells 1 ... lastCell of cells whose centres lie strictly
// inside roi, at mmPerPixel millimetres per pixel.
TMorphometryOutcome ComputeFrameMorphometry(std::span<const TCellStat> cells, int lastCell,
                                            const TRect& roi, double mmPerPixel);

// The low 16 bits of a count, as the 16-bit fields of the results keep it.
constexpr std::uint16_t Low16(std::int64_t value) {
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(value));
}

} // namespace endomira
