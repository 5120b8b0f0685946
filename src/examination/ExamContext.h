#pragma once

#include "CellOverlay.h"
#include "Exame.h"
#include "PatientHeader.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace endomira {

class TBIniSettings;
class TDataModule1;

// The responsible doctor of an examination.
struct TExamDoctor {
    std::int32_t Id = 0;
    QString Name;
    QString CRM;
};

// The camera settings of the last session (section VIDEO), as texts: Gain holds a number or
// "AUTO".
struct TVideoSettings {
    QString Brightness;
    QString Contrast;
    QString Gain;
};

// The capture settings the examination uses, read once when it starts.
struct TCaptureSettings {
    bool AutoMode = true; // TYPE "AUTO": automatic mode with the acceptance test
    std::uint16_t MaxFrames = 50;
    double Average = 110.0;
    double SD = 30.0;
    double Tolerance = 0.3;
    int MainCamChannel = 0;
    int AuxCamChannel = 1;
};

// What an examination window needs from outside, built once when it is opened: it never reads
// the program's settings or a shared list afterwards.
struct TExamContext {
    TExamDoctor Doctor;
    TPatientHeader Patient;
    // The main window's flip switches, read when the examination starts.
    bool MainFlipHorizontal = false;
    bool AuxFlipHorizontal = false;
    bool AuxFlipVertical = true;
    TCaptureSettings Capture;
    TVideoSettings Video;
    double PixelToMM = 0.0014;
    double PixelToPaq = 3.6;
    TContrastSettings Contrast;
    QString ClinicName;
    QString ClinicAddress;
    QString ClinicPhone;
    // The date of a new examination (the patient's age is reckoned on it).
    QDate Today;
    // A stored examination to show again; none for a new one.
    std::optional<TExame> StoredExam;
    // Keeps the camera settings the operator accepted (section VIDEO); none in tests.
    std::function<void(const TVideoSettings&)> StoreVideoSettings;
};

// The settings part of a context from the program's settings object; throws TConversionError
// where a key read from the file does not convert.
void FillFromSettings(TExamContext& context, const TBIniSettings& settings);

// A new examination of patientId by doctor: the patient's header read once from the database,
// the settings from the settings object. Throws TDBError when the patient cannot be read.
TExamContext NewExamContext(TDataModule1& dataModule, const TBIniSettings& settings,
                            const TExamDoctor& doctor, int patientId);

// A stored examination (already read with LoadExam) shown again.
TExamContext StoredExamContext(TDataModule1& dataModule, const TBIniSettings& settings,
                               const TExame& exam);

} // namespace endomira
