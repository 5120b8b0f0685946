/*
 * Holds the frames of one examination, in capture order, together with everything attached to each
 * and the examination summary. BAddFrame copies a picture into a new 640 x 480 record through a
 * replaceable allocator. Every per-frame accessor goes through BGetFrame, whose bounds-checked
 * lookup throws std::out_of_range for an index at or past the end. BCalculateStatistics computes
 * and stores one frame's morphometry. BCalculateExamStatistics averages the frames flagged
 * UseInCalculation into Summary_, and BLoadSummary refills Summary_ from saved values. Separately,
 * BCheckFrameStatistics reduces a live image to grey levels in a reused buffer and compares its
 * mean, SD and variance with targets.
 */
#include "UBFrameBuffer.h"

#include "CellOverlay.h"
#include "GreyImage.h"
#include "HistogramText.h"
#include "MessageService.h"
#include "Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace endomira {

namespace {

QImage AllocateFrameImage(int width, int height) {
    return QImage(width, height, QImage::Format_RGB888);
}

// One pointer shared by every buffer in the process; a change applies to all later BAddFrame
// calls.
TFrameImageAllocator gAllocator = &AllocateFrameImage;

} // namespace

// Passing nullptr restores the default. The previous allocator is returned so a caller can
// reinstate it.
TFrameImageAllocator SetFrameImageAllocator(TFrameImageAllocator allocator) {
    const TFrameImageAllocator previous = gAllocator;
    gAllocator = allocator != nullptr ? allocator : &AllocateFrameImage;
    return previous;
}

// The live grey buffer is sized to one frame once here and reused by each check.
TBFrameBuffer::TBFrameBuffer() : LiveGrey_(kFramePixels, 0) {}

TBFrameBuffer::~TBFrameBuffer() {
    // Last frame first: its images, its crops and its tessellation go with the record.
    while (!Frames_.empty()) {
        // Popping fixes the destruction order, which the vector's own destructor does not promise.
        Frames_.pop_back();
    }
}

bool TBFrameBuffer::BAddFrame(const QImage& source, const TFixation& fixation, std::uint8_t eye,
                              std::uint8_t level, const TRect& roi,
                              const TPachymetryLine& pachymetryLine, double sensitivity) {
    try {
        // The count is 16 bits wide: a buffer that cannot count another frame has no room for it.
        if (Count_ == std::numeric_limits<std::uint16_t>::max()) {
            throw std::bad_alloc();
        }
        // An allocator may also throw std::bad_alloc itself; the handler below treats that the
        // same way as a null image.
        QImage image = gAllocator(kFrameWidth, kFrameHeight);
        if (image.isNull()) {
            throw std::bad_alloc(); // the image allocator reports exhaustion with a null image
        }
        // A replacement allocator may hand back another format.
        if (image.format() != QImage::Format_RGB888) {
            image = image.convertToFormat(QImage::Format_RGB888);
            if (image.isNull()) {
                throw std::bad_alloc();
            }
        }
        // Black fill means a smaller source leaves the uncovered part black, and a null source
        // gives an all-black frame.
        image.fill(Qt::black);
        if (!source.isNull()) {
            const QImage rgb = source.format() == QImage::Format_RGB888
                                   ? source
                                   : source.convertToFormat(QImage::Format_RGB888);
            if (rgb.isNull()) {
                throw std::bad_alloc();
            }
            // For example, an 800 x 600 source copies 480 rows of 1920 bytes, and a 320 x 240
            // source copies 240 rows of 960 bytes.
            const int rows = std::min(rgb.height(), kFrameHeight);
            const auto bytes = static_cast<std::size_t>(std::min(rgb.width(), kFrameWidth) * 3);
            for (int y = 0; y < rows; ++y) {
                std::memcpy(image.scanLine(y), rgb.constScanLine(y), bytes);
            }
        }
        // Reserving before the record is built means an allocation failure throws here, with
        // Frames_ and Count_ still unchanged.
        Frames_.reserve(Frames_.size() + 1);
        TFrameRecord record;
        record.Image = std::move(image);
        // Only the first character of the side is kept.
        record.FixSide = fixation.FixSide.left(1);
        record.FixPos = fixation.FixPos;
        record.Eye = eye;
        record.Level = level;
        record.ROI = roi;
        record.PachymetryLine = pachymetryLine;
        record.Sensitivity = sensitivity;
        Frames_.push_back(std::move(record)); // cannot throw: the room was reserved
        ++Count_;
        return true;
    } catch (const std::bad_alloc&) {
        ShowMessageBox(QStringLiteral("Memória insuficiente para concluir o processo!"),
                       QStringLiteral("Erro"), mbOK);
        return false;
    }
}

TFrameRecord& TBFrameBuffer::BGetFrame(std::uint16_t index) {
    return Frames_.at(index);
}

const TFrameRecord& TBFrameBuffer::BGetFrame(std::uint16_t index) const {
    return Frames_.at(index);
}

// Without this check, back() on an empty vector would be undefined.
TFrameRecord& TBFrameBuffer::BGetLastFrame() {
    if (Frames_.empty()) {
        throw std::out_of_range("TBFrameBuffer::BGetLastFrame: the buffer holds no frame");
    }
    return Frames_.back();
}

void TBFrameBuffer::BSetROI(std::uint16_t index, const TRect& corners) {
    TFrameRecord& frame = BGetFrame(index);
    // The old ROI is cleared first, so corners that fail the area check leave an empty ROI rather
    // than the previous one.
    frame.ROI = TRect{};
    const TRect normalised = corners.Normalized();
    if (BIsROIAreaValid(normalised, kMinRoiArea)) {
        frame.ROI = normalised;
    }
}

void TBFrameBuffer::BClearROI(std::uint16_t index) {
    BGetFrame(index).ROI = TRect{};
}

TRect TBFrameBuffer::BGetROI(std::uint16_t index) const {
    return BGetFrame(index).ROI;
}

bool TBFrameBuffer::BIsROIAreaValid(const TRect& rect, std::int32_t minArea) {
    return IsROIAreaValid(rect, minArea);
}

bool TBFrameBuffer::BHasValidROI(std::uint16_t index) const {
    return BIsROIAreaValid(BGetROI(index), kMinRoiArea);
}

void TBFrameBuffer::BDrawROI(QPainter& canvas, const TRect& rect, const QColor& colour) {
    DrawROIRectangle(canvas, rect, colour);
}

TFixation TBFrameBuffer::BGetFixation(std::uint16_t index) const {
    const TFrameRecord& frame = BGetFrame(index);
    return TFixation{frame.FixSide, frame.FixPos};
}

void TBFrameBuffer::BSetPachymetryLine(std::uint16_t index, std::int32_t startX, std::int32_t endX,
                                       std::int32_t lengthPx) {
    BGetFrame(index).PachymetryLine = TPachymetryLine{startX, endX, lengthPx};
}

TPachymetryLine TBFrameBuffer::BGetPachymetryLine(std::uint16_t index) const {
    return BGetFrame(index).PachymetryLine;
}

// For example, LengthPx 200 at 2.5 µm per pixel gives 500. 70000 µm becomes 65535, and a negative
// length becomes 0.
std::uint16_t TBFrameBuffer::BGetPachymetry(std::uint16_t index, double pixelToPaq) const {
    const double micrometres = BGetFrame(index).PachymetryLine.LengthPx * pixelToPaq;
    // A line whose bright edge lies left of its dark edge measures no thickness; a scale that
    // gives no number neither. Anything beyond the field is shown at its largest value.
    if (!std::isfinite(micrometres) || micrometres <= 0.0) {
        return 0;
    }
    constexpr double kLargest = std::numeric_limits<std::uint16_t>::max();
    return static_cast<std::uint16_t>(RoundHalfEven(std::min(micrometres, kLargest)));
}

void TBFrameBuffer::BSetSensitivity(std::uint16_t index, double value) {
    BGetFrame(index).Sensitivity = value;
}

double TBFrameBuffer::BGetSensitivity(std::uint16_t index) const {
    return BGetFrame(index).Sensitivity;
}

void TBFrameBuffer::BSetVoronoi(std::uint16_t index, std::unique_ptr<TDistMatrix> object) {
    BGetFrame(index).Voronoi = std::move(object);
}

// The pointer does not own the object. It stays valid until BSetVoronoi replaces the object or the
// frame's record is destroyed.
TDistMatrix* TBFrameBuffer::BGetVoronoi(std::uint16_t index) const {
    return BGetFrame(index).Voronoi.get();
}

void TBFrameBuffer::BSetUseInCalculation(std::uint16_t index, bool value) {
    BGetFrame(index).UseInCalculation = value;
}

bool TBFrameBuffer::BGetUseInCalculation(std::uint16_t index) const {
    return BGetFrame(index).UseInCalculation;
}

void TBFrameBuffer::BCropFrame(std::uint16_t index, const QImage& background, const QImage& surface,
                               bool processed, const TRect& roi) {
    TFrameRecord& frame = BGetFrame(index);
    // For example, Left 10, Top 20, Right 110, Bottom 80 cut a 100 x 60 area starting at (10, 20).
    const int width = std::abs(roi.Right - roi.Left);
    const int height = std::abs(roi.Bottom - roi.Top);
    QImage crop;
    // An empty area gives no crop (QImage::copy would return the whole picture).
    if (width > 0 && height > 0) {
        const QImage& from = processed ? surface : background;
        crop = from.copy(QRect(roi.Left, roi.Top, width, height));
        if (crop.format() != QImage::Format_RGB888) {
            crop = crop.convertToFormat(QImage::Format_RGB888);
        }
    }
    (processed ? frame.CropProcessed : frame.CropOriginal) = std::move(crop);
}

const QImage& TBFrameBuffer::BGetCropOriginal(std::uint16_t index) const {
    return BGetFrame(index).CropOriginal;
}

const QImage& TBFrameBuffer::BGetCropProcessed(std::uint16_t index) const {
    return BGetFrame(index).CropProcessed;
}

void TBFrameBuffer::BRestoreDetection(std::uint16_t index) {
    // A frame without a tessellation is left as it is.
    if (TDistMatrix* cells = BGetVoronoi(index)) {
        cells->RestoreDetection();
    }
}

std::uint16_t TBFrameBuffer::BGetCellCount(std::uint16_t index) const {
    return BGetFrame(index).CellCount;
}

TSidesCounts TBFrameBuffer::BGetSidesCount(std::uint16_t index) const {
    return BGetFrame(index).SidesCount;
}

std::uint16_t TBFrameBuffer::BGetDensity(std::uint16_t index) const {
    return BGetFrame(index).Density;
}

double TBFrameBuffer::BGetMaxArea(std::uint16_t index) const {
    return BGetFrame(index).MaxArea;
}

double TBFrameBuffer::BGetMinArea(std::uint16_t index) const {
    return BGetFrame(index).MinArea;
}

double TBFrameBuffer::BGetMeanArea(std::uint16_t index) const {
    return BGetFrame(index).MeanArea;
}

double TBFrameBuffer::BGetAnalysedArea(std::uint16_t index) const {
    return BGetFrame(index).AnalysedArea;
}

double TBFrameBuffer::BGetAreaSD(std::uint16_t index) const {
    return BGetFrame(index).AreaSD;
}

double TBFrameBuffer::BGetAreaCV(std::uint16_t index) const {
    return BGetFrame(index).AreaCV;
}

void TBFrameBuffer::BBitmapToGrey(const QImage& bitmap,
                                  std::span<std::uint8_t, kFramePixels> dest) {
    BitmapToGrey(bitmap, dest);
}

void TBFrameBuffer::BBitmapToGreyTransposed(const QImage& bitmap,
                                            std::span<std::uint8_t, kFramePixels> dest) {
    BitmapToGreyTransposed(bitmap, dest);
}

void TBFrameBuffer::BGetGreyImage(std::uint16_t index,
                                  std::span<std::uint8_t, kFramePixels> dest) const {
    BBitmapToGrey(BGetFrame(index).Image, dest);
}

void TBFrameBuffer::BGetGreyImageTransposed(std::uint16_t index,
                                            std::span<std::uint8_t, kFramePixels> dest) const {
    BBitmapToGreyTransposed(BGetFrame(index).Image, dest);
}

void TBFrameBuffer::BCalculateStatistics(std::uint16_t index, int lastCell, double mmPerPixel,
                                         std::span<const TCellStat> cells, const TRect& roi) {
    // This starts true, so an out-of-range index, thrown by BSetStatistics after the figures are
    // computed, still shows the message.
    bool failed = true;
    try {
        const TMorphometryOutcome outcome =
            ComputeFrameMorphometry(cells, lastCell, roi, mmPerPixel);
        // The figures are stored even for a failed outcome, so the frame keeps what was filled in
        // before the failing step.
        BSetStatistics(index, outcome.Figures);
        failed = outcome.Failed;
    } catch (const std::exception&) {
        // A frame outside the buffer: reported as any other failure of the statistics.
    }
    if (failed) {
        ShowMessageBox(QStringLiteral("Erro irrecuperável em 'TBFrameBuffer.BCalculateStatistics'"),
                       QStringLiteral("ERRO"), mbOK);
    }
}

void TBFrameBuffer::BSetStatistics(std::uint16_t index, const TFrameMorphometry& figures) {
    TFrameRecord& f = BGetFrame(index);
    f.CellCount = figures.CellCount;
    f.SidesCount = figures.SidesCount;
    f.Density = figures.Density;
    f.AreaClassCount = figures.AreaClassCount;
    f.MaxArea = figures.MaxArea;
    f.MinArea = figures.MinArea;
    f.MeanArea = figures.MeanArea;
    f.AnalysedArea = figures.AnalysedArea;
    f.AreaSD = figures.AreaSD;
    f.AreaCV = figures.AreaCV;
}

const TExamSummary& TBFrameBuffer::BCalculateExamStatistics(double pixelToPaq) {
    // Clearing first means that, when no frame counts, the summary is all zeros with FramesUsed 0.
    BClearSummary();
    std::int64_t used = 0;
    // The sums are 64-bit, so adding up 16-bit per-frame counts cannot overflow.
    std::int64_t cells = 0;
    std::int64_t density = 0;
    std::int64_t pachymetry = 0;
    std::array<std::int64_t, kSidesClasses> sides{};
    std::array<std::int64_t, kAreaClasses> classes{};
    TExamSummary& s = Summary_;
    for (std::size_t i = 0; i < Frames_.size(); ++i) {
        const TFrameRecord& f = Frames_[i];
        if (!f.UseInCalculation) {
            continue;
        }
        ++used;
        cells += f.CellCount;
        density += f.Density;
        s.MaxArea += f.MaxArea;
        // A counted frame without cells adds its starting MinArea of 65000 to this mean.
        s.MinArea += f.MinArea;
        s.MeanArea += f.MeanArea;
        s.AnalysedArea += f.AnalysedArea;
        s.AreaSD += f.AreaSD;
        s.AreaCV += f.AreaCV;
        // Each frame's pachymetry is rounded and limited to 65535 before it is summed.
        pachymetry += BGetPachymetry(static_cast<std::uint16_t>(i), pixelToPaq);
        for (std::size_t k = 0; k < kSidesClasses; ++k) {
            sides[k] += f.SidesCount[k];
        }
        for (std::size_t k = 0; k < kAreaClasses; ++k) {
            classes[k] += f.AreaClassCount[k];
        }
    }
    s.FramesUsed = static_cast<std::uint16_t>(used);
    if (used > 0) {
        const auto frames = static_cast<double>(used);
        // Integer figures are the int64 sums divided by the frame count and rounded by
        // RoundRatioHalfEven, then kept to their low 16 bits. For example, 300 and 500 cells give
        // 400.
        s.CellCount = Low16(RoundRatioHalfEven(cells, used));
        s.Density = Low16(RoundRatioHalfEven(density, used));
        for (std::size_t k = 0; k < kSidesClasses; ++k) {
            s.SidesCount[k] = Low16(RoundRatioHalfEven(sides[k], used));
        }
        for (std::size_t k = 0; k < kAreaClasses; ++k) {
            s.AreaClassCount[k] = Low16(RoundRatioHalfEven(classes[k], used));
        }
        // The floating-point figures are plain means of the per-frame values.
        s.MaxArea /= frames;
        s.MinArea /= frames;
        s.MeanArea /= frames;
        s.AnalysedArea /= frames;
        s.AreaSD /= frames;
        s.AreaCV /= frames;
        s.Pachymetry = static_cast<std::int32_t>(RoundRatioHalfEven(pachymetry, used));
    }
    return Summary_;
}

void TBFrameBuffer::BClearSummary() {
    Summary_ = TExamSummary{};
}

// Nothing is reset first, so fields not written here, such as Pachymetry, keep the values the
// summary already held.
bool TBFrameBuffer::BLoadSummary(const TStoredExamSummary& exam) {
    TExamSummary& s = Summary_;
    s.FramesUsed = Low16(exam.EXM_TOTALIMG);
    s.CellCount = Low16(exam.EXM_TOTALCELULAS);
    s.Density = Low16(exam.EXM_DENSIDADE);
    s.MaxArea = exam.EXM_AREAMAX;
    s.MinArea = exam.EXM_AREAMIN;
    s.MeanArea = exam.EXM_AREAMED;
    s.AnalysedArea = exam.EXM_AREAANALISADA;
    s.AreaSD = exam.EXM_DP;
    s.AreaCV = exam.EXM_COEFVAR;
    // When the sides string fails, the area-class string is not read at all.
    return ReadHistogramString(exam.EXM_MORPHOINFO, s.SidesCount) &&
           ReadHistogramString(exam.EXM_MEGATINFO, s.AreaClassCount);
}

void TBFrameBuffer::BComputeGreyStatistics(std::span<const std::uint8_t, kFramePixels> grey) {
    // The histogram is rebuilt from zero for each image.
    GreyHistogram_.fill(0);
    for (const std::uint8_t v : grey) {
        ++GreyHistogram_[v];
    }
    std::int64_t sum = 0;
    for (std::size_t level = 0; level < GreyHistogram_.size(); ++level) {
        // The largest possible sum is 307200 pixels times 255, which fits easily in int64.
        sum += static_cast<std::int64_t>(level) * GreyHistogram_[level];
    }
    const double pixels = static_cast<double>(kFramePixels);
    GreyMean_ = static_cast<double>(sum) / pixels;
    // Every pixel's squared deviation is one of 256 values; the sum still runs pixel by pixel,
    // row after row, so that it is the plain sum to the last bit.
    std::array<double, 256> squared{};
    // A lookup table of squared deviations from the mean, one entry per grey level.
    for (std::size_t level = 0; level < squared.size(); ++level) {
        const double d = static_cast<double>(level) - GreyMean_;
        squared[level] = d * d;
    }
    double deviation = 0.0;
    for (const std::uint8_t v : grey) {
        deviation += squared[v];
    }
    // Population variance, dividing by the pixel count, with SD as its square root.
    GreyVariance_ = deviation / pixels;
    GreySD_ = std::sqrt(GreyVariance_);
}

bool TBFrameBuffer::BCheckFrameStatistics(const QImage& source, double average, double sd,
                                          double variance, double tolerance) {
    // A fixed-extent view over LiveGrey_, which already holds kFramePixels bytes.
    const std::span<std::uint8_t, kFramePixels> grey(LiveGrey_.data(), kFramePixels);
    if (source.width() < kFrameWidth || source.height() < kFrameHeight) {
        std::fill(grey.begin(), grey.end(), std::uint8_t{0}); // no stale pixels of a former image
    }
    BBitmapToGrey(source, grey);
    BComputeGreyStatistics(grey);
    // The band is relative to the target. With tolerance 0.1 and target 100, values from 90 to 110
    // pass.
    const auto within = [tolerance](double value, double target) {
        return (1.0 - tolerance) * target <= value && value <= (1.0 + tolerance) * target;
    };
    // The check passes only when the mean, SD and variance are all within their bands.
    return within(GreyMean_, average) && within(GreySD_, sd) && within(GreyVariance_, variance);
}

} // namespace endomira
