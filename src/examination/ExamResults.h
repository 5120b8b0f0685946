#pragma once

#include "ExamImages.h"
#include "ExamSession.h"
#include "MorphometryText.h"
#include "ReportData.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

namespace endomira {

class TBDEndomira;
class TCaptureModel;

// The diagnosis and the observations hold at most this many characters each (line breaks
// count).
inline constexpr int kMemoLimit = 245;

// What a memo's counter shows: the characters left, 245 minus the length of the whole text.
int MemoCharactersLeft(const QString& text);

// A memo after a change that inserted `added` characters at `position`: when the text passes the
// limit, the end of the inserted part is cut so that the whole fits (a typed 246th character is
// refused, a pasted text keeps what fits). Cursor is where the insertion now ends.
struct TMemoFit {
    QString Text;
    int Cursor = 0;
    int Cut = 0; // characters removed
};
TMemoFit FitMemo(const QString& text, int position, int added);

// The value labels of "Resumo estatístico" before any result: "#".
TMorphometryText DesignResultLabels();

// The Summary with its reals as the exam record keeps them (three decimals): the results shown
// before saving are then the figures saved, shown again and printed again later.
TExamSummary AsStoredSummary(TExamSummary summary);
// The result columns of the exam record from the examination's Summary, its reals as their
// columns keep them: total cells, areas, deviation, density, the mean count of six-sided cells,
// the variation as a fraction, the images used, the pachymetry and the two distribution strings.
void FillExamFromSummary(TExame& exam, const TExamSummary& summary);
// The stored values of an exam record, and the Summary rebuilt from them (BLoadSummary): the
// distributions parsed, the density, areas, deviation and variation as stored. A malformed
// distribution keeps the classes read before the fault; the others stay zero.
TStoredExamSummary StoredSummaryOf(const TExame& exam);
TExamSummary SummaryOfStoredExam(const TExame& exam);

// The frame whose crops the results show and whose images are saved: the report frame chosen on
// the editing page when it is a frame of the buffer with both crops, else the frame the exam
// store would choose (the last one used, else the first). None with an empty buffer.
std::optional<std::uint16_t> EffectiveReportFrame(const TExamSession& session);
TExamFrameImages FrameImagesOf(const TFrameRecord& frame);

// What "Gerar relatório" came to.
struct TGenerateOutcome {
    bool NoFramesUsed = false;     // nothing else changed: " Não existem imagens selecionadas "
    bool BirthDateInvalid = false; // the charts are drawn without the patient's point
};

// What saving came to.
enum class TSaveResult {
    ConversionFailed, // a result label that does not convert: nothing was stored
    NoFramesUsed,     // no frame counts in the results: nothing was stored
    StoreFailed,      // the exam store refused and said why; nothing of the save remains
    Saved,
};
struct TSaveOutcome {
    TSaveResult Result = TSaveResult::StoreFailed;
    QString Message; // the conversion error
};

// What printing needs: the report's texts and values, or nothing when the exam is not saved.
struct TPrintJob {
    TReportTexts Texts;
    TExamSummary Summary;            // the stored values
    std::optional<std::uint8_t> Age; // the patient's point; none without a valid birth date
    QImage CropOriginal;
    QImage CropProcessed;
};

// The results page: the value labels, the three charts (as the Summary and the age they are
// drawn from), the two crops of the report frame, the diagnosis and observations, the buttons,
// and the operations behind them: "Gerar relatório", a stored examination shown, "Salvar",
// "Imprimir" and "Outro olho".
class TResultsModel {
public:
    explicit TResultsModel(TExamSession& session);

    // "Gerar relatório": the results of the frames used, the charts, the crops of the report
    // frame; the results tab and the step button of the editing page.
    TGenerateOutcome GenerateResults();
    // The page filled from the stored exam record; nothing can be changed or saved.
    void ShowStoredExam();

    // Saving, steps before the store: the comma of a label that does not convert is rewritten
    // as a point; the labels, the eye and fixation, the results of the Summary recomputed, and the
    // memos go into the exam record. Returns the error that stops the save, if any.
    std::optional<TSaveOutcome> PrepareExamForSave();
    // The whole save. On success the page locks (tabs gone, save off, print and other eye on)
    // and shows the stored results and date; on any failure the page, the frames and the
    // results stay as they were, ready to save again.
    TSaveOutcome SaveExam(TBDEndomira& store);

    // "Imprimir": none when the examination has not been saved.
    std::optional<TPrintJob> PrintJob() const;

    // "Outro olho": the question to ask first, if any, and the answer. The eye other than the
    // one just examined is selected for a new examination: the frames are discarded and the
    // page goes back to capture. Returns false when the operator kept the frames (nothing
    // else changed).
    std::optional<QString> OtherEyeQuestion(const TCaptureModel& capture) const;
    bool OtherEye(TCaptureModel& capture, bool confirmed);

    // Closing a new examination whose frames are not stored (not saved yet, or the save
    // failed) asks first whether to discard them.
    std::optional<QString> CloseQuestion() const;

    // State the page shows.
    TMorphometryText& Labels() { return Labels_; }
    const TMorphometryText& Labels() const { return Labels_; }
    const QString& Diagnosis() const { return Diagnosis_; }
    const QString& Observations() const { return Observations_; }
    void SetDiagnosis(const QString& text) { Diagnosis_ = text; }
    void SetObservations(const QString& text) { Observations_ = text; }

    bool ChartsDrawn() const { return ChartsDrawn_; }
    const TExamSummary& ChartSummary() const { return ChartSummary_; }
    std::optional<std::uint8_t> ChartAge() const { return ChartAge_; }
    const QString& DensityTitle() const { return DensityTitle_; }
    const QImage& CropOriginal() const { return CropOriginal_; }
    const QImage& CropProcessed() const { return CropProcessed_; }

    bool SaveVisible() const { return !Session_.ShowingStoredExam(); }
    bool SaveEnabled() const { return SaveEnabled_; }
    bool PrintEnabled() const { return PrintEnabled_; }
    bool OtherEyeEnabled() const { return OtherEyeEnabled_; }
    bool MemosReadOnly() const { return Session_.ShowingStoredExam(); }
    // "dd/mm/yyyy - hh:mm:ss" of the saved examination, shown once it is saved.
    bool SavedDateVisible() const { return SavedDateVisible_; }
    QString SavedDateText() const;

private:
    void ShowCropsOf(std::optional<std::uint16_t> frame);

    TExamSession& Session_;
    TMorphometryText Labels_;
    QString Diagnosis_;
    QString Observations_;
    bool ChartsDrawn_ = false;
    TExamSummary ChartSummary_;
    std::optional<std::uint8_t> ChartAge_;
    QString DensityTitle_;
    QImage CropOriginal_;
    QImage CropProcessed_;
    bool SaveEnabled_ = true;
    bool PrintEnabled_ = false;
    bool OtherEyeEnabled_ = false;
    bool SavedDateVisible_ = false;
};

} // namespace endomira
