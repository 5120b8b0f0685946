// endomira-dbinit PATH [--legacy] [--examples]
//
// Creates the program's database file through the local server with the whole schema, whole
// or not at all: after any failure no file is left behind. An existing file is refused and left
// as it is. --legacy creates a database of schema version "1.0.0.0" (CPF required and unique),
// as installations of that version have; --examples adds a few example doctors and patients and
// example examinations of them, with their images, made from simulated frames.

#include "DBError.h"
#include "DatabaseFile.h"
#include "ExamImages.h"
#include "ExampleExams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

using namespace endomira;

namespace {

int Usage() {
    std::fprintf(stderr, "uso: endomira-dbinit CAMINHO [--legacy] [--examples]\n"
                         "  cria o banco de dados CAMINHO (ex.: <pasta do programa>/Database/"
                         "Endomira.FDB) no servidor local\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QString path;
    bool legacy = false;
    bool examples = false;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--legacy")) {
            legacy = true;
        } else if (argument == QStringLiteral("--examples")) {
            examples = true;
        } else if (argument.startsWith(u'-') || !path.isEmpty()) {
            return Usage();
        } else {
            path = argument;
        }
    }
    if (path.isEmpty()) {
        return Usage();
    }
    // The database lies in the program's "Database" folder; the exams' images beside it. Looked
    // at before the example examinations put theirs there.
    const QString images =
        ExamImageRoot(QFileInfo(path).absoluteDir().absolutePath() + QStringLiteral("/.."));
    const bool imagesLeft =
        !QDir(images).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    std::size_t exams = 0;
    try {
        const TMoreExamples exampleExams = [&exams](TDataModule1& dataModule) {
            exams = AddExampleExams(dataModule).size();
        };
        CreateDatabaseFile(path, legacy ? TSchemaVersion::Legacy : TSchemaVersion::Current,
                           examples, exampleExams);
    } catch (const TDBError& error) {
        // Whatever failed, the tool leaves no database behind.
        std::fprintf(stderr, "endomira-dbinit: nenhum banco de dados foi criado: %s\n",
                     qUtf8Printable(error.Message()));
        return 1;
    }
    std::printf("endomira-dbinit: banco de dados criado: %s\n", qUtf8Printable(path));
    if (exams > 0) {
        std::printf("endomira-dbinit: %zu exames de exemplo gravados, com suas imagens em %s\n",
                    exams, qUtf8Printable(QDir::cleanPath(images)));
    }
    if (imagesLeft) {
        std::fprintf(stderr,
                     "endomira-dbinit: aviso: a pasta de imagens \"%s\" não está vazia: ela "
                     "guarda imagens de exames de outro banco de dados. Os exames do banco novo "
                     "começam pelo código 1; ao salvar, uma pasta que já tiver imagens será "
                     "renomeada, nunca sobrescrita.\n",
                     qUtf8Printable(QDir::cleanPath(images)));
    }
    return 0;
}
