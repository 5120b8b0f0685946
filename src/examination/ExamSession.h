#pragma once

#include "ExamContext.h"
#include "ExamSteps.h"
#include "Exame.h"
#include "UBFrameBuffer.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace endomira {

inline constexpr std::uint8_t kEyeOD = 0;
inline constexpr std::uint8_t kEyeOS = 1;

// "OD" or "OS".
QString EyeName(std::uint8_t eye);
// The side of a fixation hour on an eye: none on the vertical (0, 6, 12), nasal towards the nose.
QString FixSideOf(std::uint16_t fixPos, std::uint8_t eye);
// "2h (N)", or "6h" without a side.
QString FixationText(const TFixation& fixation);

// One examination window's state: the eye and fixation chosen, the frames captured, the exam
// record being filled, the frame chosen for the report, the patient's age, and its steps.
class TExamSession {
public:
    explicit TExamSession(TExamContext context);

    const TExamContext& Context() const { return Context_; }
    bool ShowingStoredExam() const { return Context_.StoredExam.has_value(); }

    std::uint8_t Eye() const { return Eye_; }
    const TFixation& Fixation() const { return Fixation_; }
    // Sets the eye of the next frames (the fixation side stays as it was chosen).
    void SelectEye(std::uint8_t eye);
    // The clock hour of the fixation; its side follows from the eye of the moment.
    void SetFixation(std::uint16_t fixPos);

    // The frames of the examination: replaced, never emptied in place, so that nothing keeps
    // pointing into frames that are gone.
    TBFrameBuffer& Frames() { return *Frames_; }
    const TBFrameBuffer& Frames() const { return *Frames_; }
    bool HasFrames() const { return Frames_->BGetCount() > 0; }
    // A fresh empty frame buffer; the report frame goes back to none.
    void ResetFrames();
    // Counts the replacements of the frame buffer, so that views of its frames know to let go.
    std::uint32_t FramesGeneration() const { return FramesGeneration_; }

    TExame& Exam() { return Exam_; }
    const TExame& Exam() const { return Exam_; }

    // The frame printed in the report, -1 for none.
    std::int16_t ReportFrame() const { return ReportFrame_; }
    void SetReportFrame(std::int16_t index) { ReportFrame_ = index; }

    // Whole years on the examination date (today for a new examination).
    std::uint8_t PatientAge() const { return PatientAge_; }

    const TExamSteps& Steps() const { return Steps_; }
    TExamSteps& Steps() { return Steps_; }
    void Apply(TExamEvent event) { Steps_ = ApplyExamEvent(Steps_, event); }

private:
    TExamContext Context_;
    std::uint8_t Eye_ = kEyeOD;
    TFixation Fixation_;
    std::unique_ptr<TBFrameBuffer> Frames_;
    TExame Exam_;
    std::int16_t ReportFrame_ = -1;
    std::uint32_t FramesGeneration_ = 0;
    std::uint8_t PatientAge_ = 0;
    TExamSteps Steps_;
};

} // namespace endomira
