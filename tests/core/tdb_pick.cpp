// The pick protocol against the engine under test, over a fixture lookup procedure: the
// one-row shortcut, the no-rows message, choosing and cancelling in the shown dialog,
// parameter lists, typed wildcards, and a large list read one window at a time.
#include "core/pick/ui/Pick.h"
#include "core/model/session/Session.h"
#include "core/pick/model/PickKinds.h"
#include "core/pick/model/PickModel.h"
#include "core/pick/ui/TSelect_Form.h"
#include "database/Procedure.h"
#include "core/pick/procedures/PickPaging.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>

using namespace kovira;

namespace {

// Drives the pick protocol from the call to the returned id, with three fixture kinds: one over a
// paged procedure, one over an unpaged one, and one whose procedure is not registered. The kinds
// are registered before main runs, and initTestCase then fills the PickItems table, whose ids,
// titles and row counts the expected results depend on. Many cases go through run, which calls
// ShowSelectDialog while a driver answers the windows and returns what was seen as an Outcome. The
// cases about reading in windows use a driver of their own or a PickModel directly, because they
// need the model while it is open.
constexpr int FixtureKind = 901;
constexpr int UnavailableKind = 902;
// The bulk rows take ids 1 to 50000, so the hand-made rows start at 50001.
constexpr int BulkRows = 50000;

// Items whose title holds the search text (folded; "*" is the user's wildcard, typed
// "%" and "_" are literal), by id, one window at a time when asked.
KOVIRA_PROCEDURE(PickFixtureItems, false,
                 (QList<ParamSpec>{required(QStringLiteral("@Company_ID"), QMetaType::Int),
                                   required(QStringLiteral("@User_ID"), QMetaType::Int),
                                   in(QStringLiteral("@Item_SearchString"), QMetaType::QString, QString()),
                                   in(QStringLiteral("@Search_Type"), QMetaType::Int, 1),
                                   in(QStringLiteral("@Item_Date"), QMetaType::QDateTime, QDateTime()),
                                   PickPaging::offsetParam(), PickPaging::sizeParam()}),
                 [](ProcContext &ctx) {
                     QString pattern = likeEscape(ctx.text(QStringLiteral("@Item_SearchString")));
                     // Must come after likeEscape, or the % put in for the user's * would be
                     // escaped as well. For example "σκελ*Γ" becomes "σκελ%Γ" here and is bound as
                     // "%σκελ%Γ%", which finds "Σκελετός Γ" but not Α or Β.
                     pattern.replace(u'*', u'%');
                     // Column and search text are folded alike, which is what makes accents and
                     // case irrelevant. The order by the unique item_id matters for paging:
                     // without a fixed order, two windows could repeat a row or skip one.
                     ctx.returnRows(QStringLiteral("SELECT item_id, item_ref, item_code, item_title FROM PickItems"
                                                   " WHERE item_company_id = :c AND %1 LIKE %2 ESCAPE '\\' ORDER BY item_id")
                                            .arg(ctx.dialect().fold(QStringLiteral("item_title")), ctx.dialect().fold(QStringLiteral(":s")))
                                        + PickPaging::limitClause(ctx),
                                    {{QStringLiteral("c"), ctx.integer(QStringLiteral("@Company_ID"))},
                                     {QStringLiteral("s"), u'%' + pattern + u'%'}});
                     return 1;
                 });

// The same items without the paging parameters: every match in one call.
KOVIRA_PROCEDURE(PickFixtureItemsUnpaged, false,
                 (QList<ParamSpec>{required(QStringLiteral("@Company_ID"), QMetaType::Int),
                                   required(QStringLiteral("@User_ID"), QMetaType::Int),
                                   in(QStringLiteral("@Item_SearchString"), QMetaType::QString, QString()),
                                   in(QStringLiteral("@Search_Type"), QMetaType::Int, 1)}),
                 [](ProcContext &ctx) {
                     // A * is not translated here, so in this procedure it matches itself. With no
                     // limit clause the call returns all matches at once, which gives the
                     // scrolling test its contrast to the paged kind.
                     ctx.returnRows(QStringLiteral("SELECT item_id, item_code, item_title FROM PickItems"
                                                   " WHERE item_company_id = :c AND %1 LIKE %2 ESCAPE '\\' ORDER BY item_id")
                                        .arg(ctx.dialect().fold(QStringLiteral("item_title")), ctx.dialect().fold(QStringLiteral(":s"))),
                                    {{QStringLiteral("c"), ctx.integer(QStringLiteral("@Company_ID"))},
                                     {QStringLiteral("s"), u'%' + likeEscape(ctx.text(QStringLiteral("@Item_SearchString"))) + u'%'}});
                     return 1;
                 });

constexpr int UnpagedKind = 903;

// The initialiser of this constant runs the registrations during static initialisation, so the
// kinds exist before any test asks for them.
const bool registered = [] {
    registerPickKind({UnpagedKind, QStringLiteral("PickFixtureItemsUnpaged"), QStringLiteral("tv_PickFixtureUnpaged"),
                      QStringLiteral("item_id"), false, QStringLiteral("Είδη χωρίς σελίδες")},
                     {GridColumn(QStringLiteral("item_code"), QStringLiteral("Κωδικός")),
                      GridColumn(QStringLiteral("item_title"), QStringLiteral("Περιγραφή"))});
    registerPickKind({FixtureKind, QStringLiteral("PickFixtureItems"), QStringLiteral("tv_PickFixture"), QStringLiteral("item_id"), true,
                      QStringLiteral("Είδη")},
                     {GridColumn(QStringLiteral("item_code"), QStringLiteral("Κωδικός")),
                      GridColumn(QStringLiteral("item_title"), QStringLiteral("Περιγραφή"))});
    // Complete except for its procedure: nothing registers PickFixtureNotBuilt, so a lookup of
    // this kind ends in the "not available" message.
    registerPickKind({UnavailableKind, QStringLiteral("PickFixtureNotBuilt"), QStringLiteral("tv_PickFixtureNotBuilt"),
                      QStringLiteral("item_id"), true, QStringLiteral("Σκιές")},
                     {GridColumn(QStringLiteral("item_code"), QStringLiteral("Κωδικός"))});
    return true;
}();

// What the user does in the shown pick dialog.
enum class Act { Enter, DoubleClick, SelectButton, Esc, ReturnButton };

} // namespace

// Act is used as a column type in test data, which stores its values through the meta type system.
// The macro has to stand outside any namespace because it specialises a Qt template.
Q_DECLARE_METATYPE(Act)

class TestPick : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    // run hands this session to the lookup, so a case that changes it must put it back for the
    // cases that follow.
    Session m_session;
    Database &db() { return m_tdb->db(); }
    // Meant for titles held by a single row, as it takes one value without an order.
    int idOf(const QString &title)
    {
        return db().scalar(QStringLiteral("SELECT item_id FROM PickItems WHERE item_title = :t"), {{QStringLiteral("t"), title}}).toInt();
    }

    // The starting values describe a run in which no dialog opened: no dialogs counted, no label
    // seen, and -1 rows rather than 0, which could be a real count.
    struct Outcome {
        int result = 0;
        QStringList messages;
        int dialogs = 0;
        int rowsShown = -1;
        bool labelShown = false;
    };
    // Runs the protocol answering whatever it shows: message boxes are noted and closed,
    // the pick dialog gets `act` on row `row`.
    Outcome run(const QString &names, const QString &values, Act act = Act::Esc, int row = 0, int kind = FixtureKind,
                int width = 970, const QString &field = QStringLiteral("item_id"))
    {
        // Declared before the driver, whose handler writes to it by reference, so it outlives the
        // driver.
        Outcome o;
        test::ModalDriver driver([&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                o.messages << box->text();
                box->accept();
                return;
            }
            auto *form = qobject_cast<TSelect_Form *>(w);
            if (!form) {
                w->close();
                return;
            }
            // The state of the dialog is read before the action, since the action is expected to
            // close it.
            ++o.dialogs;
            o.rowsShown = form->dataset()->rowCount();
            o.labelShown = form->recordsLabel()->isVisible();
            // Set for cancelling actions too, so a result of 0 after Esc shows that the focused
            // row was ignored, not that there was none.
            form->grid()->setFocusedRow(row);
            QTreeView *view = form->grid()->view();
            // A dialog the action failed to close fails the case instead of hanging it.
            QTimer::singleShot(3000, form, [form, &o] {
                o.messages << QStringLiteral("dialog left open");
                form->reject();
            });
            switch (act) {
            case Act::Enter:
                // The key goes to the list, where the focus is while a user moves through the
                // rows, not to the form.
                QTest::keyClick(view, Qt::Key_Return);
                break;
            case Act::DoubleClick: {
                const QModelIndex index = view->model()->index(row, 0);
                // The row has to be scrolled into view first, or its rectangle could lie outside
                // the viewport and the clicks would miss it.
                view->scrollTo(index);
                const QRect r = view->visualRect(index);
                // A real double-click starts with a single click, so both are sent. They go to the
                // viewport because visualRect gives viewport coordinates.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
                break;
            }
            case Act::SelectButton:
                test::ModalDriver::click(form, QStringLiteral("btn_select"));
                break;
            case Act::Esc:
                QTest::keyClick(form, Qt::Key_Escape);
                break;
            case Act::ReturnButton:
                test::ModalDriver::click(form, QStringLiteral("cxButton1"));
                break;
            }
        });
        // Blocks while a dialog is open, so the fields of the outcome are filled in by the driver
        // before this call returns.
        o.result = ShowSelectDialog(db(), m_session, kind, field, QStringLiteral("Επιλογή"), width, 600, names, values);
        return o;
    }
    static QString searchNames() { return joinPickList({QStringLiteral("@Item_SearchString"), QStringLiteral("@Search_Type")}); }
    // Names and values are paired by position: the search text belongs to @Item_SearchString and
    // the "1" to @Search_Type.
    static QString searchValues(const QString &s) { return joinPickList({s, QStringLiteral("1")}); }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        // Must equal the company number written into the bulk insert below, because the fixture
        // procedures filter by it.
        m_session.Company_ID = 1;
        m_session.User_ID = 1;
        db().execScript(QStringLiteral("CREATE TABLE PickItems (item_id INTEGER PRIMARY KEY, item_company_id INTEGER NOT NULL,"
                                       " item_ref INTEGER, item_code VARCHAR(20), item_title VARCHAR(100));"));
        // The recursive query counts from 1 while i < :rows, so its last step turns 49999 into
        // 50000. Row 7 gets id 7, code "K7" and title "Είδος 7", and the large-list case relies on
        // the id being equal to the number in the title.
        db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows)"
                                 " INSERT INTO PickItems SELECT i, 1, i, 'K' || i, 'Είδος ' || i FROM n"),
                  {{QStringLiteral("rows"), BulkRows}});
        int id = BulkRows;
        // Raises id before inserting, so the first row added gets 50001. A missing ref is bound as
        // a null of integer type, which gives the row an empty item_ref.
        auto add = [&](const QString &title, int company = 1, const QVariant &ref = QVariant()) {
            ++id;
            db().exec(QStringLiteral("INSERT INTO PickItems VALUES (:id, :c, :r, :k, :t)"),
                      {{QStringLiteral("id"), id}, {QStringLiteral("c"), company},
                       {QStringLiteral("r"), ref.isValid() ? ref : QVariant(QMetaType(QMetaType::Int))},
                       {QStringLiteral("k"), QStringLiteral("X%1").arg(id)}, {QStringLiteral("t"), title}});
        };
        // The last four titles form look-alike pairs. If a typed % or _ worked as a wildcard,
        // "50%" would also find "Έκπτωση 50 σήμερα" and "κωδ_" would also find "κωδxα", and a
        // dialog would open instead of the one-row return. The three Σκελετός rows give a short
        // list with a known order.
        for (const QString &t : {QStringLiteral("Φακός Μοναδικός"), QStringLiteral("Σκελετός Α"), QStringLiteral("Σκελετός Β"),
                                 QStringLiteral("Σκελετός Γ"), QStringLiteral("Έκπτωση 50% σήμερα"), QStringLiteral("Έκπτωση 50 σήμερα"),
                                 QStringLiteral("κωδ_α"), QStringLiteral("κωδxα")})
            add(t, 1, id + 1);
        // Added without a ref, so its item_ref is null; nullReturnedFieldIsNoChoice asks for that
        // column.
        add(QStringLiteral("Κενό κλειδί"));
        // Holds the same words as the first title but belongs to company 2. A search for "μοναδικ"
        // therefore finds one row in either company, and a lost company filter would show up as
        // two.
        add(QStringLiteral("Φακός Μοναδικός άλλης εταιρίας"), 2, 1);
        // The two groups sit on either side of the limit for the many-rows label: 100 rows here
        // and 99 in the next loop.
        for (int i = 0; i < 100; ++i)
            add(QStringLiteral("Εκατό %1").arg(i), 1, 1);
        for (int i = 0; i < 99; ++i)
            add(QStringLiteral("Ενενήντα εννέα %1").arg(i), 1, 1);
        // Refreshes the planner's statistics after the bulk load, which PostgreSQL would otherwise
        // do in its own time.
        if (db().engine() == Engine::PostgreSQL)
            db().exec(QStringLiteral("ANALYZE PickItems"));
    }

    void protocolAnswersByTheRowsFound_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<Act>("act");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expectedTitle"); // empty: 0
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QString>("message");
        QTest::newRow("no row: message, no dialog") << "ανύπαρκτο" << Act::Esc << 0 << QString() << 0 << PickText::NoRecords;
        // The action is Esc, so if a dialog did open the result would be 0 and the case would
        // fail.
        QTest::newRow("one row: returned at once") << "μοναδικ" << Act::Esc << 0 << "Φακός Μοναδικός" << 0 << QString();
        QTest::newRow("one row: accents and case ignored") << "ΦΑΚΟΣ ΜΟΝΑΔΙΚΟΣ" << Act::Esc << 0 << "Φακός Μοναδικός" << 0 << QString();
        // Row numbers start at 0 and the list is in id order Α, Β, Γ, so row 1 is "Σκελετός Β".
        QTest::newRow("many: Enter picks the current row") << "σκελετ" << Act::Enter << 1 << "Σκελετός Β" << 1 << QString();
        QTest::newRow("many: double-click picks the row") << "σκελετ" << Act::DoubleClick << 2 << "Σκελετός Γ" << 1 << QString();
        QTest::newRow("many: choose button") << "σκελετ" << Act::SelectButton << 0 << "Σκελετός Α" << 1 << QString();
        QTest::newRow("many: Esc is no choice") << "σκελετ" << Act::Esc << 1 << QString() << 1 << QString();
        QTest::newRow("many: return button is no choice") << "σκελετ" << Act::ReturnButton << 1 << QString() << 1 << QString();
        QTest::newRow("user's wildcard") << "σκελ*Γ" << Act::Esc << 0 << "Σκελετός Γ" << 0 << QString();
    }

    void protocolAnswersByTheRowsFound()
    {
        QFETCH(QString, search);
        QFETCH(Act, act);
        QFETCH(int, row);
        QFETCH(QString, expectedTitle);
        QFETCH(int, dialogs);
        QFETCH(QString, message);
        const Outcome o = run(searchNames(), searchValues(search), act, row);
        QCOMPARE(o.result, expectedTitle.isEmpty() ? 0 : idOf(expectedTitle));
        QCOMPARE(o.dialogs, dialogs);
        QCOMPARE(o.messages, message.isEmpty() ? QStringList() : QStringList{message});
    }

    void typedPercentAndUnderscoreMatchLiterally_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("expectedTitle");
        QTest::newRow("percent") << "50%" << "Έκπτωση 50% σήμερα";
        QTest::newRow("underscore") << "κωδ_" << "κωδ_α";
    }

    void typedPercentAndUnderscoreMatchLiterally()
    {
        QFETCH(QString, search);
        QFETCH(QString, expectedTitle);
        // Uses the default action Esc, so a second match would open a dialog and give 0 instead of
        // the id.
        const Outcome o = run(searchNames(), searchValues(search));
        QCOMPARE(o.dialogs, 0); // one row only: the look-alike does not match
        QCOMPARE(o.result, idOf(expectedTitle));
    }

    void parameterListsFollowTheDeclaredTypes_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("values");
        QTest::addColumn<bool>("fails");
        const QString s = QStringLiteral("μοναδικ");
        QTest::newRow("names in another case") << joinPickList({"@item_searchstring", "@SEARCH_TYPE"}) << joinPickList({s, "1"}) << false;
        // The names decide what is passed: "1" and "x" have no name at their position and are
        // dropped. The opposite case, a name without a value, is an error.
        QTest::newRow("surplus values ignored") << joinPickList({"@Item_SearchString"}) << joinPickList({s, "1", "x"}) << false;
        // The fixture procedure declares @Item_Date but does not use it in its query, so this row
        // and "not a date" depend on the conversion of the value alone.
        QTest::newRow("a date in day/month/year") << joinPickList({"@Item_SearchString", "@Item_Date"}) << joinPickList({s, "1/1/2222"})
                                                  << false;
        QTest::newRow("more names than values") << joinPickList({"@Item_SearchString", "@Search_Type"}) << joinPickList({s}) << true;
        QTest::newRow("empty integer") << joinPickList({"@Item_SearchString", "@Search_Type"}) << joinPickList({s, ""}) << true;
        // The whole text has to be a number; the leading 1 is not enough.
        QTest::newRow("text in an integer") << joinPickList({"@Item_SearchString", "@Search_Type"}) << joinPickList({s, "1 OR 1=1"}) << true;
        QTest::newRow("unknown name") << joinPickList({"@Item_SearchString", "@Nope"}) << joinPickList({s, "1"}) << true;
        QTest::newRow("not a date") << joinPickList({"@Item_SearchString", "@Item_Date"}) << joinPickList({s, "31/31/2020"}) << true;
    }

    void parameterListsFollowTheDeclaredTypes()
    {
        QFETCH(QString, names);
        QFETCH(QString, values);
        QFETCH(bool, fails);
        const Outcome o = run(names, values);
        QCOMPARE(o.dialogs, 0);
        QCOMPARE(o.result, fails ? 0 : idOf(QStringLiteral("Φακός Μοναδικός")));
        // The message constant separates its lines with \r\n while the box is expected to return
        // plain \n, so the expected text is converted before comparing.
        QCOMPARE(o.messages, fails ? QStringList{PickText::SystemError.split(QStringLiteral("\r\n")).join(u'\n')} : QStringList());
    }

    void companyComesFromTheSession()
    {
        Session other = m_session;
        other.Company_ID = 2;
        // run reads m_session, so the company 2 copy is swapped in for one call. It is swapped
        // back before the check because a failing QCOMPARE leaves the function at once, and later
        // cases would then run as company 2.
        std::swap(other, m_session);
        const Outcome o = run(searchNames(), searchValues(QStringLiteral("μοναδικ")));
        std::swap(other, m_session);
        QCOMPARE(o.result, idOf(QStringLiteral("Φακός Μοναδικός άλλης εταιρίας")));
    }

    void nullReturnedFieldIsNoChoice()
    {
        // One row matches, so no dialog opens, but its item_ref is null. That gives 0 like a
        // cancelled choice, without an error message.
        const Outcome o = run(searchNames(), searchValues(QStringLiteral("κενό κλειδί")), Act::Esc, 0, FixtureKind, 970, QStringLiteral("item_ref"));
        QCOMPARE(o.dialogs, 0);
        QCOMPARE(o.result, 0);
        QVERIFY(o.messages.isEmpty());
    }

    void returnedFieldNamedInAnotherCase()
    {
        const Outcome o = run(searchNames(), searchValues(QStringLiteral("μοναδικ")), Act::Esc, 0, FixtureKind, 970, QStringLiteral("ITEM_ID"));
        QCOMPARE(o.result, idOf(QStringLiteral("Φακός Μοναδικός")));
    }

    void manyRowsLabelNeedsAHundredRowsAndAWideDialog_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shown");
        QTest::newRow("100 rows, 970 wide") << "εκατό" << 970 << true;
        QTest::newRow("100 rows, 700 wide") << "εκατό" << 700 << true;
        // Together with the 700 row this places the width limit above 690 and no higher than 700.
        QTest::newRow("100 rows, 690 wide") << "εκατό" << 690 << false;
        QTest::newRow("99 rows, 970 wide") << "ενενήντα" << 970 << false;
    }

    void manyRowsLabelNeedsAHundredRowsAndAWideDialog()
    {
        QFETCH(QString, search);
        QFETCH(int, width);
        QFETCH(bool, shown);
        const Outcome o = run(searchNames(), searchValues(search), Act::Esc, 0, FixtureKind, width);
        QCOMPARE(o.dialogs, 1);
        QCOMPARE(o.labelShown, shown);
    }

    void largeListShowsItsFirstWindowOnly()
    {
        // The values start at -1, so the checks fail if the handler never saw a pick dialog.
        int rows = -1, fetches = -1, rowsAfterScroll = -1, fetchesAfterScroll = -1;
        int result = -1;
        {
            test::ModalDriver driver([&](QWidget *w) {
                auto *form = qobject_cast<TSelect_Form *>(w);
                if (!form) {
                    w->close();
                    return;
                }
                PickModel *m = form->dataset();
                rows = m->rowCount();
                fetches = m->fetches();
                // Asking for more reads the next window, and only that.
                if (m->canFetchMore({}))
                    m->fetchMore({});
                rowsAfterScroll = m->rowCount();
                fetchesAfterScroll = m->fetches();
                // The focus is set after fetching, so the chosen row is one that the extra window
                // brought in.
                form->grid()->setFocusedRow(rowsAfterScroll - 1);
                test::ModalDriver::click(form, QStringLiteral("btn_select"));
            });
            result = ShowSelectDialog(db(), m_session, FixtureKind, QStringLiteral("item_id"), QStringLiteral("Επιλογή"), 970, 600,
                                      searchNames(), searchValues(QStringLiteral("είδος")));
        }
        // The view may ask for a window beyond what it shows, never for the whole list.
        QVERIFY(rows >= PickModel::DefaultPageSize && rows <= 2 * PickModel::DefaultPageSize);
        // Holds because the windows read are full: the search finds all 50000 bulk rows, far more
        // than the dialog has read.
        QCOMPARE(fetches, rows / PickModel::DefaultPageSize);
        QCOMPARE(rowsAfterScroll, rows + PickModel::DefaultPageSize);
        QCOMPARE(fetchesAfterScroll, fetches + 1);
        // Bulk ids equal their position in the list, so the id of the last row read is the number
        // of rows read.
        QCOMPARE(result, rowsAfterScroll); // ids are in order: the last row read
    }

    void scrollingToTheEndOfTheShownListReadsTheNextWindow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("paged");
        QTest::addColumn<int>("matches"); // rows the search finds
        // Counts the numbers up to 50000 that begin with 1: 1, 10 to 19, 100 to 199, 1000 to 1999
        // and 10000 to 19999, which is 1 + 10 + 100 + 1000 + 10000 = 11111.
        QTest::newRow("paged procedure") << FixtureKind << "είδος 1" << true << 11111;
        QTest::newRow("procedure without the paging parameters") << UnpagedKind << "είδος 1" << false << 11111;
    }

    void scrollingToTheEndOfTheShownListReadsTheNextWindow()
    {
        QFETCH(int, kind);
        QFETCH(QString, search);
        QFETCH(bool, paged);
        QFETCH(int, matches);
        int shownRows = -1, fetches = -1, rowsAfterScroll = -1, fetchesAfterScroll = -1;
        // Starts as the opposite of the expected value, so it passes only if the handler has read
        // it from the model.
        bool pagedModel = !paged;
        const int result = [&] {
            test::ModalDriver driver([&](QWidget *w) {
                auto *form = qobject_cast<TSelect_Form *>(w);
                if (!form) {
                    w->close();
                    return;
                }
                PickModel *m = form->dataset();
                pagedModel = m->isPaged();
                shownRows = m->rowCount();
                fetches = m->fetches();
                // The user drags the scroll bar to the bottom, as far as it goes.
                QScrollBar *bar = form->grid()->view()->verticalScrollBar();
                // A Qt item view asks its model for more rows when its scroll bar reaches the end,
                // so no fetchMore call is needed here.
                bar->setValue(bar->maximum());
                // Handles events still waiting after the scroll, so that the counts below are
                // taken once the view has caught up.
                QCoreApplication::processEvents();
                rowsAfterScroll = m->rowCount();
                fetchesAfterScroll = m->fetches();
                form->grid()->setFocusedRow(rowsAfterScroll - 1);
                test::ModalDriver::click(form, QStringLiteral("btn_select"));
            });
            return ShowSelectDialog(db(), m_session, kind, QStringLiteral("item_id"), QStringLiteral("Επιλογή"), 970, 600, searchNames(),
                                    searchValues(search));
        }();
        QCOMPARE(pagedModel, paged);
        if (paged) {
            // More rows, read in whole windows, one call each, never the whole list.
            QCOMPARE(shownRows % PickModel::DefaultPageSize, 0);
            QVERIFY(rowsAfterScroll > shownRows);
            QVERIFY(rowsAfterScroll < matches);
            QCOMPARE(rowsAfterScroll % PickModel::DefaultPageSize, 0);
            // The growth in calls must equal the growth in windows, so a window read twice or
            // split over two calls fails here.
            QCOMPARE(fetchesAfterScroll - fetches, (rowsAfterScroll - shownRows) / PickModel::DefaultPageSize);
        } else {
            // Unchanged: one call, every row.
            QCOMPARE(shownRows, matches);
            QCOMPARE(fetches, 1);
            QCOMPARE(rowsAfterScroll, matches);
            QCOMPARE(fetchesAfterScroll, 1);
        }
        // Asks the database for the row at the last position read by skipping the ones before it.
        // In the unpaged case that skips 11110 rows and gives id 19999, the last title beginning
        // with "Είδος 1".
        QCOMPARE(result, db().scalar(QStringLiteral("SELECT item_id FROM PickItems WHERE item_title LIKE :t ORDER BY item_id")
                                         + db().dialect().limit(1, rowsAfterScroll - 1),
                                     {{QStringLiteral("t"), QStringLiteral("Είδος 1%")}})
                             .toInt());
    }

    void pagedModelReadsEveryRowOnceInOrder()
    {
        auto *proc = ProcedureRegistry::global().find(QStringLiteral("PickFixtureItems"));
        // Leaves the test if the procedure is not registered, before proc is dereferenced.
        QVERIFY(proc);
        PickModel m(db(), proc->name,
                    pickParams(*proc, 1, 1, searchNames(), searchValues(QStringLiteral("σκελετ"))), pickViewColumns(QStringLiteral("tv_PickFixture")));
        // Set before open, which reads the first window: two of the three matching rows.
        m.setPageSize(2);
        m.open();
        QCOMPARE(m.rowCount(), 2);
        while (m.canFetchMore({}))
            m.fetchMore({});
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(m.fetches(), 2); // the short second window ends the list
        // The column number counts the view's columns, not those of the query: 0 is item_code and
        // 1 is item_title, although the query selects item_id and item_ref first.
        QCOMPARE(m.value(2, 1).toString(), QStringLiteral("Σκελετός Γ"));
    }

    void kindWithoutItsProcedureSaysNotAvailable()
    {
        const Outcome o = run(searchNames(), searchValues(QStringLiteral("x")), Act::Esc, 0, UnavailableKind);
        QCOMPARE(o.result, 0);
        QCOMPARE(o.dialogs, 0);
        QCOMPARE(o.messages, QStringList{PickText::notAvailable(*pickKind(UnavailableKind))});
    }

    void kindOutsideTheTableIsAnError()
    {
        const Outcome o = run({}, {}, Act::Esc, 0, 999);
        QCOMPARE(o.result, 0);
        // Requires one message but leaves its wording open, as the number 999 belongs to no
        // registered kind.
        QCOMPARE(o.messages.size(), 1);
    }

    void layoutIsStoredOnlyAfterTheDialogWasShown()
    {
        // The path of the layout file is built from this name, so it must be set before the first
        // call of tableLayoutFileFor.
        m_session.Username = QStringLiteral("pickuser");
        QDir().mkpath(QFileInfo(tableLayoutFileFor()).absolutePath());
        // Removes a file left by an earlier run, which would make the first check below fail.
        QFile::remove(tableLayoutFileFor());
        // One match returns without a dialog, so no layout may be written. The second search shows
        // the dialog, and there the layout is stored even though Esc cancels the choice.
        run(searchNames(), searchValues(QStringLiteral("μοναδικ")));
        QVERIFY(!QFile::exists(tableLayoutFileFor()));
        run(searchNames(), searchValues(QStringLiteral("σκελετ")), Act::Esc);
        QVERIFY(QFile::exists(tableLayoutFileFor()));
        QFile f(tableLayoutFileFor());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("tv_PickFixture"));
        QFile::remove(tableLayoutFileFor());
        // Puts back the empty name, so that later cases do not run as this user.
        m_session.Username.clear();
    }

private:
    QString tableLayoutFileFor() const;
};

#include "core/ui/grid/GridServices.h"

#include <QDir>
#include <QFileInfo>

// Reads the user name at each call, so the path changes as soon as a case sets or clears it.
QString TestPick::tableLayoutFileFor() const { return tableLayoutFile(m_session.Username); }

KOVIRA_DB_TEST_MAIN(TestPick)
#include "tdb_pick.moc"
