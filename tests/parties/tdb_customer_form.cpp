// The customer and supplier card as the user drives it: empty card, a new customer typed
// and stored, refusals answered in the message box, an existing party reopened.
#include "core/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "parties/ui/TCustomersPhones_form.h"
#include "parties/ui/Tcustomers_edit_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kovira;

namespace {

// Every message box shown: its texts, answered with the button captioned `answer`.
using Boxes = test::forms::LabelBoxes;

} // namespace

class TestCustomerForm : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture m_a;
    Session m_session;
    qint64 m_existing = 0, m_supplier = 0;
    Database &db() { return m_tdb->db(); }

    static QLineEdit *edit(QWidget *form, const char *name) { return form->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    static QPushButton *button(QWidget *form, const char *name) { return form->findChild<QPushButton *>(QString::fromLatin1(name)); }
    static void type(QWidget *form, const char *name, const QString &text)
    {
        QLineEdit *e = edit(form, name);
        QVERIFY(e);
        e->selectAll();
        // Greek letters have no key code of their own: each goes as the text of a key event.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), QStringLiteral("Α"), QStringLiteral("A"));
        for (const QString &form : {QStringLiteral("Customers_Edit_Form"), QStringLiteral("Suppliers_Edit_Form")})
            test::grantFormRights(db(), m_a.user, form, {QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")});
        m_session.Company_ID = int(m_a.company);
        m_session.User_ID = int(m_a.user);
        m_session.User_Shop_Id = QString::number(m_a.shop1);
        m_session.Region = QStringLiteral("1");
        m_existing = test::addParty(db(), m_a.company, m_a.shop1, 1,
                                    {{QStringLiteral("Customer_Code"), QStringLiteral("Π-7")},
                                     {QStringLiteral("Customer_Lastname"), QStringLiteral("Παπαδόπουλος")},
                                     {QStringLiteral("Customer_Firstname"), QStringLiteral("Νίκος")},
                                     {QStringLiteral("Customer_AFM"), QStringLiteral("094014201")},
                                     {QStringLiteral("Customer_City"), QStringLiteral("Πάτρα")}});
        m_supplier = test::addParty(db(), m_a.company, m_a.shop1, 2,
                                    {{QStringLiteral("Customer_Code"), QStringLiteral("S-1")},
                                     {QStringLiteral("Customer_Lastname"), QStringLiteral("Χονδρέμπορος")}});
    }

    void emptyCardOffersOnlyNew()
    {
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral(" Διαχείριση Πελατών"));
        QVERIFY(button(&form, "add_new")->isEnabled());
        QVERIFY(button(&form, "add_new_bar")->isEnabled());
        QVERIFY(!button(&form, "store_btn")->isEnabled());
        QVERIFY(!button(&form, "delete_btn")->isEnabled());
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("code_lbl"))->text(), QStringLiteral("-"));
    }

    void newCustomerTypedIsStored()
    {
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        button(&form, "add_new")->click();
        QVERIFY(button(&form, "store_btn")->isEnabled());
        QCOMPARE(button(&form, "delete_btn")->text(), QStringLiteral("Ακύρωση"));
        type(&form, "code", QStringLiteral("Ν-100"));
        type(&form, "lastname", QStringLiteral("Γεωργίου"));
        type(&form, "firstname", QStringLiteral("Ελένη"));
        type(&form, "cellphone", QStringLiteral("6900000001"));
        button(&form, "store_btn")->click();
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(form.card().state(), parties::CustomerCard::State::Browsing);
        const qint64 id = form.card().customerId();
        QVERIFY(id > 0);
        QSqlQuery &q = db().exec(QStringLiteral("SELECT Customer_Code, Customer_Lastname, Customer_cellphone, Customer_CustomerType,"
                                                " Customer_Company_ID FROM Customers WHERE Customer_id = :id"),
                                 {{QStringLiteral("id"), id}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Ν-100"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Γεωργίου"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("6900000001"));
        QCOMPARE(q.value(3).toInt(), 1);
        QCOMPARE(q.value(4).toLongLong(), m_a.company);
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("code_lbl"))->text(), QStringLiteral("[Ν-100]"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("title_lbl"))->text(), QStringLiteral("Γεωργίου Ελένη"));
        QCOMPARE(button(&form, "delete_btn")->text(), QStringLiteral("Διαγραφή"));
    }

    void refusedStoreShowsItsMessageAndKeepsTheRecord_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lastname");
        QTest::addColumn<QString>("message");
        QTest::newRow("no code") << "" << "Κάποιος" << "Δεν έχει συμπληρωθεί ο κωδικός.";
        QTest::newRow("no surname") << "Ν-200" << "" << "Δεν έχει συμπληρωθεί η επώνυμια.";
        QTest::newRow("code of another customer") << "Π-7" << "Κάποιος" << "Υπάρχει πελάτης με ίδιο κωδικό.";
    }
    void refusedStoreShowsItsMessageAndKeepsTheRecord()
    {
        QFETCH(QString, code);
        QFETCH(QString, lastname);
        QFETCH(QString, message);
        const qint64 before = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Customers")).toLongLong();
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        button(&form, "add_new")->click();
        edit(&form, "code")->clear();
        form.card().setValue(QStringLiteral("Customer_Code"), QString());
        if (!code.isEmpty())
            type(&form, "code", code);
        if (!lastname.isEmpty())
            type(&form, "lastname", lastname);
        button(&form, "store_btn")->click();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(message), qPrintable(boxes.texts.first()));
        QCOMPARE(form.card().state(), parties::CustomerCard::State::Inserting);
        QCOMPARE(edit(&form, "lastname")->text(), lastname);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Customers")).toLongLong(), before);
    }

    void existingCustomerReopensWithItsValues_data()
    {
        QTest::addColumn<bool>("byProperty");
        QTest::newRow("through openCustomer") << false;
        QTest::newRow("through the launcher's dynamic property") << true;
    }
    void existingCustomerReopensWithItsValues()
    {
        QFETCH(bool, byProperty);
        Boxes boxes;
        Tcustomers_edit_form form(db(), m_session, 1);
        form.show();
        if (byProperty)
            form.setProperty("Customer_id", m_existing);
        else
            QVERIFY(form.openCustomer(m_existing));
        QCOMPARE(edit(&form, "code")->text(), QStringLiteral("Π-7"));
        QCOMPARE(edit(&form, "lastname")->text(), QStringLiteral("Παπαδόπουλος"));
        QCOMPARE(edit(&form, "afm")->text(), QStringLiteral("094014201"));
        QCOMPARE(edit(&form, "city")->text(), QStringLiteral("Πάτρα"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("title_lbl"))->text(), QStringLiteral("Παπαδόπουλος Νίκος"));
        QVERIFY(button(&form, "delete_btn")->isEnabled());
        QVERIFY(button(&form, "refresh_btn")->isEnabled());
        // A typed change starts an edit, which the delete button now cancels.
        type(&form, "city", QStringLiteral("Λάρισα"));
        QCOMPARE(button(&form, "delete_btn")->text(), QStringLiteral("Ακύρωση"));
        button(&form, "delete_btn")->click();
        QCOMPARE(edit(&form, "city")->text(), QStringLiteral("Πάτρα"));
        QCOMPARE(boxes.texts, QStringList());
    }

    void supplierCardOpensSuppliersOnly()
    {
        Tcustomers_edit_form form(db(), m_session, 1);
        form.setProperty("CustomerType", 2);
        QCOMPARE(form.windowTitle(), QStringLiteral(" Διαχείριση Προμηθευτών"));
        QVERIFY(form.openCustomer(m_supplier));
        QCOMPARE(edit(&form, "lastname")->text(), QStringLiteral("Χονδρέμπορος"));
    }

    void phonesOfAStoredCustomerAreKept()
    {
        Boxes boxes;
        TCustomersPhones_form phones(db(), m_session);
        phones.openFor(m_existing, QStringLiteral("[Π-7] - Παπαδόπουλος Νίκος"));
        phones.show();
        QCOMPARE(phones.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("[Π-7] - Παπαδόπουλος Νίκος"));
        button(&phones, "new_btn")->click();
        QCOMPARE(phones.list().rowCount(), 1);
        phones.list().setValue(0, QStringLiteral("CustomerPhone_Title"), QStringLiteral("Γραφείο"));
        phones.list().setValue(0, QStringLiteral("CustomerPhone_Phone"), QStringLiteral("2610000000"));
        button(&phones, "store_btn")->click();
        QCOMPARE(db().scalar(QStringLiteral("SELECT CustomerPhone_Phone FROM CustomersPhones WHERE CustomerPhone_Customer_id = :c"),
                             {{QStringLiteral("c"), m_existing}})
                     .toString(),
                 QStringLiteral("2610000000"));
        // Deleting asks first; "ΟΧΙ" keeps the row.
        phones.findChild<DataGrid *>()->setFocusedRow(0);
        boxes.answer = QStringLiteral("ΟΧΙ");
        button(&phones, "delete_btn")->click();
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPhones")).toLongLong(), 1);
        boxes.answer = QStringLiteral("ΝΑΙ");
        button(&phones, "delete_btn")->click();
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPhones")).toLongLong(), 0);
    }
};

KOVIRA_DB_TEST_MAIN(TestCustomerForm)
#include "tdb_customer_form.moc"
