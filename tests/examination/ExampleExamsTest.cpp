// The example database of a first start: the installation tool with --examples stores example
// examinations made from simulated frames, with their images; without it there are none, and a
// database whose examples fail is not left behind.
#include "ExampleExams.h"
#include "BmpFile.h"
#include "DBError.h"
#include "DatabaseFile.h"
#include "ExamImages.h"
#include "ExamResults.h"
#include "FrameAnalysis.h"
#include "TestDatabase.h"
#include "UBFrameBuffer.h"
#include "UDExamination.h"
#include "UDataModule1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace endomira {
namespace {

// A program's folder as the set-up lays it out, in a folder the database server can use.
class ExampleExamsTest : public ::testing::Test {
protected:
    // Dir_ is built before this body runs, so its path is ready. Database is created inside the
    // program folder, and each folder is passed to test::OpenToServer.
    ExampleExamsTest() {
        test::EnsureApplication();
        test::OpenToServer(Dir_.path());
        QDir(Dir_.path()).mkpath(QStringLiteral("Database"));
        test::OpenToServer(Database());
    }

    QString Program() const { return Dir_.path(); }
    QString Database() const { return Dir_.path() + QStringLiteral("/Database"); }
    QString DatabaseFile() const { return Database() + QStringLiteral("/Endomira.FDB"); }
    QString ImageRoot() const { return ExamImageRoot(Program()); }

    // Runs the installation tool; its exit code.
    int RunTool(const QStringList& arguments, QString* err = nullptr) {
        QProcess tool;
        // The database file is always the tool's first argument. A run longer than 120 s fails the
        // test through EXPECT_TRUE, but the exit code is still returned.
        tool.start(QStringLiteral(ENDOMIRA_DBINIT_TOOL), QStringList{DatabaseFile()} + arguments);
        EXPECT_TRUE(tool.waitForFinished(120000));
        if (err != nullptr) {
            *err = QString::fromUtf8(tool.readAllStandardError());
        }
        return tool.exitCode();
    }

    // Drops a database the tool left behind. Dir_ is destroyed only after this body, so the file
    // is still there. A TDBError is swallowed so the destructor does not throw.
    ~ExampleExamsTest() override {
        if (QFileInfo::exists(DatabaseFile())) {
            try {
                DropDatabaseFile(DatabaseFile());
            } catch (const TDBError&) {
            }
        }
    }

    QTemporaryDir Dir_;
};

// What the analysis gives for an example, reckoned here from its frames without the
// examination's models: each frame with a ROI detected, tessellated and measured, with its
// thickness line, then the means over them as the exam row holds them.
TExame ExpectedResults(const TExampleExam& example, const std::vector<QImage>& images) {
    // Frames are added only when the example gives them a ROI, so buffer positions can differ from
    // image positions. That is why index is taken from BGetCount().
    TBFrameBuffer frames;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const TExampleFrame& frame = example.Frames[i];
        // A ROI with Right == 0 marks an example frame without a region. It stays out of the
        // buffer and out of the means.
        if (frame.Roi.Right == 0) {
            continue;
        }
        EXPECT_TRUE(frames.BAddFrame(images[i], {}, example.Eye, kFrameLevel, frame.Roi, {},
                                     kNormalSensitivity));
        const auto index = static_cast<std::uint16_t>(frames.BGetCount() - 1);
        std::vector<std::uint8_t> grey(kFramePixels);
        frames.BGetGreyImage(index,
                             std::span<std::uint8_t, kFramePixels>(grey.data(), kFramePixels));
        TFrameAnalysis analysis =
            AnalyseFrame(TGreyImage(grey.data(), kFramePixels), frame.Roi, kNormalSensitivity);
        EXPECT_EQ(analysis.Result, TFrameAnalysisResult::Analysed);
        if (analysis.Result != TFrameAnalysisResult::Analysed) {
            continue;
        }
        // Statistics, pachymetry line and "use in calculation" are set for each frame before
        // BCalculateExamStatistics reads them all, since the summary uses only frames marked for
        // use.
        frames.BCalculateStatistics(index, analysis.Cells->Count(), ExamplePixelToMM(),
                                    analysis.Cells->CellStats(), frame.Roi);
        frames.BSetPachymetryLine(index, 0, frame.PachymetryPx, frame.PachymetryPx);
        frames.BSetUseInCalculation(index, true);
    }
    TExame exam;
    FillExamFromSummary(exam, frames.BCalculateExamStatistics(kExamplePixelToPaq));
    return exam;
}

// Both images are turned into RGB888 before comparing, so a difference in pixel format alone is
// not counted.
bool SamePixels(const QImage& a, const QImage& b) {
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_RGB888) == b.convertToFormat(QImage::Format_RGB888);
}

TEST_F(ExampleExamsTest, TheExampleDatabaseHoldsTheExamplesAsTheAnalysisMeasuresThem) {
    ASSERT_EQ(RunTool({QStringLiteral("--examples")}), 0);
    TDataModule1 dm;
    dm.ConnectDatabase(DatabaseFile());
    dm.SetProgramFolder(Program());
    // Ids are read in ascending order, and stored[k] is paired with examples[k] by position.
    QSqlQuery ids = dm.Execute({QStringLiteral("select EXM_ID from EXAME order by EXM_ID")});
    std::vector<int> stored;
    while (TDataModule1::Next(ids)) {
        stored.push_back(ids.value(0).toInt());
    }
    const std::span<const TExampleExam> examples = ExampleExams();
    ASSERT_EQ(stored.size(), examples.size());

    for (std::size_t k = 0; k < examples.size(); ++k) {
        const TExampleExam& example = examples[k];
        SCOPED_TRACE(k);
        TExame exam;
        TDExamination(dm).LoadExam(stored[k], exam);
        EXPECT_EQ(exam.PAC_PRONTUARIO, example.Prontuario);
        EXPECT_EQ(exam.MED_CRM.trimmed(), example.DoctorCRM);
        EXPECT_EQ(exam.EXM_OLHO, example.Eye);
        EXPECT_EQ(exam.EXM_FIX_POS, example.FixPos);
        EXPECT_EQ(exam.EXM_DATA, example.Date.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(exam.EXM_DIAGNOSTICO, example.Diagnosis);

        const std::vector<QImage> frames = ExampleFrames(example);
        const TExame expected = ExpectedResults(example, frames);
        EXPECT_EQ(exam.EXM_TOTALIMG, expected.EXM_TOTALIMG);
        EXPECT_EQ(exam.EXM_TOTALCELULAS, expected.EXM_TOTALCELULAS);
        EXPECT_EQ(exam.EXM_DENSIDADE, expected.EXM_DENSIDADE);
        EXPECT_EQ(exam.EXM_HEXAGONAIS, expected.EXM_HEXAGONAIS);
        EXPECT_EQ(exam.EXM_PAQUIMETRIA, expected.EXM_PAQUIMETRIA);
        EXPECT_EQ(exam.EXM_MORPHOINFO, expected.EXM_MORPHOINFO);
        EXPECT_EQ(exam.EXM_MEGATINFO, expected.EXM_MEGATINFO);
        // Three decimals in the row.
        const std::pair<double, double> reals[] = {
            {exam.EXM_AREAANALISADA, expected.EXM_AREAANALISADA},
            {exam.EXM_DP, expected.EXM_DP},
            {exam.EXM_AREAMIN, expected.EXM_AREAMIN},
            {exam.EXM_AREAMED, expected.EXM_AREAMED},
            {exam.EXM_AREAMAX, expected.EXM_AREAMAX},
            {exam.EXM_COEFVAR, expected.EXM_COEFVAR}};
        for (const auto& [got, want] : reals) {
            // 0.0005 is half of the last of the three stored decimals.
            EXPECT_NEAR(got, want, 0.0005);
        }
        // Real content: the measured density is the simulated endothelium's.
        EXPECT_NEAR(exam.EXM_DENSIDADE, example.CellsPerMm2, 0.03 * example.CellsPerMm2);
        EXPECT_GT(exam.EXM_PAQUIMETRIA, 450);

        // The three files of the report frame, in the exam's folder, as the row names them.
        const QString folder = ImageRoot() + u'/' + ExamFolderName(exam.EXM_ID);
        EXPECT_EQ(QFileInfo(exam.EXM_IMG_CROP_ORIG).absoluteFilePath(),
                  QFileInfo(folder + QStringLiteral("/Crop.bmp")).absoluteFilePath());
        EXPECT_EQ(QFileInfo(exam.EXM_IMG_CROP_PROC).absoluteFilePath(),
                  QFileInfo(folder + QStringLiteral("/Process.bmp")).absoluteFilePath());
        const TBmpRead original = ReadBmpFile(folder + QStringLiteral("/Original.bmp"));
        const TBmpRead crop = ReadBmpFile(exam.EXM_IMG_CROP_ORIG);
        const TBmpRead processed = ReadBmpFile(exam.EXM_IMG_CROP_PROC);
        ASSERT_FALSE(original.Image.isNull()) << qPrintable(original.Detail);
        ASSERT_FALSE(crop.Image.isNull()) << qPrintable(crop.Detail);
        ASSERT_FALSE(processed.Image.isNull()) << qPrintable(processed.Detail);
        const auto report = static_cast<std::size_t>(example.ReportFrame);
        EXPECT_TRUE(SamePixels(original.Image, frames[report]));
        const TRect roi = example.Frames[report].Roi;
        // The crop is the original cut to the ROI, with width Right - Left and height Bottom -
        // Top. The processed image must have the same size but different pixels.
        const QImage plain =
            original.Image.copy(roi.Left, roi.Top, roi.Right - roi.Left, roi.Bottom - roi.Top);
        EXPECT_TRUE(SamePixels(crop.Image, plain));
        EXPECT_EQ(processed.Image.size(), plain.size());
        EXPECT_FALSE(SamePixels(processed.Image, plain));
    }
}

TEST_F(ExampleExamsTest, AClinicsInstallationGetsNoExamples) {
    // Without --examples, the EXAME table is empty and no image folder is created at all.
    ASSERT_EQ(RunTool({}), 0);
    TDataModule1 dm;
    dm.ConnectDatabase(DatabaseFile());
    QSqlQuery count = dm.Execute({QStringLiteral("select count(*) from EXAME")});
    ASSERT_TRUE(TDataModule1::Next(count));
    EXPECT_EQ(count.value(0).toInt(), 0);
    EXPECT_FALSE(QFileInfo::exists(ImageRoot()));
}

TEST_F(ExampleExamsTest, ExamplesThatFailLeaveNoDatabaseAndNoImages) {
    // The third example's folder is taken by a file: its images cannot be written.
    QDir().mkpath(ImageRoot());
    // A file with the name of example 3's folder stops that folder from being made. The tool must
    // exit with 1, leave no database file, and remove the folders it made for the earlier
    // examples, leaving only the blocking file.
    QFile blocker(ImageRoot() + u'/' + ExamFolderName(3));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QString err;
    EXPECT_EQ(RunTool({QStringLiteral("--examples")}, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("nenhum banco de dados foi criado: O exame de "
                                            "exemplo 3 não pôde ser gravado")))
        << qPrintable(err);
    EXPECT_FALSE(QFileInfo::exists(DatabaseFile()));
    EXPECT_EQ(QDir(ImageRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{ExamFolderName(3)});
}

} // namespace
} // namespace endomira
