/*
 * Adapts the program's data module to the shell's database interface. Each call goes to the data
 * module or to a TBDEndomira over it, and a TDBError becomes a TShellDatabaseError carrying the
 * operator's text.
 */
#include "DataModuleShellDatabase.h"

#include "DBError.h"
#include "UBDEndomira.h"
#include "UDataModule1.h"

namespace endomira {

void TDataModuleShellDatabase::Open(const QString& path,
                                    const std::function<void()>& whileWaiting) {
    // The callback is cleared on success and on failure, so later connections do not run the
    // caller's function.
    DM_.SetWhileConnecting(whileWaiting);
    try {
        DM_.OpenDatabase(path);
        DM_.SetWhileConnecting({});
    } catch (const TDBError& error) {
        DM_.SetWhileConnecting({});
        throw TShellDatabaseError(OperatorDBText(error.Message()));
    }
}

QString TDataModuleShellDatabase::Version() {
    try {
        return TBDEndomira(DM_).GetDBVersion();
    } catch (const TDBError& error) {
        throw TShellDatabaseError(OperatorDBText(error.Message()));
    }
}

void TDataModuleShellDatabase::AlterPatientTable() {
    try {
        TBDEndomira(DM_).AlterPatientTable();
    } catch (const TDBError& error) {
        throw TShellDatabaseError(OperatorDBText(error.Message()));
    }
}

} // namespace endomira
