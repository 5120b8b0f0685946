#pragma once

#include "FrameGeometry.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace endomira {

class TDataModule1;

// One frame of an example examination: where the camera looked on the patient's mosaic, how
// sharp it was, the region of interest the operator drew on it (none: captured, not used) and
// the corneal thickness line drawn by hand across it, in pixels (the simulated picture has no
// thickness for the measurement to find).
struct TExampleFrame {
    double DriftX = 0.0; // pixels
    double DriftY = 0.0;
    double Blur = 0.0; // Gaussian sigma, pixels
    TRect Roi;
    int PachymetryPx = 0;
};

// An example examination of one of the example patients, as an operator would make it with the
// simulated main camera: the frames captured, a ROI and a thickness line drawn on some of them
// (each analysed at the normal sensitivity and used), the report frame, the diagnosis and the
// observations.
struct TExampleExam {
    int Prontuario = 0; // the example patient
    QString DoctorCRM;  // the example doctor
    std::uint8_t Eye = 0;
    std::uint16_t FixPos = 0;
    QDate Date;
    // The patient's endothelium under the simulated camera.
    std::uint32_t MosaicSeed = 0;
    double CellsPerMm2 = 0.0;
    std::vector<TExampleFrame> Frames;
    int ReportFrame = 0;
    QString Diagnosis;
    QString Observations;
};

// The scales the examples are measured with: the simulated mosaic's own image scale, and the
// pachymetry scale of the example settings file.
double ExamplePixelToMM();
inline constexpr double kExamplePixelToPaq = 3.6;

// The example examinations, oldest first.
std::span<const TExampleExam> ExampleExams();

// The frames of an example examination as the simulated main camera delivers them (marked as
// simulated in their outer band), in capture order.
std::vector<QImage> ExampleFrames(const TExampleExam& exam);

// Stores every example examination in the database of `dataModule`, whose example doctors and
// patients are stored already: each frame analysed, painted and cut, the results generated and
// the examination saved with its images exactly as the examination window does it, on the
// examination's own date. Returns the ids of the stored exams. On any failure the exams stored
// so far keep their rows (the caller drops the database) but their image folders are removed;
// throws TDBError saying which example failed and why.
std::vector<int> AddExampleExams(TDataModule1& dataModule);

} // namespace endomira
