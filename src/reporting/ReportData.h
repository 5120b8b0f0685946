#pragma once

#include "UBFrameBuffer.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstddef>
#include <vector>

// What the charts of the results page and the printed report show, and the texts of the report,
// as plain values: the chart and report code only draws them.
namespace endomira {

// One slice of the pleomorphism pie: a sides class, its count and its colour.
struct TSidesSlice {
    QString Label; // "4 lados" ... "7 lados", "N lados"
    int Value = 0;
    QColor Colour;
    friend bool operator==(const TSidesSlice&, const TSidesSlice&) = default;
};

// The colour of sides class i (0: 4 sides ... 3: 7 sides, 4: any other), the one every pie and
// the cell colouring of the editing page use.
QColor SidesClassColour(std::size_t sidesClass);
// The slices of the classes that have cells, in the order 4, 5, 6, 7 sides, other.
std::vector<TSidesSlice> SidesSlices(const TSidesCounts& counts);
// "4 lados: 45": what a slice's mark says.
QString SliceMark(const TSidesSlice& slice);
// The length of each slice's label arm, as a fraction of the pie's radius. A pie drawn clockwise
// from the top puts a mark at the middle of its slice; a mark that would sit on the one before it
// (their middles less than kCloseMarks apart) is pushed out on a longer arm, so that two small
// neighbouring slices (the 7-sided and the other cells, or the other and the 4-sided ones where
// the pie closes) keep readable counts.
inline constexpr double kShortArm = 0.08;
inline constexpr double kLongArm = 0.38;
inline constexpr double kCloseMarks = 24.0; // degrees
std::vector<double> SliceArmLengths(const std::vector<TSidesSlice>& slices);

// One bar of the polymegathism chart: its position on the area axis (µm²) and its count.
struct TAreaBar {
    int X = 0;
    int Count = 0;
    friend bool operator==(const TAreaBar&, const TAreaBar&) = default;
};
inline const QColor kAreaBarColour{111, 215, 152};
// Seven bars, also for a count of zero: x = 100 for the class below 200 µm², 200, ..., 600, and
// 700 for the class above 699 µm².
std::array<TAreaBar, kAreaClasses> AreaBars(const TAreaClassCounts& counts);

// The top of the density axis: from minimum up in steps, high enough for every line of the band
// and for the patient's density, so that the patient's point is never off the chart.
double DensityAxisMaximum(double minimum, double step, double patientDensity);

// The texts of the printed report, one per element of the page.
struct TReportTexts {
    QString PatientName;
    QString PatientLine; // "Prontuário : ... - Dt. Nasc. : ... - N anos"
    QString DoctorLine;  // "Resp.: ... - CRM: ..."
    QString ExamDateLine;
    QString Eye; // "OD" or "OS"
    QString Fixation;
    QString ImagesUsed;
    QString TotalCells;
    QString AnalysedArea;
    QString Density;
    QString SD;
    QString MinArea;
    QString MeanArea;
    QString MaxArea;
    QString Hexagonal;
    QString CV;
    QString Pachymetry;
    QString Diagnosis;
    QString Observations;
    QString ClinicName;
    QString ClinicAddress;
    QString ClinicPhone; // "Tel.: ..."
    QString PrintTime;   // "dd/mm/yyyy - hh:mm:ss"
};

// The fixation as the report prints it: the centre "0h" reads "0 (Central)".
QString ReportFixationText(const QString& fixation);

// A picture scaled into a box by min(box width / width, box height / height), its size rounded
// to whole pixels, keeping its proportions, and centred in the box. Empty for an empty picture.
QRect CropPlacement(QSize picture, const QRect& box);

// The file a report is saved to: "<patient> - <yyyy-mm-dd> - <eye>.pdf", with the characters
// that file names cannot hold replaced by "_". examDate is "dd/mm/yyyy".
QString ReportFileName(const QString& patientName, const QString& examDate, const QString& eye);

} // namespace endomira
