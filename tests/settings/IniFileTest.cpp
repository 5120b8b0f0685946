/*
 * These tests check TIniFile against real files in a temporary folder. Lookup ignores the case of
 * section and key names, and values come back trimmed with their surrounding quotes removed. Write
 * changes only the one value line, keeping the file's other bytes and its line endings, and it
 * adds missing keys, sections or the whole file. A refused write throws std::runtime_error and
 * leaves the file exactly as it was.
 */
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace endomira;

namespace {

// Uses EXPECT, since gtest's ASSERT can only appear in functions returning void. A file that fails
// to open yields an empty array, so the comparison after it fails.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Truncate makes every call replace the whole file, so each test starts from exactly these bytes.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// The value of "DecimalSeparator = , " is trimmed to ",". The quoted value loses only its quotes
// and keeps its inner spaces. A file that does not exist reads as nullopt rather than throwing.
TEST(IniFile, NamesMatchWithoutRegardToCase) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    WriteAll(path, "; comment\n[System]\nDecimalSeparator = , \nname=\"  quoted \"\n");
    const TIniFile ini(path);
    EXPECT_EQ(ini.Read("SYSTEM", "decimalSeparator"), QStringLiteral(","));
    EXPECT_EQ(ini.Read("system", "NAME"), QStringLiteral("  quoted "));
    EXPECT_EQ(ini.Read("SYSTEM", "missing"), std::nullopt);
    EXPECT_EQ(ini.Read("OTHER", "name"), std::nullopt);
    EXPECT_EQ(TIniFile(dir.filePath("none.ini")).Read("SYSTEM", "name"), std::nullopt);
}

TEST(IniFile, WriteReplacesOnlyItsValueAndKeepsEveryOtherLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    const QByteArray before = "; the clinic's settings\r\n"
                              "[CLINIC_DATA]\r\n"
                              "; shown on reports\r\n"
                              "Name=Old\r\n"
                              "PHONE=123\r\n"
                              "\r\n"
                              "[METRICS]\r\n"
                              "pixelToMM=0,001400\r\n";
    WriteAll(path, before);
    const TIniFile ini(path);
    // The section and key are matched in another case. The line keeps the file's own spelling
    // "Name" and its CRLF ending.
    ini.Write("clinic_data", "NAME", "Clínica Nova");
    QByteArray expected = before;
    expected.replace("Name=Old", "Name=Clínica Nova");
    EXPECT_EQ(ReadAll(path), expected);

    // A missing key joins the end of its section, before the blank line.
    ini.Write("CLINIC_DATA", "ADDRESS", "Rua A, 1");
    expected.replace("PHONE=123\r\n", "PHONE=123\r\nADDRESS=Rua A, 1\r\n");
    EXPECT_EQ(ReadAll(path), expected);

    // A missing section is appended.
    ini.Write("CAMERA", "mainCamChannel", "0");
    // The appended section follows the file's CRLF endings and is set off by a blank line before
    // its header.
    expected += "\r\n[CAMERA]\r\nmainCamChannel=0\r\n";
    EXPECT_EQ(ReadAll(path), expected);
    EXPECT_EQ(ini.Read("camera", "MAINCAMCHANNEL"), QStringLiteral("0"));
}

TEST(IniFile, WriteCreatesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("new.ini");
    TIniFile(path).Write("CAPTURE", "maxFrames", "40");
    // A new file gets '\n' endings and no leading blank line.
    EXPECT_EQ(ReadAll(path), QByteArray("[CAPTURE]\nmaxFrames=40\n"));
}

// 0xED is í in the Windows Latin code page. Reading decodes it to "Clínica", and writing another
// key copies that byte unchanged rather than re-encoding the line.
TEST(IniFile, FileInTheWindowsCodePageKeepsItsBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("latin.ini");
    WriteAll(path, "[CLINIC_DATA]\nNAME=Cl\xEDnica\nPHONE=1\n");
    const TIniFile ini(path);
    EXPECT_EQ(ini.Read("CLINIC_DATA", "NAME"), QStringLiteral("Clínica"));
    ini.Write("CLINIC_DATA", "PHONE", "2");
    EXPECT_EQ(ReadAll(path), QByteArray("[CLINIC_DATA]\nNAME=Cl\xEDnica\nPHONE=2\n"));
}

TEST(IniFile, UnwritableFileIsReported) {
    // The folder under /proc cannot be created, so the write throws instead of silently failing.
    EXPECT_THROW(TIniFile("/proc/no/such/dir/a.ini").Write("A", "b", "c"), std::runtime_error);
}

TEST(IniFile, ALineBreakNeverReachesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    const QByteArray before = "[CLINIC_DATA]\nNAME=Old\n[METRICS]\npixelToMM=0.001400\n";
    WriteAll(path, before);
    const TIniFile ini(path);
    const struct {
        QString Section, Key, Value;
    } cases[] = {
        {"CLINIC_DATA", "NAME", "Nova\n[METRICS]\npixelToMM=1"},
        {"CLINIC_DATA", "NAME", "Nova\r\n"},
        {"CLINIC_DATA", "NAME", QStringLiteral("Nova\u2029Filial")},
        {"CLINIC_DATA", "NAME\nX", "Nova"},
        {"CLINIC_DATA]\n[METRICS", "pixelToMM", "1"},
    };
    // Each case would start a new line in the file: LF, CRLF, the Unicode paragraph separator, or
    // a break hidden in the key or the section name. The first case would even plant a second
    // pixelToMM. After all of them the file must be byte for byte unchanged.
    for (const auto& c : cases) {
        EXPECT_THROW(ini.Write(c.Section, c.Key, c.Value), std::runtime_error)
            << qPrintable(c.Value);
    }
    EXPECT_EQ(ReadAll(path), before);
}
