/*
 * Turns what the patient and exam review managers' controls hold into search arguments, and
 * supplies the texts, masks and fixed item lists those forms show. Each function reads only its
 * arguments and keeps no state. A window fills a controls struct, calls PatientSearchFor or
 * ReviewSearchFor, and passes the result's fields to the database layer. The status and sex values
 * produced here follow the encodings noted on TPatientSearch. The count texts and the exam summary
 * lines are built here, so the windows only set them on labels.
 */
#include "RecordsLogic.h"

#include "AbbreviateName.h"
#include "DateText.h"

#include <Qt>

namespace endomira {

// The text is trimmed first, so " 42 " gives 42. Text such as "4 2", "abc" or an empty field fails
// toInt and gives 0.
int RecordNumberFilter(const QString& text) {
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : 0;
}

// This is a substring test. kFilterOffText counts as off, and so does any label containing "OFF";
// a label without "OFF" counts as on.
bool FilterIsOff(const QString& labelText) {
    return labelText.contains(QStringLiteral("OFF"));
}

TPatientSearch PatientSearchFor(const TPatientFilterControls& c) {
    TPatientSearch search;
    if (!c.FilterOn) {
        // With the filter off the list holds every active patient, whatever the fields hold.
        return search;
    }
    search.Name = c.Name;
    // The single handbook field feeds either CPF or RecordNumber, never both. The other keeps its
    // default, empty or 0.
    if (c.HandBookIsCPF) {
        search.CPF = c.HandBook;
    } else {
        search.RecordNumber = RecordNumberFilter(c.HandBook);
    }
    // Two boxes give four cases: both ticked gives 2, only Active gives 1, only Inactive gives 0,
    // and neither gives 3, which lists nobody rather than everybody.
    if (c.Active && c.Inactive) {
        search.Status = 2;
    } else if (c.Active) {
        search.Status = 1;
    } else if (c.Inactive) {
        search.Status = 0;
    } else {
        search.Status = 3;
    }
    // Both sexes ticked clears Sex, so sex is not filtered. Neither ticked gives "N", so unticking
    // both empties the list.
    if (c.Female && c.Male) {
        search.Sex.clear();
    } else if (c.Female) {
        search.Sex = QStringLiteral("F");
    } else if (c.Male) {
        search.Sex = QStringLiteral("M");
    } else {
        search.Sex = QStringLiteral("N");
    }
    return search;
}

// Zero or below gives "Nenhum Paciente"; a count of 7 gives "7 Pacientes".
QString PatientCountText(int count) {
    if (count <= 0) {
        return QStringLiteral("Nenhum Paciente");
    }
    if (count == 1) {
        return QStringLiteral("1 Pacientes");
    }
    return QString::number(count) + QStringLiteral(" Pacientes");
}

// Only counts above one take the plural: 0 gives "0 Medico Listado" and 3 gives "3 Medicos
// Listados".
QString DoctorCountText(int count) {
    return QString::number(count) +
           (count > 1 ? QStringLiteral(" Medicos Listados") : QStringLiteral(" Medico Listado"));
}

// Id 0 leaves every action off, which is how an empty list turns off both menu entries. Status 1
// enables only erasing; any other status, not only 0, enables only restoring.
TPatientRowActions PatientRowActions(int patientId, int status, bool inserting) {
    TPatientRowActions actions;
    if (patientId == 0) {
        return actions;
    }
    if (status == 1) {
        actions.EraseEnabled = true;
    } else {
        actions.RestoreEnabled = true;
    }
    // A new patient being typed is never overwritten by the row the grid happens to show,
    // whatever that row's status.
    actions.ReloadFields = !inserting;
    return actions;
}

// Any other key or status returns the default action with Ask false. For example, Delete on an
// inactive row or Insert on an active one asks nothing.
TPatientKeyAction PatientKeyAction(int key, int status) {
    if (key == Qt::Key_Delete && status == 1) {
        return {true, QStringLiteral("Deseja Tornar Este Paciente Inativo?"), 0};
    }
    if (key == Qt::Key_Insert && status == 0) {
        return {true, QStringLiteral("Deseja Tornar Este Paciente Ativo?"), 1};
    }
    return {};
}

// In Qt's mask syntax, "9" requires a digit, and the character after ';' is the blank shown for an
// empty position, here a space.
QString InputMask(TMaskKind kind) {
    switch (kind) {
    case TMaskKind::RecordNumber:
        return QStringLiteral("9999999999; ");
    case TMaskKind::CPF:
        return QStringLiteral("999.999.999-99; ");
    case TMaskKind::Date:
        return QStringLiteral("99/99/9999; ");
    case TMaskKind::CEP:
        return QStringLiteral("99999-999; ");
    case TMaskKind::Phone:
        return QStringLiteral("(99) 9999-9999; ");
    }
    // Reached only for a value outside the enum's five names.
    return {};
}

// The digits are collected first because several kinds decide by whether any digit was typed,
// whatever punctuation and blanks the mask shows.
QString MaskedFieldValue(TMaskKind kind, const QString& displayText) {
    QString digits;
    for (const QChar c : displayText) {
        if (c.isDigit()) {
            digits += c;
        }
    }
    switch (kind) {
    case TMaskKind::RecordNumber:
        // Blanks left between digits stay, so that a mistyped number is refused, not changed.
        return displayText.trimmed();
    case TMaskKind::CPF:
        // "123.456.789-01" gives "12345678901"; an untouched mask gives an empty string.
        return digits;
    case TMaskKind::Date:
        // A date with at least one digit is returned whole, slashes and blanks included, so a
        // half-typed date keeps its shape.
        return digits.isEmpty() ? kEmptyDateText : displayText;
    case TMaskKind::CEP:
    case TMaskKind::Phone:
        // An untouched field stores nothing rather than its bare punctuation.
        return digits.isEmpty() ? QString() : displayText.trimmed();
    }
    return displayText;
}

// A function-local static is built on the first call and returned by reference, so callers may
// keep the reference for the rest of the program.
const QStringList& StateCodes() {
    static const QStringList codes = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"),
        QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
        QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MT"), QStringLiteral("MS"),
        QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PR"),
        QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"),
        QStringLiteral("SP"), QStringLiteral("SE"), QStringLiteral("TO")};
    return codes;
}

const QStringList& SexItems() {
    static const QStringList items = {QStringLiteral("M"), QStringLiteral("F")};
    return items;
}

const QStringList& MaritalStatusItems() {
    static const QStringList items = {QStringLiteral("Solteiro(a)"), QStringLiteral("Casado(a)"),
                                      QStringLiteral("Separado(a)"),
                                      QStringLiteral("Divorciado(a)"), QStringLiteral("Viúvo(a)")};
    return items;
}

const QStringList& BloodGroupItems() {
    static const QStringList items = {
        QStringLiteral("A+"),  QStringLiteral("A-"),  QStringLiteral("B+"), QStringLiteral("B-"),
        QStringLiteral("AB+"), QStringLiteral("AB-"), QStringLiteral("O+"), QStringLiteral("O-")};
    return items;
}

// As with DoctorCountText, only counts above one are plural, so 0 gives "0 Paciente".
QString ExamManagerPatientCountText(int count) {
    return QString::number(count) +
           (count > 1 ? QStringLiteral(" Pacientes") : QStringLiteral(" Paciente"));
}

// A count of 1 gives "1 Exame" and 4 gives "4 Exames".
QString ExamCountText(int count) {
    if (count <= 0) {
        return QStringLiteral("Nenhum Exame");
    }
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" Exame") : QStringLiteral(" Exames"));
}

// A positive count gives, for example, "5 Paciente(s) ". Both forms end with a space.
QString ReviewPatientCountText(int count) {
    return count > 0 ? QString::number(count) + QStringLiteral(" Paciente(s) ")
                     : QStringLiteral("Nenhum Paciente ");
}

// A name of 35 characters or fewer is shown whole; at 36 or more it goes through AbbreviateName.
QString PatientNameCaption(const QString& name) {
    return name.size() < 36 ? name : AbbreviateName(name);
}

TReviewSearch ReviewSearchFor(const TReviewFilterControls& c, const QDate& today) {
    TReviewSearch search;
    search.Name = c.Name;
    search.DoctorId = c.DoctorId;
    if (!c.FilterOn) {
        // The panel keeps its settings while hidden; only the name and the doctor count.
        return search;
    }
    // The date range is set only for "Hoje", and both ends hold the same text, so the range is
    // that one day. "Todas" leaves both ends empty.
    if (c.Today) {
        search.DateFrom = DateToText(today);
        search.DateTo = search.DateFrom;
    }
    // This uses the same four-way status encoding as PatientSearchFor.
    if (c.Active && c.Inactive) {
        search.Status = 2;
    } else if (c.Active) {
        search.Status = 1;
    } else if (c.Inactive) {
        search.Status = 0;
    } else {
        search.Status = 3;
    }
    if (c.HandBookIsCPF) {
        search.CPF = c.HandBook;
    } else {
        search.RecordNumber = RecordNumberFilter(c.HandBook);
    }
    return search;
}

// Each label, including ": ", is ten characters wide. The values therefore line up only in a
// fixed-width font, which is why the review manager sets one on its summary.
QStringList ExamSummaryLines(const TExamSummaryValues& v) {
    return {
        QStringLiteral("Exame   : ") + v.ExamId,  QStringLiteral("Medico  : ") + v.Doctor,
        QStringLiteral("Paciente: ") + v.Patient, QStringLiteral("Olho    : ") + v.Eye,
        QStringLiteral("Data    : ") + v.Date,    QStringLiteral("Diagnost: ") + v.Diagnosis,
        QStringLiteral("Observ. : ") + v.Remarks,
    };
}

} // namespace endomira
