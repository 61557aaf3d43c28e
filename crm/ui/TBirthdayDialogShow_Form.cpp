/*
 * Asks whether to look at today's birthday customers, with a blinking notice and two buttons. The
 * opener supplies the number through setCount, without which the notice has no text. Agreeing
 * opens the customer search, hands it the day and closes the prompt; declining just closes it, and
 * closing destroys it.
 */
#include "crm/ui/TBirthdayDialogShow_Form.h"

#include "core/ui/frame/FormRegistry.h"
#include "crm/model/MessageBook.h"
#include "crm/ui/CrmForms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira::crm {

TBirthdayDialogShow_Form::TBirthdayDialogShow_Form(QWidget *parent) : ModuleForm(parent, Qt::Tool), m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("BirthdayDialogShow_Form"));
    setProperty("formClass", QStringLiteral("TBirthdayDialogShow_Form"));
    setWindowTitle(QStringLiteral(" Γενέθλια Πελατών"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Έλεγχος για εορτάζοντες πελάτες."), this);
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    heading->setFont(big);
    layout->addWidget(heading);
    BdayNoticeTrue = new QLabel(this);
    BdayNoticeTrue->setObjectName(QStringLiteral("BdayNoticeTrue"));
    BdayNoticeTrue->setWordWrap(true);
    layout->addWidget(BdayNoticeTrue, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    yes_btn = new QPushButton(QStringLiteral("ΝΑΙ"), this);
    yes_btn->setObjectName(QStringLiteral("yes_btn"));
    no_btn = new QPushButton(QStringLiteral("ΟΧΙ"), this);
    no_btn->setObjectName(QStringLiteral("no_btn"));
    buttons->addWidget(yes_btn);
    buttons->addWidget(no_btn);
    layout->addLayout(buttons);
    connect(yes_btn, &QPushButton::clicked, this, &TBirthdayDialogShow_Form::yesClick);
    connect(no_btn, &QPushButton::clicked, this, &QWidget::close);
    // The notice blinks: shown and dimmed in turn.
    m_blink = new QTimer(this);
    m_blink->setInterval(600);
    // The "dim" property holds the current state. Unset it reads as false, matching the dark red
    // set below, so the first tick after 600 ms goes pale and a full cycle takes 1.2 seconds.
    connect(m_blink, &QTimer::timeout, this, [this] {
        const bool dim = BdayNoticeTrue->property("dim").toBool();
        BdayNoticeTrue->setProperty("dim", !dim);
        BdayNoticeTrue->setStyleSheet(dim ? QStringLiteral("color: #b00000;") : QStringLiteral("color: #f0a0a0;"));
    });
    m_blink->start();
    BdayNoticeTrue->setStyleSheet(QStringLiteral("color: #b00000;"));
    resize(420, 160);
}

void TBirthdayDialogShow_Form::setCount(qint64 count) { BdayNoticeTrue->setText(birthdayNotice(count)); }

QWidget *TBirthdayDialogShow_Form::yesClick()
{
    // The index gets this form's parent, not the form itself, which is destroyed on closing and
    // would take a child along.
    QWidget *index = openForm(QStringLiteral("TcustomersAdvSearch_form"), parentWidget());
    // The slot is called by name, so it must stay invokable and take one QDate; a mismatch shows
    // only at run time.
    if (index)
        QMetaObject::invokeMethod(index, "presetBirthday", Q_ARG(QDate, m_today));
    close();
    return index;
}

} // namespace kovira::crm

using kovira::crm::TBirthdayDialogShow_Form;
KOVIRA_REGISTER_FORM(TBirthdayDialogShow_Form);
