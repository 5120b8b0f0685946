#pragma once

#include "ExamContext.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace endomira {

class TExamSession;
class TVGrabber;
class TVGrabber_Espec_C;

// What a capture button came to.
enum class TCaptureRequest {
    Requested,    // the channel was asked for frames; the timer runs
    Stopped,      // continuous capture stopped
    LimitReached, // the buffer holds maxFrames frames: nothing asked
    NoCamera,     // the main camera delivers no frames: nothing asked, nothing waited for
};

// What one tick of the capture timer came to.
enum class TCaptureTick {
    Idle,         // no frame ready
    Rejected,     // automatic mode: the frame failed the acceptance test and stays unconsumed
    Stored,       // a frame entered the buffer
    StoreFailed,  // the buffer could not take the frame (out of memory); capture stopped
    LimitReached, // the buffer is full: the timer stops
};

// The capture page: single and continuous capture, the capture timer with the acceptance test
// of automatic mode, the limit, restarting, and the eye and fixation choices. The window owns
// a timer that follows TimerEnabled/TimerInterval and calls Tick.
class TCaptureModel {
public:
    explicit TCaptureModel(TExamSession& session);

    // The main camera's channel, once created (none when it could not be started).
    void SetMainChannel(TVGrabber_Espec_C* channel) { Channel_ = channel; }
    TVGrabber_Espec_C* MainChannel() const { return Channel_; }

    bool AutoMode() const { return Settings_.AutoMode; }
    std::uint16_t MaxFrames() const { return Settings_.MaxFrames; }
    // "Parar" while continuous capture runs, else "Automática" or "Sequencial".
    QString AutoCaptureCaption() const;
    bool ContinuousRunning() const { return Running_; }
    bool TimerEnabled() const { return TimerEnabled_; }
    // 30 ms in automatic mode; in sequential mode the fastest ticks the platform offers.
    int TimerInterval() const { return Settings_.AutoMode ? 30 : 1; }

    // "Captura".
    TCaptureRequest CaptureClick();
    // "Automática" / "Sequencial" / "Parar".
    TCaptureRequest AutoCaptureClick();
    // Continuous capture off; the idle caption.
    void ResetAutoCaptureButton();
    TCaptureTick Tick();

    // "Reiniciar captura": the question to ask first, if any.
    std::optional<QString> RestartQuestion() const;
    // Discards the frames and goes back to the first step.
    void Restart();

    // The eye buttons: the question to ask before changing to eye, if any.
    std::optional<QString> EyeQuestion(std::uint8_t eye) const;
    // The answer to an eye button: with confirmed (or no question) the frames are discarded and
    // the eye changes, with a new exam record; the tabs of pages 1 and 2 go, answered or not. The
    // button of the eye already chosen changes nothing (its frames are that eye's).
    void ChangeEye(std::uint8_t eye, bool confirmed);

    // The camera settings of the panel: those of the last session until the operator accepts new
    // ones, which are kept through the context's StoreVideoSettings.
    const TVideoSettings& VideoSettings() const { return Video_; }
    void AcceptVideoSettings(const TVideoSettings& settings);

    // Frames offered to the acceptance test and frames stored since the window opened.
    std::uint64_t FramesTested() const { return FramesTested_; }
    std::uint64_t FramesStored() const { return FramesStored_; }

private:
    bool Full() const;

    TExamSession& Session_;
    TCaptureSettings Settings_;
    TVGrabber_Espec_C* Channel_ = nullptr;
    TVideoSettings Video_;
    bool Running_ = false;
    bool TimerEnabled_ = false;
    std::uint64_t FramesTested_ = 0;
    std::uint64_t FramesStored_ = 0;
};

// The camera settings panel: what one track bar shows when the panel opens.
struct TCameraBar {
    bool Available = false; // the device offers the setting; otherwise the bar is left alone
    int Min = 0;
    int Max = 0;
    int Step = 1;
    bool Enabled = false;
    std::optional<int> Position;  // none when the stored value is not a number
    std::optional<bool> AutoGain; // the gain bar: whether "auto" is checked
    QString Error;                // the stored value that could not be read, in words
};

// Setting index 0 (brightness), 1 (contrast) or 9 (gain) of the channel, with the stored
// camera settings of the last session.
TCameraBar LoadCameraSettingBar(const TVGrabber* channel, int index, const TVideoSettings& stored);

// The camera settings kept when the operator accepts the panel.
TVideoSettings AcceptedVideoSettings(int brightness, int contrast, int gain, bool autoGain);

} // namespace endomira
