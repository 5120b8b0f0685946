/*
 * Edits the program settings in a tabbed dialog of line edits, one per configuration field, loaded
 * from and saved to the program-wide settings object. The edits are read and written through an
 * array indexed by field. Comparison with the stored values and the button rules come from free
 * functions, so the dialog only wires edits, buttons and questions together. Values load on the
 * first show, and each change to an edit updates OK and Aplicar. Aplicar saves after a
 * confirmation, and closing with pending changes asks whether to discard them.
 */
#include "UfrmCfgCamCap.h"

#include "MainMenus.h"
#include "MessageService.h"
#include "SingleLineText.h"
#include "UBIniSettings.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <variant>
#include <vector>

namespace endomira {

namespace {

// The page headers' background.
const QColor kHeaderColour(17, 159, 255);

// Builds a bold white-on-blue label; the palette's background is painted only because
// autoFillBackground is set. Pages use size 12 and sub-headers size 10.
QLabel* Header(const QString& text, QWidget* parent, int pointSize) {
    auto* header = new QLabel(text, parent);
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, kHeaderColour);
    palette.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(palette);
    QFont font = header->font();
    font.setBold(true);
    font.setPointSize(pointSize);
    header->setFont(font);
    header->setContentsMargins(8, 4, 8, 4);
    return header;
}

// One edit of a page. A Width greater than zero fixes the edit's width and aligns it left, while
// zero lets it stretch from a minimum of 380 pixels. An empty Note adds no third-column label.
struct FieldRow {
    TCfgField Field;
    const char* Name;
    QString Caption;
    QString Note;
    int Width;
};

} // namespace

TfrmCfgCamCap::TfrmCfgCamCap(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmCfgCamCap"));
    setWindowTitle(QStringLiteral("Configuração"));
    setAttribute(Qt::WA_DeleteOnClose);

    Pages_ = new QTabWidget(this);
    Pages_->setObjectName(QStringLiteral("pgCfgs"));
    Pages_->setDocumentMode(true);

    // Builds one tab: a header, then a grid whose rows are either a sub-header (a QString spanning
    // all three columns) or a field row with caption, edit and optional note.
    auto addPage = [&](const char* name, const QString& caption, const QString& header,
                       const std::vector<std::variant<FieldRow, QString>>& rows) {
        auto* page = new QWidget(Pages_);
        page->setObjectName(QString::fromLatin1(name));
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 8);
        column->addWidget(Header(header, page, 12));
        auto* grid = new QGridLayout;
        grid->setContentsMargins(14, 8, 14, 0);
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(8);
        int row = 0;
        for (const auto& item : rows) {
            if (const auto* subheader = std::get_if<QString>(&item)) {
                grid->addWidget(Header(*subheader, page, 10), row++, 0, 1, 3);
                continue;
            }
            const auto& f = std::get<FieldRow>(item);
            auto* label = new QLabel(f.Caption, page);
            auto* edit = new QLineEdit(page);
            edit->setObjectName(QString::fromLatin1(f.Name));
            label->setBuddy(edit);
            if (f.Width > 0) {
                edit->setFixedWidth(f.Width);
            } else {
                edit->setMinimumWidth(380);
            }
            grid->addWidget(label, row, 0, Qt::AlignRight);
            grid->addWidget(edit, row, 1, f.Width > 0 ? Qt::AlignLeft : Qt::Alignment());
            if (!f.Note.isEmpty()) {
                auto* note = new QLabel(f.Note, page);
                QPalette palette = note->palette();
                palette.setColor(QPalette::WindowText, QColor(90, 90, 90));
                note->setPalette(palette);
                grid->addWidget(note, row, 2);
            }
            // Every field index below kCfgFieldCount must get a row on some page, because
            // EditTexts and LoadDialogValues use each slot without a null check.
            Edits_[static_cast<std::size_t>(f.Field)] = edit;
            const TCfgField field = f.Field;
            connect(edit, &QLineEdit::textChanged, this, [this, edit, field] {
                // A pasted text keeps its line breaks in an edit; none may reach the settings.
                if (HasLineBreak(edit->text())) {
                    // The cursor position comes from cleaning only the text before it, so the
                    // cursor stays after the same character once the whole text is cleaned.
                    const int cursor = static_cast<int>(
                        SingleLineText(edit->text().left(edit->cursorPosition())).size());
                    // setText raises textChanged again with clean text, and that call reaches
                    // EditChanged. Returning here keeps one change from being handled twice.
                    edit->setText(SingleLineText(edit->text()));
                    edit->setCursorPosition(cursor);
                    return;
                }
                EditChanged(field);
            });
            ++row;
        }
        // The notes column takes the spare width, so captions and edits stay packed on the left.
        grid->setColumnStretch(2, 1);
        column->addLayout(grid);
        column->addStretch();
        Pages_->addTab(page, caption);
    };

    addPage("tbsCanais", QStringLiteral("Canais"), QStringLiteral("Configuração de canais"),
            {FieldRow{TCfgField::MainCam, "edtMainCam", QStringLiteral("Câmera Principal:"),
                      QStringLiteral("(nº do canal)"), 60},
             FieldRow{TCfgField::AuxCam, "edtAuxCam", QStringLiteral("Câmera Secundária:"),
                      QStringLiteral("(nº do canal)"), 60}});
    addPage("tbsCaptura", QStringLiteral("Captura"), QStringLiteral("Configurações de captura"),
            {FieldRow{TCfgField::MaxCaptures, "edtNumMaxCaptures",
                      QStringLiteral("Nº máximo de capturas:"), QStringLiteral("(1 a 300)"), 60},
             QStringLiteral("Configs. captura automática"),
             FieldRow{TCfgField::Average, "edtNCAverageValue", QStringLiteral("Média:"),
                      QStringLiteral("(valor médio de NC)"), 80},
             FieldRow{TCfgField::SD, "edtNCSDValue", QStringLiteral("D.P.:"),
                      QStringLiteral("(valor do desvio padrão dos NCs)"), 80},
             FieldRow{TCfgField::Tolerance, "edtTolerance", QStringLiteral("Tolerância:"),
                      QStringLiteral("(valor entre 0 e 1 - 0 = 0% e 1 = 100%)"), 80}});
    addPage(
        "tbsDadosClinica", QStringLiteral("Dados da Clínica"), QStringLiteral("Dados da Clínica"),
        {FieldRow{TCfgField::ClinicName, "edtClinicName", QStringLiteral("Nome:"), {}, 0},
         FieldRow{TCfgField::ClinicAddress, "edtClinicAddress", QStringLiteral("Endereço:"), {}, 0},
         FieldRow{TCfgField::ClinicPhone, "edtClinicPhone", QStringLiteral("Telefone:"), {}, 0}});

    BtnOK_ = new QPushButton(QStringLiteral("OK"), this);
    BtnOK_->setObjectName(QStringLiteral("btnOK"));
    BtnApply_ = new QPushButton(QStringLiteral("Aplicar"), this);
    BtnApply_->setObjectName(QStringLiteral("btnApply"));
    // Aplicar starts disabled, because nothing differs from the stored values until an edit
    // changes.
    BtnApply_->setEnabled(false);
    BtnCancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel_->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {BtnOK_, BtnApply_, BtnCancel_}) {
        b->setMinimumWidth(90);
        // No button is a default button, so pressing Enter in an edit presses none of them.
        b->setAutoDefault(false);
    }
    connect(BtnOK_, &QPushButton::clicked, this, &TfrmCfgCamCap::btnOKClick);
    connect(BtnApply_, &QPushButton::clicked, this, &TfrmCfgCamCap::btnApplyClick);
    connect(BtnCancel_, &QPushButton::clicked, this, &TfrmCfgCamCap::btnCancelClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK_);
    buttons->addWidget(BtnApply_);
    buttons->addWidget(BtnCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages_);
    layout->addLayout(buttons);
    setMinimumSize(640, 330);
}

TfrmCfgCamCap::~TfrmCfgCamCap() = default;

void TfrmCfgCamCap::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window shown again (restored from minimised) keeps what the operator typed.
    if (IsOpen_) {
        return;
    }
    IsOpen_ = true;
    // The first show starts on the first page and reads the stored values, replacing whatever the
    // edits held.
    Pages_->setCurrentIndex(0);
    LoadDialogValues();
}

// Collects the edits' current texts into a TCfgTexts indexed by field.
TCfgTexts TfrmCfgCamCap::EditTexts() const {
    TCfgTexts texts;
    for (int i = 0; i < kCfgFieldCount; ++i) {
        texts.Text[static_cast<std::size_t>(i)] = Edits_[static_cast<std::size_t>(i)]->text();
    }
    return texts;
}

void TfrmCfgCamCap::LoadDialogValues() {
    const TBIniSettings* settings = ProgramSettings();
    if (settings == nullptr) {
        return;
    }
    const TCfgTexts stored = StoredCfgTexts(*settings);
    // Loading_ makes EditChanged ignore the textChanged signals these setText calls raise. The
    // buttons are then set once afterwards: Aplicar off, OK on.
    Loading_ = true;
    for (int i = 0; i < kCfgFieldCount; ++i) {
        Edits_[static_cast<std::size_t>(i)]->setText(stored.Text[static_cast<std::size_t>(i)]);
    }
    Loading_ = false;
    SetButtons(TCfgButtons{false, true});
}

bool TfrmCfgCamCap::SaveDialogValues() {
    TBIniSettings* settings = ProgramSettings();
    if (settings == nullptr) {
        return false;
    }
    // SaveCfgTexts reports a field that failed. The dialog shows its message, switches to the page
    // that holds that edit (the edit's parent widget) and selects the edit's text so it can be
    // typed again.
    if (const auto failure = SaveCfgTexts(EditTexts(), *settings)) {
        ShowMessageDlg(failure->Message, TMsgKind::Error);
        QLineEdit* edit = Edit(failure->Field);
        Pages_->setCurrentWidget(edit->parentWidget());
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    return true;
}

// Without settings nothing counts as changed, so closing never asks a question.
bool TfrmCfgCamCap::HasChanges() const {
    const TBIniSettings* settings = ProgramSettings();
    return settings != nullptr && endomira::HasChanges(EditTexts(), StoredCfgTexts(*settings));
}

void TfrmCfgCamCap::SetButtons(TCfgButtons buttons) {
    BtnApply_->setEnabled(buttons.ApplyEnabled);
    BtnOK_->setEnabled(buttons.OKEnabled);
}

void TfrmCfgCamCap::EditChanged(TCfgField field) {
    const TBIniSettings* settings = ProgramSettings();
    if (Loading_ || settings == nullptr) {
        return;
    }
    // ButtonsAfterChange receives the current button state along with the texts, so the new state
    // can depend on which field changed and on what the buttons showed before.
    SetButtons(ButtonsAfterChange(field, EditTexts(), StoredCfgTexts(*settings),
                                  TCfgButtons{BtnApply_->isEnabled(), BtnOK_->isEnabled()}));
}

void TfrmCfgCamCap::btnApplyClick() {
    ApplyChanges();
}

bool TfrmCfgCamCap::ApplyChanges() {
    const TMsgButton answer =
        ShowMessageBox(QStringLiteral("Modificações nos valores de configuração foram "
                                      "detectadas!\rDeseja realmente aplicá-las?"),
                       QStringLiteral("Aviso"), mbYes | mbNo);
    // Yes saves. No reloads the stored values into the edits, discarding what was typed. Both
    // paths return true, so a caller closing the dialog goes on.
    if (answer == mbYes) {
        if (!SaveDialogValues()) {
            // What did not convert, and what follows it, is still pending: "OK" must not
            // discard it unseen.
            const bool pending = HasChanges();
            // For example, a failed save whose texts still differ from the stored ones turns
            // Aplicar on and OK off.
            SetButtons(TCfgButtons{pending, !pending});
            return false;
        }
    } else {
        LoadDialogValues();
    }
    SetButtons(TCfgButtons{false, true});
    return true;
}

// Returns whether the dialog may close: true when there are no changes or the operator discards
// them, otherwise the result of ApplyChanges.
bool TfrmCfgCamCap::ResolvePendingChanges() {
    if (!HasChanges()) {
        return true;
    }
    const TMsgButton answer =
        ShowMessageBox(QStringLiteral("Existem mudanças não salvas. Deseja descartá-las?"),
                       QStringLiteral("Aviso"), mbYes | mbNo);
    // On No the changes are applied, with their own question; a save stopped by a field that
    // did not convert keeps the dialog open on that field.
    return answer == mbYes || ApplyChanges();
}

// OK closes without asking about pending changes; only the button state decides when it can be
// pressed.
void TfrmCfgCamCap::btnOKClick() {
    CloseDialog();
}

void TfrmCfgCamCap::btnCancelClick() {
    if (!ResolvePendingChanges()) {
        return;
    }
    CloseDialog();
}

// ClosingByButton_ is set only around the close call, during which the close event reaches
// closeEvent. This skips the question for OK and for a Cancelar that already resolved it. Inside
// the workspace the sub-window is closed, which closes the dialog with it.
void TfrmCfgCamCap::CloseDialog() {
    ClosingByButton_ = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->close();
    } else {
        close();
    }
    ClosingByButton_ = false;
}

void TfrmCfgCamCap::closeEvent(QCloseEvent* event) {
    // The window's own close button is "Cancelar".
    if (!ClosingByButton_ && !ResolvePendingChanges()) {
        event->ignore();
        return;
    }
    // IsOpen_ is cleared so that a later show reads the stored values again. EnableMenus is called
    // only on an accepted close, so a refused close leaves the menus as they were.
    IsOpen_ = false;
    event->accept();
    EnableMenus();
}

} // namespace endomira
