// endomira-analyze run as a process: its refusals and one analysis checked against the library.
#include "AnalysisFixtures.h"
#include "AnalyzeToolRun.h"
#include "GreyImage.h"
#include "VoronoiDistMatrix.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace endomira {
namespace {

using testing::RunAnalyzeTool;
using TRun = testing::TToolRun;

QImage GreyToImage(const testing::TGrey& grey, QImage::Format format) {
    QImage rgb(kFrameWidth, kFrameHeight, QImage::Format_RGB888);
    for (int r = 0; r < kFrameHeight; ++r) {
        for (int c = 0; c < kFrameWidth; ++c) {
            const int g = grey[static_cast<std::size_t>(FrameIndex(r, c))];
            rgb.setPixel(c, r, qRgb(g, g, g));
        }
    }
    return format == QImage::Format_RGB888 ? rgb : rgb.convertToFormat(format);
}

class AnalyzeTool : public ::testing::Test {
protected:
    // Runs before every test and writes the fixture's grey frame to frame.bmp in a fresh temporary
    // folder; the refusal, help and file-name tests all read or copy that file.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        grey_ = testing::Endothelium(5, 2000.0, synthetic::TBodyKind::FlatGrainy, 0.8);
        ASSERT_TRUE(GreyToImage(grey_, QImage::Format_RGB888).save(Path("frame.bmp"), "BMP"));
    }
    QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir_;
    testing::TGrey grey_;
};

// Each case must fail the same way: exit code 2, nothing on standard output, and a single
// newline-ended line on standard error that starts with the tool's name.
TEST_F(AnalyzeTool, BadInputGivesOneLineOnStderrAndExitCode2) {
    QFile text(Path("notes.bmp"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a bitmap\n");
    text.close();
    ASSERT_TRUE(QImage(320, 240, QImage::Format_RGB888).save(Path("small.bmp"), "BMP"));
    ASSERT_TRUE(GreyToImage(grey_, QImage::Format_RGB888).save(Path("frame.png"), "PNG"));
    // A frame cut in half, and another format under a BMP name.
    {
        // The inner block lets `whole` and `half` go out of scope, which closes them, so half.bmp
        // is fully written before any tool run reads it.
        QFile whole(Path("frame.bmp"));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile half(Path("half.bmp"));
        ASSERT_TRUE(half.open(QIODevice::WriteOnly));
        half.write(bytes.left(bytes.size() / 2));
    }
    // PNG bytes under a .bmp name: the tool has to refuse the file by its content, not accept it
    // by its extension.
    ASSERT_TRUE(QFile::copy(Path("frame.png"), Path("png.bmp")));
    const QString frame = Path("frame.bmp");
    const QString roi = QStringLiteral("100,100,300,300");
    // The cases cover no arguments, no ROI, a missing file, a folder, text, a PNG, a 320 x 240
    // bitmap, a cut file, ROIs with the wrong count, text, gaps, an overflowing number or no
    // value, corners outside the frame, a too-small area, a repeated option, bad option values, an
    // unknown flag and two inputs. For "10,10,15,20" the area is (15 - 10) x (20 - 10) = 50.
    const QList<QStringList> cases = {
        {},
        {frame},
        {Path("missing.bmp"), "--roi", roi},
        {dir_.path(), "--roi", roi},
        {Path("notes.bmp"), "--roi", roi},
        {Path("frame.png"), "--roi", roi},
        {Path("small.bmp"), "--roi", roi},
        {Path("half.bmp"), "--roi", roi},
        {Path("png.bmp"), "--roi", roi},
        {frame, "--roi", "1,2,3"},
        {frame, "--roi", "1,2,3,4,5"},
        {frame, "--roi", "a,b,c,d"},
        {frame, "--roi", "100,,300,300"},
        {frame, "--roi", "100,100,300,99999999999"},
        {frame, "--roi"},
        {frame, "--roi", "-1,0,100,100"},
        {frame, "--roi", "0,0,640,100"},
        {frame, "--roi", "0,0,100,480"},
        {frame, "--roi", "10,10,15,20"}, // area 50
        {frame, "--roi", roi, "--roi", roi},
        {frame, "--roi", roi, "--sensitivity", "low"},
        {frame, "--roi", roi, "--sensitivity", "nan"},
        {frame, "--roi", roi, "--add", "5"},
        {frame, "--roi", roi, "--delete", "x,y"},
        {frame, "--roi", roi, "--verbose"},
        {frame, frame, "--roi", roi},
    };
    for (const QStringList& args : cases) {
        const TRun run = RunAnalyzeTool(args);
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(run.Exit, 2);
        EXPECT_TRUE(run.Out.isEmpty());
        // Together with the check below, this allows exactly one line, with nothing after its
        // newline.
        EXPECT_EQ(run.Err.count('\n'), 1);
        EXPECT_TRUE(run.Err.endsWith('\n'));
        EXPECT_TRUE(run.Err.startsWith("endomira-analyze: "));
    }
}

TEST_F(AnalyzeTool, AnalysisWithEditsMatchesTheLibraryForEveryBitmapDepth) {
    // The same edits through the library.
    TCMFinder finder(testing::AsImage(grey_));
    // Same sensitivity and ROI as the tool run below; the tool gets the corners in reverse order
    // ("480,400,120,80"), and its JSON reports them as 120,80,480,400.
    finder.FindCenters(5, -3.5, {120, 80, 480, 400});
    // More than 30 centres makes index 5 exist and keeps the result clear of the too-few-cells
    // case.
    ASSERT_GT(finder.Count(), 30);
    TDistMatrix m(finder.Centers());
    m.Recompute();
    // A copy taken before the edits, so its row and column stay as detected even after the list
    // changes.
    const TCenter first = m.Centers()[5];
    // Add first, then delete, each followed by Recompute; the tool gets --add and --delete in that
    // same order.
    m.AddCell(240, 321);
    m.Recompute();
    m.DeleteCell(first.Row, first.Col);
    m.Recompute();

    for (const QImage::Format format :
         {QImage::Format_RGB888, QImage::Format_Indexed8, QImage::Format_RGB32}) {
        SCOPED_TRACE(static_cast<int>(format));
        QImage image = GreyToImage(grey_, format);
        // Converting without a palette of all 256 greys could merge nearby levels. With one entry
        // per level, the indexed bitmap keeps the same grey values as the RGB ones.
        if (format == QImage::Format_Indexed8) {
            // Every grey level must keep its own palette entry.
            QList<QRgb> palette;
            for (int g = 0; g < 256; ++g) {
                palette.append(qRgb(g, g, g));
            }
            image = GreyToImage(grey_, QImage::Format_RGB888)
                        .convertToFormat(QImage::Format_Indexed8, palette);
        }
        ASSERT_TRUE(image.save(Path("depth.bmp"), "BMP"));
        const TRun run = RunAnalyzeTool(
            {Path("depth.bmp"), "--roi", "480,400,120,80", "--sensitivity", "-3.5", "--add",
             "240,321", "--delete", QStringLiteral("%1,%2").arg(first.Row).arg(first.Col),
             "--label-map", Path("labels.raw"), "--edge-map", Path("edges.raw")});
        ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
        const QJsonObject json = QJsonDocument::fromJson(run.Out).object();
        // The ROI comes back with the smaller corner first, whatever order it was given in.
        EXPECT_EQ(json["roi"].toArray(), (QJsonArray{120, 80, 480, 400}));
        EXPECT_EQ(json["detected"]["count"].toInt(), finder.Count());
        const QJsonArray detected = json["detected"]["centers"].toArray();
        ASSERT_EQ(detected.size(), finder.Count());
        // Entry 0 of the library's centre list is not a centre. The first JSON centre therefore
        // matches library entry 1, followed by a fourth value of 0.
        EXPECT_EQ(detected[0].toArray(),
                  (QJsonArray{finder.Centers()[1].Row, finder.Centers()[1].Col,
                              finder.Centers()[1].Weight, 0}));
        EXPECT_FALSE(json["too_few_cells"].toBool());
        EXPECT_EQ(json["count"].toInt(), m.Count());
        EXPECT_EQ(json["vertex_count"].toInt(), static_cast<int>(m.Vertices().size()));
        EXPECT_EQ(json["header_sides"].toInt(), m.CellStats()[0].Sides);
        // Only labels with a positive area appear in "cells", so the expected length counts those
        // among labels 1..Count().
        int cells = 0;
        for (int i = 1; i <= m.Count(); ++i) {
            cells += m.CellStats()[static_cast<std::size_t>(i)].Area > 0 ? 1 : 0;
        }
        const QJsonArray listed = json["cells"].toArray();
        ASSERT_EQ(listed.size(), cells);
        // The first listed label is read from the output instead of being assumed to be 1, because
        // zero-area labels are left out.
        const int label = listed[0].toArray()[0].toInt();
        const TCellStat& s = m.CellStats()[static_cast<std::size_t>(label)];
        EXPECT_EQ(listed[0].toArray(), (QJsonArray{label, s.Area, s.Sides, s.Row, s.Col}));

        QFile labels(Path("labels.raw"));
        ASSERT_TRUE(labels.open(QIODevice::ReadOnly));
        const QByteArray raw = labels.readAll();
        // Four bytes per pixel. Comparing with memcmp against the library's maps means the files
        // must hold the maps' bytes exactly as they sit in memory.
        ASSERT_EQ(raw.size(), kFramePixels * 4);
        EXPECT_EQ(std::memcmp(raw.constData(), m.LabelMap().data(), raw.size()), 0);
        QFile edges(Path("edges.raw"));
        ASSERT_TRUE(edges.open(QIODevice::ReadOnly));
        const QByteArray rawEdges = edges.readAll();
        ASSERT_EQ(rawEdges.size(), kFramePixels * 4);
        EXPECT_EQ(std::memcmp(rawEdges.constData(), m.EdgeMap().data(), rawEdges.size()), 0);
    }
}

TEST_F(AnalyzeTool, FileNamesThatAreNotUtf8AreUsedAsGiven) {
    // The shell hands the tool a Latin-1 "é" (byte 0xe9) in both names.
    QProcess p;
    // The shell makes byte 0xe9 with printf's octal escape and copies frame.bmp to that name;
    // `exec` gives the process the tool's own exit code. $0 is the tool and $1 the folder.
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("e=$(printf '\\351'); cp \"$1/frame.bmp\" \"$1/fr$e.bmp\" && "
                            "exec \"$0\" \"$1/fr$e.bmp\" --roi 100,100,300,300 "
                            "--overlay \"$1/fr$e.png\""),
             QStringLiteral(ENDOMIRA_ANALYZE_TOOL), dir_.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_TRUE(QJsonDocument::fromJson(p.readAllStandardOutput()).isObject());
    // Both names are built from bytes, because a QString cannot carry the lone 0xe9; stat shows
    // that the input and the overlay exist under exactly those bytes.
    const QByteArray folder = QFile::encodeName(dir_.path());
    for (const QByteArray& name : {folder + "/fr\xe9.bmp", folder + "/fr\xe9.png"}) {
        struct stat info {};
        EXPECT_EQ(::stat(name.constData(), &info), 0) << name.constData();
        std::remove(name.constData()); // the temporary folder's cleaning cannot name them
    }
}

TEST_F(AnalyzeTool, HelpPrintsTheUsageAndSucceeds) {
    for (const char* flag : {"--help", "-h"}) {
        // The help flag comes after a frame path, so the usage text wins over running an analysis:
        // exit 0, usage on standard output, nothing on standard error.
        const TRun run = RunAnalyzeTool({Path("frame.bmp"), QString::fromUtf8(flag)});
        EXPECT_EQ(run.Exit, 0) << flag;
        EXPECT_TRUE(run.Out.startsWith("usage: endomira-analyze")) << run.Out.constData();
        EXPECT_TRUE(run.Err.isEmpty()) << run.Err.constData();
    }
}

TEST_F(AnalyzeTool, TooFewCentresStopsBeforeTheTessellation) {
    // An all-black frame gives zero detected centres. One added centre is still too few, so the
    // tool reports that and leaves out "cells".
    ASSERT_TRUE(GreyToImage(testing::Constant(0), QImage::Format_RGB888).save(Path("black.bmp")));
    const TRun run =
        RunAnalyzeTool({Path("black.bmp"), "--roi", "0,0,639,479", "--add", "100,100"});
    ASSERT_EQ(run.Exit, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.Out).object();
    EXPECT_TRUE(json["too_few_cells"].toBool());
    EXPECT_EQ(json["detected"]["count"].toInt(), 0);
    EXPECT_FALSE(json.contains("cells"));
}

// For example (10 + 20 + 31) / 3 = 20.33 rounds to 20, and (255 + 255 + 254) / 3 = 254.67 rounds
// to 255.
TEST(GreyImage, MeanOfTheThreePartsRounded) {
    EXPECT_EQ(GreyOf(0, 0, 1), 0);     // 0.33
    EXPECT_EQ(GreyOf(0, 1, 1), 1);     // 0.67
    EXPECT_EQ(GreyOf(10, 20, 31), 20); // 20.33
    EXPECT_EQ(GreyOf(255, 255, 254), 255);
    // The bitmap is 10 columns wider and far shorter than the frame. The extra columns are
    // dropped, and rows from 2 down keep the 7 the buffer was filled with.
    QImage image(kFrameWidth + 10, 2, QImage::Format_RGB888);
    // (30 + 60 + 91) / 3 = 60.33 gives 60; the pixel at (1, 1) gives (255 + 0 + 1) / 3 = 85.33,
    // which is 85.
    image.fill(qRgb(30, 60, 91)); // red 30, green 60, blue 91: 60.33
    image.setPixel(1, 1, qRgb(255, 0, 1));
    testing::TGrey grey(kFramePixels, 7);
    BitmapToGrey(image.convertToFormat(QImage::Format_ARGB32),
                 std::span<std::uint8_t, kFramePixels>(grey.data(), kFramePixels));
    EXPECT_EQ(grey[0], 60);
    EXPECT_EQ(grey[static_cast<std::size_t>(FrameIndex(1, 1))], 85);
    EXPECT_EQ(grey[static_cast<std::size_t>(FrameIndex(1, 639))], 60);
    EXPECT_EQ(grey[static_cast<std::size_t>(FrameIndex(2, 0))], 7); // below the bitmap
}

} // namespace
} // namespace endomira
