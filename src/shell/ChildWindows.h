#pragma once

#include <QObject>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace endomira {

// How a child window sits in the workspace.
enum class TChildPlacement { Maximised, Centred };

// The child windows of the main window's workspace, and the rules every one of them follows
// by being hosted here:
// - a maximised child has no border and no title bar, offers no minimise or restore (neither
//   in the menu bar nor through its system menu) and is put back to maximised whatever asks it
//   to leave that state;
// - a centred child keeps its place and its frame when the others come and go (the workspace
//   does not maximise a child because it is activated after a maximised one);
// - a child that holds the menu (every maximised child, and a centred one opened by a menu
//   command) keeps the main window's commands disabled as long as it is open.
class TChildWindows final : public QObject {
    Q_OBJECT

public:
    explicit TChildWindows(QMdiArea* workspace, QObject* parent = nullptr);

    // Hosts `form` in a new child window of the workspace, shown and active; form and window
    // are freed when the window closes. A maximised child always holds the menu.
    QMdiSubWindow* Add(QWidget* form, TChildPlacement placement, bool holdsMenus);

    // True while a child that holds the menu is open. A child whose close is under way (its
    // close event is being handled) no longer counts, so that it may give the menu back from
    // its own close handler.
    bool MenusHeld() const;

    // Brings an open child forward.
    void Activate(QMdiSubWindow* sub) const;

signals:
    // A child that held the menu has closed or gone.
    void MenuHolderClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiArea* Workspace_;
    // The form whose close event is being handled at the moment.
    QPointer<QWidget> Closing_;
};

} // namespace endomira
