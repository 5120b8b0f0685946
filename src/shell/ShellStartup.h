#pragma once

#include <QString>
#include <functional>

namespace endomira {

class IShellDatabase;

enum class TStartupState {
    Ready,      // settings loaded, database open
    NoSettings, // the settings file could not be read: nothing else was attempted
    NoDatabase, // settings loaded, the database could not be opened
};

// The database file of an installation: "Database/Endomira.FDB" below the program's folder.
QString DatabasePathOf(const QString& programFolder);

// The work of the main window's first show: the settings object in its program-wide place, then
// the database. A failure is shown to the operator in a box titled "Erro" (the settings file and
// its cause or key; the database's cause in Portuguese where it is known, else the client's own
// message) and reported in the result; the program then stays open for the operator to read it
// and exit. While the database server is awaited (at most the connect timeout),
// whileConnecting is called again and again.
TStartupState RunStartup(const QString& programFolder, IShellDatabase& database,
                         const std::function<void()>& whileConnecting = {});

} // namespace endomira
