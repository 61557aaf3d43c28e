// The transaction launchers on the engine under test: a stored customer or supplier
// transaction opened for viewing or editing fills its form as stored, with the captions of
// the mode and the party side; another company's transaction, an unknown id and a party side
// other than 1 or 2 open nothing.
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "tests/documents/LaunchFixture.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace kovira;
using namespace kovira::docs;
using namespace kovira::test;

namespace {

// The widgets of the direct transaction form the launchers fill, under their names; used
// only while the program has no form of that name.
QWidget *standIn(QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("DirectCustomerTransaction_Form"));
    auto *panel = new QWidget(w);
    // The line edits hang on this panel, so disabling it locks them all at once. The label, the
    // store button and the check box are children of the form itself and stay outside that lock.
    panel->setObjectName(QStringLiteral("Panel2"));
    for (const char *name : {"code_edit", "name_edit", "transaction", "Voucher_Number", "transaction_lbl", "info", "sxetiko_voucher",
                             "BankCreditCardNumber"})
        (new QLineEdit(panel))->setObjectName(QString::fromLatin1(name));
    (new QLabel(w))->setObjectName(QStringLiteral("Label37"));
    (new QPushButton(w))->setObjectName(QStringLiteral("store"));
    (new QCheckBox(w))->setObjectName(QStringLiteral("Offline_chkbox"));
    return w;
}

// The name must belong to a QLineEdit created in standIn: findChild returns null for any other
// name, and the result is dereferenced unchecked.
QString lineText(QWidget *form, const char *name) { return form->findChild<QLineEdit *>(QString::fromLatin1(name))->text(); }

} // namespace

// Each test function builds its own World, so every data row starts with fresh records and no open
// form. Because World is a local variable, its cleanup also runs when a failed QCOMPARE returns
// early.
class TestTransactionLaunchers : public QObject {
    Q_OBJECT

    struct World {
        // Members are destroyed in reverse order, so the openers go first and the fixture, whose
        // database and session they were given, goes last. Keep the fixture declared above them.
        LaunchFixture f;
        // Collects what the launchers tell the user. Both tests expect it to stay empty, so a
        // refusal has to be silent too.
        QStringList told;
        QWidget window;
        std::unique_ptr<SharedOpeners> openers;
        // Ids of the stored rows: receipt belongs to the customer and payment to the supplier of
        // company a, while theirs belongs to company b.
        qint64 receipt = 0, payment = 0, theirs = 0;
        World()
        {
            f.setUp();
            launch::OpenContext ctx;
            ctx.mainWindow = &window;
            // The lambda keeps a pointer to this World, so the object must stay where it was
            // built. Its widget and unique_ptr members already rule out copying it.
            ctx.inform = [this](const QString &t) { told << t; };
            openers = std::make_unique<SharedOpeners>(f.db(), f.session, ctx);
            // One kind serves all three transactions. Its code and description are the texts that
            // the form must later show in transaction and transaction_lbl.
            const qint64 kind = insertId(f.db(),
                                         QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, Transaction_Code,"
                                                        " transaction_description) VALUES (:c, 1, 'ΕΙΣ', 'Είσπραξη') RETURNING transaction_id"),
                                         {{QStringLiteral("c"), f.a.company}});
            receipt = transaction(f.a.company, f.customer, kind, QStringLiteral("Α-17"), QStringLiteral("μετρητά"));
            payment = transaction(f.a.company, f.supplier, kind, QStringLiteral("Π-3"), QString());
            // This party is created with 1, the same side the test asks for, which leaves the
            // company as the reason for refusing its transaction.
            const qint64 other = f.party(f.b.company, 1, QStringLiteral("Χ001"), QStringLiteral("Ξένος"));
            theirs = transaction(f.b.company, other, kind, QStringLiteral("Β-1"), QStringLiteral("άλλης εταιρίας"));
        }
        ~World()
        {
            // Runs before the members are destroyed, so the forms go while the openers and the
            // database still exist. A form left behind would be found by opened() in the next row
            // and make a refusal look like an opening.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("DirectCustomerTransaction_Form"))
                    delete w;
        }
        qint64 transaction(qint64 company, qint64 party, qint64 kind, const QString &number, const QString &info)
        {
            return insertId(f.db(),
                            QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Customer_ID,"
                                           " CustomerTransaction_Transaction_ID, CustomerTransaction_VoucherNumber, CustomerTransaction_info,"
                                           " CustomerTransaction_TotalValue) VALUES (:c, :p, :k, :n, :i, 50) RETURNING CustomerTransaction_id"),
                            {{QStringLiteral("c"), company}, {QStringLiteral("p"), party}, {QStringLiteral("k"), kind},
                             {QStringLiteral("n"), number}, {QStringLiteral("i"), info}});
        }
        // Looks only among top-level widgets, so a form embedded in another widget would not
        // count. Null means that nothing was opened.
        QWidget *opened()
        {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("DirectCustomerTransaction_Form"))
                    return w;
            return nullptr;
        }
    };

private slots:
    // Runs once before the tests, and the registry is global, so the replacement holds for every
    // row. The registry key starts with a T, while the widget's object name does not.
    void initTestCase()
    {
        // The launchers fill the form by part names; the form itself has tests of its own.
        FormRegistry::global().replace(QStringLiteral("TDirectCustomerTransaction_Form"), standIn);
    }

    // The leading space is part of each caption and is compared with it. The label depends on the
    // side alone, so it is the same for viewing and editing.
    void customerTransactionOpensAsStored_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("label");
        QTest::newRow("customer, view") << false << 1 << " Προβολή Κίνησης Πελάτη" << "Πελάτη";
        QTest::newRow("customer, edit") << true << 1 << " Επεξεργασία Κίνησης Πελάτη" << "Πελάτη";
        QTest::newRow("supplier, view") << false << 2 << " Προβολή Κίνησης Προμηθευτή" << "Προμηθευτή";
        QTest::newRow("supplier, edit") << true << 2 << " Επεξεργασία Κίνησης Προμηθευτή" << "Προμηθευτή";
    }

    void customerTransactionOpensAsStored()
    {
        QFETCH(bool, edit);
        QFETCH(int, side);
        QFETCH(QString, caption);
        QFETCH(QString, label);
        World w;
        QObject sender;
        const qint64 id = side == 1 ? w.receipt : w.payment;
        // The return value cannot show whether a form opened: it is 0 here and also in the test
        // where everything is refused. Only opened() tells the two apart.
        const int result = edit ? w.openers->EditCustomerTransaction(int(id), side, &sender)
                                : w.openers->ShowCustomerTransaction(int(id), side, &sender);
        QCOMPARE(result, 0);
        QWidget *form = w.opened();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("Label37"))->text(), label);
        QCOMPARE(lineText(form, "code_edit"), side == 1 ? QStringLiteral("Π001") : QStringLiteral("Σ001"));
        QCOMPARE(lineText(form, "transaction"), QStringLiteral("ΕΙΣ"));
        QCOMPARE(lineText(form, "transaction_lbl"), QStringLiteral("Είσπραξη"));
        QCOMPARE(lineText(form, "Voucher_Number"), side == 1 ? QStringLiteral("Α-17") : QStringLiteral("Π-3"));
        QCOMPARE(form->property("CustomerType").toInt(), side);
        // Viewing locks the entry panel and hides the store; editing names what it replaces.
        QCOMPARE(form->findChild<QWidget *>(QStringLiteral("Panel2"))->isEnabled(), edit);
        // Hiding is read from the property because isVisible() would also be false for a button on
        // a form that is not shown. A property never set reads as false, which is what editing
        // expects.
        QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("store"))->property("kovira_hidden").toBool(), !edit);
        QCOMPARE(form->property("Editing_CustomerTransaction").toBool(), edit);
        // When editing, the form carries the id of the stored transaction it will replace. When
        // viewing, the value must read as 0, so there is nothing to replace.
        QCOMPARE(form->property("Tran2Delete_ID").toLongLong(), edit ? id : 0);
        QCOMPARE(form->property("MySenderForm").value<QObject *>(), edit ? &sender : nullptr);
        QCOMPARE(w.told, QStringList());
    }

    void nothingOpensForAnotherCompanyOrAnUnknownRowOrSide_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("side");
        // Each row has one thing wrong: the first two use the valid side 1 with a bad id, and the
        // last two use a valid receipt with a bad side.
        QTest::newRow("another company's") << "theirs" << 1;
        QTest::newRow("no such transaction") << "none" << 1;
        QTest::newRow("party side 3") << "ours" << 3;
        QTest::newRow("party side 0") << "ours" << 0;
    }

    void nothingOpensForAnotherCompanyOrAnUnknownRowOrSide()
    {
        QFETCH(QString, which);
        QFETCH(int, side);
        World w;
        const qint64 id = which == QLatin1String("theirs") ? w.theirs : which == QLatin1String("ours") ? w.receipt : 999999;
        // Both launchers run before the single check for a form, so a form opened by either one
        // fails the row.
        QCOMPARE(w.openers->EditCustomerTransaction(int(id), side, nullptr), 0);
        QCOMPARE(w.openers->ShowCustomerTransaction(int(id), side, nullptr), 0);
        QVERIFY(!w.opened());
        QCOMPARE(w.told, QStringList());
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without
// it the meta-object code would be missing at link time.
KOVIRA_DB_TEST_MAIN(TestTransactionLaunchers)
#include "tdb_transaction_launchers.moc"
