/*
 * Builds and runs the exam review window. The left side holds a filterable list of patients who
 * have exams; the right side holds the selected patient's exams and a text summary of the selected
 * exam. A doctor choice narrows both lists. Every filter change calls SearchPatients, which reads
 * the controls through ReviewSearchFor, refills the data module's patient list through DB_, sets
 * the grid's row and then calls PatientRowChanged. PatientRowChanged updates the popup menu and
 * calls ShowPatientExams, which fills the exam list and the summary. SearchEnabled_ keeps changes
 * made by code from each running a search, and Syncing_ keeps the row-change handler out while a
 * search moves the row. Nothing is searched until the first show creates DB_ and loads the
 * doctors.
 */
#include "UBViewExmManager.h"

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

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace endomira {

namespace {

using TList = TDataModule1::TList;

// The filter panel's height: the patient count and the grid move down by as much when it is
// shown (count label at 20 or 108, grid at 40 or 128 within the list's column).
constexpr int kFilterPanelHeight = 88;

// The fixed 20-pixel height keeps these captions from growing in their column; FormShow sets their
// colours later.
QLabel* CounterLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setIndent(4);
    label->setFixedHeight(20);
    return label;
}

} // namespace

// Builds the widgets but runs no query. DB_ stays null until the first show, so SearchPatients and
// ShowPatientExams return at once while the window is being put together.
TfrmViewExmManager::TfrmViewExmManager(TDataModule1& dataModule, TExamLauncher& launcher,
                                       QWidget* parent)
    : QWidget(parent), DM_(dataModule), Launcher_(launcher) {
    setObjectName(QStringLiteral("frmViewExmManager"));
    setWindowTitle(QStringLiteral("Gerenciador de Exames"));
    // The window deletes itself when closed, and with it go the connections made with this window
    // as their context, including the launcher's below.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pnlReviewTop"));
    bar->setFrameShape(QFrame::StyledPanel);
    BuildTopBar(bar);
    layout->addWidget(bar);

    AddTitle(this, layout, QStringLiteral("Visualização de exames"),
             QStringLiteral("Selecione um exame da lista e clique em \"Visualizar exame\" para "
                            "ver seus resultados e, se desejar, imprimi-los."));

    auto* body = new QHBoxLayout;
    body->setSpacing(12);
    // Stretch factors 11 and 9 split the width between the patient column and the exam column.
    body->addWidget(BuildPatients(), 11);
    body->addWidget(BuildExams(), 9);
    layout->addLayout(body, 1);

    // After an examination window closes, the patients are searched again, keeping the current row
    // number.
    connect(&Launcher_, &TExamLauncher::ExaminationClosed, this,
            [this] { SearchPatients(QString(), true); });
}

TfrmViewExmManager::~TfrmViewExmManager() = default;

void TfrmViewExmManager::BuildTopBar(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    auto* doctorLabel = new QLabel(QStringLiteral("Médico:"), bar);
    doctorLabel->setObjectName(QStringLiteral("Lbl_MVExm_Doctor"));
    Cbb_MVExm_Doctor_ = new QComboBox(bar);
    Cbb_MVExm_Doctor_->setObjectName(QStringLiteral("Cbb_MVExm_Doctor"));
    Cbb_MVExm_Doctor_->setMinimumWidth(320);
    Cbb_MVExm_Doctor_->setMaxVisibleItems(20);
    doctorLabel->setBuddy(Cbb_MVExm_Doctor_);
    Lbl_MVExm_CRM_ = new QLabel(QStringLiteral("CRM"), bar);
    Lbl_MVExm_CRM_->setObjectName(QStringLiteral("Lbl_MVExm_CRM"));
    Lbl_MVExm_CRM_->setMinimumWidth(160);
    Btn_MVExm_Visualizar_ =
        MakeBarButton(bar, "Btn_MVExm_Visualizar", QStringLiteral("Visualizar Exame"), QString());
    SpeedButton1_ = MakeBarButton(bar, "SpeedButton1", QStringLiteral("Menu principal"),
                                  QStringLiteral("Sair da tela de gerenciador de exames"));
    row->addWidget(doctorLabel);
    row->addWidget(Cbb_MVExm_Doctor_);
    row->addSpacing(12);
    row->addWidget(Lbl_MVExm_CRM_);
    row->addStretch(1);
    row->addWidget(Btn_MVExm_Visualizar_);
    row->addWidget(SpeedButton1_);

    // A new doctor means a new patient search, since only patients with an exam by the chosen
    // doctor are listed.
    connect(Cbb_MVExm_Doctor_, &QComboBox::currentIndexChanged, this,
            &TfrmViewExmManager::Cbb_MVExm_DoctorChange);
    connect(Btn_MVExm_Visualizar_, &QPushButton::clicked, this,
            &TfrmViewExmManager::Btn_MVExm_VisualizarClick);
    connect(SpeedButton1_, &QPushButton::clicked, this, [this] { CloseManager(this); });
}

QFrame* TfrmViewExmManager::BuildFilterPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("Pnl_MVExm_1"));
    panel->setFrameShape(QFrame::StyledPanel);
    // With a fixed height, showing the panel moves the count and the grid down by exactly
    // kFilterPanelHeight.
    panel->setFixedHeight(kFilterPanelHeight);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(4);

    auto* nameLabel = new QLabel(QStringLiteral("Paciente"), panel);
    nameLabel->setObjectName(QStringLiteral("Lbl_MVExm_Patient"));
    Edt_MVExm_Patient_ = MakeEdit(panel, "Edt_MVExm_Patient");
    nameLabel->setBuddy(Edt_MVExm_Patient_);
    Btn_MVExm_Select_ = new QPushButton(QStringLiteral("Prontuário"), panel);
    Btn_MVExm_Select_->setObjectName(QStringLiteral("Btn_MVExm_Select"));
    Btn_MVExm_Select_->setAutoDefault(false);
    Edt_MVExm_Handbook_ = MakeEdit(panel, "Edt_MVExm_Handbook");
    auto* status = new QLabel(QStringLiteral("STATUS"), panel);
    Chk_MVExm_Ativo_ = new QCheckBox(QStringLiteral("Ativos"), panel);
    Chk_MVExm_Ativo_->setObjectName(QStringLiteral("Chk_MVExm_Ativo"));
    Chk_MVExm_Ativo_->setChecked(true);
    Chk_MVExm_Inativo_ = new QCheckBox(QStringLiteral("Inativos"), panel);
    Chk_MVExm_Inativo_->setObjectName(QStringLiteral("Chk_MVExm_Inativo"));
    auto* date = new QLabel(QStringLiteral("DATA"), panel);
    Rdb_MVExm_Sempre_ = new QRadioButton(QStringLiteral("Todas"), panel);
    Rdb_MVExm_Sempre_->setObjectName(QStringLiteral("Rdb_MVExm_Sempre"));
    // These starting states match the defaults of TReviewFilterControls: active ticked, inactive
    // not, and all dates.
    Rdb_MVExm_Sempre_->setChecked(true);
    Rdb_MVExm_Hoje_ = new QRadioButton(QStringLiteral("Hoje"), panel);
    Rdb_MVExm_Hoje_->setObjectName(QStringLiteral("Rdb_MVExm_Hoje"));
    // The group keeps exactly one of the two date choices checked.
    auto* dates = new QButtonGroup(panel);
    dates->addButton(Rdb_MVExm_Sempre_);
    dates->addButton(Rdb_MVExm_Hoje_);
    Btn_MVExm_AllPatients_ = new QPushButton(QStringLiteral("Todos os Exames"), panel);
    Btn_MVExm_AllPatients_->setObjectName(QStringLiteral("Btn_MVExm_AllPatients"));
    Btn_MVExm_AllPatients_->setAutoDefault(false);

    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(Edt_MVExm_Patient_, 0, 1, 1, 2);
    grid->addWidget(status, 0, 3);
    grid->addWidget(Chk_MVExm_Ativo_, 0, 4);
    grid->addWidget(Chk_MVExm_Inativo_, 0, 5);
    grid->addWidget(Btn_MVExm_Select_, 1, 0);
    grid->addWidget(Edt_MVExm_Handbook_, 1, 1);
    grid->addWidget(Btn_MVExm_AllPatients_, 1, 2);
    grid->addWidget(date, 1, 3);
    grid->addWidget(Rdb_MVExm_Sempre_, 1, 4);
    grid->addWidget(Rdb_MVExm_Hoje_, 1, 5);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);

    // textChanged also fires on clear() made by code, which is why both edit handlers check
    // SearchEnabled_ and shut it around their own clears.
    connect(Edt_MVExm_Patient_, &QLineEdit::textChanged, this,
            &TfrmViewExmManager::Edt_MVExm_PatientChange);
    connect(Edt_MVExm_Handbook_, &QLineEdit::textChanged, this,
            &TfrmViewExmManager::Edt_MVExm_HandbookChange);
    connect(Btn_MVExm_Select_, &QPushButton::clicked, this,
            &TfrmViewExmManager::Btn_MVExm_SelectClick);
    // The connections use clicked rather than toggled, so the setChecked calls in
    // Btn_MVExm_AllPatientsClick do not call these handlers.
    connect(Chk_MVExm_Ativo_, &QCheckBox::clicked, this, &TfrmViewExmManager::Chk_MVExm_Click);
    connect(Chk_MVExm_Inativo_, &QCheckBox::clicked, this, &TfrmViewExmManager::Chk_MVExm_Click);
    connect(Rdb_MVExm_Sempre_, &QRadioButton::clicked, this,
            &TfrmViewExmManager::Rdb_MVExm_SempreClick);
    connect(Rdb_MVExm_Hoje_, &QRadioButton::clicked, this,
            &TfrmViewExmManager::Rdb_MVExm_HojeClick);
    connect(Btn_MVExm_AllPatients_, &QPushButton::clicked, this,
            &TfrmViewExmManager::Btn_MVExm_AllPatientsClick);
    // The panel starts hidden, matching the label's initial "OFF" text.
    panel->hide();
    return panel;
}

QWidget* TfrmViewExmManager::BuildPatients() {
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("Gpb_MVExm_Patients"));
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(6, 0, 6, 6);
    column->setSpacing(0);

    lbl_Exm_Filtro_ = new QLabel(kFilterOffText, group);
    lbl_Exm_Filtro_->setObjectName(QStringLiteral("lbl_Exm_Filtro"));
    lbl_Exm_Filtro_->setToolTip(QStringLiteral("Filtrar Lista de Paciente"));
    lbl_Exm_Filtro_->setCursor(Qt::PointingHandCursor);
    QFont filterFont = lbl_Exm_Filtro_->font();
    filterFont.setBold(true);
    filterFont.setUnderline(true);
    lbl_Exm_Filtro_->setFont(filterFont);
    lbl_Exm_Filtro_->setFixedHeight(20);
    // The label is made clickable by catching its mouse releases in eventFilter.
    lbl_Exm_Filtro_->installEventFilter(this);
    column->addWidget(lbl_Exm_Filtro_);

    Pnl_MVExm_1_ = BuildFilterPanel(group);
    column->addWidget(Pnl_MVExm_1_);

    Lbl_MVExm_PatientTotal_ =
        CounterLabel(group, "Lbl_MVExm_PatientTotal", QStringLiteral("Nenhum Paciente Listado"));
    column->addWidget(Lbl_MVExm_PatientTotal_);

    // The grid shows the data module's patient list through this model. PatientRowChanged copies
    // the grid's row back into DM_.
    PatientsModel_ = MakeExamPatientsModel(DM_, this);
    Dbg_MVExm_PatientList_ = new TRecordsGrid(PatientsModel_, group);
    Dbg_MVExm_PatientList_->setObjectName(QStringLiteral("Dbg_MVExm_PatientList"));
    Dbg_MVExm_PatientList_->SetStretchColumn(QStringLiteral("PAC_NOME"));
    SetPatientColumnSamples(*Dbg_MVExm_PatientList_);
    // Right-clicks pop up Pum_ExmRev_ at the click point, mapped from viewport to screen
    // coordinates.
    Dbg_MVExm_PatientList_->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(Dbg_MVExm_PatientList_, 1);

    Pum_ExmRev_ = new QMenu(this);
    Pum_ExmRev_->setObjectName(QStringLiteral("Pum_ExmRev"));
    Men_Pop_Ativo_ = Pum_ExmRev_->addAction(QStringLiteral("Tornar Ativo"));
    Men_Pop_Ativo_->setObjectName(QStringLiteral("Men_Pop_Ativo"));
    Men_Pop_Inativo_ = Pum_ExmRev_->addAction(QStringLiteral("Tornar Inativo"));
    Men_Pop_Inativo_->setObjectName(QStringLiteral("Men_Pop_Inativo"));
    connect(Men_Pop_Ativo_, &QAction::triggered, this, &TfrmViewExmManager::Men_Pop_AtivoClick);
    connect(Men_Pop_Inativo_, &QAction::triggered, this, &TfrmViewExmManager::Men_Pop_InativoClick);
    connect(Dbg_MVExm_PatientList_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                Pum_ExmRev_->popup(Dbg_MVExm_PatientList_->viewport()->mapToGlobal(at));
            });

    // The exams and the menu follow the current patient row whoever moves it, once per move:
    // painting the grid runs no search.
    connect(Dbg_MVExm_PatientList_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] {
                // SearchPatients sets Syncing_ while it moves the row itself and then calls
                // PatientRowChanged once. Skipping here keeps that move from running the exam
                // search twice.
                if (!Syncing_) {
                    PatientRowChanged();
                }
            });
    connect(Dbg_MVExm_PatientList_, &TRecordsGrid::KeyPressed, this,
            &TfrmViewExmManager::Dbg_MVExm_PatientListKeyDown);
    connect(Dbg_MVExm_PatientList_, &TRecordsGrid::KeyReleased, this,
            &TfrmViewExmManager::Dbg_MVExm_PatientListKeyUp);
    connect(Dbg_MVExm_PatientList_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmViewExmManager::Dbg_MVExm_PatientListTitleClick);
    return group;
}

QWidget* TfrmViewExmManager::BuildExams() {
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("Gpb_MVExm_Exams"));
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);

    Lbl_MVExm_PatName_ = CounterLabel(group, "Lbl_MVExm_PatName", QStringLiteral("..."));
    QFont nameFont = Lbl_MVExm_PatName_->font();
    nameFont.setBold(true);
    Lbl_MVExm_PatName_->setFont(nameFont);
    Lbl_MVExm_ExameList_ =
        CounterLabel(group, "Lbl_MVExm_ExameList", QStringLiteral("Nenhum Exame Listado"));
    ExamsModel_ = MakeExamListModel(DM_, QStringLiteral("Médico"), this);
    // The exam grid is coloured by the status of the patient whose exams it lists.
    ExamsModel_->SetStatusSource([this] {
        // With no patient row the exams are coloured as active, status 1.
        const int row = Dbg_MVExm_PatientList_->CurrentRow();
        return row >= 0 ? PatientsModel_->RowStatus(row) : 1;
    });
    Dbg_MVExm_ExameList_ = new TRecordsGrid(ExamsModel_, group);
    Dbg_MVExm_ExameList_->setObjectName(QStringLiteral("Dbg_MVExm_ExameList"));
    Dbg_MVExm_ExameList_->SetStretchColumn(QStringLiteral("EXM_MED_NOME"));
    Dbg_MVExm_ExameList_->setContextMenuPolicy(Qt::CustomContextMenu);
    Lbl_MVExm_Abstract_ =
        CounterLabel(group, "Lbl_MVExm_Abstract", QStringLiteral("Resumo do Exame"));
    Mem_MVExm_Resume_ = new QPlainTextEdit(group);
    Mem_MVExm_Resume_->setObjectName(QStringLiteral("Mem_MVExm_Resume"));
    Mem_MVExm_Resume_->setReadOnly(true);
    Mem_MVExm_Resume_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The summary's labels are padded to line up.
    Mem_MVExm_Resume_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    column->addWidget(Lbl_MVExm_PatName_);
    column->addWidget(Lbl_MVExm_ExameList_);
    column->addWidget(Dbg_MVExm_ExameList_, 3);
    column->addWidget(Lbl_MVExm_Abstract_);
    column->addWidget(Mem_MVExm_Resume_, 2);

    Men_Pop_Exm_ = new QMenu(this);
    Men_Pop_Exm_->setObjectName(QStringLiteral("Men_Pop_Exm"));
    Men_Pop_Visualizar_ = Men_Pop_Exm_->addAction(QStringLiteral("Visualizar"));
    Men_Pop_Visualizar_->setObjectName(QStringLiteral("Men_Pop_Visualizar"));
    connect(Men_Pop_Visualizar_, &QAction::triggered, this,
            &TfrmViewExmManager::Btn_MVExm_VisualizarClick);
    connect(Dbg_MVExm_ExameList_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                Men_Pop_Exm_->popup(Dbg_MVExm_ExameList_->viewport()->mapToGlobal(at));
            });
    // Moving the exam row only rewrites the summary; no query runs.
    connect(Dbg_MVExm_ExameList_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmViewExmManager::ShowExamSummary);
    // Double-click, Enter on the exam grid and the popup's "Visualizar" all go through
    // Btn_MVExm_VisualizarClick.
    connect(Dbg_MVExm_ExameList_, &QAbstractItemView::doubleClicked, this,
            &TfrmViewExmManager::Btn_MVExm_VisualizarClick);
    connect(Dbg_MVExm_ExameList_, &TRecordsGrid::KeyPressed, this,
            &TfrmViewExmManager::Dbg_MVExm_ExameListKeyDown);
    connect(Dbg_MVExm_ExameList_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmViewExmManager::Dbg_MVExm_ExameListTitleClick);
    return group;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TfrmViewExmManager::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown_ makes FormShow run only on the first show, so showing the window again, for example
    // after minimising it, reloads nothing.
    if (!Shown_) {
        Shown_ = true;
        FormShow();
    }
}

void TfrmViewExmManager::FormShow() {
    // Created here rather than in the constructor; until this line the searching methods return at
    // once.
    DB_ = std::make_unique<TBDEndomira>(DM_);
    Colour(Chk_MVExm_Ativo_, TRecordsGridModel::ActiveRowColour());
    Colour(Chk_MVExm_Inativo_, TRecordsGridModel::InactiveRowColour());
    {
        // Searches stay off while the doctor box is filled, since adding the first item and
        // setting index 0 both emit currentIndexChanged.
        const TRefreshGate::TShut shut(SearchEnabled_);
        // ChosenDoctor indexes ReviewDoctorTable_ by the box's own index, so the loaded doctors
        // are appended after whatever entry already stands for this first item.
        Cbb_MVExm_Doctor_->addItem(QStringLiteral("Todos..."));
        try {
            const std::vector<TDoctorList> doctors = LoadActiveDoctors(DM_, Cbb_MVExm_Doctor_);
            ReviewDoctorTable_.insert(ReviewDoctorTable_.end(), doctors.begin(), doctors.end());
        } catch (const TDBError& error) {
            DB_->ShowDBError(2, error.Message());
        }
        Cbb_MVExm_Doctor_->setCurrentIndex(0);
    }
    // The gate is opened explicitly and the first search is run by hand, because no signal fired a
    // search while the gate was shut.
    SearchEnabled_.SetOpen(true);
    SearchPatients(QString(), false);
    // The four captions share one background made from the kCounter constants, with white text.
    const QColor counter(kCounterRed, kCounterGreen, kCounterBlue);
    for (QLabel* label :
         {Lbl_MVExm_PatientTotal_, Lbl_MVExm_PatName_, Lbl_MVExm_ExameList_, Lbl_MVExm_Abstract_}) {
        Colour(label, counter, Qt::white);
    }
    // Focus starts on the patient grid, so the keys handled in Dbg_MVExm_PatientListKeyDown work
    // at once.
    Dbg_MVExm_PatientList_->setFocus();
}

void TfrmViewExmManager::closeEvent(QCloseEvent* event) {
    // The close is never refused. EnableMenus runs on every close, and WA_DeleteOnClose then
    // deletes the window.
    event->accept();
    EnableMenus();
}

// ---------------------------------------------------------------------------------------------
// The lists

const TDoctorList& TfrmViewExmManager::ChosenDoctor() const {
    const int index = Cbb_MVExm_Doctor_->currentIndex();
    if (index < 0 || index >= static_cast<int>(ReviewDoctorTable_.size())) {
        return ReviewDoctorTable_.front();
    }
    return ReviewDoctorTable_[static_cast<std::size_t>(index)];
}

int TfrmViewExmManager::CurrentPatientId() const {
    const int row = Dbg_MVExm_PatientList_->CurrentRow();
    // 0 stands for no patient, which PatientRowActions reads as an empty list and ListExams
    // receives as the patient id.
    return row >= 0 ? PatientsModel_->Value(row, QStringLiteral("PAC_ID")).toInt() : 0;
}

int TfrmViewExmManager::CurrentExamId() const {
    const int row = Dbg_MVExm_ExameList_->CurrentRow();
    return row >= 0 ? ExamsModel_->Value(row, QStringLiteral("EXM_ID")).toInt() : 0;
}

void TfrmViewExmManager::SearchPatients(const QString& sortColumn, bool keepRow) {
    // Searches do nothing while the gate is shut or before FormShow. Each call reads every filter
    // control afresh, so the controls are the only record of the filter. sortColumn is the field
    // of a clicked title, or empty.
    if (!SearchEnabled_.Open() || !DB_) {
        return;
    }
    TReviewFilterControls controls;
    controls.FilterOn = !FilterIsOff(lbl_Exm_Filtro_->text());
    controls.Name = Edt_MVExm_Patient_->text();
    controls.HandBookIsCPF = Btn_MVExm_Select_->text() == QStringLiteral("CPF");
    controls.HandBook = Edt_MVExm_Handbook_->text();
    controls.Active = Chk_MVExm_Ativo_->isChecked();
    controls.Inactive = Chk_MVExm_Inativo_->isChecked();
    controls.Today = Rdb_MVExm_Hoje_->isChecked();
    const TDoctorList& doctor = ChosenDoctor();
    controls.DoctorId = doctor.Id;
    const TReviewSearch search = ReviewSearchFor(controls, QDate::currentDate());

    // The row number is taken before the refill. keepRow puts back the same number, not the same
    // patient: if row 3 was selected, row 3 stays selected, whichever patient the new list puts
    // there.
    const int row = Dbg_MVExm_PatientList_->CurrentRow();
    int count = 0;
    // Syncing_ stays set until the grid's row has been set below, so row changes caused by the
    // refill start no exam search of their own.
    Syncing_ = true;
    try {
        count = DB_->ListPatients(search.Name, search.Status, search.RecordNumber, search.CPF,
                                  search.DoctorId, QString(), search.DateFrom, search.DateTo,
                                  sortColumn, 0);
        if (keepRow) {
            DM_.SetCurrentRow(TList::Patients, row);
        }
    } catch (const TDBError& error) {
        Syncing_ = false;
        DB_->ShowDBError(1, error.Message());
        // After a failure the count is taken from the rows the data module still holds, so the
        // label matches what the grid shows.
        count = DM_.RowCount(TList::Patients);
    }
    // The grid's selection follows the data module's current row, whether it was set by the refill
    // or put back above.
    Dbg_MVExm_PatientList_->SetCurrentRow(DM_.CurrentRow(TList::Patients));
    Syncing_ = false;
    Lbl_MVExm_PatientTotal_->setText(ReviewPatientCountText(count));
    // An entry with no CRM blanks the caption instead of showing a bare "CRM : ".
    Lbl_MVExm_CRM_->setText(doctor.CRM.isEmpty() ? QString()
                                                 : QStringLiteral("CRM : ") + doctor.CRM);
    // Called directly because the handler was kept out during the refill, and because the row
    // number can stay the same while the patient under it changes.
    PatientRowChanged();
}

void TfrmViewExmManager::PatientRowChanged() {
    const int row = Dbg_MVExm_PatientList_->CurrentRow();
    if (row >= 0) {
        // The data module's patient row follows the grid, so code reading DM_'s current patient
        // sees the one selected here.
        DM_.SetCurrentRow(TList::Patients, row);
    }
    // inserting is false because this window never edits a patient. An empty grid passes id 0 and
    // status 0, which turns both menu entries off.
    const TPatientRowActions actions =
        PatientRowActions(CurrentPatientId(), row >= 0 ? PatientsModel_->RowStatus(row) : 0, false);
    Men_Pop_Ativo_->setEnabled(actions.RestoreEnabled);
    Men_Pop_Inativo_->setEnabled(actions.EraseEnabled);
    ShowPatientExams(QString());
}

void TfrmViewExmManager::ShowPatientExams(const QString& sortColumn) {
    if (!DB_) {
        return;
    }
    const int row = Dbg_MVExm_PatientList_->CurrentRow();
    Lbl_MVExm_PatName_->setText(PatientNameCaption(
        row >= 0 ? CellText(PatientsModel_->Value(row, QStringLiteral("PAC_NOME"))) : QString()));
    ++ExamSearchCount_;
    int count = 0;
    try {
        count =
            DB_->ListExams(CurrentPatientId(), ChosenDoctor().Id, QString(), QString(), sortColumn);
    } catch (const TDBError& error) {
        DB_->ShowDBError(3, error.Message());
    }
    Lbl_MVExm_ExameList_->setText(ExamCountText(count));
    // Row 0 selects the first exam. When the list is empty, CurrentRow stays -1.
    Dbg_MVExm_ExameList_->SetCurrentRow(0);
    // An empty list moves no row: the summary is emptied here.
    ShowExamSummary();
}

void TfrmViewExmManager::ShowExamSummary() {
    // Cleared first, so each early return leaves the summary empty.
    Mem_MVExm_Resume_->clear();
    const int examRow = Dbg_MVExm_ExameList_->CurrentRow();
    const int patientRow = Dbg_MVExm_PatientList_->CurrentRow();
    // Without an exam the summary stays empty rather than showing another patient's exam.
    if (examRow < 0 || patientRow < 0) {
        return;
    }
    // Exam values are taken as the exam grid displays them, so the date appears as "dd/mm/yyyy"
    // and a null value appears as empty text.
    auto exam = [&](const char* column) {
        return ExamsModel_->DisplayText(examRow, QString::fromLatin1(column));
    };
    TExamSummaryValues values;
    values.ExamId = exam("EXM_ID");
    values.Doctor = exam("EXM_MED_NOME");
    // The patient's name comes from the patient grid's current row, not from the exam row.
    values.Patient = CellText(PatientsModel_->Value(patientRow, QStringLiteral("PAC_NOME")));
    values.Eye = exam("EXM_OLHO");
    values.Date = exam("EXM_DATA");
    values.Diagnosis = exam("EXM_DIAGNOSTICO");
    values.Remarks = exam("EXM_OBSERVACAO");
    Mem_MVExm_Resume_->setPlainText(ExamSummaryLines(values).join(u'\n'));
}

// ---------------------------------------------------------------------------------------------
// The filter

bool TfrmViewExmManager::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release on the filter label is consumed. Returning true stops the label
    // from handling it further; every other event goes on to the base class.
    if (watched == lbl_Exm_Filtro_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        lbl_Exm_FiltroClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmViewExmManager::lbl_Exm_FiltroClick() {
    // The label's text is the only record of the filter's state. The off text holds no "ON", so a
    // click from off turns the filter on and shows the panel.
    const bool on = !lbl_Exm_Filtro_->text().contains(QStringLiteral("ON"));
    lbl_Exm_Filtro_->setText(on ? kFilterOnText : kFilterOffText);
    Pnl_MVExm_1_->setVisible(on);
    // The count and the grid move at once, before the list is searched again.
    if (QLayout* column = Pnl_MVExm_1_->parentWidget()->layout()) {
        // activate applies the new geometry now instead of on a later pass of the event loop.
        column->activate();
    }
    SearchPatients(QString(), false);
}

void TfrmViewExmManager::Cbb_MVExm_DoctorChange() {
    SearchPatients(QString(), false);
}

void TfrmViewExmManager::Edt_MVExm_PatientChange() {
    if (!SearchEnabled_.Open()) {
        return;
    }
    {
        // Name and handbook exclude each other. The other field is cleared with the gate shut, so
        // that clear's own textChanged runs no search and only the search below runs.
        const TRefreshGate::TShut shut(SearchEnabled_);
        if (!Edt_MVExm_Handbook_->text().isEmpty()) {
            Edt_MVExm_Handbook_->clear();
        }
    }
    SearchPatients(QString(), false);
}

void TfrmViewExmManager::Edt_MVExm_HandbookChange() {
    if (!SearchEnabled_.Open()) {
        return;
    }
    {
        // This mirrors Edt_MVExm_PatientChange: the name is cleared with the gate shut, then one
        // search runs.
        const TRefreshGate::TShut shut(SearchEnabled_);
        if (!Edt_MVExm_Patient_->text().isEmpty()) {
            Edt_MVExm_Patient_->clear();
        }
    }
    SearchPatients(QString(), false);
}

void TfrmViewExmManager::Btn_MVExm_SelectClick() {
    // The button's text decides whether the handbook is read as a CPF or a record number.
    Btn_MVExm_Select_->setText(Btn_MVExm_Select_->text() == QStringLiteral("Prontuário")
                                   ? QStringLiteral("CPF")
                                   : QStringLiteral("Prontuário"));
    // No search is called here. Clearing a non-empty handbook fires Edt_MVExm_HandbookChange,
    // which searches with the new kind; an empty handbook leaves the list as it was.
    if (!Edt_MVExm_Handbook_->text().isEmpty()) {
        Edt_MVExm_Handbook_->clear();
    }
    Edt_MVExm_Handbook_->setFocus();
}

void TfrmViewExmManager::Chk_MVExm_Click() {
    // keepRow is true, so the same row number stays selected after a status box is toggled.
    SearchPatients(QString(), true);
}

void TfrmViewExmManager::Rdb_MVExm_SempreClick() {
    SearchPatients(QString(), false);
}

void TfrmViewExmManager::Rdb_MVExm_HojeClick() {
    SearchPatients(QString(), false);
}

void TfrmViewExmManager::Btn_MVExm_AllPatientsClick() {
    {
        // All five controls are reset with the gate shut, so one search runs, at the end. Both
        // status boxes end ticked, giving status 2 when the filter is on.
        const TRefreshGate::TShut shut(SearchEnabled_);
        Edt_MVExm_Patient_->clear();
        Edt_MVExm_Handbook_->clear();
        Chk_MVExm_Ativo_->setChecked(true);
        Chk_MVExm_Inativo_->setChecked(true);
        Rdb_MVExm_Sempre_->setChecked(true);
    }
    SearchPatients(QString(), false);
}

// ---------------------------------------------------------------------------------------------
// The grids

void TfrmViewExmManager::Dbg_MVExm_PatientListTitleClick(int column) {
    // A header click sorts by that column's field; a column with no field name is ignored.
    const QString field = PatientsModel_->FieldName(column);
    if (!field.isEmpty()) {
        SearchPatients(field, false);
    }
}

void TfrmViewExmManager::Dbg_MVExm_ExameListTitleClick(int column) {
    const QString field = ExamsModel_->FieldName(column);
    if (!field.isEmpty()) {
        // Only the exams are listed again; the patient list and its row stay as they are.
        ShowPatientExams(field);
    }
}

void TfrmViewExmManager::Dbg_MVExm_PatientListKeyDown(int key) {
    // This runs after the grid has moved its selection, so the row is the one the key landed on.
    const int row = Dbg_MVExm_PatientList_->CurrentRow();
    if (row < 0) {
        return;
    }
    const TPatientKeyAction action = PatientKeyAction(key, PatientsModel_->RowStatus(row));
    if (!action.Ask) {
        return;
    }
    if (ShowMessageDlg(action.Question, TMsgKind::Confirmation, mbYes | mbNo) == mbYes) {
        SetStatusOfCurrentPatient(action.NewStatus);
    }
    // The list is searched again, keeping the row number, whatever the answer, so a "No" also
    // refreshes it.
    SearchPatients(QString(), true);
}

void TfrmViewExmManager::Dbg_MVExm_PatientListKeyUp(int key) {
    // Enter on the patient grid moves focus to the exams; Escape on the exam grid brings it back.
    if (IsEnter(key)) {
        Dbg_MVExm_ExameList_->setFocus();
    }
}

void TfrmViewExmManager::Dbg_MVExm_ExameListKeyDown(int key) {
    if (IsEnter(key)) {
        Btn_MVExm_VisualizarClick();
    } else if (key == Qt::Key_Escape) {
        Dbg_MVExm_PatientList_->setFocus();
    }
}

void TfrmViewExmManager::SetStatusOfCurrentPatient(int status) {
    const int id = CurrentPatientId();
    // An id of 0 or below means no patient row and changes nothing. A database error is shown, and
    // the caller's search still runs.
    if (id <= 0) {
        return;
    }
    try {
        DB_->SetPatientStatus(id, status);
    } catch (const TDBError& error) {
        DB_->ShowDBError(1, error.Message());
    }
}

void TfrmViewExmManager::Men_Pop_AtivoClick() {
    // The status change is followed by a search that keeps the row, so the row's colour and the
    // menu entries follow the new status.
    SetStatusOfCurrentPatient(1);
    SearchPatients(QString(), true);
}

void TfrmViewExmManager::Men_Pop_InativoClick() {
    SetStatusOfCurrentPatient(0);
    SearchPatients(QString(), true);
}

void TfrmViewExmManager::Btn_MVExm_VisualizarClick() {
    const int examId = CurrentExamId();
    // Id 0 means no exam row is selected, for example for a patient without exams.
    if (examId == 0) {
        return;
    }
    // One examination window at a time: the one already open is closed first.
    if (Launcher_.ExaminationOpen()) {
        ShowMessageBox(kCloseExaminationFirst, QStringLiteral("Aviso"));
        return;
    }
    // Menus are disabled before the examination opens; this window's closeEvent turns them back
    // on.
    DisableMenus();
    Launcher_.OpenStoredExam(examId);
}

} // namespace endomira
