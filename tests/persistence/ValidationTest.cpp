// Checks and texts of the record layer that need no database.

#include "DBError.h"
#include "ExamImages.h"
#include "Schema.h"
#include "UBDEndomira.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace endomira;

// A wrong digit in either of the last two positions fails, as do ten or twelve digits and
// punctuation. An empty text also fails. Runs of one repeated digit pass, and so does a trailing
// space.
TEST(IsValidCPF, PublishedCheckDigits) {
    const struct {
        const char* Text;
        bool Valid;
    } cases[] = {
        {"52998224725", true},  {"11144477735", true}, {"52998224724", false},
        {"52998224715", false}, {"5299822472", false}, {"529982247250", false},
        {"11111111111", true},  {"00000000000", true}, {"529.982.247-25", false},
        {"52998224725 ", true}, {"", false},
    };
    for (const auto& c : cases) {
        // The case text follows any failure so the failing input can be identified.
        EXPECT_EQ(TBDEndomira::IsValidCPF(QString::fromUtf8(c.Text)), c.Valid) << c.Text;
    }
}

// Leap days follow the Gregorian rules: 2000 is a leap year and 1900 is not. Year 0000, day 00,
// month 13, day 40, a blank mask, single-digit fields and dashes all fail, while 31/12/9999
// passes.
TEST(IsValidDate, CalendarDatesOnly) {
    const struct {
        const char* Text;
        bool Valid;
    } cases[] = {
        {"29/02/2020", true},  {"31/02/2020", false}, {"29/02/2019", false}, {"29/02/2000", true},
        {"29/02/1900", false}, {"31/12/9999", true},  {"01/01/0000", false}, {"00/05/2000", false},
        {"15/13/2000", false}, {"  /  /    ", false}, {"1/1/2000", false},   {"40/01/2000", false},
        {"14-03-1950", false}, {"14/03/1950", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TBDEndomira::IsValidDate(QString::fromUtf8(c.Text)), c.Valid) << c.Text;
    }
}

// The first word is always capitalised, a particle between words is lowered, and a particle in
// last place is capitalised. Letters outside ASCII change case too.
TEST(ProperCaseName, WordsCapitalisedParticlesLowered) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"maria das dores", "Maria das Dores"},
        {"ana dosvaldo", "Ana dosvaldo"},
        {"JOÃO DA SILVA", "João da Silva"},
        {"dom pedro de alcântara", "Dom Pedro de Alcântara"},
        {"de souza", "De Souza"},
        {"élio  de  araújo", "Élio  de  Araújo"},
        {"ÿves µm", "Ÿves µm"},
        {"maria da", "Maria Da"},
    };
    for (const auto& c : cases) {
        const QString out = TBDEndomira::ProperCaseName(QString::fromUtf8(c.In));
        EXPECT_EQ(out, QString::fromUtf8(c.Out)) << c.In;
        // The size check shows that spaces are neither collapsed nor trimmed and that no letter's
        // case change alters the length.
        EXPECT_EQ(out.size(), QString::fromUtf8(c.In).size());
    }
}

TEST(IsValidEmail, NeedsAtAndDotWithoutSpaces) {
    // An empty address passes, so the field is optional. A missing dot, a missing "@" or a space
    // each makes an address fail.
    EXPECT_TRUE(TBDEndomira::IsValidEmail(QString()));
    EXPECT_TRUE(TBDEndomira::IsValidEmail(QStringLiteral("ana@clinica.com.br")));
    EXPECT_FALSE(TBDEndomira::IsValidEmail(QStringLiteral("ana@clinica")));
    EXPECT_FALSE(TBDEndomira::IsValidEmail(QStringLiteral("ana.clinica.com")));
    EXPECT_FALSE(TBDEndomira::IsValidEmail(QStringLiteral("ana maria@clinica.com")));
}

// The first argument chooses which constraint names get a specific text. Under kind 1, the record
// number and CPF constraints are translated, and any other key violation becomes "ERRO
// Inesperado!" followed by at most 150 characters of the server text. Kind 2 knows only the CRM
// constraint.
TEST(DBErrorText, TranslatesServerMessages) {
    const QString dupPront = QStringLiteral(
        "violation of PRIMARY or UNIQUE KEY constraint \"UNQ_3_PAC_PRONTUARIO\" on table "
        "\"PACIENTE\" - Problematic key value is (\"PAC_PRONTUARIO\" = 12)");
    const QString dupCpf = QStringLiteral(
        "violation of PRIMARY or UNIQUE KEY constraint \"INTEG_6\" on table \"PACIENTE\"");
    const QString dupCrm = QStringLiteral(
        "violation of PRIMARY or UNIQUE KEY constraint \"UNQ_8_MED_CRM\" on table \"MEDICO\"");
    const QString dupOther = QStringLiteral(
        "violation of PRIMARY or UNIQUE KEY constraint \"PK_PACIENTE\" on table \"PACIENTE\"");
    // At 200 characters, longText shows that kind 3 passes server text through unchanged but cut
    // to 150 characters.
    const QString longText = QString(200, u'x');
    const struct {
        int Kind;
        QString Message;
        QString Shown;
    } cases[] = {
        {1, dupPront,
         QStringLiteral(
             "ERRO! PRONTUÁRIO DUPLICADO!\n\nNão é Possível Cadastrar Prontuário Duplicado!")},
        {1, dupCpf,
         QStringLiteral("ERRO! CPF DUPLICADO!\n\nNão é Possível Cadastrar CPF Duplicado!")},
        {1, dupOther, QStringLiteral("ERRO Inesperado!\n") + dupOther.left(150)},
        {2, dupCrm, QStringLiteral("ERRO! CRM DUPLICADO!\n\nNão é Possível Cadastrar !")},
        {2, dupPront, QStringLiteral("ERRO Inesperado!\n") + dupPront.left(150)},
        {1, QStringLiteral("conversion error from string \"x\" - not a valid date"),
         QStringLiteral("Data de Nascimento inválida!")},
        {2, QStringLiteral("not a valid date"), QStringLiteral("not a valid date")},
        {3, dupCrm, dupCrm},
        {3, longText, longText.left(150)},
        {1, QStringLiteral("violation of PRIMARY"),
         QStringLiteral("ERRO Inesperado!\n") + QStringLiteral("violation of PRIMARY")},
    };
    // For example, a short unknown violation under kind 1 keeps its whole text after the prefix,
    // because left(150) of a shorter string is the string itself.
    for (const auto& c : cases) {
        EXPECT_EQ(TBDEndomira::DBErrorText(c.Kind, c.Message), c.Shown)
            << c.Kind << " " << qPrintable(c.Message);
    }
}

TEST(DBErrorText, ServerWordsWithAKnownCauseBecomePortuguese) {
    const struct {
        const char* Server;
        const char* Shown;
    } cases[] = {
        {"arithmetic exception, numeric overflow, or string truncation - string right truncation "
         "- expected length 20, actual 21",
         "Um texto é mais longo do que o campo do banco de dados permite: no máximo 20 "
         "caracteres, e o texto tem 21."},
        {"Malformed string - Cannot transliterate character between character sets",
         "O texto contém um caractere que o banco de dados não aceita (fora do conjunto WIN1252, "
         "o das letras e símbolos do português)."},
        {"Unable to complete network request to host \"localhost\". - Failed to establish a "
         "connection.",
         "O servidor de banco de dados não está em execução: não foi possível conectar a ele "
         "nesta máquina."},
        {"connection rejected by remote interface", "O servidor de banco de dados não responde."},
        {"Error reading data from the connection.",
         "A conexão com o servidor de banco de dados foi perdida."},
        {"Your user name and password are not defined. Ask your database administrator to set up "
         "a Firebird login.",
         "O servidor de banco de dados recusou o usuário e a senha do programa."},
        {"Use of database at location /srv/x/Endomira.FDB is not allowed by server "
         "configuration - IProvider::attachDatabase failed when loading mapping cache",
         "A configuração do servidor de banco de dados não permite abrir \"/srv/x/Endomira.FDB\": "
         "a pasta não está entre as pastas permitidas."},
        {"I/O error during \"open\" operation for file \"/srv/x/E.FDB\" - Error while trying to "
         "open file - No such file or directory",
         "O arquivo de banco de dados \"/srv/x/E.FDB\" não existe."},
        {"I/O error during \"write\" operation for file \"/srv/x/E.FDB\" - Error while trying to "
         "write to file - No space left on device",
         "Não há espaço no disco para o arquivo de banco de dados \"/srv/x/E.FDB\"."},
        {"deadlock - update conflicts with concurrent update - concurrent transaction number is 9",
         "O registro está sendo alterado por outra conexão; tente novamente."},
    };
    for (const auto& c : cases) {
        const QString server = QString::fromUtf8(c.Server);
        // The known causes give the same text whatever the kind, and OperatorDBText gives it as
        // well. File paths and the two lengths in the server text carry over into the Portuguese
        // text.
        for (const int kind : {1, 2, 3}) {
            EXPECT_EQ(TBDEndomira::DBErrorText(kind, server), QString::fromUtf8(c.Shown))
                << kind << " " << c.Server;
        }
        EXPECT_EQ(OperatorDBText(server), QString::fromUtf8(c.Shown));
    }
    // Words of no known cause stay as the server wrote them.
    EXPECT_EQ(OperatorDBText(QStringLiteral("table unknown - XPTO")),
              QStringLiteral("table unknown - XPTO"));
}

TEST(ExamFolder, NamesAndStoredFrame) {
    // Numbers are zero-padded to four digits, and a number with five digits keeps all of them.
    EXPECT_EQ(ExamFolderName(7), QStringLiteral("0007"));
    EXPECT_EQ(ExamFolderName(123), QStringLiteral("0123"));
    EXPECT_EQ(ExamFolderName(10000), QStringLiteral("10000"));
    EXPECT_EQ(ExamFolderName(12345), QStringLiteral("12345"));

    std::vector<TExamFrameImages> frames(7);
    // With no frame marked, the choice is 0. With frames 0, 2 and 5 marked, it is 5, the last
    // marked one. An empty list also gives 0.
    EXPECT_EQ(ChooseStoredFrame(frames), 0u);
    frames[0].UseInCalculation = frames[2].UseInCalculation = frames[5].UseInCalculation = true;
    EXPECT_EQ(ChooseStoredFrame(frames), 5u);
    EXPECT_EQ(ChooseStoredFrame({}), 0u);
}

// Frame records that own their bitmaps through pointers convert as well as plain images.
TEST(ExamFolder, FrameRecordsOfEitherKindConvert) {
    // The frame record's images are unique_ptr members and its flag is an unsigned char.
    // ExamFrameImages must accept this layout as well as plain images.
    struct TPointerRecord {
        std::unique_ptr<QImage> Image, CropOriginal, CropProcessed;
        unsigned char UseInCalculation = 0;
    };
    std::vector<TPointerRecord> records(2);
    records[1].Image = std::make_unique<QImage>(4, 3, QImage::Format_RGB888);
    records[1].UseInCalculation = 1;
    const std::vector<TExamFrameImages> images = ExamFrameImages(records);
    ASSERT_EQ(images.size(), 2u);
    // A null pointer converts to a null image, while a set pointer's image keeps its 4 by 3 size.
    EXPECT_TRUE(images[0].Image.isNull());
    EXPECT_EQ(images[1].Image.size(), QSize(4, 3));
    EXPECT_TRUE(images[1].CropOriginal.isNull());
    // A flag of 1 counts as marked, so record 1 is the frame chosen.
    EXPECT_EQ(ChooseStoredFrame(images), 1u);
}

TEST(ExamFolder, RootFindsExistingFoldersWhateverTheirCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.path() + QStringLiteral("/endomira");
    ASSERT_TRUE(QDir().mkpath(program));
    // No database folder: the sibling Data folder, spelled as the program spells it.
    EXPECT_EQ(ExamImageRoot(program), dir.path() + QStringLiteral("/Data/DataBase/DBimages"));
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/data/DATABASE")));
    EXPECT_EQ(ExamImageRoot(program), dir.path() + QStringLiteral("/data/DATABASE/DBimages"));
    // A "Database" folder beside the program, as an installation has it.
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/Database")));
    EXPECT_EQ(ExamImageRoot(program), program + QStringLiteral("/Database/DBimages"));
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/Database/dbimages")));
    // An existing dbimages folder keeps its lowercase spelling in the returned path.
    EXPECT_EQ(ExamImageRoot(program), program + QStringLiteral("/Database/dbimages"));
}

TEST(Schema, SortColumnsAreRecognisedOnlyByName) {
    // A name that matches a column in any case returns the list's own spelling. A name with
    // anything appended, or a column from another list, returns an empty string.
    EXPECT_EQ(FindColumn(PatientListColumns(), QStringLiteral("pac_nome")),
              QStringLiteral("PAC_NOME"));
    EXPECT_EQ(FindColumn(ExamSummaryColumns(), QStringLiteral("EXM_MED_NOME")),
              QStringLiteral("EXM_MED_NOME"));
    EXPECT_TRUE(
        FindColumn(PatientListColumns(), QStringLiteral("PAC_NOME; drop table x")).isEmpty());
    EXPECT_TRUE(FindColumn(DoctorColumns(), QStringLiteral("PAC_NOME")).isEmpty());
}
