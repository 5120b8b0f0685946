// The patient and doctor managers driven as the operator drives them, offscreen, inside a real
// main window started on a throwaway database. Boxes go to the message recorder.
//
// With ENDOMIRA_SHOT_DIR set, both windows are saved there as pictures, maximised in a main
// window of 1280 x 1024 and of 1920 x 1080.

#include "DataModuleShellDatabase.h"
#include "GridClicks.h"
#include "MessageService.h"
#include "RealText.h"
#include "RecordsGrid.h"
#include "ShellMainFixture.h"
#include "ShellWindows.h"
#include "SqlValues.h"
#include "UBDEndomira.h"
#include "UBIniSettings.h"
#include "UDataModule1.h"
#include "UfrmDoctorManager.h"
#include "UfrmMain.h"
#include "UfrmPatientManager.h"
#include "WindowControls.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

using namespace endomira;
using shelltest::ClickRow;
using shelltest::FirstVisibleColumn;
using shelltest::kSevenCommands;
using shelltest::RowWith;
using testsupport::Click;
using testsupport::Find;
using testsupport::Label;
using testsupport::Type;

namespace {

// Replaces an edit's text through keystrokes. Select all and Backspace remove the old text, and
// home(false) puts the cursor at position 0 without selecting, so a masked edit fills from its
// first slot. Type then sends the new text, so the form's change handlers run as they would for
// the operator.
void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    edit->home(false);
    Type(edit, text);
}

} // namespace

using shelltest::ProcessDeletes;
using shelltest::Shot;

// Members used here but not declared here, such as Main, Folder, Database, DataModule, Boxes,
// Texts and Scalar, come from TMainWindowFixture. init and cleanup open and close it around every
// test function.
class RecordsWindowsTest : public QObject, public shelltest::TMainWindowFixture {
    Q_OBJECT

private:
    // The main window with the records windows connected to its commands as in the program.
    void StartMain(QSize size = {1280, 1024}) {
        // The main window is built on the fixture's program folder and given its database before
        // the records windows are connected to its commands.
        Main = std::make_unique<TfrmMain>(Folder->Path());
        Main->SetDatabase(Database.get());
        ConnectRecordWindows(*Main, *DataModule);
        Main->resize(size);
        Main->show();
        // A QCOMPARE inside a helper returns only from the helper on failure; the failure is
        // recorded, but the calling test keeps running.
        QCOMPARE(Main->StartupState(), TStartupState::Ready);
    }
    // Opens the manager the way the operator does, by clicking the main window's command button
    // (SpeedButton2 for patients), then looks for the form among Main's children. A null result
    // means no form was opened.
    TfrmPatientManager* OpenPatients() {
        QTest::mouseClick(Main->findChild<QPushButton*>(QStringLiteral("SpeedButton2")),
                          Qt::LeftButton);
        return Main->findChild<TfrmPatientManager*>();
    }
    TfrmDoctorManager* OpenDoctors() {
        QTest::mouseClick(Main->findChild<QPushButton*>(QStringLiteral("SpeedButton1")),
                          Qt::LeftButton);
        return Main->findChild<TfrmDoctorManager*>();
    }
    // Saves a patient directly through TBDEndomira on the data module, not through the form, with
    // a fixed birth date. SavePatient fills p.Id, which the status call needs, so any status other
    // than 1 is set after the save. Returns the new id, or -1 when the save fails.
    int AddPatient(const QString& prontuario, const QString& nome, const QString& sexo,
                   int status = 1) {
        TBDEndomira db(*DataModule);
        TPaciente p;
        p.Prontuario = prontuario;
        p.Nome = nome;
        p.Sexo = sexo;
        p.Nascimento = QStringLiteral("14/03/1950");
        if (!db.SavePatient(p)) {
            return -1;
        }
        if (status != 1) {
            db.SetPatientStatus(p.Id, status);
        }
        return p.Id;
    }
    // Saves a female doctor directly through the data layer and returns its id, or -1 when the
    // save fails.
    int AddDoctor(const QString& crm, const QString& nome) {
        TBDEndomira db(*DataModule);
        TMedico d;
        d.CRM = crm;
        d.Nome = nome;
        d.Sexo = QStringLiteral("F");
        return db.SaveDoctor(d) ? d.Id : -1;
    }
    // isHidden is true only when the widget itself was hidden, so this reports a bar button's own
    // state, where isVisible would also depend on its parents being shown.
    static bool Shown(QWidget* form, const char* name) {
        return !Find<QWidget>(form, name)->isHidden();
    }

private slots:
    // Every test function starts with a fresh fixture and a newly created database.
    // patientManagerUpgradesTheSchema replaces that folder before starting the main window.
    void init() {
        QVERIFY(OpenMainFixture());
        Folder->CreateDatabase();
    }
    // Closes what init opened, so no window or database is carried into the next test.
    void cleanup() { CloseMainFixture(); }

    // Each command opens one maximised child that disables the menu; leaving frees it and
    // gives the menu back. (The patient manager's "Novo Exame" is followed in the exam
    // managers' tests.)
    void managersOpenAndCloseFromTheMainWindow_data() {
        // Rows give which manager to open and the name of the button that leaves it. The doctor
        // form's exit button shares the name SpeedButton1 with the main window's doctor command,
        // but it is looked up among the form's children.
        QTest::addColumn<bool>("patients");
        QTest::addColumn<QString>("exitButton");
        QTest::newRow("patients, Menu principal") << true << QStringLiteral("SpdSair");
        QTest::newRow("doctors, Menu Principal") << false << QStringLiteral("SpeedButton1");
    }
    void managersOpenAndCloseFromTheMainWindow() {
        QFETCH(bool, patients);
        QFETCH(QString, exitButton);
        StartMain();
        // The cast gives both arms of the conditional the common type QWidget*.
        QWidget* form = patients ? static_cast<QWidget*>(OpenPatients()) : OpenDoctors();
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(),
                 patients ? QStringLiteral("Paciente") : QStringLiteral("Médico"));
        // One maximised child window and an empty list of enabled commands: all of the main
        // window's commands are off while a manager is open.
        QCOMPARE(Main->Workspace()->subWindowList().size(), 1);
        QVERIFY(Main->Workspace()->subWindowList().first()->isMaximized());
        QCOMPARE(EnabledCommands(), QStringList());
        QVERIFY(TfrmMain::IsFormOpen(patients ? QStringLiteral("frmPatientManager")
                                              : QStringLiteral("frmDoctorManager")));
        // Browsing: only the entry and exit buttons, the form closed to typing.
        for (const char* name : {"spb_bdSave", "spb_bdErase", "spb_bdRestore", "spb_bdCancel"}) {
            // The doctor form spells the same buttons with the prefix "Spb_BD", so the patient
            // names are rewritten for it.
            QString control = QString::fromLatin1(name);
            if (!patients) {
                control.replace(QStringLiteral("spb_bd"), QStringLiteral("Spb_BD"));
            }
            QVERIFY2(form->findChild<QWidget*>(control)->isHidden(), qPrintable(control));
        }
        // While browsing, the registration group box is disabled, so its fields take no typing.
        QVERIFY(!Find<QGroupBox>(form, patients ? "GPb_PAC_Registro" : "GPb_Doc_Registro")
                     ->isEnabled());
        QTest::mouseClick(form->findChild<QPushButton*>(exitButton), Qt::LeftButton);
        // After ProcessDeletes no child window and no manager form may remain, and the commands
        // are enabled again. An empty Texts() means no message box was raised along the way.
        ProcessDeletes();
        QVERIFY(Main->Workspace()->subWindowList().isEmpty());
        QVERIFY(Main->findChild<TfrmPatientManager*>() == nullptr);
        QVERIFY(Main->findChild<TfrmDoctorManager*>() == nullptr);
        QCOMPARE(EnabledCommands(), kSevenCommands);
        QCOMPARE(Texts(), QStringList());
    }

    // Opening the patient manager runs the schema upgrade: on a database still at the first
    // version the CPF stops being unique.
    void patientManagerUpgradesTheSchema() {
        // The folder made by init is replaced with one holding a database at the Legacy schema
        // before StartMain, so the main window opens on that older database.
        Folder = std::make_unique<shelltest::TProgramFolderFixture>();
        Folder->CreateDatabase(TSchemaVersion::Legacy);
        StartMain();
        // Counts the constraint named INTEG_6 in Firebird's RDB$RELATION_CONSTRAINTS system table.
        // It is present after startup and gone once the patient manager has opened.
        auto integ6 = [&] {
            return Scalar(QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS where "
                                         "RDB$CONSTRAINT_NAME='INTEG_6'"))
                .toInt();
        };
        QCOMPARE(integ6(), 1);
        TfrmPatientManager* form = OpenPatients();
        QVERIFY(form != nullptr);
        QCOMPARE(integ6(), 0);
        QCOMPARE(Texts(), QStringList());
    }

    // With the filter off the list holds the active patients whatever the filter fields hold;
    // switching it on applies them at once. Both boxes of a pair unchecked list nobody.
    void filterSwitchesAndBoxes() {
        StartMain();
        // Two active patients and one inactive one (status 0). Both women have "Silva" in their
        // names, which the name filter uses below.
        const int ana =
            AddPatient(QStringLiteral("12"), QStringLiteral("Ana Silva"), QStringLiteral("F"));
        AddPatient(QStringLiteral("13"), QStringLiteral("Bruno Costa"), QStringLiteral("M"));
        AddPatient(QStringLiteral("14"), QStringLiteral("Carla Silva"), QStringLiteral("F"), 0);
        TfrmPatientManager* form = OpenPatients();
        // With the filter off only active patients are listed, so Carla is left out: "2
        // Pacientes".
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("2 Pacientes"));
        QCOMPARE(Label(form, "Lbl_Pac_Filtro"), QStringLiteral("Pacientes [Filtro=OFF]"));
        auto* filters = Find<QGroupBox>(form, "GPb_PAC_Filtros");
        auto* count = Find<QLabel>(form, "lbl_PAC_Info_List");
        auto* grid = Find<TRecordsGrid>(form, "DbgPatientManager");
        QVERIFY(filters->isHidden());
        // Positions are taken with the panel hidden. Showing it moves the count label and the grid
        // down by 72 px and shrinks the grid by the same 72, so the grid's bottom edge stays where
        // it was.
        const int countTopOff = count->y();
        const int gridTopOff = grid->y();
        const int gridHeightOff = grid->height();

        QTest::mouseClick(Find<QLabel>(form, "Lbl_Pac_Filtro"), Qt::LeftButton);
        QCOMPARE(Label(form, "Lbl_Pac_Filtro"), QStringLiteral("Pacientes [Filtro=ON]"));
        QVERIFY(filters->isVisible());
        QCOMPARE(count->y() - countTopOff, 72);
        QCOMPARE(grid->y() - gridTopOff, 72);
        QCOMPARE(gridHeightOff - grid->height(), 72);
        // "silva" matches Ana and the inactive Carla, but with the inactive box unchecked only Ana
        // is listed; the count text stays plural even for one.
        Type(Find<QLineEdit>(form, "Edt_PAC_FNome"), QStringLiteral("silva"));
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("1 Pacientes"));
        QCOMPARE(grid->Grid().Value(0, QStringLiteral("PAC_ID")).toInt(), ana);

        // Switching the filter off restores the layout and lists both active patients although
        // "silva" is still typed. Switching it on again applies the name at once.
        QTest::mouseClick(Find<QLabel>(form, "Lbl_Pac_Filtro"), Qt::LeftButton);
        QVERIFY(filters->isHidden());
        QCOMPARE(count->y(), countTopOff);
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("2 Pacientes"));
        QTest::mouseClick(Find<QLabel>(form, "Lbl_Pac_Filtro"), Qt::LeftButton);
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("1 Pacientes"));

        // Checking the inactive box lets Carla in, giving two Silva patients.
        QTest::mouseClick(Find<QCheckBox>(form, "Chk_PAC_Inativo"), Qt::LeftButton);
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("2 Pacientes"));
        // Btn_Pac_Todos empties the name field and refreshes the list exactly once; with no name
        // all three patients are listed.
        const int before = form->RefreshCount();
        Click(form, "Btn_Pac_Todos");
        QCOMPARE(form->RefreshCount() - before, 1);
        QCOMPARE(Find<QLineEdit>(form, "Edt_PAC_FNome")->text(), QString());
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("3 Pacientes"));

        // For each pair, starting from Btn_Pac_Todos, clicking the first box still leaves someone
        // listed, and clicking the second empties the list. With no rows, erase and restore are
        // both disabled.
        for (const auto& pair : {std::pair{"Chk_PAC_Feminino", "Chk_PAC_Masculino"},
                                 std::pair{"Chk_PAC_Ativo", "Chk_PAC_Inativo"}}) {
            Click(form, "Btn_Pac_Todos");
            QTest::mouseClick(Find<QCheckBox>(form, pair.first), Qt::LeftButton);
            QVERIFY(Label(form, "lbl_PAC_Info_List") != QStringLiteral("Nenhum Paciente"));
            QTest::mouseClick(Find<QCheckBox>(form, pair.second), Qt::LeftButton);
            QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("Nenhum Paciente"));
            QCOMPARE(grid->model()->rowCount(), 0);
            QVERIFY(!Find<QPushButton>(form, "spb_bdErase")->isEnabled());
            QVERIFY(!Find<QPushButton>(form, "spb_bdRestore")->isEnabled());
        }
        QCOMPARE(Texts(), QStringList());
    }

    // Each keystroke in one filter field empties the other and refreshes once; a record number
    // with letters lists as if the field were empty.
    void filterFieldsRefreshOncePerKeystroke() {
        // Record numbers 12 and 120 tell an exact number match from a prefix match.
        StartMain();
        AddPatient(QStringLiteral("12"), QStringLiteral("Ana Silva"), QStringLiteral("F"));
        AddPatient(QStringLiteral("120"), QStringLiteral("Bruno Costa"), QStringLiteral("M"));
        TfrmPatientManager* form = OpenPatients();
        QTest::mouseClick(Find<QLabel>(form, "Lbl_Pac_Filtro"), Qt::LeftButton);
        auto* name = Find<QLineEdit>(form, "Edt_PAC_FNome");
        auto* handBook = Find<QLineEdit>(form, "Edt_PAC_HandBook");
        // "cos" matches only Bruno Costa.
        Type(name, QStringLiteral("cos"));
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("1 Pacientes"));

        // The counter is read before typing, so each check counts the refreshes caused since then:
        // one per key, with the emptying of the name field included in that one.
        int before = form->RefreshCount();
        Type(handBook, QStringLiteral("1"));
        QCOMPARE(form->RefreshCount() - before, 1);
        QCOMPARE(name->text(), QString());
        // "12" now lists only the patient with record 12, not 120, so the number is matched whole.
        Type(handBook, QStringLiteral("2"));
        QCOMPARE(form->RefreshCount() - before, 2);
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("1 Pacientes"));
        // "12a" is no number, so the list is as for an empty field: both patients.
        Type(handBook, QStringLiteral("a"));
        QCOMPARE(form->RefreshCount() - before, 3);
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("2 Pacientes"));

        before = form->RefreshCount();
        // Typing in the name field empties the record number field, again with a single refresh.
        Type(name, QStringLiteral("a"));
        QCOMPARE(form->RefreshCount() - before, 1);
        QCOMPARE(handBook->text(), QString());

        // The CPF search: the button switches what the field means and empties it.
        Click(form, "Btn_Pac_Select");
        // After the click the button reads "CPF", and no box has been raised.
        QCOMPARE(Find<QPushButton>(form, "Btn_Pac_Select")->text(), QStringLiteral("CPF"));
        QCOMPARE(Texts(), QStringList());
    }

    // Delete asks only on an active row, and only Yes changes it; on an inactive row it does
    // nothing. Insert brings an inactive one back after asking.
    void statusKeysInTheGrid() {
        StartMain();
        const int ana =
            AddPatient(QStringLiteral("12"), QStringLiteral("Ana Silva"), QStringLiteral("F"));
        const int carla =
            AddPatient(QStringLiteral("14"), QStringLiteral("Carla Silva"), QStringLiteral("F"), 0);
        TfrmPatientManager* form = OpenPatients();
        // The filter is on and the inactive box checked, so the inactive Carla is listed beside
        // Ana.
        QTest::mouseClick(Find<QLabel>(form, "Lbl_Pac_Filtro"), Qt::LeftButton);
        QTest::mouseClick(Find<QCheckBox>(form, "Chk_PAC_Inativo"), Qt::LeftButton);
        auto* grid = Find<TRecordsGrid>(form, "DbgPatientManager");
        // Reads the stored status straight from the database, bound by id.
        auto status = [&](int id) {
            return Scalar(QStringLiteral("select PAC_STATUS from PACIENTE where PAC_ID=:id"),
                          {{QStringLiteral("id"), id}})
                .toInt();
        };

        // On Carla's row restore is enabled and erase is not. Delete there raises no box, and her
        // status stays 0.
        ClickRow(grid, RowWith(grid, QStringLiteral("PAC_ID"), carla));
        QVERIFY(Find<QPushButton>(form, "spb_bdRestore")->isEnabled());
        QVERIFY(!Find<QPushButton>(form, "spb_bdErase")->isEnabled());
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(Texts(), QStringList());
        QCOMPARE(status(carla), 0);

        ClickRow(grid, RowWith(grid, QStringLiteral("PAC_ID"), ana));
        // The recorder answers the next box with No: the question is shown as a confirmation and
        // Ana stays active. Clear then empties the recorded texts before the next key.
        Boxes->QueueAnswer(mbNo);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(Texts(), QStringList{QStringLiteral("Deseja Tornar Este Paciente Inativo?")});
        QCOMPARE(Boxes->Shown()[0].Kind, TMsgKind::Confirmation);
        QCOMPARE(status(ana), 1);
        Boxes->Clear();
        Boxes->QueueAnswer(mbYes);
        // Answered Yes, the same key sets Ana's status to 0.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(status(ana), 0);
        // The row stays where it was and now shows an inactive patient.
        QCOMPARE(grid->Grid().Value(grid->CurrentRow(), QStringLiteral("PAC_ID")).toInt(), ana);
        QVERIFY(Find<QPushButton>(form, "spb_bdRestore")->isEnabled());

        Boxes->Clear();
        Boxes->QueueAnswer(mbYes);
        // Insert on the now inactive Ana asks the activation question, and Yes sets her status
        // back to 1.
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(Texts(), QStringList{QStringLiteral("Deseja Tornar Este Paciente Ativo?")});
        QCOMPARE(status(ana), 1);
    }

    // A column title sorts by that column, descending then ascending; the navigation buttons
    // and the popup items work on the grid's current row.
    void sortingNavigationAndPopup() {
        StartMain();
        // Names and record numbers are paired so that the name order (Ana, Bruno, Carla) gives
        // 30,10,20, which differs from both number orders.
        AddPatient(QStringLiteral("30"), QStringLiteral("Ana Silva"), QStringLiteral("F"));
        AddPatient(QStringLiteral("10"), QStringLiteral("Bruno Costa"), QStringLiteral("M"));
        AddPatient(QStringLiteral("20"), QStringLiteral("Carla Lima"), QStringLiteral("F"));
        TfrmPatientManager* form = OpenPatients();
        auto* grid = Find<TRecordsGrid>(form, "DbgPatientManager");
        // Joins the listed record numbers of all rows in grid order.
        auto numbers = [&] {
            QStringList list;
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                list << grid->Grid().Value(r, QStringLiteral("PAC_PRONTUARIO")).toString();
            }
            return list.join(u',');
        };
        QCOMPARE(numbers(), QStringLiteral("30,10,20")); // by name
        // The index of PAC_PRONTUARIO in the list's record is passed as the clicked column. The
        // first click sorts descending, the second ascending.
        const int column = grid->Grid().List().record().indexOf(QStringLiteral("PAC_PRONTUARIO"));
        form->DbgPatientManagerTitleClick(column);
        QCOMPARE(numbers(), QStringLiteral("30,20,10"));
        form->DbgPatientManagerTitleClick(column);
        QCOMPARE(numbers(), QStringLiteral("10,20,30"));

        // In ascending order row 2 holds record 30, Ana. The previous, first and next buttons then
        // move to Carla (20), Bruno (10) and back to Carla, each loading that name into the form.
        Click(form, "spb_pac_ultimo");
        QCOMPARE(grid->CurrentRow(), 2);
        QCOMPARE(Find<QLineEdit>(form, "Edt_PAC_Nome")->text(), QStringLiteral("Ana Silva"));
        Click(form, "spb_pac_anterior");
        QCOMPARE(Find<QLineEdit>(form, "Edt_PAC_Nome")->text(), QStringLiteral("Carla Lima"));
        Click(form, "spb_pac_primeiro");
        QCOMPARE(Find<QLineEdit>(form, "Edt_PAC_Nome")->text(), QStringLiteral("Bruno Costa"));
        Click(form, "spb_pac_proximo");
        QCOMPARE(Find<QLineEdit>(form, "Edt_PAC_Nome")->text(), QStringLiteral("Carla Lima"));

        // "Tornar Inativo" asks nothing; with the filter off the patient leaves the list.
        auto* inactivate = form->findChild<QAction*>(QStringLiteral("Men_Pop_Pac_Inativo"));
        // The current row is the active Carla, so "Tornar Inativo" is enabled and its opposite is
        // not. Triggering it raises no box; with the filter off she leaves the list, two remain,
        // and record 20 is stored with status 0.
        QVERIFY(inactivate->isEnabled());
        QVERIFY(!form->findChild<QAction*>(QStringLiteral("Men_Pop_Pac_Ativo"))->isEnabled());
        inactivate->trigger();
        QCOMPARE(Texts(), QStringList());
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("2 Pacientes"));
        QCOMPARE(Scalar(QStringLiteral("select PAC_STATUS from PACIENTE where PAC_PRONTUARIO=20"))
                     .toInt(),
                 0);
    }

    // "Iniciar novo cadastro": the patient on show stays for 100 ms, then the form is empty and
    // the grid closed until the save; the saved patient comes back normalised, the list in id
    // order on the new patient, accents intact.
    void newPatientIsClearedTypedAndSaved() {
        StartMain();
        const int ana =
            AddPatient(QStringLiteral("12"), QStringLiteral("Ana Silva"), QStringLiteral("F"));
        AddPatient(QStringLiteral("13"), QStringLiteral("Zeca Souza"), QStringLiteral("M"));
        TfrmPatientManager* form = OpenPatients();
        auto* grid = Find<TRecordsGrid>(form, "DbgPatientManager");
        auto* nome = Find<QLineEdit>(form, "Edt_PAC_Nome");
        ClickRow(grid, RowWith(grid, QStringLiteral("PAC_ID"), ana));
        QCOMPARE(nome->text(), QStringLiteral("Ana Silva"));

        // The clock starts before the click. Right after the click the fields still show Ana,
        // while the grid is disabled and the bar shows save and cancel without erase.
        QElapsedTimer clock;
        clock.start();
        Click(form, "spb_bdNew");
        QCOMPARE(nome->text(), QStringLiteral("Ana Silva"));
        QVERIFY(!grid->isEnabled());
        QVERIFY(Shown(form, "spb_bdSave"));
        QVERIFY(Shown(form, "spb_bdCancel"));
        QVERIFY(!Shown(form, "spb_bdErase"));
        // Polls for up to 2000 ms until the name empties; the elapsed time then proves the
        // clearing waited at least 100 ms.
        QTRY_COMPARE_WITH_TIMEOUT(nome->text(), QString(), 2000);
        QVERIFY(clock.elapsed() >= 100);
        // Once emptied, the birth date shows only its mask and the sex combo is blank.
        QCOMPARE(Find<QLineEdit>(form, "Mke_PAC_Nascimento")->displayText(),
                 QStringLiteral("  /  /    "));
        QCOMPARE(Find<QComboBox>(form, "Cbb_PAC_Sexo")->currentText(), QString());

        // Everything is entered as keys. "m" in the sex combo becomes "M", the CPF digits fill the
        // mask as 529.982.247-25, and the birth date is typed as its eight digits.
        Type(Find<QLineEdit>(form, "Mke_Pac_Prontuario"), QStringLiteral("77"));
        Type(nome, QStringLiteral("joão da conceição"));
        Type(Find<QComboBox>(form, "Cbb_PAC_Sexo")->lineEdit(), QStringLiteral("m"));
        QCOMPARE(Find<QComboBox>(form, "Cbb_PAC_Sexo")->currentText(), QStringLiteral("M"));
        Type(Find<QLineEdit>(form, "Mke_PAC_CPF"), QStringLiteral("52998224725"));
        QCOMPARE(Find<QLineEdit>(form, "Mke_PAC_CPF")->displayText(),
                 QStringLiteral("529.982.247-25"));
        Type(Find<QLineEdit>(form, "Mke_PAC_Nascimento"), QStringLiteral("01021980"));
        Type(Find<QLineEdit>(form, "Edt_PAC_Cidade"), QStringLiteral("são paulo"));
        // The email has outer spaces and capitals; the save stores it trimmed and in lower case.
        Type(Find<QLineEdit>(form, "Edt_PAC_Email"), QStringLiteral(" Joao@Exemplo.COM "));
        Click(form, "spb_bdSave");

        // One information box is raised. The name comes back capitalised word by word, with "da"
        // kept lower case and accents intact. The city is stored as "São Paulo" and the CPF as its
        // 11 digits without the mask.
        QCOMPARE(Texts(), QStringList{QStringLiteral("Novo Registro Cadastrado Com Sucesso!")});
        QCOMPARE(Boxes->Shown()[0].Kind, TMsgKind::Information);
        QCOMPARE(nome->text(), QStringLiteral("João da Conceição"));
        QCOMPARE(Find<QLineEdit>(form, "Edt_PAC_Email")->text(),
                 QStringLiteral("joao@exemplo.com"));
        const int newId = form->CurrentPatient().Id;
        QCOMPARE(Scalar(QStringLiteral("select PAC_NOME from PACIENTE where PAC_ID=:id"),
                        {{QStringLiteral("id"), newId}})
                     .toString(),
                 QStringLiteral("João da Conceição"));
        QCOMPARE(Scalar(QStringLiteral("select PAC_CIDADE from PACIENTE where PAC_ID=:id"),
                        {{QStringLiteral("id"), newId}})
                     .toString(),
                 QStringLiteral("São Paulo"));
        QCOMPARE(Scalar(QStringLiteral("select PAC_CPF from PACIENTE where PAC_ID=:id"),
                        {{QStringLiteral("id"), newId}})
                     .toString(),
                 QStringLiteral("52998224725"));
        // Ascending id, the new patient last and current.
        QCOMPARE(grid->model()->rowCount(), 3);
        // After the insert the three rows are in ascending id, the new patient last. Its row is
        // current, the grid is enabled again, save is hidden while cancel stays shown, and the
        // form is no longer inserting.
        for (int r = 1; r < 3; ++r) {
            QVERIFY(grid->Grid().Value(r - 1, QStringLiteral("PAC_ID")).toInt() <
                    grid->Grid().Value(r, QStringLiteral("PAC_ID")).toInt());
        }
        QCOMPARE(grid->CurrentRow(), 2);
        QCOMPARE(grid->Grid().Value(2, QStringLiteral("PAC_ID")).toInt(), newId);
        QVERIFY(grid->isEnabled());
        QVERIFY(!Shown(form, "spb_bdSave"));
        QVERIFY(Shown(form, "spb_bdCancel"));
        QVERIFY(!form->Inserting());
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("3 Pacientes"));
    }

    // The top bar's buttons keep their places whichever of them are shown: browsing, editing a
    // row, typing a new record and after cancelling it.
    void barButtonsKeepTheirPlaces_data() {
        QTest::addColumn<bool>("patients");
        QTest::newRow("patients") << true;
        QTest::newRow("doctors") << false;
    }
    void barButtonsKeepTheirPlaces() {
        QFETCH(bool, patients);
        StartMain();
        QWidget* form = nullptr;
        QStringList names;
        if (patients) {
            AddPatient(QStringLiteral("12"), QStringLiteral("Ana Silva"), QStringLiteral("F"));
            form = OpenPatients();
            // Patients have seven bar buttons to check and doctors six; each list includes the
            // form's exit button.
            names = {QStringLiteral("spb_bdNew"),    QStringLiteral("spb_bdErase"),
                     QStringLiteral("spb_bdSave"),   QStringLiteral("spb_bdRestore"),
                     QStringLiteral("spb_bdCancel"), QStringLiteral("SpeedButton2"),
                     QStringLiteral("SpdSair")};
        } else {
            AddDoctor(QStringLiteral("1"), QStringLiteral("Dra. Alice Ramos"));
            form = OpenDoctors();
            names = {QStringLiteral("Spb_BDNew"),    QStringLiteral("Spb_BDSave"),
                     QStringLiteral("Spb_BDErase"),  QStringLiteral("Spb_BDRestore"),
                     QStringLiteral("Spb_BDCancel"), QStringLiteral("SpeedButton1")};
        }
        auto* grid = form->findChild<TRecordsGrid*>();
        const QString prefix = patients ? QStringLiteral("spb_bd") : QStringLiteral("Spb_BD");
        // The four states in turn: browsing, a row clicked, a new record, and that record
        // cancelled. Click takes a char pointer, so names built as QString go through toLatin1;
        // the temporary lives until the call's full expression ends.
        const std::function<void()> steps[] = {
            [] {},
            [&] { ClickRow(grid, 0); },
            [&] { Click(form, (prefix + QStringLiteral("New")).toLatin1().constData()); },
            [&] { Click(form, (prefix + QStringLiteral("Cancel")).toLatin1().constData()); },
        };
        std::map<QString, QRect> places;
        for (const auto& step : steps) {
            step();
            // Lets pending layout work run before any geometry is read.
            QCoreApplication::processEvents();
            for (const QString& name : names) {
                auto* button = Find<QPushButton>(form, name.toLatin1().constData());
                if (button->isHidden()) {
                    continue;
                }
                // The button's rectangle in the form's coordinates. The first sighting is stored;
                // emplace reports false for later sightings, which must then match the stored
                // place.
                const QRect place(button->mapTo(form, QPoint(0, 0)), button->size());
                const auto [known, first] = places.emplace(name, place);
                QVERIFY2(first || known->second == place, qPrintable(name));
            }
        }
        // Every button has been seen, each in a place of its own.
        QCOMPARE(places.size(), static_cast<std::size_t>(names.size()));
        for (const auto& [a, placeA] : places) {
            for (const auto& [b, placeB] : places) {
                QVERIFY2(a == b || !placeA.intersects(placeB), qPrintable(a + u' ' + b));
            }
        }
    }

    // An empty list does not squeeze its columns: each is already as wide as a full value
    // needs.
    void gridColumnsKeepReadableWidthsWhateverTheRows() {
        StartMain();
        // Fields whose full values are long: a record number, a CPF and an age.
        const QStringList fields = {QStringLiteral("PAC_PRONTUARIO"), QStringLiteral("PAC_CPF"),
                                    QStringLiteral("PAC_IDADE")};
        // Finds the grid column showing a field, or returns -1 if none does.
        const auto column = [](TRecordsGrid* grid, const QString& field) {
            for (int c = 0; c < grid->model()->columnCount(); ++c) {
                if (grid->Grid().FieldName(c) == field) {
                    return c;
                }
            }
            return -1;
        };
        TfrmPatientManager* form = OpenPatients();
        auto* grid = Find<TRecordsGrid>(form, "DbgPatientManager");
        // The new database holds no patients, so these widths are those of an empty list.
        QCOMPARE(grid->model()->rowCount(), 0);
        std::map<QString, int> emptyWidths;
        for (const QString& field : fields) {
            const int c = column(grid, field);
            QVERIFY(c >= 0);
            emptyWidths[field] = grid->columnWidth(c);
        }
        // The form is closed and reopened so the list is read again, now with one patient holding
        // a ten-digit record number, an 11-digit CPF and an early birth date.
        Click(form, "SpdSair");
        ProcessDeletes();

        TBDEndomira db(*DataModule);
        TPaciente p;
        p.Prontuario = QStringLiteral("1234567890");
        p.Nome = QStringLiteral("Ana Silva");
        p.CPF = QStringLiteral("52998224725");
        p.Nascimento = QStringLiteral("14/03/1920");
        QVERIFY(db.SavePatient(p));
        form = OpenPatients();
        grid = Find<TRecordsGrid>(form, "DbgPatientManager");
        QCOMPARE(grid->model()->rowCount(), 1);
        for (const QString& field : fields) {
            // sizeHintForColumn is public in QAbstractItemView; calling it through that base
            // pointer still reaches the grid's override. The empty-list width must be at least
            // that hint.
            const QAbstractItemView* view = grid;
            QVERIFY2(emptyWidths[field] >= view->sizeHintForColumn(column(grid, field)),
                     qPrintable(field));
        }
    }

    // No edit takes more than its column holds, typed or pasted; a 300-character name pasted
    // into a new patient is saved cut to the column.
    void editsHoldTheirColumnsLength() {
        StartMain();
        // 300 characters, more than any column here holds, placed on the clipboard for every paste
        // below.
        const QString pasted = QString(300, u'x');
        QApplication::clipboard()->setText(pasted);
        // Selects the whole text, pastes with Ctrl+V and returns how many characters the edit
        // kept.
        const auto paste = [](QLineEdit* edit) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            return static_cast<int>(edit->text().size());
        };
        // A combo's text is checked through its line edit; a plain field is cast directly.
        const auto lineEdit = [](QWidget* form, const char* name) {
            QWidget* w = Find<QWidget>(form, name);
            auto* combo = qobject_cast<QComboBox*>(w);
            return combo != nullptr ? combo->lineEdit() : qobject_cast<QLineEdit*>(w);
        };
        const std::pair<const char*, int> patientFields[] = {
            {"Edt_PAC_Nome", 50},       {"Cbb_PAC_Sexo", 1},         {"Edt_PAC_Profissao", 40},
            {"Edt_PAC_RG", 20},         {"Edt_PAC_Orgao", 6},        {"Edt_PAC_Natural", 40},
            {"Cbb_PAC_NatUF", 2},       {"Edt_PAC_Pai", 50},         {"Edt_PAC_Mae", 50},
            {"Edt_PAC_Logradouro", 50}, {"Edt_PAC_Complemento", 50}, {"Edt_PAC_Bairro", 50},
            {"Edt_PAC_Cidade", 50},     {"Cbb_PAC_UF", 2},           {"Edt_PAC_Email", 100},
        };
        TfrmPatientManager* patients = OpenPatients();
        Click(patients, "spb_bdNew");
        // Waits until the clearing timer has stopped, so the delayed clearing cannot wipe the
        // pasted text.
        QTRY_VERIFY_WITH_TIMEOUT(!Find<QTimer>(patients, "tmr_Clear")->isActive(), 2000);
        for (const auto& [name, length] : patientFields) {
            QCOMPARE(paste(lineEdit(patients, name)), length);
        }
        // Before saving, the email is emptied, the combos get ordinary values, and the record
        // number and birth date are typed; the 50-character name from the paste stays.
        Find<QLineEdit>(patients, "Edt_PAC_Email")->clear();
        Find<QComboBox>(patients, "Cbb_PAC_Sexo")->setEditText(QStringLiteral("F"));
        Find<QComboBox>(patients, "Cbb_PAC_NatUF")->setEditText(QStringLiteral("SP"));
        Find<QComboBox>(patients, "Cbb_PAC_UF")->setEditText(QStringLiteral("SP"));
        Type(Find<QLineEdit>(patients, "Mke_Pac_Prontuario"), QStringLiteral("31"));
        Type(Find<QLineEdit>(patients, "Mke_PAC_Nascimento"), QStringLiteral("01021980"));
        Click(patients, "spb_bdSave");
        QCOMPARE(Texts(), QStringList{QStringLiteral("Novo Registro Cadastrado Com Sucesso!")});
        // The stored name is the first 50 pasted characters with the first one capitalised.
        QCOMPARE(Scalar(QStringLiteral("select PAC_NOME from PACIENTE")).toString(),
                 QStringLiteral("X") + QString(49, u'x'));
        Click(patients, "SpdSair");
        ProcessDeletes();

        const std::pair<const char*, int> doctorFields[] = {
            {"Edt_Doc_Name", 50},        {"Edt_Doc_CRM", 10},    {"Edt_Doc_Especialidade", 50},
            {"Edt_Doc_RG", 15},          {"Edt_Doc_Orgao", 6},   {"Edt_Doc_Natural", 40},
            {"Edt_Doc_Pai", 50},         {"Edt_Doc_Mae", 50},    {"Edt_Doc_Logradouro", 40},
            {"Edt_Doc_Complemento", 20}, {"Edt_Doc_Bairro", 30}, {"Edt_Doc_Cidade", 30},
            {"Edt_Doc_Email", 100},
        };
        // The doctor form's limits are checked by pasting alone, and several differ from the
        // patient form's, such as 40 against 50 for the address line.
        TfrmDoctorManager* doctors = OpenDoctors();
        Click(doctors, "Spb_BDNew");
        for (const auto& [name, length] : doctorFields) {
            QCOMPARE(paste(lineEdit(doctors, name)), length);
        }
    }

    // A form that fails its checks gets one box with every fault on a numbered line and keeps
    // what was typed; an update comes back on the patient saved.
    void validationKeepsTheFormAndUpdateKeepsThePatient() {
        StartMain();
        AddPatient(QStringLiteral("12"), QStringLiteral("Ana Silva"), QStringLiteral("F"));
        const int zeca =
            AddPatient(QStringLiteral("13"), QStringLiteral("Zeca Souza"), QStringLiteral("M"));
        AddPatient(QStringLiteral("11"), QStringLiteral("Bia Lima"), QStringLiteral("F"));
        TfrmPatientManager* form = OpenPatients();
        auto* grid = Find<TRecordsGrid>(form, "DbgPatientManager");
        Click(form, "spb_bdNew");
        // Waits for the delayed clearing before typing, so the typed name is not wiped.
        QTRY_COMPARE_WITH_TIMEOUT(Find<QLineEdit>(form, "Edt_PAC_Nome")->text(), QString(), 2000);
        Type(Find<QLineEdit>(form, "Edt_PAC_Nome"), QStringLiteral("Teste"));
        Type(Find<QLineEdit>(form, "Edt_PAC_Email"), QStringLiteral("sem-arroba"));
        Click(form, "spb_bdSave");
        // With no record number and an email without "@", the save raises a single error box
        // listing the faults as 01 and 02, each on its own line. The form keeps both texts, stays
        // inserting, and the grid stays disabled.
        QCOMPARE(Texts(), QStringList{QStringLiteral("ERRO! DADO(S) INVÁLIDO(S)!\n\n"
                                                     "01 - Número de Prontuário Inválido!\n"
                                                     "02 - Email Inválido!\n")});
        QCOMPARE(Boxes->Shown()[0].Kind, TMsgKind::Error);
        QCOMPARE(Find<QLineEdit>(form, "Edt_PAC_Nome")->text(), QStringLiteral("Teste"));
        QCOMPARE(Find<QLineEdit>(form, "Edt_PAC_Email")->text(), QStringLiteral("sem-arroba"));
        QVERIFY(form->Inserting());
        QVERIFY(!grid->isEnabled());
        // Cancel ends the insert: the grid takes clicks again and the registration group is
        // locked.
        Click(form, "spb_bdCancel");
        QVERIFY(grid->isEnabled());
        QVERIFY(!Find<QGroupBox>(form, "GPb_PAC_Registro")->isEnabled());

        // Zeca is the last by name and the second by id.
        Boxes->Clear();
        ClickRow(grid, RowWith(grid, QStringLiteral("PAC_ID"), zeca));
        // Retype goes through keys, so the form sees the change; the profession is stored
        // capitalised.
        Retype(Find<QLineEdit>(form, "Edt_PAC_Profissao"), QStringLiteral("médico"));
        Click(form, "spb_bdSave");
        // The update keeps Zeca current in both the grid and the form, and the count of three
        // shows that no row was added.
        QCOMPARE(Texts(), QStringList{QStringLiteral("Registro Atualizado Com Sucesso!")});
        QCOMPARE(grid->Grid().Value(grid->CurrentRow(), QStringLiteral("PAC_ID")).toInt(), zeca);
        QCOMPARE(form->CurrentPatient().Id, zeca);
        QCOMPARE(Find<QLineEdit>(form, "Edt_PAC_Nome")->text(), QStringLiteral("Zeca Souza"));
        QCOMPARE(Find<QLineEdit>(form, "Edt_PAC_Profissao")->text(), QStringLiteral("Médico"));
        QCOMPARE(Scalar(QStringLiteral("select count(*) from PACIENTE")).toInt(), 3);
    }

    // A list longer than one fetch block: the count is that of the whole search, the last row
    // is reached, and a patient saved past the first block is found again after the save.
    void largeListCountNavigationAndSave() {
        // Each of the 600 rows takes its loop number as record number. Sorted by name, the 300
        // "Paciente" rows come before the "Pessoa" ones, so the last row is "Pessoa 599".
        StartMain();
        // "Paciente 002".."Paciente 600" (even numbers), then "Pessoa 001".."Pessoa 599".
        DataModule->Execute(
            {QStringLiteral("insert into PACIENTE (PAC_PRONTUARIO, PAC_NOME, PAC_NASCIMENTO) "
                            "with recursive N (I) as (select 1 from RDB$DATABASE union all "
                            "select I + 1 from N where I < 600) "
                            "select I, trim(iif(mod(I, 2) = 0, 'Paciente', 'Pessoa')) || ' ' || "
                            "lpad(cast(I as varchar(3)), 3, '0'), date '1950-03-14' from N")});
        TfrmPatientManager* form = OpenPatients();
        auto* grid = Find<TRecordsGrid>(form, "DbgPatientManager");
        auto* nome = Find<QLineEdit>(form, "Edt_PAC_Nome");
        // Id of the patient on the grid's current row.
        auto currentId = [&] {
            return grid->Grid().Value(grid->CurrentRow(), QStringLiteral("PAC_ID")).toInt();
        };
        // The count covers the whole search, though the grid fetches the list in blocks.
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("600 Pacientes"));

        // The last button reaches row 599 and loads its patient into the form.
        Click(form, "spb_pac_ultimo");
        QCOMPARE(grid->CurrentRow(), 599);
        QCOMPARE(nome->text(), QStringLiteral("Pessoa 599"));

        // Id order puts "Pessoa 599" at row 598, past the first block of the reopened list.
        ClickRow(grid, 599);
        const int edited = form->CurrentPatient().Id;
        Retype(Find<QLineEdit>(form, "Edt_PAC_Profissao"), QStringLiteral("médico"));
        Click(form, "spb_bdSave");
        QCOMPARE(Texts(), QStringList{QStringLiteral("Registro Atualizado Com Sucesso!")});
        QCOMPARE(grid->CurrentRow(), 598);
        QCOMPARE(currentId(), edited);
        QCOMPARE(form->CurrentPatient().Id, edited);
        QCOMPARE(nome->text(), QStringLiteral("Pessoa 599"));
        // The count stays at 600 after the list is read again on the save.
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("600 Pacientes"));

        Boxes->Clear();
        Click(form, "spb_bdNew");
        QTRY_COMPARE_WITH_TIMEOUT(nome->text(), QString(), 2000);
        // The new patient, record 901, lands on row 600, the last in id order. The count rises to
        // 601 and the name comes back capitalised.
        Type(Find<QLineEdit>(form, "Mke_Pac_Prontuario"), QStringLiteral("901"));
        Type(nome, QStringLiteral("ana nova"));
        Type(Find<QLineEdit>(form, "Mke_PAC_Nascimento"), QStringLiteral("01021980"));
        Click(form, "spb_bdSave");
        QCOMPARE(Texts(), QStringList{QStringLiteral("Novo Registro Cadastrado Com Sucesso!")});
        QCOMPARE(grid->CurrentRow(), 600);
        QCOMPARE(currentId(), form->CurrentPatient().Id);
        QCOMPARE(nome->text(), QStringLiteral("Ana Nova"));
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("601 Pacientes"));

        // The filter's count, with the name bound as in the list: more than one block.
        QTest::mouseClick(Find<QLabel>(form, "Lbl_Pac_Filtro"), Qt::LeftButton);
        // "pac" matches the 300 "Paciente" names and neither the "Pessoa" ones nor "Ana Nova".
        Type(Find<QLineEdit>(form, "Edt_PAC_FNome"), QStringLiteral("pac"));
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("300 Pacientes"));
        // Typing continues in the same field, so the filter text becomes "paciente 5".
        Type(Find<QLineEdit>(form, "Edt_PAC_FNome"), QStringLiteral("iente 5"));
        // Two words: "paciente" and "5", which 75 of the even numbers up to 600 hold.
        QCOMPARE(Label(form, "lbl_PAC_Info_List"), QStringLiteral("75 Pacientes"));
    }

    // A doctor typed without title and with sex M is saved as "Dr. ...", without a birth date,
    // and a second save updates the same doctor. The count reads 0, then 1.
    void newDoctorSavedWithTitle() {
        StartMain();
        TfrmDoctorManager* form = OpenDoctors();
        // The doctor count stays singular even for zero.
        QCOMPARE(Label(form, "lbl_Doc_Info_List"), QStringLiteral("0 Medico Listado"));
        Click(form, "Spb_BDNew");
        QVERIFY(!Find<TRecordsGrid>(form, "Dbg_Doc_Manager")->isEnabled());
        QVERIFY(Shown(form, "Spb_BDCancel"));
        auto* name = Find<QLineEdit>(form, "Edt_Doc_Name");
        Type(name, QStringLiteral("joão gonçalves"));
        auto* sex = Find<QComboBox>(form, "Cbb_Doc_Sex");
        // The sex combo takes no typing, so the value is picked by index.
        QVERIFY(!sex->isEditable());
        sex->setCurrentIndex(sex->findText(QStringLiteral("M")));
        Type(Find<QLineEdit>(form, "Edt_Doc_CRM"), QStringLiteral("12345"));
        // The empty birth field shows the bare mask, and the save stores NULL for it.
        QCOMPARE(Find<QLineEdit>(form, "Mke_Doc_Nasc")->displayText(),
                 QStringLiteral("  /  /    "));
        Click(form, "Spb_BDSave");
        QCOMPARE(Texts(), QStringList{QStringLiteral("Novo Registro Cadastrado Com Sucesso!")});
        // Sex M adds the prefix "Dr. ", and each word is capitalised with its accents kept.
        QCOMPARE(name->text(), QStringLiteral("Dr. João Gonçalves"));
        QCOMPARE(Label(form, "lbl_Doc_Info_List"), QStringLiteral("1 Medico Listado"));
        QVERIFY(Find<TRecordsGrid>(form, "Dbg_Doc_Manager")->isEnabled());
        QVERIFY(!Shown(form, "Spb_BDSave"));
        QVERIFY(Shown(form, "Spb_BDCancel"));
        // The insert gives the form a positive id, which is used below to read the stored row.
        const int id = form->CurrentDoctor().Id;
        QVERIFY(id > 0);
        QCOMPARE(Scalar(QStringLiteral("select MED_NOME from MEDICO where MED_ID=:id"),
                        {{QStringLiteral("id"), id}})
                     .toString(),
                 QStringLiteral("Dr. João Gonçalves"));
        QVERIFY(Scalar(QStringLiteral("select MED_NASCIMENTO from MEDICO where MED_ID=:id"),
                       {{QStringLiteral("id"), id}})
                    .isNull());

        // The id is kept: saving again updates the same doctor.
        Boxes->Clear();
        Type(Find<QLineEdit>(form, "Edt_Doc_Especialidade"), QStringLiteral("córnea"));
        // The button is hidden after the insert; its handler is what a second save runs.
        form->Spb_BDSaveClick();
        QCOMPARE(Texts(), QStringList{QStringLiteral("Registro Atualizado Com Sucesso!")});
        // A single row and the capitalised specialty confirm that the second save updated the same
        // doctor.
        QCOMPARE(Scalar(QStringLiteral("select count(*) from MEDICO")).toInt(), 1);
        QCOMPARE(Scalar(QStringLiteral("select MED_ESPECIALIDADE from MEDICO")).toString(),
                 QStringLiteral("Córnea"));
    }

    // Delete in the grid deactivates that row's doctor at once and the row above becomes
    // current; "Recuperar todos cadastros inativos" brings every doctor back.
    void doctorDeleteAndRestoreAll() {
        StartMain();
        const int a = AddDoctor(QStringLiteral("1"), QStringLiteral("Dra. Alice Ramos"));
        const int b = AddDoctor(QStringLiteral("2"), QStringLiteral("Dra. Beatriz Melo"));
        const int c = AddDoctor(QStringLiteral("3"), QStringLiteral("Dra. Clara Nunes"));
        TfrmDoctorManager* form = OpenDoctors();
        auto* grid = Find<TRecordsGrid>(form, "Dbg_Doc_Manager");
        // Listed by name: Alice, Beatriz, Clara.
        QCOMPARE(Label(form, "lbl_Doc_Info_List"), QStringLiteral("3 Medicos Listados"));
        // Alice is loaded by a click, then the grid moves to Clara without loading her.
        ClickRow(grid, RowWith(grid, QStringLiteral("MED_ID"), a));
        grid->SetCurrentRow(RowWith(grid, QStringLiteral("MED_ID"), c));
        // Delete acts on the grid's current row, Clara, not on the doctor shown in the form, and
        // raises no box. The row above, Beatriz, becomes current and is loaded.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(Texts(), QStringList());
        QCOMPARE(Label(form, "lbl_Doc_Info_List"), QStringLiteral("2 Medicos Listados"));
        QCOMPARE(RowWith(grid, QStringLiteral("MED_ID"), c), -1);
        QCOMPARE(grid->Grid().Value(grid->CurrentRow(), QStringLiteral("MED_ID")).toInt(), b);
        QCOMPARE(form->CurrentDoctor().Id, b);
        QCOMPARE(Find<QLineEdit>(form, "Edt_Doc_Name")->text(),
                 QStringLiteral("Dra. Beatriz Melo"));

        // The first row has no row above: the list stays on its first row.
        grid->SetCurrentRow(0);
        // Deleting Alice at row 0 leaves Beatriz alone on row 0.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(Label(form, "lbl_Doc_Info_List"), QStringLiteral("1 Medico Listado"));
        QCOMPARE(grid->CurrentRow(), 0);

        // Clicking the remaining row shows the restore button. It reactivates every doctor, so
        // three are listed and stored with status 1, and no box is raised.
        ClickRow(grid, 0);
        QVERIFY(Shown(form, "Spb_BDRestore"));
        Click(form, "Spb_BDRestore");
        QCOMPARE(Label(form, "lbl_Doc_Info_List"), QStringLiteral("3 Medicos Listados"));
        QCOMPARE(Scalar(QStringLiteral("select count(*) from MEDICO where MED_STATUS=1")).toInt(),
                 3);
        QCOMPARE(Texts(), QStringList());
    }

    // Pictures of both windows maximised at the two screen sizes (only with ENDOMIRA_SHOT_DIR).
    void pictures_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x1024") << QSize(1280, 1024);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void pictures() {
        QFETCH(QSize, size);
        // Skips unless the variable names a folder.
        if (qEnvironmentVariableIsEmpty("ENDOMIRA_SHOT_DIR")) {
            QSKIP("ENDOMIRA_SHOT_DIR is not set");
        }
        StartMain(size);
        // Thirty patients with record numbers 1000 to 1029. Odd ones are male, and those with i %
        // 7 == 3 (3, 10, 17, 24) are inactive.
        for (int i = 0; i < 30; ++i) {
            AddPatient(QString::number(1000 + i),
                       QStringLiteral("Paciente %1 da Silva Conceição").arg(i),
                       i % 2 ? QStringLiteral("M") : QStringLiteral("F"), i % 7 == 3 ? 0 : 1);
        }
        AddDoctor(QStringLiteral("52811"), QStringLiteral("Dra. Helena Araújo"));
        AddDoctor(QStringLiteral("48120"), QStringLiteral("Dra. Marta Queiroz"));
        const QString suffix = QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
        TfrmPatientManager* patients = OpenPatients();
        // The filter is on with the inactive box checked, so the picture shows active and inactive
        // rows; row 3 is clicked so the form shows a patient.
        QTest::mouseClick(Find<QLabel>(patients, "Lbl_Pac_Filtro"), Qt::LeftButton);
        QTest::mouseClick(Find<QCheckBox>(patients, "Chk_PAC_Inativo"), Qt::LeftButton);
        auto* grid = Find<TRecordsGrid>(patients, "DbgPatientManager");
        ClickRow(grid, 3);
        // Saved under names such as "patients-1280x1024". The patient manager is closed before the
        // doctors window is opened and pictured.
        Shot(Main.get(), QStringLiteral("patients") + suffix);
        Click(patients, "SpdSair");
        ProcessDeletes();
        TfrmDoctorManager* doctors = OpenDoctors();
        ClickRow(Find<TRecordsGrid>(doctors, "Dbg_Doc_Manager"), 0);
        Shot(Main.get(), QStringLiteral("doctors") + suffix);
    }
};

// QTEST_MAIN creates the application object and runs the private slots as test functions; the moc
// include supplies the meta-object for this class declared in a .cpp file.
QTEST_MAIN(RecordsWindowsTest)
#include "RecordsWindowsTest.moc"
