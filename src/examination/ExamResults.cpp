/*
 * Model for the results page, with helpers that limit the memos, turn a frame buffer Summary into
 * exam record columns and back, and pick the report frame. TResultsModel reads and drives the
 * shared TExamSession. GenerateResults computes the Summary from the session's frames and fills
 * the labels, charts and crops. SaveExam runs PrepareExamForSave and then the store, and only on
 * success refreshes the page and applies ExamSaved. PrintJob needs a record with an id and a date.
 * The button flags are switched together by ShowStoredExam, SaveExam and OtherEye.
 */
#include "ExamResults.h"

#include "BmpFile.h"

#include "AgeInYears.h"
#include "CaptureModel.h"
#include "ConversionError.h"
#include "DateText.h"
#include "DensityReference.h"
#include "ExamTexts.h"
#include "HistogramText.h"
#include "RealText.h"
#include "UBDEndomira.h"

#include <algorithm>

namespace endomira {

int MemoCharactersLeft(const QString& text) {
    // Goes negative once the text passes the limit: a text of 250 characters gives -5.
    return kMemoLimit - static_cast<int>(text.size());
}

// Example: a 250-character text with 10 characters inserted at 240 has an excess of 5, so Cut is 5
// and Cursor is 245, and characters 245 to 249 are removed. A single typed 246th character is
// removed again, and the cursor returns to where it was typed.
TMemoFit FitMemo(const QString& text, int position, int added) {
    // An editor may report more characters added than the text holds after position (the end
    // of its last paragraph): what was inserted cannot go beyond the text.
    const int length = static_cast<int>(text.size());
    position = std::clamp(position, 0, length);
    added = std::min(added, length - position);
    TMemoFit fit{text, position + added, 0};
    const int excess = length - kMemoLimit;
    // A deletion (added 0) or a text that is still within the limit comes back unchanged. Cut
    // never exceeds added, so only inserted characters are ever removed.
    if (excess <= 0 || added <= 0) {
        return fit;
    }
    fit.Cut = std::min(excess, added);
    fit.Cursor = position + added - fit.Cut;
    fit.Text.remove(fit.Cursor, fit.Cut);
    return fit;
}

TMorphometryText DesignResultLabels() {
    const QString hash = QStringLiteral("#");
    // Eleven "#" labels, assigned in the field order of TMorphometryText.
    return TMorphometryText{hash, hash, hash, hash, hash, hash, hash, hash, hash, hash, hash};
}

TExamSummary AsStoredSummary(TExamSummary summary) {
    // Only these six reals are rounded to their column form; counts, density and pachymetry pass
    // through unchanged.
    for (double* real : {&summary.AnalysedArea, &summary.AreaSD, &summary.MinArea,
                         &summary.MeanArea, &summary.MaxArea, &summary.AreaCV}) {
        *real = AsExamColumnReal(*real);
    }
    return summary;
}

void FillExamFromSummary(TExame& exam, const TExamSummary& summary) {
    // Works on the rounded copy, so the stored columns equal the figures shown from
    // AsStoredSummary.
    const TExamSummary s = AsStoredSummary(summary);
    exam.EXM_TOTALCELULAS = s.CellCount;
    exam.EXM_AREAANALISADA = s.AnalysedArea;
    exam.EXM_DENSIDADE = s.Density;
    exam.EXM_DP = s.AreaSD;
    exam.EXM_AREAMIN = s.MinArea;
    exam.EXM_AREAMED = s.MeanArea;
    exam.EXM_AREAMAX = s.MaxArea;
    exam.EXM_HEXAGONAIS = s.SidesCount[2];
    exam.EXM_COEFVAR = s.AreaCV;
    exam.EXM_TOTALIMG = s.FramesUsed;
    exam.EXM_PAQUIMETRIA = s.Pachymetry;
    exam.EXM_MORPHOINFO = WriteHistogramString(s.SidesCount);
    exam.EXM_MEGATINFO = WriteHistogramString(s.AreaClassCount);
}

TStoredExamSummary StoredSummaryOf(const TExame& exam) {
    TStoredExamSummary stored;
    stored.EXM_TOTALIMG = exam.EXM_TOTALIMG;
    stored.EXM_TOTALCELULAS = exam.EXM_TOTALCELULAS;
    stored.EXM_DENSIDADE = exam.EXM_DENSIDADE;
    stored.EXM_AREAMAX = exam.EXM_AREAMAX;
    stored.EXM_AREAMIN = exam.EXM_AREAMIN;
    stored.EXM_AREAMED = exam.EXM_AREAMED;
    stored.EXM_AREAANALISADA = exam.EXM_AREAANALISADA;
    stored.EXM_DP = exam.EXM_DP;
    stored.EXM_COEFVAR = exam.EXM_COEFVAR;
    stored.EXM_HEXAGONAIS = exam.EXM_HEXAGONAIS;
    stored.EXM_PAQUIMETRIA = exam.EXM_PAQUIMETRIA;
    stored.EXM_MORPHOINFO = exam.EXM_MORPHOINFO;
    stored.EXM_MEGATINFO = exam.EXM_MEGATINFO;
    return stored;
}

TExamSummary SummaryOfStoredExam(const TExame& exam) {
    // The Summary is rebuilt by loading the stored values into an empty, temporary buffer and
    // reading the buffer's Summary back; the pachymetry is then taken straight from the record.
    TBFrameBuffer buffer;
    buffer.BLoadSummary(StoredSummaryOf(exam));
    TExamSummary summary = buffer.BGetSummary();
    summary.Pachymetry = exam.EXM_PAQUIMETRIA;
    return summary;
}

TExamFrameImages FrameImagesOf(const TFrameRecord& frame) {
    return TExamFrameImages{frame.Image, frame.CropOriginal, frame.CropProcessed,
                            frame.UseInCalculation};
}

std::optional<std::uint16_t> EffectiveReportFrame(const TExamSession& session) {
    const TBFrameBuffer& frames = session.Frames();
    const int chosen = session.ReportFrame();
    // The chosen index is used only when it lies inside the buffer and both of its crops exist; a
    // negative index or a frame without crops falls through.
    if (chosen >= 0 && chosen < frames.BGetCount()) {
        const TFrameRecord& frame = frames.BGetFrame(static_cast<std::uint16_t>(chosen));
        if (!frame.CropOriginal.isNull() && !frame.CropProcessed.isNull()) {
            return static_cast<std::uint16_t>(chosen);
        }
    }
    // The fallback list carries only the UseInCalculation flags with empty images, so
    // ChooseStoredFrame decides on the flags alone.
    std::vector<TExamFrameImages> images;
    images.reserve(frames.BGetCount());
    for (const TFrameRecord& frame : frames.BGetFrames()) {
        images.push_back({QImage(), QImage(), QImage(), frame.UseInCalculation});
    }
    const std::size_t stored = ChooseStoredFrame(images);
    // An index at or past the end, as with an empty buffer, means there is no frame to show or
    // save.
    if (stored >= images.size()) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(stored);
}

TResultsModel::TResultsModel(TExamSession& session)
    : Session_(session), Labels_(DesignResultLabels()), DensityTitle_(DensityChartTitle()) {}

void TResultsModel::ShowCropsOf(std::optional<std::uint16_t> frame) {
    if (!frame) {
        CropOriginal_ = QImage();
        CropProcessed_ = QImage();
        return;
    }
    const TFrameRecord& record = Session_.Frames().BGetFrame(*frame);
    CropOriginal_ = record.CropOriginal;
    CropProcessed_ = record.CropProcessed;
}

TGenerateOutcome TResultsModel::GenerateResults() {
    TGenerateOutcome outcome;
    Session_.Apply(TExamEvent::ReportGenerated);
    const TExamContext& context = Session_.Context();
    const TExamSummary summary =
        AsStoredSummary(Session_.Frames().BCalculateExamStatistics(context.PixelToPaq));
    // With no frame used, the labels, charts, title and crops keep their previous state.
    if (summary.FramesUsed == 0) {
        outcome.NoFramesUsed = true;
        return outcome;
    }
    Labels_ = FormatMorphometry(SummaryFigures(summary));
    ChartSummary_ = summary;
    ChartsDrawn_ = true;
    // Replaces any title that was set for a stored exam with the title of a new examination.
    DensityTitle_ = DensityChartTitle();
    if (IsValidBirthDate(context.Patient.Nascimento)) {
        // The age is reckoned on the context's Today, the date of the new examination.
        ChartAge_ = AgeInYears(context.Patient.Nascimento, DateToText(context.Today));
    } else {
        ChartAge_.reset();
        outcome.BirthDateInvalid = true;
    }
    ShowCropsOf(EffectiveReportFrame(Session_));
    return outcome;
}

void TResultsModel::ShowStoredExam() {
    const TExame& exam = Session_.Exam();
    Labels_ = FormatMorphometry(StoredExamFigures(StoredSummaryOf(exam)));
    Diagnosis_ = exam.EXM_DIAGNOSTICO;
    Observations_ = exam.EXM_OBSERVACAO;
    ChartSummary_ = SummaryOfStoredExam(exam);
    ChartsDrawn_ = true;
    // The point at the age on the examination's date, as its title says.
    if (IsValidBirthDate(Session_.Context().Patient.Nascimento)) {
        ChartAge_ = Session_.PatientAge();
        DensityTitle_ = StoredExamDensityChartTitle(Session_.PatientAge());
    } else {
        ChartAge_.reset();
        DensityTitle_ = DensityChartTitle();
    }
    // A crop file that is missing or damaged shows no picture rather than part of one.
    const auto crop = [](const QString& path) {
        if (path.isEmpty()) {
            return QImage();
        }
        TBmpRead read = ReadBmpFile(path);
        if (read.Image.isNull()) {
            qWarning("endomira: stored exam: %s", qPrintable(read.Detail));
        }
        return read.Image;
    };
    CropOriginal_ = crop(exam.EXM_IMG_CROP_ORIG);
    CropProcessed_ = crop(exam.EXM_IMG_CROP_PROC);
    // A stored exam can be printed but not saved again or followed by the other eye.
    SaveEnabled_ = false;
    PrintEnabled_ = true;
    OtherEyeEnabled_ = false;
    SavedDateVisible_ = true;
}

std::optional<TSaveOutcome> TResultsModel::PrepareExamForSave() {
    // A label written under another decimal separator: its comma becomes a point.
    QString* decimals[] = {&Labels_.AnalysedArea, &Labels_.AreaSD,  &Labels_.MinArea,
                           &Labels_.MeanArea,     &Labels_.MaxArea, &Labels_.AreaCV};
    // If any of the six decimal labels fails to convert, commas in all six become points (for
    // example "1,234" becomes "1.234"). The rewrite stays in the labels even if a later step
    // refuses the save.
    if (std::any_of(std::begin(decimals), std::end(decimals),
                    [](const QString* text) { return !TryTextToReal(*text); })) {
        for (QString* text : decimals) {
            text->replace(u',', u'.');
        }
    }
    TExame& exam = Session_.Exam();
    exam.EXM_OLHO = Session_.Eye();
    exam.EXM_FIX_SIDE = Session_.Fixation().FixSide;
    exam.EXM_FIX_POS = Session_.Fixation().FixPos;
    try {
        // Every value written in this block is overwritten by FillExamFromSummary when the save
        // goes on, so the block acts as a check that each label converts.
        exam.EXM_TOTALCELULAS = TextToInt(Labels_.CellCount);
        exam.EXM_AREAANALISADA = TextToReal(Labels_.AnalysedArea);
        exam.EXM_DENSIDADE = TextToInt(Labels_.Density);
        exam.EXM_DP = TextToReal(Labels_.AreaSD);
        exam.EXM_AREAMIN = TextToReal(Labels_.MinArea);
        exam.EXM_AREAMED = TextToReal(Labels_.MeanArea);
        exam.EXM_AREAMAX = TextToReal(Labels_.MaxArea);
        exam.EXM_HEXAGONAIS = TextToInt(Labels_.Hexagonal);
        exam.EXM_COEFVAR = TextToReal(Labels_.AreaCV);
        exam.EXM_TOTALIMG = TextToInt(Labels_.FramesUsed);
    } catch (const TConversionError& error) {
        return TSaveOutcome{TSaveResult::ConversionFailed, error.Message()};
    }
    // The stored values are the Summary's own, recomputed from the frames as they are.
    const TExamSummary& summary =
        Session_.Frames().BCalculateExamStatistics(Session_.Context().PixelToPaq);
    // The eye, the fixation and the converted label values have already been written into the
    // record when this refusal is returned.
    if (summary.FramesUsed == 0) {
        return TSaveOutcome{TSaveResult::NoFramesUsed, {}};
    }
    FillExamFromSummary(exam, summary);
    exam.EXM_DIAGNOSTICO = Diagnosis_;
    exam.EXM_OBSERVACAO = Observations_;
    return std::nullopt;
}

TSaveOutcome TResultsModel::SaveExam(TBDEndomira& store) {
    if (auto refused = PrepareExamForSave()) {
        return *refused;
    }
    // The same frame supplies the images passed to the store and, after success, the crops shown.
    const std::optional<std::uint16_t> frame = EffectiveReportFrame(Session_);
    const TExamFrameImages images =
        frame ? FrameImagesOf(Session_.Frames().BGetFrame(*frame)) : TExamFrameImages{};
    // On a refusal nothing on the page, in the flags or in the session's state has been changed
    // yet, so the save can simply be tried again.
    if (!store.StoreExam(Session_.Exam(), images)) {
        return TSaveOutcome{TSaveResult::StoreFailed, {}};
    }
    // The page shows what was stored.
    const TExamSummary summary = AsStoredSummary(Session_.Frames().BGetSummary());
    Labels_ = FormatMorphometry(SummaryFigures(summary));
    ChartSummary_ = summary;
    ShowCropsOf(frame);
    SavedDateVisible_ = true;
    SaveEnabled_ = false;
    PrintEnabled_ = true;
    OtherEyeEnabled_ = true;
    // The session hears of the save only after every page update has been made.
    Session_.Apply(TExamEvent::ExamSaved);
    return TSaveOutcome{TSaveResult::Saved, {}};
}

QString TResultsModel::SavedDateText() const {
    const TExame& exam = Session_.Exam();
    return exam.EXM_DATA + QStringLiteral(" - ") + exam.EXM_HORA;
}

std::optional<TPrintJob> TResultsModel::PrintJob() const {
    const TExame& exam = Session_.Exam();
    // Gives no job while the record has no id (-1, as after OtherEye) or no saved date.
    if (exam.EXM_ID == -1 || exam.EXM_DATA.isEmpty()) {
        return std::nullopt;
    }
    const TExamContext& context = Session_.Context();
    TPrintJob job;
    TReportTexts& t = job.Texts;
    t.PatientName = context.Patient.Nome;
    t.PatientLine = QStringLiteral("Prontuário : ") + QString::number(exam.PAC_PRONTUARIO) +
                    QStringLiteral(" - Dt. Nasc. : ") + context.Patient.Nascimento +
                    QStringLiteral(" - ") + QString::number(Session_.PatientAge()) +
                    QStringLiteral(" anos");
    t.DoctorLine =
        QStringLiteral("Resp.: ") + exam.MED_NOME + QStringLiteral(" - CRM: ") + exam.MED_CRM;
    t.ExamDateLine = SavedDateText();
    t.Eye = EyeName(Session_.Eye());
    t.Fixation = FixationText(TFixation{exam.EXM_FIX_SIDE, exam.EXM_FIX_POS});
    t.ImagesUsed = Labels_.FramesUsed;
    t.TotalCells = Labels_.CellCount;
    t.AnalysedArea = Labels_.AnalysedArea;
    t.Density = Labels_.Density;
    t.SD = Labels_.AreaSD;
    t.MinArea = Labels_.MinArea;
    t.MeanArea = Labels_.MeanArea;
    t.MaxArea = Labels_.MaxArea;
    t.Hexagonal = Labels_.Hexagonal;
    t.CV = Labels_.AreaCV;
    t.Pachymetry = Labels_.Pachymetry;
    t.Diagnosis = Diagnosis_;
    t.Observations = Observations_;
    t.ClinicName = context.ClinicName;
    t.ClinicAddress = context.ClinicAddress;
    t.ClinicPhone = QStringLiteral("Tel.: ") + context.ClinicPhone;
    // The printed figures and charts come from the record's stored values, not from the frames in
    // memory.
    job.Summary = SummaryOfStoredExam(exam);
    // The patient's point at the age on the examination's date: a report printed again years
    // later shows the patient as examined.
    if (IsValidBirthDate(context.Patient.Nascimento)) {
        job.Age = AgeInYears(context.Patient.Nascimento, exam.EXM_DATA);
    }
    job.CropOriginal = CropOriginal_;
    job.CropProcessed = CropProcessed_;
    return job;
}

std::optional<QString> TResultsModel::OtherEyeQuestion(const TCaptureModel& capture) const {
    // Eye OD gives OS; any other eye gives OD.
    return capture.OtherExamQuestion(Session_.Eye() == kEyeOD ? kEyeOS : kEyeOD);
}

std::optional<QString> TResultsModel::CloseQuestion() const {
    // Asks only for a new examination that has frames and has not been saved successfully; after a
    // save, SaveEnabled_ is false and no question is asked.
    if (Session_.ShowingStoredExam() || !SaveEnabled_ || !Session_.HasFrames()) {
        return std::nullopt;
    }
    return texts::kDiscardFramesQuestion;
}

bool TResultsModel::OtherEye(TCaptureModel& capture, bool confirmed) {
    const std::uint8_t other = Session_.Eye() == kEyeOD ? kEyeOS : kEyeOD;
    // When the capture model refuses, this returns false and nothing here has changed.
    if (!capture.SwitchEyeForOtherExam(other, confirmed)) {
        return false;
    }
    // The frames of the examination just made go, whatever the question found.
    capture.ResetAutoCaptureButton();
    Session_.ResetFrames();
    // Clearing the id makes PrintJob give no job until a new save.
    Session_.Exam().EXM_ID = -1;
    Session_.Apply(TExamEvent::OtherEye);
    // The button flags return to the state of a new, unsaved examination.
    SaveEnabled_ = true;
    OtherEyeEnabled_ = false;
    PrintEnabled_ = false;
    SavedDateVisible_ = false;
    return true;
}

} // namespace endomira
