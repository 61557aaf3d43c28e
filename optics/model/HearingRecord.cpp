/*
 * Holds one hearing test in memory between its form and the stored procedures. open() and create()
 * end in the same state: the test row in m_row, its levels in m_points and a cleared dirty flag.
 * Edits then take two paths: setValue() changes only the row in memory until store() writes it,
 * whereas setPoint() writes to the database at once and reloads the levels. Operations that fail
 * with a database error or a refusal return false and leave the reason in m_message.
 */
#include "optics/model/HearingRecord.h"

#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "optics/model/PrescriptionRules.h"
#include "parties/model/CareRecords.h"
#include "parties/procedures/CareProcedures.h"

#include <QDate>
#include <QDateTime>

namespace kovira::optics {

namespace care = parties::care;

namespace {

// The columns of CustomersHearings that store() writes.
const QStringList &ownColumns()
{
    static const QStringList c{QStringLiteral("CustomerHearing_date"),        QStringLiteral("CustomerHearing_Doctor_id"),
                               QStringLiteral("CustomerHearing_Salesman_id"), QStringLiteral("customerHearing_Product_id"),
                               QStringLiteral("CustomerHearing_Product_Info"), QStringLiteral("CustomerHearing_Info")};
    return c;
}

} // namespace

const QList<AudiogramField> &audiogramFields()
{
    // The list order is the screen order, not the order of X. The points 750, 1.5KHz and 6KHz have
    // X 9 to 11 but sit between their neighbours, so 750 (X 9) comes after 500 (X 3). X is the key
    // of the stored level; changing one would tie the field to another point.
    static const QList<AudiogramField> fields{
        {QStringLiteral("a1"), 1, 1, QStringLiteral("125")},     {QStringLiteral("a2"), 1, 2, QStringLiteral("250")},
        {QStringLiteral("a3"), 1, 3, QStringLiteral("500")},     {QStringLiteral("a19"), 1, 9, QStringLiteral("750")},
        {QStringLiteral("a4"), 1, 4, QStringLiteral("1KHz")},    {QStringLiteral("a20"), 1, 10, QStringLiteral("1.5KHz")},
        {QStringLiteral("a5"), 1, 5, QStringLiteral("2KHz")},    {QStringLiteral("a6"), 1, 6, QStringLiteral("3KHz")},
        {QStringLiteral("a7"), 1, 7, QStringLiteral("4KHz")},    {QStringLiteral("a21"), 1, 11, QStringLiteral("6KHz")},
        {QStringLiteral("a8"), 1, 8, QStringLiteral("8KHz")},    {QStringLiteral("a9"), 2, 1, QStringLiteral("125")},
        {QStringLiteral("a10"), 2, 2, QStringLiteral("250")},    {QStringLiteral("a11"), 2, 3, QStringLiteral("500")},
        {QStringLiteral("a22"), 2, 9, QStringLiteral("750")},    {QStringLiteral("a12"), 2, 4, QStringLiteral("1KHz")},
        {QStringLiteral("a23"), 2, 10, QStringLiteral("1.5KHz")}, {QStringLiteral("a13"), 2, 5, QStringLiteral("2KHz")},
        {QStringLiteral("a14"), 2, 6, QStringLiteral("3KHz")},   {QStringLiteral("a15"), 2, 7, QStringLiteral("4KHz")},
        {QStringLiteral("a24"), 2, 11, QStringLiteral("6KHz")},  {QStringLiteral("a16"), 2, 8, QStringLiteral("8KHz")},
    };
    return fields;
}

const AudiogramField *audiogramField(const QString &name)
{
    // The name is matched without regard to case. The pointer leads into the static list, so it
    // stays valid, and an unknown name gives null.
    for (const AudiogramField &f : audiogramFields())
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QDate storedDate(const QVariant &v)
{
    // Ten characters are exactly the yyyy-MM-dd part, so a time after it is dropped. Text in
    // another form gives an invalid date, which store() refuses.
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    return v.toDate();
}

QString levelText(double level)
{
    if (level == double(qint64(level)))
        return QString::number(qint64(level));
    // Two decimals at most, with trailing zeros removed: 12.5 is formatted as "12.50", cut to
    // "12.5" and shown as "12,5".
    QString t = QString::number(level, 'f', 2);
    while (t.endsWith(u'0'))
        t.chop(1);
    return t.replace(u'.', u',');
}

HearingRecord::HearingRecord(Database &db, const Session &session) : m_db(db), m_session(session) {}

bool HearingRecord::open(qint64 id, qint64 customer)
{
    m_message.clear();
    ProcResult r;
    try {
        // Nothing of the record is replaced until a row has arrived, so a failed or empty read
        // leaves the previously opened test in place, apart from the message.
        r = proc::SelectHearing(m_db, {.User_ID = m_session.User_ID, .Customer_ID = customer, .Hearing_ID = id, .Type = 2});
    } catch (const DbError &e) {
        m_message = e.message();
        return false;
    }
    const ResultSet &rs = r.resultSet(0);
    if (rs.rowCount() == 0) {
        m_message = parties::hearingMessage(parties::HearingNotFound);
        return false;
    }
    m_row.clear();
    for (int i = 0; i < rs.columns.size(); ++i)
        m_row.insert(rs.columns.at(i), rs.rows.at(0).at(i));
    m_id = id;
    // A caller without a customer passes 0, and the owner is then taken from the row itself. m_row
    // must be filled before this.
    m_customer = customer > 0 ? customer : value(QStringLiteral("CustomerHearing_Customer_id")).toLongLong();
    m_productTitle = value(QStringLiteral("product_title")).toString();
    m_dirty = false;
    // When only the points cannot be read, the result is false although the new row and id are
    // already set.
    return loadPoints();
}

bool HearingRecord::create(qint64 customer)
{
    m_message.clear();
    ProcResult r;
    try {
        r = proc::CreateHearing(m_db, {.User_ID = m_session.User_ID, .Customer_ID = customer, .New_Hearing_ID = QVariant()});
    } catch (const DbError &e) {
        m_message = e.message();
        return false;
    }
    const qint64 id = r.output(QStringLiteral("@New_Hearing_ID")).toLongLong();
    // Success needs both the return code and a positive new id, since the id is what gets opened
    // next.
    if (r.returnValue != parties::HearingDone || id <= 0) {
        m_message = parties::hearingMessage(r.returnValue);
        return false;
    }
    // Going through open() fills the row and points from what the database now holds, including
    // values set on creation.
    return open(id, customer);
}

bool HearingRecord::loadPoints()
{
    // The old levels go first, so after a failed read the fields show nothing instead of levels of
    // another test.
    m_points.clear();
    ProcResult r;
    try {
        r = proc::SelectHearingPoints(m_db, {.User_ID = m_session.User_ID, .Hearing_ID = m_id});
    } catch (const DbError &e) {
        m_message = e.message();
        return false;
    }
    const ResultSet &rs = r.resultSet(0);
    // Levels are stored by ear and X, so the order of the rows does not matter; ear 2 with X 9
    // gets the key "2:9".
    for (int i = 0; i < rs.rowCount(); ++i)
        m_points.insert(key(rs.value(i, QStringLiteral("CustomerHearingGrid_RL")).toInt(), rs.value(i, QStringLiteral("CustomerHearingGrid_X")).toInt()),
                        rs.value(i, QStringLiteral("CustomerHearingGrid_Y")));
    return true;
}

QVariant HearingRecord::value(const QString &column) const { return care::valueOf(m_row, column); }

void HearingRecord::setValue(const QString &column, const QVariant &value)
{
    const QVariant was = care::valueOf(m_row, column);
    // A null and a value that compare as equal still count as a change, so clearing a column is
    // not lost.
    if (was == value && was.isNull() == value.isNull())
        return;
    care::setValueOf(m_row, column, value);
    // The flag stays set even if the old value is typed back; open() or a successful store()
    // clears it.
    m_dirty = true;
}

void HearingRecord::setProduct(qint64 product)
{
    // An id of 0 or less means no hearing aid and is kept as null. The title lookup below is
    // limited to the session's company, and the id is kept even when no title is found.
    setValue(QStringLiteral("customerHearing_Product_id"), product > 0 ? QVariant(product) : QVariant());
    m_productTitle = product > 0 ? m_db.scalar(QStringLiteral("SELECT product_title FROM Products WHERE product_id = :p AND product_company_id = :c"),
                                               {{QStringLiteral("p"), product}, {QStringLiteral("c"), m_session.Company_ID}})
                                       .toString()
                                 : QString();
}

bool HearingRecord::store()
{
    m_message.clear();
    // Checked before any database call, so a test without a usable date is refused with the edits
    // untouched.
    if (!storedDate(value(QStringLiteral("CustomerHearing_date"))).isValid()) {
        m_message = parties::hearingMessage(parties::HearingNoDate);
        return false;
    }
    // Only the test's own columns are sent; m_row also carries values such as the customer's names
    // and the product title.
    QVariantMap own;
    for (const QString &c : ownColumns())
        own.insert(c, value(c));
    // Replaces the raw value copied by the loop with a plain date, which drops any time part.
    own.insert(QStringLiteral("CustomerHearing_date"), storedDate(value(QStringLiteral("CustomerHearing_date"))));
    try {
        const ProcResult r = proc::StoreHearing(m_db, {.User_ID = m_session.User_ID, .Customer_ID = m_customer, .Hearing_ID = m_id, .Hearing = own});
        if (r.returnValue != parties::HearingDone) {
            m_message = parties::hearingMessage(r.returnValue);
            return false;
        }
    } catch (const DbError &e) {
        m_message = e.message();
        return false;
    }
    // Reached only after the procedure reports success; on each earlier return the dirty flag
    // keeps its state.
    m_dirty = false;
    return true;
}

QString HearingRecord::pointText(const QString &field) const
{
    const AudiogramField *f = audiogramField(field);
    if (!f)
        return {};
    const QVariant v = pointValue(f->ear, f->x);
    // A point that was not loaded shows as empty text, which differs from a stored level of 0
    // shown as "0".
    return v.isValid() && !v.isNull() ? levelText(v.toDouble()) : QString();
}

bool HearingRecord::setPoint(const QString &field, const QString &text)
{
    m_message.clear();
    const AudiogramField *f = audiogramField(field);
    // Points are written by the test's id, so a test must be open before a field can be set.
    if (!f || m_id <= 0) {
        m_message = parties::hearingMessage(parties::HearingBadPoint);
        return false;
    }
    bool ok = false;
    const QVariant typed = rules::parseNumber(text, &ok);
    if (!ok) {
        // The typed text is cut to 40 characters to keep the message short.
        m_message = QStringLiteral("Η τιμή «%1» δεν είναι αριθμός.").arg(text.trimmed().left(40));
        return false;
    }
    try {
        // The dirty flag is not touched here: a point is already saved and does not wait for
        // store().
        const ProcResult r = proc::StoreHearingPoint(
            m_db, {.User_ID = m_session.User_ID, .Hearing_ID = m_id, .RL = f->ear, .X = f->x, .Y = typed.isNull() ? 0.0 : typed.toDouble()});
        if (r.returnValue != parties::HearingDone) {
            m_message = parties::hearingMessage(r.returnValue);
            return false;
        }
    } catch (const DbError &e) {
        m_message = e.message();
        return false;
    }
    // The ear's points as stored now.
    return loadPoints();
}

QString HearingRecord::header() const
{
    // Without a valid date the brackets stay empty and the names still follow.
    const QDate d = storedDate(value(QStringLiteral("CustomerHearing_date")));
    return u'[' + (d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString()) + QStringLiteral("] - ")
           + value(QStringLiteral("customer_lastname")).toString() + u' ' + value(QStringLiteral("customer_firstname")).toString();
}

} // namespace kovira::optics
