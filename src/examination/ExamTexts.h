/*
 * Every caption, hint and message of the examination window, as QString constants, plus small
 * functions that build the texts that vary.
 */
#pragma once

#include <QString>

#include <array>

// Every caption and message of the examination window, in one place.
namespace endomira::texts {

// The window and its header.
inline const QString kWindowCaption = QStringLiteral("Novo exame");
// Labels for the header fields, each placed before its value.
inline const QString kPatientLabel = QStringLiteral("Paciente:");
inline const QString kBirthLabel = QStringLiteral("Nasc:");
inline const QString kAgeDesign = QStringLiteral("Idade:");
inline const QString kDoctorLabel = QStringLiteral("Responsável:");
inline const QString kCRMLabel = QStringLiteral("CRM:");
// The line break splits the back button's caption over two lines.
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
    // The new-examination format has no space after the colon and no unit, for example age 12
    // gives "Idade :12".
    return QStringLiteral("Idade :") + QString::number(age);
}
inline QString StoredExamAgeText(int age) {
    // The stored-examination format adds a space and the word "Anos", for example "Idade : 12
    // Anos".
    return QStringLiteral("Idade : ") + QString::number(age) + QStringLiteral(" Anos");
}
inline QString EyeLabelText(const QString& eye) {
    // Takes the eye name as given, for example "Olho : OD" when given the result of EyeName.
    return QStringLiteral("Olho : ") + eye;
}
inline QString FixationLabelText(const QString& fixation) {
    // Takes the fixation text as given, for example "Fixação : 2h (N)" when given the result of
    // FixationText.
    return QStringLiteral("Fixação : ") + fixation;
}

// The capture page.
inline const QString kCaptureTitle = QStringLiteral("Captura de Imagem");
// The two instruction texts differ only in the name of the continuous-capture button they mention,
// "Sequencial" or "Automática", which matches kSequentialCapture and kAutomaticCapture.
inline const QString kCaptureInstructions = QStringLiteral(
    "Focalize o endotélio com o joystick. Em seguida clique em \"Sequencial\" para capturar "
    "imagens continuamente ou em \"Captura\" para capturar uma única imagem.");
inline const QString kCaptureInstructionsAuto = QStringLiteral(
    "Focalize o endotélio com o joystick. Em seguida clique em \"Automática\" para capturar "
    "imagens continuamente ou em \"Captura\" para capturar uma única imagem.");
inline const QString kAutomaticCapture = QStringLiteral("Automática");
inline const QString kSequentialCapture = QStringLiteral("Sequencial");
// "Parar" is the caption for stopping a continuous capture.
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

// Shown under the kLimitTitle heading, which is in upper case, while the questions use
// kQuestionTitle.
inline const QString kLimitReached = QStringLiteral("Número máximo de capturas atingido!");
inline const QString kLimitTitle = QStringLiteral("AVISO");
inline const QString kQuestionTitle = QStringLiteral("Aviso");
// The general question does not name an eye, while the next two name OD or OS.
inline const QString kDiscardFramesQuestion =
    QStringLiteral("Você possui imagens capturadas. Deseja descartá-las?");
inline const QString kDiscardODFramesQuestion =
    QStringLiteral("Você possui imagens capturadas para OD. Deseja descartá-las?");
inline const QString kDiscardOSFramesQuestion =
    QStringLiteral("Você possui imagens capturadas para OS. Deseja descartá-las?");
// These ask whether to start a new examination for an eye that already has one.
inline const QString kNewODExamQuestion =
    QStringLiteral("Você possui um exame para OD. Deseja fazer um novo?");
inline const QString kNewOSExamQuestion =
    QStringLiteral("Você possui um exame para OS. Deseja fazer um novo?");
// The error text for a main camera that sends no images, shown under kErrorTitle.
inline const QString kNoCamera =
    QStringLiteral("A câmera principal não está enviando imagens. Verifique se ela está ligada e "
                   "conectada e tente novamente.");
inline const QString kErrorTitle = QStringLiteral("Erro");

// The review page.
inline const QString kReviewHeading = QStringLiteral("Seleção de região");
// The help text breaks into paragraphs with "\n".
inline const QString kReviewHelp = QStringLiteral(
    "Navegue pelas imagens com os botões \"Próxima imagem\" e \"Imagem Anterior\". Clique em cada "
    "imagem que mostra as células com nitidez e arraste o mouse sobre a região que contém "
    "células.\nSe a detecção não for adequada, ajuste a sensibilidade de detecção no menu ao "
    "lado. Para selecionar os limiares da paquimetria, pressione o botão direito do mouse sobre "
    "a região escura e arraste até a região clara.\nA próxima etapa permite editar a detecção, "
    "adicionando ou removendo células.");
// kPreviousImage and kNextImage are lower-case captions. The constants ending in 2 are capitalised
// versions, each paired with a hint.
inline const QString kPreviousImage = QStringLiteral("Imagem anterior");
inline const QString kNextImage = QStringLiteral("Próxima imagem");
inline const QString kFirstImage = QStringLiteral("Primeira Imagem");
inline const QString kFirstImageHint = QStringLiteral("Ir para a primeira imagem");
inline const QString kPreviousImage2 = QStringLiteral("Imagem Anterior");
inline const QString kPreviousImageHint = QStringLiteral("Ir para a imagem anterior");
inline const QString kNextImage2 = QStringLiteral("Próxima Imagem");
inline const QString kNextImageHint = QStringLiteral("Ir para a próxima imagem");
inline const QString kLastImage = QStringLiteral("Última Imagem");
inline const QString kLastImageHint = QStringLiteral("Ir para a última imagem");
inline const QString kGoTo = QStringLiteral("Ir para");
inline const QString kFrameId = QStringLiteral("ID:");
inline const QString kRoiArea = QStringLiteral("Área sel. (mm²):");
inline const QString kRoiDimension = QStringLiteral("Dimensão sel. (l x h - mm):");
inline const QString kPachymetry = QStringLiteral("Paquimetria (µm):");
inline const QString kFixationShort = QStringLiteral("Fix:");
inline const QString kPredefinedSize = QStringLiteral("Tamanho Predefinido");
inline const QString kYes = QStringLiteral("Sim");
inline const QString kNo = QStringLiteral("Não");
// The spaces around the group caption are part of the text.
inline const QString kSensitivityGroup = QStringLiteral(" Sensibilidade ");
inline const QString kHighSensitivity = QStringLiteral("Alta");
inline const QString kNormalSensitivity = QStringLiteral("Normal");
inline const QString kLowSensitivity = QStringLiteral("Baixa");
inline const QString kHighSensitivityHint =
    QStringLiteral("Determina alta sensibilidade de detecção das células");
inline const QString kNormalSensitivityHint =
    QStringLiteral("Determina sensibilidade normal de detecção das células");
inline const QString kLowSensitivityHint =
    QStringLiteral("Determina baixa sensibilidade de detecção das células");
inline const QString kHighSensitivityInfo = QStringLiteral(
    "Aumenta a sensibilidade da detecção (recomendado para imagens com baixo contraste).");
inline const QString kNormalSensitivityInfo =
    QStringLiteral("Sensibilidade de detecção recomendada para a maioria dos casos!");
inline const QString kLowSensitivityInfo = QStringLiteral(
    "Diminui a sensibilidade da detecção (recomendado para imagens com alto contraste).");
// This message breaks its line with "\r", not "\n".
inline const QString kTooFewCells =
    QStringLiteral("Número de células identificadas insuficiente para continuidade do exame.\r"
                   "Aumente a sensibilidade e/ou selecione outra região/imagem.");

// The editing page.
inline const QString kEditHeading = QStringLiteral("Edição de células");
inline const QString kEditInstructions = QStringLiteral(
    "Clique em uma imagem da lista para editá-la. Com \"Adicionar células\" ou \"Remover "
    "células\" pressionado, clique sobre a imagem ampliada para adicionar ou remover uma célula; "
    "a qualquer momento, Ctrl + clique esquerdo adiciona e Ctrl + clique direito remove.");
inline const QString kUseData = QStringLiteral("Usar dados no relatório?");
inline const QString kUseImage = QStringLiteral("Usar imagem no relatório?");
inline const QString kUseItHint = QStringLiteral("Usar imagem nos cálculos do relatório");
inline const QString kDontUseItHint = QStringLiteral("Não usar imagem nos cálculos do relatório");
inline const QString kPrintItHint = QStringLiteral("Usar imagem no relatório");
inline const QString kGenerateReport = QStringLiteral("Gerar relatório");
inline const QString kColouring = QStringLiteral("Opções de coloração");
inline const QString kCellsBW = QStringLiteral("Tons de cinza");
inline const QString kCellsBWHint = QStringLiteral("Exbibir células em tons de cinza");
inline const QString kCellsColor = QStringLiteral("Cores do nº de lados");
inline const QString kCellsColorHint =
    QStringLiteral("Exibir células coloridas de acordo com o número de lados");
inline const QString kMarks = QStringLiteral("Exibição de centro e contorno");
inline const QString kCellCenter = QStringLiteral("Somente o centro");
inline const QString kCellCenterHint = QStringLiteral("Exibir apenas os centros das células");
inline const QString kCellEdge = QStringLiteral("Somente o contorno");
inline const QString kCellEdgeHint = QStringLiteral("Exibir apenas as bordas das células");
inline const QString kCellAll = QStringLiteral("Centro e Contorno");
inline const QString kCellAllHint = QStringLiteral("Exibir centros e bordas das células");
inline const QString kViewing = QStringLiteral("Visualização");
inline const QString kOriginalImage = QStringLiteral("Imagem original");
inline const QString kContrastImage = QStringLiteral("Imagem contraste");
inline const QString kTransparency = QStringLiteral("Transparência");
inline const QString kTransparencyHint =
    QStringLiteral("Mova para ajustar o nível de tramsparência");
inline const QString kZoom = QStringLiteral("Zoom");
inline const QString kCellEditing = QStringLiteral("Edição de células");
inline const QString kAddCell = QStringLiteral("Adicionar células");
inline const QString kAddCellHint = QStringLiteral("Adicionar célula");
inline const QString kDeleteCell = QStringLiteral("Remover células");
inline const QString kDeleteCellHint = QStringLiteral("Remover célula");
inline const QString kRestoreCell = QStringLiteral("Restaurar detecção");
inline const QString kRestoreCellHint = QStringLiteral("Detectar células automaticamente");
inline const QString kFrameResults = QStringLiteral("Resultados desta imagem");
// Ten captions in a fixed order, from the cell count to the pachymetry. Code that fills the values
// beside them relies on this order.
inline const std::array<QString, 10> kFrameResultCaptions = {
    QStringLiteral("Total de células:"),      QStringLiteral("Área analisada (mm²):"),
    QStringLiteral("Densidade (cel/mm²):"),   QStringLiteral("Desvio Padrão:"),
    QStringLiteral("Área Mínima (µm²):"),     QStringLiteral("Área Média (µm²):"),
    QStringLiteral("Área Máxima (µm²):"),     QStringLiteral("Células Hexagonais (%):"),
    QStringLiteral("Coef. de Variação (%):"), QStringLiteral("Paquimetria (µm):")};

inline QString BadVideoSetting(const QString& key, const QString& text) {
    // The first argument fills %1 with the value found and the second fills %2 with the key, so
    // the two are swapped relative to the parameter order.
    return QStringLiteral("O valor \"%1\" da chave %2 da seção VIDEO do arquivo endomira.ini não "
                          "é um número inteiro.")
        .arg(text, key);
}

} // namespace endomira::texts
