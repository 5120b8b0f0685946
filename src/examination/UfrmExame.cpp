// The examination window's frame: header, page control, step buttons, keys, start and close.
// The pages live in files of their own.
#include "UfrmExame.h"

#include "Artwork.h"
#include "ExamTexts.h"
#include "MessageService.h"
#include "UBVideoGrabber_Espec_C.h"
#include "UBVideoGrabber_Espec_L.h"
#include "UfrmReport.h"
#include "VideoPreview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <qdrawutil.h>

namespace endomira {

namespace {

// Fills both the window's background and every tab, so the tabs blend into the window around them.
const QColor kWindowColour(217, 232, 236);    // 15526105
// Pen for the tab captions; the shown and hovered tabs use it too, so a caption never changes
// colour.
const QColor kTabCaptionColour(58, 110, 165); // 10841658

// A QPointer turns null by itself when the window is destroyed, so Current() and Open() stop
// seeing a closed window with no extra bookkeeping.
QPointer<TfrmExamination> gCurrent;

// Tabs drawn as buttons: the window's colour, the caption in blue 2 pixels in from the corner,
// raised under the mouse and sunken for the page shown.
class TExamTabBar final : public QTabBar {
public:
    // The page the stack shows, as set by SetActivePage; painting follows this rather than the
    // bar's own current index, which is not moved while the page's tab is hidden.
    int Shown = 0;

    // Mouse tracking is needed so mouseMoveEvent arrives with no button pressed and the hover
    // highlight can follow the pointer; without expanding, each tab keeps the width from
    // tabSizeHint.
    explicit TExamTabBar(QWidget* parent) : QTabBar(parent) {
        setMouseTracking(true);
        setDrawBase(false);
        setExpanding(false);
    }

protected:
    // Pads the caption 28 pixels across and 12 down, e.g. a caption measuring 60×15 gives a 88×27
    // tab.
    QSize tabSizeHint(int index) const override {
        const QSize text = fontMetrics().size(Qt::TextSingleLine, tabText(index));
        return QSize(text.width() + 28, text.height() + 12);
    }

    // Draws every tab itself instead of the style's tabs; hidden tabs are skipped, and a tab that
    // is neither shown nor hovered is a flat fill.
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i)) {
                continue;
            }
            // The one-pixel inset leaves a strip of the bar between neighbouring tabs.
            const QRect r = tabRect(i).adjusted(1, 1, -1, -1);
            painter.fillRect(r, kWindowColour);
            const bool shown = i == Shown;
            // The shown tab is always sunken, hovered or not; only a hovered tab that is not shown
            // is raised.
            if (shown || i == Hovered_) {
                qDrawShadePanel(&painter, r, palette(), shown, 1);
            }
            // Bold and italic are cleared so the caption does not take either from the widget's
            // font.
            QFont font = painter.font();
            font.setBold(false);
            font.setItalic(false);
            painter.setFont(font);
            painter.setPen(kTabCaptionColour);
            // The caption starts 12 pixels right of and 6 below the inset rectangle's corner,
            // clipped at its right and bottom edges.
            painter.drawText(r.adjusted(2 + 10, 2 + 4, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                             tabText(i));
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        // tabAt gives -1 off any tab, which clears the highlight; a repaint happens only when the
        // hovered tab changes.
        const int hovered = tabAt(event->position().toPoint());
        if (hovered != Hovered_) {
            Hovered_ = hovered;
            update();
        }
        QTabBar::mouseMoveEvent(event);
    }

    // Leaving the bar clears the highlight, since no move event follows once the pointer is
    // outside.
    void leaveEvent(QEvent* event) override {
        Hovered_ = -1;
        update();
        QTabBar::leaveEvent(event);
    }

private:
    // -1 means no tab is under the mouse.
    int Hovered_ = -1;
};

// The label is parented, so Qt's object tree owns and deletes it; callers keep only the returned
// pointer.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The header fields only display data: read-only and without focus, so Tab never stops on them.
QLineEdit* AddReadOnlyEdit(QWidget* parent, const char* name, int width) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setMinimumWidth(width);
    return edit;
}

// Turns a Qt key code into the examination's key set; Return and the keypad's Enter both become
// Enter, and every key not listed becomes Other.
TExamKey ExamKeyOf(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TExamKey::Enter;
    case Qt::Key_Space:
        return TExamKey::Space;
    case Qt::Key_Left:
        return TExamKey::Left;
    case Qt::Key_Up:
        return TExamKey::Up;
    case Qt::Key_Right:
        return TExamKey::Right;
    case Qt::Key_Down:
        return TExamKey::Down;
    default:
        return TExamKey::Other;
    }
}

} // namespace

// The bar sits above the stack, and the stack gets the stretch so it takes all the height left; a
// tab click is only reported, never switches the stack by itself.
TExamPageControl::TExamPageControl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    Bar_ = new TExamTabBar(this);
    Bar_->setObjectName(QStringLiteral("pgExaminationTabs"));
    Bar_->setFocusPolicy(Qt::NoFocus);
    Stack_ = new QStackedWidget(this);
    layout->addWidget(Bar_);
    layout->addWidget(Stack_, 1);
    // tabBarClicked reports -1 for a click that misses every tab, so only real tabs are forwarded.
    // The bar may still move its own current index, but painting follows Shown, so the look
    // changes only once the window calls SetActivePage.
    connect(Bar_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0) {
            emit TabClicked(index);
        }
    });
}

// The stack and bar indices stay paired only while every page is added here, one tab per page, in
// the same order.
void TExamPageControl::AddPage(QWidget* page, const QString& caption) {
    Stack_->addWidget(page);
    // Signals are blocked so the current-index change the bar makes on receiving its first tab
    // reaches no one.
    const QSignalBlocker blocker(Bar_);
    Bar_->addTab(caption);
}

int TExamPageControl::Count() const {
    return Stack_->count();
}

QWidget* TExamPageControl::Page(int index) const {
    return Stack_->widget(index);
}

QString TExamPageControl::Caption(int index) const {
    return Bar_->tabText(index);
}

void TExamPageControl::SetTabVisible(int index, bool visible) {
    // Only a real change reaches the bar: setting a tab to the visibility it already has drops
    // a layout the bar has deferred, and the tab would then be shown without room.
    if (Bar_->isTabVisible(index) == visible) {
        return;
    }
    // Blocked so any current-index change the bar makes while a tab is hidden or shown is not
    // reported.
    const QSignalBlocker blocker(Bar_);
    Bar_->setTabVisible(index, visible);
}

bool TExamPageControl::IsTabVisible(int index) const {
    return Bar_->isTabVisible(index);
}

// The stack always switches, even to a page whose tab is hidden; the bar's own current index
// follows only when the tab is visible.
void TExamPageControl::SetActivePage(int index) {
    Stack_->setCurrentIndex(index);
    // The cast holds because the constructor always creates Bar_ as a TExamTabBar.
    static_cast<TExamTabBar*>(Bar_)->Shown = index;
    if (Bar_->isTabVisible(index)) {
        const QSignalBlocker blocker(Bar_);
        Bar_->setCurrentIndex(index);
    }
    // Shown is a plain field the bar does not watch, so the sunken tab moves only on this explicit
    // repaint.
    Bar_->update();
}

// Read from the stack, not the bar, because the bar's index is left behind when the page's tab is
// hidden.
int TExamPageControl::ActivePage() const {
    return Stack_->currentIndex();
}

// Members are built in their declaration order in the header; Editing_ is declared before Review_,
// so it already exists when Review_ receives it.
TfrmExamination::TfrmExamination(TExamContext context, QWidget* parent)
    : QWidget(parent), Session_(std::move(context)), Capture_(Session_), Editing_(Session_),
      Review_(Session_, Editing_), Results_(Session_) {
    // Set first, so Current() already returns this window while the rest of the constructor runs.
    gCurrent = this;
    setObjectName(QStringLiteral("frmExamination"));
    setWindowTitle(texts::kWindowCaption);
    // Closing frees the window, and gCurrent then turns null so a new examination can be opened.
    setAttribute(Qt::WA_DeleteOnClose);
    // The cameras' live pictures are shown in their panels, whichever window showed a camera
    // first in this run.
    UsePreviewWidgets();
    // Without auto-fill the palette's Window colour would not be painted behind the children.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kWindowColour);
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);

    pnlPatientData = new QFrame(this);
    pnlPatientData->setObjectName(QStringLiteral("pnlPatientData"));
    pnlPatientData->setFrameShape(QFrame::StyledPanel);
    BuildHeader(pnlPatientData);
    layout->addWidget(pnlPatientData);

    pgExamination = new TExamPageControl(this);
    pgExamination->setObjectName(QStringLiteral("pgExamination"));
    // The AddPage order fixes the indices 0 to 3; the handlers compare those indices with
    // TExamPage values cast to int, so the order must follow that enum.
    tbsCapture = BuildCapturePage();
    tbsCapturedFrames = BuildReviewPage();
    tbsImgProcess = BuildEditPage();
    tbsResults = BuildResultsPage();
    pgExamination->AddPage(tbsCapture, texts::kPageCapture);
    pgExamination->AddPage(tbsCapturedFrames, texts::kPageCapturedFrames);
    pgExamination->AddPage(tbsImgProcess, texts::kPageImgProcess);
    pgExamination->AddPage(tbsResults, texts::kPageResults);
    layout->addWidget(pgExamination, 1);
    connect(pgExamination, &TExamPageControl::TabClicked, this,
            &TfrmExamination::pgExaminationChange);

    // Owned by the window; closeEvent stops it on every close.
    tmrDelay = new QTimer(this);
    tmrDelay->setObjectName(QStringLiteral("tmrDelay"));
    tmrDelay->setTimerType(Qt::PreciseTimer);
    connect(tmrDelay, &QTimer::timeout, this, &TfrmExamination::tmrDelayTimer);

    // The window sees the keys before its controls.
    qApp->installEventFilter(this);
    // The header is filled and a stored examination loaded before the first Render, so the first
    // paint already shows the session's state.
    FillHeader();
    if (Session_.ShowingStoredExam()) {
        ShowStoredExam();
    }
    Render();
}

TfrmExamination::~TfrmExamination() {
    qApp->removeEventFilter(this);
    // A window destroyed without a close still stops its channels; after a close, both pointers
    // are already reset and nothing happens.
    ReleaseChannels();
}

TfrmExamination* TfrmExamination::Current() {
    return gCurrent.data();
}

TfrmExamination* TfrmExamination::Open(TExamContext context, QMdiArea* workspace) {
    // A second examination window is refused while one exists, so the caller has to handle
    // nullptr.
    if (Current() != nullptr) {
        return nullptr;
    }
    auto* window = new TfrmExamination(std::move(context));
    if (workspace != nullptr) {
        QMdiSubWindow* sub = workspace->addSubWindow(window);
        // With delete-on-close on both the frame and the window, closing either frees both.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // E.g. the frame is named "frmExaminationFrame".
        sub->setObjectName(window->objectName() + QStringLiteral("Frame"));
        sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
        sub->showMaximized();
    } else {
        window->show();
    }
    return window;
}

// Row 0 holds patient, birth date, age, eye and fixation, and row 1 holds doctor, CRM and the exam
// time across columns 4 to 6. Column 7 stretches, which pushes the back button and the logo (each
// two rows high) to the right.
void TfrmExamination::BuildHeader(QWidget* header) {
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);

    grid->addWidget(AddLabel(header, "lblPatientName", texts::kPatientLabel), 0, 0);
    edtPatientName = AddReadOnlyEdit(header, "edtPatientName", 320);
    grid->addWidget(edtPatientName, 0, 1);
    grid->addWidget(AddLabel(header, "lblBirthDate", texts::kBirthLabel), 0, 2);
    edtDateOfBirth = AddReadOnlyEdit(header, "edtDateOfBirth", 90);
    grid->addWidget(edtDateOfBirth, 0, 3);
    lbl_Idade = AddLabel(header, "lbl_Idade", texts::kAgeDesign);
    grid->addWidget(lbl_Idade, 0, 4);
    // These starting texts hold only until Render writes the session's eye and fixation.
    Lbl_Eye = AddLabel(header, "Lbl_Eye", texts::EyeLabelText(QStringLiteral("OD")));
    grid->addWidget(Lbl_Eye, 0, 5);
    Lbl_Fix = AddLabel(header, "Lbl_Fix", texts::FixationLabelText(QStringLiteral("0h")));
    grid->addWidget(Lbl_Fix, 0, 6);
    QFont strong = Lbl_Eye->font();
    strong.setBold(true);
    Lbl_Eye->setFont(strong);
    Lbl_Fix->setFont(strong);

    grid->addWidget(AddLabel(header, "lblDoctorName", texts::kDoctorLabel), 1, 0);
    edtDoctorName = AddReadOnlyEdit(header, "edtDoctorName", 320);
    grid->addWidget(edtDoctorName, 1, 1);
    grid->addWidget(AddLabel(header, "lblCRM", texts::kCRMLabel), 1, 2);
    edtDoctorCRM = AddReadOnlyEdit(header, "edtDoctorCRM", 90);
    grid->addWidget(edtDoctorCRM, 1, 3);

    Pnl_Exm_Time = new QFrame(header);
    Pnl_Exm_Time->setObjectName(QStringLiteral("Pnl_Exm_Time"));
    auto* timeLayout = new QHBoxLayout(Pnl_Exm_Time);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->addWidget(AddLabel(Pnl_Exm_Time, "lblExmDateCaption", texts::kExamDateLabel));
    Lbl_ExmDate = AddLabel(Pnl_Exm_Time, "Lbl_ExmDate", QStringLiteral("00/00/0000  -  00:00:00"));
    timeLayout->addWidget(Lbl_ExmDate);
    // Kept hidden unless FillHeader finds a stored examination.
    Pnl_Exm_Time->hide();
    grid->addWidget(Pnl_Exm_Time, 1, 4, 1, 3);

    // Part of the header, out of sight: the age and sex of the patient row.
    edtAge = AddReadOnlyEdit(header, "edtAge", 40);
    edtSex = AddReadOnlyEdit(header, "edtSex", 40);
    // Hidden, yet FillHeader still writes into them, so their text can be read from the widgets.
    edtAge->hide();
    edtSex->hide();

    grid->setColumnStretch(7, 1);
    SpbSair = new QToolButton(header);
    SpbSair->setObjectName(QStringLiteral("SpbSair"));
    SpbSair->setText(texts::kBackCaption);
    SpbSair->setToolTip(texts::kBackHint);
    SpbSair->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpbSair->setMinimumSize(150, 44);
    SpbSair->setFocusPolicy(Qt::NoFocus);
    connect(SpbSair, &QToolButton::clicked, this, &TfrmExamination::SpbSairClick);
    // Spans both header rows in column 8.
    grid->addWidget(SpbSair, 0, 8, 2, 1);

    auto* logo = new QLabel(header);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(CellsLogo(50));
    grid->addWidget(logo, 0, 9, 2, 1);
}

// A stored examination shows its own date, time and doctor from the exam record; a new one shows
// the doctor from the context, and the age caption is chosen by the same case.
void TfrmExamination::FillHeader() {
    const TExamContext& context = Session_.Context();
    edtPatientName->setText(context.Patient.Nome);
    edtDateOfBirth->setText(context.Patient.Nascimento);
    edtAge->setText(QString::number(Session_.PatientAge()));
    edtSex->setText(context.Patient.Sexo);
    if (Session_.ShowingStoredExam()) {
        const TExame& exam = Session_.Exam();
        Lbl_ExmDate->setText(exam.EXM_DATA + QStringLiteral(" - ") + exam.EXM_HORA);
        Pnl_Exm_Time->show();
        lbl_Idade->setText(texts::StoredExamAgeText(Session_.PatientAge()));
        edtDoctorName->setText(exam.MED_NOME);
        edtDoctorCRM->setText(exam.MED_CRM);
    } else {
        lbl_Idade->setText(texts::NewExamAgeText(Session_.PatientAge()));
        edtDoctorName->setText(context.Doctor.Name);
        edtDoctorCRM->setText(context.Doctor.CRM);
    }
}

void TfrmExamination::Render() {
    // SeenFramesGeneration_ starts at 0, so a session whose generation is already different resets
    // review and editing on the first Render. The reset comes before the pages are drawn so that
    // no page shows an index into the old frames.
    if (Session_.FramesGeneration() != SeenFramesGeneration_) {
        // The frames were replaced: nothing under review or editing refers to the old ones.
        SeenFramesGeneration_ = Session_.FramesGeneration();
        Review_.Reset();
        Editing_.Reset();
    }
    const TExamSteps& steps = Session_.Steps();
    for (int page = 0; page < kExamPageCount; ++page) {
        // SetTabVisible passes only real changes to the bar, so calling this on every Render costs
        // nothing for tabs that stay as they are.
        pgExamination->SetTabVisible(page, steps.TabVisible[static_cast<std::size_t>(page)]);
    }
    // Sets the page even when its tab is hidden.
    pgExamination->SetActivePage(steps.ActivePage);
    btnAvanc1->setEnabled(steps.AdvanceEnabled[0]);
    btnAvanc2->setEnabled(steps.AdvanceEnabled[1]);
    btnAvanc3->setEnabled(steps.AdvanceEnabled[2]);
    Lbl_Eye->setText(texts::EyeLabelText(EyeName(Session_.Eye())));
    Lbl_Fix->setText(texts::FixationLabelText(FixationText(Session_.Fixation())));
    RenderCapturePage();
    RenderReviewPage();
    RenderEditPage();
    RenderResultsPage();
}

void TfrmExamination::pgExaminationChange(int page) {
    // The operator chose a tab; the steps decide whether that page may be shown.
    if (!ChooseTab(Session_.Steps(), page)) {
        return;
    }
    // Every tab click puts the editing page's view back on the contrast image.
    Editing_.Display().ContrastView = true;
    if (page == static_cast<int>(TExamPage::CapturedFrames)) {
        // false marks arrival by tab click, as opposed to arrival by a step button.
        ArriveOnReviewPage(false);
    } else if (page == static_cast<int>(TExamPage::ImgProcess)) {
        ArriveOnEditPage(false);
    }
    // A tab click ends with the editing view empty: a thumbnail chooses its frame.
    Editing_.SetEditFrame(-1);
    Render();
}

// The page changes only when the steps accept the advance; on refusal nothing is redrawn.
void TfrmExamination::btnAvanc1Click() {
    if (AdvanceFrom(Session_.Steps(), static_cast<int>(TExamPage::Capture))) {
        ArriveOnReviewPage(true);
        Render();
    }
}

void TfrmExamination::btnAvanc2Click() {
    if (AdvanceFrom(Session_.Steps(), static_cast<int>(TExamPage::CapturedFrames))) {
        ArriveOnEditPage(true);
        Render();
    }
}

// The last step has no page of its own to prepare; Render alone shows where the steps now stand.
void TfrmExamination::btnAvanc3Click() {
    if (AdvanceFrom(Session_.Steps(), static_cast<int>(TExamPage::ImgProcess))) {
        Render();
    }
}

void TfrmExamination::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Prepared_ keeps the capture page from being prepared again on a later show, such as after a
    // minimise; a stored examination never prepares it.
    if (!Prepared_ && !Session_.ShowingStoredExam()) {
        Prepared_ = true;
        PrepareCapturePage();
    }
}

void TfrmExamination::SpbSairClick() {
    // close() returns false when closeEvent ignored the event (the operator answered No); the MDI
    // frame then stays open as well.
    if (!close()) {
        return;
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->close();
    }
}

void TfrmExamination::closeEvent(QCloseEvent* event) {
    // The question is asked only before the first accepted close; a later close of the same
    // window, such as the one for its frame, goes straight through.
    if (!ClosedOnce_) {
        // Frames not stored are not lost to a click on the wrong button.
        if (const auto question = Results_.CloseQuestion()) {
            if (ShowMessageBox(*question, texts::kQuestionTitle, mbYes | mbNo) != mbYes) {
                event->ignore();
                return;
            }
        }
    }
    // Stopped on every accepted close, so no capture tick fires into a window that is closing.
    tmrDelay->stop();
    // ClosedOnce_ makes the release, the frame reset and both notifications run at most once,
    // however many close events arrive.
    if (!ClosedOnce_) {
        ClosedOnce_ = true;
        // A stored examination never started cameras, and its frames are kept.
        if (!Session_.ShowingStoredExam()) {
            ReleaseChannels();
            Session_.ResetFrames();
        }
        if (Closed_) {
            Closed_();
        }
        emit Closed();
    }
    QWidget::closeEvent(event);
}

void TfrmExamination::ReleaseChannels() {
    // The capture model lets go of the main channel before the channel is stopped, so it cannot
    // use a stopped channel. A second call finds both pointers null and does nothing.
    Capture_.SetMainChannel(nullptr);
    if (MainChannel_) {
        MainChannel_->StopChannel();
        MainChannel_.reset();
    }
    if (AuxChannel_) {
        AuxChannel_->StopChannel();
        AuxChannel_.reset();
    }
}

bool TfrmExamination::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed on the application, so it sees hover events of every object, not
    // just this window's.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverMove) {
        // The sensitivity buttons explain themselves under the mouse; the groups around them
        // show the explanation of the chosen one again.
        const QVariant info = watched->property("endomiraInfo");
        if (info.isValid()) {
            lblSensibilityInfo->setVisible(true);
            lblSensibilityInfo->setText(info.toString());
        } else if (qobject_cast<QGroupBox*>(watched) != nullptr) {
            for (QToolButton* b : {spbHighSensibility, spbNormalSensibility, spbLowSensibility}) {
                if (b->isChecked()) {
                    lblSensibilityInfo->setText(b->property("endomiraInfo").toString());
                }
            }
        }
    }
    // A ShortcutOverride that is accepted keeps a shortcut from taking the key, which then comes
    // back as a KeyPress handled below.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Keys meant for this window only, the child window's frame included (it holds the
        // keyboard while none of the window's controls does, as on the capture page); a modal box
        // above it gets its own keys.
        const bool ours = widget != nullptr &&
                          (widget == this || isAncestorOf(widget) ||
                           (widget == parentWidget() && qobject_cast<QMdiSubWindow*>(widget)));
        if (ours && QApplication::activeModalWidget() == nullptr) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Only bare keys count; the keypad's Enter and arrows carry KeypadModifier, while Ctrl
            // or Shift combinations go on to their normal targets.
            if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
                const TExamKeyAction action =
                    KeyActionOf(Session_.Steps().ActivePage, ExamKeyOf(key->key()));
                // The action depends on the active page, so the same key can do different things
                // on different pages, or nothing at all.
                if (action != TExamKeyAction::None) {
                    if (event->type() == QEvent::ShortcutOverride) {
                        event->accept(); // the key comes back as a key press
                        return true;
                    }
                    // A held capture key is swallowed but captures only once, while the navigation
                    // keys repeat.
                    if (!key->isAutoRepeat() || action != TExamKeyAction::Capture) {
                        HandleKey(key->key());
                    }
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The action is looked up again from the current page; it returns false only when the key has no
// action there.
bool TfrmExamination::HandleKey(int key) {
    switch (KeyActionOf(Session_.Steps().ActivePage, ExamKeyOf(key))) {
    case TExamKeyAction::AutoCapture:
        spbAutoCaptureClick();
        return true;
    case TExamKeyAction::Capture:
        spbCaptureClick();
        return true;
    case TExamKeyAction::PreviousFrame:
        spbGoToPreviousFrameClick();
        return true;
    case TExamKeyAction::LastFrame:
        spbGoToLastFrameClick();
        return true;
    case TExamKeyAction::NextFrame:
        spbGoToNextFrameClick();
        return true;
    case TExamKeyAction::FirstFrame:
        spbGoToFirstFrameClick();
        return true;
    case TExamKeyAction::None:
        break;
    }
    return false;
}

} // namespace endomira
