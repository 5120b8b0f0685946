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

// Creates the examination window for the shell's launcher, which hosts what it returns: on a new
// exam record of the request's doctor and patient with the three flips, or on a stored exam's
// results page only, ready to print again. The window is returned unshown; nothing is created
// (and the operator is told why) when the patient or the exam cannot be read or the settings do
// not convert, or while an examination window exists.
class TExaminationWindowFactory {
public:
    explicit TExaminationWindowFactory(TDataModule1& dataModule);

    QWidget* NewExamination(const TNewExamStart& start);
    QWidget* StoredExamination(int examId);

private:
    TDataModule1& DM_;
};

} // namespace endomira
