#pragma once

#include "ExamLauncher.h"
#include "ExaminationWindowFactory.h"

class QWidget;

namespace endomira {

class TfrmMain;

// The shell's launcher for the examination and exam review managers: the examination window it
// opens is a maximised child of the main window's workspace, recognised by its name
// "frmExamination"; its closing is announced once the window is gone.
class TExamWindowLauncher final : public TExamLauncher {
    Q_OBJECT

public:
    TExamWindowLauncher(TfrmMain& main, TDataModule1& dataModule);

    bool ExaminationOpen() const override;
    void OpenNewExam(const TNewExamRequest& request) override;
    void OpenStoredExam(int examId) override;

private:
    void Host(QWidget* window);

    TfrmMain& Main_;
    TExaminationWindowFactory Factory_;
};

} // namespace endomira
