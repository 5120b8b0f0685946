#pragma once

#include "ExamLauncher.h"

class QWidget;

namespace endomira {

class TDataModule1;

// What a new examination starts from: the examination manager's request and the main window's
// camera flip switches as they stand when it starts.
struct TNewExamStart {
    TNewExamRequest Request;
    bool AuxFlipHorizontal = false;
    bool AuxFlipVertical = true;
    bool MainFlipHorizontal = false;
};

// Creates the examination window for the shell's launcher, which hosts what it returns.
//
// The examination window is not part of the program yet, and this class is the one place
// that still lacks it: both operations tell the operator that the examination cannot be opened
// and create nothing. Once the window exists they must
//   - NewExamination: create it (object name "frmExamination") on a new exam record (EXM_ID -1,
//     mode 0) of the request's doctor (id, name, CRM) and patient, with the three flips;
//   - StoredExamination: read the stored exam (LoadExam; a failure is shown to the operator and
//     nothing is created) and create the window on its results page only (mode = the exam's
//     id, flips all true), ready to print again;
// and return the window unshown.
class TExaminationWindowFactory {
public:
    explicit TExaminationWindowFactory(TDataModule1& dataModule);

    QWidget* NewExamination(const TNewExamStart& start);
    QWidget* StoredExamination(int examId);

private:
    TDataModule1& DM_;
};

} // namespace endomira
