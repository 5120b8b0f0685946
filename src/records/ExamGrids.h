#pragma once

#include "RecordsLogic.h"

#include <QString>
#include <vector>

class QComboBox;
class QObject;

namespace endomira {

class TDataModule1;
class TRecordsGrid;
class TRecordsGridModel;

// Pieces the examination and exam review managers share (and, for the patient grids' samples,
// the patient manager).

// Opens the data module's doctor list on the active doctors in the order of their ids, adds
// their names to `combo` after the items it holds and returns their table, entry for entry.
// Every active doctor is listed, however many. Throws TDBError.
std::vector<TDoctorList> LoadActiveDoctors(TDataModule1& dataModule, QComboBox* combo);

// The patient grid of both managers, on the shared patient list.
TRecordsGridModel* MakeExamPatientsModel(TDataModule1& dataModule, QObject* parent);
// The widths of full values in a patient grid, whatever its rows hold: a record number of the
// field's 10 digits, a CPF of 11 as stored, an age of 3.
void SetPatientColumnSamples(TRecordsGrid& grid);
// The exam grid, on the shared exam list; `doctorTitle` heads the doctor's column.
TRecordsGridModel* MakeExamListModel(TDataModule1& dataModule, const QString& doctorTitle,
                                     QObject* parent);

// The background of the managers' counter labels.
inline constexpr int kCounterRed = 58;
inline constexpr int kCounterGreen = 110;
inline constexpr int kCounterBlue = 165;

} // namespace endomira
