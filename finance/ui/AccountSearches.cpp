/*
 * Builds two search forms over the same pattern, one for money accounts and one for bank accounts.
 * The user types a code and presses Enter or the ellipsis button, a pick dialog returns an account
 * id, and the account's row is read back to fill the filter editors. For the search itself,
 * readValues copies the filters into criteria values, condition turns them into SQL text with
 * binds, and source wraps both for the grid. Only the code, and for money accounts the category,
 * takes part in the search; the other editors just describe the picked account. Opening the
 * focused row creates the matching account card.
 */
#include "finance/ui/AccountSearches.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "finance/procedures/MoneyAccounts.h"
#include "finance/ui/AccountCards.h"
#include "finance/ui/EntryWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace kovira {

using finance::entry::u8;

namespace {
// Null until a DataModule exists and has its main database. A form built then carries a null m_db,
// which is why buildFilters, pick and openFocused test it before use.
Database *mainDb() { return DataModule::instance() && DataModule::instance()->hasMain() ? &DataModule::instance()->Varnholt() : nullptr; }

// The "Προσωπικά" group with the code and its ellipsis on the first row.
QGridLayout *personal(QWidget *page, QLineEdit *&code, QToolButton *&button, const std::function<QLineEdit *(QWidget *, const char *)> &line)
{
    // The editor comes from a callback because line belongs to the form and this is a free
    // function. The code and button references are outputs, set here so that the caller can
    // connect them.
    auto *cols = new QHBoxLayout(page);
    auto *box = new QGroupBox(u8(" Προσωπικά"), page);
    auto *g = new QGridLayout(box);
    code = line(box, "code_edit");
    button = new QToolButton(box);
    button->setObjectName(QStringLiteral("code_btn"));
    button->setText(QStringLiteral("…"));
    g->addWidget(new QLabel(u8("Κωδικός :"), box), 0, 0);
    g->addWidget(code, 0, 1);
    g->addWidget(button, 0, 2);
    auto *left = new QVBoxLayout;
    left->addWidget(box);
    left->addStretch();
    cols->addLayout(left, 1);
    cols->addStretch(1);
    // The grid was constructed on the group box, so its parentWidget() is that box; callers use
    // this to parent further controls. Row 0 is taken, and their rows start at 1.
    return g;
}

// Adds a captioned editor the user can read but not type in. It spans columns 1 and 2, so its
// right edge lines up with the ellipsis button beside the code.
QLineEdit *shownOnly(QGridLayout *g, int row, const char *caption, QLineEdit *e)
{
    e->setReadOnly(true);
    g->addWidget(new QLabel(u8(caption), e->parentWidget()), row, 0);
    g->addWidget(e, row, 1, 1, 2);
    return e;
}
} // namespace

// ---- money accounts -------------------------------------------------------------------

TLogariasmoiAdvSearch_form::TLogariasmoiAdvSearch_form(QWidget *parent) : MovementsManagerForm(mainDb(), Session::current(), parent)
{
    // Runs in this constructor's body, not the base's: virtual calls made while the base is under
    // construction would not reach the overrides of this class.
    init(QStringLiteral("LogariasmoiAdvSearch_form"), u8(" Ευρετήριο Λογαριασμών"), "Σύνθετη Αναζήτηση με Φίλτρα", "Λογαριασμών");
}

TLogariasmoiAdvSearch_form::TLogariasmoiAdvSearch_form(Database &db, Session &session, QWidget *parent) : MovementsManagerForm(&db, &session, parent)
{
    init(QStringLiteral("LogariasmoiAdvSearch_form"), u8(" Ευρετήριο Λογαριασμών"), "Σύνθετη Αναζήτηση με Φίλτρα", "Λογαριασμών");
}

void TLogariasmoiAdvSearch_form::buildFilters(QWidget *page)
{
    // The default picker dereferences m_db and m_session only when it runs, and pick checks both
    // first, so it can be set without a database. Being assigned here, it replaces a picker set
    // earlier; a substitute has to be set after the filters are built.
    pickAccount = [this](const QString &t, const QString &year) { return MainLookups(*m_db, *m_session).LogariasmoiDialog(t, year); };
    QLineEdit *code = nullptr;
    QToolButton *button = nullptr;
    QGridLayout *g = personal(page, code, button, [this](QWidget *p, const char *n) { return line(p, n); });
    QComboBox *category = combo(g->parentWidget(), "category");
    g->addWidget(new QLabel(u8("Κατηγορία :"), g->parentWidget()), 1, 0);
    g->addWidget(category, 1, 1, 1, 2);
    shownOnly(g, 2, "Όνομα :", line(g->parentWidget(), "first_name"));
    shownOnly(g, 3, "Περιγραφή :", line(g->parentWidget(), "description"));
    // A failed category load is reported and the page is still completed, so the code filter and
    // its connections below are there even without categories.
    if (m_db) {
        try {
            finance::entry::fillCategories(category, *m_db);
        } catch (const DbError &e) {
            tell(e.message());
        }
    }
    // The lambdas copy the code pointer, since the local variable is gone when the signals fire.
    // Button and Enter take the same path, with whatever text the editor holds at that moment.
    connect(button, &QToolButton::clicked, this, [=, this] { pick(code->text()); });
    connect(code, &QLineEdit::returnPressed, this, [=, this] { pick(code->text()); });
}

void TLogariasmoiAdvSearch_form::pick(const QString &typed)
{
    if (!m_db || !m_session || !pickAccount)
        return;
    auto *code = qobject_cast<QLineEdit *>(control(QStringLiteral("code_edit")));
    const int id = pickAccount(typed, QString());
    // A picker result of zero or less skips the query and leaves the row empty, so a cancelled
    // pick and an id with no row end alike: the typed text is selected for retyping and the other
    // editors keep their content.
    const QVariantMap row = id > 0 ? finance::moneyAccount(*m_db, *m_session, id) : QVariantMap();
    if (row.isEmpty()) {
        code->selectAll();
        return;
    }
    // QVariantMap keys are case-sensitive, so these lower-case names have to match the keys
    // moneyAccount returns, unlike the capitalised grid columns in shownColumns.
    code->setText(row.value(QStringLiteral("logariasmos_code")).toString());
    qobject_cast<QLineEdit *>(control(QStringLiteral("first_name")))->setText(row.value(QStringLiteral("logariasmos_title")).toString());
    qobject_cast<QLineEdit *>(control(QStringLiteral("description")))->setText(row.value(QStringLiteral("logariasmos_description")).toString());
    auto *category = qobject_cast<QComboBox *>(control(QStringLiteral("category")));
    // findData gives -1 for a category that is not in the list, and the combo then falls back to
    // its first entry. A match at index 3 selects 3. The chosen category also becomes a search
    // filter, through readValues.
    const int c = category->findData(row.value(QStringLiteral("logariasmos_category_id")).toLongLong());
    category->setCurrentIndex(c >= 0 ? c : 0);
}

QString TLogariasmoiAdvSearch_form::readValues(criteria::Values &v) const
{
    // The name and description are left out because they only echo the picked account. The code is
    // trimmed, so stray spaces around it do not reach the condition.
    v.setText(QStringLiteral("code_edit"), text("code_edit").trimmed());
    v.setId(QStringLiteral("category"), comboId("category"));
    return QString();
}

QString TLogariasmoiAdvSearch_form::condition(const criteria::Values &values, QVariantMap &binds) const
{
    // Needs both m_db and m_session set. The dialect shapes the SQL text, while the binds are
    // handed back to the caller, who must pass them to source together with this condition.
    return finance::moneyAccountSearchCondition(m_db->dialect(), values, *m_session, binds);
}

ServerModeSource TLogariasmoiAdvSearch_form::source(const QString &condition, const QVariantMap &binds) const
{
    return finance::moneyAccountSearchSource(condition, binds);
}

QStringList TLogariasmoiAdvSearch_form::shownColumns() const
{
    // The key column is not in this list, yet openFocused still reads it through keyField().
    return {QStringLiteral("shop_name"),         QStringLiteral("Logariasmos_code"),          QStringLiteral("Logariasmos_title"),
            QStringLiteral("Logariasmos_description"), QStringLiteral("LogariasmosCategory_title"), QStringLiteral("Logariasmos_dateOfLastPistwsh"),
            QStringLiteral("Logariasmos_dateOfLastXrewsh"), QStringLiteral("Logariasmos_Sum_Xrewsh"), QStringLiteral("Logariasmos_Sum_Pistwsh")};
}

void TLogariasmoiAdvSearch_form::resetFilters() { clearFilters({QStringLiteral("code_edit"), QStringLiteral("first_name"), QStringLiteral("description"), QStringLiteral("category")}, false); }

QWidget *TLogariasmoiAdvSearch_form::openFocused()
{
    // With no usable key the conversion yields 0, and the function returns null without creating a
    // card.
    const qint64 id = focused(keyField()).toLongLong();
    if (id <= 0 || !m_db || !m_session)
        return nullptr;
    auto *card = new TLogariasmoi_edit_form(*m_db, *m_session);
    // The account is loaded before the card is shown. The result is not tested, so an account that
    // openAccount refuses still brings up a card, an empty one.
    card->openAccount(int(id));
    FormWindows::showInArea(card, this);
    return card;
}

// ---- bank accounts --------------------------------------------------------------------

TLogariasmoiBanksAdvSearch_form::TLogariasmoiBanksAdvSearch_form(QWidget *parent) : MovementsManagerForm(mainDb(), Session::current(), parent)
{
    init(QStringLiteral("LogariasmoiBanksAdvSearch_form"), u8(" Ευρετήριο Τραπεζικών Λογαριασμών"), "Σύνθετη Αναζήτηση με Φίλτρα",
         "Τραπεζικών Λογαριασμών");
}

TLogariasmoiBanksAdvSearch_form::TLogariasmoiBanksAdvSearch_form(Database &db, Session &session, QWidget *parent)
    : MovementsManagerForm(&db, &session, parent)
{
    init(QStringLiteral("LogariasmoiBanksAdvSearch_form"), u8(" Ευρετήριο Τραπεζικών Λογαριασμών"), "Σύνθετη Αναζήτηση με Φίλτρα",
         "Τραπεζικών Λογαριασμών");
}

void TLogariasmoiBanksAdvSearch_form::buildFilters(QWidget *page)
{
    pickAccount = [this](const QString &t) { return MainLookups(*m_db, *m_session).LogariasmoiBanksDialog(t); };
    QLineEdit *code = nullptr;
    QToolButton *button = nullptr;
    QGridLayout *g = personal(page, code, button, [this](QWidget *p, const char *n) { return line(p, n); });
    int row = 1;
    // std::pair deduces const char * for both literals whatever their lengths, which gives the
    // entries one common type and lets the braced list be looped over. The row counter starts
    // below the code: the bank name lands on row 1 and the IBAN on row 5.
    for (const auto &[name, caption] : {std::pair{"name", "Όνομα Τράπεζας :"}, std::pair{"description", "Περιγραφή :"},
                                        std::pair{"arLogariasmou", "Αρ. Λογαριασμού :"}, std::pair{"onDikaiouxou", "Όν. Δικαιούχου :"},
                                        std::pair{"iban", "ΙΒΑΝ :"}})
        shownOnly(g, row++, caption, line(g->parentWidget(), name));
    connect(button, &QToolButton::clicked, this, [=, this] { pick(code->text()); });
    connect(code, &QLineEdit::returnPressed, this, [=, this] { pick(code->text()); });
}

void TLogariasmoiBanksAdvSearch_form::pick(const QString &typed)
{
    if (!m_db || !m_session || !pickAccount)
        return;
    auto *code = qobject_cast<QLineEdit *>(control(QStringLiteral("code_edit")));
    const int id = pickAccount(typed);
    // Stays without result sets when nothing was picked. The test below checks for that before it
    // calls resultSet(), then for a set with no rows.
    ProcResult r;
    if (id > 0)
        r = proc::SelectLogariasmoBank(*m_db, {.Company_ID = m_session->Company_ID, .User_ID = m_session->User_ID, .LogariasmosBank_ID = id,
                                               .LogariasmosBank_SearchString = QString(), .Search_Type = 0});
    if (r.resultSets.isEmpty() || r.resultSet().rowCount() < 1) {
        code->selectAll();
        return;
    }
    const ResultSet &rs = r.resultSet();
    code->setText(rs.value(0, QStringLiteral("LogariasmosBank_Code")).toString());
    // The left-hand names are the control names given in buildFilters, and the two lists must
    // change together. Each value comes from row 0, the account just picked.
    for (const auto &[name, column] : {std::pair{"name", "bank_title"}, std::pair{"description", "LogariasmosBank_Description"},
                                       std::pair{"arLogariasmou", "LogariasmosBank_Number"}, std::pair{"onDikaiouxou", "LogariasmosBank_Dikaiouxos"},
                                       std::pair{"iban", "LogariasmosBank_IBAN"}})
        qobject_cast<QLineEdit *>(control(QLatin1String(name)))->setText(rs.value(0, QLatin1String(column)).toString());
}

QString TLogariasmoiBanksAdvSearch_form::readValues(criteria::Values &v) const
{
    // The code is the sole filter here; the five read-only editors never reach the criteria.
    v.setText(QStringLiteral("code_edit"), text("code_edit").trimmed());
    return QString();
}

QString TLogariasmoiBanksAdvSearch_form::condition(const criteria::Values &values, QVariantMap &binds) const
{
    return finance::bankAccountSearchCondition(m_db->dialect(), values, *m_session, binds);
}

ServerModeSource TLogariasmoiBanksAdvSearch_form::source(const QString &condition, const QVariantMap &binds) const
{
    return finance::bankAccountSearchSource(condition, binds);
}

QStringList TLogariasmoiBanksAdvSearch_form::shownColumns() const
{
    return {QStringLiteral("bank_title"),       QStringLiteral("LogariasmosBank_IBAN"),   QStringLiteral("LogariasmosBank_Code"),
            QStringLiteral("LogariasmosBank_Dikaiouxos"), QStringLiteral("LogariasmosBank_Number"), QStringLiteral("LogariasmosBank_Description"),
            QStringLiteral("Poso")};
}

void TLogariasmoiBanksAdvSearch_form::resetFilters()
{
    // Includes the read-only editors, so that no details of a picked account remain beside an
    // emptied code.
    clearFilters({QStringLiteral("code_edit"), QStringLiteral("name"), QStringLiteral("description"), QStringLiteral("arLogariasmou"),
                  QStringLiteral("onDikaiouxou"), QStringLiteral("iban")},
                 false);
}

QWidget *TLogariasmoiBanksAdvSearch_form::openFocused()
{
    const qint64 id = focused(keyField()).toLongLong();
    if (id <= 0 || !m_db || !m_session)
        return nullptr;
    auto *card = new TLogariasmoiBanks_edit_form(*m_db, *m_session);
    card->openAccount(int(id));
    FormWindows::showInArea(card, this);
    return card;
}

KOVIRA_REGISTER_FORM(TLogariasmoiAdvSearch_form);
KOVIRA_REGISTER_FORM(TLogariasmoiBanksAdvSearch_form);

} // namespace kovira
