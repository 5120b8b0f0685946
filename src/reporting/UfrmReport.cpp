/*
 * Lays out and paints the one-page examination report in units of 1/96 inch, and sends that one
 * painting to a printer, a PDF file, an image or a print preview. FillReport and PlaceCrops store
 * the texts, the Summary and the two crops. The three charts live in a private graphics scene,
 * stacked one under another, and SeriesPlot gives a helper over them and the stored Summary. Paint
 * scales the painter from report units to device dots and draws the header, the left column, the
 * charts, the crops and the footer in that order. Print, WritePdf and Render each open a painter
 * on their own device and call Paint.
 */
#include "UfrmReport.h"

#include "Artwork.h"

#include <QBarSeries>
#include <QChart>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace endomira {

namespace {

// The page is laid out in report units of 1/96 inch: A4 is 793.7 x 1122.5 units.
constexpr double kUnitsPerInch = 96.0;
// Millimetres to report units: 96 / 25.4 ≈ 3.78, so the 10 mm margin is about 37.8 units and
// kRight is about 755.9.
constexpr double kMm = kUnitsPerInch / 25.4;
constexpr double kPageWidth = 210.0 * kMm;
constexpr double kPageHeight = 297.0 * kMm;
constexpr double kMargin = 10.0 * kMm;
constexpr double kLeft = kMargin;
constexpr double kRight = kPageWidth - kMargin;
constexpr double kTop = kMargin;
constexpr double kBottom = kPageHeight - kMargin;

// Bands.
constexpr double kDetailTop = kTop + 72.0;
// The charts start 12 units right of the 350-unit left column, at about 37.8 + 350 + 12 = 399.8,
// which leaves them about 356.1 units of width up to kRight.
constexpr double kLeftColumnWidth = 350.0;
constexpr double kChartsLeft = kLeft + kLeftColumnWidth + 12.0;
constexpr double kChartHeight = 205.0;
constexpr double kChartGap = 5.0;
// Three charts of 205 units, each with 5 below it, and 5 more: the crops start near 109.8 + 630 +
// 5 = 744.8 and end near 1030.8, above the footer rule near 1084.7 − 45 = 1039.7.
constexpr double kCropsTop = kDetailTop + 3 * (kChartHeight + kChartGap) + 5.0;
constexpr double kCropsHeight = 286.0;
constexpr double kFooterTop = kBottom - 45.0;

// Height of one line of the left column; kValueColumn is where each value starts after its label.
constexpr double kLine = 17.0;
constexpr double kValueColumn = 150.0;

const QColor kRuleColour(58, 110, 165);
const QColor kText(0, 0, 0);

// Pixel sizes count in report units once Paint has scaled the painter, so a 12-pixel font keeps
// its size relative to the page at any dpi.
QFont PixelFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void Text(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
          int flags = Qt::AlignLeft | Qt::AlignVCenter) {
    painter.setFont(font);
    painter.setPen(kText);
    painter.drawText(rect, flags, text);
}

// A label and its value on one line of the left column.
void Pair(QPainter& painter, double y, const QString& label, const QString& value) {
    Text(painter, QRectF(kLeft, y, kValueColumn, kLine), label, PixelFont(12));
    Text(painter, QRectF(kLeft + kValueColumn, y, kLeftColumnWidth - kValueColumn, kLine), value,
         PixelFont(12, true));
}

// A memo: its bold caption, then its text wrapped in its box.
double Memo(QPainter& painter, double y, const QString& caption, const QString& text) {
    Text(painter, QRectF(kLeft, y, kLeftColumnWidth, kLine), caption, PixelFont(13, true));
    // The text gets a fixed 95-unit box, so a long memo is cut off rather than pushing the rest of
    // the column down. The return value is the y for what follows: y + 17 + 2 + 95 + 10 = y + 124.
    const QRectF box(kLeft, y + kLine + 2.0, kLeftColumnWidth, 95.0);
    // save and restore confine the clip to this memo; without restore, every later drawing would
    // be clipped to the box.
    painter.save();
    painter.setClipRect(box);
    Text(painter, box, text, PixelFont(11), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    painter.restore();
    return box.bottom() + 10.0;
}

void Rule(QPainter& painter, double y) {
    painter.setPen(QPen(kRuleColour, 1.5));
    painter.drawLine(QPointF(kLeft, y), QPointF(kRight, y));
}

} // namespace

// Stacks the three charts in the scene at y = 0, 210 and 420, each as wide as the right column.
// PaintCharts reads them back from these same rectangles, so both loops must keep the same sizes
// and order.
TfrmReport::TfrmReport()
    : Scene_(std::make_unique<QGraphicsScene>()),
      Charts_(CreateExamCharts(TDensityAxisKind::Report)) {
    const double width = kRight - kChartsLeft;
    double y = 0.0;
    for (QChart* chart : {Charts_.Sides, Charts_.Areas, Charts_.Density}) {
        Scene_->addItem(chart);
        chart->setGeometry(QRectF(0.0, y, width, kChartHeight));
        y += kChartHeight + kChartGap;
    }
}

// The preview dialog holds a pointer to Printer_ and a connection that calls this report's Print,
// so it is closed and deleted before either goes away. The QPointer reads null when the dialog has
// already deleted itself.
TfrmReport::~TfrmReport() {
    if (PreviewDialog_) {
        PreviewDialog_->close();
        delete PreviewDialog_.data();
    }
}

void TfrmReport::FillReport(const TReportTexts& texts, const TExamSummary& summary,
                            const QDateTime& now) {
    // Only the stored copy is changed: Fixation is converted, and PrintTime becomes the
    // day/month/year, a dash, then hours:minutes:seconds.
    Texts_ = texts;
    Texts_.Fixation = ReportFixationText(texts.Fixation);
    Texts_.PrintTime = now.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
                       now.toString(QStringLiteral("hh:mm:ss"));
    Summary_ = summary;
    TBSeriesPlot plot = SeriesPlot();
    // The pie is emptied before BPlotSides, so a second FillReport starts from an empty pie.
    Charts_.Pie->clear();
    plot.BPlotSides();
}

void TfrmReport::PlaceCrops(const QImage& original, const QImage& processed) {
    CropOriginal_ = original;
    CropProcessed_ = processed;
}

// The helper keeps a reference to Summary_ and raw pointers to the charts' series, so it must not
// outlive this report.
TBSeriesPlot TfrmReport::SeriesPlot() {
    return TBSeriesPlot(Charts_.Pie, Summary_, Charts_.DensitySeries, Charts_.Bars);
}

// Each chart's scene rectangle (at 0, 210 and 420) is rendered into the matching band of the right
// column from kDetailTop down. Source and target are the same size, so nothing is stretched.
void TfrmReport::PaintCharts(QPainter& painter) {
    const double width = kRight - kChartsLeft;
    double y = 0.0;
    for (int i = 0; i < 3; ++i) {
        const QRectF source(0.0, y, width, kChartHeight);
        Scene_->render(&painter, QRectF(kChartsLeft, kDetailTop + y, width, kChartHeight), source,
                       Qt::IgnoreAspectRatio);
        y += kChartHeight + kChartGap;
    }
}

// The scale is dpi / 96, so at 300 dpi one unit is 3.125 dots. The opening save and the closing
// restore leave the caller's painter as it was.
void TfrmReport::Paint(QPainter& painter, double dpi) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(dpi / kUnitsPerInch, dpi / kUnitsPerInch);

    // Page header.
    Text(painter, QRectF(kLeft, kTop, kRight - kLeft - 70.0, 20.0), Texts_.PatientName,
         PixelFont(16, true));
    Text(painter, QRectF(kLeft, kTop + 22.0, kRight - kLeft - 70.0, 16.0), Texts_.PatientLine,
         PixelFont(12));
    Text(painter, QRectF(kLeft, kTop + 40.0, kRight - kLeft - 70.0, 16.0), Texts_.DoctorLine,
         PixelFont(12, true));
    // The logo takes the top-right 58-unit square, and the header texts stop 70 units short of the
    // right edge to leave room for it.
    painter.drawPixmap(QRectF(kRight - 58.0, kTop - 2.0, 58.0, 58.0), CellsLogo(232),
                       QRectF(0, 0, 232, 232));
    Rule(painter, kTop + 62.0);

    // Detail, left column: the examination and its results.
    double y = kDetailTop;
    Text(painter, QRectF(kLeft, y, kLeftColumnWidth, kLine), QStringLiteral("Dados do Exame"),
         PixelFont(13, true));
    y += kLine + 2.0;
    Text(painter, QRectF(kLeft, y, kLeftColumnWidth, kLine),
         QStringLiteral("Exame : Microscopia Especular"), PixelFont(12));
    y += kLine + 2.0;
    // Labels are paired with pointers into Texts_, so each line shows the value as FillReport
    // stored it.
    const std::pair<QString, const QString*> exam[] = {
        {QStringLiteral("Data:"), &Texts_.ExamDateLine},
        {QStringLiteral("Olho:"), &Texts_.Eye},
        {QStringLiteral("Fixação:"), &Texts_.Fixation},
        {QStringLiteral("Nº imgs usadas:"), &Texts_.ImagesUsed},
    };
    for (const auto& [label, value] : exam) {
        Pair(painter, y, label, *value);
        y += kLine;
    }
    y += 10.0;
    Text(painter, QRectF(kLeft, y, kLeftColumnWidth, kLine),
         QStringLiteral("Resultados da análise"), PixelFont(13, true));
    y += kLine + 2.0;
    const std::pair<QString, const QString*> results[] = {
        {QStringLiteral("Total de células:"), &Texts_.TotalCells},
        {QStringLiteral("Área analisada (mm²):"), &Texts_.AnalysedArea},
        {QStringLiteral("Densidade (cel/mm²):"), &Texts_.Density},
        {QStringLiteral("Desvio Padrão:"), &Texts_.SD},
        {QStringLiteral("Área Mínima (µm²):"), &Texts_.MinArea},
        {QStringLiteral("Área Média (µm²):"), &Texts_.MeanArea},
        {QStringLiteral("Área Máxima (µm²):"), &Texts_.MaxArea},
        {QStringLiteral("Células hexagonais (%):"), &Texts_.Hexagonal},
        {QStringLiteral("CV (%):"), &Texts_.CV},
        {QStringLiteral("Paquimetria Méd. (µm):"), &Texts_.Pachymetry},
    };
    for (const auto& [label, value] : results) {
        Pair(painter, y, label, *value);
        y += kLine;
    }
    y += 10.0;
    // From the lines above, the diagnosis memo starts near y = 424.8 and the observations box ends
    // near 662.8, above the crops at 744.8.
    y = Memo(painter, y, QStringLiteral("Diagnóstico"), Texts_.Diagnosis);
    Memo(painter, y, QStringLiteral("OBS"), Texts_.Observations);

    // Detail, right column: the charts, drawn as vectors.
    PaintCharts(painter);

    // Detail, bottom: the two crops side by side in their frame.
    const QRectF frame(kLeft, kCropsTop, kRight - kLeft, kCropsHeight);
    painter.setPen(QPen(QColor(120, 120, 120), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    // Two 350-unit boxes share the frame with three equal gaps of (718.1 − 700) / 3 ≈ 6 units. The
    // second box starts 1 unit higher and is 2 units taller.
    const double gap = (frame.width() - 700.0) / 3.0;
    const QRect boxes[] = {
        QRect(static_cast<int>(frame.left() + gap), static_cast<int>(frame.top() + 6.0), 350, 273),
        QRect(static_cast<int>(frame.left() + 2 * gap + 350.0), static_cast<int>(frame.top() + 5.0),
              350, 275)};
    const QImage* crops[] = {&CropOriginal_, &CropProcessed_};
    for (int i = 0; i < 2; ++i) {
        // Each crop is drawn into the placement CropPlacement returns inside its box, and is
        // skipped when that placement is empty.
        const QRect placed = CropPlacement(crops[i]->size(), boxes[i]);
        if (!placed.isEmpty()) {
            painter.drawImage(QRectF(placed), *crops[i]);
        }
    }

    // Page footer.
    Rule(painter, kFooterTop);
    Text(painter, QRectF(kLeft, kFooterTop + 4.0, kRight - kLeft, 13.0), Texts_.ClinicName,
         PixelFont(11, true));
    Text(painter, QRectF(kLeft, kFooterTop + 18.0, kRight - kLeft, 13.0), Texts_.ClinicAddress,
         PixelFont(11));
    Text(painter, QRectF(kLeft, kFooterTop + 32.0, kRight - kLeft, 13.0), Texts_.ClinicPhone,
         PixelFont(11));
    // It shares the phone's line, right-aligned, so the print time sits at the far end of it.
    Text(painter, QRectF(kLeft, kFooterTop + 32.0, kRight - kLeft, 13.0),
         QStringLiteral("Data da Impressão: ") + Texts_.PrintTime, PixelFont(10),
         Qt::AlignRight | Qt::AlignVCenter);
    painter.restore();
}

bool TfrmReport::Print(QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // With a full page, the painter's origin is the paper's corner, which Paint expects.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    // Full page: the painter's origin is the paper's corner; the margins are the report's own.
    Paint(painter, printer.resolution());
    return painter.end();
}

QString TfrmReport::WritePdf(const QString& path) {
    // The page goes to path + ".tmp" first. On each failure, the partial file is removed.
    const QString partial = path + QStringLiteral(".tmp");
    const QString failed = QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path);
    {
        QPdfWriter writer(partial);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        // Zero margins put the painter's origin at the paper's corner, as setFullPage does for a
        // printer.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        writer.setTitle(Caption() + QStringLiteral(" - ") + Texts_.PatientName);
        QPainter painter;
        if (!painter.begin(&writer)) {
            QFile::remove(partial);
            return failed;
        }
        Paint(painter, writer.resolution());
        if (!painter.end()) {
            QFile::remove(partial);
            return failed;
        }
    }
    // An empty file counts as a failure even when the painter reported none.
    if (QFileInfo(partial).size() == 0) {
        QFile::remove(partial);
        return failed;
    }
    // QFile::rename does not replace an existing file, so the old one is removed first.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return failed;
    }
    return QString();
}

QImage TfrmReport::Render(double dpi) {
    // Page size in pixels, rounded: at 300 dpi, 793.7 / 96 × 300 + 0.5 ≈ 2480.8 gives 2480 wide,
    // and 1122.5 / 96 × 300 + 0.5 ≈ 3508.3 gives 3508 high.
    QImage page(static_cast<int>(kPageWidth / kUnitsPerInch * dpi + 0.5),
                static_cast<int>(kPageHeight / kUnitsPerInch * dpi + 0.5), QImage::Format_RGB32);
    // Filled white first, because a new QImage's pixels are not initialised.
    page.fill(Qt::white);
    QPainter painter(&page);
    Paint(painter, dpi);
    return page;
}

QPrintPreviewDialog* TfrmReport::Preview(QWidget* parent) {
    // Only one preview exists at a time. The old dialog is deleted before Printer_ is replaced,
    // since it still points at the old printer.
    if (PreviewDialog_) {
        PreviewDialog_->close();
        delete PreviewDialog_.data();
    }
    Printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    Printer_->setPageSize(QPageSize(QPageSize::A4));
    Printer_->setPageOrientation(QPageLayout::Portrait);
    Printer_->setFullPage(true);
    Printer_->setDocName(Caption());
    // With WA_DeleteOnClose, the dialog deletes itself when the operator closes it. PreviewDialog_
    // then reads null, and the destructor skips it.
    auto* dialog = new QPrintPreviewDialog(Printer_.get(), parent);
    dialog->setObjectName(QStringLiteral("frmReportPreview"));
    dialog->setWindowTitle(Caption());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Each repaint of the preview calls Print on the printer the dialog passes, so the preview
    // shows exactly what Paint draws.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested,
                     [this](QPrinter* printer) { Print(*printer); });
    PreviewDialog_ = dialog;
    dialog->resize(900, 1000);
    // open() shows the dialog without blocking, so this returns while the preview is still up.
    dialog->open();
    return dialog;
}

} // namespace endomira
