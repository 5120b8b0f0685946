// endomira-screenshots OUTPUT_FOLDER
//
// Makes the pictures of the README's walkthrough from the program's real windows: it starts the
// main window as the program does (the settings and database of its own folder, which must hold
// an example database), then plays a first examination as an operator would, with the
// simulated main camera, grabbing the main window at the steps the walkthrough shows and writing
// the printed report as a PDF file. Run by scripts/screenshots.sh, which lays out the folder and
// turns the PDF's first page into a picture. Message boxes are answered as an operator would
// and written to standard error.

#include "DataModuleShellDatabase.h"
#include "ImageView.h"
#include "MessageService.h"
#include "ProgramFolder.h"
#include "ShellWindows.h"
#include "UDataModule1.h"
#include "UfrmExame.h"
#include "UfrmExaminationManager.h"
#include "UfrmMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <stdexcept>

using namespace endomira;

namespace {

// Every box is written down and answered with its first button (OK, Yes).
class TAnsweringBoxes final : public IMessageService {
public:
    TMsgButton Show(const TMessage& message) override {
        std::fprintf(stderr, "endomira-screenshots: caixa: %s\n", qUtf8Printable(message.Text));
        for (const TMsgButton button : {mbOK, mbYes}) {
            if ((message.Buttons & button) != 0) {
                return button;
            }
        }
        return mbNone;
    }
};

[[noreturn]] void Fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

// Lets the program work until `done`, at most `seconds`.
void WaitFor(const std::function<bool()>& done, int seconds, const QString& what) {
    const QDeadlineTimer deadline(seconds * 1000);
    while (!done()) {
        if (deadline.hasExpired()) {
            Fail(QStringLiteral("esperou %1 s por: %2").arg(seconds).arg(what));
        }
        QTest::qWait(50);
    }
}

template <typename T> T* Find(const QObject* parent, const char* name) {
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        Fail(QStringLiteral("não há o controle %1").arg(QString::fromLatin1(name)));
    }
    return child;
}

void Click(const QObject* parent, const char* name) {
    auto* button = Find<QAbstractButton>(parent, name);
    if (!button->isEnabled()) {
        Fail(QStringLiteral("o botão %1 está desabilitado").arg(QString::fromLatin1(name)));
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

void Grab(QWidget* window, const QString& path) {
    QApplication::processEvents();
    QTest::qWait(200); // charts and grids finish painting
    if (!window->grab().save(path)) {
        Fail(QStringLiteral("não foi possível gravar %1").arg(path));
    }
    std::printf("%s\n", qUtf8Printable(path));
}

// A drag on the review page's frame, in frame pixels: a ROI with the left button, the corneal
// thickness line with the right one.
void Drag(TfrmExamination& exam, Qt::MouseButton button, QPoint from, QPoint to) {
    exam.imgActualMouseDown(button, Qt::NoModifier, from.x(), from.y());
    exam.imgActualMouseMove(Qt::NoModifier, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    exam.imgActualMouseMove(Qt::NoModifier, to.x(), to.y());
    exam.imgActualMouseUp(button, Qt::NoModifier, to.x(), to.y());
}

void Walkthrough(TfrmMain& main, const QString& output) {
    // 1. "Novo Exame": the examination manager, the doctor chosen, the patient found by name.
    Click(&main, "SpeedButton3");
    auto* manager = main.findChild<TfrmExaminationManager*>();
    if (manager == nullptr) {
        Fail(QStringLiteral("o controle de exames não abriu"));
    }
    auto* doctors = Find<QComboBox>(manager, "Cbb_Exm_SelDoc");
    const int helena = doctors->findText(QStringLiteral("Helena Azevedo"), Qt::MatchContains);
    doctors->setCurrentIndex(helena >= 0 ? helena : 0);
    QTest::keyClicks(Find<QWidget>(manager, "Edt_ExmPatFilter"), QStringLiteral("batista"));
    WaitFor([manager] { return manager->SelectedPatientId() > 0; }, 10,
            QStringLiteral("o paciente encontrado"));
    Grab(&main, output + QStringLiteral("/1-controle-de-exames.png"));

    // 2. The examination window, on the right eye; automatic capture from the simulated camera.
    Click(manager, "spb_doc_StartExamination");
    WaitFor([] { return TfrmExamination::Current() != nullptr; }, 10,
            QStringLiteral("a janela do exame"));
    TfrmExamination& exam = *TfrmExamination::Current();
    WaitFor([&exam] { return exam.MainChannel() != nullptr; }, 20,
            QStringLiteral("a câmera principal"));
    Click(&exam, "spbOD");
    Click(&exam, "spbAutoCapture");
    WaitFor([&exam] { return exam.Session().Frames().BGetCount() >= 4; }, 90,
            QStringLiteral("quatro imagens capturadas"));
    Click(&exam, "spbAutoCapture"); // "Parar"
    Grab(&main, output + QStringLiteral("/2-captura.png"));

    // 3. The review page: a region of interest and the thickness line drawn on three frames.
    Click(&exam, "btnAvanc1");
    const QPoint corners[][2] = {
        {{200, 130}, {430, 330}}, {{180, 150}, {410, 350}}, {{220, 120}, {450, 320}}};
    for (int i = 0; i < 3; ++i) {
        exam.GoToFrame(TNavCommand::GoTo, i + 1);
        Drag(exam, Qt::LeftButton, corners[i][0], corners[i][1]);
        Drag(exam, Qt::RightButton, {245, 400}, {395 + i, 400});
    }

    // 4. The editing page: the cells coloured by their number of sides, one cell deleted and
    // one added on the zoomed crop, the frame chosen for the report.
    Click(&exam, "btnAvanc2");
    exam.SelectThumbnail(1);
    Find<QSlider>(&exam, "zoomBar")->setValue(12);
    Click(&exam, "spbCellsColor");
    Click(&exam, "spbCellAll");
    Click(&exam, "spbDeleteCell");
    exam.imgFrameToPlotMouseDown(Qt::LeftButton, Qt::NoModifier, 120, 110);
    Click(&exam, "spbAddCell");
    exam.imgFrameToPlotMouseDown(Qt::LeftButton, Qt::NoModifier, 60, 60);
    Click(&exam, "spbPrintIt");
    Grab(&main, output + QStringLiteral("/3-edicao.png"));

    // 5. "Gerar relatório", the diagnosis, "Salvar".
    Click(&exam, "spbGenerateReport");
    auto* diagnosis = Find<QPlainTextEdit>(&exam, "memDiag");
    diagnosis->setFocus();
    diagnosis->insertPlainText(
        QStringLiteral("Endotélio de aspecto regular, densidade dentro da faixa esperada para a "
                       "idade."));
    Click(&exam, "spb_Save_Exame");
    Grab(&main, output + QStringLiteral("/4-resultados.png"));

    // 6. "Salvar PDF" into the output folder.
    exam.SetPdfFolderChooser([output](const QString&) { return output; });
    Click(&exam, "spbSavePdf");

    // Back to the patients, and to the main window.
    Click(&exam, "SpbSair");
    WaitFor([] { return TfrmExamination::Current() == nullptr; }, 10,
            QStringLiteral("a janela do exame fechada"));
    Click(manager, "SpbSair");
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Endomira"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (argc != 2) {
        std::fprintf(stderr, "uso: endomira-screenshots PASTA_DE_SAIDA\n");
        return 2;
    }
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(output);

    TAnsweringBoxes boxes;
    SetMessageService(&boxes);
    int status = 0;
    {
        TfrmMain main;
        TDataModule1 dataModule;
        TDataModuleShellDatabase database(dataModule);
        main.SetDatabase(&database);
        ConnectRecordWindows(main, dataModule);
        main.resize(1280, 1000);
        main.show();
        try {
            if (main.StartupState() != TStartupState::Ready) {
                Fail(QStringLiteral("o programa não iniciou (pasta %1)").arg(ProgramFolder()));
            }
            Walkthrough(main, output);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "endomira-screenshots: %s\n", error.what());
            status = 1;
        }
        // Whatever is still open closes as the operator would close it, the main window last.
        main.Workspace()->closeAllSubWindows();
        QTest::qWait(100);
        main.close();
        QTest::qWait(100);
    }
    SetMessageService(nullptr);
    return status;
}
