#include "UDataModule1.h"

#include "ClientStatus.h"
#include "DBError.h"
#include "ProgramFolder.h"
#include "Schema.h"

#include <QSqlError>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace endomira {

namespace {

std::atomic<int> gConnectionCount{0};

// On SIGINT and SIGTERM the client library ends every attachment by itself, from a thread of its
// own, while the program closes its windows and commits in its orderly way: the two race, the
// program may crash on its way out, and the attachment is gone before the commit, so the work of
// the open transaction is lost. The program handles these signals itself (it closes as the
// operator would), so the library's own shutdown on a signal is declined.
int DeclineShutdownOnSignal(const int reason, const int /*mask*/, void* /*arg*/) {
    return reason == fb_shutrsn_signal ? 1 : 0;
}

void InstallShutdownGuard() {
    static std::once_flag once;
    std::call_once(once, [] {
        ISC_STATUS_ARRAY status;
        fb_shutdown_callback(status, DeclineShutdownOnSignal, fb_shut_confirmation, nullptr);
    });
}

// What a probe of the server found, shared between the waiting caller and the probing thread.
struct TProbe {
    std::mutex Mutex;
    std::condition_variable Finished;
    bool Done = false;
    bool Attached = false;
    bool NoAnswer = false;
    QString Error;
};

void AppendDpbText(std::vector<char>& dpb, char item, const QByteArray& text) {
    dpb.push_back(item);
    dpb.push_back(static_cast<char>(text.size()));
    dpb.insert(dpb.end(), text.begin(), text.end());
}

} // namespace

TDataModule1::TDataModule1()
    : ConnectionName_(QStringLiteral("IBD_Endomira_%1").arg(gConnectionCount.fetch_add(1))),
      ProgramFolder_(endomira::ProgramFolder()) {
    InstallShutdownGuard();
    for (TListState& state : Lists_) {
        state.Model = std::make_unique<TListModel>();
    }
    // The patient list as the data module loads it: every patient once, with its age and its
    // number of exams (a subquery: joining the exams and grouping every column costs a second on
    // a large clinic), fetched as it is shown, with its count apart.
    State(TList::Patients).Lines = {QStringLiteral("select ") + PatientListSelectColumns(),
                                    PatientExamCountFrom()};
    State(TList::Patients).CountLines = {QStringLiteral("select count(*) from paciente ")};
    State(TList::Doctors).Lines = {QStringLiteral("select * from MEDICO order by MED_NOME")};
    State(TList::Exams).Lines = {QStringLiteral("select * from EXAME_RESUMO")};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), ConnectionName_);
    db.setUserName(kUserName);
    db.setPassword(kPassword);
    // The driver always talks UTF-8 to the server, which converts to the database's WIN1252.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=") + kCharacterSet);
}

TDataModule1::~TDataModule1() {
    try {
        Commit();
    } catch (const TDBError&) {
        // A connection already lost has nothing left to commit.
    }
    for (TListState& state : Lists_) {
        state.Model.reset();
    }
    {
        QSqlDatabase db = QSqlDatabase::database(ConnectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName_);
}

QSqlDatabase TDataModule1::Database() const {
    return QSqlDatabase::database(ConnectionName_, false);
}

void TDataModule1::ConnectDatabase(const QString& path) {
    QSqlDatabase db = Database();
    if (db.isOpen()) {
        Commit();
        db.close();
    }
    db.setDatabaseName(Server_ + u':' + path);
    // The driver would wait minutes for a server that accepts the connection and never
    // answers; the probe gives up after the connect timeout.
    ProbeServer(db.databaseName());
    if (!db.open()) {
        throw TDBError(db.lastError());
    }
}

void TDataModule1::ProbeServer(const QString& databaseName) const {
    const int timeout = ConnectTimeoutSeconds_;
    auto probe = std::make_shared<TProbe>();
    // The thread owns its share of the probe: should the client library hold it beyond every
    // limit, the caller leaves it behind and nothing it touches goes away.
    std::thread([probe, name = databaseName.toLocal8Bit(), timeout] {
        std::vector<char> dpb{isc_dpb_version1};
        AppendDpbText(dpb, isc_dpb_user_name, kUserName.toLatin1());
        AppendDpbText(dpb, isc_dpb_password, kPassword.toLatin1());
        dpb.push_back(isc_dpb_connect_timeout);
        dpb.push_back(4);
        for (int i = 0; i < 4; ++i) {
            dpb.push_back(static_cast<char>((timeout >> (8 * i)) & 0xff));
        }
        ISC_STATUS_ARRAY status;
        isc_db_handle handle = 0;
        const auto started = std::chrono::steady_clock::now();
        isc_attach_database(status, 0, name.constData(), &handle, static_cast<short>(dpb.size()),
                            dpb.data());
        const bool failed = status[0] == 1 && status[1] != 0;
        const auto waited = std::chrono::steady_clock::now() - started;
        QString error;
        bool noAnswer = false;
        if (failed) {
            // The client ends a connection whose server never answered with a rejection.
            noAnswer = status[1] == isc_connect_reject &&
                       waited >= std::chrono::milliseconds(timeout * 1000 - 500);
            error = ClientStatusText(status);
        } else {
            ISC_STATUS_ARRAY ignored;
            isc_detach_database(ignored, &handle);
        }
        const std::lock_guard lock(probe->Mutex);
        probe->Done = true;
        probe->Attached = !failed;
        probe->NoAnswer = noAnswer;
        probe->Error = error;
        probe->Finished.notify_all();
    }).detach();

    const QString noAnswer =
        QStringLiteral("O servidor de banco de dados não respondeu em %1 segundos.").arg(timeout);
    // A margin over the client's own limit, for a server that answers the connection and then
    // falls silent.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(timeout) + std::chrono::seconds(5);
    std::unique_lock lock(probe->Mutex);
    while (!probe->Done) {
        if (WhileConnecting_) {
            lock.unlock();
            WhileConnecting_();
            lock.lock();
        }
        probe->Finished.wait_for(lock, std::chrono::milliseconds(20));
        if (!probe->Done && std::chrono::steady_clock::now() > deadline) {
            throw TDBError(noAnswer);
        }
    }
    if (probe->NoAnswer) {
        throw TDBError(noAnswer);
    }
    if (!probe->Attached) {
        throw TDBError(probe->Error);
    }
}

void TDataModule1::OpenDatabase(const QString& path) {
    ConnectDatabase(path);
    QThread::msleep(300);
    StartTransaction();
    OpenList(TList::Patients, State(TList::Patients).Lines, State(TList::Patients).Params,
             State(TList::Patients).CountLines);
}

bool TDataModule1::Connected() const {
    return Database().isOpen();
}

QString TDataModule1::DatabaseName() const {
    return Database().databaseName();
}

void TDataModule1::StartTransaction() {
    EnsureTransaction();
}

void TDataModule1::NoteFailure(const QSqlError& error) {
    if (IsLostConnection(ErrorText(error))) {
        ConnectionLost_ = true;
        InTransaction_ = false;
    }
}

void TDataModule1::Reattach() {
    // The lists' cursors died with the connection: they keep the rows they show.
    ParkLists();
    QSqlDatabase db = Database();
    // The driver forgets the dead transaction only when told to end it; the server has already
    // undone it.
    db.rollback();
    db.close();
    ProbeServer(db.databaseName());
    if (!db.open()) {
        throw TDBError(db.lastError());
    }
    ConnectionLost_ = false;
}

QSqlQuery TDataModule1::RunStatement(const QStringList& lines, const QVariantMap& params,
                                     bool forwardOnly) {
    QSqlQuery query(Database());
    query.setForwardOnly(forwardOnly);
    if (!query.prepare(lines.join(u'\n'))) {
        NoteFailure(query.lastError());
        throw TDBError(query.lastError());
    }
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        query.bindValue(u':' + it.key(), it.value());
    }
    if (!query.exec()) {
        NoteFailure(query.lastError());
        throw TDBError(query.lastError());
    }
    return query;
}

void TDataModule1::EnsureTransaction() {
    if (ConnectionLost_) {
        // A unit under way lost its first statements with the connection: it must fail whole,
        // never go on in a new transaction.
        if (Units_ > 0) {
            throw TDBError(QStringLiteral("connection lost"));
        }
        Reattach();
    }
    if (InTransaction_) {
        return;
    }
    QSqlDatabase db = Database();
    if (!db.isOpen()) {
        throw TDBError(QStringLiteral("Não há conexão com o banco de dados."));
    }
    if (!db.transaction()) {
        NoteFailure(db.lastError());
        throw TDBError(db.lastError());
    }
    InTransaction_ = true;
}

void TDataModule1::Commit() {
    CommitKeepingLists(nullptr);
}

void TDataModule1::CommitKeepingLists(const TListState* reopened) {
    if (!InTransaction_) {
        return;
    }
    // A list's cursor ends with its transaction: the rows not fetched yet are fetched now, so
    // that what stays on show is the whole list and its count. A list about to be reopened
    // does not need them.
    for (TListState& state : Lists_) {
        if (&state != reopened && state.Active) {
            try {
                FetchTo(state, std::numeric_limits<int>::max());
            } catch (const TDBError&) {
                // The list is emptied; the commit must happen all the same.
            }
        }
    }
    InTransaction_ = false;
    // A commit ends every list that was open in the transaction; their rows stay on show.
    for (TListState& state : Lists_) {
        state.Active = false;
    }
    QSqlDatabase db = Database();
    if (!db.commit()) {
        NoteFailure(db.lastError());
        throw TDBError(db.lastError());
    }
}

void TDataModule1::CommitAtOnce(const std::function<void()>& work) {
    const QString savepoint = QStringLiteral("ENDOMIRA_UNIT_%1").arg(++SavepointCount_);
    Execute({QStringLiteral("SAVEPOINT ") + savepoint});
    ++Units_;
    try {
        work();
    } catch (...) {
        --Units_;
        // A connection already lost has undone everything; the first failure is the one to
        // report.
        if (!ConnectionLost_) {
            try {
                Execute({QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint});
            } catch (const TDBError&) {
            }
        }
        throw;
    }
    --Units_;
    if (Units_ > 0) {
        return;
    }
    Commit();
}

void TDataModule1::ReopenList(const QString& listName) {
    TList list;
    if (listName == QStringLiteral("patient")) {
        list = TList::Patients;
    } else if (listName == QStringLiteral("doctor")) {
        list = TList::Doctors;
    } else if (listName == QStringLiteral("examination")) {
        list = TList::Exams;
    } else {
        Commit();
        return;
    }
    CommitKeepingLists(&State(list));
    Fetch(State(list));
}

void TDataModule1::ParkLists() {
    for (TListState& state : Lists_) {
        if (state.Active) {
            state.Active = false;
            state.Model->Park();
            if (!state.Model->canFetchMore()) {
                state.Rows = state.Model->rowCount();
            }
        }
    }
}

QSqlQuery TDataModule1::Execute(const QStringList& lines, const QVariantMap& params) {
    EnsureTransaction();
    return RunStatement(lines, params, true);
}

bool TDataModule1::Next(QSqlQuery& query) {
    if (query.next()) {
        return true;
    }
    if (query.lastError().isValid()) {
        throw TDBError(query.lastError());
    }
    return false;
}

int TDataModule1::OpenList(TList list, const QStringList& lines, const QVariantMap& params,
                           const QStringList& countLines) {
    TListState& state = State(list);
    state.Lines = lines;
    state.Params = params;
    state.CountLines = countLines;
    return Fetch(state);
}

int TDataModule1::Fetch(TListState& state) {
    state.Active = false;
    state.CurrentRow = -1;
    state.Rows = 0;
    state.Model->clear();
    EnsureTransaction();
    // A list's query scrolls back and forth as the grid shows it.
    QSqlQuery query = RunStatement(state.Lines, state.Params, false);
    // The model fetches its first block of rows by itself.
    state.Model->setQuery(std::move(query));
    if (state.Model->lastError().isValid()) {
        const QSqlError error = state.Model->lastError();
        state.Model->clear();
        NoteFailure(error);
        throw TDBError(error);
    }
    state.Active = true;
    std::optional<int> counted;
    if (!state.Model->canFetchMore()) {
        // The first block holds the whole list: nothing is left to count.
        counted = state.Model->rowCount();
    } else if (!state.CountLines.isEmpty()) {
        // Same transaction, so the same snapshot as the rows fetched. A count the server
        // refuses (a searched text it cannot compare, for one) falls back to fetching every row:
        // the list then shows what the server hands over, as a list without a count does.
        try {
            QSqlQuery count = Execute(state.CountLines, state.Params);
            counted = Next(count) ? count.value(0).toInt() : 0;
        } catch (const TDBError&) {
            counted.reset();
        }
    }
    state.Rows = counted.value_or(0);
    if (!counted) {
        FetchTo(state, std::numeric_limits<int>::max());
    }
    state.CurrentRow = state.Rows > 0 ? 0 : -1;
    return state.Rows;
}

void TDataModule1::FetchTo(TListState& state, int row) {
    TListModel& model = *state.Model;
    while (model.rowCount() <= row && model.canFetchMore()) {
        model.fetchMore();
    }
    if (model.lastError().isValid()) {
        const QSqlError error = model.lastError();
        model.clear();
        state.Active = false;
        state.Rows = 0;
        state.CurrentRow = -1;
        NoteFailure(error);
        throw TDBError(error);
    }
    if (!model.canFetchMore()) {
        state.Rows = model.rowCount();
    }
}

void TDataModule1::FetchTo(TList list, int row) {
    FetchTo(State(list), row);
}

int TDataModule1::RowCount(TList list) const {
    return State(list).Rows;
}

TListModel& TDataModule1::List(TList list) {
    return *State(list).Model;
}

int TDataModule1::CurrentRow(TList list) const {
    return State(list).CurrentRow;
}

void TDataModule1::SetCurrentRow(TList list, int row) {
    TListState& state = State(list);
    if (state.Rows == 0) {
        state.CurrentRow = -1;
        return;
    }
    row = std::clamp(row, 0, state.Rows - 1);
    FetchTo(state, row);
    state.CurrentRow = std::min(row, state.Model->rowCount() - 1);
}

bool TDataModule1::ListActive(TList list) const {
    return State(list).Active;
}

QString TDataModule1::ListStatement(TList list) const {
    return State(list).Lines.join(u'\n');
}

TDataModule1::TListState& TDataModule1::State(TList list) {
    return Lists_[static_cast<int>(list)];
}

const TDataModule1::TListState& TDataModule1::State(TList list) const {
    return Lists_[static_cast<int>(list)];
}

} // namespace endomira
