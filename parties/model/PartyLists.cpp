#include "parties/model/PartyLists.h"
#include "parties/procedures/BranchProcedures.h"

#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/Procedure.h"

namespace kovira::parties {

QStringList PartyChildList::fields(Kind kind)
{
    switch (kind) {
    case Kind::Branches:
        return {QStringLiteral("Branch_Name"),   QStringLiteral("Branch_Address"), QStringLiteral("Branch_District"),
                QStringLiteral("Branch_City"),   QStringLiteral("Branch_zipcode"), QStringLiteral("Branch_email"),
                QStringLiteral("Branch_phone1"), QStringLiteral("Branch_phone2"),  QStringLiteral("Branch_fax"),
                QStringLiteral("Branch_doy_id"), QStringLiteral("Branch_vatstate_id")};
    case Kind::Contacts:
        return {QStringLiteral("BranchContact_name"),    QStringLiteral("BranchContact_Brach_id"), QStringLiteral("BranchContact_Position"),
                QStringLiteral("BranchContact_Address"), QStringLiteral("BranchContact_District"), QStringLiteral("BranchContact_City"),
                QStringLiteral("BranchContact_phone1"),  QStringLiteral("BranchContact_phone2"),   QStringLiteral("BranchContact_InsidePhone")};
    case Kind::Phones:
        return {QStringLiteral("CustomerPhone_Title"), QStringLiteral("CustomerPhone_Phone")};
    }
    return {};
}

QStringList PartyChildList::captions(Kind kind)
{
    switch (kind) {
    case Kind::Branches:
        return {QStringLiteral("Επωνυμία"), QStringLiteral("Διεύθυνση"), QStringLiteral("Περιοχή"), QStringLiteral("Πόλη"),
                QStringLiteral("Τ.Κ."),     QStringLiteral("email"),     QStringLiteral("Τηλ 1"),   QStringLiteral("Τηλ 2"),
                QStringLiteral("Fax"),      QStringLiteral("Δ.Ο.Υ."),    QStringLiteral("Φ.Π.Α.")};
    case Kind::Contacts:
        return {QStringLiteral("Ονοματεπώνυμο"), QStringLiteral("Υποκατάστημα"), QStringLiteral("Θέση Εργασίας"),
                QStringLiteral("Διεύθυνση"),     QStringLiteral("Περιοχή"),      QStringLiteral("Πόλη"),
                QStringLiteral("Τηλ 1"),         QStringLiteral("Τηλ 2"),        QStringLiteral("Εσωτερικό")};
    case Kind::Phones:
        return {QStringLiteral("Περιγραφή"), QStringLiteral("Τηλέφωνο")};
    }
    return {};
}

QString PartyChildList::keyField(Kind kind)
{
    switch (kind) {
    case Kind::Branches:
        return QStringLiteral("Branch_id");
    case Kind::Contacts:
        return QStringLiteral("BranchContact_id");
    case Kind::Phones:
        return QStringLiteral("CustomerPhone_id");
    }
    return {};
}

PartyChildList::PartyChildList(Database &db, const Session &session, Kind kind) : m_db(db), m_session(session), m_kind(kind) {}

void PartyChildList::load(qint64 partyId)
{
    m_party = partyId;
    m_rows.clear();
    if (partyId <= 0)
        return;
    ProcResult r;
    switch (m_kind) {
    case Kind::Branches:
        r = proc::SelectBranch(m_db, {.Company_id = m_session.Company_ID, .User_id = m_session.User_ID, .Customer_id = partyId, .Branch_SearchString = QString(), .Search_Type = 0});
        break;
    case Kind::Contacts:
        r = proc::SelectBranchContact(m_db, {.User_id = m_session.User_ID, .Customer_id = partyId, .BranchContact_SearchString = QString(), .Search_Type = 0});
        break;
    case Kind::Phones:
        r = proc::SelectCustomerPhones(m_db, {.User_id = m_session.User_ID, .Customer_id = partyId});
        break;
    }
    if (r.resultSets.isEmpty())
        return;
    const ResultSet &rs = r.resultSet(0);
    const QStringList f = fields(m_kind);
    for (int i = 0; i < rs.rowCount(); ++i) {
        Row row;
        row.id = rs.value(i, keyField(m_kind)).toLongLong();
        for (const QString &name : f)
            row.values << rs.value(i, name);
        m_rows << row;
    }
}

QVariant PartyChildList::value(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    if (field.compare(keyField(m_kind), Qt::CaseInsensitive) == 0)
        return m_rows.at(row).id;
    const QStringList f = fields(m_kind);
    for (int c = 0; c < f.size(); ++c)
        if (f.at(c).compare(field, Qt::CaseInsensitive) == 0)
            return m_rows.at(row).values.value(c);
    return {};
}

qint64 PartyChildList::rowId(int row) const { return row >= 0 && row < m_rows.size() ? m_rows.at(row).id : 0; }

int PartyChildList::addRow(const QVariant &partyVatState)
{
    Row row;
    for (int c = 0; c < fields(m_kind).size(); ++c)
        row.values << QVariant();
    row.dirty = true;
    m_rows << row;
    const int r = int(m_rows.size()) - 1;
    if (m_kind == Kind::Branches)
        setValue(r, QStringLiteral("Branch_vatstate_id"), partyVatState);
    return r;
}

void PartyChildList::setValue(int row, const QString &field, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const QStringList f = fields(m_kind);
    for (int c = 0; c < f.size(); ++c) {
        if (f.at(c).compare(field, Qt::CaseInsensitive) == 0) {
            m_rows[row].values[c] = value;
            m_rows[row].dirty = true;
        }
    }
}

bool PartyChildList::hasPending() const
{
    for (const Row &r : m_rows)
        if (r.dirty)
            return true;
    return false;
}

bool PartyChildList::post()
{
    if (!hasPending())
        return true;
    if (m_party <= 0)
        return false;
    const QStringList f = fields(m_kind);
    bool ok = true;
    for (Row &row : m_rows) {
        if (!row.dirty)
            continue;
        QVariantMap values;
        for (int c = 0; c < f.size(); ++c)
            values.insert(f.at(c), row.values.at(c));
        ProcResult r;
        QString out;
        switch (m_kind) {
        case Kind::Branches:
            r = proc::StoreBranch(m_db, {.User_id = m_session.User_ID, .Customer_id = m_party, .Branch_id = row.id, .Values = values});
            out = QStringLiteral("@New_Branch_id");
            break;
        case Kind::Contacts:
            r = proc::StoreBranchContact(m_db, {.User_id = m_session.User_ID, .Customer_id = m_party, .BranchContact_id = row.id, .Values = values});
            out = QStringLiteral("@New_BranchContact_id");
            break;
        case Kind::Phones:
            r = proc::StoreCustomerPhone(m_db, {.User_id = m_session.User_ID, .Customer_id = m_party, .CustomerPhone_id = row.id, .CustomerPhone_Title = values.value(f.at(0)), .CustomerPhone_Phone = values.value(f.at(1))});
            out = QStringLiteral("@New_CustomerPhone_id");
            break;
        }
        if (r.returnValue != 1) {
            ok = false;
            continue;
        }
        row.id = r.output(out).toLongLong();
        row.dirty = false;
    }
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
    ProcResult r;
    switch (m_kind) {
    case Kind::Branches:
        r = proc::Delete_Branch(m_db, {.User_id = m_session.User_ID, .Branch_id = rowId(row)});
        break;
    case Kind::Contacts:
        r = proc::Delete_BranchContact(m_db, {.User_id = m_session.User_ID, .BranchContact_id = rowId(row)});
        break;
    case Kind::Phones:
        r = proc::DeleteCustomerPhone(m_db, {.User_id = m_session.User_ID, .CustomerPhone_id = rowId(row)});
        break;
    }
    if (r.returnValue != 1)
        return false;
    load(m_party);
    return true;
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

PartyChildList::LookupItems PartyChildList::branchItems() const
{
    LookupItems items;
    for (int r = 0; r < rowCount(); ++r)
        if (rowId(r) > 0)
            items.append(qMakePair(QVariant(rowId(r)), value(r, QStringLiteral("Branch_Address")).toString()));
    return items;
}

} // namespace kovira::parties
