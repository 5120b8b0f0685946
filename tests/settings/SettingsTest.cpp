/*
 * These tests check TBIniSettings, which loads its settings file from a folder given to the
 * constructor. A fixture writes a full example file and changes single lines per test. Kept keys
 * are parsed once at construction and throw TConversionError there when missing, malformed or out
 * of range. Other keys are read from the file at every getter call. Loading also sets the
 * process-wide DecimalSeparator, so the fixture restores it after each test. Setters write through
 * TIniFile, and a file that is missing, empty, not text or a folder raises TSettingsFileError with
 * its kind.
 */
#include "ConversionError.h"
#include "IniFile.h"
#include "RealText.h"
#include "UBIniSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace endomira;

namespace {

// Every key of the settings file with working values; tests change single lines.
const char* const kFullIni = R"([SYSTEM]
decimalSeparator=,
[VIDEO]
Brightness=128
Contrast=64
Gain=AUTO
[CLINIC_DATA]
NAME=Clínica de Olhos
ADDRESS=Rua das Flores, 10
PHONE=(11) 5555-0000
[CAPTURE]
TYPE=AUTO
maxFrames=30
[AUTOCAPTURE]
average=120,00
sd=35,50
tolerance=0,25
[IMAGEPROCESSING]
FIRlen=15
minBlack=0
alpha0=0,0
beta0=255,0
largMin=60,0
perc=0,3
[METRICS]
pixelToMM=0,001400
pixelToPaq=3,6
[CAMERA]
mainCamChannel=0
auxCamChannel=1
)";

// Each test gets its own temporary folder. TBIniSettings is built from the folder path and looks
// for endomira.ini inside it.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Path = Dir.filePath("endomira.ini");
        // Loading a settings file changes the global separator. Saving it here and restoring it in
        // TearDown keeps one test's separator from leaking into the next.
        SavedSeparator = DecimalSeparator();
    }
    void TearDown() override { SetDecimalSeparator(SavedSeparator); }

    void WriteIni(QString text) {
        QFile f(Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // The full file with the line "key=..." of the given key replaced (or removed when the
    // value is null).
    void WriteIniWith(const QString& key, const QString& value) {
        QStringList lines = QString::fromUtf8(kFullIni).split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The match is a case-sensitive prefix "key=", and the loop breaks after it, so only
            // the first such line changes. An empty but non-null value leaves the line as "key=".
            if (lines[i].startsWith(key + '=')) {
                if (value.isNull()) {
                    lines.removeAt(i);
                } else {
                    lines[i] = key + '=' + value;
                }
                break;
            }
        }
        WriteIni(lines.join('\n'));
    }
    // Returns the first line starting with "key=", or a null QString if there is none. The file is
    // split on '\n' only, so this relies on the '\n' endings that WriteIni produces.
    QString Line(const QString& key) {
        QFile f(Path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
            if (line.startsWith(key + '=')) {
                return line;
            }
        }
        return {};
    }

    QTemporaryDir Dir;
    QString Path;
    QChar SavedSeparator;
};

} // namespace

// Every getter reflects the file, and loading "," also sets the global DecimalSeparator.
// GetVariance is derived as the square of sd, here 35.5 * 35.5.
TEST_F(SettingsTest, LoadsEveryKeptKey) {
    WriteIni(QString::fromUtf8(kFullIni));
    const TBIniSettings s(Dir.path());
    EXPECT_EQ(s.GetIniPath(), Path);
    EXPECT_EQ(s.GetDecimalSeparator(), QStringLiteral(","));
    EXPECT_EQ(DecimalSeparator(), QChar(u','));
    EXPECT_EQ(s.GetCaptureType(), QStringLiteral("AUTO"));
    EXPECT_EQ(s.GetMaxFrames(), 30);
    EXPECT_DOUBLE_EQ(s.GetAverage(), 120.0);
    EXPECT_DOUBLE_EQ(s.GetSD(), 35.5);
    EXPECT_DOUBLE_EQ(s.GetVariance(), 35.5 * 35.5);
    EXPECT_DOUBLE_EQ(s.GetTolerance(), 0.25);
    EXPECT_EQ(s.GetFIRlen(), 15);
    EXPECT_EQ(s.GetMinBlack(), 0);
    EXPECT_DOUBLE_EQ(s.GetAlpha0(), 0.0);
    EXPECT_DOUBLE_EQ(s.GetBeta0(), 255.0);
    EXPECT_DOUBLE_EQ(s.GetLargMin(), 60.0);
    EXPECT_DOUBLE_EQ(s.GetPerc(), 0.3);
    EXPECT_DOUBLE_EQ(s.GetPixelToMM(), 0.0014);
    EXPECT_DOUBLE_EQ(s.GetPixelToPaq(), 3.6);
    EXPECT_EQ(s.GetBrightness(), 128);
    EXPECT_EQ(s.GetContrast(), 64);
    EXPECT_EQ(s.GetGain(), QStringLiteral("AUTO"));
    EXPECT_EQ(s.GetClinicName(), QStringLiteral("Clínica de Olhos"));
    EXPECT_EQ(s.GetClinicAddress(), QStringLiteral("Rua das Flores, 10"));
    EXPECT_EQ(s.GetClinicPhone(), QStringLiteral("(11) 5555-0000"));
    EXPECT_EQ(s.GetMainCamChannel(), 0);
    EXPECT_EQ(s.GetAuxCamChannel(), 1);
}

TEST_F(SettingsTest, NormalisedKeysAcceptEitherSeparator) {
    struct Case {
        const char* separator;
        const char* average;
        double expected;
    };
    const Case cases[] = {
        {",", "12.5", 12.5},
        {",", "12,5", 12.5},
        {".", "12,5", 12.5},
        {".", "12.5", 12.5},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(kFullIni);
        // average may use either separator, whatever is configured. pixelToMM and pixelToPaq are
        // rewritten with the configured one, because a scale with the wrong separator is refused,
        // as the next test shows.
        text.replace("decimalSeparator=,", QStringLiteral("decimalSeparator=") + c.separator);
        text.replace("average=120,00", QStringLiteral("average=") + c.average);
        text.replace("pixelToMM=0,001400", QStringLiteral("pixelToMM=0") + c.separator + "0014");
        text.replace("pixelToPaq=3,6", QStringLiteral("pixelToPaq=3") + c.separator + "6");
        WriteIni(text);
        const TBIniSettings s(Dir.path());
        EXPECT_DOUBLE_EQ(s.GetAverage(), c.expected) << c.separator << " " << c.average;
    }
}

// The error keeps the section, key and raw text, and its message names all three.
TEST_F(SettingsTest, ScaleMustUseTheConfiguredSeparator) {
    WriteIniWith("pixelToMM", "0.001400");
    try {
        TBIniSettings s(Dir.path());
        FAIL() << "loaded";
    } catch (const TConversionError& error) {
        EXPECT_EQ(error.Section(), QStringLiteral("METRICS"));
        EXPECT_EQ(error.Key(), QStringLiteral("pixelToMM"));
        EXPECT_EQ(error.Text(), QStringLiteral("0.001400"));
        EXPECT_TRUE(error.Message().contains("pixelToMM"));
        EXPECT_TRUE(error.Message().contains("METRICS"));
        EXPECT_TRUE(error.Message().contains("0.001400"));
    }
}

// Going by these cases, the first occurrence of the other separator becomes the configured one,
// but only when the configured one is absent. With '.', "1,234,5" becomes "1.234,5", while "1.5,0"
// already holds a '.' and stays as it is. "12" has neither and is unchanged.
TEST_F(SettingsTest, NormalizeDecimalReplacesOnlyTheFirstOccurrence) {
    SetDecimalSeparator(u'.');
    EXPECT_EQ(TBIniSettings::NormalizeDecimal("1,234,5"), QStringLiteral("1.234,5"));
    EXPECT_EQ(TBIniSettings::NormalizeDecimal("1.5,0"), QStringLiteral("1.5,0"));
    SetDecimalSeparator(u',');
    EXPECT_EQ(TBIniSettings::NormalizeDecimal("1.2.3"), QStringLiteral("1,2.3"));
    EXPECT_EQ(TBIniSettings::NormalizeDecimal("12"), QStringLiteral("12"));

    // So a value holding two commas still fails to convert.
    QString text = QString::fromUtf8(kFullIni);
    text.replace("decimalSeparator=,", "decimalSeparator=.");
    text.replace("pixelToMM=0,001400", "pixelToMM=0.0014");
    text.replace("pixelToPaq=3,6", "pixelToPaq=3.6");
    // "1,035,5" normalises to "1.035,5", which still holds a comma and fails to convert, so
    // loading throws.
    text.replace("sd=35,50", "sd=1,035,5");
    WriteIni(text);
    EXPECT_THROW(TBIniSettings{Dir.path()}, TConversionError);
}

TEST_F(SettingsTest, MissingKeysAndFile) {
    // A missing clinic name is not kept, and its getter returns the text "error" instead of
    // throwing.
    WriteIniWith("NAME", QString());
    const TBIniSettings s(Dir.path());
    EXPECT_EQ(s.GetClinicName(), QStringLiteral("error"));

    // WriteIniWith rewrites the full file, so NAME is back, and only mainCamChannel is now
    // missing. That key is read at each call, so the already built object throws from the getter,
    // not from construction.
    WriteIniWith("mainCamChannel", QString());
    EXPECT_THROW(s.GetMainCamChannel(), TConversionError);

    // A missing key is named as missing, not as a key holding the text "error".
    for (const char* key :
         {"decimalSeparator", "average", "maxFrames", "pixelToPaq", "FIRlen", "perc"}) {
        // For these kept keys, construction must throw with Problem() Missing. The Portuguese
        // message must say the key is missing and must not mention "error".
        WriteIniWith(key, QString());
        try {
            TBIniSettings{Dir.path()};
            ADD_FAILURE() << key << " missing was accepted";
        } catch (const TConversionError& error) {
            EXPECT_EQ(error.Problem(), TNumberProblem::Missing) << key;
            EXPECT_EQ(error.Key(), QString::fromUtf8(key));
            EXPECT_TRUE(error.Message().contains(QStringLiteral("falta a chave \"%1\"").arg(key)))
                << qPrintable(error.Message());
            EXPECT_FALSE(error.Message().contains(QStringLiteral("error")));
        }
    }
}

// A missing file, an empty one, or one holding only a byte-order mark and whitespace are each told
// apart from binary content. The binary literal passes its length, 16, because it holds NUL bytes
// that would otherwise end the string.
TEST_F(SettingsTest, AFileThatIsNoSettingsFileIsNamedAsSuch) {
    using TKind = TSettingsFileError::TKind;
    const struct {
        const char* Case;
        QByteArray Content; // null: no file
        TKind Kind;
        const char* Says;
    } cases[] = {
        {"missing", QByteArray(), TKind::Missing, "não foi encontrado"},
        {"empty", QByteArray(""), TKind::Empty, "está vazio"},
        {"blanks only", QByteArray("\xEF\xBB\xBF \r\n\t\n"), TKind::Empty, "está vazio"},
        {"a picture", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), TKind::NotText,
         "não é um arquivo de texto"},
    };
    for (const auto& c : cases) {
        // The previous case may have left a file behind, so each case starts without one.
        QFile::remove(Path);
        if (!c.Content.isNull()) {
            QFile f(Path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Content);
        }
        try {
            TBIniSettings{Dir.path()};
            ADD_FAILURE() << c.Case << " was accepted";
        } catch (const TSettingsFileError& error) {
            EXPECT_EQ(error.Kind(), c.Kind) << c.Case;
            EXPECT_EQ(error.Path(), Path);
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(c.Says)))
                << c.Case << ": " << qPrintable(error.Message());
        }
        if (c.Content.isNull()) {
            EXPECT_FALSE(QFile::exists(Path)) << "reading must not create the file";
        }
    }

    // A folder where the file should be cannot be read.
    QFile::remove(Path);
    // A folder standing where the file should be is reported as Unreadable, with a message saying
    // it is a folder.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("endomira.ini")));
    try {
        TBIniSettings{Dir.path()};
        ADD_FAILURE() << "a folder was accepted";
    } catch (const TSettingsFileError& error) {
        EXPECT_EQ(error.Kind(), TKind::Unreadable);
        EXPECT_TRUE(error.Message().contains(QStringLiteral("é uma pasta")))
            << qPrintable(error.Message());
    }
}

// An empty decimalSeparator is returned as an empty string but sets the global separator to '.'.
// That is why the scales here are written with '.'.
TEST_F(SettingsTest, EmptySeparatorIsAFullStop) {
    QString text = QString::fromUtf8(kFullIni);
    text.replace("decimalSeparator=,", "decimalSeparator=");
    text.replace("pixelToMM=0,001400", "pixelToMM=0.0014");
    text.replace("pixelToPaq=3,6", "pixelToPaq=3.6");
    WriteIni(text);
    const TBIniSettings s(Dir.path());
    EXPECT_EQ(s.GetDecimalSeparator(), QString());
    EXPECT_EQ(DecimalSeparator(), QChar(u'.'));
    EXPECT_DOUBLE_EQ(s.GetAverage(), 120.0);
    EXPECT_DOUBLE_EQ(s.GetPixelToMM(), 0.0014);
}

// average, sd and tolerance are written with two decimals and the configured separator, and their
// getters at once return the new value. For example, 97.125 is stored as "97,12" and read back as
// 97.12.
TEST_F(SettingsTest, SettersWriteTheirFormatsAndReadBack) {
    WriteIni(QString::fromUtf8(kFullIni));
    TBIniSettings s(Dir.path());

    s.SetMaxFrames(40);
    EXPECT_EQ(Line("maxFrames"), QStringLiteral("maxFrames=40"));
    EXPECT_EQ(s.GetMaxFrames(), 40);

    s.SetAverage(97.125);
    EXPECT_EQ(Line("average"), QStringLiteral("average=97,12"));
    EXPECT_DOUBLE_EQ(s.GetAverage(), 97.12);
    s.SetSD(12.0);
    EXPECT_EQ(Line("sd"), QStringLiteral("sd=12,00"));
    EXPECT_DOUBLE_EQ(s.GetVariance(), 144.0);
    s.SetTolerance(0.1);
    EXPECT_EQ(Line("tolerance"), QStringLiteral("tolerance=0,10"));
    EXPECT_DOUBLE_EQ(s.GetTolerance(), 0.1);

    // pixelToMM is written with six decimals, 0.0012345678 becoming "0,001235". The running object
    // keeps 0.0014, and only a newly built TBIniSettings reads the new scale.
    s.SetPixelToMM(0.0012345678);
    EXPECT_EQ(Line("pixelToMM"), QStringLiteral("pixelToMM=0,001235"));
    EXPECT_DOUBLE_EQ(s.GetPixelToMM(), 0.0014) << "the scale in use changes at the next start";
    EXPECT_DOUBLE_EQ(TBIniSettings(Dir.path()).GetPixelToMM(), 0.001235);

    // These setters accept a negative brightness and channel 255, and each value reads back
    // through its getter.
    s.SetBrightness(-3);
    s.SetContrast(200);
    s.SetGain("12");
    s.SetMainCamChannel(2);
    s.SetAuxCamChannel(255);
    s.SetClinicName("Clínica São João");
    EXPECT_EQ(s.GetBrightness(), -3);
    EXPECT_EQ(s.GetContrast(), 200);
    EXPECT_EQ(s.GetGain(), QStringLiteral("12"));
    EXPECT_EQ(s.GetMainCamChannel(), 2);
    EXPECT_EQ(s.GetAuxCamChannel(), 255);
    EXPECT_EQ(s.GetClinicName(), QStringLiteral("Clínica São João"));
    EXPECT_EQ(Line("NAME"), QStringLiteral("NAME=Clínica São João"));
}

// With '.' configured, the setter writes '.' rather than a fixed comma.
TEST_F(SettingsTest, SetterOfAFullStopInstallation) {
    QString text = QString::fromUtf8(kFullIni);
    text.replace("decimalSeparator=,", "decimalSeparator=.");
    text.replace("pixelToMM=0,001400", "pixelToMM=0.0014");
    text.replace("pixelToPaq=3,6", "pixelToPaq=3.6");
    WriteIni(text);
    const TBIniSettings s(Dir.path());
    s.SetPixelToMM(0.0012345678);
    EXPECT_EQ(Line("pixelToMM"), QStringLiteral("pixelToMM=0.001235"));
}

// The writes use other letter cases and still replace the existing lines. brightness is read anew
// and returns 7. maxFrames is kept, so the object still holds 30.
TEST_F(SettingsTest, UnkeptKeysAreReadAtEachCall) {
    WriteIni(QString::fromUtf8(kFullIni));
    const TBIniSettings s(Dir.path());
    TIniFile(Path).Write("VIDEO", "brightness", "7");
    TIniFile(Path).Write("capture", "MAXFRAMES", "99");
    EXPECT_EQ(s.GetBrightness(), 7);
    EXPECT_EQ(s.GetMaxFrames(), 30) << "kept keys are read once";
}

TEST_F(SettingsTest, SettersCreateAMissingFile) {
    WriteIni(QString::fromUtf8(kFullIni));
    const TBIniSettings s(Dir.path());
    QFile::remove(Path);
    // The removed file is created again by the setter's write, and the getter finds the new phone.
    s.SetClinicPhone("123");
    EXPECT_EQ(s.GetClinicPhone(), QStringLiteral("123"));
}

TEST_F(SettingsTest, FrameLimitOutsideOneToTheLimitIsRefusedNotWrapped) {
    // maxFrames must lie between 1 and kMaxFramesLimit. 65537 checks that the text is not taken
    // modulo 65536, which would give the valid 1. The message quotes the key in double quotes and
    // the raw text in single quotes.
    for (const QString& text : {QStringLiteral("-1"), QStringLiteral("0"),
                                QString::number(kMaxFramesLimit + 1), QStringLiteral("65537")}) {
        WriteIniWith("maxFrames", text);
        try {
            TBIniSettings{Dir.path()};
            ADD_FAILURE() << qPrintable(text) << " was accepted";
        } catch (const TConversionError& error) {
            EXPECT_EQ(error.Problem(), TNumberProblem::OutOfRange);
            EXPECT_TRUE(error.Message().contains(QStringLiteral("\"maxFrames\"")));
            EXPECT_TRUE(error.Message().contains(u'\'' + text + u'\''))
                << qPrintable(error.Message());
        }
    }
    for (const int good : {1, kMaxFramesLimit}) {
        WriteIniWith("maxFrames", QString::number(good));
        EXPECT_EQ(TBIniSettings(Dir.path()).GetMaxFrames(), good);
    }
    // The setter refuses what the next start would refuse, and writes nothing.
    TBIniSettings s(Dir.path());
    // 65536 would wrap to 0 under 16-bit truncation. Each refused value throws before anything is
    // written.
    for (const int bad : {0, -1, kMaxFramesLimit + 1, 65536}) {
        EXPECT_THROW(s.SetMaxFrames(bad), TConversionError) << bad;
    }
    // The file still holds kMaxFramesLimit, written by the last pass of the loop above, which
    // shows the refused calls wrote nothing.
    EXPECT_EQ(Line("maxFrames"), QStringLiteral("maxFrames=%1").arg(kMaxFramesLimit));
    EXPECT_EQ(s.GetMaxFrames(), kMaxFramesLimit);
}

TEST_F(SettingsTest, ATextWithLineBreaksIsNeverWritten) {
    WriteIni(QString::fromUtf8(kFullIni));
    const QByteArray before = [&] {
        QFile f(Path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    const TBIniSettings s(Dir.path());
    // The pasted texts carry LF, a lone CR and the Unicode line separator. Each is refused by both
    // setters.
    for (const QString& pasted :
         {QStringLiteral("Clínica\n[METRICS]\npixelToMM=1"), QStringLiteral("Clínica\r[X]"),
          QStringLiteral("Clínica\u2028Filial")}) {
        EXPECT_THROW(s.SetClinicName(pasted), std::runtime_error);
        EXPECT_THROW(s.SetClinicAddress(pasted), std::runtime_error);
    }
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The file is unchanged and the pasted pixelToMM=1 never took effect, as a fresh load still
    // gives 0.0014.
    EXPECT_DOUBLE_EQ(TBIniSettings(Dir.path()).GetPixelToMM(), 0.0014);
}

// ReadValue falls back by kind: "Str" gives "error", "Int" gives "1" for missing or unparsable
// text, and "Bool" gives "True" when missing. A stored "0" reads as "False". WriteValue checks an
// "Int" value, refusing "4x", and stores the "Bool" value "False" as "0".
TEST_F(SettingsTest, ValuePrimitivesByKind) {
    WriteIni(QString::fromUtf8(kFullIni) + "[EXTRA]\nflag=0\nnumber=x\n");
    const TBIniSettings s(Dir.path());
    EXPECT_EQ(s.ReadValue("Str", "Gain", "VIDEO"), QStringLiteral("AUTO"));
    EXPECT_EQ(s.ReadValue("Str", "nothing", "VIDEO"), QStringLiteral("error"));
    EXPECT_EQ(s.ReadValue("Int", "Contrast", "VIDEO"), QStringLiteral("64"));
    EXPECT_EQ(s.ReadValue("Int", "number", "EXTRA"), QStringLiteral("1"));
    EXPECT_EQ(s.ReadValue("Int", "nothing", "EXTRA"), QStringLiteral("1"));
    EXPECT_EQ(s.ReadValue("Bool", "flag", "EXTRA"), QStringLiteral("False"));
    EXPECT_EQ(s.ReadValue("Bool", "nothing", "EXTRA"), QStringLiteral("True"));
    s.WriteValue("Int", "42", "answer", "EXTRA");
    EXPECT_EQ(s.ReadValue("Int", "answer", "EXTRA"), QStringLiteral("42"));
    EXPECT_THROW(s.WriteValue("Int", "4x", "answer", "EXTRA"), TConversionError);
    s.WriteValue("Bool", "False", "flag", "EXTRA");
    EXPECT_EQ(s.ReadValue("Str", "flag", "EXTRA"), QStringLiteral("0"));
}

TEST_F(SettingsTest, ShippedExampleLoads) {
    QFile::copy(ENDOMIRA_EXAMPLE_INI, Path);
    // The permissions make the copy writable even if the shipped file is read-only, so tests can
    // change it.
    QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner);
    const TBIniSettings s(Dir.path());
    EXPECT_GT(s.GetPixelToMM(), 0.001);
    EXPECT_LT(s.GetPixelToMM(), 0.002);
    EXPECT_GT(s.GetMaxFrames(), 0);
    EXPECT_GE(s.GetFIRlen(), 1);
    EXPECT_NE(s.GetClinicName(), QStringLiteral("error"));
    EXPECT_GE(s.GetMainCamChannel(), 0);
    EXPECT_GE(s.GetAuxCamChannel(), 0);
    EXPECT_NE(s.GetGain(), QStringLiteral("error"));
    EXPECT_NO_THROW(s.GetBrightness());
    EXPECT_NO_THROW(s.GetContrast());
}
