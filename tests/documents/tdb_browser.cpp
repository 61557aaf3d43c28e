// The document browser against a real database: the query and its filters on two
// companies and two shops, the same cases through the pick dialog's kind 19, the look-up
// of a printed reference, the multiple checks, and the edit and delete procedures that
// keep the menu's rules.
#include "core/pick/model/PickKinds.h"
#include "core/pick/model/PickModel.h"
#include "database/CompanyScope.h"
#include "database/Procedure.h"
#include "database/ProcedureDecl.h"
#include "documents/model/browser/VoucherBrowser.h"
#include "documents/model/launch/DocumentLaunchers.h"
#include "documents/model/session/EntryFormLock.h"
#include "documents/procedures/browser/BrowserActions.h"
#include "documents/procedures/browser/VouchersView.h"
#include "tests/documents/LaunchFixture.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QSet>
#include <QTest>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::docs::browser;

namespace {

// The Greek literals are UTF-8; read as Latin-1 they would turn into other characters and match
// nothing.
QString u8(const char *t) { return QString::fromUtf8(t); }

// Company A's sales documents by name, and the ones no search may list.
struct Browse {
    // A new one is built inside each test that needs documents, so a test may change rows freely.
    // Documents are known by short names, and the ids map leads from a name to its Voucher_id.
    LaunchFixture f;
    QHash<QString, qint64> ids;
    // Here "other" means a second code, customer or user within company A. Only bCustomer belongs
    // to company B.
    qint64 otherCode = 0, otherCustomer = 0, otherUser = 0, state = 0, product = 0, bCustomer = 0;

    Browse()
    {
        f.setUp();
        // Codes, parties, the user, the state and the product come before the documents, which
        // refer to them by id.
        otherCode = f.code(f.a.company, u8("ΑΠΟ"), u8("Απόδειξη"));
        otherCustomer = f.party(f.a.company, 1, u8("Κ001"), u8("Κωνσταντίνου"));
        bCustomer = f.party(f.b.company, 1, u8("Π001"), u8("Πελάτης Β"));
        otherUser = insertId(f.db(),
                             QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                            " Security_User_shop_id) VALUES (:c, 'second', 'x', :s) RETURNING Security_User_id"),
                             {{QStringLiteral("c"), f.a.company}, {QStringLiteral("s"), f.a.shop1}});
        state = insertId(f.db(), QStringLiteral("INSERT INTO VouchersStates (VoucherState_Title, VoucherState_color, VoucherState_fontcolor)"
                                                " VALUES ('Προς αποστολή', 255, 16777215) RETURNING VoucherState_id"),
                         {});
        product = insertId(f.db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, 'P9', 'Είδος')"
                                                  " RETURNING product_id"),
                           {{QStringLiteral("c"), f.a.company}});
        // Takes all of add()'s defaults but the number: 10 May 2023, storage 1, the sales code and
        // the main customer. The other documents differ from it in the few columns that a filter
        // case needs, and their numbers serve the patterns: 12% matches 12, 120 and 1200, while 1_
        // matches 12, 13 and 14.
        add("d12", {{"voucher_number", 12}});
        // The one document with a state, which the state and stateless cases rely on.
        add("d120", {{"voucher_number", 120}, {"voucher_date", QDate(2023, 6, 1)}, {"voucher_voucherstate_id", state}});
        // The one document with a delivery date.
        add("d1200", {{"voucher_number", 1200}, {"voucher_date", QDate(2024, 1, 15)}, {"voucher_dateofdelivery", QDate(2024, 2, 1)}});
        // The one document in storage 2, and the one with connected text and a product line.
        add("d13", {{"voucher_number", 13}, {"voucher_date", QDate(2023, 5, 20)}, {"voucher_shopstorage_id", f.a.storage2},
                    {"voucher_syndeomeno", u8("ΠΑΡ-77")}});
        f.db().exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_quantity)"
                                   " VALUES (:v, :p, 1)"),
                    {{QStringLiteral("v"), ids["d13"]}, {QStringLiteral("p"), product}});
        // Code 0 stands for no type; the checked types must still let this document through.
        add("dNoType", {{"voucher_number", 5}, {"voucher_date", QDate(2023, 7, 1)}, {"voucher_vouchercode_id", 0}});
        add("dOther", {{"voucher_number", 7}, {"voucher_vouchercode_id", otherCode}, {"voucher_User_ID", otherUser}});
        add("dK14", {{"voucher_number", 14}, {"voucher_Customer_ID", otherCustomer}});
        // Never listed.
        add("supplier", {{"voucher_number", 21}, {"voucher_Customer_ID", f.supplier}});
        add("noParty", {{"voucher_number", 22}, {"voucher_Customer_ID", QVariant()}});
        // Apart from its number it differs from a listed document in Voucher_myMode alone, so that
        // mark is what keeps it out.
        add("editCopy", {{"voucher_number", 23}, {"Voucher_myMode", 1}});
        // The last argument leaves Voucher_StaticID unset, which is enough to keep the document
        // out of the list.
        add("noStatic", {{"voucher_number", 24}}, false);
        // Shares number 12 with d12, so a number search that reached beyond the user's company
        // would show it.
        add("companyB", {{"voucher_number", 12}, {"Voucher_Company_ID", f.b.company}, {"voucher_Customer_ID", bCustomer},
                         {"voucher_vouchercode_id", f.otherCompanyCode}, {"voucher_shopstorage_id", f.b.storage1}});
    }

    // Inserts a document from the defaults below with the given columns laid over them, and files
    // its id under the name. Column names are spliced into the SQL and values are bound.
    void add(const char *name, const QList<QPair<const char *, QVariant>> &cols, bool withStatic = true)
    {
        QMap<QString, QVariant> v{{QStringLiteral("Voucher_Company_ID"), f.a.company},
                                  {QStringLiteral("voucher_vouchercode_id"), f.salesCode},
                                  {QStringLiteral("voucher_date"), QDate(2023, 5, 10)},
                                  {QStringLiteral("voucher_shopstorage_id"), f.a.storage1},
                                  {QStringLiteral("voucher_Customer_ID"), f.customer},
                                  {QStringLiteral("voucher_customer_name"), u8("Παπαδόπουλος")},
                                  {QStringLiteral("voucher_User_ID"), f.a.user},
                                  {QStringLiteral("voucher_totalvalue"), 124},
                                  {QStringLiteral("Voucher_myMode"), 0}};
        // insert() replaces the default under the same key. Keys are case-sensitive, so a column
        // must be spelled exactly as in the defaults, or it would be named twice in the INSERT.
        for (const auto &[c, value] : cols)
            v.insert(QString::fromLatin1(c), value);
        QStringList names, marks;
        Binds b;
        int i = 0;
        // Names, placeholders and binds grow in one pass, so :b0 belongs to the first column, :b1
        // to the second, and so on.
        for (auto it = v.constBegin(); it != v.constEnd(); ++it, ++i) {
            names << it.key();
            marks << QStringLiteral(":b%1").arg(i);
            b.add(QStringLiteral("b%1").arg(i), it.value());
        }
        const qint64 id = insertId(f.db(), QStringLiteral("INSERT INTO Vouchers (%1) VALUES (%2) RETURNING Voucher_id").arg(names.join(u','), marks.join(u',')), b);
        // The static id is the row's own id, which is known only after the insert; hence a second
        // statement. It also lets ids serve as static ids in the tests.
        if (withStatic)
            f.db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{QStringLiteral("v"), id}});
        ids.insert(QString::fromLatin1(name), id);
    }

    // Turns ids back into names, sorted so that the order of the rows does not matter. An id that
    // is not in the map shows as "?57" instead of vanishing, and a row listed twice shows twice.
    QString names(const QList<qint64> &found) const
    {
        QStringList out;
        for (qint64 id : found)
            out << ids.key(id, QStringLiteral("?%1").arg(id));
        out.sort();
        return out.join(u' ');
    }

    // Calls the procedure by name as company A's user, with customer type 1, and returns the
    // listed ids.
    QList<qint64> view(const Params &extra)
    {
        Params p{{QStringLiteral("@User_id"), f.a.user}, {QStringLiteral("@CustomerType"), 1}};
        // Given values replace the two defaults as well, since insert() overwrites an existing
        // key.
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
            p.insert(it.key(), it.value());
        const ProcResult r = f.db().call(QStringLiteral("Vouchers_View"), p);
        QList<qint64> out;
        const ResultSet rs = r.resultSet(0);
        // The column is found by name, so the test does not depend on its place in the result.
        const int col = int(rs.columns.indexOf(QStringLiteral("voucher_id"), 0));
        for (const QVariantList &row : rs.rows)
            out << row.at(col).toLongLong();
        return out;
    }
};

// Brings an expected list into the order that Browse::names() produces. Empty text gives an empty
// list, which is how "nothing listed" is written.
QString sorted(const QString &names)
{
    QStringList l = names.split(u' ', Qt::SkipEmptyParts);
    l.sort();
    return l.join(u' ');
}

// The seven documents that a search without filters must list; the other five of the fixture must
// stay out.
const char *kAll = "d12 d120 d1200 d13 dK14 dNoType dOther";

} // namespace

class BrowserTest : public QObject {
    Q_OBJECT

    // A case's parameters by name: values that name a fixture row are resolved later.
    static void cases()
    {
        // Shared by the direct call and the pick dialog, so both paths must give the same
        // documents for the same filters. Values that begin with "=" name fixture rows whose ids
        // do not exist yet, as the data is built before the Browse of the test.
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *name, QVariantMap p, const char *expected) { QTest::newRow(name) << p << sorted(QString::fromUtf8(expected)); };
        row("every filter empty, no dates", {}, kAll);
        // Four documents are dated in May: d13 on the 20th, and d12, dK14 and dOther on the
        // default 10th.
        row("dates of May 2023", {{"@Date1", QDate(2023, 5, 1)}, {"@Date2", QDate(2023, 5, 31)}}, "d12 d13 dK14 dOther");
        row("a day, both bounds inclusive", {{"@Date1", QDate(2023, 5, 20)}, {"@Date2", QDate(2023, 5, 20)}}, "d13");
        // d120 is dated 1 June itself, so the start day counts.
        row("only a start date", {{"@Date1", QDate(2023, 6, 1)}}, "d120 d1200 dNoType");
        row("number 12% as a pattern", {{"@Voucher_number", "12%"}}, "d12 d120 d1200");
        row("number exactly", {{"@Voucher_number", "12"}}, "d12");
        // The _ stands for exactly one character, which leaves out 120 and 1200.
        row("number with _", {{"@Voucher_number", "1_"}}, "d12 d13 dK14");
        row("storage 0 filters nothing", {{"@ShopStorage_ID", "0"}}, kAll);
        row("storage", {{"@ShopStorage_ID", "=storage2"}}, "d13");
        row("state 0 filters nothing", {{"@VoucherState_ID", "0"}}, kAll);
        row("state", {{"@VoucherState_ID", "=state"}}, "d120");
        row("user 0 filters nothing", {{"@Security_User_ID", "0"}}, kAll);
        row("user", {{"@Security_User_ID", "=otherUser"}}, "dOther");
        row("stateless", {{"@Stateless", 1}}, "d12 d1200 d13 dK14 dNoType dOther");
        // The two conditions are joined and not weighed against each other: no document can be
        // without a state and have this one.
        row("stateless with a state: both hold", {{"@Stateless", 1}, {"@VoucherState_ID", "=state"}}, "");
        row("party code begins with", {{"@Start_Customer_code", u8("Π0")}}, "d12 d120 d1200 d13 dNoType dOther");
        // The typed % acts as a wildcard, but a 4 must still follow somewhere, and dK14's party
        // code Κ001 has none.
        row("party code keeps the user's %", {{"@Start_Customer_code", u8("Κ%4")}}, "");
        row("party code with % matching", {{"@Start_Customer_code", u8("%001")}}, kAll);
        row("document type", {{"@VoucherCode_id", "=otherCode"}}, "dOther");
        // dOther goes because its type is not in the list, while dNoType stays although it has no
        // type at all. The list ends with a comma, which must be accepted.
        row("checked types keep documents without a type", {{"@VoucherCodes_String", "=salesCode,"}}, "d12 d120 d1200 d13 dK14 dNoType");
        // Must give the same result as the short list. The one real type stands last, so a list
        // cut off at 7,000 characters would lose it.
        row("a type list longer than 7,000 characters", {{"@VoucherCodes_String", "=long"}}, "d12 d120 d1200 d13 dK14 dNoType");
        // Documents without a delivery date pass because they count as 1/1/2000, which is the
        // bound itself; d1200, delivered on 1 February 2024, is the one that drops out.
        row("delivery end only: no delivery date counts as 1/1/2000", {{"@DateOfDelivery2", QDate(2000, 1, 1)}},
            "d12 d120 d13 dK14 dNoType dOther");
        // The counterpart: counted as 1/1/2000, the documents without a delivery date fall before
        // the start.
        row("delivery start", {{"@DateOfDelivery1", QDate(2024, 1, 1)}}, "d1200");
        row("product", {{"@Product_ID", "=product"}}, "d13");
        row("product 0 filters nothing", {{"@Product_ID", "0"}}, kAll);
        row("barcode is the static id", {{"@barcode", "=static:d1200"}}, "d1200");
        // The searched text sits in the middle of ΠΑΡ-77, so this is a contains search and not a
        // prefix one.
        row("connected text contains", {{"@Voucher_syndeomeno", u8("ΑΡ-7")}}, "d13");
        row("any (%) as the pick passes it", {{"@ShopStorage_ID", "%"}, {"@barcode", "%"}, {"@Security_User_ID", "%"}}, kAll);
    }

    // A case's value with fixture rows named: "=storage2", "=static:d1200", "=long" …
    static QVariant resolve(Browse &t, const QVariant &v)
    {
        // Dates, numbers and plain text pass through untouched; only text that begins with "=" is
        // looked up.
        if (v.typeId() != QMetaType::QString || !v.toString().startsWith(u'='))
            return v;
        const QString n = v.toString().mid(1);
        if (n == QLatin1String("storage2"))
            return QString::number(t.f.a.storage2);
        if (n == QLatin1String("state"))
            return QString::number(t.state);
        if (n == QLatin1String("otherUser"))
            return QString::number(t.otherUser);
        if (n == QLatin1String("otherCode"))
            return QString::number(t.otherCode);
        if (n == QLatin1String("product"))
            return QString::number(t.product);
        if (n == QLatin1String("salesCode,"))
            return QString::number(t.f.salesCode) + u',';
        if (n.startsWith(QLatin1String("static:")))
            return QString::number(t.ids.value(n.mid(7)));
        if (n == QLatin1String("long")) {
            QStringList ids;
            // 800 ids of nine digits, each followed by a comma, make 8,000 characters ahead of the
            // real id.
            for (int i = 0; i < 800; ++i)
                ids << QString::number(900000000 + i); // no such type
            ids << QString::number(t.f.salesCode);
            // The space after the last id is part of the case: the filter has to accept it.
            return ids.join(u',') + u' ';
        }
        // An unknown name comes back with its "=", so a misspelt one reaches the filter as plain
        // text.
        return v;
    }

    static Params paramsOf(Browse &t, const QVariantMap &m)
    {
        Params p;
        for (auto it = m.constBegin(); it != m.constEnd(); ++it)
            p.insert(it.key(), resolve(t, it.value()));
        return p;
    }

private slots:
    // The switch is static and not part of Browse, so it is set again before each test and data
    // row.
    void init() { docs::EntryFormLock::setLaunchersEnabled(true); }

    void viewListsWhatEachFilterAllows_data() { cases(); }
    void viewListsWhatEachFilterAllows()
    {
        QFETCH(QVariantMap, params);
        QFETCH(QString, expected);
        Browse t;
        const Params p = paramsOf(t, params);
        QVERIFY2(p.value(QStringLiteral("@VoucherCodes_String")).toString().size() < 7000 || params.value("@VoucherCodes_String") == "=long",
                 "the long list must be long");
        // Both sides are sorted, so this checks which documents are listed and not their order.
        QCOMPARE(t.names(t.view(p)), expected);
    }

    // The pick dialog passes every value as text in its own list format, then reads one
    // window of rows at a time.
    void pickKind19ListsTheSame_data() { cases(); }
    void pickKind19ListsTheSame()
    {
        QFETCH(QVariantMap, params);
        QFETCH(QString, expected);
        Browse t;
        const PickKind *kind = pickKind(19);
        QVERIFY(kind);
        const Procedure *proc = ProcedureRegistry::global().find(kind->procedure);
        QVERIFY(proc);
        // Two parallel lists: the value at a position belongs to the name at the same position.
        // Each is joined with character 13 below, so an entry added to one needs its partner in
        // the other.
        QStringList names{QStringLiteral("@CustomerType")}, values{QStringLiteral("1")};
        const Params p = paramsOf(t, params);
        for (auto it = p.constBegin(); it != p.constEnd(); ++it) {
            names << it.key();
            // A date goes as day, month and year without leading zeros, so 1 May 2023 becomes
            // 1/5/2023; other values use their plain text.
            values << (it.value().typeId() == QMetaType::QDate ? it.value().toDate().toString(QStringLiteral("d/M/yyyy")) : it.value().toString());
        }
        PickModel model(t.f.db(), kind->procedure,
                        pickParams(*proc, int(t.f.a.company), int(t.f.a.user), names.join(QChar(13)), values.join(QChar(13))),
                        pickViewColumns(kind->view));
        QVERIFY(model.isPaged());
        // Two rows a window make the unfiltered case of seven documents cross several windows, so
        // a row skipped or repeated at a border would show.
        model.setPageSize(2);
        model.open();
        while (model.canFetchMore({}))
            model.fetchMore({});
        QList<qint64> found;
        for (int r = 0; r < model.rowCount(); ++r)
            found << model.fieldValue(r, QStringLiteral("voucher_id")).toLongLong();
        // A repeated id would make the set smaller than the list. Skipped rows are caught by the
        // next check.
        QCOMPARE(QSet<qint64>(found.begin(), found.end()).size(), found.size()); // windows never overlap
        QCOMPARE(t.names(found), expected);
    }

    // A document is cancelled whenever its mark is set: by a cancel (1) or by the id of the
    // cancelling document that took it over.
    void cancelledWhenTheMarkIsSet_data()
    {
        // The mark may hold a document id, so the computed column must come out as 0 or 1: a mark
        // of 57 gives 1, not 57.
        QTest::addColumn<QVariant>("mark");
        QTest::addColumn<int>("cancelled");
        QTest::newRow("not set") << QVariant() << 0;
        QTest::newRow("zero") << QVariant(0) << 0;
        QTest::newRow("cancelled") << QVariant(1) << 1;
        QTest::newRow("taken over by document 57") << QVariant(57) << 1;
    }
    void cancelledWhenTheMarkIsSet()
    {
        QFETCH(QVariant, mark);
        QFETCH(int, cancelled);
        Browse t;
        // The case without a mark binds a null that still has the type int, not an invalid
        // QVariant.
        t.f.db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_Canceled = :m WHERE Voucher_id = :v"),
                      {{QStringLiteral("m"), mark.isValid() ? mark : QVariant(QMetaType::fromType<int>())}, {QStringLiteral("v"), t.ids["d120"]}});
        // The number is matched whole, so 120 brings back d120 and not d1200.
        const ResultSet rs = proc::Vouchers_View(t.f.db(), {.User_id = t.f.a.user, .CustomerType = 1, .Voucher_number = QStringLiteral("120")}).resultSet(0);
        QCOMPARE(rs.rowCount(), 1);
        // Starts at -1 so that a missing column fails the check below instead of reading some
        // other one.
        int col = -1;
        for (int i = 0; i < rs.columns.size(); ++i)
            if (rs.columns.at(i).compare(QLatin1String("Cancelled"), Qt::CaseInsensitive) == 0)
                col = i;
        QVERIFY(col >= 0);
        QCOMPARE(rs.rows.at(0).at(col).toInt(), cancelled);
    }

    void viewRowsCarryTheirComputedColumns()
    {
        Browse t;
        // Points d120 at d12 as its related document, cancels it and marks 24 as paid, so each
        // computed column has a known answer.
        t.f.db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_sxetiko_id = :s, Voucher_Canceled = 1, Voucher_TotalValuePaid = 24 WHERE Voucher_id = :v"),
                      {{QStringLiteral("s"), t.ids["d12"]}, {QStringLiteral("v"), t.ids["d120"]}});
        const ProcResult r = proc::Vouchers_View(t.f.db(), {.User_id = t.f.a.user, .CustomerType = 1, .Voucher_number = QStringLiteral("120")});
        const ResultSet rs = r.resultSet(0);
        QCOMPARE(rs.rowCount(), 1);
        // Finds a column by name without regard to case. A missing one gives a warning and an
        // invalid value instead of a crash, and the warning names the column.
        auto at = [&](const char *c) {
            for (int i = 0; i < rs.columns.size(); ++i)
                if (rs.columns.at(i).compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
                    return rs.rows.at(0).at(i);
            qWarning("no column %s", c);
            return QVariant();
        };
        QCOMPARE(at("Parastatiko").toString(), u8("ΤΔΑ-120"));
        // The related document's text is built from d12, the row that Voucher_sxetiko_id points
        // to.
        QCOMPARE(at("Sxetiko").toString(), u8("ΤΔΑ-12"));
        QCOMPARE(at("Reference").toString(), QStringLiteral("A1-12"));
        QCOMPARE(at("Cancelled").toInt(), 1);
        // The default total of 124 less the 24 paid leaves 100.
        QCOMPARE(Money::fromVariant(at("Ypoloipo")), Money(100));
        QCOMPARE(at("Voucher_WeekDay").toString(), u8("Πέμπτη")); // 1 June 2023
        // Colour and title come from the state that d120 refers to.
        QCOMPARE(at("VoucherState_Color").toString(), QStringLiteral("255"));
        QCOMPARE(at("VoucherState_Title").toString(), u8("Προς αποστολή"));
        QCOMPARE(at("VoucherCodeShop_Adhme").toInt(), 0); // no per-shop row
        // Only the row's own company: nothing of company B's rows leaks in.
        for (const QVariant &v : rs.rows.at(0))
            QVERIFY(!v.toString().contains(u8("Πελάτης Β")));
    }

    void invisibleShopsAndBarredTypesAreLeftOut()
    {
        Browse t;
        // With shop 1 as the only visible shop, d13 drops out because it stands in storage 2.
        t.f.db().exec(QStringLiteral("UPDATE Security_Users SET Security_User_Shops2See_Ids = :s WHERE Security_User_id = :u"),
                      {{QStringLiteral("s"), QString::number(t.f.a.shop1)}, {QStringLiteral("u"), t.f.a.user}});
        QCOMPARE(t.names(t.view({})), sorted(u8("d12 d120 d1200 dK14 dNoType dOther")));
        // A row in this table bars a type instead of allowing it: dOther disappears and the
        // remaining types stay. The shop limit is still in force, so d13 is missing here too.
        t.f.db().exec(QStringLiteral("INSERT INTO Security_VouchersCodes (Security_VoucherCode_User_id, Security_VoucherCode_VoucherCode_id) VALUES (:u, :c)"),
                      {{QStringLiteral("u"), t.f.a.user}, {QStringLiteral("c"), t.otherCode}});
        QCOMPARE(t.names(t.view({})), sorted(u8("d12 d120 d1200 dK14 dNoType")));
        // The other company's user sees its own document only.
        const ProcResult b = proc::Vouchers_View(t.f.db(), {.User_id = t.f.b.user, .CustomerType = 1});
        QCOMPARE(b.resultSet(0).rowCount(), 1);
    }

    void viewRefusesForeignAndMalformedFilters_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("value");
        // Tells the two kinds of refusal apart: true for a well-formed id of another company,
        // false for a value that is no valid key or list.
        QTest::addColumn<bool>("foreign");
        QTest::newRow("another company's storage") << "@ShopStorage_ID" << "=bstorage" << true;
        QTest::newRow("another company's type in the list") << "@VoucherCodes_String" << "=btypes" << true;
        QTest::newRow("another company") << "@Company_id" << "=bcompany" << true;
        QTest::newRow("a storage that is not a key") << "@ShopStorage_ID" << "1 OR 1=1" << false;
        QTest::newRow("a type list that is not ids") << "@VoucherCodes_String" << "1,2);DROP TABLE Vouchers" << false;
        // Eleven digits: a number all the same, but longer than a key may be.
        QTest::newRow("more than ten characters") << "@Salesman_ID" << "12345678901" << false;
    }
    void viewRefusesForeignAndMalformedFilters()
    {
        QFETCH(QString, param);
        QFETCH(QString, value);
        QFETCH(bool, foreign);
        Browse t;
        QVariant v = value;
        if (value == QLatin1String("=bstorage"))
            v = QString::number(t.f.b.storage1);
        else if (value == QLatin1String("=btypes"))
            v = QStringLiteral("%1,%2").arg(t.f.salesCode).arg(t.f.otherCompanyCode);
        else if (value == QLatin1String("=bcompany"))
            v = t.f.b.company;
        try {
            t.view({{param, v}});
            QFAIL("listed with a refused filter");
        } catch (const DbError &e) {
            // Checked in both directions: a foreign id must give this code, and a malformed value
            // must give a different one.
            QCOMPARE(e.code() == ForeignIdRefused, foreign);
            QVERIFY(!e.message().isEmpty());
        }
    }

    void printedReferenceGivesTheStaticId_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("expected"); // fixture name or "-1"
        QTest::newRow("without -") << u8("ΤΔΑ12") << "-1";
        QTest::newRow("shortcut and number") << u8("ΤΔΑ-13") << "d13";
        // The shortcut itself holds a dash, so the number is what follows the last one: Τ-Α and 9.
        // Split at the first dash, it would be Τ and Α-9.
        QTest::newRow("shortcut holding -") << u8("Τ-Α-9") << "dDash";
        QTest::newRow("unknown number") << u8("ΤΔΑ-999") << "-1";
        QTest::newRow("a purchase type's shortcut") << u8("ΑΓΟ-3") << "-1";
        QTest::newRow("another company's document") << u8("ΤΙΜ-12") << "-1";
        // Three documents of company A carry ΤΔΑ-12: d12 from May 2023, d12b from August 2023 and
        // d12c from August 2024. The newest, d12c, is cancelled, so d12b wins over the older d12.
        QTest::newRow("same number in two shops: not cancelled, then newest") << u8("ΤΔΑ-12") << "d12b";
        // A number with a letter after it is refused whole and not read as 12.
        QTest::newRow("not a number") << u8("ΤΔΑ-12a") << "-1";
    }
    void printedReferenceGivesTheStaticId()
    {
        QFETCH(QString, reference);
        QFETCH(QString, expected);
        Browse t;
        const qint64 dash = t.f.code(t.f.a.company, u8("Τ-Α"), u8("Τιμολόγιο με παύλα"));
        t.add("dDash", {{"voucher_number", 9}, {"voucher_vouchercode_id", dash}});
        // A type of kind 2 with a document of its own, so ΑΓΟ-3 exists and is left out for its
        // type.
        const qint64 buy = insertId(t.f.db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut)"
                                                             " VALUES (:c, 2, :s) RETURNING vouchercode_id"),
                                    {{QStringLiteral("c"), t.f.a.company}, {QStringLiteral("s"), u8("ΑΓΟ")}});
        t.add("dBuy", {{"voucher_number", 3}, {"voucher_vouchercode_id", buy}, {"voucher_Customer_ID", t.f.supplier}});
        t.add("d12b", {{"voucher_number", 12}, {"voucher_shopstorage_id", t.f.a.storage2}, {"voucher_date", QDate(2023, 8, 1)}});
        t.add("d12c", {{"voucher_number", 12}, {"voucher_date", QDate(2024, 8, 1)}, {"Voucher_Canceled", 1}});
        const ProcResult r = proc::TransalateParastatiko_to_StaticID(t.f.db(), {.User_ID = t.f.a.user, .Parastatiko = reference});
        // add() made the static id equal to the row's id, so the map gives the expected answer
        // directly.
        const qint64 want = expected == QLatin1String("-1") ? -1 : t.ids.value(expected);
        // The answer comes back twice, as return value and as output parameter, and the two must
        // agree, also for -1.
        QCOMPARE(qint64(r.returnValue), want);
        QCOMPARE(r.output(QStringLiteral("@Voucher_StaticID")).toLongLong(), want);
    }

    void multipleChecksNameTheFirstDifference_data()
    {
        QTest::addColumn<QString>("differ"); // column changed on the second document
        QTest::addColumn<int>("convert");
        QTest::addColumn<int>("newFromOld");
        QTest::newRow("alike") << "" << 0 << 0;
        // Types matter to a conversion alone: the new-from-old check accepts two different ones
        // and returns 0.
        QTest::newRow("types") << "voucher_vouchercode_id" << 50 << 0;
        QTest::newRow("parties") << "voucher_Customer_ID" << 51 << 51;
        QTest::newRow("storages") << "voucher_shopstorage_id" << 52 << 52;
        QTest::newRow("VAT states") << "voucher_vatstate_id" << 53 << 53;
    }
    void multipleChecksNameTheFirstDifference()
    {
        QFETCH(QString, differ);
        QFETCH(int, convert);
        QFETCH(int, newFromOld);
        Browse t;
        // These two already differ in number, date and state, and the "alike" row still expects 0,
        // so none of those counts as a difference.
        const qint64 one = t.ids["d12"], two = t.ids["d120"];
        // Picks a value that differs from the first document's for the column under test. The last
        // branch, 7, serves the VAT state; with no column named, the value is not used.
        const QVariant value = differ == QLatin1String("voucher_vouchercode_id") ? QVariant(t.otherCode)
                               : differ == QLatin1String("voucher_Customer_ID")  ? QVariant(t.otherCustomer)
                               : differ == QLatin1String("voucher_shopstorage_id") ? QVariant(t.f.a.storage2)
                                                                                   : QVariant(7);
        if (!differ.isEmpty())
            t.f.db().exec(QStringLiteral("UPDATE Vouchers SET %1 = :x WHERE Voucher_id = :v").arg(differ), {{QStringLiteral("x"), value}, {QStringLiteral("v"), two}});
        // The ids come in brackets, with the first one repeated at the end: a document listed
        // twice must not count as a difference.
        const QString list = QStringLiteral("(%1,%2,%1)").arg(one).arg(two);
        QCOMPARE(proc::Vouchers_ConvertMultipleCheck(t.f.db(), {.User_id = t.f.a.user, .id = list}).returnValue, convert);
        QCOMPARE(proc::Vouchers_NewFromOldMultipleCheck(t.f.db(), {.User_id = t.f.a.user, .id = list}).returnValue, newFromOld);
        // Another company's document in the list is never compared.
        const QString foreign = QStringLiteral("(%1,%2)").arg(one).arg(t.ids["companyB"]);
        // -1 lies outside the codes above, so a refused list cannot be mistaken for alike
        // documents (0) or for a difference (50 to 53).
        QCOMPARE(proc::Vouchers_ConvertMultipleCheck(t.f.db(), {.User_id = t.f.a.user, .id = foreign}).returnValue, -1);
    }

    // Converting three documents of two parties stops with error 51 and opens nothing;
    // another document form open stops every launcher before anything is checked.
    void conversionOfTwoPartiesOpensNothing_data()
    {
        QTest::addColumn<bool>("formOpen");
        QTest::addColumn<QStringList>("told");
        // The order matters: the note about discounts comes first and the failed check second. d12
        // and d120 share a customer, so dK14 is the one that causes error 51.
        QTest::newRow("two parties") << false
                                     << QStringList{u8("Οι συνολικές εκπτώσεις των αρχικών παραστατικών\rδεν μεταφέρονται στο νέο από μετατροπή παραστατικό."),
                                                    convertCheckMessage(51)};
        // One message and no note about discounts, which shows that the open form is checked
        // before the conversion begins.
        QTest::newRow("a document form is open") << true << QStringList{u8("Υπάρχει ενεργή φόρμα παραστατικού.")};
    }
    void conversionOfTwoPartiesOpensNothing()
    {
        QFETCH(bool, formOpen);
        QFETCH(QStringList, told);
        Browse t;
        QStringList said;
        launch::Prompts prompts;
        prompts.inform = [&](const QString &s) { said << s; };
        BrowserActions a(t.f.db(), t.f.session, prompts);
        int launched = 0;
        // Counts the requests for the launchers and returns none, so reaching this step shows up
        // as a count above 0.
        a.launchers = [&]() -> docs::DocumentLaunchers * {
            ++launched;
            return nullptr;
        };
        // Stands in for the check on an open document form, so the test needs no real one.
        a.entryFormFree = [&] { return !formOpen; };
        QList<Row> rows;
        for (const char *n : {"d12", "d120", "dK14"}) {
            Row r;
            r.voucherId = t.ids[QString::fromLatin1(n)];
            rows << r;
        }
        // Counted before the call so that a document written in spite of the refusal would be
        // noticed.
        const qint64 before = t.f.headers();
        QVERIFY(!a.convert(rows, rows.first(), 1, nullptr));
        QCOMPARE(said, told);
        QCOMPARE(launched, 0);
        QCOMPARE(t.f.headers(), before);
    }
};

// As this .cpp declares a Q_OBJECT class itself, its .moc file has to be included after the class.
KOVIRA_DB_TEST_MAIN(BrowserTest)
#include "tdb_browser.moc"
