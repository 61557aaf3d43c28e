// The supplier card beside the customer card: the differences of the two kinds run on
// both, numbering on the real engine, branches and contacts stored inside the store, the
// tasks and their forms, the supplier's prints read back from PDF.
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/PartyTasks.h"
#include "parties/model/CustomerCard.h"
#include "parties/model/CustomerCardPrints.h"
#include "parties/model/PartyLists.h"
#include "parties/procedures/CustomerStore.h"
#include "parties/procedures/CustomerStoreDecl.h"
#include "parties/ui/CustomerCardPrintMenu.h"
#include "parties/ui/Tcustomers_edit_form.h"
#include "reports/model/ReportDocument.h"
#include "tests/documents/UserParameters.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QFormLayout>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kovira;
using parties::CustomerCard;
using parties::PartyChildList;

namespace {

// Decodes a narrow UTF-8 literal at run time, so Greek text can also come from a const char *
// parameter, as in voucherCode below, where QStringLiteral could not take it.
QString s(const char *text) { return QString::fromUtf8(text); }

// Runs pdftotext with "-" as the output name, so the text comes back on standard output and no
// second file is needed. Any failure gives an empty string, which the callers see as wanted text
// that is not there.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // waitForFinished returns false both when the program could not be started and when it runs
    // past 60 seconds, so a machine without pdftotext ends here too.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A task's form as the card finds it: the named children it presets and the refresh it
// clicks, which counts.
class TaskFormStandIn : public QWidget {
    Q_OBJECT
public:
    explicit TaskFormStandIn(QWidget *parent) : QWidget(parent)
    {
        auto *l = new QVBoxLayout(this);
        // Object names are matched exactly, capitals included, so customer_lastname and
        // Customer_Code have to keep their uneven spelling to be found.
        for (const char *name : {"code1", "customer_lastname", "Customer_FirstName", "Customer_Code", "name_edit"}) {
            auto *e = new QLineEdit(this);
            e->setObjectName(QLatin1String(name));
            l->addWidget(e);
        }
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("Label37"));
        l->addWidget(label);
        for (const char *name : {"Date1", "Date2", "date1", "date2"}) { // the report frame's are date1, date2
            // The start date, 1 January 2026, marks an editor that nobody touched: the tests read
            // it as "dates kept".
            auto *d = new QDateEdit(QDate(2026, 1, 1), this);
            d->setObjectName(QLatin1String(name));
            // The tests read 1 January 1900, this minimum, as an emptied date. Changing it means
            // changing the comparisons in the task tests as well.
            d->setMinimumDate(QDate(1900, 1, 1));
            l->addWidget(d);
        }
        // Both boxes start without items. tasksOpenTheirFormsWithTheParty fills them in its
        // factory; the other tests leave them empty because they look at dates, code and refresh
        // alone.
        for (const char *name : {"voucherCode", "status"}) {
            auto *c = new QComboBox(this);
            c->setObjectName(QLatin1String(name));
            l->addWidget(c);
        }
        auto *types = new QListWidget(this);
        types->setObjectName(QStringLiteral("VoucherCodes_list"));
        l->addWidget(types);
        auto *refresh = new QPushButton(this);
        refresh->setObjectName(QStringLiteral("refresh_btn"));
        // Counting the clicks, instead of setting a flag, lets a test demand exactly one refresh,
        // so a task that loaded its list twice would fail.
        connect(refresh, &QPushButton::clicked, this, [this] { ++refreshed; });
        l->addWidget(refresh);
    }
    // The document browser's party preset.
    Q_INVOKABLE void presetParty(const QString &code, const QString &name)
    {
        // Being Q_INVOKABLE, this can be called by name on a plain QWidget, without knowing its
        // class. It writes to name_edit and not to customer_lastname, so the result shows which of
        // the two ways of presetting a task used.
        findChild<QLineEdit *>(QStringLiteral("code1"))->setText(code);
        findChild<QLineEdit *>(QStringLiteral("name_edit"))->setText(name);
    }
    // Looks for a line edit first and falls back to a label, so Label37 can be read like the
    // editors. The name must belong to one of the two kinds, because the label is used without a
    // test for null.
    QString text(const char *name) const
    {
        if (auto *e = findChild<QLineEdit *>(QLatin1String(name)))
            return e->text();
        return findChild<QLabel *>(QLatin1String(name))->text();
    }
    // Clicks on refresh_btn since the form was made; each opening makes a new form, so it starts
    // at 0 again.
    int refreshed = 0;
};

} // namespace

// The slots share one database, which lives from initTestCase to cleanupTestCase, and Qt Test runs
// them in the order of declaration. Parties left by one slot are still there for the next, so a
// slot that depends on counts or numbers either clears the tables and counters first or compares
// with counts taken at its start.
class TestSupplierCard : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    // Ids of the company, shop and user that the test rows and parameters are hung on; filled once
    // the database exists.
    test::CompanyFixture m_a;
    // Handed to the cards and forms by nearly every test. A test that changes a setting works on a
    // copy or puts the old value back, since later tests use the same object.
    Session m_session;
    // Ids of the two numberings, which the tests use to read back their counters.
    qint64 m_customerCodes = 0, m_supplierCodes = 0;
    qint64 m_orderA = 0, m_orderB = 0, m_salesOrder = 0, m_orderBarred = 0, m_orderNoShortcut = 0;
    // Holds the exported PDF and is removed together with the test object.
    QTemporaryDir m_dir;
    // Valid only between initTestCase and cleanupTestCase, as it goes through the pointer that
    // those two set and clear.
    Database &db() { return m_tdb->db(); }

    // Creates a numbering of two parts, a fixed two-letter prefix and a four-digit counter
    // starting at 0. With the prefix ΣΠ its first code is ΣΠ0001. The returned id becomes a usable
    // numbering for a card once a user parameter names it.
    qint64 numbering(const QString &title, const QString &prefix)
    {
        const qint64 id = db().scalar(QStringLiteral("INSERT INTO codes (Code_Company_ID, Code_Title, Code_Type, Code_LastUsed)"
                                                     " VALUES (:c, :t, 2, 0) RETURNING Code_ID"),
                                      {{QStringLiteral("c"), m_a.company}, {QStringLiteral("t"), title}})
                              .toLongLong();
        // The field names and types are stored as Greek words, not as codes, so these literals are
        // data that must be kept letter for letter.
        db().exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder, CodeDetail_FieldName,"
                                 " CodeDetail_FieldLength, CodeDetail_FieldType, CodeDetail_FieldChar) VALUES (:id, 1, 'Πρόθεμα', 2, 'Κείμενο', :p)"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("p"), prefix}});
        // The counter part has no fixed text, so CodeDetail_FieldChar is left out. Its length of 4
        // is what gives 0001 and not 1.
        db().exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder, CodeDetail_FieldName,"
                                 " CodeDetail_FieldLength, CodeDetail_FieldType) VALUES (:id, 2, 'Αριθμός', 4, 'Αυτόματη Αρίθμηση')"),
                  {{QStringLiteral("id"), id}});
        return id;
    }
    // Reads the stored counter itself, not a card, so a test can tell a number that was merely
    // shown from one that was really taken.
    qint64 lastUsed(qint64 codeId)
    {
        return db().scalar(QStringLiteral("SELECT Code_LastUsed FROM codes WHERE Code_ID = :id"), {{QStringLiteral("id"), codeId}}).toLongLong();
    }
    // A table name cannot be a bound parameter, so it is joined to the statement; the callers pass
    // fixed names.
    qint64 count(const QString &table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong(); }
    // Writes a party straight to the table, past the card and its checks. Type 1 is a customer and
    // 2 a supplier. Without a tax number the column is left out of the insert altogether, so no
    // empty string is written.
    qint64 party(int type, const QString &code, const QString &afm = QString())
    {
        QVariantMap cols{{QStringLiteral("Customer_Code"), code}, {QStringLiteral("Customer_Lastname"), s("Υπάρχων")}};
        if (!afm.isEmpty())
            cols.insert(QStringLiteral("Customer_AFM"), afm);
        return test::addParty(db(), m_a.company, m_a.shop1, type, cols);
    }
    // Cutting the value to ten characters makes a text, a date and a date with a time all read
    // alike, as 2020-02-03, whichever engine returned it. A null gives an invalid date, which
    // equals none of the expected ones.
    QDate entryDate(qint64 id)
    {
        const QVariant v = db().scalar(QStringLiteral("SELECT Customer_dateofEntry FROM Customers WHERE Customer_id = :id"), {{QStringLiteral("id"), id}});
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    }
    // A new card record with a name (and a tax number unless `afm` is empty).
    void begin(CustomerCard &card, const QString &afm = QStringLiteral("094014201"))
    {
        // Parameters are read before the record is opened, because the code a new card shows
        // depends on the user's numbering parameter. After begin() the card already shows a code,
        // such as ΣΠ0001, although none has been taken yet.
        card.loadParameters();
        card.addNew();
        card.setValue(QStringLiteral("Customer_Lastname"), s("Νέος"));
        if (!afm.isEmpty())
            card.setValue(QStringLiteral("Customer_AFM"), afm);
    }
    // Turns a prepared print into text by way of a real PDF. An error is returned as text starting
    // with ERROR, so the caller's failed search prints the cause instead of a bare "not found".
    QString printed(const parties::CardPrint &p)
    {
        if (!p.ok())
            return QStringLiteral("ERROR: ") + p.error;
        report::ReportDocument doc(p.layout, p.data, p.options);
        // One file name serves all prints and is overwritten, so the text has to be read before
        // the next export, as is done here.
        const QString pdf = m_dir.filePath(QStringLiteral("supplier.pdf"));
        QString error;
        if (!doc.exportPdf(pdf, &error))
            return QStringLiteral("ERROR: ") + error;
        return pdfText(pdf);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The order matters: the company needs the database, and the rights, numberings and
        // parameters below need the ids of the company and the user.
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), QStringLiteral("Α"), QStringLiteral("A"));
        // Both forms get the same rights, so a difference found between supplier and customer
        // comes from the kind and not from a missing right.
        for (const char *form : {"Customers_Edit_Form", "Suppliers_Edit_Form"})
            test::grantFormRights(db(), m_a.user, QString::fromLatin1(form), {QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")});
        m_session.Company_ID = int(m_a.company);
        m_session.User_ID = int(m_a.user);
        m_session.User_Shop_Id = QString::number(m_a.shop1);
        m_session.Region = QStringLiteral("1");
        // The two prefixes differ on purpose: a code that begins with ΠΕ or ΣΠ tells at once which
        // numbering produced it.
        m_customerCodes = numbering(s("Πελάτες"), s("ΠΕ"));
        m_supplierCodes = numbering(s("Προμηθευτές"), s("ΣΠ"));
        // These parameters link each kind to its numbering by id, so numbering() has to run first.
        test::setUserParameter(db(), m_a.company, m_a.user, QStringLiteral("CodeForNewCustomer"), QString::number(m_customerCodes));
        test::setUserParameter(db(), m_a.company, m_a.user, QStringLiteral("CodeForNewSupplier"), QString::number(m_supplierCodes));
        // Two purchase order types and a sales one of the same code: the order tasks take
        // the first purchase type the parameter lists. Ahead of them by order, a listed type
        // barred for the user and one without a shortcut, which no task offers.
        auto voucherCode = [&](int type, const char *code, int order, const char *description, const char *shortcut = "ΠΡ") {
            return db().scalar(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code,"
                                              " vouchercode_order, vouchercode_description, vouchercode_shortcut)"
                                              " VALUES (:c, :t, :k, :o, :d, :s) RETURNING vouchercode_id"),
                               {{QStringLiteral("c"), m_a.company}, {QStringLiteral("t"), type}, {QStringLiteral("k"), s(code)}, {QStringLiteral("o"), order},
                                {QStringLiteral("d"), s(description)}, {QStringLiteral("s"), s(shortcut)}})
                .toLongLong();
        };
        // The sales type has the same code ΠΑΡ as purchase type A. A task that looked the type up
        // by code alone, without its side, could end up with S for a supplier.
        m_salesOrder = voucherCode(1, "ΠΑΡ", 1, "S");
        test::setUserParameter(db(), m_a.company, m_a.user, QStringLiteral("DefaultSalesOrderVoucherCode_code"), s("ΠΑΡ"));
        // B is inserted before A and its code comes first in the parameter, yet the expected type
        // is A. With the orders C 0, D 1, A 2 and B 3, C is barred and D has no shortcut, so A is
        // the lowest left. This shows that neither the id nor the place in the parameter decides.
        m_orderB = voucherCode(2, "ΠΑΡΑΓ", 3, "B");
        m_orderA = voucherCode(2, "ΠΑΡ", 2, "A");
        m_orderBarred = voucherCode(2, "ΠΑΡ", 0, "C");
        m_orderNoShortcut = voucherCode(2, "ΠΑΡΑΓ", 1, "D", "");
        // A row here takes a type away from the user. Without it C, with order 0, would come ahead
        // of A and the test would expect the wrong one.
        db().exec(QStringLiteral("INSERT INTO Security_VouchersCodes (Security_VoucherCode_User_id, Security_VoucherCode_VoucherCode_id) VALUES (:u, :v)"),
                  {{QStringLiteral("u"), m_a.user}, {QStringLiteral("v"), m_orderBarred}});
        // Both codes are listed, so the all-orders task has two types to check, A and B, while the
        // open-orders task has to settle on one.
        test::setUserParameter(db(), m_a.company, m_a.user, QStringLiteral("DefaultBuysOrderVoucherCode_code"), s("ΠΑΡΑΓ,ΠΑΡ"));
        QVERIFY(m_dir.isValid());
    }

    // Each difference of the two kinds, run on the supplier card and on the customer card.
    void differencesOfTheKinds_data()
    {
        // The difference is both part of the row's name and the key that picks the branch in the
        // test body. A renamed row must be renamed there too, or it falls into the last branch,
        // the one about the tax-number count.
        QTest::addColumn<QString>("difference");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        for (int type : {2, 1}) {
            const char *who = type == 2 ? "supplier" : "customer";
            auto row = [&](const char *difference, const QString &expected) {
                QTest::addRow("%s: %s", difference, who) << QString::fromLatin1(difference) << type << expected;
            };
            // A refusal is written as caption, big text and small text joined by bars, the form
            // that outcome() gives. The leading blank belongs to the caption and is compared as
            // well.
            row("no tax number", type == 2 ? s(" Έλεγχος στοιχείων προμηθευτή|Δεν έχει συμπληρωθεί το ΑΦΜ.|"
                                               "Το ΑΦΜ του προμηθευτή είναι απαραίτητο για την καταχώρηση του.")
                                           : s("stored"));
            // Codes need to be unique within one kind only, so a supplier may carry the code of a
            // customer and the other way round.
            row("code of the other kind", s("stored"));
            row("code of the same kind", type == 2 ? s(" Έλεγχος στοιχείων προμηθευτή|Υπάρχει προμηθευτής με ίδιο κωδικό.|"
                                                       "Βρέθηκε προμηθευτής με ίδιο κωδικό. Παρακαλώ εισάγετε νέα στοιχεία.")
                                                   : s(" Έλεγχος στοιχείων πελάτη|Υπάρχει πελάτης με ίδιο κωδικό.|"
                                                       "Βρέθηκε πελάτης με ίδιο κωδικό. Παρακαλώ εισάγετε νέα στοιχεία."));
            // The code button with a dot: only the customer card reads the text before it.
            row("dot prefix", type == 2 ? s("shown '' stored ΣΠ0001") : s("shown ΧΟΝ-0001 stored ΧΟΝ-0001"));
            // The text before the dash becomes the prefix and the number after it is dropped:
            // ΛΙΑ-1 turns into ΛΙΑ-0001, the first code of that prefix, on both cards.
            row("dash prefix", s("shown ΛΙΑ-0001 stored ΛΙΑ-0001"));
            // A supplier's entry date follows the last real change; a customer's stays as it was.
            // Storing without a change touches neither.
            row("entry date", type == 2 ? s("unchanged kept, changed today") : s("unchanged kept, changed kept"));
            row("new code numbering", type == 2 ? s("ΣΠ0001") : s("ΠΕ0001"));
            row("second store skips the tax-number count", s("stored"));
        }
    }
    void differencesOfTheKinds()
    {
        QFETCH(QString, difference);
        QFETCH(int, type);
        QFETCH(QString, expected);
        // Each row expects first codes such as ΣΠ0001 or ΛΙΑ-0001, and some write the same party
        // code as another row. Parties, prefixes and counters are therefore cleared before every
        // row.
        db().exec(QStringLiteral("DELETE FROM Customers"));
        db().exec(QStringLiteral("DELETE FROM codesPrefixes"));
        db().exec(QStringLiteral("UPDATE codes SET Code_LastUsed = 0"));
        // The last branch switches a setting on, so the card gets a copy and m_session stays as
        // the other rows and tests expect it.
        Session session = m_session;
        CustomerCard card(db(), session, type);
        // An empty message is how the card reports success, so it is given a word of its own;
        // otherwise all three texts are compared at once.
        auto outcome = [](const parties::CardMessage &m) {
            return m.isEmpty() ? QStringLiteral("stored") : m.caption + u'|' + m.bigText + u'|' + m.smallText;
        };
        QString got;
        if (difference == QLatin1String("no tax number")) {
            begin(card, QString());
            got = outcome(card.store());
        } else if (difference == QLatin1String("code of the other kind") || difference == QLatin1String("code of the same kind")) {
            // 3 - type swaps the kinds: 3 - 2 = 1 and 3 - 1 = 2.
            party(difference.contains(QLatin1String("other")) ? 3 - type : type, QStringLiteral("ΚΟΙΝΟΣ-1"));
            begin(card);
            // Replaces the code that begin() brought, so the clash with the row just written is
            // certain.
            card.setValue(QStringLiteral("Customer_Code"), QStringLiteral("ΚΟΙΝΟΣ-1"));
            got = outcome(card.store());
        } else if (difference.endsWith(QLatin1String("prefix"))) {
            begin(card);
            // Types a code with a prefix and a number that must not survive: 33 and 1 are both
            // replaced by the next number of the prefix, if the card reads a prefix at all.
            card.setValue(QStringLiteral("Customer_Code"), difference.startsWith(QLatin1String("dot")) ? s("ΧΟΝ.33") : s("ΛΙΑ-1"));
            QVERIFY(card.codeButton());
            // Read before store(), which may still change the code. For a supplier with ΧΟΝ.33 the
            // button leaves the code empty, and only the store fills in ΣΠ0001, from the
            // supplier's own numbering.
            const QString shown = card.value(QStringLiteral("Customer_Code")).toString();
            const parties::CardMessage m = card.store();
            QVERIFY2(m.isEmpty(), qPrintable(m.bigText));
            got = QStringLiteral("shown %1 stored %2").arg(shown.isEmpty() ? QStringLiteral("''") : shown,
                                                           card.value(QStringLiteral("Customer_Code")).toString());
        } else if (difference == QLatin1String("entry date")) {
            // The party gets a tax number because a supplier without one would be refused, and the
            // test would never reach the dates.
            const qint64 id = party(type, QStringLiteral("Η-1"), QStringLiteral("094014201"));
            // SQLite is given the date as text and the other engine as a real date, so each holds
            // the value in a form that entryDate() can read back.
            db().exec(QStringLiteral("UPDATE Customers SET Customer_dateofEntry = :d WHERE Customer_id = :id"),
                      {{QStringLiteral("d"), db().engine() == Engine::SQLite ? QVariant(QStringLiteral("2020-02-03")) : QVariant(QDate(2020, 2, 3))},
                       {QStringLiteral("id"), id}});
            QVERIFY(card.load(id));
            // This store must come before the city is changed: it is the one that shows an
            // untouched record keeping its date.
            QVERIFY(card.store().isEmpty()); // nothing changed
            const QString unchanged = entryDate(id) == QDate(2020, 2, 3) ? QStringLiteral("kept") : entryDate(id).toString(Qt::ISODate);
            card.setValue(QStringLiteral("Customer_City"), s("Βόλος"));
            QVERIFY(card.store().isEmpty());
            const QDate after = entryDate(id);
            // A date that is neither today nor the old one is printed as it is, so a failure shows
            // what was written.
            got = QStringLiteral("unchanged %1, changed %2")
                      .arg(unchanged, after == QDate::currentDate() ? QStringLiteral("today")
                                      : after == QDate(2020, 2, 3)  ? QStringLiteral("kept")
                                                                    : after.toString(Qt::ISODate));
        } else if (difference == QLatin1String("new code numbering")) {
            begin(card);
            got = card.value(QStringLiteral("Customer_Code")).toString();
            // The code shown to the user and the one remembered by the card for later must be the
            // same directly after begin().
            QCOMPARE(card.Temporary_Return_Code, got);
        } else {
            // Set after the card was built, so the test also relies on the card looking at the
            // session it was given and not at values taken earlier.
            session.UniqueAFMEnforced = 1;
            begin(card, QStringLiteral("090000045"));
            QCOMPARE(outcome(card.store()), QStringLiteral("stored"));
            // A namesake written past the card: only a changed number is counted again.
            party(type, QStringLiteral("ΑΛΛΟΣ-1"), QStringLiteral("090000045"));
            // The number 090000045 now belongs to two parties, but this store changes the city
            // alone and must go through. Then the number is changed to 094014201, which is free,
            // and back to 090000045; that second change is counted, finds the namesake and is
            // refused.
            card.setValue(QStringLiteral("Customer_City"), s("Βόλος"));
            got = outcome(card.store());
            card.setValue(QStringLiteral("Customer_AFM"), QStringLiteral("094014201"));
            QCOMPARE(outcome(card.store()), QStringLiteral("stored"));
            card.setValue(QStringLiteral("Customer_AFM"), QStringLiteral("090000045"));
            // The expected text ends with a bar because this refusal has no small text.
            QCOMPARE(outcome(card.store()), parties::partyKind(type).cardCaption + u'|' + parties::partyKind(type).afmTakenText + u'|');
        }
        QCOMPARE(got, expected);
    }

    // A refused store takes no number; two cards begun together get distinct codes.
    void numberingTakesCodesOnlyWhenStored()
    {
        // Parties and counters are cleared together: with old codes left in the table, a counter
        // starting at 0 again could propose a code already in use.
        db().exec(QStringLiteral("DELETE FROM Customers"));
        db().exec(QStringLiteral("UPDATE codes SET Code_LastUsed = 0"));
        CustomerCard refused(db(), m_session, 2);
        begin(refused, QString());
        QCOMPARE(refused.store().bigText, s("Δεν έχει συμπληρωθεί το ΑΦΜ."));
        // The refused card had shown a code, yet the counter is still 0, so showing a code does
        // not reserve it.
        QCOMPARE(lastUsed(m_supplierCodes), 0);
        // Both cards are begun before either is stored, which is the case of two users entering
        // suppliers at the same time.
        CustomerCard first(db(), m_session, 2), second(db(), m_session, 2);
        begin(first);
        begin(second, QStringLiteral("090000045"));
        QCOMPARE(first.value(QStringLiteral("Customer_Code")).toString(), s("ΣΠ0001"));
        QCOMPARE(second.value(QStringLiteral("Customer_Code")).toString(), s("ΣΠ0001"));
        // The second card is stored first and keeps ΣΠ0001. The first then finds that number taken
        // and gets ΣΠ0002 during its own store, without a message to the user. The counter ends at
        // 2, one for each stored party.
        QVERIFY(second.store().isEmpty());
        QVERIFY(first.store().isEmpty());
        QCOMPARE(second.value(QStringLiteral("Customer_Code")).toString(), s("ΣΠ0001"));
        QCOMPARE(first.value(QStringLiteral("Customer_Code")).toString(), s("ΣΠ0002"));
        QCOMPARE(lastUsed(m_supplierCodes), 2);
        // Storing suppliers must leave the customers' counter alone.
        QCOMPARE(lastUsed(m_customerCodes), 0);
    }

    // A new branch and a new contact of it go with the store of a new party, linked.
    void newBranchAndContactKeepTheirLink_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("supplier") << 2;
        QTest::newRow("customer") << 1;
    }
    void newBranchAndContactKeepTheirLink()
    {
        QFETCH(int, type);
        PartyChildList branches(db(), m_session, parties::partyLists::branches());
        PartyChildList contacts(db(), m_session, parties::partyLists::contacts());
        // No stored party has the id -1, so both lists start empty, ready for a party that does
        // not exist yet.
        branches.load(-1);
        contacts.load(-1);
        CustomerCard card(db(), m_session, type);
        // The lists have to be attached before store(), since the card writes their pending rows
        // along with the party.
        card.setChildLists(&branches, &contacts);
        // The customer is begun without a tax number, which is allowed for that kind; the supplier
        // needs one to be stored.
        begin(card, type == 2 ? QStringLiteral("090000045") : QString());
        const int b = branches.addRow();
        branches.setValue(b, QStringLiteral("Branch_Address"), s("Ερμού 4"));
        const auto items = branches.branchItems(false, true);
        QCOMPARE(items.size(), 1);
        // A new branch has a negative key until the database gives it a real id. That lets a
        // contact point to it before either is written.
        QVERIFY(items.at(0).first.toLongLong() < 0); // provisional until stored
        const int c = contacts.addRow();
        contacts.setValue(c, QStringLiteral("BranchContact_name"), s("Ελένη"));
        // The contact holds the provisional key here. The store must write the branch first and
        // then put its real id in place of this key, or the contact would point to nothing.
        contacts.setValue(c, QStringLiteral("BranchContact_Brach_id"), items.at(0).first);
        const parties::CardMessage m = card.store();
        QVERIFY2(m.isEmpty(), qPrintable(m.bigText + m.smallText));
        const qint64 id = card.customerId();
        // Read from the table by party, not from the list, so that a list showing the right id
        // cannot hide a wrong row.
        const qint64 branch = db().scalar(QStringLiteral("SELECT Branch_id FROM Branches WHERE Branch_Customer_id = :c"), {{QStringLiteral("c"), id}})
                                  .toLongLong();
        QVERIFY(branch > 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT BranchContact_Brach_id FROM BranchesContacts WHERE BranchContact_Customer_id = :c"),
                             {{QStringLiteral("c"), id}})
                     .toLongLong(),
                 branch);
        // The lists show what was written, nothing left pending.
        QVERIFY(!branches.hasPending() && !contacts.hasPending());
        // The list in memory must have swapped its negative key for the stored id too; a later
        // store would otherwise send a key that means nothing any more.
        QCOMPARE(contacts.value(0, QStringLiteral("BranchContact_Brach_id")).toLongLong(), branch);
        // A stored, unchanged party stores a new contact alone, its entry date untouched.
        db().exec(QStringLiteral("UPDATE Customers SET Customer_dateofEntry = NULL WHERE Customer_id = :c"), {{QStringLiteral("c"), id}});
        QVERIFY(card.load(id));
        const int more = contacts.addRow();
        contacts.setValue(more, QStringLiteral("BranchContact_name"), s("Νίκος"));
        QVERIFY(card.store().isEmpty());
        // Two contacts: the one stored with the new party and the one added now. A lower count
        // would mean that the unchanged party kept its lists from being written.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM BranchesContacts WHERE BranchContact_Customer_id = :c"), {{QStringLiteral("c"), id}}).toLongLong(), 2);
        QVERIFY(db().scalar(QStringLiteral("SELECT Customer_dateofEntry FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), id}}).isNull());
    }

    // A row refused half-way through the store leaves nothing written: not the party, not
    // the branch before it, not the number.
    void failureHalfWayWritesNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("fault");
        // Three ways to go wrong, each run on both kinds: a link to a stranger's branch, a link to
        // a key no new branch has, and a change to a stranger's branch row.
        for (int type : {2, 1}) {
            const char *who = type == 2 ? "supplier" : "customer";
            QTest::addRow("%s: contact naming another party's branch", who) << type << "foreign branch";
            QTest::addRow("%s: contact naming a new branch not carried", who) << type << "unknown key";
            QTest::addRow("%s: branch of another party", who) << type << "foreign row";
        }
    }
    void failureHalfWayWritesNothing()
    {
        QFETCH(int, type);
        QFETCH(QString, fault);
        db().exec(QStringLiteral("UPDATE codes SET Code_LastUsed = 0"));
        // The number of parties goes into the code to keep it unique. Each row of this test leaves
        // its stranger behind and deletes nothing, so the count, and with it the code, grows from
        // row to row.
        const qint64 other = party(1, QStringLiteral("ΞΕΝΟΣ-%1").arg(count(QStringLiteral("Customers"))));
        const qint64 otherBranch = db().scalar(QStringLiteral("INSERT INTO Branches (Branch_Customer_id, Branch_Address) VALUES (:c, 'Άλλη') RETURNING Branch_id"),
                                               {{QStringLiteral("c"), other}})
                                       .toLongLong();
        // Counted after the stranger and its branch are in place, so that any later difference can
        // come only from the refused store.
        const qint64 parties = count(QStringLiteral("Customers")), branchRows = count(QStringLiteral("Branches")),
                     contactRows = count(QStringLiteral("BranchesContacts"));
        const qint64 numbering = type == 2 ? m_supplierCodes : m_customerCodes;
        PartyChildList branches(db(), m_session, parties::partyLists::branches());
        PartyChildList contacts(db(), m_session, parties::partyLists::contacts());
        branches.load(-1);
        contacts.load(-1);
        CustomerCard card(db(), m_session, type);
        card.setChildLists(&branches, &contacts);
        // The party itself is complete, tax number included, so the refusal can have no other
        // cause than the faulty child row.
        begin(card, QStringLiteral("090000045"));
        const int b = branches.addRow();
        branches.setValue(b, QStringLiteral("Branch_Address"), s("Ερμού 4"));
        const int c = contacts.addRow();
        contacts.setValue(c, QStringLiteral("BranchContact_name"), s("Ελένη"));
        // The first two faults sit in the contact's link. In the third the contact is correct, and
        // the fault is in the payload built below.
        if (fault == QLatin1String("foreign branch"))
            contacts.setValue(c, QStringLiteral("BranchContact_Brach_id"), otherBranch);
        else if (fault == QLatin1String("unknown key"))
            contacts.setValue(c, QStringLiteral("BranchContact_Brach_id"), -99);
        else
            contacts.setValue(c, QStringLiteral("BranchContact_Brach_id"), branches.provisionalKey(b));
        parties::CardMessage m;
        // This case skips the card and calls the store procedure directly, because it needs a row
        // that names another party's branch by its id. The first child row, id 0 with key -1, is a
        // good new branch; the second carries the stranger's id. The good one comes first, so
        // something has been written that the refusal must undo.
        if (fault == QLatin1String("foreign row")) {
            // A hand-made payload: a branch key of another party among the pending rows.
            const ProcResult r = proc::StoreCustomer(db(), {.User_id = m_a.user, .Company_id = m_a.company, .Customer_id = 0, .Customer_CustomerType = type,
                                                            .Values = QVariantMap{{QStringLiteral("Customer_Code"), QStringLiteral("Χ-1")},
                                                                                  {QStringLiteral("Customer_Lastname"), s("Νέος")},
                                                                                  {QStringLiteral("Customer_AFM"), QStringLiteral("090000045")}},
                                                            .Branches = QVariantList{parties::childRow(0, -1, {{QStringLiteral("Branch_Address"), s("Ερμού 4")}}),
                                                                                     parties::childRow(otherBranch, 0, {{QStringLiteral("Branch_Address"), s("Κλεμμένη")}})}});
            // The procedure returns a number; turning it into the card's message lets one
            // comparison serve all three faults.
            m = parties::storeRefusalMessage(int(r.returnValue), {}, type);
        } else {
            m = card.store();
        }
        QCOMPARE(m.bigText, s("Ένα υποκατάστημα ή μια επαφή δεν έγινε δεκτή· τίποτα δεν αποθηκεύτηκε."));
        QCOMPARE(count(QStringLiteral("Customers")), parties);
        QCOMPARE(count(QStringLiteral("Branches")), branchRows);
        QCOMPARE(count(QStringLiteral("BranchesContacts")), contactRows);
        // A number taken inside the failed store must be given back, otherwise each failure would
        // leave a gap in the codes.
        QCOMPARE(lastUsed(numbering), 0);
        // The counts above would not notice a changed row, so the stranger's address is compared
        // as well.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Branch_Address FROM Branches WHERE Branch_id = :b"), {{QStringLiteral("b"), otherBranch}}).toString(),
                 s("Άλλη"));
        // In the foreign-row case the card and its lists took no part in the store, so their state
        // says nothing about it.
        if (fault != QLatin1String("foreign row")) {
            QCOMPARE(card.state(), CustomerCard::State::Inserting); // kept for another try
            QVERIFY(branches.hasPending() && contacts.hasPending());
        }
    }

    // Without their forms the tasks stay visible and disabled; the customer-only ones are
    // not on the supplier card at all.
    // The supplier card shows its own editors under its own captions; the customer card
    // keeps its captions and editors, also after the card has been a supplier card.
    void editorsAndCaptionsPerSide_data()
    {
        // Each editor is found by its object name, whatever its caption, which is what lets one
        // row hold a caption for each side.
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("supplierCaption"); // empty: not on the supplier card
        QTest::addColumn<QString>("customerCaption");
        QTest::newRow("distinctive title") << "firstname" << s("Διακρ. Τίτλος :") << s("Διακριτικός Τίτλος :");
        QTest::newRow("person in charge") << "contact" << s("Υπεύθυνος Προμ. :") << s("Υπεύθυνος :");
        QTest::newRow("first phone") << "phone1" << s("Τηλέφωνο Ά :") << s("Τηλ 1 :");
        QTest::newRow("ledger code") << "GLcode" << s("Κωδ.Γεν.Λογ. :") << s("Κωδικός Γ.Λ. :");
        QTest::newRow("free field") << "freefield2" << s("2ο Πεδίο :") << s("Ελεύθερο 2 :");
        // From here on the supplier's caption is empty, which the test reads as "must not be shown
        // on that side".
        QTest::newRow("birth date") << "dateofbirth" << QString() << s("Ημ/νία Γέννησης :");
        QTest::newRow("father's name") << "fatherName" << QString() << s("Πατρώνυμο :");
        QTest::newRow("e-shop user") << "eshopUsername" << QString() << s("eshop Χρήστης :");
    }
    void editorsAndCaptionsPerSide()
    {
        QFETCH(QString, editor);
        QFETCH(QString, supplierCaption);
        QFETCH(QString, customerCaption);
        // The general form is opened as a supplier card and later switched, so the same object is
        // seen in both roles.
        Tcustomers_edit_form form(db(), m_session, 2);
        form.show();
        // Tells whether the editor is shown and hands back its caption. The caption comes from the
        // form layout's label for that field, so the editor has to sit directly in a QFormLayout.
        // An editor that does not exist counts as not shown, and a field without a label gives an
        // empty caption.
        const auto row = [&](QString *caption) {
            auto *w = form.findChild<QWidget *>(editor);
            if (!w)
                return false;
            auto *layout = qobject_cast<QFormLayout *>(w->parentWidget()->layout());
            auto *label = layout ? qobject_cast<QLabel *>(layout->labelForField(w)) : nullptr;
            *caption = label ? label->text() : QString();
            // isHidden() asks whether the widget itself was hidden. isVisible() would also be
            // false for an editor on a page that is not in front.
            return !w->isHidden();
        };
        QString caption;
        QCOMPARE(row(&caption), !supplierCaption.isEmpty());
        if (!supplierCaption.isEmpty())
            QCOMPARE(caption, supplierCaption);
        // Switching must bring back the editors that the supplier side leaves out, and replace the
        // captions it had set.
        form.setCustomerType(1);
        QVERIFY(row(&caption));
        QCOMPARE(caption, customerCaption);
    }

    void tasksWaitForTheirForms_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("visible");
        // The button's name is the key and its caption is checked too. Two of the names speak of
        // customers although the same buttons carry the supplier's captions here.
        QTest::newRow("reminder") << "remindme" << s("Υπενθύμισε μου") << true;
        QTest::newRow("new movement without its opener") << "DirectCustomerTransaction_New_btn" << s("Νέα κίνηση προμηθευτή") << true;
        QTest::newRow("statement without its opener") << "Report_CustomerVouchers_btn" << s("Καρτέλα προμηθευτή") << true;
        QTest::newRow("no new document on a supplier") << "Sales_Vouchers_create_btn" << s("Νέο παραστατικό") << false;
        QTest::newRow("no CRM on a supplier") << "dxBarButton10" << s("CRM") << false;
    }
    void tasksWaitForTheirForms()
    {
        QFETCH(QString, task);
        QFETCH(QString, caption);
        QFETCH(bool, visible);
        // Clears the openers, so that the movement and statement tasks have nothing to call,
        // whatever ran before.
        PartyTasks::installed() = {};
        // (The purchase statistics and the SMS window are part of the program now: their tasks open them below.)
        Tsuppliers_edit_form form(db(), m_session);
        form.show();
        auto *b = form.findChild<QPushButton *>(task);
        // A task that is not offered to suppliers still exists as a button; it is hidden, not left
        // out, so the search must succeed for every row.
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        QCOMPARE(!b->isHidden(), visible);
        // Checked for the hidden tasks as well.
        QVERIFY(!b->isEnabled());
    }

    // With their forms and openers the tasks open them preset with the loaded supplier, or
    // customer on the customer card.
    void tasksOpenTheirFormsWithTheParty_data()
    {
        QTest::addColumn<int>("side");
        // Expected results are one line of text per form, put together in the test body. There,
        // type 0 and status -1 mean that nothing is chosen, and "checked -" that no type in the
        // list is ticked.
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<QString>("expected");
        QTest::newRow("purchase documents") << 2 << "Sales_Vouchers_View_btn" << "TVouchers_View_Form"
                                            << s("side 2 code Σ-7 name Προμηθευτική type 0 status -1 checked - dates empty refreshed 1");
        // Open orders choose one type, A, and status 1. The all-orders task below leaves both
        // unset and ticks every order type instead, A and B.
        QTest::newRow("open orders") << 2 << "Sales_Vouchers_View_btn2" << "TVouchers_View_Form"
                                     << s("side 2 code Σ-7 name Προμηθευτική type A status 1 checked - dates empty refreshed 1");
        QTest::newRow("all orders") << 2 << "Sales_Vouchers_View_btn1" << "TVouchers_View_Form"
                                    << s("side 2 code Σ-7 name Προμηθευτική type 0 status -1 checked A,B dates empty refreshed 1");
        QTest::newRow("unpaid documents") << 2 << "Sales_Report_Vouchers_FinalBalance_btn" << "TReport_Vouchers_FinalBalance_Form"
                                          << s("side 2 code Σ-7 name Προμηθευτική first ΑΕ refreshed 1");
        // The purchase statistics keep their dates, while the sales statistics at the end of the
        // table empty them; the calendar and the title differ by side as well.
        QTest::newRow("purchase statistics") << 2 << "Sales_Report_Storage_statistika_btn" << "TReport_Storage_statistika_form"
                                             << s("buys 2/2 calendar 13 code Σ-7 title Στατιστικά Αγορών dates kept refreshed 1");
        QTest::newRow("sms") << 2 << "Sms2Customers_btn" << "TSms2Customers_form" << s("queued 1");
        QTest::newRow("customer's open orders") << 1 << "Sales_Vouchers_View_btn2" << "TVouchers_View_Form"
                                                << s("side 1 code Σ-7 name Προμηθευτική type S status 1 checked - dates empty refreshed 1");
        QTest::newRow("customer's all orders") << 1 << "Sales_Vouchers_View_btn1" << "TVouchers_View_Form"
                                               << s("side 1 code Σ-7 name Προμηθευτική type 0 status -1 checked S dates empty refreshed 1");
        QTest::newRow("customer's unpaid documents") << 1 << "Sales_Report_Vouchers_FinalBalance_btn" << "TReport_Vouchers_FinalBalance_Form"
                                                     << s("side 1 code Σ-7 name Προμηθευτική first ΑΕ refreshed 1");
        QTest::newRow("sales statistics") << 1 << "Sales_Report_Storage_statistika_btn" << "TReport_Storage_statistika_form"
                                          << s("buys 1/1 calendar 21 code Σ-7 title Στατιστικά Πωλήσεων dates empty refreshed 1");
    }
    void tasksOpenTheirFormsWithTheParty()
    {
        QFETCH(int, side);
        QFETCH(QString, task);
        QFETCH(QString, formClass);
        QFETCH(QString, expected);
        // Becomes null by itself when the form is deleted, so testing it tells whether a form is
        // open without the risk of a stale pointer.
        QPointer<TaskFormStandIn> opened;
        // The registry is shared by the whole program, so each test that opens such a form puts
        // its own factory in place before clicking.
        FormRegistry::global().replace(formClass, [&opened, this](QWidget *parent) {
            auto *w = new TaskFormStandIn(parent);
            // The browser's type and state lists, as the real one fills them.
            auto *types = w->findChild<QComboBox *>(QStringLiteral("voucherCode"));
            // The blank first entry makes index 0 mean "no type", which is why the result looks
            // for an index above 0. The ids are attached as data, so a task can select a type by
            // its id.
            types->addItem(QString(), QVariant());
            types->addItem(QStringLiteral("B"), m_orderB);
            types->addItem(QStringLiteral("A"), m_orderA);
            types->addItem(QStringLiteral("S"), m_salesOrder);
            auto *status = w->findChild<QComboBox *>(QStringLiteral("status"));
            status->addItem(QString(), QVariant());
            status->addItem(QStringLiteral("1"), 1);
            auto *list = w->findChild<QListWidget *>(QStringLiteral("VoucherCodes_list"));
            // C and D are offered in the list although the user may not use the one and the other
            // has no shortcut. The task has to leave them unticked, and S as well when the party
            // is a supplier.
            for (const char *text : {"C", "D", "A", "B", "S"}) {
                auto *item = new QListWidgetItem(QLatin1String(text), list);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // Setting the state explicitly gives each item a known start, so a tick found
                // later was put there by the task.
                item->setCheckState(Qt::Unchecked);
            }
            opened = w;
            return w;
        });
        // Different numbers for the two sides show which parameter the statistics read: 13 for
        // purchases, 21 for sales.
        test::setUserParameter(db(), m_a.company, m_a.user, QStringLiteral("StorageStatistics_Buys_Calendar"), QStringLiteral("13"));
        test::setUserParameter(db(), m_a.company, m_a.user, QStringLiteral("StorageStatistics_Sales_Calendar"), QStringLiteral("21"));
        db().exec(QStringLiteral("DELETE FROM Sms2Send"));
        // Added anew for each row and deleted at its end, so the same code Σ-7 can serve both
        // kinds.
        const qint64 id = test::addParty(db(), m_a.company, m_a.shop1, side,
                                         {{QStringLiteral("Customer_Code"), s("Σ-7")}, {QStringLiteral("Customer_Lastname"), s("Προμηθευτική")},
                                          {QStringLiteral("Customer_Firstname"), s("ΑΕ")}, {QStringLiteral("Customer_AFM"), QStringLiteral("094014201")}});
        // Must exist before the first click: it records the message boxes and answers them with
        // ΝΑΙ, which the SMS task asks for before it queues the party.
        test::forms::LabelBoxes boxes;
        boxes.answer = s("ΝΑΙ");
        Tcustomers_edit_form form(db(), m_session, side);
        form.show();
        auto *b = form.findChild<QPushButton *>(task);
        // With its form registered the task is enabled even before a party is loaded; the first
        // click below checks that it then opens nothing.
        QVERIFY(b && b->isEnabled());
        b->click();
        QVERIFY(!opened); // without a supplier nothing opens
        QVERIFY(form.openCustomer(id));
        b->click();
        QVERIFY(opened);
        QString got;
        if (formClass == QLatin1String("TSms2Customers_form")) {
            got = QStringLiteral("queued %1").arg(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Sms2Send WHERE Sms2Send_Customer_id = :c"),
                                                              {{QStringLiteral("c"), id}})
                                                      .toLongLong());
            // The queue count alone would not show that the user had been asked first.
            QVERIFY(boxes.saw(s("Θα προσθέσετε τον επιλεγμένο προμηθευτή για αποστολή SMS.")));
        } else if (formClass == QLatin1String("TVouchers_View_Form")) {
            auto *types = opened->findChild<QComboBox *>(QStringLiteral("voucherCode"));
            auto *status = opened->findChild<QComboBox *>(QStringLiteral("status"));
            auto *list = opened->findChild<QListWidget *>(QStringLiteral("VoucherCodes_list"));
            QStringList checked;
            // The ticked texts are collected in list order, so the expected value is always A,B
            // and does not depend on the order in which the task ticked them.
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->checkState() == Qt::Checked)
                    checked << list->item(i)->text();
            // Both ends of the period must be at the minimum; one emptied date alone counts as
            // kept.
            const bool emptied = opened->findChild<QDateEdit *>(QStringLiteral("Date1"))->date() == QDate(1900, 1, 1)
                && opened->findChild<QDateEdit *>(QStringLiteral("Date2"))->date() == QDate(1900, 1, 1);
            // The texts go into one arg() call, which fills its places in a single pass, so a
            // percent sign in a name could not be taken for a placeholder.
            got = QStringLiteral("side %1 code %2 name %3 type %4 status %5 checked %6 dates %7 refreshed %8")
                      .arg(opened->property("CustomerType").toInt())
                      .arg(opened->text("code1"), opened->text("name_edit"), types->currentIndex() > 0 ? types->currentText() : QStringLiteral("0"),
                           status->currentIndex() > 0 ? status->currentText() : QStringLiteral("-1"),
                           checked.isEmpty() ? QStringLiteral("-") : checked.join(u','), emptied ? QStringLiteral("empty") : QStringLiteral("kept"))
                      .arg(opened->refreshed);
        } else if (formClass == QLatin1String("TReport_Vouchers_FinalBalance_Form")) {
            // This form gets last name and first name in separate editors, unlike the document
            // browser with its single name.
            got = QStringLiteral("side %1 code %2 name %3 first %4 refreshed %5")
                      .arg(opened->property("CustomerType").toInt())
                      .arg(opened->text("code1"), opened->text("customer_lastname"), opened->text("Customer_FirstName"))
                      .arg(opened->refreshed);
            QCOMPARE(opened->findChild<QDateEdit *>(QStringLiteral("Date1"))->date(), QDate(1900, 1, 1)); // emptied
        } else {
            const bool emptied = opened->findChild<QDateEdit *>(QStringLiteral("date1"))->date() == QDate(1900, 1, 1)
                && opened->findChild<QDateEdit *>(QStringLiteral("date2"))->date() == QDate(1900, 1, 1);
            got = QStringLiteral("buys %1/%2 calendar %3 code %4 title %5 dates %6 refreshed %7")
                      .arg(opened->property("Pwlhsh_Agora").toInt())
                      .arg(opened->property("Pwlhseis_Agores").toInt())
                      .arg(opened->property("Calendar").toString(), opened->text("Customer_Code"), opened->text("Label37"),
                           emptied ? QStringLiteral("empty") : QStringLiteral("kept"))
                      .arg(opened->refreshed);
        }
        QCOMPARE(got, expected);
        delete opened.data();
        db().exec(QStringLiteral("DELETE FROM Sms2Send"));
        db().exec(QStringLiteral("DELETE FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), id}});
    }

    // A user who may not change dates gets the task's forms with their dates as they are.
    void tasksKeepTheDatesOfAUserWhoMayNotChangeThem_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("formClass");
        QTest::newRow("all orders") << "Sales_Vouchers_View_btn1" << "TVouchers_View_Form";
        QTest::newRow("unpaid documents") << "Sales_Report_Vouchers_FinalBalance_btn" << "TReport_Vouchers_FinalBalance_Form";
    }
    void tasksKeepTheDatesOfAUserWhoMayNotChangeThem()
    {
        QFETCH(QString, task);
        QFETCH(QString, formClass);
        QPointer<TaskFormStandIn> opened;
        // The lists stay empty in this factory, as the dates, the code and the refresh are what is
        // checked.
        FormRegistry::global().replace(formClass, [&opened](QWidget *parent) { return opened = new TaskFormStandIn(parent); });
        m_session.CannotChangeDate = true;
        // QVERIFY and QCOMPARE leave the function when they fail, so the flag is put back by a
        // guard and not by a last line that might never be reached.
        auto restore = qScopeGuard([this] { m_session.CannotChangeDate = false; });
        const qint64 id = party(2, QStringLiteral("Σ-10"), QStringLiteral("094014201"));
        Tsuppliers_edit_form form(db(), m_session);
        QVERIFY(form.openCustomer(id));
        form.findChild<QPushButton *>(task)->click();
        QVERIFY(opened);
        QCOMPARE(opened->findChild<QDateEdit *>(QStringLiteral("Date1"))->date(), QDate(2026, 1, 1));
        QCOMPARE(opened->text("code1"), QStringLiteral("Σ-10"));
        QCOMPARE(opened->refreshed, 1);
        delete opened.data();
    }

    // The order tasks need the order parameter to name a purchase type.
    void orderTasksSayWhenTheParameterNamesNoType()
    {
        // A code that no order type has, which is different from a parameter left empty.
        test::setUserParameter(db(), m_a.company, m_a.user, QStringLiteral("DefaultBuysOrderVoucherCode_code"), s("ΑΓΝΩΣΤΟ"));
        // Puts back the same list that initTestCase wrote, also after a failed check, so no other
        // test meets the unknown code.
        auto restore = qScopeGuard([this] {
            test::setUserParameter(db(), m_a.company, m_a.user, QStringLiteral("DefaultBuysOrderVoucherCode_code"), s("ΠΑΡΑΓ,ΠΑΡ"));
        });
        // Counts forms made, not forms shown: the task must find out about the parameter before it
        // builds anything.
        int created = 0;
        FormRegistry::global().replace(QStringLiteral("TVouchers_View_Form"), [&created](QWidget *parent) {
            ++created;
            return new TaskFormStandIn(parent);
        });
        const qint64 id = party(2, QStringLiteral("Σ-8"), QStringLiteral("094014201"));
        test::forms::LabelBoxes boxes;
        Tsuppliers_edit_form form(db(), m_session);
        QVERIFY(form.openCustomer(id));
        form.findChild<QPushButton *>(QStringLiteral("Sales_Vouchers_View_btn2"))->click();
        QCOMPARE(created, 0);
        QVERIFY(boxes.saw(s("Η παράμετρος DefaultBuysOrderVoucherCode_code δεν έχει οριστεί σωστά.")));
    }

    // The movements, statement and new movement open through the main window's openers
    // with the supplier's side.
    void ledgerTasksOpenTheSupplierSide()
    {
        // Every opener writes to this one list, so the final comparison covers the calls, their
        // arguments and their order together.
        QStringList calls;
        PartyTasks &hooks = PartyTasks::installed();
        // The customer's opener is installed too, so that a task taking the wrong side shows up as
        // "customer card" and not as a missing call.
        hooks.voucherCard = [&](int id) { calls << QStringLiteral("customer card %1").arg(id); };
        hooks.supplierVoucherCard = [&](int id) { calls << QStringLiteral("supplier card %1").arg(id); };
        hooks.supplierTransactions = [&](int id, const QString &code, const QString &) { calls << QStringLiteral("supplier movements %1 %2").arg(id).arg(code); };
        hooks.newMovement = [&](int id, int type) { calls << QStringLiteral("movement %1 %2").arg(id).arg(type); };
        // The openers hold references to calls, so they must be gone before it is. The guard is
        // declared later than the list and therefore runs first.
        auto reset = qScopeGuard([] { PartyTasks::installed() = {}; });
        const qint64 id = party(2, QStringLiteral("Σ-9"), QStringLiteral("094014201"));
        test::forms::LabelBoxes boxes;
        Tsuppliers_edit_form form(db(), m_session);
        form.show();
        // Clicked with no supplier loaded: one message is expected and no opener may be called,
        // which the exact comparison of calls below confirms.
        form.findChild<QPushButton *>(QStringLiteral("Report_CustomerVouchers_btn"))->click();
        QCOMPARE(boxes.texts, QStringList{s("Δεν έχετε επιλέξει προμηθευτή.")});
        QVERIFY(form.openCustomer(id));
        for (const char *name : {"Report_CustomerVouchers_btn", "CustomersTransactions_edit_btn", "DirectCustomerTransaction_New_btn"})
            form.findChild<QPushButton *>(QLatin1String(name))->click();
        // The 2 after the id in the movement's line is the supplier type, passed on to an opener
        // that serves both kinds.
        QCOMPARE(calls, (QStringList{QStringLiteral("supplier card %1").arg(id), s("supplier movements %1 Σ-9").arg(id),
                                     QStringLiteral("movement %1 2").arg(id)}));
        // No reminder is shown when a supplier is read.
        db().exec(QStringLiteral("UPDATE Customers SET Customer_reminder = 'Προσοχή' WHERE Customer_id = :c"), {{QStringLiteral("c"), id}});
        // Emptied so that the comparison after the next load sees new messages only.
        boxes.texts.clear();
        QVERIFY(form.openCustomer(id));
        QCOMPARE(boxes.texts, QStringList());
        // The engine is part of the file name, so runs on the two engines keep separate pictures.
        // The file goes to the system's temporary folder, not to m_dir, and so outlives the test.
        const QString shot = QDir(QDir::tempPath()).filePath(QStringLiteral("kovira-supplier-card-%1.png").arg(db().engine() == Engine::SQLite ? 1 : 2));
        QVERIFY(form.grab().save(shot));
        qInfo("supplier card: %s", qPrintable(shot));
    }

    // The personal sheet and the label of a supplier, to PDF and read back.
    void supplierPrintsReadBack()
    {
        const qint64 id = test::addParty(db(), m_a.company, m_a.shop1, 2,
                                         {{QStringLiteral("Customer_Code"), s("Σ-10")}, {QStringLiteral("Customer_Lastname"), s("Ελαιουργική")},
                                          {QStringLiteral("Customer_Firstname"), s("ΟΕ")}, {QStringLiteral("Customer_AFM"), QStringLiteral("094014201")},
                                          {QStringLiteral("Customer_contact"), s("Παύλος Ρήγας")}, {QStringLiteral("Customer_City"), s("Καλαμάτα")}});
        parties::CustomerCardPrints prints(db(), m_session);
        const QString personal = printed(prints.personal(id));
        // The wanted texts have to match the print letter for letter, accents included.
        for (const QString &want : {s("Προσωπικά Στοιχεία"), s("Υπέυθυνος Προμηθευτή"), s("Παύλος Ρήγας"), s("Ελαιουργική"), s("094014201")})
            QVERIFY2(personal.contains(want), qPrintable(want + QStringLiteral(" not in:\n") + personal));
        // The supplier's heading is the beginning of the customer's, so the search above would
        // also succeed on a customer's sheet; this check tells the two apart.
        QVERIFY(!personal.contains(s("Προσωπικά Στοιχεία Πελάτη")));
        QCOMPARE(parties::CustomerCardPrints::labelLayout(2), QStringLiteral("Suppliers_1Label.rtm"));
        const QString label = printed(prints.customerLabel(id, 2, 2));
        QVERIFY2(label.contains(s("Ελαιουργική")) && label.contains(s("Καλαμάτα")), qPrintable(label));
        // Through the card's menu: the supplier's layout at the prompt, a whole-number offset.
        QString asked;
        // The prompt and the preview are global function objects. They are replaced so that the
        // menu can run without a dialog, and the old ones are kept to be put back.
        const auto oldAsk = customerprints::askBlankLabels;
        const auto oldShow = customerprints::showPrint;
        customerprints::askBlankLabels = [&asked](QWidget *, const QString &layout) {
            // Remembers the layout named at the prompt, so the test can check that the menu chose
            // the supplier's label.
            asked = layout;
            return std::optional<QString>(QStringLiteral("1"));
        };
        QString shown;
        // Instead of a preview window the print goes through the same PDF path as the direct calls
        // above.
        customerprints::showPrint = [&](parties::CardPrint &p, QWidget *) { shown = printed(p); };
        // The replacements refer to asked and shown, so they must not stay installed after this
        // function returns.
        auto restore = qScopeGuard([&] {
            customerprints::askBlankLabels = oldAsk;
            customerprints::showPrint = oldShow;
        });
        Tsuppliers_edit_form form(db(), m_session);
        QVERIFY(form.openCustomer(id));
        auto *menu = form.findChild<QMenu *>(QStringLiteral("Prints_menu"));
        QVERIFY(menu);
        // Emitting the signal by hand does what opening the menu would, without a popup waiting
        // for input.
        QMetaObject::invokeMethod(menu, "aboutToShow");
        // The submenu is checked through its menu action, since that is what shows or hides its
        // entry in the parent menu.
        QVERIFY(!form.findChild<QMenu *>(QStringLiteral("Documents_menu"))->menuAction()->isVisible());
        QCOMPARE(form.findChild<QMenu *>(QStringLiteral("Labels_menu"))->title(), s("Ετικέτες"));
        // Runs the whole way: prompt with the answer 1, label for the loaded supplier, then
        // showPrint.
        form.findChild<QAction *>(QStringLiteral("dxBarButton2"))->trigger();
        QCOMPARE(asked, QStringLiteral("Suppliers_1Label.rtm"));
        QVERIFY2(shown.contains(s("Ελαιουργική")), qPrintable(shown));
    }

    // Drops the database at a defined moment, after the last test, and not whenever the test
    // object happens to be destroyed.
    void cleanupTestCase() { m_tdb.reset(); }
};

KOVIRA_DB_TEST_MAIN(TestSupplierCard)
#include "tdb_supplier_card.moc"
