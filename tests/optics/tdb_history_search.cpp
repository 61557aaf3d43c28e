// The eye-history search on both engines: each of its twelve criteria filled alone on one
// fixture finds exactly its entries; typed quotes, "%" and "_" match literally in the texts,
// while the last-worn list takes the user's own pattern; a customer of a shop the user does
// not see, and another company's entries, never found; the window queues a customer of
// several selected rows once and says when nothing is found.
#include "core/model/session/DataModule.h"
#include "core/ui/grid/DataGrid.h"
#include "optics/procedures/PrescriptionSearchProcedures.h"
#include "optics/ui/TcustomersHistorySearch_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QSet>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
// Decodes the literals as UTF-8, so the Greek words reach both the inserted rows and the criteria
// as the same characters.
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

// initTestCase fills one fixture, keeping each entry's id under a label; the search tests turn the
// ids they get back into labels and compare sets. A new entry joins every later search, so it has
// to stay clear of the existing criteria or be added to their expected labels.
class TestHistorySearch : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Declared after m_tdb, so it is destroyed before the database if cleanupTestCase has not
    // released both.
    std::unique_ptr<DataModule> m_module;
    CompanyFixture m_a, m_b;
    Session m_sa;
    // Label to history_id. A label used twice would replace the first id and upset the size check
    // in visibleShopsAndCompanyOnly.
    QHash<QString, qint64> m_entries;
    qint64 m_twice = 0;

    Database &db() { return m_tdb->db(); }

    // Column names go into the SQL text and values are bound by position: with history_sports
    // alone the lists are "history_customer_id,history_date,history_sports" and ":c,:d,:v0". The
    // names must therefore be literals of this test.
    qint64 entry(const QString &label, qint64 customer, const QVariantMap &columns, const QDate &day = QDate(2024, 2, 2))
    {
        QStringList cols{QStringLiteral("history_customer_id"), QStringLiteral("history_date")}, marks{QStringLiteral(":c"), QStringLiteral(":d")};
        // The entry is stored at 17:45, so a date range that ended at midnight of its last day
        // would miss it.
        Binds b{{QStringLiteral("c"), customer}, {QStringLiteral("d"), QDateTime(day, QTime(17, 45))}};
        int i = 0;
        for (auto it = columns.constBegin(); it != columns.constEnd(); ++it, ++i) {
            cols << it.key();
            marks << QStringLiteral(":v%1").arg(i);
            b.add(QStringLiteral("v%1").arg(i), it.value());
        }
        const qint64 id = db().scalar(QStringLiteral("INSERT INTO customershistory (%1) VALUES (%2) RETURNING history_id").arg(cols.join(u','), marks.join(u',')), b)
                              .toLongLong();
        m_entries.insert(label, id);
        return id;
    }
    // Gives the entry a customer of its own in shop 1. Unless a last name is passed, the label
    // serves as one; the labels are Latin, so the Greek name criteria do not touch them.
    qint64 alone(const QString &label, const QVariantMap &columns, const QVariantMap &customer = {}, const QDate &day = QDate(2024, 2, 2))
    {
        QVariantMap c = customer;
        if (!c.contains(QStringLiteral("Customer_Lastname")))
            c.insert(QStringLiteral("Customer_Lastname"), label);
        return entry(label, addParty(db(), m_a.company, m_a.shop1, 1, c), columns, day);
    }
    // Collects labels in a set, so neither the order of the rows nor a repeated row shows here. An
    // id the fixture did not record turns into "?" and fails the comparison.
    QSet<QString> found(qint64 user, const QVariantMap &criteria)
    {
        const ProcResult r = proc::HistorySearch(db(), {.User_id = user, .Criteria = criteria});
        QSet<QString> out;
        const ResultSet &rs = r.resultSet(0);
        for (int i = 0; i < rs.rowCount(); ++i)
            out << m_entries.key(rs.value(i, QStringLiteral("history_id")).toLongLong(), QStringLiteral("?"));
        return out;
    }

private slots:
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        m_module = forms::logIn(m_sa, m_a, *m_tdb);
        alone(QStringLiteral("base"), {});
        alone(QStringLiteral("info"), {{QStringLiteral("history_info"), s("πονοκέφαλος 50% των ημερών")}});
        // Contains "50" followed by other text, so it would be found too if the "%" of "50%" acted
        // as a wildcard.
        alone(QStringLiteral("info decoy"), {{QStringLiteral("history_info"), s("πονοκέφαλος 500 ημέρες")}});
        alone(QStringLiteral("late on the day"), {}, {}, QDate(2023, 6, 30));
        alone(QStringLiteral("condition"), {{QStringLiteral("history_fysicalcondition"), s("Πολύ καλή")}});
        alone(QStringLiteral("reason"), {{QStringLiteral("history_aitiaEpiskepshs"), s("Έλεγχος ο'ρασης")}});
        alone(QStringLiteral("drugs"), {{QStringLiteral("history_xrhshfarmakwn"), s("ινσουλίνη_2")}});
        // Differs from the entry above by a blank in place of "_", which a wildcard "_" would
        // accept.
        alone(QStringLiteral("drugs decoy"), {{QStringLiteral("history_xrhshfarmakwn"), s("ινσουλίνη 2")}});
        alone(QStringLiteral("sports"), {{QStringLiteral("history_sports"), s("Τένις")}});
        alone(QStringLiteral("wearing"), {{QStringLiteral("history_WearingLast"), s("Φακούς Επαφής")}});
        alone(QStringLiteral("wearing glasses"), {{QStringLiteral("history_WearingLast"), s("Γυαλιά")}});
        alone(QStringLiteral("last name"), {}, {{QStringLiteral("Customer_Lastname"), s("Ζαφειρίου")}});
        alone(QStringLiteral("first name"), {}, {{QStringLiteral("Customer_Firstname"), s("Ευάγγελος")}});
        alone(QStringLiteral("entry"), {}, {{QStringLiteral("Customer_dateofEntry"), QDateTime(QDate(2019, 9, 9), QTime(20, 0))}});
        // This customer belongs to shop 2, so the searches also show that the user sees more than
        // the shop of the other entries.
        m_twice = addParty(db(), m_a.company, m_a.shop2, 1, {{QStringLiteral("Customer_Lastname"), s("Δύο Φορές")}});
        entry(QStringLiteral("twice 1"), m_twice, {{QStringLiteral("history_sports"), s("κολύμβηση")}});
        entry(QStringLiteral("twice 2"), m_twice, {{QStringLiteral("history_sports"), s("κολύμβηση")}});
        // The shop is inserted after makeCompany has set up the user, and nothing here gives that
        // user access to it.
        const qint64 hiddenShop = insertId(db(), QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'A9', 'A9') RETURNING shop_id"),
                                           {{QStringLiteral("c"), m_a.company}});
        entry(QStringLiteral("hidden"), addParty(db(), m_a.company, hiddenShop, 1, {{QStringLiteral("Customer_Lastname"), s("Κρυφή")}}), {});
        // Carries the same sport as the "sports" entry, so the sports criterion also fails if the
        // company is not checked.
        entry(QStringLiteral("other company"), addParty(db(), m_b.company, m_b.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Ξένη")}}),
              {{QStringLiteral("history_sports"), s("Τένις")}});
    }

    void eachCriterionAlone_data()
    {
        QTest::addColumn<QVariantMap>("criteria");
        QTest::addColumn<QStringList>("labels");
        const QDate d(2023, 6, 30);
        QTest::newRow("info, % literal") << QVariantMap{{QStringLiteral("info"), s("50%")}} << QStringList{QStringLiteral("info")};
        // Both ends are the same day and the entry is at 17:45, so the "to" day has to count up to
        // its end.
        QTest::newRow("history date, late on the to day") << QVariantMap{{QStringLiteral("HistoryDate1"), d}, {QStringLiteral("HistoryDate2"), d}}
                                                           << QStringList{QStringLiteral("late on the day")};
        // Capitals without an accent find "Πολύ καλή": case and accents are folded, and a part of
        // the text is enough.
        QTest::newRow("physical condition folded") << QVariantMap{{QStringLiteral("fysicalcondition"), s("ΠΟΛΥ")}} << QStringList{QStringLiteral("condition")};
        QTest::newRow("reason, quote literal") << QVariantMap{{QStringLiteral("aitiaEpiskepshs"), s("ο'ρα")}} << QStringList{QStringLiteral("reason")};
        QTest::newRow("drugs, _ literal") << QVariantMap{{QStringLiteral("xrhshfarmakwn"), s("νη_2")}} << QStringList{QStringLiteral("drugs")};
        QTest::newRow("sports") << QVariantMap{{QStringLiteral("sports"), s("τενις")}} << QStringList{QStringLiteral("sports")};
        QTest::newRow("last worn, the list's text") << QVariantMap{{QStringLiteral("wearinglast"), s("Φακούς Επαφής")}} << QStringList{QStringLiteral("wearing")};
        // Here "%" stays a wildcard, unlike in the free texts above: the pattern finds "Φακούς
        // Επαφής" and leaves "Γυαλιά" out.
        QTest::newRow("last worn, the user's pattern") << QVariantMap{{QStringLiteral("wearinglast"), s("%ΕΠΑΦ%")}} << QStringList{QStringLiteral("wearing")};
        QTest::newRow("last name") << QVariantMap{{QStringLiteral("last_name"), s("ζαφει")}} << QStringList{QStringLiteral("last name")};
        QTest::newRow("first name") << QVariantMap{{QStringLiteral("first_name"), s("Ευαγ")}} << QStringList{QStringLiteral("first name")};
        QTest::newRow("entry date") << QVariantMap{{QStringLiteral("DateOfEntry1"), QDate(2019, 9, 9)}, {QStringLiteral("DateOfEntry2"), QDate(2019, 9, 9)}}
                                    << QStringList{QStringLiteral("entry")};
        // The entry found is dated 2 February 2024, so it would be lost if the missing end were
        // taken as 30 June 2023 as well.
        QTest::newRow("one end of a pair adds nothing") << QVariantMap{{QStringLiteral("HistoryDate1"), d}, {QStringLiteral("last_name"), s("ζαφ")}}
                                                        << QStringList{QStringLiteral("last name")};
    }

    void eachCriterionAlone()
    {
        QFETCH(QVariantMap, criteria);
        QFETCH(QStringList, labels);
        const QSet<QString> got = found(m_a.user, criteria), want(labels.begin(), labels.end());
        // On failure the message lists the labels that were found, which a bare comparison of sets
        // would not show.
        QVERIFY2(got == want, qPrintable(QStringList(got.begin(), got.end()).join(QStringLiteral(", "))));
    }

    void visibleShopsAndCompanyOnly()
    {
        const QSet<QString> all = found(m_a.user, {});
        // The two left out are "hidden" and "other company"; the other sixteen entries have to
        // come back when no criterion is filled.
        QCOMPARE(all.size(), m_entries.size() - 2);
        QVERIFY(!all.contains(QStringLiteral("hidden")));
        QVERIFY(!all.contains(QStringLiteral("other company")));
        QCOMPARE(found(m_b.user, {}), QSet<QString>{QStringLiteral("other company")});
        QCOMPARE(found(m_b.user, {{QStringLiteral("last_name"), s("ζαφ")}}), QSet<QString>());
    }

    void windowQueuesEachCustomerOnce()
    {
        QStringList texts;
        QString answer = QStringLiteral("ΝΑΙ");
        // Answers the modal windows that would otherwise block the test: it keeps the visible
        // label texts, then tries the button in answer, then "Συνέχεια", and closes the window if
        // neither is there. The close is posted through a zero timer, so it runs after this
        // callback has returned.
        ModalDriver driver([&](QWidget *w) {
            QStringList t;
            for (QLabel *l : w->findChildren<QLabel *>())
                if (l->isVisible())
                    t << l->text();
            texts << t.join(u'|');
            if (!ModalDriver::click(w, answer) && !ModalDriver::click(w, QStringLiteral("Συνέχεια")))
                QTimer::singleShot(0, w, &QWidget::close);
        });
        TcustomersHistorySearch_form f(db(), m_sa);
        // The form lives on the stack, so Qt must not delete it when it closes.
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.show();
        qobject_cast<QLineEdit *>(f.control(QStringLiteral("sports")))->setText(s("κολυμβ"));
        // Both rows belong to m_twice; selecting them all is what puts one customer in the
        // selection twice.
        QCOMPARE(f.refresh_btnClick(), 2);
        f.grid()->view()->selectAll();
        QVERIFY(f.queueSms() >= 0);
        // The table is counted because the return value checked above only has to be non-negative.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Sms2Send WHERE Sms2Send_Customer_id = :c"), {{QStringLiteral("c"), m_twice}}).toInt(), 1);
        f.pages()->setCurrentIndex(0);
        qobject_cast<QLineEdit *>(f.control(QStringLiteral("sports")))->setText(s("σκάκι"));
        QCOMPARE(f.refresh_btnClick(), 0);
        QCOMPARE(f.findChild<QLabel *>(QStringLiteral("ResultCount_pane"))->text(), s(" Αποτελέσματα :  0"));
        // texts holds the labels of every window the driver met, so the message is looked for in
        // all of them.
        bool said = false;
        for (const QString &t : texts)
            said = said || t.contains(s("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"));
        QVERIFY(said);
    }

    void cleanupTestCase() { forms::logOut(m_module, m_tdb); }
};

KOVIRA_DB_TEST_MAIN(TestHistorySearch)
#include "tdb_history_search.moc"
