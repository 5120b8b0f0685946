/*
 * Holds the state of one examination window and derives it from the context it is built with. A
 * stored examination supplies the eye, fixation, patient age and results step. A new one starts an
 * empty record with the doctor and patient filled in. SetFixation reads the eye chosen at that
 * moment, so SelectEye has to come first. The frame buffer is only ever replaced, and
 * FramesGeneration is what tells the views that it changed.
 */
#include "ExamSession.h"

#include "AgeInYears.h"
#include "DateText.h"

namespace endomira {

QString EyeName(std::uint8_t eye) {
    // Any value other than kEyeOS reads as "OD".
    return eye == kEyeOS ? QStringLiteral("OS") : QStringLiteral("OD");
}

// Only hours 2, 4, 8 and 10 have a side. Hours 2 and 4 are nasal on OD and temporal on OS, and 8
// and 10 are the other way round. Every other hour gives an empty side.
QString FixSideOf(std::uint16_t fixPos, std::uint8_t eye) {
    const bool od = eye == kEyeOD;
    switch (fixPos) {
    case 2:
    case 4:
        return od ? QStringLiteral("N") : QStringLiteral("T");
    case 8:
    case 10:
        return od ? QStringLiteral("T") : QStringLiteral("N");
    default:
        return {};
    }
}

QString FixationText(const TFixation& fixation) {
    const QString hour = QString::number(fixation.FixPos) + QStringLiteral("h");
    // An empty side leaves only the hour, for example "6h". Otherwise the side follows in
    // brackets, for example "2h (N)".
    return fixation.FixSide.isEmpty()
               ? hour
               : hour + QStringLiteral(" (") + fixation.FixSide + QStringLiteral(")");
}

TExamSession::TExamSession(TExamContext context)
    : Context_(std::move(context)), Frames_(std::make_unique<TBFrameBuffer>()) {
    // A stored examination is copied whole, and its eye, fixation and age are taken from the
    // record.
    if (Context_.StoredExam) {
        Exam_ = *Context_.StoredExam;
        // EXM_OLHO 1 means OS, and any other value means OD.
        Eye_ = static_cast<std::uint8_t>(Exam_.EXM_OLHO == 1 ? kEyeOS : kEyeOD);
        Fixation_ = TFixation{Exam_.EXM_FIX_SIDE, Exam_.EXM_FIX_POS};
        // The age is counted on the stored examination's date, not today.
        PatientAge_ = AgeInYears(Context_.Patient.Nascimento, Exam_.EXM_DATA);
        Steps_ = ApplyExamEvent(Steps_, TExamEvent::StoredExamShown);
    } else {
        // An ID of -1 marks a record that has not been stored yet.
        Exam_.EXM_ID = -1;
        Exam_.EXM_MEDICO = Context_.Doctor.Id;
        Exam_.MED_NOME = Context_.Doctor.Name;
        Exam_.MED_CRM = Context_.Doctor.CRM;
        Exam_.EXM_PACIENTE = Context_.Patient.Id;
        Exam_.PAC_PRONTUARIO = Context_.Patient.Prontuario;
        // A new examination counts the age on today's date, converted to text first.
        PatientAge_ = AgeInYears(Context_.Patient.Nascimento, DateToText(Context_.Today));
        Steps_ = ApplyExamEvent(Steps_, TExamEvent::Created);
    }
}

void TExamSession::SelectEye(std::uint8_t eye) {
    // Values other than kEyeOS become kEyeOD, so Eye_ only ever holds one of the two.
    Eye_ = eye == kEyeOS ? kEyeOS : kEyeOD;
}

void TExamSession::SetFixation(std::uint16_t fixPos) {
    // The side comes from Eye_, so changing the eye later leaves this side unchanged.
    Fixation_ = TFixation{FixSideOf(fixPos, Eye_), fixPos};
}

void TExamSession::ResetFrames() {
    // A new buffer, rather than clearing the old one, leaves any index into the old frames
    // pointing at frames that no longer exist. ReportFrame_ is reset and the generation is bumped
    // so that those holders can notice.
    Frames_ = std::make_unique<TBFrameBuffer>();
    ReportFrame_ = -1;
    ++FramesGeneration_;
}

} // namespace endomira
