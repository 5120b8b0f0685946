#pragma once

#include "Schema.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace endomira {

class TDataModule1;

// Example records that libraries above this one add once the example doctors and patients are
// stored (the example examinations), through the same connection, whose program folder is the
// one above the database's folder. Throws TDBError, having removed whatever files it wrote.
using TMoreExamples = std::function<void(TDataModule1&)>;

// Creates the database file `path` (absolute, on this machine) through the local server: page
// size 8192, default character set WIN1252, the schema of `version` and its DB_INFO row. With
// `examples`, a few example doctors and patients are added through the program's own saves.
// The database is created whole or not at all: on any failure after the file was made (a full
// disk, a statement the server refuses, an example that cannot be saved) the file is removed
// again. An existing file is refused and never touched. Throws TDBError, in Portuguese where the
// cause is known. `more` runs after the examples, and only with them.
void CreateDatabaseFile(const QString& path, TSchemaVersion version, bool examples,
                        const TMoreExamples& more = {});

// The same with the schema given as its statements, run one after the other.
void CreateDatabaseFile(const QString& path, const QStringList& statements, bool examples,
                        const TMoreExamples& more = {});

// Drops a database file through the local server. Throws TDBError.
void DropDatabaseFile(const QString& path);

} // namespace endomira
