#pragma once

#include <QColor>
#include <QString>

#include <initializer_list>

class QButtonGroup;
class QObject;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace endomira {

// Building blocks shared by the pages of the examination window.

// A text-only tool button with its name, caption and hint; the page gives it its size and focus.
QToolButton* MakeTextButton(QWidget* parent, const char* name, const QString& caption,
                            const QString& hint);

// Two or three buttons of which exactly one is down.
QButtonGroup* Exclusive(QObject* owner, std::initializer_list<QToolButton*> buttons);

// Paints a widget's background in one colour.
void Fill(QWidget* widget, const QColor& colour);

// A page's title in large bold type and its instructions under it, added to the page's column.
void AddPageHeading(QWidget* page, QVBoxLayout* layout, const QString& title, const char* titleName,
                    const QString& help, const char* helpName);

} // namespace endomira
