#pragma once

#include "RecordsLogic.h"
#include "RefreshGate.h"

#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace endomira {

class TBDEndomira;
class TDataModule1;
class TExamLauncher;
class TRecordsGrid;
class TRecordsGridModel;

// "Gerenciador de Exames": finds past examinations by doctor, patient name, record number or
// CPF, status and date, lists the exams of the patient under the cursor with a summary of the
// exam under the cursor, and opens one again in the examination window (read only, printable)
// through the launcher the shell hands over. It also makes a patient active or inactive.
class TfrmViewExmManager final : public QWidget {
    Q_OBJECT

public:
    TfrmViewExmManager(TDataModule1& dataModule, TExamLauncher& launcher,
                       QWidget* parent = nullptr);
    ~TfrmViewExmManager() override;

    // The patient search with the current filters; `keepRow` brings the list back to the row
    // number it was on. Does nothing while the filters are being reset.
    void SearchPatients(const QString& sortColumn, bool keepRow);
    // The current patient's name and exams.
    void ShowPatientExams(const QString& sortColumn);
    // The summary of the current exam; empty without one.
    void ShowExamSummary();

    const std::vector<TDoctorList>& ReviewDoctorTable() const { return ReviewDoctorTable_; }
    // How many times the exam list was searched since the window opened.
    int ExamSearchCount() const { return ExamSearchCount_; }

    // Event handlers, named after their controls.
    void FormShow();
    void Cbb_MVExm_DoctorChange();
    void lbl_Exm_FiltroClick();
    void Edt_MVExm_PatientChange();
    void Edt_MVExm_HandbookChange();
    void Btn_MVExm_SelectClick();
    void Chk_MVExm_Click();
    void Rdb_MVExm_SempreClick();
    void Rdb_MVExm_HojeClick();
    void Btn_MVExm_AllPatientsClick();
    void Dbg_MVExm_PatientListTitleClick(int column);
    void Dbg_MVExm_ExameListTitleClick(int column);
    void Dbg_MVExm_PatientListKeyDown(int key);
    void Dbg_MVExm_PatientListKeyUp(int key);
    void Dbg_MVExm_ExameListKeyDown(int key);
    void Men_Pop_AtivoClick();
    void Men_Pop_InativoClick();
    void Btn_MVExm_VisualizarClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTopBar(QWidget* bar);
    QWidget* BuildPatients();
    QFrame* BuildFilterPanel(QWidget* parent);
    QWidget* BuildExams();
    // The patient grid's current row changed, whoever moved it.
    void PatientRowChanged();
    const TDoctorList& ChosenDoctor() const;
    int CurrentPatientId() const;
    int CurrentExamId() const;
    void SetStatusOfCurrentPatient(int status);

    TDataModule1& DM_;
    TExamLauncher& Launcher_;
    std::unique_ptr<TBDEndomira> DB_;
    // Entry 0 stands for "Todos...".
    std::vector<TDoctorList> ReviewDoctorTable_{TDoctorList{}};
    // Searches run only while it is open; shut while the window sets its filters itself.
    TRefreshGate SearchEnabled_;
    bool Shown_ = false;
    // Set while the window itself moves the patient grid, which then answers once, afterwards.
    bool Syncing_ = false;
    int ExamSearchCount_ = 0;

    QComboBox* Cbb_MVExm_Doctor_ = nullptr;
    QLabel* Lbl_MVExm_CRM_ = nullptr;
    QPushButton* SpeedButton1_ = nullptr;
    QPushButton* Btn_MVExm_Visualizar_ = nullptr;
    QLabel* lbl_Exm_Filtro_ = nullptr;
    QFrame* Pnl_MVExm_1_ = nullptr;
    QLineEdit* Edt_MVExm_Patient_ = nullptr;
    QPushButton* Btn_MVExm_Select_ = nullptr;
    QLineEdit* Edt_MVExm_Handbook_ = nullptr;
    QCheckBox* Chk_MVExm_Ativo_ = nullptr;
    QCheckBox* Chk_MVExm_Inativo_ = nullptr;
    QRadioButton* Rdb_MVExm_Sempre_ = nullptr;
    QRadioButton* Rdb_MVExm_Hoje_ = nullptr;
    QPushButton* Btn_MVExm_AllPatients_ = nullptr;
    QLabel* Lbl_MVExm_PatientTotal_ = nullptr;
    TRecordsGridModel* PatientsModel_ = nullptr;
    TRecordsGrid* Dbg_MVExm_PatientList_ = nullptr;
    QLabel* Lbl_MVExm_PatName_ = nullptr;
    QLabel* Lbl_MVExm_ExameList_ = nullptr;
    TRecordsGridModel* ExamsModel_ = nullptr;
    TRecordsGrid* Dbg_MVExm_ExameList_ = nullptr;
    QLabel* Lbl_MVExm_Abstract_ = nullptr;
    QPlainTextEdit* Mem_MVExm_Resume_ = nullptr;
    QMenu* Pum_ExmRev_ = nullptr;
    QAction* Men_Pop_Ativo_ = nullptr;
    QAction* Men_Pop_Inativo_ = nullptr;
    QMenu* Men_Pop_Exm_ = nullptr;
    QAction* Men_Pop_Visualizar_ = nullptr;
};

} // namespace endomira
