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

// The results page.
inline const QString kResultsTitle = QStringLiteral("Resultados e Laudo");
inline const QString kResultsHelp = QStringLiteral(
    "Avalie os resultados e digite o diagnóstico e as observações. O botão \"Salvar\" armazena o "
    "exame no banco de dados do paciente e o botão \"Imprimir\" imprime os seus resultados.");
inline const QString kSummaryGroup = QStringLiteral("Resumo estatístico");
inline const QString kTotalCells = QStringLiteral("Total de células:");
inline const QString kTotalArea = QStringLiteral("Área analisada (mm²):");
inline const QString kDensity = QStringLiteral("Densidade (cel/mm²):");
inline const QString kSD = QStringLiteral("Desvio Padrão:");
inline const QString kMinSize = QStringLiteral("Área Mínima (µm²):");
inline const QString kAvgSize = QStringLiteral("Área Média (µm²):");
inline const QString kMaxSize = QStringLiteral("Área Máxima (µm²):");
inline const QString kHexCells = QStringLiteral("Células Hexagonais (%):");
inline const QString kCV = QStringLiteral("Coef. de Variação (%):");
inline const QString kAvgPaq = QStringLiteral("Paquimetria Média (µm):");
inline const QString kImgsUsed = QStringLiteral("Nº imgs usadas:");
inline const QString kReportGroup = QStringLiteral("Laudo médico");
inline const QString kDiagnosis = QStringLiteral("Diagnóstico");
inline const QString kObservations = QStringLiteral("Observações");
inline const QString kOtherEye = QStringLiteral("Outro olho");
inline const QString kSave = QStringLiteral("Salvar");
inline const QString kSaveHint = QStringLiteral("Salvar o Exame");
inline const QString kPrint = QStringLiteral("Imprimir");
inline const QString kPrintHint = QStringLiteral("Imprimir o Exame");
inline const QString kSavePdf = QStringLiteral("Salvar PDF");
inline const QString kSavePdfHint =
    QStringLiteral("Salvar o relatório do exame em um arquivo PDF para enviar ao médico");

inline const QString kWarningTitle = QStringLiteral("AVISO");
inline const QString kErrorTitleUpper = QStringLiteral("ERRO");
inline const QString kNoFramesSelected = QStringLiteral(" Não existem imagens selecionadas ");
inline const QString kNoBirthDateForDensity =
    QStringLiteral("Não será possível plotar o gráfico de densidade até que uma data de "
                   "nascimento válida seja inserida!");
inline const QString kSaveBeforePrinting = QStringLiteral("Salve o Exame Antes de Imprimir!");

// The telephone of the technical support, named in the message of a failed report.
inline const QString kSupportPhone = QStringLiteral("0800 000 0000");
inline QString PrintFailed(const QString& detail) {
    QString text = QStringLiteral("Não foi possível gerar o relatório de impressão. Por favor, "
                                  "entre em contato com o suporte técnico pelo telefone ") +
                   kSupportPhone + u'.';
    if (!detail.isEmpty()) {
        text += QStringLiteral("\r\r") + detail;
    }
    return text;
}

inline const QString kChoosePdfFolder = QStringLiteral("Pasta onde salvar o relatório em PDF");
inline QString PdfExistsQuestion(const QString& path) {
    return QStringLiteral("O arquivo \"%1\" já existe. Deseja substituí-lo?").arg(path);
}
inline QString PdfSaved(const QString& path) {
    return QStringLiteral("Relatório salvo em \"%1\".").arg(path);
}

} // namespace endomira::texts
