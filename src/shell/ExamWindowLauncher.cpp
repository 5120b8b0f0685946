/*
 * Opens examination windows for the examination managers. The factory builds the window, and Host
 * places it as a maximised child of the main window and relays its destruction as
 * ExaminationClosed. ExaminationOpen finds the window by its name.
 */
#include "ExamWindowLauncher.h"

#include "UfrmMain.h"

namespace endomira {

TExamWindowLauncher::TExamWindowLauncher(TfrmMain& main, TDataModule1& dataModule)
    : TExamLauncher(&main), Main_(main), Factory_(dataModule) {}

bool TExamWindowLauncher::ExaminationOpen() const {
    return TfrmMain::IsFormOpen(QStringLiteral("frmExamination"));
}

void TExamWindowLauncher::OpenNewExam(const TNewExamRequest& request) {
    TNewExamStart start;
    start.Request = request;
    // The new examination takes the camera flips the main window holds now: both axes for the
    // auxiliary camera, only the horizontal one for the main camera.
    start.AuxFlipHorizontal = Main_.AuxFlipHorizontal();
    start.AuxFlipVertical = Main_.AuxFlipVertical();
    start.MainFlipHorizontal = Main_.MainFlipHorizontal();
    Host(Factory_.NewExamination(start));
}

void TExamWindowLauncher::OpenStoredExam(int examId) {
    Host(Factory_.StoredExamination(examId));
}

void TExamWindowLauncher::Host(QWidget* window) {
    // The factory may give no window; nothing is then hosted or connected.
    if (window == nullptr) {
        return;
    }
    // Told after the window is gone, outside its destruction, so that the managers' searches
    // see no examination window.
    connect(window, &QObject::destroyed, this, &TExamLauncher::ExaminationClosed,
            Qt::QueuedConnection);
    // A maximised child holds the menu, so the main window's commands stay disabled while the
    // examination is open.
    Main_.AddChildWindow(window, TChildPlacement::Maximised);
}

} // namespace endomira
