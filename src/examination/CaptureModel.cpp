/*
 * TCaptureModel keeps the capture state behind the examination window. It takes its capture
 * settings and video settings from the session's context, asks the grabber channel (when one is
 * set) for single or continuous captures, and on each timer tick moves a ready frame into the
 * session's frame buffer. In automatic mode each frame must first pass a statistics test.
 * TimerEnabled_ tells the caller whether the timer should keep running, and Running_ marks
 * continuous capture. Restarting and changing eye work in two steps: a Question method gives the
 * text to ask, and the caller passes the operator's answer back.
 */
#include "CaptureModel.h"

#include "ExamSession.h"
#include "ExamTexts.h"
#include "UBVideoGrabber_Espec_C.h"

namespace endomira {

TCaptureModel::TCaptureModel(TExamSession& session)
    : Session_(session), Settings_(session.Context().Capture), Video_(session.Context().Video) {}

// The settings are kept even when the context has no store callback set.
void TCaptureModel::AcceptVideoSettings(const TVideoSettings& settings) {
    Video_ = settings;
    if (Session_.Context().StoreVideoSettings) {
        Session_.Context().StoreVideoSettings(settings);
    }
}

// While continuous capture runs, the button offers to stop it; otherwise its caption names the
// configured mode.
QString TCaptureModel::AutoCaptureCaption() const {
    if (Running_) {
        return texts::kStopCapture;
    }
    return Settings_.AutoMode ? texts::kAutomaticCapture : texts::kSequentialCapture;
}

// With >=, a buffer already holding more than MaxFrames also counts as full.
bool TCaptureModel::Full() const {
    return Session_.Frames().BGetCount() >= Settings_.MaxFrames;
}

// The event is applied before any check, so the session sees every click, even a refused one. The
// limit is tested before the camera, so a full buffer reports LimitReached even with no camera.
// Any continuous capture is stopped before a single frame is requested.
TCaptureRequest TCaptureModel::CaptureClick() {
    Session_.Apply(TExamEvent::CaptureRequested);
    if (Full()) {
        return TCaptureRequest::LimitReached;
    }
    ResetAutoCaptureButton();
    if (Channel_ == nullptr || !Channel_->Engine().IsStreaming()) {
        return TCaptureRequest::NoCamera;
    }
    // false asks for one frame; the enabled timer lets Tick collect it.
    Channel_->RequestCapture(false);
    TimerEnabled_ = true;
    return TCaptureRequest::Requested;
}

TCaptureRequest TCaptureModel::AutoCaptureClick() {
    Session_.Apply(TExamEvent::CaptureRequested);
    // A second click while capture runs only stops it and does not look at the camera.
    if (Running_) {
        ResetAutoCaptureButton();
        return TCaptureRequest::Stopped;
    }
    if (Channel_ == nullptr || !Channel_->Engine().IsStreaming()) {
        return TCaptureRequest::NoCamera;
    }
    Running_ = true;
    Channel_->RequestCapture(true);
    TimerEnabled_ = true;
    return TCaptureRequest::Requested;
}

void TCaptureModel::ResetAutoCaptureButton() {
    Running_ = false;
    if (Channel_ != nullptr) {
        Channel_->SetContinuous(false);
    }
}

// Each tick follows a fixed order: the frame limit, then whether a frame is ready, then taking the
// bitmap, the optional statistics test, and storing.
TCaptureTick TCaptureModel::Tick() {
    TBFrameBuffer& frames = Session_.Frames();
    // When the count equals MaxFrames, the timer stops and any continuous capture is reset. This
    // applies whether the continuous state is held by the model or by the channel.
    if (frames.BGetCount() == Settings_.MaxFrames) {
        TimerEnabled_ = false;
        if (Running_ || (Channel_ != nullptr && Channel_->IsContinuous())) {
            ResetAutoCaptureButton();
        }
        return TCaptureTick::LimitReached;
    }
    if (Channel_ == nullptr || !Channel_->IsFrameReady()) {
        return TCaptureTick::Idle;
    }
    // The timer stays off while the frame is handled; each branch below sets it again according to
    // the result.
    TimerEnabled_ = false;
    // A handle on the grabbed bitmap taken under the hand-over lock: the engine's thread replaces
    // the bitmap with a new one and never writes into it, so the pixels held here stay as they
    // were while they are tested and stored, and no lock is held during the work (or a box).
    QImage grabbed;
    {
        const TGrabbedBitmap hold = Channel_->GrabbedBitmap();
        grabbed = hold.Image();
    }
    if (Settings_.AutoMode) {
        ++FramesTested_;
        // The variance is passed as SD squared; for example, SD 4 gives 16. After a rejection the
        // timer runs on, and the channel's ready flag is left as it is.
        const bool accept =
            frames.BCheckFrameStatistics(grabbed, Settings_.Average, Settings_.SD,
                                         Settings_.SD * Settings_.SD, Settings_.Tolerance);
        TimerEnabled_ = true;
        if (!accept) {
            return TCaptureTick::Rejected;
        }
    }
    // The frame is stored with the session's fixation and eye, an empty rectangle and pachymetry
    // line, and fixed level and sensitivity.
    const bool stored = frames.BAddFrame(grabbed, Session_.Fixation(), Session_.Eye(), kFrameLevel,
                                         TRect{}, TPachymetryLine{}, kNormalSensitivity);
    // The timer goes on only after a successful store.
    TimerEnabled_ = stored;
    Channel_->SetFrameReady(false);
    if (!stored) {
        // Nothing already captured is lost; continuous capture stops so that the button no
        // longer says "Parar" while nothing is being stored.
        ResetAutoCaptureButton();
        return TCaptureTick::StoreFailed;
    }
    ++FramesStored_;
    return TCaptureTick::Stored;
}

// With no frames held, a restart needs no question, and the caller may call Restart directly.
std::optional<QString> TCaptureModel::RestartQuestion() const {
    if (!Session_.HasFrames()) {
        return std::nullopt;
    }
    return texts::kDiscardFramesQuestion;
}

// Continuous capture is stopped before the frames are dropped, so no capture request is left
// running on the emptied buffer; only then is the event applied.
void TCaptureModel::Restart() {
    ResetAutoCaptureButton();
    Session_.ResetFrames();
    Session_.Apply(TExamEvent::CaptureRestarted);
}

// For example, with OS frames held and OD chosen, the question asks whether to discard the OS
// frames.
std::optional<QString> TCaptureModel::EyeQuestion(std::uint8_t eye) const {
    if (!Session_.HasFrames() || eye == Session_.Eye()) {
        return std::nullopt;
    }
    // The frames held are of the other eye.
    return eye == kEyeOD ? texts::kDiscardOSFramesQuestion : texts::kDiscardODFramesQuestion;
}

// When frames are held and the change is not confirmed, only the event is applied, so the eye and
// the frames stay as they were. A confirmed change drops the frames first. With no frames held,
// the eye changes at once.
void TCaptureModel::ChangeEye(std::uint8_t eye, bool confirmed) {
    // The eye already chosen: its frames stay, and so does everything else.
    if (eye == Session_.Eye()) {
        return;
    }
    if (Session_.HasFrames()) {
        if (!confirmed) {
            Session_.Apply(TExamEvent::EyeChanged);
            return;
        }
        Session_.ResetFrames();
    }
    Session_.SelectEye(eye);
    Session_.Exam().EXM_ID = -1;
    Session_.Apply(TExamEvent::EyeChanged);
}

// No channel, or a setting the channel lacks, returns a default bar. An unknown index is marked
// unavailable too. A stored value that is not an integer after trimming sets Error and leaves
// Position empty.
TCameraBar LoadCameraSettingBar(const TVGrabber* channel, int index, const TVideoSettings& stored) {
    TCameraBar bar;
    if (channel == nullptr || !channel->IsSettingAvailable(index)) {
        return bar;
    }
    bar.Available = true;
    const auto number = [&bar](const QString& text, const QString& key) -> std::optional<int> {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok) {
            bar.Error = texts::BadVideoSetting(key, text);
            return std::nullopt;
        }
        return value;
    };
    switch (index) {
    case kSettingBrightness:
        bar.Min = channel->GetBrightnessMin();
        bar.Max = channel->GetBrightnessMax();
        bar.Step = channel->GetBrightnessStep();
        bar.Enabled = true;
        bar.Position = number(stored.Brightness, QStringLiteral("Brightness"));
        break;
    case kSettingContrast:
        bar.Min = channel->GetContrastMin();
        bar.Max = channel->GetContrastMax();
        bar.Step = channel->GetContrastStep();
        bar.Enabled = true;
        bar.Position = number(stored.Contrast, QStringLiteral("Contrast"));
        break;
    case kSettingGain: {
        bar.Min = channel->GetGainMin();
        bar.Max = channel->GetGainMax();
        bar.Step = channel->GetGainStep();
        // The match is exact and case-sensitive, so "auto" is parsed as a number and ends in an
        // Error.
        const bool automatic = stored.Gain == QStringLiteral("AUTO");
        bar.Enabled = !automatic;
        bar.AutoGain = automatic;
        if (!automatic) {
            bar.Position = number(stored.Gain, QStringLiteral("Gain"));
        }
        break;
    }
    default:
        bar.Available = false;
        break;
    }
    return bar;
}

// This does the reverse of LoadCameraSettingBar. When automatic gain is on, "AUTO" replaces the
// gain value, so the gain argument is ignored; for example, (50, 60, 7, true) gives {"50", "60",
// "AUTO"}.
TVideoSettings AcceptedVideoSettings(int brightness, int contrast, int gain, bool autoGain) {
    return TVideoSettings{QString::number(brightness), QString::number(contrast),
                          autoGain ? QStringLiteral("AUTO") : QString::number(gain)};
}

} // namespace endomira
