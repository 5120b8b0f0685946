#pragma once

namespace endomira {

class TDataModule1;
class TExamLauncher;
class TfrmMain;

// Gives the main window's commands the windows that work on the data module: the doctor and
// patient managers (the patient manager's "Novo Exame" goes on to the main window's own), and
// the examination and exam review managers, which reach the examination window through
// `launcher`; without one, the shell's own launcher (owned by the main window) is used.
void ConnectRecordWindows(TfrmMain& main, TDataModule1& dataModule,
                          TExamLauncher* launcher = nullptr);

} // namespace endomira
