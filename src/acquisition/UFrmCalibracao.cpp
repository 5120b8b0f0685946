/*
 * Shows the calibration window. The main camera's live picture is drawn into a panel by a
 * TVGrabber_Espec_C channel, which is started when the window is shown and released when it is
 * closed or destroyed. Capture asks the channel for a frame and polls every 10 ms until one is
 * ready. That frame goes into the image view, and the live preview is then paused and hidden.
 * Measure attaches a TBImage32Editor to the view's bitmap, the view's mouse events are forwarded
 * to it, and a 500 ms timer copies its values into the labels. Accept writes the factor to the
 * program settings.
 */
#include "UFrmCalibracao.h"

#include "ImageView.h"
#include "MessageService.h"
#include "UBIniSettings.h"
#include "VideoPreview.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace endomira {

namespace {

// The capture button's text doubles as its state: while it reads this, a captured frame is being
// waited for or shown, and the next click goes back to live.
const QString kLive = QStringLiteral("Ao Vivo");

QLabel* Caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QToolButton* SpeedButton(const QString& name, const QString& text, const QString& hint,
                         QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumSize(150, 30);
    return button;
}

} // namespace

// The fixed size is taken from the size hint after the controls exist, so it fits the finished
// layout. Without a workspace the form becomes its own top-level window.
TfrmCalibration::TfrmCalibration(QMdiArea* workspace) {
    setObjectName(QStringLiteral("frmCalibration"));
    setWindowTitle(QStringLiteral("Calibração"));
    UsePreviewWidgets();
    BuildControls();
    setFixedSize(sizeHint());

    if (workspace != nullptr) {
        // A fixed border: the child window can be moved and closed, not resized or maximised.
        SubWindow_ =
            workspace->addSubWindow(this, Qt::SubWindow | Qt::WindowTitleHint |
                                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        SubWindow_->setAttribute(Qt::WA_DeleteOnClose);
        SubWindow_->setOption(QMdiSubWindow::RubberBandResize, false);
        // The sub-window is first fitted to the fixed form, then frozen at that size so its border
        // cannot be dragged.
        SubWindow_->adjustSize();
        SubWindow_->setFixedSize(SubWindow_->sizeHint());
    } else {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint);
    }
}

TfrmCalibration::~TfrmCalibration() {
    // The channel is also stopped here, for a window destroyed without going through closeEvent.
    ReleaseChannel();
}

TfrmCalibration* TfrmCalibration::Open(QMdiArea* workspace) {
    auto* form = new TfrmCalibration(workspace);
    if (auto* sub = form->SubWindow()) {
        // Centres the sub-window in the workspace viewport and clamps it at 0. A viewport of
        // 800×600 and a sub-window of 950×560 give x = max(0, -75) = 0 and y = 20.
        const QSize area = workspace->viewport()->size();
        sub->move(std::max(0, (area.width() - sub->width()) / 2),
                  std::max(0, (area.height() - sub->height()) / 2));
        sub->show();
    } else {
        form->show();
    }
    return form;
}

void TfrmCalibration::BuildControls() {
    auto* columns = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    left->addWidget(Caption(QStringLiteral("Calibração"), this));
    pnlCalibration = new QFrame(this);
    pnlCalibration->setObjectName(QStringLiteral("pnlCalibration"));
    // The panel is a little larger than the 640×480 image view, which sits at its origin and
    // matches the frame size the channel is opened with.
    pnlCalibration->setFixedSize(646, 489);
    pnlCalibration->setAutoFillBackground(true);
    QPalette dark = pnlCalibration->palette();
    dark.setColor(QPalette::Window, Qt::black);
    pnlCalibration->setPalette(dark);
    imgCalibration = new TImageView(pnlCalibration);
    imgCalibration->setObjectName(QStringLiteral("imgCalibration"));
    imgCalibration->setGeometry(0, 0, 640, 480);
    imgCalibration->setCursor(Qt::CrossCursor);
    left->addWidget(pnlCalibration);
    spbCapture = SpeedButton(QStringLiteral("spbCapture"), QStringLiteral("Captura"),
                             QStringLiteral("Capturar imagem"), this);
    left->addWidget(spbCapture, 0, Qt::AlignLeft);
    left->addStretch();
    columns->addLayout(left);

    auto* right = new QVBoxLayout;
    right->addWidget(Caption(QStringLiteral("Instruções"), this));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral(
        "A calibração mede uma região da imagem na qual se seleciona uma figura geométrica de "
        "dimensões conhecidas.\n\nAs dimensões selecionadas devem ser iguais às informadas no "
        "manual de instruções.\n\nOs valores e a área da seleção são mostrados no painel "
        "\"Ferramentas\".\n\nAo final, clique em \"Aceitar calibração\", ou feche a janela para "
        "ignorar a operação."));
    Memo1->setFixedWidth(260);
    Memo1->setMinimumHeight(270);
    right->addWidget(Memo1);
    right->addWidget(Caption(QStringLiteral("Ferramentas"), this));

    pnlFrameInfo = new QFrame(this);
    pnlFrameInfo->setObjectName(QStringLiteral("pnlFrameInfo"));
    pnlFrameInfo->setFrameShape(QFrame::StyledPanel);
    auto* tools = new QVBoxLayout(pnlFrameInfo);
    spbMeasure = SpeedButton(QStringLiteral("spbMeasure"), QStringLiteral("Fazer seleção "),
                             QStringLiteral("Capturar imagem"), pnlFrameInfo);
    spbMeasure->setEnabled(false);
    tools->addWidget(spbMeasure);

    gbDimensions = new QGroupBox(QStringLiteral(" Dimensões da seleção "), pnlFrameInfo);
    gbDimensions->setObjectName(QStringLiteral("gbDimensions"));
    auto* grid = new QGridLayout(gbDimensions);
    auto* lblArea = new QLabel(QStringLiteral("Área (mm²):"), gbDimensions);
    lblArea->setObjectName(QStringLiteral("lblArea"));
    lblAreaValue = new QLabel(QStringLiteral("-"), gbDimensions);
    lblAreaValue->setObjectName(QStringLiteral("lblAreaValue"));
    auto* lblFatCalib = new QLabel(QStringLiteral("Fator calib.:"), gbDimensions);
    lblFatCalib->setObjectName(QStringLiteral("lblFatCalib"));
    lblFatCalibValue = new QLabel(QStringLiteral("-"), gbDimensions);
    lblFatCalibValue->setObjectName(QStringLiteral("lblFatCalibValue"));
    grid->addWidget(lblArea, 0, 0);
    grid->addWidget(lblAreaValue, 0, 1);
    grid->addWidget(lblFatCalib, 1, 0);
    grid->addWidget(lblFatCalibValue, 1, 1);
    tools->addWidget(gbDimensions);

    spbAcceptCalibration =
        SpeedButton(QStringLiteral("spbAcceptCalibration"), QStringLiteral("Aceitar calibração"),
                    QStringLiteral("Usar imagem nos cálculos do relatório"), pnlFrameInfo);
    spbAcceptCalibration->setEnabled(false);
    tools->addWidget(spbAcceptCalibration);
    right->addWidget(pnlFrameInfo);
    right->addStretch();
    columns->addLayout(right);

    // Polls for the requested frame. It stops after the first ready frame.
    tmrCalibration = new QTimer(this);
    tmrCalibration->setObjectName(QStringLiteral("tmrCalibration"));
    tmrCalibration->setInterval(10);
    // Refreshes the selection values while measuring.
    tmrReadValues = new QTimer(this);
    tmrReadValues->setObjectName(QStringLiteral("tmrReadValues"));
    tmrReadValues->setInterval(500);

    connect(spbCapture, &QToolButton::clicked, this, &TfrmCalibration::spbCaptureClick);
    connect(spbMeasure, &QToolButton::clicked, this, &TfrmCalibration::spbMeasureClick);
    connect(spbAcceptCalibration, &QToolButton::clicked, this,
            &TfrmCalibration::spbAcceptCalibrationClick);
    connect(tmrCalibration, &QTimer::timeout, this, &TfrmCalibration::tmrCalibrationTimer);
    connect(tmrReadValues, &QTimer::timeout, this, &TfrmCalibration::tmrReadValuesTimer);
    connect(imgCalibration, &TImageView::MouseDown, this,
            &TfrmCalibration::imgCalibrationMouseDown);
    connect(imgCalibration, &TImageView::MouseMove, this,
            &TfrmCalibration::imgCalibrationMouseMove);
    connect(imgCalibration, &TImageView::MouseUp, this, &TfrmCalibration::imgCalibrationMouseUp);
}

void TfrmCalibration::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a show asked for by the program starts the channel. A spontaneous show from the window
    // system, such as restoring a minimised window, leaves the running channel alone.
    if (!event->spontaneous()) {
        StartChannel();
    }
}

void TfrmCalibration::StartChannel() {
    // Any earlier channel is stopped first, so at most one channel holds the camera. Without
    // program settings, channel 0 is used.
    ReleaseChannel();
    try {
        const int channel =
            ProgramSettings() != nullptr ? ProgramSettings()->GetMainCamChannel() : 0;
        CalibrationChannel_ = std::make_unique<TVGrabber_Espec_C>(
            pnlCalibration, 640, 480, 20, 0, channel, 100, false, false, EngineFactory_);
    } catch (const std::exception& error) {
        // The window stays open without a live image; the reason goes to the log.
        qWarning("endomira: calibration: the main camera could not be started: %s", error.what());
    }
}

void TfrmCalibration::ReleaseChannel() {
    if (CalibrationChannel_) {
        // The channel is stopped before it is destroyed.
        CalibrationChannel_->StopChannel();
        CalibrationChannel_.reset();
    }
}

void TfrmCalibration::closeEvent(QCloseEvent* event) {
    // Both timers stop before the channel goes, so no tick runs against a released channel. Closed
    // is emitted after the base handling.
    tmrCalibration->stop();
    tmrReadValues->stop();
    ReleaseChannel();
    QWidget::closeEvent(event);
    emit Closed();
}

void TfrmCalibration::spbCaptureClick() {
    // The first branch asks for a capture, starts polling and allows measuring. The second branch
    // returns to the live preview and disables measuring again.
    if (spbCapture->text() != kLive) {
        if (CalibrationChannel_) {
            CalibrationChannel_->RequestCapture(false);
        }
        tmrCalibration->start();
        spbCapture->setText(kLive);
        spbMeasure->setEnabled(true);
    } else {
        // A capture still waited for would freeze the live image later: it is dropped.
        tmrCalibration->stop();
        spbCapture->setText(QStringLiteral("Capturar"));
        if (CalibrationChannel_) {
            CalibrationChannel_->SetPreviewVisible(true);
            CalibrationChannel_->ResumePreview();
        }
        spbMeasure->setEnabled(false);
    }
}

void TfrmCalibration::tmrCalibrationTimer() {
    // While no frame is ready, the image view is hidden so the live preview in the panel shows,
    // and the timer keeps polling.
    if (!CalibrationChannel_ || !CalibrationChannel_->IsFrameReady()) {
        imgCalibration->hide();
        return;
    }
    {
        const auto grabbed = CalibrationChannel_->GrabbedBitmap();
        imgCalibration->SetImage(grabbed.Image());
    }
    // The selection is drawn on the frame now shown, and a new press restores this frame, not
    // the one shown when the editor was made.
    if (Editor_) {
        Editor_->TakeBackup();
    }
    imgCalibration->show();
    // Once the frame is shown, the preview is paused and hidden and polling ends: one frame per
    // capture.
    CalibrationChannel_->PausePreview();
    CalibrationChannel_->SetPreviewVisible(false);
    tmrCalibration->stop();
}

void TfrmCalibration::spbMeasureClick() {
    if (!Editor_) {
        // The editor is made only once, over the view's own bitmap. At that point it backs up the
        // frame shown. Later clicks only restart the value timer.
        Editor_ = std::make_unique<TBImage32Editor>(
            &imgCalibration->Bitmap(), [this] { imgCalibration->update(); },
            TBImage32Editor::skRectangle);
    }
    tmrReadValues->start();
}

void TfrmCalibration::imgCalibrationMouseDown(Qt::MouseButton button,
                                              Qt::KeyboardModifiers modifiers, int x, int y) {
    if (Editor_) {
        Editor_->MouseDown(button, modifiers, x, y);
    }
}

void TfrmCalibration::imgCalibrationMouseMove(Qt::KeyboardModifiers modifiers, int x, int y) {
    if (Editor_) {
        Editor_->MouseMove(modifiers, x, y);
    }
}

void TfrmCalibration::imgCalibrationMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                            int x, int y) {
    if (Editor_) {
        Editor_->MouseUp(button, modifiers, x, y);
    }
}

void TfrmCalibration::tmrReadValuesTimer() {
    if (!Editor_) {
        return;
    }
    // The values are recomputed from the current band, also during a drag. A zero-width band shows
    // a factor and area of 0.
    const auto values = CalibrationValues(*Editor_);
    lblAreaValue->setText(values.Area);
    lblFatCalibValue->setText(values.Factor);
    spbAcceptCalibration->setEnabled(true);
}

void TfrmCalibration::spbAcceptCalibrationClick() {
    // Stopping the timer freezes the labels at the accepted values. Without an editor or settings
    // nothing is written.
    tmrReadValues->stop();
    if (!Editor_ || ProgramSettings() == nullptr) {
        return;
    }
    try {
        // The double factor is written at full precision. The message below shows it rounded to
        // six decimals.
        ProgramSettings()->SetPixelToMM(Editor_->CalibrationFactor());
    } catch (const std::exception&) {
        // A failed write is reported and the window stays open, so the user can try again.
        ShowMessageBox(QStringLiteral("Não foi possível gravar a calibração no arquivo de "
                                      "configurações!"),
                       QStringLiteral("ERRO"), mbOK);
        return;
    }
    // The factor as stored; the program goes on with the scale it loaded at start.
    ShowMessageDlg(QStringLiteral("Calibração gravada: %1 mm por pixel.\r"
                                  "A nova escala passa a valer no próximo início do programa.")
                       .arg(CalibrationValues(*Editor_).Factor),
                   TMsgKind::Information, mbOK);
}

} // namespace endomira
