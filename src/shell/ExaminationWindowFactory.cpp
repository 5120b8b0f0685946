#include "ExaminationWindowFactory.h"

#include "MessageService.h"

namespace endomira {

namespace {

void ReportMissingWindow() {
    ShowMessageBox(QStringLiteral("A tela de exame ainda não está disponível nesta versão do "
                                  "programa."),
                   QStringLiteral("Aviso"));
}

} // namespace

TExaminationWindowFactory::TExaminationWindowFactory(TDataModule1& dataModule) : DM_(dataModule) {}

QWidget* TExaminationWindowFactory::NewExamination(const TNewExamStart& /*start*/) {
    ReportMissingWindow();
    return nullptr;
}

QWidget* TExaminationWindowFactory::StoredExamination(int /*examId*/) {
    ReportMissingWindow();
    return nullptr;
}

} // namespace endomira
