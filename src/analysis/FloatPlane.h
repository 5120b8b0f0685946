#pragma once

#include <cstddef>
#include <vector>

// Planes of floats over a region of the frame and the filters the adaptive detection and the
// verdict share. Internal to the analysis library.
namespace endomira {

struct TFloatPlane {
    int Rows = 0;
    int Cols = 0;
    std::vector<float> Values; // row after row
    float& At(int y, int x) { return Values[static_cast<std::size_t>(y * Cols + x)]; }
    float At(int y, int x) const { return Values[static_cast<std::size_t>(y * Cols + x)]; }
};

// A Gaussian blur of the given width, separable, the plane's edge values repeated outwards.
void GaussianBlur(TFloatPlane& plane, double sigma);

} // namespace endomira
