// The database as the installation tool creates it, the upgrade of "1.0.0.0" databases and the
// connection's failures.

#include "DBError.h"
#include "DatabaseFile.h"
#include "DbFixture.h"

#include <QFileInfo>
#include <QProcess>

using namespace endomira;
using namespace endomira::test;

namespace {

using SchemaTest = TDbFixture;

class LegacySchemaTest : public TDbFixture {
protected:
    LegacySchemaTest() : TDbFixture(TSchemaVersion::Legacy) {}

    // Save builds a patient that passes every other check, sets only its record number and CPF,
    // and returns SavePatient's result. A refusal therefore shows as false, and its message goes
    // to the recorder.
    bool Save(const QString& prontuario, const QString& cpf) {
        TPaciente p = SomePatient(prontuario, QStringLiteral("paciente ") + prontuario);
        p.CPF = cpf;
        return DB_.SavePatient(p);
    }
};

TEST_F(SchemaTest, CreatedDatabaseHasTheCurrentVersionAndNamedConstraints) {
    // The checks below read the server's system and monitoring tables through the fixture's own
    // transaction, so they see the file exactly as CreateDatabaseFile left it.
    EXPECT_EQ(DB_.GetDBVersion(), kCurrentDBVersion);
    // No constraint is left to the server's own numbering.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS where "
                                    "RDB$CONSTRAINT_NAME starting with 'INTEG_'"))
                  .toInt(),
              0);
    // The created file must have 8192-byte pages, and the database's default character set must be
    // WIN1252. The name is trimmed because the server pads the stored name.
    EXPECT_EQ(Scalar(QStringLiteral("select MON$PAGE_SIZE from MON$DATABASE")).toInt(), 8192);
    EXPECT_EQ(
        Scalar(QStringLiteral("select trim(RDB$CHARACTER_SET_NAME) from RDB$DATABASE")).toString(),
        QStringLiteral("WIN1252"));
    // A new patient, doctor and exam start active.
    DM_.Execute({QStringLiteral("insert into MEDICO (MED_CRM) values ('1')")});
    // The insert names only the CRM, so the status of 1 can only come from the column's default
    // and not from the statement.
    EXPECT_EQ(Scalar(QStringLiteral("select MED_STATUS from MEDICO")).toInt(), 1);
}

// The lengths the forms and the saves hold texts to are those the server has for every text
// column of the database the tool created.
TEST_F(SchemaTest, TextColumnLengthsAreThoseOfTheCreatedDatabase) {
    // The query lists every column of user tables (system flag 0 and not a view) whose field type
    // is one of the two codes selected, together with the character length the server records for
    // it.
    QSqlQuery q = DM_.Execute({QStringLiteral(
        "select trim(rf.RDB$FIELD_NAME), f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS rf "
        "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
        "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and r.RDB$VIEW_BLR is null "
        "and f.RDB$FIELD_TYPE in (14, 37)")});
    int columns = 0;
    // Each column is looked up by its name as stored and again in lower case, so TextColumnLength
    // must match names whatever their case.
    while (TDataModule1::Next(q)) {
        ++columns;
        const QString column = q.value(0).toString();
        EXPECT_EQ(TextColumnLength(column), q.value(1).toInt()) << qPrintable(column);
        EXPECT_EQ(TextColumnLength(column.toLower()), q.value(1).toInt());
    }
    // Requiring more than 40 rows keeps the loop from passing without checking anything, which
    // would happen if the query matched no column.
    EXPECT_GT(columns, 40);
    // A column the query does not list, a column left without a limit and an unknown name all give
    // 0 rather than a length.
    EXPECT_EQ(TextColumnLength(QStringLiteral("PAC_ID")), 0);
    EXPECT_EQ(TextColumnLength(QStringLiteral("PAC_OBSERVACOES")), 0);
    EXPECT_EQ(TextColumnLength(QStringLiteral("NO_SUCH_COLUMN")), 0);
}

TEST_F(SchemaTest, TheToolRefusesAnExistingFileAndLeavesItAlone) {
    TPaciente p = SomePatient(QStringLiteral("1"), QStringLiteral("ana"));
    ASSERT_TRUE(DB_.SavePatient(p));
    DM_.Commit();
    // The size is taken after the commit. An unchanged size and unchanged row counts afterwards
    // show that the refused create did not rewrite the file.
    const qint64 size = QFileInfo(Database_.Path()).size();
    try {
        // The call must throw a TDBError whose message contains "já existe". Reaching the next
        // line means the existing file was accepted.
        CreateDatabaseFile(Database_.Path(), TSchemaVersion::Current, true);
        ADD_FAILURE() << "an existing database was accepted";
    } catch (const TDBError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("já existe")))
            << qPrintable(error.Message());
    }
    EXPECT_EQ(QFileInfo(Database_.Path()).size(), size);
    EXPECT_EQ(Count(QStringLiteral("PACIENTE")), 1);
    // No doctors shows that the examples asked for by the third argument were not added to the
    // existing file.
    EXPECT_EQ(Count(QStringLiteral("MEDICO")), 0);
}

TEST_F(SchemaTest, ADatabaseIsCreatedWholeOrNotAtAll) {
    // Half.FDB is a path in the test folder that must not exist until the last, successful create.
    const QString path = Database_.Folder() + QStringLiteral("/Half.FDB");
    // A schema statement the server refuses, then examples that cannot be saved (no tables):
    // both fail after the file was made.
    const QStringList broken = SchemaStatements(TSchemaVersion::Current)
                               << QStringLiteral("CREATE TABLE X (Y NO_TYPE)");
    // The extra statement fails only after the earlier ones have run on the new file. The throw
    // must still leave no file behind.
    EXPECT_THROW(CreateDatabaseFile(path, broken, false), TDBError);
    EXPECT_FALSE(QFileInfo::exists(path));
    // An empty statement list creates no tables, so adding the examples fails, and again no file
    // may remain.
    EXPECT_THROW(CreateDatabaseFile(path, QStringList(), true), TDBError);
    EXPECT_FALSE(QFileInfo::exists(path));
    // Nothing is in the way of a whole one.
    CreateDatabaseFile(path, TSchemaVersion::Current, false);
    EXPECT_TRUE(QFileInfo::exists(path));
    DropDatabaseFile(path);
}

TEST_F(SchemaTest, TheToolSaysInPortugueseThatNothingWasCreated) {
    const QString folder = Database_.Folder();
    // One path lies in a folder that does not exist. The other is the fixture's own database,
    // which already exists.
    const struct {
        QString Path;
        QString Says;
    } cases[] = {
        {folder + QStringLiteral("/none/E.FDB"),
         QStringLiteral("A pasta de \"%1/none/E.FDB\" não existe.").arg(folder)},
        {folder + QStringLiteral("/Endomira.FDB"), QStringLiteral("já existe; nada foi alterado")},
    };
    for (const auto& c : cases) {
        QProcess tool;
        // ENDOMIRA_DBINIT_TOOL is the tool's path, given by the build, and the target file is its
        // only argument.
        tool.start(QStringLiteral(ENDOMIRA_DBINIT_TOOL), {c.Path});
        // The 60-second limit makes a hung tool fail the test instead of blocking it.
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 1);
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_TRUE(
            err.startsWith(QStringLiteral("endomira-dbinit: nenhum banco de dados foi criado: ")))
            << qPrintable(err);
        EXPECT_TRUE(err.contains(c.Says)) << qPrintable(err);
        // Exactly one newline means the prefix and the cause are reported together on a single
        // line.
        EXPECT_EQ(err.count(u'\n'), 1);
    }
}

TEST_F(SchemaTest, ExamplesAreAddedThroughTheProgramsSavesInEitherVersion) {
    // Both versions use the same path in turn. The file is dropped at the end of each pass, so the
    // next create does not find it already there.
    for (const TSchemaVersion version : {TSchemaVersion::Current, TSchemaVersion::Legacy}) {
        const QString path = Database_.Folder() + QStringLiteral("/Examples.FDB");
        CreateDatabaseFile(path, version, true);
        {
            // The inner block ends this data module and its access object before DropDatabaseFile
            // runs on the file they opened.
            TDataModule1 other;
            other.ConnectDatabase(path);
            TBDEndomira db(other);
            EXPECT_EQ(db.GetDBVersion(),
                      version == TSchemaVersion::Legacy ? kLegacyDBVersion : kCurrentDBVersion);
            // The empty filters list everything, and both lists must hold at least the two example
            // records.
            EXPECT_GE(db.ListDoctors(QString(), 1, QString()), 2);
            EXPECT_GE(db.ListPatients(QString(), 1, 0, QString(), -1, QString(), QString(),
                                      QString(), QString(), 0),
                      2);
            // The first listed patient must carry a name longer than three characters, not an
            // empty field.
            EXPECT_TRUE(other.IBQPacList().Value(0, QStringLiteral("PAC_NOME")).toString().size() >
                        3);
        }
        DropDatabaseFile(path);
    }
}

TEST_F(LegacySchemaTest, UpgradeDropsTheUniqueCpfOnceAndSilently) {
    EXPECT_EQ(DB_.GetDBVersion(), QStringLiteral("1.0.0.0"));
    // Under the legacy schema, a second patient with the same CPF is refused, and so is a second
    // patient with no CPF.
    ASSERT_TRUE(Save(QStringLiteral("1"), QStringLiteral("52998224725")));
    EXPECT_FALSE(Save(QStringLiteral("2"), QStringLiteral("52998224725")));
    ASSERT_TRUE(Save(QStringLiteral("3"), QString()));
    EXPECT_FALSE(Save(QStringLiteral("4"), QString()));
    const QString duplicate =
        QStringLiteral("ERRO! CPF DUPLICADO!\n\nNão é Possível Cadastrar CPF Duplicado!");
    // Each refusal shows the CPF duplicate text once, in order.
    EXPECT_EQ(Texts(), (QStringList{duplicate, duplicate}));
    Messages_.Clear();

    // The patient manager opens: upgrade, then its list (which commits).
    DB_.CheckDBUpgrade();
    DM_.ReopenList(QStringLiteral("patient"));
    DB_.CheckDBUpgrade();
    DM_.ReopenList(QStringLiteral("patient"));
    EXPECT_TRUE(Messages_.Shown().empty());
    EXPECT_EQ(DB_.GetDBVersion(), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS where "
                                    "RDB$CONSTRAINT_NAME = 'INTEG_6'"))
                  .toInt(),
              0);

    // The saves refused before now succeed, including a third patient with no CPF.
    EXPECT_TRUE(Save(QStringLiteral("2"), QStringLiteral("52998224725")));
    EXPECT_TRUE(Save(QStringLiteral("4"), QString()));
    EXPECT_TRUE(Save(QStringLiteral("5"), QString()));
    EXPECT_TRUE(Messages_.Shown().empty()) << qPrintable(Texts().join(u'|'));
    // Five patients are stored: numbers 1 and 3 from before the upgrade, and 2, 4 and 5 after it.
    EXPECT_EQ(Count(QStringLiteral("PACIENTE")), 5);
    // The record number stays unique.
    EXPECT_FALSE(Save(QStringLiteral("5"), QString()));
    // Only the record number text is shown this time, so the refusal comes from the record
    // number's own constraint.
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("ERRO! PRONTUÁRIO DUPLICADO!\n\nNão é Possível "
                                                  "Cadastrar Prontuário Duplicado!")});
}

TEST_F(SchemaTest, UpgradeLeavesACurrentDatabaseAlone) {
    // On a database already at kCurrentDBVersion, the upgrade changes nothing and shows nothing.
    DB_.CheckDBUpgrade();
    EXPECT_TRUE(Messages_.Shown().empty());
    EXPECT_EQ(DB_.GetDBVersion(), kCurrentDBVersion);
}

TEST_F(SchemaTest, ConnectionFailuresRaiseTheClientsMessage) {
    TDataModule1 other;
    try {
        other.ConnectDatabase(Database_.Folder() + QStringLiteral("/Missing.FDB"));
        ADD_FAILURE() << "a missing file was opened";
    } catch (const TDBError& error) {
        // The error must name the missing file, and the data module must stay disconnected
        // afterwards.
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Missing.FDB")))
            << qPrintable(error.Message());
    }
    EXPECT_FALSE(other.Connected());
}

TEST_F(SchemaTest, ALostConnectionFailsOneSaveAndTheNextTryAttachesAgain) {
    TPaciente p = SomePatient(QStringLiteral("1"), QStringLiteral("ana"));
    ASSERT_TRUE(DB_.SavePatient(p));
    // EndOwnConnection(true) commits first and then has a second connection end this attachment.
    // The next save must therefore start its transaction on an attachment that no longer exists.
    const int attachment = EndOwnConnection(true);
    TPaciente q = SomePatient(QStringLiteral("2"), QStringLiteral("bia"));
    // That save fails with a single error message whose text contains "perdida".
    EXPECT_FALSE(DB_.SavePatient(q));
    ASSERT_EQ(Messages_.Shown().size(), 1u);
    EXPECT_EQ(Messages_.Shown()[0].Kind, TMsgKind::Error);
    EXPECT_TRUE(Messages_.Shown()[0].Text.contains(QStringLiteral("perdida")))
        << qPrintable(Messages_.Shown()[0].Text);

    // The operator tries again: the program attaches again, and the work is stored and
    // committed (another connection sees it).
    Messages_.Clear();
    // q.Id is set to -1 before the retry, replacing whatever the failed save left in it.
    q.Id = -1;
    EXPECT_TRUE(DB_.SavePatient(q)) << qPrintable(Texts().join(u'|'));
    EXPECT_TRUE(DB_.DeactivatePatient(p.Id)) << qPrintable(Texts().join(u'|'));
    DM_.ReopenList(QStringLiteral("patient"));
    EXPECT_TRUE(Messages_.Shown().empty());
    // A connection number different from the ended one shows the program made a new attachment.
    EXPECT_NE(Scalar(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")).toInt(),
              attachment);
    // A second, separate connection must see both the new patient and the deactivation, so both
    // were committed. Rows are ordered by record number, and the name is compared in lower case so
    // that the case the save stores does not matter.
    TDataModule1 other;
    other.ConnectDatabase(Database_.Path());
    QSqlQuery stored = other.Execute(
        {QStringLiteral("select PAC_NOME, PAC_STATUS from PACIENTE order by PAC_PRONTUARIO")});
    ASSERT_TRUE(TDataModule1::Next(stored));
    EXPECT_EQ(stored.value(1).toInt(), 0) << "the first patient deactivated";
    ASSERT_TRUE(TDataModule1::Next(stored));
    EXPECT_EQ(stored.value(0).toString().toLower(), QStringLiteral("bia"));
}

} // namespace
