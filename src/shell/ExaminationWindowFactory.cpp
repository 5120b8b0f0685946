#include "ExaminationWindowFactory.h"

#include "ConversionError.h"
#include "DBError.h"
#include "ExamContext.h"
#include "MessageService.h"
#include "UBIniSettings.h"
#include "UDExamination.h"
#include "UDataModule1.h"
#include "UfrmExame.h"

namespace endomira {

namespace {

// The examination keeps the camera settings the operator accepts for the next one.
void KeepVideoSettings(TExamContext& context) {
    context.StoreVideoSettings = [](const TVideoSettings& video) {
        if (const TBIniSettings* settings = ProgramSettings()) {
            settings->SetGain(video.Gain);
            settings->SetBrightness(video.Brightness.toInt());
            settings->SetContrast(video.Contrast.toInt());
        }
    };
}

// What the window needs from the settings and the database, or nothing with the reason shown.
template <typename Build> QWidget* Create(Build build) {
    const TBIniSettings* settings = ProgramSettings();
    if (settings == nullptr || TfrmExamination::Current() != nullptr) {
        return nullptr;
    }
    try {
        TExamContext context = build(*settings);
        KeepVideoSettings(context);
        return new TfrmExamination(std::move(context));
    } catch (const TDBError& error) {
        ShowMessageDlg(OperatorDBText(error.Message()), TMsgKind::Error);
    } catch (const TConversionError& error) {
        ShowMessageDlg(error.Message(), TMsgKind::Error);
    }
    return nullptr;
}

} // namespace

TExaminationWindowFactory::TExaminationWindowFactory(TDataModule1& dataModule) : DM_(dataModule) {}

QWidget* TExaminationWindowFactory::NewExamination(const TNewExamStart& start) {
    QWidget* window = Create([&](const TBIniSettings& settings) {
        const TNewExamRequest& r = start.Request;
        TExamContext context = NewExamContext(
            DM_, settings, TExamDoctor{r.DoctorId, r.DoctorName, r.DoctorCRM}, r.PatientId);
        context.AuxFlipHorizontal = start.AuxFlipHorizontal;
        context.AuxFlipVertical = start.AuxFlipVertical;
        context.MainFlipHorizontal = start.MainFlipHorizontal;
        return context;
    });
    if (window != nullptr) {
        // The managers beneath search their lists again when the window closes: until then the
        // exam's save commits without fetching the rest of a clinic's whole patient list.
        DM_.ParkLists();
    }
    return window;
}

QWidget* TExaminationWindowFactory::StoredExamination(int examId) {
    return Create([&](const TBIniSettings& settings) {
        TExame exam;
        TDExamination(DM_).LoadExam(examId, exam);
        return StoredExamContext(DM_, settings, exam);
    });
}

} // namespace endomira
