/*
 * Builds the context an examination window works from. FillFromSettings copies the capture
 * settings, the VIDEO camera values (as texts), the calibration, the contrast settings and the
 * clinic details from the settings object. NewExamContext and StoredExamContext both read the
 * patient's header from the database, take today's date and then call FillFromSettings. The stored
 * variant takes the doctor from the exam record and keeps the record itself. The flip switches and
 * StoreVideoSettings are not set here and keep their defaults.
 */
#include "ExamContext.h"

#include "Clock.h"
#include "DisplaySettings.h"
#include "UBIniSettings.h"

namespace endomira {

void FillFromSettings(TExamContext& context, const TBIniSettings& settings) {
    TCaptureSettings& capture = context.Capture;
    // The comparison is exact and case-sensitive: only the text "AUTO" selects automatic mode, and
    // any other value, including "auto" or an empty one, gives sequential mode.
    capture.AutoMode = settings.GetCaptureType() == QStringLiteral("AUTO");
    capture.MaxFrames = settings.GetMaxFrames();
    capture.Average = settings.GetAverage();
    capture.SD = settings.GetSD();
    capture.Tolerance = settings.GetTolerance();
    capture.MainCamChannel = settings.GetMainCamChannel();
    capture.AuxCamChannel = settings.GetAuxCamChannel();
    // Kept as texts: a value that is not a number is reported when the camera panel opens.
    const QString video = QStringLiteral("VIDEO");
    const QString kind = QStringLiteral("Str");
    context.Video.Brightness = settings.ReadValue(kind, QStringLiteral("Brightness"), video);
    context.Video.Contrast = settings.ReadValue(kind, QStringLiteral("Contrast"), video);
    context.Video.Gain = settings.ReadValue(kind, QStringLiteral("Gain"), video);
    context.PixelToMM = settings.GetPixelToMM();
    context.PixelToPaq = settings.GetPixelToPaq();
    context.Contrast = ContrastSettingsOf(settings);
    context.ClinicName = settings.GetClinicName();
    context.ClinicAddress = settings.GetClinicAddress();
    context.ClinicPhone = settings.GetClinicPhone();
}

TExamContext NewExamContext(TDataModule1& dataModule, const TBIniSettings& settings,
                            const TExamDoctor& doctor, int patientId) {
    TExamContext context;
    context.Doctor = doctor;
    context.Patient = ReadPatientHeader(dataModule, patientId);
    context.Today = Today();
    FillFromSettings(context, settings);
    return context;
}

TExamContext StoredExamContext(TDataModule1& dataModule, const TBIniSettings& settings,
                               const TExame& exam) {
    TExamContext context;
    // A stored exam shows the doctor saved in its own record, not the doctor who opens it.
    context.Doctor = TExamDoctor{exam.EXM_MEDICO, exam.MED_NOME, exam.MED_CRM};
    context.Patient = ReadPatientHeader(dataModule, exam.EXM_PACIENTE);
    context.Today = Today();
    FillFromSettings(context, settings);
    // Set after FillFromSettings; a filled StoredExam is what marks the context as showing a
    // stored examination rather than a new one.
    context.StoredExam = exam;
    return context;
}

} // namespace endomira
