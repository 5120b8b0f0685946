/*
 * Builds what an exam window shows from the data module's lists: a doctor combo with its matching
 * id and CRM table, and grid models over the patient and exam lists. The models read those lists
 * directly, so they show whatever statement was last opened on them.
 */
#include "ExamGrids.h"

#include "FormFields.h"
#include "RecordsGrid.h"
#include "UDataModule1.h"

#include <QComboBox>

namespace endomira {

// Replaces the doctor list's statement, so a later ReopenList("doctor") reruns this one. Combo
// item i and table[i] describe the same doctor only if the combo starts empty, since addItems
// appends.
std::vector<TDoctorList> LoadActiveDoctors(TDataModule1& dataModule, QComboBox* combo) {
    using TList = TDataModule1::TList;
    // Without a count statement the list is fetched whole.
    const int rows = dataModule.OpenList(
        TList::Doctors,
        {QStringLiteral("select * from MEDICO where MED_STATUS=1 order by MED_ID")});
    const TListModel& list = dataModule.List(TList::Doctors);
    std::vector<TDoctorList> table;
    table.reserve(static_cast<std::size_t>(rows));
    QStringList names;
    for (int r = 0; r < list.rowCount(); ++r) {
        names << CellText(list.Value(r, QStringLiteral("MED_NOME")));
        table.push_back({list.Value(r, QStringLiteral("MED_ID")).toInt(),
                         CellText(list.Value(r, QStringLiteral("MED_CRM")))});
    }
    combo->addItems(names);
    return table;
}

// The column pairs map each field to its header title. The grid follows the data module's patient
// list, whichever search opened it last.
TRecordsGridModel* MakeExamPatientsModel(TDataModule1& dataModule, QObject* parent) {
    return new TRecordsGridModel(dataModule.IBQPacList(),
                                 {{QStringLiteral("PAC_PRONTUARIO"), QStringLiteral("Prontuário")},
                                  {QStringLiteral("PAC_NOME"), QStringLiteral("Paciente")},
                                  {QStringLiteral("PAC_CPF"), QStringLiteral("CPF")},
                                  {QStringLiteral("PAC_IDADE"), QStringLiteral("Idade")},
                                  {QStringLiteral("PAC_TOTALEXAME"), QStringLiteral("Exame(s)")}},
                                 QStringLiteral("PAC_STATUS"), parent);
}

void SetPatientColumnSamples(TRecordsGrid& grid) {
    grid.SetColumnSample(QStringLiteral("PAC_PRONTUARIO"), QStringLiteral("0000000000"));
    grid.SetColumnSample(QStringLiteral("PAC_CPF"), QStringLiteral("00000000000"));
    grid.SetColumnSample(QStringLiteral("PAC_IDADE"), QStringLiteral("000"));
}

// Works like the patient model but over the exam list. The caller supplies the doctor column's
// title, and the last column argument is empty where the patient model passes PAC_STATUS.
TRecordsGridModel* MakeExamListModel(TDataModule1& dataModule, const QString& doctorTitle,
                                     QObject* parent) {
    return new TRecordsGridModel(dataModule.IBQExmList(),
                                 {{QStringLiteral("EXM_DATA"), QStringLiteral("Data")},
                                  {QStringLiteral("EXM_HORA"), QStringLiteral("Hora")},
                                  {QStringLiteral("EXM_OLHO"), QStringLiteral("Olho")},
                                  {QStringLiteral("EXM_FIX_POS"), QStringLiteral("Fixação")},
                                  {QStringLiteral("EXM_FIX_SIDE"), QStringLiteral("Lado")},
                                  {QStringLiteral("EXM_MED_NOME"), doctorTitle}},
                                 QString(), parent);
}

} // namespace endomira
