/*
 * Declares the examination window and the page control it drives. The window owns the session
 * together with its capture, editing and review models, the two camera channels and pointers to
 * every widget of its pages. Render reads the session's steps and pushes them into the page
 * control's tabs, the shown page, the step buttons and the header. The operator's clicks and keys
 * go to the handlers, which update the models and then call Render again. Open and Current allow
 * one window at a time, and the engine factory and closed callback are set before the window is
 * shown.
 */
#pragma once

#include "CaptureModel.h"
#include "ExamContext.h"
#include "ExamSession.h"
#include "FrameEditing.h"
#include "FrameReview.h"
#include "UBVideoGrabber.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QScrollArea;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace endomira {

class TImageView;
class TVGrabber_Espec_C;
class TVGrabber_Espec_L;

// The page control of the examination: its tabs drawn as buttons in the window's colours, and
// its pages. The page shown is set by the window, also when its tab is hidden (the results of a
// saved examination stay on screen without tabs); the operator's click on a tab is only reported.
class TExamPageControl : public QWidget {
    Q_OBJECT

public:
    explicit TExamPageControl(QWidget* parent = nullptr);

    void AddPage(QWidget* page, const QString& caption);
    int Count() const;
    QWidget* Page(int index) const;
    QString Caption(int index) const;
    // Hides or shows a page's tab without changing the page on screen.
    void SetTabVisible(int index, bool visible);
    bool IsTabVisible(int index) const;
    // Shows the page even when its tab is hidden, and moves the drawn selection to it.
    void SetActivePage(int index);
    int ActivePage() const;
    // The raw bar; the index changes it makes on its own are not what the page control shows.
    QTabBar* TabBar() const { return Bar_; }

signals:
    // Emitted for a click on an existing tab; the page is not changed, the receiver decides.
    void TabClicked(int index);

private:
    // Always a TExamTabBar, which SetActivePage relies on when it casts.
    QTabBar* Bar_ = nullptr;
    QStackedWidget* Stack_ = nullptr;
};

// The examination window: one examination of one eye from capture to results, or a stored
// examination shown again. It renders the examination's models (session, steps, capture) and
// forwards the operator's actions to them. Only one exists at a time.
class TfrmExamination : public QWidget {
    Q_OBJECT

public:
    explicit TfrmExamination(TExamContext context, QWidget* parent = nullptr);
    ~TfrmExamination() override;

    // The window that exists, if any.
    static TfrmExamination* Current();
    // Creates the window as a maximised child of the workspace (or alone without one) and shows
    // it; nullptr when an examination window already exists.
    static TfrmExamination* Open(TExamContext context, QMdiArea* workspace = nullptr);

    // Builds the camera channels' engines; tests script them. Set before the window is shown.
    void SetEngineFactory(TVideoEngineFactory factory) { EngineFactory_ = std::move(factory); }
    // Called once when the window closes (the examination manager refreshes its lists).
    void SetClosedCallback(std::function<void()> callback) { Closed_ = std::move(callback); }

    // References to members, valid for as long as the window lives.
    TExamSession& Session() { return Session_; }
    TCaptureModel& Capture() { return Capture_; }
    TFrameReview& Review() { return Review_; }
    TFrameEditing& Editing() { return Editing_; }
    // Null until a camera is started and again after the channels are released.
    TVGrabber_Espec_C* MainChannel() const { return MainChannel_.get(); }
    TVGrabber_Espec_L* AuxChannel() const { return AuxChannel_.get(); }
    QTimer* CaptureTimer() const { return tmrDelay; }

    // Shows what the models hold: tabs, pages, step buttons, header and capture page.
    void Render();

    // Header and frame.
    void SpbSairClick();
    void pgExaminationChange(int page);
    void btnAvanc1Click();
    void btnAvanc2Click();
    void btnAvanc3Click();

    // Capture page.
    void spbODClick();
    void spbOSClick();
    void spbFixationClick();
    void spbOKFixationClick();
    void SetFixation(QRadioButton* button);
    void spbCameraSettingsClick();
    void spbOkCamSettingsClick();
    void spbCaptureClick();
    void spbAutoCaptureClick();
    void spbUndoClick();
    void tmrDelayTimer();
    void StartMainCamera();
    void ResetCapture();

    // Review page.
    void GoToFrame(TNavCommand command, int number = 0);
    // Button and key shortcuts onto GoToFrame; none of them takes a frame number.
    void spbGoToFirstFrameClick() { GoToFrame(TNavCommand::First); }
    void spbGoToPreviousFrameClick() { GoToFrame(TNavCommand::Previous); }
    void spbGoToNextFrameClick() { GoToFrame(TNavCommand::Next); }
    void spbGoToLastFrameClick() { GoToFrame(TNavCommand::Last); }
    void edtGoToImg2Change(const QString& text);
    void imgActualMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void imgActualMouseMove(Qt::KeyboardModifiers modifiers, int x, int y);
    void imgActualMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void ChangeSensitivity(TSensitivityPreset preset);
    void ShowSensitivity();
    void InitFrameNavigation();

    // Editing page.
    void SelectThumbnail(int index);
    void imgFrameToPlotMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x,
                                 int y);
    void spbRestoreCellClick();
    void DisplayModeClick();
    void zoomBarChange(int position);
    void ViewButtonClick();
    void spbUseItClick(bool use);
    void spbPrintItClick(bool print);

signals:
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildHeader(QWidget* header);
    QWidget* BuildCapturePage();
    QWidget* BuildReviewPage();
    QWidget* BuildEditPage();
    void ArriveOnReviewPage(bool byButton);
    void ArriveOnEditPage(bool byButton);
    void RenderReviewPage();
    void RenderEditPage();
    void ShowView();
    void ShowZoomedCrop();
    void ShowFrameResults();
    void RebuildThumbnailStrip();
    void ReportAnalysis(TFrameAnalysisResult result);
    void BuildFixationPanel(QWidget* page);
    void BuildCameraSettingsPanel(QWidget* page);

    void FillHeader();
    void PrepareCapturePage();
    void StartAuxCamera();
    void ReleaseChannels();
    void SyncTimer();
    void ShowLastCaptured();
    void RenderCapturePage();
    void LoadCameraSettingBar(QSlider* bar, int index);
    void ApplyCameraBar(QSlider* bar, int position);
    void ChooseEye(std::uint8_t eye);
    void ReportCaptureRequest(TCaptureRequest outcome);
    bool HandleKey(int key);

    // Declaration order is construction order: Editing_ must stay above Review_, which receives
    // it.
    TExamSession Session_;
    TCaptureModel Capture_;
    TFrameEditing Editing_;
    TFrameReview Review_;
    // Stored only; the cameras use it once they are started.
    TVideoEngineFactory EngineFactory_;
    // May be empty; closeEvent checks it before calling and calls it at most once.
    std::function<void()> Closed_;
    std::unique_ptr<TVGrabber_Espec_C> MainChannel_;
    std::unique_ptr<TVGrabber_Espec_L> AuxChannel_;
    // Set on the first show of a new examination, so the capture page is prepared only once.
    bool Prepared_ = false;
    // Set by the first accepted close; it guards the close question, the release and the
    // notifications.
    bool ClosedOnce_ = false;
    // The frames generation Render last saw; a different value from the session means the frames
    // were replaced.
    std::uint32_t SeenFramesGeneration_ = 0;

    // Header.
    QFrame* pnlPatientData = nullptr;
    QLineEdit* edtPatientName = nullptr;
    QLineEdit* edtDateOfBirth = nullptr;
    QLineEdit* edtAge = nullptr;
    QLineEdit* edtSex = nullptr;
    QLabel* lbl_Idade = nullptr;
    QLabel* Lbl_Eye = nullptr;
    QLabel* Lbl_Fix = nullptr;
    QLineEdit* edtDoctorName = nullptr;
    QLineEdit* edtDoctorCRM = nullptr;
    QFrame* Pnl_Exm_Time = nullptr;
    QLabel* Lbl_ExmDate = nullptr;
    QToolButton* SpbSair = nullptr;

    // Its pages are the four below, at indices 0 to 3 in the order they are declared here.
    TExamPageControl* pgExamination = nullptr;
    QWidget* tbsCapture = nullptr;
    QWidget* tbsCapturedFrames = nullptr;
    QWidget* tbsImgProcess = nullptr;
    QWidget* tbsResults = nullptr;
    QPushButton* btnAvanc1 = nullptr;
    QPushButton* btnAvanc2 = nullptr;
    QPushButton* btnAvanc3 = nullptr;

    // Capture page.
    QToolButton* spbOD = nullptr;
    QToolButton* spbOS = nullptr;
    QButtonGroup* EyeGroup_ = nullptr;
    QToolButton* spbFixation = nullptr;
    QFrame* pnlFixation = nullptr;
    QLabel* lblPortionL = nullptr;
    QLabel* lblPortionD = nullptr;
    QLabel* lblFixationStatus = nullptr;
    QToolButton* spbOKFixation = nullptr;
    QToolButton* spbCameraSettings = nullptr;
    QFrame* pnlCameraSettings = nullptr;
    QSlider* trbBrightness = nullptr;
    QSlider* trbContrast = nullptr;
    QSlider* trbGain = nullptr;
    QCheckBox* chkAutoGain = nullptr;
    QToolButton* spbOkCamSettings = nullptr;
    QFrame* pnlMainCam = nullptr;
    QFrame* pnlAuxCam = nullptr;
    QFrame* pnlLastFrame = nullptr;
    TImageView* imgLastCapturedImage = nullptr;
    QProgressBar* pgbBufferSize = nullptr;
    QToolButton* spbCapture = nullptr;
    QToolButton* spbAutoCapture = nullptr;
    QToolButton* spbUndo = nullptr;
    // Owned by the window, which stops it on every accepted close.
    QTimer* tmrDelay = nullptr;
    int LastShownCount_ = -1;

    // Review page.
    TImageView* imgPrevious = nullptr;
    TImageView* imgActual = nullptr;
    TImageView* imgNext = nullptr;
    QLabel* lblImgActual = nullptr;
    QToolButton* spbGoToFirstFrame = nullptr;
    QToolButton* spbGoToPreviousFrame = nullptr;
    QToolButton* spbGoToNextFrame = nullptr;
    QToolButton* spbGoToLastFrame = nullptr;
    QLineEdit* edtGoToImg2 = nullptr;
    QLabel* lblFrameIDValue = nullptr;
    QLabel* lblAreaValue = nullptr;
    QLabel* lblDimensionValue = nullptr;
    QLabel* lblPaqValue = nullptr;
    QLabel* lblFixationValue = nullptr;
    QToolButton* btnPredefinedYes = nullptr;
    QToolButton* btnPredefinedNo = nullptr;
    QToolButton* spbHighSensibility = nullptr;
    QToolButton* spbNormalSensibility = nullptr;
    QToolButton* spbLowSensibility = nullptr;
    QLabel* lblSensibilityInfo = nullptr;
    qint64 ShownPrevious_ = -1;
    qint64 ShownNext_ = -1;

    // Editing page.
    QScrollArea* scbImages = nullptr;
    QWidget* ThumbnailHost_ = nullptr;
    QFrame* shpIndicator = nullptr;
    QToolButton* spbUseIt = nullptr;
    QToolButton* spbDontUseIt = nullptr;
    QToolButton* spbPrintIt = nullptr;
    QToolButton* spbDontPrintIt = nullptr;
    QToolButton* spbGenerateReport = nullptr;
    QFrame* pnlZoom = nullptr;
    TImageView* imgFrameToPlot = nullptr;
    QSlider* zoomBar = nullptr;
    QToolButton* spbCellsBW = nullptr;
    QToolButton* spbCellsColor = nullptr;
    QToolButton* spbCellCenter = nullptr;
    QToolButton* spbCellEdge = nullptr;
    QToolButton* spbCellAll = nullptr;
    QToolButton* origBtn = nullptr;
    QToolButton* procBtn = nullptr;
    QSlider* TranspBar = nullptr;
    QLabel* transpLbl = nullptr;
    QFrame* pnlLegend = nullptr;
    QToolButton* spbAddCell = nullptr;
    QToolButton* spbDeleteCell = nullptr;
    QToolButton* spbRestoreCell = nullptr;
    QGroupBox* gpbFrameResults = nullptr;
    std::vector<QLabel*> FrameResultValues_;
};

} // namespace endomira
