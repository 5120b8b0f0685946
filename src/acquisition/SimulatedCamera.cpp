/*
 * Produces simulated camera frames: a drifting, periodically defocused endothelial mosaic for the
 * main camera and a slowly moving eye for the auxiliary one, each with sensor noise and the
 * brightness, contrast and gain settings applied. Each rendered frame gets a checkered magenta and
 * green border band with the word drawn in it, and main-camera frames also carry their moment in
 * milliseconds plus 8 check bits in the top band, from which SimulatedFrameTruth recomputes the
 * drift and returns the true cell centres. TSimulatedSource opens without work, builds its
 * renderer on the first Read, then paces reads at kFramesPerSecond while ApplySetting changes the
 * shared picture settings under a lock. The mosaic renderer and the sensor noise table are each
 * cached for the whole process behind a mutex.
 */
#include "SimulatedCamera.h"

#include "SyntheticEndothelium.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <thread>

namespace endomira {

namespace {

// Colours as 0xRRGGBB; these four are the only colours HasSimulationMarker accepts inside the
// border band, compared after the alpha byte is masked off.
constexpr QRgb kMarkerMagenta = 0xFF00FF;
constexpr QRgb kMarkerGreen = 0x00FF00;
constexpr QRgb kLabelBackground = 0x000000;
constexpr QRgb kLabelText = 0xFFDC00;

// The word "SIMULAÇÃO" in a pixel font 9 rows high (accents on row 0 and 1, cedilla on row 8),
// each letter 5 columns wide with one column between letters.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphRows = 9;
constexpr int kLabelPadding = 2;
constexpr const char* kSimulationWord[][kGlyphRows] = {
    {".....", ".###.", "#...#", "#....", ".###.", "....#", "#...#", ".###.", "....."}, // S
    {".....", ".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", "....."}, // I
    {".....", "#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#", "....."}, // M
    {".....", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", "....."}, // U
    {".....", "#....", "#....", "#....", "#....", "#....", "#....", "#####", "....."}, // L
    {".....", ".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", "....."}, // A
    {".....", ".###.", "#...#", "#....", "#....", "#....", "#...#", ".###.", "..##."}, // Ç
    {".##.#", "#..#.", ".###.", "#...#", "#####", "#...#", "#...#", "#...#", "....."}, // Ã
    {".....", ".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", "....."}, // O
};
constexpr int kWordLetters = static_cast<int>(std::size(kSimulationWord));
// Nine letters of 5 columns with a 1-column gap, less the trailing gap, plus 2 columns of padding
// each side: 9 * 6 - 1 + 4 = 57 columns.
constexpr int kLabelWidth = kWordLetters * (kGlyphWidth + 1) - 1 + 2 * kLabelPadding;
// Where the labels start: the top band from the left, the bottom band towards the right.
constexpr int kLabelInset = 16;

// Writes one pixel of a Format_RGB888 scan line, three bytes per pixel in red, green, blue order;
// the caller must pass such a line and an x inside the image.
void SetRgb(uchar* line, int x, QRgb c) {
    line[3 * x] = static_cast<uchar>(qRed(c));
    line[3 * x + 1] = static_cast<uchar>(qGreen(c));
    line[3 * x + 2] = static_cast<uchar>(qBlue(c));
}

// The word on its dark box, rows top ... top + 8 from column left on.
void DrawSimulationLabel(QImage& frame, int left, int top) {
    // The box covers kGlyphRows rows and kLabelWidth columns; every pixel is written, either with
    // ink or with the dark background.
    for (int row = 0; row < kGlyphRows; ++row) {
        uchar* line = frame.scanLine(top + row);
        for (int i = 0; i < kLabelWidth; ++i) {
            // Column i maps to a letter and a column in it after the padding; e.g. i = 8 gives (8
            // - 2) / 6 = letter 1, column 0, and column 5 of each letter is the gap. For i = 56
            // the letter is 9, past the word, so it stays background.
            const int letter = (i - kLabelPadding) / (kGlyphWidth + 1);
            const int column = (i - kLabelPadding) % (kGlyphWidth + 1);
            // The i >= kLabelPadding test comes first, because for i = 0 or 1 the truncating
            // division yields letter 0 with a negative column.
            const bool ink = i >= kLabelPadding && letter < kWordLetters && column < kGlyphWidth &&
                             kSimulationWord[letter][row][column] == '#';
            SetRgb(line, left + i, ink ? kLabelText : kLabelBackground);
        }
    }
}

// A small deterministic generator, so that the simulated eye and mosaic are the same on every
// machine and every run.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : State_(seed) {}
    // Each call advances the state by a fixed odd increment and scrambles a copy of it with
    // xor-shifts and multiplications, so equal seeds always give equal sequences.
    std::uint64_t Next() {
        std::uint64_t z = (State_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Standard normal (Box-Muller).
    double Normal() {
        // u1 is kept away from 0 so log never sees 0 and the magnitude stays finite.
        const double u1 = std::max(Uniform(), 1e-12);
        const double u2 = Uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    }

private:
    std::uint64_t State_;
};

unsigned char ClampByte(double v) {
    // Rounds to the nearest integer, then clamps; e.g. 300.4 gives 255 and -2.0 gives 0.
    return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
}

// The picture settings as the sensor and the amplifier apply them: gain, then contrast around
// mid-grey, then the brightness offset.
double ApplyPicture(double v, const TSimulatedPicture& p) {
    // With Gain 64, Contrast 128 and Brightness 128 the result is v itself: gain 1, (v - 128) * 1
    // + 128 + 0. Automatic gain uses a gain of 1 whatever Gain holds.
    const double gain = p.AutoGain ? 1.0 : p.Gain / 64.0;
    return (v * gain - 128.0) * (p.Contrast / 128.0) + 128.0 + (p.Brightness - 128.0);
}

std::vector<float> GaussianKernel(double sigma) {
    // The kernel reaches three deviations each way; e.g. sigma 1.2 gives radius 4 and 9 taps,
    // normalised to sum 1 so the blur keeps the mean brightness.
    const int radius = static_cast<int>(std::ceil(3.0 * sigma));
    std::vector<float> k(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0.0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-(i * i) / (2.0 * sigma * sigma));
        k[static_cast<std::size_t>(i + radius)] = static_cast<float>(w);
        sum += w;
    }
    for (auto& w : k) {
        w = static_cast<float>(w / sum);
    }
    return k;
}

// Separable Gaussian blur with the edge pixels repeated.
void Blur(std::vector<float>& plane, int width, int height, double sigma) {
    // Rows are blurred into tmp, then columns of tmp are blurred back into plane; pixels beyond an
    // edge read the nearest edge pixel.
    const auto k = GaussianKernel(sigma);
    const int r = static_cast<int>(k.size() / 2);
    std::vector<float> tmp(plane.size());
    for (int y = 0; y < height; ++y) {
        const float* row = &plane[static_cast<std::size_t>(y) * width];
        float* out = &tmp[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x) {
            float s = 0.0f;
            for (int i = -r; i <= r; ++i) {
                s += k[static_cast<std::size_t>(i + r)] * row[std::clamp(x + i, 0, width - 1)];
            }
            out[x] = s;
        }
    }
    // The vertical pass adds whole rows of tmp, weighted, into a zeroed output row, so both
    // buffers are walked in memory order.
    for (int y = 0; y < height; ++y) {
        float* out = &plane[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x) {
            out[x] = 0.0f;
        }
        for (int i = -r; i <= r; ++i) {
            const float w = k[static_cast<std::size_t>(i + r)];
            const float* row = &tmp[static_cast<std::size_t>(std::clamp(y + i, 0, height - 1)) *
                                    static_cast<std::size_t>(width)];
            for (int x = 0; x < width; ++x) {
                out[x] += w * row[x];
            }
        }
    }
}

} // namespace

// Non-RGB888 frames are converted first, so the image the caller passed may be replaced by a
// converted copy.
void DrawSimulationMarker(QImage& frame) {
    if (frame.format() != QImage::Format_RGB888) {
        frame = frame.convertToFormat(QImage::Format_RGB888);
    }
    const int w = frame.width();
    const int h = frame.height();
    const int band = kSimulationMarkerWidth;
    for (int y = 0; y < h; ++y) {
        uchar* line = frame.scanLine(y);
        // Rows inside the top or bottom band are painted across the full width; other rows only
        // get their left and right band columns.
        const bool wholeRow = y < band || y >= h - band;
        for (int x = 0; x < w; ++x) {
            if (!wholeRow && x == band) {
                // On an inner row, x jumps to one before the right band; the loop's ++x then
                // resumes at w - band, so the inner picture is left untouched.
                x = std::max(x, w - band) - 1;
                continue;
            }
            // 8 x 8 squares alternate: (x / 8 + y / 8) even is magenta, odd is green, so both
            // colours appear in any band at least 8 pixels wide.
            SetRgb(line, x, ((x / 8 + y / 8) % 2 == 0) ? kMarkerMagenta : kMarkerGreen);
        }
    }
    // Every frame says what it is, also once captured and stored, where the live view's own
    // caption is gone: in the top band and in the bottom one.
    if (w >= kLabelWidth + 2 * kLabelInset && h >= 2 * kGlyphRows) {
        // The labels need 57 + 2 * 16 = 89 columns and 18 rows; the top one starts 16 columns in,
        // the bottom one ends 16 columns from the right edge, on the last 9 rows.
        DrawSimulationLabel(frame, kLabelInset, 0);
        DrawSimulationLabel(frame, w - kLabelInset - kLabelWidth, h - kGlyphRows);
    }
}

namespace {

// The key's 32 bits, then 8 check bits, one 8-pixel block each along the top band, right of the
// band's word: green for 1, magenta for 0.
constexpr int kKeyBits = 32;
constexpr int kCheckBits = 8;
constexpr int kKeyFirstBlock = 10;
// The key blocks start at column 8 * 10 = 80, past the top label's end at 16 + 57 = 73.
static_assert(8 * kKeyFirstBlock >= kLabelInset + kLabelWidth, "the key clears the word");

std::uint8_t KeyCheck(std::uint32_t key) {
    // Folds the key's four bytes, lowest first, into one byte by xor, multiply by 31 and add 7,
    // wrapping modulo 256.
    std::uint8_t check = 0x5Au;
    for (int shift = 0; shift < 32; shift += 8) {
        check = static_cast<std::uint8_t>((check ^ ((key >> shift) & 0xFFu)) * 31u + 7u);
    }
    return check;
}

} // namespace

void WriteSimulationKey(QImage& frame, std::uint32_t key) {
    // The key needs RGB888 and 8 * (10 + 32 + 8) = 400 columns; otherwise the frame is left with
    // only its checker band.
    if (frame.format() != QImage::Format_RGB888 ||
        frame.width() < 8 * (kKeyFirstBlock + kKeyBits + kCheckBits) ||
        frame.height() < kSimulationMarkerWidth) {
        return;
    }
    // Bits 0 to 31 hold the key and bits 32 to 39 its check byte; bit b fills columns 8 * (10 + b)
    // to 8 * (11 + b) - 1 on every row of the top band.
    const std::uint64_t bits = key | (static_cast<std::uint64_t>(KeyCheck(key)) << kKeyBits);
    for (int bit = 0; bit < kKeyBits + kCheckBits; ++bit) {
        const QRgb c = ((bits >> bit) & 1u) != 0 ? kMarkerGreen : kMarkerMagenta;
        for (int y = 0; y < kSimulationMarkerWidth; ++y) {
            uchar* line = frame.scanLine(y);
            for (int x = 8 * (kKeyFirstBlock + bit); x < 8 * (kKeyFirstBlock + bit + 1); ++x) {
                line[3 * x] = static_cast<uchar>(qRed(c));
                line[3 * x + 1] = static_cast<uchar>(qGreen(c));
                line[3 * x + 2] = static_cast<uchar>(qBlue(c));
            }
        }
    }
}

std::optional<std::uint32_t> ReadSimulationKey(const QImage& frame) {
    if (frame.isNull() || frame.width() < 8 * (kKeyFirstBlock + kKeyBits + kCheckBits) ||
        frame.height() < kSimulationMarkerWidth) {
        return std::nullopt;
    }
    std::uint64_t bits = 0;
    for (int bit = 0; bit < kKeyBits + kCheckBits; ++bit) {
        // Each block is read at its middle column and the band's middle row, and pixel() works for
        // any image format, with alpha masked off.
        const QRgb c =
            frame.pixel(8 * (kKeyFirstBlock + bit) + 4, kSimulationMarkerWidth / 2) & 0xFFFFFFu;
        if (c == kMarkerGreen) {
            bits |= std::uint64_t{1} << bit;
        } else if (c != kMarkerMagenta) {
            return std::nullopt;
        }
    }
    const auto key = static_cast<std::uint32_t>(bits & 0xFFFFFFFFu);
    // A key whose check byte does not match is rejected as well.
    if (static_cast<std::uint8_t>(bits >> kKeyBits) != KeyCheck(key)) {
        return std::nullopt;
    }
    return key;
}

bool HasSimulationMarker(const QImage& frame) {
    // Frames narrower or lower than two band widths cannot hold the marker and count as unmarked.
    if (frame.isNull() || frame.width() < 2 * kSimulationMarkerWidth ||
        frame.height() < 2 * kSimulationMarkerWidth) {
        return false;
    }
    const QImage img = frame.convertToFormat(QImage::Format_RGB888);
    const int w = img.width();
    const int h = img.height();
    const int band = kSimulationMarkerWidth;
    bool magenta = false;
    bool green = false;
    bool word = false;
    for (int y = 0; y < h; ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Only pixels in the border band are examined; the inner picture may hold any colours.
            if (y >= band && y < h - band && x >= band && x < w - band) {
                continue;
            }
            const QRgb c = qRgb(line[3 * x], line[3 * x + 1], line[3 * x + 2]) & 0xFFFFFF;
            if (c == kMarkerMagenta) {
                magenta = true;
            } else if (c == kMarkerGreen) {
                green = true;
            } else if (c == kLabelText) {
                word = true;
            } else if (c != kLabelBackground) {
                return false;
            }
        }
    }
    // The frame counts as marked only when the band holds magenta, green and the word's text
    // colour.
    return magenta && green && word;
}

// ---------------------------------------------------------------------------------------------

TEndotheliumRenderer::TEndotheliumRenderer(int width, int height, std::uint32_t seed,
                                           double cellsPerMm2)
    : Width_(width), Height_(height), CellsPerMm2_(cellsPerMm2), Margin_(24),
      TexWidth_(width + 2 * 24), TexHeight_(height + 2 * 24) {
    // The mosaic is the synthetic endothelium of the tests, with the margin the drift needs:
    // domed bodies, dark borders, irregular cells of varied brightness.
    synthetic::TEndotheliumParams params;
    // The texture is 24 pixels larger on each side than the frame, so a drift of up to 23 pixels
    // each way still samples inside it.
    params.Seed = seed;
    params.Width = TexWidth_;
    params.Height = TexHeight_;
    params.CellsPerMm2 = cellsPerMm2;
    params.MmPerPixel = kMosaicMmPerPixel;
    params.Kind = synthetic::TBodyKind::Domed;
    params.Jitter = 0.38;  // some five- and seven-sided cells among the hexagons
    params.Noise = 0.0;    // the sensor's noise is added per frame
    params.Gradient = 0.0; // the optics' lighting is applied per frame
    const synthetic::TEndotheliumFrame mosaic = synthetic::GenerateEndothelium(params);
    // The true centres are kept in texture coordinates; TrueCentres moves them into a given
    // frame's coordinates.
    Centres_ = mosaic.Centres;

    // Levels chosen so that a sharp frame has a grey mean near 110 and a deviation near 27.5,
    // what the automatic capture expects of a good picture; blur lowers the deviation below it.
    double mean = 0.0;
    // Mean and standard deviation of the mosaic's grey levels, used to rescale it to mean 118 and
    // deviation 27.8 before illumination lowers them.
    for (const std::uint8_t g : mosaic.Grey) {
        mean += g;
    }
    mean /= static_cast<double>(mosaic.Grey.size());
    double spread = 0.0;
    for (const std::uint8_t g : mosaic.Grey) {
        spread += (g - mean) * (g - mean);
    }
    spread = std::sqrt(spread / static_cast<double>(mosaic.Grey.size()));
    constexpr double kLevel = 118.0;
    constexpr double kSpread = 27.8;
    // A flat mosaic has no spread; its scale is 0, so the texture becomes a uniform 118.
    const double scale = spread > 0.0 ? kSpread / spread : 0.0;
    Texture_.resize(mosaic.Grey.size());
    for (std::size_t i = 0; i < mosaic.Grey.size(); ++i) {
        Texture_[i] = static_cast<float>(kLevel + (mosaic.Grey[i] - mean) * scale);
    }

    Illumination_.resize(static_cast<std::size_t>(Width_) * static_cast<std::size_t>(Height_));
    const double cx = Width_ / 2.0;
    const double cy = Height_ / 2.0;
    for (int y = 0; y < Height_; ++y) {
        for (int x = 0; x < Width_; ++x) {
            // rx and ry run from about -1 to 1 over pixel centres, so the light is nearly 1 at the
            // centre, 0.91 at the middle of an edge and about 0.82 in the corners.
            const double rx = (x + 0.5 - cx) / cx;
            const double ry = (y + 0.5 - cy) / cy;
            Illumination_[static_cast<std::size_t>(y) * Width_ + x] =
                static_cast<float>(1.0 - 0.09 * (rx * rx + ry * ry));
        }
    }

    // All renderers hold the same noise table rather than drawing their own.
    Noise_ = SensorNoise();
}

std::shared_ptr<const std::vector<float>> TEndotheliumRenderer::SensorNoise() {
    // Drawing a million normal numbers takes longer than the mosaic: every renderer of the run
    // (the camera's, the example examinations' ones) shares the same run, the camera's own.
    static std::mutex lock;
    // Built once under the mutex on first use; every later call returns the same table.
    static std::shared_ptr<const std::vector<float>> noise;
    std::lock_guard guard(lock);
    if (!noise) {
        TRandom random(kCameraSeed);
        // 2^20 = 1 048 576 standard normal values from the fixed camera seed.
        auto values = std::make_shared<std::vector<float>>(std::size_t{1} << 20);
        for (auto& n : *values) {
            n = static_cast<float>(random.Normal());
        }
        noise = std::move(values);
    }
    return noise;
}

double TEndotheliumRenderer::DefocusAt(double seconds) {
    // Negative times count as 0; phase is the fraction of the focus period elapsed.
    const double phase = std::fmod(std::max(0.0, seconds), kFocusPeriod) / kFocusPeriod;
    // A raised cosine: sharp at phase 0, kMaxDefocus at half the period; e.g. phase 0.25 gives
    // half of kMaxDefocus.
    return kMaxDefocus * (1.0 - std::cos(2.0 * std::numbers::pi * phase)) / 2.0;
}

QPointF TEndotheliumRenderer::DriftAt(double seconds) {
    // Two sines of periods 23 s and 31 s and amplitudes 18 and 14 pixels, which stay within the
    // ±23 pixels RenderFrame allows.
    return QPointF(18.0 * std::sin(2.0 * std::numbers::pi * seconds / 23.0),
                   14.0 * std::sin(2.0 * std::numbers::pi * seconds / 31.0 + 1.0));
}

QImage TEndotheliumRenderer::Render(double seconds, const TSimulatedPicture& picture) const {
    // The moment in whole milliseconds, written into the frame's band, from which the frame's
    // drift and so its true cells follow.
    const auto key = static_cast<std::uint32_t>(std::llround(std::max(0.0, seconds) * 1000.0));
    // The drift is computed from the rounded key, not from seconds, so SimulatedFrameTruth, which
    // sees only the key, derives exactly the same drift.
    const double moment = key / 1000.0;
    const QPointF drift = DriftAt(moment);
    // The key also seeds the noise, so the same moment always yields the same frame.
    QImage frame = RenderFrame(drift.x(), drift.y(), DefocusAt(moment), picture, key);
    WriteSimulationKey(frame, key);
    return frame;
}

std::vector<QPointF> TEndotheliumRenderer::TrueCentres(double dx, double dy) const {
    // Clamped as RenderFrame clamps, so the centres match the drawn picture for any requested
    // drift.
    dx = std::clamp(dx, -Margin_ + 1.0, Margin_ - 1.0);
    dy = std::clamp(dy, -Margin_ + 1.0, Margin_ - 1.0);
    std::vector<QPointF> centres;
    for (const synthetic::TTrueCentre& c : Centres_) {
        // A frame pixel shows the mosaic at its own position plus the margin and the drift.
        const double row = c.Row - (Margin_ + dy);
        const double col = c.Col - (Margin_ + dx);
        if (row >= 0.0 && row <= Height_ - 1 && col >= 0.0 && col <= Width_ - 1) {
            centres.emplace_back(col, row);
        }
    }
    return centres;
}

QImage TEndotheliumRenderer::RenderFrame(double dx, double dy, double sigma,
                                         const TSimulatedPicture& picture,
                                         std::uint32_t noiseSeed) const {
    // Clamping to ±23 keeps the bilinear reads, which reach one row and column past the offset,
    // inside the texture's 24-pixel margin.
    dx = std::clamp(dx, -Margin_ + 1.0, Margin_ - 1.0);
    dy = std::clamp(dy, -Margin_ + 1.0, Margin_ - 1.0);
    const double ox = Margin_ + dx;
    const double oy = Margin_ + dy;
    // ox is split into a whole offset and a fraction; e.g. dx = -3.25 gives ox = 20.75, ix = 20
    // and fx = 0.75.
    const int ix = static_cast<int>(std::floor(ox));
    const int iy = static_cast<int>(std::floor(oy));
    const float fx = static_cast<float>(ox - ix);
    const float fy = static_cast<float>(oy - iy);

    std::vector<float> plane(static_cast<std::size_t>(Width_) * static_cast<std::size_t>(Height_));
    for (int y = 0; y < Height_; ++y) {
        const float* r0 = &Texture_[static_cast<std::size_t>(y + iy) * TexWidth_ + ix];
        const float* r1 = r0 + TexWidth_;
        float* out = &plane[static_cast<std::size_t>(y) * Width_];
        for (int x = 0; x < Width_; ++x) {
            // Bilinear interpolation between the four texture pixels around each sampled point, so
            // sub-pixel drift moves the picture smoothly.
            const float top = r0[x] + (r0[x + 1] - r0[x]) * fx;
            const float bottom = r1[x] + (r1[x + 1] - r1[x]) * fx;
            out[x] = top + (bottom - top) * fy;
        }
    }
    // Below a deviation of 0.3 the frame is treated as sharp and the blur skipped.
    if (sigma >= 0.3) {
        Blur(plane, Width_, Height_, sigma);
    }

    TRandom random(noiseSeed);
    const std::vector<float>& noise = *Noise_;
    // Each frame reads the shared noise table from its own seeded offset, wrapping at the end,
    // rather than drawing new numbers.
    const std::size_t offset = static_cast<std::size_t>(random.Next() % noise.size());
    QImage frame(Width_, Height_, QImage::Format_RGB888);
    for (int y = 0; y < Height_; ++y) {
        uchar* line = frame.scanLine(y);
        for (int x = 0; x < Width_; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * Width_ + x;
            // Illumination, then sensor noise with a deviation of 3 grey levels, then the picture
            // settings.
            const double v = plane[i] * Illumination_[i] + 3.0 * noise[(offset + i) % noise.size()];
            const double out = ApplyPicture(v, picture);
            // A faint warm tint, as the instrument's light gives.
            line[3 * x] = ClampByte(out * 1.03);
            line[3 * x + 1] = ClampByte(out);
            line[3 * x + 2] = ClampByte(out * 0.95);
        }
    }
    // The marker overwrites the picture's border pixels; Render then writes the key over part of
    // the top band.
    DrawSimulationMarker(frame);
    return frame;
}

// ---------------------------------------------------------------------------------------------

TEyeRenderer::TEyeRenderer(int width, int height)
    : Width_(width), Height_(height), Margin_(std::max(4, width / 16)),
      Base_(width + 2 * Margin_, height + 2 * Margin_, QImage::Format_RGB888) {
    // A fixed seed, so the iris fibres are the same on every run.
    TRandom random(77u);
    const double w = Base_.width();
    const double h = Base_.height();
    const QPointF centre(w / 2.0, h / 2.0);
    // The eye is painted once into Base_, which is a margin larger on each side than the frame;
    // Render only cuts shifted windows out of it.
    QPainter p(&Base_);
    p.setRenderHint(QPainter::Antialiasing);

    QRadialGradient skin(centre, w * 0.7);
    skin.setColorAt(0.0, QColor(196, 150, 128));
    skin.setColorAt(1.0, QColor(120, 84, 70));
    p.fillRect(Base_.rect(), skin);

    // The open eye between the lids.
    QPainterPath opening;
    opening.moveTo(centre.x() - w * 0.40, centre.y());
    opening.quadTo(centre.x(), centre.y() - h * 0.62, centre.x() + w * 0.40, centre.y());
    opening.quadTo(centre.x(), centre.y() + h * 0.52, centre.x() - w * 0.40, centre.y());
    QRadialGradient sclera(centre, w * 0.40);
    sclera.setColorAt(0.0, QColor(242, 238, 232));
    sclera.setColorAt(1.0, QColor(196, 170, 160));
    p.fillPath(opening, sclera);
    // Everything after this is clipped to the opening, so the iris does not spill over the lids.
    p.setClipPath(opening);

    const double irisRadius = h * 0.24;
    QRadialGradient iris(centre, irisRadius);
    iris.setColorAt(0.0, QColor(150, 110, 60));
    iris.setColorAt(0.75, QColor(110, 78, 44));
    iris.setColorAt(1.0, QColor(52, 38, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(iris);
    p.drawEllipse(centre, irisRadius, irisRadius);
    // Fibres of the iris.
    for (int i = 0; i < 90; ++i) {
        const double a = 2.0 * std::numbers::pi * random.Uniform();
        const double r0 = irisRadius * 0.40;
        const double r1 = irisRadius * (0.80 + 0.18 * random.Uniform());
        p.setPen(QPen(QColor(70 + static_cast<int>(80 * random.Uniform()), 50, 30, 110), 1.0));
        p.drawLine(centre + QPointF(r0 * std::cos(a), r0 * std::sin(a)),
                   centre + QPointF(r1 * std::cos(a), r1 * std::sin(a)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(12, 10, 10));
    p.drawEllipse(centre, h * 0.09, h * 0.09);
    // The reflections of the instrument's light on the cornea.
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(centre + QPointF(-h * 0.035, -h * 0.035), h * 0.018, h * 0.018);
    p.drawEllipse(centre + QPointF(h * 0.05, h * 0.02), h * 0.010, h * 0.010);
    p.end();
}

QImage TEyeRenderer::Render(double seconds, const TSimulatedPicture& picture) const {
    const double t = seconds;
    // Horizontal sway of up to 0.6 margins with a 9 s period and vertical sway of up to 0.4
    // margins with a 13 s period, so the copied window stays within Base_.
    const int dx =
        static_cast<int>(std::lround(0.6 * Margin_ * std::sin(2.0 * std::numbers::pi * t / 9.0)));
    const int dy =
        static_cast<int>(std::lround(0.4 * Margin_ * std::sin(2.0 * std::numbers::pi * t / 13.0)));
    QImage frame = Base_.copy(Margin_ + dx, Margin_ + dy, Width_, Height_);
    // The picture settings are folded into a 256-entry table once per frame instead of being
    // computed for each byte.
    std::array<uchar, 256> lut{};
    for (int v = 0; v < 256; ++v) {
        lut[static_cast<std::size_t>(v)] = ClampByte(ApplyPicture(v, picture));
    }
    // Seeded with the moment in milliseconds, so the same moment gives the same noise.
    TRandom random(static_cast<std::uint64_t>(std::llround(seconds * 1000.0)));
    for (int y = 0; y < Height_; ++y) {
        uchar* line = frame.scanLine(y);
        for (int x = 0; x < 3 * Width_; ++x) {
            // Each colour byte gets its own uniform noise of -3 to +3 before the table is applied.
            const int noisy = line[x] + static_cast<int>(random.Next() % 7) - 3;
            line[x] = lut[static_cast<std::size_t>(std::clamp(noisy, 0, 255))];
        }
    }
    DrawSimulationMarker(frame);
    return frame;
}

// ---------------------------------------------------------------------------------------------

bool TSimulatedSource::Open(int width, int height) {
    // The picture is prepared by the first read, on the engine's thread, so that opening the
    // device never holds up the window that starts it.
    Width_ = width;
    Height_ = height;
    // Open only records the size; the renderer is built later by Read.
    Prepared_ = false;
    return true;
}

IVideoSource::TRead TSimulatedSource::Read(QImage& frame) {
    using namespace std::chrono;
    // The first read builds the renderer and starts the clock, so frame times count from the first
    // frame.
    if (!Prepared_) {
        Prepare(Width_, Height_);
        Prepared_ = true;
        Start_ = steady_clock::now();
        Next_ = Start_;
    }
    const auto period =
        duration_cast<steady_clock::duration>(duration<double>(1.0 / kFramesPerSecond));
    const auto now = steady_clock::now();
    // More than four periods behind, the schedule restarts from now, dropping the missed frames
    // instead of rendering them in a burst.
    if (now > Next_ + 4 * period) {
        Next_ = now; // fell behind (a busy machine): go on from now rather than catch up
    }
    // Returns at once when Next_ already lies in the past.
    std::this_thread::sleep_until(Next_);
    const double seconds = duration<double>(Next_ - Start_).count();
    Next_ += period;
    // The settings are copied under the lock, so changes made on another thread take effect from
    // the next frame.
    frame = RenderAt(seconds, Picture());
    return TRead::Frame;
}

TSimulatedPicture TSimulatedSource::Picture() const {
    std::lock_guard guard(Lock_);
    return Picture_;
}

TCameraSetting TSimulatedSource::Setting(int index) const {
    std::lock_guard guard(Lock_);
    TCameraSetting s;
    // Unknown indexes return a default-constructed setting. The defaults 128 and 64 are the values
    // at which ApplyPicture leaves grey levels unchanged.
    switch (index) {
    case kSettingBrightness:
        s = {true, Picture_.Brightness, 0, 255, 1, 128, kSettingFlagManual};
        break;
    case kSettingContrast:
        s = {true, Picture_.Contrast, 0, 255, 1, 128, kSettingFlagManual};
        break;
    case kSettingGain:
        s = {true,
             Picture_.Gain,
             0,
             255,
             1,
             64,
             Picture_.AutoGain ? kSettingFlagAuto : kSettingFlagManual};
        break;
    default:
        break;
    }
    return s;
}

TSettingResult TSimulatedSource::ApplySetting(int index, int value, int flags) {
    std::lock_guard guard(Lock_);
    const bool automatic = (flags & kSettingFlagAuto) != 0;
    // Unknown settings are ignored before any range check, so their value is never examined.
    if (index != kSettingBrightness && index != kSettingContrast && index != kSettingGain) {
        return TSettingResult::Ignored;
    }
    // Automatic mode is accepted only for the gain, and an automatic gain skips the range check on
    // value.
    if (automatic && index != kSettingGain) {
        return TSettingResult::Failed; // only the gain has an automatic mode
    }
    // Like a device, the simulation refuses a value outside its range.
    if (!automatic && (value < 0 || value > 255)) {
        return TSettingResult::Failed;
    }
    if (index == kSettingBrightness) {
        Picture_.Brightness = value;
    } else if (index == kSettingContrast) {
        Picture_.Contrast = value;
    } else {
        // Switching to automatic keeps the stored Gain, so Setting still reports the last manual
        // value; e.g. a contrast of 300 fails and leaves the picture unchanged.
        Picture_.AutoGain = automatic;
        if (!automatic) {
            Picture_.Gain = value;
        }
    }
    return TSettingResult::Applied;
}

std::shared_ptr<const TEndotheliumRenderer> SimulatedMosaic(int width, int height) {
    // The mosaic takes a moment to render and never changes: every simulated main camera of
    // the run shares the one of its size.
    static std::mutex cacheLock;
    static std::shared_ptr<const TEndotheliumRenderer> cache;
    std::lock_guard guard(cacheLock);
    // Only one size is cached: a request of a different size replaces it, while callers already
    // holding the older renderer keep it alive through their pointer.
    if (!cache || cache->Width() != width || cache->Height() != height) {
        cache = std::make_shared<const TEndotheliumRenderer>(width, height);
    }
    return cache;
}

std::optional<std::vector<QPointF>> SimulatedFrameTruth(const QImage& frame) {
    // Frames without a valid key, such as eye frames, resized or converted frames, give no truth.
    const std::optional<std::uint32_t> key = ReadSimulationKey(frame);
    if (!key) {
        return std::nullopt;
    }
    const QPointF drift = TEndotheliumRenderer::DriftAt(*key / 1000.0);
    // The mosaic is looked up by the frame's size, so the truth matches only a frame of the size
    // the main camera rendered.
    return SimulatedMosaic(frame.width(), frame.height())->TrueCentres(drift.x(), drift.y());
}

void TSimulatedMainCamera::Prepare(int width, int height) {
    // Called from the first Read on the engine's thread; every main camera of the same size shares
    // one mosaic.
    Renderer_ = SimulatedMosaic(width, height);
}

QImage TSimulatedMainCamera::RenderAt(double seconds, const TSimulatedPicture& picture) {
    return Renderer_->Render(seconds, picture);
}

void TSimulatedAuxCamera::Prepare(int width, int height) {
    // Unlike the mosaic, each auxiliary camera builds its own eye renderer.
    Renderer_ = std::make_unique<TEyeRenderer>(width, height);
}

QImage TSimulatedAuxCamera::RenderAt(double seconds, const TSimulatedPicture& picture) {
    return Renderer_->Render(seconds, picture);
}

} // namespace endomira
