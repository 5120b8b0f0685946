#pragma once

#include <QString>

// Every caption and message of the examination window, in one place.
namespace endomira::texts {

// The window and its header.
inline const QString kWindowCaption = QStringLiteral("Novo exame");
inline const QString kPatientLabel = QStringLiteral("Paciente:");
inline const QString kBirthLabel = QStringLiteral("Nasc:");
inline const QString kAgeDesign = QStringLiteral("Idade:");
inline const QString kDoctorLabel = QStringLiteral("Responsável:");
inline const QString kCRMLabel = QStringLiteral("CRM:");
inline const QString kBackCaption = QStringLiteral("Voltar para\nseleção de pacientes");
inline const QString kBackHint = QStringLiteral("Sair da tela de exame");
inline const QString kExamDateLabel = QStringLiteral("Data :");
inline const QString kAdvance = QStringLiteral("Avançar");

// Page captions.
inline const QString kPageCapture = QStringLiteral("Captura");
inline const QString kPageCapturedFrames = QStringLiteral("Imagens capturadas");
inline const QString kPageImgProcess = QStringLiteral("Edição");
inline const QString kPageResults = QStringLiteral("Resultados");

// "Idade :12" for a new examination, "Idade : 12 Anos" for a stored one.
inline QString NewExamAgeText(int age) {
    return QStringLiteral("Idade :") + QString::number(age);
}
inline QString StoredExamAgeText(int age) {
    return QStringLiteral("Idade : ") + QString::number(age) + QStringLiteral(" Anos");
}
inline QString EyeLabelText(const QString& eye) {
    return QStringLiteral("Olho : ") + eye;
}
inline QString FixationLabelText(const QString& fixation) {
    return QStringLiteral("Fixação : ") + fixation;
}

// The capture page.
inline const QString kCaptureTitle = QStringLiteral("Captura de Imagem");
inline const QString kCaptureInstructions = QStringLiteral(
    "Focalize o endotélio com o joystick. Em seguida clique em \"Sequencial\" para capturar "
    "imagens continuamente ou em \"Captura\" para capturar uma única imagem.");
inline const QString kCaptureInstructionsAuto = QStringLiteral(
    "Focalize o endotélio com o joystick. Em seguida clique em \"Automática\" para capturar "
    "imagens continuamente ou em \"Captura\" para capturar uma única imagem.");
inline const QString kAutomaticCapture = QStringLiteral("Automática");
inline const QString kSequentialCapture = QStringLiteral("Sequencial");
inline const QString kStopCapture = QStringLiteral("Parar");
inline const QString kAutoCaptureHint = QStringLiteral("Iniciar captura sequencial");
inline const QString kCapture = QStringLiteral("Captura");
inline const QString kCaptureHint = QStringLiteral("Capturar imagem");
inline const QString kRestart = QStringLiteral("Reiniciar captura");
inline const QString kFixation = QStringLiteral("Fixação");
inline const QString kFixationHint = QStringLiteral("Configurar fixação");
inline const QString kCameraSettings = QStringLiteral("Configurações da câmera");
inline const QString kCameraSettingsHint = QStringLiteral("Configurar câmera");
inline const QString kODHint = QStringLiteral("Seleciona olho direito");
inline const QString kOSHint = QStringLiteral("Seleciona olho esquerdo");
inline const QString kMainCamera = QStringLiteral("Principal");
inline const QString kAuxCamera = QStringLiteral("Auxiliar");
inline const QString kLastCapture = QStringLiteral("Última Captura");
inline const QString kBrightness = QStringLiteral("Brilho");
inline const QString kContrast = QStringLiteral("Contraste");
inline const QString kGain = QStringLiteral("Ganho");
inline const QString kAutoGain = QStringLiteral("auto");
inline const QString kOK = QStringLiteral("OK");
inline const QString kTemporal = QStringLiteral("Temporal");
inline const QString kNasal = QStringLiteral("Nasal");

inline const QString kLimitReached = QStringLiteral("Número máximo de capturas atingido!");
inline const QString kLimitTitle = QStringLiteral("AVISO");
inline const QString kQuestionTitle = QStringLiteral("Aviso");
inline const QString kDiscardFramesQuestion =
    QStringLiteral("Você possui imagens capturadas. Deseja descartá-las?");
inline const QString kDiscardODFramesQuestion =
    QStringLiteral("Você possui imagens capturadas para OD. Deseja descartá-las?");
inline const QString kDiscardOSFramesQuestion =
    QStringLiteral("Você possui imagens capturadas para OS. Deseja descartá-las?");
inline const QString kNewODExamQuestion =
    QStringLiteral("Você possui um exame para OD. Deseja fazer um novo?");
inline const QString kNewOSExamQuestion =
    QStringLiteral("Você possui um exame para OS. Deseja fazer um novo?");
inline const QString kNoCamera =
    QStringLiteral("A câmera principal não está enviando imagens. Verifique se ela está ligada e "
                   "conectada e tente novamente.");
inline const QString kErrorTitle = QStringLiteral("Erro");

inline QString BadVideoSetting(const QString& key, const QString& text) {
    return QStringLiteral("O valor \"%1\" da chave %2 da seção VIDEO do arquivo endomira.ini não "
                          "é um número inteiro.")
        .arg(text, key);
}

} // namespace endomira::texts
