#pragma once

#include <QObject>
#include <QString>

namespace endomira {

// What every window that would open a second examination window says instead.
inline const QString kCloseExaminationFirst = QStringLiteral("Fechar tela de Exame que está ativa");

// What a new examination starts from: the responsible doctor as chosen in the examination
// manager and the patient of its current row.
struct TNewExamRequest {
    int DoctorId = 0;
    QString DoctorName;
    QString DoctorCRM;
    int PatientId = 0;

    bool operator==(const TNewExamRequest&) const = default;
};

// The way the examination and exam review managers reach the examination window, which they
// never create themselves: the shell hands them a launcher. At most one examination window
// exists; when it closes the launcher says so, and the managers search their lists again (the
// examination may have stored a new exam).
class TExamLauncher : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // True while an examination window is open.
    virtual bool ExaminationOpen() const = 0;
    // Opens the examination window on a new examination of one eye.
    virtual void OpenNewExam(const TNewExamRequest& request) = 0;
    // Opens the examination window on a stored exam: its results page only, ready to print.
    virtual void OpenStoredExam(int examId) = 0;

signals:
    // The examination window has closed.
    void ExaminationClosed();
};

} // namespace endomira
