/*
 * Runs the doctor registry window: a toolbar, a form built from registration, contact and notes
 * groups, and a grid over the data module's doctor list. Selecting a row copies it into the form
 * and the Doctor_ record. "New" clears the form and locks the grid until Save or Cancel. Save
 * copies the form into Doctor_, writes it through DB_, reloads the list in id order and puts the
 * cursor back on the saved doctor. Doctor_.Id set to -1 marks an insertion, and the grid row is
 * mirrored into DM_'s current row for the doctor list so that reloads return to it.
 */
#include "UfrmDoctorManager.h"

#include "DBError.h"
#include "FormFields.h"
#include "ListModel.h"
#include "MainMenus.h"
#include "MessageService.h"
#include "RecordsGrid.h"
#include "RecordsLogic.h"
#include "UBDEndomira.h"
#include "UDataModule1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace endomira {

namespace {

using TList = TDataModule1::TList;

} // namespace

TfrmDoctorManager::TfrmDoctorManager(TDataModule1& dataModule, QWidget* parent)
    : QWidget(parent), DM_(dataModule) {
    setObjectName(QStringLiteral("frmDoctorManager"));
    setWindowTitle(QStringLiteral("Médico"));
    // Qt deletes the window once it has closed, so no caller may keep using the pointer after
    // closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pnlDoctorData"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    Spb_BDNew_ = MakeBarButton(bar, "Spb_BDNew", QStringLiteral("Iniciar novo cadastro"),
                               QStringLiteral("Novo Médico"));
    Spb_BDSave_ = MakeBarButton(bar, "Spb_BDSave", QStringLiteral("Salvar/Atualizar cadastro"),
                                QStringLiteral("Salvar Dados do Médico"));
    Spb_BDErase_ = MakeBarButton(bar, "Spb_BDErase", QStringLiteral("Inativar cadastro"),
                                 QStringLiteral("Tornar o Médico Selecionado Inativo"));
    Spb_BDRestore_ =
        MakeBarButton(bar, "Spb_BDRestore", QStringLiteral("Recuperar todos cadastros inativos"),
                      QStringLiteral("Tornar Todos os Médicos Cadastrados Ativos"));
    // Cancel has no hint text and starts hidden. It is visible only while a new record is being
    // entered.
    Spb_BDCancel_ =
        MakeBarButton(bar, "Spb_BDCancel", QStringLiteral("Cancelar inserção"), QString());
    SpeedButton1_ = MakeBarButton(bar, "SpeedButton1", QStringLiteral("Menu Principal"),
                                  QStringLiteral("Sair do Formulário"));
    for (QPushButton* b : {Spb_BDNew_, Spb_BDSave_, Spb_BDErase_, Spb_BDRestore_, Spb_BDCancel_}) {
        row->addWidget(b);
    }
    row->addStretch(1);
    row->addWidget(SpeedButton1_);
    Spb_BDCancel_->hide();
    layout->addWidget(bar);

    AddTitle(this, layout, QStringLiteral("Cadastro de médicos"),
             QStringLiteral("Selecione um médico da lista para visualizar ou atualizar seus dados. "
                            "Para cadastrar um novo médico clique em \"Iniciar novo cadastro\"."));

    auto* body = new QHBoxLayout;
    body->setSpacing(10);
    auto* form = new QVBoxLayout;
    form->addWidget(BuildRegistro());
    form->addWidget(BuildContato());
    form->addWidget(BuildObservacoes(), 1);
    // Stretch factors 11 and 9 split the width between the form column and the doctor list.
    body->addLayout(form, 11);

    auto* listGroup = new QGroupBox(this);
    listGroup->setObjectName(QStringLiteral("Gpb_Doc_List"));
    auto* column = new QVBoxLayout(listGroup);
    column->setSpacing(0);
    column->setContentsMargins(6, 4, 6, 6);
    lbl_Doc_Info_List_ = new QLabel(listGroup);
    lbl_Doc_Info_List_->setObjectName(QStringLiteral("lbl_Doc_Info_List"));
    lbl_Doc_Info_List_->setFixedHeight(18);
    lbl_Doc_Info_List_->setIndent(4);
    Colour(lbl_Doc_Info_List_, QColor(58, 110, 165), Qt::white);
    column->addWidget(lbl_Doc_Info_List_);
    GridModel_ = new TRecordsGridModel(
        DM_.IBQMedList(),
        {{QStringLiteral("MED_ID"), QStringLiteral("ID")},
         {QStringLiteral("MED_NOME"), QStringLiteral("Nome")},
         {QStringLiteral("MED_CRM"), QStringLiteral("CRM")},
         {QStringLiteral("MED_ESPECIALIDADE"), QStringLiteral("Especialidade")}},
        QString(), this);
    Dbg_Doc_Manager_ = new TRecordsGrid(GridModel_, listGroup);
    Dbg_Doc_Manager_->SetStretchColumn(QStringLiteral("MED_NOME"));
    Dbg_Doc_Manager_->SetColumnSample(QStringLiteral("MED_ID"), QStringLiteral("00000"));
    Dbg_Doc_Manager_->SetColumnSample(QStringLiteral("MED_CRM"), QStringLiteral("0000000000"));
    Dbg_Doc_Manager_->SetColumnSample(QStringLiteral("MED_ESPECIALIDADE"),
                                      QStringLiteral("Oftalmologia"));
    Dbg_Doc_Manager_->setObjectName(QStringLiteral("Dbg_Doc_Manager"));
    column->addWidget(Dbg_Doc_Manager_, 1);
    body->addWidget(listGroup, 9);
    layout->addLayout(body, 1);

    connect(Spb_BDNew_, &QPushButton::clicked, this, &TfrmDoctorManager::Spb_BDNewClick);
    connect(Spb_BDSave_, &QPushButton::clicked, this, &TfrmDoctorManager::Spb_BDSaveClick);
    connect(Spb_BDErase_, &QPushButton::clicked, this, &TfrmDoctorManager::Spb_BDEraseClick);
    connect(Spb_BDRestore_, &QPushButton::clicked, this, &TfrmDoctorManager::Spb_BDRestoreClick);
    connect(Spb_BDCancel_, &QPushButton::clicked, this, &TfrmDoctorManager::Spb_BDCancelClick);
    connect(SpeedButton1_, &QPushButton::clicked, this, [this] { CloseManager(this); });
    connect(Dbg_Doc_Manager_, &QAbstractItemView::clicked, this,
            &TfrmDoctorManager::Dbg_Doc_ManagerCellClick);
    connect(Dbg_Doc_Manager_, &TRecordsGrid::KeyPressed, this,
            &TfrmDoctorManager::Dbg_Doc_ManagerKeyDown);
}

TfrmDoctorManager::~TfrmDoctorManager() = default;

QGroupBox* TfrmDoctorManager::BuildRegistro() {
    auto* group = new QGroupBox(QStringLiteral("Registro"), this);
    group->setObjectName(QStringLiteral("GPb_Doc_Registro"));
    // Kept so SetFieldsEnabled can switch the whole group on and off at once.
    GPb_Doc_Registro_ = group;
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(10);
    Edt_Doc_Name_ = MakeEdit(group, "Edt_Doc_Name");
    Cbb_Doc_Sex_ = MakeCombo(group, "Cbb_Doc_Sex", SexItems(), false);
    Edt_Doc_CRM_ = MakeEdit(group, "Edt_Doc_CRM");
    Edt_Doc_Especialidade_ = MakeEdit(group, "Edt_Doc_Especialidade");
    // Identidade_ keeps the whole set of identity widgets for LoadIdentity, ClearIdentity and
    // IdentityToRecord. The single members below point at the same widgets.
    Identidade_ = MakeIdentityFields(group, QStringLiteral("Doc"), "Nasc", false);
    Mke_Doc_CPF_ = Identidade_.CPF;
    Edt_Doc_RG_ = Identidade_.RG;
    Edt_Doc_Orgao_ = Identidade_.Orgao;
    Mke_Doc_Nasc_ = Identidade_.Nascimento;
    Edt_Doc_Natural_ = Identidade_.Natural;
    Cbb_Doc_NatUF_ = Identidade_.NatUF;
    Edt_Doc_Pai_ = Identidade_.Pai;
    Edt_Doc_Mae_ = Identidade_.Mae;

    AddLabelled(grid, 0, 0, QStringLiteral("Nome"), Edt_Doc_Name_, 3);
    AddLabelled(grid, 0, 3, QStringLiteral("Sexo"), Cbb_Doc_Sex_);
    AddLabelled(grid, 1, 0, QStringLiteral("CRM"), Edt_Doc_CRM_);
    AddLabelled(grid, 1, 1, QStringLiteral("Especialidade"), Edt_Doc_Especialidade_, 3);
    AddIdentityRows(grid, Identidade_);

    LimitToColumn(Edt_Doc_Name_, QStringLiteral("MED_NOME"));
    LimitToColumn(Edt_Doc_CRM_, QStringLiteral("MED_CRM"));
    LimitToColumn(Edt_Doc_Especialidade_, QStringLiteral("MED_ESPECIALIDADE"));
    LimitIdentity(Identidade_, QStringLiteral("MED"), QStringLiteral("MED_NATURAL_UF"));
    return group;
}

QGroupBox* TfrmDoctorManager::BuildContato() {
    const TContactFields fields = BuildContactGroup(this, QStringLiteral("Doc"), false);
    // Contato_ is the contact counterpart of Identidade_: the whole set is used for loading,
    // clearing and copying into the record, and the single pointers are the same widgets.
    Contato_ = fields;
    LimitContact(fields, QStringLiteral("MED"));
    GPb_Doc_Contato_ = fields.Group;
    Edt_Doc_Logradouro_ = fields.Logradouro;
    Edt_Doc_Complemento_ = fields.Complemento;
    Edt_Doc_Bairro_ = fields.Bairro;
    Edt_Doc_Cidade_ = fields.Cidade;
    Cbb_Doc_UF_ = fields.UF;
    Mke_Doc_CEP_ = fields.CEP;
    Mke_Doc_Fone1_ = fields.Fone1;
    Mke_Doc_Fone2_ = fields.Fone2;
    Mke_Doc_Fone3_ = fields.Fone3;
    Edt_Doc_Email_ = fields.Email;
    return fields.Group;
}

QGroupBox* TfrmDoctorManager::BuildObservacoes() {
    const TNotesFields notes =
        BuildNotesGroup(this, "GPb_Doc_Observacoes", "Mem_Doc_Observacoes", "btn_doc_MemoClear");
    Mem_Doc_Observacoes_ = notes.Memo;
    btn_doc_MemoClear_ = notes.Clear;
    // BuildNotesGroup only creates the clear button, so its click is wired here.
    connect(btn_doc_MemoClear_, &QPushButton::clicked, this,
            &TfrmDoctorManager::btn_doc_MemoClearClick);
    return notes.Group;
}

void TfrmDoctorManager::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown_ makes FormShow run on the first show only. Showing the window again after a hide
    // neither reopens DB_ nor reloads the list.
    if (!Shown_) {
        Shown_ = true;
        FormShow();
    }
}

void TfrmDoctorManager::FormShow() {
    // DB_ is created here rather than in the constructor, so AtualizarListadeMedicos does nothing
    // until the window has been shown once.
    DB_ = std::make_unique<TBDEndomira>(DM_);
    AtualizarListadeMedicos(QString());
    // Save, Erase and Restore stay hidden, and the form stays disabled, until a grid row is
    // clicked.
    Spb_BDSave_->hide();
    Spb_BDErase_->hide();
    Spb_BDRestore_->hide();
    SetFieldsEnabled(false);
}

void TfrmDoctorManager::closeEvent(QCloseEvent* event) {
    // Closing is never refused.
    event->accept();
    EnableMenus();
}

// Reloads the doctor list sorted by orderColumn (an empty string is passed for the default order)
// and shows its count. If ListDoctors throws, the error is shown and the count falls back to the
// rows the model already holds. The grid then returns to the row stored in DM_ for the doctor
// list, not to the row it was on before.
void TfrmDoctorManager::AtualizarListadeMedicos(const QString& orderColumn) {
    if (!DB_) {
        return;
    }
    int count = 0;
    try {
        count = DB_->ListDoctors(QString(), 1, orderColumn);
    } catch (const TDBError& error) {
        DB_->ShowDBError(2, error.Message());
        count = GridModel_->rowCount();
    }
    Dbg_Doc_Manager_->SetCurrentRow(DM_.CurrentRow(TList::Doctors));
    lbl_Doc_Info_List_->setText(DoctorCountText(count));
}

// Copies the grid's current row into the form. With no current row (row < 0), every cell reads as
// an empty QVariant, so all fields are cleared and Doctor_.Id becomes 0. Id 0 means no doctor is
// loaded, unlike -1, which means a new record. DM_'s stored row only changes when there is a real
// row.
void TfrmDoctorManager::DbGridToRegEdit() {
    const int row = Dbg_Doc_Manager_->CurrentRow();
    if (row >= 0) {
        DM_.SetCurrentRow(TList::Doctors, row);
    }
    // This cell reader is handed to LoadIdentity and LoadContact so they read the same row by
    // column name.
    auto cell = [&](const QString& column) {
        return row >= 0 ? GridModel_->Value(row, column) : QVariant();
    };
    auto value = [&](const char* column) { return CellText(cell(QString::fromLatin1(column))); };
    Doctor_.Id = row >= 0 ? GridModel_->Value(row, QStringLiteral("MED_ID")).toInt() : 0;
    Edt_Doc_Name_->setText(value("MED_NOME"));
    // The stored sex value is trimmed before it is matched against the combo's items.
    SetComboText(Cbb_Doc_Sex_, value("MED_SEXO").trimmed());
    Edt_Doc_CRM_->setText(value("MED_CRM"));
    Edt_Doc_Especialidade_->setText(value("MED_ESPECIALIDADE"));
    LoadIdentity(Identidade_, QStringLiteral("MED"), QStringLiteral("MED_NATURAL_UF"), cell);
    LoadContact(Contato_, QStringLiteral("MED"), cell);
    Mem_Doc_Observacoes_->setPlainText(value("MED_OBSERVACOES"));
}

void TfrmDoctorManager::ClearFields() {
    for (QLineEdit* edit : {Edt_Doc_Name_, Edt_Doc_CRM_, Edt_Doc_Especialidade_}) {
        edit->clear();
    }
    // Index -1 leaves the sex combo with no selection, rather than showing the first item.
    Cbb_Doc_Sex_->setCurrentIndex(-1);
    ClearIdentity(Identidade_);
    ClearContact(Contato_);
    Mem_Doc_Observacoes_->clear();
}

void TfrmDoctorManager::SetFieldsEnabled(bool enabled) {
    GPb_Doc_Registro_->setEnabled(enabled);
    GPb_Doc_Contato_->setEnabled(enabled);
    Mem_Doc_Observacoes_->setEnabled(enabled);
    btn_doc_MemoClear_->setEnabled(enabled);
}

// A click opens the row for editing: Save, Erase and Restore appear and the form is enabled before
// it is filled.
void TfrmDoctorManager::Dbg_Doc_ManagerCellClick() {
    Spb_BDSave_->show();
    Spb_BDErase_->show();
    Spb_BDRestore_->show();
    SetFieldsEnabled(true);
    DbGridToRegEdit();
}

void TfrmDoctorManager::Dbg_Doc_ManagerKeyDown(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        DbGridToRegEdit();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Edt_Doc_Name_->setFocus();
        break;
    case Qt::Key_Delete:
        // The doctor deactivated is the one of the row the key was pressed on, whatever row
        // was loaded last.
        DbGridToRegEdit();
        // Deactivation uses Doctor_.Id, which DbGridToRegEdit has just set from this row.
        Spb_BDEraseClick();
        break;
    default:
        break;
    }
}

// Id -1 tells Spb_BDSaveClick to insert a new record. The grid is disabled so the selected row
// cannot change mid-entry, and Erase and Restore are hidden because they act on a selected doctor.
void TfrmDoctorManager::Spb_BDNewClick() {
    Spb_BDCancel_->show();
    Spb_BDSave_->show();
    Dbg_Doc_Manager_->setEnabled(false);
    Spb_BDErase_->hide();
    Spb_BDRestore_->hide();
    SetFieldsEnabled(true);
    Doctor_.Id = -1;
    ClearFields();
    Edt_Doc_Name_->setFocus();
}

// Whatever was typed stays in the form, which is only disabled. The grid is enabled again, but no
// row is reloaded until one is clicked.
void TfrmDoctorManager::Spb_BDCancelClick() {
    Dbg_Doc_Manager_->setEnabled(true);
    Spb_BDSave_->hide();
    Spb_BDErase_->hide();
    Spb_BDRestore_->hide();
    Spb_BDCancel_->hide();
    SetFieldsEnabled(false);
}

void TfrmDoctorManager::btn_doc_MemoClearClick() {
    Mem_Doc_Observacoes_->clear();
}

// Doctor_.Id is left untouched, because it is what decides between insert and update on save.
void TfrmDoctorManager::FormToDoctor() {
    Doctor_.Nome = Edt_Doc_Name_->text();
    Doctor_.Sexo = ComboText(Cbb_Doc_Sex_);
    Doctor_.CRM = Edt_Doc_CRM_->text();
    Doctor_.Especialidade = Edt_Doc_Especialidade_->text();
    IdentityToRecord(Identidade_, Doctor_);
    ContactToRecord(Contato_, Doctor_);
    Doctor_.Observacoes = Mem_Doc_Observacoes_->toPlainText();
}

// Only name, specialty, identity and contact fields are written back. Sex, CRM and notes keep what
// is in the form.
void TfrmDoctorManager::DoctorBackToForm() {
    Edt_Doc_Name_->setText(Doctor_.Nome);
    Edt_Doc_Especialidade_->setText(Doctor_.Especialidade);
    IdentityBackToForm(Identidade_, Doctor_);
    ContactBackToForm(Contato_, Doctor_);
}

// Reopens the doctor list and puts both the grid and DM_'s stored row on `row`. If the reopen
// throws, the error is shown but the row is still set. The count is taken from the model
// afterwards.
void TfrmDoctorManager::ReopenListAt(int row) {
    try {
        DM_.ReopenList(QStringLiteral("doctor"));
    } catch (const TDBError& error) {
        DB_->ShowDBError(2, error.Message());
    }
    Dbg_Doc_Manager_->SetCurrentRow(row);
    DM_.SetCurrentRow(TList::Doctors, row);
    lbl_Doc_Info_List_->setText(DoctorCountText(GridModel_->rowCount()));
}

void TfrmDoctorManager::Spb_BDSaveClick() {
    // isNew is taken before the save, because the save may change Doctor_.Id.
    const bool isNew = Doctor_.Id == -1;
    FormToDoctor();
    // The row is captured before any reload, to use as the fallback position.
    const int row = Dbg_Doc_Manager_->CurrentRow();
    // On failure the list is reopened at the old row. The form keeps the typed values, Save stays
    // visible, and for a new record the grid stays disabled, so the user can correct the entry and
    // save again.
    if (!DB_->SaveDoctor(Doctor_)) {
        ReopenListAt(row);
        return;
    }
    DoctorBackToForm();
    // The list is reloaded in MED_ID order, so row numbers can differ from those before the save.
    AtualizarListadeMedicos(QStringLiteral("MED_ID"));
    int target = row;
    QString message;
    if (isNew) {
        // The new doctor has the highest id: the last row.
        target =
            GridModel_->RowOf(QStringLiteral("MED_ID"), Doctor_.Id, GridModel_->rowCount() - 1);
        Spb_BDSave_->hide();
        Dbg_Doc_Manager_->setEnabled(true);
        message = QStringLiteral("Novo Registro Cadastrado Com Sucesso!");
    } else {
        // The list is now in id order: the row of the doctor just saved, not the old number.
        target = GridModel_->RowOf(QStringLiteral("MED_ID"), Doctor_.Id, row);
        message = QStringLiteral("Registro Atualizado Com Sucesso!");
    }
    // The order of steps matters here. The grid is placed on the saved doctor first, then the
    // message is shown, then the list is reopened, which moves the grid back to that same target
    // row.
    Dbg_Doc_Manager_->SetCurrentRow(target);
    ShowMessageDlg(message, TMsgKind::Information, mbOK);
    Dbg_Doc_Manager_->setFocus();
    // Committing reopens the list on its first row: the grid comes back to the doctor saved.
    ReopenListAt(target);
}

// Deactivates the doctor last loaded into the form, reloads the list, and selects the row above.
// For example, removing row 4 selects row 3 and loads that doctor into the form. Removing row 0
// asks the grid for row -1.
void TfrmDoctorManager::Spb_BDEraseClick() {
    const int row = Dbg_Doc_Manager_->CurrentRow();
    DB_->DeactivateDoctor(Doctor_.Id);
    AtualizarListadeMedicos(QString());
    // The row above the one that left the list.
    Dbg_Doc_Manager_->SetCurrentRow(row - 1);
    DbGridToRegEdit();
}

// Reactivates every doctor and reloads the list at DM_'s stored row. The form is not reloaded.
void TfrmDoctorManager::Spb_BDRestoreClick() {
    DB_->RestoreAllDoctors();
    AtualizarListadeMedicos(QString());
}

} // namespace endomira
