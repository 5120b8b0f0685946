#pragma once

#include "Schema.h"

#include <QString>
#include <QStringList>

namespace endomira {

// Creates the database file `path` (absolute, on this machine) through the local server: page
// size 8192, default character set WIN1252, the schema of `version` and its DB_INFO row. With
// `examples`, a few example doctors and patients are added through the program's own saves.
// The database is created whole or not at all: on any failure after the file was made (a full
// disk, a statement the server refuses, an example that cannot be saved) the file is removed
// again. An existing file is refused and never touched. Throws TDBError, in Portuguese where the
// cause is known.
void CreateDatabaseFile(const QString& path, TSchemaVersion version, bool examples);

// The same with the schema given as its statements, run one after the other.
void CreateDatabaseFile(const QString& path, const QStringList& statements, bool examples);

// Drops a database file through the local server. Throws TDBError.
void DropDatabaseFile(const QString& path);

} // namespace endomira
