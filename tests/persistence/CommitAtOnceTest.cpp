// Changes committed as they are made, seen from a second connection to the same database (what
// another workstation, or the program after a crash, would find).

#include "DBError.h"
#include "DbFixture.h"

#include <stdexcept>

using namespace endomira;
using namespace endomira::test;

namespace {

class CommitAtOnceTest : public TDbFixture {
protected:
    // One value as committed, read through a connection of its own.
    int Committed(const QString& sql) {
        TDataModule1 other;
        other.ConnectDatabase(Database_.Path());
        QSqlQuery query = other.Execute({sql});
        return TDataModule1::Next(query) ? query.value(0).toInt() : -1;
    }
    int PatientStatus(int id) {
        return Committed(QStringLiteral("select PAC_STATUS from PACIENTE where PAC_ID=%1").arg(id));
    }
    int ActiveDoctors() {
        return Committed(QStringLiteral("select count(*) from MEDICO where MED_STATUS=1"));
    }
};

TEST_F(CommitAtOnceTest, StatusChangesAreCommittedAsTheyAreMade) {
    TPaciente patient = SomePatient(QStringLiteral("7"), QStringLiteral("ana"));
    ASSERT_TRUE(DB_.SavePatient(patient));
    TMedico first = SomeDoctor(QStringLiteral("52-1"), QStringLiteral("carlos"));
    TMedico second = SomeDoctor(QStringLiteral("52-2"), QStringLiteral("paulo"));
    ASSERT_TRUE(DB_.SaveDoctor(first));
    ASSERT_TRUE(DB_.SaveDoctor(second));
    DM_.Commit();
    ASSERT_EQ(PatientStatus(patient.Id), 1);

    EXPECT_TRUE(DB_.DeactivatePatient(patient.Id));
    EXPECT_EQ(PatientStatus(patient.Id), 0);
    EXPECT_TRUE(DB_.RestorePatient(patient.Id));
    EXPECT_EQ(PatientStatus(patient.Id), 1);
    DB_.SetPatientStatus(patient.Id, 0);
    EXPECT_EQ(PatientStatus(patient.Id), 0);

    EXPECT_TRUE(DB_.DeactivateDoctor(first.Id));
    EXPECT_TRUE(DB_.DeactivateDoctor(second.Id));
    EXPECT_EQ(ActiveDoctors(), 0);
    EXPECT_TRUE(DB_.RestoreAllDoctors());
    EXPECT_EQ(ActiveDoctors(), 2);
    EXPECT_TRUE(Messages_.Shown().empty());

    // An id that is not there: the message, and nothing else changes.
    EXPECT_FALSE(DB_.DeactivateDoctor(second.Id + 100));
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("ID do Médico não Encontrado!")});
    EXPECT_EQ(ActiveDoctors(), 2);
}

TEST_F(CommitAtOnceTest, AFailedUnitIsUndoneAndLeavesEarlierWorkAsItWas) {
    const auto insert = [&](int number) {
        DM_.Execute({QStringLiteral("insert into PACIENTE (PAC_PRONTUARIO, PAC_NOME) values "
                                    "(:n, 'X')")},
                    {{QStringLiteral("n"), number}});
    };
    const auto mine = [&](int number) {
        return Scalar(QStringLiteral("select count(*) from PACIENTE where PAC_PRONTUARIO=:n"),
                      {{QStringLiteral("n"), number}})
            .toInt();
    };
    const auto committed = [&](int number) {
        return Committed(
            QStringLiteral("select count(*) from PACIENTE where PAC_PRONTUARIO=%1").arg(number));
    };

    insert(1); // pending, before any unit
    EXPECT_THROW(DM_.CommitAtOnce([&] {
        insert(2);
        throw std::runtime_error("the files of the change could not be written");
    }),
                 std::runtime_error);
    // The unit's statement is gone; the earlier one is still there, still not committed.
    EXPECT_EQ(mine(2), 0);
    EXPECT_EQ(mine(1), 1);
    EXPECT_EQ(committed(1), 0);
    EXPECT_TRUE(DM_.InTransaction());

    // A statement the server refuses inside a unit undoes the unit's earlier statements too.
    EXPECT_THROW(DM_.CommitAtOnce([&] {
        insert(3);
        insert(1); // duplicate record number
    }),
                 TDBError);
    EXPECT_EQ(mine(3), 0);
    EXPECT_EQ(committed(1), 0);

    // A unit inside another is committed with the outer one; a failed inner unit is undone
    // alone.
    DM_.CommitAtOnce([&] {
        insert(4);
        EXPECT_THROW(DM_.CommitAtOnce([&] {
            insert(5);
            throw std::runtime_error("inner");
        }),
                     std::runtime_error);
        DM_.CommitAtOnce([&] { insert(6); });
        EXPECT_EQ(committed(6), 0) << "committed before the outer unit ended";
    });
    EXPECT_EQ(committed(1), 1);
    EXPECT_EQ(committed(4), 1);
    EXPECT_EQ(committed(5), 0);
    EXPECT_EQ(committed(6), 1);
    EXPECT_FALSE(DM_.InTransaction());
}

} // namespace

namespace {

// A list the examination leaves parked keeps the rows fetched so far through a commit, which
// no longer fetches the rest of it; searched again it is live as before.
TEST_F(CommitAtOnceTest, AParkedListIsNotFetchedToItsEndByACommit) {
    DM_.Execute({QStringLiteral("execute block as declare i integer = 0; begin"),
                 QStringLiteral(" while (i < 700) do begin"),
                 QStringLiteral("  insert into MEDICO (MED_NOME, MED_CRM, MED_STATUS)"),
                 QStringLiteral("   values ('Medico ' || :i, 'C' || :i, 1);"),
                 QStringLiteral("  i = i + 1; end end")});
    DM_.Commit();
    const QStringList all{QStringLiteral("select * from MEDICO order by MED_ID")};
    const QStringList count{QStringLiteral("select count(*) from MEDICO")};
    using TList = TDataModule1::TList;
    ASSERT_EQ(DM_.OpenList(TList::Doctors, all, {}, count), 700);
    const int firstBlock = DM_.List(TList::Doctors).rowCount();
    ASSERT_LT(firstBlock, 700);

    DM_.ParkLists();
    DM_.CommitAtOnce([this] {
        DM_.Execute({QStringLiteral("update MEDICO set MED_ESPECIALIDADE = 'x' where MED_ID = 1")});
    });
    EXPECT_EQ(DM_.List(TList::Doctors).rowCount(), firstBlock);
    EXPECT_FALSE(DM_.List(TList::Doctors).canFetchMore());
    EXPECT_EQ(
        Committed(QStringLiteral("select count(*) from MEDICO where MED_ESPECIALIDADE = 'x'")), 1);

    EXPECT_EQ(DM_.OpenList(TList::Doctors, all, {}, count), 700);
    EXPECT_TRUE(DM_.List(TList::Doctors).canFetchMore());
    DM_.FetchTo(TList::Doctors, 699);
    EXPECT_EQ(DM_.List(TList::Doctors).rowCount(), 700);
}

TEST_F(CommitAtOnceTest, AUnitThatLosesTheConnectionFailsWholeAndTheNextOneAttachesAgain) {
    const auto insertDoctor = [this](const char* crm) {
        DM_.Execute({QStringLiteral("insert into MEDICO (MED_NOME, MED_CRM, MED_STATUS) values "
                                    "('Medico', :crm, 1)")},
                    {{QStringLiteral("crm"), QString::fromLatin1(crm)}});
    };
    const auto stored = [this](const char* crm) {
        return Committed(QStringLiteral("select count(*) from MEDICO where MED_CRM = '%1'")
                             .arg(QString::fromLatin1(crm)));
    };
    // The connection is lost in the middle of a unit whose work swallows that failure and goes
    // on: its next statement fails as well, and nothing of the unit is stored.
    EXPECT_THROW(DM_.CommitAtOnce([&] {
        insertDoctor("A");
        EndOwnConnection();
        try {
            insertDoctor("B");
        } catch (const TDBError&) {
        }
        insertDoctor("C");
    }),
                 TDBError);
    for (const char* crm : {"A", "B", "C"}) {
        EXPECT_EQ(stored(crm), 0) << crm;
    }

    DM_.CommitAtOnce([&] { insertDoctor("D"); });
    EXPECT_EQ(stored("D"), 1);
}

} // namespace
