#pragma once

#include <array>

namespace endomira {

// The four steps of an examination, one page each.
enum class TExamPage : int {
    Capture = 0,        // "Captura"
    CapturedFrames = 1, // "Imagens capturadas"
    ImgProcess = 2,     // "Edição"
    Results = 3,        // "Resultados"
};
inline constexpr int kExamPageCount = 4;

// What moves the examination from step to step.
enum class TExamEvent {
    Created,          // a new examination window
    StoredExamShown,  // a stored examination shown again
    EyeChanged,       // a click on an eye button, answered or not
    CaptureRequested, // a click on "Captura" or on the continuous capture button
    CaptureRestarted, // "Reiniciar captura" that discarded the frames
    RoiDrawn,         // the end of a ROI drawing on a frame
    FrameAnalysed,    // a frame analysed with enough cells
    ReportGenerated,  // "Gerar relatório"
    ExamSaved,        // the examination stored
    OtherEye,         // "Outro olho": a new examination of the other eye
};

// Which tabs the operator can choose, which page is shown and which "Avançar" buttons answer.
// A page whose tab is hidden cannot be chosen.
struct TExamSteps {
    std::array<bool, kExamPageCount> TabVisible{true, false, false, false};
    int ActivePage = 0;
    // The step buttons of pages 0, 1 and 2.
    std::array<bool, kExamPageCount - 1> AdvanceEnabled{};

    friend bool operator==(const TExamSteps&, const TExamSteps&) = default;
};

TExamSteps ApplyExamEvent(TExamSteps steps, TExamEvent event);

// The "Avançar" button of page: the next page becomes active, only when page is the active one
// and its button answers. Returns whether it moved.
bool AdvanceFrom(TExamSteps& steps, int page);

// The operator's click on a tab: the page becomes active when its tab is shown. Returns whether
// it changed.
bool ChooseTab(TExamSteps& steps, int page);

} // namespace endomira

namespace endomira {

// The keys the examination window answers before any control sees them.
enum class TExamKey { Enter, Space, Left, Up, Right, Down, Other };
enum class TExamKeyAction {
    None,
    AutoCapture,   // page 0, Enter
    Capture,       // page 0, Space
    PreviousFrame, // page 1, left arrow
    LastFrame,     // page 1, up arrow
    NextFrame,     // page 1, right arrow
    FirstFrame,    // page 1, down arrow
};
TExamKeyAction KeyActionOf(int activePage, TExamKey key);

} // namespace endomira
