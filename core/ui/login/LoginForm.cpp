/*
 * Shows the login window, first as a splash and then as a modal dialog, and turns clicks and keys
 * into calls on the login service. openCompanies must run before a login can succeed, because the
 * enter button does nothing until the list is loaded. runModal shows the dialog, each show goes
 * through FormShow to reset the service and preselect the company, and enter_btnClick passes the
 * three entries to the service and acts on the outcome. m_ended records that the program must
 * stop, and runModal checks it once the dialog closes.
 */
#include "core/ui/login/LoginForm.h"

#include "core/model/session/DataModule.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/startup/Startup.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "core/ui/login/Sound.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

// Data and session are kept by reference, so both must outlive the window. The edition is applied
// last because SetProgram_ID writes into m_title, which has to exist by then.
TLogin_Form::TLogin_Form(DataModule &data, Session &session, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_data(data), m_session(session), m_service(data, session)
{
    setObjectName(QStringLiteral("TLogin_Form"));
    setFixedSize(504, 502);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0)); // cream
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 30);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("LoginImage"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont big = m_title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_title->setFont(big);
    m_title->setMinimumHeight(150);
    layout->addWidget(m_title);

    auto *heading = new QLabel(QStringLiteral("Αναγνώριση χρήστη"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto *warning = new QLabel(QStringLiteral("για δική σας ασφάλεια μην αποκαλύπτετε \nποτέ αυτά τα στοιχεία σε τρίτους"), this);
    warning->setWordWrap(true);
    layout->addWidget(warning);

    auto *form = new QFormLayout;
    m_username = new QLineEdit(this);
    m_username->setObjectName(QStringLiteral("username_edit"));
    m_username->setMaxLength(200);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password_edit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(200);
    m_company = new QComboBox(this);
    m_company->setObjectName(QStringLiteral("company_lookup"));
    m_company->setEnabled(false);
    form->addRow(QStringLiteral("Χρήστης"), m_username);
    form->addRow(QStringLiteral("Κωδικός"), m_password);
    form->addRow(QStringLiteral("Εταιρία"), m_company);
    layout->addLayout(form);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    m_enter = new QPushButton(QStringLiteral("Είσοδος"), this);
    m_enter->setObjectName(QStringLiteral("Enter_btn"));
    // With autoDefault off, QDialog does not press a button by itself on Enter; eventFilter
    // decides what the key does in each field.
    m_enter->setAutoDefault(false);
    m_exit = new QPushButton(QStringLiteral("Έξοδος"), this);
    m_exit->setObjectName(QStringLiteral("cxButton1"));
    m_exit->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_enter);
    buttons->addWidget(m_exit);
    layout->addLayout(buttons);

    connect(m_enter, &QPushButton::clicked, this, &TLogin_Form::enter_btnClick);
    connect(m_exit, &QPushButton::clicked, this, &TLogin_Form::cxButton1Click);
    m_username->installEventFilter(this);
    m_password->installEventFilter(this);
    m_company->installEventFilter(this);
    SetProgram_ID(data.settings().edition);
}

bool TLogin_Form::SetProgram_ID(int Prog_ID)
{
    Program_ID = Prog_ID;
    const QString title = editionTitle(Prog_ID);
    // An edition without a title keeps the former name on the label and in the application,
    // although Program_ID has already changed.
    if (!title.isEmpty()) {
        App_Name = title;
        m_title->setText(title.trimmed());
        QApplication::setApplicationDisplayName(title);
    }
    return true;
}

void TLogin_Form::openCompanies()
{
    const QList<CompanyRow> rows = LoginService::companies(m_data.Varnholt());
    m_company->clear();
    for (const CompanyRow &c : rows)
        m_company->addItem(c.name, c.id);
    // An empty list also counts as open; the enter button then stops at the missing current index
    // instead.
    m_company->setEnabled(rows.size() > 1);
    m_companiesOpen = true;
}

void TLogin_Form::FormShow()
{
    // The installation's edition (the window itself would always say 1).
    SetProgram_ID(m_data.settings().edition);
    m_service.reset();
    // findData gives -1 when the preset company is not in the list, and the first entry is taken.
    // With an empty list the index stays at -1.
    const int at = m_company->findData(m_presetCompany);
    m_company->setCurrentIndex(at >= 0 ? at : 0);
}

void TLogin_Form::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
    m_username->setFocus();
}

bool TLogin_Form::runModal()
{
    m_ended = false;
    m_session.GOOD_LOGIN = false;
    // The window may still be up as the splash. Hiding it first makes exec show it anew, which
    // brings the showEvent that runs FormShow, and lets the modal setting take effect, as Qt
    // applies it only on the next show.
    hide();
    setModal(true);
    exec();
    // The answer comes from the session flag, not from exec's result, and m_ended overrules it.
    return m_session.GOOD_LOGIN && !m_ended;
}

void TLogin_Form::enter_btnClick()
{
    if (!m_companiesOpen || m_company->currentIndex() < 0)
        return;
    LoginService::Outcome outcome;
    // Qt does not support exceptions passing through its event loop, so both kinds end here. The
    // dialog stays open with its entries untouched and the user can try again.
    try {
        outcome = m_service.attempt(m_company->currentData().toInt(), m_username->text(), m_password->text());
    } catch (const ParameterError &e) {
        errorDialog(this, e.message());
        return;
    } catch (const DbError &e) {
        errorDialog(this, e.message());
        return;
    }
    const QString text = LoginService::message(outcome);
    if (!text.isEmpty())
        messageDialog(this, text);
    // Checked before the other outcomes: m_ended is set first, then reject ends exec, so runModal
    // returns false.
    if (LoginService::endsProgram(outcome)) {
        m_ended = true;
        reject();
        return;
    }
    if (outcome == LoginService::Outcome::Accepted) {
        // The form object lives on after accept, so the password is taken out of its field.
        m_password->clear();
        if (m_service.playsLogonSound())
            sound::play(sound::logonFile());
        accept();
    } else if (outcome == LoginService::Outcome::Rejected) {
        m_password->setFocus();
        // Selecting the old text lets the next typed character replace it.
        m_password->selectAll();
    }
}

void TLogin_Form::cxButton1Click()
{
    if (ShowMessageBox(QStringLiteral(" Έξοδος από το Kovira"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
                       QStringLiteral("Η εφαρμογή θα τερματιστεί."), true, true, false, QStringLiteral("Attention"))
        == mrYes) {
        m_ended = true;
        reject();
    }
}

bool TLogin_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the user name only moves on to the password; in the password or the company
            // it presses the enter button. Returning true keeps the key from the field and from
            // QDialog.
            if (watched == m_username)
                m_password->setFocus();
            else
                m_enter->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TLogin_Form::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close the login: only the exit button ends the program.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace kovira
