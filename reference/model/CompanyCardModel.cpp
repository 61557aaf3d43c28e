/*
 * Holds one company's card in memory between reading it and writing it back through stored
 * procedures. The row lives in a map keyed by lower-cased column name, and the state (empty,
 * browsing, inserting) decides which operations apply. open() or startNew() fills the map,
 * setField() and the logo methods change it and mark it modified, and store() checks it, sends it
 * to SaveCompany and then stores the three detail tables. Those tables are replaced whenever a
 * company is opened or a new one is first stored, so pointers to them must be fetched again after
 * either.
 */
#include "reference/model/CompanyCardModel.h"

#include "reports/model/ReportGraphics.h"
#include "reference/procedures/CompanyProceduresDecl.h"

#include "database/Database.h"
#include "database/Procedure.h"
#include "core/types/Money.h"
#include "reference/procedures/CompanyProcedures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace kovira::reference {

namespace {

// Works on its own copy of the scope, so the session's company in m_scope stays as it was while a
// detail table gets the card's company.
Scope scopeOf(Scope s, qint64 company)
{
    s.companyId = company;
    return s;
}

} // namespace

// The tables take m_scope, not the parameter, which has already been moved from; this relies on
// m_scope being declared before them in the class. They are created unloaded, and loadDetails()
// later swaps them for loaded ones.
CompanyCardModel::CompanyCardModel(Database &db, Scope scope, QObject *parent)
    : QObject(parent), m_db(db), m_scope(std::move(scope)),
      m_accounts(new ScopedTable(db, m_scope, companyAccountsSpec(), this)),
      m_discounts(new ScopedTable(db, m_scope, discountCodesSpec(), this)),
      m_entries(new ScopedTable(db, m_scope, entryCodesSpec(), this))
{
}

bool CompanyCardModel::open(qint64 companyId)
{
    // Only the user's own company opens; the call layer would refuse another one.
    if (companyId <= 0 || companyId != m_scope.companyId)
        return false;
    const ProcResult r = proc::SelectCompany(m_db, {.User_ID = m_scope.userId, .Company_ID = companyId, .Company_SearchString = QString(), .Search_Type = 0});
    const ResultSet &rs = r.resultSet();
    if (rs.rowCount() != 1)
        return false;
    // The card is first touched here, after the refusals above, so a failed open leaves the
    // previous company and its edits in place.
    m_values.clear();
    for (int c = 0; c < rs.columns.size(); ++c)
        m_values.insert(rs.columns.at(c).toLower(), rs.rows.at(0).at(c));
    m_companyId = companyId;
    // The flag is lifted out of the row and its key removed, so it is kept in m_hasAdminCode and
    // not among the editable fields.
    m_hasAdminCode = m_values.value(QStringLiteral("company_hasadminpass")).toInt() == 1;
    m_values.remove(QStringLiteral("company_hasadminpass"));
    m_adminCodeChanged = false;
    // Codes typed for the previously shown company must not be sent with this one.
    m_adminCode.clear();
    m_oldAdminCode.clear();
    m_modified = false;
    m_state = State::Browsing;
    loadDetails();
    return true;
}

// Reads the row and details again, dropping unsaved field edits. Does nothing while a new company
// is being typed. open() still applies its own check, so a card whose company is not the session's
// stays as it is.
void CompanyCardModel::reopen()
{
    if (m_state == State::Browsing)
        open(m_companyId);
}

void CompanyCardModel::loadDetails()
{
    // The braces copy the three pointers before the loop starts, so reassigning the members inside
    // it does not disturb the iteration.
    for (ScopedTable *t : {m_accounts, m_discounts, m_entries}) {
        // The details follow the card's company; procedures refuse any other than the user's.
        auto *fresh = new ScopedTable(m_db, scopeOf(m_scope, m_companyId), t->spec(), this);
        if (t == m_accounts)
            m_accounts = fresh;
        else if (t == m_discounts)
            m_discounts = fresh;
        else
            m_entries = fresh;
        // Deletion waits for the event loop, so a view or handler still using the old table during
        // this call does not touch a freed object.
        t->deleteLater();
        fresh->load();
    }
}

void CompanyCardModel::startNew()
{
    // Every known column gets a key with a null value, so the map has the full set of columns
    // before anything is typed.
    m_values.clear();
    for (const CompanyColumn &c : companyColumns())
        m_values.insert(QString::fromLatin1(c.name).toLower(), QVariant());
    m_values.insert(QStringLiteral("company_bonusisactivecalconvalue"), 1);
    m_companyId = 0;
    m_hasAdminCode = false;
    m_adminCodeChanged = false;
    m_adminCode.clear();
    m_oldAdminCode.clear();
    // Marked modified at once, so store() goes through the row check and SaveCompany even if
    // nothing was typed.
    m_modified = true;
    m_state = State::Inserting;
}

void CompanyCardModel::cancelNew()
{
    if (m_state != State::Inserting)
        return;
    m_values.clear();
    m_modified = false;
    m_state = State::Empty;
}

void CompanyCardModel::setField(const QString &column, const QVariant &value)
{
    if (m_state == State::Empty)
        return;
    const QString k = column.toLower();
    // The contains() test matters for null: value() gives an invalid QVariant for an absent key,
    // which would otherwise look equal to a null being set and the column would never be added.
    if (m_values.value(k) == value && m_values.contains(k))
        return;
    m_values.insert(k, value);
    m_modified = true;
}

void CompanyCardModel::setAdminCode(const QString &code)
{
    // The separate flag is needed because an empty code is a valid request, meaning that the
    // company keeps none.
    m_adminCode = code;
    m_adminCodeChanged = true;
    m_modified = true;
}

// Does not mark the card modified: the code in force only accompanies another change and is
// cleared after a successful store.
void CompanyCardModel::setOldAdminCode(const QString &code) { m_oldAdminCode = code; }

QString CompanyCardModel::captionLine() const
{
    if (m_state == State::Empty)
        return {};
    // Company 7 named Alpha gives "[7]Alpha"; a new company has id 0 and gives "[]Alpha".
    return u'[' + (m_companyId > 0 ? QString::number(m_companyId) : QString()) + u']' + field(QStringLiteral("company_name")).toString();
}

bool CompanyCardModel::isLogoColumn(const QString &column)
{
    return column.compare(QLatin1String("company_LogoSmall"), Qt::CaseInsensitive) == 0
           || column.compare(QLatin1String("company_LogoBig"), Qt::CaseInsensitive) == 0;
}

// The report engine's picture rule, so a logo the card takes always prints.
QString CompanyCardModel::logoProblem(const QByteArray &bytes) { return report::pictureProblem(bytes); }

QString CompanyCardModel::setLogo(const QString &column, const QByteArray &bytes)
{
    if (m_state == State::Empty || !isLogoColumn(column))
        return QStringLiteral("Δεν έχει επιλεγεί εταιρία.");
    // Empty bytes mean removing the logo, so they skip the image check.
    if (bytes.isEmpty()) {
        clearLogo(column);
        return {};
    }
    if (const QString problem = logoProblem(bytes); !problem.isEmpty())
        return problem;
    setField(column, bytes);
    return {};
}

QString CompanyCardModel::loadLogoFile(const QString &column, const QString &path)
{
    if (m_state == State::Empty || !isLogoColumn(column))
        return QStringLiteral("Δεν έχει επιλεγεί εταιρία.");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Το αρχείο δεν μπορεί να ανοιχτεί.");
    // A large file is refused before it is read.
    if (file.size() > MaxLogoBytes)
        return QStringLiteral("Η εικόνα είναι μεγαλύτερη από %1 MB.").arg(MaxLogoBytes / (1024 * 1024));
    // The read is capped one byte above the limit, so a file that grows after the size check
    // cannot fill memory, yet is still seen as too large.
    const QByteArray bytes = file.read(MaxLogoBytes + 1);
    // An empty file is refused here because setLogo() would take empty bytes as a request to clear
    // the logo.
    if (bytes.isEmpty())
        return QStringLiteral("Το αρχείο δεν είναι εικόνα που μπορεί να διαβαστεί.");
    return setLogo(column, bytes);
}

void CompanyCardModel::clearLogo(const QString &column)
{
    // A null that still carries the byte array type, so the column is emptied without losing its
    // binary type.
    if (isLogoColumn(column))
        setField(column, QVariant(QMetaType(QMetaType::QByteArray)));
}

QString CompanyCardModel::rowProblem() const
{
    if (field(QStringLiteral("company_name")).toString().trimmed().isEmpty())
        return QStringLiteral("Συμπληρώστε την επωνυμία της εταιρίας.");
    const QVariant percentage = field(QStringLiteral("company_BonusPercentage"));
    if (!percentage.isNull() && !percentage.toString().trimmed().isEmpty()) {
        bool ok = false;
        // Typed text may use a decimal comma: "12,5" is read as 12.5 and accepted, "100,5" becomes
        // 100.5 and is refused. 0 and 100 themselves pass, and a blank percentage never gets here.
        const Money m = Money::fromVariant(percentage.typeId() == QMetaType::QString ? QVariant(percentage.toString().trimmed().replace(u',', u'.')) : percentage, &ok);
        if (!ok || m < Money(0) || m > Money(100))
            return QStringLiteral("Το ποσοστό Bonus πρέπει να είναι αριθμός από 0 έως 100.");
    }
    for (const char *base : {"Company_bonusIsActiveCalcOnValue", "company_BonusPerCategoriesCalcOnValue"}) {
        const QVariant v = field(QString::fromLatin1(base));
        // Null passes as not chosen. Text that is not a number converts to 0 and is refused like
        // any other value outside 1 and 2.
        if (!v.isNull() && v.toInt() != 1 && v.toInt() != 2)
            return QStringLiteral("Η βάση υπολογισμού του Bonus πρέπει να είναι Καθαρή ή Συνολική Αξία.");
    }
    return {};
}

QString CompanyCardModel::store()
{
    if (m_state == State::Empty)
        return {};
    if (m_modified) {
        if (const QString problem = rowProblem(); !problem.isEmpty())
            return problem;
        // Company id 0 asks for a new row; the id actually given is read back from the same
        // parameter after the call. The code counts as a change only when @AdminPassChange is 1.
        Params p{{QStringLiteral("@User_id"), m_scope.userId},
                 {QStringLiteral("@Company_ID"), m_state == State::Inserting ? 0 : m_companyId},
                 {QStringLiteral("@AdminPassChange"), m_adminCodeChanged ? 1 : 0},
                 {QStringLiteral("@AdminPass"), m_adminCode},
                 {QStringLiteral("@OldAdminPass"), m_oldAdminCode}};
        // Sends the whole column list, not just the edited columns. A column missing from the map
        // goes as null.
        for (const CompanyColumn &c : companyColumns()) {
            const QString name = QString::fromLatin1(c.name);
            QVariant v = field(name);
            if (c.type == QMetaType::QString && !v.isNull())
                v = v.toString();
            // A percentage typed with a comma is the same number.
            if (name == QLatin1String("company_BonusPercentage") && !v.isNull()) {
                const QString t = v.toString().trimmed().replace(u',', u'.');
                // Blank text is sent as null rather than as an empty string, and "12,5" is sent as
                // "12.5".
                v = t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t);
            }
            p.insert(u'@' + name, v);
        }
        const ProcResult r = m_db.call(QStringLiteral("SaveCompany"), p);
        if (r.returnValue == NotAllowed)
            return m_state == State::Inserting ? QStringLiteral("Νέα εταιρία δημιουργεί μόνο ο διαχειριστής.")
                                               : QStringLiteral("Για την αλλαγή του κωδικού Administrator χρειάζεται ο τρέχων κωδικός"
                                                                " ή δικαίωμα διαχειριστή.");
        if (r.returnValue != 1)
            return r.returnValue == -1 ? QStringLiteral("Συμπληρώστε την επωνυμία της εταιρίας.")
                                       : QStringLiteral("Η εταιρία δεν μπορεί να αλλάξει από αυτόν τον χρήστη.");
        // Must be taken before the state becomes Browsing below, or a new company could no longer
        // be told from a changed one.
        const bool wasNew = m_state == State::Inserting;
        m_companyId = r.output(QStringLiteral("@Company_ID")).toLongLong();
        if (m_adminCodeChanged)
            m_hasAdminCode = !m_adminCode.isEmpty();
        m_adminCode.clear();
        m_oldAdminCode.clear();
        m_adminCodeChanged = false;
        m_modified = false;
        m_state = State::Browsing;
        if (wasNew) {
            // The fresh tables are loaded under the id just received and hold no edits, so there
            // is nothing further to store.
            loadDetails();
            return {};
        }
    }
    // The company row is already written and marked unmodified here. If a list fails, the next
    // store() skips the row and goes straight to the lists.
    try {
        for (ScopedTable *t : {m_accounts, m_discounts, m_entries})
            t->store();
    } catch (const DbError &e) {
        // 23505 is the standard SQLSTATE for a unique violation; the text test catches drivers
        // that report it only in the message, as SQLite does.
        if (e.sqlState() == QLatin1String("23505") || e.message().contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive))
            return QStringLiteral("Ο κωδικός υπάρχει ήδη.");
        return e.message();
    }
    return {};
}

int CompanyCardModel::deleteCompany()
{
    // A company never stored has nothing to delete in the database, so dropping the typed values
    // counts as success.
    if (m_state == State::Inserting) {
        cancelNew();
        return 1;
    }
    if (m_state != State::Browsing)
        return 0;
    const int rv = proc::DeleteCompany(m_db, {.User_id = m_scope.userId, .Company_id = m_companyId})
                       .returnValue;
    if (rv == 1) {
        m_values.clear();
        m_state = State::Empty;
        m_companyId = 0;
    }
    return rv;
}

int CompanyCardModel::addCode(CodeKind kind)
{
    if (m_state != State::Browsing)
        return -1;
    // The procedure draws the code and returns it in @Pass. The list itself is written by store().
    const ProcResult r = proc::NewCompanyUnlockCode(m_db, {.User_id = m_scope.userId, .Kind = int(kind)});
    if (r.returnValue != 1)
        return -1;
    ScopedTable *t = codes(kind);
    const int row = t->insertRow();
    // The code goes into the second column of the table's spec, so that position must stay the
    // code's column in both code lists.
    t->setValue(row, t->spec().columns.at(1).field, r.output(QStringLiteral("@Pass")).toString());
    if (kind == DiscountCodes)
        t->setValue(row, QStringLiteral("CompanyUnlockDiscount_MaxDiscount"), 0.0);
    return row;
}

int CompanyCardModel::deleteCode(CodeKind kind, int row)
{
    ScopedTable *t = codes(kind);
    const int rv = t->remove(row);
    if (rv == 1)
        t->load();
    return rv;
}

int CompanyCardModel::deleteAccount(int row)
{
    const int rv = m_accounts->remove(row);
    if (rv == 1)
        m_accounts->load();
    return rv;
}

LookupRows CompanyCardModel::banks() const
{
    // A database without this table gives an empty list instead of a failed query.
    if (!tableExists(m_db, QStringLiteral("Banks")))
        return {};
    return lookupRows(m_db, QStringLiteral("SELECT bank_id, bank_title FROM Banks WHERE bank_company_id = :c ORDER BY bank_title"),
                      {{QStringLiteral("c"), m_scope.companyId}});
}

LookupRows CompanyCardModel::taxOffices() const
{
    if (!tableExists(m_db, QStringLiteral("Doy")))
        return {};
    // Tax offices are shared, so unlike banks and users they are not filtered by company.
    return lookupRows(m_db, QStringLiteral("SELECT doy_Id, doy_title FROM Doy ORDER BY doy_title"));
}

LookupRows CompanyCardModel::users() const
{
    return lookupRows(m_db, QStringLiteral("SELECT Security_User_id, Security_User_Username FROM Security_Users WHERE Security_User_Company_ID = :c"
                                           " ORDER BY Security_User_id"),
                      {{QStringLiteral("c"), m_scope.companyId}});
}

} // namespace kovira::reference
