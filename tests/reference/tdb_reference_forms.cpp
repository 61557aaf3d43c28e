// The company-setup forms as the menu opens them: each lists the demo rows of the
// logged-in company only; the company card and the shop list take a new row typed and
// stored, and refuse one without a name with a message.
#include "core/DataModule.h"
#include "core/FormRegistry.h"
#include "core/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "reference/model/forms/CodesDelete.h"
#include "reference/ui/CodesForms.h"
#include "reference/ui/CountersForms.h"
#include "reference/ui/ReferenceListForms.h"
#include "reference/ui/TCompanies_edit_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kovira;

namespace {

// Every message box shown: its texts, answered with "Συνέχεια".
using Boxes = test::forms::LabelBoxes;
using test::forms::button;
using test::forms::openForm;
using test::forms::typeCell;

} // namespace

class TestReferenceForms : public QObject, test::forms::LoggedIn {
    Q_OBJECT
    test::CompanyFixture m_a, m_b;
    qint64 m_codeA = 0, m_codeB = 0, m_kindA = 0, m_kindB = 0;


private Q_SLOTS:
    void initTestCase()
    {
        Database &d = newDatabase();
        m_a = test::makeCompany(d, QStringLiteral("Άλφα"), QStringLiteral("A"));
        m_b = test::makeCompany(d, QStringLiteral("Βήτα"), QStringLiteral("B"));
        for (const char *form : {"Companies_edit_form", "shops_form", "shopsGroups_form", "storages_form", "VouchersDesign_Form",
                                 "transactions_edit_form", "codes_form", "codesDetails_form", "VouchersCounters_form"})
            test::grantFormRights(d, m_a.user, QString::fromLatin1(form), {QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")});
        d.exec(QStringLiteral("INSERT INTO ShopsGroups (ShopGroup_Title) VALUES ('Βόρεια')"));
        for (const auto *f : {&m_a, &m_b}) {
            for (int type : {1, 2})
                d.exec(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, vouchercode_description)"
                                      " VALUES (:c, :t, 'ΤΔΑ', 'Τιμολόγιο')"),
                       {{QStringLiteral("c"), f->company}, {QStringLiteral("t"), type}});
            d.exec(QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description)"
                                  " VALUES (:c, 3, 'ΑΓ', 'Αγορά')"),
                   {{QStringLiteral("c"), f->company}});
            const qint64 code = d.scalar(QStringLiteral("INSERT INTO codes (Code_Company_ID, Code_Title, Code_Type) VALUES (:c, 'Πελάτες', 1) RETURNING Code_ID"),
                                         {{QStringLiteral("c"), f->company}})
                                    .toLongLong();
            for (int order : {1, 2})
                d.exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder, CodeDetail_FieldName, CodeDetail_FieldLength,"
                                      " CodeDetail_FieldType) VALUES (:k, :o, 'Α', 4, 'Αυτόματη Αρίθμηση')"),
                       {{QStringLiteral("k"), code}, {QStringLiteral("o"), order}});
            const qint64 kind = d.scalar(QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description)"
                                                        " VALUES (:c, 1, 'ΤΙΜ', 'Τιμολόγηση') RETURNING transaction_id"),
                                         {{QStringLiteral("c"), f->company}})
                                    .toLongLong();
            (f == &m_a ? m_codeA : m_codeB) = code;
            (f == &m_a ? m_kindA : m_kindB) = kind;
        }
        m_session.Company_Name = QStringLiteral("Άλφα");
        logIn(m_a);
    }

    void cleanupTestCase() { logOut(); }

    void formListsOnlyTheCompanysRows_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("adds");
        QTest::newRow("shops") << "Tshops_form" << 2 << true;
        QTest::newRow("storages") << "Tstorages_form" << 2 << true;
        QTest::newRow("shop groups are shared") << "TshopsGroups_form" << 1 << true;
        QTest::newRow("sales document codes") << "TVouchersDesign_Form" << 1 << true;
        QTest::newRow("storage movement kinds") << "Ttransactions_edit_form" << 1 << true;
        QTest::newRow("code templates") << "Tcodes_form" << 1 << true;
        QTest::newRow("code segments, none before a template is chosen") << "TcodesDetails_form" << 0 << true;
        QTest::newRow("sales document numbering") << "TVouchersCounters_form" << 1 << false;
        QTest::newRow("movement numbering per shop, no kind") << "TTransactionsShops_form" << 0 << false;
    }
    void formListsOnlyTheCompanysRows()
    {
        QFETCH(QString, className);
        QFETCH(int, rows);
        QFETCH(bool, adds);
        auto form = openForm(className);
        QVERIFY(form);
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        QVERIFY(grid);
        QCOMPARE(grid->model()->rowCount(), rows);
        QCOMPARE(button(form.get(), "add_new")->isVisible(), adds);
        if (adds)
            QVERIFY(button(form.get(), "add_new")->isEnabled());
        QVERIFY(button(form.get(), "store_btn")->isEnabled());
    }

    void documentFamilyComesFromThePreset_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("rows");
        QTest::newRow("purchases") << 2 << 1;
        QTest::newRow("general ledger, none yet") << 1089 << 0;
    }
    void documentFamilyComesFromThePreset()
    {
        QFETCH(int, family);
        QFETCH(int, rows);
        auto form = openForm(QStringLiteral("TVouchersDesign_Form"));
        form->setProperty("CustomerType", family);
        QVERIFY(QMetaObject::invokeMethod(form.get(), "applyPresets"));
        QCOMPARE(form->findChild<DataGrid *>(QStringLiteral("grid"))->model()->rowCount(), rows);
        // A new code is stamped with the family of the form.
        button(form.get(), "add_new")->click();
        QVERIFY(button(form.get(), "store_btn")->isEnabled());
        button(form.get(), "store_btn")->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM VouchersCodes WHERE vouchercode_company_id = :c AND vouchercode_Type = :t"),
                       {{QStringLiteral("c"), m_a.company}, {QStringLiteral("t"), family}}),
                 rows + 1);
    }

    void newCodeTemplateIsStoredInTheCompany()
    {
        Boxes boxes;
        auto form = openForm(QStringLiteral("Tcodes_form"));
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        button(form.get(), "add_new")->click();
        const int row = grid->model()->rowCount() - 1;
        typeCell(grid, row, QStringLiteral("Code_Title"), QStringLiteral("Προϊόντα"));
        typeCell(grid, row, QStringLiteral("Code_Type"), 3);
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM codes WHERE Code_Company_ID = :c AND Code_Title = 'Προϊόντα'"), {{QStringLiteral("c"), m_a.company}}), 1);
        QCOMPARE(grid->model()->rowCount(), 2);
    }

    void segmentsFollowTheChosenTemplate()
    {
        auto form = openForm(QStringLiteral("TcodesDetails_form"));
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        auto *lookup = form->findChild<QComboBox *>(QStringLiteral("code_lookup"));
        QVERIFY(lookup);
        QVERIFY(lookup->findData(m_codeA) >= 0);
        QCOMPARE(lookup->findData(m_codeB), -1); // another company's template is not offered
        // No segment is added before a template is chosen.
        button(form.get(), "add_new")->click();
        QCOMPARE(grid->model()->rowCount(), 0);
        QVERIFY(QMetaObject::invokeMethod(form.get(), "selectCode", Q_ARG(qint64, m_codeB)));
        QCOMPARE(grid->model()->rowCount(), 0);
        QVERIFY(QMetaObject::invokeMethod(form.get(), "selectCode", Q_ARG(qint64, m_codeA)));
        QCOMPARE(grid->model()->rowCount(), 2);
        // A new segment is stamped with the chosen template.
        button(form.get(), "add_new")->click();
        typeCell(grid, 2, QStringLiteral("CodeDetail_FieldOrder"), 3);
        typeCell(grid, 2, QStringLiteral("CodeDetail_FieldType"), QStringLiteral("Κείμενο"));
        button(form.get(), "store_btn")->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM codesDetails WHERE CodeDetail_Code_ID = :k"), {{QStringLiteral("k"), m_codeA}}), 3);
        QCOMPARE(grid->model()->rowCount(), 3);
    }

    void codeDeleteStaysInTheCompany()
    {
        Database &d = db();
        const qint64 other = d.scalar(QStringLiteral("SELECT MIN(CodeDetail_ID) FROM codesDetails WHERE CodeDetail_Code_ID = :k"), {{QStringLiteral("k"), m_codeB}}).toLongLong();
        QCOMPARE(reference::deleteCodeDetail(d, m_a.company, other), 0);
        QCOMPARE(reference::deleteCode(d, m_a.company, m_codeB), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM codes WHERE Code_ID = :k"), {{QStringLiteral("k"), m_codeB}}), 1);
        const qint64 spare = d.scalar(QStringLiteral("INSERT INTO codes (Code_Company_ID, Code_Title) VALUES (:c, 'Παλιός') RETURNING Code_ID"),
                                      {{QStringLiteral("c"), m_a.company}})
                                 .toLongLong();
        d.exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder) VALUES (:k, 1)"), {{QStringLiteral("k"), spare}});
        QCOMPARE(reference::deleteCode(d, m_a.company, spare), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM codesDetails WHERE CodeDetail_Code_ID = :k"), {{QStringLiteral("k"), spare}}), 0);
    }

    void numberingFamilyComesFromThePreset_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("perShop");
        QTest::newRow("purchases") << "VoucherCode_type" << 2 << true;
        QTest::newRow("general ledger, as the design form reads it") << "CustomerType" << 1089 << false;
    }
    void numberingFamilyComesFromThePreset()
    {
        QFETCH(QString, preset);
        QFETCH(int, family);
        QFETCH(bool, perShop);
        const int rows = count(QStringLiteral("SELECT COUNT(*) FROM VouchersCodes WHERE vouchercode_company_id = :c AND vouchercode_Type = :t"),
                               {{QStringLiteral("c"), m_a.company}, {QStringLiteral("t"), family}});
        QVERIFY(rows > 0);
        auto form = openForm(QStringLiteral("TVouchersCounters_form"));
        form->setProperty(preset.toLatin1().constData(), family);
        QVERIFY(QMetaObject::invokeMethod(form.get(), "applyPresets"));
        QCOMPARE(qobject_cast<TVouchersCounters_form *>(form.get())->family(), family);
        QCOMPARE(form->findChild<DataGrid *>(QStringLiteral("grid"))->model()->rowCount(), rows);
        QCOMPARE(form->findChild<DataGrid *>(QStringLiteral("shops_grid"))->isVisible(), perShop);
    }

    void numberingStoreCreatesTheShopRowsOfTheVisibleShops()
    {
        auto form = openForm(QStringLiteral("TVouchersCounters_form"));
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        auto *shops = form->findChild<DataGrid *>(QStringLiteral("shops_grid"));
        QCOMPARE(grid->model()->rowCount(), 1);
        grid->setFocusedRow(0);
        button(form.get(), "store_btn")->click();
        grid->setFocusedRow(0);
        QVERIFY(QMetaObject::invokeMethod(form.get(), "refresh"));
        QCOMPARE(shops->model()->rowCount(), 2);
        typeCell(shops, 0, QStringLiteral("VoucherCodeShop_number"), 41);
        button(form.get(), "store_btn")->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM VouchersCodesShops WHERE VoucherCodeShop_Company_ID = :c AND VoucherCodeShop_number = 41"),
                       {{QStringLiteral("c"), m_a.company}}),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM VouchersCodesShops WHERE VoucherCodeShop_Company_ID = :c"), {{QStringLiteral("c"), m_b.company}}), 0);
    }

    void movementNumberingListsOnlyTheCompanysKind()
    {
        db().call(QStringLiteral("TransactionsShops_Update"), {{QStringLiteral("@User_ID"), m_a.user}});
        auto form = openForm(QStringLiteral("TTransactionsShops_form"));
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        auto *label = form->findChild<QLabel *>(QStringLiteral("transaction_lbl"));
        QVERIFY(QMetaObject::invokeMethod(form.get(), "setTransaction", Q_ARG(qint64, m_kindB)));
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(label->text(), QString());
        QVERIFY(QMetaObject::invokeMethod(form.get(), "setTransaction", Q_ARG(qint64, m_kindA)));
        QCOMPARE(label->text(), QStringLiteral("[ΤΙΜ] - Τιμολόγηση"));
        QCOMPARE(grid->model()->rowCount(), 2);
        QVERIFY(button(form.get(), "store_btn")->isEnabled());
        typeCell(grid, 0, QStringLiteral("TransactionShop_number"), 7);
        button(form.get(), "store_btn")->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TransactionsShops WHERE TransactionShop_Transaction_id = :t AND TransactionShop_number = 7"),
                       {{QStringLiteral("t"), m_kindA}}),
                 1);
    }

    void newShopTypedIsStoredInTheCompany()
    {
        Boxes boxes;
        auto form = openForm(QStringLiteral("Tshops_form"));
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        button(form.get(), "add_new")->click();
        const int row = grid->model()->rowCount() - 1;
        typeCell(grid, row, QStringLiteral("shop_code"), QStringLiteral("A9"));
        typeCell(grid, row, QStringLiteral("shop_name"), QStringLiteral("Πάτρα"));
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Shops WHERE shop_company_id = :c AND shop_name = 'Πάτρα'"), {{QStringLiteral("c"), m_a.company}}), 1);
        QCOMPARE(grid->model()->rowCount(), 3); // reloaded from the database
    }

    void shopWithoutNameIsRefusedWithAMessage()
    {
        Boxes boxes;
        auto form = openForm(QStringLiteral("Tshops_form"));
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM Shops"));
        button(form.get(), "add_new")->click();
        typeCell(grid, grid->model()->rowCount() - 1, QStringLiteral("shop_code"), QStringLiteral("A8"));
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Shops")), before);
        // The typed row stays for the user to complete.
        QCOMPARE(grid->value(grid->model()->rowCount() - 1, QStringLiteral("shop_code")).toString(), QStringLiteral("A8"));
    }

    void companyCardOpensOnlyTheUsersCompany_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("captionLine");
        QTest::newRow("own id") << QString::number(m_a.company) << QStringLiteral("[%1]Άλφα").arg(m_a.company);
        QTest::newRow("own name, any case") << QStringLiteral("άλφα") << QStringLiteral("[%1]Άλφα").arg(m_a.company);
        QTest::newRow("other company's id") << QString::number(m_b.company) << QString();
        QTest::newRow("no match") << QStringLiteral("Γάμμα") << QString();
    }
    void companyCardOpensOnlyTheUsersCompany()
    {
        QFETCH(QString, typed);
        QFETCH(QString, captionLine);
        auto form = openForm(QStringLiteral("TCompanies_edit_form"));
        QVERIFY(form);
        auto *search = form->findChild<QLineEdit *>(QStringLiteral("search_txt"));
        search->setText(typed);
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("header_lbl"))->text(), captionLine);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("company_name"))->text(), captionLine.isEmpty() ? QString() : QStringLiteral("Άλφα"));
    }

    void newCompanyTypedIsStored()
    {
        Boxes boxes;
        auto form = openForm(QStringLiteral("TCompanies_edit_form"));
        button(form.get(), "add_new")->click();
        QCOMPARE(button(form.get(), "delete_btn")->text(), QStringLiteral("Ακύρωση αλλαγών"));
        auto *name = form->findChild<QLineEdit *>(QStringLiteral("company_name"));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Gamma"));
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts, QStringList());
        const qint64 id = db().scalar(QStringLiteral("SELECT company_id FROM Companies WHERE company_name = 'Gamma'")).toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("header_lbl"))->text(), QStringLiteral("[%1]Gamma").arg(id));
        QCOMPARE(db().scalar(QStringLiteral("SELECT Company_bonusIsActiveCalcOnValue FROM Companies WHERE company_id = :i"), {{QStringLiteral("i"), id}}).toInt(), 1);
        QCOMPARE(button(form.get(), "delete_btn")->text(), QStringLiteral("Διαγραφή"));
    }

    void companyWithoutNameIsRefusedWithAMessage()
    {
        Boxes boxes;
        auto form = openForm(QStringLiteral("TCompanies_edit_form"));
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM Companies"));
        button(form.get(), "add_new")->click();
        QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("company_city")), QStringLiteral("Patra"));
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().contains(QStringLiteral("Συμπληρώστε την επωνυμία της εταιρίας.")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Companies")), before);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("company_city"))->text(), QStringLiteral("Patra"));
    }
};

KOVIRA_DB_TEST_MAIN(TestReferenceForms)
#include "tdb_reference_forms.moc"
