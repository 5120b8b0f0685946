// The results page of the examination window on its real controls, saving into a real database
// and folder, and the printed report as the operator gets it: its print preview and its PDF,
// read back with the PDF tools.
#include "AnalysedFrames.h"
#include "Clock.h"
#include "DatabaseFile.h"
#include "ExamTexts.h"
#include "ImageView.h"
#include "MessageService.h"
#include "PatientHeader.h"
#include "TestDatabase.h"
#include "UBDEndomira.h"
#include "UDExamination.h"
#include "UfrmExame.h"
#include "UfrmReport.h"
#include "VideoEngine.h"
#include "VideoPreview.h"
#include "WindowControls.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPieSeries>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace endomira {

using testsupport::Click;
using testsupport::Find;
using testsupport::Label;
using testsupport::Type;

// Drives the examination window's results page end to end against a fresh test database, a program
// folder beside it and a temporary PDF folder, with the date held fixed for the whole run. Setup
// stores one patient and one doctor and commits them, so that every test opens the window from the
// same context and a separate connection can count what is committed. The first test saves newly
// analysed frames after two forced failures, prints, exports and moves to the other eye. The
// second test opens an exam already stored and prints it without any frame in memory. The PDF
// checks run the external pdfinfo, pdftoppm and pdftotext tools, and window pictures go to a
// folder only when the grab environment variable names one.
class ExamResultsWindowTest : public QObject {
    Q_OBJECT

private:
    // Builds a throwaway engine with no parent only to look the simulated camera up by name, and
    // returns its position in the engine's device list as the capture channel.
    static int SimulatedDevice(const QString& name) {
        const auto engine = CreateVideoEngine(nullptr);
        return static_cast<int>(engine->VideoDevices().indexOf(name));
    }

    // Returns the series at the given position of a named chart view, cast to the expected series
    // type. The result is null when the cast fails, so a wrong type shows up as a crash in the
    // caller's check rather than a failed comparison.
    template <typename S> static S* SeriesOf(QWidget* window, const char* chart, int index = 0) {
        return qobject_cast<S*>(Find<QChartView>(window, chart)->chart()->series().at(index));
    }

    // Looks the program up on PATH and aborts the whole run with qFatal when it is absent, so a
    // missing tool cannot pass silently. It waits at most 30 seconds and returns only standard
    // output, decoded as UTF-8.
    static QString Tool(const QString& name, const QStringList& arguments) {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty()) {
            qFatal("%s is missing (poppler-utils)", qPrintable(name));
        }
        QProcess tool;
        tool.start(program, arguments);
        tool.waitForFinished(30000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }
    // The PDF's text, its page count and paper size; a picture of it for the grab folder.
    static QString PdfText(const QString& pdf, const QString& picture) {
        // Any result other than exactly one A4 page returns an empty string, after printing
        // pdfinfo's output as a warning, so every later contains check fails and shows why.
        const QString info = Tool(QStringLiteral("pdfinfo"), {pdf});
        if (!info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))) ||
            !info.contains(QStringLiteral("(A4)"))) {
            qWarning("%s", qPrintable(info));
            return QString();
        }
        const QByteArray grabs = qgetenv("ENDOMIRA_GRAB_DIR");
        if (!grabs.isEmpty()) {
            // With -singlefile, pdftoppm writes one PNG at 110 dpi and adds the extension itself,
            // so the picture name is passed without it.
            Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                              QStringLiteral("110"), QStringLiteral("-singlefile"),
                                              pdf, QString::fromLocal8Bit(grabs) + u'/' + picture});
        }
        // The "-" output sends the text to standard output; -layout keeps each line of the report
        // together, so that a whole line such as the patient line can be matched.
        return Tool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }

    // Saves a picture of the widget only when the grab folder is set, so an ordinary run writes
    // nothing.
    static void Grab(QWidget* window, const QString& name) {
        const QByteArray folder = qgetenv("ENDOMIRA_GRAB_DIR");
        if (!folder.isEmpty()) {
            window->grab().save(QString::fromLocal8Bit(folder) + u'/' + name);
        }
    }

    // Each call reads the patient header again from the database, so it only works after
    // initTestCase has stored the patient. The date here matches the scoped today, which gives 66
    // years for the stored birth date.
    TExamContext Context() const {
        TExamContext context;
        context.Doctor = {DoctorId_, QStringLiteral("Dra. Marta Quintão"), QStringLiteral("4411")};
        context.Patient = ReadPatientHeader(*DM_, PatientId_);
        context.Today = QDate(2026, 12, 12);
        context.Capture.MainCamChannel =
            SimulatedDevice(QStringLiteral("Simulação: câmera principal"));
        context.Capture.AuxCamChannel =
            SimulatedDevice(QStringLiteral("Simulação: câmera auxiliar"));
        // The report's mean thickness label is checked against a fixed value, so a change to this
        // factor changes the expected thickness.
        context.PixelToPaq = 3.6;
        context.ClinicName = QStringLiteral("Clínica Olhos Claros");
        context.ClinicAddress = QStringLiteral("Rua das Acácias, 120 - São Paulo");
        context.ClinicPhone = QStringLiteral("(11) 5555-0101");
        // A borrowed pointer: the window must be closed before DM_ is reset in cleanupTestCase.
        context.DataModule = DM_.get();
        return context;
    }

    int CountExams() {
        // Through a connection of its own: only what is committed.
        TDataModule1 other;
        // Rows written on DM_ but not yet committed are not visible here, so a failed save that
        // leaves an open transaction still counts 0. A query that returns no row gives -1.
        other.ConnectDatabase(Database_->Path());
        QSqlQuery query = other.Execute({QStringLiteral("select count(*) from EXAME")});
        return TDataModule1::Next(query) ? query.value(0).toInt() : -1;
    }

    QString ImageRoot() const {
        // Exam folders are made under this path. The first test puts a plain file here to make
        // creating the folder fail.
        return DM_->ProgramFolder() + QStringLiteral("/Database/DBimages");
    }

    // The server ends the data module's attachment, as when it is stopped or restarted.
    void EndProgramConnection() {
        // The attachment id is read on DM_'s own connection, so that exactly that connection is
        // ended and not the admin one.
        QSqlQuery own =
            DM_->Execute({QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")});
        QVERIFY(TDataModule1::Next(own));
        const int attachment = own.value(0).toInt();
        TDataModule1 admin;
        admin.ConnectDatabase(Database_->Path());
        // Deleting the row from the server's monitoring table ends that attachment. The commit is
        // needed for the deletion to take effect, and afterwards any use of DM_ fails with a lost
        // connection.
        admin.Execute({QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID=:id")},
                      {{QStringLiteral("id"), attachment}});
        admin.Commit();
    }

    std::unique_ptr<test::TTestDatabase> Database_;
    std::unique_ptr<TDataModule1> DM_;
    int PatientId_ = 0;
    int DoctorId_ = 0;
    // Removed with everything in it when the test object is destroyed, so the exported PDFs don't
    // outlive the run.
    QTemporaryDir Pdfs_;
    // Holds the program's today on the same day Context uses for the whole run; the stored-exam
    // test nests a second scope for the exam day.
    TScopedToday Today_{QDate(2026, 12, 12)};

private slots:
    void initTestCase() {
        // Called before any window is built, so previews stay widgets that the tests can find and
        // grab.
        UsePreviewWidgets();
        Database_ = std::make_unique<test::TTestDatabase>();
        DM_ = std::make_unique<TDataModule1>();
        DM_->ConnectDatabase(Database_->Path());
        // Patient and doctor are written inside one transaction and committed at the end, so that
        // other connections see them.
        DM_->StartTransaction();
        // Only the Database folder is created, not DBimages, so the first successful save makes
        // the image folder itself.
        DM_->SetProgramFolder(Database_->Folder() + QStringLiteral("/program"));
        QVERIFY(QDir().mkpath(DM_->ProgramFolder() + QStringLiteral("/Database")));
        // Records, and so keeps off screen, any message the saves below would show.
        TMessageRecorder quiet;
        TBDEndomira db(*DM_);
        TPaciente patient;
        patient.Prontuario = QStringLiteral("501");
        patient.Nome = QStringLiteral("José da Conceição");
        patient.Sexo = QStringLiteral("M");
        patient.Nascimento = QStringLiteral("01/02/1960");
        TMedico doctor;
        doctor.Nome = QStringLiteral("Marta Quintão");
        doctor.Sexo = QStringLiteral("F");
        doctor.CRM = QStringLiteral("4411");
        QVERIFY(db.SavePatient(patient) && db.SaveDoctor(doctor));
        // The saves fill in the generated ids, which Context and the stored exam use later.
        PatientId_ = patient.Id;
        DoctorId_ = doctor.Id;
        DM_->Commit();
    }

    void cleanupTestCase() {
        // The data module goes first, so that its connection is closed before the test database is
        // removed.
        DM_.reset();
        Database_.reset();
    }

    // Results of analysed frames, a save that fails and then succeeds, the locked page, the
    // report printed twice and saved as a PDF, and the other eye.
    void resultsSaveReportAndOtherEye() {
        TMessageRecorder messages;
        TfrmExamination* window = TfrmExamination::Open(Context());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->resize(1280, 960);
        // A reference into the window: it is valid only until the window is closed at the end of
        // the test.
        TExamSession& session = window->Session();
        session.SelectEye(kEyeOS);
        // The rectangle holds corner coordinates: 470-170 and 390-90 give the 300 by 300 crop
        // compared below.
        const TRect roi{170, 90, 470, 390};
        test::AddAnalysedFrame(session.Frames(), 3, roi, 0.0014, kEyeOS);
        test::AddAnalysedFrame(session.Frames(), 4, roi, 0.0014, kEyeOS);
        // As the editing page leaves them: analysed, the second one chosen for the report.
        session.Apply(TExamEvent::CaptureRequested);
        session.Apply(TExamEvent::FrameAnalysed);
        // The report frame is picked by position (0 or 1) among the two frames added, so the plain
        // crop is taken from frame 1.
        session.SetReportFrame(1);

        window->GenerateResults();
        // The crops the page shows are the ones saved and printed.
        const QImage reportCrop = window->Results().CropProcessed();
        const QImage plainCrop = window->Results().CropOriginal();
        QCOMPARE(plainCrop, session.Frames().BGetFrame(1).Image.copy(170, 90, 300, 300));
        QVERIFY(messages.Shown().empty());
        QVERIFY(Find<QPushButton>(window, "btnAvanc3")->isEnabled());
        QTabBar* tabs = Find<QTabBar>(window, "pgExaminationTabs");
        // Tab 3 is the results page; the click goes through the tab bar so that the session's
        // active page follows it.
        QVERIFY(tabs->isTabVisible(3));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
        QCOMPARE(session.Steps().ActivePage, 3);
        const TMorphometryText labels = window->Results().Labels();
        QCOMPARE(Label(window, "lblImgsQttyUsedValue"), QStringLiteral("2"));
        QCOMPARE(Label(window, "lblAvgPaqValue"), QStringLiteral("540"));
        QCOMPARE(Label(window, "lblDensityValue"), labels.Density);
        QVERIFY(labels.Density.toInt() > 1500);
        const TSidesCounts sides = session.Frames().BGetSummary().SidesCount;
        // The pie has one slice for each side count that is not zero, so empty classes are left
        // out.
        QCOMPARE(SeriesOf<QPieSeries>(window, "chtPolimorfism")->count(),
                 static_cast<int>(
                     std::count_if(sides.begin(), sides.end(), [](auto n) { return n != 0; })));
        QCOMPARE(SeriesOf<QBarSeries>(window, "chtPolimegatism")->barSets().at(0)->count(), 7);
        // The patient's own point is the fourth series of the density and age chart: age 66 on x,
        // the density label on y.
        auto* patient = SeriesOf<QScatterSeries>(window, "chtDensXAge", 3);
        QCOMPARE(patient->count(), 1);
        QCOMPARE(patient->at(0), QPointF(66, labels.Density.toInt()));
        QVERIFY(!Find<QLabel>(window, "imgCropped")->pixmap().isNull());

        // The memos: typed and pasted text alike stop at 245 characters.
        auto* diag = Find<QPlainTextEdit>(window, "memDiag");
        diag->setFocus();
        // 244 characters leave 1 to the 245 limit. Of "bc", only b fits and the counter shows 0.
        QTest::keyClicks(diag, QString(244, u'a'));
        QCOMPARE(Label(window, "lblDiagLength"), QStringLiteral("1"));
        QTest::keyClicks(diag, QStringLiteral("bc"));
        QCOMPARE(diag->toPlainText(), QString(244, u'a') + u'b');
        QCOMPARE(Label(window, "lblDiagLength"), QStringLiteral("0"));
        diag->clear();
        Type(diag, QStringLiteral("Córnea guttata"));
        auto* obs = Find<QPlainTextEdit>(window, "memOBS");
        // Pasting 300 characters keeps the first 245, so the limit holds for the clipboard as well
        // as for keys.
        QGuiApplication::clipboard()->setText(QString(300, u'x'));
        obs->paste();
        QCOMPARE(obs->toPlainText().size(), 245);
        QCOMPARE(Label(window, "lblOBSLength"), QStringLiteral("0"));
        obs->clear();
        Type(obs, QStringLiteral("Revisão em 6 meses"));
        Grab(window, QStringLiteral("results-page.png"));

        // Nothing is printed before the examination is saved.
        window->spbPrintPreviewClick();
        QCOMPARE(messages.Shown().size(), std::size_t{1});
        QCOMPARE(messages.Shown()[0].Text, texts::kSaveBeforePrinting);
        QVERIFY(window->Report() == nullptr);
        messages.Clear();

        // The image folder cannot be made: the save fails, and nothing of it remains.
        QFile blocker(ImageRoot());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Click(window, "spb_Save_Exame");
        QCOMPARE(messages.Shown().size(), std::size_t{1});
        QCOMPARE(messages.Shown()[0].Kind, TMsgKind::Error);
        QCOMPARE(CountExams(), 0);
        QCOMPARE(session.Exam().EXM_ID, -1);
        QCOMPARE(session.Frames().BGetCount(), 2);
        QVERIFY(Find<QToolButton>(window, "spb_Save_Exame")->isEnabled());
        QVERIFY(!Find<QToolButton>(window, "spbPrintPreview")->isEnabled());
        QVERIFY(tabs->isTabVisible(3) && tabs->isTabVisible(2));
        QCOMPARE(Label(window, "lblDensityValue"), labels.Density);

        // The server ends the program's connection (as when it is restarted): the save fails
        // and keeps everything as it was.
        QVERIFY(QFile::remove(ImageRoot()));
        messages.Clear();
        EndProgramConnection();
        Click(window, "spb_Save_Exame");
        QCOMPARE(messages.Shown().size(), std::size_t{1});
        // The message text is printed when it lacks the word, so the failing case shows what was
        // shown instead.
        QVERIFY2(messages.Shown()[0].Text.contains(QStringLiteral("perdida")),
                 qPrintable(messages.Shown()[0].Text));
        QCOMPARE(CountExams(), 0);
        QCOMPARE(session.Exam().EXM_ID, -1);
        QVERIFY(Find<QToolButton>(window, "spb_Save_Exame")->isEnabled());
        // The image folder may have been made, but it must hold nothing from the failed save.
        QVERIFY(!QDir(ImageRoot()).exists() || QDir(ImageRoot()).isEmpty());

        // The causes gone, saving again stores exactly one complete exam, committed at once.
        Click(window, "spb_Save_Exame");
        QCOMPARE(messages.Shown().back().Text, QStringLiteral("Exame Salvo com Sucesso!"));
        QCOMPARE(CountExams(), 1);
        const int id = session.Exam().EXM_ID;
        const QString folder = ImageRoot() + u'/' + ExamFolderName(id);
        // Exactly one entry, the new exam's folder: nothing left over from the two failures.
        QCOMPARE(QDir(ImageRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{ExamFolderName(id)});
        // Three files are stored; the two crops are read back and compared with the ones the page
        // showed.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
        QCOMPARE(
            QImage(folder + QStringLiteral("/Process.bmp")).convertToFormat(reportCrop.format()),
            reportCrop);
        QCOMPARE(QImage(folder + QStringLiteral("/Crop.bmp")).convertToFormat(plainCrop.format()),
                 plainCrop);
        // Once saved, all four tabs are hidden, the results page stays active and the frames are
        // released, so the exam can't be edited or saved twice.
        for (int page = 0; page < 4; ++page) {
            QVERIFY(!tabs->isTabVisible(page));
        }
        QCOMPARE(session.Steps().ActivePage, 3);
        QVERIFY(!Find<QToolButton>(window, "spb_Save_Exame")->isEnabled());
        QVERIFY(Find<QToolButton>(window, "spbPrintPreview")->isEnabled());
        QVERIFY(Find<QToolButton>(window, "spbOutroOlho")->isEnabled());
        QCOMPARE(session.Frames().BGetCount(), 0);
        QVERIFY(Find<QFrame>(window, "Pnl_Exm_Time")->isVisible());
        QCOMPARE(Label(window, "Lbl_ExmDate"),
                 QStringLiteral("12/12/2026 - ") + session.Exam().EXM_HORA);
        Grab(window, QStringLiteral("results-saved.png"));

        // Printing twice: the second report replaces the first and its preview.
        messages.Clear();
        Click(window, "spbPrintPreview");
        // A guarded pointer becomes null when the first dialog is deleted, which is how the second
        // print is seen to replace it.
        QPointer<QPrintPreviewDialog> first =
            window->findChild<QPrintPreviewDialog*>(QStringLiteral("frmReportPreview"));
        QVERIFY(first != nullptr);
        QTRY_VERIFY(first->isVisible());
        Grab(first, QStringLiteral("report-preview.png"));
        Click(window, "spbPrintPreview");
        QTRY_VERIFY(first.isNull());
        QVERIFY(window->Report() != nullptr);
        QCOMPARE(window->Report()->Texts().Fixation, QStringLiteral("0 (Central)"));
        QVERIFY(messages.Shown().empty());
        // Closed here so that no preview stays open when the export below runs.
        for (auto* dialog : window->findChildren<QPrintPreviewDialog*>()) {
            dialog->close();
        }

        // The PDF, in the folder the operator chose, the exam's folder offered first.
        QString offered;
        // The chooser records the folder offered (the exam's folder) and answers with the
        // temporary folder, so no dialog opens.
        window->SetPdfFolderChooser([&](const QString& folderOffered) {
            offered = folderOffered;
            return Pdfs_.path();
        });
        Click(window, "spbSavePdf");
        QCOMPARE(offered, folder);
        const QString pdf =
            Pdfs_.filePath(QStringLiteral("José da Conceição - 2026-12-12 - OS.pdf"));
        QVERIFY2(QFileInfo::exists(pdf), qPrintable(QDir(Pdfs_.path()).entryList().join(u' ')));
        QCOMPARE(messages.Shown().back().Kind, TMsgKind::Information);
        const QString text = PdfText(pdf, QStringLiteral("report-new"));
        // Each line expected in the printed report, matched anywhere in the text; a miss prints
        // both the line and the whole text.
        for (const QString& expected :
             {QStringLiteral("José da Conceição"),
              QStringLiteral("Prontuário : 501 - Dt. Nasc. : 01/02/1960 - 66 anos"),
              QStringLiteral("Resp.: Dra. Marta Quintão - CRM: 4411"), QStringLiteral("OS"),
              QStringLiteral("0 (Central)"), QStringLiteral("Córnea guttata"), labels.Density,
              labels.AnalysedArea, labels.MeanArea, QStringLiteral("540"),
              QStringLiteral("Clínica Olhos Claros"),
              QStringLiteral("Rua das Acácias, 120 - São Paulo"),
              QStringLiteral("Tel.: (11) 5555-0101"), QStringLiteral("Data da Impressão:")}) {
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
        }
        // A second export of the same report asks before replacing the file.
        const QDateTime written = QFileInfo(pdf).lastModified();
        // The queued No declines the overwrite: the question must be asked, and the file's time
        // stays as it was.
        messages.QueueAnswer(mbNo);
        Click(window, "spbSavePdf");
        QCOMPARE(messages.Shown().back().Text, texts::PdfExistsQuestion(pdf));
        QCOMPARE(QFileInfo(pdf).lastModified(), written);

        // The other eye: OD, back on the capture page with nothing captured.
        Click(window, "spbOutroOlho");
        QCOMPARE(session.Eye(), kEyeOD);
        QVERIFY(Find<QToolButton>(window, "spbOD")->isChecked());
        QCOMPARE(session.Steps().ActivePage, 0);
        QVERIFY(tabs->isTabVisible(0) && !tabs->isTabVisible(3));
        QVERIFY(Find<TImageView>(window, "imgLastCapturedImage")->Bitmap().isNull());
        QCOMPARE(session.Exam().EXM_ID, -1);
        QVERIFY(Find<QToolButton>(window, "spb_Save_Exame")->isEnabled());
        QVERIFY(!Find<QToolButton>(window, "spbPrintPreview")->isEnabled());
        QCOMPARE(Label(window, "lblDensityValue"), labels.Density);
        window->close();
        // Waits until the window is really gone, so the next test opens a new one.
        QTRY_VERIFY(TfrmExamination::Current() == nullptr);
    }

    // A stored examination: its stored values, no frame in memory, printed from them.
    void storedExaminationShowsAndPrints() {
        TMessageRecorder messages;
        TBDEndomira db(*DM_);
        TExame exam;
        exam.EXM_MEDICO = DoctorId_;
        exam.EXM_PACIENTE = PatientId_;
        // Eye code 1 is printed as OS below.
        exam.EXM_OLHO = 1;
        exam.EXM_TOTALCELULAS = 150;
        exam.EXM_HEXAGONAIS = 45;
        exam.EXM_DENSIDADE = 2604;
        exam.EXM_AREAANALISADA = 0.289;
        exam.EXM_COEFVAR = 0.264;
        exam.EXM_TOTALIMG = 3;
        exam.EXM_PAQUIMETRIA = 548;
        // Five classes with one 0: the pie below has 4 slices.
        exam.EXM_MORPHOINFO = QStringLiteral("12;30;45;0;4"); // no seven-sided cells
        exam.EXM_MEGATINFO = QStringLiteral("1;2;3;4;5;6;7");
        exam.EXM_DIAGNOSTICO = QStringLiteral("Polimegatismo moderado");
        TExamFrameImages images;
        images.Image = QImage(640, 480, QImage::Format_RGB888);
        images.Image.fill(Qt::gray);
        images.CropOriginal = images.Image.copy(0, 0, 300, 260);
        images.CropProcessed = images.CropOriginal;
        images.CropProcessed.fill(Qt::darkGreen);
        {
            const TScopedToday examDay(QDate(2020, 1, 31)); // the patient was 59
            QVERIFY(db.StoreExam(exam, images));
        }
        TExame stored;
        // The exam is read back from the database, so the window shows what was stored rather than
        // the struct written above.
        TDExamination(*DM_).LoadExam(exam.EXM_ID, stored);
        TExamContext context = Context();
        context.StoredExam = stored;
        TfrmExamination* window = TfrmExamination::Open(context);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->resize(1280, 960);
        QCOMPARE(Label(window, "lblHexCellsValue"), QStringLiteral("30"));
        QCOMPARE(Label(window, "lblAvgPaqValue"), QStringLiteral("548"));
        QVERIFY(Find<QPlainTextEdit>(window, "memDiag")->isReadOnly());
        QCOMPARE(Find<QPlainTextEdit>(window, "memDiag")->toPlainText(),
                 QStringLiteral("Polimegatismo moderado"));
        QVERIFY(!Find<QToolButton>(window, "spb_Save_Exame")->isVisible());
        QCOMPARE(Find<QChartView>(window, "chtDensXAge")->chart()->title(),
                 QStringLiteral("Densidade endotelial x Idade (59 anos)"));
        QCOMPARE(SeriesOf<QPieSeries>(window, "chtPolimorfism")->count(), 4);
        // The processed crop was filled with dark green before storing, so any pixel of it shows
        // that the stored image is what is displayed.
        QCOMPARE(Find<QLabel>(window, "imgCroppedProcessed")->pixmap().toImage().pixelColor(5, 5),
                 QColor(Qt::darkGreen));
        Grab(window, QStringLiteral("results-stored.png"));

        window->SetPdfFolderChooser([this](const QString&) { return Pdfs_.path(); });
        Click(window, "spbSavePdf");
        // Exporting a stored exam builds the report only from the stored values; no frame is
        // loaded for it.
        QCOMPARE(window->Session().Frames().BGetCount(), 0);
        TfrmReport* report = window->Report();
        QVERIFY(report != nullptr);
        QCOMPARE(qobject_cast<QPieSeries*>(report->Charts().Sides->series().at(0))->count(), 4);
        QCOMPARE(qobject_cast<QBarSeries*>(report->Charts().Areas->series().at(0))
                     ->barSets()
                     .at(0)
                     ->count(),
                 7);
        const QString text =
            PdfText(Pdfs_.filePath(QStringLiteral("José da Conceição - 2020-01-31 - OS.pdf")),
                    QStringLiteral("report-stored"));
        for (const QString& expected :
             {QStringLiteral("OS"), QStringLiteral("0 (Central)"), QStringLiteral("59 anos"),
              QStringLiteral("31/01/2020 - "), QStringLiteral("2604"), QStringLiteral("548"),
              QStringLiteral("Polimegatismo moderado"), QStringLiteral("Clínica Olhos Claros")}) {
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
        }
        // A folder where no file can be written: the report's failure message.
        messages.Clear();
        const QString notAFolder = Pdfs_.filePath(QStringLiteral("not-a-folder"));
        // A plain file takes the folder's name, so writing the PDF inside it must fail.
        QFile(notAFolder).open(QIODevice::WriteOnly);
        window->SetPdfFolderChooser([&notAFolder](const QString&) { return notAFolder; });
        Click(window, "spbSavePdf");
        QCOMPARE(messages.Shown().size(), std::size_t{1});
        // The report's own failure message: an error title and the support phone in its text.
        QCOMPARE(messages.Shown()[0].Title, QStringLiteral("ERRO"));
        QVERIFY(messages.Shown()[0].Text.contains(texts::kSupportPhone));
        window->close();
        QTRY_VERIFY(TfrmExamination::Current() == nullptr);
    }
};

} // namespace endomira

// QtTest builds the application and runs the private slots in the order they are declared, so
// initTestCase comes before both tests and cleanupTestCase after them.
QTEST_MAIN(endomira::ExamResultsWindowTest)
#include "ExamResultsWindowTest.moc"
