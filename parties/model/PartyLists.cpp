#include "parties/model/PartyLists.h"

#include "core/model/session/Session.h"
#include "parties/procedures/CustomerListProcedures.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "products/procedures/ProductProceduresDecl.h"
#include "database/Database.h"
#include "database/Procedure.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTime>

namespace kovira::parties {

namespace {

QDate dateOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QDateTime dateTimeOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(v.toString(), Qt::ISODate);
    if (!t.isValid())
        t = QDateTime::fromString(v.toString(), QStringLiteral("dd/MM/yyyy HH:mm"));
    return t;
}

QTime timeOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    for (const QString &format : {QStringLiteral("HH:mm"), QStringLiteral("H:mm"), QStringLiteral("HH:mm:ss")}) {
        const QTime t = QTime::fromString(v.toString().trimmed(), format);
        if (t.isValid())
            return t;
    }
    return {};
}

} // namespace

PartyChildList::PartyChildList(Database &db, const Session &session, const PartyListDesc &desc)
    : m_db(db), m_session(session), m_desc(&desc)
{
    for (; m_width < desc.columns.size(); ++m_width)
        m_slots << m_width;
}

int PartyChildList::fieldIndex(const QString &field) const
{
    const QList<PartyListColumn> &cols = m_desc->columns;
    for (int c = 0; c < cols.size(); ++c)
        if (cols.at(c).grid.field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int PartyChildList::slot(const QString &field) const
{
    const int c = fieldIndex(field);
    return c < 0 ? -1 : m_slots.at(c);
}

QVariantMap PartyChildList::request() const
{
    QVariantMap entry{{QStringLiteral("List"), m_desc->name}, {QStringLiteral("Year"), m_year}};
    if (m_from.isValid() && m_to.isValid()) {
        entry.insert(QStringLiteral("Date_From"), m_from);
        entry.insert(QStringLiteral("Date_To"), m_to);
    }
    return entry;
}

void PartyChildList::load(qint64 partyId)
{
    m_party = partyId;
    m_rows.clear();
    if (partyId <= 0)
        return;
    Params p{{QStringLiteral("@User_id"), m_session.User_ID}, {QStringLiteral("@Customer_id"), partyId}};
    if (m_desc->generic()) {
        const QVariantMap entry = request();
        for (auto it = entry.constBegin(); it != entry.constEnd(); ++it)
            p.insert(u'@' + it.key(), it.value());
    }
    ProcResult r = m_db.call(m_desc->selectProc, p);
    if (!r.resultSets.isEmpty())
        fill(std::move(r.resultSets.first()));
}

void PartyChildList::loadAll(const QList<PartyChildList *> &lists, qint64 partyId)
{
    // The generic lists of the first list's connection and user go together; any other
    // list is read by itself.
    QList<PartyChildList *> together;
    for (PartyChildList *l : lists) {
        if (partyId > 0 && l->m_desc->generic()
            && (together.isEmpty() || (&l->m_db == &together.first()->m_db && &l->m_session == &together.first()->m_session))) {
            l->m_party = partyId;
            l->m_rows.clear();
            together << l;
        } else {
            l->load(partyId);
        }
    }
    if (together.isEmpty())
        return;
    if (together.size() == 1) {
        together.first()->load(partyId);
        return;
    }
    QVariantList entries;
    for (const PartyChildList *l : std::as_const(together))
        entries << l->request();
    const PartyChildList &first = *together.first();
    ProcResult r = proc::SelectCustomerLists(first.m_db, {.User_id = first.m_session.User_ID, .Customer_id = partyId, .Lists = entries});
    for (qsizetype i = 0; i < together.size() && i < r.resultSets.size(); ++i)
        together.at(i)->fill(std::move(r.resultSets[i]));
}

void PartyChildList::fill(ResultSet &&rs)
{
    // The rows are kept as they were read, not copied field by field: a card opens with
    // thousands of them.
    m_width = int(rs.columns.size());
    m_slots.clear();
    for (const PartyListColumn &c : m_desc->columns) {
        const int at = rs.column(c.grid.field);
        m_slots << (at >= 0 ? at : m_width++);
    }
    const int key = rs.column(m_desc->key);
    m_rows.reserve(rs.rowCount());
    for (QVariantList &values : rs.rows) {
        Row row;
        row.id = key >= 0 ? values.at(key).toLongLong() : 0;
        values.resize(m_width);
        row.values = std::move(values);
        m_rows << std::move(row);
    }
}

void PartyChildList::setPeriod(const QDate &from, const QDate &to)
{
    m_from = from;
    m_to = to;
    m_year = 0;
    load(m_party);
}

void PartyChildList::setYear(int year)
{
    m_year = year;
    m_from = m_to = QDate();
    load(m_party);
}

int PartyChildList::firstYear() const
{
    int first = QDate::currentDate().year();
    if (m_desc->dateField.isEmpty() || m_party <= 0)
        return first;
    QDate d;
    const int c = slot(m_desc->dateField);
    if (c >= 0 && m_year == 0 && !(m_from.isValid() && m_to.isValid()) && !hasPending()) {
        // Every row of the party is read and none is typed: the first date is among them.
        for (const Row &r : m_rows)
            if (const QDate at = dateOf(r.values.at(c)); at.isValid() && (!d.isValid() || at < d))
                d = at;
    } else {
        d = dateOf(m_db.scalar(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 = :p").arg(m_desc->dateField, m_desc->table, m_desc->pointer),
                               {{QStringLiteral("p"), m_party}}));
    }
    return d.isValid() && d.year() < first ? d.year() : first;
}

QVariant PartyChildList::value(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    if (field.compare(m_desc->key, Qt::CaseInsensitive) == 0)
        return m_rows.at(row).id;
    const int c = slot(field);
    return c < 0 ? QVariant() : m_rows.at(row).values.value(c);
}

qint64 PartyChildList::rowId(int row) const { return row >= 0 && row < m_rows.size() ? m_rows.at(row).id : 0; }

qint64 PartyChildList::provisionalKey(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).id <= 0 ? m_rows.at(row).key : 0;
}

int PartyChildList::addRow(const QVariant &partyVatState)
{
    Row row;
    row.values.resize(m_width);
    const QDate today = QDate::currentDate();
    for (qsizetype i = 0; i < m_desc->columns.size(); ++i) {
        QVariant &value = row.values[m_slots.at(i)];
        switch (m_desc->columns.at(i).fill) {
        case InsertFill::Today:
            value = today;
            break;
        case InsertFill::Now:
            value = QDateTime(today, QTime::currentTime().addMSecs(-QTime::currentTime().msec()));
            break;
        case InsertFill::Midnight:
            value = today.startOfDay();
            break;
        case InsertFill::Hundred:
            value = 100;
            break;
        case InsertFill::DefaultEmployee:
            value = (m_defaultEmployee > 0 ? QVariant(m_defaultEmployee) : QVariant());
            break;
        case InsertFill::CurrentUser:
            value = QVariant(m_session.User_ID);
            break;
        case InsertFill::PartyVatState:
            value = partyVatState;
            break;
        case InsertFill::None:
            value = QVariant();
            break;
        }
    }
    row.dirty = true;
    row.key = --m_lastKey;
    m_rows << row;
    return int(m_rows.size()) - 1;
}

void PartyChildList::setValue(int row, const QString &field, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const int c = slot(field);
    if (c < 0)
        return;
    m_rows[row].values[c] = value;
    m_rows[row].dirty = true;
    // A work's hours follow from its times once the end is typed.
    if (m_desc == &partyLists::works() && field.compare(QLatin1String("CustomerWork_TimeEnd"), Qt::CaseInsensitive) == 0) {
        const QTime start = timeOf(this->value(row, QStringLiteral("CustomerWork_TimeStart"))), end = timeOf(value);
        QVariant hours;
        if (start.isValid() && end.isValid() && end >= start)
            hours = QTime(0, 0).addSecs(start.secsTo(end)).toString(QStringLiteral("HH:mm"));
        m_rows[row].values[slot(QStringLiteral("CustomerWork_hours"))] = hours;
    }
}

QString PartyChildList::checkValue(int row, const QString &field, const QVariant &value) const
{
    if (m_desc->endField.isEmpty() || field.compare(m_desc->endField, Qt::CaseInsensitive) != 0 || value.isNull())
        return {};
    const QDateTime start = dateTimeOf(this->value(row, m_desc->startField)), end = dateTimeOf(value);
    return start.isValid() && end.isValid() && end.time() != QTime(0, 0) && end < start ? m_desc->orderText : QString();
}

bool PartyChildList::hasPending() const
{
    for (const Row &r : m_rows)
        if (r.dirty)
            return true;
    return false;
}

void PartyChildList::requestGenerate(int row)
{
    if (row < 0 || row >= m_rows.size() || m_desc->generated == Generated::None)
        return;
    m_rows[row].generate = true;
    m_rows[row].dirty = true;
}

QString PartyChildList::refusalText(int code) const
{
    switch (code) {
    case ListRequired:
        return m_desc->requiredText;
    case ListEndBeforeStart:
        return m_desc->orderText;
    case ListDuplicate:
        return m_desc->generated == Generated::Serial ? QStringLiteral("Ο σειριακός αριθμός υπάρχει ήδη σε άλλο προϊόν.")
                                                      : QStringLiteral("Ο αριθμός σύμβασης υπάρχει ήδη για αυτόν τον τύπο σύμβασης.");
    case ListNoKind:
        return QStringLiteral("Επιλέξτε πρώτα τον τύπο της σύμβασης.");
    default:
        return QStringLiteral("Η εγγραφή δεν καταχωρήθηκε: ο πελάτης ή η εγγραφή δεν ανήκει στην εταιρεία.");
    }
}

bool PartyChildList::post()
{
    m_refusal.clear();
    m_generated.clear();
    if (!hasPending())
        return true;
    if (m_party <= 0)
        return false;
    const QStringList f = m_desc->storedFields();
    bool ok = true;
    for (Row &row : m_rows) {
        if (!row.dirty)
            continue;
        // A required column left empty is said before anything is sent.
        bool missing = false;
        for (const QString &field : m_desc->required) {
            const QVariant v = row.values.value(slot(field));
            missing = missing || v.isNull() || v.toString().trimmed().isEmpty();
        }
        if (missing) {
            m_refusal = m_desc->requiredText;
            ok = false;
            continue;
        }
        QVariantMap values;
        for (const QString &field : f)
            values.insert(field, row.values.at(slot(field)));
        Params p{{QStringLiteral("@User_id"), m_session.User_ID}, {QStringLiteral("@Customer_id"), m_party}, {m_desc->storeIdParam, row.id}};
        if (m_desc->valuesAsParams)
            for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                p.insert(u'@' + it.key(), it.value());
        else
            p.insert(QStringLiteral("@Values"), values);
        if (m_desc->generic()) {
            p.insert(QStringLiteral("@List"), m_desc->name);
            p.insert(QStringLiteral("@Generate"), row.generate ? 1 : 0);
        }
        const ProcResult r = m_db.call(m_desc->storeProc, p);
        if (r.returnValue != 1) {
            if (m_desc->generic())
                m_refusal = refusalText(int(r.returnValue));
            ok = false;
            continue;
        }
        row.id = r.output(m_desc->storeOutParam).toLongLong();
        row.dirty = false;
        row.generate = false;
        if (m_desc->generic() && !r.output(QStringLiteral("@Generated")).toString().isEmpty())
            m_generated = r.output(QStringLiteral("@Generated")).toString();
    }
    // Stamps and drawn values are the store's: the list shows what was written.
    if (ok && m_desc->generic())
        load(m_party);
    return ok;
}

bool PartyChildList::remove(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    if (m_rows.at(row).id <= 0) {
        m_rows.removeAt(row);
        return true;
    }
    const ProcResult r =
        m_db.call(m_desc->deleteProc, {{QStringLiteral("@User_id"), m_session.User_ID}, {m_desc->deleteIdParam, rowId(row)}});
    if (r.returnValue != 1)
        return false;
    load(m_party);
    return true;
}

bool PartyChildList::isProductLookupField(const QString &field) const
{
    if (m_desc->productCode.isEmpty())
        return false;
    // The contract looks the product up from its description too.
    return field.compare(m_desc->productCode, Qt::CaseInsensitive) == 0
           || (m_desc == &partyLists::contracts() && field.compare(m_desc->productDescription, Qt::CaseInsensitive) == 0);
}

bool PartyChildList::isRelativeLookupField(const QString &field) const
{
    return m_desc == &partyLists::relatives()
           && (field.compare(QLatin1String("CustomerRelative_RelativeCustomer_Code"), Qt::CaseInsensitive) == 0
               || field.compare(QLatin1String("CustomerRelative_RelativeCustomer_Name"), Qt::CaseInsensitive) == 0);
}

bool PartyChildList::pickProduct(int row, qint64 productId)
{
    if (m_desc->productId.isEmpty() || productId <= 0 || row < 0 || row >= m_rows.size())
        return false;
    const ProcResult r = proc::SelectProduct(m_db, {.Company_id = m_session.Company_ID, .User_ID = m_session.User_ID, .Product_ID = productId,
                                                    .Product_SearchString = QString(), .Search_Type = 0});
    if (r.resultSets.isEmpty() || r.resultSet(0).rowCount() == 0)
        return false;
    const ResultSet &rs = r.resultSet(0);
    setValue(row, m_desc->productCode, rs.value(0, QStringLiteral("product_code")));
    setValue(row, m_desc->productDescription, rs.value(0, QStringLiteral("product_title")));
    setValue(row, m_desc->productId, rs.value(0, QStringLiteral("product_id")));
    return true;
}

bool PartyChildList::pickRelative(int row, qint64 customerId)
{
    if (m_desc != &partyLists::relatives() || customerId <= 0 || row < 0 || row >= m_rows.size())
        return false;
    const ProcResult r = proc::SelectCustomer(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .Customer_ID = customerId,
                                                     .Customer_Type = 1, .Customer_SearchString = QString(), .Search_Type = 0});
    if (r.resultSets.isEmpty() || r.resultSet(0).rowCount() == 0)
        return false;
    const ResultSet &rs = r.resultSet(0);
    const QVariant first = rs.value(0, QStringLiteral("Customer_FirstName"));
    const QString last = rs.value(0, QStringLiteral("Customer_LastName")).toString();
    setValue(row, QStringLiteral("CustomerRelative_RelativeCustomer_id"), rs.value(0, QStringLiteral("Customer_id")));
    setValue(row, QStringLiteral("CustomerRelative_RelativeCustomer_Code"), rs.value(0, QStringLiteral("Customer_code")));
    setValue(row, QStringLiteral("CustomerRelative_RelativeCustomer_Name"),
             first.isNull() || first.toString().isEmpty() ? last : first.toString() + u' ' + last);
    return true;
}

QList<int> PartyChildList::pendingRows() const
{
    QList<int> rows;
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.at(r).dirty)
            rows << r;
    return rows;
}

QString PartyChildList::reciprocalQuestion(int row, const QString &partyTitle) const
{
    if (m_desc != &partyLists::relatives() || row < 0 || row >= m_rows.size())
        return {};
    const QVariant kind = value(row, QStringLiteral("CustomerRelative_Relationship_id"));
    const QVariant relative = value(row, QStringLiteral("CustomerRelative_RelativeCustomer_id"));
    if (kind.isNull() || kind.toString().isEmpty() || relative.toLongLong() <= 0)
        return {};
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT r2.Relationship_id, r2.Relationship_title FROM relationships r1"
                                            " JOIN relationships r2 ON r2.Relationship_id = r1.Relationship_RelativeRelationship_id"
                                            " WHERE r1.Relationship_id = :k"),
                             {{QStringLiteral("k"), kind}});
    if (!q.next()) {
        q.finish();
        return {};
    }
    const QVariant reciprocal = q.value(0);
    const QString title = q.value(1).toString();
    q.finish();
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersRelatives WHERE CustomerRelative_Customer_id = :r"
                                   " AND CustomerRelative_RelativeCustomer_id = :p AND CustomerRelative_Relationship_id = :k"),
                    {{QStringLiteral("r"), relative}, {QStringLiteral("p"), m_party}, {QStringLiteral("k"), reciprocal}})
            .toLongLong()
        > 0)
        return {};
    const QString name = value(row, QStringLiteral("CustomerRelative_RelativeCustomer_Name")).toString();
    return QStringLiteral("Εντοπίστηκε συνδεόμενη συγγένια,\rΘέλετε να προστεθεί εγγραφή συγγένιας ως εξής ;") + u'\r' + partyTitle
           + QStringLiteral(" είναι ") + title + QStringLiteral(" του/της ") + name + u'\r'
           + QStringLiteral("Η εγγραφή θα προστεθεί στην καρτέλα του/της ") + name + u'\r' + u'\r' + QStringLiteral("Επιθυμείτε να συνεχίσετε ;");
}

void PartyChildList::setLookup(const QString &field, const LookupItems &items)
{
    for (auto &l : m_lookups)
        if (l.first.compare(field, Qt::CaseInsensitive) == 0) {
            l.second = items;
            return;
        }
    m_lookups.append(qMakePair(field, items));
}

const PartyChildList::LookupItems *PartyChildList::lookup(const QString &field) const
{
    for (const auto &l : m_lookups)
        if (l.first.compare(field, Qt::CaseInsensitive) == 0)
            return &l.second;
    return nullptr;
}

QString PartyChildList::lookupText(const LookupItems &items, const QVariant &id)
{
    if (id.isNull() || !id.isValid() || id.toString().isEmpty())
        return {};
    for (const auto &item : items)
        if (!item.first.isNull() && item.first.toString() == id.toString())
            return item.second;
    // A row pointing at an entry the list does not hold keeps showing its id.
    return id.toString();
}

QString PartyChildList::displayText(int row, const QString &field) const
{
    const QVariant v = value(row, field);
    if (const LookupItems *items = lookup(field))
        return lookupText(*items, v);
    return v.toString();
}

PartyChildList::LookupItems PartyChildList::branchItems(bool withCity, bool withPending) const
{
    LookupItems items;
    for (int r = 0; r < rowCount(); ++r)
        if (rowId(r) > 0 || withPending) {
            const QString address = value(r, QStringLiteral("Branch_Address")).toString();
            const QString city = value(r, QStringLiteral("Branch_City")).toString();
            const qint64 id = rowId(r) > 0 ? rowId(r) : provisionalKey(r);
            items.append(qMakePair(QVariant(id), withCity && !city.isEmpty() ? city + QStringLiteral(" - ") + address : address));
        }
    return items;
}

} // namespace kovira::parties
