// The examination manager and the exam review manager on a clinic of 20 000 patients and
// 100 000 exams (the record layer's generated database), each window shown at 1280 x 1000
// offscreen. Each iteration sends one key to the real window and then paints it, so a figure
// covers the searches the key runs, the grids' resets and the repaint. Times are wall-clock (the
// searches run in the server's process); "max_ms" is the slowest single key of a run.
//
//   Exam*:   the examination manager.
//   Review*: the exam review manager, filter shown, "Todos..." chosen.
//   *Keystroke_*: one key in a filter edit until both grids are painted again: the first letter
//           of a name, the last letter of "silva", of "maria silva" (a list shorter than one
//           fetch block, whose count is not searched apart), the name emptied, and (review
//           manager) the last digit of a record number.
//   *Arrow: Down or Up in the patient grid until the exam list (and the review manager's
//           summary) is painted again.
//   LoadExam: reading one stored exam into an exam record, the part of opening a stored
//           examination that lies below the examination window.

#include "ClinicDatabase.h"
#include "DBError.h"
#include "ExamLauncher.h"
#include "MessageService.h"
#include "RecordsGrid.h"
#include "UBViewExmManager.h"
#include "UDExamination.h"
#include "UDataModule1.h"
#include "UfrmExaminationManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>

using namespace endomira;

namespace {

// The managers open nothing here.
class TNoLauncher final : public TExamLauncher {
public:
    bool ExaminationOpen() const override { return false; }
    void OpenNewExam(const TNewExamRequest&) override {}
    void OpenStoredExam(int) override {}
};

struct TContext {
    TMessageRecorder Messages;
    TDataModule1 DM;
    TNoLauncher Launcher;
    QWidget* Exam = nullptr;
    QWidget* Review = nullptr;
};

std::unique_ptr<TContext> gContext;

void Key(QWidget* target, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// One key and the paint of the window that shows its result, in milliseconds.
double TimedKey(QWidget* window, QWidget* target, int key, const QString& text) {
    QElapsedTimer clock;
    clock.start();
    Key(target, key, text);
    window->repaint();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void SetField(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->setText(text);
    field->end(false);
}

template <typename T> T* Child(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}

// `from` is what the field holds before the key; `key`, `text` the keystroke; the field goes
// back to `from` outside the timing.
void Keystrokes(benchmark::State& state, QWidget* window, const char* field, const QString& from,
                int key, const QString& text) {
    auto* edit = Child<QLineEdit>(window, field);
    SetField(edit, from);
    double slowest = 0;
    for (auto _ : state) {
        const double ms = TimedKey(window, edit, key, text);
        state.SetIterationTime(ms / 1000.0);
        slowest = std::max(slowest, ms);
        SetField(edit, from);
    }
    state.counters["max_ms"] = slowest;
}

// Down and Up in turn in the patient grid, from its tenth row.
void Arrows(benchmark::State& state, QWidget* window, const char* grid) {
    auto* patients = Child<TRecordsGrid>(window, grid);
    patients->setFocus();
    patients->SetCurrentRow(10);
    QApplication::processEvents();
    double slowest = 0;
    bool down = true;
    for (auto _ : state) {
        const double ms = TimedKey(window, patients, down ? Qt::Key_Down : Qt::Key_Up, QString());
        state.SetIterationTime(ms / 1000.0);
        slowest = std::max(slowest, ms);
        down = !down;
    }
    state.counters["max_ms"] = slowest;
}

void BM_Exam_Keystroke_FirstLetter(benchmark::State& state) {
    Keystrokes(state, gContext->Exam, "Edt_ExmPatFilter", QString(), Qt::Key_M,
               QStringLiteral("m"));
}

void BM_Exam_Keystroke_Word(benchmark::State& state) {
    Keystrokes(state, gContext->Exam, "Edt_ExmPatFilter", QStringLiteral("silv"), Qt::Key_A,
               QStringLiteral("a"));
}

// A first name and a surname: a list shorter than one fetch block.
void BM_Exam_Keystroke_TwoWords(benchmark::State& state) {
    Keystrokes(state, gContext->Exam, "Edt_ExmPatFilter", QStringLiteral("maria silv"), Qt::Key_A,
               QStringLiteral("a"));
}

void BM_Exam_Keystroke_ClearName(benchmark::State& state) {
    Keystrokes(state, gContext->Exam, "Edt_ExmPatFilter", QStringLiteral("m"), Qt::Key_Backspace,
               QString());
}

void BM_Exam_Arrow(benchmark::State& state) {
    Arrows(state, gContext->Exam, "dbgPatients");
}

void BM_Review_Keystroke_FirstLetter(benchmark::State& state) {
    Keystrokes(state, gContext->Review, "Edt_MVExm_Patient", QString(), Qt::Key_M,
               QStringLiteral("m"));
}

void BM_Review_Keystroke_Word(benchmark::State& state) {
    Keystrokes(state, gContext->Review, "Edt_MVExm_Patient", QStringLiteral("silv"), Qt::Key_A,
               QStringLiteral("a"));
}

void BM_Review_Keystroke_TwoWords(benchmark::State& state) {
    Keystrokes(state, gContext->Review, "Edt_MVExm_Patient", QStringLiteral("maria silv"),
               Qt::Key_A, QStringLiteral("a"));
}

void BM_Review_Keystroke_ClearName(benchmark::State& state) {
    Keystrokes(state, gContext->Review, "Edt_MVExm_Patient", QStringLiteral("m"), Qt::Key_Backspace,
               QString());
}

void BM_Review_Keystroke_RecordNumber(benchmark::State& state) {
    Keystrokes(state, gContext->Review, "Edt_MVExm_Handbook", QStringLiteral("10001"), Qt::Key_2,
               QStringLiteral("2"));
}

void BM_Review_Arrow(benchmark::State& state) {
    SetField(Child<QLineEdit>(gContext->Review, "Edt_MVExm_Patient"), QString());
    Arrows(state, gContext->Review, "Dbg_MVExm_PatientList");
}

void BM_LoadExam(benchmark::State& state) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> exams(1, bench::TClinicSize{}.Exams);
    TDExamination loader(gContext->DM);
    for (auto _ : state) {
        TExame exam;
        loader.LoadExam(exams(random), exam);
        benchmark::DoNotOptimize(exam.EXM_DENSIDADE);
    }
}

void Timed(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)->Repetitions(5);
}

} // namespace

BENCHMARK(BM_Exam_Keystroke_FirstLetter)->Apply(Timed);
BENCHMARK(BM_Exam_Keystroke_Word)->Apply(Timed);
BENCHMARK(BM_Exam_Keystroke_TwoWords)->Apply(Timed);
BENCHMARK(BM_Exam_Keystroke_ClearName)->Apply(Timed);
BENCHMARK(BM_Exam_Arrow)->Apply(Timed);
BENCHMARK(BM_Review_Keystroke_FirstLetter)->Apply(Timed);
BENCHMARK(BM_Review_Keystroke_Word)->Apply(Timed);
BENCHMARK(BM_Review_Keystroke_TwoWords)->Apply(Timed);
BENCHMARK(BM_Review_Keystroke_ClearName)->Apply(Timed);
BENCHMARK(BM_Review_Keystroke_RecordNumber)->Apply(Timed);
BENCHMARK(BM_Review_Arrow)->Apply(Timed);
BENCHMARK(BM_LoadExam)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QString folder = qEnvironmentVariable("ENDOMIRA_BENCH_DIR");
    if (folder.isEmpty()) {
        folder = QStringLiteral(ENDOMIRA_BENCH_DIR);
    }
    QDir().mkpath(folder);
    bench::OpenFolderToServer(folder);
    const QString path = QDir(folder).absoluteFilePath(QStringLiteral("Endomira.FDB"));
    try {
        bench::EnsureClinicDatabase(path);
        gContext = std::make_unique<TContext>();
        gContext->DM.OpenDatabase(path);
    } catch (const TDBError& error) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error.Message()));
        return 1;
    }
    // Both windows as the operator has them, maximised on a 1280 x 1024 screen; they share the
    // data module's lists, so each is searched again before its own keys are timed.
    auto* exam = new TfrmExaminationManager(gContext->DM, gContext->Launcher);
    exam->resize(1280, 1000);
    exam->show();
    auto* review = new TfrmViewExmManager(gContext->DM, gContext->Launcher);
    review->resize(1280, 1000);
    review->show();
    QLabel* filter = review->findChild<QLabel*>(QStringLiteral("lbl_Exm_Filtro"));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(filter, &release);
    QApplication::processEvents();
    gContext->Exam = exam;
    gContext->Review = review;
    if (!gContext->Messages.Shown().empty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(gContext->Messages.Shown().front().Text));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete review;
    delete exam;
    gContext.reset();
    return 0;
}
