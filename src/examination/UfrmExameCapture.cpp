// The capture page of the examination window: eye and fixation, the two live cameras, the main
// camera's settings, single and continuous capture, restarting.
#include "UfrmExame.h"

#include "ExamTexts.h"
#include "ExamWidgets.h"
#include "ImageView.h"
#include "MessageService.h"
#include "UBVideoGrabber_Espec_C.h"
#include "UBVideoGrabber_Espec_L.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>
#include <numbers>

namespace endomira {

namespace {

const QColor kBlue(0, 0, 255);  // 16711680
const QColor kRed(255, 0, 0);   // 255
const QColor kDark(16, 16, 16); // behind the live images

constexpr int kButtonColumnWidth = 250;

QToolButton* AddSpeedButton(QWidget* parent, const char* name, const QString& caption,
                            const QString& hint) {
    QToolButton* button = MakeTextButton(parent, name, caption, hint);
    button->setMinimumHeight(34);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

void SetLabelColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// A camera panel: its caption on a 20-pixel band and the video host below it, where the channel
// places its live image.
QFrame* CameraPanel(QWidget* parent, const char* name, const QString& caption, QSize video,
                    QWidget** host) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFixedSize(video.width(), video.height() + 20);
    auto* label = new QLabel(caption, panel);
    label->setGeometry(4, 0, video.width() - 4, 20);
    auto* video_host = new QFrame(panel);
    video_host->setObjectName(QString::fromLatin1(name) + QStringLiteral("Video"));
    video_host->setGeometry(0, 20, video.width(), video.height());
    Fill(video_host, kDark);
    *host = video_host;
    return panel;
}

} // namespace

QWidget* TfrmExamination::BuildCapturePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tbsCapture"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(6);

    // The instruction text is picked here, once, from Capture_.AutoMode(). The page is not rebuilt
    // afterwards, so a later change of mode does not change this text.
    AddPageHeading(page, layout, texts::kCaptureTitle, "lblCaptureTitle",
                   Capture_.AutoMode() ? texts::kCaptureInstructionsAuto
                                       : texts::kCaptureInstructions,
                   "lblCaptureInstructions");

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    layout->addLayout(row, 1);

    // CameraPanel fills mainHost through its out-parameter. The pointer is used again at the end
    // of this method to tag the host.
    QWidget* mainHost = nullptr;
    pnlMainCam = CameraPanel(page, "pnlMainCam", texts::kMainCamera, QSize(640, 480), &mainHost);
    row->addWidget(pnlMainCam, 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(6);
    QWidget* auxHost = nullptr;
    pnlAuxCam = CameraPanel(page, "pnlAuxCam", texts::kAuxCamera, QSize(320, 240), &auxHost);
    middle->addWidget(pnlAuxCam);
    // The last-frame panel uses the same layout as a camera panel: a 20-pixel caption over a
    // 320x225 image view, 245 pixels in all.
    pnlLastFrame = new QFrame(page);
    pnlLastFrame->setObjectName(QStringLiteral("pnlLastFrame"));
    pnlLastFrame->setFixedSize(320, 245);
    auto* lastCaption = new QLabel(texts::kLastCapture, pnlLastFrame);
    lastCaption->setGeometry(4, 0, 316, 20);
    imgLastCapturedImage = new TImageView(pnlLastFrame);
    imgLastCapturedImage->setObjectName(QStringLiteral("imgLastCapturedImage"));
    imgLastCapturedImage->setGeometry(0, 20, 320, 225);
    imgLastCapturedImage->SetStretch(true);
    middle->addWidget(pnlLastFrame);
    pgbBufferSize = new QProgressBar(page);
    pgbBufferSize->setObjectName(QStringLiteral("pgbBufferSize"));
    pgbBufferSize->setFixedWidth(320);
    // RenderCapturePage sets the range to Capture_.MaxFrames() and the value to the number of
    // buffered frames. With twelve frames out of fifty, the bar reads "12 / 50".
    pgbBufferSize->setFormat(QStringLiteral("%v / %m"));
    middle->addWidget(pgbBufferSize);
    middle->addStretch(1);
    row->addLayout(middle);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Every button sits in this fixed-width host. The stretch added after it pushes spare width to
    // the right instead of widening the column.
    auto* columnHost = new QWidget(page);
    columnHost->setFixedWidth(kButtonColumnWidth);
    columnHost->setLayout(column);
    row->addWidget(columnHost);
    row->addStretch(1);

    auto* eyes = new QHBoxLayout;
    spbOD = AddSpeedButton(columnHost, "spbOD", QStringLiteral("OD"), texts::kODHint);
    spbOS = AddSpeedButton(columnHost, "spbOS", QStringLiteral("OS"), texts::kOSHint);
    // OD and OS are checkable and drawn bold, two points larger than the default font. They are
    // also taller than the other column buttons.
    for (QToolButton* eye : {spbOD, spbOS}) {
        eye->setCheckable(true);
        QFont strong = eye->font();
        strong.setBold(true);
        strong.setPointSize(strong.pointSize() + 2);
        eye->setFont(strong);
        eye->setMinimumHeight(40);
        eyes->addWidget(eye);
    }
    // In the exclusive group, checking one eye unchecks the other. OD starts checked, but
    // RenderCapturePage checks whichever eye Session_ holds on every render.
    EyeGroup_ = new QButtonGroup(this);
    EyeGroup_->setExclusive(true);
    EyeGroup_->addButton(spbOD);
    EyeGroup_->addButton(spbOS);
    spbOD->setChecked(true);
    column->addLayout(eyes);
    // Both eye clicks go through ChooseEye. ChooseEye may ask a question before the eye actually
    // changes.
    connect(spbOD, &QToolButton::clicked, this, &TfrmExamination::spbODClick);
    connect(spbOS, &QToolButton::clicked, this, &TfrmExamination::spbOSClick);

    spbFixation = AddSpeedButton(columnHost, "spbFixation", texts::kFixation, texts::kFixationHint);
    column->addWidget(spbFixation);
    connect(spbFixation, &QToolButton::clicked, this, &TfrmExamination::spbFixationClick);
    spbCameraSettings = AddSpeedButton(columnHost, "spbCameraSettings", texts::kCameraSettings,
                                       texts::kCameraSettingsHint);
    column->addWidget(spbCameraSettings);
    connect(spbCameraSettings, &QToolButton::clicked, this,
            &TfrmExamination::spbCameraSettingsClick);
    spbCapture = AddSpeedButton(columnHost, "spbCapture", texts::kCapture, texts::kCaptureHint);
    column->addWidget(spbCapture);
    connect(spbCapture, &QToolButton::clicked, this, &TfrmExamination::spbCaptureClick);
    spbAutoCapture = AddSpeedButton(columnHost, "spbAutoCapture", Capture_.AutoCaptureCaption(),
                                    texts::kAutoCaptureHint);
    column->addWidget(spbAutoCapture);
    connect(spbAutoCapture, &QToolButton::clicked, this, &TfrmExamination::spbAutoCaptureClick);
    spbUndo = AddSpeedButton(columnHost, "spbUndo", texts::kRestart, texts::kRestart);
    column->addWidget(spbUndo);
    connect(spbUndo, &QToolButton::clicked, this, &TfrmExamination::spbUndoClick);
    // Clicking these buttons does not move keyboard focus onto them.
    for (QToolButton* button :
         {spbFixation, spbCameraSettings, spbCapture, spbAutoCapture, spbUndo}) {
        button->setFocusPolicy(Qt::NoFocus);
    }

    // The two panels keep their room when hidden, so that nothing in the column moves.
    BuildFixationPanel(columnHost);
    // Each build method puts its panel inside a fixed-size holder. The holder is added to the
    // column, not the panel, which is why hiding the panel leaves its space in place.
    column->addWidget(pnlFixation->parentWidget());
    BuildCameraSettingsPanel(columnHost);
    column->addWidget(pnlCameraSettings->parentWidget());
    column->addStretch(1);

    btnAvanc1 = new QPushButton(texts::kAdvance, columnHost);
    btnAvanc1->setObjectName(QStringLiteral("btnAvanc1"));
    btnAvanc1->setEnabled(false);
    btnAvanc1->setMinimumHeight(34);
    column->addWidget(btnAvanc1);
    connect(btnAvanc1, &QPushButton::clicked, this, &TfrmExamination::btnAvanc1Click);

    // Both video hosts get the same dynamic property, "endomiraVideoHost".
    mainHost->setProperty("endomiraVideoHost", true);
    auxHost->setProperty("endomiraVideoHost", true);
    return page;
}

// The holder and the frame are both 250x236. The frame starts hidden, and spbFixationClick toggles
// it.
void TfrmExamination::BuildFixationPanel(QWidget* column) {
    auto* holder = new QWidget(column);
    holder->setFixedSize(kButtonColumnWidth, 236);
    pnlFixation = new QFrame(holder);
    pnlFixation->setObjectName(QStringLiteral("pnlFixation"));
    pnlFixation->setFrameShape(QFrame::StyledPanel);
    pnlFixation->setGeometry(0, 0, kButtonColumnWidth, 236);
    pnlFixation->hide();

    // The seven positions on a clock face around the centre.
    const QPoint centre(kButtonColumnWidth / 2, 104);
    // The buttons sit 78 pixels from the centre point (125, 104) of the panel.
    constexpr double kRadius = 78.0;
    // Hour 0 is the centre position, and the other six hours go around it. Each name must stay
    // "rb" + hour + "h", because SetFixation reads the hour back out of the name.
    const struct {
        const char* Name;
        int Hour;
    } positions[] = {{"rb12h", 12}, {"rb2h", 2},   {"rb4h", 4}, {"rb6h", 6},
                     {"rb8h", 8},   {"rb10h", 10}, {"rb0h", 0}};
    for (const auto& position : positions) {
        auto* button = new QRadioButton(pnlFixation);
        button->setObjectName(QString::fromLatin1(position.Name));
        button->setToolTip(QString::number(position.Hour) + QStringLiteral("h"));
        button->setFocusPolicy(Qt::NoFocus);
        QPoint at = centre;
        if (position.Hour != 0) {
            // Hour 2 gives an angle of pi/3, so x moves round(78*0.866) = 68 and y moves
            // -round(78*0.5) = -39, putting the button at (193, 65). Hour 12 lands at (125, 26)
            // and hour 6 at (125, 182). The y offset is negated because screen y grows downward.
            const double angle = position.Hour / 12.0 * 2.0 * std::numbers::pi;
            at += QPoint(static_cast<int>(std::lround(kRadius * std::sin(angle))),
                         -static_cast<int>(std::lround(kRadius * std::cos(angle))));
        }
        // adjustSize runs first so width() and height() are real. Only then can the button be
        // centred on its point.
        button->adjustSize();
        button->move(at - QPoint(button->width() / 2, button->height() / 2));
        // The hour label reuses the tooltip text, such as "10h". It is placed just right of its
        // radio button, overlapping it by 2 pixels.
        auto* hour = new QLabel(button->toolTip(), pnlFixation);
        hour->move(button->x() + button->width() - 2, button->y());
        // The centre position starts selected, which matches the "0h" set on lblFixationStatus
        // below.
        if (position.Hour == 0) {
            button->setChecked(true);
        }
        connect(button, &QRadioButton::clicked, this, [this, button] { SetFixation(button); });
    }
    // These are the texts and colours for OD. RenderCapturePage rewrites both labels for the
    // current eye.
    lblPortionL = new QLabel(texts::kTemporal, pnlFixation);
    lblPortionL->setObjectName(QStringLiteral("lblPortionL"));
    lblPortionL->setGeometry(6, 96, 60, 18);
    lblPortionD = new QLabel(texts::kNasal, pnlFixation);
    lblPortionD->setObjectName(QStringLiteral("lblPortionD"));
    lblPortionD->setGeometry(kButtonColumnWidth - 66, 96, 60, 18);
    lblPortionD->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont strong = lblPortionL->font();
    strong.setBold(true);
    lblPortionL->setFont(strong);
    lblPortionD->setFont(strong);
    SetLabelColour(lblPortionL, kBlue);
    SetLabelColour(lblPortionD, kRed);
    spbOKFixation = new QToolButton(pnlFixation);
    spbOKFixation->setObjectName(QStringLiteral("spbOKFixation"));
    spbOKFixation->setText(texts::kOK);
    spbOKFixation->setGeometry(kButtonColumnWidth / 2 - 30, 204, 60, 26);
    connect(spbOKFixation, &QToolButton::clicked, this, &TfrmExamination::spbOKFixationClick);
    // This label stays hidden. RenderCapturePage still keeps its text in step with
    // Session_.Fixation().
    lblFixationStatus = new QLabel(QStringLiteral("0h"), pnlFixation);
    lblFixationStatus->setObjectName(QStringLiteral("lblFixationStatus"));
    lblFixationStatus->hide();
}

// The holder and the frame are both 250x190. The frame starts hidden, and spbCameraSettingsClick
// toggles it.
void TfrmExamination::BuildCameraSettingsPanel(QWidget* column) {
    auto* holder = new QWidget(column);
    holder->setFixedSize(kButtonColumnWidth, 190);
    pnlCameraSettings = new QFrame(holder);
    pnlCameraSettings->setObjectName(QStringLiteral("pnlCameraSettings"));
    pnlCameraSettings->setFrameShape(QFrame::StyledPanel);
    pnlCameraSettings->setGeometry(0, 0, kButtonColumnWidth, 190);
    pnlCameraSettings->hide();
    auto* grid = new QGridLayout(pnlCameraSettings);
    grid->setContentsMargins(8, 6, 8, 6);
    // Each slider starts disabled and without a "tag" property. ApplyCameraBar ignores a slider
    // until LoadCameraSettingBar has given it a tag.
    const auto addBar = [&](const char* name, const QString& caption, int row) {
        grid->addWidget(new QLabel(caption, pnlCameraSettings), row, 0);
        auto* bar = new QSlider(Qt::Horizontal, pnlCameraSettings);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setEnabled(false);
        bar->setTickPosition(QSlider::TicksBelow);
        grid->addWidget(bar, row, 1);
        connect(bar, &QSlider::valueChanged, this,
                [this, bar](int position) { ApplyCameraBar(bar, position); });
        return bar;
    };
    trbBrightness = addBar("trbBrightness", texts::kBrightness, 0);
    trbContrast = addBar("trbContrast", texts::kContrast, 1);
    trbGain = addBar("trbGain", texts::kGain, 2);
    chkAutoGain = new QCheckBox(texts::kAutoGain, pnlCameraSettings);
    chkAutoGain->setObjectName(QStringLiteral("chkAutoGain"));
    grid->addWidget(chkAutoGain, 3, 1);
    // While auto gain is checked, the gain slider is disabled. Each toggle sends the current gain
    // value and the auto flag to the main channel, using the gain slider's tag.
    connect(chkAutoGain, &QCheckBox::toggled, this, [this](bool checked) {
        trbGain->setEnabled(!checked);
        if (MainChannel_) {
            MainChannel_->ApplyCameraSetting(trbGain->property("tag").toInt(), trbGain->value(),
                                             checked, false);
        }
    });
    spbOkCamSettings = new QToolButton(pnlCameraSettings);
    spbOkCamSettings->setObjectName(QStringLiteral("spbOkCamSettings"));
    spbOkCamSettings->setText(texts::kOK);
    grid->addWidget(spbOkCamSettings, 4, 1, Qt::AlignRight);
    connect(spbOkCamSettings, &QToolButton::clicked, this, &TfrmExamination::spbOkCamSettingsClick);
}

// The steps run in order: timer interval, main camera, auxiliary camera, then clearing the
// capture. If an earlier step throws, the later steps are skipped.
void TfrmExamination::PrepareCapturePage() {
    // A camera that cannot be started leaves the window open without its live image.
    try {
        tmrDelay->setInterval(Capture_.TimerInterval());
        StartMainCamera();
        StartAuxCamera();
        ResetCapture();
    } catch (const std::exception& error) {
        qWarning("endomira: examination: the cameras could not be prepared: %s", error.what());
    } catch (...) {
        qWarning("endomira: examination: the cameras could not be prepared");
    }
    // Render runs even when preparation failed, so the page still shows its current state.
    Render();
}

// Capture_ is detached first, so it never points at the channel that is about to be destroyed. The
// old channel is stopped, then released, and the new one is registered only after it has been
// built.
void TfrmExamination::StartMainCamera() {
    Capture_.SetMainChannel(nullptr);
    if (MainChannel_) {
        MainChannel_->StopChannel();
        MainChannel_.reset();
    }
    const TExamContext& context = Session_.Context();
    // The host is found by the name CameraPanel gave it. Renaming the panel breaks this lookup.
    auto* host = pnlMainCam->findChild<QWidget*>(QStringLiteral("pnlMainCamVideo"));
    MainChannel_ =
        std::make_unique<TVGrabber_Espec_C>(host, 640, 480, 0, 0, context.Capture.MainCamChannel,
                                            100, context.MainFlipHorizontal, false, EngineFactory_);
    Capture_.SetMainChannel(MainChannel_.get());
}

// The auxiliary channel only draws into its host. Only the main channel is handed to Capture_ in
// this file.
void TfrmExamination::StartAuxCamera() {
    const TExamContext& context = Session_.Context();
    auto* host = pnlAuxCam->findChild<QWidget*>(QStringLiteral("pnlAuxCamVideo"));
    AuxChannel_ = std::make_unique<TVGrabber_Espec_L>(
        host, 320, 240, 0, 0, context.Capture.AuxCamChannel, 100, context.AuxFlipHorizontal,
        context.AuxFlipVertical, EngineFactory_);
}

// This empties the session's frames and the preview. Setting LastShownCount_ to 0 makes the next
// render find nothing new to show.
void TfrmExamination::ResetCapture() {
    Session_.ResetFrames();
    imgLastCapturedImage->Clear();
    LastShownCount_ = 0;
    Render();
}

// Every control on the page is refreshed from Capture_ and Session_. For OS, the left label
// becomes a red "N" and the right one a blue "T", so temporal stays blue for either eye.
void TfrmExamination::RenderCapturePage() {
    spbAutoCapture->setText(Capture_.AutoCaptureCaption());
    (Session_.Eye() == kEyeOS ? spbOS : spbOD)->setChecked(true);
    // Temporal is on the left of a right eye, nasal on the left of a left eye.
    const bool od = Session_.Eye() == kEyeOD;
    lblPortionL->setText(od ? QStringLiteral("T") : QStringLiteral("N"));
    SetLabelColour(lblPortionL, od ? kBlue : kRed);
    lblPortionD->setText(od ? QStringLiteral("N") : QStringLiteral("T"));
    SetLabelColour(lblPortionD, od ? kRed : kBlue);
    lblFixationStatus->setText(FixationText(Session_.Fixation()));
    pgbBufferSize->setRange(0, Capture_.MaxFrames());
    pgbBufferSize->setValue(Session_.Frames().BGetCount());
    // The preview is reloaded only when the frame count has changed. For example, a capture moving
    // the count from 3 to 4 shows the new frame, while after a reset 0 equals 0 and the cleared
    // view stays.
    if (LastShownCount_ != Session_.Frames().BGetCount()) {
        ShowLastCaptured();
    }
}

// The count is recorded before showing anything. An empty buffer clears the view; otherwise the
// newest frame's image is shown.
void TfrmExamination::ShowLastCaptured() {
    const TBFrameBuffer& frames = Session_.Frames();
    LastShownCount_ = frames.BGetCount();
    if (frames.BGetCount() == 0) {
        imgLastCapturedImage->Clear();
        return;
    }
    imgLastCapturedImage->SetImage(frames.BGetFrames().back().Image);
}

// The timer follows Capture_.TimerEnabled(). A timer that is already running is left alone, so a
// render does not restart its countdown.
void TfrmExamination::SyncTimer() {
    if (!Capture_.TimerEnabled()) {
        tmrDelay->stop();
    } else if (!tmrDelay->isActive()) {
        tmrDelay->start(Capture_.TimerInterval());
    }
}

// The question is asked only when Capture_ provides one. With no question, confirmed stays false,
// and ChangeEye decides what to do with that.
void TfrmExamination::ChooseEye(std::uint8_t eye) {
    bool confirmed = false;
    if (const auto question = Capture_.EyeQuestion(eye)) {
        // Only an explicit Yes counts as confirmation.
        confirmed = ShowMessageBox(*question, texts::kQuestionTitle, mbYes | mbNo) == mbYes;
    }
    Capture_.ChangeEye(eye, confirmed);
    SyncTimer();
    // If Render reaches RenderCapturePage, the eye buttons are re-checked from Session_.Eye(). A
    // change that ChangeEye did not carry out is then undone on screen.
    Render();
}

void TfrmExamination::spbODClick() {
    ChooseEye(kEyeOD);
}

void TfrmExamination::spbOSClick() {
    ChooseEye(kEyeOS);
}

void TfrmExamination::spbFixationClick() {
    pnlFixation->setVisible(!pnlFixation->isVisible());
}

void TfrmExamination::spbOKFixationClick() {
    pnlFixation->hide();
}

void TfrmExamination::SetFixation(QRadioButton* button) {
    // The hour is the number in the button's name, between "rb" and "h".
    const QString name = button->objectName();
    // "rb10h" has size 5, so mid(2, 2) gives "10". "rb0h" gives mid(2, 1), which is "0".
    Session_.SetFixation(static_cast<std::uint16_t>(name.mid(2, name.size() - 3).toUInt()));
    Render();
}

// A second click hides the panel without sending anything. Each opening reloads the three sliders
// from the channel.
void TfrmExamination::spbCameraSettingsClick() {
    if (pnlCameraSettings->isVisible()) {
        pnlCameraSettings->hide();
        return;
    }
    pnlCameraSettings->show();
    LoadCameraSettingBar(trbBrightness, kSettingBrightness);
    LoadCameraSettingBar(trbContrast, kSettingContrast);
    LoadCameraSettingBar(trbGain, kSettingGain);
}

void TfrmExamination::LoadCameraSettingBar(QSlider* bar, int index) {
    // The tag is set before the slider is loaded, so the setValue below already reaches
    // ApplyCameraBar and is sent back to the channel.
    bar->setProperty("tag", index);
    const TCameraBar state =
        endomira::LoadCameraSettingBar(MainChannel_.get(), index, Capture_.VideoSettings());
    // When the setting is unavailable, the slider keeps whatever state it had, which is disabled
    // the first time.
    if (!state.Available) {
        return;
    }
    bar->setEnabled(state.Enabled);
    // The range is set before the value, so the position is not clamped to the old range. Checking
    // chkAutoGain here can also fire its toggled handler.
    bar->setMinimum(state.Min);
    bar->setMaximum(state.Max);
    bar->setTickInterval(state.Step);
    if (state.AutoGain) {
        chkAutoGain->setChecked(*state.AutoGain);
    }
    if (state.Position) {
        bar->setValue(*state.Position);
    }
    if (!state.Error.isEmpty()) {
        ShowMessageBox(state.Error, texts::kErrorTitle);
    }
}

// Changes are dropped when there is no main channel or when the slider has not yet been given its
// tag.
void TfrmExamination::ApplyCameraBar(QSlider* bar, int position) {
    if (MainChannel_ && bar->property("tag").isValid()) {
        MainChannel_->ApplyCameraSetting(bar->property("tag").toInt(), position, false, false);
    }
}

void TfrmExamination::spbOkCamSettingsClick() {
    pnlCameraSettings->hide();
    // All three values are sent again, gain with the auto flag.
    if (MainChannel_) {
        MainChannel_->ApplyCameraSetting(kSettingBrightness, trbBrightness->value(), false, false);
        MainChannel_->ApplyCameraSetting(kSettingContrast, trbContrast->value(), false, false);
        MainChannel_->ApplyCameraSetting(kSettingGain, trbGain->value(), chkAutoGain->isChecked(),
                                         false);
    }
    // The accepted values are handed to Capture_ even when there is no main channel.
    Capture_.AcceptVideoSettings(AcceptedVideoSettings(trbBrightness->value(), trbContrast->value(),
                                                       trbGain->value(), chkAutoGain->isChecked()));
}

// The timer and the page are brought up to date before any message box opens. Only LimitReached
// and NoCamera show a message, and both use the limit title.
void TfrmExamination::ReportCaptureRequest(TCaptureRequest outcome) {
    SyncTimer();
    Render();
    switch (outcome) {
    case TCaptureRequest::LimitReached:
        ShowMessageBox(texts::kLimitReached, texts::kLimitTitle);
        break;
    case TCaptureRequest::NoCamera:
        ShowMessageBox(texts::kNoCamera, texts::kLimitTitle);
        break;
    case TCaptureRequest::Requested:
    case TCaptureRequest::Stopped:
        break;
    }
}

void TfrmExamination::spbCaptureClick() {
    ReportCaptureRequest(Capture_.CaptureClick());
}

void TfrmExamination::spbAutoCaptureClick() {
    ReportCaptureRequest(Capture_.AutoCaptureClick());
}

void TfrmExamination::spbUndoClick() {
    // The question is asked only when Capture_ provides one. Any answer other than Yes leaves the
    // capture untouched.
    if (const auto question = Capture_.RestartQuestion()) {
        if (ShowMessageBox(*question, texts::kQuestionTitle, mbYes | mbNo) != mbYes) {
            return;
        }
    }
    // Capture_ restarts first, then the timer follows it, then ResetCapture clears the session
    // frames and the preview.
    Capture_.Restart();
    SyncTimer();
    ResetCapture();
}

void TfrmExamination::tmrDelayTimer() {
    const TCaptureTick outcome = Capture_.Tick();
    // The timer follows the model before any box can open.
    SyncTimer();
    // A stored or failed frame only needs a render. The limit case renders and then opens a box.
    // Idle and rejected ticks change nothing on screen.
    switch (outcome) {
    case TCaptureTick::Stored:
    case TCaptureTick::StoreFailed:
        Render();
        break;
    case TCaptureTick::LimitReached:
        Render();
        ShowMessageBox(texts::kLimitReached, texts::kLimitTitle);
        break;
    case TCaptureTick::Idle:
    case TCaptureTick::Rejected:
        break;
    }
}

} // namespace endomira
