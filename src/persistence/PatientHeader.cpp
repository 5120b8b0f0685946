/*
 * Reads one patient's header by id with a parameterised select, turning the birth date into text
 * and trimming the sex. A missing patient throws TDBError with the id in its message.
 */
#include "PatientHeader.h"

#include "DBError.h"
#include "DateText.h"
#include "SqlValues.h"
#include "UDataModule1.h"

#include <QDate>
#include <QSqlQuery>

namespace endomira {

TPatientHeader ReadPatientHeader(TDataModule1& dataModule, int patientId) {
    QSqlQuery query = dataModule.Execute(
        {QStringLiteral("SELECT PAC_ID, PAC_NOME, PAC_NASCIMENTO, PAC_SEXO, PAC_PRONTUARIO "
                        "FROM PACIENTE WHERE PAC_ID = :patientID")},
        {{QStringLiteral("patientID"), patientId}});
    if (!TDataModule1::Next(query)) {
        throw TDBError(QStringLiteral("Paciente %1 não encontrado!").arg(patientId));
    }
    TPatientHeader header;
    header.Id = ColumnInt(query, QStringLiteral("PAC_ID"));
    header.Nome = ColumnText(query, QStringLiteral("PAC_NOME"));
    // A null or unreadable birth date gives an invalid QDate and so an empty Nascimento, never a
    // made-up date.
    const QDate birth = query.value(QStringLiteral("PAC_NASCIMENTO")).toDate();
    header.Nascimento = birth.isValid() ? DateToText(birth) : QString();
    header.Sexo = ColumnText(query, QStringLiteral("PAC_SEXO")).trimmed();
    header.Prontuario = ColumnInt(query, QStringLiteral("PAC_PRONTUARIO"));
    return header;
}

} // namespace endomira
