// The editing page of the examination window: the strip of analysed frames with the choices of
// the frames used and the frame printed, the zoomed crop where cells are added and deleted, and
// the display modes of the overlay.
#include "UfrmExame.h"

#include "CellOverlay.h"
#include "ExamTexts.h"
#include "ExamWidgets.h"
#include "ImageView.h"
#include "MorphometryText.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace endomira {

namespace {

// These colour the indicator frame behind the thumbnail being edited: one colour for a frame used
// in the calculation, the other for one that is not.
const QColor kUsedColour(0, 255, 0);   // 65280
const QColor kUnusedColour(255, 0, 0); // 255

// Thumbnails are 160x120 and stacked every 130 pixels. Thumbnails sit at (10, 10 + k*130) and the
// 168x128 indicator at (6, 6 + k*130), so the indicator shows a 4-pixel rim around the thumbnail.
constexpr int kThumbnailWidth = 160;
constexpr int kThumbnailHeight = 120;
constexpr int kThumbnailStep = 130;

// Buttons on this page are at least 28 pixels high, stretch to their row's width and never take
// keyboard focus.
QToolButton* AddButton(QWidget* parent, const char* name, const QString& caption,
                       const QString& hint) {
    QToolButton* button = MakeTextButton(parent, name, caption, hint);
    button->setMinimumHeight(28);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The page has three parts: the thumbnail strip with the use and print choices on the left, the
// zoomed crop and frame results in the middle, and the display and editing buttons on the right.
QWidget* TfrmExamination::BuildEditPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tbsImgProcess"));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(6, 4, 6, 6);
    row->setSpacing(8);

    // The strip of analysed frames and the two choices.
    auto* left = new QVBoxLayout;
    scbImages = new QScrollArea(page);
    scbImages->setObjectName(QStringLiteral("scbImages"));
    // The strip has a fixed width and no horizontal scroll bar, so it scrolls only vertically.
    scbImages->setFixedWidth(kThumbnailWidth + 40);
    scbImages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // RebuildThumbnailStrip places the thumbnails as direct children of this widget and sets its
    // size. The indicator is also a child, but it is a QFrame, so a search for TImageView children
    // does not count it.
    ThumbnailHost_ = new QWidget;
    ThumbnailHost_->setObjectName(QStringLiteral("scbImagesContents"));
    scbImages->setWidget(ThumbnailHost_);
    shpIndicator = new QFrame(ThumbnailHost_);
    shpIndicator->setObjectName(QStringLiteral("shpIndicator"));
    shpIndicator->setGeometry(6, 6, kThumbnailWidth + 8, kThumbnailHeight + 8);
    Fill(shpIndicator, kUsedColour);
    // The indicator stays hidden until RenderEditPage finds the edit frame in the strip.
    shpIndicator->hide();
    left->addWidget(scbImages, 1);
    auto* useLabel = new QLabel(texts::kUseData, page);
    left->addWidget(useLabel);
    auto* useRow = new QHBoxLayout;
    spbUseIt = AddButton(page, "spbUseIt", texts::kYes, texts::kUseItHint);
    spbDontUseIt = AddButton(page, "spbDontUseIt", texts::kNo, texts::kDontUseItHint);
    Exclusive(this, {spbUseIt, spbDontUseIt});
    // These starting checks are overwritten by RenderEditPage from the Editing_ state.
    spbUseIt->setChecked(true);
    useRow->addWidget(spbUseIt);
    useRow->addWidget(spbDontUseIt);
    left->addLayout(useRow);
    auto* printLabel = new QLabel(texts::kUseImage, page);
    left->addWidget(printLabel);
    auto* printRow = new QHBoxLayout;
    spbPrintIt = AddButton(page, "spbPrintIt", texts::kYes, texts::kPrintItHint);
    spbDontPrintIt = AddButton(page, "spbDontPrintIt", texts::kNo, QString());
    Exclusive(this, {spbPrintIt, spbDontPrintIt});
    spbDontPrintIt->setChecked(true);
    printRow->addWidget(spbPrintIt);
    printRow->addWidget(spbDontPrintIt);
    left->addLayout(printRow);
    spbGenerateReport = AddButton(page, "spbGenerateReport", texts::kGenerateReport, QString());
    spbGenerateReport->setEnabled(false);
    spbGenerateReport->setMinimumHeight(36);
    left->addWidget(spbGenerateReport);
    row->addLayout(left);
    // Each pair of buttons shares one slot, with the choice passed as a flag.
    connect(spbUseIt, &QToolButton::clicked, this, [this] { spbUseItClick(true); });
    connect(spbDontUseIt, &QToolButton::clicked, this, [this] { spbUseItClick(false); });
    connect(spbPrintIt, &QToolButton::clicked, this, [this] { spbPrintItClick(true); });
    connect(spbDontPrintIt, &QToolButton::clicked, this, [this] { spbPrintItClick(false); });
    connect(spbGenerateReport, &QToolButton::clicked, this, &TfrmExamination::GenerateResults);

    // The zoomed crop, its zoom, the instructions and the frame's results.
    auto* centre = new QVBoxLayout;
    pnlZoom = new QFrame(page);
    pnlZoom->setObjectName(QStringLiteral("pnlZoom"));
    pnlZoom->setFixedSize(kZoomPanelWidth, kZoomPanelHeight);
    pnlZoom->setFrameShape(QFrame::StyledPanel);
    Fill(pnlZoom, QColor(48, 48, 48));
    // The crop view starts hidden. ShowZoomedCrop sets its geometry from Editing_.ZoomedCrop() and
    // shows it only when there is a crop to draw. Its mouse presses become cell edits.
    imgFrameToPlot = new TImageView(pnlZoom);
    imgFrameToPlot->setObjectName(QStringLiteral("imgFrameToPlot"));
    imgFrameToPlot->SetStretch(true);
    imgFrameToPlot->SetReportControlPixels(true);
    imgFrameToPlot->setCursor(Qt::CrossCursor);
    imgFrameToPlot->hide();
    centre->addWidget(pnlZoom);
    connect(imgFrameToPlot, &TImageView::MouseDown, this,
            &TfrmExamination::imgFrameToPlotMouseDown);
    auto* zoomRow = new QHBoxLayout;
    auto* zoomLbl = new QLabel(texts::kZoom, page);
    zoomLbl->setObjectName(QStringLiteral("zoomLbl"));
    zoomBar = new QSlider(Qt::Horizontal, page);
    zoomBar->setObjectName(QStringLiteral("zoomBar"));
    // The zoom runs from 0 to 100 and starts at 0. Each change writes Display().Zoom and redraws
    // only the crop, not the whole page.
    zoomBar->setRange(0, 100);
    zoomBar->setSingleStep(1);
    zoomBar->setValue(0);
    zoomRow->addWidget(zoomLbl);
    zoomRow->addWidget(zoomBar, 1);
    centre->addLayout(zoomRow);
    connect(zoomBar, &QSlider::valueChanged, this, &TfrmExamination::zoomBarChange);
    auto* instructions = new QLabel(texts::kEditInstructions, page);
    instructions->setObjectName(QStringLiteral("Label23"));
    instructions->setWordWrap(true);
    instructions->setMaximumWidth(kZoomPanelWidth);
    centre->addWidget(instructions);
    gpbFrameResults = new QGroupBox(texts::kFrameResults, page);
    gpbFrameResults->setObjectName(QStringLiteral("gpbFrameResults"));
    gpbFrameResults->setMaximumWidth(kZoomPanelWidth);
    auto* results = new QGridLayout(gpbFrameResults);
    // Captions fill five rows per pair of columns. Entry i goes to row i%5, caption in column
    // (i/5)*2 and value next to it, so i = 7 lands on row 2, columns 2 and 3. FrameResultValues_
    // keeps the same order as the captions, and ShowFrameResults fills it in that order.
    for (int i = 0; i < static_cast<int>(texts::kFrameResultCaptions.size()); ++i) {
        auto* caption =
            new QLabel(texts::kFrameResultCaptions[static_cast<std::size_t>(i)], gpbFrameResults);
        auto* value = new QLabel(QStringLiteral("-"), gpbFrameResults);
        value->setObjectName(QStringLiteral("lblFrameResult%1").arg(i));
        results->addWidget(caption, i % 5, (i / 5) * 2);
        results->addWidget(value, i % 5, (i / 5) * 2 + 1);
        FrameResultValues_.push_back(value);
    }
    centre->addWidget(gpbFrameResults);
    centre->addStretch(1);
    row->addLayout(centre);

    // The display modes and the editing buttons.
    auto* columnHost = new QWidget(page);
    columnHost->setFixedWidth(270);
    auto* column = new QVBoxLayout(columnHost);
    column->setContentsMargins(0, 0, 0, 0);
    // Each group box is added to the column as soon as it is created, so boxes appear in the order
    // they are made.
    const auto group = [&](const char* name, const QString& caption) {
        auto* box = new QGroupBox(caption, columnHost);
        box->setObjectName(QString::fromLatin1(name));
        column->addWidget(box);
        return box;
    };
    QGroupBox* colouring = group("GroupBox2", texts::kColouring);
    auto* colouringRow = new QHBoxLayout(colouring);
    spbCellsBW = AddButton(colouring, "spbCellsBW", texts::kCellsBW, texts::kCellsBWHint);
    spbCellsColor =
        AddButton(colouring, "spbCellsColor", texts::kCellsColor, texts::kCellsColorHint);
    colouringRow->addWidget(spbCellsBW);
    colouringRow->addWidget(spbCellsColor);
    Exclusive(this, {spbCellsBW, spbCellsColor});
    QGroupBox* marks = group("GroupBox3", texts::kMarks);
    auto* marksColumn = new QVBoxLayout(marks);
    spbCellCenter = AddButton(marks, "spbCellCenter", texts::kCellCenter, texts::kCellCenterHint);
    spbCellEdge = AddButton(marks, "spbCellEdge", texts::kCellEdge, texts::kCellEdgeHint);
    spbCellAll = AddButton(marks, "spbCellAll", texts::kCellAll, texts::kCellAllHint);
    marksColumn->addWidget(spbCellCenter);
    marksColumn->addWidget(spbCellEdge);
    marksColumn->addWidget(spbCellAll);
    Exclusive(this, {spbCellCenter, spbCellEdge, spbCellAll});
    QGroupBox* viewing = group("GroupBox9", texts::kViewing);
    auto* viewingLayout = new QGridLayout(viewing);
    origBtn = AddButton(viewing, "origBtn", texts::kOriginalImage, QString());
    procBtn = AddButton(viewing, "procBtn", texts::kContrastImage, QString());
    Exclusive(this, {origBtn, procBtn});
    viewingLayout->addWidget(origBtn, 0, 0);
    viewingLayout->addWidget(procBtn, 0, 1);
    transpLbl = new QLabel(texts::kTransparency, viewing);
    transpLbl->setObjectName(QStringLiteral("transpLbl"));
    TranspBar = new QSlider(Qt::Horizontal, viewing);
    TranspBar->setObjectName(QStringLiteral("TranspBar"));
    TranspBar->setRange(0, 100);
    TranspBar->setSingleStep(1);
    TranspBar->setToolTip(texts::kTransparencyHint);
    viewingLayout->addWidget(transpLbl, 1, 0);
    viewingLayout->addWidget(TranspBar, 1, 1);
    // The legend of the side classes' colours.
    pnlLegend = new QFrame(columnHost);
    pnlLegend->setObjectName(QStringLiteral("pnlLegend"));
    pnlLegend->setFrameShape(QFrame::StyledPanel);
    auto* legend = new QGridLayout(pnlLegend);
    // Each class has a swatch coloured by SideClassColour(Sides) and a caption. The last entry,
    // "outros", takes its colour from the value 9.
    const struct {
        const char* Swatch;
        const char* Label;
        int Sides;
        const char* Text;
    } classes[] = {{"imgCell4Sides", "lblCell4Sides", 4, "4 lados"},
                   {"imgCell5Sides", "lblCell5Sides", 5, "5 lados"},
                   {"imgCell6Sides", "lblCell6Sides", 6, "6 lados"},
                   {"imgCell7Sides", "lblCell7Sides", 7, "7 lados"},
                   {"imgCellNSides", "lblCellNSides", 9, "outros"}};
    int line = 0;
    for (const auto& c : classes) {
        auto* swatch = new QFrame(pnlLegend);
        swatch->setObjectName(QString::fromLatin1(c.Swatch));
        swatch->setFixedSize(18, 14);
        Fill(swatch, SideClassColour(c.Sides));
        auto* label = new QLabel(QString::fromUtf8(c.Text), pnlLegend);
        label->setObjectName(QString::fromLatin1(c.Label));
        legend->addWidget(swatch, line / 3, (line % 3) * 2);
        legend->addWidget(label, line / 3, (line % 3) * 2 + 1);
        ++line;
    }
    column->addWidget(pnlLegend);
    // The legend keeps its room when hidden, so that the buttons below stay in place.
    QSizePolicy keep = pnlLegend->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    pnlLegend->setSizePolicy(keep);
    // The transparency label and slider also keep their space when RenderEditPage hides them.
    for (QWidget* w : {static_cast<QWidget*>(transpLbl), static_cast<QWidget*>(TranspBar)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    QGroupBox* editing = group("GroupBox4", texts::kCellEditing);
    auto* editingColumn = new QVBoxLayout(editing);
    spbAddCell = AddButton(editing, "spbAddCell", texts::kAddCell, texts::kAddCellHint);
    spbDeleteCell = AddButton(editing, "spbDeleteCell", texts::kDeleteCell, texts::kDeleteCellHint);
    spbRestoreCell =
        AddButton(editing, "spbRestoreCell", texts::kRestoreCell, texts::kRestoreCellHint);
    // Add and delete exclude each other, and both may be up.
    spbAddCell->setCheckable(true);
    spbDeleteCell->setCheckable(true);
    editingColumn->addWidget(spbAddCell);
    editingColumn->addWidget(spbDeleteCell);
    editingColumn->addWidget(spbRestoreCell);
    column->addStretch(1);
    btnAvanc3 = new QPushButton(texts::kAdvance, columnHost);
    btnAvanc3->setObjectName(QStringLiteral("btnAvanc3"));
    btnAvanc3->setEnabled(false);
    btnAvanc3->setMinimumHeight(34);
    column->addWidget(btnAvanc3);
    connect(btnAvanc3, &QPushButton::clicked, this, &TfrmExamination::btnAvanc3Click);
    row->addWidget(columnHost);
    row->addStretch(1);

    // clicked carries the new checked state, so releasing a button sets the mode to None. The
    // Render that follows re-checks both buttons from EditMode, which releases the other one.
    connect(spbAddCell, &QToolButton::clicked, this, [this](bool down) {
        Editing_.SetEditMode(down ? TEditMode::Add : TEditMode::None);
        Render();
    });
    connect(spbDeleteCell, &QToolButton::clicked, this, [this](bool down) {
        Editing_.SetEditMode(down ? TEditMode::Delete : TEditMode::None);
        Render();
    });
    connect(spbRestoreCell, &QToolButton::clicked, this, &TfrmExamination::spbRestoreCellClick);
    // Each marks button stores its mode in Display().Marks and redraws through DisplayModeClick.
    const auto marksButton = [this](QToolButton* button, TDisplayModes::TMarks mode) {
        connect(button, &QToolButton::clicked, this, [this, mode] {
            Editing_.Display().Marks = mode;
            DisplayModeClick();
        });
    };
    marksButton(spbCellCenter, TDisplayModes::TMarks::Centres);
    marksButton(spbCellEdge, TDisplayModes::TMarks::Edges);
    marksButton(spbCellAll, TDisplayModes::TMarks::All);
    connect(spbCellsBW, &QToolButton::clicked, this, [this] {
        Editing_.Display().ColourBySides = false;
        DisplayModeClick();
    });
    connect(spbCellsColor, &QToolButton::clicked, this, [this] {
        Editing_.Display().ColourBySides = true;
        DisplayModeClick();
    });
    // A redraw happens only on a real change. RenderEditPage sets the slider under a signal
    // blocker, so it does not come back through here.
    connect(TranspBar, &QSlider::valueChanged, this, [this](int position) {
        if (Editing_.Display().Transparency != position) {
            Editing_.Display().Transparency = position;
            DisplayModeClick();
        }
    });
    // Switching between the original and contrast view uses ViewButtonClick, which shows the frame
    // again rather than redrawing it.
    connect(origBtn, &QToolButton::clicked, this, [this] {
        Editing_.Display().ContrastView = false;
        ViewButtonClick();
    });
    connect(procBtn, &QToolButton::clicked, this, [this] {
        Editing_.Display().ContrastView = true;
        ViewButtonClick();
    });
    return page;
}

// Arriving through the button takes the review page's current frame, but only if that index is
// within the buffer and has a valid ROI. Otherwise the previous edit frame is kept.
void TfrmExamination::ArriveOnEditPage(bool byButton) {
    if (byButton) {
        // "Avançar" brings the frame last shown on the review page into the editing view.
        const int current = Review_.CurrentIndex();
        if (current >= 0 && current < Session_.Frames().BGetCount() &&
            Session_.Frames().BHasValidROI(static_cast<std::uint16_t>(current))) {
            Editing_.SetEditFrame(current);
        }
    }
    // The thumbnails are built only on the first arrival.
    if (!Editing_.ThumbnailsBuilt()) {
        Editing_.BuildThumbnails();
    }
    const int frame = Editing_.EditFrame();
    if (frame >= 0) {
        // Arriving by button redraws the frame with the display modes, while any other arrival
        // only shows it. With no edit frame (-1), neither happens.
        if (byButton) {
            Editing_.RedrawWithDisplayModes(frame);
        } else {
            Editing_.ShowWithDisplayModes(frame);
        }
    }
}

void TfrmExamination::SelectThumbnail(int index) {
    Editing_.SelectThumbnail(index);
    Render();
}

void TfrmExamination::imgFrameToPlotMouseDown(Qt::MouseButton button,
                                              Qt::KeyboardModifiers modifiers, int x, int y) {
    // CellEditOf turns the button, modifiers and edit mode into an edit. Only when EditAt reports
    // a change are the edit page and the view refreshed, and this refresh goes through
    // RenderEditPage rather than Render.
    if (Editing_.EditAt(x, y, CellEditOf(button, modifiers, Editing_.EditMode()))) {
        RenderEditPage();
        ShowView();
    }
}

void TfrmExamination::spbRestoreCellClick() {
    // Render runs after the restore so the page shows the restored cells.
    Editing_.RestoreCells();
    Render();
}

void TfrmExamination::DisplayModeClick() {
    // The redraw marks the frame as used, as every showing of a frame does.
    Editing_.RedrawWithDisplayModes(Editing_.EditFrame());
    Render();
}

void TfrmExamination::zoomBarChange(int position) {
    // Only the crop is redrawn, using the stored zoom.
    Editing_.Display().Zoom = position;
    ShowZoomedCrop();
}

// This shows the edit frame again with the current modes, if there is one, then renders.
void TfrmExamination::ViewButtonClick() {
    const int frame = Editing_.EditFrame();
    if (frame >= 0) {
        Editing_.ShowWithDisplayModes(frame);
    }
    Render();
}

// The choice applies to the current edit frame, and Render updates the indicator colour and the
// buttons.
void TfrmExamination::spbUseItClick(bool use) {
    Editing_.SetUseInCalculation(use);
    Render();
}

void TfrmExamination::spbPrintItClick(bool print) {
    Editing_.SetPrintIt(print);
    Render();
}

// The strip is rebuilt only when the frames it should show differ from the ones on screen. The
// views on screen are read back through their tags. When the thumbnails are not built, the wanted
// list is empty and the strip is cleared.
void TfrmExamination::RebuildThumbnailStrip() {
    const auto wanted = Editing_.ThumbnailsBuilt() ? Editing_.Thumbnails() : std::vector<int>{};
    const QList<TImageView*> existing =
        ThumbnailHost_->findChildren<TImageView*>(QString(), Qt::FindDirectChildrenOnly);
    std::vector<int> shown;
    for (const TImageView* view : existing) {
        shown.push_back(view->Tag());
    }
    if (shown == wanted && existing.size() == static_cast<qsizetype>(wanted.size())) {
        return;
    }
    // All old views are deleted, and each wanted frame gets a new view named "img" + index and
    // tagged with that index.
    qDeleteAll(existing);
    const TBFrameBuffer& frames = Session_.Frames();
    int k = 0;
    for (const int j : wanted) {
        auto* view = new TImageView(ThumbnailHost_);
        view->setObjectName(QStringLiteral("img%1").arg(j));
        view->setToolTip(view->objectName());
        view->SetTag(j);
        view->SetStretch(true);
        view->setGeometry(10, 10 + k * kThumbnailStep, kThumbnailWidth, kThumbnailHeight);
        view->SetImage(frames.BGetFrame(static_cast<std::uint16_t>(j)).Image);
        view->setCursor(Qt::PointingHandCursor);
        view->show();
        // The lambda captures the frame index j, so a click selects that frame regardless of where
        // its thumbnail sits in the strip.
        connect(
            view, &TImageView::MouseDown, this,
            [this, j](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { SelectThumbnail(j); });
        ++k;
    }
    // The host grows with the number of thumbnails. Three thumbnails make it 180x410, and an empty
    // strip makes it 180x20.
    ThumbnailHost_->resize(kThumbnailWidth + 20, 20 + k * kThumbnailStep);
}

// The crop view is hidden and cleared when the edit frame is outside the buffer, when the
// processed crop is null, or when the zoomed geometry has no width or height.
void TfrmExamination::ShowZoomedCrop() {
    const int frame = Editing_.EditFrame();
    if (frame < 0 || frame >= Session_.Frames().BGetCount()) {
        imgFrameToPlot->Clear();
        imgFrameToPlot->hide();
        return;
    }
    const auto i = static_cast<std::uint16_t>(frame);
    const QImage& crop = Session_.Frames().BGetCropProcessed(i);
    const TZoomedCropGeometry g = Editing_.ZoomedCrop();
    // The tag is set before the crop is checked, so it follows the edit frame even when nothing is
    // drawn.
    imgFrameToPlot->SetTag(frame);
    if (crop.isNull() || g.Width <= 0 || g.Height <= 0) {
        imgFrameToPlot->Clear();
        imgFrameToPlot->hide();
        return;
    }
    imgFrameToPlot->SetImage(crop);
    imgFrameToPlot->setGeometry(g.Left, g.Top, g.Width, g.Height);
    imgFrameToPlot->show();
}

// Every value shows "-" when there is no valid edit frame. Otherwise the frame's figures and its
// pachymetry, scaled by PixelToPaq, are formatted.
void TfrmExamination::ShowFrameResults() {
    const int frame = Editing_.EditFrame();
    const TBFrameBuffer& frames = Session_.Frames();
    if (frame < 0 || frame >= frames.BGetCount()) {
        for (QLabel* value : FrameResultValues_) {
            value->setText(QStringLiteral("-"));
        }
        return;
    }
    const auto i = static_cast<std::uint16_t>(frame);
    const TMorphometryText text = FormatMorphometry(
        FrameFigures(frames.BGetFrame(i), frames.BGetPachymetry(i, Session_.Context().PixelToPaq)));
    const QString values[] = {text.CellCount, text.AnalysedArea, text.Density, text.AreaSD,
                              text.MinArea,   text.MeanArea,     text.MaxArea, text.Hexagonal,
                              text.AreaCV,    text.Pachymetry};
    // Only as many values are written as there are both labels and values.
    for (std::size_t k = 0; k < FrameResultValues_.size() && k < std::size(values); ++k) {
        FrameResultValues_[k]->setText(values[k]);
    }
}

// The whole edit page is pushed from the Editing_ state. Qt's setChecked does not emit clicked, so
// these calls do not trigger the click handlers. The slider's valueChanged does fire, which is why
// it is set under a blocker.
void TfrmExamination::RenderEditPage() {
    const TDisplayModes& display = Editing_.Display();
    (display.ColourBySides ? spbCellsColor : spbCellsBW)->setChecked(true);
    switch (display.Marks) {
    case TDisplayModes::TMarks::Centres:
        spbCellCenter->setChecked(true);
        break;
    case TDisplayModes::TMarks::Edges:
        spbCellEdge->setChecked(true);
        break;
    case TDisplayModes::TMarks::All:
        spbCellAll->setChecked(true);
        break;
    }
    (display.ContrastView ? procBtn : origBtn)->setChecked(true);
    if (TranspBar->value() != display.Transparency) {
        const QSignalBlocker blocker(TranspBar);
        TranspBar->setValue(display.Transparency);
    }
    TranspBar->setVisible(display.TransparencyShown());
    transpLbl->setVisible(display.TransparencyShown());
    pnlLegend->setVisible(display.LegendShown());
    spbAddCell->setChecked(Editing_.EditMode() == TEditMode::Add);
    spbDeleteCell->setChecked(Editing_.EditMode() == TEditMode::Delete);

    RebuildThumbnailStrip();
    const int frame = Editing_.EditFrame();
    const std::vector<int>& strip = Editing_.Thumbnails();
    const auto at = std::find(strip.begin(), strip.end(), frame);
    // The indicator is moved to thumbnail k and lowered beneath it. For k = 2 it moves to y = 266.
    if (frame >= 0 && Editing_.ThumbnailsBuilt() && at != strip.end()) {
        const int k = static_cast<int>(at - strip.begin());
        shpIndicator->move(6, 6 + k * kThumbnailStep);
        Fill(shpIndicator, Editing_.EditFrameUsed() ? kUsedColour : kUnusedColour);
        shpIndicator->show();
        shpIndicator->lower();
    } else {
        shpIndicator->hide();
    }
    (Editing_.EditFrameUsed() || frame < 0 ? spbUseIt : spbDontUseIt)->setChecked(true);
    (Editing_.EditFrameIsReportFrame() ? spbPrintIt : spbDontPrintIt)->setChecked(true);
    // Whether the report button is enabled depends only on Editing_.GenerateReportEnabled().
    spbGenerateReport->setEnabled(Editing_.GenerateReportEnabled());
    ShowZoomedCrop();
    ShowFrameResults();
}

} // namespace endomira
