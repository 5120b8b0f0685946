// The examination and exam review managers driven as the operator drives them, offscreen,
// inside a real main window started on a throwaway database. The examination window is stood in
// for by a launcher that opens a plain child window named as the examination window and closes
// it on request. Boxes go to the message recorder.
//
// With ENDOMIRA_SHOT_DIR set, both windows are saved there as pictures, maximised in a main
// window of 1280 x 1024 and of 1920 x 1080.

#include "ExamLauncher.h"
#include "GridClicks.h"
#include "MessageService.h"
#include "RecordsGrid.h"
#include "ShellMainFixture.h"
#include "ShellWindows.h"
#include "SqlValues.h"
#include "UBDEndomira.h"
#include "UBViewExmManager.h"
#include "UDataModule1.h"
#include "UfrmExaminationManager.h"
#include "UfrmMain.h"
#include "UfrmPatientManager.h"
#include "WindowControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

using namespace endomira;
using shelltest::CellCentre;
using shelltest::ClickRow;
using shelltest::FirstVisibleColumn;
using shelltest::kSevenCommands;
using shelltest::RowWith;
using testsupport::Click;
using testsupport::Find;
using testsupport::Label;
using testsupport::Type;

namespace {

// Stands in for the examination window: a plain maximised child named as it, which closes when
// the test says so.
class TFakeLauncher final : public TExamLauncher {
public:
    // Must point at the running main window before OpenNewExam or OpenStoredExam is called,
    // because Open adds the child to it; StartMain sets it, so each test starts the main window
    // before anything can launch an examination.
    TfrmMain* Main = nullptr;
    // Each new-exam request is recorded in call order, so a test can check both how many requests
    // reached the launcher and what the last one carried.
    std::vector<TNewExamRequest> NewExams;
    // Ids are appended on every call, repeats included; opening the same exam twice leaves
    // {stored, stored}.
    std::vector<int> StoredExams;

    // Window_ is a QPointer, so it turns null by itself once the widget is destroyed; the open
    // state follows the window's lifetime and needs no reset in CloseExamination.
    bool ExaminationOpen() const override { return Window_ != nullptr; }
    // Nothing here refuses a second launch; refusing it is the managers' job, and the tests check
    // that a refused request never reaches this list.
    void OpenNewExam(const TNewExamRequest& request) override {
        NewExams.push_back(request);
        Open();
    }
    void OpenStoredExam(int examId) override {
        StoredExams.push_back(examId);
        Open();
    }
    // Closes the widget that holds the fake window rather than the fake itself, as the operator
    // would, and does nothing when no examination is open; destruction is deferred, so callers
    // follow this with ProcessDeletes.
    void CloseExamination() {
        if (Window_ != nullptr) {
            Window_->parentWidget()->close();
        }
    }

private:
    // The object name "frmExamination" is what TfrmMain::IsFormOpen looks for. The destroyed
    // signal is queued, so ExaminationClosed runs on a later event-loop pass, when Window_ is
    // already null and ExaminationOpen reports false. This is why the tests wait with QTRY_COMPARE
    // after closing.
    void Open() {
        auto* window = new QWidget;
        window->setObjectName(QStringLiteral("frmExamination"));
        connect(window, &QObject::destroyed, this, &TExamLauncher::ExaminationClosed,
                Qt::QueuedConnection);
        Main->AddChildWindow(window, TChildPlacement::Maximised);
        // A second Open would overwrite the pointer; the managers' guards keep that from happening
        // in these tests.
        Window_ = window;
    }
    QPointer<QWidget> Window_;
};

// The values of one column of a grid, row after row, as text.
QStringList Column(TRecordsGrid* grid, const QString& column) {
    // Reads the formatted display text, not the stored value, so dates come out as the grid shows
    // them. An empty grid yields an empty list.
    QStringList values;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        values << grid->Grid().DisplayText(r, column);
    }
    return values;
}

} // namespace

using shelltest::ProcessDeletes;
using shelltest::Shot;

// Main, Folder, Database, DataModule and Boxes come from the fixture. Each test function gets a
// fresh database from init and starts its own main window with StartMain.
class ExamManagersTest : public QObject, public shelltest::TMainWindowFixture {
    Q_OBJECT

private:
    // Created in init before StartMain hands it to the record windows, and reset in cleanup only
    // after the main fixture has closed, so no window outlives the launcher it was given.
    std::unique_ptr<TFakeLauncher> Launcher;

    void StartMain(QSize size = {1280, 1024}) {
        Main = std::make_unique<TfrmMain>(Folder->Path());
        Main->SetDatabase(Database.get());
        // Set before ConnectRecordWindows hands out the launcher, so any launch triggered from a
        // manager can add its window to this main window.
        Launcher->Main = Main.get();
        ConnectRecordWindows(*Main, *DataModule, Launcher.get());
        Main->resize(size);
        Main->show();
        // Every manager test depends on the main window having reached Ready with the fresh
        // database.
        QCOMPARE(Main->StartupState(), TStartupState::Ready);
    }
    // Returns the first examination manager child found, or null if the click opened none; the
    // callers compare against null or use the result directly.
    TfrmExaminationManager* OpenExamManager() {
        QTest::mouseClick(Main->findChild<QPushButton*>(QStringLiteral("SpeedButton3")),
                          Qt::LeftButton);
        return Main->findChild<TfrmExaminationManager*>();
    }
    TfrmViewExmManager* OpenReviewManager() {
        QTest::mouseClick(Main->findChild<QPushButton*>(QStringLiteral("SpeedButton4")),
                          Qt::LeftButton);
        return Main->findChild<TfrmViewExmManager*>();
    }
    // Saves through TBDEndomira, which fills p.Id. Returns -1 if the save fails. Status 1 is the
    // default; only another value costs a second write. Observacoes is built from the name so that
    // the memo check in examManagerListsAndCounters can predict it.
    int AddPatient(const QString& prontuario, const QString& nome, int status = 1,
                   const QString& cpf = QString()) {
        TBDEndomira db(*DataModule);
        TPaciente p;
        p.Prontuario = prontuario;
        p.Nome = nome;
        p.Sexo = QStringLiteral("F");
        p.CPF = cpf;
        p.Nascimento = QStringLiteral("14/03/1950");
        p.Observacoes = QStringLiteral("Observação de ") + nome;
        if (!db.SavePatient(p)) {
            return -1;
        }
        if (status != 1) {
            db.SetPatientStatus(p.Id, status);
        }
        return p.Id;
    }
    // Returns the new id, or -1 when SaveDoctor fails.
    int AddDoctor(const QString& crm, const QString& nome) {
        TBDEndomira db(*DataModule);
        TMedico d;
        d.CRM = crm;
        d.Nome = nome;
        d.Sexo = QStringLiteral("F");
        return db.SaveDoctor(d) ? d.Id : -1;
    }
    // An exam row as the examination window stores it; `daysAgo` 0 is today.
    int AddExam(int doctor, int patient, int daysAgo, int eye = 0,
                const QString& diagnosis = QStringLiteral("Normal")) {
        // Inserts straight into EXAME and returns EXM_ID through the returning clause. The date is
        // today minus daysAgo, so AddExam(d1, a, 400) lands 400 days back, the date the summary
        // test formats. Eye 1 later shows as "OS" in the review summary.
        QSqlQuery query = DataModule->Execute(
            {QStringLiteral("insert into EXAME (EXM_MEDICO, EXM_PACIENTE, EXM_DATA, EXM_HORA, "
                            "EXM_OLHO, EXM_FIX_SIDE, EXM_FIX_POS, EXM_DIAGNOSTICO, "
                            "EXM_OBSERVACAO) values (:m, :p, :d, '10:30:00', :o, 'N', 2, :diag, "
                            "'Sem observações') returning EXM_ID")},
            {{QStringLiteral("m"), doctor},
             {QStringLiteral("p"), patient},
             {QStringLiteral("d"), QDate::currentDate().addDays(-daysAgo)},
             {QStringLiteral("o"), eye},
             {QStringLiteral("diag"), diagnosis}});
        // -1 when the insert returned no row.
        return TDataModule1::Next(query) ? query.value(0).toInt() : -1;
    }
    // Each click on the label toggles the filter panel: the first click shows it and the second
    // hides it again, as reviewFilterOffKeepsNameAndDoctor checks.
    static void ClickFilterLabel(QWidget* form) {
        QTest::mouseClick(Find<QLabel>(form, "lbl_Exm_Filtro"), Qt::LeftButton);
    }

private slots:
    // Runs before every test function, so each test starts from a newly created database and a new
    // launcher.
    void init() {
        QVERIFY(OpenMainFixture());
        Folder->CreateDatabase();
        Launcher = std::make_unique<TFakeLauncher>();
    }
    // Tears down the main window before the launcher, the reverse of the order init and StartMain
    // set them up in.
    void cleanup() {
        CloseMainFixture();
        Launcher.reset();
    }

    // The entry buttons and the menu commands open one maximised manager each, with the menu
    // disabled until it closes; the patient manager's "Novo Exame" leads to the examination
    // manager, whose "Cadastro de pacientes" leads back.
    void managersOpenFromTheMainWindow() {
        StartMain();
        TfrmExaminationManager* exams = OpenExamManager();
        QVERIFY(exams != nullptr);
        QCOMPARE(exams->windowTitle(), QStringLiteral("Controle de Exames"));
        // The manager is the only sub-window at this point, so first() is the manager itself.
        QVERIFY(Main->Workspace()->subWindowList().first()->isMaximized());
        // An empty list means every menu command is disabled while a manager is open.
        QCOMPARE(EnabledCommands(), QStringList());
        // On the examination manager SpeedButton1 closes it and opens the patient manager;
        // ProcessDeletes lets the deferred deletion run, so findChild no longer sees the old
        // window.
        Click(exams, "SpeedButton1");
        ProcessDeletes();
        QVERIFY(Main->findChild<TfrmExaminationManager*>() == nullptr);
        auto* patients = Main->findChild<TfrmPatientManager*>();
        QVERIFY(patients != nullptr);
        // A single sub-window shows the examination manager was gone before the patient manager
        // opened.
        QCOMPARE(Main->Workspace()->subWindowList().size(), 1);
        QCOMPARE(EnabledCommands(), QStringList());
        // SpeedButton2 on the patient manager is its "Novo Exame" route back to the examination
        // manager.
        Click(patients, "SpeedButton2");
        ProcessDeletes();
        QVERIFY(Main->findChild<TfrmPatientManager*>() == nullptr);
        exams = Main->findChild<TfrmExaminationManager*>();
        QVERIFY(exams != nullptr);
        QCOMPARE(EnabledCommands(), QStringList());
        // Leaving through SpbSair restores the seven commands once the window has been deleted.
        Click(exams, "SpbSair");
        ProcessDeletes();
        QCOMPARE(EnabledCommands(), kSevenCommands);

        // The menu path to the review manager, as opposed to the SpeedButton4 path that
        // OpenReviewManager uses.
        Main->findChild<QAction*>(QStringLiteral("CopyItem"))->trigger();
        auto* review = Main->findChild<TfrmViewExmManager*>();
        QVERIFY(review != nullptr);
        QCOMPARE(review->windowTitle(), QStringLiteral("Gerenciador de Exames"));
        QCOMPARE(EnabledCommands(), QStringList());
        Click(review, "SpeedButton1");
        ProcessDeletes();
        QVERIFY(Main->Workspace()->subWindowList().isEmpty());
        QCOMPARE(EnabledCommands(), kSevenCommands);
        // Neither the opening nor the closing of any manager raised a message box.
        QCOMPARE(Texts(), QStringList());
    }

    // Doctors in the order of their ids, every one of them past a hundred; none at all leaves
    // the combo empty and "Novo Exame" asks for one.
    void doctorCombo_data() {
        QTest::addColumn<int>("doctors");
        // With no doctors the combo stays empty; 105 rows make sure the list is not cut short at a
        // hundred.
        QTest::newRow("none") << 0;
        QTest::newRow("105") << 105;
    }
    void doctorCombo() {
        QFETCH(int, doctors);
        StartMain();
        if (doctors > 0) {
            DataModule->Execute(
                {QStringLiteral("insert into MEDICO (MED_NOME, MED_SEXO, MED_CRM) "
                                "with recursive N (I) as (select 1 from RDB$DATABASE union all "
                                "select I + 1 from N where I < :n) "
                                "select 'Dra. Z ' || (200 - I), 'F', 'CRM-' || I from N")},
                {{QStringLiteral("n"), doctors}});
        }
        // With a patient present, only the doctor is missing when "Novo Exame" is clicked.
        AddPatient(QStringLiteral("1"), QStringLiteral("Ana Silva"));
        TfrmExaminationManager* form = OpenExamManager();
        auto* combo = Find<QComboBox>(form, "Cbb_Exm_SelDoc");
        // The combo and DoctorTable hold the same number of entries, so an index into one serves
        // the other.
        QCOMPARE(combo->count(), doctors);
        QCOMPARE(static_cast<int>(form->DoctorTable().size()), doctors);
        if (doctors == 0) {
            // No doctor means no current item, only the "CRM : " prefix on the label, and a
            // selected id of 0.
            QCOMPARE(combo->currentIndex(), -1);
            QCOMPARE(Label(form, "Lbl_CRM"), QStringLiteral("CRM : "));
            QCOMPARE(form->SelectedDoctorId(), 0);
            Click(form, "spb_doc_StartExamination");
            QCOMPARE(Texts(), QStringList{QStringLiteral("Selecione um Médico Responsável")});
            QVERIFY(Launcher->NewExams.empty());
            return;
        }
        // Entry i belongs to item i; the ids ascend although the names descend.
        QCOMPARE(combo->itemText(0), QStringLiteral("Dra. Z 199"));
        QCOMPARE(Label(form, "Lbl_CRM"), QStringLiteral("CRM : CRM-1"));
        // Index 104 is the 105th row, I = 105: name 200 - 105 = 95 and CRM-105, with its id read
        // from DoctorTable at the same index.
        combo->setCurrentIndex(104);
        QCOMPARE(combo->currentText(), QStringLiteral("Dra. Z 95"));
        QCOMPARE(Label(form, "Lbl_CRM"), QStringLiteral("CRM : CRM-105"));
        QCOMPARE(form->SelectedDoctorId(), form->DoctorTable()[104].Id);
        QCOMPARE(Texts(), QStringList());
    }

    // The counters and the name over the exam list; a patient without exams shows "Nenhum
    // Exame" with "Visualizar Exame" disabled. The exam list follows the current patient row
    // once per move, and painting runs no search.
    void examManagerListsAndCounters() {
        StartMain();
        const int doctor = AddDoctor(QStringLiteral("111"), QStringLiteral("Dra. Ana Lima"));
        // 35 and 36 characters.
        const QString whole = QStringLiteral("Abcdefghij Klmnopqrst Uvwxyzabc Def");
        const QString longer = QStringLiteral("Abcdefghij Klmnopqrst Uvwxyzabcd Efg");
        QCOMPARE(whole.size(), 35);
        QCOMPARE(longer.size(), 36);
        const int a = AddPatient(QStringLiteral("1"), whole);
        const int b = AddPatient(QStringLiteral("2"), longer);
        AddPatient(QStringLiteral("3"), QStringLiteral("Carla Sem Exame"));
        // Status 0 keeps this patient out of the list, so the counter reads 3, not 4.
        AddPatient(QStringLiteral("4"), QStringLiteral("Inativa Fora"), 0);
        // Patient a gets three exams (30, 2 and 1 days ago, the second for eye 1), b gets one and
        // Carla none, which gives the 3, 1, 0 in PAC_TOTALEXAME.
        AddExam(doctor, a, 30);
        AddExam(doctor, a, 2, 1);
        const int newest = AddExam(doctor, a, 1);
        AddExam(doctor, b, 5);

        TfrmExaminationManager* form = OpenExamManager();
        auto* patients = Find<TRecordsGrid>(form, "dbgPatients");
        auto* exams = Find<TRecordsGrid>(form, "dbgExaminations");
        // Patients count with the plural only above one ("1 Paciente", "0 Paciente" below); exams
        // read "1 Exame" for one and "Nenhum Exame" for none.
        QCOMPARE(Label(form, "lbl_exm_listpat"), QStringLiteral("3 Pacientes"));
        QCOMPARE(Column(patients, QStringLiteral("PAC_TOTALEXAME")),
                 (QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("0")}));
        QCOMPARE(Label(form, "lbl_ExmListExm"), QStringLiteral("3 Exames"));
        QCOMPARE(Label(form, "Lbl_PAC_Nome"), whole);
        QCOMPARE(Find<QPlainTextEdit>(form, "Mem_Pac_Obs")->toPlainText(),
                 QStringLiteral("Observação de ") + whole);
        // Newest first; the date shown as the operator writes it.
        QCOMPARE(exams->Grid().Value(0, QStringLiteral("EXM_ID")).toInt(), newest);
        QCOMPARE(Column(exams, QStringLiteral("EXM_DATA")).first(),
                 QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
        QVERIFY(Find<QPushButton>(form, "Btn_Exm_View")->isEnabled());

        // grab() paints the form; three paints that leave the counter unchanged show that the exam
        // search does not run during painting.
        const int searches = form->ExamSearchCount();
        for (int i = 0; i < 3; ++i) {
            form->grab();
        }
        QCOMPARE(form->ExamSearchCount(), searches);
        patients->setFocus();
        // One Down key moves from a to b and triggers exactly one new exam search.
        QTest::keyClick(patients, Qt::Key_Down);
        QCOMPARE(form->ExamSearchCount(), searches + 1);
        QCOMPARE(form->SelectedPatientId(), b);
        QCOMPARE(Label(form, "lbl_ExmListExm"), QStringLiteral("1 Exame"));
        // The 36-character name of b comes out abbreviated.
        QCOMPARE(Label(form, "Lbl_PAC_Nome"), QStringLiteral("Abcdefghij K. U. Efg"));
        // The third row is Carla, who has no exams, so "Visualizar Exame" is disabled.
        QTest::keyClick(patients, Qt::Key_Down);
        QCOMPARE(Label(form, "lbl_ExmListExm"), QStringLiteral("Nenhum Exame"));
        QVERIFY(!Find<QPushButton>(form, "Btn_Exm_View")->isEnabled());

        // Lowercase "carla" still finds "Carla Sem Exame", so case does not matter in this filter.
        Type(Find<QLineEdit>(form, "Edt_ExmPatFilter"), QStringLiteral("carla"));
        QCOMPARE(Label(form, "lbl_exm_listpat"), QStringLiteral("1 Paciente"));
        Type(Find<QLineEdit>(form, "Edt_ExmPatFilter"), QStringLiteral("x"));
        QCOMPARE(Label(form, "lbl_exm_listpat"), QStringLiteral("0 Paciente"));
        // With no patient row left the selected id drops to 0; a doctor exists, so "Novo Exame"
        // complains about the patient.
        QCOMPARE(form->SelectedPatientId(), 0);
        QCOMPARE(Label(form, "lbl_ExmListExm"), QStringLiteral("Nenhum Exame"));
        Click(form, "spb_doc_StartExamination");
        QCOMPARE(Texts(), QStringList{QStringLiteral("Selecione um Paciente")});
    }

    // "Novo Exame" hands the launcher the doctor and the patient; while the examination runs a
    // second one is refused and the window cannot close. When it ends the lists show the exam
    // it stored. "Visualizar Exame", a double click and Enter open the current exam.
    void examManagerStartsAndGuardsTheExamination() {
        StartMain();
        AddDoctor(QStringLiteral("111"), QStringLiteral("Dra. Ana Lima"));
        // Ids ascend, so Ana Lima is item 0 and this doctor is item 1, the one chosen below.
        const int doctor = AddDoctor(QStringLiteral("222"), QStringLiteral("Dra. Bia Reis"));
        const int a = AddPatient(QStringLiteral("1"), QStringLiteral("Ana Silva"));
        const int b = AddPatient(QStringLiteral("2"), QStringLiteral("Bruno Costa"));
        const int stored = AddExam(doctor, b, 3);
        TfrmExaminationManager* form = OpenExamManager();
        auto* patients = Find<TRecordsGrid>(form, "dbgPatients");
        Find<QComboBox>(form, "Cbb_Exm_SelDoc")->setCurrentIndex(1);
        ClickRow(patients, RowWith(patients, QStringLiteral("PAC_ID"), a));
        // A double click on a patient row starts a new exam just as "Novo Exame" does.
        QTest::mouseDClick(patients->viewport(), Qt::LeftButton, Qt::NoModifier,
                           CellCentre(patients, patients->CurrentRow()));
        QCOMPARE(Launcher->NewExams.size(), std::size_t{1});
        // The request carries the doctor's id, name and CRM, and the patient's id.
        QCOMPARE(Launcher->NewExams[0], (TNewExamRequest{doctor, QStringLiteral("Dra. Bia Reis"),
                                                         QStringLiteral("222"), a}));
        // The fake window is found by its object name, as the real examination window would be.
        QVERIFY(TfrmMain::IsFormOpen(QStringLiteral("frmExamination")));

        // With the examination open, a second start is refused before the launcher is reached.
        Click(form, "spb_doc_StartExamination");
        QCOMPARE(Texts(), QStringList{QStringLiteral("A tela de novo exame já está ativa")});
        QCOMPARE(Launcher->NewExams.size(), std::size_t{1});
        // Clears the recorder so each later Texts() check sees only the box it expects.
        Boxes->Clear();
        // Leaving is refused while the examination runs: the manager survives ProcessDeletes and
        // the menu stays disabled.
        Click(form, "SpbSair");
        ProcessDeletes();
        QCOMPARE(Texts(), QStringList{QStringLiteral(
                              "Não é possível fechar esta tela com a tela de exame em execução")});
        QCOMPARE(Main->findChild<TfrmExaminationManager*>(), form);
        QCOMPARE(EnabledCommands(), QStringList());
        // "Cadastro de pacientes" closes this window first: refused, nothing opens.
        Boxes->Clear();
        // The refusal also stops the patient manager from opening, because this window has to
        // close first.
        Click(form, "SpeedButton1");
        ProcessDeletes();
        QCOMPARE(Texts(), QStringList{QStringLiteral(
                              "Não é possível fechar esta tela com a tela de exame em execução")});
        QCOMPARE(Main->findChild<TfrmPatientManager*>(), nullptr);
        Boxes->Clear();

        // The examination stores an exam of Ana and closes.
        AddExam(doctor, a, 0);
        // The close reaches the manager through the queued ExaminationClosed, so QTRY_COMPARE
        // polls until the exam list has been refreshed.
        Launcher->CloseExamination();
        ProcessDeletes();
        QTRY_COMPARE(Label(form, "lbl_ExmListExm"), QStringLiteral("1 Exame"));
        // After the refresh the current row is still a, and its exam count now reads 1.
        QCOMPARE(form->SelectedPatientId(), a);
        QCOMPARE(
            patients->Grid().DisplayText(patients->CurrentRow(), QStringLiteral("PAC_TOTALEXAME")),
            QStringLiteral("1"));

        auto* exams = Find<TRecordsGrid>(form, "dbgExaminations");
        // Return on the exam grid opens b's stored exam through OpenStoredExam.
        ClickRow(patients, RowWith(patients, QStringLiteral("PAC_ID"), b));
        exams->setFocus();
        QTest::keyClick(exams, Qt::Key_Return);
        QCOMPARE(Launcher->StoredExams, std::vector<int>{stored});
        Launcher->CloseExamination();
        ProcessDeletes();
        ClickRow(exams, 0);
        // The double click opens the same exam again, so its id appears twice.
        QTest::mouseDClick(exams->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(exams, 0));
        QCOMPARE(Launcher->StoredExams, (std::vector<int>{stored, stored}));
        QCOMPARE(Texts(), QStringList());
        // Closed first, otherwise SpbSair would be refused as above.
        Launcher->CloseExamination();
        ProcessDeletes();
        Click(form, "SpbSair");
        ProcessDeletes();
        QVERIFY(Main->findChild<TfrmExaminationManager*>() == nullptr);
        QCOMPARE(EnabledCommands(), kSevenCommands);
    }

    // With the filter off the status boxes, the record number, the CPF and "Hoje" do nothing;
    // the name and the doctor do. Only patients with an exam are listed.
    void reviewFilterOffKeepsNameAndDoctor() {
        StartMain();
        const int d1 = AddDoctor(QStringLiteral("111"), QStringLiteral("Dra. Ana Lima"));
        const int d2 = AddDoctor(QStringLiteral("222"), QStringLiteral("Dra. Bia Reis"));
        const int a = AddPatient(QStringLiteral("10"), QStringLiteral("Ana Silva"));
        const int b = AddPatient(QStringLiteral("20"), QStringLiteral("Bruno Souza"));
        // c is inactive but has an exam; Davi is active but has none.
        const int c = AddPatient(QStringLiteral("30"), QStringLiteral("Carla Silva"), 0);
        AddPatient(QStringLiteral("40"), QStringLiteral("Davi Sem Exame"));
        AddExam(d1, a, 10);
        AddExam(d2, b, 0);
        AddExam(d1, c, 0);
        TfrmViewExmManager* form = OpenReviewManager();
        auto* patients = Find<TRecordsGrid>(form, "Dbg_MVExm_PatientList");
        auto ids = [&] {
            QList<int> list;
            for (int r = 0; r < patients->model()->rowCount(); ++r) {
                list << patients->Grid().Value(r, QStringLiteral("PAC_ID")).toInt();
            }
            return list;
        };
        QCOMPARE(Label(form, "lbl_Exm_Filtro"), QStringLiteral("Pacientes [Filtro=OFF]"));
        // With the filter off only active patients with at least one exam are listed: c is
        // inactive and Davi has no exam.
        QCOMPARE(ids(), (QList<int>{a, b}));
        // The total keeps "Paciente(s)" and a trailing space whatever the count.
        QCOMPARE(Label(form, "Lbl_MVExm_PatientTotal"), QStringLiteral("2 Paciente(s) "));
        QCOMPARE(Label(form, "Lbl_MVExm_CRM"), QString());

        // Set in the panel, then hidden again: nothing of it counts but the name.
        auto* panel = Find<QWidget>(form, "Pnl_MVExm_1");
        auto* total = Find<QLabel>(form, "Lbl_MVExm_PatientTotal");
        const int totalTop = total->y();
        const int gridTop = patients->y();
        const int gridHeight = patients->height();
        ClickFilterLabel(form);
        QVERIFY(panel->isVisible());
        // Showing the panel pushes the total label and the grid down by the same amount and
        // shrinks the grid by it, so the grid's bottom edge stays put.
        QCOMPARE(total->y() - totalTop, 88);
        QCOMPARE(patients->y() - gridTop, 88);
        QCOMPARE(gridHeight - patients->height(), 88);
        // Ativo starts checked and Inativo unchecked, so these two clicks leave inactive patients
        // only: c.
        QTest::mouseClick(Find<QCheckBox>(form, "Chk_MVExm_Ativo"), Qt::LeftButton);
        QTest::mouseClick(Find<QCheckBox>(form, "Chk_MVExm_Inativo"), Qt::LeftButton);
        QCOMPARE(ids(), QList<int>{c});
        // c's exam is dated today, so "Hoje" keeps it.
        QTest::mouseClick(Find<QRadioButton>(form, "Rdb_MVExm_Hoje"), Qt::LeftButton);
        QCOMPARE(ids(), QList<int>{c});
        // "20" is b's record number, and b is active, so nobody matches.
        Type(Find<QLineEdit>(form, "Edt_MVExm_Handbook"), QStringLiteral("20"));
        QCOMPARE(Label(form, "Lbl_MVExm_PatientTotal"), QStringLiteral("Nenhum Paciente "));
        // With the panel hidden, the status boxes, "Hoje" and the record number no longer count,
        // and the label returns to its first position.
        ClickFilterLabel(form);
        QVERIFY(panel->isHidden());
        QCOMPARE(total->y(), totalTop);
        QCOMPARE(ids(), (QList<int>{a, b}));

        // The name still filters with the filter off; Carla Silva stays out because she is
        // inactive.
        Type(Find<QLineEdit>(form, "Edt_MVExm_Patient"), QStringLiteral("silva"));
        QCOMPARE(ids(), QList<int>{a});
        auto* doctor = Find<QComboBox>(form, "Cbb_MVExm_Doctor");
        QCOMPARE(doctor->itemText(0), QStringLiteral("Todos..."));
        doctor->setCurrentIndex(2);
        QCOMPARE(Label(form, "Lbl_MVExm_CRM"), QStringLiteral("CRM : 222"));
        // Ana Silva's only exam is by the first doctor, so name and doctor together match nobody.
        QCOMPARE(Label(form, "Lbl_MVExm_PatientTotal"), QStringLiteral("Nenhum Paciente "));
        Find<QLineEdit>(form, "Edt_MVExm_Patient")->clear();
        // Without the name, the second doctor leaves b, whose exam is hers.
        QCOMPARE(ids(), QList<int>{b});
        doctor->setCurrentIndex(0);
        QCOMPARE(Label(form, "Lbl_MVExm_CRM"), QString());
        QCOMPARE(Texts(), QStringList());
    }

    // "Hoje" lists the patients examined today; their exam list still holds every exam of the
    // chosen doctor. The summary shows the exam under the cursor, and "Visualizar Exame" opens it.
    void reviewTodayExamsAndSummary() {
        StartMain();
        const int d1 = AddDoctor(QStringLiteral("111"), QStringLiteral("Dra. Ana Lima"));
        const int d2 = AddDoctor(QStringLiteral("222"), QStringLiteral("Dra. Bia Reis"));
        const int a = AddPatient(QStringLiteral("10"), QStringLiteral("Ana Silva"));
        const int b = AddPatient(QStringLiteral("20"), QStringLiteral("Bruno Souza"));
        // 400 days back, eye 1 and diagnosis "Guttata", the values the summary is checked against
        // below.
        const int old = AddExam(d1, a, 400, 1, QStringLiteral("Guttata"));
        const int today = AddExam(d1, a, 0);
        AddExam(d2, a, 0);
        AddExam(d1, b, 3);
        TfrmViewExmManager* form = OpenReviewManager();
        auto* patients = Find<TRecordsGrid>(form, "Dbg_MVExm_PatientList");
        auto* exams = Find<TRecordsGrid>(form, "Dbg_MVExm_ExameList");
        ClickFilterLabel(form);
        QTest::mouseClick(Find<QRadioButton>(form, "Rdb_MVExm_Hoje"), Qt::LeftButton);
        // Only a has an exam dated today; b's is three days old.
        QCOMPARE(Label(form, "Lbl_MVExm_PatientTotal"), QStringLiteral("1 Paciente(s) "));
        QCOMPARE(patients->Grid().Value(0, QStringLiteral("PAC_ID")).toInt(), a);
        // "Hoje" picks patients only: a's list still holds all three of her exams, the old one
        // included.
        QCOMPARE(Label(form, "Lbl_MVExm_ExameList"), QStringLiteral("3 Exames"));
        // Index 1 is the first doctor, who holds a's exams from today and from 400 days ago,
        // newest first.
        Find<QComboBox>(form, "Cbb_MVExm_Doctor")->setCurrentIndex(1);
        QCOMPARE(Label(form, "Lbl_MVExm_ExameList"), QStringLiteral("2 Exames"));
        QCOMPARE(exams->Grid().Value(0, QStringLiteral("EXM_ID")).toInt(), today);
        QCOMPARE(exams->Grid().Value(1, QStringLiteral("EXM_ID")).toInt(), old);

        exams->setFocus();
        // Moving to row 1 puts the old exam in the summary: eye 1 shows as "OS", and the date is
        // 400 days back, as the operator writes it.
        QTest::keyClick(exams, Qt::Key_Down);
        const QString date =
            QDate::currentDate().addDays(-400).toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(Find<QPlainTextEdit>(form, "Mem_MVExm_Resume")->toPlainText(),
                 QStringLiteral("Exame   : %1\nMedico  : Dra. Ana Lima\nPaciente: Ana Silva\n"
                                "Olho    : OS\nData    : %2\nDiagnost: Guttata\n"
                                "Observ. : Sem observações")
                     .arg(old)
                     .arg(date));
        // Return opens the exam under the cursor.
        QTest::keyClick(exams, Qt::Key_Return);
        QCOMPARE(Launcher->StoredExams, std::vector<int>{old});
        // One examination window at a time.
        Find<QAction>(form, "Men_Pop_Visualizar")->trigger();
        QCOMPARE(Texts(), QStringList{QStringLiteral("Fechar tela de Exame que está ativa")});
        QCOMPARE(Launcher->StoredExams.size(), std::size_t{1});
        Launcher->CloseExamination();
        ProcessDeletes();

        // The filter reset: both statuses, all dates, the edits empty.
        Click(form, "Btn_MVExm_AllPatients");
        QVERIFY(Find<QRadioButton>(form, "Rdb_MVExm_Sempre")->isChecked());
        QVERIFY(Find<QCheckBox>(form, "Chk_MVExm_Inativo")->isChecked());
        QCOMPARE(Label(form, "Lbl_MVExm_PatientTotal"), QStringLiteral("2 Paciente(s) "));
        // No patient, no exam: the summary is emptied, not left on the last exam.
        Type(Find<QLineEdit>(form, "Edt_MVExm_Patient"), QStringLiteral("zz"));
        QCOMPARE(Label(form, "Lbl_MVExm_PatientTotal"), QStringLiteral("Nenhum Paciente "));
        QCOMPARE(Label(form, "Lbl_MVExm_ExameList"), QStringLiteral("Nenhum Exame"));
        QCOMPARE(Find<QPlainTextEdit>(form, "Mem_MVExm_Resume")->toPlainText(), QString());
        // The only box so far is the refusal above; the reset and the empty search raised none.
        QCOMPARE(Texts().size(), 1);
    }

    // Typing in one edit empties the other; switching between "Prontuário" and "CPF" empties
    // the record-number edit. Delete asks only on an active patient, Insert only on an inactive
    // one.
    void reviewEditsAndStatusKeys() {
        StartMain();
        const int d = AddDoctor(QStringLiteral("111"), QStringLiteral("Dra. Ana Lima"));
        // Only a has a CPF; c is inactive.
        const int a = AddPatient(QStringLiteral("10"), QStringLiteral("Ana Silva"), 1,
                                 QStringLiteral("52998224725"));
        const int c = AddPatient(QStringLiteral("30"), QStringLiteral("Carla Silva"), 0);
        AddExam(d, a, 1);
        AddExam(d, c, 1);
        TfrmViewExmManager* form = OpenReviewManager();
        auto* patients = Find<TRecordsGrid>(form, "Dbg_MVExm_PatientList");
        auto* name = Find<QLineEdit>(form, "Edt_MVExm_Patient");
        auto* handbook = Find<QLineEdit>(form, "Edt_MVExm_Handbook");
        ClickFilterLabel(form);
        Type(name, QStringLiteral("silva"));
        // Typing a record number clears the name edit.
        Type(handbook, QStringLiteral("1"));
        QCOMPARE(name->text(), QString());
        Type(handbook, QStringLiteral("0"));
        // One patient: c is inactive and Inativo is still off, as the later click that raises the
        // count to two shows.
        QCOMPARE(Label(form, "Lbl_MVExm_PatientTotal"), QStringLiteral("1 Paciente(s) "));
        // Typing a name clears the record-number edit.
        Type(name, QStringLiteral("c"));
        QCOMPARE(handbook->text(), QString());
        Type(handbook, QStringLiteral("29"));
        // The button switches the edit between record number and CPF, emptying it on each switch.
        Click(form, "Btn_MVExm_Select");
        QCOMPARE(Find<QPushButton>(form, "Btn_MVExm_Select")->text(), QStringLiteral("CPF"));
        QCOMPARE(handbook->text(), QString());
        // In CPF mode "982", a part of a's CPF, finds a alone.
        Type(handbook, QStringLiteral("982"));
        QCOMPARE(Label(form, "Lbl_MVExm_PatientTotal"), QStringLiteral("1 Paciente(s) "));
        QCOMPARE(patients->Grid().Value(0, QStringLiteral("PAC_ID")).toInt(), a);
        Click(form, "Btn_MVExm_Select");
        QCOMPARE(Find<QPushButton>(form, "Btn_MVExm_Select")->text(), QStringLiteral("Prontuário"));

        // Turning Inativo on brings c back next to a.
        QTest::mouseClick(Find<QCheckBox>(form, "Chk_MVExm_Inativo"), Qt::LeftButton);
        QCOMPARE(Label(form, "Lbl_MVExm_PatientTotal"), QStringLiteral("2 Paciente(s) "));
        // Reads the status straight from PACIENTE, so the checks see what was stored, not what the
        // grid shows.
        auto status = [&](int id) {
            return Scalar(QStringLiteral("select PAC_STATUS from PACIENTE where PAC_ID=:id"),
                          {{QStringLiteral("id"), id}})
                .toInt();
        };
        Boxes->Clear();
        ClickRow(patients, RowWith(patients, QStringLiteral("PAC_ID"), c));
        // For an inactive patient only "Ativo" is offered.
        QVERIFY(Find<QAction>(form, "Men_Pop_Ativo")->isEnabled());
        QVERIFY(!Find<QAction>(form, "Men_Pop_Inativo")->isEnabled());
        // Delete on an already inactive patient asks nothing and changes nothing.
        QTest::keyClick(patients, Qt::Key_Delete);
        QCOMPARE(Texts(), QStringList());
        QCOMPARE(status(c), 0);
        // Queued before the key, because the recorder answers the question the moment it is asked.
        Boxes->QueueAnswer(mbYes);
        QTest::keyClick(patients, Qt::Key_Insert);
        QCOMPARE(Texts(), QStringList{QStringLiteral("Deseja Tornar Este Paciente Ativo?")});
        // The answer Yes stores status 1.
        QCOMPARE(status(c), 1);
        // The row stays, now an active patient.
        QCOMPARE(patients->Grid().Value(patients->CurrentRow(), QStringLiteral("PAC_ID")).toInt(),
                 c);
        QVERIFY(Find<QAction>(form, "Men_Pop_Inativo")->isEnabled());
        Boxes->Clear();
        // No keeps the patient active even though the question was asked.
        Boxes->QueueAnswer(mbNo);
        QTest::keyClick(patients, Qt::Key_Delete);
        QCOMPARE(Texts(), QStringList{QStringLiteral("Deseja Tornar Este Paciente Inativo?")});
        QCOMPARE(status(c), 1);
        // The menu action reaches the same status change as the Delete key.
        Find<QAction>(form, "Men_Pop_Inativo")->trigger();
        QCOMPARE(status(c), 0);
    }

    // Pictures of both windows maximised at the two screen sizes (only with ENDOMIRA_SHOT_DIR).
    void pictures_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x1024") << QSize(1280, 1024);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void pictures() {
        QFETCH(QSize, size);
        // Without the variable there is nowhere to save to, so both rows are skipped.
        if (qEnvironmentVariableIsEmpty("ENDOMIRA_SHOT_DIR")) {
            QSKIP("ENDOMIRA_SHOT_DIR is not set");
        }
        StartMain(size);
        const int d1 = AddDoctor(QStringLiteral("52811"), QStringLiteral("Dra. Helena Araújo"));
        const int d2 = AddDoctor(QStringLiteral("48120"), QStringLiteral("Dra. Marta Queiroz"));
        // Thirty patients, inactive when i % 7 == 3 (i = 3, 10, 17, 24). Each gets i % 4 exams,
        // alternating doctors and eyes, e * 30 + i days back: i = 7 gives three exams, 7, 37 and
        // 67 days old.
        for (int i = 0; i < 30; ++i) {
            const int p = AddPatient(QString::number(1000 + i),
                                     QStringLiteral("Paciente %1 da Silva Conceição").arg(i),
                                     i % 7 == 3 ? 0 : 1);
            for (int e = 0; e < i % 4; ++e) {
                AddExam(e % 2 ? d1 : d2, p, 30 * e + i, e % 2);
            }
        }
        // For example "-1280x1024", so the two sizes do not overwrite each other's pictures.
        const QString suffix = QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
        TfrmExaminationManager* exams = OpenExamManager();
        // Selects a patient with exams, so the exam list in the picture is not empty.
        ClickRow(Find<TRecordsGrid>(exams, "dbgPatients"), 3);
        Shot(Main.get(), QStringLiteral("exam-manager") + suffix);
        // Closed before the review opens, since only one manager can be open at a time.
        Click(exams, "SpbSair");
        ProcessDeletes();
        TfrmViewExmManager* review = OpenReviewManager();
        ClickFilterLabel(review);
        // Inactive patients are included so the picture also shows them.
        QTest::mouseClick(Find<QCheckBox>(review, "Chk_MVExm_Inativo"), Qt::LeftButton);
        ClickRow(Find<TRecordsGrid>(review, "Dbg_MVExm_PatientList"), 2);
        Shot(Main.get(), QStringLiteral("exam-review") + suffix);
    }
};

// Builds the application and runs each private slot, with init and cleanup around every test; the
// .moc include is needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(ExamManagersTest)
#include "ExamManagersTest.moc"
