// The prescription form's printing in a window: the menus, the remarks switch and the card
// designers are on the form; a section print stores a new prescription first and prints what
// was typed, with "Οπτομέτρης : -"; a refused Store prints nothing; the sunglasses print
// shows the "Ηλίου" tab; the remarks switch hides the remarks; a card designed through the
// form's button is the next card print, and a corrupt one is the message with nothing printed.
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "optics/ui/PrescriptionPrintMenu.h"
#include "optics/ui/Tprescription_edit_form.h"
#include "parties/procedures/CareProcedures.h"
#include "reports/model/ReportTemplate.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::optics;

namespace {
// The source literals are UTF-8, and the Greek ones would be garbled by a Latin-1 conversion.
QString s(const char *text) { return QString::fromUtf8(text); }
// Runs of spaces and line breaks in the extracted PDF text become one space, so "Οφθαλμού Ελένη"
// matches however the text was laid out.
QString flat(QString text) { return text.simplified(); }
} // namespace

// The slots share one database, one session and one set of print hooks, while each slot opens and
// closes a form of its own. The hooks stand in for the preview and the designer: they turn a print
// into text in m_printed and a designer call into a file name in m_designed, and the slots compare
// those lists.
class TestPrescriptionPrintsForm : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Serves both as the workstation folder, where the card layouts are written, and as the place
    // for the exported PDFs. It is removed with the test object.
    QTemporaryDir m_home;
    CompanyFixture m_a;
    // Session::setCurrent gets the address of this member, so it has to stay in place for the
    // whole run.
    Session m_session;
    qint64 m_party = 0;
    QStringList m_printed;   // each previewed document as text
    QStringList m_designed;  // the template files the designer was opened on
    // Not reset by init(), so the file names print1.pdf, print2.pdf and so on stay unique over all
    // the slots.
    int m_pdfs = 0;

    Database &db() { return m_tdb->db(); }

    // The user, customer and type are set as properties before show(), so the form has them when
    // it appears. The click on add_new then puts it on a new record. The form has no parent and is
    // handed back as a QPointer, which turns null when the form is destroyed; closeForm() depends
    // on that.
    QPointer<Tprescription_edit_form> openNew()
    {
        auto *form = new Tprescription_edit_form(db(), m_session);
        form->setProperty("User_ID", m_session.User_ID);
        form->setProperty("Customer_ID", m_party);
        form->setProperty("Type", 2);
        form->show();
        form->findChild<QPushButton *>(QStringLiteral("add_new"))->click();
        return form;
    }
    // Answers "ΟΧΙ" to the boxes that closing may raise, so unsaved typing cannot hold the form
    // open. The answers object must live until the form is gone. QTRY_VERIFY runs the event loop
    // while it waits for the form to be destroyed; on a timeout it records the failure and leaves
    // this helper, not the calling slot.
    void closeForm(QPointer<Tprescription_edit_form> form)
    {
        forms::LabelBoxes answers;
        answers.answer = QStringLiteral("ΟΧΙ");
        form->close();
        QTRY_VERIFY(form.isNull());
    }
    // Looks through every menu below the form, submenus included, and returns the first action
    // with that object name. Null means that no menu has it, which menusAndSwitchesAreOnTheForm()
    // uses for its counts.
    QAction *action(QWidget *form, const QString &name)
    {
        for (QMenu *menu : form->findChildren<QMenu *>())
            for (QAction *a : menu->actions())
                if (a->objectName() == name)
                    return a;
        return nullptr;
    }
    // Keeps the menu's order and leaves out separators and entries that open a submenu. A missing
    // menu gives an empty list, which then fails the comparison in the caller.
    QStringList actionNames(QWidget *form, const char *menu)
    {
        QStringList names;
        if (auto *m = form->findChild<QMenu *>(QLatin1String(menu)))
            for (QAction *a : m->actions())
                if (!a->menu() && !a->isSeparator())
                    names << a->objectName();
        return names;
    }

private slots:
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        Workstation::setFolder(m_home.path());
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_session.Company_ID = int(m_a.company);
        m_session.User_ID = int(m_a.user);
        m_session.User_Shop_Id = QString::number(m_a.shop1);
        Session::setCurrent(&m_session);
        m_party = addParty(db(), m_a.company, m_a.shop1, 1,
                           {{QStringLiteral("Customer_Lastname"), s("Οφθαλμού")}, {QStringLiteral("Customer_Firstname"), s("Ελένη")},
                            {QStringLiteral("Customer_Code"), QStringLiteral("C100")}, {QStringLiteral("Customer_Barcode"), QStringLiteral("2000000012345")}});
        // The slots start new prescriptions and print through Store, so the user gets these rights
        // on the form before the first one is opened.
        grantFormRights(db(), m_a.user, parties::prescriptionFormName(), {s("New"), s("Store"), s("Delete")});
        // The first hook receives the finished document in place of a preview window, the second
        // the designer's file in place of the designer. Both capture this object, so
        // cleanupTestCase() has to take them away again.
        setPrintHooks(
            [this](report::ReportDocument &doc) {
                const QString pdf = m_home.filePath(QStringLiteral("print%1.pdf").arg(++m_pdfs));
                QString error;
                // A failed export is still added, as "PDF ERROR" with its reason, so the number of
                // prints stays right and the reason shows in the failed text check.
                m_printed << (doc.exportPdf(pdf, &error) ? flat(pdfText(pdf)) : QStringLiteral("PDF ERROR ") + error);
            },
            [this](const QString &templateFile, const report::ReportTable &) { m_designed << templateFile; });
    }
    void init()
    {
        m_printed.clear();
        m_designed.clear();
    }
    void cleanupTestCase() { setPrintHooks({}, {}); }

    void menusAndSwitchesAreOnTheForm()
    {
        QPointer<Tprescription_edit_form> form = openNew();
        QVERIFY(form->findChild<QToolButton *>(QStringLiteral("Print_btn")));
        QVERIFY(form->findChild<QToolButton *>(QStringLiteral("CardPrint_btn")));
        // Compares the order of the entries as well as their names.
        QCOMPARE(actionNames(form, "Print_btn_menu"),
                 (QStringList{QStringLiteral("Prescription"), QStringLiteral("makran"), QStringLiteral("sun"), QStringLiteral("fakoiEpafhs"),
                              QStringLiteral("plhsion"), QStringLiteral("Polyestiaka"), QStringLiteral("Mesaia"), QStringLiteral("Opsys")}));
        QCOMPARE(actionNames(form, "CardPrint_btn_menu").size(), 6);
        int custom = 0, designs = 0;
        // Each custom print needs two actions, one named after its layout and one with "Design_"
        // in front. A layout that lacks one leaves that sum below 8.
        for (const prints::PrintInfo &p : prints::allPrints())
            if (p.family == prints::Family::Custom) {
                custom += action(form, p.layout) != nullptr;
                designs += action(form, QStringLiteral("Design_") + p.layout) != nullptr;
            }
        QCOMPARE(custom, 8);
        QCOMPARE(designs, 8);
        auto *remarks = form->findChild<QCheckBox *>(QStringLiteral("PrintMemos"));
        // The remarks are on from the start; sectionPrintStoresFirst() counts on this for its
        // first print.
        QVERIFY(remarks && remarks->isChecked());
        auto *cards = form->findChild<QGroupBox *>(QStringLiteral("CardDesigners"));
        QVERIFY(cards);
        QCOMPARE(cards->findChildren<QPushButton *>().size(), 6);
        closeForm(form);
    }

    // A new prescription: the print stores it first and prints what was typed.
    void sectionPrintStoresFirst()
    {
        QPointer<Tprescription_edit_form> form = openNew();
        // Numbers are typed with a point here and expected with a comma in the print: "-1.25"
        // becomes "-1,25" and "-0.50" keeps its last zero.
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_sphere_makran_r"), QStringLiteral("-1.25")));
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_cylinder_makran_r"), QStringLiteral("-0.50")));
        form->record().setValue(QStringLiteral("customerprescription_makran_memo"), s("Σημείωση μακράν"));
        // The record must still be new here, otherwise the check after the print would not show
        // that printing stored it.
        QVERIFY(form->record().isNew());
        // Created after the form is open, so its texts come from the print and can explain a Store
        // that failed.
        forms::LabelBoxes answers;
        action(form, QStringLiteral("makran"))->trigger();
        QVERIFY2(!form->record().isNew(), qPrintable(answers.texts.join(u'\n')));
        QCOMPARE(m_printed.size(), 1);
        const QString text = m_printed.first();
        for (const QString &part : {s("Συνταγή - Μακράν"), s("Οφθαλμού Ελένη"), s("Οπτομέτρης : -"), QStringLiteral("-1,25"), QStringLiteral("-0,50"),
                                    s("Σημείωση μακράν")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in ") + text));
        // The switch off: the same print without the remarks.
        form->findChild<QCheckBox *>(QStringLiteral("PrintMemos"))->setChecked(false);
        action(form, QStringLiteral("makran"))->trigger();
        QCOMPARE(m_printed.size(), 2);
        QVERIFY(!m_printed.last().contains(s("Σημείωση μακράν")));
        QVERIFY(m_printed.last().contains(QStringLiteral("-1,25")));
        form->findChild<QCheckBox *>(QStringLiteral("PrintMemos"))->setChecked(true);
        closeForm(form);
    }

    void refusedStorePrintsNothing()
    {
        QPointer<Tprescription_edit_form> form = openNew();
        // An invalid QVariant empties the date, which is what makes Store refuse the record.
        form->record().setValue(QStringLiteral("customerprescription_date"), QVariant());
        forms::LabelBoxes answers;
        // A section print and a card print are both tried, so the empty m_printed below covers
        // both paths.
        action(form, QStringLiteral("makran"))->trigger();
        action(form, QStringLiteral("MakranCardPrint_report"))->trigger();
        QVERIFY(answers.saw(s("Δεν έχετε συμπληρώσει Ημερομηνία Συνταγής")));
        QVERIFY(m_printed.isEmpty());
        QVERIFY(form->record().isNew());
        // Fills the date again, so the record no longer lacks the field that Store asked for when
        // the form closes.
        form->record().setValue(QStringLiteral("customerprescription_date"), QDate::currentDate().startOfDay());
        closeForm(form);
    }

    void sunPrintShowsTheSunTab()
    {
        QPointer<Tprescription_edit_form> form = openNew();
        // Collects the boxes that the print may raise, since this record is new and goes through
        // Store as well.
        forms::LabelBoxes answers;
        action(form, QStringLiteral("sun"))->trigger();
        QCOMPARE(form->tabs()->tabText(form->tabs()->currentIndex()), s("Ηλίου"));
        QCOMPARE(m_printed.size(), 1);
        QVERIFY(m_printed.first().contains(s("Συνταγή - Ηλίου")));
        closeForm(form);
    }

    // The designer button writes the built-in card to PrescriptionRTM/ and opens on it; the
    // file as designed is the next card print; a corrupt file is the message and no print.
    void designedCardIsTheNextPrint()
    {
        QPointer<Tprescription_edit_form> form = openNew();
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_sphere_makran_r"), QStringLiteral("-2.00")));
        auto *design = form->findChild<QPushButton *>(QStringLiteral("Design_MakranCardPrint_report"));
        QVERIFY(design);
        design->click();
        // The hook gets a path relative to the workstation folder; filePath() below resolves it to
        // the real file.
        QCOMPARE(m_designed, QStringList{QStringLiteral("PrescriptionRTM/Makran.rtm")});
        const QString file = report::ReportTemplates::filePath(m_designed.first());
        report::ReportTemplate t;
        QString error;
        // Reading the file back proves that the button wrote a layout that can be parsed, before
        // the test changes it.
        QVERIFY2(report::ReportTemplate::fromFile(file, &t, &error), qPrintable(error));
        // A label that the fixture uses nowhere else, so finding its text in the print shows that
        // the edited file was used. It goes into the last band, which means the layout must have
        // at least one.
        report::ReportObject mark;
        mark.kind = report::ReportObject::Kind::Label;
        mark.text = s("Οπτικά Ελένης");
        mark.rect = QRectF(0, 40, 60, 5);
        t.bands.last().objects << mark;
        {
            // The inner scope closes the file and so flushes it before the card print reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(t.toJson());
        }
        forms::LabelBoxes answers;
        action(form, QStringLiteral("MakranCardPrint_report"))->trigger();
        QCOMPARE(m_printed.size(), 1);
        QVERIFY2(m_printed.first().contains(s("Οπτικά Ελένης")), qPrintable(m_printed.first()));
        // The edited layout still takes its values from the record typed above.
        QVERIFY(m_printed.first().contains(QStringLiteral("-2,00")));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("{ not a layout");
        }
        action(form, QStringLiteral("MakranCardPrint_report"))->trigger();
        // Still one print: the corrupt file does not fall back to the built-in card.
        QCOMPARE(m_printed.size(), 1);
        QVERIFY2(answers.saw(s("Μη αναγνώσιμο αρχείο εκτύπωσης")), qPrintable(answers.texts.join(u'\n')));
        // Takes the corrupt layout away, so a later card print in the same folder would not read
        // it.
        QFile::remove(file);
        closeForm(form);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included after it.
KOVIRA_DB_TEST_MAIN(TestPrescriptionPrintsForm)
#include "tdb_prescription_prints_form.moc"
