#include "app/ui/UpdateSqlForm.h"

#include "core/model/startup/Startup.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "database/DbError.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

TUpdateSQL_Form::TUpdateSQL_Form(DatabaseUpgrade &upgrade, QWidget *parent) : QDialog(parent), m_upgrade(upgrade)
{
    setObjectName(QStringLiteral("TUpdateSQL_Form"));
    setWindowTitle(QStringLiteral(" Αναβάθμιση Βάσης Δεδομένων"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    oldVersion = new QLineEdit(upgrade.oldVersion(), this);
    oldVersion->setObjectName(QStringLiteral("oldVersion"));
    oldVersion->setReadOnly(true);
    NewVersion = new QLineEdit(upgrade.newVersion(), this);
    NewVersion->setObjectName(QStringLiteral("NewVersion"));
    NewVersion->setReadOnly(true);
    form->addRow(QStringLiteral("Έκδοση βάσης δεδομένων :"), oldVersion);
    form->addRow(QStringLiteral("Νέα έκδοση :"), NewVersion);
    layout->addLayout(form);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    auto *buttons = new QHBoxLayout;
    m_update = new QPushButton(QStringLiteral("Αναβάθμιση"), this);
    m_update->setObjectName(QStringLiteral("Update_btn"));
    m_close = new QPushButton(QStringLiteral("Κλείσιμο"), this);
    m_close->setObjectName(QStringLiteral("close_btn"));
    buttons->addStretch();
    buttons->addWidget(m_update);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    connect(m_update, &QPushButton::clicked, this, &TUpdateSQL_Form::Update_btnClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 180);
}

void TUpdateSQL_Form::Update_btnClick()
{
    QString why;
    if (!m_upgrade.canUpgrade(&why)) {
        messageDialog(this, why);
        return;
    }
    m_update->setEnabled(false);
    m_close->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_upgrade.run([this](int done, int total) {
            m_progress->setMaximum(total);
            m_progress->setValue(done);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        errorDialog(this, QStringLiteral("Η αναβάθμιση της βάσης δεδομένων απέτυχε.\n") + e.message());
        m_close->setEnabled(true);
        return;
    }
    QApplication::restoreOverrideCursor();
    messageDialog(this, QStringLiteral("Η Διαδικασία Ολοκληρώθηκε επιτυχώς !"));
    accept();
}

} // namespace kovira
