// Replication between Magento sites on the engine under test: "Auto Sync" of attributes by
// code among the master's replicated ones and of sets by title (letter case ignored, accents
// not), a second run changing nothing, hand mappings kept or overwritten, the same entity id on
// another site untouched, a duplicate master code refusing the whole batch, the guard on
// clearing a replicated attribute (any slave, none chosen), and the copy of the company's
// products to each slave with translated sets, the skipped count, one queued action per slave
// and the queue guard on a second run; and the window's "Auto Sync".
#include "database/Database.h"
#include "database/DbError.h"
#include "eshop/model/MageReplicate.h"
#include "eshop/procedures/MageMirror.h"
#include "eshop/procedures/MageReplicate.h"
#include "eshop/ui/MageReplicateForm.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QLabel>
#include <QSqlQuery>
#include <QTableWidget>

using namespace kovira;
using namespace kovira::eshop;
using namespace kovira::test;

class TestMageReplicate : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    CompanyFixture co, other;

    Database &db() { return tdb->db(); }
    void exec(const QString &sql) { db().exec(sql); }
    QVariant value(const QString &sql) { return db().scalar(sql); }
    qint64 product(qint64 company, const QString &code)
    {
        return insertId(db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, :k, :k2) RETURNING product_id"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("k"), code}, {QStringLiteral("k2"), code}});
    }
    MageReplication replication() { return MageReplication(db(), {co.user, co.company}); }
    qint64 mapping(int site, int entity)
    {
        return db().scalar(QStringLiteral("SELECT master_attribute_entity_id FROM Mage_Attributes WHERE attribute_site_id = :s AND attribute_entity_id = :e"),
                           {{QStringLiteral("s"), site}, {QStringLiteral("e"), entity}})
            .toLongLong();
    }
    QVariant setMapping(int site, int entity)
    {
        return db().scalar(QStringLiteral("SELECT master_attributeset_entity_id FROM Mage_AttributesSets WHERE attributeset_site_id = :s AND attributeset_entity_id = :e"),
                           {{QStringLiteral("s"), site}, {QStringLiteral("e"), entity}});
    }

private slots:
    void init()
    {
        tdb = std::make_unique<TestDatabase>();
        co = makeCompany(db(), QStringLiteral("Εμπορική Α.Ε."), QStringLiteral("A"));
        other = makeCompany(db(), QStringLiteral("Άλλη Ε.Π.Ε."), QStringLiteral("Q"));
        // Site 1 the master ("Master" in any case), 2 and 3 its slaves, 4 a site of its own.
        exec(QStringLiteral("INSERT INTO Mage_Sites (site_id, site_title, Site_sync_type) VALUES (1, 'Κεντρικό', 'Master'), (2, 'Β2Β', 'SLAVE'),"
                            " (3, 'Κύπρος', 'slave'), (4, 'Άλλο', NULL)"));
        exec(QStringLiteral("INSERT INTO Mage_Attributes (attribute_site_id, attribute_entity_id, attribute_code, attribute_sync, master_attribute_entity_id) VALUES"
                            " (1, 100, 'color', 1, NULL), (1, 101, 'Χρώμα', 1, NULL), (1, 102, 'size', 0, NULL), (1, 103, 'brand', 1, NULL),"
                            " (2, 500, 'COLOR', 0, 0), (2, 501, 'χρώμα', 0, 0), (2, 502, 'size', 0, 0), (2, 503, 'maker', 0, 103), (2, 504, 'χρωμα', 0, 0),"
                            " (3, 100, 'brand', 0, 0), (4, 100, 'color', 0, 0)"));
        exec(QStringLiteral("INSERT INTO Mage_AttributesSets (attributeset_site_id, attributeset_entity_id, attributeset_title, attributeset_is_default) VALUES"
                            " (1, 4, 'Default', 1), (1, 9, 'Γυαλιά', 0), (1, 10, 'Φακοί', 0),"
                            " (2, 40, 'DEFAULT', 1), (2, 41, 'ΓΥΑΛΙΆ', 0), (2, 42, 'Άλλο', 0), (3, 70, 'γυαλιά', 0), (4, 4, 'Default', 1)"));
    }

    void autoSyncMapsByCodeAndTitle()
    {
        MageReplication r = replication();
        QString why;
        QCOMPARE(r.autoMapAttributes(2, &why), 2);
        QCOMPARE(mapping(2, 500), qint64(100));  // COLOR → color
        QCOMPARE(mapping(2, 501), qint64(101));  // χρώμα → Χρώμα
        QCOMPARE(mapping(2, 504), qint64(0));    // χρωμα: the accent counts
        QCOMPARE(mapping(2, 502), qint64(0));    // size is not replicated
        QCOMPARE(mapping(2, 503), qint64(103));  // a hand mapping without a code match stays
        QCOMPARE(mapping(4, 100), qint64(0));    // another site with the same entity id: untouched
        QCOMPARE(mapping(1, 100), qint64(0));
        QCOMPARE(r.autoMapAttributes(2, &why), 0); // a second run changes nothing

        QCOMPARE(r.autoMapSets(2, &why), 2);
        QCOMPARE(setMapping(2, 40).toLongLong(), qint64(4));
        QCOMPARE(setMapping(2, 41).toLongLong(), qint64(9));
        QVERIFY(setMapping(2, 42).isNull());
        QVERIFY(setMapping(4, 4).isNull());
        QCOMPARE(r.autoMapSets(2, &why), 0);

        // A hand mapping the batch finds a code for is overwritten.
        QVERIFY(r.mapAttribute(3, 100, 100, &why));
        QCOMPARE(mapping(3, 100), qint64(100));
        QCOMPARE(r.autoMapAttributes(3, &why), 1);
        QCOMPARE(mapping(3, 100), qint64(103));
        // A hand mapping to an attribute out of replication, or to none.
        QVERIFY(!r.mapAttribute(3, 100, 102, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(r.mapAttribute(3, 100, 0, &why));
        QCOMPARE(mapping(3, 100), qint64(0));
        QVERIFY(r.mapSet(3, 70, 10, &why));
        QCOMPARE(setMapping(3, 70).toLongLong(), qint64(10));
        QVERIFY(r.mapSet(3, 70, QVariant(), &why));
        QVERIFY(setMapping(3, 70).isNull());
    }

    void duplicateMasterCodeRefusesTheBatch()
    {
        exec(QStringLiteral("INSERT INTO Mage_Attributes (attribute_site_id, attribute_entity_id, attribute_code, attribute_sync) VALUES (1, 104, 'Color', 1)"));
        MageReplication r = replication();
        QString why;
        QCOMPARE(r.autoMapAttributes(2, &why), -1);
        QVERIFY2(why.contains(QStringLiteral("color"), Qt::CaseInsensitive), qPrintable(why));
        QCOMPARE(mapping(2, 501), qint64(0)); // nothing of the batch stays
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Mage_Attributes WHERE attribute_site_id = 2 AND master_attribute_entity_id IN (100, 101, 104)")).toInt(), 0);
        exec(QStringLiteral("INSERT INTO Mage_AttributesSets (attributeset_site_id, attributeset_entity_id, attributeset_title) VALUES (1, 11, 'γυαλιά')"));
        QCOMPARE(r.autoMapSets(2, &why), -1);
        QVERIFY(setMapping(2, 40).isNull());
    }

    void clearingAUsedAttributeIsRefused()
    {
        MageReplication r = replication();
        QString why;
        QVERIFY(r.setSync(102, true, &why));
        QVERIFY(r.setSync(102, false, &why)); // used by no slave
        // Mapped by slave 2 only: refused whichever slave a window shows, or none.
        QVERIFY(!r.setSync(103, false, &why));
        QCOMPARE(why, replicate::InUse);
        QCOMPARE(value(QStringLiteral("SELECT attribute_sync FROM Mage_Attributes WHERE attribute_site_id = 1 AND attribute_entity_id = 103")).toInt(), 1);
        // A site that is no slave does not hold the attribute.
        exec(QStringLiteral("UPDATE Mage_Attributes SET master_attribute_entity_id = 0 WHERE attribute_site_id = 2 AND attribute_entity_id = 503"));
        exec(QStringLiteral("UPDATE Mage_Attributes SET master_attribute_entity_id = 103 WHERE attribute_site_id = 4"));
        QVERIFY(r.setSync(103, false, &why));
    }

    void productsCopiedToTheSlaves()
    {
        const qint64 p1 = product(co.company, QStringLiteral("P1")), p2 = product(co.company, QStringLiteral("P2")),
                     p3 = product(co.company, QStringLiteral("P3")), theirs = product(other.company, QStringLiteral("X1"));
        // Sets mapped on slave 2 for 4 and 9, none for 10; slave 3 maps 9 only.
        exec(QStringLiteral("UPDATE Mage_AttributesSets SET master_attributeset_entity_id = 4 WHERE attributeset_site_id = 2 AND attributeset_entity_id = 40"));
        exec(QStringLiteral("UPDATE Mage_AttributesSets SET master_attributeset_entity_id = 9 WHERE attributeset_site_id = 2 AND attributeset_entity_id = 41"));
        exec(QStringLiteral("UPDATE Mage_AttributesSets SET master_attributeset_entity_id = 9 WHERE attributeset_site_id = 3 AND attributeset_entity_id = 70"));
        db().exec(QStringLiteral("INSERT INTO Mage_productsDetails (detail_product_id, detail_site_id, detail_attributeset_entity_id, detail_visible, detail_status_id,"
                                 " detail_price_field, detail_categories_entities_ids, detail_entity_id) VALUES"
                                 " (:p1, 1, 4, 1, 1, 'product_priceLianikhs', '3,5', 900), (:p2, 1, 9, 0, 2, 'product_price01', '3', 901),"
                                 " (:p3, 1, 10, 1, 1, 'product_priceXodrikhs', '4', 902), (:x, 1, 4, 1, 1, 'product_priceLianikhs', '3', 903),"
                                 " (:p2b, 2, 42, 1, 1, 'product_price05', '77', 5555)"),
                  {{QStringLiteral("p1"), p1}, {QStringLiteral("p2"), p2}, {QStringLiteral("p3"), p3}, {QStringLiteral("x"), theirs}, {QStringLiteral("p2b"), p2}});

        MageReplication r = replication();
        const QList<SlaveCopy> copies = r.copyToSlaves();
        QCOMPARE(copies.size(), 2);
        QCOMPARE(copies.at(0).site.id, qint64(2)); // slaves by title: Β2Β, Κύπρος
        QCOMPARE(copies.at(0).copied, 2);
        QCOMPARE(copies.at(0).skipped, 1);
        QCOMPARE(copies.at(1).copied, 1);
        QCOMPARE(copies.at(1).skipped, 2);
        QVERIFY(MageReplication::copyReport(copies).contains(QStringLiteral("παραλείφθηκαν 1")));

        auto detail = [&](qint64 p, int site, const char *column) {
            return db().scalar(QStringLiteral("SELECT %1 FROM Mage_productsDetails WHERE detail_product_id = :p AND detail_site_id = :s").arg(QLatin1String(column)),
                               {{QStringLiteral("p"), p}, {QStringLiteral("s"), site}});
        };
        QCOMPARE(detail(p1, 2, "detail_attributeset_entity_id").toInt(), 40);
        QCOMPARE(detail(p1, 2, "detail_price_field").toString(), QStringLiteral("product_priceLianikhs"));
        QCOMPARE(detail(p2, 2, "detail_attributeset_entity_id").toInt(), 41);
        QCOMPARE(detail(p2, 2, "detail_price_field").toString(), QStringLiteral("product_price01"));
        QCOMPARE(detail(p2, 2, "detail_categories_entities_ids").toString(), QStringLiteral("77")); // the slave's own
        QCOMPARE(detail(p2, 2, "detail_entity_id").toInt(), 5555);
        QVERIFY(!detail(p3, 2, "detail_product_id").isValid());
        QCOMPARE(detail(p2, 3, "detail_attributeset_entity_id").toInt(), 70);
        QVERIFY(!detail(theirs, 2, "detail_product_id").isValid()); // another company's product
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Mage_Import_Actions WHERE actionType = 'SyncProducts' AND action_site_id IN (2, 3)")).toInt(), 2);

        // The queue guard: a second run while the actions wait copies nothing more.
        exec(QStringLiteral("UPDATE Mage_productsDetails SET detail_price_field = 'product_price02' WHERE detail_product_id = ") + QString::number(p1)
             + QStringLiteral(" AND detail_site_id = 1"));
        const QList<SlaveCopy> again = r.copyToSlaves();
        QVERIFY(again.at(0).refused);
        QVERIFY(again.at(1).refused);
        QCOMPARE(detail(p1, 2, "detail_price_field").toString(), QStringLiteral("product_priceLianikhs"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Mage_Import_Actions")).toInt(), 2);
        QVERIFY(MageReplication::copyReport(again).contains(QStringLiteral("σε αναμονή")));
    }

    void theWindowMapsTheChosenSlave()
    {
        QStringList said;
        TMageAttributesReplicate_form window(db(), {co.user, co.company},
                                             {[&said](const QString &t) { said << t; }, [](const QString &) { return true; }});
        QCOMPARE(window.masterLabel()->text(), QStringLiteral("Κεντρικό"));
        QCOMPARE(window.masterTable()->rowCount(), 4);
        QCOMPARE(window.attributesSlave()->count(), 3); // none, Β2Β, Κύπρος
        window.autoSyncAttributes();                     // no slave chosen: nothing
        QCOMPARE(mapping(2, 500), qint64(0));
        window.attributesSlave()->setCurrentIndex(1);
        QCOMPARE(window.attributesTable()->rowCount(), 5);
        window.autoSyncAttributes();
        QCOMPARE(mapping(2, 500), qint64(100));
        auto *choice = qobject_cast<QComboBox *>(window.attributesTable()->cellWidget(0, 0));
        QVERIFY(choice);
        // Clearing the flag of an attribute a slave maps: refused, the tick back.
        int row = -1;
        for (int i = 0; i < window.masterTable()->rowCount(); ++i)
            if (window.masterTable()->item(i, 0)->text() == u"100")
                row = i;
        QVERIFY(row >= 0);
        window.masterTable()->item(row, 5)->setCheckState(Qt::Unchecked);
        QCOMPARE(said, QStringList{replicate::InUse});
        QCOMPARE(window.masterTable()->item(row, 5)->checkState(), Qt::Checked);
        window.setsSlave()->setCurrentIndex(1);
        window.autoSyncSets();
        QCOMPARE(setMapping(2, 41).toLongLong(), qint64(9));
        window.syncProducts();
        QCOMPARE(said.size(), 2);
        QVERIFY(said.last().contains(QStringLiteral("Β2Β")));
    }
};

KOVIRA_DB_TEST_MAIN(TestMageReplicate)
#include "tdb_mage_replicate.moc"
