#pragma once

#include "ChildWindows.h"
#include "MainMenus.h"
#include "ProgramFolder.h"
#include "ShellStartup.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QShortcut;

namespace endomira {

class IShellDatabase;
class TfrmCfgCamCap;

// The windows that the main window opens through factories: the calibration window is set by
// the main window itself; the managers are set as their subsystems provide them.
enum class TChildKind {
    DoctorManager,
    PatientManager,
    ExaminationManager,
    ExamReviewManager,
    Calibration,
};

// The program's frame: a maximised multi-document window with the main menu, the four entry
// buttons, the hidden maintenance panel and the status bar that shows the long hint of the menu
// item under the mouse. On its first show it loads the settings and opens the database.
class TfrmMain final : public QMainWindow, public IMainMenus {
    Q_OBJECT

public:
    // Creates a child window for the workspace; nullptr when the window placed itself.
    using TChildFactory = std::function<QWidget*(TfrmMain&)>;

    explicit TfrmMain(QString programFolder = ProgramFolder(), QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The data module's services; set before the first show.
    void SetDatabase(IShellDatabase* database) { Database_ = database; }
    // Until a factory is set, the command of that window does nothing.
    void SetChildFactory(TChildKind kind, TChildFactory factory);

    // True when a window of the program exists whose name is exactly this one.
    static bool IsFormOpen(const QString& name);
    void DisableMenus() override;
    // Called by a child window as it closes: the commands come back unless another open child
    // still holds them.
    void EnableMenus() override;
    static QString AbbreviateName(const QString& name);

    // Hosts a child in the workspace under the rules of TChildWindows; the child is freed when
    // its window closes. A child that holds the menu (every maximised one) disables the menu
    // commands until it closes.
    QMdiSubWindow* AddChildWindow(QWidget* form, TChildPlacement placement,
                                  bool holdsMenus = false);
    QMdiArea* Workspace() const { return Workspace_; }

    TStartupState StartupState() const { return StartupState_; }

    // The camera flip switches of the maintenance panel, read when an examination starts.
    bool AuxFlipHorizontal() const;
    bool AuxFlipVertical() const;
    bool MainFlipHorizontal() const;

    // Event handlers, named after their controls.
    void FormShow();
    void Panel1DblClick();
    void FileExit1Execute();
    void gerDoctorClick();
    void gerPatientClick();
    void genExaminationClick();
    void CutItemClick();
    void CopyItemClick();
    void CmeraCaptura1Click();
    void CalibracaoClick();
    void HelpAboutItemClick();
    void HelpClick();
    void SpeedButton1Click() { gerDoctorClick(); }
    void SpeedButton2Click() { gerPatientClick(); }
    void SpeedButton3Click() { CutItemClick(); }
    void SpeedButton4Click() { CopyItemClick(); }
    void Btn_Pac_1Click();

    // The first show puts the window on screen and then runs FormShow.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu();
    void BuildHome();
    void BuildMaintenancePanel(QWidget* home);
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption,
                     const QKeySequence& shortcut, const QString& hint,
                     void (TfrmMain::*handler)());
    // One window per command: while the window a command opened is open, the command brings
    // it forward instead of opening a second one.
    void OpenChild(TChildKind kind, TChildPlacement placement, bool disableMenus);
    // The menu as the open child windows want it.
    void ApplyMenuState();
    // The examination window is open: shows the message and tells the command to stop.
    bool ExaminationOpen(const QString& message);
    // After a failed start only "Sair" is left.
    void ApplyExitOnly();
    void LayoutHome();
    // The hidden items' shortcuts answer only on a bare main window after a successful start.
    bool HiddenShortcutsAnswer() const;
    void UpdateHiddenShortcuts();
    // The space bar shows and hides the maintenance panel, whatever control has the focus.
    void ToggleMaintenancePanel();

    QString ProgramFolder_;
    IShellDatabase* Database_ = nullptr;
    TStartupState StartupState_ = TStartupState::NoSettings;
    bool Shown_ = false;
    // The start-up waits for the database server; a request to close meanwhile is carried out
    // when it is over.
    bool Starting_ = false;
    bool CloseRequested_ = false;
    std::map<TChildKind, TChildFactory> Factories_;
    std::map<TChildKind, QPointer<QMdiSubWindow>> OpenByCommand_;
    QPointer<TfrmCfgCamCap> CfgDialog_;

    QMdiArea* Workspace_ = nullptr;
    TChildWindows* Children_ = nullptr;
    QWidget* Home_ = nullptr;
    QLabel* Image1_ = nullptr;
    QLabel* Image3_ = nullptr;
    QFrame* Panel1_ = nullptr;
    QCheckBox* AuxFlipHorizontal_ = nullptr;
    QCheckBox* AuxFlipVertical_ = nullptr;
    QCheckBox* MainFlipHorizontal_ = nullptr;
    QPushButton* BtnPac1_ = nullptr;
    std::array<QPushButton*, 4> SpeedButtons_{};
    // The seven commands that a working child window disables.
    std::vector<QAction*> MenuCommands_;
    std::vector<QAction*> AllItems_;
    std::vector<QShortcut*> HiddenShortcuts_;
    QShortcut* SpaceShortcut_ = nullptr;
    QAction* FileExitItem_ = nullptr;
};

} // namespace endomira
