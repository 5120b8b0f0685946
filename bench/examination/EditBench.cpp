// The review and editing pages on the real window (offscreen), with a frame of the simulated
// main camera (about 1050 centres): from an operator's action until the picture it changes is
// painted. Each benchmark reports the median and the slowest of its 50 runs.
#include "ExamTexts.h"
#include "ImageView.h"
#include "SimulatedCamera.h"
#include "UfrmExame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace endomira;

namespace {

// Each benchmark below is registered with exactly this many iterations, so Report always sorts 50
// timings and its median is the 26th of them, index 25.
constexpr int kRuns = 50;

// A window holding two sharp frames of the simulated camera, its cameras off.
TfrmExamination* WindowWithFrames() {
    TExamContext context;
    context.Patient.Nome = QStringLiteral("Paciente De Medida");
    context.Patient.Nascimento = QStringLiteral("01/01/1960");
    context.Capture.MainCamChannel = -1; // no camera: nothing else runs meanwhile
    context.Capture.AuxCamChannel = -1;
    auto* window = new TfrmExamination(context);
    window->resize(1280, 980);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        qFatal("the examination window did not show");
    }
    // One 640 by 480 mosaic is rendered at 0 and 7 seconds, giving the two stored frames; every
    // other argument of BAddFrame is empty or fixed.
    const auto mosaic = SimulatedMosaic(640, 480);
    for (const double seconds : {0.0, 7.0}) {
        window->Session().Frames().BAddFrame(mosaic->Render(seconds, TSimulatedPicture{}), {}, 0,
                                             kFrameLevel, {}, {}, kNormalSensitivity);
    }
    window->findChild<QToolButton*>(QStringLiteral("spbCapture"))->click(); // steps on
    window->findChild<QPushButton*>(QStringLiteral("btnAvanc1"))->click();
    return window;
}

// Sorts the timings in place, so call it only after the timing loop. It needs at least one entry,
// and each iteration pushes exactly one.
void Report(benchmark::State& state, std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["slowest_ms"] = ms.back();
}

// findChild returns null when no descendant carries the name, and every caller dereferences the
// result, so these names must match the window's widgets.
template <typename T> T* Child(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}

// Drags from (100, 60) to (540, 420) in the view's coordinates. repaint paints at once, unlike
// update, so the drawn picture is finished when this returns.
void DrawRoi(QWidget* window) {
    auto* view = Child<TImageView>(window, "imgActual");
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 60));
    QTest::mouseMove(view, QPoint(300, 250));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(540, 420));
    view->repaint();
}

void RoiReleaseToAnalysedFrame(benchmark::State& state) {
    TfrmExamination* window = WindowWithFrames();
    auto* view = Child<TImageView>(window, "imgActual");
    std::vector<double> ms;
    for (auto _ : state) {
        // The press and the move stay outside the clock; only the release and the synchronous
        // repaint it causes are timed, with the same rectangle drawn each run.
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 60));
        QTest::mouseMove(view, QPoint(300, 250));
        QElapsedTimer clock;
        clock.start();
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(540, 420));
        view->repaint();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    // Read once after the loop, from the first stored frame.
    state.counters["centres"] = window->Session().Frames().BGetVoronoi(0)->Count();
    Report(state, ms);
    window->close();
}

void SensitivityButton(benchmark::State& state) {
    TfrmExamination* window = WindowWithFrames();
    // A rectangle must exist before the sensitivity buttons change anything worth painting.
    DrawRoi(window);
    auto* view = Child<TImageView>(window, "imgActual");
    QToolButton* buttons[] = {Child<QToolButton>(window, "spbHighSensibility"),
                              Child<QToolButton>(window, "spbNormalSensibility")};
    std::vector<double> ms;
    int k = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // With k at 0, 1, 2 this clicks high, normal and high again, so each click switches the
        // sensitivity instead of repeating it.
        buttons[k++ % 2]->click();
        view->repaint();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    Report(state, ms);
    window->close();
}

// On the editing page with the frame in the zoomed view.
TfrmExamination* EditingWindow() {
    TfrmExamination* window = WindowWithFrames();
    DrawRoi(window);
    // DrawRoi comes first so that the editing page opens with an analysed frame to zoom.
    Child<QPushButton>(window, "btnAvanc2")->click();
    return window;
}

void EditClickToZoomedCrop(benchmark::State& state) {
    TfrmExamination* window = EditingWindow();
    auto* zoomed = Child<TImageView>(window, "imgFrameToPlot");
    // One third of the width and half of the height of the zoomed view, fixed before the loop.
    const QPoint at(zoomed->width() / 3, zoomed->height() / 2);
    std::vector<double> ms;
    int k = 0;
    for (auto _ : state) {
        // Added and deleted in turn, so that the frame keeps its cells.
        const Qt::MouseButton button = k++ % 2 == 0 ? Qt::LeftButton : Qt::RightButton;
        QElapsedTimer clock;
        clock.start();
        // k is already incremented here, so the x offsets cycle 1 to 6 and then 0. A Control-left
        // add and the Control-right delete that follows it land one pixel apart.
        QTest::mouseClick(zoomed, button, Qt::ControlModifier, at + QPoint(k % 7, 0));
        zoomed->repaint();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    Report(state, ms);
    window->close();
}

void ThumbnailClick(benchmark::State& state) {
    TfrmExamination* window = EditingWindow();
    auto* thumbnail = Child<TImageView>(window, "img0");
    auto* zoomed = Child<TImageView>(window, "imgFrameToPlot");
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The same thumbnail is clicked every run, so each timing covers reloading the zoomed crop
        // for an unchanged selection.
        QTest::mouseClick(thumbnail, Qt::LeftButton);
        zoomed->repaint();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    Report(state, ms);
    window->close();
}

} // namespace

BENCHMARK(RoiReleaseToAnalysedFrame)->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(SensitivityButton)->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(EditClickToZoomedCrop)->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(ThumbnailClick)->Iterations(kRuns)->Unit(benchmark::kMillisecond);
