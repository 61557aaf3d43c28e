// The report frame's single storage and product lookups on the engine under test: the
// storage preset and its lock, the manufacturer to type cascade keeping a type that still
// belongs, every list the company's own, and the reset emptying the lookups.
#include "core/model/session/Session.h"
#include "core/ui/frame/ReportForm.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>

using namespace kovira;
using namespace kovira::test;

namespace {

// Runs a bare ReportForm subclass against a database that holds two companies, each with storages,
// manufacturers and types of its own. initTestCase seeds the rows and the session once, and the
// test slots share both, so what singleStorage writes into the session is still there for the slot
// after it. Each slot builds its own form from that session and reaches the combo boxes by object
// name. The cascade slot is one ordered walk, in which each expected list depends on the
// selections made before it.
QString u8(const char *t) { return QString::fromUtf8(t); }

// Fills in the report's procedure and parameters with placeholders, because these tests look at
// the lookups and ask for no report rows.
class LookupsReport : public ReportForm {
public:
    LookupsReport(Database &db, Session &session) : ReportForm(db, session, {QStringLiteral("LookupsReport"), QStringLiteral("LookupsReport"),
                                                                           QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x")},
                                                               {})
    {
        addSingleStorage();
        addProductLookups();
    }

protected:
    QString procedureName() const override { return QStringLiteral("none"); }
    Params parameters() const override { return {}; }
};

// Keeps the row order and the empty first row, so a comparison with this list checks sorting and
// the blank entry as well as the names.
QStringList titles(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace

class ReportFormLookupsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // The session belongs to m_a. The rows of m_b exist so that a list not limited to the company
    // would show them and fail the comparison.
    CompanyFixture m_a, m_b;
    Session m_session;
    qint64 m_zeiss = 0, m_essilor = 0, m_progressive = 0, m_varilux = 0;
    Database &db() { return m_tdb->db(); }

    qint64 manufacturer(qint64 company, const char *name)
    {
        return insertId(db(), QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, :n) RETURNING manufacturer_id"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("n"), u8(name)}});
    }
    // The row names its manufacturer but no company, so the company of a type can be told only
    // through the manufacturer it hangs on.
    qint64 type(qint64 m, const char *title)
    {
        return insertId(db(),
                        QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title) VALUES (:m, :t)"
                                       " RETURNING ManufacturerType_id"),
                        {{QStringLiteral("m"), m}, {QStringLiteral("t"), u8(title)}});
    }

private slots:
    void initTestCase()
    {
        // Must come first: db() dereferences m_tdb, and the inserts below all go through it.
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), u8("Α Εταιρία"), QStringLiteral("A"));
        m_b = makeCompany(db(), u8("Β Εταιρία"), QStringLiteral("B"));
        m_zeiss = manufacturer(m_a.company, "Zeiss");
        m_essilor = manufacturer(m_a.company, "Essilor");
        // Two types under Zeiss and one under Essilor give each manufacturer a different list, so
        // a switch between them shows in the titles.
        m_progressive = type(m_zeiss, "Progressive");
        type(m_zeiss, "Bifocal");
        m_varilux = type(m_essilor, "Varilux");
        type(manufacturer(m_b.company, "Ξένος"), "Ξένος Τύπος");
        m_session.Company_ID = int(m_a.company);
        m_session.User_ID = int(m_a.user);
        // The report shops are a comma-separated id list, here both shops of the session's
        // company.
        m_session.User_Shops2SeeReports_Ids = QStringLiteral("%1,%2").arg(m_a.shop1).arg(m_a.shop2);
    }

    void singleStorage_data()
    {
        QTest::addColumn<int>("lock");
        QTest::addColumn<bool>("emptyOffered");
        QTest::newRow("free") << 0 << true;
        QTest::newRow("locked: changed, never emptied") << 1 << false;
    }
    void singleStorage()
    {
        QFETCH(int, lock);
        QFETCH(bool, emptyOffered);
        // Lock and preset are put in the session before the form is constructed, since the form
        // receives the session in its constructor.
        m_session.LockStoragesForReport = lock;
        m_session.ShopStorageForVouchers = int(m_a.storage2);
        LookupsReport form(db(), m_session);
        auto *storage = form.findChild<QComboBox *>(QStringLiteral("storage"));
        QCOMPARE(form.storageId().toLongLong(), m_a.storage2);
        // The empty row accounts for the difference: 1 + 2 storages = 3 when free, 2 when locked.
        QCOMPARE(storage->count(), emptyOffered ? 3 : 2); // the company's two, never the other's
        QCOMPARE(storage->findData(m_b.storage1), -1);
        // Checked in both rows: the lock still lets the user move from storage2 to storage1.
        form.setStorageId(m_a.storage1);
        QCOMPARE(form.storageId().toLongLong(), m_a.storage1);
        // A null QVariant asks for the empty row. When free the storage reads back null; when
        // locked it must still hold a value.
        form.setStorageId(QVariant());
        QCOMPARE(form.storageId().isNull(), emptyOffered);
    }

    void manufacturerToTypeCascade()
    {
        LookupsReport form(db(), m_session);
        auto *types = form.findChild<QComboBox *>(QStringLiteral("manufacturerType"));
        // At first every type of the company's manufacturers, never another company's.
        QCOMPARE(titles(types), (QStringList{QString(), QStringLiteral("Essilor - Varilux"), QStringLiteral("Zeiss - Bifocal"),
                                             QStringLiteral("Zeiss - Progressive")}));
        // The type is chosen first, while the full list is shown, so the next step can prove that
        // narrowing the list keeps a selection that still fits.
        form.setLookupValue(QStringLiteral("manufacturerType"), m_progressive);
        // With a manufacturer chosen the titles lose their prefix: "Zeiss - Bifocal" becomes
        // "Bifocal".
        form.setLookupValue(QStringLiteral("manufacturer"), m_zeiss);
        QCOMPARE(titles(types), (QStringList{QString(), QStringLiteral("Bifocal"), QStringLiteral("Progressive")}));
        QCOMPARE(form.lookupValue(QStringLiteral("manufacturerType")).toLongLong(), m_progressive); // still one of them
        // Progressive is a Zeiss type, so the switch to Essilor must drop the selection instead of
        // carrying it over.
        form.setLookupValue(QStringLiteral("manufacturer"), m_essilor);
        QCOMPARE(titles(types), (QStringList{QString(), QStringLiteral("Varilux")}));
        QVERIFY(form.lookupValue(QStringLiteral("manufacturerType")).isNull());
        form.setLookupValue(QStringLiteral("manufacturerType"), m_varilux);
        // Cleared, the list stays as it was.
        form.setLookupValue(QStringLiteral("manufacturer"), QVariant());
        QCOMPARE(titles(types), (QStringList{QString(), QStringLiteral("Varilux")}));
        // The reset must leave all four product lookups null. The name passed to QVERIFY2 tells
        // which one failed.
        form.newClick();
        for (const char *n : {"productCategory", "manufacturer", "manufacturerType", "supplier"})
            QVERIFY2(form.lookupValue(QLatin1String(n)).isNull(), n);
    }
};

KOVIRA_DB_TEST_MAIN(ReportFormLookupsTest)
#include "tdb_report_form_lookups.moc"
