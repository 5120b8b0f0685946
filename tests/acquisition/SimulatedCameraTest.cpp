/*
 * Tests the simulated cameras, their marker and the capture engine that streams them. The
 * simulated main camera is checked on its marker, the cell positions its frames carry, its grey
 * statistics in and out of focus, and its brightness, contrast and gain settings. The auxiliary
 * camera is checked for an eye picture. A scripted pattern device and a log catcher then check the
 * engine on scaling, mirroring, overlays, pausing and device failures. The helpers in the
 * anonymous namespaces hold the shared state: one renderer built once, and log lines gathered from
 * any thread.
 */
#include "SimulatedCamera.h"
#include "CaptureEngine.h"
#include "FrameAnalysis.h"
#include "GreyImage.h"
#include "UBFrameBuffer.h"
#include "UBIniSettings.h"
#include "V4L2Source.h"

#include <QDir>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace endomira;

namespace {

// The reference of a good frame from the example settings of an installation.
struct Reference {
    double Average, SD, Tolerance;
};

// Reads average, SD and tolerance from the config folder of the source tree, so the grey test
// below uses the same reference an installation would.
Reference ExampleReference() {
    const TBIniSettings settings(QStringLiteral(ENDOMIRA_SOURCE_DIR "/config"));
    return {settings.GetAverage(), settings.GetSD(), settings.GetTolerance()};
}

struct TGrey {
    double Mean, SD;
};

// The automatic capture's own acceptance test of a live frame, with its statistics.
bool Accepted(const QImage& frame, const Reference& ref, TGrey* grey = nullptr) {
    // A fresh buffer for each call, so the statistics read back belong to this frame alone.
    TBFrameBuffer buffer;
    const bool accepted =
        buffer.BCheckFrameStatistics(frame, ref.Average, ref.SD, ref.SD * ref.SD, ref.Tolerance);
    if (grey != nullptr) {
        *grey = {buffer.GreyMean(), buffer.GreySD()};
    }
    return accepted;
}

TGrey GreyStatistics(const QImage& frame) {
    TGrey grey{};
    // The reference here only has to be a valid argument: the verdict is thrown away and only the
    // mean and SD filled in by Accepted are kept.
    Accepted(frame, {1.0, 1.0, 0.0}, &grey);
    return grey;
}

const TEndotheliumRenderer& Mosaic() {
    // A function-local static, so the renderer is built once and shared by every test that draws
    // with it.
    static const TEndotheliumRenderer renderer;
    return renderer;
}

} // namespace

TEST(SimulatedMainCamera, FramesCarryTheMarkerAndTheirSize) {
    TSimulatedMainCamera camera;
    ASSERT_TRUE(camera.Open(640, 480));
    QImage frame;
    ASSERT_EQ(camera.Read(frame), IVideoSource::TRead::Frame);
    EXPECT_EQ(frame.size(), QSize(640, 480));
    EXPECT_EQ(frame.format(), QImage::Format_RGB888);
    EXPECT_TRUE(HasSimulationMarker(frame));
    // The marker, word included, stays inside the band that detection never reads.
    QImage grey(640, 480, QImage::Format_RGB888);
    grey.fill(Qt::gray);
    QImage marked = grey.copy();
    DrawSimulationMarker(marked);
    // Everything but the 9-pixel border band must be unchanged by the marker, which proves it is
    // drawn only inside that band.
    EXPECT_EQ(marked.copy(9, 9, 640 - 18, 480 - 18), grey.copy(9, 9, 640 - 18, 480 - 18));
    EXPECT_TRUE(HasSimulationMarker(marked));
    EXPECT_FALSE(HasSimulationMarker(grey));
    // A marker-free rendered frame, also cropped to an odd 600 by 400 size, must not be taken for
    // a simulation.
    EXPECT_FALSE(HasSimulationMarker(Mosaic().RenderFrame(0, 0, 0, {}, 1).copy(3, 3, 600, 400)));
    // The dashes alone are not the marker: the word must be there too.
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (marked.pixel(x, y) == qRgb(255, 220, 0)) {
                marked.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
    }
    for (int y = 480 - 9; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (marked.pixel(x, y) == qRgb(255, 220, 0)) {
                marked.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
    }
    // What is left in the side bands is no longer recognised as the marker.
    EXPECT_FALSE(HasSimulationMarker(marked));
}

TEST(SimulatedMainCamera, AFrameTellsItsTrueCells) {
    const TSimulatedPicture neutral;
    // A sharp moment of the stream, with a drift of several pixels.
    const double seconds = 7.0 * 3 + 0.125;
    const QImage frame = SimulatedMosaic(640, 480)->Render(seconds, neutral);
    ASSERT_TRUE(HasSimulationMarker(frame));
    // The key read back equals the render time in milliseconds: 21.125 s gives 21125.
    ASSERT_EQ(ReadSimulationKey(frame), std::uint32_t{21125});
    const auto truth = SimulatedFrameTruth(frame); // (column, row) per cell
    ASSERT_TRUE(truth.has_value());
    EXPECT_FALSE(SimulatedFrameTruth(Mosaic().RenderFrame(0, 0, 0, neutral, 1)))
        << "a picture without a key has no known truth";
    // Mirroring the frame left to right must make its truth unreadable.
    EXPECT_FALSE(SimulatedFrameTruth(frame.mirrored(true, false)));

    // The detection finds the cells where the truth has them.
    std::vector<std::uint8_t> grey(kFramePixels);
    BitmapToGrey(frame, std::span<std::uint8_t, kFramePixels>(grey.data(), kFramePixels));
    const TRect roi{150, 100, 450, 380};
    const TFrameAnalysis analysis = AnalyseFrame(TGreyImage(grey.data(), kFramePixels), roi, -3.0);
    ASSERT_EQ(analysis.Result, TFrameAnalysisResult::Analysed) << analysis.Detected;
    // True cells strictly inside the ROI, the reference for the detector's count.
    int inside = 0;
    for (const QPointF& c : *truth) {
        // Adds 1 when the comparison is true and 0 when it is false, so the sum is a count.
        inside += c.y() > roi.Top && c.y() < roi.Bottom && c.x() > roi.Left && c.x() < roi.Right;
    }
    int near = 0;
    int counted = 0;
    int found_inside = 0;
    for (const TCenter& found : analysis.DetectedCentres()) {
        found_inside += found.Row > roi.Top && found.Row < roi.Bottom && found.Col > roi.Left &&
                        found.Col < roi.Right;
        // Centres within 8 pixels of the ROI's edge are counted for found_inside but not checked
        // for position.
        if (found.Row <= roi.Top + 8 || found.Row >= roi.Bottom - 8 || found.Col <= roi.Left + 8 ||
            found.Col >= roi.Right - 8) {
            continue; // cells cut by the ROI's edge
        }
        ++counted;
        for (const QPointF& c : *truth) {
            // Within a third of the cell spacing (18 pixels): the seed of an irregular cell lies
            // off the middle of its body.
            if (std::hypot(c.y() - found.Row, c.x() - found.Col) <= 6.0) {
                ++near;
                break;
            }
        }
    }
    EXPECT_GT(counted, 250);
    // Integer arithmetic: with 260 counted cells, 260 * 95 / 100 = 247 of them must be near a true
    // centre.
    EXPECT_GE(near, counted * 95 / 100) << near << " of " << counted << " within 6 pixels";
    // The detector may find up to 5% more or fewer cells than the truth holds inside the ROI.
    EXPECT_NEAR(found_inside, inside, inside * 0.05);
}

TEST(SimulatedMainCamera, SharpFramesPassTheGreyTestAndBlurredOnesDoNot) {
    const Reference ref = ExampleReference();
    const TSimulatedPicture neutral;
    // Across one focus cycle of the live stream, every third frame.
    int sharpPassed = 0;
    int sharp = 0;
    int blurredPassed = 0;
    int blurred = 0;
    // Frames 0, 3, 6 … 207 at 30 frames per second: 70 samples over 7 seconds.
    for (int i = 0; i < 7 * 30; i += 3) {
        const double t = i / 30.0;
        const double sigma = TEndotheliumRenderer::DefocusAt(t);
        const bool passed = Accepted(Mosaic().Render(t, neutral), ref);
        // Defocus between 0.5 and 1.2 is neither sharp nor blurred, so those frames count toward
        // neither tally.
        if (sigma < 0.5) {
            ++sharp;
            sharpPassed += passed;
        } else if (sigma > 1.2) {
            ++blurred;
            blurredPassed += passed;
        }
    }
    EXPECT_GT(sharp, 10);
    EXPECT_EQ(sharpPassed, sharp);
    EXPECT_GT(blurred, 10);
    EXPECT_EQ(blurredPassed, 0);

    // Blur alone decides: the same drift and noise, in focus and out of it.
    TGrey inFocus{};
    TGrey outOfFocus{};
    // Both frames share every argument but the defocus, 0.0 against 2.5, so only blur can explain
    // the different verdict.
    EXPECT_TRUE(Accepted(Mosaic().RenderFrame(5, -3, 0.0, neutral, 9), ref, &inFocus));
    EXPECT_FALSE(Accepted(Mosaic().RenderFrame(5, -3, 2.5, neutral, 9), ref, &outOfFocus));
    EXPECT_LT(outOfFocus.SD, inFocus.SD);
    EXPECT_NEAR(outOfFocus.Mean, inFocus.Mean, 1.0); // blur keeps the brightness
}

TEST(SimulatedMainCamera, FocusBreathesAndTheMosaicDrifts) {
    EXPECT_DOUBLE_EQ(TEndotheliumRenderer::DefocusAt(0.0), 0.0);
    // Defocus is zero at the start of the cycle and at its maximum halfway through.
    EXPECT_NEAR(TEndotheliumRenderer::DefocusAt(TEndotheliumRenderer::kFocusPeriod / 2),
                TEndotheliumRenderer::kMaxDefocus, 1e-9);
    const TSimulatedPicture neutral;
    // The same frame drawn twice, the second offset by four pixels horizontally.
    const QImage a = Mosaic().RenderFrame(0, 0, 0, neutral, 1);
    const QImage b = Mosaic().RenderFrame(4, 0, 0, neutral, 1);
    // Shifted by four pixels, the picture is the same picture moved, not a new one.
    int same = 0;
    int total = 0;
    // A 50 by 65 grid every 7 pixels, so 3250 samples; more than 2925 must match.
    for (int y = 50; y < 400; y += 7) {
        for (int x = 50; x < 500; x += 7) {
            ++total;
            // Pixel x of b is compared with pixel x + 4 of a, allowing 12 grey levels for noise.
            same += std::abs(qGray(a.pixel(x + 4, y)) - qGray(b.pixel(x, y))) <= 12;
        }
    }
    EXPECT_GT(same, total * 9 / 10);
    // The offset really changed the image, so the match above cannot come from two identical
    // frames.
    EXPECT_NE(a, b);
}

TEST(SimulatedCameras, SettingsChangeThePictureAndRefuseValuesOutOfRange) {
    TSimulatedMainCamera camera;
    camera.Open(640, 480);
    // Brightness, contrast and gain each take 0 to 255 in steps of 1.
    for (const int index : {kSettingBrightness, kSettingContrast, kSettingGain}) {
        const auto s = camera.Setting(index);
        EXPECT_TRUE(s.Available) << index;
        EXPECT_EQ(s.Min, 0);
        EXPECT_EQ(s.Max, 255);
        EXPECT_EQ(s.Step, 1);
    }
    // Index 2 is not a setting of this camera, so applying it is ignored rather than failed.
    EXPECT_FALSE(camera.Setting(2).Available);
    EXPECT_EQ(camera.ApplySetting(2, 5, kSettingFlagManual), TSettingResult::Ignored);
    // 300 is above the maximum of 255, so it fails.
    EXPECT_EQ(camera.ApplySetting(kSettingBrightness, 300, kSettingFlagManual),
              TSettingResult::Failed);
    // Contrast has no automatic mode, so the auto flag fails.
    EXPECT_EQ(camera.ApplySetting(kSettingContrast, 5, kSettingFlagAuto), TSettingResult::Failed);

    // The base frame is rendered with the camera's picture at its opening settings.
    const auto base = GreyStatistics(Mosaic().RenderFrame(0, 0, 0, camera.Picture(), 3));
    ASSERT_EQ(camera.ApplySetting(kSettingBrightness, 168, kSettingFlagManual),
              TSettingResult::Applied);
    const auto brighter = GreyStatistics(Mosaic().RenderFrame(0, 0, 0, camera.Picture(), 3));
    // Raising brightness from 128 to 168, a step of 40, lifts the mean grey by 40 within 4.
    EXPECT_NEAR(brighter.Mean - base.Mean, 40.0, 4.0);
    // Brightness goes back to 128 before contrast is tested, so each change is measured alone.
    ASSERT_EQ(camera.ApplySetting(kSettingBrightness, 128, kSettingFlagManual),
              TSettingResult::Applied);

    ASSERT_EQ(camera.ApplySetting(kSettingContrast, 64, kSettingFlagManual),
              TSettingResult::Applied);
    const auto flatter = GreyStatistics(Mosaic().RenderFrame(0, 0, 0, camera.Picture(), 3));
    // Contrast at 64, half of 128, must cut the SD to below 60% of the base.
    EXPECT_LT(flatter.SD, base.SD * 0.6);
    ASSERT_EQ(camera.ApplySetting(kSettingContrast, 128, kSettingFlagManual),
              TSettingResult::Applied);

    // Manual gain of 96 is 1.5 times the signal; automatic gain goes back to unity.
    ASSERT_EQ(camera.ApplySetting(kSettingGain, 96, kSettingFlagManual), TSettingResult::Applied);
    EXPECT_EQ(camera.Setting(kSettingGain).Flags, kSettingFlagManual);
    const auto gained = GreyStatistics(Mosaic().RenderFrame(0, 0, 0, camera.Picture(), 3));
    EXPECT_GT(gained.Mean, base.Mean + 30.0);
    ASSERT_EQ(camera.ApplySetting(kSettingGain, 0, kSettingFlagAuto), TSettingResult::Applied);
    EXPECT_EQ(camera.Setting(kSettingGain).Flags, kSettingFlagAuto);
    // Exact equality: with brightness and contrast back at 128 and gain on auto, the picture is
    // the base picture again.
    EXPECT_EQ(GreyStatistics(Mosaic().RenderFrame(0, 0, 0, camera.Picture(), 3)).Mean, base.Mean);
}

TEST(SimulatedCameras, AuxiliaryCameraShowsAnEyeWithTheMarker) {
    TSimulatedAuxCamera camera;
    ASSERT_TRUE(camera.Open(320, 240));
    QImage frame;
    ASSERT_EQ(camera.Read(frame), IVideoSource::TRead::Frame);
    EXPECT_EQ(frame.size(), QSize(320, 240));
    EXPECT_TRUE(HasSimulationMarker(frame));
    // The pupil is dark in the middle, the sclera bright beside the iris.
    EXPECT_LT(qGray(frame.pixel(160, 120)), 40);
    EXPECT_GT(qGray(frame.pixel(70, 120)), 150);
}

TEST(SimulatedCameras, EngineListsThemAfterTheSystemCameras) {
    const auto engine = CreateVideoEngine(nullptr);
    const QStringList devices = engine->VideoDevices();
    const auto cameras = EnumerateV4L2Devices();
    // The engine lists one entry per V4L2 device, then the two simulated cameras, main before
    // auxiliary.
    ASSERT_EQ(devices.size(), static_cast<qsizetype>(cameras.size() + 2));
    EXPECT_EQ(devices[devices.size() - 2], QStringLiteral("Simulação: câmera principal"));
    EXPECT_EQ(devices.back(), QStringLiteral("Simulação: câmera auxiliar"));
}

// ---------------------------------------------------------------------------------------------
// The engine's own work, with a device whose frames are known.

namespace {

// A device delivering a fixed asymmetric picture (a bright top-left quarter) of its own size.
class TPatternSource final : public IVideoSource {
public:
    // A failAfter of -1 never fails; a value n delivers n frames and then fails on every read;
    // openFails makes Open refuse.
    TPatternSource(QSize size, int failAfter = -1, bool openFails = false)
        : Size_(size), FailAfter_(failAfter), OpenFails_(openFails) {}
    QString Name() const override { return QStringLiteral("pattern"); }
    // Not simulated, so the feed must report its frames as real.
    bool IsSimulated() const override { return false; }
    bool Open(int, int) override { return !OpenFails_; }
    void Close() override {}
    TRead Read(QImage& frame) override {
        // About 2 ms per read, so the engine's thread paces itself and the tests can wait on frame
        // counts.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Once the delivered count reaches the limit, each later read fails, as a device that went
        // away would.
        if (FailAfter_ >= 0 && Delivered_ >= FailAfter_) {
            return TRead::Failed;
        }
        ++Delivered_;
        frame = QImage(Size_, QImage::Format_RGB888);
        frame.fill(Qt::black);
        // Fills the top-left quarter white on a black frame, so mirroring and scaling can be seen
        // at known pixels.
        QPainter(&frame).fillRect(0, 0, Size_.width() / 2, Size_.height() / 2, Qt::white);
        return TRead::Frame;
    }
    TCameraSetting Setting(int) const override { return {}; }
    TSettingResult ApplySetting(int, int, int) override { return TSettingResult::Ignored; }

private:
    QSize Size_;
    int FailAfter_;
    bool OpenFails_;
    int Delivered_ = 0;
};

// Gathers Qt log text while it is alive and puts the earlier handler back when destroyed.
struct LogCapture {
    // The handler must be a captureless lambda to convert to QtMessageHandler, a plain function
    // pointer, so the lines and their lock are static. The lock guards lines logged from the
    // engine's thread.
    static inline std::mutex Lock;
    static inline QStringList Lines;
    QtMessageHandler Previous;
    LogCapture() {
        std::lock_guard guard(Lock);
        // Starts empty, so Contains only sees lines logged since this object was made.
        Lines.clear();
        Previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                std::lock_guard guard(Lock);
                Lines << text;
            });
    }
    ~LogCapture() { qInstallMessageHandler(Previous); }
    bool Contains(const QString& part) const {
        std::lock_guard guard(Lock);
        return std::any_of(Lines.begin(), Lines.end(),
                           [&](const QString& l) { return l.contains(part); });
    }
};

// An engine with a single device at index 0, named "pattern", opened through the given factory.
std::unique_ptr<TCaptureEngine> EngineWith(std::function<std::unique_ptr<IVideoSource>()> make) {
    std::vector<TCaptureEngine::TDevice> devices;
    devices.push_back({QStringLiteral("pattern"), std::move(make)});
    return std::make_unique<TCaptureEngine>(nullptr, std::move(devices));
}

// Polls every 10 ms for up to 500 tries, about 5 seconds, then checks one last time.
bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

} // namespace

TEST(CaptureEngine, SizesAndMirrorsFramesAndKeepsOverlaysOffThem) {
    // The 320 by 240 source is resized to 640 by 480 and mirrored. The white quarter then covers x
    // 320 to 639 and y 0 to 239.
    auto engine = EngineWith([] { return std::make_unique<TPatternSource>(QSize(320, 240)); });
    std::atomic<int> frames{0};
    engine->OnFrameBitmap([&](const TFrameInfo&) { ++frames; });
    engine->SetVideoSize(640, 480, true);
    engine->SetFlipHorizontal(true);
    // A green 20 by 1 rectangle at row 300, in the black lower half, so any trace of it on a
    // grabbed frame would show.
    engine->AddShapeOverlay({TShapeOverlay::TKind::Rectangle, QRect(10, 300, 20, 1), Qt::green});
    engine->SelectDevice(0);
    engine->StartPreview();
    ASSERT_TRUE(WaitFor([&] { return frames >= 3; }));
    const QImage frame = engine->CopyLatestFrame();
    ASSERT_EQ(frame.size(), QSize(640, 480));
    // Mirrored left to right: the bright quarter is now top-right.
    EXPECT_EQ(qGray(frame.pixel(600, 40)), 255);
    EXPECT_EQ(qGray(frame.pixel(40, 40)), 0);
    // The overlay is on the preview only.
    EXPECT_EQ(frame.pixel(15, 300) & 0xFFFFFF, 0u);
    quint64 seen = 0;
    QImage shown;
    bool simulated = true;
    ASSERT_TRUE(engine->Feed()->TakeIfNewer(seen, shown, simulated));
    EXPECT_FALSE(simulated);
    // The preview feed carries the same frame with the green overlay drawn on it.
    EXPECT_EQ(shown.pixel(15, 300) & 0xFFFFFF, 0x00FF00u);

    // A paused preview is not fed, while frames still arrive for grabbing.
    engine->PausePreview();
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // a frame in progress ends
    // Takes any frame published before the pause, so the check below sees only what comes later.
    engine->Feed()->TakeIfNewer(seen, shown, simulated);
    const int before = frames;
    ASSERT_TRUE(WaitFor([&] { return frames >= before + 3; }));
    // Three more frames arrived, yet the feed has nothing newer.
    EXPECT_FALSE(engine->Feed()->TakeIfNewer(seen, shown, simulated));
    engine->Stop();
    EXPECT_FALSE(engine->IsStreaming());
}

TEST(CaptureEngine, DeviceFailuresAreLoggedAndLeaveNoFrames) {
    {
        LogCapture log;
        auto engine = EngineWith([] { return std::make_unique<TPatternSource>(QSize(64, 48)); });
        // Only index 0 exists, so device 4 cannot start and is logged.
        engine->SelectDevice(4);
        engine->StartPreview();
        EXPECT_FALSE(engine->IsStreaming());
        EXPECT_TRUE(log.Contains(QStringLiteral("there is no video device 4")));
    }
    {
        LogCapture log;
        auto engine =
            EngineWith([] { return std::make_unique<TPatternSource>(QSize(64, 48), -1, true); });
        engine->SelectDevice(0);
        engine->StartPreview();
        EXPECT_FALSE(engine->IsStreaming());
        EXPECT_TRUE(engine->CopyLatestFrame().isNull());
        EXPECT_TRUE(log.Contains(QStringLiteral("could not be opened")));
    }
    {
        // A device that goes away while streaming: the stream ends with a log line.
        LogCapture log;
        // Two frames are delivered, then every read fails.
        auto engine = EngineWith([] { return std::make_unique<TPatternSource>(QSize(64, 48), 2); });
        engine->SelectDevice(0);
        engine->StartPreview();
        ASSERT_TRUE(WaitFor([&] { return !engine->IsStreaming(); }));
        EXPECT_TRUE(log.Contains(QStringLiteral("stopped delivering frames")));
        // The last good frame is kept after the stream ends.
        EXPECT_FALSE(engine->CopyLatestFrame().isNull());
    }
    {
        // A V4L2 device path that does not exist.
        LogCapture log;
        // A missing path cannot be opened, and a closed device reports no settings and ignores
        // changes.
        TV4L2Source camera({QStringLiteral("/dev/video-missing"), QStringLiteral("none")});
        EXPECT_FALSE(camera.Open(640, 480));
        EXPECT_FALSE(camera.Setting(kSettingBrightness).Available);
        EXPECT_EQ(camera.ApplySetting(kSettingBrightness, 1, kSettingFlagManual),
                  TSettingResult::Ignored);
        EXPECT_TRUE(log.Contains(QStringLiteral("/dev/video-missing: cannot open")));
    }
}

TEST(CaptureEngine, StreamsTheSimulatedMainCamera) {
    auto engine = CreateVideoEngine(nullptr);
    // Finds the main simulated camera by its listed name.
    const int index = engine->VideoDevices().indexOf(QStringLiteral("Simulação: câmera principal"));
    std::atomic<int> frames{0};
    engine->OnFrameBitmap([&](const TFrameInfo&) { ++frames; });
    engine->SetVideoSize(640, 480, true);
    engine->SelectDevice(index);
    engine->StartPreview();
    ASSERT_TRUE(engine->IsStreaming());
    ASSERT_TRUE(WaitFor([&] { return frames >= 2; }));
    const QImage frame = engine->CopyLatestFrame();
    EXPECT_EQ(frame.size(), QSize(640, 480));
    EXPECT_TRUE(HasSimulationMarker(frame));
    EXPECT_TRUE(engine->GetCameraSetting(kSettingGain).Available);
    // 999 is above the gain's range, so it fails; the unknown setting 12 below is ignored.
    EXPECT_EQ(engine->SetCameraSetting(kSettingGain, 999, kSettingFlagManual),
              TSettingResult::Failed);
    EXPECT_EQ(engine->SetCameraSetting(12, 1, kSettingFlagManual), TSettingResult::Ignored);
    engine.reset(); // stops the thread
}
