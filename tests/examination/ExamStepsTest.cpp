/*
 * Checks the examination's step rules without widgets. ApplyExamEvent turns a starting TExamSteps
 * and an event into the tabs shown, the active page and the step buttons enabled. AdvanceFrom and
 * ChooseTab move the active page only when the rules allow it, and KeyActionOf maps a key on a
 * page to an action. TExamSession is checked too: it builds the eye, fixation, exam row, age and
 * steps from a TExamContext, for either a new or a stored examination.
 */
#include "ExamSteps.h"
#include "ExamSession.h"

#include <gtest/gtest.h>

#include <vector>

namespace endomira {
namespace {

using Tabs = std::array<bool, kExamPageCount>;
using Buttons = std::array<bool, kExamPageCount - 1>;

// Every tab shown, page 1 active and every step button on: the rows below show what each
// event takes away or adds.
TExamSteps Everything() {
    // Tabs has one entry per page and Buttons one per page but the last, since a step button leads
    // from its page to the next.
    TExamSteps s;
    s.TabVisible = {true, true, true, true};
    s.ActivePage = 1;
    s.AdvanceEnabled = {true, true, true};
    return s;
}

// One table row. Name is streamed into every failure message so a failing row can be told apart in
// a single loop.
struct TStepRow {
    const char* Name;
    TExamSteps From;
    TExamEvent Event;
    Tabs Visible;
    int Active;
    Buttons Advance;
};

TEST(ExamSteps, EachEventShowsAndHidesItsTabs) {
    // A default-constructed state. Rows that start from it show what an event turns on, and rows
    // that start from Everything() show what it turns off.
    const TExamSteps fresh{};
    // For example, "eye changed" from Everything() hides tabs 1 and 2, shows tab 3 and leaves page
    // 1 and all three buttons as they were. "saved" hides every tab but leaves the buttons on and
    // makes page 3 the active page.
    const std::vector<TStepRow> rows = {
        {"created", Everything(), TExamEvent::Created, {1, 0, 0, 0}, 0, {0, 0, 0}},
        {"stored exam", fresh, TExamEvent::StoredExamShown, {0, 0, 0, 1}, 3, {0, 0, 0}},
        {"eye changed", Everything(), TExamEvent::EyeChanged, {1, 0, 0, 1}, 1, {1, 1, 1}},
        {"capture clicked", fresh, TExamEvent::CaptureRequested, {1, 1, 0, 0}, 0, {1, 0, 0}},
        {"capture restarted",
         Everything(),
         TExamEvent::CaptureRestarted,
         {1, 0, 0, 0},
         1,
         {0, 0, 0}},
        {"ROI drawn", fresh, TExamEvent::RoiDrawn, {1, 0, 0, 0}, 0, {0, 1, 0}},
        {"frame analysed", fresh, TExamEvent::FrameAnalysed, {1, 0, 1, 0}, 0, {0, 0, 0}},
        {"report generated", fresh, TExamEvent::ReportGenerated, {1, 0, 0, 1}, 0, {0, 0, 1}},
        {"saved", Everything(), TExamEvent::ExamSaved, {0, 0, 0, 0}, 3, {1, 1, 1}},
        {"other eye", Everything(), TExamEvent::OtherEye, {1, 0, 0, 0}, 0, {0, 0, 0}},
    };
    // Each field is checked with its own EXPECT, so one wrong field does not hide the others in
    // the same row.
    for (const TStepRow& row : rows) {
        const TExamSteps s = ApplyExamEvent(row.From, row.Event);
        EXPECT_EQ(s.TabVisible, row.Visible) << row.Name;
        EXPECT_EQ(s.ActivePage, row.Active) << row.Name;
        EXPECT_EQ(s.AdvanceEnabled, row.Advance) << row.Name;
    }
}

TEST(ExamSteps, StepButtonsMoveOnlyFromTheirOwnActivePage) {
    // From the empty state, CaptureRequested enables only button 0. Button 1 is refused twice:
    // first because page 0 is the active page, then, on page 1, because nothing has enabled it
    // until RoiDrawn.
    TExamSteps s = ApplyExamEvent(TExamSteps{}, TExamEvent::CaptureRequested);
    EXPECT_FALSE(AdvanceFrom(s, 1)) << "page 1's button while page 0 is shown";
    ASSERT_TRUE(AdvanceFrom(s, 0));
    EXPECT_EQ(s.ActivePage, 1);
    EXPECT_FALSE(AdvanceFrom(s, 1)) << "no ROI drawn yet";
    s = ApplyExamEvent(s, TExamEvent::RoiDrawn);
    ASSERT_TRUE(AdvanceFrom(s, 1));
    EXPECT_EQ(s.ActivePage, 2);
    // After the move, the page the button leads to has its tab shown.
    EXPECT_TRUE(s.TabVisible[2]);
}

TEST(ExamSteps, HiddenTabsCannotBeChosen) {
    TExamSteps s = ApplyExamEvent(TExamSteps{}, TExamEvent::CaptureRequested);
    // After CaptureRequested only tabs 0 and 1 are visible, so page 2 is refused and page 1 is
    // accepted.
    EXPECT_FALSE(ChooseTab(s, 2));
    EXPECT_TRUE(ChooseTab(s, 1));
    EXPECT_EQ(s.ActivePage, 1);
    // ExamSaved hides every tab and makes page 3 active, so even page 0 is refused and the active
    // page stays 3.
    s = ApplyExamEvent(s, TExamEvent::ExamSaved);
    EXPECT_FALSE(ChooseTab(s, 0));
    EXPECT_EQ(s.ActivePage, 3);
}

TEST(ExamSteps, KeysByPage) {
    struct TKeyRow {
        int Page;
        TExamKey Key;
        TExamKeyAction Action;
    };
    // Enter and Space act only on page 0, and the arrows only on page 1. The keys tried on pages 2
    // and 3 give None.
    const std::vector<TKeyRow> rows = {
        {0, TExamKey::Enter, TExamKeyAction::AutoCapture},
        {0, TExamKey::Space, TExamKeyAction::Capture},
        {0, TExamKey::Left, TExamKeyAction::None},
        {1, TExamKey::Space, TExamKeyAction::None}, // no capture from the review page
        {1, TExamKey::Left, TExamKeyAction::PreviousFrame},
        {1, TExamKey::Up, TExamKeyAction::LastFrame},
        {1, TExamKey::Right, TExamKeyAction::NextFrame},
        {1, TExamKey::Down, TExamKeyAction::FirstFrame},
        {2, TExamKey::Left, TExamKeyAction::None},
        {3, TExamKey::Enter, TExamKeyAction::None},
    };
    for (const TKeyRow& row : rows) {
        // The enum class has no stream operator, so the key is printed as its number.
        EXPECT_EQ(KeyActionOf(row.Page, row.Key), row.Action)
            << "page " << row.Page << " key " << static_cast<int>(row.Key);
    }
}

TEST(ExamSession, FixationSideFollowsTheEyeOfTheMoment) {
    struct TFixRow {
        std::uint8_t Eye;
        std::uint16_t Hour;
        const char* Text;
    };
    // For OD, hours 2 and 4 read N and hours 8 and 10 read T. OS swaps the two sides, and hours 0,
    // 6 and 12 carry no side.
    const std::vector<TFixRow> rows = {
        {kEyeOD, 0, "0h"},     {kEyeOD, 2, "2h (N)"},   {kEyeOD, 4, "4h (N)"},
        {kEyeOD, 6, "6h"},     {kEyeOD, 8, "8h (T)"},   {kEyeOD, 10, "10h (T)"},
        {kEyeOD, 12, "12h"},   {kEyeOS, 2, "2h (T)"},   {kEyeOS, 4, "4h (T)"},
        {kEyeOS, 8, "8h (N)"}, {kEyeOS, 10, "10h (N)"}, {kEyeOS, 6, "6h"},
    };
    for (const TFixRow& row : rows) {
        // A new session for each row, so no eye or fixation carries over from the row before.
        TExamSession session{TExamContext{}};
        session.SelectEye(row.Eye);
        session.SetFixation(row.Hour);
        EXPECT_EQ(FixationText(session.Fixation()), QString::fromUtf8(row.Text))
            << "eye " << int(row.Eye) << " hour " << row.Hour;
    }
    // A later change of eye keeps the side chosen.
    TExamSession session{TExamContext{}};
    // The side is fixed when the hour is set (N here). Switching to OS afterwards keeps N,
    // although the table shows that hour 2 set under OS reads T.
    session.SetFixation(2);
    session.SelectEye(kEyeOS);
    EXPECT_EQ(session.Fixation().FixSide, QStringLiteral("N"));
}

TEST(ExamSession, NewAndStoredExaminations) {
    TExamContext context;
    context.Doctor = {7, QStringLiteral("Ana Lima"), QStringLiteral("12345")};
    context.Patient.Id = 42;
    context.Patient.Nascimento = QStringLiteral("14/03/1950");
    context.Patient.Prontuario = 901;
    context.Today = QDate(2026, 3, 13);
    TExamSession fresh(context);
    // A new examination has no stored row yet, so its id is -1, and no report frame has been
    // chosen.
    EXPECT_EQ(fresh.Exam().EXM_ID, -1);
    EXPECT_EQ(fresh.Exam().EXM_MEDICO, 7);
    EXPECT_EQ(fresh.Exam().EXM_PACIENTE, 42);
    EXPECT_EQ(fresh.Exam().PAC_PRONTUARIO, 901);
    // Born 14/03/1950 and examined 13/03/2026: 2026 - 1950 = 76, less one because the birthday has
    // not come yet, which gives 75.
    EXPECT_EQ(fresh.PatientAge(), 75) << "the day before the birthday";
    EXPECT_EQ(fresh.ReportFrame(), -1);
    EXPECT_EQ(fresh.Steps().ActivePage, 0);

    TExame stored;
    stored.EXM_ID = 9;
    stored.EXM_OLHO = 1;
    stored.EXM_FIX_POS = 10;
    stored.EXM_FIX_SIDE = QStringLiteral("N");
    stored.EXM_DATA = QStringLiteral("14/03/2020");
    context.StoredExam = stored;
    TExamSession shown(context);
    EXPECT_TRUE(shown.ShowingStoredExam());
    EXPECT_EQ(shown.Exam().EXM_ID, 9);
    // EXM_OLHO 1 gives kEyeOS, and the stored hour and side give the text "10h (N)".
    EXPECT_EQ(shown.Eye(), kEyeOS);
    EXPECT_EQ(FixationText(shown.Fixation()), QStringLiteral("10h (N)"));
    // The age is counted on the stored date, 14/03/2020, which is exactly the 70th birthday, so
    // the result is 70.
    EXPECT_EQ(shown.PatientAge(), 70) << "on the examination's date";
    // A stored examination opens with only the results tab shown and active, the same as the
    // StoredExamShown row.
    EXPECT_EQ(shown.Steps().TabVisible, (Tabs{false, false, false, true}));
    EXPECT_EQ(shown.Steps().ActivePage, 3);
}

} // namespace
} // namespace endomira
