// The examination window on its real controls, with the program's own capture engine and its
// simulated cameras.
#include "ExamTexts.h"
#include "ImageView.h"
#include "MessageService.h"
#include "UBVideoGrabber_Espec_C.h"
#include "UfrmExame.h"
#include "VideoEngine.h"
#include "VideoPreview.h"
#include "WindowControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace endomira {

using testsupport::Find;

// Qt Test fixture whose private slots each run as one test. Each slot opens TfrmExamination,
// drives it with simulated clicks and keys, closes it and waits until TfrmExamination::Current()
// is null again, so the next slot can open its own window.
class ExamWindowTest : public QObject {
    Q_OBJECT

private:
    // The index of a simulated device in the engine's list (after the machine's own cameras).
    static int SimulatedDevice(const QString& name) {
        // A separate engine is built only to read the device list. QList::indexOf gives -1 when
        // the name is not in the list.
        const auto engine = CreateVideoEngine(nullptr);
        return static_cast<int>(engine->VideoDevices().indexOf(name));
    }

    // The patient was born 01/02/1960 and today is 12/12/2026, so the window shows age 66. Capture
    // mode and buffer limit come from the arguments, and both channels point at the simulated
    // cameras.
    static TExamContext NewExam(bool autoMode, std::uint16_t maxFrames) {
        TExamContext context;
        context.Doctor = {3, QStringLiteral("Marta Quintão"), QStringLiteral("CRM-4411")};
        context.Patient.Id = 12;
        context.Patient.Nome = QStringLiteral("José Da Conceição");
        context.Patient.Nascimento = QStringLiteral("01/02/1960");
        context.Today = QDate(2026, 12, 12);
        context.Capture.AutoMode = autoMode;
        context.Capture.MaxFrames = maxFrames;
        context.Capture.MainCamChannel =
            SimulatedDevice(QStringLiteral("Simulação: câmera principal"));
        context.Capture.AuxCamChannel =
            SimulatedDevice(QStringLiteral("Simulação: câmera auxiliar"));
        // The camera-settings test reads the first of these back as brightness 150 and the last as
        // gain AUTO.
        context.Video = {QStringLiteral("150"), QStringLiteral("128"), QStringLiteral("AUTO")};
        return context;
    }

    static QTabBar* Tabs(QWidget* window) { return Find<QTabBar>(window, "pgExaminationTabs"); }

    // Screenshots are written only when ENDOMIRA_GRAB_DIR is set, so an ordinary run leaves no
    // files behind.
    static void Grab(QWidget* window, const QString& name) {
        const QByteArray folder = qgetenv("ENDOMIRA_GRAB_DIR");
        if (!folder.isEmpty()) {
            window->grab().save(QString::fromLocal8Bit(folder) + u'/' + name);
        }
    }

private slots:
    // The first test of the run: nothing has set up the cameras' live pictures before the
    // window does it itself.
    void capturesFramesFromTheSimulatedCamera() {
        TMessageRecorder messages;
        QMdiArea workspace;
        workspace.resize(1280, 980);
        workspace.show();
        bool closed = false;
        TfrmExamination* window = TfrmExamination::Open(NewExam(false, 3), &workspace);
        QVERIFY(window != nullptr);
        window->SetClosedCallback([&closed] { closed = true; });
        // While a window is open, a second Open returns nullptr instead of a second window.
        QVERIFY(TfrmExamination::Open(NewExam(false, 3), &workspace) == nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("Novo exame"));
        QCOMPARE(Find<QLineEdit>(window, "edtPatientName")->text(),
                 QStringLiteral("José Da Conceição"));
        // The new-exam label has no space after the colon and no unit; compare the stored
        // examination's "Idade : 60 Anos".
        QCOMPARE(Find<QLabel>(window, "lbl_Idade")->text(), QStringLiteral("Idade :66"));
        QCOMPARE(Find<QLineEdit>(window, "edtDoctorCRM")->text(), QStringLiteral("CRM-4411"));
        QTabBar* tabs = Tabs(window);
        QVERIFY(tabs->isTabVisible(0));
        QVERIFY(!tabs->isTabVisible(1));
        // The camera starts streaming after the window appears, so the check is retried until it
        // holds.
        QTRY_VERIFY(window->MainChannel() != nullptr &&
                    window->MainChannel()->Engine().IsStreaming());
        // Both cameras' live pictures are on screen, the simulated ones labelled as such.
        const auto previews = window->findChildren<TVideoPreview*>();
        // There are two previews, one for the main camera and one for the auxiliary camera.
        QCOMPARE(previews.size(), 2);
        for (TVideoPreview* preview : previews) {
            QVERIFY(preview->isVisible());
            QTRY_VERIFY(!preview->Shown().isNull());
            QVERIFY(preview->ShowsSimulation());
        }

        auto* capture = Find<QToolButton>(window, "spbCapture");
        // The click shows tab 1 and enables btnAvanc1 at once. The frame itself arrives later,
        // which is why the count is checked with QTRY_COMPARE.
        QTest::mouseClick(capture, Qt::LeftButton);
        QVERIFY(tabs->isTabVisible(1));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Imagens capturadas"));
        QVERIFY(Find<QPushButton>(window, "btnAvanc1")->isEnabled());
        QTRY_COMPARE(window->Session().Frames().BGetCount(), 1);
        QVERIFY(!Find<TImageView>(window, "imgLastCapturedImage")->Bitmap().isNull());
        QCOMPARE(Find<QProgressBar>(window, "pgbBufferSize")->value(), 1);

        // Enter starts continuous capture, which fills the buffer and stops at its limit.
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(Find<QToolButton>(window, "spbAutoCapture")->text(), QStringLiteral("Parar"));
        QTRY_COMPARE(window->Session().Frames().BGetCount(), 3);
        QTRY_COMPARE(messages.Shown().size(), std::size_t{1});
        QCOMPARE(messages.Shown()[0].Text, texts::kLimitReached);
        QCOMPARE(Find<QToolButton>(window, "spbAutoCapture")->text(), QStringLiteral("Sequencial"));
        QVERIFY(!window->CaptureTimer()->isActive());
        QVERIFY2(!tabs->tabRect(1).isEmpty(), "a tab shown has room on the bar");
        Grab(window, QStringLiteral("capture-page.png"));

        // Space on the review page does not capture.
        QTest::mouseClick(Find<QPushButton>(window, "btnAvanc1"), Qt::LeftButton);
        QCOMPARE(window->Session().Steps().ActivePage, 1);
        // The check relies on the count of messages staying at one after Space on page 1.
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(messages.Shown().size(), std::size_t{1});

        // Frames not stored: leaving asks first, and No keeps the window with its frames,
        // whether from the window's button or from the workspace's own close.
        messages.QueueAnswer(mbNo);
        QTest::mouseClick(Find<QToolButton>(window, "SpbSair"), Qt::LeftButton);
        QCOMPARE(messages.Shown().size(), std::size_t{2});
        QCOMPARE(messages.Shown()[1].Text, texts::kDiscardFramesQuestion);
        QCOMPARE(messages.Shown()[1].Title, texts::kQuestionTitle);
        messages.QueueAnswer(mbNo);
        workspace.subWindowList()[0]->close();
        QCOMPARE(messages.Shown().size(), std::size_t{3});
        QVERIFY(!closed);
        QVERIFY(window->isVisible());
        QCOMPARE(TfrmExamination::Current(), window);
        QCOMPARE(window->Session().Frames().BGetCount(), 3);
        QVERIFY(window->MainChannel() != nullptr);

        // With Yes the window closes, runs the closed callback and drops its channels at once.
        // Current() becomes null only later, hence QTRY_VERIFY.
        messages.QueueAnswer(mbYes);
        window->close();
        QCOMPARE(messages.Shown().size(), std::size_t{4});
        QVERIFY(closed);
        QVERIFY2(window->MainChannel() == nullptr, "the channels are released on closing");
        QTRY_VERIFY(TfrmExamination::Current() == nullptr);
    }

    void cameraSettingsChangeTheLivePicture() {
        TMessageRecorder messages;
        // StoreVideoSettings is replaced by a recorder, so the test can see what the window hands
        // over and when.
        TExamContext context = NewExam(true, 10);
        TVideoSettings kept;
        context.StoreVideoSettings = [&kept](const TVideoSettings& video) { kept = video; };
        TfrmExamination* window = TfrmExamination::Open(context);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->MainChannel() != nullptr &&
                    !window->MainChannel()->Engine().CopyLatestFrame().isNull());
        // Mean grey of the latest main-camera frame over the block x 100..539, y 100..379. That
        // block holds 440 x 280 pixels, which is the divisor.
        const auto meanGrey = [window] {
            const QImage frame = window->MainChannel()->Engine().CopyLatestFrame().convertToFormat(
                QImage::Format_Grayscale8);
            double sum = 0.0;
            for (int y = 100; y < 380; ++y) {
                for (int x = 100; x < 540; ++x) {
                    sum += frame.constScanLine(y)[x];
                }
            }
            return sum / (280.0 * 440.0);
        };
        QTest::mouseClick(Find<QToolButton>(window, "spbCameraSettings"), Qt::LeftButton);
        auto* brightness = Find<QSlider>(window, "trbBrightness");
        auto* gain = Find<QSlider>(window, "trbGain");
        QVERIFY(brightness->isEnabled());
        QCOMPARE(brightness->maximum(), 255);
        QCOMPARE(brightness->value(), 150);
        // Gain is AUTO in the context, so its slider starts disabled and the auto-gain box starts
        // ticked.
        QVERIFY2(!gain->isEnabled(), "gain AUTO: the bar is off");
        QVERIFY(Find<QCheckBox>(window, "chkAutoGain")->isChecked());
        QVERIFY(messages.Shown().empty());

        // Brightness is set to 60 and then to 220, with 150 ms after each for new frames to come.
        // The mean grey must rise by more than 100 levels.
        brightness->setValue(60);
        QTest::qWait(150); // frames drawn with the new setting
        const double dim = meanGrey();
        brightness->setValue(220);
        QTest::qWait(150);
        const double bright = meanGrey();
        QVERIFY2(bright > dim + 100, qPrintable(QStringLiteral("%1 -> %2").arg(dim).arg(bright)));
        // The slider changes the live picture at once, but nothing reaches StoreVideoSettings
        // before spbOkCamSettings is clicked.
        QVERIFY2(kept.Brightness.isEmpty(), "nothing kept before OK");
        QTest::mouseClick(Find<QToolButton>(window, "spbOkCamSettings"), Qt::LeftButton);
        QCOMPARE(kept.Brightness, QStringLiteral("220"));
        QCOMPARE(kept.Gain, QStringLiteral("AUTO"));
        QVERIFY(!Find<QFrame>(window, "pnlCameraSettings")->isVisible());
        window->close();
        QTRY_VERIFY(TfrmExamination::Current() == nullptr);
    }

    void roiDrawnWithTheMouseAndACellEdited() {
        TMessageRecorder messages;
        TfrmExamination* window = TfrmExamination::Open(NewExam(false, 5));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->MainChannel() != nullptr &&
                    window->MainChannel()->Engine().IsStreaming());
        QTest::mouseClick(Find<QToolButton>(window, "spbCapture"), Qt::LeftButton);
        QTRY_COMPARE(window->Session().Frames().BGetCount(), 1);
        QTest::mouseClick(Find<QPushButton>(window, "btnAvanc1"), Qt::LeftButton);
        QCOMPARE(Find<QLabel>(window, "lblImgActual")->text(), QStringLiteral("Imagem 1 de 1"));

        // A drag over the frame, from the lower right to the upper left.
        auto* view = Find<TImageView>(window, "imgActual");
        // A drag from (420, 380) to (150, 110) is stored as TRect{150, 110, 420, 380}: the view's
        // own coordinates, with the corners put in order.
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(420, 380));
        QTest::mouseMove(view, QPoint(300, 250));
        QTest::mouseMove(view, QPoint(150, 110));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(150, 110));
        QCOMPARE(window->Session().Frames().BGetROI(0), (TRect{150, 110, 420, 380}));
        QVERIFY(messages.Shown().empty());
        QVERIFY(Tabs(window)->isTabVisible(2));
        QVERIFY(Find<QLabel>(window, "lblAreaValue")->text() != QStringLiteral("-"));
        Grab(window, QStringLiteral("review-page.png"));

        // The ROI drawn and analysed shows tab 2, and btnAvanc2 then moves to page 2.
        QTest::mouseClick(Find<QPushButton>(window, "btnAvanc2"), Qt::LeftButton);
        QCOMPARE(window->Session().Steps().ActivePage, 2);
        auto* zoomed = Find<TImageView>(window, "imgFrameToPlot");
        QVERIFY(zoomed->isVisible());
        // lblFrameResult0 shows the cell count. Requiring more than 50 cells makes sure there is a
        // cell under the centre to delete.
        auto* cells = Find<QLabel>(window, "lblFrameResult0");
        const int before = cells->text().toInt();
        QVERIFY(before > 50);
        Grab(window, QStringLiteral("edit-page.png"));
        // Delete mode: a press on a cell takes it away.
        QTest::mouseClick(Find<QToolButton>(window, "spbDeleteCell"), Qt::LeftButton);
        // Delete mode with a plain left click removes one cell. Ctrl with the left click at the
        // same spot adds one back, so the count returns to its former value.
        QTest::mouseClick(zoomed, Qt::LeftButton, Qt::NoModifier,
                          QPoint(zoomed->width() / 2, zoomed->height() / 2));
        QCOMPARE(cells->text().toInt(), before - 1);
        // Ctrl with the left button adds, even in delete mode.
        QTest::mouseClick(zoomed, Qt::LeftButton, Qt::ControlModifier,
                          QPoint(zoomed->width() / 2, zoomed->height() / 2));
        QCOMPARE(cells->text().toInt(), before);
        window->close();
        QTRY_VERIFY(TfrmExamination::Current() == nullptr);
    }

    void storedExaminationOpensOnItsResults() {
        // With StoredExam set, the window opens on page 3 only. The eye (OS from EXM_OLHO 1), the
        // date and the doctor's name come from the stored row, not from the context, and no camera
        // is started.
        TExamContext context = NewExam(true, 10);
        TExame exam;
        exam.EXM_ID = 4;
        exam.EXM_DATA = QStringLiteral("02/02/2020");
        exam.EXM_HORA = QStringLiteral("10:11:12");
        exam.EXM_OLHO = 1;
        exam.MED_NOME = QStringLiteral("Outro Médico");
        exam.MED_CRM = QStringLiteral("999");
        context.StoredExam = exam;
        TfrmExamination* window = TfrmExamination::Open(context);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTabBar* tabs = Tabs(window);
        for (int page = 0; page < 3; ++page) {
            QVERIFY(!tabs->isTabVisible(page));
        }
        QVERIFY(tabs->isTabVisible(3));
        QCOMPARE(window->Session().Steps().ActivePage, 3);
        // Born 01/02/1960 and examined 02/02/2020, after the birthday, so the age is 60.
        QCOMPARE(Find<QLabel>(window, "lbl_Idade")->text(), QStringLiteral("Idade : 60 Anos"));
        QCOMPARE(Find<QLabel>(window, "Lbl_Eye")->text(), QStringLiteral("Olho : OS"));
        QCOMPARE(Find<QLabel>(window, "Lbl_ExmDate")->text(),
                 QStringLiteral("02/02/2020 - 10:11:12"));
        QCOMPARE(Find<QLineEdit>(window, "edtDoctorName")->text(), QStringLiteral("Outro Médico"));
        QVERIFY2(window->MainChannel() == nullptr, "no camera for a stored examination");
        window->close();
        QTRY_VERIFY(TfrmExamination::Current() == nullptr);
    }
};

} // namespace endomira

// QTEST_MAIN builds the application and runs the private slots in the order they are declared. The
// first slot's remark about the cameras depends on that order.
QTEST_MAIN(endomira::ExamWindowTest)
#include "ExamWindowTest.moc"
