// The prescription search window driven as the user drives it, on both engines: a search
// by date and sphere range lands on the results; the grid's export read back cell by cell
// and the printout read back with pdftotext; SMS and labels for a selection holding one
// customer in three rows queue that customer once, and with no selection only the message
// shows; the diagnosis repair asks and No changes nothing; the lookup lists of another
// company's user hold only its own rows. With KOVIRA_SHOTS set the results are saved as a
// picture.
#include "core/model/grid/GridModel.h"
#include "core/model/sheet/SheetReader.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/ui/grid/DataGrid.h"
#include "optics/ui/TcustomersPrescriptionsSearch_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
// The Greek literals are UTF-8 bytes, so they are decoded here. QLatin1String would turn each byte
// into a character of its own, which is why it serves only the plain ASCII control names.
QString s(const char *text) { return QString::fromUtf8(text); }

// Every modal window: its texts kept, a file dialog given `file`, a question answered
// with `answer`, anything else closed.
struct Boxes {
    // One entry for each window handled, file dialogs excepted, with its texts joined by '|'.
    // Nothing empties the list, so saw() also finds messages from earlier steps of the same test.
    QStringList texts;
    // Read when a window appears, not when the driver is built, so a test can change it between
    // two calls on the same form.
    QString answer = QStringLiteral("ΝΑΙ");
    QString file;
    // The handler holds this, so a Boxes must stay where it was built. The driver is declared
    // last: the members it uses are constructed before it and destroyed after it.
    ModalDriver driver{[this](QWidget *w) {
        if (auto *dlg = qobject_cast<QFileDialog *>(w)) {
            dlg->selectFile(file);
            // Queued, so the dialog closes only after this handler has returned. The call goes by
            // name because accept is protected in QFileDialog.
            QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
            return;
        }
        // Only labels on screen are kept. A message box may give its text twice, once through its
        // label and once through text(), which does no harm as saw() looks for a part of the text.
        QStringList t;
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->isVisible() && !l->text().isEmpty())
                t << l->text();
        if (auto *box = qobject_cast<QMessageBox *>(w))
            t << box->text();
        texts << t.join(u'|');
        // The chain stops at the first button that could be clicked, the test's answer being tried
        // first. A window with none of these buttons is closed from the event loop, otherwise its
        // modal loop would hold the test forever.
        if (!ModalDriver::click(w, answer) && !ModalDriver::click(w, QStringLiteral("Συνέχεια")) && !ModalDriver::click(w, QStringLiteral("&OK"))
            && !ModalDriver::click(w, QStringLiteral("OK")))
            QTimer::singleShot(0, w, &QWidget::close);
    }};
    bool saw(const QString &text) const
    {
        for (const QString &t : texts)
            if (t.contains(text))
                return true;
        return false;
    }
};
} // namespace

// All tests share one database, filled once in initTestCase, and Qt Test runs the slots in the
// order they are declared. Rows queued or changed by one test are therefore still there for the
// next.
class TestPrescriptionSearchForm : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<DataModule> m_module; // the forms the actions open read the session's
    // Serves as the workstation folder and receives the exported workbook and PDF. The directory
    // goes away with the test object.
    QTemporaryDir m_home;
    // A is the company that searches. B supplies the rows that must stay out of A's results, and
    // is searched itself only in the last test.
    CompanyFixture m_a, m_b;
    Session m_sa, m_sb;
    // m_three owns three prescriptions and m_alone one, so a selection of all of A's rows has four
    // rows but two customers.
    qint64 m_three = 0, m_alone = 0, m_salesmanB = 0;

    Database &db() { return m_tdb->db(); }
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }

    // Inserts an active prescription and returns its id. The row names no company, only its
    // customer. The diagnosis is stored with blanks around it, so a reader has to trim before
    // comparing.
    qint64 prescription(qint64 customer, const QDateTime &when, double sphere)
    {
        return db().scalar(QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id, customerprescription_date,"
                                          " customerperscription_sphere_makran_r, customerprescription_makran_active, customerprescription_Diagnwsh)"
                                          " VALUES (:c, :d, :s, 1, :t) RETURNING CustomerPrescription_id"),
                           {{QStringLiteral("c"), customer}, {QStringLiteral("d"), when}, {QStringLiteral("s"), sphere}, {QStringLiteral("t"), s(" Μακράν/ ")}})
            .toLongLong();
    }
    std::unique_ptr<TcustomersPrescriptionsSearch_form> open(const Session &session)
    {
        // The unique_ptr owns the form. Were it also deleted on close, it would be destroyed
        // twice.
        auto f = std::make_unique<TcustomersPrescriptionsSearch_form>(db(), session);
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        return f;
    }
    // The name must be that of a QLineEdit, as the result of the cast is used directly.
    void type(TcustomersPrescriptionsSearch_form &f, const char *name, const QString &text)
    {
        qobject_cast<QLineEdit *>(f.control(QLatin1String(name)))->setText(text);
    }
    void day(TcustomersPrescriptionsSearch_form &f, const char *name, const QDate &d) { qobject_cast<QDateEdit *>(f.control(QLatin1String(name)))->setDate(d); }
    void selectAll(TcustomersPrescriptionsSearch_form &f) { f.grid()->view()->selectAll(); }
    // A failed QVERIFY here marks the test as failed but returns only from this helper, so the
    // calling test goes on.
    void shot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KOVIRA_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(w->grab().save(QDir(dir).filePath(name)));
    }
    QStringList comboTexts(TcustomersPrescriptionsSearch_form &f, const char *name)
    {
        QStringList out;
        auto *c = qobject_cast<QComboBox *>(f.control(QLatin1String(name)));
        // Entry 0 is left out: a shop list with three entries gives the two shop names that the
        // last test compares.
        for (int i = 1; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

private slots:
    void initTestCase()
    {
        // Set before logging in and before any form opens, so both already find the temporary
        // folder.
        Workstation::setFolder(m_home.path());
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Οπτικά Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Οπτικά Β"), QStringLiteral("B"));
        // The tuples carry pointers, so the loop fills the member sessions themselves and not
        // copies. Each user may see both shops of the company, written as "shop1,shop2".
        for (auto [session, co, name] : {std::tuple{&m_sa, &m_a, "userA"}, std::tuple{&m_sb, &m_b, "userB"}}) {
            session->Company_ID = int(co->company);
            session->User_ID = int(co->user);
            session->User_Shop_Id = QString::number(co->shop1);
            session->User_Shops2See_Ids = QStringLiteral("%1,%2").arg(co->shop1).arg(co->shop2);
            session->Username = QLatin1String(name);
            session->Company_Name = co == &m_a ? s("Οπτικά Α") : s("Οπτικά Β");
        }
        // Needs m_sa filled by the loop above. Only A is logged in; B's session is just handed to
        // a form.
        m_module = forms::logIn(m_sa, m_a, *m_tdb);
        db().exec(QStringLiteral("INSERT INTO Salesmen (salesman_company_id, salesman_name) VALUES (:c, 'Πωλητής Α')"), {{QStringLiteral("c"), m_a.company}});
        m_salesmanB = db().scalar(QStringLiteral("INSERT INTO Salesmen (salesman_company_id, salesman_name) VALUES (:c, 'Πωλητής Β') RETURNING salesman_id"),
                                  {{QStringLiteral("c"), m_b.company}})
                          .toLongLong();
        m_three = addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Τριπλός")}, {QStringLiteral("Customer_Firstname"), s("Νίκος")},
                                                             {QStringLiteral("Customer_CellPhone"), QStringLiteral("6944000001")}});
        m_alone = addParty(db(), m_a.company, m_a.shop2, 1, {{QStringLiteral("Customer_Lastname"), s("Μόνη")}, {QStringLiteral("Customer_Firstname"), s("Ελένη")},
                                                             {QStringLiteral("Customer_CellPhone"), QStringLiteral("6944000002")}});
        // Gives 2, 3 and 4 May at 18:00 with spheres -1.50, -1.75 and -2.00. The evening hour
        // matters: a search up to 4 May must take in the whole last day, not stop at its midnight.
        for (int i = 0; i < 3; ++i)
            prescription(m_three, QDateTime(QDate(2024, 5, 2 + i), QTime(18, 0)), -1.5 - 0.25 * i);
        // Inside the searched dates but outside the sphere range, so only the sphere criterion can
        // drop it.
        prescription(m_alone, QDateTime(QDate(2024, 5, 3), QTime(10, 0)), 2.0);
        // Fits both the dates and the sphere range, so only the company can keep it out of A's
        // results.
        prescription(addParty(db(), m_b.company, m_b.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Ξένος")}}), QDateTime(QDate(2024, 5, 3), QTime(10, 0)), -1.5);
    }

    void searchByDateAndSphere()
    {
        Boxes boxes;
        auto f = open(m_sa);
        QVERIFY(!f->pages()->isTabEnabled(1));
        QVERIFY(!f->control(QStringLiteral("Excel_btn"))->isEnabled());
        day(*f, "MeasurementDate1", QDate(2024, 5, 1));
        day(*f, "MeasurementDate2", QDate(2024, 5, 4));
        // Typed with a decimal comma. The bounds are inclusive, since the row at exactly -2.00 is
        // expected among the three.
        type(*f, "sph1", QStringLiteral("-2,00"));
        type(*f, "sph2", QStringLiteral("-1,00"));
        // Clicked as a user would, which also proves the button is connected. Later steps call the
        // handler directly to get its result: the number of rows, or -1 when no search was made.
        qobject_cast<QPushButton *>(f->control(QStringLiteral("refresh_btn")))->click();
        QCOMPARE(f->grid()->model()->rowCount(), 3);
        QCOMPARE(f->pages()->currentIndex(), 1);
        QVERIFY(f->control(QStringLiteral("Excel_btn"))->isEnabled());
        QCOMPARE(f->findChild<QLabel *>(QStringLiteral("ResultCount_pane"))->text(), s(" Αποτελέσματα :  3"));
        QVERIFY(boxes.texts.isEmpty());
        shot(f.get(), QStringLiteral("prescription_search_results.png"));

        // Nothing found: the message, and the page stays.
        f->pages()->setCurrentIndex(0);
        type(*f, "last_name", s("Κανείς"));
        QCOMPARE(f->refresh_btnClick(), 0);
        QVERIFY(boxes.saw(s("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια")));
        QCOMPARE(f->pages()->currentIndex(), 0);
        // A typed value that is no number names its field, and nothing is searched.
        type(*f, "last_name", QString());
        // The last name was emptied first, so the -1 can come only from this field.
        type(*f, "cyl1", QStringLiteral("abc"));
        QCOMPARE(f->refresh_btnClick(), -1);
        QVERIFY(boxes.saw(s("CYL")));
        // The clear button keeps the e-mail.
        type(*f, "email", QStringLiteral("a@b"));
        qobject_cast<QPushButton *>(f->control(QStringLiteral("new")))->click();
        // The sphere typed for the first search was still in the field until the clear button was
        // pressed.
        QCOMPARE(qobject_cast<QLineEdit *>(f->control(QStringLiteral("sph1")))->text(), QString());
        QCOMPARE(qobject_cast<QLineEdit *>(f->control(QStringLiteral("email")))->text(), QStringLiteral("a@b"));
    }

    void exportAndPrintReadBack()
    {
        Boxes boxes;
        boxes.file = m_home.filePath(QStringLiteral("results.xlsx"));
        auto f = open(m_sa);
        // A lower-case beginning of the name has to find Τριπλός, so the match is partial and
        // ignores case.
        type(*f, "last_name", s("τριπλ"));
        QCOMPARE(f->refresh_btnClick(), 3);
        // Fixes the row order, as the export follows the grid. Without it the dates checked in
        // rows 1 and 3 would depend on the order the search returned.
        f->grid()->sortBy(QStringLiteral("customerprescription_date"));
        qobject_cast<QPushButton *>(f->control(QStringLiteral("Excel_btn")))->click();
        SheetReader sheet;
        QString error;
        QVERIFY2(sheet.open(boxes.file, &error), qPrintable(error));
        QCOMPARE(sheet.text(0, 0), s("Επώνυμο"));
        QCOMPARE(sheet.text(0, 1), s("Όνομα"));
        QCOMPARE(sheet.text(0, 2), s("Ημερομηνία"));
        QCOMPARE(sheet.text(0, 4), s("Διάγνωση"));
        // The captions in row 0 and three prescriptions.
        QCOMPARE(sheet.rowCount(), 4);
        QCOMPARE(sheet.text(1, 0), s("Τριπλός"));
        QCOMPARE(sheet.text(1, 1), s("Νίκος"));
        QCOMPARE(sheet.text(1, 2), QStringLiteral("02/05/2024"));
        QCOMPARE(sheet.text(3, 2), QStringLiteral("04/05/2024"));
        QCOMPARE(sheet.text(1, 4).trimmed(), s("Μακράν/"));
        // The keys are not exported.
        for (int c = 0; c < sheet.columnCount(); ++c)
            QVERIFY(sheet.text(0, c) != QLatin1String("Customer_id"));

        const QString pdf = m_home.filePath(QStringLiteral("results.pdf"));
        QVERIFY2(f->printToPdf(pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        // pdftotext spaces the words as it measures them: compared without blanks.
        const QString flat = QString(text).remove(u' ');
        // Each wanted text loses its blanks just as the page text did, so "1 / 1" is looked for as
        // "1/1".
        for (const QString &want : {s("Αποτελέσματα Αναζήτησης Συνταγών"), s("Οπτικά Α"), s("Ημερομηνία"), s("Ταμείο"), s("Τριπλός"), s("Νίκος"),
                                    QStringLiteral("03/05/2024"), s("Μακράν/"), QStringLiteral("1 / 1")})
            QVERIFY2(flat.contains(QString(want).remove(u' ')), qPrintable(want + QStringLiteral(" not in ") + text));
    }

    // One customer in three rows and another once: each queued once.
    void handOversQueueEachCustomerOnce()
    {
        Boxes boxes;
        auto f = open(m_sa);
        QCOMPARE(f->refresh_btnClick(), 4);
        selectAll(*f);
        // The result only shows that the action went through; the counts per customer below prove
        // that three rows gave one message.
        QVERIFY(f->queueSms() >= 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sms2Send WHERE Sms2Send_Customer_id = :c"), {{QStringLiteral("c"), m_three}}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sms2Send WHERE Sms2Send_Customer_id = :c"), {{QStringLiteral("c"), m_alone}}), 1);
        // Two customers, not the four selected rows.
        QCOMPARE(f->queueLabels(), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersLabels WHERE CustomerLabel_Customer_ID = :c"), {{QStringLiteral("c"), m_three}}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersLabels WHERE CustomerLabel_Customer_ID = :c"), {{QStringLiteral("c"), m_alone}}), 1);
    }

    void noSelectionOnlyTheMessage()
    {
        Boxes boxes;
        auto f = open(m_sa);
        QCOMPARE(f->refresh_btnClick(), 4);
        f->grid()->view()->clearSelection();
        // The previous test left rows in both tables, so the counts are compared with these values
        // and not with zero.
        const qint64 sms = count(QStringLiteral("SELECT COUNT(*) FROM Sms2Send")), labels = count(QStringLiteral("SELECT COUNT(*) FROM CustomersLabels"));
        QCOMPARE(f->queueSms(), -1);
        QVERIFY(boxes.saw(s("Δεν έχετε επιλέξει εγγραφές για επεξεργασία.")));
        QCOMPARE(f->queueLabels(), -1);
        QVERIFY(boxes.saw(s("Δεν έχετε επιλέξει πελάτες για εκτύπωση.")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sms2Send")), sms);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersLabels")), labels);
    }

    void repairAsksFirst()
    {
        // Marks all five prescriptions, B's included, so each row the repair rewrites can be told
        // from one it left alone.
        db().exec(QStringLiteral("UPDATE CustomersPrescriptions SET customerprescription_Diagnwsh = 'πριν'"));
        Boxes boxes;
        auto f = open(m_sa);
        boxes.answer = QStringLiteral("ΟΧΙ");
        QCOMPARE(qobject_cast<QPushButton *>(f->control(QStringLiteral("cxButton1")))->text(), s("Αναδιοργάνωση"));
        QCOMPARE(f->rebuildDiagnoses(), -1);
        QVERIFY(boxes.saw(s("Επιθυμείτε να συνεχίσετε")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions WHERE customerprescription_Diagnwsh = 'πριν'")), 5);
        boxes.answer = QStringLiteral("ΝΑΙ");
        // Only A's four rows are rebuilt, so of the five marked rows one remains, the one of
        // company B.
        QCOMPARE(f->rebuildDiagnoses(), 4);
        QVERIFY(boxes.saw(s("4 συνταγές ενημερώθηκαν")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions WHERE customerprescription_Diagnwsh = 'πριν'")), 1);
    }

    void listsHoldOnlyTheCompanysRows()
    {
        // The logged-in module still belongs to A, so the lists and results here must follow the
        // session given to the form.
        auto f = open(m_sb);
        QCOMPARE(comboTexts(*f, "Salesman"), QStringList{s("Πωλητής Β")});
        QCOMPARE(comboTexts(*f, "shop"), (QStringList{s("Οπτικά Β B1"), s("Οπτικά Β B2")}));
        // No criteria are set, yet only one of the five prescriptions comes back.
        QCOMPARE(f->refresh_btnClick(), 1);
        QCOMPARE(f->grid()->focusedValue(QStringLiteral("customer_lastname")).toString(), s("Ξένος"));
    }

    void cleanupTestCase() { forms::logOut(m_module, m_tdb); }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a source file has
// no header from which its meta-object code could be built.
KOVIRA_DB_TEST_MAIN(TestPrescriptionSearchForm)
#include "tdb_prescription_search_form.moc"
