// " Kovira - Διαθεσιμότητες": the company's products counted per option (none set counting
// for no option), the delete refused while products use an option, the web pages of an
// option's texts through the opener, none on an unsaved row, the close's synchronisation
// question, and the rights.
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "eshop/model/CaptionPages.h"
#include "eshop/model/EshopSync.h"
#include "eshop/procedures/Availabilities.h"
#include "eshop/ui/ROvud_ProductsAvailabilities_form.h"
#include "services/model/web/UrlOpener.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

using namespace kovira;
using namespace kovira::test;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

int g_boxAnswer = mrYes;
QStringList g_boxes;
int answerBox(const QString &, const QString &big, const QString &small, bool, bool, bool, const QString &)
{
    g_boxes << (small.isEmpty() ? big : big + u'\n' + small);
    return g_boxAnswer;
}

} // namespace

class EshopAvailabilitiesTest : public QObject {
    Q_OBJECT
    ProductFixture f;
    Session session;
    MessageBoxHandler before = nullptr;
    qint64 used = 0, unused = 0;

    Database &db() { return f.db(); }
    qint64 option(const QString &code, int sort)
    {
        return db().scalar(s("INSERT INTO ProductsAvailabilities_Ecom (avCode, avSort) VALUES (:c, :s)") + db().dialect().returning(s("avID")),
                           {{s("c"), code}, {s("s"), sort}})
            .toLongLong();
    }
    qint64 options() { return db().scalar(s("SELECT COUNT(*) FROM ProductsAvailabilities_Ecom")).toLongLong(); }
    int rowOf(ROvud_ProductsAvailabilities_form &form, qint64 id)
    {
        for (int r = 0; r < form.table()->rowCount(); ++r)
            if (form.table()->id(r) == id)
                return r;
        return -1;
    }

private slots:
    void init()
    {
        f.setUp();
        grantAllRights(db(), f.a.user);
        session = Session();
        session.User_ID = int(f.a.user);
        session.Company_ID = int(f.a.company);
        session.LinkForEshopEditPage = s("https://shop.example/edit.php?");
        before = setMessageBoxHandler(answerBox);
        g_boxes.clear();
        g_boxAnswer = mrYes;
        used = option(s("Άμεσα"), 1);
        unused = option(s("Σε 3 ημέρες"), 2);
        for (const char *code : {"Δ1", "Δ2", "Δ3"})
            f.product(f.a, QString::fromUtf8(code), s("Είδος"), {{s("product_avID"), used}});
        f.product(f.a, s("Δ4"), s("Χωρίς διαθεσιμότητα"));
        f.product(f.b, s("Ξ1"), s("Ξένο"), {{s("product_avID"), used}});
    }
    void cleanup() { setMessageBoxHandler(before); }

    // Three of the company's products use the option; one without counts for none; the
    // other company's is not counted.
    void countsTheCompanysProducts()
    {
        ROvud_ProductsAvailabilities_form form(db(), session);
        QCOMPARE(form.table()->rowCount(), 2);
        QCOMPARE(form.table()->model()->columnCount(), 7); // the count once, in its place
        QCOMPARE(form.table()->model()->headerData(2, Qt::Horizontal).toString(), s("Προϊόντα"));
        QCOMPARE(form.table()->value(rowOf(form, used), s("Count_ofProducts")).toInt(), 3);
        QCOMPARE(form.table()->value(rowOf(form, unused), s("Count_ofProducts")).toInt(), 0);
    }

    // A used option is never deleted (the products of any company keep it); an unused one
    // is, with its message; No deletes nothing.
    void deleteGuards_data()
    {
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<qint64>("left");
        QTest::newRow("used") << true << int(mrYes)
                              << QStringList{s("Είστε σίγουρος για τη διαγραφή της επιλεγμένης διαθεσιμότητας ;"),
                                             s("Η διαγραφή δεν μπορεί να ολοκληρωθεί γιατί υπάρχουν προϊόντα συνδεδεμένα.\nΠαρακαλώ αλλάξετε τους διαθεσιμότητα ;")}
                              << qint64(2);
        QTest::newRow("unused") << false << int(mrYes)
                                << QStringList{s("Είστε σίγουρος για τη διαγραφή της επιλεγμένης διαθεσιμότητας ;"), s("Η διαγραφή ολοκληρώθηκε με επιτυχία.")}
                                << qint64(1);
        QTest::newRow("No") << false << int(mrNo) << QStringList{s("Είστε σίγουρος για τη διαγραφή της επιλεγμένης διαθεσιμότητας ;")} << qint64(2);
    }
    void deleteGuards()
    {
        QFETCH(bool, inUse);
        QFETCH(int, answer);
        QFETCH(QStringList, boxes);
        QFETCH(qint64, left);
        ROvud_ProductsAvailabilities_form form(db(), session);
        form.grid()->setFocusedRow(rowOf(form, inUse ? used : unused));
        g_boxAnswer = answer;
        form.deleteRow();
        QCOMPARE(g_boxes, boxes);
        QCOMPARE(options(), left);
        QCOMPARE(form.table()->rowCount(), int(left));
        // The guard is the procedure's: a direct call is refused the same way.
        if (inUse)
            QCOMPARE(proc::DeleteProductAvailability_Ecom(db(), {.User_ID = f.a.user, .avID = used}).returnValue, -1);
    }

    // The web pages of an option's texts, exact; none on a new row or with nothing to show.
    void captionPages()
    {
        QList<QUrl> opened;
        web::UrlOpener::setSink([&opened](const QUrl &u) {
            opened << u;
            return true;
        });
        ROvud_ProductsAvailabilities_form form(db(), session);
        form.grid()->setFocusedRow(rowOf(form, used));
        QMenu *menu = form.popup();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 3);
        menu->findChild<QAction *>(s("Update_avcpSmallDescription"))->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("https://shop.example/edit.php?tbl_Name=ECOM_Availabilities&tblCaptions_Name=ECOM_AvailabilitiesCaptions"
                                "&linkID_Name=av_linkID&linkID_Value=%1&fldID_Name=avcp_avID&lngID_Name=avcp_lngID&lngID_Value=1"
                                "&fldEdit_Name=avcpSmallDescription")
                     .arg(used));
        form.newRow();
        QVERIFY(!form.popup());
        web::UrlOpener::setSink(nullptr);
        // An empty list has no row to open.
        db().exec(s("DELETE FROM ProductsAvailabilities_Ecom"));
        ROvud_ProductsAvailabilities_form empty(db(), session);
        QVERIFY(!empty.popup());
    }

    // New rows are stored and listed again; the close asks, and Yes stores the pending
    // edit and runs the availabilities' synchronisation, No neither.
    void syncOnCloseYesAndNo_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void syncOnCloseYesAndNo()
    {
        QFETCH(bool, yes);
        auto *form = new ROvud_ProductsAvailabilities_form(db(), session);
        QPointer<QWidget> guard = form;
        QStringList ran;
        form->syncOnClose = [&ran](QWidget *, const std::function<void()> &store) {
            return eshop::syncOnClose(store, [&ran] { ran << s("Kovira_Ecom_ProductsAvailabilities_btn"); });
        };
        form->show();
        const int row = form->table()->insertRow();
        form->table()->setValue(row, s("avCode"), s("Κατόπιν παραγγελίας"));
        g_boxAnswer = yes ? mrYes : mrNo;
        form->close();
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(g_boxes.first(), eshop::texts::SyncBig + u'\n' + eshop::texts::SyncSmall);
        QCOMPARE(ran, yes ? QStringList{s("Kovira_Ecom_ProductsAvailabilities_btn")} : QStringList{});
        QCOMPARE(options(), yes ? 3 : 2);
    }

    // Without the rights: no new, delete or store.
    void rightsApply()
    {
        db().exec(s("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u"), {{s("u"), f.a.user}});
        rightsChanged();
        ROvud_ProductsAvailabilities_form form(db(), session);
        QVERIFY(!form.findChild<QPushButton *>(s("add_new"))->isEnabled());
        QVERIFY(!form.findChild<QPushButton *>(s("delete_btn"))->isEnabled());
        QVERIFY(!form.findChild<QPushButton *>(s("store_btn"))->isEnabled());
        QVERIFY_THROWS_EXCEPTION(DbError, proc::DeleteProductAvailability_Ecom(db(), {.User_ID = f.a.user, .avID = unused}));
        QCOMPARE(options(), 2);
    }
};

KOVIRA_DB_TEST_MAIN(EshopAvailabilitiesTest)
#include "tdb_eshop_availabilities.moc"
