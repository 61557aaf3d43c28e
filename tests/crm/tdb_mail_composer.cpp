// The e-mail composer: placeholders filled inside the rich-text document (runs, table cells,
// nested tables, several lines as paragraphs in the placeholder's formats), a template saved
// only while nothing personal was put into it (pictures kept inside the stored body), the
// recipient taken from the party or the wish-list entry, and a log row written only when a
// real SMTP server (aiosmtpd, started by the test) took the mail.
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "reference/ui/tables/CodeTableForm.h"
#include "tests/support/ModalDriver.h"
#include "crm/model/MailDocument.h"
#include "crm/ui/TRichDBEditor_Form.h"
#include "tests/crm/SmtpTestServer.h"
#include "tests/documents/UserParameters.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// A small picture made in memory, so the tests need no image file. PNG loses nothing, which lets a
// later check compare the exact colour.
QByteArray png(Qt::GlobalColor colour)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return out;
}

// The document's paragraphs, each as its text.
QStringList paragraphs(const QTextDocument &doc)
{
    QStringList out;
    // The block list runs through table cells too, so each cell's text gets an entry of its own,
    // and an empty paragraph gives an empty entry.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

// Chooses the item captioned `caption` of each right-button menu shown.
class MenuChooser : public QObject {
public:
    // The filter sits on the application because the menu is created by the code under test and
    // cannot be reached beforehand.
    explicit MenuChooser(QString caption) : m_caption(std::move(caption)) { qApp->installEventFilter(this); }
    ~MenuChooser() override { qApp->removeEventFilter(this); }
    // Counts the items triggered, so a test can tell that the caption was found and enabled.
    int chosen = 0;

protected:
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *menu = qobject_cast<QMenu *>(obj)) {
                // The menu may be gone by the time the timer fires; the guarded pointer then reads
                // null.
                QPointer<QMenu> guard(menu);
                // The Show event arrives before the menu is up and its loop runs. A zero timer
                // puts the choice off until events are handled again, and having `this` as context
                // cancels it if the chooser is destroyed first.
                QTimer::singleShot(0, this, [this, guard] {
                    if (!guard)
                        return;
                    for (QAction *a : guard->actions())
                        if (a->text() == m_caption && a->isEnabled()) {
                            ++chosen;
                            guard->setActiveAction(a);
                            a->trigger();
                            break;
                        }
                    // Closes the menu even when no item matched; a menu left open would hold the
                    // test up.
                    guard->close();
                });
            }
        // The event is only watched, so the menu still receives it.
        return false;
    }

private:
    QString m_caption;
};

} // namespace

// Each case gets a new database with two companies, and most go the same way: storedTemplate()
// writes a template, open() shows it in a composer with the wanted ids, and the form's own slots
// replace, store or send. Cases about the document alone use fill() and need no form.
class MailComposerTest : public QObject, public forms::LoggedIn {
    Q_OBJECT

    CompanyFixture co, other;
    SmtpTestServer m_server;
    // `customer` belongs to the logged-in company and `foreign` to the other one.
    qint64 customer = 0, foreign = 0;

    // Defines a placeholder: its title with the # marks, the kind of record it reads, and the
    // column of that record.
    void field(const char *title, const char *type, const char *column)
    {
        db().exec(s("INSERT INTO EmailTextFields (EmailTextField_Title, EmailTextField_Type, EmailTextField_DataField) VALUES (:t, :y, :f)"),
                  {{s("t"), s(title)}, {s("y"), s(type)}, {s("f"), s(column)}});
    }

    // Writes the row directly, so a template can also belong to a company other than the user's.
    qint64 storedTemplate(const CompanyFixture &f, const QString &subject, const QString &body)
    {
        return db().scalar(s("INSERT INTO EmailStored (EmailStored_Company_id, EmailStored_Subject, EmailStored_Body) VALUES (:c, :s, :b)"
                             " RETURNING EmailStored_id"),
                           {{s("c"), f.company}, {s("s"), subject}, {s("b"), body}})
            .toLongLong();
    }

    // An id of 0 stands for no such record. The wish-list lookup is put in before
    // Set_WishList_ID(), because setting the ids already consults it: a failed lookup has shown
    // its message by the time this returns.
    std::unique_ptr<TRichDBEditor_Form> open(int emailId, int customerId = 0, int voucherId = 0, int staticId = 0, int wishListId = 0,
                                             std::function<std::optional<QVariantMap>(qint64)> wish = {})
    {
        auto form = std::make_unique<TRichDBEditor_Form>(db(), m_session);
        if (wish)
            form->wishList = wish;
        form->Set_EmailID(emailId);
        form->Set_Customer_ID(customerId);
        form->Set_Voucher_ID(voucherId);
        form->Set_Voucher_StaticID(staticId);
        form->Set_AutoReplace(1);
        form->Set_WishList_ID(wishListId);
        return form;
    }

    // Fills the document in place for the logged-in company and user, and gives back its
    // paragraphs joined by "|". `replaced` receives the filler's own answer on whether a
    // placeholder was replaced.
    QString fill(QTextDocument &doc, MailRecords records, bool *replaced = nullptr)
    {
        MailPlaceholders p(db(), co.company, co.user, records);
        const bool r = fillMailFields(doc, [&p](const QString &name) { return p.value(name); });
        if (replaced)
            *replaced = r;
        return paragraphs(doc).join(u'|');
    }

    // Stores the mail settings as the user's parameters. It has to be called again after a new
    // start of the server, whose port may differ.
    void useServer(quint16 port)
    {
        setUserParameter(db(), co.company, co.user, s("Mail_SMTPserver"), s("127.0.0.1"));
        setUserParameter(db(), co.company, co.user, s("Mail_Port"), QString::number(port));
        setUserParameter(db(), co.company, co.user, s("Mail_SSLTLS"), s("-1"));
        setUserParameter(db(), co.company, co.user, s("Mail_From"), s("shop@example.test"));
    }

private Q_SLOTS:
    // A failure here stops the whole class, so a server that cannot be prepared is reported once
    // with its reason.
    void initTestCase() { QVERIFY2(m_server.error().isEmpty(), qPrintable(m_server.error())); }

    void init()
    {
        Database &d = newDatabase();
        co = makeCompany(d, s("Α"), s("A"));
        other = makeCompany(d, s("Β"), s("B"));
        logIn(co);
        // The surname carries # marks to show that inserted values are not scanned, and the
        // address has two lines to exercise the splitting into paragraphs.
        customer = addParty(db(), co.company, co.shop1, 1,
                            {{s("Customer_Lastname"), s("Παπα#δόπουλος#")}, {s("Customer_Firstname"), s("Γιώργος")},
                             {s("Customer_Address"), s("Ερμού 5\r\n105 63 Αθήνα")}, {s("Customer_email"), s("george@example.test")}});
        foreign = addParty(db(), other.company, other.shop1, 1, {{s("Customer_Lastname"), s("Ξένος")}, {s("Customer_email"), s("x@example.test")}});
        // The three kinds are customer, voucher and wish-list entry. A test that leaves one of
        // these ids at 0 can see what the fields of that kind turn into.
        field("#όνομα#", "CUSTOMER", "customer_firstname");
        field("#επώνυμο#", "CUSTOMER", "customer_lastname");
        field("#διεύθυνση#", "CUSTOMER", "customer_address");
        field("#αριθμός#", "VOUCHER", "voucher_number");
        field("#τεμάχια#", "ECOM_WISHLIST", "prPieces");
        field("#κωδικός#", "ECOM_WISHLIST", "prCode");
    }

    void cleanup()
    {
        // cleanup() also runs after a failed case, so no server is left listening for the next
        // one.
        m_server.stop();
        logOut();
    }

    void theBodysPlaceholders_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("paragraphs");
        QTest::addColumn<bool>("replaced");
        // A # without a partner is ordinary text, and the document counts as unchanged.
        QTest::newRow("a lone #") << s("<p>Έκπτωση 5# σήμερα</p>") << s("Έκπτωση 5# σήμερα") << false;
        // The unknown name becomes an error text, and the search goes on behind it to fill the
        // valid one.
        QTest::newRow("an undefined name, then a valid one")
            << s("<p>#κανένα# και #όνομα#!</p>") << s("#ERROR: ILLEGAL FIELD# και Γιώργος!") << true;
        // A value holding "#" is not scanned again.
        QTest::newRow("a value with # marks") << s("<p>#επώνυμο# #όνομα#</p>") << s("Παπα#δόπουλος# Γιώργος") << true;
        // The field is defined but there is no voucher, so it becomes empty text and still counts
        // as replaced.
        QTest::newRow("a document's field with only a party given") << s("<p>Αρ. [#αριθμός#]</p>") << s("Αρ. []") << true;
        // The bold run cuts the first pair into two fragments. Its closing # must not be joined
        // with the opening # of the next placeholder, which would swallow the space between them
        // and spoil the valid name.
        QTest::newRow("a pair split across formats is not one")
            << s("<p>#όν<b>ομα#</b> #όνομα#</p>") << s("#όνομα# Γιώργος") << true;
    }

    void theBodysPlaceholders()
    {
        QFETCH(QString, html);
        QFETCH(QString, paragraphs);
        QFETCH(bool, replaced);
        QTextDocument doc;
        doc.setHtml(html);
        bool r = false;
        QCOMPARE(fill(doc, {.customerId = customer, .voucherId = 0, .wishListId = 0}, &r), paragraphs);
        QCOMPARE(r, replaced);
    }

    // The first name sits in an outer cell, the surname in a table inside the neighbouring cell,
    // and the first name again after the table, so all three depths must be reached.
    void cellsAndNestedTables()
    {
        QTextDocument doc;
        doc.setHtml(s("<p>Πριν</p><table><tr><td>#όνομα#</td><td><table><tr><td>Κ: #επώνυμο#</td></tr></table></td></tr></table><p>Μετά #όνομα#</p>"));
        const QString got = fill(doc, {.customerId = customer, .voucherId = 0, .wishListId = 0});
        QVERIFY2(!got.contains(s("#όνομα#")), qPrintable(got));
        // The bars on both sides show that the cell's paragraph holds the name and nothing else.
        QVERIFY(got.contains(s("|Γιώργος|")));
        QVERIFY(got.contains(s("Κ: Παπα#δόπουλος#")));
        QVERIFY(got.endsWith(s("Μετά Γιώργος")));
        // The tables are still tables.
        QTextCursor c(&doc);
        // The plain text has one character for each position of the document, so the index found
        // in it can be used as a cursor position.
        c.setPosition(doc.toPlainText().indexOf(s("Κ: ")));
        QVERIFY(c.currentTable());
        // A parent frame other than the root means that the table still lies inside another one.
        QVERIFY(c.currentTable()->parentFrame() != doc.rootFrame());
    }

    void aValueOfSeveralLinesKeepsThePlaceholdersFormats()
    {
        QTextDocument doc;
        // Centred paragraph, bold red placeholder and plain text around it: three formats that can
        // be told apart after the split.
        doc.setHtml(s("<p align=\"center\">Προς: <b><span style=\"color:#ff0000\">#διεύθυνση#</span></b>, ευχαριστούμε</p>"));
        QCOMPARE(fill(doc, {.customerId = customer, .voucherId = 0, .wishListId = 0}), s("Προς: Ερμού 5|105 63 Αθήνα, ευχαριστούμε"));
        QCOMPARE(doc.blockCount(), 2);
        const QTextBlock second = doc.begin().next();
        // The alignment also carries vertical bits, so the horizontal part is masked out before
        // comparing.
        QCOMPARE(second.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // The value's lines in the placeholder's formats; the text after it as it was.
        const QTextFragment first = second.begin().fragment();
        QCOMPARE(first.text(), s("105 63 Αθήνα"));
        QVERIFY(first.charFormat().fontWeight() > QFont::Normal);
        QCOMPARE(first.charFormat().foreground().color(), QColor(255, 0, 0));
        // The first fragment is the plain "Προς: "; one step on is the first line of the address.
        QTextBlock::iterator it = doc.begin().begin();
        ++it;
        QCOMPARE(it.fragment().text(), s("Ερμού 5"));
        QVERIFY(it.fragment().charFormat().fontWeight() > QFont::Normal);
    }

    void theInsertedLines_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("paragraphs");
        // The brackets mark the edges of the insertion, so an extra or missing paragraph shows at
        // once.
        QTest::newRow("empty") << QString() << s("α[]ω");
        QTest::newRow("one line") << s("x") << s("α[x]ω");
        QTest::newRow("two lines") << s("x\ny") << s("α[x|y]ω");
        // The carriage return and line feed count as one break, and the empty line after it is
        // kept as an empty paragraph.
        QTest::newRow("ends with a line break") << s("x\r\n") << s("α[x|]ω");
    }

    void theInsertedLines()
    {
        QFETCH(QString, value);
        QFETCH(QString, paragraphs);
        QTextDocument doc;
        doc.setPlainText(s("α[]ω"));
        QTextCursor c(&doc);
        // Position 2 lies between the two brackets, behind "α[".
        c.setPosition(2);
        const int end = insertMultilineText(c, value, QTextCharFormat());
        // The local text fetched above hides the function of the same name, hence the leading
        // "::".
        QCOMPARE(::paragraphs(doc).join(u'|'), paragraphs);
        // The returned position must be the one just behind the inserted text, where "]" stands,
        // for empty and multi-line values alike.
        QCOMPARE(doc.characterAt(end), u']');
    }

    void aTemplateIsSavedWithItsPlaceholdersAndPictures()
    {
        QVERIFY(FormRegistry::global().has(s("TRichDBEditor_Form")));
        const qint64 id = storedTemplate(co, s("Καλωσόρισμα"), s("<p>old</p>"));
        std::unique_ptr<TRichDBEditor_Form> form = open(int(id));
        QCOMPARE(form->subject()->text(), s("Καλωσόρισμα"));
        QCOMPARE(form->windowTitle(), s("Καλωσόρισμα..."));
        form->Replace_btnClick(); // no ids: nothing is replaced
        // Since nothing was replaced, the form still allows the template to be stored further
        // down.
        QVERIFY(!form->fieldsReplaced());
        QTextDocument *doc = form->editor()->document();
        doc->setHtml(s("<p>Αγαπητέ #όνομα#,</p>"));
        QTextCursor c(doc);
        c.movePosition(QTextCursor::End);
        QTextImageFormat picture;
        // The picture's data is added to the document under a name, and the image format refers to
        // it by that name.
        picture.setName(addMailPicture(*doc, png(Qt::green)));
        c.insertImage(picture);
        QVERIFY(form->storeClick());
        const QString body = db().scalar(s("SELECT EmailStored_Body FROM EmailStored WHERE EmailStored_id = :i"), {{s("i"), id}}).toString();
        QVERIFY(body.contains(s("#όνομα#")));
        // The stored body must stand by itself: the picture is written into it as base64, and the
        // name used while editing is gone.
        QVERIFY(body.contains(s("data:image/png;base64,")));
        QVERIFY(!body.contains(s("mailpicture:")));
        // Opened again, the picture is there.
        std::unique_ptr<TRichDBEditor_Form> again = open(int(id));
        QString html;
        QList<MailPicture> pictures;
        mailHtmlParts(*again->editor()->document(), &html, &pictures);
        QCOMPARE(pictures.size(), 1);
        // Comparing a pixel proves that the picture's data survived storing and opening, not just
        // its tag.
        QCOMPARE(QImage::fromData(pictures.first().data).pixelColor(1, 1), QColor(Qt::green));
        QVERIFY(html.contains(s("src=\"image0.png\"")));
        // Another company's template is not opened: a new one starts.
        const qint64 theirs = storedTemplate(other, s("Δικό τους"), s("<p>x</p>"));
        std::unique_ptr<TRichDBEditor_Form> foreignOne = open(int(theirs));
        QCOMPARE(foreignOne->subject()->text(), QString());
        // An id of 0 means that storing from this form cannot reach the other company's row.
        QCOMPARE(foreignOne->Get_EmailID(), 0);
    }

    void aPersonalisedMailNeverOverwritesTheTemplate()
    {
        const QString body = s("<p>Αγαπητέ #όνομα#</p>");
        const qint64 id = storedTemplate(co, s("Για #όνομα#"), body);
        std::unique_ptr<TRichDBEditor_Form> form = open(int(id), int(customer));
        // Setting the customer is enough to fill in the recipient, before anything is replaced.
        QCOMPARE(form->recipients()->toPlainText(), s("george@example.test"));
        form->Replace_btnClick();
        QVERIFY(form->fieldsReplaced());
        QCOMPARE(form->subject()->text(), s("Για Γιώργος"));
        QVERIFY(form->editor()->toPlainText().contains(s("Αγαπητέ Γιώργος")));
        // The button is disabled and the slot refuses as well, so a call that does not come from
        // the button cannot store the personal text either.
        QVERIFY(!form->findChild<QPushButton *>(s("store"))->isEnabled());
        QVERIFY(!form->storeClick());
        // The row is read back from the database, because the form itself now shows the filled
        // texts.
        QCOMPARE(db().scalar(s("SELECT EmailStored_Subject FROM EmailStored WHERE EmailStored_id = :i"), {{s("i"), id}}).toString(), s("Για #όνομα#"));
        QCOMPARE(db().scalar(s("SELECT EmailStored_Body FROM EmailStored WHERE EmailStored_id = :i"), {{s("i"), id}}).toString(), body);
        // A party without an address keeps the typed recipients; another company's party gives nothing.
        const qint64 noMail = addParty(db(), co.company, co.shop1, 1, {{s("Customer_Lastname"), s("Χωρίς")}});
        auto typed = std::make_unique<TRichDBEditor_Form>(db(), m_session);
        typed->recipients()->setPlainText(s("typed@example.test"));
        typed->Set_Customer_ID(int(noMail));
        QCOMPARE(typed->recipients()->toPlainText(), s("typed@example.test"));
        // The box collector must exist before the call that brings up the message.
        forms::LabelBoxes boxes;
        typed->Set_Customer_ID(int(foreign));
        QCOMPARE(typed->recipients()->toPlainText(), s("typed@example.test"));
        QVERIFY(boxes.saw(s("δεν ανήκει στην εταιρεία")));
    }

    void twoWishListEntriesInTurn()
    {
        const qint64 id = storedTemplate(co, s("Η λίστα σας"), s("<p>#κωδικός#: #τεμάχια# τεμ.</p>"));
        // Stands in for the e-shop: entry 3 gives the code P-3, six pieces and an address of its
        // own, so values mixed up between entries would show.
        const auto eshop = [](qint64 wl) -> std::optional<QVariantMap> {
            return QVariantMap{{s("wlID"), wl}, {s("prCode"), s("P-%1").arg(wl)}, {s("prPieces"), wl * 2}, {s("CustEmail"), s("c%1@example.test").arg(wl)}};
        };
        for (int wl : {3, 8}) {
            std::unique_ptr<TRichDBEditor_Form> form = open(int(id), 0, 0, 0, wl, eshop);
            form->Replace_btnClick();
            QCOMPARE(form->editor()->toPlainText(), s("P-%1: %2 τεμ.").arg(wl).arg(wl * 2));
            QCOMPARE(form->recipients()->toPlainText(), s("c%1@example.test").arg(wl));
        }
        // No e-shop connection: told so, the recipients stay, the fields say why.
        forms::LabelBoxes boxes;
        // An empty optional is how the lookup says that there was no connection.
        std::unique_ptr<TRichDBEditor_Form> form = open(int(id), 0, 0, 0, 3, [](qint64) { return std::optional<QVariantMap>(); });
        QVERIFY(boxes.saw(s("Η σύνδεση με τον Vorlane Server δεν ολοκληρώθηκε")));
        form->Replace_btnClick();
        // arg() replaces both occurrences of %1, so each of the two fields is expected to carry
        // the same explanation.
        QCOMPARE(form->editor()->toPlainText(), s("%1: %1 τεμ.").arg(MailPlaceholders::noEshop()));
        QCOMPARE(form->recipients()->toPlainText(), QString());
    }

    void aMailIsLoggedOnlyWhenTheServerTookIt()
    {
        const qint64 id = storedTemplate(co, s("Προσφορά για #όνομα#"), s("<p>Γεια σου #όνομα#</p>"));
        forms::LabelBoxes boxes;
        // No recipient: nothing goes.
        {
            // Opened without a customer, so the recipients are empty and the send stops at that
            // check.
            std::unique_ptr<TRichDBEditor_Form> form = open(int(id));
            form->sendClick();
            QVERIFY(boxes.saw(s("Δεν βρέθηκε διεύθυνση email !")));
        }
        // Nothing listening: the reason, no log row.
        QVERIFY(m_server.start(s("plain")));
        // Starting and stopping the server gives a port that was free a moment ago and has nobody
        // listening.
        const quint16 dead = m_server.port();
        m_server.stop();
        useServer(dead);
        {
            std::unique_ptr<TRichDBEditor_Form> form = open(int(id), int(customer), 0, 77);
            form->Replace_btnClick();
            form->sendClick();
            QVERIFY(boxes.saw(s("Δεν ήταν δυνατή η σύνδεση με τον διακομιστή αλληλογραφίας")));
            // The button is enabled again after the failure, so the user can try once more.
            QVERIFY(form->findChild<QPushButton *>(s("send"))->isEnabled());
        }
        // The failed try must leave no row, which also makes the count of one further down exact.
        QCOMPARE(count(s("SELECT COUNT(*) FROM EmailSendTo")), 0);

        // The server takes it: one row of the company, the mail with its two pictures.
        QVERIFY(m_server.start(s("plain")));
        useServer(m_server.port());
        // 77 is a made-up voucher id used to recognise the log row; no such voucher is stored.
        std::unique_ptr<TRichDBEditor_Form> form = open(int(id), int(customer), 0, 77);
        form->Replace_btnClick();
        QTextDocument *doc = form->editor()->document();
        const QString name = addMailPicture(*doc, png(Qt::blue));
        QTextCursor c(doc);
        c.movePosition(QTextCursor::End);
        QTextImageFormat picture;
        picture.setName(name);
        c.insertImage(picture);
        // The same picture is placed twice on purpose: the mail is expected to carry one part for
        // each place, image0 and image1.
        c.insertImage(picture);
        form->sendClick();
        QVERIFY2(boxes.saw(s("Η αποστολή ολοκληρώθηκε !")), qPrintable(boxes.texts.join(u'\n')));
        QCOMPARE(m_server.messages(), 1);
        // Messages are numbered from 1, so this is the only one received.
        const QJsonObject got = m_server.message(1);
        QCOMPARE(got[s("headers")].toObject()[s("Subject")].toString(), s("Προσφορά για Γιώργος"));
        QCOMPARE(strings(got[s("to")]), QStringList{s("george@example.test")});
        // The plain text and the related group are alternatives to each other; the pictures sit
        // inside the group with the HTML that refers to them by their ids.
        QCOMPARE(strings(got[s("tree")]), (QStringList{s("multipart/alternative"), s("  text/plain utf-8"), s("  multipart/related"), s("    text/html utf-8"),
                                                       s("    image/png image0.png <image0.png@kovira>"), s("    image/png image1.png <image1.png@kovira>")}));
        QVERIFY(got[s("texts")].toObject()[s("text/plain")].toString().contains(s("Γεια σου Γιώργος")));
        // All the columns are in the condition, so a row with a single wrong value gives 0. The
        // subject is the filled one, as it was sent.
        QCOMPARE(count(s("SELECT COUNT(*) FROM EmailSendTo WHERE EmailSendTo_Company_id = :c AND EmailSendTo_Customer_id = :k"
                         " AND EmailSendTo_Voucher_StaticID = 77 AND EmailSendTo_EmailStored_id = :e AND EmailSendTo_User_id = :u"
                         " AND EmailSendTo_Subject = :s AND EmailSendTo_Recipient = 'george@example.test'"),
                       {{s("c"), co.company}, {s("k"), customer}, {s("e"), id}, {s("u"), co.user}, {s("s"), s("Προσφορά για Γιώργος")}}),
                 1);
        // Without conditions the count is still one, so no second row with other values was
        // written.
        QCOMPARE(count(s("SELECT COUNT(*) FROM EmailSendTo")), 1);
        // The template stays as it was.
        QCOMPARE(db().scalar(s("SELECT EmailStored_Body FROM EmailStored WHERE EmailStored_id = :i"), {{s("i"), id}}).toString(), s("<p>Γεια σου #όνομα#</p>"));
    }

    void theTemplateListEditsTheBodyInTheComposer()
    {
        const qint64 id = storedTemplate(co, s("Πρώτο"), s("<p>old</p>"));
        storedTemplate(co, s("Δεύτερο"), s("<p>other</p>"));
        std::unique_ptr<CodeTableForm> list = forms::createForm<CodeTableForm>(s("TEmailStored_form"));
        QVERIFY(list);
        list->show();
        DataGrid *grid = list->findChild<DataGrid *>(s("grid"));
        // The menu works on the focused row, so the focus is set first; the check below makes sure
        // that row 0 is the template expected.
        grid->setFocusedRow(0);
        QCOMPARE(grid->value(0, s("EmailStored_id")).toLongLong(), id);
        // The menu's "Επεξεργασία" opens the composer on the row's template, with no record.
        MenuChooser chooser(s("Επεξεργασία"));
        QString seen;
        int customer = -1;
        // Handles the modal composer from inside its own loop, since the test is blocked while the
        // window is open. Other windows are passed over, and the findings are kept in outer
        // variables to be compared afterwards.
        ModalDriver composer([&seen, &customer](QWidget *w) {
            auto *editor = qobject_cast<TRichDBEditor_Form *>(w);
            if (!editor)
                return;
            seen = editor->subject()->text();
            customer = editor->Get_Customer_id();
            editor->subject()->setText(s("Πρώτο, διορθωμένο"));
            editor->editor()->setHtml(s("<p>Νέο κείμενο #όνομα#</p>"));
            editor->storeClick();
            // Ends the composer after storing; otherwise the call that opened it would not return.
            editor->reject();
        });
        // Sends the signal a right click would cause, at the middle of row 0. The menu, the
        // composer and the storing all take place before this line returns, so the checks can
        // follow directly.
        emit grid->view()->customContextMenuRequested(grid->view()->visualRect(grid->view()->model()->index(0, 0)).center());
        QCOMPARE(chooser.chosen, 1);
        QCOMPARE(seen, s("Πρώτο"));
        // The initial -1 would remain if the composer had not been reached; 0 means that it opened
        // without a customer.
        QCOMPARE(customer, 0);
        QVERIFY(db().scalar(s("SELECT EmailStored_Body FROM EmailStored WHERE EmailStored_id = :i"), {{s("i"), id}}).toString().contains(s("Νέο κείμενο #όνομα#")));
        // The list shows the subject as the composer saved it.
        QCOMPARE(grid->value(0, s("EmailStored_Subject")).toString(), s("Πρώτο, διορθωμένο"));
    }

    // Draws the composer with a filled heading and a two-line table cell for a person to look at.
    // The test itself checks just that the picture could be saved.
    void theComposerWithAFilledTemplate()
    {
        const qint64 id = storedTemplate(co, s("Ενημέρωση για #όνομα#"),
                                         s("<h2>Αγαπητέ #όνομα#,</h2><p>Σας στέλνουμε τη νέα μας προσφορά.</p>"
                                           "<table border=\"1\"><tr><td>Διεύθυνση</td><td><b>#διεύθυνση#</b></td></tr></table>"));
        std::unique_ptr<TRichDBEditor_Form> form = open(int(id), int(customer));
        form->Replace_btnClick();
        form->show();
        // The engine's name is part of the file name, so a run on one engine does not overwrite
        // the picture of the other.
        const QString shot = QDir::temp().filePath(s("mail_composer_%1.png").arg(engineName()));
        QVERIFY(form->grab().save(shot));
        qInfo("composer: %s", qPrintable(shot));
    }
};

KOVIRA_DB_TEST_MAIN(MailComposerTest)
#include "tdb_mail_composer.moc"
