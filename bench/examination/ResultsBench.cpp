// The results step on ten analysed frames of a synthetic endothelium, on the local server.
//
//   GenerateResults: a click on "Gerar relatório" in the examination window (offscreen, no
//     camera): the examination statistics, the labels, the three charts and the crops, and the
//     page painted.
//   SaveExam: "Salvar" without the window: the labels converted, the statistics recomputed, the
//     row inserted, the three bitmaps written and put in place, the commit. Wall-clock: part of
//     the work happens in the server's process.
//   ReportPdf: the report of the saved examination built (texts, charts, crops) and written as
//     a PDF file.
//   OpenStoredExam: what "Visualizar Exame" does for a saved examination: the exam read
//     (LoadExam), the patient's header, the window built on its results page (stored figures,
//     charts, the crops read from their files) and shown, until the page is painted.
#include "AnalysedFrames.h"
#include "DatabaseFile.h"
#include "MessageService.h"
#include "UBDEndomira.h"
#include "UBIniSettings.h"
#include "UDExamination.h"
#include "UfrmExame.h"
#include "UfrmReport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace endomira;

namespace {

constexpr int kFrames = 10;
const TRect kRoi{170, 90, 470, 390};

void OpenToServer(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    ::chmod(path.constData(), 0777);
    if (const passwd* server = ::getpwnam("firebird")) {
        if (::chown(path.constData(), server->pw_uid, server->pw_gid) != 0) {
            std::perror("chown");
        }
    }
}

struct TDatabase {
    QTemporaryDir Folder;
    QString Path;
    std::unique_ptr<TDataModule1> Connection = std::make_unique<TDataModule1>();
    TDataModule1& DM = *Connection;
    int Patient = 0;
    int Doctor = 0;

    TDatabase() {
        OpenToServer(Folder.path());
        Path = Folder.path() + QStringLiteral("/Endomira.FDB");
        CreateDatabaseFile(Path, TSchemaVersion::Current, false);
        DM.ConnectDatabase(Path);
        DM.StartTransaction();
        DM.SetProgramFolder(Folder.path() + QStringLiteral("/program"));
        QDir().mkpath(DM.ProgramFolder() + QStringLiteral("/Database"));
        TMessageRecorder quiet;
        TBDEndomira db(DM);
        TPaciente patient;
        patient.Prontuario = QStringLiteral("1");
        patient.Nome = QStringLiteral("Paciente De Medida");
        patient.Sexo = QStringLiteral("F");
        patient.Nascimento = QStringLiteral("01/01/1960");
        TMedico doctor;
        doctor.Nome = QStringLiteral("Medico De Medida");
        doctor.Sexo = QStringLiteral("M");
        doctor.CRM = QStringLiteral("1");
        db.SavePatient(patient);
        db.SaveDoctor(doctor);
        DM.Commit();
        Patient = patient.Id;
        Doctor = doctor.Id;
    }
    ~TDatabase() {
        Connection.reset(); // commits and disconnects
        DropDatabaseFile(Path);
    }
};

TExamContext Context(TDatabase* database) {
    TExamContext context;
    context.Patient.Nome = QStringLiteral("Paciente De Medida");
    context.Patient.Nascimento = QStringLiteral("01/01/1960");
    context.Today = QDate::currentDate();
    // No camera: the page is measured alone.
    context.Capture.MainCamChannel = 99;
    context.Capture.AuxCamChannel = 99;
    if (database != nullptr) {
        context.Doctor.Id = database->Doctor;
        context.Patient.Id = database->Patient;
        context.DataModule = &database->DM;
    }
    return context;
}

void AnalyseTen(TExamSession& session) {
    for (int i = 0; i < kFrames; ++i) {
        test::AddAnalysedFrame(session.Frames(), static_cast<std::uint64_t>(i + 1), kRoi);
    }
    session.SetReportFrame(4);
}

void GenerateResults(benchmark::State& state) {
    TMessageRecorder quiet;
    auto* window = new TfrmExamination(Context(nullptr));
    window->resize(1280, 980);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        state.SkipWithError("the window did not show");
        return;
    }
    AnalyseTen(window->Session());
    window->GenerateResults();
    window->Session().Steps().ActivePage = 3;
    window->Render();
    for (auto _ : state) {
        window->GenerateResults();
        window->repaint();
    }
    state.counters["frames"] = kFrames;
    window->close();
    delete window;
}

void SaveExam(benchmark::State& state) {
    TMessageRecorder quiet;
    TDatabase database;
    TExamSession session(Context(&database));
    AnalyseTen(session);
    TResultsModel results(session);
    results.GenerateResults();
    TBDEndomira store(database.DM);
    for (auto _ : state) {
        session.Exam().EXM_ID = -1;
        if (results.SaveExam(store).Result != TSaveResult::Saved) {
            state.SkipWithError("the save failed");
            break;
        }
        quiet.Clear();
    }
}

void ReportPdf(benchmark::State& state) {
    TMessageRecorder quiet;
    TDatabase database;
    TExamSession session(Context(&database));
    AnalyseTen(session);
    TResultsModel results(session);
    results.GenerateResults();
    TBDEndomira store(database.DM);
    results.SaveExam(store);
    const std::optional<TPrintJob> job = results.PrintJob();
    const QString pdf = database.Folder.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        TfrmReport report;
        report.FillReport(job->Texts, job->Summary, QDateTime::currentDateTime());
        TBSeriesPlot plot = report.SeriesPlot();
        plot.BClearSeries();
        plot.BPlotSides();
        plot.BPlotAreaClasses();
        plot.BPlotDensityByAge(job->Age.value_or(0));
        report.PlaceCrops(job->CropOriginal, job->CropProcessed);
        if (!report.WritePdf(pdf).isEmpty()) {
            state.SkipWithError("the PDF was not written");
            break;
        }
    }
    state.counters["pdf_kB"] = QFileInfo(pdf).size() / 1024.0;
}

void OpenStoredExam(benchmark::State& state) {
    TMessageRecorder quiet;
    TDatabase database;
    int examId = -1;
    {
        TExamSession session(Context(&database));
        AnalyseTen(session);
        TResultsModel results(session);
        results.GenerateResults();
        TBDEndomira store(database.DM);
        if (results.SaveExam(store).Result != TSaveResult::Saved) {
            state.SkipWithError("the save failed");
            return;
        }
        examId = session.Exam().EXM_ID;
    }
    const TBIniSettings settings(QStringLiteral(ENDOMIRA_SOURCE_DIR "/config"));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        TExame exam;
        TDExamination(database.DM).LoadExam(examId, exam);
        auto* window = new TfrmExamination(StoredExamContext(database.DM, settings, exam));
        window->resize(1280, 980);
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) {
            state.SkipWithError("the window did not show");
            break;
        }
        window->repaint();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (window->Session().Steps().ActivePage != 3) {
            state.SkipWithError("the window did not open on its results page");
        }
        window->close();
        delete window;
    }
}

} // namespace

BENCHMARK(GenerateResults)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveExam)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReportPdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenStoredExam)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
