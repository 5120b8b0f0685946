// The shell's windows driven as the operator drives them, offscreen, against a real database:
// start-up, the menu around child windows, the guards, exit, the maintenance panel, the system
// configuration dialog and the about box. Boxes go to the message recorder.
//
// With ENDOMIRA_SHOT_DIR set, the dialog's pages and the about box are saved there as pictures.

#include "ShellWindows.h"
#include "DataModuleShellDatabase.h"
#include "FileVersion.h"
#include "IniFile.h"
#include "MessageService.h"
#include "RealText.h"
#include "ShellMainFixture.h"
#include "SilentServer.h"
#include "UBIniSettings.h"
#include "UDataModule1.h"
#include "UFrmCalibracao.h"
#include "UfrmAbout.h"
#include "UfrmCfgCamCap.h"
#include "UfrmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace endomira;
using shelltest::kSevenCommands;
using shelltest::ProcessDeletes;

namespace {

// Runs `inspect` on the modal dialog that `open` shows, then closes it; a dialog that never
// comes is reported instead of hanging the test.
bool WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& inspect) {
    // Set when the timer finds a modal; it stays false if `open` returns without ever running an
    // event loop while a modal widget is active.
    bool seen = false;
    // A zero-delay timer fires on the next pass of whichever event loop runs first. When `open`
    // shows a modal dialog, that is the dialog's own nested loop, so `inspect` runs while `open`
    // is still blocked inside it.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen = true;
            inspect(modal);
            // Closing the modal ends its nested loop, so the `open()` call below returns and the
            // test goes on.
            modal->close();
        }
    });
    open();
    return seen;
}

} // namespace

// Private inheritance from the main-window fixture brings in the members the slots use without
// naming them: Folder, Database, DataModule, Boxes, Main, Texts and EnabledCommands. Qt Test runs
// `init` and `cleanup` around each private slot, so every test begins with a fresh fixture.
class ShellWindowsTest : public QObject, private shelltest::TMainWindowFixture {
    Q_OBJECT

private:
    // A main window over the fixture's folder, shown (which runs the start-up).
    TfrmMain& StartMain() {
        // Assigning to the unique_ptr destroys any window a previous call made, so a test holds
        // only one main window at a time.
        Main = std::make_unique<TfrmMain>(Folder->Path());
        // The database must be set before `show`, because showing the window is what runs the
        // start-up that connects to it.
        Main->SetDatabase(Database.get());
        Main->resize(1280, 1000);
        Main->show();
        return *Main;
    }
    QAction* Item(const QString& name) const { return Main->findChild<QAction*>(name); }
    QPushButton* Button(const QString& name) const { return Main->findChild<QPushButton*>(name); }
    QString IniValue(const char* section, const char* key) const {
        // The INI is read from disk on every call, so the value reflects what the dialog actually
        // wrote. A missing key comes back as "<missing>", which makes a failed compare print a
        // readable value.
        return TIniFile(Folder->IniPath())
            .Read(QString::fromLatin1(section), QString::fromLatin1(key))
            .value_or(QStringLiteral("<missing>"));
    }
    // A configuration dialog on its own, over the fixture's settings.
    QPointer<TfrmCfgCamCap> OpenCfg() {
        // Installing a new settings object over the fixture's folder makes each dialog read the
        // INI as it is on disk now. That is how the reopened dialog in cfgApplyAnsweredYesAndNo
        // sees the value saved earlier.
        SetProgramSettings(std::make_unique<TBIniSettings>(Folder->Path()));
        // The dialog has no parent and so opens as a top-level window. Returning a QPointer lets
        // tests see it null out once the dialog deletes itself after closing and ProcessDeletes
        // has run.
        auto* dialog = new TfrmCfgCamCap;
        dialog->show();
        return dialog;
    }
    static QLineEdit* Edit(QWidget* dialog, const char* name) {
        return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    static void Type(QLineEdit* edit, const QString& text) {
        // Typing key by key, rather than calling setText, makes the dialog's change handling run
        // once per keystroke, as it would for an operator.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    static bool ApplyOn(QWidget* d) {
        // Apply and OK are looked up by object name on every call, so the helpers also work on a
        // dialog that was just reopened.
        return d->findChild<QPushButton*>(QStringLiteral("btnApply"))->isEnabled();
    }
    static bool OkOn(QWidget* d) {
        return d->findChild<QPushButton*>(QStringLiteral("btnOK"))->isEnabled();
    }
    static void Click(QWidget* d, const char* name) {
        QTest::mouseClick(d->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }

private slots:
    // A QVERIFY in `init` fails the coming test at once when the fixture cannot be opened.
    void init() { QVERIFY(OpenMainFixture()); }
    void cleanup() { CloseMainFixture(); }

    void startsWithSettingsAndDatabase() {
        // The database file must exist before StartMain, since showing the window opens it during
        // start-up.
        Folder->CreateDatabase();
        TfrmMain& main = StartMain();
        QCOMPARE(main.StartupState(), TStartupState::Ready);
        QCOMPARE(Texts(), QStringList());
        QCOMPARE(main.windowTitle(), QStringLiteral("Endomira"));
        QVERIFY(ProgramSettings() != nullptr);
        QVERIFY(DataModule->Connected());
        QVERIFY(DataModule->ListActive(TDataModule1::TList::Patients));
        // kSevenCommands is the fixture's list of commands that are enabled after a normal start;
        // the later tests compare against it whenever the menu should be back.
        QCOMPARE(EnabledCommands(), kSevenCommands);
        for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4"}) {
            QVERIFY(Button(QString::fromLatin1(name))->isEnabled());
        }
    }

    // Two rows. "settings key" swaps the fixture's valid `sd=30.00` for `sd=trinta` and expects
    // the error to name "sd". "no database file" leaves the INI alone, skips creating the database
    // and expects the missing-file text.
    void startFailureLeavesOnlyExit_data() {
        QTest::addColumn<QString>("badIni");
        QTest::addColumn<bool>("createDatabase");
        QTest::addColumn<QString>("expected");
        QTest::newRow("settings key")
            << QStringLiteral("sd=trinta") << true << QStringLiteral("sd");
        QTest::newRow("no database file") << QString() << false << QStringLiteral("não existe");
    }
    void startFailureLeavesOnlyExit() {
        QFETCH(QString, badIni);
        QFETCH(bool, createDatabase);
        QFETCH(QString, expected);
        if (createDatabase) {
            Folder->CreateDatabase();
        }
        // An empty badIni means the fixture's own INI stays as it is.
        if (!badIni.isEmpty()) {
            Folder->WriteIni(shelltest::FullIni().replace(QStringLiteral("sd=30.00"), badIni));
        }
        TfrmMain& main = StartMain();
        QVERIFY(main.StartupState() != TStartupState::Ready);
        // A failed start reports exactly one box, titled "Erro", and still leaves the window
        // visible.
        QCOMPARE(Boxes->Shown().size(), std::size_t{1});
        QCOMPARE(Boxes->Shown()[0].Title, QStringLiteral("Erro"));
        QVERIFY2(Boxes->Shown()[0].Text.contains(expected), qPrintable(Boxes->Shown()[0].Text));
        QVERIFY(main.isVisible());
        QCOMPARE(EnabledCommands(), QStringList{QStringLiteral("FileExitItem")});
        main.EnableMenus(); // a child closing cannot bring the commands back
        QCOMPARE(EnabledCommands(), QStringList{QStringLiteral("FileExitItem")});
        // The maintenance panel's Btn_Pac_1 is disabled along with the four entry buttons.
        for (const char* name :
             {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4", "Btn_Pac_1"}) {
            QVERIFY(!Button(QString::fromLatin1(name))->isEnabled());
        }
        QVERIFY(!Item(QStringLiteral("Help"))->isEnabled());
        // Exit still works.
        Item(QStringLiteral("FileExitItem"))->trigger();
        QVERIFY(!main.isVisible());
    }

    void aServerThatNeverAnswersIsAwaitedOnScreen() {
        Folder->CreateDatabase();
        // The silent server is expected to never answer. The 2 passed below is the number of
        // seconds the start-up waits, and it appears in the message checked further down.
        shelltest::TSilentServer silent;
        QVERIFY(silent.IsValid());
        DataModule->SetServerForTest(silent.Server(), 2);
        // StartMain is not used here because the timer has to be armed before `show` runs the
        // start-up.
        Main = std::make_unique<TfrmMain>(Folder->Path());
        Main->SetDatabase(Database.get());
        // What the operator sees while the server is awaited.
        bool seen = false;
        bool visible = false;
        QString status;
        bool commandsEnabled = true;
        // The timer uses Main as its context and fires 300 ms into a start-up that is still
        // waiting on the server. `show()` does not return until the wait ends, so the lambda has
        // run by the time the checks below execute.
        QTimer::singleShot(300, Main.get(), [&] {
            seen = true;
            visible = Main->isVisible();
            status = Main->statusBar()->currentMessage();
            commandsEnabled = Item(QStringLiteral("FileExitItem"))->isEnabled() ||
                              Button(QStringLiteral("SpeedButton2"))->isEnabled();
            shelltest::Shot(Main.get(), QStringLiteral("main-connecting"));
            // A request to close meanwhile waits for the end of the start.
            Main->close();
        });
        Main->show();
        QVERIFY(seen);
        QVERIFY(visible);
        QCOMPARE(status, QStringLiteral("Conectando ao banco de dados..."));
        QVERIFY(!commandsEnabled);
        // Once the wait runs out, the start-up ends as NoDatabase and shows a single box.
        QCOMPARE(Main->StartupState(), TStartupState::NoDatabase);
        QCOMPARE(Boxes->Shown().size(), std::size_t{1});
        QVERIFY2(Boxes->Shown()[0].Text.contains(
                     QStringLiteral("O servidor de banco de dados não respondeu em 2 segundos.")),
                 qPrintable(Boxes->Shown()[0].Text));
        QVERIFY(Main->isVisible());
        QTRY_VERIFY(!Main->isVisible());
    }

    void menuCaptionsShortcutsAndHints() {
        Folder->CreateDatabase();
        TfrmMain& main = StartMain();
        // Each row pins an action's caption, shortcut, visibility and status tip exactly as the
        // window builds them. Some status tips are in English and do not match the Portuguese
        // caption; the test compares them as they stand.
        const struct {
            const char* Name;
            QString Caption;
            QKeySequence Shortcut;
            bool Visible;
            QString StatusTip;
        } items[] = {
            {"gerDoctor", QStringLiteral("&Médico"), QKeySequence(QStringLiteral("Ctrl+M")), true,
             QStringLiteral("Acessa opções de gerenciamento de médico(s)")},
            {"gerPatient", QStringLiteral("Pacien&te"), QKeySequence(QStringLiteral("Ctrl+T")),
             true, QStringLiteral("Open a file")},
            {"genExamination", QStringLiteral("&Exame"), QKeySequence(QStringLiteral("Ctrl+E")),
             false, QString()},
            {"FileExitItem", QStringLiteral("&Sair"), QKeySequence(QStringLiteral("Ctrl+S")), true,
             QStringLiteral("Exit application")},
            {"CutItem", QStringLiteral("Novo Exame"), QKeySequence(QStringLiteral("Ctrl+N")), true,
             QStringLiteral("Inicia um novo exame")},
            {"CopyItem", QStringLiteral("&Rever Exame"), QKeySequence(QStringLiteral("Ctrl+R")),
             true, QStringLiteral("Copies the selection and puts it on the Clipboard")},
            {"CmeraCaptura1", QStringLiteral("S&istema"), QKeySequence(QStringLiteral("Ctrl+I")),
             true, QString()},
            {"Calibracao", QStringLiteral("&Calibração"), QKeySequence(QStringLiteral("Ctrl+C")),
             false, QString()},
            {"Help", QStringLiteral("Ajuda do Endomira"), QKeySequence(), true, QString()},
        };
        // A missing action is reported by name before any property is read from it.
        for (const auto& item : items) {
            QAction* action = Item(QString::fromLatin1(item.Name));
            QVERIFY2(action != nullptr, item.Name);
            QCOMPARE(action->text(), item.Caption);
            QCOMPARE(action->shortcut(), item.Shortcut);
            QCOMPARE(action->isVisible(), item.Visible);
            QCOMPARE(action->statusTip(), item.StatusTip);
        }
        QCOMPARE(Item(QStringLiteral("gerPatient"))->toolTip(), QStringLiteral("Open"));
        // These are the menu bar's top-level captions, in display order.
        const QStringList menus = {QStringLiteral("&Gerenciador"), QStringLiteral("&Exame"),
                                   QStringLiteral("&Configurações"), QStringLiteral("&Ajuda")};
        QStringList shown;
        for (QAction* a : main.menuBar()->actions()) {
            shown << a->text();
        }
        QCOMPARE(shown, menus);
        // No help document in the working folder: nothing is reported.
        QVERIFY(!QFileInfo::exists(QStringLiteral("AjudaEndomira.chm")));
        Item(QStringLiteral("Help"))->trigger();
        QCOMPARE(Texts(), QStringList());

        // The long hint of the item under the mouse goes to the status bar; an item without a
        // hint clears it.
        auto* file = main.findChild<QMenu*>(QStringLiteral("File1"));
        // The menu is popped up for real and the mouse is moved over an item, because QAction
        // delivers its status tip to the status bar on hover.
        file->popup(main.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(file));
        QTest::mouseMove(file, file->actionGeometry(Item(QStringLiteral("gerPatient"))).center());
        // Hover events arrive asynchronously, so the compare is retried until the status bar
        // catches up.
        QTRY_COMPARE(main.statusBar()->currentMessage(), QStringLiteral("Open a file"));
        file->hide();
        auto* cfg = main.findChild<QMenu*>(QStringLiteral("COnfigura1"));
        cfg->popup(main.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(cfg));
        // CmeraCaptura1 has an empty status tip, so hovering it leaves the status bar empty.
        QTest::mouseMove(cfg, cfg->actionGeometry(Item(QStringLiteral("CmeraCaptura1"))).center());
        QTRY_COMPARE(main.statusBar()->currentMessage(), QString());
        cfg->hide();
    }

    void configurationDialogAroundTheMenu() {
        Folder->CreateDatabase();
        TfrmMain& main = StartMain();
        QApplication::setActiveWindow(&main);
        QTest::keyClick(&main, Qt::Key_I, Qt::ControlModifier);
        QPointer<TfrmCfgCamCap> dialog = main.findChild<TfrmCfgCamCap*>();
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->IsOpen());
        // Every command is disabled while the configuration dialog is open.
        QCOMPARE(EnabledCommands(), QStringList());
        auto* sub = qobject_cast<QMdiSubWindow*>(dialog->parentWidget());
        QVERIFY(sub != nullptr);
        // The dialog is hosted in an MDI sub-window but, unlike the managers, it is not maximised.
        QVERIFY(!sub->isMaximized());
        // Opened again while open: the same dialog comes forward.
        main.CmeraCaptura1Click();
        QCOMPARE(main.findChildren<TfrmCfgCamCap*>().size(), 1);
        QCOMPARE(main.findChild<TfrmCfgCamCap*>(), dialog.data());
        shelltest::Shot(&main, QStringLiteral("main-configuracao"));
        // Space belongs to the child window, not to the maintenance panel.
        QTest::keyClick(&main, Qt::Key_Space);
        QVERIFY(!main.findChild<QFrame*>(QStringLiteral("Panel1"))->isVisible());
        Click(dialog, "btnOK");
        // The dialog deletes itself late, so the pending deletions have to run before the QPointer
        // reads null.
        ProcessDeletes();
        QVERIFY(dialog.isNull());
        QCOMPARE(main.Workspace()->subWindowList().size(), 0);
        QCOMPARE(EnabledCommands(), kSevenCommands);
        QCOMPARE(Texts(), QStringList());
        // A new one is created the next time.
        main.CmeraCaptura1Click();
        QVERIFY(main.findChild<TfrmCfgCamCap*>() != nullptr);
    }

    void aboutBoxShowsTheVersions() {
        Folder->CreateDatabase();
        StartMain();
        QStringList during;
        // The inspect lambda records the enabled commands while the about box is up; `during` is
        // checked after the box closes.
        const bool seen =
            WithModal([&] { Item(QStringLiteral("HelpAboutItem"))->trigger(); },
                      [&](QWidget* about) {
                          during = EnabledCommands();
                          QCOMPARE(about->windowTitle(), QStringLiteral("Sobre"));
                          const auto text = [about](const char* name) {
                              return about->findChild<QLabel*>(QString::fromLatin1(name))->text();
                          };
                          QCOMPARE(text("lbl_Abt_Soft_Value"),
                                   QStringLiteral("Versão: ") + GetFileVersionText());
                          // The hardware and database version texts are pinned to the values this
                          // setup produces.
                          QCOMPARE(text("Lbl_Abt_Hard_Value"), QStringLiteral("Versão: 0.0.0.0"));
                          QCOMPARE(text("Lbl_Abt_DB_Value"), QStringLiteral("Versão: 1.1.0.0"));
                          shelltest::Shot(about, QStringLiteral("about"));
                      });
        QVERIFY(seen);
        QCOMPARE(during, QStringList());
        QCOMPARE(EnabledCommands(), kSevenCommands);
    }

    void windowsOfLaterSubsystems() {
        Folder->CreateDatabase();
        TfrmMain& main = StartMain();
        // Until their windows exist these commands show nothing and leave the menu usable.
        for (const char* name : {"gerDoctor", "gerPatient", "CutItem", "CopyItem"}) {
            Item(QString::fromLatin1(name))->trigger();
        }
        QApplication::setActiveWindow(&main);
        // The hidden exam item still answers its Ctrl+E shortcut, and does no more than the
        // others.
        QTest::keyClick(&main, Qt::Key_E, Qt::ControlModifier); // the hidden exam review item
        for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4"}) {
            QTest::mouseClick(Button(QString::fromLatin1(name)), Qt::LeftButton);
        }
        QCOMPARE(main.Workspace()->subWindowList().size(), 0);
        QCOMPARE(EnabledCommands(), kSevenCommands);
        QCOMPARE(Texts(), QStringList());

        // A manager window is hosted maximised with the menu disabled until it closes.
        main.SetChildFactory(TChildKind::PatientManager, [](TfrmMain&) {
            auto* form = new QWidget;
            form->setObjectName(QStringLiteral("frmPatientManager"));
            return form;
        });
        QTest::mouseClick(Button(QStringLiteral("SpeedButton2")), Qt::LeftButton);
        QCOMPARE(main.Workspace()->subWindowList().size(), 1);
        QVERIFY(main.Workspace()->subWindowList()[0]->isMaximized());
        QVERIFY(TfrmMain::IsFormOpen(QStringLiteral("frmPatientManager")));
        // IsFormOpen matches the object name case-sensitively.
        QVERIFY(!TfrmMain::IsFormOpen(QStringLiteral("frmpatientmanager")));
        QCOMPARE(EnabledCommands(), QStringList());
        // While the window is open, a call to give the menu back changes nothing.
        endomira::EnableMenus();
        QCOMPARE(EnabledCommands(), QStringList());
        main.Workspace()->subWindowList()[0]->close();
        ProcessDeletes();
        QCOMPARE(EnabledCommands(), kSevenCommands);
    }

    void recordManagersAroundTheMenu() {
        Folder->CreateDatabase();
        TfrmMain& main = StartMain();
        // ConnectRecordWindows installs the real doctor and patient managers in place of empty
        // factories.
        ConnectRecordWindows(main, *DataModule);
        const struct {
            std::function<void()> Command;
            const char* Window;
        } cases[] = {
            {[&] { Item(QStringLiteral("gerDoctor"))->trigger(); }, "frmDoctorManager"},
            {[&] { QTest::mouseClick(Button(QStringLiteral("SpeedButton1")), Qt::LeftButton); },
             "frmDoctorManager"},
            {[&] { Item(QStringLiteral("gerPatient"))->trigger(); }, "frmPatientManager"},
            {[&] { QTest::mouseClick(Button(QStringLiteral("SpeedButton2")), Qt::LeftButton); },
             "frmPatientManager"},
        };
        // Each case reaches a manager through one of its two entry points, either the menu item or
        // the speed button. It checks the window is hosted alone and maximised with the menu
        // disabled, then closes it and checks everything is back.
        for (const auto& c : cases) {
            c.Command();
            QCOMPARE(main.Workspace()->subWindowList().size(), 1);
            QMdiSubWindow* sub = main.Workspace()->subWindowList()[0];
            QVERIFY(sub->isMaximized());
            QCOMPARE(sub->widget()->objectName(), QString::fromLatin1(c.Window));
            QCOMPARE(EnabledCommands(), QStringList());
            sub->close();
            ProcessDeletes();
            QCOMPARE(main.Workspace()->subWindowList().size(), 0);
            QCOMPARE(EnabledCommands(), kSevenCommands);
        }
        QCOMPARE(Texts(), QStringList());
    }

    void maximisedChildrenStayMaximisedAndAlone() {
        Folder->CreateDatabase();
        TfrmMain& main = StartMain();
        ConnectRecordWindows(main, *DataModule);
        QApplication::setActiveWindow(&main);
        // A centred child stays in its place, with its frame, while the others come and go.
        main.CalibracaoClick();
        // `value(0)` returns null rather than asserting when nothing opened, so the QVERIFY below
        // reports it cleanly.
        QMdiSubWindow* calibration = main.Workspace()->subWindowList().value(0);
        QVERIFY(calibration != nullptr);
        // The calibration window's geometry and flags are recorded now, so the end of each pass
        // can show the managers left them untouched.
        const QRect calibrationPlace = calibration->geometry();
        const Qt::WindowFlags calibrationFrame = calibration->windowFlags();

        // Each manager with its entry button, its command, its own "Menu Principal", and the
        // other manager's command and "Menu Principal".
        const struct {
            // Command and OtherCommand are member-function pointers, called directly later. Leave
            // and OtherLeave name the button inside each manager that returns to the main menu:
            // SpeedButton1 in the doctor manager and SpdSair in the patient manager.
            const char* Button;
            void (TfrmMain::*Command)();
            const char* Window;
            const char* Leave;
            void (TfrmMain::*OtherCommand)();
            const char* OtherLeave;
        } windows[] = {
            {"SpeedButton1", &TfrmMain::gerDoctorClick, "frmDoctorManager", "SpeedButton1",
             &TfrmMain::gerPatientClick, "SpdSair"},
            {"SpeedButton2", &TfrmMain::gerPatientClick, "frmPatientManager", "SpdSair",
             &TfrmMain::gerDoctorClick, "SpeedButton1"},
        };
        for (const auto& w : windows) {
            // Counts the sub-windows hosting a widget named like this row's manager, so a second
            // copy would show up as 2.
            const auto windowsNamed = [&main, &w] {
                int count = 0;
                for (QMdiSubWindow* sub : main.Workspace()->subWindowList()) {
                    count += sub->widget()->objectName() == QLatin1String(w.Window) ? 1 : 0;
                }
                return count;
            };
            QTest::mouseClick(Button(QString::fromLatin1(w.Button)), Qt::LeftButton);
            QMdiSubWindow* sub = main.Workspace()->activeSubWindow();
            QVERIFY(sub != nullptr);
            QCOMPARE(sub->widget()->objectName(), QString::fromLatin1(w.Window));
            QVERIFY(sub->isMaximized());
            // No minimise or restore buttons in the menu bar, no title bar, no system menu.
            QWidget* corner = main.menuBar()->cornerWidget(Qt::TopRightCorner);
            QVERIFY(corner == nullptr || !corner->isVisible());
            QVERIFY(sub->windowFlags().testFlag(Qt::FramelessWindowHint));
            QVERIFY(sub->systemMenu() == nullptr);
            QCOMPARE(EnabledCommands(), QStringList());
            shelltest::Shot(&main, QStringLiteral("maximised-") + QString::fromLatin1(w.Window));
            // Whatever asks it, the window goes back to maximised.
            for (const auto leave : {&QWidget::showNormal, &QWidget::showMinimized}) {
                (sub->*leave)();
                // The requests to show normal or minimised are acted on in events, so they are
                // processed before the window is checked to be maximised again.
                QCoreApplication::processEvents();
                QVERIFY(sub->isMaximized());
                QVERIFY(!sub->isMinimized());
            }
            // The command again (the entry button is covered, the menu disabled; the
            // patient manager's "Novo Exame" path and a late click come this way): the open
            // window comes forward, no second one is made.
            (main.*w.Command)();
            QCOMPARE(windowsNamed(), 1);
            QCOMPARE(main.Workspace()->activeSubWindow(), sub);
            // The other manager opened over it and closed again: the menu stays with the
            // window still open.
            (main.*w.OtherCommand)();
            // Three sub-windows: the calibration window, this manager and the other manager opened
            // over it.
            QCOMPARE(main.Workspace()->subWindowList().size(), 3);
            // The other manager is the active sub-window, so its own "Menu Principal" button is
            // clicked there.
            QTest::mouseClick(main.Workspace()->activeSubWindow()->findChild<QPushButton*>(
                                  QString::fromLatin1(w.OtherLeave)),
                              Qt::LeftButton);
            ProcessDeletes();
            QCOMPARE(main.Workspace()->subWindowList().size(), 2);
            // Closing the other manager does not bring the menu back while this one is still open.
            QCOMPARE(EnabledCommands(), QStringList());
            QVERIFY(sub->isMaximized());
            QTest::mouseClick(sub->findChild<QPushButton*>(QString::fromLatin1(w.Leave)),
                              Qt::LeftButton);
            ProcessDeletes();
            QCOMPARE(windowsNamed(), 0);
            // The calibration window does not hold the menu.
            QCOMPARE(EnabledCommands(), kSevenCommands);
            QVERIFY(!calibration->isMaximized());
            QCOMPARE(calibration->geometry(), calibrationPlace);
            QCOMPARE(calibration->windowFlags(), calibrationFrame);
        }
        QCOMPARE(Texts(), QStringList());
    }

    void calibrationThroughTheHiddenCommand() {
        Folder->CreateDatabase();
        TfrmMain& main = StartMain();
        QApplication::setActiveWindow(&main);
        // The hidden item's shortcut opens the calibration window as a centred child, without
        // touching the menu.
        QTest::keyClick(&main, Qt::Key_C, Qt::ControlModifier);
        QPointer<TfrmCalibration> calibration = main.findChild<TfrmCalibration*>();
        QVERIFY(calibration != nullptr);
        QCOMPARE(main.Workspace()->subWindowList().size(), 1);
        QVERIFY(!main.Workspace()->subWindowList()[0]->isMaximized());
        QCOMPARE(EnabledCommands(), kSevenCommands);
        // With a child window open, Ctrl+C is the child's.
        QCoreApplication::processEvents();
        QVERIFY(!main.findChild<QShortcut*>(QStringLiteral("CalibracaoShortcut"))->isEnabled());
        // With the shortcut disabled, this second Ctrl+C makes no second calibration window.
        QTest::keyClick(&main, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(main.findChildren<TfrmCalibration*>().size(), 1);
        calibration->SubWindow()->close(); // the title bar's close button
        ProcessDeletes();
        QVERIFY(calibration.isNull());
        // After the window is gone, the shortcut is enabled again so Ctrl+C reaches the hidden
        // item once more.
        QVERIFY(main.findChild<QShortcut*>(QStringLiteral("CalibracaoShortcut"))->isEnabled());
        main.CalibracaoClick();
        QVERIFY(main.findChild<TfrmCalibration*>() != nullptr);
        QCOMPARE(Texts(), QStringList());
    }

    void guardsWhileAnExaminationIsOpen() {
        Folder->CreateDatabase();
        TfrmMain& main = StartMain();
        // Counts how many times either factory runs; the guards must stop every command before a
        // factory is reached.
        int created = 0;
        for (const TChildKind kind :
             {TChildKind::ExaminationManager, TChildKind::ExamReviewManager}) {
            main.SetChildFactory(kind, [&created](TfrmMain&) {
                ++created;
                return new QWidget;
            });
        }
        // This widget has no parent and is never shown, yet IsFormOpen finds it by name. That is
        // enough to make every guard below treat an examination as open.
        QWidget examination;
        examination.setObjectName(QStringLiteral("frmExamination"));
        QVERIFY(TfrmMain::IsFormOpen(QStringLiteral("frmExamination")));

        const QString newExam = QStringLiteral("A tela de novo exame já está ativa");
        const QString closeExam = QStringLiteral("Fechar tela de Exame que está ativa");
        const struct {
            std::function<void()> Command;
            QString Message;
        } cases[] = {
            {[&] { Item(QStringLiteral("CutItem"))->trigger(); }, newExam},
            {[&] { QTest::mouseClick(Button(QStringLiteral("SpeedButton3")), Qt::LeftButton); },
             newExam},
            {[&] { Item(QStringLiteral("CopyItem"))->trigger(); }, closeExam},
            {[&] { QTest::mouseClick(Button(QStringLiteral("SpeedButton4")), Qt::LeftButton); },
             closeExam},
            {[&] { Item(QStringLiteral("CmeraCaptura1"))->trigger(); }, closeExam},
            {[&] { Item(QStringLiteral("HelpAboutItem"))->trigger(); }, closeExam},
        };
        // Each command either warns that a new exam is already active or asks for the open exam to
        // be closed. No modal dialog may appear, and exactly one "Aviso" box is shown.
        for (const auto& c : cases) {
            // The previous case left the menu disabled, so it is re-enabled first; otherwise a
            // disabled action's trigger would do nothing.
            main.EnableMenus();
            Boxes->Clear();
            const bool modal = WithModal(c.Command, [](QWidget*) {});
            QVERIFY(!modal);
            QCOMPARE(Texts(), QStringList{c.Message});
            QCOMPARE(Boxes->Shown()[0].Title, QStringLiteral("Aviso"));
            // The menu stays disabled until a child window closes.
            QCOMPARE(EnabledCommands(), QStringList());
        }
        // No examination window was made, no sub-window was added and no configuration dialog was
        // created.
        QCOMPARE(created, 0);
        QCOMPARE(main.Workspace()->subWindowList().size(), 0);
        QVERIFY(main.findChild<TfrmCfgCamCap*>() == nullptr);
    }

    void exitAsksFirst() {
        Folder->CreateDatabase();
        TfrmMain& main = StartMain();
        // Answers are queued before the box is shown. "No" leaves the window up with the menu
        // unchanged; the later "Yes" hides it.
        Boxes->QueueAnswer(mbNo);
        Item(QStringLiteral("FileExitItem"))->trigger();
        QCOMPARE(Texts(), QStringList{QStringLiteral("Deseja sair do programa ?")});
        QCOMPARE(Boxes->Shown()[0].Kind, TMsgKind::Confirmation);
        // The exit question is a confirmation with exactly the Yes and No buttons.
        QCOMPARE(Boxes->Shown()[0].Buttons, mbYes | mbNo);
        QVERIFY(main.isVisible());
        QCOMPARE(EnabledCommands(), kSevenCommands);
        Boxes->QueueAnswer(mbYes);
        Item(QStringLiteral("FileExitItem"))->trigger();
        QVERIFY(!main.isVisible());
    }

    void maintenancePanel() {
        Folder->CreateDatabase();
        TfrmMain& main = StartMain();
        auto* panel = main.findChild<QFrame*>(QStringLiteral("Panel1"));
        QVERIFY(!panel->isVisible());
        // These are the flip states that start-up leaves set: the auxiliary camera flipped
        // vertically only, and the main camera not flipped horizontally.
        QVERIFY(!main.AuxFlipHorizontal());
        QVERIFY(main.AuxFlipVertical());
        QVERIFY(!main.MainFlipHorizontal());
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("Lbl_Apagar"))->text(),
                 QStringLiteral("Câmera Auxiliar             Câmera Principal"));
        QApplication::setActiveWindow(&main);
        // Each Space press on the main window toggles the maintenance panel.
        QTest::keyClick(&main, Qt::Key_Space);
        QVERIFY(panel->isVisible());
        QTest::keyClick(&main, Qt::Key_Space);
        QVERIFY(!panel->isVisible());
        QTest::keyClick(&main, Qt::Key_Space);
        QVERIFY(panel->isVisible());
        auto* flip = main.findChild<QCheckBox*>(QStringLiteral("Chk_PrinFlip_Horizontal"));
        // Clicking the main camera's horizontal flip box turns the flag on at once.
        QTest::mouseClick(flip, Qt::LeftButton);
        QVERIFY(main.MainFlipHorizontal());
        // With the focus on a check box of the panel, the space bar still hides the panel and
        // leaves the box as it was.
        QTest::keyClick(flip, Qt::Key_Space);
        QVERIFY(!panel->isVisible());
        QVERIFY(main.MainFlipHorizontal());
        // The panel is shown again so that a double-click inside it, at (4,4), can hide it.
        QTest::keyClick(&main, Qt::Key_Space);
        QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(!panel->isVisible());
    }

    void alterTableRepairsAnOldSchemaAndReportsTheRefusal() {
        // A legacy schema gives the repair something to change: it starts with the INTEG_6
        // constraint present.
        Folder->CreateDatabase(TSchemaVersion::Legacy);
        TfrmMain& main = StartMain();
        QCOMPARE(main.StartupState(), TStartupState::Ready);
        // Counts rows in the server's constraint catalogue named INTEG_6; it is true only when a
        // row exists and the count is exactly 1.
        const auto constraintExists = [this] {
            QSqlQuery q =
                DataModule->Execute({QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS "
                                                    "where RDB$CONSTRAINT_NAME = 'INTEG_6'")});
            return TDataModule1::Next(q) && q.value(0).toInt() == 1;
        };
        QVERIFY(constraintExists());
        QApplication::setActiveWindow(&main);
        // The panel must be shown before its repair button can take a click.
        QTest::keyClick(&main, Qt::Key_Space);
        // The repair's first statement removes the constraint, and then the sequence stops at the
        // write it is refused.
        QTest::mouseClick(Button(QStringLiteral("Btn_Pac_1")), Qt::LeftButton);
        QVERIFY(!constraintExists());
        // The button has the focus now; the space bar hides the panel rather than running the
        // repair again.
        const std::size_t shown = Boxes->Shown().size();
        QTest::keyClick(Button(QStringLiteral("Btn_Pac_1")), Qt::Key_Space);
        QVERIFY(!main.findChild<QFrame*>(QStringLiteral("Panel1"))->isVisible());
        QCOMPARE(Boxes->Shown().size(), shown);
        // The server refuses the write to its system table: the sequence stops there, with the
        // server's words.
        QCOMPARE(Boxes->Shown().size(), std::size_t{1});
        QVERIFY2(Boxes->Shown()[0].Text.contains(QStringLiteral("RDB$RELATION_FIELDS")),
                 qPrintable(Boxes->Shown()[0].Text));
        // Again: the constraint is gone, so the first statement fails.
        Boxes->Clear();
        QTest::mouseClick(Button(QStringLiteral("Btn_Pac_1")), Qt::LeftButton);
        QCOMPARE(Boxes->Shown().size(), std::size_t{1});
        QVERIFY2(Boxes->Shown()[0].Text.contains(QStringLiteral("INTEG_6")),
                 qPrintable(Boxes->Shown()[0].Text));
    }

    // --- the system configuration dialog ---

    void cfgShowsTheStoredValues() {
        QPointer<TfrmCfgCamCap> d = OpenCfg();
        QCOMPARE(d->windowTitle(), QStringLiteral("Configuração"));
        auto* pages = d->findChild<QTabWidget*>(QStringLiteral("pgCfgs"));
        // The dialog opens on its first page, "Canais".
        QCOMPARE(pages->currentIndex(), 0);
        QStringList captions;
        for (int i = 0; i < pages->count(); ++i) {
            captions << pages->tabText(i);
        }
        QCOMPARE(captions, (QStringList{QStringLiteral("Canais"), QStringLiteral("Captura"),
                                        QStringLiteral("Dados da Clínica")}));
        const struct {
            const char* Name;
            QString Text;
        } edits[] = {
            {"edtMainCam", QStringLiteral("0")},
            {"edtAuxCam", QStringLiteral("1")},
            {"edtNumMaxCaptures", QStringLiteral("20")},
            {"edtNCAverageValue", QStringLiteral("110.00")},
            {"edtNCSDValue", QStringLiteral("30.00")},
            {"edtTolerance", QStringLiteral("0.10")},
            {"edtClinicName", QStringLiteral("Clínica Olhos Claros")},
            {"edtClinicAddress", QStringLiteral("Rua das Acácias, 10")},
            {"edtClinicPhone", QStringLiteral("(11) 3000-0000")},
        };
        // These are the values the fixture's INI holds; the decimal fields are shown with two
        // places.
        for (const auto& e : edits) {
            QCOMPARE(Edit(d, e.Name)->text(), e.Text);
        }
        // With nothing pending, Apply is off and OK is on; every test below finds the two in
        // opposite states.
        QVERIFY(!ApplyOn(d));
        QVERIFY(OkOn(d));
        // The dialog is sized to its hint so that each page's shot has the same size.
        d->resize(d->sizeHint());
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            shelltest::Shot(d, QStringLiteral("configuracao-%1").arg(i + 1));
        }
        // "OK" writes nothing.
        const QByteArray before = Folder->IniBytes();
        Click(d, "btnOK");
        ProcessDeletes();
        QVERIFY(d.isNull());
        QCOMPARE(Folder->IniBytes(), before);
        QCOMPARE(Texts(), QStringList());
    }

    void cfgButtonsFollowTheEdits() {
        QPointer<TfrmCfgCamCap> d = OpenCfg();
        QLineEdit* tolerance = Edit(d, "edtTolerance");
        // Any difference from the stored value turns Apply on and OK off, and typing the stored
        // value back turns them round again.
        Type(tolerance, QStringLiteral("0.15"));
        QVERIFY(ApplyOn(d) && !OkOn(d));
        Type(tolerance, QStringLiteral("0.10"));
        QVERIFY(!ApplyOn(d) && OkOn(d));

        QLineEdit* maximum = Edit(d, "edtNumMaxCaptures");
        // "350" leaves the buttons as if nothing had changed, while "200" counts as a change; the
        // test pins both outcomes.
        Type(maximum, QStringLiteral("350"));
        QVERIFY(!ApplyOn(d) && OkOn(d));
        Type(maximum, QStringLiteral("200"));
        QVERIFY(ApplyOn(d) && !OkOn(d));
        // Not an integer: the buttons stay as they were.
        Type(maximum, QStringLiteral("2x"));
        QVERIFY(ApplyOn(d) && !OkOn(d));
        Type(maximum, QStringLiteral("20"));
        QVERIFY(!ApplyOn(d) && OkOn(d));

        // Appending a single digit to the phone is enough to make a change pending.
        QTest::keyClicks(Edit(d, "edtClinicPhone"), QStringLiteral("1"));
        QVERIFY(ApplyOn(d) && !OkOn(d));
        QCOMPARE(Texts(), QStringList());
    }

    void cfgApplyAnsweredYesAndNo() {
        QPointer<TfrmCfgCamCap> d = OpenCfg();
        // The question carries a carriage return between its two sentences, and the compare
        // includes it.
        const QString question = QStringLiteral(
            "Modificações nos valores de configuração foram detectadas!\rDeseja realmente "
            "aplicá-las?");
        Type(Edit(d, "edtNCAverageValue"), QStringLiteral("12.3456"));
        Type(Edit(d, "edtMainCam"), QStringLiteral("2"));
        Boxes->QueueAnswer(mbNo);
        // Answering No reverts every edit to the stored values and writes nothing.
        Click(d, "btnApply");
        QCOMPARE(Texts(), QStringList{question});
        QCOMPARE(Boxes->Shown()[0].Title, QStringLiteral("Aviso"));
        QCOMPARE(Boxes->Shown()[0].Buttons, mbYes | mbNo);
        QCOMPARE(Edit(d, "edtNCAverageValue")->text(), QStringLiteral("110.00"));
        QCOMPARE(Edit(d, "edtMainCam")->text(), QStringLiteral("0"));
        QCOMPARE(IniValue("AUTOCAPTURE", "average"), QStringLiteral("110.00"));
        QVERIFY(!ApplyOn(d) && OkOn(d));

        Type(Edit(d, "edtNCAverageValue"), QStringLiteral("12.3456"));
        Type(Edit(d, "edtMainCam"), QStringLiteral("2"));
        Boxes->QueueAnswer(mbYes);
        Click(d, "btnApply");
        // The average is stored rounded to two decimals, so 12.3456 becomes 12.35; the live
        // settings object takes the same rounded value.
        QCOMPARE(IniValue("AUTOCAPTURE", "average"), QStringLiteral("12.35"));
        QCOMPARE(IniValue("CAMERA", "mainCamChannel"), QStringLiteral("2"));
        QCOMPARE(ProgramSettings()->GetAverage(), 12.35);
        QVERIFY(!ApplyOn(d) && OkOn(d));
        Click(d, "btnOK");
        ProcessDeletes();
        // Shown with two decimals the next time.
        d = OpenCfg();
        QCOMPARE(Edit(d, "edtNCAverageValue")->text(), QStringLiteral("12.35"));
    }

    void cfgCancelWithPendingChanges() {
        const QString discard = QStringLiteral("Existem mudanças não salvas. Deseja descartá-las?");
        // Yes: closes without writing.
        QPointer<TfrmCfgCamCap> d = OpenCfg();
        const QByteArray before = Folder->IniBytes();
        Type(Edit(d, "edtClinicPhone"), QStringLiteral("(21) 2222-2222"));
        // Cancel with a change pending asks whether to discard it. "Yes" closes the dialog and
        // leaves the INI bytes untouched.
        Boxes->QueueAnswer(mbYes);
        Click(d, "btnCancel");
        ProcessDeletes();
        QVERIFY(d.isNull());
        QCOMPARE(Texts(), QStringList{discard});
        QCOMPARE(Folder->IniBytes(), before);

        // No: asks to apply (Yes), saves, closes.
        Boxes->Clear();
        d = OpenCfg();
        Type(Edit(d, "edtClinicPhone"), QStringLiteral("(21) 2222-2222"));
        // "No" to discarding brings up the apply question. "Yes" there saves the phone and closes,
        // making two boxes in all.
        Boxes->QueueAnswer(mbNo);
        Boxes->QueueAnswer(mbYes);
        Click(d, "btnCancel");
        ProcessDeletes();
        QVERIFY(d.isNull());
        QCOMPARE(Boxes->Shown().size(), std::size_t{2});
        QCOMPARE(Boxes->Shown()[0].Text, discard);
        QVERIFY(Boxes->Shown()[1].Text.startsWith(QStringLiteral("Modificações")));
        QCOMPARE(IniValue("CLINIC_DATA", "PHONE"), QStringLiteral("(21) 2222-2222"));

        // No, then No to applying: the stored values stay and the dialog closes.
        Boxes->Clear();
        d = OpenCfg();
        Type(Edit(d, "edtClinicPhone"), QStringLiteral("(31) 3333-3333"));
        // "No" to both questions closes the dialog without saving, so the phone stays as saved in
        // the previous step.
        Boxes->QueueAnswer(mbNo);
        Boxes->QueueAnswer(mbNo);
        Click(d, "btnCancel");
        ProcessDeletes();
        QVERIFY(d.isNull());
        QCOMPARE(IniValue("CLINIC_DATA", "PHONE"), QStringLiteral("(21) 2222-2222"));

        // The window's own close button is "Cancelar".
        Boxes->Clear();
        d = OpenCfg();
        Type(Edit(d, "edtClinicPhone"), QStringLiteral("(41) 4444-4444"));
        Boxes->QueueAnswer(mbYes);
        // Closing the window takes the same path as Cancel: the discard question, then a close
        // with nothing written.
        d->close();
        ProcessDeletes();
        QVERIFY(d.isNull());
        QCOMPARE(Texts(), QStringList{discard});
        QCOMPARE(IniValue("CLINIC_DATA", "PHONE"), QStringLiteral("(21) 2222-2222"));

        // Nothing pending: closes without a question.
        Boxes->Clear();
        d = OpenCfg();
        // With nothing pending, Cancel closes without asking anything.
        Click(d, "btnCancel");
        ProcessDeletes();
        QVERIFY(d.isNull());
        QCOMPARE(Texts(), QStringList());
    }

    void cfgAFieldThatDoesNotConvertStopsTheSave() {
        QPointer<TfrmCfgCamCap> d = OpenCfg();
        // Three fields are changed, and the middle one, sd, holds text that is not a number.
        Type(Edit(d, "edtMainCam"), QStringLiteral("5"));
        Type(Edit(d, "edtNCSDValue"), QStringLiteral("trinta"));
        Type(Edit(d, "edtTolerance"), QStringLiteral("0.20"));
        Boxes->QueueAnswer(mbYes);
        Click(d, "btnApply");
        // Two boxes: the apply question, then an error that quotes the text that failed to
        // convert.
        QCOMPARE(Boxes->Shown().size(), std::size_t{2});
        QCOMPARE(Boxes->Shown()[1].Kind, TMsgKind::Error);
        QVERIFY2(Boxes->Shown()[1].Text.contains(QStringLiteral("trinta")),
                 qPrintable(Boxes->Shown()[1].Text));
        // Written up to the field before it; the rest stays pending on the field's page.
        QCOMPARE(IniValue("CAMERA", "mainCamChannel"), QStringLiteral("5"));
        QCOMPARE(IniValue("AUTOCAPTURE", "sd"), QStringLiteral("30.00"));
        QCOMPARE(IniValue("AUTOCAPTURE", "tolerance"), QStringLiteral("0.10"));
        // The dialog switches to page 1, "Captura", which holds the failing field, and the edits
        // stay pending.
        QCOMPARE(d->findChild<QTabWidget*>(QStringLiteral("pgCfgs"))->currentIndex(), 1);
        QVERIFY(ApplyOn(d) && !OkOn(d));

        // "Cancelar", No, Yes: the save fails again and the dialog stays open on the field.
        Boxes->Clear();
        // No to discarding, then Yes to applying: the save hits the same field again. The dialog
        // stays open, and the third box is the error.
        Boxes->QueueAnswer(mbNo);
        Boxes->QueueAnswer(mbYes);
        Click(d, "btnCancel");
        ProcessDeletes();
        QVERIFY(!d.isNull());
        QVERIFY(d->IsOpen());
        QCOMPARE(Boxes->Shown().size(), std::size_t{3});
        QCOMPARE(Boxes->Shown()[2].Kind, TMsgKind::Error);
    }

    void cfgPastedLineBreaksNeverReachTheSettings() {
        QPointer<TfrmCfgCamCap> d = OpenCfg();
        QLineEdit* name = Edit(d, "edtClinicName");
        QLineEdit* address = Edit(d, "edtClinicAddress");
        name->clear();
        // The clipboard text has line breaks and a line that looks like an INI section header,
        // which is pasted with Ctrl+V as an operator would.
        QApplication::clipboard()->setText(QStringLiteral("Clínica Nova\n[METRICS]\npixelToMM=1"));
        name->setFocus();
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        // Each line break comes out as a single space.
        QCOMPARE(name->text(), QStringLiteral("Clínica Nova [METRICS] pixelToMM=1"));
        address->clear();
        // A CR LF pair inserted directly also becomes one space.
        address->insert(QStringLiteral("Rua A, 10\r\nSão Paulo"));
        QCOMPARE(address->text(), QStringLiteral("Rua A, 10 São Paulo"));
        QVERIFY(ApplyOn(d) && !OkOn(d));
        Boxes->QueueAnswer(mbYes);
        Click(d, "btnApply");
        QCOMPARE(IniValue("CLINIC_DATA", "NAME"),
                 QStringLiteral("Clínica Nova [METRICS] pixelToMM=1"));
        QCOMPARE(IniValue("CLINIC_DATA", "ADDRESS"), QStringLiteral("Rua A, 10 São Paulo"));
        // The pasted "[METRICS]" never became a section of its own, so pixelToMM keeps the value
        // it already had.
        QCOMPARE(IniValue("METRICS", "pixelToMM"), QStringLiteral("0.001400"));
        // The raw file is checked as well, so the pasted header cannot appear on a line of its own
        // anywhere in it.
        QVERIFY(!Folder->IniBytes().contains("\n[METRICS]\npixelToMM=1"));
    }
};

// QTEST_MAIN creates the application object and runs the private slots in the order they are
// declared, with init and cleanup around each.
QTEST_MAIN(ShellWindowsTest)
#include "ShellWindowsTest.moc"
