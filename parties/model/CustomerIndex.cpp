/*
 * Holds the search criteria of the customer and supplier indexes and the columns and statements of
 * their grids. The setters of CustomerCriteria keep what the panel was given, and condition()
 * walks the party's filter list to turn it into SQL text, filling a map of binds on the way. Text
 * and binds belong together and go on to the ordinary grid's SELECT or to a ServerModeSource. The
 * static tables drive all of this, and their order and spelling matter to the functions that read
 * them. The conditions name their columns with "Customers.", so the statements must keep that
 * table without an alias.
 */
#include "parties/model/CustomerIndex.h"

#include "core/model/lists/CompanyLists.h"
#include "core/types/Money.h"
#include "database/Database.h"
#include "database/GreekFold.h"
#include "parties/procedures/CustomerStore.h"
#include "parties/procedures/CustomersByDayMonthDecl.h"

namespace kovira::parties {

namespace {

using K = CustomerFilterKind;

} // namespace

const QList<CustomerFilter> &customerFilters()
{
    // Each row gives the control, a second control for ranges, the caption, the kind, the column
    // and, for lookups, the list. The first control is the key under which CustomerCriteria keeps
    // the value, also for both ends of a range; some setters spell it out (sex, start_age,
    // creditLimit1, EntranceDate1), so a renaming must reach them too. The order here is the order
    // of the conditions in the WHERE text. Hearings, birth day and birth month have no column, as
    // parts() writes their conditions differently.
    static const QList<CustomerFilter> filters{
        {"code_edit", "", "Κωδικός :", K::Prefix, "Customer_Code", false, ""},
        {"afm", "", "Α.Φ.Μ :", K::Prefix, "Customer_AFM", false, ""},
        {"phone1", "", "Τηλεφωνο 1 :", K::Prefix, "Customer_Phone1", false, ""},
        {"name_edit", "", "Επώνυμο :", K::Prefix, "Customer_Lastname", false, ""},
        {"first_name", "", "Όνομα :", K::Prefix, "Customer_Firstname", false, ""},
        {"doy", "", "Δ.Ο.Υ :", K::Lookup, "Customer_doy_id", false, "taxOffices"},
        {"paymentway", "", "Τρόπος Πληρωμής :", K::Lookup, "Customer_paymentway_id", false, "paymentWays"},
        {"shipmentway", "", "Τρόπος Αποστολής :", K::Lookup, "Customer_shipmentway_id", false, "shipmentWays"},
        {"sex", "", "Φύλο :", K::Sex, "Customer_sex", false, ""},
        {"start_age", "end_age", "Ηλικία :", K::Age, "Customer_dateofBirth", false, ""},
        {"creditLimit1", "creditlimit2", "Πιστωτικό Όριο :", K::Amount, "Customer_creditlimit", false, ""},
        {"EntranceDate1", "EntranceDate2", "Ημ.Καταχώρησης :", K::Dates, "Customer_dateofEntry", false, ""},
        {"systhse", "", "Ποιός Σύστησε :", K::Prefix, "Customer_systhse", false, ""},
        {"doctor", "", "Οπτομέτρης - Γιατρός :", K::Lookup, "Customer_doctor_id", true, "doctors"},
        {"ExistsInArchive", "", "Υπάρχει στο Αρχείο", K::Flag, "Customer_ExistsInArchive", false, ""},
        {"nosms", "", " NO SMS", K::Flag, "Customer_smsDisable", false, ""},
        {"noemail", "", " NO e-mail", K::Flag, "Customer_emailDisable", false, ""},
        {"ActiveCustomer", "", "Ενεργοί :", K::Activity, "Customer_NotActive", false, ""},
        {"cellphone", "", "Κινητό :", K::Prefix, "Customer_CellPhone", false, ""},
        {"zipcode", "", "Τ.Κ. :", K::Prefix, "Customer_Zipcode", false, ""},
        {"address", "", "Διεύθυνση :", K::Prefix, "Customer_Address", false, ""},
        {"city", "", "Πόλη :", K::Prefix, "Customer_City", false, ""},
        {"district", "", "Περιοχή :", K::Prefix, "Customer_District", false, ""},
        {"fatherName", "", "Όνομα Πατρός :", K::Prefix, "Customer_FatherName", false, ""},
        {"job", "", "Επάγγελμα :", K::Lookup, "Customer_job_id", false, "jobs"},
        {"tameio", "", "Ταμείο :", K::Lookup, "Customer_tameio_id", true, "insuranceFunds"},
        {"country", "", "Χώρα :", K::Lookup, "Customer_country_id", false, "countries"},
        {"HasHearings", "", "  Έχουμε καταχωρήσει ακουογράμματα στην καρτέλα του πελάτη", K::Hearings, "", true, ""},
        {"group", "", "Ομάδα :", K::Lookup, "Customer_CustomerGroup_id", false, "customerGroups"},
        {"geocode", "", "Γεωγρ. Περιοχή :", K::Lookup, "Customer_geocode_id", false, "geocodes"},
        {"day", "", "Ημ/νία Γέννησης :", K::BirthDay, "", false, ""},
        {"month", "", "", K::BirthMonth, "", false, ""},
        {"email", "", "e-mail :", K::Prefix, "Customer_email", false, ""},
        {"facebook", "", "Facebook :", K::Prefix, "Customer_facebook", false, ""},
    };
    return filters;
}

// The supplier index's criteria: the same columns and rules as the customer's, fewer of
// them, in the supplier panel's order.
const QList<CustomerFilter> &supplierFilters()
{
    // Controls that are not listed here, such as sex, start_age or HasHearings, have no effect for
    // suppliers, since parts() walks only this list. The control names match the customer's, so
    // the same setters serve both panels.
    static const QList<CustomerFilter> filters{
        {"code_edit", "", "Κωδικός :", K::Prefix, "Customer_Code", false, ""},
        {"name_edit", "", "Επωνυμία :", K::Prefix, "Customer_Lastname", false, ""},
        {"afm", "", "Α.Φ.Μ :", K::Prefix, "Customer_AFM", false, ""},
        {"phone1", "", "Τηλεφωνο 1 :", K::Prefix, "Customer_Phone1", false, ""},
        {"first_name", "", "Διακρ. Τίτλος :", K::Prefix, "Customer_Firstname", false, ""},
        {"doy", "", "Δ.Ο.Υ :", K::Lookup, "Customer_doy_id", false, "taxOffices"},
        {"paymentway", "", "Τρόπος Πληρωμής :", K::Lookup, "Customer_paymentway_id", false, "paymentWays"},
        {"shipmentway", "", "Τρόπος Αποστολής :", K::Lookup, "Customer_shipmentway_id", false, "shipmentWays"},
        {"geocode", "", "Γεωγρ. Περιοχή :", K::Lookup, "Customer_geocode_id", false, "geocodes"},
        {"address", "", "Διεύθυνση :", K::Prefix, "Customer_Address", false, ""},
        {"creditLimit1", "creditlimit2", "Πιστωτικό Όριο:", K::Amount, "Customer_creditlimit", false, ""},
        {"ActiveCustomer", "", "Ενεργοί :", K::Activity, "Customer_NotActive", false, ""},
    };
    return filters;
}

// Anything but a supplier gets the customer's list.
const QList<CustomerFilter> &partyFilters(PartyType party) { return party == PartyType::Supplier ? supplierFilters() : customerFilters(); }

// The match is exact, with case: "creditlimit1" does not find "creditLimit1". The pointer leads
// into a static list, so it stays valid and must not be deleted. It is null when the party lacks
// the control, as with "sex" for a supplier.
const CustomerFilter *findCustomerFilter(const QString &control, PartyType party)
{
    for (const CustomerFilter &f : partyFilters(party))
        if (control == QLatin1String(f.control))
            return &f;
    return nullptr;
}

// The position is the value setActivity() takes: 0 for everyone, 1 for the inactive, 2 for the
// active. A new order here needs the same change in parts().
QStringList customerActivityItems() { return {QStringLiteral("Όλοι"), QStringLiteral("Μη Ενεργοί"), QStringLiteral("Ενεργοί")}; }

// setSex() keeps the text itself and parts() compares it with Customer_sex, so these words must
// agree with what the column holds.
QStringList sexItems() { return {QStringLiteral("ΑΝΔΡΑΣ"), QStringLiteral("ΓΥΝΑΙΚΑ")}; }

// Counted from 0 in the list, while setBirthMonth() takes 1 to 12: the item at position 0 is month
// 1.
QStringList monthItems()
{
    return {QStringLiteral("Ιανουάριος"), QStringLiteral("Φεβρουάριος"), QStringLiteral("Μάρτιος"), QStringLiteral("Απρίλιος"),
            QStringLiteral("Μάιος"),      QStringLiteral("Ιούνιος"),     QStringLiteral("Ιούλιος"), QStringLiteral("Αύγουστος"),
            QStringLiteral("Σεπτέμβριος"), QStringLiteral("Οκτώβριος"),   QStringLiteral("Νοέμβριος"), QStringLiteral("Δεκέμβριος")};
}

// ---- criteria ----------------------------------------------------------------------

void CustomerCriteria::setText(const QString &control, const QString &text) { m_values.setText(control, text); }

void CustomerCriteria::setLookup(const QString &control, const QVariant &id)
{
    // A null, invalid or empty id clears the choice. Anything else becomes a whole number, and 0
    // is kept as an id, not taken as "no choice".
    m_values.setId(control, id.isNull() || !id.isValid() || id.toString().isEmpty() ? QVariant() : QVariant(id.toLongLong()));
}

// Drops the outer blanks, unlike setText(), which passes its text on as typed.
void CustomerCriteria::setSex(const QString &text) { m_values.setText(QStringLiteral("sex"), text.trimmed()); }

namespace {

QString captionOf(const QString &control, PartyType party)
{
    // Makes a caption fit for a message: "Ηλικία :" becomes "Ηλικία". A control the party does not
    // have is named by its own key.
    const CustomerFilter *f = findCustomerFilter(control, party);
    return f ? QString::fromUtf8(f->caption).remove(u':').trimmed() : control;
}

} // namespace

QString CustomerCriteria::setAges(const QString &from, const QString &to)
{
    // Both bounds are collected here and stored only when both have passed, so a refused text
    // leaves the earlier ages as they were. An empty text leaves its bound unset.
    QVariant bounds[2];
    const QString texts[2] = {from.trimmed(), to.trimmed()};
    for (int i = 0; i < 2; ++i) {
        if (texts[i].isEmpty())
            continue;
        bool ok = false;
        const int years = texts[i].toInt(&ok);
        // Whole years from 0 to 200 pass; "30,5" and "-1" return the message. The empty string at
        // the end means accepted.
        if (!ok || years < 0 || years > 200)
            return QStringLiteral("Το «%1» στο πεδίο «%2» δεν είναι ακέραιος αριθμός ετών.").arg(texts[i], captionOf(QStringLiteral("start_age"), m_party));
        bounds[i] = years;
    }
    m_values.setBounds(QStringLiteral("start_age"), bounds[0], bounds[1]);
    return QString();
}

QString CustomerCriteria::setCreditLimits(const QString &from, const QString &to)
{
    const QString control = QStringLiteral("creditLimit1");
    // The caption goes along for the message; the returned text is the one setNumbers() gives.
    return m_values.setNumbers(control, captionOf(control, m_party), from, to);
}

// Both days are kept under the first control's name, where parts() looks for them; EntranceDate2
// is not a key.
void CustomerCriteria::setEntryDates(const QDate &from, const QDate &to) { m_values.setDays(QStringLiteral("EntranceDate1"), from, to); }

// An unticked box is stored as Tri::Cleared. Whether that filters anything depends on the grid's
// mode, in parts().
void CustomerCriteria::setFlag(const QString &control, bool ticked) { m_values.setTri(control, ticked ? Tri::Ticked : Tri::Cleared); }

// A position outside the list is moved to its nearest end: -1, a combo box without a selection,
// becomes 0 and so shows everyone.
void CustomerCriteria::setActivity(int item) { m_activity = qBound(0, item, 2); }

// Anything outside 1 to 31 becomes 0, which stands for no day. The day is not compared with the
// month, as the two are set apart.
void CustomerCriteria::setBirthDay(int day) { m_day = day >= 1 && day <= 31 ? day : 0; }

// Month 13 or -1 becomes 0, no month.
void CustomerCriteria::setBirthMonth(int month) { m_month = month >= 1 && month <= 12 ? month : 0; }

void CustomerCriteria::clear()
{
    // A fresh object takes the place of this one, so a member added later is cleared without a
    // change here. The edition and the party are not criteria and are carried over.
    const int edition = m_edition;
    *this = CustomerCriteria(edition, m_party);
}

// The customers' folded indexes, for the prefixes of the panel and of the grid's filters.
static const FoldedIndexes &customerFoldedIndexes()
{
    // cx_company is the bind that condition() fills with the company, so the two spellings must
    // stay the same. Suppliers use these indexes as well, since they live in the same table.
    static const FoldedIndexes indexes{
        QStringLiteral("Customers"),
        QStringLiteral("Customers.Customer_id"),
        QStringLiteral("cx_company"),
        {QStringLiteral("Customer_Lastname"), QStringLiteral("Customer_Firstname"), QStringLiteral("Customer_Code"),
         QStringLiteral("Customer_BarCode"), QStringLiteral("Customer_Phone1"), QStringLiteral("Customer_Phone2"),
         QStringLiteral("Customer_CellPhone"), QStringLiteral("Customer_AFM"), QStringLiteral("Customer_eshopUsername"),
         QStringLiteral("Customer_b2bUsername"), QStringLiteral("Customer_email")}};
    return indexes;
}

QStringList CustomerCriteria::parts(const Dialect &d, CustomerGridMode mode, QVariantMap &binds) const
{
    // Writes into the caller's binds. The builder's "cx" differs from the "cx_shops" of the second
    // builder in condition(), which keeps apart the names the two put into one map.
    criteria::ConditionBuilder b(d, binds, QStringLiteral("cx"));
    b.setFoldedIndexes(&customerFoldedIndexes());
    auto col = [](const char *c) { return QStringLiteral("Customers.") + QLatin1String(c); };
    // The party's list decides, not the stored values: a value kept for a control outside the list
    // adds nothing.
    for (const CustomerFilter &f : partyFilters(m_party)) {
        if (!applies(f))
            continue;
        const QString control = QString::fromLatin1(f.control);
        // For the kinds without a column this is only "Customers."; their cases do not use it.
        const QString column = col(f.column);
        switch (f.kind) {
        case K::Prefix:
        case K::Sex: b.text(column, m_values.text(control), criteria::TextMatch::Prefix); break;
        case K::Lookup: b.equals(column, m_values.id(control)); break;
        case K::Age:
            // One age alone does not filter; both ends are needed.
            if (m_values.bothBounds(control)) {
                // The years since the birth year between the bounds: born from the first
                // day of (year - to) up to the first day of (year - from + 1), a range the
                // column's order answers.
                const int year = QDate::currentDate().year();
                // In 2025, ages 30 to 40 give 1985-01-01 up to but not including 1996-01-01, so
                // the birth years 1985 to 1995. Only the year counts: someone born in December
                // 1995 is 30 from 1 January 2025. The ages cross over, as the higher one gives the
                // earlier date.
                const auto r = m_values.bounds(control);
                // The upper end is exclusive, so a birth on 31 December is inside whatever time of
                // day the column might carry. The brackets keep the pair together when the parts
                // are joined.
                b.add(QStringLiteral("(%1 >= %2 AND %1 < %3)")
                          .arg(column, b.bind(QDate(year - r.second.toInt(), 1, 1)), b.bind(QDate(year - r.first.toInt() + 1, 1, 1))));
            }
            break;
        case K::Amount: {
            // The bounds as typed, in both grids (10,5 to 20,5 finds 20,3).
            const auto r = m_values.bounds(control);
            b.between(column, r.first, r.second);
            break;
        }
        case K::Dates: {
            // An end that was not set becomes an invalid QDate here.
            const auto r = m_values.bounds(control);
            b.days(column, r.first.toDate(), r.second.toDate());
            break;
        }
        // A ticked "NO SMS" finds the customers with the mark in both grids. Left unticked, it
        // limits the server-mode grid to those without it, while the ordinary grid shows both
        // sorts. The same criteria can therefore give different rows in the two modes.
        case K::Flag:
            // Unticked adds its condition in the server-mode grid only.
            if (m_values.tri(control) == Tri::Ticked)
                b.flag(column, Tri::Ticked);
            else if (mode == CustomerGridMode::Server)
                b.flag(column, Tri::Cleared);
            break;
        case K::Activity:
            // The column says "not active", so the sense is turned round: item 1 asks for the
            // mark, item 2 for its absence, and item 0 adds nothing.
            if (m_activity == 1)
                b.add(column + QStringLiteral(" = 1"));
            else if (m_activity == 2)
                b.flag(column, Tri::Cleared);
            break;
        case K::Hearings:
            // The subquery refers to the outer row as Customers.Customer_id and would fail if a
            // statement gave that table an alias.
            if (m_hearings)
                b.add(QStringLiteral("EXISTS (SELECT 1 FROM CustomersHearings h WHERE h.CustomerHearing_Customer_id = Customers.Customer_id)"));
            break;
        case K::BirthDay:
            // Takes the day and the month together, with 0 for the one not chosen, and writes its
            // values into the same binds under a key from the builder. This is why the month's own
            // case adds nothing.
            b.add(birthDayMonthCondition(m_day, m_month, b.key(), binds));
            break;
        case K::BirthMonth:
            break; // with the day, on the one month-day column
        }
    }
    return b.parts();
}

bool CustomerCriteria::hasFilters(const Dialect &dialect) const
{
    // Only asks whether any condition comes out, so these binds are thrown away. The company, the
    // party type and the shops, which condition() adds on its own, do not count as filters. Nor do
    // unticked flags, because the ordinary mode leaves them out.
    QVariantMap binds;
    return !parts(dialect, CustomerGridMode::Ordinary, binds).isEmpty();
}

QString CustomerCriteria::condition(const Dialect &d, qint64 company, const QString &visibleShops, CustomerGridMode mode,
                                    QVariantMap &binds) const
{
    // These two conditions are present whatever the user chose, so the text is never empty and can
    // be put straight after WHERE. The party type is written as the number of the enum, which must
    // therefore equal the value stored in Customer_CustomerType.
    QStringList all{QStringLiteral("Customers.Customer_Company_ID = :cx_company"),
                    QStringLiteral("Customers.Customer_CustomerType = %1").arg(int(m_party))};
    binds.insert(QStringLiteral("cx_company"), company);
    all << parts(d, mode, binds);
    // A second builder over the same binds, with its own prefix. The shop limit stays out of
    // parts(), so that hasFilters() does not take it for a choice of the user.
    criteria::ConditionBuilder shops(d, binds, QStringLiteral("cx_shops"));
    shops.visibleShops(QStringLiteral("Customers.Customer_Shop_id"), visibleShops);
    all << shops.parts();
    // Joined without added brackets: a part containing an OR has to bring its own.
    return all.join(QStringLiteral(" AND "));
}

// ---- columns and statements ----------------------------------------------------------

namespace {

// One row of the column tables below. The field is at once the database column and the grid's
// field name, and the type decides the format in gridColumn().
struct Col {
    const char *field;
    const char *caption;
    ColumnType type;
};

using T = ColumnType;

// The customer's own columns the grid reads, named one by one: the b2b and e-shop
// passwords are not among them.
const QList<Col> &ownColumns()
{
    // A column added here reaches the SELECT, the grid and the server-mode source by itself. It
    // also becomes open to quick editing if the card may edit it, unless
    // customerQuickEditColumns() leaves it out.
    static const QList<Col> cols{
        {"Customer_id", "", T::Integer},
        {"Customer_Code", "Κωδικός", T::Text},
        {"Customer_Lastname", "Επώνυμο", T::Text},
        {"Customer_Firstname", "Όνομα", T::Text},
        {"Customer_Address", "Διεύθυνση", T::Text},
        {"Customer_AddressNumber", "Αριθμ.", T::Text},
        {"Customer_District", "Περιοχή", T::Text},
        {"Customer_doy_id", "Δ.Ο.Υ κωδ.", T::Integer},
        {"Customer_Phone1", "Τηλέφωνο 1", T::Text},
        {"Customer_balance", "Υπόλοιπο", T::Money},
        {"Customer_category", "Κατηγορία", T::Text},
        {"Customer_AFM", "Α.Φ.Μ", T::Text},
        {"Customer_sex", "Φύλο", T::Text},
        {"Customer_tameio_id", "Ταμείο κωδ.", T::Integer},
        {"Customer_CustomerGroup_id", "Ομάδα κωδ.", T::Integer},
        {"Customer_City", "Πόλη", T::Text},
        {"Customer_Zipcode", "Τ.Κ", T::Text},
        {"Customer_geocode_id", "Γεωγρ. Περιοχή κωδ.", T::Integer},
        {"Customer_Phone2", "Τηλέφωνο 2", T::Text},
        {"Customer_CellPhone", "Κινητό", T::Text},
        {"Customer_email", "e-mail", T::Text},
        {"Customer_Fax", "FAX", T::Text},
        {"Customer_dateofBirth", "Ημερ.Γέννησης", T::Date},
        {"Customer_discount", "Εκπτωση", T::Decimal},
        {"Customer_info", "Παρατηρήσεις", T::Text},
        {"Customer_GLcode", "Κωδικός Γεν.Λογιστικής", T::Text},
        {"Customer_creditlimit", "Πιστωτικό Όριο", T::Money},
        {"Customer_xrewsh_dateoflast", "Ημερ.Τελ.Χρέωσης", T::Date},
        {"Customer_xrewsh_proodeftika", "Προοδευτική Χρέωση", T::Money},
        {"Customer_sumTziros", "Τζίρος", T::Money},
        {"Customer_miktoKerdos", "Μικτό Κέρδος", T::Money},
        {"Customer_VouchersCounter", "Τιμολόγια Αριθ.", T::Integer},
        {"Customer_VouchersSum", "Τιμολόγια Αξία", T::Money},
        {"Customer_pistwsh_dateoflast", "Ημερ.Τελ.Πίστωσης", T::Date},
        {"Customer_pistwsh_proodeftika", "Προοδευτική Πίστωση", T::Money},
        {"Customer_ekkremhBills", "Εκκρεμή Αξιόγραφα", T::Money},
        {"Customer_expiredBills", "Ληξιπρόθεσμα Αξιόγραφα", T::Money},
        {"Customer_pistwtikaCounter", "Πιστωτικά Αριθ.", T::Integer},
        {"Customer_pistwtikaSum", "Πιστωτικά Αξία", T::Money},
        {"Customer_plafon", "Πλαφόν", T::Money},
        {"Customer_dateofEntry", "Ημ.Καταχώρησης", T::DateTime},
        {"Customer_freefield1", "Ελεύθερο πεδίο1", T::Text},
        {"Customer_freefield2", "Ελεύθερο πεδίο2", T::Text},
        {"Customer_freefield3", "Ελεύθερο πεδίο3", T::Text},
        {"Customer_systhse", "Ποίος σύστησε", T::Text},
        {"Customer_b2bisActive", "b2b", T::Bool},
        {"Customer_b2bUsername", "b2b Χρήστης", T::Text},
        {"Customer_MotherName", "Όνομα Μητρός", T::Text},
        {"Customer_placeOfBirth", "Τόπος Γέν.", T::Text},
        {"Customer_facebook", "Facebook", T::Text},
        {"Customer_smsDisable", "NO SMS", T::Bool},
        {"Customer_BarCode", "Barcode", T::Text},
        {"Customer_Bonus", "Bonus", T::Money},
        {"Customer_BonusPaid", "Bonus Εξαργ.", T::Money},
        {"Customer_eshopUsername", "eshop Χρήστης", T::Text},
        {"Customer_eshopisActive", "eshop", T::Bool},
        {"Customer_vatstate_id", "Φ.Π.Α.", T::Integer},
        {"Customer_kepyo", "ΚΕΠΥΟ Υπόχρεος", T::Integer},
        {"Customer_reminder", "Υπενθύμιση σε παραστατικά", T::Text},
        {"Customer_web", "web", T::Text},
        {"Customer_NotActive", "Μη Ενεργός", T::Bool},
        {"Customer_VoucherDefaultPrices", "Επίπεδο Τιμών", T::Text},
        {"Customer_amka", "AMKA", T::Text},
        {"Customer_VatRegistration", "VAT Registration", T::Text},
        {"Customer_FatherName", "Όνομα πατρός", T::Text},
        {"Customer_GDPRdate", "GDPR Ημ/νία", T::Date},
        {"Customer_emailDisable", "NO e-mail", T::Bool},
        {"Customer_doctor_id", "Ιατρός κωδ.", T::Integer},
        {"Customer_ExistsInArchive", "Αρχειοθετημένος", T::Bool},
    };
    return cols;
}

// A lookup title beside the customer's columns: the ordinary grid joins it, the server-mode
// grid reads it for each page by the page's keys.
struct Title {
    // Also the alias in the SELECT, by which the grid finds the value.
    const char *field;   // the result column
    const char *caption;
    const char *expr;    // over the joined alias
    // Empty when the expression needs only the Customers table, or when another row already brings
    // the alias.
    const char *join;    // the LEFT JOIN it needs
};

const QList<Title> &titles()
{
    // salesman_code and salesman_phone2 use the alias sm joined by the salesman_name row, and
    // customergroup_color uses cg from customergroup_title; dropping one of those rows breaks the
    // others. The left joins keep customers whose id is empty or unknown. In the two composed
    // texts COALESCE is needed because a NULL on either side of || would make the whole text NULL.
    static const QList<Title> t{
        {"doy_title", "Δ.Ο.Υ", "dy.doy_title", "LEFT JOIN Doy dy ON dy.doy_id = Customers.Customer_doy_id"},
        {"job_title", "Επάγγελμα", "jb.job_title", "LEFT JOIN Jobs jb ON jb.job_id = Customers.Customer_job_id"},
        {"salesman_name", "Πωλητής", "sm.salesman_name", "LEFT JOIN Salesmen sm ON sm.salesman_id = Customers.Customer_salesman_id"},
        {"salesman_code", "Πωλητής κωδ.", "sm.salesman_code", ""},
        {"salesman_phone2", "Πωλητής τηλ.", "sm.salesman_phone2", ""},
        {"customergroup_title", "Ομάδα", "cg.CustomerGroup_title",
         "LEFT JOIN CustomersGroups cg ON cg.CustomerGroup_id = Customers.Customer_CustomerGroup_id"},
        {"customergroup_color", "Ομάδα χρώμα", "cg.CustomerGroup_color", ""},
        {"geocode_title", "Γεωγρ. Περιοχή", "gc.geocode_titile", "LEFT JOIN geocodes gc ON gc.geocode_Id = Customers.Customer_geocode_id"},
        {"tameio_title", "Ταμείο", "tm.tameio_title", "LEFT JOIN CustomersTameia tm ON tm.tameio_id = Customers.Customer_tameio_id"},
        {"doctor_name", "Ιατρός", "dr.doctor_name", "LEFT JOIN Doctors dr ON dr.doctor_id = Customers.Customer_doctor_id"},
        {"Customer_FullAddress", "Πλήρης Διεύθυνση",
         "COALESCE(Customers.Customer_Address, '') || ' ' || COALESCE(Customers.Customer_AddressNumber, '')", ""},
        {"Customer_FullName", "Ονοματεπώνυμο", "COALESCE(Customers.Customer_Lastname, '') || ' ' || COALESCE(Customers.Customer_Firstname, '')",
         ""},
    };
    return t;
}

QString ownSelectList()
{
    // The table name in front is needed, as the title joins bring other tables into the same
    // statement.
    QStringList cols;
    for (const Col &c : ownColumns())
        cols << QStringLiteral("Customers.") + QLatin1String(c.field);
    return cols.join(QStringLiteral(", "));
}

QString titleSelectList()
{
    QStringList cols;
    for (const Title &t : titles())
        cols << QStringLiteral("%1 AS %2").arg(QLatin1String(t.expr), QLatin1String(t.field));
    return cols.join(QStringLiteral(", "));
}

QString titleJoins()
{
    // Rows without a join are skipped. The order does not matter, since each join refers only to
    // Customers and its own table.
    QStringList joins;
    for (const Title &t : titles())
        if (*t.join)
            joins << QLatin1String(t.join);
    return joins.join(u' ');
}

GridColumn gridColumn(const char *field, const char *caption, ColumnType type)
{
    // Field names are plain ASCII, but the captions are Greek and must be read as UTF-8.
    GridColumn c(QString::fromLatin1(field), QString::fromUtf8(caption), type);
    if (type == T::Money) {
        c.decimals = 2;
        // Footer sums are set here for balance and turnover; supplierIndexColumns() takes them off
        // again.
        if (c.field == u"Customer_balance" || c.field == u"Customer_sumTziros")
            c.summary = SummaryKind::Sum;
    }
    if (c.field == u"Customer_id")
        c.nullable = false;
    // The coded columns read as the card's lists name their codes.
    if (c.field == u"Customer_vatstate_id") {
        // The cell keeps the number and shows the title, so this column needs no join.
        for (const auto &[id, title] : lists::vatStates(QString()))
            c.codeTitles.append({id.toLongLong(), title});
    } else if (c.field == u"Customer_kepyo") {
        c.codeTitles = {{1, QStringLiteral("Υπόχρεος")}, {0, QStringLiteral("Μη υπόχρεος")}};
    }
    // Read-only is the starting point; customerIndexColumns() lifts it for the columns open to
    // quick editing.
    c.readOnly = true;
    return c;
}

} // namespace

QStringList customerQuickEditColumns()
{
    // Left out of quick editing even where the card may change them: the code, the tax number and
    // the b2b and e-shop accounts.
    static const QStringList kept{QStringLiteral("Customer_Code"),        QStringLiteral("Customer_AFM"),
                                  QStringLiteral("Customer_b2bUsername"), QStringLiteral("Customer_b2bisActive"),
                                  QStringLiteral("Customer_eshopUsername"), QStringLiteral("Customer_eshopisActive")};
    QStringList out;
    const QStringList &card = customerEditableColumns();
    for (const Col &c : ownColumns()) {
        const QString f = QLatin1String(c.field);
        // What remains are the grid's columns that the card may edit, less the ones above and less
        // the ids. The "_id" ending drops Customer_doy_id and also the key Customer_id.
        // Customer_vatstate_id goes with them although it shows titles, while Customer_kepyo
        // passes this test. The comparison ignores case, so the card's list may be spelled
        // differently.
        if (card.contains(f, Qt::CaseInsensitive) && !kept.contains(f, Qt::CaseInsensitive) && !f.endsWith(QLatin1String("_id"), Qt::CaseInsensitive))
            out << f;
    }
    return out;
}

GridEditTarget customerEditTarget(const Dialect &d, qint64 company, const QString &visibleShops)
{
    // Describes where the grid may write. The scope repeats the limits of condition(), namely
    // company, party type and visible shops, so that an edit stays inside what the index may show.
    // The type is fixed at 1, as suppliers have no quick editing.
    GridEditTarget t;
    t.table = QStringLiteral("Customers");
    t.keyField = QStringLiteral("Customer_id");
    t.binds.insert(QStringLiteral("ge_company"), company);
    // The builder adds its values to t.binds beside ge_company, so scope and binds travel in one
    // object. The columns here have no "Customers." in front, unlike those of condition().
    criteria::ConditionBuilder shops(d, t.binds, QStringLiteral("ge_shops"));
    shops.visibleShops(QStringLiteral("Customer_Shop_id"), visibleShops);
    t.scope = QStringLiteral("Customer_Company_ID = :ge_company AND Customer_CustomerType = 1 AND ") + shops.sql();
    t.columns = customerQuickEditColumns();
    return t;
}

QList<GridColumn> customerIndexColumns()
{
    const QStringList editable = customerQuickEditColumns();
    QList<GridColumn> out;
    // The customer's own columns come first and the titles after them; customerServerSource() cuts
    // the list at that border.
    for (const Col &c : ownColumns()) {
        GridColumn g = gridColumn(c.field, c.caption, c.type);
        // Both names come from the same table row, so an exact comparison is enough here.
        g.readOnly = !editable.contains(g.field); // the grid edits only while quick editing is on
        out << g;
    }
    // The group's colour is a number; the other titles are texts. These columns stay read-only,
    // since they belong to other tables or are composed.
    for (const Title &t : titles())
        out << gridColumn(t.field, t.caption, QLatin1String(t.field) == u"customergroup_color" ? T::Integer : T::Text);
    return out;
}

QStringList customerShownColumns(CustomerGridMode mode)
{
    QStringList shown{QStringLiteral("Customer_Code"),          QStringLiteral("Customer_Lastname"), QStringLiteral("Customer_Firstname"),
                      QStringLiteral("Customer_Address"),       QStringLiteral("Customer_AddressNumber"), QStringLiteral("Customer_District"),
                      QStringLiteral("doy_title"),              QStringLiteral("Customer_Phone1"),   QStringLiteral("Customer_balance")};
    // The profession is also available in the ordinary grid, but only the server-mode grid shows
    // it from the start.
    if (mode == CustomerGridMode::Server)
        shown << QStringLiteral("job_title");
    return shown;
}

QStringList customerWithdrawnColumns(int programId)
{
    // Raw ids whose titles have columns of their own. Customer_vatstate_id is not among them,
    // because its cells already show a title.
    QStringList out{QStringLiteral("Customer_id"), QStringLiteral("Customer_doy_id"), QStringLiteral("Customer_tameio_id"),
                    QStringLiteral("Customer_CustomerGroup_id"), QStringLiteral("Customer_geocode_id"), QStringLiteral("Customer_doctor_id")};
    // Doctor and insurance fund are left in place for program 2 only.
    if (programId != 2)
        out << QStringLiteral("doctor_name") << QStringLiteral("tameio_title");
    return out;
}

QString customerDataSetSql(const QString &condition)
{
    // The condition follows WHERE as it is, so it must not be empty; condition() guarantees that.
    // Its binds are not part of this text and must be given to the query separately.
    return QStringLiteral("SELECT ") + ownSelectList() + QStringLiteral(", ") + titleSelectList() + QStringLiteral(" FROM Customers ") + titleJoins()
        + QStringLiteral(" WHERE ") + condition;
}

ServerModeSource customerServerSource(const Dialect &d, const QString &condition, const QVariantMap &binds)
{
    ServerModeSource s;
    s.table = QStringLiteral("Customers");
    s.keyField = QStringLiteral("Customer_id");
    // Only the first part of the list, the customer's own columns. The titles are not in this
    // table and go into attached instead.
    s.columns = customerIndexColumns().mid(0, ownColumns().size());
    // These columns are filled by attachedSql for the rows of the current page, so the joins do
    // not run over the whole table. Its Customer_id ties each title to its row, and :gq_keys
    // stands for the page's ids.
    for (const Title &t : titles())
        s.attached << gridColumn(t.field, t.caption, QLatin1String(t.field) == u"customergroup_color" ? T::Integer : T::Text);
    s.condition = condition;
    s.binds = binds;
    s.folded = customerFoldedIndexes();
    // The window's keys drive the joins: behind the title joins, an IN over them is planned
    // last and PostgreSQL hashes the whole table.
    s.attachedSql = QStringLiteral("SELECT Customers.Customer_id, ") + titleSelectList() + QStringLiteral(" FROM ")
        + d.idListSource(QStringLiteral(":gq_keys"), QStringLiteral("keys")) + QStringLiteral(" JOIN Customers ON Customers.Customer_id = keys.id ")
        + titleJoins();
    return s;
}

namespace {

// The supplier's columns, in the grid's order: the shown ones first.
const QList<Col> &supplierColumns()
{
    // The position of Customer_category marks the end of the columns shown at first, so moving it,
    // or adding a column above it, changes what the supplier grid opens with. Customer_id has no
    // caption because it is not meant to be shown.
    static const QList<Col> cols{
        {"Customer_id", "", T::Integer},
        {"Customer_Code", "Κωδικός", T::Text},
        {"Customer_Lastname", "Επωνυμία", T::Text},
        {"Customer_Address", "Διεύθυνση", T::Text},
        {"Customer_AddressNumber", "Αριθμός", T::Text},
        {"Customer_City", "Πόλη", T::Text},
        {"Customer_District", "Περιοχή", T::Text},
        {"Customer_Phone1", "Τηλέφωνο 1", T::Text},
        {"Customer_Fax", "FAX", T::Text},
        {"Customer_balance", "Υπόλοιπο", T::Money},
        {"Customer_VouchersSum", "Σύνολο Τιμολογίων", T::Money},
        {"Customer_category", "Κατηγορία", T::Text},
        {"Customer_Firstname", "Διακρ. Τίτλος", T::Text},
        {"Customer_AFM", "Α.Φ.Μ", T::Text},
        {"Customer_sex", "Φύλο", T::Text},
        {"Customer_Zipcode", "Τ.Κ", T::Text},
        {"Customer_contact", "Υπεύθυνος", T::Text},
        {"Customer_Phone2", "Τηλέφωνο 2", T::Text},
        {"Customer_CellPhone", "Κινητό", T::Text},
        {"Customer_email", "e-mail", T::Text},
        {"Customer_dateofBirth", "Ημ.Γέννησης", T::Date},
        {"Customer_discount", "Έκπτωση", T::Decimal},
        {"Customer_info", "Παρατηρήσεις", T::Text},
        {"Customer_GLcode", "Κωδ.ΓενικήςΛογ.", T::Text},
        {"Customer_creditlimit", "Πιστωτικό Όριο", T::Money},
        {"Customer_xrewsh_dateoflast", "Ημ.Τελ.Χρέωσης", T::Date},
        {"Customer_xrewsh_proodeftika", "Χρέωση Προοδευτικά", T::Money},
        {"Customer_sumTziros", "Τζίρος", T::Money},
        {"Customer_miktoKerdos", "Μικτό Κέρδος", T::Money},
        {"Customer_VouchersCounter", "Αριθμ.Τιμολογίων", T::Integer},
        {"Customer_pistwsh_dateoflast", "Ημ.Τελ.Πίστωσης", T::Date},
        {"Customer_pistwsh_proodeftika", "Πίστωση Προοδευτικά", T::Money},
        {"Customer_ekkremhBills", "Εκκρεμή Αξιόγραφα", T::Money},
        {"Customer_expiredBills", "Ληξιπρόθεσμα Αξιόγραφα", T::Money},
        {"Customer_pistwtikaCounter", "Αριθμ. Πιστωτικών", T::Integer},
        {"Customer_pistwtikaSum", "Σύνολο Πιστωτικών", T::Money},
        {"Customer_plafon", "Πλαφόν", T::Money},
        {"Customer_VatRegistration", "VAT Registration", T::Text},
        {"Customer_NotActive", "Μη Ενεργός", T::Bool},
    };
    return cols;
}

} // namespace

QList<GridColumn> supplierIndexColumns(CustomerGridMode mode)
{
    QList<GridColumn> out;
    for (const Col &c : supplierColumns()) {
        GridColumn g = gridColumn(c.field, c.caption, c.type); // read-only: no quick editing of suppliers
        // gridColumn() is shared with the customers and gives balance and turnover a sum, which is
        // taken back here.
        g.summary = SummaryKind::None; // no footer sums in the supplier grids
        // The two supplier grids name this column differently: "Διακρ. Τίτλος" in the ordinary
        // one, "Όνομα" in server mode.
        if (mode == CustomerGridMode::Server && g.field == u"Customer_Firstname")
            g.caption = QStringLiteral("Όνομα");
        out << g;
    }
    return out;
}

QStringList supplierShownColumns()
{
    QStringList shown;
    for (const Col &c : supplierColumns()) {
        // Stops at the marker column without including it: the result runs from Customer_Code to
        // Customer_VouchersSum. Without the marker all columns with a caption would be shown.
        if (QLatin1String(c.field) == u"Customer_category")
            break;
        if (*c.caption)
            shown << QLatin1String(c.field);
    }
    return shown;
}

QString supplierDataSetSql(const QString &condition)
{
    // Without joins or titles, as the supplier grid has only columns of the table itself. The rule
    // for the condition is the same as in customerDataSetSql().
    QStringList cols;
    for (const Col &c : supplierColumns())
        cols << QStringLiteral("Customers.") + QLatin1String(c.field);
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM Customers WHERE ") + condition;
}

ServerModeSource supplierServerSource(const QString &condition, const QVariantMap &binds, CustomerGridMode mode)
{
    ServerModeSource s;
    s.table = QStringLiteral("Customers");
    s.keyField = QStringLiteral("Customer_id");
    // All columns belong to the table, so nothing is attached and no second statement per page is
    // needed. The mode is passed on only for the caption it changes.
    s.columns = supplierIndexColumns(mode);
    s.condition = condition;
    s.binds = binds;
    s.folded = customerFoldedIndexes();
    return s;
}

QList<qint64> customersByDayMonth(Database &db, qint64 userId, int day, int month)
{
    // Day and month go to the procedure as they are; setBirthDay() and setBirthMonth() play no
    // part here.
    const ProcResult r = proc::CustomersByDayMonth(db, {.User_id = userId, .Day = day, .Month = month});
    QList<qint64> ids;
    // Without a result set the list is empty, the same answer as when nobody matches. Only the
    // first set is read, and the id must be its first column.
    if (!r.resultSets.isEmpty())
        for (const QVariantList &row : r.resultSets.constFirst().rows)
            ids << row.value(0).toLongLong();
    return ids;
}

} // namespace kovira::parties
