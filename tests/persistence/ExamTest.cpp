// Exams on a real server: the row, its folder of three bitmaps, the exam list and the loader.

#include "Clock.h"
#include "DBError.h"
#include "DbFixture.h"
#include "UBFrameBuffer.h"
#include "UDExamination.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace endomira;
using namespace endomira::test;

namespace {

// Exercises exam storage on a live database through the fixture's DB_ and DM_ objects: SetUp saves
// a patient and a doctor, fills Exam_ with results and makes the Database folder, and each test
// then calls StoreExam with frames built by Frames or by a TBFrameBuffer. Each result is checked
// in three places: the EXAME row through Count and Scalar, the bitmaps in the exam's DBimages
// folder, and the operator's messages gathered by Messages_. The bitmaps are decoded with QImage,
// and their BMP bit depth is read straight from the file. The later tests read rows back with
// TDExamination::LoadExam and list them with ListExams into IBQExmList.
QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// Frame i has images of colour i, so that the stored files name their frame.
std::vector<TExamFrameImages> Frames(int count, std::initializer_list<int> used) {
    std::vector<TExamFrameImages> frames(count);
    for (int i = 0; i < count; ++i) {
        frames[i].Image = Filled(640, 480, qRgb(i * 10, 1, 2));
        frames[i].CropOriginal = Filled(120, 90, qRgb(i * 10, 3, 4));
        frames[i].CropProcessed = Filled(120, 90, qRgb(i * 10, 5, 6));
    }
    for (const int i : used) {
        frames[i].UseInCalculation = true;
    }
    return frames;
}

// Reads the bit-count field of a BMP header, a little-endian 16-bit value at byte 28, so the tests
// see how the file was written and not how QImage converts it on load. Returns -1 if the file
// cannot be opened, holds fewer than 30 bytes or lacks the BM signature.
int BitsPerPixel(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray header = file.read(30);
    if (header.size() < 30 || !header.startsWith("BM")) {
        return -1;
    }
    // Byte 28 is the low byte: a 24-bit file holds 0x18 then 0x00, which gives 24.
    return static_cast<unsigned char>(header[28]) | static_cast<unsigned char>(header[29]) << 8;
}

// Adds to TDbFixture a stored patient, a stored doctor and an exam with every result field set.
// Google Test builds a new fixture for each test, so Exam_ starts unsaved every time.
class ExamTest : public TDbFixture {
protected:
    void SetUp() override {
        TPaciente p = SomePatient(QStringLiteral("501"), QStringLiteral("ana"));
        // LoadExamReadsBackEveryField stores the exam on 14/06/2020 and expects age 39, since the
        // 40th birthday falls on the next day.
        p.Nascimento = QStringLiteral("15/06/1980");
        TMedico d = SomeDoctor(QStringLiteral("52-9"), QStringLiteral("paulo"));
        // The saves set p.Id and d.Id, which become the exam's foreign keys. If either save fails,
        // the ASSERT ends the test before any exam is stored.
        ASSERT_TRUE(DB_.SavePatient(p) && DB_.SaveDoctor(d));
        Exam_.EXM_PACIENTE = p.Id;
        Exam_.EXM_MEDICO = d.Id;
        // ListExams shows eye 1 as OS and eye 0 as OD.
        Exam_.EXM_OLHO = 1;
        Exam_.EXM_FIX_SIDE = QStringLiteral("N");
        Exam_.EXM_FIX_POS = 10;
        Exam_.EXM_TOTALCELULAS = 231;
        Exam_.EXM_AREAANALISADA = 0.289;
        Exam_.EXM_DENSIDADE = 2604;
        Exam_.EXM_DP = 101.25;
        Exam_.EXM_AREAMIN = 150.5;
        Exam_.EXM_AREAMED = 384.123;
        Exam_.EXM_AREAMAX = 702.999;
        Exam_.EXM_HEXAGONAIS = 140;
        Exam_.EXM_COEFVAR = 0.264;
        Exam_.EXM_TOTALIMG = 3;
        Exam_.EXM_PAQUIMETRIA = 540;
        Exam_.EXM_MORPHOINFO = QStringLiteral("12;30;45;9;4");
        Exam_.EXM_MEGATINFO = QStringLiteral("1;2;3;4;5;6;7");
        Exam_.EXM_DIAGNOSTICO = QStringLiteral("Córnea com guttata discreta");
        Exam_.EXM_OBSERVACAO = QStringLiteral("Revisão em 6 meses");
        // An installation: the database folder beside the program.
        ASSERT_TRUE(QDir().mkpath(DM_.ProgramFolder() + QStringLiteral("/Database")));
        // Clears whatever the patient and doctor saves showed, so Texts() in each test holds only
        // the messages of that test's own calls.
        Messages_.Clear();
    }

    // The folder where StoreExam is expected to put the bitmaps of exam id while the Database
    // folder exists.
    QString Folder(int id) const {
        return DM_.ProgramFolder() + QStringLiteral("/Database/DBimages/") + ExamFolderName(id);
    }

    TExame Exam_;
};

TEST_F(ExamTest, SavedTwiceInsertsThenUpdatesTheSameRowAndFolder) {
    // Frames 0, 2 and 5 are marked used, and the stored bitmaps must come from frame 5, the last
    // one used.
    const auto frames = Frames(6, {0, 2, 5});
    // On failure, the messages shown are printed joined by '|'.
    ASSERT_TRUE(DB_.StoreExam(Exam_, frames)) << qPrintable(Texts().join(u'|'));
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Exame Salvo com Sucesso!")});
    EXPECT_EQ(Messages_.Shown()[0].Kind, TMsgKind::Information);
    const int id = Exam_.EXM_ID;
    ASSERT_GT(id, 0);
    // StoreExam stamps the exam with today's date as text and an eight-character time.
    EXPECT_EQ(Exam_.EXM_DATA, DateToText(QDate::currentDate()));
    EXPECT_EQ(Exam_.EXM_HORA.size(), 8);

    const QString folder = Folder(id);
    for (const char* name : {"Original.bmp", "Crop.bmp", "Process.bmp"}) {
        // The frames are Format_RGB888 images, and each file must be written at 24 bits per pixel.
        EXPECT_EQ(BitsPerPixel(folder + u'/' + QString::fromLatin1(name)), 24) << name;
    }
    // The images of frame 5, the last one used.
    EXPECT_EQ(QImage(folder + QStringLiteral("/Original.bmp")).pixel(3, 3), qRgb(50, 1, 2));
    EXPECT_EQ(QImage(folder + QStringLiteral("/Crop.bmp")).size(), QSize(120, 90));
    EXPECT_EQ(QImage(folder + QStringLiteral("/Process.bmp")).pixel(0, 0), qRgb(50, 5, 6));
    // The paths are written back into Exam_ as well as into the row.
    EXPECT_EQ(Exam_.EXM_IMG_CROP_ORIG, folder + QStringLiteral("/Crop.bmp"));
    EXPECT_EQ(Scalar(QStringLiteral("select EXM_IMG_CROP_PROC from EXAME")).toString(),
              folder + QStringLiteral("/Process.bmp"));

    // Second save: same row, results replaced, files rewritten; doctor and eye unchanged.
    Exam_.EXM_DENSIDADE = 2700;
    Exam_.EXM_OLHO = 0;
    Exam_.EXM_DIAGNOSTICO = QStringLiteral("Normal");
    // Three frames with only frame 1 used, so Original.bmp must now show red 10. The folder still
    // holds exactly three files, which shows the old files are replaced and not added to.
    const auto second = Frames(3, {1});
    ASSERT_TRUE(DB_.StoreExam(Exam_, second));
    EXPECT_EQ(Exam_.EXM_ID, id);
    EXPECT_EQ(Count(QStringLiteral("EXAME")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select EXM_DENSIDADE from EXAME")).toInt(), 2700);
    EXPECT_EQ(Scalar(QStringLiteral("select EXM_OLHO from EXAME")).toInt(), 1);
    EXPECT_EQ(QImage(folder + QStringLiteral("/Original.bmp")).pixel(3, 3), qRgb(10, 1, 2));
    EXPECT_EQ(QDir(Folder(id)).entryList(QDir::Files).size(), 3);

    // A second exam gets a larger id and its own folder.
    TExame next = Exam_;
    // EXM_ID -1 makes StoreExam insert a new row instead of updating the copied one.
    next.EXM_ID = -1;
    ASSERT_TRUE(DB_.StoreExam(next, Frames(1, {})));
    EXPECT_GT(next.EXM_ID, id);
    // No frame is marked used here, yet the crop comes from frame 0 (red 0): when none is used,
    // frame 0's images are stored.
    EXPECT_EQ(QImage(Folder(next.EXM_ID) + QStringLiteral("/Crop.bmp")).pixel(0, 0), qRgb(0, 3, 4));
}

// The examination window's own frame buffer: frames 0, 2 and 5 analysed and used.
TEST_F(ExamTest, StoresTheImagesOfTheFrameBuffer) {
    // BAddFrame returning false stops the test before the exam is stored.
    TBFrameBuffer buffer;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(buffer.BAddFrame(Filled(640, 480, qRgb(i * 10, 1, 2)),
                                     TFixation{QStringLiteral("N"), 10}, 1, 100, TRect{},
                                     TPachymetryLine{}, kNormalSensitivity));
    }
    // The expected crop of 300 × 260 is 400 − 100 by 310 − 50.
    const TRect roi{100, 50, 400, 310};
    for (const std::uint16_t i : {0, 2, 5}) {
        const QImage background = Filled(640, 480, qRgb(i * 10, 3, 4));
        const QImage surface = Filled(640, 480, qRgb(i * 10, 5, 6));
        // Both calls get the same two images. The stored files show Crop.bmp taking the background
        // (green 3, blue 4) and Process.bmp taking the surface (5, 6).
        buffer.BCropFrame(i, background, surface, false, roi);
        buffer.BCropFrame(i, background, surface, true, roi);
        buffer.BSetUseInCalculation(i, true);
    }
    ASSERT_TRUE(DB_.StoreExam(Exam_, buffer.BGetFrames())) << qPrintable(Texts().join(u'|'));
    const QString folder = Folder(Exam_.EXM_ID);
    EXPECT_EQ(QImage(folder + QStringLiteral("/Original.bmp")).pixel(0, 0), qRgb(50, 1, 2));
    const QImage crop(folder + QStringLiteral("/Crop.bmp"));
    EXPECT_EQ(crop.size(), QSize(300, 260));
    EXPECT_EQ(crop.pixel(0, 0), qRgb(50, 3, 4));
    EXPECT_EQ(QImage(folder + QStringLiteral("/Process.bmp")).pixel(0, 0), qRgb(50, 5, 6));
    for (const char* name : {"Original.bmp", "Crop.bmp", "Process.bmp"}) {
        EXPECT_EQ(BitsPerPixel(folder + u'/' + QString::fromLatin1(name)), 24) << name;
    }
}

TEST_F(ExamTest, WithoutADatabaseFolderTheImagesGoBesideTheProgram) {
    // With no Database folder, the images go to ../Data/DataBase/DBimages beside the program
    // folder.
    ASSERT_TRUE(QDir(DM_.ProgramFolder() + QStringLiteral("/Database")).removeRecursively());
    ASSERT_TRUE(DB_.StoreExam(Exam_, Frames(2, {})));
    const QString folder =
        QDir::cleanPath(DM_.ProgramFolder() + QStringLiteral("/../Data/DataBase/DBimages/") +
                        ExamFolderName(Exam_.EXM_ID));
    EXPECT_EQ(QImage(folder + QStringLiteral("/Original.bmp")).pixel(0, 0), qRgb(0, 1, 2));
    // The stored path is the cleaned one, with the .. resolved.
    EXPECT_EQ(Exam_.EXM_IMG_CROP_PROC, folder + QStringLiteral("/Process.bmp"));
}

TEST_F(ExamTest, MissingDoctorOrPatientWritesNothing) {
    TExame exam = Exam_;
    // Both ids are 0. The doctor is checked first and each call shows one message, so the
    // patient's message only appears once the doctor is restored.
    exam.EXM_MEDICO = 0;
    exam.EXM_PACIENTE = 0;
    EXPECT_FALSE(DB_.StoreExam(exam, Frames(1, {0})));
    exam.EXM_MEDICO = Exam_.EXM_MEDICO;
    EXPECT_FALSE(DB_.StoreExam(exam, Frames(1, {0})));
    EXPECT_EQ(Texts(), (QStringList{QStringLiteral("Selecione um Médico Responsável!"),
                                    QStringLiteral("Selecione um paciente!")}));
    EXPECT_EQ(exam.EXM_ID, -1);
    EXPECT_EQ(Count(QStringLiteral("EXAME")), 0);
    // These checks come before any folder is made, so not even DBimages exists.
    EXPECT_FALSE(QFileInfo::exists(DM_.ProgramFolder() + QStringLiteral("/Database/DBimages")));
}

TEST_F(ExamTest, FailuresAreShownAndWhatWasDoneStays) {
    // A doctor that does not exist is refused by the database.
    TExame exam = Exam_;
    // An id 50 above the saved doctor names no row, so the foreign key refuses the insert.
    exam.EXM_MEDICO = Exam_.EXM_MEDICO + 50;
    EXPECT_FALSE(DB_.StoreExam(exam, Frames(1, {0})));
    ASSERT_EQ(Messages_.Shown().size(), 1u);
    // The server's own message is longer than the box takes: the box shows its first 150
    // characters.
    QString full;
    try {
        // Running the same insert directly gets the server's full text through TDBError, for
        // comparison with the box.
        DM_.Execute(
            {QStringLiteral("insert into EXAME (EXM_MEDICO, EXM_PACIENTE) values (:m, :p)")},
            {{QStringLiteral("m"), exam.EXM_MEDICO}, {QStringLiteral("p"), exam.EXM_PACIENTE}});
    } catch (const TDBError& error) {
        full = error.Message();
    }
    ASSERT_GT(full.size(), 150) << qPrintable(full);
    EXPECT_TRUE(full.contains(QStringLiteral("FK_EXAME_MEDICO")));
    EXPECT_EQ(Messages_.Shown()[0].Text, full.left(150));
    // The failed insert leaves no row behind.
    EXPECT_EQ(Count(QStringLiteral("EXAME")), 0);

    // A frame never analysed has no crops: the row stays, without image paths.
    Messages_.Clear();
    // This frame has only Image set, so its crops are null QImages. Original.bmp is written first,
    // so the error names Crop.bmp.
    std::vector<TExamFrameImages> frames(1);
    frames[0].Image = Filled(640, 480, qRgb(1, 1, 1));
    EXPECT_FALSE(DB_.StoreExam(Exam_, frames));
    ASSERT_EQ(Messages_.Shown().size(), 1u);
    EXPECT_EQ(Messages_.Shown()[0].Kind, TMsgKind::Error);
    EXPECT_TRUE(Messages_.Shown()[0].Text.contains(QStringLiteral("Crop.bmp")));
    EXPECT_LE(Messages_.Shown()[0].Text.size(), 150);
    // The row was inserted before the files, so it keeps its id while its crop paths stay null.
    EXPECT_GT(Exam_.EXM_ID, 0);
    EXPECT_EQ(Count(QStringLiteral("EXAME")), 1);
    EXPECT_TRUE(Scalar(QStringLiteral("select EXM_IMG_CROP_ORIG from EXAME")).isNull());
}

TEST_F(ExamTest, AnExamNoLongerStoredIsNotReportedAsSaved) {
    // No row has this id, so StoreExam finds nothing to update; it neither inserts a row nor makes
    // a folder.
    Exam_.EXM_ID = 4321;
    EXPECT_FALSE(DB_.StoreExam(Exam_, Frames(1, {0})));
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Exame 4321 não encontrado; nada foi gravado.")});
    EXPECT_EQ(Count(QStringLiteral("EXAME")), 0);
    EXPECT_FALSE(QFileInfo::exists(Folder(4321)));
}

TEST_F(ExamTest, AFolderThatCannotBeMadeFailsOnTheFirstFile) {
    // A file where the images' root folder should be.
    QFile blocker(DM_.ProgramFolder() + QStringLiteral("/Database/DBimages"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(DB_.StoreExam(Exam_, Frames(1, {0})));
    ASSERT_EQ(Messages_.Shown().size(), 1u);
    EXPECT_TRUE(Messages_.Shown()[0].Text.contains(QStringLiteral("Original.bmp")))
        << qPrintable(Messages_.Shown()[0].Text);
    EXPECT_EQ(Count(QStringLiteral("EXAME")), 1);
}

TEST_F(ExamTest, LoadExamReadsBackEveryField) {
    // Blanks the operator typed in front of a text are kept; only the padding on the right goes.
    Exam_.EXM_DIAGNOSTICO = QStringLiteral("  guttata");
    {
        // The day before the patient's 40th birthday.
        const TScopedToday today(QDate(2020, 6, 14));
        // TScopedToday makes today 14/06/2020 for this block only, and StoreExam takes the exam's
        // date and age from it.
        ASSERT_TRUE(DB_.StoreExam(Exam_, Frames(1, {0})));
    }
    EXPECT_EQ(Exam_.EXM_DATA, QStringLiteral("14/06/2020"));
    TExame loaded;
    TDExamination(DM_).LoadExam(Exam_.EXM_ID, loaded);
    EXPECT_EQ(loaded.EXM_ID, Exam_.EXM_ID);
    EXPECT_EQ(loaded.EXM_MEDICO, Exam_.EXM_MEDICO);
    // The doctor's name and MED_CRM, and the patient's record number, come through LoadExam from
    // rows other than the exam's.
    EXPECT_EQ(loaded.MED_NOME, QStringLiteral("Dr. Paulo"));
    EXPECT_EQ(loaded.MED_CRM, QStringLiteral("52-9"));
    EXPECT_EQ(loaded.EXM_PACIENTE, Exam_.EXM_PACIENTE);
    EXPECT_EQ(loaded.PAC_PRONTUARIO, 501);
    EXPECT_EQ(loaded.EXM_DATA, Exam_.EXM_DATA);
    EXPECT_EQ(loaded.EXM_HORA, Exam_.EXM_HORA);
    // 2020 − 1980 − 1, because the birthday is one day away.
    EXPECT_EQ(loaded.EXM_IDADE, 39);
    EXPECT_EQ(loaded.EXM_OLHO, 1);
    EXPECT_EQ(loaded.EXM_FIX_SIDE, QStringLiteral("N"));
    EXPECT_EQ(loaded.EXM_FIX_POS, 10);
    // This field was never set before the save, so it reads back empty.
    EXPECT_EQ(loaded.EXM_FIRMWARE, QString());
    EXPECT_EQ(loaded.EXM_TOTALCELULAS, 231);
    EXPECT_DOUBLE_EQ(loaded.EXM_AREAANALISADA, 0.289);
    EXPECT_EQ(loaded.EXM_DENSIDADE, 2604);
    EXPECT_DOUBLE_EQ(loaded.EXM_DP, 101.25);
    EXPECT_DOUBLE_EQ(loaded.EXM_AREAMIN, 150.5);
    EXPECT_DOUBLE_EQ(loaded.EXM_AREAMED, 384.123);
    EXPECT_DOUBLE_EQ(loaded.EXM_AREAMAX, 702.999);
    EXPECT_EQ(loaded.EXM_HEXAGONAIS, 140);
    EXPECT_DOUBLE_EQ(loaded.EXM_COEFVAR, 0.264);
    EXPECT_EQ(loaded.EXM_TOTALIMG, 3);
    EXPECT_EQ(loaded.EXM_PAQUIMETRIA, 540);
    EXPECT_EQ(loaded.EXM_MORPHOINFO, Exam_.EXM_MORPHOINFO);
    EXPECT_EQ(loaded.EXM_MEGATINFO, Exam_.EXM_MEGATINFO);
    EXPECT_EQ(loaded.EXM_IMG_CROP_ORIG, Exam_.EXM_IMG_CROP_ORIG);
    EXPECT_EQ(loaded.EXM_IMG_CROP_PROC, Exam_.EXM_IMG_CROP_PROC);
    EXPECT_EQ(loaded.EXM_DIAGNOSTICO, QStringLiteral("  guttata"));
    EXPECT_EQ(loaded.EXM_OBSERVACAO, Exam_.EXM_OBSERVACAO);

    // An id without a row throws TDBError.
    EXPECT_THROW(TDExamination(DM_).LoadExam(Exam_.EXM_ID + 1, loaded), TDBError);
}

TEST_F(ExamTest, NullColumnsReadAsZeroOrEmpty) {
    // Inserts a row with nearly every column null. Naming one column is enough to insert it, and
    // returning gives its id.
    QSqlQuery insert = DM_.Execute(
        {QStringLiteral("insert into EXAME (EXM_FIX_SIDE) values (null) returning EXM_ID")});
    ASSERT_TRUE(TDataModule1::Next(insert));
    const int id = insert.value(0).toInt();
    // Starting from the filled Exam_ shows that each zero or empty value below was written by
    // LoadExam over a field that was set.
    TExame loaded = Exam_;
    TDExamination(DM_).LoadExam(id, loaded);
    EXPECT_EQ(loaded.EXM_ID, id);
    EXPECT_EQ(loaded.EXM_MEDICO, 0);
    EXPECT_EQ(loaded.MED_NOME, QString());
    EXPECT_EQ(loaded.EXM_PACIENTE, 0);
    EXPECT_EQ(loaded.PAC_PRONTUARIO, 0);
    EXPECT_EQ(loaded.EXM_IDADE, 0);
    EXPECT_EQ(loaded.EXM_DATA, QString());
    EXPECT_EQ(loaded.EXM_FIX_SIDE, QString());
    EXPECT_EQ(loaded.EXM_TOTALCELULAS, 0);
    EXPECT_EQ(loaded.EXM_AREAMED, 0.0);
    EXPECT_EQ(loaded.EXM_MORPHOINFO, QString());
    EXPECT_EQ(loaded.EXM_OLHO, 0);
}

TEST_F(ExamTest, ExamListAndItsSummaryView) {
    const auto frames = Frames(1, {0});
    TExame right = Exam_;
    right.EXM_OLHO = 0;
    ASSERT_TRUE(DB_.StoreExam(right, frames));
    TExame left = Exam_;
    ASSERT_TRUE(DB_.StoreExam(left, frames));
    // An older exam of the same patient.
    DM_.Execute({QStringLiteral("update EXAME set EXM_DATA='2019-06-15' where EXM_ID=:id")},
                {{QStringLiteral("id"), right.EXM_ID}});

    TListModel& list = DM_.IBQExmList();
    // The arguments are patient, doctor (0 for any), start date, end date and sort column, and the
    // row count is returned. Row 0 is the exam dated today.
    EXPECT_EQ(DB_.ListExams(Exam_.EXM_PACIENTE, 0, QString(), QString(), QString()), 2);
    EXPECT_EQ(list.Value(0, QStringLiteral("EXM_ID")).toInt(), left.EXM_ID);
    EXPECT_EQ(list.Value(0, QStringLiteral("EXM_OLHO")).toString(), QStringLiteral("OS"));
    EXPECT_EQ(list.Value(1, QStringLiteral("EXM_OLHO")).toString(), QStringLiteral("OD"));
    // Age at the exam's date: on 15/06/2019 the patient born 15/06/1980 turns 39.
    EXPECT_EQ(list.Value(1, QStringLiteral("EXM_IDADE")).toInt(), 39);
    EXPECT_EQ(list.Value(0, QStringLiteral("EXM_MED_NOME")).toString(),
              QStringLiteral("Dr. Paulo"));

    QStringList columns;
    for (int i = 0; i < list.columnCount(); ++i) {
        columns << list.headerData(i, Qt::Horizontal).toString();
    }
    EXPECT_EQ(columns, ExamSummaryColumns());

    // Only the 2019 exam falls in that year's range. With the end date blank, both exams are
    // listed.
    EXPECT_EQ(DB_.ListExams(Exam_.EXM_PACIENTE, 0, QStringLiteral("01/01/2019"),
                            QStringLiteral("31/12/2019"), QString()),
              1);
    EXPECT_EQ(
        DB_.ListExams(Exam_.EXM_PACIENTE, 0, QStringLiteral("01/01/2019"), QString(), QString()),
        2);
    EXPECT_EQ(
        DB_.ListExams(Exam_.EXM_PACIENTE, Exam_.EXM_MEDICO + 1, QString(), QString(), QString()),
        0);
    EXPECT_EQ(DB_.ListExams(Exam_.EXM_PACIENTE + 1, 0, QString(), QString(), QString()), 0);

    // A sort column given twice: descending, then ascending.
    DB_.ListExams(Exam_.EXM_PACIENTE, Exam_.EXM_MEDICO, QString(), QString(),
                  QStringLiteral("EXM_ID"));
    // Descending by id, so left, saved second, comes first.
    EXPECT_EQ(list.Value(0, QStringLiteral("EXM_ID")).toInt(), left.EXM_ID);
    DB_.ListExams(Exam_.EXM_PACIENTE, Exam_.EXM_MEDICO, QString(), QString(),
                  QStringLiteral("EXM_ID"));
    // Ascending by id, so right comes first.
    EXPECT_EQ(list.Value(0, QStringLiteral("EXM_ID")).toInt(), right.EXM_ID);
    // A sort text that is more than a column name is refused with TDBError.
    EXPECT_THROW(DB_.ListExams(Exam_.EXM_PACIENTE, 0, QString(), QString(),
                               QStringLiteral("EXM_ID desc --")),
                 TDBError);
}

} // namespace
