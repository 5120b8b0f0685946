/*
 * Runs the exam control window, where the operator picks the responsible doctor, filters the
 * patients and sees the current patient's exams and remarks before starting a new examination or
 * opening a stored one through the launcher. The database object is created only on the first
 * show, so the refresh methods do nothing until then. RefreshPatientList searches the patients and
 * ends with PatientRowChanged, which stores the selected patient id and runs RefreshExamList.
 * Syncing_ silences the patient grid's row-change handler while the window moves the grid itself,
 * so each search reloads the exam list once. A close is refused while the launcher reports an open
 * examination.
 */
#include "UfrmExaminationManager.h"

#include "DBError.h"
#include "ExamGrids.h"
#include "ExamLauncher.h"
#include "FormFields.h"
#include "ListModel.h"
#include "MainMenus.h"
#include "MessageService.h"
#include "RecordsGrid.h"
#include "UBDEndomira.h"
#include "UDataModule1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace endomira {

namespace {

using TList = TDataModule1::TList;

// Warning texts shown in "Aviso" boxes: an examination already open, no doctor chosen, no patient
// chosen, and a close refused while an examination runs.
const QString kExamOpen = QStringLiteral("A tela de novo exame já está ativa");
const QString kNoDoctor = QStringLiteral("Selecione um Médico Responsável");
const QString kNoPatient = QStringLiteral("Selecione um Paciente");
const QString kCannotClose =
    QStringLiteral("Não é possível fechar esta tela com a tela de exame em execução");

// Builds an indented counter label at least 18 high. FormShow later recolours the patient and exam
// counters with the counter colour.
QLabel* CounterLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setIndent(4);
    label->setMinimumHeight(18);
    return label;
}

} // namespace

// Only builds the widgets and connections. DB_ stays null until FormShow, so a refresh that fires
// during construction returns at once.
TfrmExaminationManager::TfrmExaminationManager(TDataModule1& dataModule, TExamLauncher& launcher,
                                               QWidget* parent)
    : QWidget(parent), DM_(dataModule), Launcher_(launcher) {
    setObjectName(QStringLiteral("frmExaminationManager"));
    setWindowTitle(QStringLiteral("Controle de Exames"));
    // An accepted close deletes the window, so no state survives a reopening and each new instance
    // loads its lists again.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pnlExamTop"));
    bar->setFrameShape(QFrame::StyledPanel);
    BuildTopBar(bar);
    layout->addWidget(bar);

    AddTitle(this, layout, QStringLiteral("Novo exame"),
             QStringLiteral("Selecione o paciente e clique em \"Novo exame\" para iniciar um novo "
                            "exame. Selecione o paciente e um exame e clique em \"Visualizar "
                            "exame\" para ver seus resultados. Clique em \"Cadastro de "
                            "pacientes\" quando o paciente não estiver cadastrado."));
    // Stretch factor 1: the lists take all the spare height under the top bar and the title.
    layout->addWidget(BuildLists(), 1);

    // The examination started from here may have stored an exam: the lists show it.
    connect(&Launcher_, &TExamLauncher::ExaminationClosed, this,
            &TfrmExaminationManager::RefreshPatientList);
}

TfrmExaminationManager::~TfrmExaminationManager() = default;

// Lays out the doctor picker and CRM label on the left and the four action buttons on the right,
// then wires each control to its handler.
void TfrmExaminationManager::BuildTopBar(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    lblDoctorName_ = new QLabel(QStringLiteral("Médico: "), bar);
    lblDoctorName_->setObjectName(QStringLiteral("lblDoctorName"));
    Cbb_Exm_SelDoc_ = new QComboBox(bar);
    Cbb_Exm_SelDoc_->setObjectName(QStringLiteral("Cbb_Exm_SelDoc"));
    Cbb_Exm_SelDoc_->setMinimumWidth(320);
    Cbb_Exm_SelDoc_->setMaxVisibleItems(20);
    lblDoctorName_->setBuddy(Cbb_Exm_SelDoc_);
    Lbl_CRM_ = new QLabel(QStringLiteral("CRM : "), bar);
    Lbl_CRM_->setObjectName(QStringLiteral("Lbl_CRM"));
    Lbl_CRM_->setMinimumWidth(160);
    spb_doc_StartExamination_ =
        MakeBarButton(bar, "spb_doc_StartExamination", QStringLiteral("Novo Exame"), QString());
    Btn_Exm_View_ =
        MakeBarButton(bar, "Btn_Exm_View", QStringLiteral("Visualizar Exame"), QString());
    SpeedButton1_ =
        MakeBarButton(bar, "SpeedButton1", QStringLiteral("Cadastro de pacientes"), QString());
    SpbSair_ = MakeBarButton(bar, "SpbSair", QStringLiteral("Menu Principal"),
                             QStringLiteral("Sair da tela "));
    row->addWidget(lblDoctorName_);
    row->addWidget(Cbb_Exm_SelDoc_);
    row->addSpacing(12);
    row->addWidget(Lbl_CRM_);
    row->addStretch(1);
    for (QPushButton* b : {spb_doc_StartExamination_, Btn_Exm_View_, SpeedButton1_, SpbSair_}) {
        row->addWidget(b);
    }

    // This signal also fires while FormShow fills and selects the combo. Cbb_Exm_SelDocChange
    // ignores it until the refresh gate is open.
    connect(Cbb_Exm_SelDoc_, &QComboBox::currentIndexChanged, this,
            &TfrmExaminationManager::Cbb_Exm_SelDocChange);
    connect(spb_doc_StartExamination_, &QPushButton::clicked, this,
            &TfrmExaminationManager::spb_doc_StartExaminationClick);
    connect(Btn_Exm_View_, &QPushButton::clicked, this, &TfrmExaminationManager::Btn_Exm_ViewClick);
    connect(SpeedButton1_, &QPushButton::clicked, this, &TfrmExaminationManager::SpeedButton1Click);
    // "Menu Principal" only asks this window to close, so it passes through the
    // running-examination check in closeEvent.
    connect(SpbSair_, &QPushButton::clicked, this, [this] { CloseManager(this); });
}

// Builds the patient column (filter edit, counter, grid) and the exam column (name, counter, grid,
// read-only remarks) inside one group box, then connects the grid signals.
QWidget* TfrmExaminationManager::BuildLists() {
    auto* group = new QGroupBox(QStringLiteral("Pacientes"), this);
    group->setObjectName(QStringLiteral("Gpb_Pac_List"));
    auto* columns = new QHBoxLayout(group);
    columns->setSpacing(12);

    auto* patients = new QVBoxLayout;
    patients->setSpacing(4);
    auto* prompt =
        new QLabel(QStringLiteral("Digite o nome do paciente para realizar uma busca:"), group);
    prompt->setObjectName(QStringLiteral("Label1"));
    Edt_ExmPatFilter_ = MakeEdit(group, "Edt_ExmPatFilter");
    prompt->setBuddy(Edt_ExmPatFilter_);
    lbl_exm_listpat_ = CounterLabel(group, "lbl_exm_listpat", QStringLiteral("0 Paciente Listado"));
    PatientsModel_ = MakeExamPatientsModel(DM_, this);
    dbgPatients_ = new TRecordsGrid(PatientsModel_, group);
    dbgPatients_->setObjectName(QStringLiteral("dbgPatients"));
    dbgPatients_->SetStretchColumn(QStringLiteral("PAC_NOME"));
    SetPatientColumnSamples(*dbgPatients_);
    patients->addWidget(prompt);
    patients->addWidget(Edt_ExmPatFilter_);
    patients->addWidget(lbl_exm_listpat_);
    patients->addWidget(dbgPatients_, 1);
    // Stretch factors 11 and 9 split the width between the two columns: with 1000 pixels to share,
    // the patients get about 550 and the exams about 450.
    columns->addLayout(patients, 11);

    auto* exams = new QVBoxLayout;
    exams->setSpacing(4);
    Lbl_PAC_Nome_ = new QLabel(QStringLiteral("NOME DO PACIENTE"), group);
    Lbl_PAC_Nome_->setObjectName(QStringLiteral("Lbl_PAC_Nome"));
    QFont nameFont = Lbl_PAC_Nome_->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.25);
    Lbl_PAC_Nome_->setFont(nameFont);
    lbl_ExmListExm_ = CounterLabel(group, "lbl_ExmListExm", QStringLiteral("0 Exame Listado"));
    ExamsModel_ = MakeExamListModel(DM_, QStringLiteral("Médico Responsável"), this);
    // The exam grid is coloured by the status of the patient whose exams it lists.
    ExamsModel_->SetStatusSource([this] {
        const int row = dbgPatients_->CurrentRow();
        // Without a current patient row the exam grid is coloured as status 1.
        return row >= 0 ? PatientsModel_->RowStatus(row) : 1;
    });
    dbgExaminations_ = new TRecordsGrid(ExamsModel_, group);
    dbgExaminations_->setObjectName(QStringLiteral("dbgExaminations"));
    dbgExaminations_->SetStretchColumn(QStringLiteral("EXM_MED_NOME"));
    QFont titles = dbgExaminations_->horizontalHeader()->font();
    titles.setBold(true);
    dbgExaminations_->horizontalHeader()->setFont(titles);
    auto* remarks = new QLabel(QStringLiteral("Observações"), group);
    Mem_Pac_Obs_ = new QPlainTextEdit(group);
    Mem_Pac_Obs_->setObjectName(QStringLiteral("Mem_Pac_Obs"));
    Mem_Pac_Obs_->setReadOnly(true);
    Mem_Pac_Obs_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    remarks->setBuddy(Mem_Pac_Obs_);
    exams->addWidget(Lbl_PAC_Nome_);
    exams->addWidget(lbl_ExmListExm_);
    exams->addWidget(dbgExaminations_, 3);
    exams->addWidget(remarks);
    exams->addWidget(Mem_Pac_Obs_, 1);
    columns->addLayout(exams, 9);

    connect(Edt_ExmPatFilter_, &QLineEdit::textChanged, this,
            &TfrmExaminationManager::Edt_ExmPatFilterChange);
    // The exam list follows the current patient row whoever moves it (mouse, keys, a search),
    // once per move: painting the grid runs no search.
    connect(dbgPatients_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // Searches and sorts set Syncing_ while they move the grid, then call PatientRowChanged
        // themselves once. This guard keeps the exam list from being searched twice.
        if (!Syncing_) {
            PatientRowChanged();
        }
    });
    // Double-clicking a patient takes the same path as "Novo Exame", with all its checks.
    connect(dbgPatients_, &QAbstractItemView::doubleClicked, this,
            &TfrmExaminationManager::spb_doc_StartExaminationClick);
    connect(dbgPatients_, &TRecordsGrid::KeyReleased, this,
            &TfrmExaminationManager::dbgPatientsKeyUp);
    connect(dbgPatients_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmExaminationManager::dbgPatientsTitleClick);
    // The View button is enabled only while the current exam row has a non-zero EXM_ID, and
    // RefreshExamList repeats this check after each search.
    connect(dbgExaminations_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Btn_Exm_View_->setEnabled(CurrentExamId() != 0); });
    connect(dbgExaminations_, &QAbstractItemView::doubleClicked, this,
            &TfrmExaminationManager::Btn_Exm_ViewClick);
    connect(dbgExaminations_, &TRecordsGrid::KeyPressed, this,
            &TfrmExaminationManager::dbgExaminationsKeyDown);
    return group;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TfrmExaminationManager::showEvent(QShowEvent* event) {
    // showEvent runs on every show. Shown_ makes FormShow run only the first time, so the doctor
    // table and the lists are not reloaded when the window is shown again.
    QWidget::showEvent(event);
    if (!Shown_) {
        Shown_ = true;
        FormShow();
    }
}

// Fixed order: create DB_, load the doctors with the refresh gate shut, pick the first doctor,
// open the gate, then run one patient search, which also fills the exam list.
void TfrmExaminationManager::FormShow() {
    DB_ = std::make_unique<TBDEndomira>(DM_);
    {
        // While this guard is held, the currentIndexChanged signals from filling and selecting the
        // combo find the gate shut and start no search.
        const TRefreshGate::TShut shut(Refresh_);
        try {
            DoctorTable_ = LoadActiveDoctors(DM_, Cbb_Exm_SelDoc_);
        } catch (const TDBError& error) {
            // On a load error DoctorTable_ keeps its old contents (empty on the first show), so
            // the combo gets index -1 and "Novo Exame" asks for a doctor.
            DB_->ShowDBError(2, error.Message());
        }
        // Without an active doctor nothing is chosen, and "Novo Exame" asks for one.
        Cbb_Exm_SelDoc_->setCurrentIndex(DoctorTable_.empty() ? -1 : 0);
    }
    // The gate is opened explicitly before the one search of this opening, whatever the guard
    // above left it at.
    Refresh_.SetOpen(true);
    RefreshPatientList();
    // SelectedDoctorId_ is set here because the combo handler was shut out while the doctor was
    // chosen: 0 without a doctor.
    const TDoctorList* doctor = ChosenDoctor();
    SelectedDoctorId_ = doctor != nullptr ? doctor->Id : 0;
    Lbl_CRM_->setText(QStringLiteral("CRM : ") + (doctor != nullptr ? doctor->CRM : QString()));
    const QColor counter(kCounterRed, kCounterGreen, kCounterBlue);
    for (QLabel* label : {lbl_exm_listpat_, Lbl_PAC_Nome_, lbl_ExmListExm_}) {
        Colour(label, counter, Qt::white);
    }
    // Focus goes to the filter edit, so the operator's typing starts a search at once.
    Edt_ExmPatFilter_->setFocus();
}

// Closes only when no examination started here is running. Only an accepted close sets Closed_ and
// enables the main menu again.
void TfrmExaminationManager::closeEvent(QCloseEvent* event) {
    if (Launcher_.ExaminationOpen()) {
        // The examination started here is still running: this window stays, and so does the
        // main menu's state.
        ShowMessageBox(kCannotClose, QStringLiteral("Aviso"));
        // Ignoring the event keeps the window open and Closed_ false, so SpeedButton1Click does
        // not open the patient manager.
        event->ignore();
        return;
    }
    Closed_ = true;
    event->accept();
    EnableMenus();
}

// The command is taken before the close and run only if closeEvent accepted it, so the patient
// manager never opens while this window is still up.
void TfrmExaminationManager::SpeedButton1Click() {
    // The patient manager disables the main menu when it opens: this window, which enables it
    // on closing, closes first, and the patient manager opens only when it did.
    const TPatientRegisterCommand command = PatientRegister_;
    CloseManager(this);
    if (Closed_ && command) {
        command();
    }
}

// ---------------------------------------------------------------------------------------------
// The lists

const TDoctorList* TfrmExaminationManager::ChosenDoctor() const {
    // Gives null when nothing is chosen (index -1) or the index lies past DoctorTable_, for
    // example index 3 with three doctors loaded.
    const int index = Cbb_Exm_SelDoc_->currentIndex();
    if (index < 0 || index >= static_cast<int>(DoctorTable_.size())) {
        return nullptr;
    }
    return &DoctorTable_[static_cast<std::size_t>(index)];
}

// Reports a search error through DB_. The kind is passed through as given: 1 for the patient list,
// 3 for the exam list.
void TfrmExaminationManager::ShowSearchError(int kind, const QString& message) {
    DB_->ShowDBError(kind, message);
}

void TfrmExaminationManager::RefreshPatientList() {
    // Does nothing before the first show, while DB_ is null, and while the gate is shut.
    if (!Refresh_.Open() || !DB_) {
        return;
    }
    const TDoctorList* doctor = ChosenDoctor();
    Lbl_CRM_->setText(QStringLiteral("CRM : ") + (doctor != nullptr ? doctor->CRM : QString()));
    // The current row is passed to ListPatients one-based: row 4 goes as 5, and no row (-1) goes
    // as 0.
    const int row = dbgPatients_->CurrentRow();
    int count = 0;
    // Set before the search, which reloads the rows and moves the grid, so that the row-change
    // handler stays silent until PatientRowChanged runs below.
    Syncing_ = true;
    try {
        count = DB_->ListPatients(Edt_ExmPatFilter_->text(), 1, 0, QString(), -1, QString(),
                                  QString(), QString(), QString(), row + 1);
    } catch (const TDBError& error) {
        // Syncing_ is cleared before the error box. The count falls back to the rows the data
        // module still holds.
        Syncing_ = false;
        ShowSearchError(1, error.Message());
        count = DM_.RowCount(TList::Patients);
    }
    // The grid follows the data module's current row after the search, not the row it had before.
    dbgPatients_->SetCurrentRow(DM_.CurrentRow(TList::Patients));
    Syncing_ = false;
    lbl_exm_listpat_->setText(ExamManagerPatientCountText(count));
    PatientRowChanged();
}

// Writes the grid's current row back to the data module, stores the patient's PAC_ID (0 without a
// row) and reloads the exams, remarks and name shown for that patient.
void TfrmExaminationManager::PatientRowChanged() {
    const int row = dbgPatients_->CurrentRow();
    if (row >= 0) {
        DM_.SetCurrentRow(TList::Patients, row);
    }
    SelectedPatientId_ =
        row >= 0 ? PatientsModel_->Value(row, QStringLiteral("PAC_ID")).toInt() : 0;
    RefreshExamList();
}

void TfrmExaminationManager::RefreshExamList() {
    // The exam search needs DB_, which exists only after the first show.
    if (!DB_) {
        return;
    }
    const int row = dbgPatients_->CurrentRow();
    auto patient = [&](const char* column) {
        return row >= 0 ? CellText(PatientsModel_->Value(row, QString::fromLatin1(column)))
                        : QString();
    };
    const int patientId =
        row >= 0 ? PatientsModel_->Value(row, QStringLiteral("PAC_ID")).toInt() : 0;
    // Counted before the search, so failed searches are counted too.
    ++ExamSearchCount_;
    int count = 0;
    try {
        // Without a current patient the search runs with patient id 0.
        count = DB_->ListExams(patientId, 0, QString(), QString(), QString());
    } catch (const TDBError& error) {
        // After an error the count stays 0 and the label reads zero exams.
        ShowSearchError(3, error.Message());
    }
    // The first exam becomes current, and the View button below follows its EXM_ID.
    dbgExaminations_->SetCurrentRow(0);
    lbl_ExmListExm_->setText(ExamCountText(count));
    Btn_Exm_View_->setEnabled(CurrentExamId() != 0);
    Mem_Pac_Obs_->setPlainText(patient("PAC_OBSERVACOES"));
    Lbl_PAC_Nome_->setText(PatientNameCaption(patient("PAC_NOME")));
}

// Reads EXM_ID from the exam grid's current row, and gives 0 without one. The View button and
// Btn_Exm_ViewClick both test against 0.
int TfrmExaminationManager::CurrentExamId() const {
    const int row = dbgExaminations_->CurrentRow();
    return row >= 0 ? ExamsModel_->Value(row, QStringLiteral("EXM_ID")).toInt() : 0;
}

// ---------------------------------------------------------------------------------------------
// Controls

void TfrmExaminationManager::Cbb_Exm_SelDocChange() {
    // Ignores the index changes made while FormShow loads the doctors with the gate shut.
    if (!Refresh_.Open()) {
        return;
    }
    const TDoctorList* doctor = ChosenDoctor();
    SelectedDoctorId_ = doctor != nullptr ? doctor->Id : 0;
    RefreshPatientList();
}

void TfrmExaminationManager::Edt_ExmPatFilterChange() {
    RefreshPatientList();
}

// Sorts the patient list by the clicked column's field, and does nothing for a column without a
// field. The search restarts from row 0 with the current filter text.
void TfrmExaminationManager::dbgPatientsTitleClick(int column) {
    const QString field = PatientsModel_->FieldName(column);
    if (field.isEmpty() || !DB_) {
        return;
    }
    // Sorted anew from the first row; the count stays as it is.
    Syncing_ = true;
    try {
        DB_->ListPatients(Edt_ExmPatFilter_->text(), 1, 0, QString(), -1, QString(), QString(),
                          QString(), field, 0);
    } catch (const TDBError& error) {
        Syncing_ = false;
        ShowSearchError(1, error.Message());
    }
    // The sorted list starts on its first row, and the exam list follows through
    // PatientRowChanged.
    dbgPatients_->SetCurrentRow(0);
    Syncing_ = false;
    PatientRowChanged();
}

// Enter, on key release, starts a new exam for the current patient.
void TfrmExaminationManager::dbgPatientsKeyUp(int key) {
    if (IsEnter(key)) {
        spb_doc_StartExaminationClick();
    }
}

// Enter, on key press, opens the current exam.
void TfrmExaminationManager::dbgExaminationsKeyDown(int key) {
    if (IsEnter(key)) {
        Btn_Exm_ViewClick();
    }
}

// Checks, in order, for an open examination, a chosen doctor and a chosen patient, showing the
// first one that fails. Only when all three pass does it hand the launcher the doctor id, name and
// CRM and the patient id.
void TfrmExaminationManager::spb_doc_StartExaminationClick() {
    // The main menu stays disabled in every case: this window is open.
    DisableMenus();
    if (Launcher_.ExaminationOpen()) {
        ShowMessageBox(kExamOpen, QStringLiteral("Aviso"));
        return;
    }
    // SelectedDoctorId_ is 0 until FormShow or a combo change finds a doctor.
    if (SelectedDoctorId_ == 0) {
        ShowMessageBox(kNoDoctor, QStringLiteral("Aviso"));
        return;
    }
    if (SelectedPatientId_ == 0) {
        ShowMessageBox(kNoPatient, QStringLiteral("Aviso"));
        return;
    }
    const TDoctorList* doctor = ChosenDoctor();
    Launcher_.OpenNewExam({SelectedDoctorId_, Cbb_Exm_SelDoc_->currentText(),
                           doctor != nullptr ? doctor->CRM : QString(), SelectedPatientId_});
}

// Opens the current stored exam. Without one (EXM_ID 0) it returns before touching the menus.
void TfrmExaminationManager::Btn_Exm_ViewClick() {
    const int examId = CurrentExamId();
    if (examId == 0) {
        return;
    }
    DisableMenus();
    // Only one examination window at a time: a running one must be closed first.
    if (Launcher_.ExaminationOpen()) {
        ShowMessageBox(kCloseExaminationFirst, QStringLiteral("Aviso"));
        return;
    }
    Launcher_.OpenStoredExam(examId);
}

} // namespace endomira
