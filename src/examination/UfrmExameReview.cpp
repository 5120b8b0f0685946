// The review page of the examination window: the captured frames one by one, the ROI drawn on
// the current frame, its pachymetry, and the detection sensitivity.
#include "UfrmExame.h"

#include "CellOverlay.h"
#include "ExamTexts.h"
#include "ExamWidgets.h"
#include "ImageView.h"
#include "MessageService.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace endomira {

namespace {

// Builds a review-page button 30 high that stretches sideways to fill its cell and never takes
// keyboard focus.
QToolButton* AddButton(QWidget* parent, const char* name, const QString& caption,
                       const QString& hint) {
    QToolButton* button = MakeTextButton(parent, name, caption, hint);
    button->setMinimumHeight(30);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Shows a frame picture, or nothing.
void ShowPicture(TImageView* view, const QImage& picture) {
    if (picture.isNull()) {
        view->Clear();
    } else {
        view->SetImage(picture);
    }
}

} // namespace

// The page is returned without a parent. The current-frame view is sized to the frame and Review_
// is told the same size, so mouse positions reach Review_ unscaled.
QWidget* TfrmExamination::BuildReviewPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tbsCapturedFrames"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 4, 6, 6);
    AddPageHeading(page, layout, texts::kReviewHeading, nullptr, texts::kReviewHelp, "Label8");

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    layout->addLayout(row, 1);

    // The neighbours' thumbnails.
    auto* thumbs = new QVBoxLayout;
    // Each thumbnail is a caption above a 168×148 view that stretches its picture to fit. The view
    // shows a pointing cursor because a click on it moves to that neighbour.
    const auto thumbnail = [&](const char* name, const char* labelName, const QString& caption) {
        auto* label = new QLabel(caption, page);
        label->setObjectName(QString::fromLatin1(labelName));
        auto* view = new TImageView(page);
        view->setObjectName(QString::fromLatin1(name));
        view->setFixedSize(168, 148);
        view->SetStretch(true);
        view->setCursor(Qt::PointingHandCursor);
        thumbs->addWidget(label);
        thumbs->addWidget(view);
        return view;
    };
    imgPrevious = thumbnail("imgPrevious", "lblImgPrevious", texts::kPreviousImage);
    thumbs->addSpacing(12);
    imgNext = thumbnail("imgNext", "lblImgNext", texts::kNextImage);
    thumbs->addStretch(1);
    row->addLayout(thumbs);
    // The button and position of the click are ignored, so any press on a thumbnail acts like the
    // matching navigation button.
    connect(
        imgPrevious, &TImageView::MouseDown, this,
        [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { spbGoToPreviousFrameClick(); });
    connect(imgNext, &TImageView::MouseDown, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { spbGoToNextFrameClick(); });

    // The current frame, one view pixel per frame pixel, so that ROI positions are frame pixels.
    auto* centre = new QVBoxLayout;
    lblImgActual = new QLabel(page);
    lblImgActual->setObjectName(QStringLiteral("lblImgActual"));
    centre->addWidget(lblImgActual);
    imgActual = new TImageView(page);
    imgActual->setObjectName(QStringLiteral("imgActual"));
    imgActual->setFixedSize(kFrameWidth, kFrameHeight);
    imgActual->setMouseTracking(true); // the predefined rectangle follows the mouse
    imgActual->setCursor(Qt::CrossCursor);
    centre->addWidget(imgActual);
    centre->addStretch(1);
    row->addLayout(centre);
    // Review_ must get the same size as the fixed view size set above, or the ROI it computes
    // would not line up with the picture.
    Review_.SetViewSize(kFrameWidth, kFrameHeight);
    connect(imgActual, &TImageView::MouseDown, this, &TfrmExamination::imgActualMouseDown);
    connect(imgActual, &TImageView::MouseMove, this, &TfrmExamination::imgActualMouseMove);
    connect(imgActual, &TImageView::MouseUp, this, &TfrmExamination::imgActualMouseUp);

    auto* columnHost = new QWidget(page);
    columnHost->setFixedWidth(270);
    auto* column = new QVBoxLayout(columnHost);
    column->setContentsMargins(0, 0, 0, 0);
    auto* nav = new QGridLayout;
    spbGoToFirstFrame =
        AddButton(columnHost, "spbGoToFirstFrame", texts::kFirstImage, texts::kFirstImageHint);
    spbGoToPreviousFrame = AddButton(columnHost, "spbGoToPreviousFrame", texts::kPreviousImage2,
                                     texts::kPreviousImageHint);
    spbGoToNextFrame =
        AddButton(columnHost, "spbGoToNextFrame", texts::kNextImage2, texts::kNextImageHint);
    spbGoToLastFrame =
        AddButton(columnHost, "spbGoToLastFrame", texts::kLastImage, texts::kLastImageHint);
    // First and Last sit on the top row, with Previous and Next below them.
    nav->addWidget(spbGoToFirstFrame, 0, 0);
    nav->addWidget(spbGoToLastFrame, 0, 1);
    nav->addWidget(spbGoToPreviousFrame, 1, 0);
    nav->addWidget(spbGoToNextFrame, 1, 1);
    column->addLayout(nav);
    connect(spbGoToFirstFrame, &QToolButton::clicked, this,
            &TfrmExamination::spbGoToFirstFrameClick);
    connect(spbGoToPreviousFrame, &QToolButton::clicked, this,
            &TfrmExamination::spbGoToPreviousFrameClick);
    connect(spbGoToNextFrame, &QToolButton::clicked, this, &TfrmExamination::spbGoToNextFrameClick);
    connect(spbGoToLastFrame, &QToolButton::clicked, this, &TfrmExamination::spbGoToLastFrameClick);

    auto* go = new QHBoxLayout;
    auto* goLabel = new QLabel(texts::kGoTo, columnHost);
    goLabel->setObjectName(QStringLiteral("Label31"));
    edtGoToImg2 = new QLineEdit(columnHost);
    edtGoToImg2->setObjectName(QStringLiteral("edtGoToImg2"));
    // Every change to the text, one keystroke at a time, is tried as a frame number. The page is
    // updated only when Review_ reports that it moved.
    edtGoToImg2->setMaxLength(5);
    edtGoToImg2->setFixedWidth(70);
    go->addWidget(goLabel);
    go->addWidget(edtGoToImg2);
    go->addStretch(1);
    column->addLayout(go);
    connect(edtGoToImg2, &QLineEdit::textChanged, this, &TfrmExamination::edtGoToImg2Change);

    auto* info = new QGridLayout;
    const auto infoRow = [&](int line, const char* name, const char* valueName,
                             const QString& caption) {
        auto* label = new QLabel(caption, columnHost);
        label->setObjectName(QString::fromLatin1(name));
        // "-" stays in each value until RenderReviewPage writes the frame's data.
        auto* value = new QLabel(QStringLiteral("-"), columnHost);
        value->setObjectName(QString::fromLatin1(valueName));
        info->addWidget(label, line, 0);
        info->addWidget(value, line, 1);
        return value;
    };
    lblFrameIDValue = infoRow(0, "lblFrameID", "lblFrameIDValue", texts::kFrameId);
    lblAreaValue = infoRow(1, "lblArea", "lblAreaValue", texts::kRoiArea);
    lblDimensionValue = infoRow(2, "lblDimension", "lblDimensionValue", texts::kRoiDimension);
    lblPaqValue = infoRow(3, "lblPaq", "lblPaqValue", texts::kPachymetry);
    lblFixationValue = infoRow(4, "lblFixation", "lblFixationValue", texts::kFixationShort);
    column->addLayout(info);

    auto* predefined = new QGroupBox(texts::kPredefinedSize, columnHost);
    predefined->setObjectName(QStringLiteral("GroupBox5"));
    auto* predefinedRow = new QHBoxLayout(predefined);
    btnPredefinedYes = AddButton(predefined, "btnPredefinedYes", texts::kYes, QString());
    btnPredefinedNo = AddButton(predefined, "btnPredefinedNo", texts::kNo, QString());
    predefinedRow->addWidget(btnPredefinedYes);
    predefinedRow->addWidget(btnPredefinedNo);
    Exclusive(this, {btnPredefinedYes, btnPredefinedNo});
    // No is checked at start. Each button's handler passes the choice to Review_ and redraws the
    // current frame so the ROI drawing follows it.
    btnPredefinedNo->setChecked(true);
    column->addWidget(predefined);
    connect(btnPredefinedYes, &QToolButton::clicked, this, [this] {
        Review_.SetPredefined(true);
        ShowView();
    });
    connect(btnPredefinedNo, &QToolButton::clicked, this, [this] {
        Review_.SetPredefined(false);
        ShowView();
    });

    auto* sensitivity = new QGroupBox(texts::kSensitivityGroup, columnHost);
    sensitivity->setObjectName(QStringLiteral("GroupBox1"));
    auto* sensitivityLayout = new QVBoxLayout(sensitivity);
    auto* presets = new QHBoxLayout;
    spbHighSensibility = AddButton(sensitivity, "spbHighSensibility", texts::kHighSensitivity,
                                   texts::kHighSensitivityHint);
    spbNormalSensibility = AddButton(sensitivity, "spbNormalSensibility", texts::kNormalSensitivity,
                                     texts::kNormalSensitivityHint);
    spbLowSensibility = AddButton(sensitivity, "spbLowSensibility", texts::kLowSensitivity,
                                  texts::kLowSensitivityHint);
    presets->addWidget(spbHighSensibility);
    presets->addWidget(spbNormalSensibility);
    presets->addWidget(spbLowSensibility);
    Exclusive(this, {spbHighSensibility, spbNormalSensibility, spbLowSensibility});
    // Normal starts checked and the info label starts with the Normal text, so the two agree
    // before any frame is shown.
    spbNormalSensibility->setChecked(true);
    sensitivityLayout->addLayout(presets);
    lblSensibilityInfo = new QLabel(texts::kNormalSensitivityInfo, sensitivity);
    lblSensibilityInfo->setObjectName(QStringLiteral("lblSensibilityInfo"));
    lblSensibilityInfo->setWordWrap(true);
    lblSensibilityInfo->setAlignment(Qt::AlignCenter);
    lblSensibilityInfo->setMinimumHeight(48);
    sensitivityLayout->addWidget(lblSensibilityInfo);
    column->addWidget(sensitivity);
    // Pairs each sensitivity button with the preset it applies and the info text shown while the
    // mouse is over it.
    const struct {
        QToolButton* Button;
        TSensitivityPreset Preset;
        const QString* Info;
    } buttons[] = {
        {spbHighSensibility, TSensitivityPreset::High, &texts::kHighSensitivityInfo},
        {spbNormalSensibility, TSensitivityPreset::Normal, &texts::kNormalSensitivityInfo},
        {spbLowSensibility, TSensitivityPreset::Low, &texts::kLowSensitivityInfo}};
    for (const auto& b : buttons) {
        // The preset is captured by value, so each handler applies its own preset to the current
        // frame.
        connect(b.Button, &QToolButton::clicked, this,
                [this, preset = b.Preset] { ChangeSensitivity(preset); });
        // The hint of the button under the mouse; the group shows the chosen one's again.
        b.Button->setProperty("endomiraInfo", *b.Info);
        // WA_Hover makes Qt send hover events to the button, and installing this window as the
        // filter routes those events to its event filter.
        b.Button->setAttribute(Qt::WA_Hover);
        b.Button->installEventFilter(this);
    }
    // Both group boxes are filtered and get hover events too, so leaving them reaches the same
    // filter.
    sensitivity->installEventFilter(this);
    sensitivity->setAttribute(Qt::WA_Hover);
    predefined->installEventFilter(this);
    predefined->setAttribute(Qt::WA_Hover);

    column->addStretch(1);
    btnAvanc2 = new QPushButton(texts::kAdvance, columnHost);
    btnAvanc2->setObjectName(QStringLiteral("btnAvanc2"));
    // The Advance button starts disabled.
    btnAvanc2->setEnabled(false);
    btnAvanc2->setMinimumHeight(34);
    column->addWidget(btnAvanc2);
    connect(btnAvanc2, &QPushButton::clicked, this, &TfrmExamination::btnAvanc2Click);
    row->addWidget(columnHost);
    row->addStretch(1);
    return page;
}

// After Review_ starts again, the sensitivity buttons are set to match the frame it now points at.
void TfrmExamination::InitFrameNavigation() {
    Review_.Init();
    ShowSensitivity();
}

// Existing thumbnails are cleared first. SetEditFrame(-1) is called only when the page is reached
// by the button.
void TfrmExamination::ArriveOnReviewPage(bool byButton) {
    if (Editing_.ThumbnailsBuilt()) {
        Editing_.ClearThumbnails();
    }
    if (byButton) {
        Editing_.SetEditFrame(-1);
    }
    InitFrameNavigation();
}

// Nothing is redrawn unless Review_ reports that the frame changed.
void TfrmExamination::GoToFrame(TNavCommand command, int number) {
    if (Review_.GoToFrame(command, number)) {
        ShowSensitivity();
        Render();
    }
}

void TfrmExamination::edtGoToImg2Change(const QString& text) {
    if (Review_.GoToFrameText(text)) {
        ShowSensitivity();
        Render();
    }
}

void TfrmExamination::ShowSensitivity() {
    const int current = Review_.CurrentIndex();
    // The index is checked to lie between 0 and count-1 before the cast to std::uint16_t. With 5
    // frames, index 5 or -1 returns at once and leaves the buttons as they were.
    if (current < 0 || current >= Session_.Frames().BGetCount()) {
        return;
    }
    switch (PresetOf(Session_.Frames().BGetSensitivity(static_cast<std::uint16_t>(current)))) {
    case TSensitivityPreset::High:
        spbHighSensibility->setChecked(true);
        break;
    case TSensitivityPreset::Low:
        spbLowSensibility->setChecked(true);
        break;
    case TSensitivityPreset::Normal:
        spbNormalSensibility->setChecked(true);
        break;
    }
}

// A negative index means there is no current frame, so nothing is reanalysed. Otherwise Editing_
// reanalyses the frame with the preset and the outcome is reported.
void TfrmExamination::ChangeSensitivity(TSensitivityPreset preset) {
    const int current = Review_.CurrentIndex();
    if (current < 0) {
        return;
    }
    ReportAnalysis(Editing_.ChangeSensitivity(current, preset));
}

// Render comes first, so the new analysis is on screen behind the message. Only TooFewCells
// produces a message.
void TfrmExamination::ReportAnalysis(TFrameAnalysisResult result) {
    Render();
    if (result == TFrameAnalysisResult::TooFewCells) {
        ShowMessageBox(texts::kTooFewCells, texts::kLimitTitle);
    }
}

void TfrmExamination::imgActualMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x,
                                         int y) {
    // The view is redrawn only when Review_ asks for it.
    const TViewDrawing drawing = Review_.MouseDown(button, x, y);
    if (drawing.Refresh) {
        ShowView();
    }
}

void TfrmExamination::imgActualMouseMove(Qt::KeyboardModifiers, int x, int y) {
    const TViewDrawing drawing = Review_.MouseMove(x, y);
    // With no rectangles to draw, the bitmap is left alone and no repaint is requested.
    if (drawing.NotXor.empty()) {
        return;
    }
    // The rectangles are painted straight onto the view's bitmap. The painter is ended before
    // update so all painting is finished before the view repaints.
    QPainter canvas(&imgActual->Bitmap());
    for (const TRect& r : drawing.NotXor) {
        DrawRubberBand(canvas, r);
    }
    canvas.end();
    imgActual->update();
}

void TfrmExamination::imgActualMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x,
                                       int y) {
    const TRoiRelease release = Review_.MouseUp(button, x, y);
    // Until Review_ reports the ROI as done, a release only ends the gesture. A finished ROI has
    // its analysis result reported.
    if (!release.Done) {
        return;
    }
    ReportAnalysis(release.Analysis);
}

// Shows the picture Editing_ currently has for the current frame, or clears the view when that
// picture is null.
void TfrmExamination::ShowView() {
    ShowPicture(imgActual, Editing_.View());
}

void TfrmExamination::RenderReviewPage() {
    lblImgActual->setText(Review_.ImageCaption());
    const TFrameReview::TFrameInfo info = Review_.FrameInfo();
    lblFrameIDValue->setText(info.Id);
    lblAreaValue->setText(info.Area);
    lblDimensionValue->setText(info.Dimension);
    lblPaqValue->setText(info.Pachymetry);
    lblFixationValue->setText(info.Fixation);
    // The current frame is redrawn on every render, so the ROI and the labels always agree.
    ShowView();
    // The neighbours' thumbnails change only when the neighbours' pictures do.
    const TBFrameBuffer& frames = Session_.Frames();
    // An index outside the frame buffer gives a null picture, which clears the view. The key of
    // the picture last shown is kept in ShownPrevious_ or ShownNext_, passed by reference, so
    // renders with unchanged neighbours do not redraw them.
    const auto thumb = [&frames](TImageView* view, int index, qint64& shown) {
        const QImage picture = index >= 0 && index < frames.BGetCount()
                                   ? frames.BGetFrame(static_cast<std::uint16_t>(index)).Image
                                   : QImage();
        if (picture.cacheKey() != shown) {
            shown = picture.cacheKey();
            ShowPicture(view, picture);
        }
    };
    thumb(imgPrevious, Review_.PreviousIndex(), ShownPrevious_);
    thumb(imgNext, Review_.NextIndex(), ShownNext_);
}

} // namespace endomira
