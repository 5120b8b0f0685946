/*
 * Creates and drops Firebird database files through the local server, calling the client API
 * directly instead of a Qt connection. CreateDatabaseFile runs CREATE DATABASE as one immediate
 * statement, which also yields an attachment. It then runs each schema statement in its own
 * transaction on that handle, detaches, and optionally stores example records through the
 * program's own data module. If a TDBError is raised after the file exists, the file is dropped or
 * deleted before the error is rethrown as an operator sentence. DropDatabaseFile attaches with the
 * program's login and drops the file.
 */
#include "DatabaseFile.h"

#include "ClientStatus.h"
#include "DBError.h"
#include "MessageService.h"
#include "UBDEndomira.h"
#include "UDataModule1.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <vector>

namespace endomira {

namespace {

void Check(const ISC_STATUS* status) {
    // A status vector starts with 1, and a nonzero second entry is an error code. A vector holding
    // only warnings leaves that entry zero and passes.
    if (status[0] == 1 && status[1] != 0) {
        throw TDBError(ClientStatusText(status));
    }
}

std::vector<char> LoginParameters() {
    const QByteArray user = TDataModule1::kUserName.toLatin1();
    const QByteArray password = TDataModule1::kPassword.toLatin1();
    // The layout is the version byte, then each item as tag, one length byte and the bytes. For
    // example, user "ab" adds tag, 2, 'a', 'b'.
    std::vector<char> dpb{isc_dpb_version1};
    dpb.push_back(isc_dpb_user_name);
    dpb.push_back(static_cast<char>(user.size()));
    dpb.insert(dpb.end(), user.begin(), user.end());
    dpb.push_back(isc_dpb_password);
    dpb.push_back(static_cast<char>(password.size()));
    dpb.insert(dpb.end(), password.begin(), password.end());
    return dpb;
}

QString SqlQuoted(const QString& text) {
    // Doubles each quote to make an SQL string literal, so O'Brien becomes 'O''Brien'.
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

void ExecuteEach(isc_db_handle& db, const QStringList& statements) {
    ISC_STATUS_ARRAY status;
    for (const QString& statement : statements) {
        // Each definition is committed before the next one refers to it.
        isc_tr_handle transaction = 0;
        isc_start_transaction(status, &transaction, 1, &db, 0, nullptr);
        Check(status);
        const QByteArray sql = statement.toUtf8();
        isc_dsql_execute_immediate(status, &db, &transaction, 0, sql.constData(), SQL_DIALECT_V6,
                                   nullptr);
        if (status[0] == 1 && status[1] != 0) {
            // The message is read first, and the rollback writes to a separate vector, so its
            // outcome cannot replace the statement's error.
            const QString error = ClientStatusText(status);
            ISC_STATUS_ARRAY ignored;
            isc_rollback_transaction(ignored, &transaction);
            throw TDBError(error);
        }
        isc_commit_transaction(status, &transaction);
        Check(status);
    }
}

void AddExamples(const QString& path, const TMoreExamples& more) {
    TDataModule1 dataModule;
    // This is a fresh connection through the data module, opened after CreateDatabaseFile has
    // detached its own handle.
    dataModule.ConnectDatabase(path);
    dataModule.StartTransaction();
    // The database lies in the program's "Database" folder.
    dataModule.SetProgramFolder(
        QDir::cleanPath(QFileInfo(path).absolutePath() + QStringLiteral("/..")));
    TBDEndomira db(dataModule);

    struct TDoctorExample {
        const char* Nome;
        const char* Sexo;
        const char* CRM;
        const char* Especialidade;
    };
    const TDoctorExample doctors[] = {
        {"helena azevedo", "F", "52-41873", "oftalmologia"},
        {"rafael monteiro", "M", "52-39120", "córnea e doenças externas"},
        {"luísa fagundes", "F", "52-45006", "oftalmologia"},
    };
    for (const TDoctorExample& example : doctors) {
        TMedico doctor;
        doctor.Nome = QString::fromUtf8(example.Nome);
        doctor.Sexo = QString::fromUtf8(example.Sexo);
        doctor.CRM = QString::fromUtf8(example.CRM);
        doctor.Especialidade = QString::fromUtf8(example.Especialidade);
        doctor.Cidade = QStringLiteral("rio de janeiro");
        doctor.UF = QStringLiteral("RJ");
        // A failed save throws. CreateDatabaseFile catches the TDBError and removes the file.
        if (!db.SaveDoctor(doctor)) {
            throw TDBError(QStringLiteral("O médico de exemplo não pôde ser gravado."));
        }
    }

    struct TPatientExample {
        const char* Prontuario;
        const char* Nome;
        const char* Sexo;
        const char* Nascimento;
        const char* Cidade;
        const char* CPF; // distinct: a "1.0.0.0" database takes no CPF twice, not even an empty one
    };
    const TPatientExample patients[] = {
        {"1001", "joão batista da silva", "M", "14/03/1950", "niterói", "12345678909"},
        {"1002", "maria das dores pereira", "F", "02/11/1962", "são gonçalo", "98765432100"},
        {"1003", "antônio carlos souza", "M", "23/07/1975", "rio de janeiro", "31415926590"},
        {"1004", "ana beatriz gonçalves", "F", "30/01/1988", "petrópolis", "27182818205"},
        {"1005", "francisco de assis lima", "M", "09/09/1941", "duque de caxias", "16180339805"},
    };
    for (const TPatientExample& example : patients) {
        TPaciente patient;
        patient.Prontuario = QString::fromUtf8(example.Prontuario);
        patient.Nome = QString::fromUtf8(example.Nome);
        patient.Sexo = QString::fromUtf8(example.Sexo);
        patient.Nascimento = QString::fromUtf8(example.Nascimento);
        patient.Cidade = QString::fromUtf8(example.Cidade);
        patient.CPF = QString::fromUtf8(example.CPF);
        patient.UF = QStringLiteral("RJ");
        if (!db.SavePatient(patient)) {
            throw TDBError(QStringLiteral("O paciente de exemplo não pôde ser gravado."));
        }
    }
    // The examples are committed before `more` runs, and the second commit stores what `more`
    // added.
    dataModule.Commit();
    if (more) {
        more(dataModule);
        dataModule.Commit();
    }
}

} // namespace

void CreateDatabaseFile(const QString& path, TSchemaVersion version, bool examples,
                        const TMoreExamples& more) {
    CreateDatabaseFile(path, SchemaStatements(version), examples, more);
}

void CreateDatabaseFile(const QString& path, const QStringList& statements, bool examples,
                        const TMoreExamples& more) {
    // The same absolute path serves the existence check, the server-side name and the removal, so
    // all three refer to one file.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(absolute)) {
        throw TDBError(
            QStringLiteral("O arquivo \"%1\" já existe; nada foi alterado.").arg(absolute));
    }
    const QString create =
        QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 8192 "
                       "DEFAULT CHARACTER SET WIN1252")
            .arg(SqlQuoted(QStringLiteral("localhost:") + absolute),
                 SqlQuoted(TDataModule1::kUserName), SqlQuoted(TDataModule1::kPassword));
    const QByteArray sql = create.toUtf8();
    ISC_STATUS_ARRAY status;
    // Both handles start at zero. Executing CREATE DATABASE without an attachment fills `db` with
    // an attachment to the new file.
    isc_db_handle db = 0;
    isc_tr_handle transaction = 0;
    isc_dsql_execute_immediate(status, &db, &transaction, 0, sql.constData(), SQL_DIALECT_V6,
                               nullptr);
    if (status[0] == 1 && status[1] != 0) {
        const QString error = ClientStatusText(status);
        // A creation that failed half-way may have left the file behind.
        if (db != 0) {
            ISC_STATUS_ARRAY ignored;
            isc_drop_database(ignored, &db);
        }
        // Deletes whatever file the failed creation left behind, whether or not the drop
        // succeeded.
        QFile::remove(absolute);
        throw TDBError(OperatorDBText(error));
    }
    try {
        ExecuteEach(db, statements);
        isc_detach_database(status, &db);
        Check(status);
        // Zeroing the handle tells the catch below that nothing is attached, so it drops the file
        // through a new attachment.
        db = 0;
        if (examples) {
            AddExamples(absolute, more);
        }
    } catch (const TDBError& error) {
        // Whole or not at all: what was made is taken away again, through the server that owns
        // it, else directly.
        ISC_STATUS_ARRAY ignored;
        // Still attached means the failure came from a schema statement or the detach. If the drop
        // fails and leaves the handle set, the handle is detached instead.
        if (db != 0) {
            isc_drop_database(ignored, &db);
            if (db != 0) {
                isc_detach_database(ignored, &db);
            }
        } else {
            // After the detach, only the examples can have failed. A failed drop is ignored
            // because the file is deleted right after.
            try {
                DropDatabaseFile(absolute);
            } catch (const TDBError&) {
            }
        }
        QFile::remove(absolute);
        // The stored text is translated here, so the caller sees a Portuguese sentence where the
        // cause is known.
        throw TDBError(OperatorDBText(error.Message()));
    }
}

void DropDatabaseFile(const QString& path) {
    const QByteArray name =
        (QStringLiteral("localhost:") + QFileInfo(path).absoluteFilePath()).toLocal8Bit();
    const std::vector<char> dpb = LoginParameters();
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    // The parameter block's length is passed as a short, as the attach call takes it.
    isc_attach_database(status, 0, name.constData(), &db, static_cast<short>(dpb.size()),
                        dpb.data());
    Check(status);
    isc_drop_database(status, &db);
    Check(status);
}

} // namespace endomira
