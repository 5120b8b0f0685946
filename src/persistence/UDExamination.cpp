/*
 * Reads one stored examination into a TExame record through the shared data module. Three
 * statements, all bound to the same exam id, fetch the doctor, the patient's chart number and
 * birth date, and the exam row itself. Doctor and patient are found through subqueries on EXAME,
 * so a missing one leaves zero or empty fields instead of failing. A missing exam row throws.
 * Image paths are expanded against the program's folder, and the age comes from the birth date and
 * the exam date.
 */
#include "UDExamination.h"

#include "DBError.h"
#include "DateText.h"
#include "ExamImages.h"
#include "PatientAge.h"
#include "SqlValues.h"
#include "UDataModule1.h"

#include <QDate>
#include <QTime>

namespace endomira {

// Holds a reference to the data module, which must outlive this object; every statement runs in
// its transaction.
TDExamination::TDExamination(TDataModule1& dataModule) : DM_(dataModule) {}

void TDExamination::LoadExam(int id, TExame& exam) {
    // One map serves all three statements, each of which names :idExamination.
    const QVariantMap params{{QStringLiteral("idExamination"), id}};

    QSqlQuery doctor =
        DM_.Execute({QStringLiteral("SELECT MED_ID, MED_NOME, MED_CRM FROM MEDICO WHERE MED_ID "
                                    "= (SELECT EXM_MEDICO FROM EXAME WHERE EXM_ID = "
                                    ":idExamination)")},
                    params);
    // With no doctor row (no such exam, or EXM_MEDICO matching no MEDICO), the fields get 0 and
    // empty texts; Next still throws on a fetch error.
    const bool hasDoctor = TDataModule1::Next(doctor);
    exam.EXM_MEDICO = hasDoctor ? ColumnInt(doctor, QStringLiteral("MED_ID")) : 0;
    exam.MED_NOME = hasDoctor ? ColumnText(doctor, QStringLiteral("MED_NOME")) : QString();
    exam.MED_CRM = hasDoctor ? ColumnText(doctor, QStringLiteral("MED_CRM")) : QString();

    QSqlQuery patient = DM_.Execute(
        {QStringLiteral("SELECT PAC_PRONTUARIO, PAC_NASCIMENTO FROM PACIENTE WHERE PAC_ID = "
                        "(SELECT EXM_PACIENTE FROM EXAME WHERE EXM_ID = :idExamination)")},
        params);
    const bool hasPatient = TDataModule1::Next(patient);
    exam.PAC_PRONTUARIO = hasPatient ? ColumnInt(patient, QStringLiteral("PAC_PRONTUARIO")) : 0;
    // The birth date is turned into text so that AgeInYears can take it with the exam date's text
    // below; without a patient it stays empty, which makes the age 0.
    const QString birthText =
        hasPatient ? DateToText(patient.value(QStringLiteral("PAC_NASCIMENTO")).toDate())
                   : QString();

    QSqlQuery row =
        DM_.Execute({QStringLiteral("SELECT * FROM EXAME WHERE EXM_ID = :idExamination")}, params);
    // This check runs after the doctor and patient queries, so when TDBError is thrown the
    // record's doctor fields and chart number have already been overwritten.
    if (!TDataModule1::Next(row)) {
        throw TDBError(QStringLiteral("Exame %1 não encontrado!").arg(id));
    }
    exam.EXM_ID = ColumnInt(row, QStringLiteral("EXM_ID"));
    exam.EXM_PACIENTE = ColumnInt(row, QStringLiteral("EXM_PACIENTE"));
    exam.EXM_DATA = DateToText(row.value(QStringLiteral("EXM_DATA")).toDate());
    const QTime time = row.value(QStringLiteral("EXM_HORA")).toTime();
    // A null EXM_HORA gives an invalid QTime and so an empty text; 9:05:03 becomes "09:05:03".
    exam.EXM_HORA = time.isValid() ? time.toString(QStringLiteral("hh:mm:ss")) : QString();
    exam.EXM_TOTALIMG = ColumnInt(row, QStringLiteral("EXM_TOTALIMG"));
    exam.EXM_PAQUIMETRIA = ColumnInt(row, QStringLiteral("EXM_PAQUIMETRIA"));
    // A CHAR(1) column holds a blank for an empty side: only a real side is kept.
    exam.EXM_FIX_SIDE = ColumnText(row, QStringLiteral("EXM_FIX_SIDE")).trimmed().left(1);
    exam.EXM_FIX_POS = static_cast<std::uint16_t>(ColumnInt(row, QStringLiteral("EXM_FIX_POS")));
    exam.EXM_FIRMWARE = ColumnText(row, QStringLiteral("EXM_FIRMWARE"));
    exam.EXM_SOFTWARE = ColumnText(row, QStringLiteral("EXM_SOFTWARE"));
    exam.EXM_TOTALCELULAS = ColumnInt(row, QStringLiteral("EXM_TOTALCELULAS"));
    exam.EXM_AREAANALISADA = ColumnReal(row, QStringLiteral("EXM_AREAANALISADA"));
    exam.EXM_COEFVAR = ColumnReal(row, QStringLiteral("EXM_COEFVAR"));
    exam.EXM_HEXAGONAIS = ColumnInt(row, QStringLiteral("EXM_HEXAGONAIS"));
    exam.EXM_DENSIDADE = ColumnInt(row, QStringLiteral("EXM_DENSIDADE"));
    exam.EXM_DP = ColumnReal(row, QStringLiteral("EXM_DP"));
    exam.EXM_AREAMIN = ColumnReal(row, QStringLiteral("EXM_AREAMIN"));
    exam.EXM_AREAMED = ColumnReal(row, QStringLiteral("EXM_AREAMED"));
    exam.EXM_AREAMAX = ColumnReal(row, QStringLiteral("EXM_AREAMAX"));
    exam.EXM_MORPHOINFO = ColumnText(row, QStringLiteral("EXM_MORPHOINFO"));
    exam.EXM_MEGATINFO = ColumnText(row, QStringLiteral("EXM_MEGATINFO"));
    // Paths stored relative to the program's folder come back in full.
    exam.EXM_IMG_CROP_ORIG =
        ExamImagePath(DM_.ProgramFolder(), ColumnText(row, QStringLiteral("EXM_IMG_CROP_ORIG")));
    exam.EXM_IMG_CROP_PROC =
        ExamImagePath(DM_.ProgramFolder(), ColumnText(row, QStringLiteral("EXM_IMG_CROP_PROC")));
    exam.EXM_DIAGNOSTICO = ColumnText(row, QStringLiteral("EXM_DIAGNOSTICO"));
    exam.EXM_OBSERVACAO = ColumnText(row, QStringLiteral("EXM_OBSERVACAO"));
    // Both dates are needed as text: if either is empty the age is 0 rather than computed from a
    // missing date.
    exam.EXM_IDADE =
        birthText.isEmpty() || exam.EXM_DATA.isEmpty() ? 0 : AgeInYears(birthText, exam.EXM_DATA);
    exam.EXM_OLHO = ColumnInt(row, QStringLiteral("EXM_OLHO"));
}

} // namespace endomira
