#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace endomira {

// What the exam store needs of one frame of the examination: its three images and whether the
// frame counts in the results.
struct TExamFrameImages {
    QImage Image;         // the captured frame, 640 x 480
    QImage CropOriginal;  // the region of interest without the overlay
    QImage CropProcessed; // the region of interest with the cell overlay
    bool UseInCalculation = false;
};

// The frame whose images are stored: the last one that counts in the results, else the first.
// Returns frames.size() when there is no frame at all.
std::size_t ChooseStoredFrame(std::span<const TExamFrameImages> frames);

namespace detail {
inline QImage ImageOf(const QImage& image) {
    return image;
}
// Bitmaps kept behind an owning or plain pointer, possibly null.
template <typename Pointer> QImage ImageOf(const Pointer& image) {
    return image ? QImage(*image) : QImage();
}
} // namespace detail

// The images of every record of a frame list, in order (QImage copies share their pixels).
// Records carry Image, CropOriginal, CropProcessed and UseInCalculation.
template <typename Records> std::vector<TExamFrameImages> ExamFrameImages(const Records& frames) {
    std::vector<TExamFrameImages> result;
    for (const auto& frame : frames) {
        result.push_back({detail::ImageOf(frame.Image), detail::ImageOf(frame.CropOriginal),
                          detail::ImageOf(frame.CropProcessed),
                          static_cast<bool>(frame.UseInCalculation)});
    }
    return result;
}

// The folder of an exam's images: the id in decimal, at least four digits ("0007", "12345").
QString ExamFolderName(int examId);

// The root under which the exam folders lie. With a folder named "database" (in any letter case)
// in the program's folder, it is that folder's "DBimages"; otherwise "../Data/DataBase/DBimages"
// beside the program's folder. Each folder on the way that exists is used whatever its letter
// case; a missing one takes the spelling given here.
QString ExamImageRoot(const QString& programFolder);

// Writes a 24-bit Windows bitmap and makes sure the whole file reached the disk. Returns an
// error text, empty on success.
QString WriteBmp24(const QImage& image, const QString& path);

// An image path as the exam row keeps it: relative to the program's folder
// ("DataBase/DBimages/0007/Crop.bmp"), so that it stays short whatever folder the clinic installed
// the program in, and stays right when the installation moves.
QString StoredImagePath(const QString& programFolder, const QString& path);
// A stored image path read back: a relative one from the program's folder, a full one (rows of
// earlier versions) as it is.
QString ExamImagePath(const QString& programFolder, const QString& stored);

// The longest image path the exam row holds (EXM_IMG_CROP_ORIG, EXM_IMG_CROP_PROC).
inline constexpr int kMaxStoredImagePath = 100;

// The three image files of one save. They are written under temporary names beside their final
// ones and put in place together only when all three are complete, so that the folder holds its
// old set or the new one and never a mixture; the old set stays aside until Commit. Whatever is
// not committed is undone when the object goes.
class TExamImageFiles {
public:
    inline static const std::array<QString, 3> kNames{
        QStringLiteral("Original.bmp"), QStringLiteral("Crop.bmp"), QStringLiteral("Process.bmp")};

    explicit TExamImageFiles(QString folder);
    ~TExamImageFiles();
    TExamImageFiles(const TExamImageFiles&) = delete;
    TExamImageFiles& operator=(const TExamImageFiles&) = delete;

    // The final path of file i (0 Original, 1 Crop, 2 Process).
    QString Path(std::size_t i) const;
    // Writes the frame's image, plain crop and processed crop under temporary names. Returns an
    // error text, empty on success.
    QString Write(const TExamFrameImages& frame);
    // Puts the new files in place; the old ones are kept aside. Returns an error text.
    QString Install();
    // The new set stays; the old one is removed.
    void Commit();
    // Back to the folder as it was before Write.
    void Undo();

private:
    QString Folder_;
    std::vector<QString> Temporary_;                     // written, not in place yet
    std::vector<QString> Installed_;                     // new files in their final place
    std::vector<std::pair<QString, QString>> KeptAside_; // final path, old file's path aside
    bool Committed_ = false;
};

// A new exam's folder that already holds files (an earlier database whose ids started again at
// 1 left them) is renamed aside, never written over. Returns the new name of the folder moved,
// empty when there was nothing to move; throws nothing, an error text comes back in error.
QString MoveAsideIfNotEmpty(const QString& folder, QString& error);

} // namespace endomira
