// The capture page under load: the real examination window (offscreen) with both simulated
// cameras live. Reports, as counters, the frames the main panel painted per second, the frames
// the automatic acceptance test examined per second and the longest stall of the user-interface
// thread; and the time a sequential capture of 50 frames takes.
#include "MessageService.h"
#include "UBVideoGrabber_Espec_C.h"
#include "UfrmExame.h"
#include "VideoEngine.h"
#include "VideoPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <benchmark/benchmark.h>

#include <algorithm>

using namespace endomira;

namespace {

int SimulatedDevice(const QString& name) {
    const auto engine = CreateVideoEngine(nullptr);
    return static_cast<int>(engine->VideoDevices().indexOf(name));
}

TExamContext Context(bool autoMode, std::uint16_t maxFrames) {
    TExamContext context;
    context.Patient.Nome = QStringLiteral("Paciente De Medida");
    context.Patient.Nascimento = QStringLiteral("01/01/1960");
    context.Capture.AutoMode = autoMode;
    context.Capture.MaxFrames = maxFrames;
    // The example settings' reference of a good frame.
    context.Capture.Average = 110.0;
    context.Capture.SD = 30.0;
    context.Capture.Tolerance = 0.3;
    context.Capture.MainCamChannel = SimulatedDevice(QStringLiteral("Simulação: câmera principal"));
    context.Capture.AuxCamChannel = SimulatedDevice(QStringLiteral("Simulação: câmera auxiliar"));
    return context;
}

// Counts the paints of one widget.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QObject* target) { target->installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++Paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The longest gap between the ticks of a 2 ms timer: how long the thread was busy elsewhere.
class TStallMeter {
public:
    TStallMeter() {
        Timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&Timer_, &QTimer::timeout, [this] {
            const qint64 now = Clock_.nsecsElapsed();
            Longest_ = std::max(Longest_, now - Last_);
            Last_ = now;
        });
        Clock_.start();
        Last_ = 0;
        Timer_.start(2);
    }
    double LongestMs() const { return Longest_ / 1e6; }

private:
    QTimer Timer_;
    QElapsedTimer Clock_;
    qint64 Last_ = 0;
    qint64 Longest_ = 0;
};

TfrmExamination* OpenWindow(TExamContext context) {
    auto* window = new TfrmExamination(std::move(context));
    window->resize(1280, 980);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        qFatal("the examination window did not show");
    }
    QElapsedTimer wait;
    wait.start();
    while ((window->MainChannel() == nullptr || !window->MainChannel()->Engine().IsStreaming()) &&
           wait.elapsed() < 5000) {
        QTest::qWait(10);
    }
    return window;
}

void CloseWindow(TfrmExamination* window) {
    window->close();
    QTest::qWait(50);
}

void AutomaticCaptureLive(benchmark::State& state) {
    constexpr int kSeconds = 5;
    for (auto _ : state) {
        TfrmExamination* window = OpenWindow(Context(true, 10000));
        auto* preview = window->findChild<QWidget*>(QStringLiteral("pnlMainCamVideo"))
                            ->findChild<QWidget*>(QStringLiteral("VideoPreview"));
        TPaintCounter paints(preview);
        QTest::qWait(300); // the first frames
        paints.Paints = 0;
        window->findChild<QToolButton*>(QStringLiteral("spbAutoCapture"))->click();
        const std::uint64_t testedBefore = window->Capture().FramesTested();
        TStallMeter stalls;
        QTest::qWait(kSeconds * 1000);
        state.counters["main_panel_fps"] = paints.Paints / double(kSeconds);
        state.counters["tested_per_s"] =
            double(window->Capture().FramesTested() - testedBefore) / kSeconds;
        state.counters["stored"] = double(window->Session().Frames().BGetCount());
        state.counters["longest_stall_ms"] = stalls.LongestMs();
        CloseWindow(window);
    }
}

void SequentialCapture50(benchmark::State& state) {
    for (auto _ : state) {
        TfrmExamination* window = OpenWindow(Context(false, 50));
        TStallMeter stalls;
        QElapsedTimer clock;
        clock.start();
        window->findChild<QToolButton*>(QStringLiteral("spbAutoCapture"))->click();
        while (window->Session().Frames().BGetCount() < 50 && clock.elapsed() < 20000) {
            QTest::qWait(1);
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.counters["stored"] = double(window->Session().Frames().BGetCount());
        state.counters["longest_stall_ms"] = stalls.LongestMs();
        CloseWindow(window);
    }
}

} // namespace

BENCHMARK(AutomaticCaptureLive)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(SequentialCapture50)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UsePreviewWidgets();
    // Boxes are answered as an operator would: OK, and Yes to discarding the frames of a
    // window that is closed without saving (without it the window stays open, with its cameras).
    TMessageRecorder answers;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
