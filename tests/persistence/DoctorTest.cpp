// Doctors on a real server: title, normalisation, optional birth date, duplicates, searches.

#include "DBError.h"
#include "DbFixture.h"

#include <QDate>

using namespace endomira;
using namespace endomira::test;

namespace {

using DoctorTest = TDbFixture;

// Each case stores the title chosen by the sex, with "M" giving "Dr." and "F" giving "Dra.", the
// sex trimmed and read in either case. Words are capitalised except "de", and an empty sex adds no
// title, so "dr" inside the name stays a plain word. The e-mail is stored trimmed and in lower
// case.
TEST_F(DoctorTest, TitleAndNamesAreNormalised) {
    const struct {
        const char* Nome;
        const char* Sexo;
        const char* Stored;
    } cases[] = {
        {"joão silva", "M", "Dr. João Silva"},
        {"dra. maria de souza", "F", "Dra. Maria de Souza"},
        {"  lúcia   ", " f ", "Dra. Lúcia"},
        {"paulo dr freitas", "", "Paulo Dr Freitas"},
    };
    // The counter gives every case its own CRM, because a second doctor with a CRM already stored
    // is refused.
    int crm = 1;
    for (const auto& c : cases) {
        TMedico d = SomeDoctor(QString::number(crm++), QString::fromUtf8(c.Nome));
        d.Sexo = QString::fromUtf8(c.Sexo);
        d.Email = QStringLiteral(" DR@Clinica.com ");
        // On failure the joined texts of the message boxes show which check stopped the save.
        ASSERT_TRUE(DB_.SaveDoctor(d)) << qPrintable(Texts().join(u'|'));
        EXPECT_EQ(Scalar(QStringLiteral("select MED_NOME from MEDICO where MED_ID=:id"),
                         {{QStringLiteral("id"), d.Id}})
                      .toString(),
                  QString::fromUtf8(c.Stored));
        EXPECT_EQ(Scalar(QStringLiteral("select MED_EMAIL from MEDICO where MED_ID=:id"),
                         {{QStringLiteral("id"), d.Id}})
                      .toString(),
                  QStringLiteral("dr@clinica.com"));
    }
    // No save in the loop showed any message box.
    EXPECT_TRUE(Messages_.Shown().empty());
}

// Each case breaks one check and expects exactly its box. The first case has both an empty name
// and the CPF "123" but gets the CPF message, so the CPF is checked before the name.
TEST_F(DoctorTest, EachCheckStopsWithItsOwnBox) {
    const struct {
        const char* Nome;
        const char* Sexo;
        const char* CRM;
        const char* CPF;
        const char* Orgao;
        const char* Email;
        const char* Nascimento;
        const char* Shown;
    } cases[] = {
        {"", "M", "1", "123", "", "", "", "Número de CPF Inválido!"},
        {"  ", "M", "1", "", "", "", "", "Nome de Medico Inválido!"},
        {"ana", "", "1", "", "", "", "",
         "Nome de Médico Inválido\nDigite o título ou selecione o sexo!"},
        {"ana", "F", " ", "", "", "", "", "CRM Inválido!"},
        {"ana", "F", "1", "", "1234567", "", "",
         "Orgão Expeditor deve ter no máximo 6 caracteres!"},
        {"ana", "F", "1", "", "", "ana@x", "", "Email Inválido!"},
        // A text longer than its column is named; a name may pass the column by its title.
        {"ana", "F", "12345678901", "", "", "", "", "CRM deve ter no máximo 10 caracteres!"},
        {"maria aparecida dos santos oliveira de carvalho", "F", "1", "", "", "", "",
         "Nome deve ter no máximo 50 caracteres, título incluído!"},
        {"ana", "F", "1", "", "", "", "31/02/1970", "Data de Nascimento inválida!"},
    };
    for (const auto& c : cases) {
        // Clearing before each case leaves in Texts() only the message of the case at hand.
        Messages_.Clear();
        TMedico d = SomeDoctor(QString::fromUtf8(c.CRM), QString::fromUtf8(c.Nome));
        d.Sexo = QString::fromUtf8(c.Sexo);
        d.CPF = QString::fromUtf8(c.CPF);
        d.Orgao = QString::fromUtf8(c.Orgao);
        d.Email = QString::fromUtf8(c.Email);
        d.Nascimento = QString::fromUtf8(c.Nascimento);
        EXPECT_FALSE(DB_.SaveDoctor(d));
        EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(c.Shown)});
    }
    // No refused case left a row behind.
    EXPECT_EQ(Count(QStringLiteral("MEDICO")), 0);
}

// A date mask with no digits is stored as NULL. A later save with an empty date keeps the stored
// date rather than clearing it.
TEST_F(DoctorTest, BirthDateIsOptionalAndKeptByAnUpdateWithoutIt) {
    TMedico d = SomeDoctor(QStringLiteral("52-1"), QStringLiteral("ana"));
    d.Nascimento = QStringLiteral("  /  /    ");
    ASSERT_TRUE(DB_.SaveDoctor(d));
    const QString birth = QStringLiteral("select MED_NASCIMENTO from MEDICO where MED_ID=:id");
    EXPECT_TRUE(Scalar(birth, {{QStringLiteral("id"), d.Id}}).isNull());

    // Read as day/month/year, so "05/10/1970" is the fifth of October.
    d.Nascimento = QStringLiteral("05/10/1970");
    ASSERT_TRUE(DB_.SaveDoctor(d));
    EXPECT_EQ(Scalar(birth, {{QStringLiteral("id"), d.Id}}).toDate(), QDate(1970, 10, 5));
    d.Nascimento = QString();
    d.Especialidade = QStringLiteral("retina");
    ASSERT_TRUE(DB_.SaveDoctor(d));
    EXPECT_EQ(Scalar(birth, {{QStringLiteral("id"), d.Id}}).toDate(), QDate(1970, 10, 5));
    // The specialty "retina" is stored capitalised as "Retina".
    EXPECT_EQ(Scalar(QStringLiteral("select MED_ESPECIALIDADE from MEDICO")).toString(),
              QStringLiteral("Retina"));
    // One row after three saves: the first save set d.Id, and the two after it updated that row.
    EXPECT_EQ(Count(QStringLiteral("MEDICO")), 1);

    // An id with no row is refused with the not-found box instead of inserting.
    d.Id += 1;
    EXPECT_FALSE(DB_.SaveDoctor(d));
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("ID do Médico não Encontrado!")});
}

TEST_F(DoctorTest, DuplicateCrmAndEmptyCpfs) {
    TMedico a = SomeDoctor(QStringLiteral("52-77"), QStringLiteral("ana"));
    TMedico b = SomeDoctor(QStringLiteral("52-78"), QStringLiteral("bia"));
    ASSERT_TRUE(DB_.SaveDoctor(a));
    ASSERT_TRUE(DB_.SaveDoctor(b));
    EXPECT_NE(a.Id, b.Id);
    EXPECT_EQ(Scalar(QStringLiteral("select MED_CRM from MEDICO where MED_ID=:id"),
                     {{QStringLiteral("id"), b.Id}})
                  .toString(),
              QStringLiteral("52-78"));
    // Same CRM as a under another name: refused with the duplicate box.
    TMedico c = SomeDoctor(QStringLiteral("52-77"), QStringLiteral("carla"));
    EXPECT_FALSE(DB_.SaveDoctor(c));
    EXPECT_EQ(Texts(),
              QStringList{QStringLiteral("ERRO! CRM DUPLICADO!\n\nNão é Possível Cadastrar !")});
    // The refused doctor keeps the id -1 and gets no row id.
    EXPECT_EQ(c.Id, -1);
}

// ListDoctors takes a name filter, a status and an order column, and returns how many rows it
// found. Status 1 lists the active doctors, so the deactivated c is left out.
TEST_F(DoctorTest, StatusAndSearch) {
    TMedico a = SomeDoctor(QStringLiteral("3"), QStringLiteral("ana paula lima"));
    TMedico b = SomeDoctor(QStringLiteral("1"), QStringLiteral("paulo lima"));
    TMedico c = SomeDoctor(QStringLiteral("2"), QStringLiteral("carla paula"));
    ASSERT_TRUE(DB_.SaveDoctor(a) && DB_.SaveDoctor(b) && DB_.SaveDoctor(c));
    EXPECT_TRUE(DB_.DeactivateDoctor(c.Id));
    EXPECT_FALSE(DB_.DeactivateDoctor(c.Id + 10));
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("ID do Médico não Encontrado!")});

    // Reads the names from IBQMedList, the list that ListDoctors fills, in its row order.
    auto names = [&] {
        QStringList values;
        for (int row = 0; row < DM_.IBQMedList().rowCount(); ++row) {
            values << DM_.IBQMedList().Value(row, QStringLiteral("MED_NOME")).toString();
        }
        return values;
    };
    // With no order column the list comes sorted by name.
    EXPECT_EQ(DB_.ListDoctors(QString(), 1, QString()), 2);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Dr. Ana Paula Lima"),
                                    QStringLiteral("Dr. Paulo Lima")}));
    // A lower-case column name is accepted and sorts by CRM, so "1" comes before "3".
    EXPECT_EQ(DB_.ListDoctors(QString(), 1, QStringLiteral("med_crm")), 2);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Dr. Paulo Lima"),
                                    QStringLiteral("Dr. Ana Paula Lima")}));
    // The filter matches a run of the name in any case: "paula lima" lies only in "ana paula
    // lima".
    EXPECT_EQ(DB_.ListDoctors(QStringLiteral("PAULA lima"), 1, QString()), 1);
    // Accents count no more than case.
    TMedico d = SomeDoctor(QStringLiteral("4"), QStringLiteral("joão gonçalves"));
    ASSERT_TRUE(DB_.SaveDoctor(d));
    EXPECT_EQ(DB_.ListDoctors(QStringLiteral("joao GONCALVES"), 1, QString()), 1);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Dr. João Gonçalves")});
    EXPECT_EQ(DB_.ListDoctors(QStringLiteral("páula"), 1, QString()), 1);
    // A 120-character filter finds nothing.
    EXPECT_EQ(DB_.ListDoctors(QString(120, u'x'), 1, QString()), 0);
    // Status 0 lists only the deactivated doctors, which leaves Carla.
    EXPECT_EQ(DB_.ListDoctors(QStringLiteral("paula"), 0, QStringLiteral("MED_ID")), 1);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Dr. Carla Paula")});
    // An order text that is not a column name throws TDBError.
    EXPECT_THROW(DB_.ListDoctors(QString(), 1, QStringLiteral("1; drop table MEDICO")), TDBError);
}

} // namespace
