/*
 * Builds the example examinations and stores them by driving the same steps an operator goes
 * through. The steps are capture, review, editing and results, and they run on simulated frames.
 * Each example lists frames with drift and blur, a region and a thickness line in pixels, a report
 * frame and report texts. ExampleFrames renders the frames, StoreExample replays the window's
 * pages and saves through the store, and AddExampleExams renders ahead on other threads. If any
 * example fails, the image folders of the examinations already stored are removed and one error
 * names the example that failed.
 */
#include "ExampleExams.h"

#include "Clock.h"
#include "DBError.h"
#include "ExamResults.h"
#include "ExamSession.h"
#include "FrameEditing.h"
#include "FrameReview.h"
#include "MessageService.h"
#include "SimulatedCamera.h"
#include "UBDEndomira.h"
#include "UDataModule1.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <future>

namespace endomira {

namespace {

// Regions of the size an operator draws, some 110 to 140 cells each, away from the frame's
// darker corners.
constexpr TRect kCentre{230, 150, 420, 320};
// Each region is given as four pixel coordinates, read as Left, Top, Right and Bottom. The value
// {} used for frames without a region leaves Right at 0.
constexpr TRect kUpper{180, 70, 380, 230};
constexpr TRect kLower{260, 250, 450, 400};
constexpr TRect kLeft{120, 160, 300, 340};

// The same observation text goes into every example.
const QString kObservation =
    QStringLiteral("Exame de exemplo, feito com a câmera simulada: as imagens não são de um "
                   "paciente.");

// Frames written as {..., {}, 0} have no region or thickness line, so StoreExample leaves them
// unanalysed.
std::vector<TExampleExam> MakeExamples() {
    // Densities within what the detection takes in one frame (at most 1300 cells in the whole
    // picture at this scale): normal for the age of the two younger patients, low for the oldest.
    return {
        {1005,
         QStringLiteral("52-39120"),
         kEyeOS,
         6,
         QDate(2023, 9, 20),
         5101u,
         1750.0,
         {{-6.0, 4.0, 0.5, kCentre, 158}, {3.0, -2.0, 1.9, {}, 0}, {9.0, 7.0, 0.6, kLower, 160}},
         2,
         QStringLiteral("Densidade endotelial abaixo da faixa esperada para a idade, morfologia "
                        "regular. Sugere-se novo exame em um ano."),
         kObservation},
        {1001,
         QStringLiteral("52-41873"),
         kEyeOD,
         6,
         QDate(2024, 5, 14),
         1101u,
         2050.0,
         {{0.0, 0.0, 0.4, kCentre, 151}, {5.0, -3.0, 0.5, kUpper, 150}, {-4.0, 6.0, 2.2, {}, 0}},
         0,
         QStringLiteral("Endotélio de aspecto regular, densidade dentro da faixa esperada "
                        "para a idade."),
         kObservation},
        {1001,
         QStringLiteral("52-41873"),
         kEyeOS,
         6,
         QDate(2024, 5, 14),
         1102u,
         2000.0,
         {{2.0, 1.0, 0.5, kCentre, 152}, {-7.0, -5.0, 0.6, kLeft, 153}},
         1,
         QStringLiteral("Endotélio de aspecto regular, densidade dentro da faixa esperada "
                        "para a idade."),
         kObservation},
        {1002,
         QStringLiteral("52-45006"),
         kEyeOD,
         2,
         QDate(2025, 2, 10),
         2101u,
         2100.0,
         {{1.0, -4.0, 0.4, kUpper, 147},
          {-3.0, 2.0, 0.5, kCentre, 148},
          {6.0, 5.0, 0.5, kLower, 147}},
         1,
         QStringLiteral("Avaliação pré-operatória de catarata: endotélio sem alterações."),
         kObservation},
        {1002,
         QStringLiteral("52-45006"),
         kEyeOS,
         10,
         QDate(2025, 2, 10),
         2102u,
         2080.0,
         {{-2.0, 3.0, 0.5, kCentre, 149}, {4.0, -6.0, 0.6, kUpper, 148}},
         0,
         QStringLiteral("Avaliação pré-operatória de catarata: endotélio sem alterações."),
         kObservation},
        {1001,
         QStringLiteral("52-39120"),
         kEyeOD,
         6,
         QDate(2025, 5, 20),
         1101u,
         1990.0,
         {{3.0, 2.0, 0.4, kCentre, 151}, {-5.0, -1.0, 0.5, kLower, 152}},
         0,
         QStringLiteral("Controle anual: perda de células dentro do esperado para o período."),
         kObservation},
    };
}

// The example doctor and patient of an example examination, as the example records stored them.
TExamDoctor ExampleDoctor(TDataModule1& dataModule, const QString& crm) {
    // Finds the doctor by CRM. If there is no matching row, a TDBError is thrown that names the
    // CRM.
    QSqlQuery query = dataModule.Execute(
        {QStringLiteral("select MED_ID, MED_NOME, MED_CRM from MEDICO where MED_CRM = :crm")},
        {{QStringLiteral("crm"), crm}});
    if (!TDataModule1::Next(query)) {
        throw TDBError(QStringLiteral("o médico de exemplo %1 não está cadastrado.").arg(crm));
    }
    // Names and CRMs are trimmed, which removes any padding they were stored with.
    return TExamDoctor{query.value(0).toInt(), query.value(1).toString().trimmed(),
                       query.value(2).toString().trimmed()};
}

int ExamplePatient(TDataModule1& dataModule, int prontuario) {
    // Gives only the patient's ID. ReadPatientHeader then reads the rest of the patient's data.
    QSqlQuery query = dataModule.Execute(
        {QStringLiteral("select PAC_ID from PACIENTE where PAC_PRONTUARIO = :prontuario")},
        {{QStringLiteral("prontuario"), prontuario}});
    if (!TDataModule1::Next(query)) {
        throw TDBError(
            QStringLiteral("o paciente de exemplo %1 não está cadastrado.").arg(prontuario));
    }
    return query.value(0).toInt();
}

// The text of the last error box the store showed, else a plain one.
QString StoreError(const TMessageRecorder& boxes) {
    // Walks the recorded boxes from the newest to the oldest and returns the first that is neither
    // Information nor Warning.
    for (auto box = boxes.Shown().rbegin(); box != boxes.Shown().rend(); ++box) {
        if (box->Kind != TMsgKind::Information && box->Kind != TMsgKind::Warning) {
            return box->Text;
        }
    }
    return QStringLiteral("o exame não foi gravado.");
}

int StoreExample(TDataModule1& dataModule, const TExampleExam& example,
                 const std::vector<QImage>& frames) {
    // Builds the same context a window gets, except that "today" is the example's own date.
    TExamContext context;
    context.Doctor = ExampleDoctor(dataModule, example.DoctorCRM);
    context.Patient = ReadPatientHeader(dataModule, ExamplePatient(dataModule, example.Prontuario));
    context.Today = example.Date;
    context.PixelToMM = ExamplePixelToMM();
    context.PixelToPaq = kExamplePixelToPaq;
    context.DataModule = &dataModule;

    // The capture page: the eye, the fixation, the frames.
    TExamSession session(context);
    // The eye has to be chosen before the fixation, because SetFixation takes its side from the
    // current eye.
    session.SelectEye(example.Eye);
    session.SetFixation(example.FixPos);
    for (const QImage& frame : frames) {
        // A failed BAddFrame is reported as running out of memory, and nothing is stored.
        if (!session.Frames().BAddFrame(frame, session.Fixation(), session.Eye(), kFrameLevel,
                                        TRect{}, TPachymetryLine{}, kNormalSensitivity)) {
            throw TDBError(QStringLiteral("sem memória para as imagens."));
        }
    }

    // The review page: a ROI drawn with the left button on each frame that has one.
    TFrameEditing editing(session);
    // The review and editing pages share the session, and review.Init comes before any frame is
    // visited.
    TFrameReview review(session, editing);
    review.Init();
    for (std::size_t i = 0; i < example.Frames.size(); ++i) {
        const TRect& roi = example.Frames[i].Roi;
        // A region whose Right is 0 marks a frame with nothing drawn, and that frame is skipped.
        if (roi.Right == 0) {
            continue;
        }
        // GoTo is given 1-based frame numbers, so index 0 is frame 1.
        review.GoToFrame(TNavCommand::GoTo, static_cast<int>(i) + 1);
        review.MouseDown(Qt::LeftButton, roi.Left, roi.Top);
        review.MouseMove(roi.Right, roi.Bottom);
        // Pressing, moving and releasing the left button draws the region. The result of the
        // release is what counts unless a thickness line follows.
        TFrameAnalysisResult analysis =
            review.MouseUp(Qt::LeftButton, roi.Right, roi.Bottom).Analysis;
        // The thickness line, with the right button across the middle of the picture.
        const int length = example.Frames[i].PachymetryPx;
        if (length > 0) {
            // Centres the line horizontally. For example, a 150-pixel line starts 75 pixels left
            // of the centre, and the division rounds down when the width is odd.
            const int x = (kFrameWidth - length) / 2;
            review.MouseDown(Qt::RightButton, x, kFrameHeight / 2);
            review.MouseMove(x + length, kFrameHeight / 2);
            analysis = review.MouseUp(Qt::RightButton, x + length, kFrameHeight / 2).Analysis;
        }
        // A region that is too small or too unclear to give an analysed frame stops the whole
        // example.
        if (analysis != TFrameAnalysisResult::Analysed) {
            throw TDBError(QStringLiteral("a imagem %1 não pôde ser analisada.").arg(i + 1));
        }
    }

    // The editing page: every analysed frame looked at (and so used), the report frame chosen.
    editing.BuildThumbnails();
    // Selecting each thumbnail in turn marks every analysed frame as looked at. The report frame
    // is then selected last so that it stays the selection.
    for (const int frame : editing.Thumbnails()) {
        editing.SelectThumbnail(frame);
    }
    editing.SelectThumbnail(example.ReportFrame);
    editing.SetPrintIt(true);
    editing.PrepareReportCrops();

    // The results page.
    TResultsModel results(session);
    // Stops if no frame ends up used in the results.
    if (results.GenerateResults().NoFramesUsed) {
        throw TDBError(QStringLiteral("nenhuma imagem foi usada."));
    }
    results.SetDiagnosis(example.Diagnosis);
    results.SetObservations(example.Observations);
    // The store's idea of today is set to the example's date while TScopedToday stays in scope.
    const TScopedToday today(example.Date);
    // The recorder is created before the store so that it captures the store's message boxes.
    TMessageRecorder boxes; // the store's boxes are read here, never shown
    TBDEndomira store(dataModule);
    const TSaveOutcome outcome = results.SaveExam(store);
    if (outcome.Result != TSaveResult::Saved) {
        // The outcome's own message is preferred. If it is empty, the text of the last error box
        // is used.
        throw TDBError(outcome.Message.isEmpty() ? StoreError(boxes) : outcome.Message);
    }
    // Saving fills in EXM_ID, which replaces the -1 given to new records.
    return session.Exam().EXM_ID;
}

} // namespace

double ExamplePixelToMM() {
    return TEndotheliumRenderer::kMosaicMmPerPixel;
}

std::span<const TExampleExam> ExampleExams() {
    // Built once, on the first call, and shared by every later call.
    static const std::vector<TExampleExam> examples = MakeExamples();
    return examples;
}

std::vector<QImage> ExampleFrames(const TExampleExam& exam) {
    // The mosaic depends only on the seed and the density, so two examples with the same seed and
    // density share cell layouts.
    const TEndotheliumRenderer mosaic(kFrameWidth, kFrameHeight, exam.MosaicSeed, exam.CellsPerMm2);
    std::vector<QImage> frames;
    // Each frame gets its own noise seed, starting one after the mosaic seed.
    std::uint32_t noise = exam.MosaicSeed;
    for (const TExampleFrame& frame : exam.Frames) {
        frames.push_back(mosaic.RenderFrame(frame.DriftX, frame.DriftY, frame.Blur,
                                            TSimulatedPicture{}, ++noise));
    }
    return frames;
}

std::vector<int> AddExampleExams(TDataModule1& dataModule) {
    std::vector<int> ids;
    // The image root is worked out before anything is stored, so the cleanup below can still use
    // it.
    const QString root = ExamImageRoot(dataModule.ProgramFolder());
    std::size_t n = 0;
    try {
        // Drawing a patient's mosaic takes most of the time: the next examinations' are drawn
        // while one is made.
        const std::span<const TExampleExam> examples = ExampleExams();
        // One empty future per example. A future becomes valid once its frames start rendering and
        // stops being valid after get().
        std::vector<std::future<std::vector<QImage>>> frames(examples.size());
        const auto draw = [&](std::size_t i) {
            // Starts a render only for an index that exists and has not been started yet. Calling
            // it for n + 1 and n + 2 keeps up to two examples rendering ahead.
            if (i < examples.size() && !frames[i].valid()) {
                frames[i] = std::async(std::launch::async,
                                       [&example = examples[i]] { return ExampleFrames(example); });
            }
        };
        for (; n < examples.size(); ++n) {
            draw(n);
            draw(n + 1);
            draw(n + 2);
            // get() waits for this example's frames and passes on any exception from the render.
            ids.push_back(StoreExample(dataModule, examples[n], frames[n].get()));
        }
    } catch (const std::exception& error) {
        // The rows go with the database; the image folders are this function's to remove.
        for (const int id : ids) {
            QDir(root + u'/' + ExamFolderName(id)).removeRecursively();
        }
        // A TDBError keeps its own message. Any other exception uses its what() text, and n + 1
        // gives the 1-based number of the failing example.
        const auto* known = dynamic_cast<const TDBError*>(&error);
        throw TDBError(
            QStringLiteral("O exame de exemplo %1 não pôde ser gravado: %2")
                .arg(n + 1)
                .arg(known != nullptr ? known->Message() : QString::fromLocal8Bit(error.what())));
    }
    return ids;
}

} // namespace endomira
