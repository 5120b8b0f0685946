// The managers' rules without windows: what the filter controls search for, the count texts,
// what a row offers and what a key asks, and the values read from masked fields.

#include "RecordsLogic.h"

#include <gtest/gtest.h>

using namespace endomira;

namespace {

// Builds controls with only the filter switched on and every other field at its default. The cases
// below expect those defaults to be an empty name and record number, the active box checked, the
// inactive box unchecked and both sex boxes checked, because each case changes only the fields it
// tests.
TPatientFilterControls On() {
    TPatientFilterControls c;
    c.FilterOn = true;
    return c;
}

// One table row: a label streamed on failure, the controls given to PatientSearchFor and the whole
// search expected back.
struct TFilterCase {
    const char* Name;
    TPatientFilterControls Controls;
    TPatientSearch Expected;
};

} // namespace

TEST(PatientFilter, ControlsGiveTheSearch) {
    // Every field is set away from its default while FilterOn stays false. The expected search
    // still equals that of untouched controls: no name, status 1, number 0, no CPF and no sex.
    TPatientFilterControls offWithValues;
    offWithValues.Name = QStringLiteral("silva");
    offWithValues.HandBook = QStringLiteral("12");
    offWithValues.Active = false;
    offWithValues.Inactive = true;
    offWithValues.Male = false;

    TPatientFilterControls nameAndNumber = On();
    nameAndNumber.Name = QStringLiteral("ana silva");
    // The spaces around the number still give RecordNumber 42, and the name passes through as
    // typed.
    nameAndNumber.HandBook = QStringLiteral(" 42 ");

    TPatientFilterControls letters = On();
    // "12a" is not a whole number, so RecordNumber stays 0, which the search treats as an empty
    // field.
    letters.HandBook = QStringLiteral("12a");

    TPatientFilterControls cpf = On();
    // With HandBookIsCPF the same field text goes to CPF unchanged as "123", and RecordNumber
    // stays 0.
    cpf.HandBookIsCPF = true;
    cpf.HandBook = QStringLiteral("123");

    // Each box pair maps to one code. Status: active only gives 1, both give 2, inactive only
    // gives 0 and neither gives 3. Sex: both give empty, a single box gives "F" or "M", and
    // neither gives "N".
    TPatientFilterControls both = On();
    both.Inactive = true;
    TPatientFilterControls inactiveOnly = On();
    inactiveOnly.Active = false;
    inactiveOnly.Inactive = true;
    TPatientFilterControls noStatus = On();
    noStatus.Active = false;
    TPatientFilterControls female = On();
    female.Male = false;
    TPatientFilterControls male = On();
    male.Female = false;
    TPatientFilterControls noSex = On();
    noSex.Female = false;
    noSex.Male = false;

    // Expected values are in the field order name, status, record number, CPF, sex, the same order
    // the failure message prints them.
    const TFilterCase cases[] = {
        {"off ignores every field", offWithValues, {QString(), 1, 0, QString(), QString()}},
        {"name and record number",
         nameAndNumber,
         {QStringLiteral("ana silva"), 1, 42, QString(), QString()}},
        {"record number with letters is none", letters, {QString(), 1, 0, QString(), QString()}},
        {"CPF searched as text", cpf, {QString(), 1, 0, QStringLiteral("123"), QString()}},
        {"both statuses", both, {QString(), 2, 0, QString(), QString()}},
        {"inactive only", inactiveOnly, {QString(), 0, 0, QString(), QString()}},
        {"no status lists nobody", noStatus, {QString(), 3, 0, QString(), QString()}},
        {"female only", female, {QString(), 1, 0, QString(), QStringLiteral("F")}},
        {"male only", male, {QString(), 1, 0, QString(), QStringLiteral("M")}},
        {"no sex lists nobody", noSex, {QString(), 1, 0, QString(), QStringLiteral("N")}},
    };
    // Each case is compared with the search type's equality, so a failing case prints its label
    // and every field of what came back.
    for (const TFilterCase& c : cases) {
        const TPatientSearch s = PatientSearchFor(c.Controls);
        EXPECT_EQ(s, c.Expected) << c.Name << ": got name '" << s.Name.toStdString() << "' status "
                                 << s.Status << " number " << s.RecordNumber << " cpf '"
                                 << s.CPF.toStdString() << "' sex '" << s.Sex.toStdString() << "'";
    }
}

// The patient count spells zero out as "Nenhum Paciente" and uses the plural from 1 on, giving "1
// Pacientes". The doctor count keeps the digit even for 0 and turns plural only from 2.
TEST(CountTexts, PatientsAndDoctors) {
    EXPECT_EQ(PatientCountText(0), QStringLiteral("Nenhum Paciente"));
    EXPECT_EQ(PatientCountText(1), QStringLiteral("1 Pacientes"));
    EXPECT_EQ(PatientCountText(20000), QStringLiteral("20000 Pacientes"));
    EXPECT_EQ(DoctorCountText(0), QStringLiteral("0 Medico Listado"));
    EXPECT_EQ(DoctorCountText(1), QStringLiteral("1 Medico Listado"));
    EXPECT_EQ(DoctorCountText(2), QStringLiteral("2 Medicos Listados"));
}

// These three texts differ at their edges. The exam managers' patient count says "0 Paciente", the
// exam count spells zero out, and the review count ends in a space and writes "Paciente(s)" for 1.
TEST(CountTexts, ExamManagers) {
    EXPECT_EQ(ExamManagerPatientCountText(0), QStringLiteral("0 Paciente"));
    EXPECT_EQ(ExamManagerPatientCountText(1), QStringLiteral("1 Paciente"));
    EXPECT_EQ(ExamManagerPatientCountText(2), QStringLiteral("2 Pacientes"));
    EXPECT_EQ(ExamCountText(0), QStringLiteral("Nenhum Exame"));
    EXPECT_EQ(ExamCountText(1), QStringLiteral("1 Exame"));
    EXPECT_EQ(ExamCountText(2), QStringLiteral("2 Exames"));
    EXPECT_EQ(ReviewPatientCountText(0), QStringLiteral("Nenhum Paciente "));
    EXPECT_EQ(ReviewPatientCountText(1), QStringLiteral("1 Paciente(s) "));
}

// With the filter off only the name and the doctor count, whatever the hidden panel holds.
TEST(ReviewFilter, ControlsGiveTheSearch) {
    // A fixed leap day is passed in, so each expected "29/02/2024" shows the date range comes from
    // this argument, in dd/MM/yyyy form, and not from the clock.
    const QDate today(2024, 2, 29);
    TReviewFilterControls panel;
    panel.Name = QStringLiteral("silva");
    panel.HandBook = QStringLiteral("12");
    panel.Active = false;
    panel.Inactive = true;
    panel.Today = true;
    panel.DoctorId = 7;
    // A full copy with only FilterOn changed, so the first two cases differ in that switch alone;
    // the next two start from it and change a few boxes.
    TReviewFilterControls panelOn = panel;
    panelOn.FilterOn = true;
    TReviewFilterControls cpf = panelOn;
    cpf.HandBookIsCPF = true;
    cpf.Today = false;
    cpf.Active = true;
    TReviewFilterControls letters = panelOn;
    letters.HandBook = QStringLiteral("12a");
    letters.Inactive = false;

    // Expected values run name, status, record number, CPF, doctor id, date from, date to. The
    // name and doctor id 7 come through in every case. Status, number, CPF and dates come from the
    // panel only while it is on, with both dates set to today while Today is checked.
    const struct {
        const char* Name;
        TReviewFilterControls Controls;
        TReviewSearch Expected;
    } cases[] = {
        {"off keeps name and doctor only",
         panel,
         {QStringLiteral("silva"), 1, 0, QString(), 7, QString(), QString()}},
        {"on applies the panel",
         panelOn,
         {QStringLiteral("silva"), 0, 12, QString(), 7, QStringLiteral("29/02/2024"),
          QStringLiteral("29/02/2024")}},
        {"CPF, both statuses, all dates",
         cpf,
         {QStringLiteral("silva"), 2, 0, QStringLiteral("12"), 7, QString(), QString()}},
        {"no status box and a record number with letters",
         letters,
         {QStringLiteral("silva"), 3, 0, QString(), 7, QStringLiteral("29/02/2024"),
          QStringLiteral("29/02/2024")}},
    };
    // Traced: off ignores Active false, Inactive true and Today, giving status 1 and no dates.
    // panelOn has only the inactive box, giving status 0 and number 12. The CPF case has both
    // boxes, giving 2, and sends "12" as CPF with number 0. The last has neither box, giving 3,
    // and "12a" gives 0.
    for (const auto& c : cases) {
        const TReviewSearch s = ReviewSearchFor(c.Controls, today);
        EXPECT_EQ(s, c.Expected) << c.Name << ": status " << s.Status << " number "
                                 << s.RecordNumber << " cpf '" << s.CPF.toStdString() << "' dates '"
                                 << s.DateFrom.toStdString() << "'";
    }
}

// ExamSummaryLines takes seven values in the order exam, doctor, patient, eye, date, diagnosis,
// observation. It pads every label to eight characters before ": ", so all values start in one
// column. An empty value still gives its line, here "Observ. : " with its trailing space.
TEST(ExamSummary, SevenLinesWithAlignedLabels) {
    const QStringList lines = ExamSummaryLines(
        {QStringLiteral("42"), QStringLiteral("Dra. Ana"), QStringLiteral("João"),
         QStringLiteral("OS"), QStringLiteral("01/02/2024"), QStringLiteral("Normal"), QString()});
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("Exame   : 42"), QStringLiteral("Medico  : Dra. Ana"),
                           QStringLiteral("Paciente: João"), QStringLiteral("Olho    : OS"),
                           QStringLiteral("Data    : 01/02/2024"),
                           QStringLiteral("Diagnost: Normal"), QStringLiteral("Observ. : ")}));
}

// Arguments as the cases use them: a row id, its status (1 active, 0 inactive) and whether a new
// patient is being typed. Status picks which one of erase and restore is enabled.
TEST(PatientRow, ActionsFollowStatus) {
    const TPatientRowActions active = PatientRowActions(7, 1, false);
    EXPECT_TRUE(active.EraseEnabled);
    EXPECT_FALSE(active.RestoreEnabled);
    EXPECT_TRUE(active.ReloadFields);
    const TPatientRowActions inactive = PatientRowActions(7, 0, false);
    EXPECT_FALSE(inactive.EraseEnabled);
    EXPECT_TRUE(inactive.RestoreEnabled);
    EXPECT_TRUE(inactive.ReloadFields);
    // A new patient being typed is not overwritten by the row the grid shows, active or not.
    EXPECT_FALSE(PatientRowActions(7, 1, true).ReloadFields);
    EXPECT_FALSE(PatientRowActions(7, 0, true).ReloadFields);
    // Id 0 stands for no row: nothing is enabled and nothing is reloaded, whatever the status.
    const TPatientRowActions empty = PatientRowActions(0, 0, false);
    EXPECT_FALSE(empty.EraseEnabled);
    EXPECT_FALSE(empty.RestoreEnabled);
    EXPECT_FALSE(empty.ReloadFields);
}

// PatientKeyAction(key, status) asks only when the key would change the status. Delete on status 1
// proposes 0, and Insert on status 0 proposes 1, each with its own question.
TEST(PatientRow, KeysAskOnlyForAChange) {
    const TPatientKeyAction deactivate = PatientKeyAction(Qt::Key_Delete, 1);
    EXPECT_TRUE(deactivate.Ask);
    EXPECT_EQ(deactivate.Question, QStringLiteral("Deseja Tornar Este Paciente Inativo?"));
    EXPECT_EQ(deactivate.NewStatus, 0);
    const TPatientKeyAction activate = PatientKeyAction(Qt::Key_Insert, 0);
    EXPECT_TRUE(activate.Ask);
    EXPECT_EQ(activate.Question, QStringLiteral("Deseja Tornar Este Paciente Ativo?"));
    EXPECT_EQ(activate.NewStatus, 1);
    // Delete on an inactive row, Insert on an active one, and any other key ask nothing.
    EXPECT_FALSE(PatientKeyAction(Qt::Key_Delete, 0).Ask);
    EXPECT_FALSE(PatientKeyAction(Qt::Key_Insert, 1).Ask);
    EXPECT_FALSE(PatientKeyAction(Qt::Key_A, 1).Ask);
}

TEST(MaskedFields, ValuesReadBack) {
    // Per mask kind, a record number loses its trailing padding but keeps an inner space, and a
    // CPF keeps only its 11 digits. A date comes back as displayed, blank mask included, and an
    // empty display gives the blank mask. CEP and phone come back as displayed when filled and
    // empty when only the mask shows.
    struct {
        TMaskKind Kind;
        const char* Display;
        const char* Expected;
    } const cases[] = {
        {TMaskKind::RecordNumber, "123       ", "123"},
        {TMaskKind::RecordNumber, "          ", ""},
        {TMaskKind::RecordNumber, "1 2       ", "1 2"},
        {TMaskKind::CPF, "529.982.247-25", "52998224725"},
        {TMaskKind::CPF, "   .   .   -  ", ""},
        {TMaskKind::Date, "14/03/1950", "14/03/1950"},
        {TMaskKind::Date, "  /  /    ", "  /  /    "},
        {TMaskKind::Date, "", "  /  /    "},
        {TMaskKind::CEP, "01310-100", "01310-100"},
        {TMaskKind::CEP, "     -   ", ""},
        {TMaskKind::Phone, "(11) 3333-4444", "(11) 3333-4444"},
        {TMaskKind::Phone, "(  )     -    ", ""},
    };
    // All display strings are ASCII, so fromLatin1 converts them exactly; the display text is
    // streamed to name a failing case.
    for (const auto& c : cases) {
        EXPECT_EQ(MaskedFieldValue(c.Kind, QString::fromLatin1(c.Display)),
                  QString::fromLatin1(c.Expected))
            << c.Display;
    }
}

// StateCodes gives a reference to a fixed list. ASSERT_EQ stops the test on a size other than 27
// before the join checks the order, which is not by code alone: AP comes before AM and RS before
// RO.
TEST(FixedLists, StatesInTheirOrder) {
    const QStringList& codes = StateCodes();
    ASSERT_EQ(codes.size(), 27);
    EXPECT_EQ(codes.join(u','),
              QStringLiteral("AC,AL,AP,AM,BA,CE,DF,ES,GO,MA,MT,MS,MG,PA,PB,PR,PE,PI,RJ,RN,RS,"
                             "RO,RR,SC,SP,SE,TO"));
}
