/*
 * Turns the register's filters into one bound condition, and that condition into the source of the
 * result grid. registerQuery() checks the filters first and returns early with an error text and
 * no condition when one is refused. Its condition and binds are then meant for registerSource(),
 * which splits the columns into those of Bills and the titles looked up per window of rows. One
 * column table feeds both the source and the list of shown columns, so its order matters.
 */
#include "finance/model/BillsRegister.h"

#include "core/model/criteria/Conditions.h"
#include "database/Dialect.h"

namespace kovira::finance {

namespace registerTexts {
QString pickParty() { return QStringLiteral("Πρέπει να επιλεγεί πελάτης/προμηθευτής."); }
QString noFilters()
{
    return QStringLiteral("Δεν έχετε επιλέξει φίλτρα και η αναζήτηση θα φέρει όλους τα καταχωρημένα αξιόγραφα, είστε σίγουροι ότι θέλετε να"
                          " συνεχίσετε; Η αναζήτηση χωρίς φίλτρα μπορεί να αργήσει ή και να δημιουργήσει ανεπιθύμητη συμπεριφορά του προγράμματος.");
}
QString noRows() { return QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"); }
QString markQuestion() { return QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"); }
QString markDetail() { return QStringLiteral("Τα επιλεγμένα αξιόγραφα θα σημειωθούν ως εξοφλημένα."); }
} // namespace registerTexts

namespace {

using criteria::Criterion;
using criteria::Shape;

// The first string of each entry is the name under which registerQuery() sets the value, and the
// last is the column compared. A name that differs between the two places would leave the filter
// without its value. The criteria are in two tables so that the issuer and taker conditions can be
// added between them.
const QList<Criterion> &criteriaTable()
{
    static const QList<Criterion> t{
        {"code", nullptr, Shape::Text, "bill_code"},
        {"number", nullptr, Shape::Text, "bill_number"},
        {"billtype", nullptr, Shape::Equals, "bill_billtype_id"},
        {"billstate", nullptr, Shape::Equals, "bill_billstate_id"},
        {"shopGroup", nullptr, Shape::Equals, "bill_ShopGroup_id"},
    };
    return t;
}

// The second half of the criteria, added after the two sides. Dates compare as day spans and the
// sum as a range, each from a pair of values.
const QList<Criterion> &laterCriteria()
{
    static const QList<Criterion> t{
        {"whereIs", nullptr, Shape::Equals, "bill_billwhereis_id"},
        {"bank", nullptr, Shape::Equals, "bill_bank_id"},
        {"account", nullptr, Shape::Equals, "bill_CompanyAccount_id"},
        {"issue", nullptr, Shape::Days, "bill_dateofIssue"},
        {"expiry", nullptr, Shape::Days, "bill_dateOfExpiry"},
        {"payment", nullptr, Shape::Days, "bill_dateofPayment"},
        {"sum", nullptr, Shape::Range, "bill_sum"},
    };
    return t;
}

// A side set by a code in its edit: "Εμάς" and "Τρίτο" by the code the card stores for
// them, a customer or supplier by the party picked.
void side(criteria::ConditionBuilder &b, const char *codeColumn, const char *idColumn, PartyItem item, const QString &code, qint64 id)
{
    // A blank code means no filter on this side, whatever item is chosen.
    if (code.trimmed().isEmpty())
        return;
    // For these two items the typed text only switches the filter on. The comparison uses the
    // fixed code from cheque::us() or cheque::third(), against the code column.
    if (item == PartyItem::Us || item == PartyItem::Third) {
        b.add(QStringLiteral("%1 = %2").arg(QLatin1String(codeColumn), b.bind(item == PartyItem::Us ? cheque::us() : cheque::third())));
        return;
    }
    // A picked party is matched by its id, not by the typed code.
    b.add(QStringLiteral("%1 = %2").arg(QLatin1String(idColumn), b.bind(id)));
}

} // namespace

RegisterQuery registerQuery(const Dialect &dialect, const RegisterFilters &f, qint64 company, const QString &visibleShops)
{
    RegisterQuery q;
    // Runs before the code is looked at, so choosing customer or supplier as issuer without
    // picking one is refused even when the code is blank.
    if ((f.issuerItem == PartyItem::Customer || f.issuerItem == PartyItem::Supplier) && f.issuerId == 0) {
        q.error = registerTexts::pickParty();
        return q;
    }
    // The names set here must match the first strings of the two criteria tables. Code and number
    // are trimmed first.
    criteria::Values v;
    v.setText(QStringLiteral("code"), f.code.trimmed());
    v.setText(QStringLiteral("number"), f.number.trimmed());
    v.setId(QStringLiteral("billtype"), f.billtype);
    v.setId(QStringLiteral("billstate"), f.billstate);
    v.setId(QStringLiteral("shopGroup"), f.shopGroup);
    v.setId(QStringLiteral("whereIs"), f.whereIs);
    v.setId(QStringLiteral("bank"), f.bank);
    v.setId(QStringLiteral("account"), f.account);
    v.setDays(QStringLiteral("issue"), f.issue1, f.issue2);
    v.setDays(QStringLiteral("expiry"), f.expiry1, f.expiry2);
    v.setDays(QStringLiteral("payment"), f.payment1, f.payment2);
    // Exactly as typed: a cheque inside the typed range is never dropped by rounding.
    if (const QString bad = v.setNumbers(QStringLiteral("sum"), QStringLiteral("Συνολική Αξία"), f.sum1, f.sum2); !bad.isEmpty()) {
        // A non-empty result of setNumbers() is the message for the user, and no condition is
        // built.
        q.error = bad;
        return q;
    }
    // The builder works on q.binds, so the values bound while adding conditions travel with the
    // query next to its SQL text.
    criteria::ConditionBuilder b(dialect, q.binds, QStringLiteral("br"));
    b.add(criteriaTable(), v);
    side(b, "bill_issuedByCustomer_Code", "bill_issuedByCustomer_id", f.issuerItem, f.issuerCode, f.issuerId);
    side(b, "bill_TakenByCustomer_Code", "bill_TakenByCustomer_id", f.takerItem, f.takerCode, f.takerId);
    b.add(laterCriteria(), v);
    // Has to be read before the company is added, since from then on the builder is no longer
    // empty. With no filter filled in, filtered stays false while the condition still limits the
    // rows to the company and shops.
    q.filtered = !b.isEmpty();
    b.add(QStringLiteral("bill_Company_ID = %1").arg(b.bind(company)));
    b.visibleShops(QStringLiteral("Bill_Shop_id"), visibleShops);
    q.condition = b.sql();
    return q;
}

namespace {

// Field names are read as Latin-1 and captions as UTF-8. A column without a stated summary has
// none.
struct Col {
    const char *field;
    const char *caption;
    ColumnType type;
    SummaryKind summary = SummaryKind::None;
};

// The first 17 entries, bill_code to bill_info, are the columns shown by default, and
// registerShownColumns() takes them by position. A column inserted among them pushes bill_info out
// of that list unless the count there changes too.
const QList<Col> &columns()
{
    using T = ColumnType;
    static const QList<Col> c{
        {"bill_code", "Κωδικός", T::Text},
        {"bill_number", "Αριθμός", T::Text},
        {"billstate_title", "Κατάσταση", T::Text},
        {"billtype_title", "Είδος", T::Text},
        {"bill_issuedByCustomer_Code", "Εκδόθηκε από(Κωδ.)", T::Text},
        {"bill_issuedByCustomer_Lastname", "Εκδόθηκε από(Επωνυμία)", T::Text},
        {"bill_TakenByCustomer_Code", "Ελήφθη Από(Κωδ.)", T::Text},
        {"bill_TakenByCustomer_LastName", "Ελήφθη Από(Επωνυμία.)", T::Text},
        {"billwhereis_title", "Βρίσκεται είς", T::Text},
        {"bill_dateofIssue", "Ημερομ. Έκδοσης", T::Date},
        {"bill_dateOfExpiry", "Ημερομ. Λήξης", T::Date},
        {"bill_dateofPayment", "Ημερομ. Εξόφλησης", T::Date},
        {"bank_title", "Τράπεζα", T::Text},
        {"bill_interest", "Τόκος", T::Money, SummaryKind::Sum},
        {"bill_value", "Ποσό", T::Money, SummaryKind::Sum},
        {"bill_sum", "Σύνολο", T::Money, SummaryKind::Sum},
        {"bill_info", "Παρατηρήσεις", T::Text},
        {"CompanyAccount_2Show", "Τραπεζικός Λογ.", T::Text},
        {"Etos", "Έτος", T::Integer},
        {"Mhnas", "Μήνας", T::Integer},
        {"ShopGroup_Title", "Γκρουπ Υποκαταστημάτων", T::Text},
        {"ShopGroup_AFM", "ΑΦΜ Γκρουπ Υποκαταστημάτων", T::Text},
        {"bill_id", "Α/Α", T::Integer},
        {"bill_issuedByCustomer_id", "Εκδότης", T::Integer},
        {"bill_TakenByCustomer_id", "Λήπτης", T::Integer},
    };
    return c;
}

} // namespace

// Since counting and sorting run over Bills alone, the condition may name only columns of that
// table, as the criteria above do.
ServerModeSource registerSource(const Dialect &dialect, const QString &condition, const QVariantMap &binds)
{
    ServerModeSource src;
    src.table = QStringLiteral("Bills");
    src.keyField = QStringLiteral("bill_id");
    // The cheque's own columns are counted, sorted and paged over the table alone; the
    // titles of its codes are read per window of rows, by their keys.
    static const QStringList titled{QStringLiteral("billstate_title"), QStringLiteral("billtype_title"), QStringLiteral("billwhereis_title"),
                                    QStringLiteral("bank_title"),      QStringLiteral("CompanyAccount_2Show"), QStringLiteral("Etos"),
                                    QStringLiteral("Mhnas"),           QStringLiteral("ShopGroup_Title"),  QStringLiteral("ShopGroup_AFM")};
    // Of the 25 columns, the 9 titled ones go to the attached list and the other 16 are read from
    // Bills directly. A new column that comes from a joined table must also be named in the titled
    // list, or it would be looked for in Bills.
    for (const Col &c : columns()) {
        GridColumn g(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.type);
        g.readOnly = true;
        g.summary = c.summary;
        if (titled.contains(g.field))
            src.attached << g;
        else
            src.columns << g;
    }
    src.condition = condition;
    src.binds = binds;
    // The aliases must equal the field names in the column table. Year and month are cut from the
    // expiry date as text: 2024-03-15 gives 2024 from characters 1 to 4 and 3 from characters 6
    // and 7. Left joins keep a cheque whose bank, state or group is not set. Banks is joined
    // twice, once for the cheque's own bank and once for the bank of the company account, which
    // shows as "[bank] - code".
    src.attachedSql = QStringLiteral(
        "SELECT b.bill_id, bs.billstate_title, bt.billtype_title, bw.billwhereis_title, bk.bank_title,"
        " CASE WHEN ca.CompanyAccount_Code IS NULL THEN '' ELSE '[' || COALESCE(ak.bank_title, '') || '] - ' || ca.CompanyAccount_Code END"
        " AS CompanyAccount_2Show," // a cheque without the company's bank account shows nothing
        " CAST(SUBSTR(CAST(b.bill_dateOfExpiry AS VARCHAR(30)), 1, 4) AS INTEGER) AS Etos,"
        " CAST(SUBSTR(CAST(b.bill_dateOfExpiry AS VARCHAR(30)), 6, 2) AS INTEGER) AS Mhnas, sg.ShopGroup_Title, sg.ShopGroup_AFM"
        // The window's keys drive the joins: over a semi-join PostgreSQL hashes the whole table.
        " FROM %1 JOIN Bills b ON b.bill_id = keys.id"
        " LEFT JOIN BillsStates bs ON bs.billstate_id = b.bill_billstate_id"
        " LEFT JOIN BillsTypes bt ON bt.billtype_id = b.bill_billtype_id"
        " LEFT JOIN BillsWhereIs bw ON bw.billwhereis_id = b.bill_billwhereis_id"
        " LEFT JOIN Banks bk ON bk.bank_id = b.bill_bank_id"
        " LEFT JOIN CompaniesAccounts ca ON ca.CompanyAccount_id = b.bill_CompanyAccount_id"
        " LEFT JOIN Banks ak ON ak.bank_id = ca.CompanyAccount_bank_id"
        " LEFT JOIN ShopsGroups sg ON sg.ShopGroup_id = b.bill_ShopGroup_id")
                          .arg(dialect.idListSource(QStringLiteral(":gq_keys"), QStringLiteral("keys")));
    return src;
}

// Relies on the order of columns(): positions 0 to 16 are the shown ones.
QStringList registerShownColumns()
{
    QStringList out;
    for (int i = 0; i < 17; ++i)
        out << QString::fromLatin1(columns().at(i).field);
    return out;
}

// These are the five entries that follow the shown ones in the column table. The three ids at its
// end are in neither list.
QStringList registerChooserColumns()
{
    return {QStringLiteral("CompanyAccount_2Show"), QStringLiteral("Etos"), QStringLiteral("Mhnas"), QStringLiteral("ShopGroup_Title"),
            QStringLiteral("ShopGroup_AFM")};
}

} // namespace kovira::finance
