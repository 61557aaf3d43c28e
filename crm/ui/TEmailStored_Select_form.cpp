/*
 * Fills a combo box with the company's stored e-mail templates and turns the chosen line into a
 * key for the caller. The constructor builds the dialog and runs reopenTemplates(); from then on
 * the choice is held only in the combo box's current index. emailStoredId() derives the key from
 * that index, and insertClick() uses it to pick between accept and reject. The database and the
 * session are kept by reference, so both must outlive the dialog.
 */
#include "crm/ui/TEmailStored_Select_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/Database.h"
#include "database/DbError.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

TEmailStored_Select_form::TEmailStored_Select_form(QWidget *parent)
    : TEmailStored_Select_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TEmailStored_Select_form::TEmailStored_Select_form(Database &db, const Session &session, QWidget *parent)
    : QDialog(parent), m_db(db), m_session(session)
{
    setObjectName(s("EmailStored_Select_form"));
    setProperty("formClass", s("TEmailStored_Select_form"));
    setWindowTitle(s(" Επιλογή πρότυπου Email"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(s("Επιλογή email :"), this));
    m_templates = new QComboBox(this);
    m_templates->setObjectName(s("EmailStored_ID"));
    m_templates->setMinimumWidth(420);
    m_templates->installEventFilter(this);
    layout->addWidget(m_templates);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_insert = new QPushButton(s("Εισαγωγή"), this);
    m_insert->setObjectName(s("insert_btn"));
    connect(m_insert, &QPushButton::clicked, this, &TEmailStored_Select_form::insertClick);
    auto *close = new QPushButton(s("Κλείσιμο [Esc]"), this);
    close->setObjectName(s("close_btn"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_insert);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Comes last because it fills m_templates and uses the window title set above for an error
    // box.
    reopenTemplates();
}

int TEmailStored_Select_form::emailStoredId() const
{
    // No current item gives 0, which insertClick() takes as nothing chosen.
    return m_templates->currentIndex() >= 0 ? m_templates->currentData().toInt() : 0;
}

void TEmailStored_Select_form::reopenTemplates()
{
    m_templates->clear();
    try {
        QSqlQuery &q = m_db.exec(s("SELECT EmailStored_id, EmailStored_Subject FROM EmailStored WHERE EmailStored_Company_id = :c ORDER BY EmailStored_id"),
                                 {{s("c"), m_session.Company_ID}});
        while (q.next())
            m_templates->addItem(q.value(1).toString(), q.value(0).toInt());
        q.finish();
    } catch (const DbError &e) {
        ShowMessageBox(windowTitle(), e.message(), QString(), false, false, true, s("Error"));
    }
    // QComboBox makes the first item added to an empty box current by itself, so without this line
    // the first template would look chosen. It also runs after a failed query.
    m_templates->setCurrentIndex(-1);
}

void TEmailStored_Select_form::insertClick()
{
    // Without a positive key the dialog closes as rejected, just as the close button does.
    if (emailStoredId() > 0)
        accept();
    else
        reject();
}

bool TEmailStored_Select_form::eventFilter(QObject *watched, QEvent *e)
{
    // The Delete key clears the choice.
    if (watched == m_templates && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
        // The box is not editable, so Delete has no text to act on. The event ends here, and
        // emailStoredId() returns 0 from now on.
        m_templates->setCurrentIndex(-1);
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

KOVIRA_REGISTER_FORM(TEmailStored_Select_form);

} // namespace kovira
