#include "SyntheticEndothelium.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace endomira::synthetic {

std::uint64_t TRandom::Next() {
    // splitmix64: fixed by definition, so frames do not change with the standard library.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double TRandom::Uniform() {
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

double TRandom::Uniform(double lo, double hi) {
    return lo + (hi - lo) * Uniform();
}

double TRandom::Gaussian() {
    const double u1 = 1.0 - Uniform(); // (0, 1]
    const double u2 = Uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

int TRandom::Below(int n) {
    return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n));
}

namespace {

// The size of the picture being drawn (a frame unless asked otherwise).
struct TCanvas {
    int W = kFrameWidth;
    int H = kFrameHeight;
    std::size_t Pixels() const { return static_cast<std::size_t>(W) * static_cast<std::size_t>(H); }
};

struct TSeed {
    double Row;
    double Col;
    double Level;        // the cell's own body level offset
    double Weight = 0.0; // power of the cell in a mosaic of unequal cells, 0 on the lattice
};

// Independent streams for the degradations, so that switching one on leaves the mosaic and the
// other degradations as they were.
constexpr std::uint64_t kPackingStream = 0x6A09E667F3BCC909ULL;
constexpr std::uint64_t kGuttaStream = 0xBB67AE8584CAA73BULL;
constexpr std::uint64_t kPatchStream = 0x3C6EF372FE94F82BULL;
constexpr std::uint64_t kBandStream = 0xA54FF53A5F1D36F1ULL;
constexpr std::uint64_t kGrainStream = 0x510E527FADE682D1ULL;

double SmoothStep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Separable Gaussian blur with the frame's edge pixels repeated outwards.
void GaussianBlur(const TCanvas& canvas, std::vector<double>& image, double sigma) {
    const int W = canvas.W;
    const int H = canvas.H;
    if (!(sigma > 0.0)) {
        return;
    }
    const int radius = static_cast<int>(std::ceil(3.0 * sigma));
    std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
    double total = 0.0;
    for (int k = -radius; k <= radius; ++k) {
        const double w = std::exp(-0.5 * k * k / (sigma * sigma));
        kernel[static_cast<std::size_t>(k + radius)] = w;
        total += w;
    }
    for (double& w : kernel) {
        w /= total;
    }
    std::vector<double> tmp(image.size());
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            double sum = 0.0;
            for (int k = -radius; k <= radius; ++k) {
                const int cc = std::clamp(c + k, 0, W - 1);
                sum += kernel[static_cast<std::size_t>(k + radius)] *
                       image[static_cast<std::size_t>(r * W + cc)];
            }
            tmp[static_cast<std::size_t>(r * W + c)] = sum;
        }
    }
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            double sum = 0.0;
            for (int k = -radius; k <= radius; ++k) {
                const int rr = std::clamp(r + k, 0, H - 1);
                sum += kernel[static_cast<std::size_t>(k + radius)] *
                       tmp[static_cast<std::size_t>(rr * W + c)];
            }
            image[static_cast<std::size_t>(r * W + c)] = sum;
        }
    }
}

// Cells of unequal size packed at random: discs of lognormal radius dropped one by one, the
// largest first, where they overlap no disc already placed. The cell of a disc is its power
// cell (weight = squared radius), which always holds the disc, so every seed lies inside its
// own cell and the borders stay straight.
std::vector<TSeed> PackedSeeds(const TCanvas& canvas, const TEndotheliumParams& p, double a,
                               double margin, double& spacingOut) {
    const int W = canvas.W;
    const int H = canvas.H;
    TRandom random(p.Seed ^ kPackingStream);
    const double width = W + 2.0 * margin;
    const double height = H + 2.0 * margin;
    const double cellArea = std::sqrt(3.0) / 2.0 * a * a;
    const auto target = static_cast<std::size_t>(width * height / cellArea);
    // Discs cover about 55 % of the plane when the packing jams; their mean square radius is
    // chosen so that the asked number of cells fits at that cover.
    const double rho = std::sqrt(0.55 * cellArea / std::numbers::pi);
    const double spread = p.SizeSpread;
    std::vector<double> radii(target);
    for (double& r : radii) {
        const double s = std::exp(spread * random.Gaussian() - spread * spread);
        r = rho * std::clamp(s, 0.4, 2.5);
    }
    std::sort(radii.begin(), radii.end(), std::greater<>());

    const double bucket = a;
    const int cols = static_cast<int>(width / bucket) + 1;
    const int rows = static_cast<int>(height / bucket) + 1;
    std::vector<std::vector<int>> buckets(static_cast<std::size_t>(cols * rows));
    std::vector<TSeed> seeds;
    std::vector<double> placed;
    for (const double r : radii) {
        for (int attempt = 0; attempt < 400; ++attempt) {
            const double y = random.Uniform(-margin, H + margin);
            const double x = random.Uniform(-margin, W + margin);
            const int br = std::clamp(static_cast<int>((y + margin) / bucket), 0, rows - 1);
            const int bc = std::clamp(static_cast<int>((x + margin) / bucket), 0, cols - 1);
            bool free = true;
            for (int dr = -2; dr <= 2 && free; ++dr) {
                for (int dc = -2; dc <= 2 && free; ++dc) {
                    const int nr = br + dr;
                    const int nc = bc + dc;
                    if (nr < 0 || nr >= rows || nc < 0 || nc >= cols) {
                        continue;
                    }
                    for (const int j : buckets[static_cast<std::size_t>(nr * cols + nc)]) {
                        const TSeed& o = seeds[static_cast<std::size_t>(j)];
                        const double reach = r + placed[static_cast<std::size_t>(j)];
                        if ((o.Row - y) * (o.Row - y) + (o.Col - x) * (o.Col - x) < reach * reach) {
                            free = false;
                            break;
                        }
                    }
                }
            }
            if (free) {
                buckets[static_cast<std::size_t>(br * cols + bc)].push_back(
                    static_cast<int>(seeds.size()));
                seeds.push_back({y, x, random.Gaussian() * p.CellLevelSpread, r * r});
                placed.push_back(r);
                break;
            }
        }
    }
    // Random packing leaves the cells far less ordered than a living mosaic, whose cells pull
    // on each other like a foam: a few relaxation steps move every seed to the centroid of its
    // cell, sampled every other pixel, as a foam would settle. Cell sizes keep their spread.
    for (int step = 0; step < 3; ++step) {
        std::vector<double> sumY(seeds.size(), 0.0);
        std::vector<double> sumX(seeds.size(), 0.0);
        std::vector<double> count(seeds.size(), 0.0);
        for (double y = -margin + 1.0; y < H + margin; y += 2.0) {
            const int br = std::clamp(static_cast<int>((y + margin) / bucket), 0, rows - 1);
            for (double x = -margin + 1.0; x < W + margin; x += 2.0) {
                const int bc = std::clamp(static_cast<int>((x + margin) / bucket), 0, cols - 1);
                int best = -1;
                double bestPower = 1e300;
                for (int dr = -2; dr <= 2; ++dr) {
                    for (int dc = -2; dc <= 2; ++dc) {
                        const int nr = br + dr;
                        const int nc = bc + dc;
                        if (nr < 0 || nr >= rows || nc < 0 || nc >= cols) {
                            continue;
                        }
                        for (const int j : buckets[static_cast<std::size_t>(nr * cols + nc)]) {
                            const TSeed& o = seeds[static_cast<std::size_t>(j)];
                            const double power =
                                (o.Row - y) * (o.Row - y) + (o.Col - x) * (o.Col - x) - o.Weight;
                            if (power < bestPower) {
                                bestPower = power;
                                best = j;
                            }
                        }
                    }
                }
                if (best >= 0) {
                    sumY[static_cast<std::size_t>(best)] += y;
                    sumX[static_cast<std::size_t>(best)] += x;
                    count[static_cast<std::size_t>(best)] += 1.0;
                }
            }
        }
        for (auto& b : buckets) {
            b.clear();
        }
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            if (count[i] > 0.0) {
                seeds[i].Row = sumY[i] / count[i];
                seeds[i].Col = sumX[i] / count[i];
            }
            const int br =
                std::clamp(static_cast<int>((seeds[i].Row + margin) / bucket), 0, rows - 1);
            const int bc =
                std::clamp(static_cast<int>((seeds[i].Col + margin) / bucket), 0, cols - 1);
            buckets[static_cast<std::size_t>(br * cols + bc)].push_back(static_cast<int>(i));
        }
    }
    spacingOut =
        std::sqrt(width * height / (static_cast<double>(seeds.size()) * std::sqrt(3.0) / 2.0));
    return seeds;
}

// The standard luminance quantisation table of JPEG.
constexpr int kLuminanceTable[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                     58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                     22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                     77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                     103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};

// Each 8 x 8 block through the discrete cosine transform, quantised at the given quality with
// the usual scaling of the table, and back: the blocking and ringing of compressed pictures.
void JpegRoundTrip(const TCanvas& canvas, std::vector<std::uint8_t>& grey, int quality) {
    const int W = canvas.W;
    const int H = canvas.H;
    quality = std::clamp(quality, 1, 100);
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    double table[64];
    for (int i = 0; i < 64; ++i) {
        table[i] = std::clamp((kLuminanceTable[i] * scale + 50) / 100, 1, 255);
    }
    double basis[8][8]; // basis[u][x]
    for (int u = 0; u < 8; ++u) {
        const double cu = u == 0 ? std::sqrt(0.125) : 0.5;
        for (int x = 0; x < 8; ++x) {
            basis[u][x] = cu * std::cos((2 * x + 1) * u * std::numbers::pi / 16.0);
        }
    }
    for (int by = 0; by < H; by += 8) {
        for (int bx = 0; bx < W; bx += 8) {
            double block[8][8];
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    block[y][x] = grey[static_cast<std::size_t>((by + y) * W + bx + x)] - 128.0;
                }
            }
            double rowsDone[8][8];
            for (int y = 0; y < 8; ++y) {
                for (int u = 0; u < 8; ++u) {
                    double s = 0.0;
                    for (int x = 0; x < 8; ++x) {
                        s += basis[u][x] * block[y][x];
                    }
                    rowsDone[y][u] = s;
                }
            }
            double coeff[8][8];
            for (int v = 0; v < 8; ++v) {
                for (int u = 0; u < 8; ++u) {
                    double s = 0.0;
                    for (int y = 0; y < 8; ++y) {
                        s += basis[v][y] * rowsDone[y][u];
                    }
                    const double q = table[v * 8 + u];
                    coeff[v][u] = std::round(s / q) * q;
                }
            }
            for (int y = 0; y < 8; ++y) {
                for (int u = 0; u < 8; ++u) {
                    double s = 0.0;
                    for (int v = 0; v < 8; ++v) {
                        s += basis[v][y] * coeff[v][u];
                    }
                    rowsDone[y][u] = s;
                }
            }
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    double s = 0.0;
                    for (int u = 0; u < 8; ++u) {
                        s += basis[u][x] * rowsDone[y][u];
                    }
                    grey[static_cast<std::size_t>((by + y) * W + bx + x)] =
                        static_cast<std::uint8_t>(std::clamp(std::lround(s + 128.0), 0L, 255L));
                }
            }
        }
    }
}

} // namespace

double SpacingOf(const TEndotheliumParams& p) {
    if (p.SpacingPx > 0.0) {
        return std::max(p.SpacingPx, 3.0);
    }
    // A regular hexagon of side-to-side spacing a covers sqrt(3)/2 a^2.
    const double density = std::max(p.CellsPerMm2, 1.0);
    const double spacingMm = std::sqrt(2.0 / (std::sqrt(3.0) * density));
    return std::max(spacingMm / std::max(p.MmPerPixel, 1e-6), 3.0);
}

TEndotheliumParams RealLikeParams(double spacingPx, std::uint64_t seed) {
    TEndotheliumParams p;
    p.Seed = seed;
    p.SpacingPx = spacingPx;
    p.Kind = TBodyKind::FlatGrainy;
    p.BodyLevel = 170.0;
    p.BorderLevel = 90.0;
    p.BorderWidth = std::max(2.0, 0.07 * spacingPx);
    p.Grain = 14.0;
    p.GrainScale = 1.5;
    p.Noise = 4.0;
    p.JpegQuality = 75;
    p.Gradient = 0.45;
    return p;
}

TEndotheliumFrame GenerateEndothelium(const TEndotheliumParams& p) {
    const TCanvas canvas{std::max(p.Width, 1), std::max(p.Height, 1)};
    const int W = canvas.W;
    const int H = canvas.H;
    TRandom random(p.Seed);
    const double a = SpacingOf(p);
    const double rowStep = a * std::sqrt(3.0) / 2.0;
    const bool packed = p.SizeSpread > 0.0;
    double spacing = a;

    // Seeds on a jittered hexagonal lattice over the frame and a margin, bucketed by a.
    const double margin = 2.0 * a;
    const int bucketCols = static_cast<int>((W + 2 * margin) / a) + 1;
    const int bucketRows = static_cast<int>((H + 2 * margin) / a) + 1;
    std::vector<std::vector<int>> buckets(static_cast<std::size_t>(bucketCols * bucketRows));
    std::vector<TSeed> seeds;
    const auto bucketOf = [&](double row, double col) {
        const int br = std::clamp(static_cast<int>((row + margin) / a), 0, bucketRows - 1);
        const int bc = std::clamp(static_cast<int>((col + margin) / a), 0, bucketCols - 1);
        return std::pair{br, bc};
    };
    if (packed) {
        seeds = PackedSeeds(canvas, p, a, margin, spacing);
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            const auto [br, bc] = bucketOf(seeds[i].Row, seeds[i].Col);
            buckets[static_cast<std::size_t>(br * bucketCols + bc)].push_back(static_cast<int>(i));
        }
    }
    int latticeRow = 0;
    for (double y = -margin; !packed && y < H + margin; y += rowStep, ++latticeRow) {
        const double shift = (latticeRow % 2) * a / 2.0;
        for (double x = -margin + shift; x < W + margin; x += a) {
            TSeed s{y + random.Uniform(-p.Jitter, p.Jitter) * a,
                    x + random.Uniform(-p.Jitter, p.Jitter) * a,
                    random.Gaussian() * p.CellLevelSpread};
            const auto [br, bc] = bucketOf(s.Row, s.Col);
            buckets[static_cast<std::size_t>(br * bucketCols + bc)].push_back(
                static_cast<int>(seeds.size()));
            seeds.push_back(s);
        }
    }

    std::vector<double> blocks(static_cast<std::size_t>((W / 8 + 1) * (H / 8 + 1)));
    for (double& b : blocks) {
        b = random.Gaussian() * p.Blockiness;
    }

    // Grain with a texture of its own, at unit standard deviation.
    std::vector<double> grain;
    if (p.GrainScale > 0.0 && p.Kind == TBodyKind::FlatGrainy) {
        TRandom grainRandom(p.Seed ^ kGrainStream);
        grain.resize(canvas.Pixels());
        for (double& g : grain) {
            g = grainRandom.Gaussian();
        }
        GaussianBlur(canvas, grain, p.GrainScale);
        double squares = 0.0;
        for (const double g : grain) {
            squares += g * g;
        }
        const double deviation = std::sqrt(squares / static_cast<double>(grain.size()));
        for (double& g : grain) {
            g /= deviation;
        }
    }

    std::vector<double> image(canvas.Pixels());
    // Centroids of the cells of a packed mosaic, and whether a cell reaches the frame's edge.
    std::vector<double> sumRow(packed ? seeds.size() : 0);
    std::vector<double> sumCol(sumRow.size());
    std::vector<double> pixels(sumRow.size());
    std::vector<char> cut(sumRow.size());
    const double halfBorder = p.BorderWidth / 2.0;
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            // The two nearest seeds.
            int best = -1;
            int second = -1;
            double d1 = 1e300;
            double d2 = 1e300;
            const auto [br, bc] = bucketOf(r, c);
            for (int dr = -2; dr <= 2; ++dr) {
                for (int dc = -2; dc <= 2; ++dc) {
                    const int nr = br + dr;
                    const int nc = bc + dc;
                    if (nr < 0 || nr >= bucketRows || nc < 0 || nc >= bucketCols) {
                        continue;
                    }
                    for (const int i : buckets[static_cast<std::size_t>(nr * bucketCols + nc)]) {
                        const double er = r - seeds[static_cast<std::size_t>(i)].Row;
                        const double ec = c - seeds[static_cast<std::size_t>(i)].Col;
                        const double d =
                            er * er + ec * ec - seeds[static_cast<std::size_t>(i)].Weight;
                        if (d < d1) {
                            d2 = d1;
                            second = best;
                            d1 = d;
                            best = i;
                        } else if (d < d2) {
                            d2 = d;
                            second = i;
                        }
                    }
                }
            }
            const TSeed& s1 = seeds[static_cast<std::size_t>(best)];
            double toBorder = a;
            if (second >= 0) {
                const TSeed& s2 = seeds[static_cast<std::size_t>(second)];
                const double sep = std::hypot(s1.Row - s2.Row, s1.Col - s2.Col);
                toBorder = (d2 - d1) / (2.0 * std::max(sep, 1e-9));
            }
            // 0 on the border line, 1 inside the body.
            const double body = std::clamp((toBorder - halfBorder) / 1.5 + 0.5, 0.0, 1.0);
            double level;
            if (p.Kind == TBodyKind::Domed) {
                const double inner = std::clamp(toBorder / (0.5 * a), 0.0, 1.0);
                const double dome = 1.0 - (1.0 - inner) * (1.0 - inner);
                level = p.BorderLevel + (p.BodyLevel + s1.Level - p.BorderLevel) * body * dome;
            } else {
                const double texture =
                    blocks[static_cast<std::size_t>((r / 8) * (W / 8 + 1) + c / 8)] +
                    (grain.empty() ? random.Gaussian()
                                   : grain[static_cast<std::size_t>(r * W + c)]) *
                        p.Grain;
                level = p.BorderLevel + (p.BodyLevel + s1.Level - p.BorderLevel) * body +
                        body * texture;
            }
            image[static_cast<std::size_t>(r * W + c)] = level;
            if (packed) {
                const auto k = static_cast<std::size_t>(best);
                sumRow[k] += r;
                sumCol[k] += c;
                pixels[k] += 1.0;
                cut[k] = cut[k] != 0 || r == 0 || c == 0 || r == H - 1 || c == W - 1;
            }
        }
    }

    // Guttae: dark round spots laid over the mosaic, hiding the cells under them.
    struct TSpot {
        double Row, Col, Radius;
    };
    std::vector<TSpot> guttae;
    if (p.Guttae > 0) {
        TRandom spots(p.Seed ^ kGuttaStream);
        for (int g = 0; g < p.Guttae; ++g) {
            guttae.push_back({spots.Uniform(0.0, H), spots.Uniform(0.0, W),
                              p.GuttaRadius * a * spots.Uniform(0.6, 1.4)});
        }
        const double dark = 0.4 * p.BorderLevel;
        for (int r = 0; r < H; ++r) {
            for (int c = 0; c < W; ++c) {
                double t = 0.0;
                for (const TSpot& g : guttae) {
                    const double d = std::hypot(r - g.Row, c - g.Col);
                    t = std::max(t, SmoothStep((g.Radius - d) / (0.3 * g.Radius)));
                }
                double& v = image[static_cast<std::size_t>(r * W + c)];
                v = v * (1.0 - t) + dark * t;
            }
        }
    }

    std::vector<double> tmp(canvas.Pixels());
    for (int pass = 0; pass < p.BlurPasses; ++pass) {
        for (int r = 0; r < H; ++r) {
            for (int c = 0; c < W; ++c) {
                double sum = 0.0;
                double weight = 0.0;
                for (int dr = -1; dr <= 1; ++dr) {
                    for (int dc = -1; dc <= 1; ++dc) {
                        const int nr = r + dr;
                        const int nc = c + dc;
                        if (nr < 0 || nr >= H || nc < 0 || nc >= W) {
                            continue;
                        }
                        const double w = (dr == 0 ? 2.0 : 1.0) * (dc == 0 ? 2.0 : 1.0);
                        sum += w * image[static_cast<std::size_t>(nr * W + nc)];
                        weight += w;
                    }
                }
                tmp[static_cast<std::size_t>(r * W + c)] = sum / weight;
            }
        }
        image.swap(tmp);
    }
    GaussianBlur(canvas, image, p.BlurSigma);
    if (p.BlurPatches > 0) {
        TRandom patches(p.Seed ^ kPatchStream);
        std::vector<TSpot> spots;
        for (int k = 0; k < p.BlurPatches; ++k) {
            spots.push_back(
                {patches.Uniform(0.0, H), patches.Uniform(0.0, W), patches.Uniform(25.0, 55.0)});
        }
        std::vector<double> blurred = image;
        GaussianBlur(canvas, blurred, p.BlurPatchSigma);
        for (int r = 0; r < H; ++r) {
            for (int c = 0; c < W; ++c) {
                double t = 0.0;
                for (const TSpot& s : spots) {
                    t = std::max(t,
                                 SmoothStep((s.Radius - std::hypot(r - s.Row, c - s.Col)) / 15.0));
                }
                const auto i = static_cast<std::size_t>(r * W + c);
                image[i] = image[i] * (1.0 - t) + blurred[i] * t;
            }
        }
    }
    TRandom bandNoise(p.Seed ^ kBandStream);

    TEndotheliumFrame frame;
    frame.Grey.resize(canvas.Pixels());
    const double litHalf = std::clamp(p.LitFraction, 0.0, 1.0) * W / 2.0;
    const double edge = 30.0;
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            double light = 1.0 - p.Gradient * c / (W - 1);
            const double fromCentre = std::abs(c - (W - 1) / 2.0);
            if (p.LitFraction < 1.0 && fromCentre > litHalf) {
                const double t = std::clamp((fromCentre - litHalf) / edge, 0.0, 1.0);
                light *= 1.0 - (1.0 - p.DarkFactor) * t;
            }
            double lit = image[static_cast<std::size_t>(r * W + c)] * light;
            if (p.BrightBand > 0.0) {
                // The band keeps a little texture of its own but none of the mosaic.
                const double t = SmoothStep((p.BrightBand - c) / 20.0 + 0.5);
                lit = lit * (1.0 - t) + (p.BrightBandLevel + 3.0 * bandNoise.Gaussian()) * t;
            }
            const double v = lit + random.Gaussian() * p.Noise;
            frame.Grey[static_cast<std::size_t>(r * W + c)] =
                static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        }
    }
    if (p.JpegQuality > 0) {
        JpegRoundTrip(canvas, frame.Grey, p.JpegQuality);
    }
    frame.SpacingPx = spacing;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const TSeed& s = seeds[i];
        if (s.Row >= 0 && s.Row <= H - 1 && s.Col >= 0 && s.Col <= W - 1) {
            TTrueCentre t{s.Row, s.Col};
            if (packed && cut[i] == 0 && pixels[i] > 0.0) {
                t = {sumRow[i] / pixels[i], sumCol[i] / pixels[i]};
            }
            for (const TSpot& g : guttae) {
                t.Visible = t.Visible && std::hypot(t.Row - g.Row, t.Col - g.Col) > g.Radius;
            }
            t.Visible = t.Visible && !(p.BrightBand > 0.0 && t.Col < p.BrightBand);
            frame.Centres.push_back(t);
        }
    }
    return frame;
}

} // namespace endomira::synthetic
