/*
 * Converts between the settings object and the nine texts of the system configuration dialog.
 * StoredCfgTexts formats the stored values. HasChanges and ButtonsAfterChange compare an edited
 * set with that stored set to decide which of "Aplicar" and "OK" is enabled. SaveCfgTexts writes
 * an edited set back. Nothing is kept here: the caller holds both text sets and passes them in at
 * each call.
 */
#include "CfgCamCapValues.h"

#include "ConversionError.h"
#include "RealText.h"
#include "UBIniSettings.h"

#include <cstdint>
#include <stdexcept>

namespace endomira {

namespace {

// The getter throws TConversionError when the stored text is missing or not a number; the text is
// then read as it stands from section CAMERA. The byte cast keeps the low eight bits, so a stored
// 260 is shown as "4".
QString ChannelText(const TBIniSettings& settings, int (TBIniSettings::*get)() const,
                    const QString& key) {
    try {
        return QString::number(static_cast<std::uint8_t>((settings.*get)()));
    } catch (const TConversionError&) {
        return settings.ReadValue(QStringLiteral("Str"), key, QStringLiteral("CAMERA"));
    }
}

} // namespace

TCfgTexts StoredCfgTexts(const TBIniSettings& settings) {
    TCfgTexts t;
    t[TCfgField::MainCam] =
        ChannelText(settings, &TBIniSettings::GetMainCamChannel, QStringLiteral("mainCamChannel"));
    t[TCfgField::AuxCam] =
        ChannelText(settings, &TBIniSettings::GetAuxCamChannel, QStringLiteral("auxCamChannel"));
    t[TCfgField::Average] = FormatReal(settings.GetAverage(), u"0.00");
    t[TCfgField::SD] = FormatReal(settings.GetSD(), u"0.00");
    t[TCfgField::Tolerance] = FormatReal(settings.GetTolerance(), u"0.00");
    t[TCfgField::MaxCaptures] = QString::number(settings.GetMaxFrames());
    t[TCfgField::ClinicName] = settings.GetClinicName();
    t[TCfgField::ClinicAddress] = settings.GetClinicAddress();
    t[TCfgField::ClinicPhone] = settings.GetClinicPhone();
    return t;
}

bool HasChanges(const TCfgTexts& edits, const TCfgTexts& stored) {
    for (int i = 0; i < kCfgFieldCount; ++i) {
        const auto field = static_cast<TCfgField>(i);
        if (edits[field] == stored[field]) {
            continue;
        }
        // With a stored "100", an edit "500" converts to 500, is above the limit and is skipped.
        // "50" counts as a change, and so does "abc", which gives no value.
        if (field == TCfgField::MaxCaptures) {
            const auto value = TryTextToInt(edits[field]);
            if (value && *value > kMaxCapturesLimit) {
                continue;
            }
        }
        return true;
    }
    return false;
}

TCfgButtons ButtonsAfterChange(TCfgField changed, const TCfgTexts& edits, const TCfgTexts& stored,
                               TCfgButtons current) {
    // An empty or half-typed maximum leaves both buttons as they were. Any other change recomputes
    // them from HasChanges, so exactly one of the two is enabled.
    if (changed == TCfgField::MaxCaptures && !TryTextToInt(edits[changed])) {
        return current;
    }
    const bool pending = HasChanges(edits, stored);
    return TCfgButtons{pending, !pending};
}

std::optional<TCfgSaveFailure> SaveCfgTexts(const TCfgTexts& edits, TBIniSettings& settings) {
    // field always names the edit being written, so a failure reports the one whose conversion or
    // write threw. The setters before it have already written their keys.
    TCfgField field = TCfgField::MainCam;
    try {
        settings.SetMainCamChannel(static_cast<std::uint8_t>(TextToInt(edits[field])));
        field = TCfgField::AuxCam;
        settings.SetAuxCamChannel(static_cast<std::uint8_t>(TextToInt(edits[field])));
        field = TCfgField::Average;
        settings.SetAverage(TextToReal(edits[field]));
        field = TCfgField::SD;
        settings.SetSD(TextToReal(edits[field]));
        field = TCfgField::Tolerance;
        settings.SetTolerance(TextToReal(edits[field]));
        field = TCfgField::MaxCaptures;
        settings.SetMaxFrames(TextToInt(edits[field]));
        field = TCfgField::ClinicName;
        settings.SetClinicName(edits[field]);
        field = TCfgField::ClinicAddress;
        settings.SetClinicAddress(edits[field]);
        field = TCfgField::ClinicPhone;
        settings.SetClinicPhone(edits[field]);
    } catch (const TConversionError& error) {
        // The conversion error's own message is passed on as it is.
        return TCfgSaveFailure{field, error.Message()};
    } catch (const std::runtime_error& error) {
        // The settings file could not be written (a read-only file or folder).
        return TCfgSaveFailure{field,
                               QStringLiteral("Não foi possível gravar as configurações.\r%1")
                                   .arg(QString::fromStdString(error.what()))};
    }
    // Every field was written.
    return std::nullopt;
}

} // namespace endomira
