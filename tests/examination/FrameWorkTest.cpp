// The review and editing pages' rules without widgets: navigation, the ROI drawn with the mouse,
// the pachymetry, the analysis and its limit, the cell edits, and the choices of the frames used.
#include "ExamFrames.h"
#include "ExamSession.h"
#include "FrameEditing.h"
#include "FrameReview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace endomira {
namespace {

// Editing_ keeps a reference to the session, and Review_ keeps references to both. Building them
// in declaration order, and destroying them in reverse, keeps every reference valid while it is
// held.
class FrameWork : public ::testing::Test {
protected:
    FrameWork() {
        TExamContext context;
        // At 0.0014 mm per pixel a 200 x 150 pixel ROI measures 0.28 x 0.21 mm. At 3.6 per pixel a
        // 150-pixel pachymetry line gives 540.
        context.PixelToMM = 0.0014;
        context.PixelToPaq = 3.6;
        context.Capture.MaxFrames = 50;
        Session_ = std::make_unique<TExamSession>(context);
        Editing_ = std::make_unique<TFrameEditing>(*Session_);
        Review_ = std::make_unique<TFrameReview>(*Session_, *Editing_);
    }

    void Add(const QImage& frame, int count = 1) {
        for (int i = 0; i < count; ++i) {
            // Each frame is added for eye 0 with no ROI, so it stays unanalysed until a test sets
            // one.
            ASSERT_TRUE(Session_->Frames().BAddFrame(frame, {}, 0, kFrameLevel, {}, {},
                                                     kNormalSensitivity));
        }
    }

    // A drag on the frame view.
    TRoiRelease Drag(Qt::MouseButton button, int x0, int y0, int x1, int y1) {
        Review_->MouseDown(button, x0, y0);
        Review_->MouseMove((x0 + x1) / 2, (y0 + y1) / 2);
        Review_->MouseMove(x1, y1);
        return Review_->MouseUp(button, x1, y1);
    }

    TBFrameBuffer& Frames() { return Session_->Frames(); }

    std::unique_ptr<TExamSession> Session_;
    std::unique_ptr<TFrameEditing> Editing_;
    std::unique_ptr<TFrameReview> Review_;
};

TEST_F(FrameWork, NavigationWithOneFrame) {
    Add(test::SpotsFrame(40));
    Review_->Init();
    EXPECT_EQ(Review_->ImageCaption(), QStringLiteral("Imagem 1 de 1"));
    for (const TNavCommand command :
         {TNavCommand::Previous, TNavCommand::Next, TNavCommand::First, TNavCommand::Last}) {
        Review_->GoToFrame(command);
        EXPECT_EQ(Review_->CurrentIndex(), 0);
        // With one frame, every command stays on index 0, and there is no neighbour on either side
        // and no wrap-around.
        EXPECT_EQ(Review_->PreviousIndex(), -1);
        EXPECT_EQ(Review_->NextIndex(), -1);
    }
}

TEST_F(FrameWork, NavigationAmongSeveralFramesAndTheNumberEdit) {
    Add(test::SpotsFrame(40), 4);
    Review_->Init();
    EXPECT_EQ(Review_->NextIndex(), 1);
    Review_->GoToFrame(TNavCommand::Next);
    Review_->GoToFrame(TNavCommand::Next);
    EXPECT_EQ(Review_->CurrentIndex(), 2);
    EXPECT_EQ(Review_->PreviousIndex(), 1);
    EXPECT_EQ(Review_->NextIndex(), 3);
    Review_->GoToFrame(TNavCommand::Last);
    EXPECT_EQ(Review_->CurrentIndex(), 3);
    EXPECT_EQ(Review_->NextIndex(), -1);
    Review_->GoToFrame(TNavCommand::Previous);
    EXPECT_EQ(Review_->CurrentIndex(), 2);
    EXPECT_EQ(Review_->NextIndex(), 3);

    // The number edit counts from 1. "0" and "5" fall outside 1..4, and text that is not a number
    // or is empty is refused. In each case the current frame stays at index 2.
    for (const char* text : {"0", "5", "abc", "", "-1"}) {
        EXPECT_FALSE(Review_->GoToFrameText(QString::fromLatin1(text))) << text;
        EXPECT_EQ(Review_->CurrentIndex(), 2) << text;
    }
    EXPECT_TRUE(Review_->GoToFrameText(QStringLiteral("2")));
    EXPECT_EQ(Review_->PreviousIndex(), 0);
    EXPECT_EQ(Review_->CurrentIndex(), 1);
    EXPECT_EQ(Review_->NextIndex(), 2);
    EXPECT_EQ(Review_->ImageCaption(), QStringLiteral("Imagem 2 de 4"));
}

TEST_F(FrameWork, RoiDrawnWithTheMouse) {
    Add(test::EndotheliumFrame(3));
    Review_->Init();
    // Backwards: the corners come out in order.
    const TRoiRelease release = Drag(Qt::LeftButton, 300, 200, 100, 50);
    EXPECT_TRUE(release.Done);
    EXPECT_EQ(release.Analysis, TFrameAnalysisResult::Analysed);
    EXPECT_EQ(Frames().BGetROI(0), (TRect{100, 50, 300, 200}));
    EXPECT_TRUE(Frames().BGetUseInCalculation(0));
    EXPECT_TRUE(Session_->Steps().AdvanceEnabled[1]);
    EXPECT_TRUE(Session_->Steps().TabVisible[2]);
    EXPECT_EQ(Review_->FrameInfo().Area, QStringLiteral("0.0588")); // 200 x 150 px at 1.4 µm
    EXPECT_EQ(Review_->FrameInfo().Dimension, QStringLiteral("0.2800 x 0.2100"));

    // The predefined size, clipped to the view.
    Review_->SetPredefined(true);
    struct TRow {
        int X, Y;
        TRect Roi;
    };
    for (const TRow& row : {TRow{20, 30, {0, 0, 70, 150}}, TRow{630, 100, {580, 0, 640, 220}}}) {
        Review_->MouseMove(row.X - 5, row.Y);
        Review_->MouseDown(Qt::LeftButton, row.X, row.Y);
        Review_->MouseUp(Qt::LeftButton, row.X, row.Y);
        EXPECT_EQ(Frames().BGetROI(0), row.Roi) << row.X << "," << row.Y;
    }
}

TEST_F(FrameWork, TheRubberBandErasesItsFormerRectangle) {
    Add(test::SpotsFrame(40));
    Review_->Init();
    Review_->MouseDown(Qt::LeftButton, 10, 10);
    // NotXor lists the rectangles to draw by XOR. The second move draws the new rectangle and
    // draws the first one again, and drawing the same XOR rectangle twice erases it.
    const TViewDrawing first = Review_->MouseMove(100, 80);
    const TViewDrawing second = Review_->MouseMove(120, 90);
    ASSERT_EQ(second.NotXor.size(), 2u);
    EXPECT_EQ(second.NotXor[0], (TRect{10, 10, 120, 90}));
    EXPECT_EQ(second.NotXor[1], first.NotXor[0]) << "the former rectangle is drawn again";
}

TEST_F(FrameWork, PachymetryByHandAndAutomatically) {
    Add(test::EndotheliumFrame(4));
    Review_->Init();
    Drag(Qt::LeftButton, 100, 100, 400, 350);
    const TRect roi = Frames().BGetROI(0);
    // No column of this frame has the dark-to-bright rise: the automatic line is all zero.
    EXPECT_EQ(Frames().BGetPachymetryLine(0), (TPachymetryLine{0, 0, 0}));
    // The right-button drag from x 400 to x 250 sets the line {400, 250, 150}, with 150 = 400 -
    // 250 pixels. At 3.6 per pixel that gives 540, and the ROI is not touched.
    const TRoiRelease release = Drag(Qt::RightButton, 400, 300, 250, 310);
    EXPECT_TRUE(release.Manual);
    EXPECT_EQ(Frames().BGetPachymetryLine(0), (TPachymetryLine{400, 250, 150}));
    EXPECT_EQ(Frames().BGetPachymetry(0, 3.6), 540);
    EXPECT_EQ(Review_->FrameInfo().Pachymetry, QStringLiteral("540"));
    EXPECT_EQ(Frames().BGetROI(0), roi) << "the right button leaves the ROI";
}

TEST_F(FrameWork, MoreThanThirtyCentresGoOnAndThirtyClearTheRoi) {
    Add(test::SpotsFrame(31));
    Add(test::SpotsFrame(30));
    const TRect roi{20, 20, 620, 460};
    Frames().BSetROI(0, roi);
    Frames().BSetROI(1, roi);
    // 31 centres are analysed, while 30 give TooFewCells. A failed analysis clears the ROI and the
    // Voronoi data, and the view then holds the very image of the frame, as its equal cacheKey
    // shows.
    EXPECT_EQ(Editing_->AnalyseFrame(0, kNormalSensitivity), TFrameAnalysisResult::Analysed);
    EXPECT_EQ(Frames().BGetVoronoi(0)->Count(), 31);
    EXPECT_EQ(Frames().BGetROI(0), roi);
    EXPECT_EQ(Editing_->AnalyseFrame(1, kNormalSensitivity), TFrameAnalysisResult::TooFewCells);
    EXPECT_TRUE(Frames().BGetROI(1).IsEmpty());
    EXPECT_EQ(Frames().BGetVoronoi(1), nullptr);
    EXPECT_EQ(Editing_->View().cacheKey(), Frames().BGetFrame(1).Image.cacheKey())
        << "the view shows the frame alone";
}

TEST_F(FrameWork, TheEditOfEachPress) {
    struct TRow {
        Qt::MouseButton Button;
        Qt::KeyboardModifiers Modifiers;
        TEditMode Mode;
        TCellEdit Edit;
    };
    // Ctrl with the left button always adds and Ctrl with the right always deletes. A plain left
    // click follows the mode, and a plain right click or any middle click does nothing.
    const std::vector<TRow> rows = {
        {Qt::LeftButton, Qt::NoModifier, TEditMode::Add, TCellEdit::Add},
        {Qt::LeftButton, Qt::NoModifier, TEditMode::Delete, TCellEdit::Delete},
        {Qt::LeftButton, Qt::NoModifier, TEditMode::None, TCellEdit::None},
        {Qt::LeftButton, Qt::ControlModifier, TEditMode::Delete, TCellEdit::Add},
        {Qt::LeftButton, Qt::ControlModifier, TEditMode::None, TCellEdit::Add},
        {Qt::RightButton, Qt::ControlModifier, TEditMode::Add, TCellEdit::Delete},
        {Qt::RightButton, Qt::ControlModifier, TEditMode::None, TCellEdit::Delete},
        {Qt::RightButton, Qt::NoModifier, TEditMode::Delete, TCellEdit::None},
        {Qt::MiddleButton, Qt::NoModifier, TEditMode::Add, TCellEdit::None},
        {Qt::MiddleButton, Qt::ControlModifier, TEditMode::Delete, TCellEdit::None},
    };
    for (const TRow& row : rows) {
        EXPECT_EQ(CellEditOf(row.Button, row.Modifiers, row.Mode), row.Edit)
            << row.Button << " " << row.Modifiers.toInt() << " " << static_cast<int>(row.Mode);
    }
}

TEST_F(FrameWork, EditsOnTheZoomedCropAndTheRestore) {
    Add(test::EndotheliumFrame(5));
    Frames().BSetROI(0, TRect{200, 150, 450, 400});
    ASSERT_EQ(Editing_->AnalyseFrame(0, kNormalSensitivity), TFrameAnalysisResult::Analysed);
    TDistMatrix& cells = *Frames().BGetVoronoi(0);
    const TCenterList detected = cells.Centers();
    Editing_->SetEditFrame(0);
    // The press at (100, 50) is expected to land on row 200, column 300 of the frame, inside the
    // ROI whose top-left corner is (200, 150).
    Editing_->Display().Zoom = 0; // half size: a press at (100, 50) is plot (50, 25)
    const auto hasCentre = [&cells](int row, int col) {
        const TCenterList& c = cells.Centers();
        // Entry 0 of the centre list is skipped, and CenterCount entries follow it.
        return std::any_of(c.begin() + 1, c.begin() + 1 + CenterCount(c),
                           [&](const TCenter& x) { return x.Row == row && x.Col == col; });
    };
    ASSERT_FALSE(hasCentre(200, 300));
    EXPECT_TRUE(Editing_->EditAt(100, 50, TCellEdit::Add));
    EXPECT_TRUE(hasCentre(200, 300));
    const std::uint16_t withAdded = Frames().BGetCellCount(0);

    // Deleting the cell under a press removes its centre; the statistics follow.
    EXPECT_TRUE(Editing_->EditAt(100, 50, TCellEdit::Delete));
    EXPECT_FALSE(hasCentre(200, 300));
    EXPECT_EQ(Frames().BGetCellCount(0), withAdded - 1);
    // A press whose place lies beyond the frame changes nothing.
    EXPECT_FALSE(Editing_->EditAt(2000, 50, TCellEdit::Add));

    Editing_->EditAt(60, 60, TCellEdit::Delete);
    Editing_->EditAt(140, 90, TCellEdit::Add);
    // RestoreCells undoes both edits and brings back the centres found by the last analysis.
    Editing_->RestoreCells();
    EXPECT_EQ(cells.Centers(), detected) << "the last analysis back";
}

TEST_F(FrameWork, FramesLeftOutUntilDrawnAgain) {
    Add(test::EndotheliumFrame(6), 2);
    for (std::uint16_t i = 0; i < 2; ++i) {
        Frames().BSetROI(i, TRect{100, 100, 400, 350});
        ASSERT_EQ(Editing_->AnalyseFrame(i, kNormalSensitivity), TFrameAnalysisResult::Analysed);
    }
    Editing_->BuildThumbnails();
    EXPECT_EQ(Editing_->Thumbnails(), (std::vector<int>{0, 1}));
    Editing_->SelectThumbnail(1);
    // Leaving frame 1 out drops the number of frames used in the exam statistics from 2 to 1.
    // Selecting its thumbnail again puts it back in.
    Editing_->SetUseInCalculation(false); // "Não usar"
    EXPECT_FALSE(Editing_->EditFrameUsed());
    EXPECT_EQ(Frames().BCalculateExamStatistics(3.6).FramesUsed, 1);
    Editing_->SelectThumbnail(1); // drawn again
    EXPECT_TRUE(Editing_->EditFrameUsed());
    EXPECT_EQ(Frames().BCalculateExamStatistics(3.6).FramesUsed, 2);

    // The frame printed: "Gerar relatório" answers while one is chosen.
    EXPECT_FALSE(Editing_->GenerateReportEnabled());
    // Printing frame 1 makes it the report frame. Clearing print on frame 0 leaves that choice
    // alone, while clearing it on frame 1 sets the report frame to -1 and disables "Gerar
    // relatório".
    Editing_->SetPrintIt(true);
    EXPECT_EQ(Session_->ReportFrame(), 1);
    EXPECT_TRUE(Editing_->GenerateReportEnabled());
    Editing_->SelectThumbnail(0);
    Editing_->SetPrintIt(false); // not the report frame: nothing changes
    EXPECT_EQ(Session_->ReportFrame(), 1);
    Editing_->SelectThumbnail(1);
    Editing_->SetPrintIt(false);
    EXPECT_EQ(Session_->ReportFrame(), -1);
    EXPECT_FALSE(Editing_->GenerateReportEnabled());

    // New frames: no report frame, no strip.
    Editing_->SetPrintIt(true);
    // ResetFrames clears the report frame, so report generation is off again.
    Session_->ResetFrames();
    EXPECT_FALSE(Editing_->GenerateReportEnabled());
}

TEST_F(FrameWork, SensitivityButtonsStoreAndAnalyseAgain) {
    Add(test::EndotheliumFrame(7));
    Frames().BSetROI(0, TRect{100, 100, 400, 350});
    // The High preset stores a sensitivity of -2.5 and analyses the frame again. PresetOf maps
    // -2.5 back to High and maps -3.25 to Normal.
    EXPECT_EQ(Editing_->ChangeSensitivity(0, TSensitivityPreset::High),
              TFrameAnalysisResult::Analysed);
    EXPECT_EQ(Frames().BGetSensitivity(0), -2.5);
    EXPECT_EQ(PresetOf(Frames().BGetSensitivity(0)), TSensitivityPreset::High);
    EXPECT_EQ(PresetOf(-3.25), TSensitivityPreset::Normal);
}

} // namespace
} // namespace endomira
