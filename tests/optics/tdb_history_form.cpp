// The history form and the default texts form driven as the user drives them: a new entry
// from the card's protocol starts from the default text and is written only when stored;
// the pregnancy box for each spelling of the sex on new and stored entries; the operation
// tick; a refused delete says so and keeps the form, a done one closes it; closing with
// changes asks; the printout from the form; the one-default tick in the defaults list,
// applied to the next new entry. With KOVIRA_SHOTS set both forms are saved as pictures.
#include "core/model/session/Session.h"
#include "optics/ui/TcustomersHistoryDefaults_form.h"
#include "optics/ui/Thistory_edit_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
// Decodes the Greek literals, so that labels, answers and stored texts compare as Unicode.
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

// Widgets are found by object name, and those of the answers carry their column's name, so
// renaming one in a form breaks these tests. Qt Test runs the functions in the order written, and
// the first one relies on m_party having no entries yet; a test that stores entries for that
// customer must come after it.
class TestHistoryForm : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture m_a;
    Session m_session;
    qint64 m_party = 0;
    QTemporaryDir m_dir;

    Database &db() { return m_tdb->db(); }
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }
    qint64 entries(qint64 party) { return count(QStringLiteral("SELECT COUNT(*) FROM customershistory WHERE history_customer_id = :p"), {{QStringLiteral("p"), party}}); }
    qint64 partyWithSex(const QString &sex)
    {
        return addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Φύλου")}, {QStringLiteral("Customer_sex"), sex}});
    }
    // Written with plain SQL, past the record's rules, so it can hold a yes to pregnancy for a man
    // too. The operation answer and the other ticks are not named and so are not answered, while
    // year and kind are filled.
    qint64 entryOf(qint64 party)
    {
        return db().scalar(QStringLiteral("INSERT INTO customershistory (history_customer_id, history_date, history_pregnancy, history_statistics22, history_statistics23)"
                                          " VALUES (:p, :d, 1, '2015', :k) RETURNING history_id"),
                           {{QStringLiteral("p"), party}, {QStringLiteral("d"), QDateTime(QDate(2025, 2, 3), QTime(0, 0))}, {QStringLiteral("k"), s("Λέιζερ")}})
            .toLongLong();
    }
    // The form as the card opens it: -1 for a new entry.
    Thistory_edit_form *opened(qint64 party, qint64 id)
    {
        auto *f = new Thistory_edit_form(db(), m_session);
        f->setProperty("User_ID", m_session.User_ID);
        f->setProperty("Customer_ID", party);
        f->setProperty("Type", 2);
        f->setProperty("History_ID", id);
        f->show();
        if (id > 0)
            f->OpenAfterHistory();
        else
            f->findChild<QPushButton *>(QStringLiteral("add_new"))->click();
        return f;
    }
    QCheckBox *box(QWidget *f, const char *name) { return f->findChild<QCheckBox *>(QLatin1String(name)); }
    QString header(QWidget *f) { return f->findChild<QLabel *>(QStringLiteral("Label1"))->text(); }
    // Does nothing unless the variable is set. A failed save marks the test as failed but returns
    // just from this helper, so the caller's remaining steps still run.
    void shot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KOVIRA_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(w->grab().save(QDir(dir).filePath(name)));
    }

private slots:
    // Runs once before the tests. The customer's names are the ones expected in the header, and
    // the sex keeps the pregnancy question open for this customer.
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_session.Company_ID = int(m_a.company);
        m_session.User_ID = int(m_a.user);
        m_party = addParty(db(), m_a.company, m_a.shop1, 1,
                           {{QStringLiteral("Customer_Lastname"), s("Ιστορική")}, {QStringLiteral("Customer_Firstname"), s("Άννα")}, {QStringLiteral("Customer_sex"), s("ΓΥΝΑΙΚΑ")}});
    }

    void newEntryFromTheCard()
    {
        // The default is inserted directly, so this test does not depend on the defaults form.
        db().exec(QStringLiteral("INSERT INTO CustomersHistoryTextDefaults (CustomerHistoryTextDefault_Memo, CustomerHistoryTextDefault_Default) VALUES (:m, 1)"),
                  {{QStringLiteral("m"), s("Κανένα πρόβλημα.\nΕπανέλεγχος σε ένα χρόνο.")}});
        // Catches the message boxes during the test: it keeps their texts and presses the button
        // whose label is in answer. It must exist before a form can ask something.
        forms::LabelBoxes boxes;
        // The QPointer turns null when the form is destroyed, which is how the tests see that a
        // close really ended it.
        QPointer<Thistory_edit_form> f = opened(m_party, -1);
        QCOMPARE(header(f), s("[] - Ιστορική Άννα"));
        QCOMPARE(f->findChild<QPlainTextEdit *>(QStringLiteral("history_info"))->toPlainText(), s("Κανένα πρόβλημα.\nΕπανέλεγχος σε ένα χρόνο."));
        QCOMPARE(f->findChild<QTabWidget *>()->currentIndex(), 0);
        QCOMPARE(entries(m_party), 0); // written only when stored
        f->findChild<QLineEdit *>(QStringLiteral("history_fysicalcondition"))->setText(s("Καλή"));
        // setText() does not emit textEdited, which Qt keeps for typing by the user, so the signal
        // is sent by hand for the form to take the text as an edit.
        emit f->findChild<QLineEdit *>(QStringLiteral("history_fysicalcondition"))->textEdited(s("Καλή"));
        box(f, "history_statistics2")->click();
        shot(f, QStringLiteral("history_form.png"));
        f->findChild<QPushButton *>(QStringLiteral("store_btn"))->click();
        QCOMPARE(entries(m_party), 1);
        // The date enters the brackets once the entry is stored; before that the header showed
        // them empty.
        QCOMPARE(header(f), u'[' + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + s("] - Ιστορική Άννα"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT history_info FROM customershistory WHERE history_customer_id = :p"), {{QStringLiteral("p"), m_party}}).toString(),
                 s("Κανένα πρόβλημα.\nΕπανέλεγχος σε ένα χρόνο."));
        QCOMPARE(count(QStringLiteral("SELECT history_statistics2 FROM customershistory WHERE history_customer_id = :p"), {{QStringLiteral("p"), m_party}}), 1);
        // The printout of the form's entry.
        const QString pdf = QDir(m_dir.path()).filePath(QStringLiteral("entry.pdf"));
        QString error;
        QVERIFY2(f->printToPdf(pdf, &error), qPrintable(error));
        QVERIFY(QFileInfo(pdf).size() > 0);
        f->close();
        // Destruction may come after close() has returned, so the check keeps processing events
        // until the pointer is null or the time runs out.
        QTRY_VERIFY(!f);
        // The tests after this one open new entries too, and these would otherwise start from this
        // text.
        db().exec(QStringLiteral("DELETE FROM CustomersHistoryTextDefaults"));
    }

    void pregnancyBox_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("enabled");
        // Six spellings, each as a new and as a stored entry, give twelve rows. The empty one
        // counts as not a man, so its box is enabled.
        for (const char *sex : {"ΑΝΔΡΑΣ", "Άνδρας", "MALE", "ΓΥΝΑΙΚΑ", "FEMALE", ""}) {
            const bool woman = QString::fromUtf8(sex) != s("ΑΝΔΡΑΣ") && QString::fromUtf8(sex) != s("Άνδρας") && QString::fromUtf8(sex) != QLatin1String("MALE");
            QTest::newRow(qPrintable(s("%1 new").arg(QString::fromUtf8(sex)))) << s(sex) << false << woman;
            QTest::newRow(qPrintable(s("%1 stored").arg(QString::fromUtf8(sex)))) << s(sex) << true << woman;
        }
    }

    void pregnancyBox()
    {
        QFETCH(QString, sex);
        QFETCH(bool, stored);
        QFETCH(bool, enabled);
        const qint64 party = partyWithSex(sex);
        forms::LabelBoxes boxes;
        QPointer<Thistory_edit_form> f = opened(party, stored ? entryOf(party) : -1);
        QCheckBox *pregnancy = box(f, "history_pregnancy");
        QCOMPARE(pregnancy->isEnabled(), enabled);
        // A new entry starts unticked. A stored one holds a yes in the table, and the box shows it
        // only where the question is allowed: for MALE it is both disabled and unticked.
        QCOMPARE(pregnancy->isChecked(), stored && enabled);
        // Should the form ask about unsaved changes, the answer is no, so the close goes through
        // and nothing is written.
        boxes.answer = s("ΟΧΙ");
        f->close();
        QTRY_VERIFY(!f);
    }

    void operationTickEmptiesYearAndKind()
    {
        forms::LabelBoxes boxes;
        QPointer<Thistory_edit_form> f = opened(m_party, entryOf(m_party));
        auto *year = f->findChild<QLineEdit *>(QStringLiteral("history_statistics22"));
        auto *kind = f->findChild<QLineEdit *>(QStringLiteral("history_statistics23"));
        QCOMPARE(year->text(), QStringLiteral("2015"));
        QVERIFY(!year->isHidden()); // shown whatever the stored answer
        // The first click ticks the operation, which had no stored answer. The old year and kind
        // are emptied, and the year stays on view to be filled in.
        box(f, "history_statistics14")->click();
        QVERIFY(year->text().isEmpty() && kind->text().isEmpty());
        QVERIFY(!year->isHidden());
        // A new year is typed so that the second click has something to remove.
        year->setText(QStringLiteral("2020"));
        emit year->textEdited(QStringLiteral("2020"));
        box(f, "history_statistics14")->click();
        // isHidden() reads the widget's own state. isVisible() would also be false merely because
        // the field lies on a tab that is not in front.
        QVERIFY(year->isHidden());
        // The record must be empty as well, since a hidden field whose value stayed in the record
        // would still be stored.
        QVERIFY(f->record().value(QStringLiteral("history_statistics22")).toString().isEmpty());
        QVERIFY(f->record().value(QStringLiteral("history_statistics23")).toString().isEmpty());
        boxes.answer = s("ΟΧΙ");
        f->close();
        QTRY_VERIFY(!f);
    }

    // A delete the procedure refuses (the entry is gone meanwhile) says so and keeps the
    // form; a done one closes it without a message.
    void deleteRefusedKeepsTheForm()
    {
        forms::LabelBoxes boxes;
        // Yes is the answer to the question asked before a delete, so both halves of the test get
        // as far as the procedure.
        boxes.answer = s("ΝΑΙ");
        const qint64 gone = entryOf(m_party);
        QPointer<Thistory_edit_form> f = opened(m_party, gone);
        // The row is removed behind the open form, so the form's own delete finds nothing to
        // remove.
        db().exec(QStringLiteral("DELETE FROM customershistory WHERE history_id = :h"), {{QStringLiteral("h"), gone}});
        f->findChild<QPushButton *>(QStringLiteral("delete_btn"))->click();
        QVERIFY(boxes.saw(s("Το ιστορικό δεν διαγράφηκε")));
        // The pointer is tested first because a form that had closed by mistake could already be
        // destroyed.
        QVERIFY(f && f->isVisible());
        f->close();
        QTRY_VERIFY(!f);

        const qint64 id = entryOf(m_party);
        f = opened(m_party, id);
        // The boxes of the first half are still in the list, so the second half counts from here:
        // one more text is the question, two would mean an extra message.
        const qsizetype said = boxes.texts.size();
        f->findChild<QPushButton *>(QStringLiteral("delete_btn"))->click();
        QTRY_VERIFY(!f);
        QCOMPARE(boxes.texts.size(), said + 1); // the question only
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM customershistory WHERE history_id = :h"), {{QStringLiteral("h"), id}}), 0);
    }

    void closingWithChangesAsks()
    {
        forms::LabelBoxes boxes;
        const qint64 id = entryOf(m_party);
        QPointer<Thistory_edit_form> f = opened(m_party, id);
        box(f, "history_insomnia")->click();
        // The answer has to be in place before close(), because the question is put and answered
        // inside that call.
        boxes.answer = s("ΟΧΙ");
        f->close();
        QVERIFY(boxes.saw(s("Να αποθηκευτούν οι αλλαγές;")));
        QTRY_VERIFY(!f);
        // The tick was not named when the entry was inserted, so its column may be NULL; COALESCE
        // makes that read as 0, the same as not ticked.
        QCOMPARE(count(QStringLiteral("SELECT COALESCE(history_insomnia, 0) FROM customershistory WHERE history_id = :h"), {{QStringLiteral("h"), id}}), 0);
        // The same entry is opened again, with the earlier tick discarded, so the click ticks it
        // afresh and the yes has a change to store.
        f = opened(m_party, id);
        box(f, "history_insomnia")->click();
        boxes.answer = s("ΝΑΙ");
        f->close();
        QTRY_VERIFY(!f);
        QCOMPARE(count(QStringLiteral("SELECT history_insomnia FROM customershistory WHERE history_id = :h"), {{QStringLiteral("h"), id}}), 1);
    }

    // The default tick moves the one default, unticking leaves none, and the next new entry
    // takes the text now the default.
    void defaultsForm()
    {
        forms::LabelBoxes boxes;
        db().exec(QStringLiteral("DELETE FROM CustomersHistoryTextDefaults"));
        // None of the three is inserted as the default, so the first tick below starts from a list
        // without one.
        for (const char *t : {"Πρώτο κείμενο", "Δεύτερο κείμενο", "Τρίτο κείμενο"})
            db().exec(QStringLiteral("INSERT INTO CustomersHistoryTextDefaults (CustomerHistoryTextDefault_Memo) VALUES (:m)"), {{QStringLiteral("m"), s(t)}});
        QPointer<TcustomersHistoryDefaults_form> d = new TcustomersHistoryDefaults_form(db(), m_session);
        d->show();
        QCOMPARE(d->grid()->rowCount(), 3);
        // Gathers every ticked row and not just the first, so a second tick left on the grid would
        // show up in the comparison.
        auto defaultRows = [&] {
            QList<int> rows;
            for (int i = 0; i < d->grid()->rowCount(); ++i)
                if (d->grid()->item(i, 2)->checkState() == Qt::Checked)
                    rows << i;
            return rows;
        };
        d->clickDefault(0);
        QCOMPARE(defaultRows(), QList<int>{0});
        d->clickDefault(2);
        QCOMPARE(defaultRows(), QList<int>{2});
        // The grid could look right while the table still held the old flag, so the rows are
        // counted there too.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersHistoryTextDefaults WHERE CustomerHistoryTextDefault_Default = 1")), 1);
        d->typeMemo(2, s("Τρίτο κείμενο αλλαγμένο"));
        QCOMPARE(d->grid()->item(2, 1)->text(), s("Τρίτο κείμενο αλλαγμένο"));
        shot(d, QStringLiteral("history_defaults_form.png"));
        // The defaults form is still open and has had no separate store, so the changed text can
        // reach the new entry only if typing it already wrote it to the table.
        QPointer<Thistory_edit_form> f = opened(m_party, -1);
        QCOMPARE(f->findChild<QPlainTextEdit *>(QStringLiteral("history_info"))->toPlainText(), s("Τρίτο κείμενο αλλαγμένο"));
        boxes.answer = s("ΟΧΙ");
        f->close();
        QTRY_VERIFY(!f);
        // Clicking the row that is the default takes the tick away and moves it to no other row.
        d->clickDefault(2);
        QCOMPARE(defaultRows(), QList<int>{});
        d->close();
        QTRY_VERIFY(!d);
    }
};

// As this class too is declared in a .cpp, its moc output has to be included below.
KOVIRA_DB_TEST_MAIN(TestHistoryForm)

#include "tdb_history_form.moc"
