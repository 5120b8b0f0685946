/*
 * Builds, lays out and fills the form widgets that the patient and doctor managers share:
 * captioned grid cells, plain, masked and combo edits, bar buttons, the window title, and the
 * identity, contact and notes groups. The group builders name each control from a kind, a prefix
 * and a field. A manager then places the fields, caps the free texts at their database column
 * lengths with the Limit functions, and fills them from a list row with the Load functions. Load
 * reads each cell by column name through a TRowValue and turns nulls into empty text, so a missing
 * row empties the form. The Clear functions empty the same fields.
 */
#include "FormFields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "DateText.h"
#include "Schema.h"

namespace endomira {

// A null cell gives an empty string whatever the column's type, so a field set from it is simply
// blank.
QString CellText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

void Colour(QWidget* widget, const QColor& background, const QColor& text) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, text);
    widget->setPalette(colours);
    // A child widget paints its palette's Window colour only when it fills its own background, so
    // without this the background colour would not show.
    widget->setAutoFillBackground(true);
}

// Each logical row takes two grid rows, caption above field; row 2, for example, puts the caption
// in grid row 4 and the field in row 5. The label shares the field's parent, and as its buddy its
// mnemonic moves focus to the field.
QLabel* AddLabelled(QGridLayout* grid, int row, int column, const QString& caption, QWidget* field,
                    int columnSpan) {
    auto* label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    grid->addWidget(label, row * 2, column, 1, columnSpan);
    grid->addWidget(field, row * 2 + 1, column, 1, columnSpan);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QLineEdit* MakeMasked(QWidget* parent, const char* name, TMaskKind kind) {
    QLineEdit* edit = MakeEdit(parent, name);
    edit->setInputMask(InputMask(kind));
    // Room for the whole mask in the program's font, whatever the column width.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(InputMask(kind)) + 24);
    return edit;
}

QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items, bool editable,
                     bool upperCase) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(editable);
    combo->addItems(items);
    // Adding items to a combo box chooses the first one; this starts the box with nothing chosen.
    combo->setCurrentIndex(-1);
    if (editable) {
        // Text typed into an editable box never becomes a new item of the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->lineEdit()->clear();
        if (upperCase) {
            QLineEdit* line = combo->lineEdit();
            // textEdited fires only for the operator's own typing, not for setText, so this
            // handler does not call itself again. The cursor is put back because setText moves it
            // to the end; typing "a" inside "sP" gives "SAP" with the cursor still after the new
            // letter.
            QObject::connect(line, &QLineEdit::textEdited, line, [line](const QString& text) {
                const QString upper = text.toUpper();
                if (upper != text) {
                    const int cursor = line->cursorPosition();
                    line->setText(upper);
                    line->setCursorPosition(cursor);
                }
            });
        }
    }
    return combo;
}

void LimitToColumn(QLineEdit* edit, const QString& column) {
    // A column without a known text length leaves the field unlimited.
    if (const int length = TextColumnLength(column); length > 0) {
        edit->setMaxLength(length);
    }
}

void LimitToColumn(QComboBox* combo, const QString& column) {
    // A fixed list has no line edit and only offers its own items, so there is nothing to limit.
    if (combo->isEditable()) {
        LimitToColumn(combo->lineEdit(), column);
    }
}

QPushButton* MakeBarButton(QWidget* parent, const char* name, const QString& caption,
                           const QString& hint) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setStatusTip(hint);
    // Enter never presses a bar button by default, and a mouse click leaves focus where it was;
    // only Tab reaches the button.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    button->setMinimumHeight(34);
    // A hidden button keeps its place: its neighbours never move into it, so that a click
    // aimed at one button never lands on another.
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    return button;
}

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void AddTitle(QWidget* window, QVBoxLayout* layout, const QString& title, const QString& help) {
    auto* titleLabel = new QLabel(title, window);
    titleLabel->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = titleLabel->font();
    // The title is one and a half times the inherited size, e.g. 10 points becomes 15.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    auto* helpLabel = new QLabel(help, window);
    helpLabel->setObjectName(QStringLiteral("lblHelp"));
    helpLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    layout->addWidget(helpLabel);
}

void CloseManager(QWidget* window) {
    // A manager shown in a sub-window of the main window is closed with its frame; closing only
    // the inner widget would leave the empty frame standing.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        sub->close();
    } else {
        window->close();
    }
}

QString ComboText(const QComboBox* combo) {
    // An editable box returns whatever has been typed, even text that matches no item.
    if (combo->isEditable()) {
        return combo->currentText();
    }
    return combo->currentIndex() >= 0 ? combo->currentText() : QString();
}

void SetComboText(QComboBox* combo, const QString& text) {
    // An empty text chooses nothing. Otherwise the match is on the whole string without regard to
    // case, so "sp" chooses an item "SP".
    const int index = text.isEmpty() ? -1 : combo->findText(text, Qt::MatchFixedString);
    combo->setCurrentIndex(index);
    if (combo->isEditable()) {
        // The edit shows the item's own spelling when one matched, and the text as given when none
        // did.
        combo->setEditText(index >= 0 ? combo->itemText(index) : text);
    }
}

void SetMaskedText(QLineEdit* edit, const QString& text) {
    edit->setText(text);
}

TIdentityFields MakeIdentityFields(QWidget* group, const QString& prefix, const char* birthField,
                                   bool editableNatUF) {
    // Builds names such as "Mke_X_CPF" from kind "Mke", prefix "X" and field "CPF". The Latin-1
    // bytes live until the end of the calling statement, so constData stays valid for the Make
    // call that takes it.
    auto name = [&prefix](const char* kind, const char* field) {
        return QStringLiteral("%1_%2_%3")
            .arg(QString::fromLatin1(kind), prefix, QString::fromLatin1(field))
            .toLatin1();
    };
    TIdentityFields f;
    f.CPF = MakeMasked(group, name("Mke", "CPF").constData(), TMaskKind::CPF);
    f.RG = MakeEdit(group, name("Edt", "RG").constData());
    f.Orgao = MakeEdit(group, name("Edt", "Orgao").constData());
    f.Nascimento = MakeMasked(group, name("Mke", birthField).constData(), TMaskKind::Date);
    f.Natural = MakeEdit(group, name("Edt", "Natural").constData());
    f.NatUF = MakeCombo(group, name("Cbb", "NatUF").constData(), StateCodes(), editableNatUF);
    f.Pai = MakeEdit(group, name("Edt", "Pai").constData());
    f.Mae = MakeEdit(group, name("Edt", "Mae").constData());
    return f;
}

void AddIdentityRows(QGridLayout* grid, const TIdentityFields& fields) {
    // Rows 2 to 4 take grid rows 4 to 9, which leaves grid rows 0 to 3 to the caller's own fields.
    // Birthplace spans three columns beside its state, and father and mother take two columns
    // each.
    AddLabelled(grid, 2, 0, QStringLiteral("CPF"), fields.CPF);
    AddLabelled(grid, 2, 1, QStringLiteral("RG"), fields.RG);
    AddLabelled(grid, 2, 2, QStringLiteral("Orgão Expeditor"), fields.Orgao);
    AddLabelled(grid, 2, 3, QStringLiteral("Nasc."), fields.Nascimento);
    AddLabelled(grid, 3, 0, QStringLiteral("Naturalidade"), fields.Natural, 3);
    AddLabelled(grid, 3, 3, QStringLiteral("UF"), fields.NatUF);
    AddLabelled(grid, 4, 0, QStringLiteral("Pai"), fields.Pai, 2);
    AddLabelled(grid, 4, 2, QStringLiteral("Mãe"), fields.Mae, 2);
    // The four columns share the group's width equally.
    for (int c = 0; c < 4; ++c) {
        grid->setColumnStretch(c, 1);
    }
}

void ClearIdentity(const TIdentityFields& fields) {
    // The masked fields are cleared like the others; the state of birth goes through SetComboText
    // so that an editable box also loses its typed text.
    for (QLineEdit* edit : {fields.CPF, fields.RG, fields.Orgao, fields.Nascimento, fields.Natural,
                            fields.Pai, fields.Mae}) {
        edit->clear();
    }
    SetComboText(fields.NatUF, QString());
}

void LimitIdentity(const TIdentityFields& fields, const QString& columnPrefix,
                   const QString& natUFColumn) {
    const auto column = [&](const char* field) {
        return columnPrefix + QLatin1Char('_') + QString::fromLatin1(field);
    };
    // CPF and birth date are not limited here, because their masks already fix their length.
    LimitToColumn(fields.RG, column("RG"));
    LimitToColumn(fields.Orgao, column("ORGAO"));
    LimitToColumn(fields.Natural, column("NATURAL"));
    LimitToColumn(fields.NatUF, natUFColumn);
    LimitToColumn(fields.Pai, column("PAI"));
    LimitToColumn(fields.Mae, column("MAE"));
}

void LoadIdentity(const TIdentityFields& fields, const QString& columnPrefix,
                  const QString& natUFColumn, const TRowValue& value) {
    auto column = [&](const char* field) {
        return value(columnPrefix + QLatin1Char('_') + QString::fromLatin1(field));
    };
    SetMaskedText(fields.CPF, CellText(column("CPF")));
    fields.RG->setText(CellText(column("RG")));
    fields.Orgao->setText(CellText(column("ORGAO")));
    // The birth date is shown only when the cell holds a date; a null or any other value leaves
    // the field blank.
    const QVariant birth = column("NASCIMENTO");
    SetMaskedText(fields.Nascimento,
                  birth.typeId() == QMetaType::QDate ? DateToText(birth.toDate()) : QString());
    fields.Natural->setText(CellText(column("NATURAL")));
    // The state of birth has a column of its own, named apart from the prefix.
    SetComboText(fields.NatUF, CellText(value(natUFColumn)));
    fields.Pai->setText(CellText(column("PAI")));
    fields.Mae->setText(CellText(column("MAE")));
}

TContactFields BuildContactGroup(QWidget* parent, const QString& prefix, bool editableUF) {
    auto name = [&prefix](const char* kind, const char* field) {
        return QStringLiteral("%1_%2_%3")
            .arg(QString::fromLatin1(kind), prefix, QString::fromLatin1(field))
            .toLatin1();
    };
    TContactFields f;
    f.Group = new QGroupBox(QStringLiteral("Contato"), parent);
    f.Group->setObjectName(QString::fromLatin1(name("GPb", "Contato")));
    auto* grid = new QGridLayout(f.Group);
    // Tight row spacing keeps each caption close to the field below it.
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(10);
    f.Logradouro = MakeEdit(f.Group, name("Edt", "Logradouro").constData());
    f.Complemento = MakeEdit(f.Group, name("Edt", "Complemento").constData());
    f.Bairro = MakeEdit(f.Group, name("Edt", "Bairro").constData());
    f.Cidade = MakeEdit(f.Group, name("Edt", "Cidade").constData());
    f.UF = MakeCombo(f.Group, name("Cbb", "UF").constData(), StateCodes(), editableUF);
    f.CEP = MakeMasked(f.Group, name("Mke", "CEP").constData(), TMaskKind::CEP);
    f.Fone1 = MakeMasked(f.Group, name("Mke", "Fone1").constData(), TMaskKind::Phone);
    f.Fone2 = MakeMasked(f.Group, name("Mke", "Fone2").constData(), TMaskKind::Phone);
    f.Fone3 = MakeMasked(f.Group, name("Mke", "Fone3").constData(), TMaskKind::Phone);
    f.Email = MakeEdit(f.Group, name("Edt", "Email").constData());

    // The street spans three columns with the complement in the fourth, and the e-mail spans all
    // four columns of its row.
    AddLabelled(grid, 0, 0, QStringLiteral("Lograd."), f.Logradouro, 3);
    AddLabelled(grid, 0, 3, QStringLiteral("Complemento"), f.Complemento);
    AddLabelled(grid, 1, 0, QStringLiteral("Bairro"), f.Bairro);
    AddLabelled(grid, 1, 1, QStringLiteral("Cidade"), f.Cidade);
    AddLabelled(grid, 1, 2, QStringLiteral("UF"), f.UF);
    AddLabelled(grid, 1, 3, QStringLiteral("CEP"), f.CEP);
    AddLabelled(grid, 2, 0, QStringLiteral("Fone1"), f.Fone1);
    AddLabelled(grid, 2, 1, QStringLiteral("Fone2"), f.Fone2);
    AddLabelled(grid, 2, 2, QStringLiteral("Fone3"), f.Fone3);
    AddLabelled(grid, 3, 0, QStringLiteral("Email"), f.Email, 4);
    for (int c = 0; c < 4; ++c) {
        grid->setColumnStretch(c, 1);
    }
    return f;
}

void ClearContact(const TContactFields& fields) {
    for (QLineEdit* edit : {fields.Logradouro, fields.Complemento, fields.Bairro, fields.Cidade,
                            fields.CEP, fields.Fone1, fields.Fone2, fields.Fone3, fields.Email}) {
        edit->clear();
    }
    // The state box is emptied through SetComboText, which clears both the choice and any typed
    // text.
    SetComboText(fields.UF, QString());
}

void LimitContact(const TContactFields& fields, const QString& columnPrefix) {
    const auto column = [&](const char* field) {
        return columnPrefix + QLatin1Char('_') + QString::fromLatin1(field);
    };
    LimitToColumn(fields.Logradouro, column("LOGRADOURO"));
    LimitToColumn(fields.Complemento, column("COMPLEMENTO"));
    LimitToColumn(fields.Bairro, column("BAIRRO"));
    LimitToColumn(fields.Cidade, column("CIDADE"));
    // Through the combo overload the state is limited only when the box is editable. CEP and the
    // phones are left to their masks.
    LimitToColumn(fields.UF, column("UF"));
    LimitToColumn(fields.Email, column("EMAIL"));
}

void LoadContact(const TContactFields& fields, const QString& columnPrefix,
                 const TRowValue& value) {
    auto column = [&](const char* field) {
        // Every cell goes through CellText, so a null value or a missing row fills a field with
        // empty text.
        return CellText(value(columnPrefix + QLatin1Char('_') + QString::fromLatin1(field)));
    };
    fields.Logradouro->setText(column("LOGRADOURO"));
    fields.Complemento->setText(column("COMPLEMENTO"));
    fields.Bairro->setText(column("BAIRRO"));
    fields.Cidade->setText(column("CIDADE"));
    SetComboText(fields.UF, column("UF"));
    SetMaskedText(fields.CEP, column("CEP"));
    SetMaskedText(fields.Fone1, column("FONE1"));
    SetMaskedText(fields.Fone2, column("FONE2"));
    SetMaskedText(fields.Fone3, column("FONE3"));
    fields.Email->setText(column("EMAIL"));
}

TNotesFields BuildNotesGroup(QWidget* parent, const char* groupName, const char* memoName,
                             const char* clearName) {
    TNotesFields f;
    f.Group = new QGroupBox(QStringLiteral("Observações"), parent);
    f.Group->setObjectName(QString::fromLatin1(groupName));
    auto* row = new QHBoxLayout(f.Group);
    f.Memo = new QPlainTextEdit(f.Group);
    f.Memo->setObjectName(QString::fromLatin1(memoName));
    f.Memo->setMinimumHeight(60);
    f.Clear = new QPushButton(QStringLiteral("Limpar"), f.Group);
    f.Clear->setObjectName(QString::fromLatin1(clearName));
    // Enter typed in the notes never presses "Limpar" by default.
    f.Clear->setAutoDefault(false);
    auto* side = new QVBoxLayout;
    side->addWidget(f.Clear);
    // The stretch under the button keeps it at the top beside the notes.
    side->addStretch(1);
    // The notes take all the width the button leaves.
    row->addWidget(f.Memo, 1);
    row->addLayout(side);
    return f;
}

} // namespace endomira
