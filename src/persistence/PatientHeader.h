#pragma once

#include <QString>
#include <cstdint>

namespace endomira {

class TDataModule1;

// What an examination shows and prints of its patient, read once when the examination starts.
struct TPatientHeader {
    std::int32_t Id = -1;
    QString Nome;
    QString Nascimento; // "dd/mm/yyyy", empty without a birth date
    QString Sexo;
    std::int32_t Prontuario = 0;
};

// The patient `patientId` as stored. Throws TDBError, also when there is no such patient.
TPatientHeader ReadPatientHeader(TDataModule1& dataModule, int patientId);

} // namespace endomira
