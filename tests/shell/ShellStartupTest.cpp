// The main window's start-up work against a real database server: a good installation, and each
// way the start can fail, which the operator must see in a box while the program stays open.

#include "ShellStartup.h"
#include "DataModuleShellDatabase.h"
#include "MessageService.h"
#include "RealText.h"
#include "ShellTestFolder.h"
#include "SilentServer.h"
#include "UBIniSettings.h"
#include "UDataModule1.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace endomira;

// Fixture for RunStartup against a real server: a fresh folder, a recorder of message boxes, and
// the data module with the database adapter over it.
class ShellStartup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Folder.IsValid()); }
    // RunStartup can install program settings and change the decimal separator, so both are reset
    // for the next test.
    void TearDown() override {
        SetProgramSettings(nullptr);
        SetDecimalSeparator(QChar(u'.'));
    }

    shelltest::TProgramFolderFixture Folder;
    TMessageRecorder Boxes;
    TDataModule1 DataModule;
    // Database takes DataModule by reference, so it is declared after it: built after it and
    // destroyed before it.
    TDataModuleShellDatabase Database{DataModule};
};

// A good start shows no box, keeps settings whose ini path is the folder's, connects to the
// folder's database through localhost, leaves a transaction open with the patients list active,
// and reads the database version.
TEST_F(ShellStartup, AGoodInstallationLoadsTheSettingsAndOpensTheDatabase) {
    Folder.CreateDatabase();
    EXPECT_EQ(RunStartup(Folder.Path(), Database), TStartupState::Ready);
    EXPECT_TRUE(Boxes.Shown().empty());
    ASSERT_NE(ProgramSettings(), nullptr);
    EXPECT_EQ(ProgramSettings()->GetIniPath(), Folder.IniPath());
    EXPECT_TRUE(DataModule.Connected());
    EXPECT_EQ(DataModule.DatabaseName(), QStringLiteral("localhost:") + Folder.DatabasePath());
    EXPECT_TRUE(DataModule.InTransaction());
    EXPECT_TRUE(DataModule.ListActive(TDataModule1::TList::Patients));
    EXPECT_EQ(Database.Version(), QStringLiteral("1.1.0.0"));
}

// One unconvertible key stops the start at NoSettings: the box names key, section, bad value and
// file, no settings are kept and the database is never connected.
TEST_F(ShellStartup, ASettingsKeyThatDoesNotConvertIsNamedAndNothingElseIsTried) {
    Folder.CreateDatabase();
    Folder.WriteIni(shelltest::FullIni().replace(QStringLiteral("maxFrames=20\n"),
                                                 QStringLiteral("maxFrames=vinte\n")));
    EXPECT_EQ(RunStartup(Folder.Path(), Database), TStartupState::NoSettings);
    ASSERT_EQ(Boxes.Shown().size(), 1u);
    const TMessage& box = Boxes.Shown()[0];
    EXPECT_EQ(box.Title, QStringLiteral("Erro"));
    for (const QString& part : {QStringLiteral("maxFrames"), QStringLiteral("CAPTURE"),
                                QStringLiteral("vinte"), Folder.IniPath()}) {
        EXPECT_TRUE(box.Text.contains(part)) << qPrintable(box.Text);
    }
    EXPECT_EQ(ProgramSettings(), nullptr);
    EXPECT_FALSE(DataModule.Connected());
}

// Each case rewrites or removes the ini file and expects one box that says what is wrong and names
// the file.
TEST_F(ShellStartup, AMissingKeyOrABadFileIsNamedAsSuch) {
    const struct {
        const char* Case;
        QByteArray Content; // null: no file
        const char* Says;
    } cases[] = {
        {"missing key",
         shelltest::FullIni().replace(QStringLiteral("pixelToPaq=3.6\n"), QString()).toUtf8(),
         "falta a chave \"pixelToPaq\" na seção [METRICS]"},
        {"no file", QByteArray(), "não foi encontrado"},
        {"empty file", QByteArray(""), "está vazio"},
        {"not text", QByteArray("\0\0\0\x01", 4), "não é um arquivo de texto"},
    };
    for (const auto& c : cases) {
        // Removed first so no case sees the previous case's file; the no-file case depends on
        // this.
        QFile::remove(Folder.IniPath());
        // Null and empty differ here: QByteArray() is null and skips the write, while
        // QByteArray("") is empty but not null and makes an empty file.
        if (!c.Content.isNull()) {
            QFile file(Folder.IniPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.Content);
        }
        // Cleared so the one-box check covers this case alone.
        Boxes.Clear();
        EXPECT_EQ(RunStartup(Folder.Path(), Database), TStartupState::NoSettings) << c.Case;
        ASSERT_EQ(Boxes.Shown().size(), 1u);
        const QString text = Boxes.Shown()[0].Text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.Says))) << c.Case << ": " << qPrintable(text);
        EXPECT_TRUE(text.contains(Folder.IniPath())) << qPrintable(text);
        EXPECT_FALSE(text.contains(QStringLiteral("'error'"))) << qPrintable(text);
        EXPECT_EQ(ProgramSettings(), nullptr);
    }
}

// No database is created here, so the first case finds no file; the later cases write the file and
// so must come after it.
TEST_F(ShellStartup, DatabaseFailuresNameTheirCauseInPortuguese) {
    const QFile::Permissions everyone =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther;
    const struct {
        const char* Case;
        QByteArray Content; // empty: no file at all
        QFile::Permissions Permissions;
        const char* ClientSays;
    } cases[] = {
        {"missing file", QByteArray(), everyone, "O arquivo de banco de dados \"%1\" não existe."},
        {"not a database", QByteArray(8192, 'x'), everyone,
         "O arquivo \"%1\" não é um banco de dados válido."},
        // Owned by another user and closed to the server's.
        {"unreadable file", QByteArray(8192, 'x'), QFile::ReadOwner,
         "O servidor de banco de dados não tem permissão para usar o arquivo \"%1\"."},
    };
    for (const auto& c : cases) {
        if (!c.Content.isEmpty()) {
            QFile file(Folder.DatabasePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.Content);
            file.close();
            // Permissions are set after the file is closed, so the write itself is not refused.
            file.setPermissions(c.Permissions);
        }
        Boxes.Clear();
        EXPECT_EQ(RunStartup(Folder.Path(), Database), TStartupState::NoDatabase) << c.Case;
        ASSERT_EQ(Boxes.Shown().size(), 1u) << c.Case;
        const TMessage& box = Boxes.Shown()[0];
        EXPECT_EQ(box.Title, QStringLiteral("Erro"));
        EXPECT_TRUE(box.Text.contains(Folder.DatabasePath())) << qPrintable(box.Text);
        // The client's sentence, with the path filled in, must appear in the box.
        EXPECT_TRUE(box.Text.contains(QString::fromUtf8(c.ClientSays).arg(Folder.DatabasePath())))
            << c.Case << ": " << qPrintable(box.Text);
        // The connection step named the file even though it is not there.
        EXPECT_EQ(DataModule.DatabaseName(), QStringLiteral("localhost:") + Folder.DatabasePath());
        // The settings were loaded before the database was tried.
        EXPECT_NE(ProgramSettings(), nullptr);
        EXPECT_FALSE(DataModule.Connected());
    }
}

// A silent server with a 2-second limit ends the start at NoDatabase with a message giving that
// limit, and the wait callback must run more than once meanwhile.
TEST_F(ShellStartup, AServerThatNeverAnswersEndsTheWaitWithAMessage) {
    Folder.CreateDatabase();
    shelltest::TSilentServer silent;
    ASSERT_TRUE(silent.IsValid());
    DataModule.SetServerForTest(silent.Server(), 2);
    int waits = 0;
    EXPECT_EQ(RunStartup(Folder.Path(), Database, [&] { ++waits; }), TStartupState::NoDatabase);
    ASSERT_EQ(Boxes.Shown().size(), 1u);
    EXPECT_EQ(Boxes.Shown()[0].Title, QStringLiteral("Erro"));
    EXPECT_TRUE(Boxes.Shown()[0].Text.contains(
        QStringLiteral("O servidor de banco de dados não respondeu em 2 segundos.")))
        << qPrintable(Boxes.Shown()[0].Text);
    EXPECT_GT(waits, 1) << "the caller was not kept alive while the server was awaited";
    EXPECT_FALSE(DataModule.Connected());

    // The same installation with the server back opens normally.
    Boxes.Clear();
    // Putting back localhost and the module's default timeout shows that the failure left no state
    // that blocks the next start.
    DataModule.SetServerForTest(QStringLiteral("localhost"), TDataModule1::kConnectTimeoutSeconds);
    EXPECT_EQ(RunStartup(Folder.Path(), Database), TStartupState::Ready);
    EXPECT_TRUE(Boxes.Shown().empty());
}
