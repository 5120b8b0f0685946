/*
 * Brings the program up in two steps, and the order matters: the settings are built from the
 * program folder and put in their program-wide place, and only then is the database at its fixed
 * path opened through the given interface. Each failure is shown in a box titled "Erro" and
 * returned as a start-up state. The caller can then keep the program open with only its exit
 * working.
 */
#include "ShellStartup.h"

#include "ConversionError.h"
#include "MessageService.h"
#include "ShellDatabase.h"
#include "UBIniSettings.h"

#include <QDir>
#include <exception>
#include <memory>

namespace endomira {

// For "C:/Endomira" this gives "C:/Endomira/Database/Endomira.FDB". QDir joins the parts with its
// own separator and does not check that the file exists.
QString DatabasePathOf(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("Database/Endomira.FDB"));
}

TStartupState RunStartup(const QString& programFolder, IShellDatabase& database,
                         const std::function<void()>& whileConnecting) {
    // A settings failure also clears the program-wide settings, so that later callers of
    // ProgramSettings() find none. The box names the message and the full path of the settings
    // file.
    const auto settingsFailed = [&](const QString& message) {
        SetProgramSettings(nullptr);
        ShowMessageBox(
            QStringLiteral("%1\r\rArquivo: %2\rCorrija o arquivo de configuração e inicie o "
                           "programa novamente.")
                .arg(message, QDir(programFolder).filePath(QStringLiteral("endomira.ini"))),
            QStringLiteral("Erro"));
        return TStartupState::NoSettings;
    };
    try {
        SetProgramSettings(std::make_unique<TBIniSettings>(programFolder));
    } catch (const TSettingsFileError& error) {
        return settingsFailed(error.Message());
    } catch (const TConversionError& error) {
        return settingsFailed(error.Message());
    } catch (const std::exception& error) {
        // Anything else that stops the settings (an unreadable file) is reported the same way.
        SetProgramSettings(nullptr);
        ShowMessageBox(QStringLiteral("Não foi possível ler as configurações.\r%1")
                           .arg(QString::fromLocal8Bit(error.what())),
                       QStringLiteral("Erro"));
        return TStartupState::NoSettings;
    }
    // The database is tried only once the settings are in place. A database failure leaves the
    // settings loaded, which is what NoDatabase reports.
    const QString path = DatabasePathOf(programFolder);
    try {
        database.Open(path, whileConnecting);
    } catch (const TShellDatabaseError& error) {
        ShowMessageBox(QStringLiteral("Não foi possível abrir o banco de dados\r%1\r\r%2")
                           .arg(path, error.Text()),
                       QStringLiteral("Erro"));
        return TStartupState::NoDatabase;
    } catch (const std::exception& error) {
        ShowMessageBox(QStringLiteral("Não foi possível abrir o banco de dados\r%1\r\r%2")
                           .arg(path, QString::fromLocal8Bit(error.what())),
                       QStringLiteral("Erro"));
        return TStartupState::NoDatabase;
    }
    return TStartupState::Ready;
}

} // namespace endomira
