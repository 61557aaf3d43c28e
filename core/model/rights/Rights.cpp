/*
 * Turns the rows of the rights procedures into flags that forms and the session can test. Result
 * sets become RightRow lists through one converter, which the form rights and the voucher
 * permissions then read by type, value and component. At login one function loads all of this in
 * turn, taking the user and shop lists from the session, which must be filled before.
 */
#include "core/model/rights/Rights.h"
#include "core/procedures/RightsProcedures.h"

#include "core/model/session/Session.h"
#include "database/Procedure.h"


namespace kovira {

namespace {
// Not owned here: whoever sets it must set it back to null before the object goes.
UserRights *g_current = nullptr;

bool truthy(const QVariant &v)
{
    // Values may arrive as a boolean, a number or text. "1" and " True " count as true; "0" and
    // text that is not an integer count as false.
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.toLongLong() != 0;
    }
    return v.toLongLong() != 0;
}
} // namespace

UserRights *UserRights::current() { return g_current; }
void UserRights::setCurrent(UserRights *rights) { g_current = rights; }

QStringList UserRights::splitHiddenDataFields(const QString &input)
{
    QString text = input;
    // "(Cost, Price,,Margin)" becomes the three items Cost, Price and Margin.
    text.remove(u'(').remove(u')');
    QStringList out;
    for (const QString &item : text.split(u',')) {
        const QString t = item.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

QList<RightRow> UserRights::rowsFrom(const ResultSet &rows)
{
    const int type = rows.column(QStringLiteral("Security_Right_Type"));
    const int value = rows.column(QStringLiteral("Security_UserRight_value"));
    const int component = rows.column(QStringLiteral("Security_Right_component"));
    QList<RightRow> out;
    out.reserve(rows.rowCount());
    for (const QVariantList &r : rows.rows) {
        RightRow row;
        // A column absent from the result leaves the field at its default: type 0, value false,
        // empty component. A row of type 0 or value false grants no action.
        if (type >= 0)
            row.Security_Right_Type = r.at(type).toInt();
        if (value >= 0)
            row.Security_UserRight_value = truthy(r.at(value));
        if (component >= 0)
            row.Security_Right_component = r.at(component).toString();
        out.append(row);
    }
    return out;
}

bool UserRights::isHiddenField(const QString &field) const
{
    for (const QString &f : UserHiddenDataFields)
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<RightRow> LoadFormRights(Database &db, int userId, const QString &formName)
{
    const ProcResult r = proc::Get_User_Rights_4Forms(db, {.User_id = userId, .Security_User_id = userId, .Form_name = formName});
    // Without a result set the list is empty, and so no action is granted.
    if (r.resultSets.isEmpty())
        return {};
    return UserRights::rowsFrom(r.resultSet(0));
}

void FormRights::apply(const QList<RightRow> &rows)
{
    Security_New = Security_Delete = Security_Store = false;
    pageVisibility.clear();
    for (const RightRow &row : rows) {
        // A type-2 row with the value false falls through without effect, so it cannot take back a
        // right that another row granted. Component names are compared with regard to case.
        if (row.Security_Right_Type == 2 && row.Security_UserRight_value) {
            if (row.Security_Right_component == QLatin1String("New"))
                Security_New = true;
            else if (row.Security_Right_component == QLatin1String("Delete"))
                Security_Delete = true;
            else if (row.Security_Right_component == QLatin1String("Store"))
                Security_Store = true;
        } else if (row.Security_Right_Type == 3) {
            bool ok = false;
            const int index = row.Security_Right_component.trimmed().toInt(&ok);
            // "2" with the value false hides page 2, so false rows matter here; "abc" and "-1" are
            // dropped. Two rows for one page are both kept, in row order.
            if (ok && index >= 0)
                pageVisibility.append({index, row.Security_UserRight_value});
        }
    }
}

namespace {
// Sets each flag whose component has a true type-2 row among the rows of formName.
void grantFlags(Database &db, int userId, const QString &formName, const QList<std::pair<QString, bool *>> &flags)
{
    // One procedure call serves all flags of the form. Flags are only set here, never cleared, so
    // the callers reset them first.
    for (const RightRow &row : LoadFormRights(db, userId, formName)) {
        if (row.Security_Right_Type != 2 || !row.Security_UserRight_value)
            continue;
        for (const auto &[component, flag] : flags)
            if (row.Security_Right_component == component)
                *flag = true;
    }
}
} // namespace

void LoadVoucherLinePermissions(Database &db, Session &session)
{
    // Cleared before the load, so that rights of an earlier login do not remain when the new user
    // has no matching row.
    session.Voucher_Sale_EditProductPrice = false;
    session.Voucher_Sale_EditProductDiscount = false;
    session.Voucher_Sale_EditSumDiscount = false;
    grantFlags(db, session.User_ID, QStringLiteral("Sales_Vouchers_create_btn"),
               {{QStringLiteral("EditProductPrice"), &session.Voucher_Sale_EditProductPrice},
                {QStringLiteral("EditProductDiscount"), &session.Voucher_Sale_EditProductDiscount},
                {QStringLiteral("EditSumDiscount"), &session.Voucher_Sale_EditSumDiscount}});
}

void LoadVoucherTransactionPermissions(Database &db, Session &session)
{
    session.Sales_VoucherCreateTranscations = false;
    session.Buys_VoucherCreateTranscations = false;
    // The two permissions stand under different form keys, so each needs a load of its own.
    grantFlags(db, session.User_ID, QStringLiteral("Sales_Vouchers_View_btn"),
               {{QStringLiteral("Sales_VoucherCreateTranscations"), &session.Sales_VoucherCreateTranscations}});
    grantFlags(db, session.User_ID, QStringLiteral("Buys_Vouchers_View_btn"),
               {{QStringLiteral("Buys_VoucherCreateTranscations"), &session.Buys_VoucherCreateTranscations}});
}

int LockShopsChange(Database &db, const QString &ids)
{
    const ProcResult r = proc::LockShopsChange(db, {.myIds = ids});
    // An answer without rows counts as locked, as does any text other than exactly "OK".
    if (r.resultSets.isEmpty() || r.resultSet(0).rowCount() == 0)
        return 1;
    return r.resultSet(0).value(0, QStringLiteral("myresult")).toString() == QLatin1String("OK") ? 0 : 1;
}

void LoadUserRights(Database &db, Session &session, UserRights &rights)
{
    const ProcResult r = proc::Get_User_Rights(db, {.User_id = session.User_ID, .Security_User_id = session.User_ID});
    // Replaces the earlier rows instead of adding to them, so a second load leaves no duplicates.
    rights.Get_User_Rights = r.resultSets.isEmpty() ? QList<RightRow>{} : UserRights::rowsFrom(r.resultSet(0));
    rights.UserHiddenDataFields = UserRights::splitHiddenDataFields(session.Security_User_HiddenDataFields);
    // These two flags follow from separate shop lists, so a user may be locked for entries and not
    // for reports, or the reverse.
    session.LockStorages = LockShopsChange(db, session.User_Shops2See_Ids);
    session.LockStoragesForReport = LockShopsChange(db, session.User_Shops2SeeReports_Ids);
    LoadVoucherLinePermissions(db, session);
    LoadVoucherTransactionPermissions(db, session);
}

QString rightsLoadingMessage(const QString &component)
{
    // The parts are joined by a bare carriage return, with the component on the last line.
    return QStringLiteral("Εντοπίστηκε πρόβλημα στην φόρτωση των Δικαιωμάτων του χρήστη!") + u'\r'
        + QStringLiteral("Επικοινωνήστε με τον διαχειριστή του συστήματος.") + u'\r' + component;
}

} // namespace kovira
