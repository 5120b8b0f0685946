/*
 * Works out which examination tabs are shown, which page is active and which "Avançar" buttons
 * respond. Each event maps the current steps to new ones, and the navigation calls change them in
 * place only when the rules allow. Keyboard keys are turned into actions only on the capture and
 * review pages.
 */
#include "ExamSteps.h"

namespace endomira {

namespace {

// Sets the tab visibility of each listed page. The pages are not range-checked, so callers pass
// only 0 to 3.
void Show(TExamSteps& s, std::initializer_list<int> pages, bool visible) {
    for (const int page : pages) {
        s.TabVisible[static_cast<std::size_t>(page)] = visible;
    }
}

} // namespace

TExamSteps ApplyExamEvent(TExamSteps s, TExamEvent event) {
    switch (event) {
    case TExamEvent::Created:
        // Discards the incoming state and returns the defaults: only the capture tab is shown and
        // no button responds.
        return TExamSteps{};
    case TExamEvent::StoredExamShown:
        // A stored examination opens on the results page alone and cannot go back.
        s.TabVisible = {false, false, false, true};
        s.ActivePage = 3;
        s.AdvanceEnabled = {};
        break;
    case TExamEvent::EyeChanged:
        // Changing the eye hides the review and editing tabs, while their advance flags stay as
        // they were.
        Show(s, {1, 2}, false);
        break;
    case TExamEvent::CaptureRequested:
        Show(s, {1}, true);
        s.AdvanceEnabled[0] = true;
        break;
    case TExamEvent::CaptureRestarted:
        Show(s, {1, 2, 3}, false);
        s.AdvanceEnabled = {};
        break;
    case TExamEvent::RoiDrawn:
        s.AdvanceEnabled[1] = true;
        break;
    case TExamEvent::FrameAnalysed:
        Show(s, {2}, true);
        break;
    case TExamEvent::ReportGenerated:
        Show(s, {3}, true);
        s.AdvanceEnabled[2] = true;
        break;
    case TExamEvent::ExamSaved:
        // Every tab is hidden but the results page stays active, so the saved examination stays on
        // screen and no tab can be chosen.
        s.TabVisible = {false, false, false, false};
        s.ActivePage = 3;
        break;
    case TExamEvent::OtherEye:
        s.TabVisible = {true, false, false, false};
        s.ActivePage = 0;
        s.AdvanceEnabled = {};
        break;
    }
    return s;
}

bool AdvanceFrom(TExamSteps& s, int page) {
    // Only pages 0 to 2 have a next page. For example, when page 1 is active and RoiDrawn has set
    // AdvanceEnabled[1], page 2 becomes active and its tab appears.
    if (page < 0 || page >= kExamPageCount - 1 || s.ActivePage != page ||
        !s.AdvanceEnabled[static_cast<std::size_t>(page)]) {
        return false;
    }
    s.ActivePage = page + 1;
    // The next page is reached through its button even before its own event shows its tab.
    s.TabVisible[static_cast<std::size_t>(page + 1)] = true;
    return true;
}

bool ChooseTab(TExamSteps& s, int page) {
    // Choosing the tab that is already active counts as no change.
    if (page < 0 || page >= kExamPageCount || !s.TabVisible[static_cast<std::size_t>(page)] ||
        s.ActivePage == page) {
        return false;
    }
    s.ActivePage = page;
    return true;
}

} // namespace endomira

namespace endomira {

// Only page 0 (Enter and Space) and page 1 (the four arrow keys) respond. Every other page and key
// gives None.
TExamKeyAction KeyActionOf(int activePage, TExamKey key) {
    if (activePage == static_cast<int>(TExamPage::Capture)) {
        switch (key) {
        case TExamKey::Enter:
            return TExamKeyAction::AutoCapture;
        case TExamKey::Space:
            return TExamKeyAction::Capture;
        default:
            return TExamKeyAction::None;
        }
    }
    if (activePage == static_cast<int>(TExamPage::CapturedFrames)) {
        switch (key) {
        case TExamKey::Left:
            return TExamKeyAction::PreviousFrame;
        case TExamKey::Up:
            return TExamKeyAction::LastFrame;
        case TExamKey::Right:
            return TExamKeyAction::NextFrame;
        case TExamKey::Down:
            return TExamKeyAction::FirstFrame;
        default:
            return TExamKeyAction::None;
        }
    }
    return TExamKeyAction::None;
}

} // namespace endomira
