/*
 * Registers on the main window the factories its commands call to build the record windows. Each
 * factory runs when its command opens the window, not here.
 */
#include "ShellWindows.h"

#include "ExamWindowLauncher.h"
#include "UBViewExmManager.h"
#include "UfrmDoctorManager.h"
#include "UfrmExaminationManager.h"
#include "UfrmMain.h"
#include "UfrmPatientManager.h"

namespace endomira {

void ConnectRecordWindows(TfrmMain& main, TDataModule1& dataModule, TExamLauncher* launcher) {
    if (launcher == nullptr) {
        launcher = new TExamWindowLauncher(main, dataModule);
    }
    // The factories keep the data module by reference and the launcher by pointer, so both must
    // outlive the main window's factories.
    main.SetChildFactory(TChildKind::DoctorManager, [&dataModule](TfrmMain&) -> QWidget* {
        return new TfrmDoctorManager(dataModule);
    });
    main.SetChildFactory(TChildKind::PatientManager, [&dataModule](TfrmMain& frmMain) -> QWidget* {
        auto* manager = new TfrmPatientManager(dataModule);
        // The command lambdas capture the main window the factory is called with, which ties the
        // child's buttons to that window's menu handlers.
        manager->SetNewExamCommand([&frmMain] { frmMain.CutItemClick(); });
        return manager;
    });
    main.SetChildFactory(
        TChildKind::ExaminationManager, [&dataModule, launcher](TfrmMain& frmMain) -> QWidget* {
            auto* manager = new TfrmExaminationManager(dataModule, *launcher);
            manager->SetPatientRegisterCommand([&frmMain] { frmMain.gerPatientClick(); });
            return manager;
        });
    main.SetChildFactory(TChildKind::ExamReviewManager,
                         [&dataModule, launcher](TfrmMain&) -> QWidget* {
                             return new TfrmViewExmManager(dataModule, *launcher);
                         });
}

} // namespace endomira
