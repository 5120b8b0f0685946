#pragma once

#include "RecordsLogic.h"
#include "RefreshGate.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace endomira {

class TBDEndomira;
class TDataModule1;
class TExamLauncher;
class TRecordsGrid;
class TRecordsGridModel;

// "Controle de Exames": the operator chooses the responsible doctor and finds the patient, sees
// the patient's past exams and remarks, and starts a new examination or opens a past one. The
// examination window is reached through the launcher the shell hands over; the window stays
// open while an examination runs and searches its lists again when it ends.
class TfrmExaminationManager final : public QWidget {
    Q_OBJECT

public:
    // Opens the patient manager ("Cadastro de pacientes"), once this window has closed.
    using TPatientRegisterCommand = std::function<void()>;

    TfrmExaminationManager(TDataModule1& dataModule, TExamLauncher& launcher,
                           QWidget* parent = nullptr);
    ~TfrmExaminationManager() override;

    void SetPatientRegisterCommand(TPatientRegisterCommand command) {
        PatientRegister_ = std::move(command);
    }

    // The active patients matching the name filter, the row kept by its number; then the exam
    // list of the current patient.
    void RefreshPatientList();
    // The exams, remarks and name of the current patient.
    void RefreshExamList();

    int SelectedDoctorId() const { return SelectedDoctorId_; }
    int SelectedPatientId() const { return SelectedPatientId_; }
    const std::vector<TDoctorList>& DoctorTable() const { return DoctorTable_; }
    // How many times the exam list was searched since the window opened.
    int ExamSearchCount() const { return ExamSearchCount_; }

    // Event handlers, named after their controls.
    void FormShow();
    void Cbb_Exm_SelDocChange();
    void Edt_ExmPatFilterChange();
    void dbgPatientsTitleClick(int column);
    void dbgPatientsKeyUp(int key);
    void dbgExaminationsKeyDown(int key);
    void spb_doc_StartExaminationClick();
    void Btn_Exm_ViewClick();
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildTopBar(QWidget* bar);
    QWidget* BuildLists();
    // The patient grid's current row changed, whoever moved it.
    void PatientRowChanged();
    const TDoctorList* ChosenDoctor() const;
    // EXM_ID of the exam grid's current row; 0 without one.
    int CurrentExamId() const;
    void ShowSearchError(int kind, const QString& message);

    TDataModule1& DM_;
    TExamLauncher& Launcher_;
    std::unique_ptr<TBDEndomira> DB_;
    TPatientRegisterCommand PatientRegister_;
    std::vector<TDoctorList> DoctorTable_;
    int SelectedDoctorId_ = 0;
    int SelectedPatientId_ = 0;
    TRefreshGate Refresh_;
    bool Shown_ = false;
    bool Closed_ = false;
    // Set while the window itself moves the patient grid, which then answers once, afterwards.
    bool Syncing_ = false;
    int ExamSearchCount_ = 0;

    QComboBox* Cbb_Exm_SelDoc_ = nullptr;
    QLabel* lblDoctorName_ = nullptr;
    QLabel* Lbl_CRM_ = nullptr;
    QPushButton* SpbSair_ = nullptr;
    QPushButton* spb_doc_StartExamination_ = nullptr;
    QPushButton* Btn_Exm_View_ = nullptr;
    QPushButton* SpeedButton1_ = nullptr;
    QLineEdit* Edt_ExmPatFilter_ = nullptr;
    QLabel* lbl_exm_listpat_ = nullptr;
    QLabel* Lbl_PAC_Nome_ = nullptr;
    QLabel* lbl_ExmListExm_ = nullptr;
    QPlainTextEdit* Mem_Pac_Obs_ = nullptr;
    TRecordsGridModel* PatientsModel_ = nullptr;
    TRecordsGrid* dbgPatients_ = nullptr;
    TRecordsGridModel* ExamsModel_ = nullptr;
    TRecordsGrid* dbgExaminations_ = nullptr;
};

} // namespace endomira
