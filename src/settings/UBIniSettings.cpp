/*
 * Holds the program's settings from endomira.ini in a given folder. Load checks that the file is
 * text, reads the decimal separator first, then reads the capture and image-processing numbers
 * into fields, and it throws on any missing key or bad number. Other values are read from the file
 * at each call of their getter, and the setters write through TIniFile at once; the setters of
 * cached numbers read the value back so that field and file agree. ReadValue and WriteValue map
 * the kinds Int, Bool and Str to defaults and written forms. One instance can be installed
 * program-wide.
 */
#include "UBIniSettings.h"

#include "ConversionError.h"
#include "IniFile.h"
#include "RealText.h"

#include <QDir>
#include <stdexcept>

namespace endomira {

namespace {

// The value ReadValue returns for a Str key that is missing.
const QString kMissing = QStringLiteral("error");

const QString kSystem = QStringLiteral("SYSTEM");
const QString kVideo = QStringLiteral("VIDEO");
const QString kClinic = QStringLiteral("CLINIC_DATA");
const QString kCapture = QStringLiteral("CAPTURE");
const QString kAutoCapture = QStringLiteral("AUTOCAPTURE");
const QString kImageProcessing = QStringLiteral("IMAGEPROCESSING");
const QString kMetrics = QStringLiteral("METRICS");
const QString kCamera = QStringLiteral("CAMERA");

// The program-wide settings, null until SetProgramSettings installs them.
std::unique_ptr<TBIniSettings> gSettings;

// "True"/"False" or a number (0 is false), as a Boolean setting is typed.
std::optional<bool> TextToBool(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    if (const auto number = TryTextToInt(t)) {
        return *number != 0;
    }
    return std::nullopt;
}

} // namespace

// what() gives an English message with the path, adding the system's reason for Unreadable.
// Message gives the text for the operator.
TSettingsFileError::TSettingsFileError(TKind kind, const QString& path, const QString& reason)
    : std::runtime_error(QStringLiteral("settings file %1: %2")
                             .arg(path, kind == TKind::Missing ? QStringLiteral("missing")
                                        : kind == TKind::Empty ? QStringLiteral("empty")
                                        : kind == TKind::NotText
                                            ? QStringLiteral("not text")
                                            : QStringLiteral("unreadable (%1)").arg(reason))
                             .toStdString()),
      Kind_(kind), Path_(path), Reason_(reason) {}

QString TSettingsFileError::Message() const {
    switch (Kind_) {
    case TKind::Missing:
        return QStringLiteral("O arquivo de configuração não foi encontrado.");
    case TKind::Empty:
        return QStringLiteral("O arquivo de configuração está vazio.");
    case TKind::NotText:
        return QStringLiteral("O arquivo de configuração não é um arquivo de texto.");
    case TKind::Unreadable:
        break;
    }
    return QStringLiteral("O arquivo de configuração não pode ser lido (%1).").arg(Reason_);
}

// Load runs in the constructor, so a settings object exists only when the file passed every check.
TBIniSettings::TBIniSettings(const QString& folder) {
    IniPath_ = QDir(folder).filePath(QStringLiteral("endomira.ini"));
    Load();
}

void TBIniSettings::Load() {
    QString reason;
    // Each state other than Text becomes its own error kind, so the operator can be told why.
    switch (TIniFile(IniPath_).State(&reason)) {
    case TIniFile::TState::Text:
        break;
    case TIniFile::TState::Missing:
        throw TSettingsFileError(TSettingsFileError::TKind::Missing, IniPath_);
    case TIniFile::TState::Empty:
        throw TSettingsFileError(TSettingsFileError::TKind::Empty, IniPath_);
    case TIniFile::TState::NotText:
        throw TSettingsFileError(TSettingsFileError::TKind::NotText, IniPath_);
    case TIniFile::TState::Unreadable:
        throw TSettingsFileError(TSettingsFileError::TKind::Unreadable, IniPath_, reason);
    }
    // Without it every real of the file would be read with a separator of chance.
    DecimalSeparatorText_ =
        ReadPresent(QStringLiteral("decimalSeparator"), kSystem, TNumberKind::Real);
    // An empty value has no first character; the full stop keeps every real readable that is
    // written with one, and NormalizeDecimal still accepts a comma for the normalised keys.
    SetDecimalSeparator(DecimalSeparatorText_.isEmpty() ? QChar(u'.')
                                                        : DecimalSeparatorText_.front());
    // From here on, every key must be present and numeric, or Load throws. The normalised reads
    // accept either a comma or a full stop.
    Average_ = ReadNormalizedReal(QStringLiteral("average"), kAutoCapture);
    SD_ = ReadNormalizedReal(QStringLiteral("sd"), kAutoCapture);
    Tolerance_ = ReadNormalizedReal(QStringLiteral("tolerance"), kAutoCapture);
    // The range check happens inside ReadMaxFrames, before the cast.
    MaxFrames_ = static_cast<std::uint16_t>(ReadMaxFrames());
    FIRlen_ = ReadNormalizedInt(QStringLiteral("FIRlen"), kImageProcessing);
    MinBlack_ = ReadNormalizedInt(QStringLiteral("minBlack"), kImageProcessing);
    Alpha0_ = ReadNormalizedReal(QStringLiteral("alpha0"), kImageProcessing);
    Beta0_ = ReadNormalizedReal(QStringLiteral("beta0"), kImageProcessing);
    LargMin_ = ReadNormalizedReal(QStringLiteral("largMin"), kImageProcessing);
    Perc_ = ReadNormalizedReal(QStringLiteral("perc"), kImageProcessing);
    // pixelToMM and pixelToPaq go through ReadReal, so their text reaches TryTextToReal without
    // NormalizeDecimal's swap.
    PixelToMM_ = ReadReal(QStringLiteral("pixelToMM"), kMetrics);
    PixelToPaq_ = ReadReal(QStringLiteral("pixelToPaq"), kMetrics);
    // A missing TYPE gives "error" instead of throwing, because ReadStr uses ReadValue's default.
    CaptureType_ = ReadStr(QStringLiteral("TYPE"), kCapture);
}

// Int and Bool reads never fail: a missing key or text that does not parse gives 1 or True. Only
// an unknown kind throws.
QString TBIniSettings::ReadValue(const QString& kind, const QString& key,
                                 const QString& section) const {
    const TIniFile file(IniPath_);
    if (kind == QStringLiteral("Int")) {
        const auto text = file.Read(section, key);
        const auto number = text ? TryTextToInt(*text) : std::nullopt;
        return QString::number(number.value_or(1));
    }
    if (kind == QStringLiteral("Bool")) {
        const auto text = file.Read(section, key);
        const auto flag = text ? TextToBool(*text) : std::nullopt;
        return flag.value_or(true) ? QStringLiteral("True") : QStringLiteral("False");
    }
    if (kind == QStringLiteral("Str")) {
        return file.ReadString(section, key, kMissing);
    }
    throw std::invalid_argument("ReadValue: unknown kind " + kind.toStdString());
}

void TBIniSettings::WriteValue(const QString& kind, const QString& value, const QString& key,
                               const QString& section) const {
    const TIniFile file(IniPath_);
    // The kind decides the written form: Int as the parsed number, Bool as 1 or 0, Str as given. A
    // value that does not parse throws before the file is touched.
    if (kind == QStringLiteral("Int")) {
        const auto number = TryTextToInt(value);
        if (!number) {
            throw TConversionError(value, TNumberKind::Integer, section, key);
        }
        file.Write(section, key, QString::number(*number));
    } else if (kind == QStringLiteral("Bool")) {
        const auto flag = TextToBool(value);
        if (!flag) {
            throw TConversionError(value, TNumberKind::Integer, section, key);
        }
        file.Write(section, key, *flag ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (kind == QStringLiteral("Str")) {
        file.Write(section, key, value);
    } else {
        throw std::invalid_argument("WriteValue: unknown kind " + kind.toStdString());
    }
}

// Swaps the first comma or full stop for the separator when the text lacks it. With ',' as
// separator, "0.25" becomes "0,25"; with '.', "0,25" becomes "0.25". Text that already holds the
// separator comes back unchanged, and only the first other mark is replaced.
QString TBIniSettings::NormalizeDecimal(const QString& text) {
    const QChar separator = DecimalSeparator();
    if (text.contains(separator)) {
        return text;
    }
    QString result = text;
    const QChar from = separator != QLatin1Char(',') ? QChar(u',') : QChar(u'.');
    const qsizetype at = result.indexOf(from);
    if (at >= 0) {
        result[at] = separator;
    }
    return result;
}

QString TBIniSettings::ReadStr(const QString& key, const QString& section) const {
    return ReadValue(QStringLiteral("Str"), key, section);
}

QString TBIniSettings::ReadPresent(const QString& key, const QString& section,
                                   TNumberKind kind) const {
    // Unlike ReadValue, a missing key here is an error, not a default.
    if (const auto text = TIniFile(IniPath_).Read(section, key)) {
        return *text;
    }
    throw TConversionError::MissingKey(kind, section, key);
}

int TBIniSettings::ReadMaxFrames() const {
    const QString key = QStringLiteral("maxFrames");
    // The error quotes the file's own text, read again with ReadStr, rather than the parsed
    // number.
    const int value = ReadNormalizedInt(key, kCapture);
    if (value < 1 || value > kMaxFramesLimit) {
        throw TConversionError::OutOfRange(ReadStr(key, kCapture), kCapture, key, 1,
                                           kMaxFramesLimit);
    }
    return value;
}

void TBIniSettings::WriteStr(const QString& value, const QString& key,
                             const QString& section) const {
    WriteValue(QStringLiteral("Str"), value, key, section);
}

// The error quotes the text as the file holds it, not the normalised text.
double TBIniSettings::ReadNormalizedReal(const QString& key, const QString& section) const {
    const QString text = ReadPresent(key, section, TNumberKind::Real);
    if (const auto value = TryTextToReal(NormalizeDecimal(text))) {
        return *value;
    }
    throw TConversionError(text, TNumberKind::Real, section, key);
}

int TBIniSettings::ReadNormalizedInt(const QString& key, const QString& section) const {
    const QString text = ReadPresent(key, section, TNumberKind::Integer);
    if (const auto value = TryTextToInt(NormalizeDecimal(text))) {
        return *value;
    }
    throw TConversionError(text, TNumberKind::Integer, section, key);
}

double TBIniSettings::ReadReal(const QString& key, const QString& section) const {
    const QString text = ReadPresent(key, section, TNumberKind::Real);
    if (const auto value = TryTextToReal(text)) {
        return *value;
    }
    throw TConversionError(text, TNumberKind::Real, section, key);
}

int TBIniSettings::ReadInt(const QString& key, const QString& section) const {
    const QString text = ReadPresent(key, section, TNumberKind::Integer);
    if (const auto value = TryTextToInt(text)) {
        return *value;
    }
    throw TConversionError(text, TNumberKind::Integer, section, key);
}

// The getters from here on read the file at each call. Nothing is cached, and a missing or bad
// value throws.
int TBIniSettings::GetBrightness() const {
    return ReadInt(QStringLiteral("Brightness"), kVideo);
}

int TBIniSettings::GetContrast() const {
    return ReadInt(QStringLiteral("Contrast"), kVideo);
}

QString TBIniSettings::GetGain() const {
    return ReadStr(QStringLiteral("Gain"), kVideo);
}

QString TBIniSettings::GetClinicName() const {
    return ReadStr(QStringLiteral("NAME"), kClinic);
}

QString TBIniSettings::GetClinicAddress() const {
    return ReadStr(QStringLiteral("ADDRESS"), kClinic);
}

QString TBIniSettings::GetClinicPhone() const {
    return ReadStr(QStringLiteral("PHONE"), kClinic);
}

int TBIniSettings::GetMainCamChannel() const {
    return ReadInt(QStringLiteral("mainCamChannel"), kCamera);
}

int TBIniSettings::GetAuxCamChannel() const {
    return ReadInt(QStringLiteral("auxCamChannel"), kCamera);
}

// The number is written through the Str path, so WriteValue applies no Int parsing to it.
void TBIniSettings::SetBrightness(int value) const {
    WriteStr(QString::number(value), QStringLiteral("Brightness"), kVideo);
}

void TBIniSettings::SetContrast(int value) const {
    WriteStr(QString::number(value), QStringLiteral("Contrast"), kVideo);
}

void TBIniSettings::SetGain(const QString& value) const {
    WriteStr(value, QStringLiteral("Gain"), kVideo);
}

void TBIniSettings::SetClinicName(const QString& value) const {
    WriteStr(value, QStringLiteral("NAME"), kClinic);
}

void TBIniSettings::SetClinicAddress(const QString& value) const {
    WriteStr(value, QStringLiteral("ADDRESS"), kClinic);
}

void TBIniSettings::SetClinicPhone(const QString& value) const {
    WriteStr(value, QStringLiteral("PHONE"), kClinic);
}

// uint8_t is promoted to an integer, so the number is written, not a character.
void TBIniSettings::SetMainCamChannel(std::uint8_t value) const {
    WriteStr(QString::number(value), QStringLiteral("mainCamChannel"), kCamera);
}

void TBIniSettings::SetAuxCamChannel(std::uint8_t value) const {
    WriteStr(QString::number(value), QStringLiteral("auxCamChannel"), kCamera);
}

// Writes two decimals, then reads the value back so that Average_ holds what the file now holds. A
// failed write throws before Average_ changes.
void TBIniSettings::SetAverage(double value) {
    WriteStr(FormatReal(value, u"0.00"), QStringLiteral("average"), kAutoCapture);
    Average_ = ReadNormalizedReal(QStringLiteral("average"), kAutoCapture);
}

void TBIniSettings::SetSD(double value) {
    WriteStr(FormatReal(value, u"0.00"), QStringLiteral("sd"), kAutoCapture);
    SD_ = ReadNormalizedReal(QStringLiteral("sd"), kAutoCapture);
}

void TBIniSettings::SetTolerance(double value) {
    WriteStr(FormatReal(value, u"0.00"), QStringLiteral("tolerance"), kAutoCapture);
    Tolerance_ = ReadNormalizedReal(QStringLiteral("tolerance"), kAutoCapture);
}

void TBIniSettings::SetMaxFrames(int value) {
    // Refused before it is written: the next start would refuse it.
    if (value < 1 || value > kMaxFramesLimit) {
        throw TConversionError::OutOfRange(QString::number(value), kCapture,
                                           QStringLiteral("maxFrames"), 1, kMaxFramesLimit);
    }
    WriteStr(QString::number(value), QStringLiteral("maxFrames"), kCapture);
    // Read back through ReadMaxFrames, so the field matches the file.
    MaxFrames_ = static_cast<std::uint16_t>(ReadMaxFrames());
}

void TBIniSettings::SetPixelToMM(double value) const {
    WriteStr(FormatReal(value, u"0.000000"), QStringLiteral("pixelToMM"), kMetrics);
}

TBIniSettings* ProgramSettings() {
    return gSettings.get();
}

// Replaces and destroys any settings installed before, so pointers to the old object that
// ProgramSettings gave out become invalid.
void SetProgramSettings(std::unique_ptr<TBIniSettings> settings) {
    gSettings = std::move(settings);
}

} // namespace endomira
