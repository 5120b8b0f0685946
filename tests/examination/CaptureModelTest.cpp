/*
 * Checks the capture page's model without its window, with frames pushed by hand through a
 * scripted video engine. The fixture builds a session from a capture context, a capture model on
 * that session and a grabber whose engine the test drives. Each test then presses the capture
 * buttons, delivers frames and ticks the model as the window's timer would. It reads the outcome
 * from the session's frame buffer, its step flags and the shown messages. A camera-settings test
 * and its helpers sit alongside.
 */
#include "CaptureModel.h"
#include "ExamSession.h"
#include "ExamTexts.h"
#include "MessageService.h"
#include "ScriptedEngine.h"
#include "UBVideoGrabber_Espec_C.h"

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <new>

namespace endomira {
namespace {

using test::TScriptedEngine;

// A frame whose grey levels alternate between mean - sd and mean + sd: its grey mean is mean,
// its standard deviation sd.
QImage GreyFrame(int mean, int sd) {
    // The checkerboard gives exactly half the pixels each level over 640 x 480, so the mean is
    // exact and the population deviation is exactly sd: GreyFrame(100, 20) holds only 80 and 120.
    QImage frame(640, 480, QImage::Format_RGB888);
    for (int y = 0; y < frame.height(); ++y) {
        uchar* line = frame.scanLine(y);
        for (int x = 0; x < frame.width(); ++x) {
            // Pixel (0, 0) always takes mean - sd, which the out-of-memory test reads back:
            // GreyFrame(101, 20) gives 81 there.
            const int level = (x + y) % 2 == 0 ? mean - sd : mean + sd;
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = static_cast<uchar>(level);
        }
    }
    return frame;
}

class CaptureModel : public ::testing::Test {
protected:
    // Average 100 and SD 20 are the reference the automatic mode compares frames against, and
    // tolerance sets how far a frame may stray from it.
    void Open(bool autoMode, std::uint16_t maxFrames, double tolerance = 0.3) {
        TExamContext context;
        context.Capture.AutoMode = autoMode;
        context.Capture.MaxFrames = maxFrames;
        context.Capture.Average = 100.0;
        context.Capture.SD = 20.0;
        context.Capture.Tolerance = tolerance;
        Session_ = std::make_unique<TExamSession>(context);
        Model_ = std::make_unique<TCaptureModel>(*Session_);
        // The grabber owns the engine the factory returns; Engine_ only keeps a raw pointer to it,
        // so it stays usable for as long as Channel_ lives.
        Channel_ =
            std::make_unique<TVGrabber_Espec_C>(nullptr, 640, 480, 20, 0, 0, 100, false, false,
                                                [this](QObject*) -> std::unique_ptr<TVideoEngine> {
                                                    auto engine =
                                                        std::make_unique<TScriptedEngine>();
                                                    Engine_ = engine.get();
                                                    return engine;
                                                });
        // Without this the model has no channel, which is the case the no-camera test sets on
        // purpose.
        Model_->SetMainChannel(Channel_.get());
    }

    // A frame arrives from the camera; then the capture timer ticks.
    TCaptureTick Deliver(const QImage& frame) {
        // The frame must be queued on the engine before Tick, because a tick with nothing
        // delivered returns Idle.
        Engine_->Deliver(frame);
        return Model_->Tick();
    }

    // Counts exact matches only, so a test can tell a message shown once from one shown twice.
    std::size_t Shown(const QString& text) const {
        std::size_t n = 0;
        for (const TMessage& m : Messages_.Shown()) {
            n += m.Text == text ? 1 : 0;
        }
        return n;
    }

    // Members are destroyed in reverse order, so Channel_ goes first, then Model_ before the
    // Session_ it was built from.
    TMessageRecorder Messages_;
    std::unique_ptr<TExamSession> Session_;
    std::unique_ptr<TCaptureModel> Model_;
    std::unique_ptr<TVGrabber_Espec_C> Channel_;
    TScriptedEngine* Engine_ = nullptr;
};

TEST_F(CaptureModel, SingleCaptureStoresOneFrameWithTheEyeAndFixation) {
    Open(false, 10);
    Session_->SelectEye(kEyeOS);
    Session_->SetFixation(8);
    EXPECT_EQ(Model_->AutoCaptureCaption(), QStringLiteral("Sequencial"));
    // Sequential mode ticks on an interval of 1, against 30 in automatic mode.
    EXPECT_EQ(Model_->TimerInterval(), 1);
    ASSERT_EQ(Model_->CaptureClick(), TCaptureRequest::Requested);
    EXPECT_TRUE(Model_->TimerEnabled());
    EXPECT_TRUE(Session_->Steps().TabVisible[1]);
    EXPECT_TRUE(Session_->Steps().AdvanceEnabled[0]);
    // The timer is running but no frame has arrived yet, so nothing is stored.
    EXPECT_EQ(Model_->Tick(), TCaptureTick::Idle);
    EXPECT_EQ(Deliver(GreyFrame(100, 20)), TCaptureTick::Stored);
    EXPECT_EQ(Deliver(GreyFrame(100, 20)), TCaptureTick::Idle) << "one frame per request";
    ASSERT_EQ(Session_->Frames().BGetCount(), 1);
    const TFrameRecord& f = Session_->Frames().BGetFrame(0);
    EXPECT_EQ(f.Eye, kEyeOS);
    EXPECT_EQ(f.FixPos, 8);
    EXPECT_EQ(f.FixSide, QStringLiteral("N"));
    // A manual capture stores the frame's sensitivity as -3.0 and leaves its region of interest
    // empty.
    EXPECT_EQ(f.Sensitivity, -3.0);
    EXPECT_TRUE(f.ROI.IsEmpty());
    EXPECT_TRUE(Model_->TimerEnabled()) << "the timer stays on after a stored frame";
}

TEST_F(CaptureModel, TheLimitFromTheButtonAndFromTheTimer) {
    Open(false, 2);
    Model_->CaptureClick();
    Deliver(GreyFrame(100, 20));
    Model_->CaptureClick();
    Deliver(GreyFrame(100, 20));
    ASSERT_EQ(Session_->Frames().BGetCount(), 2);
    // The tick after the buffer filled stops the timer.
    EXPECT_EQ(Model_->Tick(), TCaptureTick::LimitReached);
    EXPECT_FALSE(Model_->TimerEnabled());
    // The button refuses, and still shows the next page and its step button.
    Session_->Apply(TExamEvent::CaptureRestarted);
    EXPECT_EQ(Model_->CaptureClick(), TCaptureRequest::LimitReached);
    EXPECT_FALSE(Model_->TimerEnabled());
    EXPECT_TRUE(Session_->Steps().TabVisible[1]);
    EXPECT_TRUE(Session_->Steps().AdvanceEnabled[0]);
    EXPECT_EQ(Session_->Frames().BGetCount(), 2);
}

TEST_F(CaptureModel, ContinuousSequentialCaptureStopsAtTheLimitOnce) {
    Open(false, 5);
    ASSERT_EQ(Model_->AutoCaptureClick(), TCaptureRequest::Requested);
    EXPECT_EQ(Model_->AutoCaptureCaption(), QStringLiteral("Parar"));
    int limits = 0;
    // Frames keep coming; the window's timer runs only while the model says so.
    for (int frame = 0; frame < 20; ++frame) {
        // Means from 30 to 49 with deviation 5 lie far from the reference of 100, yet every frame
        // is stored until 5 are held.
        Engine_->Deliver(GreyFrame(30 + frame, 5)); // sequential mode tests nothing
        if (Model_->TimerEnabled()) {
            // Ticks happen only while the model keeps the timer on, so counting LimitReached
            // proves the limit stops the run after one report.
            limits += Model_->Tick() == TCaptureTick::LimitReached ? 1 : 0;
        }
    }
    EXPECT_EQ(Session_->Frames().BGetCount(), 5);
    EXPECT_EQ(limits, 1);
    EXPECT_FALSE(Model_->ContinuousRunning());
    EXPECT_FALSE(Channel_->IsContinuous());
    EXPECT_EQ(Model_->AutoCaptureCaption(), QStringLiteral("Sequencial"));
}

TEST_F(CaptureModel, AutomaticModeStoresOnlyFramesWithinTheToleranceBand) {
    // A tolerance of 0.1 against the reference mean of 100: a mean of 115 is 15 away and a mean of
    // 105 only 5.
    Open(true, 10, 0.1);
    EXPECT_EQ(Model_->AutoCaptureCaption(), QStringLiteral("Automática"));
    EXPECT_EQ(Model_->TimerInterval(), 30);
    ASSERT_EQ(Model_->AutoCaptureClick(), TCaptureRequest::Requested);
    // Mean 15 % above the reference: not stored, the capture keeps running.
    EXPECT_EQ(Deliver(GreyFrame(115, 20)), TCaptureTick::Rejected);
    EXPECT_EQ(Session_->Frames().BGetCount(), 0);
    EXPECT_TRUE(Model_->TimerEnabled());
    EXPECT_TRUE(Model_->ContinuousRunning());
    // A rejected frame is left waiting on the channel rather than taken.
    EXPECT_TRUE(Channel_->IsFrameReady()) << "the frame stays unconsumed";
    // Mean 5 % above, the same deviation: stored.
    EXPECT_EQ(Deliver(GreyFrame(105, 20)), TCaptureTick::Stored);
    EXPECT_EQ(Session_->Frames().BGetCount(), 1);
    EXPECT_TRUE(Model_->ContinuousRunning());
    // Both the rejected and the stored frame count as tested, giving 2.
    EXPECT_EQ(Model_->FramesTested(), 2u);
    // Stopped by the same button.
    EXPECT_EQ(Model_->AutoCaptureClick(), TCaptureRequest::Stopped);
    EXPECT_FALSE(Channel_->IsContinuous());
}

TEST_F(CaptureModel, OutOfMemoryKeepsTheFramesAndStopsTheCapture) {
    Open(false, 10);
    Model_->AutoCaptureClick();
    Deliver(GreyFrame(100, 20));
    Deliver(GreyFrame(101, 20));
    ASSERT_EQ(Session_->Frames().BGetCount(), 2);
    // Every frame-image allocation now throws bad_alloc; the previous allocator is kept so it can
    // be put back straight after the one delivery.
    const TFrameImageAllocator previous =
        SetFrameImageAllocator([](int, int) -> QImage { throw std::bad_alloc(); });
    const TCaptureTick tick = Deliver(GreyFrame(102, 20));
    SetFrameImageAllocator(previous);
    EXPECT_EQ(tick, TCaptureTick::StoreFailed);
    EXPECT_EQ(Shown(QStringLiteral("Memória insuficiente para concluir o processo!")), 1u);
    EXPECT_EQ(Session_->Frames().BGetCount(), 2);
    // Frame 1 was GreyFrame(101, 20), whose pixel (0, 0) is 101 - 20 = 81, so the failed store
    // left it intact.
    EXPECT_EQ(Session_->Frames().BGetFrame(1).Image.pixelColor(0, 0).red(), 81)
        << "the frames held are untouched";
    EXPECT_FALSE(Model_->TimerEnabled());
    EXPECT_FALSE(Model_->ContinuousRunning());
}

TEST_F(CaptureModel, ACaptureWithoutFramesFromTheCameraIsRefusedAtOnce) {
    Open(false, 10);
    // The engine delivers nothing, so both buttons refuse before the timer or continuous mode
    // start.
    Engine_->Streaming = false;
    EXPECT_EQ(Model_->CaptureClick(), TCaptureRequest::NoCamera);
    EXPECT_EQ(Model_->AutoCaptureClick(), TCaptureRequest::NoCamera);
    EXPECT_FALSE(Model_->TimerEnabled());
    EXPECT_FALSE(Model_->ContinuousRunning());
    Model_->SetMainChannel(nullptr); // the camera could not be started at all
    EXPECT_EQ(Model_->CaptureClick(), TCaptureRequest::NoCamera);
}

TEST_F(CaptureModel, EyeChangeWithAndWithoutFrames) {
    Open(false, 10);
    Session_->Exam().EXM_ID = 5;
    // With no frames held, choosing another eye needs no question.
    EXPECT_FALSE(Model_->EyeQuestion(kEyeOS));
    Model_->ChangeEye(kEyeOS, false);
    EXPECT_EQ(Session_->Eye(), kEyeOS) << "no frames: at once";
    // Changing eye clears the exam id even when nothing was captured.
    EXPECT_EQ(Session_->Exam().EXM_ID, -1);

    Model_->CaptureClick();
    Deliver(GreyFrame(100, 20));
    Session_->Apply(TExamEvent::FrameAnalysed);
    Session_->Exam().EXM_ID = 5;
    EXPECT_FALSE(Model_->EyeQuestion(kEyeOS)) << "the eye already chosen asks nothing";
    // With one frame held, moving to the other eye asks whether to discard the frames of the
    // current one.
    EXPECT_EQ(Model_->EyeQuestion(kEyeOD), texts::kDiscardOSFramesQuestion);
    // Answering No keeps the eye, the frame and the exam id.
    Model_->ChangeEye(kEyeOD, false); // No
    EXPECT_EQ(Session_->Eye(), kEyeOS);
    EXPECT_EQ(Session_->Frames().BGetCount(), 1);
    EXPECT_EQ(Session_->Exam().EXM_ID, 5);
    EXPECT_FALSE(Session_->Steps().TabVisible[1]) << "the tabs go whatever the answer";
    EXPECT_FALSE(Session_->Steps().TabVisible[2]);

    Model_->ChangeEye(kEyeOD, true); // Yes
    EXPECT_EQ(Session_->Eye(), kEyeOD);
    EXPECT_EQ(Session_->Frames().BGetCount(), 0);
    EXPECT_EQ(Session_->Exam().EXM_ID, -1);
    // Once the frames are gone, going back to the other eye asks nothing.
    EXPECT_EQ(Model_->EyeQuestion(kEyeOS), std::nullopt);
}

TEST_F(CaptureModel, RestartWithAndWithoutFrames) {
    Open(false, 10);
    // With an empty buffer a restart loses nothing, so no question is asked.
    EXPECT_FALSE(Model_->RestartQuestion()) << "nothing to lose: no question";
    Model_->AutoCaptureClick();
    Deliver(GreyFrame(100, 20));
    Session_->SetReportFrame(0);
    EXPECT_EQ(Model_->RestartQuestion(), texts::kDiscardFramesQuestion);
    Model_->Restart();
    EXPECT_EQ(Session_->Frames().BGetCount(), 0);
    EXPECT_EQ(Session_->ReportFrame(), -1);
    EXPECT_FALSE(Model_->ContinuousRunning());
    EXPECT_FALSE(Channel_->IsContinuous());
    EXPECT_FALSE(Session_->Steps().TabVisible[1]);
    // Restart turns off every step's advance button, not only the first.
    EXPECT_EQ(Session_->Steps().AdvanceEnabled, (std::array<bool, 3>{}));
}

TEST(CameraSettingsPanel, BarsFromTheDeviceAndTheStoredSettings) {
    TScriptedEngine* engine = nullptr;
    TVGrabber_Espec_C channel(nullptr, 640, 480, 20, 0, 0, 100, false, false,
                              [&engine](QObject*) -> std::unique_ptr<TVideoEngine> {
                                  auto e = std::make_unique<TScriptedEngine>();
                                  engine = e.get();
                                  return e;
                              });
    engine->Settings[kSettingBrightness] = {true, 10, 0, 255, 1, 128, kSettingFlagManual};
    engine->Settings[kSettingGain] = {true, 64, 0, 255, 5, 64, kSettingFlagAuto};
    const TVideoSettings stored{QStringLiteral("140"), QStringLiteral("abc"),
                                QStringLiteral("AUTO")};

    // The device's brightness entry is manual, so the bar is enabled and its position comes from
    // the stored text 140.
    const TCameraBar brightness = LoadCameraSettingBar(&channel, kSettingBrightness, stored);
    EXPECT_TRUE(brightness.Available);
    EXPECT_TRUE(brightness.Enabled);
    EXPECT_EQ(brightness.Max, 255);
    EXPECT_EQ(brightness.Position, 140);

    // With no contrast entry on the engine the bar is not available at all.
    EXPECT_FALSE(LoadCameraSettingBar(&channel, kSettingContrast, stored).Available)
        << "a device without the control leaves the bar alone";

    // Gain is flagged automatic on the device, so its bar is shown but disabled, with the device's
    // step of 5.
    const TCameraBar gain = LoadCameraSettingBar(&channel, kSettingGain, stored);
    EXPECT_TRUE(gain.Available);
    EXPECT_FALSE(gain.Enabled);
    EXPECT_EQ(gain.AutoGain, true);
    EXPECT_EQ(gain.Step, 5);

    engine->Settings[kSettingContrast] = {true, 10, 0, 100, 1, 50, kSettingFlagManual};
    // The stored contrast text is not a number, so no position is set and the error names the
    // control.
    const TCameraBar contrast = LoadCameraSettingBar(&channel, kSettingContrast, stored);
    EXPECT_FALSE(contrast.Position) << "a stored value that is not a number sets no position";
    EXPECT_TRUE(contrast.Error.contains(QStringLiteral("Contrast")));

    // The last argument decides whether gain is saved as AUTO or as the numeric value given, here
    // 3.
    EXPECT_EQ(AcceptedVideoSettings(1, 2, 3, true).Gain, QStringLiteral("AUTO"));
    EXPECT_EQ(AcceptedVideoSettings(1, 2, 3, false).Gain, QStringLiteral("3"));
}

} // namespace
} // namespace endomira
