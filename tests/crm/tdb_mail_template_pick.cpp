// The template picker " Επιλογή πρότυπου Email" as the shared opener shows it: the session
// company's templates by subject, none chosen at first; "Εισαγωγή" gives the chosen one's id,
// and gives nothing without a choice (Delete clears it) or when closed.
#include "core/ui/frame/FormRegistry.h"
#include "crm/ui/TEmailStored_Select_form.h"
#include "documents/ui/launch/FormParts.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Drives the real picker through the shared opener and checks the id that comes back. `pick` holds
// the common part, and each test supplies the user's actions as a callback that runs while the
// picker is open.
class MailTemplatePickTest : public QObject, public forms::LoggedIn {
    Q_OBJECT

    CompanyFixture co, other;
    qint64 first = 0, second = 0;

    // The body is the same for each template because the tests look at subjects and ids alone.
    qint64 stored(const CompanyFixture &f, const QString &subject)
    {
        return db().scalar(s("INSERT INTO EmailStored (EmailStored_Company_id, EmailStored_Subject, EmailStored_Body) VALUES (:c, :s, '<p>x</p>')"
                             " RETURNING EmailStored_id"),
                           {{s("c"), f.company}, {s("s"), subject}})
            .toLongLong();
    }

    // PickStoredEmail with the picker answered by `answer`; the subjects it offered.
    int pick(const std::function<void(TEmailStored_Select_form &)> &answer, QStringList *offered = nullptr)
    {
        // Messages the opener would show the user are collected in `told`, which must still be
        // empty at the end: closing without a choice is not worth a notice.
        launch::OpenContext ctx;
        QStringList told;
        ctx.inform = [&told](const QString &t) { told << t; };
        docs::SharedOpeners openers(db(), m_session, ctx);
        int seen = 0;
        // The driver has to exist before `PickStoredEmail` is called, since the answer is given
        // while that call is still waiting for the dialog.
        ModalDriver driver([&](QWidget *w) {
            if (auto *picker = qobject_cast<TEmailStored_Select_form *>(w)) {
                ++seen;
                if (offered) {
                    offered->clear();
                    for (int i = 0; i < picker->templates()->count(); ++i)
                        *offered << picker->templates()->itemText(i);
                }
                // None chosen at first.
                QCOMPARE(picker->templates()->currentIndex(), -1);
                answer(*picker);
            }
        });
        const int id = openers.PickStoredEmail();
        // On failure `QCOMPARE` and `QVERIFY2` execute a bare return, which does not compile in a
        // function returning int. The small void lambdas give them a place to return from, and
        // `pick` then goes on to return the id.
        [&] { QCOMPARE(seen, 1); }();
        [&] { QVERIFY2(told.isEmpty(), qPrintable(told.join(u'\n'))); }();
        return id;
    }

private Q_SLOTS:
    void init()
    {
        Database &d = newDatabase();
        co = makeCompany(d, s("Α"), s("A"));
        other = makeCompany(d, s("Β"), s("B"));
        logIn(co);
        first = stored(co, s("Προσφορά"));
        // Stored between the two templates of the session's company, so a list without the company
        // filter would show three subjects instead of two.
        stored(other, s("Της άλλης εταιρίας"));
        second = stored(co, s("Ευχαριστούμε"));
    }

    void cleanup() { logOut(); }

    void theChosenTemplatesIdIsGiven()
    {
        QVERIFY(FormRegistry::global().has(s("TEmailStored_Select_form")));
        QStringList offered;
        const int id = pick(
            [](TEmailStored_Select_form &p) {
                p.templates()->setCurrentIndex(p.templates()->findText(QString::fromUtf8("Ευχαριστούμε")));
                ModalDriver::click(&p, QStringLiteral("insert_btn"));
            },
            &offered);
        // The indexes in the box are not the ids: Ευχαριστούμε is at index 1, while the expected
        // result is the database id kept in `second`.
        QCOMPARE(offered, (QStringList{s("Προσφορά"), s("Ευχαριστούμε")}));
        QCOMPARE(id, int(second));
    }

    void noChoiceGivesNothing_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Εισαγωγή without a choice") << 0;
        QTest::newRow("the choice cleared with Delete") << 1;
        QTest::newRow("Κλείσιμο") << 2;
        QTest::newRow("Esc") << 3;
    }

    void noChoiceGivesNothing()
    {
        QFETCH(int, way);
        const int id = pick([way](TEmailStored_Select_form &p) {
            if (way == 0) {
                ModalDriver::click(&p, QStringLiteral("insert_btn"));
                return;
            }
            // The remaining ways start from a chosen template. A result of 0 then proves that
            // Delete, the close button or Esc discarded a real choice.
            p.templates()->setCurrentIndex(0);
            if (way == 1) {
                QTest::keyClick(p.templates(), Qt::Key_Delete);
                QCOMPARE(p.templates()->currentIndex(), -1);
                ModalDriver::click(&p, QStringLiteral("insert_btn"));
            } else if (way == 2) {
                ModalDriver::click(&p, QStringLiteral("close_btn"));
            } else {
                QTest::keyClick(&p, Qt::Key_Escape);
            }
        });
        QCOMPARE(id, 0);
    }
};

KOVIRA_DB_TEST_MAIN(MailTemplatePickTest)
#include "tdb_mail_template_pick.moc"
