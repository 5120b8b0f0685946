#pragma once

#include "ListModel.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace endomira {

// The one connection of the program to its database ("IBD_Endomira"), its single transaction
// ("IBT_Endomira") and the three lists that the manager windows show in their grids. It exists
// once for the run; every TBDEndomira works through it.
class TDataModule1 {
public:
    // The lists of the data module.
    enum class TList { Patients, Doctors, Exams };

    inline static const QString kUserName = QStringLiteral("SYSDBA");
    inline static const QString kPassword = QStringLiteral("kevrodmaz");
    inline static const QString kCharacterSet = QStringLiteral("WIN1252");

    TDataModule1();
    // Commits the transaction when it is active, then closes the connection.
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    // The longest the connection waits for a server that accepts it and does not answer.
    static constexpr int kConnectTimeoutSeconds = 15;

    // Connects to "localhost:" + path. Throws TDBError with the client's message when the
    // server or the file cannot be reached, and with "the server does not answer" when the
    // server has not answered within the connect timeout.
    void ConnectDatabase(const QString& path);
    // Called again and again while the connection waits for the server, on the caller's thread
    // (a window keeps painting); none by default.
    void SetWhileConnecting(std::function<void()> whileConnecting) {
        WhileConnecting_ = std::move(whileConnecting);
    }
    // Where the server is and how long a connection waits for it: "localhost" and
    // kConnectTimeoutSeconds unless a test points the connection elsewhere (a port of its own,
    // "localhost/40123").
    void SetServerForTest(const QString& server, int connectTimeoutSeconds) {
        Server_ = server;
        ConnectTimeoutSeconds_ = connectTimeoutSeconds;
    }
    // The start-up sequence: connect, wait 300 ms, start the transaction, open the patient list.
    void OpenDatabase(const QString& path);
    bool Connected() const;
    QString DatabaseName() const;

    // A statement that finds the connection lost (the server stopped or restarted) fails; the
    // next one attaches again first, so that the operator's second try works once the server is
    // back. The work of the lost transaction is gone with it; the lists keep what they show and
    // are searched again by their windows.
    void StartTransaction();
    // Commits IBT_Endomira when it is active; the next statement starts a new one by itself.
    void Commit();
    bool InTransaction() const { return InTransaction_; }

    // Runs `work` as one change committed at once: its statements (through Execute) and whatever
    // else belongs to the change, such as files, which `work` undoes itself before it throws.
    // When `work` returns, the transaction is committed (with any work done in it before); when
    // it throws, its statements are undone back to where it began (a savepoint), the transaction
    // otherwise stays as it was, and the exception reaches the caller. A unit inside another one
    // is undone the same way and committed with the outer one. Throws TDBError when the
    // savepoint or the commit fails.
    void CommitAtOnce(const std::function<void()>& work);

    // Commits, then reopens one list ("patient", "doctor" or "examination") with the statement
    // it last held. Throws TDBError.
    void ReopenList(const QString& listName);
    // The lists stop where they are: they keep the rows fetched so far, fetch no more, and a
    // commit no longer fetches their remaining rows first. For windows that search their lists
    // again before showing them (the managers under an examination window, whose saves then
    // commit without fetching a whole patient list). A list opened again is live as before.
    void ParkLists();

    // Runs one statement: the lines joined with line breaks, each parameter bound by name.
    // Throws TDBError. The query is positioned before its first row.
    QSqlQuery Execute(const QStringList& lines, const QVariantMap& params = {});
    // Moves to the next row of a statement's result; false at the end. Throws TDBError for an
    // error that the server reports only when the row is fetched.
    static bool Next(QSqlQuery& query);

    // Opens a list on a new statement (remembered for ReopenList); the current row is the
    // first. Returns the number of rows. Throws TDBError.
    // Without a count statement every row is fetched at once. With one (a "select count(*)"
    // of the same conditions and parameters) only the first block of rows is fetched; the
    // grid fetches the rest as it is scrolled, and the count gives the number of rows.
    int OpenList(TList list, const QStringList& lines, const QVariantMap& params = {},
                 const QStringList& countLines = {});
    TListModel& List(TList list);
    // Number of rows of the list's last statement, fetched or not.
    int RowCount(TList list) const;
    // Fetches the list's rows up to `row` (0-based), or every row when it is past the end.
    // Throws TDBError.
    void FetchTo(TList list, int row);
    // 0-based current row of a list, -1 when it is empty or closed.
    int CurrentRow(TList list) const;
    // Fetches up to the row when it has not been fetched yet.
    void SetCurrentRow(TList list, int row);
    bool ListActive(TList list) const;
    QString ListStatement(TList list) const;

    TListModel& IBQPacList() { return List(TList::Patients); }
    TListModel& IBQMedList() { return List(TList::Doctors); }
    TListModel& IBQExmList() { return List(TList::Exams); }

    // The program's folder: the exam images are kept beside its database folder. The
    // executable's folder unless set otherwise (an installation tool or a test).
    QString ProgramFolder() const { return ProgramFolder_; }
    void SetProgramFolder(const QString& folder) { ProgramFolder_ = folder; }

    QSqlDatabase Database() const;

private:
    struct TListState {
        std::unique_ptr<TListModel> Model;
        QStringList Lines;
        QVariantMap Params;
        QStringList CountLines;
        int Rows = 0;
        int CurrentRow = -1;
        bool Active = false;
    };

    TListState& State(TList list);
    const TListState& State(TList list) const;
    int Fetch(TListState& state);
    void FetchTo(TListState& state, int row);
    // Commits; the lists other than `reopened` are fetched to their end first.
    void CommitKeepingLists(const TListState* reopened);
    void EnsureTransaction();
    // Runs a statement on the connection, noting a lost connection. Throws TDBError.
    QSqlQuery RunStatement(const QStringList& lines, const QVariantMap& params, bool forwardOnly);
    // Notes a failure that lost the connection: the transaction is gone.
    void NoteFailure(const QSqlError& error);
    // Attaches to the same database again after a lost connection. Throws TDBError.
    void Reattach();

    // Attaches to the database through the client library and detaches again, waiting at most
    // the connect timeout for the server. Throws TDBError.
    void ProbeServer(const QString& databaseName) const;

    QString ConnectionName_;
    QString ProgramFolder_;
    QString Server_ = QStringLiteral("localhost");
    int ConnectTimeoutSeconds_ = kConnectTimeoutSeconds;
    std::function<void()> WhileConnecting_;
    bool InTransaction_ = false;
    bool ConnectionLost_ = false;
    int Units_ = 0; // units of CommitAtOnce under way, the outer one included
    int SavepointCount_ = 0;
    TListState Lists_[3];
};

} // namespace endomira
