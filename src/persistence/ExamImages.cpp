/*
 * Places exam images on disk. It finds the image root near the program folder, names exam folders,
 * and writes 24-bit BMP files that count only when complete. TExamImageFiles replaces an exam's
 * image files so that a failure leaves the previous ones: Write, then Install, then Commit. Its
 * destructor undoes anything not committed, removing temporaries and installed files and renaming
 * set-aside originals back. MoveAsideIfNotEmpty renames a non-empty folder out of the way under a
 * dated name.
 */
#include "ExamImages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace endomira {

std::size_t ChooseStoredFrame(std::span<const TExamFrameImages> frames) {
    // Scans from the last frame back. Flags false, true, false, true give 3. With no flag set the
    // result is 0, and an empty span also gives its size, 0.
    for (std::size_t i = frames.size(); i > 0; --i) {
        if (frames[i - 1].UseInCalculation) {
            return i - 1;
        }
    }
    return frames.empty() ? frames.size() : 0;
}

QString ExamFolderName(int examId) {
    // Pads with zeros to four digits, so 7 gives "0007", while 12345 keeps all five digits.
    return QStringLiteral("%1").arg(examId, 4, 10, QLatin1Char('0'));
}

namespace {

// The entry of `folder` named `name` without regard to case, else `name` itself.
QString ChildNoCase(const QString& folder, const QString& name) {
    const QDir dir(folder);
    // The exact name is tried first. The scan below finds another spelling on a case-sensitive
    // file system.
    if (dir.exists(name)) {
        return QDir(folder).filePath(name);
    }
    // Only folders count, hidden ones included.
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return dir.filePath(entry);
        }
    }
    // When nothing matches, the path is built from `name` as given and may not exist.
    return dir.filePath(name);
}

} // namespace

QString ExamImageRoot(const QString& programFolder) {
    const QString program = QDir::cleanPath(programFolder);
    const QString database = ChildNoCase(program, QStringLiteral("DataBase"));
    // For example, /opt/app gives /opt/app/DataBase/DBimages when that DataBase folder exists, and
    // otherwise /opt/Data/DataBase/DBimages.
    if (QFileInfo(database).isDir()) {
        return ChildNoCase(database, QStringLiteral("DBimages"));
    }
    const QString parent = QDir::cleanPath(program + QStringLiteral("/.."));
    const QString data = ChildNoCase(parent, QStringLiteral("Data"));
    const QString dataBase = ChildNoCase(data, QStringLiteral("DataBase"));
    return ChildNoCase(dataBase, QStringLiteral("DBimages"));
}

namespace {

// File header and BITMAPINFOHEADER, then rows padded to four bytes.
qint64 Bmp24FileSize(const QImage& image) {
    // Each row is padded to a multiple of four bytes. Width 10 makes 30 bytes, padded to 32, so
    // height 5 gives 54 + 160 = 214.
    const qint64 row = (static_cast<qint64>(image.width()) * 3 + 3) / 4 * 4;
    return 14 + 40 + row * image.height();
}

// Makes a rename or a removal in folder survive a crash of the machine.
void SyncFolder(const QString& folder) {
    // If the folder cannot be opened, the sync is skipped without an error.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool Rename(const QString& from, const QString& to) {
    // Replaces an existing target in one step, as a rename within a folder does.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

QString WriteBmp24(const QImage& image, const QString& path) {
    if (image.isNull()) {
        return QStringLiteral("Não há imagem para gravar em \"%1\"").arg(path);
    }
    // Converting to 24-bit RGB makes the saved size comparable with Bmp24FileSize.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QFile file(path);
    const QString failed = QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return failed;
    }
    // A full disk shows up as a file shorter than its bitmap: only a whole file counts.
    const bool written = rgb.save(&file, "BMP") && file.flush() && ::fsync(file.handle()) == 0 &&
                         file.error() == QFileDevice::NoError && file.size() == Bmp24FileSize(rgb);
    file.close();
    if (!written) {
        // A partial file is deleted, so a failure leaves nothing at `path`.
        QFile::remove(path);
        return failed;
    }
    // An empty string means success, and any other text is the operator's message.
    return QString();
}

QString StoredImagePath(const QString& programFolder, const QString& path) {
    // The result is relative to the program folder, so /p and /p/DataBase/DBimages/0007/a.bmp give
    // DataBase/DBimages/0007/a.bmp.
    return QDir(QDir::cleanPath(programFolder)).relativeFilePath(QDir::cleanPath(path));
}

QString ExamImagePath(const QString& programFolder, const QString& stored) {
    // Empty and absolute values pass through unchanged. Relative ones are resolved against the
    // program folder, reversing StoredImagePath.
    if (stored.isEmpty() || QDir::isAbsolutePath(stored)) {
        return stored;
    }
    return QDir::cleanPath(programFolder + u'/' + stored);
}

TExamImageFiles::TExamImageFiles(QString folder) : Folder_(std::move(folder)) {}

TExamImageFiles::~TExamImageFiles() {
    // Any object that was never committed rolls back on destruction, including on an early return
    // or an exception.
    if (!Committed_) {
        Undo();
    }
}

QString TExamImageFiles::Path(std::size_t i) const {
    // `i` indexes kNames and must be below its size.
    return Folder_ + u'/' + kNames[i];
}

QString TExamImageFiles::Write(const TExamFrameImages& frame) {
    // images[i] is written under kNames[i], so the pairing is by position.
    const std::array<const QImage*, 3> images{&frame.Image, &frame.CropOriginal,
                                              &frame.CropProcessed};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        const QString temporary = Path(i) + QStringLiteral(".tmp");
        // Each temporary name is recorded before the write, so Undo removes it whatever happened.
        Temporary_.push_back(temporary);
        const QString error = WriteBmp24(*images[i], temporary);
        if (!error.isEmpty()) {
            // The operator knows the file by its own name.
            return QString(error).replace(temporary, Path(i));
        }
    }
    return QString();
}

QString TExamImageFiles::Install() {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        const QString target = Path(i);
        // All existing targets are set aside before any temporary is renamed in, so Undo can
        // restore every original.
        if (QFileInfo::exists(target)) {
            const QString aside = target + QStringLiteral(".old");
            if (!Rename(target, aside)) {
                return QStringLiteral("Não foi possível substituir o arquivo \"%1\"").arg(target);
            }
            KeptAside_.emplace_back(target, aside);
        }
    }
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        const QString target = Path(i);
        if (!Rename(target + QStringLiteral(".tmp"), target)) {
            return QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(target);
        }
        Installed_.push_back(target);
        // Once renamed, the temporary name no longer exists and leaves the list.
        std::erase(Temporary_, target + QStringLiteral(".tmp"));
    }
    SyncFolder(Folder_);
    return QString();
}

void TExamImageFiles::Commit() {
    // Deleting the .old copies makes the replacement final. Afterwards the destructor leaves the
    // files alone.
    Committed_ = true;
    for (const auto& kept : KeptAside_) {
        QFile::remove(kept.second);
    }
    KeptAside_.clear();
    Installed_.clear();
    Temporary_.clear();
}

void TExamImageFiles::Undo() {
    // Undo removes the temporaries and the new files before it renames the originals back.
    for (const QString& file : Temporary_) {
        QFile::remove(file);
    }
    for (const QString& file : Installed_) {
        QFile::remove(file);
    }
    for (const auto& [target, aside] : KeptAside_) {
        Rename(aside, target);
    }
    // The folder is synced only when files were installed or set aside.
    if (!Installed_.empty() || !KeptAside_.empty()) {
        SyncFolder(Folder_);
    }
    Temporary_.clear();
    Installed_.clear();
    KeptAside_.clear();
}

QString MoveAsideIfNotEmpty(const QString& folder, QString& error) {
    error.clear();
    const QDir dir(folder);
    // A missing or empty folder returns empty with `error` empty, because nothing needs to move.
    if (!dir.exists() ||
        dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
            .isEmpty()) {
        return QString();
    }
    // A name that no exam folder ever takes, dated so that several stay apart.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = folder + QStringLiteral("-anterior-") + stamp;
    // Adds -2, -3 and so on until the name is unused.
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside = folder + QStringLiteral("-anterior-") + stamp + u'-' + QString::number(n);
    }
    // On failure the result is empty with `error` set, so callers tell the cases apart by `error`.
    if (!Rename(folder, aside)) {
        error = QStringLiteral("A pasta \"%1\" já contém imagens e não pôde ser renomeada; "
                               "nada foi gravado.")
                    .arg(folder);
        return QString();
    }
    return aside;
}

} // namespace endomira
