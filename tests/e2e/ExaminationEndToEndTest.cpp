// A whole examination as an operator makes it, from the main window of a program started on a
// throwaway folder and database with the installation's settings file (decimal comma): a doctor
// and a patient registered through their managers; "Novo Exame", the examination manager and the
// examination window; frames captured from the simulated main camera in automatic mode; a ROI
// drawn with the mouse on three frames; a cell added and one deleted; the frames used and the
// report frame chosen; the results, a diagnosis with accents, the save and the report as a PDF;
// the other eye; and the stored examination found again through "Rever Exame", shown and printed
// as it was before it was saved. The simulated frames carry their true cells, so the measured
// density is checked against the truth.
//
// The slots run in order, each on what the one before left; a step that fails skips the rest.
// With ENDOMIRA_SHOT_DIR set, the main window is saved there at each step, at 1280 x 1024 and
// at 1920 x 1080.

#include "GridClicks.h"
#include "ImageView.h"
#include "MessageService.h"
#include "RecordsGrid.h"
#include "ShellMainFixture.h"
#include "ShellWindows.h"
#include "SimulatedCamera.h"
#include "UBVideoGrabber_Espec_C.h"
#include "UBViewExmManager.h"
#include "UDataModule1.h"
#include "UfrmDoctorManager.h"
#include "UfrmExame.h"
#include "UfrmExaminationManager.h"
#include "UfrmMain.h"
#include "UfrmPatientManager.h"
#include "VideoEngine.h"
#include "VideoPreview.h"
#include "WindowControls.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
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

// The result labels of "Resumo estatístico".
const char* const kResultLabels[] = {"lblTotalCellsValue", "lblTotalAreaValue",   "lblDensityValue",
                                     "lblSDValue",         "lblMinSizeValue",     "lblAvgSizeValue",
                                     "lblMaxSizeValue",    "lblHexCellsValue",    "lblCVValue",
                                     "lblAvgPaqValue",     "lblImgsQttyUsedValue"};

constexpr double kMmPerPixel = 0.0014; // the settings file's pixelToMM
constexpr int kMaxFrames = 6;

// A drag of the left button over the frame view, from one corner to the other.
void DragRoi(TImageView* view, QPoint from, QPoint to) {
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
}

std::map<QString, QString> ResultTexts(const QWidget* window) {
    std::map<QString, QString> texts;
    for (const char* name : kResultLabels) {
        texts[QString::fromLatin1(name)] = Label(window, name);
    }
    return texts;
}

// The density of the true mosaic under a ROI: the true cell centres strictly inside it (as the
// morphometry counts the centres it found) over the ROI's area.
double TrueDensity(const QImage& frame, const TRect& roi) {
    const std::optional<std::vector<QPointF>> truth = SimulatedFrameTruth(frame);
    if (!truth) {
        return -1.0;
    }
    int inside = 0;
    for (const QPointF& c : *truth) {
        inside += roi.Left < c.x() && c.x() < roi.Right && roi.Top < c.y() && c.y() < roi.Bottom;
    }
    const double mm2 = (roi.Right - roi.Left) * kMmPerPixel * (roi.Bottom - roi.Top) * kMmPerPixel;
    return inside / mm2;
}

QString PdfText(const QString& pdf) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (program.isEmpty()) {
        qFatal("pdftotext is missing (poppler-utils)");
    }
    QProcess tool;
    tool.start(program, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The report's text without the line of the moment it was printed.
QString WithoutPrintTime(const QString& text) {
    QStringList lines = text.split(u'\n');
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& line) {
                                   return line.contains(QStringLiteral("Data da Impressão"));
                               }),
                lines.end());
    return lines.join(u'\n');
}

QImage AsRgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

using shelltest::ProcessDeletes;

class ExaminationEndToEndTest : public QObject, public shelltest::TMainWindowFixture {
    Q_OBJECT

private:
    // What one step leaves for the next.
    bool Reached_ = false;
    int DoctorId_ = 0;
    int PatientId_ = 0;
    QPointer<TfrmExaminationManager> ExamManager_;
    std::map<QString, QString> ShownBeforeSaving_;
    QImage CropOriginal_;
    QImage CropProcessed_;
    QImage ShownCrop_;
    QString Diagnosis_;
    int RightEyeExam_ = 0;
    QString FirstReport_;
    QTemporaryDir Pdfs_;
    QTemporaryDir PdfsAgain_;

    // A key pressed where the keyboard is.
    void Key(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus != nullptr, "no control has the keyboard");
        QTest::keyClick(focus, key);
    }
    void EntryButton(const char* name) {
        QTest::mouseClick(Main->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // The main window as the operator sees it, at both screen sizes.
    void Shot(const QString& name) {
        if (qEnvironmentVariableIsEmpty("ENDOMIRA_SHOT_DIR")) {
            return;
        }
        for (const QSize size : {QSize(1920, 1080), QSize(1280, 1024)}) {
            Main->resize(size);
            QCoreApplication::processEvents();
            shelltest::Shot(
                Main.get(),
                QStringLiteral("e2e-%1-%2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
    }
    QString ImageFolder(int examId) const {
        return QDir(Folder->Path())
            .filePath(QStringLiteral("Database/DBimages/") + ExamFolderName(examId));
    }

private slots:
    void initTestCase() {
        QVERIFY(OpenMainFixture());
        // The installation's own settings, with a short capture limit.
        QFile ini(QStringLiteral(ENDOMIRA_SOURCE_DIR "/config/endomira.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(ini.readAll());
        QVERIFY(text.contains(QStringLiteral("maxFrames=20")));
        text.replace(QStringLiteral("maxFrames=20"),
                     QStringLiteral("maxFrames=%1").arg(kMaxFrames));
        Folder->WriteIni(text);
        Folder->CreateDatabase();
        // The exams' images go below the program's folder, as the program's own do.
        DataModule->SetProgramFolder(Folder->Path());
        Main = std::make_unique<TfrmMain>(Folder->Path());
        Main->SetDatabase(Database.get());
        ConnectRecordWindows(*Main, *DataModule);
        Main->resize(1280, 1024);
        Main->show();
        QApplication::setActiveWindow(Main.get());
        QCOMPARE(Main->StartupState(), TStartupState::Ready);
        QCOMPARE(Texts(), QStringList());
        Reached_ = true;
    }
    void cleanupTestCase() { CloseMainFixture(); }

    void init() {
        if (!Reached_) {
            QSKIP("an earlier step failed");
        }
        Reached_ = false;
        Boxes->Clear();
    }

    void registersTheDoctorAndThePatient() {
        EntryButton("SpeedButton1");
        auto* doctors = Main->findChild<TfrmDoctorManager*>();
        QVERIFY(doctors != nullptr);
        Click(doctors, "Spb_BDNew");
        Type(Find<QLineEdit>(doctors, "Edt_Doc_Name"), QStringLiteral("marta quintão"));
        auto* sex = Find<QComboBox>(doctors, "Cbb_Doc_Sex");
        sex->setCurrentIndex(sex->findText(QStringLiteral("F")));
        Type(Find<QLineEdit>(doctors, "Edt_Doc_CRM"), QStringLiteral("4411"));
        Click(doctors, "Spb_BDSave");
        QCOMPARE(Texts(), QStringList{QStringLiteral("Novo Registro Cadastrado Com Sucesso!")});
        QCOMPARE(Find<QLineEdit>(doctors, "Edt_Doc_Name")->text(),
                 QStringLiteral("Dra. Marta Quintão"));
        DoctorId_ = doctors->CurrentDoctor().Id;
        Click(doctors, "SpeedButton1");
        ProcessDeletes();

        Boxes->Clear();
        EntryButton("SpeedButton2");
        auto* patients = Main->findChild<TfrmPatientManager*>();
        QVERIFY(patients != nullptr);
        Click(patients, "spb_bdNew");
        auto* name = Find<QLineEdit>(patients, "Edt_PAC_Nome");
        // The form empties itself a moment later; the operator types then.
        QVERIFY(patients->Inserting());
        QTRY_VERIFY(!Find<QTimer>(patients, "tmr_Clear")->isActive());
        Type(Find<QLineEdit>(patients, "Mke_Pac_Prontuario"), QStringLiteral("501"));
        Type(name, QStringLiteral("josé da conceição"));
        Type(Find<QComboBox>(patients, "Cbb_PAC_Sexo")->lineEdit(), QStringLiteral("m"));
        Type(Find<QLineEdit>(patients, "Mke_PAC_Nascimento"), QStringLiteral("01021960"));
        Click(patients, "spb_bdSave");
        QCOMPARE(Texts(), QStringList{QStringLiteral("Novo Registro Cadastrado Com Sucesso!")});
        QCOMPARE(name->text(), QStringLiteral("José da Conceição"));
        PatientId_ = patients->CurrentPatient().Id;
        QVERIFY(PatientId_ > 0 && DoctorId_ > 0);
        Click(patients, "SpdSair");
        ProcessDeletes();
        QVERIFY(Main->Workspace()->subWindowList().isEmpty());
        QCOMPARE(EnabledCommands(), kSevenCommands);
        Reached_ = true;
    }

    // "Novo Exame": the manager finds the patient without the accents and starts the
    // examination window on the capture page, cameras live.
    void startsTheExamination() {
        EntryButton("SpeedButton3");
        ExamManager_ = Main->findChild<TfrmExaminationManager*>();
        QVERIFY(ExamManager_ != nullptr);
        QCOMPARE(Find<QComboBox>(ExamManager_, "Cbb_Exm_SelDoc")->currentText(),
                 QStringLiteral("Dra. Marta Quintão"));
        Type(Find<QLineEdit>(ExamManager_, "Edt_ExmPatFilter"), QStringLiteral("conceicao"));
        QCOMPARE(Label(ExamManager_, "lbl_exm_listpat"), QStringLiteral("1 Paciente"));
        QCOMPARE(Label(ExamManager_, "lbl_ExmListExm"), QStringLiteral("Nenhum Exame"));
        ClickRow(Find<TRecordsGrid>(ExamManager_, "dbgPatients"), 0);
        QCOMPARE(ExamManager_->SelectedPatientId(), PatientId_);
        Click(ExamManager_, "spb_doc_StartExamination");
        TfrmExamination* exam = TfrmExamination::Current();
        QVERIFY(exam != nullptr);
        auto* sub = qobject_cast<QMdiSubWindow*>(exam->parentWidget());
        QVERIFY(sub != nullptr && sub->isMaximized());
        QCOMPARE(Main->Workspace()->activeSubWindow(), sub);
        QCOMPARE(EnabledCommands(), QStringList());
        QCOMPARE(Find<QLineEdit>(exam, "edtPatientName")->text(),
                 QStringLiteral("José da Conceição"));
        QCOMPARE(Find<QLineEdit>(exam, "edtDoctorName")->text(),
                 QStringLiteral("Dra. Marta Quintão"));
        QCOMPARE(Find<QLineEdit>(exam, "edtDoctorCRM")->text(), QStringLiteral("4411"));
        QCOMPARE(Label(exam, "Lbl_Eye"), QStringLiteral("Olho : OD"));
        QCOMPARE(Find<QToolButton>(exam, "spbAutoCapture")->text(), QStringLiteral("Automática"));
        QTRY_VERIFY(exam->MainChannel() != nullptr && exam->MainChannel()->Engine().IsStreaming());
        // Both live pictures are on screen.
        for (const char* panel : {"pnlMainCam", "pnlAuxCam"}) {
            auto* preview = Find<QWidget>(exam, panel)->findChild<TVideoPreview*>();
            QVERIFY2(preview != nullptr, panel);
            QTRY_VERIFY(!preview->Shown().isNull());
        }
        QCOMPARE(Texts(), QStringList());
        Reached_ = true;
    }

    // Automatic capture keeps the sharp frames of the live stream up to the limit; each one
    // carries the simulation's key to its true cells.
    void capturesAutomatically() {
        TfrmExamination* exam = TfrmExamination::Current();
        // Enter starts the automatic capture: the window has the keyboard as soon as it opens.
        Key(Qt::Key_Return);
        QCOMPARE(Find<QToolButton>(exam, "spbAutoCapture")->text(), QStringLiteral("Parar"));
        QTRY_COMPARE_WITH_TIMEOUT(exam->Session().Frames().BGetCount(), kMaxFrames, 30000);
        QTRY_COMPARE(Texts(), QStringList{QStringLiteral("Número máximo de capturas atingido!")});
        QCOMPARE(Find<QToolButton>(exam, "spbAutoCapture")->text(), QStringLiteral("Automática"));
        QVERIFY(exam->Capture().FramesTested() >= static_cast<std::uint64_t>(kMaxFrames));
        for (const TFrameRecord& frame : exam->Session().Frames().BGetFrames()) {
            QVERIFY(SimulatedFrameTruth(frame.Image).has_value());
            QCOMPARE(frame.Eye, kEyeOD);
        }
        Shot(QStringLiteral("1-capture"));
        Reached_ = true;
    }

    // A ROI dragged on three frames; each is analysed at once, and its density is that of the
    // true mosaic under the ROI.
    void drawsTheRoiOnThreeFrames() {
        TfrmExamination* exam = TfrmExamination::Current();
        Click(exam, "btnAvanc1");
        QCOMPARE(exam->Session().Steps().ActivePage, 1);
        Key(Qt::Key_Up); // the last frame
        QCOMPARE(Label(exam, "lblImgActual"), QStringLiteral("Imagem %1 de %1").arg(kMaxFrames));
        Key(Qt::Key_Down); // the first frame
        QCOMPARE(Label(exam, "lblImgActual"), QStringLiteral("Imagem 1 de %1").arg(kMaxFrames));
        auto* view = Find<TImageView>(exam, "imgActual");
        const TRect rois[] = {{150, 110, 470, 380}, {120, 90, 500, 400}, {200, 100, 440, 390}};
        const TBFrameBuffer& frames = exam->Session().Frames();
        for (int i = 0; i < 3; ++i) {
            if (i > 0) {
                Key(Qt::Key_Right);
            }
            const TRect& roi = rois[i];
            // From the lower right to the upper left corner.
            DragRoi(view, QPoint(roi.Right, roi.Bottom), QPoint(roi.Left, roi.Top));
            const auto index = static_cast<std::uint16_t>(i);
            QCOMPARE(frames.BGetROI(index), roi);
            const TFrameRecord& frame = frames.BGetFrame(index);
            QVERIFY(frame.UseInCalculation);
            QVERIFY(frame.CellCount > 200);
            const double truth = TrueDensity(frame.Image, roi);
            QVERIFY2(std::abs(frame.Density - truth) <= 0.05 * truth,
                     qPrintable(QStringLiteral("frame %1: measured %2, true %3")
                                    .arg(i + 1)
                                    .arg(frame.Density)
                                    .arg(truth)));
        }
        QVERIFY(Find<QPushButton>(exam, "btnAvanc2")->isEnabled());
        QCOMPARE(Texts(), QStringList());
        Shot(QStringLiteral("2-review"));
        Reached_ = true;
    }

    // On the editing page: frame 3 left out, a cell added and one deleted on frame 1, frame 2
    // chosen for the report, then the results.
    void editsChoosesAndGeneratesTheResults() {
        TfrmExamination* exam = TfrmExamination::Current();
        Click(exam, "btnAvanc2");
        QCOMPARE(exam->Session().Steps().ActivePage, 2);
        const auto thumbnail = [exam](int frame) {
            return Find<TImageView>(exam, qPrintable(QStringLiteral("img%1").arg(frame)));
        };
        const TBFrameBuffer& frames = exam->Session().Frames();
        QTest::mouseClick(thumbnail(2), Qt::LeftButton);
        Click(exam, "spbDontUseIt");
        QVERIFY(!frames.BGetFrame(2).UseInCalculation);

        QTest::mouseClick(thumbnail(0), Qt::LeftButton);
        auto* zoomed = Find<TImageView>(exam, "imgFrameToPlot");
        QVERIFY(zoomed->isVisible());
        auto* cells = Find<QLabel>(exam, "lblFrameResult0");
        const int before = cells->text().toInt();
        QCOMPARE(before, static_cast<int>(frames.BGetFrame(0).CellCount));
        Click(exam, "spbAddCell");
        QTest::mouseClick(zoomed, Qt::LeftButton, Qt::NoModifier,
                          QPoint(zoomed->width() / 2, zoomed->height() / 2));
        QCOMPARE(cells->text().toInt(), before + 1);
        Click(exam, "spbDeleteCell");
        QTest::mouseClick(zoomed, Qt::LeftButton, Qt::NoModifier,
                          QPoint(zoomed->width() / 3, zoomed->height() / 3));
        QCOMPARE(cells->text().toInt(), before);
        Click(exam, "spbDeleteCell"); // editing off
        QVERIFY(!frames.BGetFrame(2).UseInCalculation);

        QTest::mouseClick(thumbnail(1), Qt::LeftButton);
        Click(exam, "spbPrintIt");
        QCOMPARE(exam->Session().ReportFrame(), 1);
        Shot(QStringLiteral("3-edit"));

        Click(exam, "spbGenerateReport");
        Click(exam, "btnAvanc3");
        QCOMPARE(exam->Session().Steps().ActivePage, 3);
        QCOMPARE(Texts(), QStringList());
        // Frames 1 and 2 count; their mean density is that of the true mosaic.
        QCOMPARE(Label(exam, "lblImgsQttyUsedValue"), QStringLiteral("2"));
        const TExamSummary& summary = frames.BGetSummary();
        QCOMPARE(Label(exam, "lblDensityValue"), QString::number(summary.Density));
        const double truth = (TrueDensity(frames.BGetFrame(0).Image, frames.BGetROI(0)) +
                              TrueDensity(frames.BGetFrame(1).Image, frames.BGetROI(1))) /
                             2.0;
        QVERIFY2(std::abs(summary.Density - truth) <= 0.05 * truth,
                 qPrintable(QStringLiteral("examination: measured %1, true %2")
                                .arg(summary.Density)
                                .arg(truth)));
        // Reals with the settings file's decimal comma.
        QVERIFY2(Label(exam, "lblTotalAreaValue").contains(u','),
                 qPrintable(Label(exam, "lblTotalAreaValue")));
        // The crops on the page are those of the report frame.
        QCOMPARE(exam->Results().CropOriginal(), frames.BGetFrame(1).CropOriginal);
        QVERIFY(!Find<QLabel>(exam, "imgCropped")->pixmap().isNull());
        Reached_ = true;
    }

    void typesTheDiagnosisSavesAndWritesThePdf() {
        TfrmExamination* exam = TfrmExamination::Current();
        auto* diagnosis = Find<QPlainTextEdit>(exam, "memDiag");
        QTest::mouseClick(diagnosis->viewport(), Qt::LeftButton);
        Diagnosis_ = QStringLiteral("Endotélio com polimegatismo discreto; córnea transparente");
        Type(diagnosis, Diagnosis_);
        QCOMPARE(diagnosis->toPlainText(), Diagnosis_);
        QCOMPARE(Label(exam, "lblDiagLength"), QString::number(245 - Diagnosis_.size()));
        auto* observations = Find<QPlainTextEdit>(exam, "memOBS");
        QTest::mouseClick(observations->viewport(), Qt::LeftButton);
        Type(observations, QStringLiteral("Revisão em 6 meses"));
        ShownBeforeSaving_ = ResultTexts(exam);
        CropOriginal_ = exam->Results().CropOriginal();
        CropProcessed_ = exam->Results().CropProcessed();
        ShownCrop_ = Find<QLabel>(exam, "imgCropped")->pixmap().toImage();
        Shot(QStringLiteral("4-results"));

        Click(exam, "spb_Save_Exame");
        QCOMPARE(Texts(), QStringList{QStringLiteral("Exame Salvo com Sucesso!")});
        RightEyeExam_ = exam->Session().Exam().EXM_ID;
        QVERIFY(RightEyeExam_ > 0);
        QCOMPARE(ResultTexts(exam), ShownBeforeSaving_);
        QVERIFY(!exam->Session().Steps().TabVisible[3]);
        QCOMPARE(exam->Session().Steps().ActivePage, 3);
        // Committed: another connection sees the exam.
        {
            TDataModule1 other;
            other.ConnectDatabase(Folder->DatabasePath());
            QSqlQuery query = other.Execute(
                {QStringLiteral("select EXM_OLHO, EXM_DIAGNOSTICO from EXAME where EXM_ID = :id")},
                {{QStringLiteral("id"), RightEyeExam_}});
            QVERIFY(TDataModule1::Next(query));
            QCOMPARE(query.value(0).toInt(), 0);
            QCOMPARE(QString::fromUtf8(query.value(1).toByteArray()), Diagnosis_);
        }
        // The report frame's images, as the page showed them.
        const QDir folder(ImageFolder(RightEyeExam_));
        QCOMPARE(AsRgb(QImage(folder.filePath(QStringLiteral("Crop.bmp")))), AsRgb(CropOriginal_));
        QCOMPARE(AsRgb(QImage(folder.filePath(QStringLiteral("Process.bmp")))),
                 AsRgb(CropProcessed_));
        QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("Original.bmp"))));

        Boxes->Clear();
        exam->SetPdfFolderChooser([this](const QString&) { return Pdfs_.path(); });
        Click(exam, "spbSavePdf");
        const QString pdf =
            Pdfs_.filePath(QStringLiteral("José da Conceição - %1 - OD.pdf")
                               .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        QVERIFY2(QFileInfo::exists(pdf), qPrintable(QDir(Pdfs_.path()).entryList().join(u' ')));
        QCOMPARE(Boxes->Shown().size(), std::size_t{1});
        QCOMPARE(Boxes->Shown()[0].Kind, TMsgKind::Information);
        FirstReport_ = PdfText(pdf);
        for (const QString& expected :
             {QStringLiteral("José da Conceição"), QStringLiteral("Prontuário : 501"),
              QStringLiteral("Resp.: Dra. Marta Quintão - CRM: 4411"), Diagnosis_,
              QStringLiteral("Revisão em 6 meses"),
              ShownBeforeSaving_.at(QStringLiteral("lblDensityValue")),
              ShownBeforeSaving_.at(QStringLiteral("lblTotalAreaValue")),
              ShownBeforeSaving_.at(QStringLiteral("lblAvgSizeValue"))}) {
            QVERIFY2(FirstReport_.contains(expected),
                     qPrintable(expected + QStringLiteral("\n") + FirstReport_));
        }
        Shot(QStringLiteral("5-saved"));
        Reached_ = true;
    }

    // "Outro olho": the left eye, one frame, its ROI, its results, saved.
    void examinesTheOtherEye() {
        TfrmExamination* exam = TfrmExamination::Current();
        Click(exam, "spbOutroOlho");
        QCOMPARE(Label(exam, "Lbl_Eye"), QStringLiteral("Olho : OS"));
        QCOMPARE(exam->Session().Steps().ActivePage, 0);
        QCOMPARE(exam->Session().Frames().BGetCount(), 0);
        QVERIFY(exam->MainChannel() != nullptr && exam->MainChannel()->Engine().IsStreaming());
        Key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(exam->Session().Frames().BGetCount() >= 1, 30000);
        Key(Qt::Key_Return); // "Parar"
        QCOMPARE(Find<QToolButton>(exam, "spbAutoCapture")->text(), QStringLiteral("Automática"));
        Click(exam, "btnAvanc1");
        Click(exam, "spbGoToFirstFrame");
        DragRoi(Find<TImageView>(exam, "imgActual"), QPoint(160, 120), QPoint(460, 380));
        // "Avançar" brings the frame into the editing view; it goes into the report.
        Click(exam, "btnAvanc2");
        Click(exam, "spbPrintIt");
        Click(exam, "spbGenerateReport");
        Click(exam, "btnAvanc3");
        QCOMPARE(exam->Session().Steps().ActivePage, 3);
        QCOMPARE(Label(exam, "lblImgsQttyUsedValue"), QStringLiteral("1"));
        auto* diagnosis = Find<QPlainTextEdit>(exam, "memDiag");
        QTest::mouseClick(diagnosis->viewport(), Qt::LeftButton);
        diagnosis->selectAll();
        QTest::keyClick(diagnosis, Qt::Key_Delete);
        Type(diagnosis, QStringLiteral("Sem alterações"));
        Boxes->Clear();
        Click(exam, "spb_Save_Exame");
        QCOMPARE(Texts(), QStringList{QStringLiteral("Exame Salvo com Sucesso!")});
        const int leftEyeExam = exam->Session().Exam().EXM_ID;
        QVERIFY(leftEyeExam > RightEyeExam_);
        QCOMPARE(Scalar(QStringLiteral("select EXM_OLHO from EXAME where EXM_ID = :id"),
                        {{QStringLiteral("id"), leftEyeExam}})
                     .toInt(),
                 1);

        // Closing the examination: the manager lists the two exams of the patient.
        Click(exam, "SpbSair");
        ProcessDeletes();
        QTRY_VERIFY(TfrmExamination::Current() == nullptr);
        QVERIFY(ExamManager_ != nullptr);
        QTRY_COMPARE(Label(ExamManager_, "lbl_ExmListExm"), QStringLiteral("2 Exames"));
        Click(ExamManager_, "SpbSair");
        ProcessDeletes();
        QVERIFY(Main->Workspace()->subWindowList().isEmpty());
        QCOMPARE(EnabledCommands(), kSevenCommands);
        Reached_ = true;
    }

    // "Rever Exame": the first examination found again shows what was shown before it was saved,
    // its crops are the saved files, and its report prints the same texts.
    void reviewsTheStoredExamination() {
        EntryButton("SpeedButton4");
        auto* review = Main->findChild<TfrmViewExmManager*>();
        QVERIFY(review != nullptr);
        Type(Find<QLineEdit>(review, "Edt_MVExm_Patient"), QStringLiteral("conceição"));
        QCOMPARE(Label(review, "Lbl_MVExm_PatientTotal"), QStringLiteral("1 Paciente(s) "));
        ClickRow(Find<TRecordsGrid>(review, "Dbg_MVExm_PatientList"), 0);
        QCOMPARE(Label(review, "Lbl_MVExm_ExameList"), QStringLiteral("2 Exames"));
        auto* exams = Find<TRecordsGrid>(review, "Dbg_MVExm_ExameList");
        const int row = RowWith(exams, QStringLiteral("EXM_ID"), RightEyeExam_);
        QVERIFY(row >= 0);
        ClickRow(exams, row);
        Click(review, "Btn_MVExm_Visualizar");
        TfrmExamination* stored = TfrmExamination::Current();
        QVERIFY(stored != nullptr);
        QVERIFY(stored->Session().ShowingStoredExam());
        QCOMPARE(stored->Session().Exam().EXM_ID, RightEyeExam_);
        QCOMPARE(stored->Session().Steps().ActivePage, 3);
        QCOMPARE(Label(stored, "Lbl_Eye"), QStringLiteral("Olho : OD"));
        QCOMPARE(Find<QPlainTextEdit>(stored, "memDiag")->toPlainText(), Diagnosis_);
        QCOMPARE(ResultTexts(stored), ShownBeforeSaving_);
        QCOMPARE(AsRgb(stored->Results().CropOriginal()), AsRgb(CropOriginal_));
        QCOMPARE(AsRgb(stored->Results().CropProcessed()), AsRgb(CropProcessed_));
        QCOMPARE(Find<QLabel>(stored, "imgCropped")->pixmap().toImage(), ShownCrop_);
        const QDir folder(ImageFolder(RightEyeExam_));
        QCOMPARE(stored->Session().Exam().EXM_IMG_CROP_ORIG,
                 folder.filePath(QStringLiteral("Crop.bmp")));
        Shot(QStringLiteral("6-stored"));

        stored->SetPdfFolderChooser([this](const QString&) { return PdfsAgain_.path(); });
        Click(stored, "spbSavePdf");
        const QStringList written = QDir(PdfsAgain_.path()).entryList(QDir::Files);
        QCOMPARE(written.size(), 1);
        QCOMPARE(WithoutPrintTime(PdfText(PdfsAgain_.filePath(written[0]))),
                 WithoutPrintTime(FirstReport_));

        // "Imprimir": the print preview of the same page.
        Click(stored, "spbPrintPreview");
        QPointer<QPrintPreviewDialog> preview =
            stored->findChild<QPrintPreviewDialog*>(QStringLiteral("frmReportPreview"));
        QVERIFY(preview != nullptr);
        QTRY_VERIFY(preview->isVisible());
        if (!qEnvironmentVariableIsEmpty("ENDOMIRA_SHOT_DIR")) {
            shelltest::Shot(preview, QStringLiteral("e2e-7-print-preview"));
        }
        preview->close();

        Click(stored, "SpbSair");
        ProcessDeletes();
        QTRY_VERIFY(TfrmExamination::Current() == nullptr);
        QVERIFY(preview.isNull());
        Click(review, "SpeedButton1");
        ProcessDeletes();
        QVERIFY(Main->Workspace()->subWindowList().isEmpty());
        QCOMPARE(EnabledCommands(), kSevenCommands);
        Reached_ = true;
    }
};

QTEST_MAIN(ExaminationEndToEndTest)
#include "ExaminationEndToEndTest.moc"
