#include "ChildWindows.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <algorithm>

namespace endomira {

namespace {

constexpr const char* kHoldsMenus = "endomiraHoldsMenus";
constexpr const char* kStaysMaximised = "endomiraStaysMaximised";

} // namespace

TChildWindows::TChildWindows(QMdiArea* workspace, QObject* parent)
    : QObject(parent), Workspace_(workspace) {
    // By default the workspace maximises whatever child is activated after a maximised one: a
    // centred child of fixed size would lose its frame and land in the top left corner.
    Workspace_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
}

QMdiSubWindow* TChildWindows::Add(QWidget* form, TChildPlacement placement, bool holdsMenus) {
    const bool maximised = placement == TChildPlacement::Maximised;
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Without border and title bar, a maximised child has no buttons to minimise or restore it,
    // and none are put into the main window's menu bar.
    const Qt::WindowFlags flags = maximised ? Qt::SubWindow | Qt::FramelessWindowHint
                                            : Qt::SubWindow | Qt::CustomizeWindowHint |
                                                  Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    QMdiSubWindow* sub = Workspace_->addSubWindow(form, flags);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setObjectName(form->objectName() + QStringLiteral("Frame"));
    sub->setWindowIcon(Workspace_->window()->windowIcon());
    sub->setProperty(kHoldsMenus, holdsMenus || maximised);
    sub->setProperty(kStaysMaximised, maximised);
    sub->installEventFilter(this);
    form->installEventFilter(this);
    if (sub->property(kHoldsMenus).toBool()) {
        // Queued: while the window is being destroyed the workspace still lists it.
        connect(sub, &QObject::destroyed, this, &TChildWindows::MenuHolderClosed,
                Qt::QueuedConnection);
    }
    if (maximised) {
        sub->setSystemMenu(nullptr);
        sub->showMaximized();
    } else {
        // A centred child keeps its size: it is a dialog, not a workspace.
        sub->adjustSize();
        sub->setFixedSize(sub->sizeHint());
        const QRect area = Workspace_->viewport()->rect();
        sub->move(std::max(0, (area.width() - sub->width()) / 2),
                  std::max(0, (area.height() - sub->height()) / 2));
        sub->show();
    }
    sub->setFocus();
    return sub;
}

bool TChildWindows::MenusHeld() const {
    const auto subs = Workspace_->subWindowList();
    return std::any_of(subs.begin(), subs.end(), [this](const QMdiSubWindow* sub) {
        if (!sub->property(kHoldsMenus).toBool() || sub->isHidden()) {
            return false;
        }
        const QWidget* form = sub->widget();
        return form == nullptr || (form != Closing_.data() && !form->isHidden());
    });
}

void TChildWindows::Activate(QMdiSubWindow* sub) const {
    Workspace_->setActiveSubWindow(sub);
    sub->raise();
}

bool TChildWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        Closing_ = sub != nullptr ? sub->widget() : qobject_cast<QWidget*>(watched);
        // A close that the child refuses leaves it open: from the next turn of the event loop
        // it counts again.
        QTimer::singleShot(0, this, [this] { Closing_ = nullptr; });
    } else if (event->type() == QEvent::WindowStateChange) {
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        if (sub != nullptr && sub->property(kStaysMaximised).toBool() && !sub->isMaximized()) {
            // Put back once the workspace has finished the change it was asked for.
            QMetaObject::invokeMethod(
                sub,
                [sub] {
                    if (!sub->isMaximized()) {
                        sub->showMaximized();
                    }
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace endomira
