// The results page of the examination window: the examination's results and charts, the crops
// of the report frame, the diagnosis and observations, saving, printing, the PDF of the report
// and the other eye.
#include "UfrmExame.h"

#include "ExamTexts.h"
#include "ExamWidgets.h"
#include "MessageService.h"
#include "UBDEndomira.h"
#include "UfrmReport.h"

#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace endomira {

namespace {

// Size of each crop view. ShowCrop fits pictures inside it with a 4-pixel margin on each
// dimension, so a crop never touches the panel frame.
constexpr QSize kCropBox(300, 250);

// Builds a results-page button at least 130×36. With Qt::NoFocus the button never takes keyboard
// focus, so clicking it leaves the caret where it was in the diagnosis or observations memo.
QToolButton* AddResultsButton(QWidget* parent, const char* name, const QString& caption,
                              const QString& hint) {
    QToolButton* button = MakeTextButton(parent, name, caption, hint);
    button->setMinimumSize(130, 36);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The view is given the parent and chart passed in, with antialiasing and a minimum size of
// 280×250. The chart objects come from PageCharts_, and ShowResults and PrepareReport plot into
// them.
QChartView* AddChartView(QWidget* parent, const char* name, QChart* chart) {
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(280, 250);
    return view;
}

// A crop view keeps the fixed size kCropBox whatever its picture is, and centres that picture
// inside a styled frame.
QLabel* AddCropView(QWidget* parent, const char* name) {
    auto* view = new QLabel(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setFixedSize(kCropBox);
    view->setAlignment(Qt::AlignCenter);
    view->setFrameShape(QFrame::StyledPanel);
    return view;
}

// A crop centred in its view, shown whole: reduced to fit when it is larger.
void ShowCrop(QLabel* view, const QImage& crop) {
    // A null crop clears the view, so the crop of an earlier result does not stay on screen.
    if (crop.isNull()) {
        view->clear();
        return;
    }
    QPixmap picture = QPixmap::fromImage(crop);
    // Only pictures larger than 296×246 are reduced, keeping their aspect. A 600×500 crop becomes
    // about 295×246. A 200×150 crop is shown at its own size and is never enlarged.
    if (picture.width() > kCropBox.width() - 4 || picture.height() > kCropBox.height() - 4) {
        picture =
            picture.scaled(kCropBox - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    view->setPixmap(picture);
}

} // namespace

// The page is built without a parent, so the caller must give it one. Widgets that other methods
// use are stored in members or in ResultValues_, and the buttons are wired to their handlers here.
QWidget* TfrmExamination::BuildResultsPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tbsResults"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(6);

    AddPageHeading(page, layout, texts::kResultsTitle, "lblResultsTitle", texts::kResultsHelp,
                   "Label25");

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Stretch factor 1 lets the three columns take all the height left under the heading.
    layout->addLayout(row, 1);

    // Left: the summary and the medical report.
    auto* left = new QVBoxLayout;
    auto* summary = new QGroupBox(texts::kSummaryGroup, page);
    summary->setObjectName(QStringLiteral("GroupBox6"));
    auto* form = new QFormLayout(summary);
    form->setLabelAlignment(Qt::AlignLeft);
    // Each object name pairs a value label with its caption. The names are also the keys under
    // which the labels go into ResultValues_, and RenderResultsPage looks them up with the same
    // names, so both tables must list the same eleven names.
    const std::pair<const char*, const QString*> values[] = {
        {"lblTotalCellsValue", &texts::kTotalCells},
        {"lblTotalAreaValue", &texts::kTotalArea},
        {"lblDensityValue", &texts::kDensity},
        {"lblSDValue", &texts::kSD},
        {"lblMinSizeValue", &texts::kMinSize},
        {"lblAvgSizeValue", &texts::kAvgSize},
        {"lblMaxSizeValue", &texts::kMaxSize},
        {"lblHexCellsValue", &texts::kHexCells},
        {"lblCVValue", &texts::kCV},
        {"lblAvgPaqValue", &texts::kAvgPaq},
        {"lblImgsQttyUsedValue", &texts::kImgsUsed},
    };
    for (const auto& [name, caption] : values) {
        // "#" stays in the label until RenderResultsPage writes the real value.
        auto* value = new QLabel(QStringLiteral("#"), summary);
        value->setObjectName(QString::fromLatin1(name));
        QFont strong = value->font();
        strong.setBold(true);
        value->setFont(strong);
        form->addRow(*caption, value);
        ResultValues_[value->objectName()] = value;
    }
    left->addWidget(summary);

    auto* report = new QGroupBox(texts::kReportGroup, page);
    report->setObjectName(QStringLiteral("GroupBox7"));
    auto* memos = new QGridLayout(report);
    // Each memo takes two grid rows: the caption and the characters-left counter on `row`, and the
    // editor spanning both columns on `row + 1`. That is why the two memos are added at rows 0 and
    // 2. Each counter starts at kMemoLimit.
    const auto addMemo = [&](int row, const QString& caption, const char* memoName,
                             const char* counterName, QPlainTextEdit** memo, QLabel** counter) {
        memos->addWidget(new QLabel(caption, report), row, 0);
        *counter = new QLabel(QString::number(kMemoLimit), report);
        (*counter)->setObjectName(QString::fromLatin1(counterName));
        (*counter)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        memos->addWidget(*counter, row, 1);
        *memo = new QPlainTextEdit(report);
        (*memo)->setObjectName(QString::fromLatin1(memoName));
        (*memo)->setMinimumHeight(80);
        memos->addWidget(*memo, row + 1, 0, 1, 2);
        QPlainTextEdit* edit = *memo;
        // Every edit of the memo's document reaches LimitMemo with where it happened and how many
        // characters were added. The removed count is not used, because a removal cannot push the
        // text past the limit.
        connect(edit->document(), &QTextDocument::contentsChange, this,
                [this, edit](int position, int /*removed*/, int added) {
                    LimitMemo(edit, position, added);
                });
    };
    addMemo(0, texts::kDiagnosis, "memDiag", "lblDiagLength", &memDiag, &lblDiagLength);
    addMemo(2, texts::kObservations, "memOBS", "lblOBSLength", &memOBS, &lblOBSLength);
    left->addWidget(report, 1);
    auto* leftHost = new QWidget(page);
    leftHost->setLayout(left);
    // The left column keeps a fixed width of 330. The middle and right columns share the rest in
    // the ratio 2:1 set below.
    leftHost->setFixedWidth(330);
    row->addWidget(leftHost);

    // Middle: the two crops of the report frame above the density chart.
    PageCharts_ = CreateExamCharts(TDensityAxisKind::ResultsPage);
    auto* middle = new QVBoxLayout;
    auto* crops = new QHBoxLayout;
    imgCropped = AddCropView(page, "imgCropped");
    imgCroppedProcessed = AddCropView(page, "imgCroppedProcessed");
    crops->addWidget(imgCropped);
    crops->addWidget(imgCroppedProcessed);
    crops->addStretch(1);
    middle->addLayout(crops);
    chtDensXAge = AddChartView(page, "chtDensXAge", PageCharts_.Density);
    middle->addWidget(chtDensXAge, 1);
    row->addLayout(middle, 2);

    // Right: the two distributions.
    auto* right = new QVBoxLayout;
    chtPolimorfism = AddChartView(page, "chtPolimorfism", PageCharts_.Sides);
    chtPolimegatism = AddChartView(page, "chtPolimegatism", PageCharts_.Areas);
    right->addWidget(chtPolimorfism, 1);
    right->addWidget(chtPolimegatism, 1);
    row->addLayout(right, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    spbOutroOlho = AddResultsButton(page, "spbOutroOlho", texts::kOtherEye, texts::kOtherEye);
    spb_Save_Exame = AddResultsButton(page, "spb_Save_Exame", texts::kSave, texts::kSaveHint);
    spbPrintPreview = AddResultsButton(page, "spbPrintPreview", texts::kPrint, texts::kPrintHint);
    spbSavePdf = AddResultsButton(page, "spbSavePdf", texts::kSavePdf, texts::kSavePdfHint);
    // The buttons appear left to right in this order, pushed to the right by the stretch before
    // them.
    for (QToolButton* button : {spbOutroOlho, spb_Save_Exame, spbPrintPreview, spbSavePdf}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(spbOutroOlho, &QToolButton::clicked, this, &TfrmExamination::OtherEye);
    connect(spb_Save_Exame, &QToolButton::clicked, this, &TfrmExamination::SaveExam);
    connect(spbPrintPreview, &QToolButton::clicked, this, &TfrmExamination::spbPrintPreviewClick);
    connect(spbSavePdf, &QToolButton::clicked, this, &TfrmExamination::spbSavePdfClick);
    return page;
}

// Copies the texts and flags held by Results_ into the widgets. Nothing is computed here, so it
// can run after any change to Results_.
void TfrmExamination::RenderResultsPage() {
    const TMorphometryText& labels = Results_.Labels();
    const std::pair<const char*, const QString*> values[] = {
        {"lblTotalCellsValue", &labels.CellCount},
        {"lblTotalAreaValue", &labels.AnalysedArea},
        {"lblDensityValue", &labels.Density},
        {"lblSDValue", &labels.AreaSD},
        {"lblMinSizeValue", &labels.MinArea},
        {"lblAvgSizeValue", &labels.MeanArea},
        {"lblMaxSizeValue", &labels.MaxArea},
        {"lblHexCellsValue", &labels.Hexagonal},
        {"lblCVValue", &labels.AreaCV},
        {"lblAvgPaqValue", &labels.Pachymetry},
        {"lblImgsQttyUsedValue", &labels.FramesUsed},
    };
    for (const auto& [name, text] : values) {
        ResultValues_.at(QString::fromLatin1(name))->setText(*text);
    }
    // Each memo is rewritten only when its text differs from the stored one. Otherwise a render
    // during typing would reset the text and move the caret to the start. The QSignalBlocker keeps
    // setPlainText from firing contentsChange, so LimitMemo is not re-entered and does not write
    // the text back into Results_.
    for (QPlainTextEdit* memo : {memDiag, memOBS}) {
        const QString& text = memo == memDiag ? Results_.Diagnosis() : Results_.Observations();
        if (memo->toPlainText() != text) {
            const QSignalBlocker blocker(memo->document());
            memo->setPlainText(text);
        }
        memo->setReadOnly(Results_.MemosReadOnly());
    }
    // The counters are worked out from the stored texts, so they match even when a memo was filled
    // from a stored examination.
    lblDiagLength->setText(QString::number(MemoCharactersLeft(Results_.Diagnosis())));
    lblOBSLength->setText(QString::number(MemoCharactersLeft(Results_.Observations())));
    spb_Save_Exame->setVisible(Results_.SaveVisible());
    spb_Save_Exame->setEnabled(Results_.SaveEnabled());
    spbPrintPreview->setEnabled(Results_.PrintEnabled());
    spbSavePdf->setEnabled(Results_.PrintEnabled());
    spbOutroOlho->setEnabled(Results_.OtherEyeEnabled());
    // The date text is written only while it is shown. When it is not shown, the panel holding it
    // is hidden by the next statement, so any old text stays out of sight.
    if (Results_.SavedDateVisible()) {
        Lbl_ExmDate->setText(Results_.SavedDateText());
    }
    Pnl_Exm_Time->setVisible(Results_.SavedDateVisible());
}

// The series are cleared on every call, so when Results_ reports that no charts are drawn the
// charts come out empty rather than stale. When they are drawn, the density is plotted against the
// age if ChartAge has one, or as the band alone if it does not. The title and both crops are
// refreshed either way.
void TfrmExamination::ShowResults() {
    TBSeriesPlot plot(PageCharts_.Pie, Results_.ChartSummary(), PageCharts_.DensitySeries,
                      PageCharts_.Bars);
    plot.BClearSeries();
    if (Results_.ChartsDrawn()) {
        plot.BPlotSides();
        plot.BPlotAreaClasses();
        if (const auto age = Results_.ChartAge()) {
            plot.BPlotDensityByAge(*age);
        } else {
            plot.BPlotDensityBand();
        }
    }
    PageCharts_.Density->setTitle(Results_.DensityTitle());
    ShowCrop(imgCropped, Results_.CropOriginal());
    ShowCrop(imgCroppedProcessed, Results_.CropProcessed());
}

// FittingMemo_ stops re-entry, because removing text fires contentsChange again. FitMemo decides
// how many characters to cut and where. For example, with Cursor 10 and Cut 3 the selection covers
// characters 10 to 12, which are deleted, and the caret is left at 10.
void TfrmExamination::LimitMemo(QPlainTextEdit* memo, int position, int added) {
    if (FittingMemo_) {
        return;
    }
    const QString text = memo->toPlainText();
    const TMemoFit fit = FitMemo(text, position, added);
    if (fit.Cut > 0) {
        FittingMemo_ = true;
        QTextCursor cursor(memo->document());
        cursor.setPosition(fit.Cursor);
        cursor.setPosition(fit.Cursor + fit.Cut, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        memo->setTextCursor(cursor);
        FittingMemo_ = false;
    }
    // The text is stored even when nothing was cut, so Results_ always holds exactly what the memo
    // shows. The counter is then recomputed from that same text.
    if (memo == memDiag) {
        Results_.SetDiagnosis(memo->toPlainText());
    } else {
        Results_.SetObservations(memo->toPlainText());
    }
    (memo == memDiag ? lblDiagLength : lblOBSLength)
        ->setText(QString::number(MemoCharactersLeft(memo->toPlainText())));
}

// The report crops are prepared before the results are generated. Charts are redrawn only when
// some frames were used. Render comes before either warning, so the page already shows the new
// state behind the message box. The birth-date warning is given only when frames were used.
void TfrmExamination::GenerateResults() {
    Editing_.PrepareReportCrops();
    const TGenerateOutcome outcome = Results_.GenerateResults();
    if (!outcome.NoFramesUsed) {
        ShowResults();
    }
    Render();
    if (outcome.NoFramesUsed) {
        ShowMessageBox(texts::kNoFramesSelected, texts::kWarningTitle);
    } else if (outcome.BirthDateInvalid) {
        ShowMessageBox(texts::kNoBirthDateForDensity, texts::kWarningTitle);
    }
}

void TfrmExamination::ShowStoredExam() {
    Results_.ShowStoredExam();
    ShowResults();
    Render();
}

// Resets the auto-capture button, syncs the timer and then resets the capture, in that order.
void TfrmExamination::DiscardCaptureForced() {
    Capture_.ResetAutoCaptureButton();
    SyncTimer();
    ResetCapture();
}

void TfrmExamination::SaveExam() {
    // A stored examination, or one saved already, is not saved from here.
    if (!Results_.SaveVisible() || !Results_.SaveEnabled()) {
        return;
    }
    // The save needs the session's data module. Without one the user gets an error and nothing in
    // Results_ changes.
    TDataModule1* database = Session_.Context().DataModule;
    if (database == nullptr) {
        ShowMessageDlg(QStringLiteral("Não há conexão com o banco de dados."), TMsgKind::Error);
        return;
    }
    // The store wraps the data module only for this save and is passed to Results_, which performs
    // the save.
    TBDEndomira store(*database);
    const TSaveOutcome outcome = Results_.SaveExam(store);
    // Every failure renders first, so the buttons reflect whatever Results_ now holds, and only
    // then shows a message, if there is one.
    switch (outcome.Result) {
    case TSaveResult::ConversionFailed:
        Render();
        ShowMessageDlg(outcome.Message, TMsgKind::Error);
        return;
    case TSaveResult::NoFramesUsed:
        Render();
        ShowMessageBox(texts::kNoFramesSelected, texts::kWarningTitle);
        return;
    case TSaveResult::StoreFailed:
        // The store has said why; everything stays for another try.
        Render();
        return;
    case TSaveResult::Saved:
        break;
    }
    // Only after a successful save are the capture state discarded, the charts redrawn and the
    // examination list reloaded. A failure to reload the list is logged and does not undo the
    // save.
    DiscardCaptureForced();
    ShowResults();
    try {
        database->ReopenList(QStringLiteral("examination"));
    } catch (const std::exception& error) {
        // The exam is committed; only the list of the managers could not be read again.
        qWarning("endomira: examination: the exam list could not be reopened: %s", error.what());
    }
    Render();
}

// Returns false when there is nothing to print or building the report failed. Both callers use
// Report_ only after a true result.
bool TfrmExamination::PrepareReport() {
    const std::optional<TPrintJob> job = Results_.PrintJob();
    if (!job) {
        ShowMessageBox(texts::kSaveBeforePrinting, texts::kWarningTitle);
        return false;
    }
    try {
        // A new report replaces the previous one (and closes its preview).
        Report_.reset();
        Report_ = std::make_unique<TfrmReport>();
        Report_->FillReport(job->Texts, job->Summary, QDateTime::currentDateTime());
        TBSeriesPlot plot = Report_->SeriesPlot();
        plot.BClearSeries();
        plot.BPlotSides();
        plot.BPlotAreaClasses();
        if (job->Age) {
            plot.BPlotDensityByAge(*job->Age);
        } else {
            plot.BPlotDensityBand();
            // Without an age the report plots the density band and warns, but it is still built,
            // and the method returns true.
            ShowMessageBox(texts::kNoBirthDateForDensity, texts::kWarningTitle);
        }
        Report_->PlaceCrops(job->CropOriginal, job->CropProcessed);
    } catch (const std::exception& error) {
        // On failure Report_ is dropped, so a half-filled report is never previewed or written.
        Report_.reset();
        ShowMessageBox(texts::PrintFailed(QString::fromLocal8Bit(error.what())),
                       texts::kErrorTitleUpper);
        return false;
    }
    return true;
}

void TfrmExamination::spbPrintPreviewClick() {
    if (!PrepareReport()) {
        return;
    }
    Report_->Preview(this);
}

void TfrmExamination::spbSavePdfClick() {
    if (!PrepareReport()) {
        return;
    }
    const TExame& exam = Session_.Exam();
    // The folder offered is the one holding the original crop file, or none if the exam has no
    // path for it.
    const QString offered = exam.EXM_IMG_CROP_ORIG.isEmpty()
                                ? QString()
                                : QFileInfo(exam.EXM_IMG_CROP_ORIG).absolutePath();
    // When PdfFolderChooser_ is set it replaces the folder dialog, and it receives the same
    // offered folder.
    const QString folder =
        PdfFolderChooser_
            ? PdfFolderChooser_(offered)
            : QFileDialog::getExistingDirectory(this, texts::kChoosePdfFolder, offered);
    // An empty folder means the choice was cancelled, and nothing is written.
    if (folder.isEmpty()) {
        return;
    }
    const QString path = QDir(folder).filePath(
        ReportFileName(Session_.Context().Patient.Nome, exam.EXM_DATA, EyeName(Session_.Eye())));
    // An existing file is overwritten only after the user answers Yes.
    if (QFileInfo::exists(path) && ShowMessageBox(texts::PdfExistsQuestion(path),
                                                  texts::kQuestionTitle, mbYes | mbNo) != mbYes) {
        return;
    }
    // WritePdf returns an empty string on success and otherwise the error text, which is shown.
    const QString error = Report_->WritePdf(path);
    if (!error.isEmpty()) {
        ShowMessageBox(texts::PrintFailed(error), texts::kErrorTitleUpper);
        return;
    }
    ShowMessageDlg(texts::PdfSaved(path), TMsgKind::Information);
}

// When Results_ has no question to ask, confirmed stays false and Results_.OtherEye decides alone.
// The timer and capture are reset only when it reports a switch, and the page is rendered in every
// case.
void TfrmExamination::OtherEye() {
    bool confirmed = false;
    if (const auto question = Results_.OtherEyeQuestion(Capture_)) {
        confirmed = ShowMessageBox(*question, texts::kQuestionTitle, mbYes | mbNo) == mbYes;
    }
    if (Results_.OtherEye(Capture_, confirmed)) {
        SyncTimer();
        ResetCapture();
    }
    Render();
}

} // namespace endomira
