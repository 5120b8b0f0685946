/*
 * Drives the calibration window through Qt Test inside a shown QMdiArea, with the simulated main
 * camera and a copy of the project's settings file in a temporary folder. init installs those
 * settings and the camera channel before every test. cleanup drops the workspace, the message
 * recorder and the settings, so each test starts again from the copied file. The tests click the
 * capture, measure and accept buttons and drag a selection on the still image. They wait for the
 * value labels that the read timer fills in, then check the stored factor, the settings file's
 * bytes and the messages the recorder caught.
 */
#include "ImageView.h"
#include "MessageService.h"
#include "SimulatedCamera.h"
#include "UBIniSettings.h"
#include "UFrmCalibracao.h"
#include "VideoPreview.h"
#include "WindowControls.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace endomira;
using testsupport::Find;

class CalibrationWindowTest : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run; only the settings file inside it is replaced between tests.
    QTemporaryDir Dir;
    std::unique_ptr<TMessageRecorder> Messages;
    std::unique_ptr<QMdiArea> Workspace;

    QString IniPath() const { return Dir.filePath(QStringLiteral("endomira.ini")); }
    // The calibration factor as text, read back from the pixelToMM entry of METRICS.
    QString StoredFactor() const {
        return ProgramSettings()->ReadValue(QStringLiteral("Str"), QStringLiteral("pixelToMM"),
                                            QStringLiteral("METRICS"));
    }
    // Captures a frame and draws a selection from `from` to `to` on it.
    static void CaptureAndSelect(TfrmCalibration* form, QPoint from, QPoint to) {
        auto* img = Find<TImageView>(form, "imgCalibration");
        QTest::mouseClick(Find<QToolButton>(form, "spbCapture"), Qt::LeftButton);
        // The frame arrives after the click, so the check retries until the still image is shown.
        QTRY_VERIFY(img->isVisible() && !img->Bitmap().isNull());
        QTest::mouseClick(Find<QToolButton>(form, "spbMeasure"), Qt::LeftButton);
        QTest::mousePress(img, Qt::LeftButton, {}, from);
        // The midpoint move gives the editor at least one move between press and release.
        QTest::mouseMove(img, (from + to) / 2);
        QTest::mouseMove(img, to);
        QTest::mouseRelease(img, Qt::LeftButton, {}, to);
    }

private slots:
    void init() {
        QVERIFY(Dir.isValid());
        // QFile::copy does not overwrite, so the file left by the previous test is removed first.
        QFile::remove(IniPath());
        QVERIFY(QFile::copy(QStringLiteral(ENDOMIRA_SOURCE_DIR "/config/endomira.ini"), IniPath()));
        // The copied file may keep read-only permissions; the accept tests must be able to write
        // to it.
        QFile::setPermissions(IniPath(), QFile::ReadOwner | QFile::WriteOwner);
        SetProgramSettings(std::make_unique<TBIniSettings>(Dir.path()));
        // The simulated main camera, wherever the cameras of this machine put it.
        const int simulated = CreateVideoEngine(nullptr)->VideoDevices().indexOf(
            QStringLiteral("Simulação: câmera principal"));
        // The simulated camera's position in the device list becomes the main channel that the
        // window opens.
        ProgramSettings()->SetMainCamChannel(static_cast<std::uint8_t>(simulated));
        Messages = std::make_unique<TMessageRecorder>();
        Workspace = std::make_unique<QMdiArea>();
        Workspace->resize(1280, 900);
        // A shown workspace gives the window a real viewport to be centred in and makes the
        // visibility checks meaningful.
        Workspace->show();
    }

    void cleanup() {
        Workspace.reset();
        Messages.reset();
        SetProgramSettings(nullptr);
    }

    void controlsCaptionsAndPlacement() {
        auto* form = TfrmCalibration::Open(Workspace.get());
        QMdiSubWindow* sub = form->SubWindow();
        QVERIFY(sub != nullptr);
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(sub->minimumSize(), sub->maximumSize()); // fixed border
        QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
        const QSize area = Workspace->viewport()->size();
        // Centred in the viewport to within one pixel, which allows for the integer halving.
        QVERIFY(std::abs(sub->x() - (area.width() - sub->width()) / 2) <= 1);
        QVERIFY(std::abs(sub->y() - (area.height() - sub->height()) / 2) <= 1);

        const auto* capture = Find<QToolButton>(form, "spbCapture");
        QCOMPARE(capture->text(), QStringLiteral("Captura"));
        QCOMPARE(capture->toolTip(), QStringLiteral("Capturar imagem"));
        const auto* measure = Find<QToolButton>(form, "spbMeasure");
        // The trailing space is part of the caption.
        QCOMPARE(measure->text(), QStringLiteral("Fazer seleção "));
        QCOMPARE(measure->toolTip(), QStringLiteral("Capturar imagem"));
        // Measuring and accepting stay off until there is a captured frame and a selection.
        QVERIFY(!measure->isEnabled());
        const auto* accept = Find<QToolButton>(form, "spbAcceptCalibration");
        QCOMPARE(accept->text(), QStringLiteral("Aceitar calibração"));
        QCOMPARE(accept->toolTip(), QStringLiteral("Usar imagem nos cálculos do relatório"));
        QVERIFY(!accept->isEnabled());
        QCOMPARE(Find<QGroupBox>(form, "gbDimensions")->title(),
                 QStringLiteral(" Dimensões da seleção "));
        QCOMPARE(Find<QLabel>(form, "lblArea")->text(), QStringLiteral("Área (mm²):"));
        QCOMPARE(Find<QLabel>(form, "lblFatCalib")->text(), QStringLiteral("Fator calib.:"));
        QCOMPARE(Find<QLabel>(form, "lblAreaValue")->text(), QStringLiteral("-"));
        QCOMPARE(Find<QLabel>(form, "lblFatCalibValue")->text(), QStringLiteral("-"));
        QCOMPARE(Find<QWidget>(form, "pnlCalibration")->size(), QSize(646, 489));
        QCOMPARE(Find<TImageView>(form, "imgCalibration")->geometry(), QRect(0, 0, 640, 480));
        auto* tmrCalibration = Find<QTimer>(form, "tmrCalibration");
        auto* tmrReadValues = Find<QTimer>(form, "tmrReadValues");
        // Intervals in milliseconds; neither timer runs until capture and measure start them.
        QCOMPARE(tmrCalibration->interval(), 10);
        QCOMPARE(tmrReadValues->interval(), 500);
        QVERIFY(!tmrCalibration->isActive() && !tmrReadValues->isActive());

        // The live image of the simulated camera starts at once, labelled as a simulation.
        QVERIFY(form->CalibrationChannel() != nullptr);
        QVERIFY(form->CalibrationChannel()->Engine().IsStreaming());
        auto* preview = Find<QWidget>(form, "pnlCalibration")->findChild<TVideoPreview*>();
        QVERIFY(preview != nullptr);
        // The simulated frame appears asynchronously, hence the retrying check.
        QTRY_VERIFY(preview->ShowsSimulation() && !preview->Shown().isNull());
        QCOMPARE(preview->geometry(), QRect(0, 0, 646, 489));

        // A standalone window has its fixed border too.
        auto* alone = TfrmCalibration::Open(nullptr);
        QVERIFY(alone->isWindow());
        QCOMPARE(alone->minimumSize(), alone->maximumSize());
        alone->close();
    }

    void captureSelectAndAccept() {
        auto* form = TfrmCalibration::Open(Workspace.get());
        auto* capture = Find<QToolButton>(form, "spbCapture");
        auto* measure = Find<QToolButton>(form, "spbMeasure");
        auto* img = Find<TImageView>(form, "imgCalibration");
        auto* preview = Find<QWidget>(form, "pnlCalibration")->findChild<TVideoPreview*>();

        QTest::mouseClick(capture, Qt::LeftButton);
        // While a still image is shown, the capture button offers the way back to live.
        QCOMPARE(capture->text(), QStringLiteral("Ao Vivo"));
        QVERIFY(measure->isEnabled());
        QTRY_VERIFY(img->isVisible() && !img->Bitmap().isNull());
        QCOMPARE(img->Bitmap().size(), QSize(640, 480));
        QVERIFY(HasSimulationMarker(img->Bitmap().convertToFormat(QImage::Format_RGB888)));
        QVERIFY(!preview->isVisible());
        QVERIFY(!Find<QTimer>(form, "tmrCalibration")->isActive());

        QTest::mouseClick(measure, Qt::LeftButton);
        // Measuring starts the timer that copies the selection's values into the labels.
        QVERIFY(Find<QTimer>(form, "tmrReadValues")->isActive());
        const QImage frame = img->Bitmap().copy();
        // A 90 x 90 selection drawn from its bottom-right corner; (150, 100) lies on its top side.
        QTest::mousePress(img, Qt::LeftButton, {}, QPoint(190, 190));
        QTest::mouseMove(img, QPoint(150, 120));
        QTest::mouseMove(img, QPoint(100, 100));
        QTest::mouseRelease(img, Qt::LeftButton, {}, QPoint(100, 100));
        QVERIFY(img->Bitmap() != frame); // the band is drawn into the view
        const QRgb banded = img->Bitmap().pixel(150, 100) & 0xFFFFFF;
        // Either of the two tones of the band's outline.
        QVERIFY(banded == (~frame.pixel(150, 100) & 0xFFFFFF) ||
                banded == ((frame.pixel(150, 100) ^ 0x808080) & 0xFFFFFF));

        // The labels change only on the next 500 ms tick, so the check retries; these values match
        // a width of 90 pixels.
        QTRY_COMPARE(Find<QLabel>(form, "lblFatCalibValue")->text(), QStringLiteral("0,010000"));
        QCOMPARE(Find<QLabel>(form, "lblAreaValue")->text(), QStringLiteral("0,8100"));
        auto* accept = Find<QToolButton>(form, "spbAcceptCalibration");
        QVERIFY(accept->isEnabled());
        QTest::mouseClick(accept, Qt::LeftButton);
        QVERIFY(!Find<QTimer>(form, "tmrReadValues")->isActive());
        // The factor is stored as the same text the label shows.
        QCOMPARE(StoredFactor(), QStringLiteral("0,010000"));
        // The scale in use stays the one loaded at start; the operator is told the new one and
        // when it takes effect.
        QCOMPARE(ProgramSettings()->GetPixelToMM(), 0.0014);
        QCOMPARE(Messages->Shown().size(), std::size_t{1});
        QCOMPARE(Messages->Shown()[0].Kind, TMsgKind::Information);
        QCOMPARE(Messages->Shown()[0].Text,
                 QStringLiteral("Calibração gravada: 0,010000 mm por pixel.\r"
                                "A nova escala passa a valer no próximo início do programa."));

        // Back to the live image.
        QTest::mouseClick(capture, Qt::LeftButton);
        QCOMPARE(capture->text(), QStringLiteral("Capturar"));
        QVERIFY(!measure->isEnabled());
        QVERIFY(preview->isVisible());
        // A new press on a new frame restores that frame, not the first one.
        QTest::mouseClick(capture, Qt::LeftButton);
        QCOMPARE(capture->text(), QStringLiteral("Ao Vivo"));
        QTRY_VERIFY(img->isVisible() && !preview->isVisible());
        const QImage second = img->Bitmap().copy();
        // The simulated camera must have moved on, or the restore below could not tell the two
        // frames apart.
        QVERIFY(second != frame);
        QTest::mousePress(img, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(img->Bitmap(), second);
        QTest::mouseRelease(img, Qt::LeftButton, {}, QPoint(10, 10));
    }

    void closingWithoutAcceptingWritesNothing() {
        QFile file(IniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file's bytes before the window opens, compared byte for byte after it closes.
        const QByteArray before = file.readAll();
        file.close();

        // The QPointer turns null once the window is deleted, which shows that closing frees it.
        QPointer<TfrmCalibration> form = TfrmCalibration::Open(Workspace.get());
        QSignalSpy closed(form.data(), &TfrmCalibration::Closed);
        CaptureAndSelect(form, QPoint(100, 100), QPoint(190, 190));
        QTRY_COMPARE(Find<QLabel>(form, "lblFatCalibValue")->text(), QStringLiteral("0,010000"));
        // Closing the workspace window deletes the form and must emit Closed exactly once.
        form->SubWindow()->close();
        QTRY_VERIFY(form.isNull());
        QCOMPARE(closed.count(), 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void zeroWidthStoresZero() {
        auto* form = TfrmCalibration::Open(Workspace.get());
        // A vertical selection, so its width is 0.
        CaptureAndSelect(form, QPoint(300, 100), QPoint(300, 250));
        QTRY_COMPARE(Find<QLabel>(form, "lblFatCalibValue")->text(), QStringLiteral("0,000000"));
        QCOMPARE(Find<QLabel>(form, "lblAreaValue")->text(), QStringLiteral("0,0000"));
        // Accept is clickable even with a zero factor, and zero is what gets stored.
        QTest::mouseClick(Find<QToolButton>(form, "spbAcceptCalibration"), Qt::LeftButton);
        QCOMPARE(StoredFactor(), QStringLiteral("0,000000"));
    }

    void unwritableSettingsAreReported() {
        auto* form = TfrmCalibration::Open(Workspace.get());
        CaptureAndSelect(form, QPoint(100, 100), QPoint(190, 190));
        QTRY_VERIFY(Find<QToolButton>(form, "spbAcceptCalibration")->isEnabled());
        // The settings file becomes a folder: nothing can be written there.
        QVERIFY(QFile::remove(IniPath()));
        // A folder with the settings file's name makes writing fail.
        QVERIFY(QDir(Dir.path()).mkdir(QStringLiteral("endomira.ini")));
        QTest::mouseClick(Find<QToolButton>(form, "spbAcceptCalibration"), Qt::LeftButton);
        // The single message is the error; no confirmation follows a failed write.
        QCOMPARE(Messages->Shown().size(), std::size_t{1}); // no confirmation after it
        QCOMPARE(Messages->Shown()[0].Title, QStringLiteral("ERRO"));
        // The folder is removed so that init of the next test can copy the file back.
        QVERIFY(QDir(Dir.path()).rmdir(QStringLiteral("endomira.ini")));
    }
};

// Creates the application and runs each private slot with init and cleanup around it; the moc
// include supplies the Q_OBJECT code of a class defined in this file.
QTEST_MAIN(CalibrationWindowTest)
#include "CalibrationWindowTest.moc"
