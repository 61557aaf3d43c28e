#pragma once

#include "core/model/session/Session.h"
#include "core/ui/frame/ModuleForm.h"

class QLineEdit;
class QProgressBar;

namespace kovira {

class Database;

// " Σύνδεση με Opsys": an Opsys export file read whole (optics/model/OpsysFile) and its jobs
// filed as prescriptions by Opsys_ImportPrescriptions, all or nothing. The path comes from
// the user's parameter DefaultOpsysDat or is chosen; the file is only read.
class TOpsys_Form : public ModuleForm {
    Q_OBJECT
public:
    explicit TOpsys_Form(QWidget *parent = nullptr);
    TOpsys_Form(Database &db, const Session &session, QWidget *parent = nullptr);

    QLineEdit *file1() const { return m_file; }

public slots:
    // The import of the file in file1; false when nothing was imported (a message said why).
    bool importClick();
    void browseClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void say(const QString &big, const QString &small, const QString &icon);

    Database &m_db;
    Session m_session;
    QLineEdit *m_file = nullptr;
    QProgressBar *m_progress = nullptr;
    bool m_shown = false;
};

} // namespace kovira
