// The system's message box and the captioned standard dialog, driven through their real
// buttons.

#include "core/ui/dialogs/MessageBox.h"
#include "core/model/rights/Rights.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "tests/support/ModalDriver.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using kovira::MessageDlgCaptions;
using kovira::ShowMessageBox;
using kovira::test::ModalDriver;

namespace {

// Drives the system's message box and the captioned dialog through their own buttons and checks
// what they show and which number they return. Both calls are modal, so a test first sets up a
// ModalDriver whose function records the window's content and presses a button while the call is
// waiting. After the call returns, the test compares the recorded copy and the result. Widgets are
// looked up by object name, so these names must match those in the box. The box window is used
// again for later messages, which is why leftovers of earlier ones are checked too.
const QStringList kPictures{QStringLiteral("next_img"), QStringLiteral("Attention_img"), QStringLiteral("Error_img"),
                            QStringLiteral("ok_img")};
// The order of this list is the order in Seen::buttons, whatever the layout, so expected lists
// name Yes before No.
const QStringList kButtons{QStringLiteral("Yes_btn"), QStringLiteral("No_btn"), QStringLiteral("ok_btn")};

// What the box showed when it opened.
struct Seen {
    // Not owned. Tests still look up children through it after the call has returned, which relies
    // on the box being kept and not deleted when it closes.
    QWidget *window = nullptr;
    // Copies of the texts, because the next message writes over the labels of the same window.
    QString title, big, small;
    QStringList buttons, pictures;
};

// Has to be called while the window is open: isVisible is false for children of a closed window,
// and the lists would come back empty.
Seen look(QWidget *w)
{
    Seen s;
    s.window = w;
    s.title = w->windowTitle();
    // A label that is not found leaves the text empty instead of stopping the test here.
    if (auto *l = w->findChild<QLabel *>(QStringLiteral("Big_lbl")))
        s.big = l->text();
    if (auto *l = w->findChild<QLabel *>(QStringLiteral("Small_lbl")))
        s.small = l->text();
    for (const QString &name : kButtons)
        if (auto *b = w->findChild<QPushButton *>(name); b && b->isVisible())
            s.buttons << name;
    for (const QString &name : kPictures)
        if (auto *l = w->findChild<QLabel *>(name); l && l->isVisible())
            s.pictures << name;
    return s;
}

} // namespace

// Tests with a _data slot run once per row of its table. The first group covers ShowMessageBox,
// the second the dialog with captions given by the caller.
class TestMessageBox : public QObject {
    Q_OBJECT

private slots:
    void returnsResultOfButtonPressed_data();
    void returnsResultOfButtonPressed();
    void iconKindPicksOnePictureExactCase_data();
    void iconKindPicksOnePictureExactCase();
    void secondMessageShowsOnlyItsOwnButtonsAndPicture();
    void windowHasFixedLayoutAndGreekCaptions();
    void longTextsAreWrappedWholeAndTheBoxGrows_data();
    void longTextsAreWrappedWholeAndTheBoxGrows();
    void carriageReturnsBreakLines_data();
    void carriageReturnsBreakLines();
    void escapeDoesNothingAndEnterPressesFocusedButton();
    void boxWithNoButtonStillOffersContinue();
    void messageWhileBoxIsOpenLeavesOpenMessageIntact();

    void captionsFollowStandardButtonOrder_data();
    void captionsFollowStandardButtonOrder();
    void missingCaptionsKeepStandardTextAndExtraAreIgnored();
    void captionedDialogEscapeAnswersCancel();
};

// The column press holds either an object name or a visible caption; the driver's click accepts
// both. The results are 6 for yes, 7 for no and 1 for continue.
void TestMessageBox::returnsResultOfButtonPressed_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("no");
    QTest::addColumn<bool>("cont");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("expected");

    QTest::newRow("question answered ΟΧΙ") << true << true << false << "No_btn" << 7;
    QTest::newRow("question answered ΝΑΙ") << true << true << false << "Yes_btn" << 6;
    QTest::newRow("notice with Συνέχεια") << false << false << true << "ok_btn" << 1;
    QTest::newRow("pressed by caption ΝΑΙ") << true << true << false << "ΝΑΙ" << 6;
    QTest::newRow("pressed by caption Συνέχεια") << false << false << true << "Συνέχεια" << 1;
}

void TestMessageBox::returnsResultOfButtonPressed()
{
    QFETCH(bool, yes);
    QFETCH(bool, no);
    QFETCH(bool, cont);
    QFETCH(QString, press);
    QFETCH(int, expected);

    bool clicked = false;
    // The result of the click is kept, so a button that was not found is reported as such and not
    // just as a wrong number.
    ModalDriver driver([&](QWidget *w) { clicked = ModalDriver::click(w, press); });
    const int result = ShowMessageBox(QStringLiteral("Διαγραφή"), QStringLiteral("Να διαγραφεί;"),
                                      QStringLiteral("Η εγγραφή θα χαθεί."), yes, no, cont, QStringLiteral("Attention"));
    QVERIFY(clicked);
    // Exactly one window may open for one call.
    QCOMPARE(driver.seen(), 1);
    QCOMPARE(result, expected);
}

void TestMessageBox::iconKindPicksOnePictureExactCase_data()
{
    QTest::addColumn<QString>("iconKind");
    QTest::addColumn<QStringList>("pictures");

    QTest::newRow("Next") << "Next" << QStringList{"next_img"};
    QTest::newRow("Attention") << "Attention" << QStringList{"Attention_img"};
    QTest::newRow("Error") << "Error" << QStringList{"Error_img"};
    // The kind and the picture have different names here: Done shows ok_img.
    QTest::newRow("Done") << "Done" << QStringList{"ok_img"};
    // Kinds are compared exactly. Another case, a trailing space or an unknown word shows no
    // picture, but the box still opens and can be answered.
    QTest::newRow("attention lower case") << "attention" << QStringList{};
    QTest::newRow("DONE upper case") << "DONE" << QStringList{};
    QTest::newRow("trailing space") << "Error " << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("unknown kind") << "Info" << QStringList{};
}

void TestMessageBox::iconKindPicksOnePictureExactCase()
{
    QFETCH(QString, iconKind);
    QFETCH(QStringList, pictures);

    Seen seen;
    ModalDriver driver([&](QWidget *w) {
        seen = look(w);
        ModalDriver::click(w, QStringLiteral("ok_btn"));
    });
    // With yes and no off and continue on, the only answer is 1, whatever the picture.
    QCOMPARE(ShowMessageBox(QStringLiteral("Μήνυμα"), QStringLiteral("Τίτλος"), QString(), false, false, true, iconKind), 1);
    QCOMPARE(seen.pictures, pictures);
    // A picture that shows has something drawn in it.
    for (const QString &name : pictures) {
        auto *img = seen.window->findChild<QLabel *>(name);
        QVERIFY(img);
        QVERIFY(!img->pixmap().isNull());
        // A pixmap can be non-null and still be blank, so the pixel in its middle must not be
        // fully transparent.
        QCOMPARE(img->pixmap().toImage().pixelColor(img->pixmap().width() / 2, img->pixmap().height() / 2).alpha() > 0,
                 true);
    }
}

// Shows a question, a notice and another question in the same window. Buttons, picture and
// explanation of one message must be gone when the next one opens.
void TestMessageBox::secondMessageShowsOnlyItsOwnButtonsAndPicture()
{
    const QStringList presses{"Yes_btn", "ok_btn", "No_btn"};
    QList<Seen> seen;
    ModalDriver driver([&](QWidget *w) {
        seen << look(w);
        // The window was just added to seen, so size minus one is the number of the current call:
        // 0 presses yes, 1 continue, 2 no.
        QVERIFY(ModalDriver::click(w, presses.value(seen.size() - 1)));
    });
    QCOMPARE(ShowMessageBox(QStringLiteral("Κλείσιμο"), QStringLiteral("Να κλείσει χωρίς αποθήκευση;"),
                            QStringLiteral("Οι αλλαγές θα χαθούν."), true, true, false, QStringLiteral("Attention")),
             6);
    QCOMPARE(ShowMessageBox(QStringLiteral("Μεταφορά"), QStringLiteral("Η μεταφορά ολοκληρώθηκε"), QString(), false,
                            false, true, QStringLiteral("Done")),
             1);
    QCOMPARE(ShowMessageBox(QStringLiteral("Σημείωση"), QStringLiteral("Χωρίς εικόνα"), QStringLiteral("κείμενο"), true,
                            true, false, QStringLiteral("none")),
             7);

    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0].window, seen[1].window); // one window serves every call
    QCOMPARE(seen[0].buttons, (QStringList{"Yes_btn", "No_btn"}));
    QCOMPARE(seen[0].pictures, QStringList{"Attention_img"});
    QCOMPARE(seen[1].title, QStringLiteral("Μεταφορά"));
    QCOMPARE(seen[1].big, QStringLiteral("Η μεταφορά ολοκληρώθηκε"));
    // The first message had an explanation and this one has none, so the label must have been
    // emptied.
    QCOMPARE(seen[1].small, QString());
    QCOMPARE(seen[1].buttons, QStringList{"ok_btn"});
    QCOMPARE(seen[1].pictures, QStringList{"ok_img"});
    QCOMPARE(seen[2].buttons, (QStringList{"Yes_btn", "No_btn"}));
    // The kind none matches no picture, and the one of the message before must not remain.
    QCOMPARE(seen[2].pictures, QStringList{});
}

// Texts joined with carriage returns (launch errors, rights, validators, scans) show each
// line on its own, in the box and in the captioned dialog alike.
void TestMessageBox::carriageReturnsBreakLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    const QString a = QStringLiteral("Εντοπίστηκε σφάλμα συστήματος."), b = QStringLiteral("Παρακαλώ, προσπαθήστε ξανά.");
    QTest::newRow("one carriage return") << a + u'\r' + b << QStringList{a, b};
    // The pair counts as one break; treating each sign on its own would put a blank line between
    // the two texts.
    QTest::newRow("carriage return and line feed") << a + QStringLiteral("\r\n") + b << QStringList{a, b};
    QTest::newRow("a blank line between") << a + QStringLiteral("\r\r") + b << QStringList{a, QString(), b};
    // A break at the end gives an empty last line; it is not trimmed away.
    QTest::newRow("trailing carriage return") << a + u'\r' << QStringList{a, QString()};
    QTest::newRow("line feeds kept") << a + u'\n' + b << QStringList{a, b};
    // A message built by the program itself: two fixed sentences and the given name, each on its
    // own line.
    QTest::newRow("rights loading") << kovira::rightsLoadingMessage(QStringLiteral("Sales_btn"))
                                    << QStringList{QStringLiteral("Εντοπίστηκε πρόβλημα στην φόρτωση των Δικαιωμάτων του χρήστη!"),
                                                   QStringLiteral("Επικοινωνήστε με τον διαχειριστή του συστήματος."),
                                                   QStringLiteral("Sales_btn")};
}

// Checks the conversion by itself, then the same text in the message box, in the captioned dialog
// and in messageDialog, so no way of showing it can skip the conversion.
void TestMessageBox::carriageReturnsBreakLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(kovira::messageLines(text).split(u'\n'), lines);

    QString big, small;
    int bigHeight = 0, oneLine = 0;
    {
    // The surrounding block ends this driver before the next one is created, so one driver at a
    // time answers windows.
    ModalDriver driver([&](QWidget *w) {
        auto *bl = w->findChild<QLabel *>(QStringLiteral("Big_lbl"));
        big = bl->text();
        // Measured while the box is open and laid out, together with the height of one line in the
        // label's own font.
        bigHeight = bl->height();
        oneLine = bl->fontMetrics().height();
        small = w->findChild<QLabel *>(QStringLiteral("Small_lbl"))->text();
        ModalDriver::click(w, QStringLiteral("ok_btn"));
    });
    ShowMessageBox(QStringLiteral("Μήνυμα"), text, text, false, false, true, QStringLiteral("Error"));
    QCOMPARE(driver.seen(), 1);
    QVERIFY2(!big.contains(u'\r') && !small.contains(u'\r'), "no carriage return reaches a label");
    QCOMPARE(big.split(u'\n'), lines);
    QCOMPARE(small.split(u'\n'), lines);
    // Three lines in a font 16 pixels high need at least 48 pixels, for example; a lower label
    // would cut text off.
    QVERIFY2(bigHeight >= oneLine * int(lines.size()), "every line has its own room");
    }

    QString dialogText;
    ModalDriver dialog([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            dialogText = box->text();
            // Takes the OK button if there is one, else the first button, so the same function can
            // answer both dialogs below.
            QAbstractButton *ok = box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok) : box->buttons().value(0);
            // The click is queued and runs from the event loop, after this function has returned,
            // not in the middle of it.
            QTimer::singleShot(0, ok, &QAbstractButton::click);
        }
    });
    // No captions are given, so the button keeps its standard text; what matters here is the
    // message.
    MessageDlgCaptions(text, QMessageBox::Information, QMessageBox::Ok, {});
    QCOMPARE(dialogText.split(u'\n'), lines);

    // The start-up and launch notices too.
    dialogText.clear();
    // Answered by the same driver, which is still alive. The text was cleared before, so that of
    // the previous dialog cannot pass for this one.
    kovira::messageDialog(nullptr, text);
    QCOMPARE(dialogText.split(u'\n'), lines);
}

// The column grows tells whether the box must become higher than its normal 93 pixels. A long
// headline alone still fits; together with an explanation it does not.
void TestMessageBox::longTextsAreWrappedWholeAndTheBoxGrows_data()
{
    QTest::addColumn<QString>("big");
    QTest::addColumn<QString>("small");
    QTest::addColumn<bool>("grows");
    const QString longText = QStringLiteral("Η ομάδα χρησιμοποιείται από χρήστες και δεν μπορεί να διαγραφεί.");
    QTest::newRow("short headline") << "Αποτυχία" << "Λεπτομέρειες" << false;
    QTest::newRow("long headline alone") << longText << "" << false;
    QTest::newRow("long headline and explanation") << longText << "Λεπτομέρειες" << true;
    QTest::newRow("very long headline") << longText + QLatin1Char(' ') + longText + QLatin1Char(' ') + longText << "" << true;
    QTest::newRow("long explanation") << "Αποτυχία" << longText + QLatin1Char(' ') + longText << true;
}

// Every text is shown whole: a label holds its wrapped text, labels do not overlap, and the
// buttons stay inside the box under the header.
void TestMessageBox::longTextsAreWrappedWholeAndTheBoxGrows()
{
    QFETCH(QString, big);
    QFETCH(QString, small);
    QFETCH(bool, grows);
    QSize size;
    QRect bigRect, smallRect, button, header;
    int bigNeeds = 0, smallNeeds = 0;
    bool headlineFits = false;
    ModalDriver driver([&](QWidget *w) {
        size = w->size();
        auto *b = w->findChild<QLabel *>(QStringLiteral("Big_lbl"));
        auto *s = w->findChild<QLabel *>(QStringLiteral("Small_lbl"));
        bigRect = b->geometry();
        smallRect = s->geometry();
        const int flags = Qt::TextWordWrap;
        // Measures the height the text needs at the label's real width. The 100000 is just a
        // height large enough not to limit it, and wrapping is applied only if the label wraps.
        bigNeeds = QFontMetrics(b->font()).boundingRect(QRect(0, 0, bigRect.width(), 100000), b->wordWrap() ? flags : 0, b->text()).height();
        // An empty explanation needs no room, so it is counted as 0 and not as one empty line.
        smallNeeds = s->text().isEmpty() ? 0 : QFontMetrics(s->font()).boundingRect(QRect(0, 0, smallRect.width(), 100000), flags, s->text()).height();
        // A headline that does not wrap has to fit the width as well, since the height check would
        // not notice text cut off at the side.
        headlineFits = b->wordWrap() || QFontMetrics(b->font()).horizontalAdvance(b->text()) <= bigRect.width();
        header = w->findChild<QWidget *>(QStringLiteral("header_pnl"))->geometry();
        button = w->findChild<QPushButton *>(QStringLiteral("ok_btn"))->geometry();
        ModalDriver::click(w, QStringLiteral("ok_btn"));
    });
    QCOMPARE(ShowMessageBox(QStringLiteral("Προσοχή"), big, small, false, false, true, QStringLiteral("Error")), 1);
    QVERIFY2(headlineFits, "a headline on one line is cut off");
    QVERIFY2(bigNeeds <= bigRect.height(), qPrintable(QStringLiteral("headline needs %1, has %2").arg(bigNeeds).arg(bigRect.height())));
    QVERIFY2(smallNeeds <= smallRect.height(), qPrintable(QStringLiteral("explanation needs %1, has %2").arg(smallNeeds).arg(smallRect.height())));
    if (!small.isEmpty())
        QVERIFY(bigRect.bottom() < smallRect.top());
    // The place of an empty explanation does not matter, so it is left out of this check.
    QVERIFY(smallRect.bottom() <= header.bottom() || small.isEmpty());
    QVERIFY(bigRect.bottom() <= header.bottom());
    QVERIFY(button.top() > header.bottom());
    QVERIFY(button.bottom() < size.height());
    // Growth is in height alone; the width stays 411 for every row.
    QCOMPARE(size.width(), 411);
    QCOMPARE(size.height() > 93, grows);
}

// Fixes position, size and captions to the pixel for a message short enough not to make the box
// grow. Hidden buttons are measured too: ok_btn is not offered here but its place and caption are
// checked.
void TestMessageBox::windowHasFixedLayoutAndGreekCaptions()
{
    Seen seen;
    QHash<QString, QRect> geometry;
    QHash<QString, QString> captions;
    Qt::WindowFlags flags;
    QSize size;
    ModalDriver driver([&](QWidget *w) {
        seen = look(w);
        flags = w->windowFlags();
        size = w->size();
        for (const QString &name : kButtons) {
            auto *b = w->findChild<QPushButton *>(name);
            geometry[name] = b->geometry();
            captions[name] = b->text();
        }
        for (const QString &name : {QStringLiteral("Big_lbl"), QStringLiteral("Small_lbl"), QStringLiteral("Error_img")})
            geometry[name] = w->findChild<QWidget *>(name)->geometry();
        ModalDriver::click(w, QStringLiteral("No_btn"));
    });
    QCOMPARE(ShowMessageBox(QStringLiteral("Σφάλμα"), QStringLiteral("Αποτυχία"), QStringLiteral("Λεπτομέρειες"), true,
                            true, false, QStringLiteral("Error")),
             7);
    QCOMPARE(seen.window->objectName(), QStringLiteral("TDialogShow_Form"));
    QCOMPARE(seen.title, QStringLiteral("Σφάλμα"));
    QCOMPARE(size, QSize(411, 93));
    QVERIFY(flags.testFlag(Qt::Tool));
    // With neither a close button nor a system menu, the box has to be answered with one of its
    // own buttons.
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QCOMPARE(captions["Yes_btn"], QStringLiteral("ΝΑΙ"));
    QCOMPARE(captions["No_btn"], QStringLiteral("ΟΧΙ"));
    QCOMPARE(captions["ok_btn"], QStringLiteral("Συνέχεια"));
    QCOMPARE(geometry["Yes_btn"], QRect(120, 64, 90, 25));
    QCOMPARE(geometry["No_btn"], QRect(216, 64, 90, 25));
    QCOMPARE(geometry["ok_btn"], QRect(159, 64, 107, 25));
    QCOMPARE(geometry["Small_lbl"], QRect(17, 24, 302, 29));
    // Corner and width are compared, but not the height of the headline.
    QCOMPARE(geometry["Big_lbl"].topLeft(), QPoint(11, 6));
    QCOMPARE(geometry["Big_lbl"].width(), 308);
    // 411 minus 88 puts the picture at x 323, flush with the right edge.
    QCOMPARE(geometry["Error_img"], QRect(411 - 88, 0, 88, 57));
    auto *big = seen.window->findChild<QLabel *>(QStringLiteral("Big_lbl"));
    auto *small = seen.window->findChild<QLabel *>(QStringLiteral("Small_lbl"));
    QVERIFY(big->font().bold());
    QVERIFY(!small->font().bold());
    QVERIFY(small->wordWrap());
}

// Escape must not answer a question. Return presses the button that has the focus, and 7 shows it
// was No, although Yes comes first.
void TestMessageBox::escapeDoesNothingAndEnterPressesFocusedButton()
{
    bool stillOpenAfterEscape = false;
    ModalDriver driver([&](QWidget *w) {
        QTest::keyClick(w, Qt::Key_Escape);
        // Read right after the key press and before the box is answered; later it would be closed
        // in either case.
        stillOpenAfterEscape = w->isVisible();
        auto *no = w->findChild<QPushButton *>(QStringLiteral("No_btn"));
        no->setFocus();
        QTest::keyClick(no, Qt::Key_Return);
    });
    QCOMPARE(ShowMessageBox(QStringLiteral("Ερώτηση"), QStringLiteral("Συνέχεια;"), QString(), true, true, false,
                            QStringLiteral("Attention")),
             7);
    QVERIFY(stillOpenAfterEscape);
}

// The three button flags are off, yet continue appears and gives 1. Without it the box could not
// be answered, as it has no close button and ignores Escape.
void TestMessageBox::boxWithNoButtonStillOffersContinue()
{
    Seen seen;
    ModalDriver driver([&](QWidget *w) {
        seen = look(w);
        ModalDriver::click(w, QStringLiteral("ok_btn"));
    });
    QCOMPARE(ShowMessageBox(QStringLiteral("Μήνυμα"), QStringLiteral("Κανένα κουμπί"), QString(), false, false, false,
                            QStringLiteral("Next")),
             1);
    QCOMPARE(seen.buttons, QStringList{"ok_btn"});
}

// The driver's function is entered a second time while its first run is still waiting in the
// nested call, and tells the two windows apart by title. The inner message must be answered first;
// then the question is examined and answered.
void TestMessageBox::messageWhileBoxIsOpenLeavesOpenMessageIntact()
{
    // Starts at a value that differs from the expected 1, so a nested call that did not happen is
    // noticed.
    int nestedResult = -1;
    Seen outerAfter, inner;
    ModalDriver driver([&](QWidget *w) {
        if (w->windowTitle() == QStringLiteral("Ερώτηση")) {
            // A second message arrives while the question is still open.
            nestedResult = ShowMessageBox(QStringLiteral("Υπενθύμιση"), QStringLiteral("Νέο μήνυμα"), QString(), false,
                                          false, true, QStringLiteral("Next"));
            // Looked at after the inner box has closed, to see whether it changed the question
            // underneath.
            outerAfter = look(w);
            ModalDriver::click(w, QStringLiteral("Yes_btn"));
        } else {
            inner = look(w);
            ModalDriver::click(w, QStringLiteral("ok_btn"));
        }
    });
    QCOMPARE(ShowMessageBox(QStringLiteral("Ερώτηση"), QStringLiteral("Να γίνει η μεταφορά;"), QString(), true, true,
                            false, QStringLiteral("Attention")),
             6);
    QCOMPARE(nestedResult, 1);
    QCOMPARE(driver.seen(), 2);
    // The shared window is busy with the question, so the nested message needs one of its own.
    QVERIFY(inner.window != outerAfter.window);
    QCOMPARE(inner.buttons, QStringList{"ok_btn"});
    QCOMPARE(inner.pictures, QStringList{"next_img"});
    QCOMPARE(outerAfter.title, QStringLiteral("Ερώτηση"));
    QCOMPARE(outerAfter.buttons, (QStringList{"Yes_btn", "No_btn"}));
    QCOMPARE(outerAfter.pictures, QStringList{"Attention_img"});
}

void TestMessageBox::captionsFollowStandardButtonOrder_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("expected");

    // Flags are held as int in the table and turned back into StandardButtons for the call.
    const int ync = int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const QStringList later{"Ναί", "Όχι", "Αργότερα"};
    // The third caption belongs to Cancel, so the word for later returns 2.
    QTest::newRow("later is cancel") << ync << later << "Αργότερα" << 2;
    QTest::newRow("Ναί is yes") << ync << later << "Ναί" << 6;
    QTest::newRow("Όχι is no") << ync << later << "Όχι" << 7;
    // The order is that of the kinds, not of the flags as written nor of the layout.
    QTest::newRow("ok before cancel") << int(QMessageBox::Cancel | QMessageBox::Ok) << QStringList{"Πρώτο", "Δεύτερο"}
                                      << "Πρώτο" << 1;
    // Written here in reverse, but captions go to abort, retry, ignore in that order: the second
    // one lands on retry, which gives 4.
    QTest::newRow("abort retry ignore") << int(QMessageBox::Ignore | QMessageBox::Retry | QMessageBox::Abort)
                                        << QStringList{"Διακοπή", "Ξανά", "Παράβλεψη"} << "Ξανά" << 4;
    // The first caption goes to NoToAll and the second to YesToAll, so pressing the second returns
    // mrYesToAll.
    QTest::newRow("no to all before yes to all")
        << int(QMessageBox::YesToAll | QMessageBox::NoToAll) << QStringList{"Όχι σε όλα", "Ναι σε όλα"} << "Ναι σε όλα"
        << int(kovira::mrYesToAll);
    // Yes takes the first caption although Close is written first; the second therefore returns
    // mrClose.
    QTest::newRow("close last") << int(QMessageBox::Close | QMessageBox::Yes) << QStringList{"Α", "Β"} << "Β"
                                << int(kovira::mrClose);
}

// Pressing by caption and checking the number shows which button the caption ended up on.
void TestMessageBox::captionsFollowStandardButtonOrder()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, captions);
    QFETCH(QString, press);
    QFETCH(int, expected);

    bool clicked = false;
    ModalDriver driver([&](QWidget *w) { clicked = ModalDriver::click(w, press); });
    const int result = MessageDlgCaptions(QStringLiteral("Συγχρονισμός αρχείων;"), QMessageBox::Information,
                                          QMessageBox::StandardButtons(buttons), captions);
    QVERIFY(clicked);
    QCOMPARE(result, expected);
}

void TestMessageBox::missingCaptionsKeepStandardTextAndExtraAreIgnored()
{
    // Not shown; it just supplies the standard button texts, so the test does not depend on the
    // language or style in use.
    QMessageBox reference;
    reference.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const QString standardNo = reference.button(QMessageBox::No)->text();
    const QString standardCancel = reference.button(QMessageBox::Cancel)->text();

    QStringList texts;
    ModalDriver driver([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        // The same function answers both dialogs, so the texts of the first are dropped before the
        // second is read.
        texts.clear();
        // The second dialog has no Cancel; button() then gives null and that kind is skipped.
        for (auto kind : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            if (QAbstractButton *b = box->button(kind))
                texts << b->text();
        box->button(QMessageBox::No)->click();
    });
    // One caption for three buttons: Yes takes it, while No and Cancel keep their standard texts.
    QCOMPARE(MessageDlgCaptions(QStringLiteral("Ερώτηση"), QMessageBox::Question,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, {QStringLiteral("Ναί")}),
             7);
    QCOMPARE(texts, (QStringList{"Ναί", standardNo, standardCancel}));

    // Four captions for two buttons: the first two are used and the others have no effect.
    QCOMPARE(MessageDlgCaptions(QStringLiteral("Ερώτηση"), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                                {QStringLiteral("Α"), QStringLiteral("Β"), QStringLiteral("Γ"), QStringLiteral("Δ")}),
             7);
    QCOMPARE(texts, (QStringList{"Α", "Β"}));
}

// Unlike the message box, this dialog accepts Escape and answers 2, the result of Cancel, even
// though that button carries another caption.
void TestMessageBox::captionedDialogEscapeAnswersCancel()
{
    ModalDriver driver([&](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    QCOMPARE(MessageDlgCaptions(QStringLiteral("Ερώτηση"), QMessageBox::Information,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                {QStringLiteral("Ναί"), QStringLiteral("Όχι"), QStringLiteral("Αργότερα")}),
             2);
}

// The dialogs are widgets, so a full application object is created.
QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
