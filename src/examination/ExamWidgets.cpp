/*
 * Small Qt helpers that the examination pages use to build their widgets the same way. Each one
 * creates or changes widgets under a parent or owner that it is given, and the Qt parent owns
 * whatever is created.
 */
#include "ExamWidgets.h"

#include <QButtonGroup>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace endomira {

QToolButton* MakeTextButton(QWidget* parent, const char* name, const QString& caption,
                            const QString& hint) {
    // The button belongs to the given parent.
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// Each button is made checkable before it joins the group. In an exclusive group, checking one
// button unchecks the one that was checked before.
QButtonGroup* Exclusive(QObject* owner, std::initializer_list<QToolButton*> buttons) {
    // The group belongs to owner, not to the buttons.
    auto* group = new QButtonGroup(owner);
    group->setExclusive(true);
    for (QToolButton* button : buttons) {
        button->setCheckable(true);
        group->addButton(button);
    }
    return group;
}

void Fill(QWidget* widget, const QColor& colour) {
    // Without auto-fill, the widget does not paint the palette's Window colour.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// titleName may be null, which leaves the heading without an object name. The heading is added to
// the layout before the instructions.
void AddPageHeading(QWidget* page, QVBoxLayout* layout, const QString& title, const char* titleName,
                    const QString& help, const char* helpName) {
    auto* heading = new QLabel(title, page);
    if (titleName != nullptr) {
        heading->setObjectName(QString::fromLatin1(titleName));
    }
    QFont big = heading->font();
    big.setBold(true);
    // Four points larger than the label's default font.
    big.setPointSize(big.pointSize() + 4);
    heading->setFont(big);
    auto* instructions = new QLabel(help, page);
    instructions->setObjectName(QString::fromLatin1(helpName));
    // Word wrap lets the long help texts break inside the page's width.
    instructions->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(instructions);
}

} // namespace endomira
