#pragma once

// Reaching a window's controls by their object names and using them as an operator does, for
// the tests that drive the real windows.

#include <QAbstractButton>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QTest>
#include <QWidget>

namespace endomira::testsupport {

// The named control of a window; a missing control ends the test run with its name.
template <typename T> T* Find(const QObject* form, const char* name) {
    T* child = form->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no control %s", name);
    }
    return child;
}

inline QString Label(const QWidget* form, const char* name) {
    return Find<QLabel>(form, name)->text();
}

// A left click on the named button, whatever its kind.
inline void Click(const QWidget* form, const char* name) {
    QTest::mouseClick(Find<QAbstractButton>(form, name), Qt::LeftButton);
}

// Types text as keystrokes; characters outside ASCII go as key events of their own, which the
// toolkit's key simulation cannot send.
inline void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClicks(widget, QString(c));
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

} // namespace endomira::testsupport
