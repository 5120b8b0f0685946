// endomira-analyze: the frame analysis without the windows, for researchers and for checking
// results. Reads a 640 x 480 BMP, detects the cell centres in it with the given ROI and
// sensitivity, tessellates them, applies the given edits and prints the result as JSON, with the
// frame's morphometry over the ROI; optionally paints the overlay to a PNG and measures the
// pachymetry line automatically.
#include "BmpFile.h"
#include "CellOverlay.h"
#include "FrameAnalysis.h"
#include "FrameGeometry.h"
#include "GreyImage.h"
#include "Morphometry.h"
#include "Pachymetry.h"
#include "UBFrameBuffer.h"
#include "VoronoiDistMatrix.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace endomira;

// Exit status for every failure reported by main; successful runs and --help return 0.
constexpr int kBadInput = 2;

// Printed on standard output for --help, and appended to the error when no image is given.
const char* const kUsage =
    "usage: endomira-analyze IMAGE.bmp --roi L,T,R,B [--sensitivity -3.0] [--add ROW,COL]... "
    "[--delete ROW,COL]... [--restore] [--label-map FILE] [--edge-map FILE] [--pixel-to-mm 0.0014] "
    "[--overlay FILE.png [--original] [--colour-by-sides] [--transparency 50] "
    "[--centres|--edges|--all]] [--pachymetry [--pixel-to-paq 3.6]]";

// The example settings' scales, used when none is given.
constexpr double kDefaultPixelToMM = 0.0014;
// Scale used when --pachymetry is given without --pixel-to-paq.
constexpr double kDefaultPixelToPaq = 3.6;

// Thrown for any invalid argument, unreadable image or failed write. main prints the message to
// standard error and exits with kBadInput.
struct TBadInput {
    std::string Message;
};

// --help: the usage on standard output, and a successful exit.
struct TUsageRequested {};

// Edits are kept in command-line order and applied in that order after the analysis.
enum class TEditKind { Add, Delete, Restore };
struct TEdit {
    TEditKind Kind;
    int Row = 0;
    int Col = 0;
};

// Roi is optional only while parsing: ParseArguments returns only after storing a normalised ROI
// that passed IsROIAreaValid.
struct TOptions {
    std::string Image;
    std::optional<TRect> Roi;
    double Sensitivity = -3.0;
    std::vector<TEdit> Edits;
    std::string LabelMap;
    std::string EdgeMap;
    double PixelToMM = kDefaultPixelToMM;
    std::string Overlay;
    bool Original = false;
    bool ColourBySides = false;
    int Transparency = 50;
    bool ShowCentres = false; // "Somente o contorno", the editing page's start, unless asked
    bool ShowEdges = true;
    bool Pachymetry = false;
    // Left empty when not given, so ParseArguments can reject it without --pachymetry; Run falls
    // back to kDefaultPixelToPaq.
    std::optional<double> PixelToPaq;
};

// The whole text must be a base-10 integer with no spaces or '+'. For example, "-5" gives -5,
// while "", "12x" and values outside the int32 range all throw.
std::int32_t ParseInt(std::string_view text, const std::string& what) {
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        throw TBadInput{"malformed " + what + ": '" + std::string(text) + "'"};
    }
    return value;
}

// Splits on every comma and parses each part, so an empty part such as in "1,,2" or "1,2," fails
// in ParseInt. The count is checked afterwards: "10,20,300,400" with count 4 gives four values,
// while "10,20" fails with the "needs 4" message.
std::vector<std::int32_t> ParseList(std::string_view text, std::size_t count,
                                    const std::string& what) {
    std::vector<std::int32_t> values;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view part = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        values.push_back(ParseInt(part, what));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    if (values.size() != count) {
        throw TBadInput{"malformed " + what + ": '" + std::string(text) + "' needs " +
                        std::to_string(count) + " comma-separated integers"};
    }
    return values;
}

// Same whole-text rule as ParseInt. from_chars accepts "inf" and "nan", which the isfinite check
// then rejects.
double ParseReal(std::string_view text, const std::string& what) {
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        throw TBadInput{"malformed " + what + ": '" + std::string(text) + "'"};
    }
    return value;
}

// Options may come in any order, and the first argument that is not an option is the image.
// Cross-option and ROI checks run only after the whole command line is read.
TOptions ParseArguments(int argc, char** argv) {
    TOptions o;
    bool haveImage = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument as this option's value and advances i, so the loop does not
        // treat it as an argument of its own. Throws when the option is last.
        const auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) {
                throw TBadInput{std::string(arg) + " needs a value"};
            }
            return argv[++i];
        };
        if (arg == "--roi") {
            // A second --roi is an error, whereas a repeated --sensitivity, --pixel-to-mm,
            // --overlay or --transparency simply keeps its last value.
            if (o.Roi) {
                throw TBadInput{"--roi given twice"};
            }
            const auto v = ParseList(value(), 4, "ROI");
            o.Roi = TRect{v[0], v[1], v[2], v[3]};
        } else if (arg == "--sensitivity") {
            o.Sensitivity = ParseReal(value(), "sensitivity");
        } else if (arg == "--add" || arg == "--delete") {
            const auto v = ParseList(value(), 2, "pixel (ROW,COL)");
            o.Edits.push_back({arg == "--add" ? TEditKind::Add : TEditKind::Delete, v[0], v[1]});
        } else if (arg == "--restore") {
            o.Edits.push_back({TEditKind::Restore});
        } else if (arg == "--label-map" || arg == "--edge-map") {
            // Both map options share this code through a reference to whichever target string
            // applies.
            std::string& target = arg == "--label-map" ? o.LabelMap : o.EdgeMap;
            if (!target.empty()) {
                throw TBadInput{std::string(arg) + " given twice"};
            }
            target = value();
            if (target.empty()) {
                throw TBadInput{std::string(arg) + " needs a file name"};
            }
        } else if (arg == "--pixel-to-mm") {
            o.PixelToMM = ParseReal(value(), "pixel-to-mm");
            // Rejects zero and negative scales.
            if (!(o.PixelToMM > 0.0)) {
                throw TBadInput{"--pixel-to-mm must be above 0"};
            }
        } else if (arg == "--overlay") {
            o.Overlay = value();
            if (o.Overlay.empty()) {
                throw TBadInput{"--overlay needs a file name"};
            }
        } else if (arg == "--original") {
            o.Original = true;
        } else if (arg == "--colour-by-sides") {
            o.ColourBySides = true;
        } else if (arg == "--transparency") {
            o.Transparency = ParseInt(value(), "transparency");
            if (o.Transparency < 0 || o.Transparency > 100) {
                throw TBadInput{"--transparency must be within 0 ... 100"};
            }
        } else if (arg == "--centres" || arg == "--edges" || arg == "--all") {
            // --centres shows centres only, --edges shows edges only, and --all shows both; when
            // several are given, the last one wins.
            o.ShowCentres = arg != "--edges";
            o.ShowEdges = arg != "--centres";
        } else if (arg == "--pachymetry") {
            o.Pachymetry = true;
        } else if (arg == "--pixel-to-paq") {
            o.PixelToPaq = ParseReal(value(), "pixel-to-paq");
        } else if (arg == "--help" || arg == "-h") {
            throw TUsageRequested{};
        } else if (arg.starts_with("-") && arg.size() > 1) {
            throw TBadInput{"unknown option " + std::string(arg)};
        } else if (haveImage) {
            throw TBadInput{"more than one image given"};
        } else {
            o.Image = arg;
            haveImage = true;
        }
    }
    if (!haveImage) {
        throw TBadInput{std::string("no image given; ") + kUsage};
    }
    // Checked after the loop, so the order of --pixel-to-paq and --pachymetry does not matter.
    if (o.PixelToPaq && !o.Pachymetry) {
        throw TBadInput{"--pixel-to-paq needs --pachymetry"};
    }
    if (!o.Roi) {
        throw TBadInput{"no ROI given (--roi L,T,R,B)"};
    }
    const TRect& r = *o.Roi;
    // Each coordinate is checked against the frame before normalising. A ROI given right to left,
    // such as 600,400,10,20, therefore passes here and is then normalised.
    for (const std::int32_t x : {r.Left, r.Right}) {
        if (x < 0 || x >= kFrameWidth) {
            throw TBadInput{"ROI outside the frame: column " + std::to_string(x) +
                            " is not within 0 ... 639"};
        }
    }
    for (const std::int32_t y : {r.Top, r.Bottom}) {
        if (y < 0 || y >= kFrameHeight) {
            throw TBadInput{"ROI outside the frame: row " + std::to_string(y) +
                            " is not within 0 ... 479"};
        }
    }
    o.Roi = r.Normalized();
    // The area in the message is that of the normalised rectangle.
    if (!IsROIAreaValid(*o.Roi)) {
        throw TBadInput{"ROI area of " + std::to_string(o.Roi->Area32()) + " pixels is 50 or less"};
    }
    return o;
}

// to_chars without a precision writes the shortest text that reads back to the same double, for
// example 0.0014 rather than 17 digits.
std::string Number(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("null");
}

// Writes a JSON array with one [row,col,weight,manual] array per centre, separated by commas.
void AppendCenters(std::ostringstream& out, std::span<const TCenter> centres) {
    out << '[';
    bool first = true;
    for (const TCenter& c : centres) {
        out << (first ? "" : ",") << '[' << c.Row << ',' << c.Col << ',' << c.Weight << ','
            << c.Manual << ']';
        first = false;
    }
    out << ']';
}

// Element 0 of a TCenterList is skipped; the centres are the CenterCount(list) elements that
// follow it, so a count of 3 prints elements 1 to 3.
void AppendCenters(std::ostringstream& out, const TCenterList& list) {
    AppendCenters(out, std::span<const TCenter>(list).subspan(
                           1, static_cast<std::size_t>(CenterCount(list))));
}

// Writes a raw dump with no header: kFramePixels values of 4 bytes each, lowest byte first
// whatever the host's byte order, in the map's own order.
void WriteMap(const std::string& path, const std::array<std::int32_t, kFramePixels>& map) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(kFramePixels) * 4);
    for (std::size_t i = 0; i < map.size(); ++i) {
        const auto v = static_cast<std::uint32_t>(map[i]);
        for (int b = 0; b < 4; ++b) {
            bytes[i * 4 + static_cast<std::size_t>(b)] = static_cast<unsigned char>(v >> (8 * b));
        }
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    // Checked after close, so a file that failed to open or write both end up here as an error.
    if (!file) {
        throw TBadInput{"cannot write " + path};
    }
}

// %.17g keeps enough digits for any double to read back exactly; NaN and infinities become JSON
// null.
std::string Real17(double value) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return std::isfinite(value) && n > 0 ? std::string(buffer, static_cast<std::size_t>(n))
                                         : std::string("null");
}

// Writes the N counts as a JSON array in index order.
template <std::size_t N>
void AppendCounts(std::ostringstream& out, const std::array<std::uint16_t, N>& counts) {
    out << '[';
    for (std::size_t i = 0; i < N; ++i) {
        out << (i > 0 ? "," : "") << counts[i];
    }
    out << ']';
}

// The frame's morphometry as the examination computes it after every analysis and edit.
void AppendStats(std::ostringstream& out, const TDistMatrix& matrix, const TRect& roi,
                 double pixelToMM) {
    // The figures are printed even when Failed is set; the error field is added after them.
    const TMorphometryOutcome outcome =
        ComputeFrameMorphometry(matrix.CellStats(), matrix.Count(), roi, pixelToMM);
    const TFrameMorphometry& f = outcome.Figures;
    out << ",\"stats\":{\"pixel_to_mm\":" << Real17(pixelToMM) << ",\"CellCount\":" << f.CellCount
        << ",\"SidesCount\":";
    AppendCounts(out, f.SidesCount);
    out << ",\"AreaClassCount\":";
    AppendCounts(out, f.AreaClassCount);
    out << ",\"MinArea\":" << Real17(f.MinArea) << ",\"MaxArea\":" << Real17(f.MaxArea)
        << ",\"MeanArea\":" << Real17(f.MeanArea) << ",\"AreaSD\":" << Real17(f.AreaSD)
        << ",\"AreaCV\":" << Real17(f.AreaCV) << ",\"AnalysedArea\":" << Real17(f.AnalysedArea)
        << ",\"Density\":" << f.Density;
    if (outcome.Failed) {
        out << ",\"error\":\"the statistics stopped on a value without meaning (a division by "
               "zero); the figures are those computed before it\"";
    }
    out << '}';
}

// The micrometre figure comes from a throwaway buffer holding one empty frame that carries the
// line, so it is computed by the same BGetPachymetry the examination uses.
void AppendPachymetry(std::ostringstream& out, const TPachymetryLine& line, double pixelToPaq) {
    TBFrameBuffer buffer;
    buffer.BAddFrame(QImage(), {}, 0, kFrameLevel, {}, line, kNormalSensitivity);
    out << ",\"pachymetry\":{\"StartX\":" << line.StartX << ",\"EndX\":" << line.EndX
        << ",\"LengthPx\":" << line.LengthPx << ",\"pixel_to_paq\":" << Real17(pixelToPaq)
        << ",\"micrometres\":" << buffer.BGetPachymetry(0, pixelToPaq) << '}';
}

// Paints on a copy of the frame, so the caller's image is unchanged. The contrast view is used
// unless --original is given, and the transparency is the percentage over 100.
void WriteOverlay(const TOptions& o, const QImage& image, const TDistMatrix& matrix,
                  const TPachymetryLine& line) {
    TOverlayOptions options;
    options.ContrastView = !o.Original;
    options.ColourBySides = o.ColourBySides;
    options.ShowCentres = o.ShowCentres;
    options.ShowEdges = o.ShowEdges;
    options.Transparency = TTransparency{o.Transparency, 100};
    options.PachymetryLine = line;
    QImage picture = image.copy();
    QImage snapshot;
    DrawCellOverlay(picture, *o.Roi, matrix, options, TContrastSettings{}, snapshot);
    // Encoded here and written under the name exactly as given, which need not be UTF-8.
    QByteArray png;
    // The PNG is encoded in memory so that std::ofstream can open the path from its bytes
    // unchanged.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        throw TBadInput{"cannot encode the overlay as PNG"};
    }
    std::ofstream file(o.Overlay, std::ios::binary | std::ios::trunc);
    file.write(png.constData(), static_cast<std::streamsize>(png.size()));
    file.close();
    if (!file) {
        throw TBadInput{"cannot write " + o.Overlay};
    }
}

// Parses the arguments, reads and checks the frame, converts it to grey, measures the pachymetry
// line and runs the analysis. It then prints a single JSON line on standard output, stopping early
// when the analysis fails.
int Run(int argc, char** argv) {
    const TOptions o = ParseArguments(argc, argv);
    // The path is passed on as bytes, not decoded.
    const TBmpRead read = ReadBmpFile(QByteArray::fromStdString(o.Image));
    if (read.Image.isNull()) {
        throw TBadInput{read.Detail.toStdString()};
    }
    const QImage& image = read.Image;
    if (image.width() != kFrameWidth || image.height() != kFrameHeight) {
        throw TBadInput{"image is " + std::to_string(image.width()) + " x " +
                        std::to_string(image.height()) + ", a frame is 640 x 480: " + o.Image};
    }
    std::vector<std::uint8_t> grey(kFramePixels, 0);
    BitmapToGrey(image, std::span<std::uint8_t, kFramePixels>(grey.data(), kFramePixels));

    // Measured on the frame as the window does when the ROI is drawn; it is also the line the
    // overlay shows.
    const TPachymetryLine pachymetry = MeasurePachymetry(image);
    // Appends the pachymetry object only when --pachymetry was given; both output paths call it.
    const auto appendPachymetry = [&](std::ostringstream& out) {
        if (o.Pachymetry) {
            AppendPachymetry(out, pachymetry, o.PixelToPaq.value_or(kDefaultPixelToPaq));
        }
    };

    TFrameAnalysis analysis =
        AnalyseFrame(TGreyImage(grey.data(), kFramePixels), *o.Roi, o.Sensitivity);
    const int detected = analysis.Detected;

    std::ostringstream out;
    const TRect& roi = *o.Roi;
    out << "{\"roi\":[" << roi.Left << ',' << roi.Top << ',' << roi.Right << ',' << roi.Bottom
        << "],\"sensitivity\":" << Number(o.Sensitivity) << ",\"detected\":{\"count\":" << detected
        << ",\"centers\":";
    AppendCenters(out, analysis.DetectedCentres());
    out << '}';
    // Too few centres is not an error: the exit status is 0, and the JSON keeps the detection and
    // the pachymetry. Edits, maps, the overlay and the statistics are all skipped.
    if (analysis.Result != TFrameAnalysisResult::Analysed) {
        appendPachymetry(out);
        out << ",\"too_few_cells\":true,\"message\":\"" << detected
            << " centres found; the analysis needs more than " << kTooFewCentres
            << ": no tessellation, no edits, no maps, no statistics, no overlay\"}";
        std::cout << out.str() << '\n';
        return 0;
    }

    TDistMatrix& matrix = *analysis.Cells;
    // Each add or delete is followed by Recompute before the next edit; a restore calls only
    // RestoreDetection.
    for (const TEdit& e : o.Edits) {
        switch (e.Kind) {
        case TEditKind::Add:
            matrix.AddCell(e.Row, e.Col);
            matrix.Recompute();
            break;
        case TEditKind::Delete:
            matrix.DeleteCell(e.Row, e.Col);
            matrix.Recompute();
            break;
        case TEditKind::Restore:
            matrix.RestoreDetection();
            break;
        }
    }
    // Maps and the overlay are written after every edit and before anything is printed, so a
    // failed write throws and leaves standard output empty.
    if (!o.LabelMap.empty()) {
        WriteMap(o.LabelMap, matrix.LabelMap());
    }
    if (!o.EdgeMap.empty()) {
        WriteMap(o.EdgeMap, matrix.EdgeMap());
    }
    if (!o.Overlay.empty()) {
        WriteOverlay(o, image, matrix, pachymetry);
    }

    const TCellStats& stats = matrix.CellStats();
    out << ",\"too_few_cells\":false,\"count\":" << matrix.Count() << ",\"centers\":";
    AppendCenters(out, matrix.Centers());
    out << ",\"vertex_count\":" << matrix.Vertices().size()
        << ",\"header_sides\":" << stats[0].Sides << ",\"cells\":[";
    bool first = true;
    for (int label = 1; label <= kMaxCenters; ++label) {
        const TCellStat& s = stats[static_cast<std::size_t>(label)];
        if (s.Area > 0) {
            out << (first ? "" : ",") << '[' << label << ',' << s.Area << ',' << s.Sides << ','
                << s.Row << ',' << s.Col << ']';
            first = false;
        }
    }
    out << ']';
    AppendStats(out, matrix, *o.Roi, o.PixelToMM);
    appendPachymetry(out);
    out << '}';
    std::cout << out.str() << '\n';
    return 0;
}

// The tool's errors are its own single lines; the toolkit's warnings stay off standard error.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Only fatal messages are printed, followed by an abort. All other toolkit messages are
    // dropped.
    if (type == QtFatalMsg) {
        std::cerr << "endomira-analyze: " << message.toStdString() << '\n';
        std::abort();
    }
}

} // namespace

int main(int argc, char** argv) {
    // Installed before anything runs, so messages while reading the image are already silenced.
    qInstallMessageHandler(QuietQtMessages);
    try {
        return Run(argc, argv);
    } catch (const TUsageRequested&) {
        std::cout << kUsage << '\n';
        return 0;
    } catch (const TBadInput& bad) {
        // TBadInput and any standard exception from the libraries both end with the message on
        // standard error and exit status kBadInput.
        std::cerr << "endomira-analyze: " << bad.Message << '\n';
    } catch (const std::exception& e) {
        std::cerr << "endomira-analyze: " << e.what() << '\n';
    }
    return kBadInput;
}
