#pragma once

#include "ReportData.h"
#include "UBSeriesPlot.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QString>

#include <memory>

class QGraphicsScene;
class QPainter;
class QPagedPaintDevice;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace endomira {

// The printed report of a saved examination: one A4 page, portrait, 10 mm margins, with a page
// header (patient, doctor, logo and rule), the detail (examination data and results on the left,
// the three charts on the right, the two ROI crops below) and a page footer (the clinic's data
// and the print time). The page is painted with a QPainter, so that the same code draws the
// print preview, a printer's page, a PDF file and a picture.
class TfrmReport {
public:
    TfrmReport();
    ~TfrmReport();
    TfrmReport(const TfrmReport&) = delete;
    TfrmReport& operator=(const TfrmReport&) = delete;

    static QString Caption() { return QStringLiteral("Relatório"); }

    // Puts each text in its element ("0h" becomes "0 (Central)"), the print time from now, and
    // fills the pie from the Summary.
    void FillReport(const TReportTexts& texts, const TExamSummary& summary, const QDateTime& now);
    // The two crops, scaled into their boxes keeping their proportions.
    void PlaceCrops(const QImage& original, const QImage& processed);

    const TReportTexts& Texts() const { return Texts_; }
    const TExamSummary& Summary() const { return Summary_; }
    // The chart helper over the report's three charts and its Summary.
    TBSeriesPlot SeriesPlot();
    const TExamCharts& Charts() const { return Charts_; }

    // Paints the page on a device page whose top-left corner is the paper's, at dpi dots per
    // inch.
    void Paint(QPainter& painter, double dpi);
    // Paints the page on a printer (its first and only page). False when it cannot be drawn.
    bool Print(QPrinter& printer);
    // Writes the page as a PDF file; the file appears whole or not at all. Returns an error
    // text, empty on success.
    QString WritePdf(const QString& path);
    // The page as a picture, white paper, at dpi dots per inch.
    QImage Render(double dpi);
    // Opens the print preview, from which the operator prints to any printer the system knows.
    // The dialog closes with the report.
    QPrintPreviewDialog* Preview(QWidget* parent);

private:
    void PaintCharts(QPainter& painter);

    TReportTexts Texts_;
    TExamSummary Summary_;
    QImage CropOriginal_;
    QImage CropProcessed_;
    std::unique_ptr<QGraphicsScene> Scene_;
    TExamCharts Charts_;
    std::unique_ptr<QPrinter> Printer_;
    QPointer<QPrintPreviewDialog> PreviewDialog_;
};

} // namespace endomira
