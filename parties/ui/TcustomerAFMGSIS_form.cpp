/*
 * Shows the details a tax registry lookup returned for one tax number and asks whether they should
 * replace the customer's own. Set_AFM spreads the reply list over named labels and a memo, and
 * ShowMyModal then runs the dialog. Nothing is written to the customer here: the answer is the
 * dialog result, mrOk after a confirmed store or mrCancel from the close button. The reply list
 * stays in AFM.
 */
#include "parties/ui/TcustomerAFMGSIS_form.h"

#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "parties/model/TaxRegistry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace kovira {

using namespace parties;

TcustomerAFMGSIS_form::TcustomerAFMGSIS_form(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("customerAFMGSIS_form"));
    setProperty("formClass", QStringLiteral("TcustomerAFMGSIS_form"));
    setWindowTitle(QStringLiteral(" ΓΓΠΣ - Εύρεση Βασικών Στοιχείων μέσω ΑΦΜ"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Each pair is a label's object name and its caption. Set_AFM finds the labels by these names,
    // so a name changed here must be changed there too. The order of the pairs is the order of the
    // rows on screen.
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("afm_lbl"), QStringLiteral("ΑΦΜ :")},
        {QStringLiteral("gsisname"), QStringLiteral("Ονομασία :")},
        {QStringLiteral("gsisdiakr"), QStringLiteral("Διακρ. Τίτλος :")},
        {QStringLiteral("gsisdief"), QStringLiteral("Διεύθυνση :")},
        {QStringLiteral("gsisstatusAfm"), QStringLiteral("Κατάσταση ΑΦΜ :")},
        {QStringLiteral("gsisdateEkkinisis"), QStringLiteral("Ημ/νία Εκκίνησης :")},
        {QStringLiteral("gsisperioxi"), QStringLiteral("Περιοχή :")},
        {QStringLiteral("gsistk"), QStringLiteral("Ταχ. Κώδικας :")},
        {QStringLiteral("gsisdoy"), QStringLiteral("ΔΟΥ :")}};
    for (const auto &r : rows) {
        auto *value = new QLabel(this);
        value->setObjectName(r.first);
        // Lets the user select a value with the mouse and copy it, while it still cannot be
        // edited.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(r.second, value);
    }
    layout->addLayout(form);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    layout->addWidget(m_memo);
    auto *buttons = new QHBoxLayout;
    auto *store = new QPushButton(QStringLiteral("Εισαγωγή [F8]"), this);
    store->setObjectName(QStringLiteral("store"));
    auto *close = new QPushButton(QStringLiteral("Κλείσιμο [Esc]"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    buttons->addStretch();
    buttons->addWidget(store);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(store, &QPushButton::clicked, this, &TcustomerAFMGSIS_form::storeClick);
    connect(close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The shortcut clicks the button instead of calling storeClick, so F8 follows the button's
    // state: a disabled button ignores click().
    connect(new QShortcut(QKeySequence(Qt::Key_F8), this), &QShortcut::activated, store, &QPushButton::click);
    FormFrame::attach(this);
}

// Searches the dialog's children by object name and gives null when no label has it, so callers
// must pass a name from the constructor's table. The caption labels have no object name and are
// not matched.
QLabel *TcustomerAFMGSIS_form::label(const QString &name) { return findChild<QLabel *>(name); }

// Can be called again with another reply, since it overwrites every value label.
// QStringList::value() gives an empty string for an index past the end, so a short list blanks the
// remaining labels instead of failing.
void TcustomerAFMGSIS_form::Set_AFM(const QStringList &list)
{
    AFM = list;
    label(QStringLiteral("afm_lbl"))->setText(list.value(AfmReply::Afm));
    label(QStringLiteral("gsisname"))->setText(list.value(AfmReply::Onomasia));
    label(QStringLiteral("gsisdiakr"))->setText(list.value(AfmReply::CommerTitle));
    label(QStringLiteral("gsisdief"))->setText(list.value(AfmReply::PostalAddress));
    label(QStringLiteral("gsisstatusAfm"))->setText(list.value(AfmReply::DeactivationFlagDescr));
    label(QStringLiteral("gsisdateEkkinisis"))->setText(list.value(AfmReply::RegistDate));
    label(QStringLiteral("gsisperioxi"))->setText(list.value(AfmReply::PostalAreaDescription));
    label(QStringLiteral("gsistk"))->setText(list.value(AfmReply::PostalZipCode));
    label(QStringLiteral("gsisdoy"))->setText(list.value(AfmReply::DoyDescr));
    // Cleared before the size test, so a reply too short for the memo does not leave the previous
    // one's lines behind.
    m_memo->clear();
    // The memo is filled only when the list reaches the ErrorCode position. Everything from
    // FirstActivity to the end then goes under the heading, one entry per line: two entries there
    // give three lines, and none gives the heading alone, because mid() past the end is empty.
    if (list.size() > AfmReply::ErrorCode) {
        QStringList lines{QStringLiteral("Περιγραφή Εταιρείας")};
        lines << list.mid(AfmReply::FirstActivity);
        m_memo->setPlainText(lines.join(u'\n'));
    }
}

void TcustomerAFMGSIS_form::storeClick()
{
    // Only OK closes the dialog with mrOk. Any other answer returns to it with the details still
    // shown, so the user can read them again or close.
    if (MessageDlgCaptions(QStringLiteral("Η επιλογή αυτή θα αντικαταστήσει τα υπάρχον δεδομένα του πελάτη με τα παραπάνω. Είστε σίγουροι;"),
                           QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel, {})
        == mrOk)
        done(mrOk);
}

int TcustomerAFMGSIS_form::ShowMyModal()
{
    // The frame frees the dialog once it closes; the result is read before that.
    QPointer<TcustomerAFMGSIS_form> self(this);
    // The guard becomes null if the dialog is destroyed while exec() runs. In that case the value
    // exec() returned is used, and the members are not touched.
    const int r = exec();
    return self ? self->result() : r;
}

KOVIRA_REGISTER_FORM(TcustomerAFMGSIS_form);

} // namespace kovira
