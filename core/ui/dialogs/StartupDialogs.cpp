/*
 * Runs blocking message boxes with fixed Greek or "OK" button texts: one helper builds the box,
 * and the callers add buttons, run it and delete it.
 */
#include "core/ui/dialogs/StartupDialogs.h"

#include "core/model/util/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kovira {

namespace {
// The caller owns the returned box and must delete it, even when a parent is given.
QMessageBox *makeBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    auto *box = new QMessageBox(icon, QApplication::applicationDisplayName(), messageLines(text), QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("MessageDlg"));
    box->setWindowModality(Qt::ApplicationModal);
    // The box must outlive its closing, because the callers still read the clicked button and then
    // delete it themselves.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    return box;
}

void showOk(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox *box = makeBox(parent, icon, text);
    QPushButton *ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Ok_btn"));
    box->setDefaultButton(ok);
    box->exec();
    delete box;
}
} // namespace

bool confirmDialog(QWidget *parent, const QString &text)
{
    QMessageBox *box = makeBox(parent, QMessageBox::Question, text);
    QPushButton *yes = box->addButton(QStringLiteral("Ναι"), QMessageBox::YesRole);
    yes->setObjectName(QStringLiteral("Yes_btn"));
    QPushButton *no = box->addButton(QStringLiteral("Όχι"), QMessageBox::NoRole);
    no->setObjectName(QStringLiteral("No_btn"));
    // No is both the default and the escape button, so a stray Enter, Esc or closing the window
    // never confirms.
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    box->exec();
    const bool answer = box->clickedButton() == yes;
    delete box;
    return answer;
}

void messageDialog(QWidget *parent, const QString &text) { showOk(parent, QMessageBox::Information, text); }
void errorDialog(QWidget *parent, const QString &text) { showOk(parent, QMessageBox::Critical, text); }

} // namespace kovira
