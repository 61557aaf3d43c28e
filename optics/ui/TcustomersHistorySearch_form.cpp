/*
 * Builds a filter page for searching history entries and runs the search. buildCriteria creates
 * the editors and stores them by name in m_controls, where readCriteria and newClick look them up
 * again, so the constructor has to build the page before either can run. A refresh turns the
 * editors into criteria::Values, then into a map for the HistorySearch procedure, and hands the
 * rows to showRows. From the focused result row, openHistory opens the entry in its own form.
 */
#include "optics/ui/TcustomersHistorySearch_form.h"

#include "core/model/grid/GridModel.h"
#include "core/model/session/DataModule.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "optics/model/HistorySearch.h"
#include "optics/procedures/PrescriptionSearchProcedures.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace kovira {

namespace {

// The Greek captions are UTF-8 literals and must be decoded as such; the plain ASCII control names
// go through QLatin1String instead.
QString s(const char *text) { return QString::fromUtf8(text); }
Database &mainDatabase() { return DataModule::instance()->Varnholt(); }
// With no current session the form gets a default-constructed Session rather than dereferencing a
// null pointer.
Session currentSession() { return Session::current() ? *Session::current() : Session(); }

// Names shared by readCriteria and newClick. Each must be registered as a QLineEdit in
// buildCriteria, because both methods use the cast result directly; a new text field needs its
// name here to be read and cleared.
const char *const kTexts[] = {"info", "fysicalcondition", "aitiaEpiskepshs", "xrhshfarmakwn", "sports", "last_name", "first_name"};

} // namespace

TcustomersHistorySearch_form::TcustomersHistorySearch_form(QWidget *parent) : TcustomersHistorySearch_form(mainDatabase(), currentSession(), parent) {}

TcustomersHistorySearch_form::TcustomersHistorySearch_form(Database &db, const Session &session, QWidget *parent)
    : CareSearchForm(db, session,
                     {QStringLiteral(" Αναζήτηση Βάσει Ιστορικού"), {QStringLiteral("Αναζήτηση Βάσει Ιστορικού"), QStringLiteral("Πελατών")},
                      QStringLiteral("Customers_HistorySearch"), QStringLiteral("customersHistorySearch"), QString()},
                     parent)
{
    setObjectName(QStringLiteral("TcustomersHistorySearch_form"));
    build(buildCriteria());
    setColumns(optics::historyResultColumns(), optics::historyKeyFields());
}

QWidget *TcustomersHistorySearch_form::buildCriteria()
{
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    auto group = [&](const char *caption) {
        auto *box = new QGroupBox(s(caption), w);
        v->addWidget(box);
        return std::pair{box, new QGridLayout(box)};
    };
    // rowCount() is taken before anything is added, so the label and its editor share a fresh row;
    // the editor spans columns 1 to 3.
    auto text = [this](QWidget *parent, QGridLayout *g, const char *caption, const char *name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        m_controls.insert(QLatin1String(name), e);
        const int r = g->rowCount();
        g->addWidget(new QLabel(s(caption), parent), r, 0);
        g->addWidget(e, r, 1, 1, 3);
    };
    // One name gives two editors: HistoryDate is registered as HistoryDate1 and HistoryDate2.
    // readCriteria appends the same suffixes, so both places must agree.
    auto days = [this](QWidget *parent, QGridLayout *g, const char *caption, const char *name) {
        QDateEdit *a = criteria::dateEdit(parent, QLatin1String(name) + u'1'), *b = criteria::dateEdit(parent, QLatin1String(name) + u'2');
        m_controls.insert(QLatin1String(name) + u'1', a);
        m_controls.insert(QLatin1String(name) + u'2', b);
        criteria::pairDayEditors(a, b);
        criteria::addPairRow(g, g->rowCount(), new QLabel(s(caption), parent), a, b);
        return a;
    };
    auto [history, hg] = group(" Στοιχεία Ιστορικού ");
    text(history, hg, "Παρατηρήσεις :", "info");
    QDateEdit *first = days(history, hg, " Ημερομηνία :", "HistoryDate");
    connect(first, &QDateEdit::dateChanged, this, [this] { m_controls.value(QStringLiteral("HistoryDate2"))->setFocus(); });
    text(history, hg, "Φυσική Κατάσταση :", "fysicalcondition");
    text(history, hg, "Αιτία Επίσκεψης :", "aitiaEpiskepshs");
    text(history, hg, "Χρήση φαρμάκων :", "xrhshfarmakwn");
    text(history, hg, "Πιθανά Sports :", "sports");
    auto *wearing = new QComboBox(history);
    wearing->setObjectName(QStringLiteral("wearinglast"));
    // Being editable, it accepts an answer outside the listed items, which is why readCriteria
    // takes currentText() and not an index. The empty first item keeps the field blank at the
    // start.
    wearing->setEditable(true);
    wearing->addItems({QString(), s("Γυαλιά"), s("Φακούς Επαφής"), s("Τίποτα")});
    m_controls.insert(QStringLiteral("wearinglast"), wearing);
    const int r = hg->rowCount();
    hg->addWidget(new QLabel(s("Τί φόραγε τελευταία :"), history), r, 0);
    hg->addWidget(wearing, r, 1, 1, 3);
    auto [personal, pg] = group(" Προσωπικά ");
    text(personal, pg, "Επώνυμο :", "last_name");
    text(personal, pg, "Όνομα :", "first_name");
    days(personal, pg, " Ημ.Καταχ. :", "DateOfEntry");
    v->addStretch();
    return w;
}

criteria::Values TcustomersHistorySearch_form::readCriteria() const
{
    criteria::Values v;
    for (const char *name : kTexts)
        v.setText(QLatin1String(name), qobject_cast<QLineEdit *>(m_controls.value(QLatin1String(name)))->text());
    v.setText(QStringLiteral("wearinglast"), qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("wearinglast")))->currentText());
    for (const char *name : {"HistoryDate", "DateOfEntry"})
        v.setDays(QLatin1String(name), criteria::dateOf(m_controls.value(QLatin1String(name) + u'1')),
                  criteria::dateOf(m_controls.value(QLatin1String(name) + u'2')));
    return v;
}

int TcustomersHistorySearch_form::refresh_btnClick()
{
    const QVariantMap criteria = optics::historyValuesToMap(readCriteria());
    // The lambda borrows criteria by reference, so showRows has to run it before this method
    // returns. A procedure that yields no result set counts as an empty ResultSet, which avoids
    // asking for set 0 when there is none.
    return showRows([&] {
        const ProcResult r = proc::HistorySearch(m_db, {.User_id = m_session.User_ID, .Criteria = criteria});
        return r.resultSets.isEmpty() ? ResultSet() : r.resultSet(0);
    });
}

void TcustomersHistorySearch_form::newClick()
{
    pages()->setCurrentIndex(0);
    for (const char *name : kTexts)
        qobject_cast<QLineEdit *>(m_controls.value(QLatin1String(name)))->clear();
    qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("wearinglast")))->setCurrentText(QString());
    // A QDateEdit cannot be emptied, so the days are reset to the agreed noFilterDate() value
    // instead.
    for (const char *name : {"HistoryDate1", "HistoryDate2", "DateOfEntry1", "DateOfEntry2"})
        qobject_cast<QDateEdit *>(m_controls.value(QLatin1String(name)))->setDate(criteria::noFilterDate());
}

void TcustomersHistorySearch_form::addRowActions(QMenu &menu)
{
    addAction(menu, "showCustomer", QStringLiteral("Εμφάνιση Πελάτη"), [this] { openCustomer(); });
    addAction(menu, "showHistory", QStringLiteral("Εμφάνιση Ιστορικού"), [this] { openHistory(); });
    menu.addSeparator();
    addAction(menu, "sms", QStringLiteral("Αποστολή SMS"), [this] { queueSms(); });
}

// Works on the focused row, not on the selection. The properties and the label are set first and
// OpenAfterHistory is invoked last, so the form already knows its customer and entry when that
// method runs.
void TcustomersHistorySearch_form::openHistory()
{
    if (!m_model || m_model->rowCount() == 0)
        return;
    const qint64 customer = grid()->focusedValue(QStringLiteral("Customer_id")).toLongLong();
    const qint64 id = grid()->focusedValue(QStringLiteral("history_id")).toLongLong();
    // toLongLong() gives 0 for a null or non-numeric cell, so this test also stops rows without a
    // usable id before a form is opened.
    if (customer <= 0 || id <= 0)
        return;
    QWidget *form = openRegistered(QStringLiteral("Thistory_edit_form"));
    if (!form)
        return;
    // The opening protocol of a stored entry; the form applies the pregnancy rule itself.
    form->setProperty("User_ID", m_session.User_ID);
    form->setProperty("Customer_ID", customer);
    form->setProperty("Type", 2);
    form->setProperty("History_ID", id);
    const QDate date = grid()->focusedValue(QStringLiteral("history_date")).toDate();
    // The caption is optional: a form without Label1 still opens. An entry of 5 March 2024 reads
    // "[05/03/2024] - " followed by last name and first name.
    if (auto *label = form->findChild<QLabel *>(QStringLiteral("Label1")))
        label->setText(u'[' + date.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("] - ")
                       + grid()->focusedValue(QStringLiteral("customer_lastname")).toString() + u' '
                       + grid()->focusedValue(QStringLiteral("customer_firstname")).toString());
    QMetaObject::invokeMethod(form, "OpenAfterHistory");
}

KOVIRA_REGISTER_FORM(TcustomersHistorySearch_form);

} // namespace kovira
