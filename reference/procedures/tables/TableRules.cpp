/*
 * Collects the rules that other code applies to table rows: whether a row is still used, what
 * bonus a document earns, which agreement fits a product, whether a restriction blocks it, and
 * which field names and conditions are accepted. Most of it works only on the values passed in;
 * the usage checks and the country's SMS rule query the database. Functions ending in Problem
 * return an empty text for good input and a Greek message for the user otherwise. The lists of
 * accepted names are built once and handed out by reference, and the checks read those same lists,
 * so adding a name there also makes it accepted.
 */
#include "reference/procedures/tables/TableRules.h"

#include "database/Database.h"
#include "core/procedures/PasswordHash.h"

#include <QSqlQuery>

namespace kovira::tables {

// ---- Where a row is used ------------------------------------------------------------

bool columnExists(Database &db, const QString &table, const QString &column)
{
    // The catalogue, not a probe query: a prepared probe would keep the table's old shape.
    const QString sql = db.engine() == Engine::SQLite
                            ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master m JOIN pragma_table_info(m.name) c"
                                             " WHERE m.type = 'table' AND LOWER(m.name) = LOWER(:t) AND LOWER(c.name) = LOWER(:c)")
                            : QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = current_schema()"
                                             " AND LOWER(table_name) = LOWER(:t) AND LOWER(column_name) = LOWER(:c)");
    // Names are compared in lower case on both sides, so the caller's spelling need not match the
    // catalogue's. A table or column that is missing simply counts 0.
    return db.scalar(sql, {{QStringLiteral("t"), table}, {QStringLiteral("c"), column}}).toInt() > 0;
}

// Goes through the references in order and stops at the first one that holds the id. An empty list
// of uses means the row is not in use.
bool rowInUse(Database &db, const QList<UsageRef> &uses, qint64 id)
{
    for (const UsageRef &u : uses) {
        // A reference to a table or column that this database does not have is skipped, as the
        // count below would otherwise fail on it.
        if (!columnExists(db, u.table, u.column))
            continue;
        // Table and column names cannot be bound as parameters, so they are placed in the SQL
        // text. They have to be identifiers chosen by the program; only the id is a bound value.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :id").arg(u.table, u.column), {{QStringLiteral("id"), id}}).toLongLong() > 0)
            return true;
    }
    return false;
}

// ---- Bonus levels ---------------------------------------------------------------------

QString bonusLevelsProblem(const QList<BonusLevel> &levels)
{
    // Each level is compared only with the ones before it, which covers each pair once. The first
    // problem found is returned.
    for (int i = 0; i < levels.size(); ++i) {
        const BonusLevel &a = levels.at(i);
        if (a.from > a.to)
            return QStringLiteral("Το «Από» (%1) είναι μεγαλύτερο από το «Έως» (%2).").arg(a.from.toString(), a.to.toString());
        for (int j = 0; j < i; ++j) {
            const BonusLevel &b = levels.at(j);
            // Both ends belong to a level, so touching levels overlap: 0 - 100 and 100 - 200 share
            // 100 and are refused, while 0 - 100 and 101 - 200 pass.
            if (b.from <= b.to && a.from <= b.to && b.from <= a.to)
                return QStringLiteral("Το επίπεδο %1 - %2 επικαλύπτει το επίπεδο %3 - %4.")
                    .arg(a.from.toString(), a.to.toString(), b.from.toString(), b.to.toString());
        }
    }
    return {};
}

// The level that contains the amount, both ends included, or nullptr when none does or more than
// one does. With 0 - 100 and 100 - 200, an amount of 100 has two holders and so earns nothing,
// instead of depending on the order of the list. The pointer refers into the caller's list and is
// valid only as long as that list is.
static const BonusLevel *onlyHolder(const QList<BonusLevel> &levels, Money amount)
{
    const BonusLevel *found = nullptr;
    for (const BonusLevel &l : levels) {
        if (l.from <= amount && amount <= l.to) {
            if (found)
                return nullptr;
            found = &l;
        }
    }
    return found;
}

Money receiptBonus(const QList<BonusLevel> &levels, Money documentTotal)
{
    // The size of the total picks the level, so a document of -80 finds the same level as one of
    // 80. The value comes back with the level's own sign in both cases.
    const BonusLevel *l = onlyHolder(levels, documentTotal.abs());
    return l ? l->value : Money();
}

// Two ways to reward turnover. By percentage, the level that holds the turnover gives its rate on
// this document's net. By value, the document earns the fixed value of the levels whose upper end
// it takes the turnover past. The turnover passed in must already include net, because the
// starting point is found by subtracting it.
Money turnoverBonus(const QList<BonusLevel> &levels, Money turnover, Money net, bool valueMode)
{
    if (!valueMode) {
        const BonusLevel *l = onlyHolder(levels, turnover);
        // With a turnover of 1200 in a level of 1000 - 2000 at 3 percent, a net of 250 earns 7.50.
        // The rate applies to the net alone, not to the whole turnover, and the result is rounded
        // to two decimals.
        return l ? (net * l->percentage / 100).round(2) : Money();
    }
    Money sum;
    // The turnover as it stood without this document.
    const Money before = turnover - net;
    // One document can pass several levels and earns them all. With upper ends 100 and 200 worth 5
    // and 10, a net of 200 that brings the turnover to 250 starts from 50 and earns 15. A negative
    // net puts the start above the turnover, so no level fits and the sum stays zero.
    for (const BonusLevel &l : levels)
        if (before <= l.to && l.to <= turnover)
            sum += l.value;
    return sum;
}

// ---- VAT states -----------------------------------------------------------------------

QString vatCategoryLetter(int category)
{
    // The numbers do not run on: after 3 the next one with a letter is 10. Any other category
    // gives an empty text, which callers must expect.
    switch (category) {
    case 1: return QStringLiteral("A");
    case 2: return QStringLiteral("B");
    case 3: return QStringLiteral("C");
    case 10: return QStringLiteral("E");
    default: return {};
    }
}

// These are Greek capitals, while vatCategoryLetter returns Latin ones. Some look the same on
// screen but do not compare equal.
QStringList vatAttributeTexts() { return {QStringLiteral("Α"), QStringLiteral("Β"), QStringLiteral("Γ"), QStringLiteral("Δ"), QStringLiteral("Ε")}; }

// ---- The mobile-number rule -----------------------------------------------------------

QString SmsNumberRule::apply(const QString &cellphone) const
{
    // The order of the steps matters. Strip removes one leading match, replace then changes each
    // occurrence in what is left, and the prefix goes on last so that neither step can touch it.
    // With strip "0", replace "-" by nothing and prefix "44", the number "07-12" becomes "7-12",
    // then "712", then "44712". An empty strip or replace leaves its step out.
    QString n = cellphone;
    if (!strip.isEmpty() && n.startsWith(strip))
        n.remove(0, strip.size());
    if (!replace.isEmpty())
        n.replace(replace, replaceWith);
    return prefix + n;
}

// The rule stored on a country row, or nullopt when there is no such country. A country whose
// columns are null still gives a rule, one with empty texts that leaves numbers unchanged.
std::optional<SmsNumberRule> countrySmsRule(Database &db, qint64 countryId)
{
    QSqlQuery &q = db.exec(QStringLiteral("SELECT country_SmsStrip, country_SmsReplace, country_SmsReplaceWith, country_code"
                                          " FROM Countries WHERE country_id = :id"),
                           {{QStringLiteral("id"), countryId}});
    if (!q.next()) {
        q.finish();
        return std::nullopt;
    }
    // The four values are set by position, so the SELECT order must follow the member order of
    // SmsNumberRule. Only the prefix is trimmed; a space in the other columns is kept because it
    // may be the very text to strip or replace.
    SmsNumberRule r{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString().trimmed()};
    // The values are already copied into r, so the query can be released before returning.
    q.finish();
    return r;
}

const QStringList &smsFieldColumns()
{
    static const QStringList columns{
        QStringLiteral("Sms2Send_id"),        QStringLiteral("Sms2Send_Customer_id"), QStringLiteral("Customer_Code"),
        QStringLiteral("Customer_Lastname"),  QStringLiteral("Customer_Firstname"),   QStringLiteral("Customer_FatherName"),
        QStringLiteral("Customer_CellPhone"), QStringLiteral("Customer_Phone1"),      QStringLiteral("Customer_email"),
        QStringLiteral("Customer_Address"),   QStringLiteral("Customer_City"),        QStringLiteral("Customer_Zipcode"),
        QStringLiteral("Customer_District"),  QStringLiteral("Customer_sex"),         QStringLiteral("Customer_contact"),
        QStringLiteral("country_title"),      QStringLiteral("country_code")};
    return columns;
}

QString smsFieldProblem(const QString &dataField)
{
    // Case and surrounding spaces are ignored. An empty name is not in the list and is refused
    // like any unknown one.
    if (smsFieldColumns().contains(dataField.trimmed(), Qt::CaseInsensitive))
        return {};
    return QStringLiteral("Το πεδίο δεδομένων «%1» δεν είναι στήλη της λίστας αποστολής.").arg(dataField);
}

const QStringList &emailFieldColumns()
{
    static const QStringList columns{
        QStringLiteral("voucher_number"), QStringLiteral("voucher_date"), QStringLiteral("voucher_time"), QStringLiteral("voucher_dateofdelivery"),
        QStringLiteral("voucher_info"), QStringLiteral("voucher_netvalue"), QStringLiteral("voucher_discount"),
        QStringLiteral("voucher_netdiscountvalue"), QStringLiteral("voucher_expenses"), QStringLiteral("voucher_vatvalue"),
        QStringLiteral("voucher_totalvalue"), QStringLiteral("voucher_totalvaluePaid"), QStringLiteral("voucher_customer_code"),
        QStringLiteral("voucher_customer_name"), QStringLiteral("voucher_customer_address"), QStringLiteral("voucher_customer_district"),
        QStringLiteral("voucher_customer_city"), QStringLiteral("voucher_customer_zipcode"), QStringLiteral("voucher_FHM_Code"),
        QStringLiteral("voucher_syndeomeno"), QStringLiteral("voucher_ExportedToFile"), QStringLiteral("voucher_EnvelopeNumber"),
        QStringLiteral("voucher_old_Customer_Balance"), QStringLiteral("voucher_new_Customer_Balance"), QStringLiteral("Voucher_loadingPlace"),
        QStringLiteral("Voucher_DestinationPlace"), QStringLiteral("Voucher_SumDetails"), QStringLiteral("Voucher_TotalInWordsGR"),
        QStringLiteral("Voucher_TotalInWordsEN"), QStringLiteral("Voucher_isPrinted"), QStringLiteral("Voucher_StaticID"), QStringLiteral("Sxetiko"),
        QStringLiteral("customer_customertype"), QStringLiteral("customer_code"), QStringLiteral("customer_category"),
        QStringLiteral("customer_lastname"), QStringLiteral("customer_firstname"), QStringLiteral("Customer_dateofEntry"),
        QStringLiteral("customer_identityNumber"), QStringLiteral("customer_afm"), QStringLiteral("customer_ssn"), QStringLiteral("customer_sex"),
        QStringLiteral("customer_addressNumber"), QStringLiteral("customer_address"), QStringLiteral("customer_district"),
        QStringLiteral("customer_city"), QStringLiteral("customer_zipcode"), QStringLiteral("customer_contact"), QStringLiteral("customer_phone1"),
        QStringLiteral("customer_phone2"), QStringLiteral("customer_cellphone"), QStringLiteral("customer_email"), QStringLiteral("customer_fax"),
        QStringLiteral("customer_dateofbirth"), QStringLiteral("customer_discount"), QStringLiteral("customer_active"),
        QStringLiteral("customer_info"), QStringLiteral("customer_GLcode"), QStringLiteral("customer_creditlimit"),
        QStringLiteral("customer_balance"), QStringLiteral("customer_xrewsh_dateoflast"), QStringLiteral("customer_xrewsh_proodeftika"),
        QStringLiteral("customer_sumTziros"), QStringLiteral("customer_miktoKerdos"), QStringLiteral("customer_dateofPay"),
        QStringLiteral("customer_VouchersCounter"), QStringLiteral("customer_VouchersSum"), QStringLiteral("customer_pistwsh_dateoflast"),
        QStringLiteral("customer_pistwsh_proodeftika"), QStringLiteral("customer_ekkremhBills"), QStringLiteral("customer_expiredBills"),
        QStringLiteral("customer_pistwtikaCounter"), QStringLiteral("customer_pistwtikaSum"), QStringLiteral("customer_plafon"),
        QStringLiteral("customer_systhse"), QStringLiteral("customer_openbalance"), QStringLiteral("customer_fatherName"),
        QStringLiteral("customer_freefield1"), QStringLiteral("customer_freefield2"), QStringLiteral("customer_freefield3"),
        QStringLiteral("customer_ExistsInArchive"), QStringLiteral("customer_web"), QStringLiteral("customer_barcode"),
        QStringLiteral("customer_Bonus"), QStringLiteral("customer_BonusPaid"), QStringLiteral("customer_b2bUsername"),
        QStringLiteral("customer_b2bisActive"), QStringLiteral("customer_smsDisable"), QStringLiteral("customer_amka"),
        QStringLiteral("customer_VoucherDefaultPrices"), QStringLiteral("customer_AfterDiscountVoucherDefaultPrices"),
        QStringLiteral("customer_eshopUsername"), QStringLiteral("customer_eshopisActive"), QStringLiteral("customer_reminder"),
        QStringLiteral("customer_mothername"), QStringLiteral("customer_placeOfBirth"), QStringLiteral("customer_DestinationPlace"),
        QStringLiteral("customer_facebook"), QStringLiteral("customer_kepyo"), QStringLiteral("customer_ReceiptCard"),
        QStringLiteral("customer_Storage2Transfer"), QStringLiteral("job_title"), QStringLiteral("vouchercode_order"),
        QStringLiteral("vouchercode_shortcut"), QStringLiteral("vouchercode_description"), QStringLiteral("vouchercode_GSIScode"),
        QStringLiteral("vouchercode_GSISToDo"), QStringLiteral("vouchercode_code"), QStringLiteral("vouchercode_Type"),
        QStringLiteral("vouchercode_number"), QStringLiteral("vouchercode_canprint"), QStringLiteral("vouchercode_usesFHMsignature"),
        QStringLiteral("vouchercode_CanBeTransformed"), QStringLiteral("vouchercode_EnvelopePrint"), QStringLiteral("VoucherCode_PaymentWay_ID"),
        QStringLiteral("VoucherCode_Pending"), QStringLiteral("VoucherCode_Group4Numbering"), QStringLiteral("VoucherCode_VatCalculate"),
        QStringLiteral("VoucherCode_OnValidateVatCalculate"), QStringLiteral("VoucherCode_VoucherCreateTransactions"),
        QStringLiteral("VoucherCode_Eisfora"), QStringLiteral("VoucherCode_BPs"), QStringLiteral("VoucherCode_Resta"),
        QStringLiteral("VoucherCode_Adhme"), QStringLiteral("VoucherCode_RTM"), QStringLiteral("VoucherCode_GiftCert"),
        QStringLiteral("VoucherCode_KepyoCount"), QStringLiteral("VoucherCode_KepyoValue"), QStringLiteral("VoucherCode_AFMcheck"),
        QStringLiteral("VoucherCode_CheckProductElementsQuantities"), QStringLiteral("storage_title"), QStringLiteral("storage_info"),
        QStringLiteral("VoucherCodeShop_number"), QStringLiteral("VoucherCodeShop_Group4Numbering"), QStringLiteral("VoucherCodeShop_DefaultPrice"),
        QStringLiteral("VoucherCodeShop_RTM"), QStringLiteral("VoucherCodeShop_Adhme"), QStringLiteral("VoucherCodeShop_CanPrint"),
        QStringLiteral("VoucherCodeShop_usesFHMsignature"), QStringLiteral("VoucherCodeShop_Series"), QStringLiteral("VoucherCodeShop_NeedAuthCode"),
        QStringLiteral("VoucherCodeShop_ReverseShipment"), QStringLiteral("Whymove_ID"), QStringLiteral("Whymove_Title"),
        QStringLiteral("Security_User_active"), QStringLiteral("Security_User_firstname"), QStringLiteral("Security_User_lastname"),
        QStringLiteral("Security_User_username"), QStringLiteral("Security_User_address"), QStringLiteral("Security_User_phone1"),
        QStringLiteral("Security_User_cellphone"), QStringLiteral("Security_User_email"), QStringLiteral("Security_User_fax"),
        QStringLiteral("Security_User_city"), QStringLiteral("Security_User_zipcode"), QStringLiteral("Security_User_district"),
        QStringLiteral("Security_User_info"), QStringLiteral("Security_User_image"), QStringLiteral("Security_User_Shops2See_Ids"),
        QStringLiteral("Security_User_HiddenDataFields"), QStringLiteral("Security_User_Shops2SeeReports_Ids"), QStringLiteral("salesman_name"),
        QStringLiteral("salesman_code"), QStringLiteral("salesman_commission"), QStringLiteral("salesman_afm"), QStringLiteral("salesman_address"),
        QStringLiteral("salesman_city"), QStringLiteral("salesman_zipcode"), QStringLiteral("salesman_doy"),
        QStringLiteral("salesman_maritalstatus"), QStringLiteral("salesman_phone1"), QStringLiteral("salesman_phone2"),
        QStringLiteral("salesman_cellphone"), QStringLiteral("salesman_email"), QStringLiteral("salesman_fax"),
        QStringLiteral("salesman_dateofbirth"), QStringLiteral("salesman_info"), QStringLiteral("salesman_order"),
        QStringLiteral("voucherStatus_Title"), QStringLiteral("VoucherState_Title"), QStringLiteral("VoucherState_fontcolor"),
        QStringLiteral("VoucherState_color"), QStringLiteral("VoucherState_order"), QStringLiteral("paymentway_title"),
        QStringLiteral("paymentway_discount"), QStringLiteral("paymentway_days"), QStringLiteral("PaymentWay_ReportTamio"),
        QStringLiteral("shipmentways_title"), QStringLiteral("country_title"), QStringLiteral("country_code"), QStringLiteral("country_sort"),
        QStringLiteral("country_shortcut"), QStringLiteral("country_b2bisActive"), QStringLiteral("country_eshopisActive"),
        QStringLiteral("country_DeliveryCost"), QStringLiteral("country_PaymentCost"), QStringLiteral("VoucherMore_Voucher_StaticID"),
        QStringLiteral("VoucherMore_Memo"), QStringLiteral("VoucherMore_ShipmentNumber"), QStringLiteral("----ECOM_WISHLIST----"),
        QStringLiteral("custUserName"), QStringLiteral("custFirstName"), QStringLiteral("CustLastName"), QStringLiteral("CustEmail"),
        QStringLiteral("prCode"), QStringLiteral("prcpTitle"), QStringLiteral("wlPieces"), QStringLiteral("prPieces")
};
    return columns;
}

const QString &emailFieldSeparator()
{
    // This text must stay equal to the matching entry in emailFieldColumns, because
    // emailFieldProblem recognises the divider by comparing with it.
    static const QString separator = QStringLiteral("----ECOM_WISHLIST----");
    return separator;
}

const QStringList &emailFieldTypes()
{
    static const QStringList types{QStringLiteral("CUSTOMER"), QStringLiteral("VOUCHER"), QStringLiteral("ECOM_WISHLIST")};
    return types;
}

QString emailFieldProblem(const QString &dataField)
{
    const QString name = dataField.trimmed();
    // An empty name gets its own message, asking for a choice instead of quoting a blank field as
    // unknown.
    if (name.isEmpty())
        return QStringLiteral("Επιλέξτε το πεδίο της βάσης δεδομένων κάθε προσωποποίησης.");
    // The divider is itself an entry of the column list, so looking the name up there is not
    // enough on its own.
    if (name != emailFieldSeparator() && emailFieldColumns().contains(name, Qt::CaseInsensitive))
        return {};
    return QStringLiteral("Το πεδίο δεδομένων «%1» δεν είναι πεδίο πελάτη, παραστατικού ή λίστας επιθυμιών.").arg(dataField);
}

QString emailFieldTypeProblem(const QString &type)
{
    // Unlike the field names, the type is compared with its case, so "customer" is refused while "
    // CUSTOMER " passes.
    if (emailFieldTypes().contains(type.trimmed()))
        return {};
    return QStringLiteral("Επιλέξτε τον τύπο κάθε προσωποποίησης (CUSTOMER, VOUCHER ή ECOM_WISHLIST).");
}

// ---- Customer groups ------------------------------------------------------------------

const QStringList &groupConditionFields()
{
    static const QStringList fields{
        QStringLiteral("Customer_Code"),       QStringLiteral("Customer_City"),        QStringLiteral("Customer_Zipcode"),
        QStringLiteral("Customer_District"),   QStringLiteral("Customer_category"),    QStringLiteral("Customer_sex"),
        QStringLiteral("Customer_systhse"),    QStringLiteral("Customer_AFM"),         QStringLiteral("Customer_country_id"),
        QStringLiteral("Customer_geocode_id"), QStringLiteral("Customer_job_id"),      QStringLiteral("Customer_doy_id"),
        QStringLiteral("Customer_Shop_id"),    QStringLiteral("Customer_salesman_id"), QStringLiteral("Customer_discount"),
        QStringLiteral("Customer_freefield1"), QStringLiteral("Customer_freefield2"),  QStringLiteral("Customer_freefield3")};
    return fields;
}

const QStringList &groupConditionOperators()
{
    static const QStringList ops{QStringLiteral("like"), QStringLiteral("not like"), QStringLiteral("in"), QStringLiteral("="),
                                 QStringLiteral(">"),    QStringLiteral("<"),        QStringLiteral("<>")};
    return ops;
}

// Turns a typed field name into the spelling of the list, or an empty text when it is not there.
// groupConditionSql puts this result in the SQL, so the text that reaches the statement comes from
// the list and not from the user.
static QString canonicalField(const QString &field)
{
    for (const QString &f : groupConditionFields())
        if (f.compare(field.trimmed(), Qt::CaseInsensitive) == 0)
            return f;
    return {};
}

QString groupConditionProblem(const QString &field, const QString &op, const QString &value)
{
    // A condition left blank in all three parts means no condition and is fine. Once any part is
    // filled in, field, operator and value are all required and are checked in that order.
    const bool none = field.trimmed().isEmpty() && op.trimmed().isEmpty() && value.trimmed().isEmpty();
    if (none)
        return {};
    if (canonicalField(field).isEmpty())
        return QStringLiteral("Το πεδίο «%1» δεν είναι πεδίο πελάτη που μπορεί να χρησιμοποιηθεί.").arg(field.trimmed());
    if (!groupConditionOperators().contains(op.trimmed().toLower()))
        return QStringLiteral("Η συνθήκη «%1» δεν είναι αποδεκτή. Επιτρέπονται: %2.").arg(op.trimmed(), groupConditionOperators().join(QStringLiteral(", ")));
    if (value.trimmed().isEmpty())
        return QStringLiteral("Δεν έχει δοθεί τιμή για τη συνθήκη.");
    return {};
}

// Builds the condition with its values as named binds, which are appended to the caller's list. An
// empty result means there is nothing to add, and binds is then left as it was. The bind names are
// the same on each call, so two conditions built here cannot share one statement as they stand.
QString groupConditionSql(const QString &field, const QString &op, const QString &value, QList<QPair<QString, QVariant>> &binds)
{
    // The check is repeated here, so a condition stored earlier that no longer passes is left out
    // and never reaches the SQL.
    if (field.trimmed().isEmpty() || !groupConditionProblem(field, op, value).isEmpty())
        return {};
    const QString f = canonicalField(field);
    const QString o = op.trimmed().toLower();
    // Each item of the comma list gets its own bind, since one bind cannot stand for a list. For
    // Customer_category and "10, 20" the result is "Customer_category IN (:group_value0,
    // :group_value1)" with "10" and "20" bound, spaces trimmed.
    if (o == QLatin1String("in")) {
        QStringList names;
        const QStringList parts = value.split(u',', Qt::SkipEmptyParts);
        for (int i = 0; i < parts.size(); ++i) {
            const QString name = QStringLiteral("group_value%1").arg(i);
            names << u':' + name;
            binds.append({name, parts.at(i).trimmed()});
        }
        return QStringLiteral("%1 IN (%2)").arg(f, names.join(QStringLiteral(", ")));
    }
    // The value is bound as typed, spaces included. No wildcards are added, so a like condition
    // needs its own % signs.
    binds.append({QStringLiteral("group_value"), value});
    return QStringLiteral("%1 %2 :group_value").arg(f, o.toUpper());
}

// How closely an agreement row fits a product; lower is closer. 0 is the product itself, 1
// category with manufacturer and type, 2 category with manufacturer, 3 category alone, and -1 no
// fit. A zero key means the row does not name that level.
static int tierOf(const ProductKeys &row, const ProductKeys &p)
{
    // A row that names a product is judged by that alone; its other keys are not looked at.
    if (row.product != 0)
        return row.product == p.product ? 0 : -1;
    if (row.category == 0 || row.category != p.category)
        return -1;
    // A type without a manufacturer is not one of the tiers, so such a row fits nothing.
    if (row.manufacturer == 0)
        return row.type == 0 ? 3 : -1;
    if (row.manufacturer != p.manufacturer)
        return -1;
    if (row.type == 0)
        return 2;
    return row.type == p.type ? 1 : -1;
}

// Returns the id of the agreement that applies, -1 when none does, or -4 when the quantity reaches
// none of the minimums. The closest tier is settled first and the quantity is weighed only inside
// it, so a broader agreement is not used as a fallback for a small quantity.
qint64 chooseAgreement(const QList<AgreementRow> &rows, const ProductKeys &product, Money quantity)
{
    // One more than the last tier, so it still stands after the loop only when no row fits.
    int best = 4;
    // Inactive rows take part in this pass. An inactive row for the product itself therefore still
    // sets tier 0, and an active category row does not take its place; the answer is then -1.
    for (const AgreementRow &r : rows)
        if (int t = tierOf(r.keys, product); t >= 0 && t < best)
            best = t;
    if (best == 4)
        return -1;
    QList<const AgreementRow *> candidates;
    bool anyMinimum = false;
    for (const AgreementRow &r : rows)
        if (r.active && tierOf(r.keys, product) == best) {
            candidates << &r;
            anyMinimum = anyMinimum || r.minQuantity > Money();
        }
    if (candidates.isEmpty())
        return -1;
    // One candidate applies whatever its minimum; without minimums the first one.
    if (!anyMinimum || candidates.size() == 1)
        return candidates.first()->id;
    // The highest minimum that the quantity reaches wins. With minimums 5 and 10, a quantity of 7
    // takes the row with 5, a quantity of 10 takes the row with 10, and a quantity of 3 leaves
    // this at zero and ends in -4.
    Money largest;
    for (const AgreementRow *r : candidates)
        if (r->minQuantity <= quantity && r->minQuantity > largest)
            largest = r->minQuantity;
    if (largest == Money())
        return -4;
    // When two rows share the winning minimum, the earlier one in the list is taken.
    for (const AgreementRow *r : candidates)
        if (r->minQuantity == largest)
            return r->id;
    return -4;
}

static bool ruleMatches(const ProductKeys &rule, const ProductKeys &p)
{
    // A product without category, manufacturer or type matches no rule at all.
    if (p.category == 0 || p.manufacturer == 0 || p.type == 0)
        return false;
    // A zero key in the rule matches anything; the keys that are set must all match. A rule for
    // category 5 alone covers each manufacturer and type in it.
    return (rule.product == 0 || rule.product == p.product) && (rule.category == 0 || rule.category == p.category)
        && (rule.manufacturer == 0 || rule.manufacturer == p.manufacturer) && (rule.type == 0 || rule.type == p.type);
}

// Denials are gathered first and a matching Allow then lifts them, so the order of the rows makes
// no difference. With DenyAll and an Allow for category 5, a complete product of category 5 passes
// and one of category 6 does not. Without any denial the Allow rows have no effect.
bool breaksRestrictions(const QList<RestrictionRow> &rules, const ProductKeys &product)
{
    bool denied = false;
    for (const RestrictionRow &r : rules) {
        if (!r.active)
            continue;
        // DenyAll skips ruleMatches, so it also covers a product that lacks a category,
        // manufacturer or type. No Allow can lift it for such a product, because Allow does go
        // through ruleMatches.
        if (r.type == DenyAll || (r.type == Deny && ruleMatches(r.keys, product)))
            denied = true;
    }
    if (!denied)
        return false;
    for (const RestrictionRow &r : rules)
        if (r.active && r.type == Allow && ruleMatches(r.keys, product))
            return false;
    return true;
}

bool supervisorAccepts(const QString &storedHash, const QString &typed)
{
    // An empty stored hash or an empty entry is refused before verify is called, so a missing
    // password is never matched by typing nothing.
    return !storedHash.isEmpty() && !typed.isEmpty() && PasswordHash::verify(typed, storedHash);
}

// The price names offered for choice, in display order. defaultPriceColumn must recognise each
// one, so a name added here needs its column there.
QStringList defaultPriceNames()
{
    QStringList names{QStringLiteral("Λιανικής"), QStringLiteral("Χονδρικής"), QStringLiteral("Τελ.Τιμή"), QStringLiteral("Μηδενική")};
    // The number is padded to two digits, as in Τιμή03, which is the form defaultPriceColumn
    // expects.
    for (int i = 1; i <= 20; ++i)
        names << QStringLiteral("Τιμή%1").arg(i, 2, 10, QLatin1Char('0'));
    names << QStringLiteral("Μέση τιμή");
    return names;
}

// Maps a price name, Greek or English, to its product column, or to an empty text when the name is
// unknown. Surrounding spaces are ignored but case is not.
QString defaultPriceColumn(const QString &name)
{
    const QString n = name.trimmed();
    if (n == QStringLiteral("Λιανικής") || n == QLatin1String("Retail"))
        return QStringLiteral("product_priceLianikhs");
    if (n == QStringLiteral("Χονδρικής") || n == QLatin1String("Wholesale"))
        return QStringLiteral("product_PriceXodrikhs");
    if (n == QStringLiteral("Τελ.Τιμή") || n == QLatin1String("Final Price"))
        return QStringLiteral("product_priceLastSale");
    // The zero price has no column; the result is the literal 0, so callers must use it as an SQL
    // expression and not as a column name.
    if (n == QStringLiteral("Μηδενική") || n == QLatin1String("Zero"))
        return QStringLiteral("0");
    if (n == QStringLiteral("Μέση τιμή") || n == QLatin1String("Average"))
        return QStringLiteral("product_ProodeftikhExport");
    for (const QString &stem : {QStringLiteral("Τιμή"), QStringLiteral("Price")}) {
        // Exactly two digits must follow the stem. Τιμή05 gives product_price05, Τιμή5 is too
        // short, and Τιμή21 passes this test but fails the range below and ends as unknown.
        if (n.size() == stem.size() + 2 && n.startsWith(stem) && n.at(stem.size()).isDigit() && n.at(stem.size() + 1).isDigit()) {
            const int k = n.right(2).toInt();
            if (k >= 1 && k <= 20)
                return QStringLiteral("product_price%1").arg(k, 2, 10, QLatin1Char('0'));
        }
    }
    return {};
}

} // namespace kovira::tables
