// The results page's rules without its window: "Gerar relatório", a stored examination, the
// preparation of a save, printing and "Outro olho", on frames analysed for real.
#include "ExamResults.h"
#include "AnalysedFrames.h"
#include "CaptureModel.h"
#include "Clock.h"
#include "ExamTexts.h"
#include "HistogramText.h"
#include "RealText.h"
#include "Rounding.h"

#include <gtest/gtest.h>

namespace endomira {
namespace {

// The region of interest every analysed frame in these tests uses.
const TRect kRoi{170, 90, 470, 390};

// Fixes the doctor, patient, clinic and today's date so ages and printed texts are the same on
// every run; PixelToPaq 3.6 is the factor the pachymetry label uses.
TExamContext NewExamContext(const QString& birth) {
    TExamContext context;
    context.Doctor = {3, QStringLiteral("Dra. Marta Quintão"), QStringLiteral("4411")};
    context.Patient.Id = 12;
    context.Patient.Prontuario = 501;
    context.Patient.Nome = QStringLiteral("José Da Conceição");
    context.Patient.Nascimento = birth;
    context.Today = QDate(2026, 12, 12);
    context.PixelToPaq = 3.6;
    context.ClinicName = QStringLiteral("Clínica Olhos Claros");
    context.ClinicAddress = QStringLiteral("Rua das Flores, 10");
    context.ClinicPhone = QStringLiteral("(11) 5555-0101");
    return context;
}

class ResultsModel : public ::testing::Test {
protected:
    // Each call builds a new session and model, so the birth-date loop starts clean every time.
    void Open(const QString& birth = QStringLiteral("01/02/1960")) {
        Session_ = std::make_unique<TExamSession>(NewExamContext(birth));
        Model_ = std::make_unique<TResultsModel>(*Session_);
    }
    std::uint16_t Analyse(std::uint64_t seed) {
        // Appends one frame analysed inside kRoi, the seed passed on to choose its content, and
        // returns what AddAnalysedFrame gives back.
        return test::AddAnalysedFrame(Session_->Frames(), seed, kRoi);
    }

    // Declared first, so the pinned date is in place before the session is built and is released
    // last.
    TScopedToday Today_{QDate(2026, 12, 12)};
    std::unique_ptr<TExamSession> Session_;
    std::unique_ptr<TResultsModel> Model_;
};

TEST_F(ResultsModel, NoFrameUsedShowsNoResultsButOpensTheResultsStep) {
    Open();
    Analyse(3);
    // Excluding the only frame leaves nothing to average: the labels show #, no chart is drawn,
    // yet the results tab opens and its advance button is enabled.
    Session_->Frames().BSetUseInCalculation(0, false);
    const TGenerateOutcome outcome = Model_->GenerateResults();
    EXPECT_TRUE(outcome.NoFramesUsed);
    EXPECT_EQ(Model_->Labels().CellCount, QStringLiteral("#"));
    EXPECT_FALSE(Model_->ChartsDrawn());
    EXPECT_TRUE(Session_->Steps().TabVisible[3]);
    EXPECT_TRUE(Session_->Steps().AdvanceEnabled[2]);
}

TEST_F(ResultsModel, ResultsOfTheFramesUsedWithTheCropsOfTheReportFrame) {
    Open();
    Analyse(3);
    Analyse(4);
    Analyse(5);
    // Frame 2 is left out of the calculation and frame 1 becomes the report frame, so both counts
    // and crops come from frames 0 and 1.
    Session_->Frames().BSetUseInCalculation(2, false);
    Session_->SetReportFrame(1);
    const TGenerateOutcome outcome = Model_->GenerateResults();
    EXPECT_FALSE(outcome.NoFramesUsed);
    EXPECT_FALSE(outcome.BirthDateInvalid);

    const TBFrameBuffer& frames = Session_->Frames();
    const int cells = frames.BGetCellCount(0) + frames.BGetCellCount(1);
    EXPECT_GT(cells, 200);
    EXPECT_EQ(Model_->Labels().FramesUsed, QStringLiteral("2"));
    // The mean is rounded half to even: 251 cells give 125.5 and show 126, while 249 give 124.5
    // and show 124.
    EXPECT_EQ(Model_->Labels().CellCount, QString::number(RoundRatioHalfEven(cells, 2)))
        << "mean of frames 0 and 1";
    EXPECT_EQ(Model_->Labels().Pachymetry, QStringLiteral("540")); // 150 px x 3.6 µm
    EXPECT_EQ(Model_->ChartSummary().FramesUsed, 2);
    // The age comes from the fixture's birth date and the pinned today.
    EXPECT_EQ(Model_->ChartAge(), std::optional<std::uint8_t>(66));
    EXPECT_EQ(Model_->CropOriginal(), frames.BGetCropOriginal(1));
    EXPECT_EQ(Model_->CropProcessed(), frames.BGetCropProcessed(1));
    EXPECT_NE(Model_->CropOriginal(), Model_->CropProcessed()) << "the overlay is on one only";

    // No report frame (the buffer was replaced since): the frame the store would choose.
    Session_->SetReportFrame(-1);
    Model_->GenerateResults();
    EXPECT_EQ(Model_->CropOriginal(), frames.BGetCropOriginal(1));
}

TEST_F(ResultsModel, WithoutAValidBirthDateTheOtherChartsAreDrawn) {
    // Each of these three birth texts is refused, yet the morphology charts and density label are
    // still produced and only the age chart is left without an age.
    for (const QString& birth : {QStringLiteral("31/02/1960"), QStringLiteral("  /  /    "),
                                 QStringLiteral("01/01/2026")}) {
        Open(birth);
        Analyse(3);
        const TGenerateOutcome outcome = Model_->GenerateResults();
        EXPECT_TRUE(outcome.BirthDateInvalid) << qPrintable(birth);
        EXPECT_TRUE(Model_->ChartsDrawn());
        EXPECT_EQ(Model_->ChartAge(), std::nullopt);
        EXPECT_GT(Model_->ChartSummary().SidesCount[2], 0);
        EXPECT_NE(Model_->Labels().Density, QStringLiteral("#"));
    }
}

TEST_F(ResultsModel, SavingRewritesACommaUnderAPointSeparatorAndStoresTheSummary) {
    Open();
    Analyse(3);
    Model_->GenerateResults();
    // The current separator is kept so it can be restored once the point-separator checks are
    // done.
    const QChar separator = DecimalSeparator();
    SetDecimalSeparator(u'.');
    // A comma-decimal label must be rewritten to 0.1762 before it can be converted under a point
    // separator.
    Model_->Labels().AnalysedArea = QStringLiteral("0,1762");
    Model_->Labels().AreaCV = QStringLiteral("31");
    Model_->SetDiagnosis(QStringLiteral("Endotélio normal"));
    Session_->SelectEye(kEyeOS);
    Session_->SetFixation(10);
    // nullopt means the exam record was filled and nothing stopped the save.
    EXPECT_EQ(Model_->PrepareExamForSave(), std::nullopt);
    EXPECT_EQ(Model_->Labels().AnalysedArea, QStringLiteral("0.1762"));

    const TExame& exam = Session_->Exam();
    const TExamSummary& summary = Session_->Frames().BGetSummary();
    EXPECT_EQ(exam.EXM_OLHO, 1);
    EXPECT_EQ(exam.EXM_FIX_SIDE, QStringLiteral("N"));
    EXPECT_EQ(exam.EXM_FIX_POS, 10);
    // From the Summary, with the three decimals their columns keep.
    EXPECT_EQ(exam.EXM_AREAANALISADA, AsExamColumnReal(summary.AnalysedArea));
    EXPECT_NEAR(exam.EXM_AREAANALISADA, summary.AnalysedArea, 0.0005);
    EXPECT_EQ(exam.EXM_COEFVAR, AsExamColumnReal(summary.AreaCV)) << "a fraction";
    EXPECT_EQ(exam.EXM_HEXAGONAIS, summary.SidesCount[2]) << "a count, not a percentage";
    EXPECT_EQ(exam.EXM_PAQUIMETRIA, 540);
    EXPECT_EQ(exam.EXM_MORPHOINFO, WriteHistogramString(summary.SidesCount));
    EXPECT_EQ(exam.EXM_DIAGNOSTICO, QStringLiteral("Endotélio normal"));

    // A label that still does not convert stops the save.
    Model_->Labels().MaxArea = QStringLiteral("12a");
    // The save is refused with ConversionFailed, and the message quotes the text that failed.
    const auto refused = Model_->PrepareExamForSave();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Result, TSaveResult::ConversionFailed);
    EXPECT_TRUE(refused->Message.contains(QStringLiteral("12a")));
    SetDecimalSeparator(separator);

    // No frame used: nothing is saved, whatever the labels still show.
    Model_->Labels().MaxArea = QStringLiteral("1.5");
    Session_->Frames().BSetUseInCalculation(0, false);
    // The no-frames check is made whatever the labels hold, since MaxArea is valid again here.
    EXPECT_EQ(Model_->PrepareExamForSave()->Result, TSaveResult::NoFramesUsed);
}

TEST_F(ResultsModel, AStoredExaminationShowsItsStoredValues) {
    TExamContext context = NewExamContext(QStringLiteral("15/06/1980"));
    TExame exam;
    exam.EXM_ID = 9;
    exam.EXM_DATA = QStringLiteral("14/06/2020");
    exam.EXM_HORA = QStringLiteral("10:11:12");
    exam.EXM_OLHO = 1;
    exam.EXM_TOTALCELULAS = 150;
    exam.EXM_HEXAGONAIS = 45;
    exam.EXM_COEFVAR = 0.264;
    exam.EXM_AREAANALISADA = 0.2894;
    exam.EXM_DENSIDADE = 2604;
    exam.EXM_PAQUIMETRIA = 54;
    exam.EXM_TOTALIMG = 3;
    exam.EXM_MORPHOINFO = QStringLiteral("12;30;45;9;4");
    exam.EXM_MEGATINFO = QStringLiteral("1;2;3;4;5;6;7");
    exam.EXM_DIAGNOSTICO = QStringLiteral("Guttata");
    context.StoredExam = exam;
    TExamSession session(context);
    TResultsModel model(session);
    model.ShowStoredExam();
    // The hexagonal label is a percentage of the stored cells: 45 of 150 is 30; the CV 0.264 shows
    // as 26.
    EXPECT_EQ(model.Labels().Hexagonal, QStringLiteral("30"));
    EXPECT_EQ(model.Labels().AreaCV, QStringLiteral("26"));
    // The stored pachymetry 54 is padded to three digits.
    EXPECT_EQ(model.Labels().Pachymetry, QStringLiteral("054")) << "as the results showed it";
    EXPECT_EQ(model.Labels().AnalysedArea, FormatReal(0.2894, u"0.0000"));
    // The semicolon lists are read back into 5 side counts and 7 area classes.
    EXPECT_EQ(model.ChartSummary().SidesCount, (TSidesCounts{12, 30, 45, 9, 4}));
    EXPECT_EQ(model.ChartSummary().AreaClassCount, (TAreaClassCounts{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(model.ChartSummary().Density, 2604);
    // The age is taken on the exam's stored date, not on the pinned today.
    EXPECT_EQ(model.ChartAge(), std::optional<std::uint8_t>(39)) << "age on the exam's date";
    EXPECT_EQ(model.DensityTitle(), QStringLiteral("Densidade endotelial x Idade (39 anos)"));
    EXPECT_EQ(model.Diagnosis(), QStringLiteral("Guttata"));
    // A stored exam is read-only: no save button, locked memos, printing allowed.
    EXPECT_FALSE(model.SaveVisible());
    EXPECT_TRUE(model.MemosReadOnly());
    EXPECT_TRUE(model.PrintEnabled());
    EXPECT_EQ(model.SavedDateText(), QStringLiteral("14/06/2020 - 10:11:12"));

    // Printed again: the stored values, the age on the exam's date, "OS", the centre fixation.
    const std::optional<TPrintJob> job = model.PrintJob();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->Texts.Eye, QStringLiteral("OS"));
    // No fixation position is set on the stored exam, which prints as the centre, 0h.
    EXPECT_EQ(job->Texts.Fixation, QStringLiteral("0h"));
    EXPECT_EQ(job->Texts.PatientLine,
              QStringLiteral("Prontuário : 0 - Dt. Nasc. : 15/06/1980 - 39 anos"));
    EXPECT_EQ(job->Texts.ClinicPhone, QStringLiteral("Tel.: (11) 5555-0101"));
    EXPECT_EQ(job->Texts.Hexagonal, QStringLiteral("30"));
    EXPECT_EQ(job->Age, std::optional<std::uint8_t>(39));
    EXPECT_EQ(job->Summary.SidesCount, (TSidesCounts{12, 30, 45, 9, 4}));
}

TEST_F(ResultsModel, PrintingNeedsASavedExamination) {
    Open();
    Analyse(3);
    Model_->GenerateResults();
    // Results that were never saved give no print job.
    EXPECT_EQ(Model_->PrintJob(), std::nullopt);
    Session_->Exam().EXM_DATA = QStringLiteral("12/12/2026");
    // A save date alone is not enough; the record also needs its id.
    EXPECT_EQ(Model_->PrintJob(), std::nullopt) << "an exam record without its id is not saved";
}

TEST_F(ResultsModel, OtherEyeAfterODSelectsOSWithNoFrames) {
    Open();
    TCaptureModel capture(*Session_);
    Analyse(3);
    Model_->GenerateResults();
    Session_->SetReportFrame(0);
    Session_->Exam().EXM_ID = 4;

    // The frames of this eye are still held (a save that failed): the operator is asked.
    EXPECT_EQ(Model_->OtherEyeQuestion(capture), texts::kNewODExamQuestion);
    // Answering No returns false and leaves the eye, frame and exam id as they were.
    EXPECT_FALSE(Model_->OtherEye(capture, false));
    EXPECT_EQ(Session_->Eye(), kEyeOD);
    EXPECT_EQ(Session_->Frames().BGetCount(), 1);
    EXPECT_EQ(Session_->Exam().EXM_ID, 4);

    // Yes switches to OS and clears the frames, report frame and exam id, taking the steps back to
    // the first page with only its tab visible.
    EXPECT_TRUE(Model_->OtherEye(capture, true));
    EXPECT_EQ(Session_->Eye(), kEyeOS);
    EXPECT_EQ(Session_->Frames().BGetCount(), 0);
    EXPECT_EQ(Session_->ReportFrame(), -1);
    EXPECT_EQ(Session_->Exam().EXM_ID, -1);
    EXPECT_EQ(Session_->Steps().ActivePage, 0);
    EXPECT_EQ(Session_->Steps().TabVisible, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_TRUE(Model_->SaveEnabled());
    EXPECT_FALSE(Model_->PrintEnabled());
    EXPECT_FALSE(Model_->OtherEyeEnabled());
    // The previous labels stay on screen until results are generated again.
    EXPECT_NE(Model_->Labels().CellCount, QStringLiteral("#")) << "until the next results";
    EXPECT_FALSE(Model_->OtherEyeQuestion(capture)) << "nothing held: no question";
}

TEST(MemoLimit, The246thCharacterIsRefusedTypedOrPasted) {
    const QString full(kMemoLimit, u'a');
    // A line break counts as a character: five characters leave 240 of kMemoLimit 245.
    EXPECT_EQ(MemoCharactersLeft(full), 0);
    EXPECT_EQ(MemoCharactersLeft(QStringLiteral("ab\ncd")), 240) << "a line break counts";

    // Typing one character past the full limit cuts exactly that character.
    TMemoFit typed = FitMemo(full + u'b', kMemoLimit, 1);
    EXPECT_EQ(typed.Text, full);
    EXPECT_EQ(typed.Cut, 1);

    // Ten characters pasted in the middle of 240: the first five stay.
    const QString text = QString(120, u'x') + QStringLiteral("0123456789") + QString(120, u'y');
    // 250 characters after a 10-character paste at 120 are 5 over 245, so only its first five stay
    // and the cursor lands after them at 125.
    TMemoFit pasted = FitMemo(text, 120, 10);
    EXPECT_EQ(pasted.Text, QString(120, u'x') + QStringLiteral("01234") + QString(120, u'y'));
    EXPECT_EQ(pasted.Cursor, 125);

    // An editor that reports its paragraph's end as added too.
    TMemoFit reported = FitMemo(QString(300, u'z'), 0, 301);
    EXPECT_EQ(reported.Text, QString(kMemoLimit, u'z'));

    // Text within the limit comes back unchanged, with nothing cut.
    TMemoFit within = FitMemo(QStringLiteral("abc"), 2, 1);
    EXPECT_EQ(within.Cut, 0);
    EXPECT_EQ(within.Text, QStringLiteral("abc"));
}

} // namespace
} // namespace endomira
