// The print-template designer and its fields editor on a real database: templates are
// inserted, edited and moved through with the save question, a template a document code
// prints with is kept, fields belong to the template the editor was opened with, and a
// template read back from the database prints as designed.
#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "reference/model/printing/PrintTemplateEditor.h"
#include "reference/ui/printing/PrintTemplateForms.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace kovira;
using namespace kovira::reference;

namespace {

// Drives the print-template designer, its fields editor and the printing functions on one database
// that initTestCase makes and fills with a logged-in company. The form tests click buttons or call
// the editor, then check the form's state and the rows in Print_Templates and
// Print_Templates_Details. An Answer object replies to message boxes, so it must exist before the
// click that raises one; its texts show what was asked and how often. The last two tests leave the
// forms out and compare printed lines. cleanup() empties the template tables after each test,
// which is why absolute row counts can be expected.
QString s(const char *text) { return QString::fromUtf8(text); }

using test::forms::button;

// Answers the save question (a QMessageBox) with the button captioned as given; notes
// every text shown.
using Answer = test::forms::BigTextBoxes;

} // namespace

class TestPrintTemplatesDb : public QObject, test::forms::LoggedIn {
    Q_OBJECT
    test::CompanyFixture m_a;

    // Read from the table and not from the form, so a test can tell a stored title from one that
    // is only typed.
    QString title(qint64 id) { return db().scalar(s("SELECT Template_Title FROM Print_Templates WHERE Template_ID = :i"), {{s("i"), id}}).toString(); }

    // Stores a template whose three parts hold the codes @N, @D, @V and @S, with 3 header, 8
    // detail and 2 footer rows. No field rows are added: a test that prints has to insert a field
    // for each code itself. The printed line counts further down depend on these three numbers.
    qint64 addTemplate(const QString &t)
    {
        return test::insertId(m_tdb->db(),
                              s("INSERT INTO Print_Templates (Template_Title, Template_Header, Template_Details, Template_Footer, Template_HeaderRows,"
                                " Template_DetailsRows, Template_FooterRows) VALUES (:t, 'Αρ. @N', '@D @V', 'Σύνολο @S', 3, 8, 2)"
                                " RETURNING Template_ID"),
                              {{s("t"), t}});
    }

    std::unique_ptr<Tprint_templates_form> openDesigner() { return test::forms::openForm<Tprint_templates_form>(s("Tprint_templates_form")); }

private Q_SLOTS:
    // Runs once for the whole class. The user gets New, Delete and Store on both forms, which are
    // the actions the tests click.
    void initTestCase()
    {
        Database &d = newDatabase();
        m_a = test::makeCompany(d, s("Άλφα"), s("A"));
        for (const char *form : {"print_templates_form", "print_template_details_form"})
            test::grantFormRights(d, m_a.user, QString::fromLatin1(form), {s("New"), s("Delete"), s("Store")});
        logIn(m_a);
    }

    void cleanupTestCase() { logOut(); }

    // Order matters: document codes are unlinked from their templates first, then the field rows
    // go, and the templates they point to go last. The document codes themselves stay in the
    // database.
    void cleanup()
    {
        db().exec(s("UPDATE VouchersCodes SET vouchercode_Template_id = NULL"));
        db().exec(s("DELETE FROM Print_Templates_Details"));
        db().exec(s("DELETE FROM Print_Templates"));
    }

    void newTemplateIsTypedAndStored()
    {
        auto form = openDesigner();
        QVERIFY(form);
        QCOMPARE(form->pos(), QPoint(0, 0));
        QCOMPARE(form->pages()->tabText(0), s("Templates"));
        button(form.get(), "NewTemplate_btn")->click();
        QCOMPARE(form->pages()->currentIndex(), 1);
        QCOMPARE(form->editor()->state(), PrintTemplateEditor::State::Insert);
        auto *t = form->findChild<QLineEdit *>(s("Template_Title_txt"));
        t->setText(s("Τιμολόγιο"));
        // setText() does not emit textEdited, which QLineEdit sends only for the user's own
        // typing. The signal is sent by hand so the form sees the change as typed.
        Q_EMIT t->textEdited(t->text());
        form->findChild<QPlainTextEdit *>(s("Template_Header_memo"))->setPlainText(s("ΤΙΜΟΛΟΓΙΟ @NUM\n"));
        form->findChild<QSpinBox *>(s("Template_HeaderRows_spin"))->setValue(5);
        button(form.get(), "Save_btn")->click();
        QCOMPARE(form->editor()->state(), PrintTemplateEditor::State::Browse);
        // The header is compared as a bound value with its final line break, so a store that
        // trimmed the text would give a count of 0.
        QCOMPARE(count(s("SELECT COUNT(*) FROM Print_Templates WHERE Template_Title = 'Τιμολόγιο' AND Template_HeaderRows = 5"
                         " AND Template_Header = :h"),
                       {{s("h"), s("ΤΙΜΟΛΟΓΙΟ @NUM\n")}}),
                 1);
        // The grid shows the stored template without being reopened.
        QCOMPARE(form->grid()->model()->rowCount(), 1);
    }

    void templateWithoutTitleIsRefused()
    {
        // Made before the click: the box opens inside click(), which would otherwise wait there
        // for a reply.
        Answer ok("ok_btn");
        auto form = openDesigner();
        button(form.get(), "NewTemplate_btn")->click();
        button(form.get(), "Save_btn")->click();
        QCOMPARE(ok.texts, QStringList{s("Συμπληρώστε τον τίτλο του παραστατικού.")});
        // The refusal must come before any write, so the table is still empty.
        QCOMPARE(count(s("SELECT COUNT(*) FROM Print_Templates")), 0);
    }

    // Only "Ναι" writes the change. "Όχι" and "Άκυρο" have the same outcome: the change is dropped
    // and the form still moves to the next template.
    void nextAsksAndFollowsTheAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Yes posts") << s("Ναι") << true;
        QTest::newRow("No moves on without saving") << s("Όχι") << false;
        QTest::newRow("Cancel discards too") << s("Άκυρο") << false;
    }

    void nextAsksAndFollowsTheAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(bool, saved);
        // Declarators in one statement are initialised from left to right, so "Πρώτο" is inserted
        // first and gets the first id; the designer is expected to open on it.
        const qint64 first = addTemplate(s("Πρώτο")), second = addTemplate(s("Δεύτερο"));
        Answer reply(answer.toUtf8().constData());
        auto form = openDesigner();
        QCOMPARE(form->editor()->currentId(), first);
        auto *t = form->findChild<QLineEdit *>(s("Template_Title_txt"));
        t->setText(s("Αλλαγμένο"));
        Q_EMIT t->textEdited(t->text());
        QCOMPARE(form->editor()->state(), PrintTemplateEditor::State::Edit);
        button(form.get(), "Next_btn")->click();
        QCOMPARE(reply.texts, QStringList{s("Να καταχωρηθούν οι αλλαγές ;")});
        QCOMPARE(form->editor()->currentId(), second);
        // The title comes from the table. With "Ναι" it is the typed one, otherwise the title
        // given by addTemplate().
        QCOMPARE(title(first), saved ? s("Αλλαγμένο") : s("Πρώτο"));
        QCOMPARE(t->text(), s("Δεύτερο"));
        // Browsing without changes asks nothing.
        button(form.get(), "Prior_btn")->click();
        // Still one text: going back with nothing changed raised no second question.
        QCOMPARE(reply.texts.size(), 1);
        QCOMPARE(form->editor()->currentId(), first);
    }

    // Two templates side by side: one is linked from a document code, the other has only a field
    // row of its own. The first must survive Delete, the second must go together with its field.
    void templateInUseByADocumentCodeIsKept()
    {
        const qint64 used = addTemplate(s("Σε χρήση")), free = addTemplate(s("Ελεύθερο"));
        m_tdb->db().exec(s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_Template_id) VALUES (:c, 1, :t)"),
                         {{s("c"), m_a.company}, {s("t"), used}});
        m_tdb->db().exec(s("INSERT INTO Print_Templates_Details (TemplateDetail_Template_ID, TemplateDetail_FieldCode) VALUES (:t, 'X')"),
                         {{s("t"), free}});
        // One Answer covers both deletions. A box raised by the second one would be noted too, so
        // a size that stays at 1 proves there was none.
        Answer ok("ok_btn");
        auto form = openDesigner();
        QCOMPARE(form->editor()->currentId(), used);
        button(form.get(), "Delete_btn")->click();
        QCOMPARE(ok.texts, QStringList{s("Η φόρμα χρησιμοποιείται από κωδικούς παραστατικών και δεν μπορεί να διαγραφεί.")});
        QCOMPARE(count(s("SELECT COUNT(*) FROM Print_Templates")), 2);
        // Positions count from 0, so this is the second template, the one not in use.
        form->editor()->setCurrent(1);
        button(form.get(), "Delete_btn")->click();
        QCOMPARE(ok.texts.size(), 1); // no confirmation, no notice
        QCOMPARE(count(s("SELECT COUNT(*) FROM Print_Templates")), 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Print_Templates_Details")), 0);
    }

    void fieldsBelongToTheTemplateTheEditorWasOpenedWith()
    {
        const qint64 first = addTemplate(s("Α")), second = addTemplate(s("Β"));
        // A field of the first template. The editor is opened on the second one and must start
        // with no rows.
        m_tdb->db().exec(s("INSERT INTO Print_Templates_Details (TemplateDetail_Template_ID, TemplateDetail_FieldCode) VALUES (:t, 'OTHER')"),
                         {{s("t"), first}});
        auto form = openDesigner();
        form->editor()->setCurrent(1);
        QCOMPARE(form->editor()->currentId(), second);
        // Called directly and not through its button, because the test needs the window it
        // returns. The unique_ptr then owns that window.
        std::unique_ptr<QWidget> opened(form->Fields_btnClick());
        auto *fields = qobject_cast<Tprint_template_details_form *>(opened.get());
        QVERIFY(fields);
        // With WA_DeleteOnClose left on, closing the window would delete it and the unique_ptr
        // would delete it a second time.
        fields->setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(fields->templateId(), second);
        QCOMPARE(fields->table()->rowCount(), 0);
        QCOMPARE(button(fields, "add_new")->text(), s("Νέο Template"));
        button(fields, "add_new")->click();
        // A new row is added at the end, so the last index is the one to fill.
        const int r = fields->table()->rowCount() - 1;
        fields->table()->setValue(r, s("TemplateDetail_FieldCode"), s("NUM"));
        fields->table()->setValue(r, s("TemplateDetail_FieldName"), s("voucher_number"));
        fields->table()->setValue(r, s("TemplateDetail_Length"), 6);
        button(fields, "store_btn")->click();
        // The test typed neither the template id nor the alignment. That the row is found shows
        // that the id came from the editor's template and that "Αριστερή" is what an untouched
        // alignment is stored as.
        QCOMPARE(count(s("SELECT COUNT(*) FROM Print_Templates_Details WHERE TemplateDetail_Template_ID = :t AND TemplateDetail_FieldCode = 'NUM'"
                         " AND TemplateDetail_Alignment = 'Αριστερή'"),
                       {{s("t"), second}}),
                 1);
        // A code with a space could never be matched in a template line.
        Answer ok("ok_btn");
        button(fields, "add_new")->click();
        fields->table()->setValue(fields->table()->rowCount() - 1, s("TemplateDetail_FieldCode"), s("Α Β"));
        button(fields, "store_btn")->click();
        QCOMPARE(ok.texts, QStringList{s("Ο κωδικός πεδίου είναι υποχρεωτικός, χωρίς κενά και χωρίς @.")});
        // Drops the refused row, which leaves the stored "NUM" field as row 0 for the deletion.
        fields->cancelRow();
        // Deleting a field asks nothing.
        fields->grid()->setFocusedRow(0);
        button(fields, "delete_btn")->click();
        QCOMPARE(ok.texts.size(), 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Print_Templates_Details WHERE TemplateDetail_Template_ID = :t"), {{s("t"), second}}), 0);
    }

    // Follows a template from the tables to printed text with a hand-made result set. Fields are
    // tied to the data by column name, and each field brings its own alignment, width and number
    // format.
    void storedTemplatePrintsAsDesigned()
    {
        const qint64 id = addTemplate(s("Δελτίο"));
        const QString field = s("INSERT INTO Print_Templates_Details (TemplateDetail_Template_ID, TemplateDetail_FieldCode, TemplateDetail_FieldName,"
                                " TemplateDetail_Alignment, TemplateDetail_Length, TemplateDetail_isNumber, TemplateDetail_Decimals)"
                                " VALUES (:t, :c, :n, :a, :l, :num, :dec)");
        // Adds one field to the template: code, column, alignment, width, then the number and
        // decimals settings.
        auto add = [&](const char *code, const char *name, const char *align, int len, int num, int dec) {
            m_tdb->db().exec(field, {{s("t"), id}, {s("c"), s(code)}, {s("n"), s(name)}, {s("a"), s(align)}, {s("l"), len}, {s("num"), num}, {s("dec"), dec}});
        };
        add("N", "voucher_number", "Δεξιά", 5, 0, 0);
        add("D", "voucherdetail_productdescription", "Αριστερή", 6, 0, 0);
        add("V", "VoucherDetail_FinalPrice", "Δεξιά", 8, 1, 1);
        // A width of 4 is deliberately too small for the total that will be printed in it.
        add("S", "voucher_totalvalue", "Δεξιά", 4, 1, 1);
        const printing::PrintTemplate t = printing::loadTemplate(db(), id);
        QCOMPARE(t.fields.size(), 4);
        ResultSet data;
        data.columns = {s("voucher_number"), s("voucherdetail_productdescription"), s("VoucherDetail_FinalPrice"), s("voucher_totalvalue")};
        data.rows = {{12, s("Καφές φίλτρου"), s("3.5000"), s("1234.5")}};
        const QStringList out = printing::render(t, data);
        // 12 lines and not 13: the details begin at index 2 although the header has 3 rows. The 8
        // detail rows take indexes 2 to 9, and the footer begins at 10.
        QCOMPARE(out.size(), 3 + 8 + 2 - 1);
        // "12" set to the right in 5 places gives three spaces and the number, after the "Αρ. " of
        // the template.
        QCOMPARE(out.at(0), s("Αρ.    12"));
        // The description is cut to 6 characters, "Καφές " with its space. 3.5000 becomes "3,50"
        // and is set to the right in 8 places. The line is 6 + 8 = 14 characters long, so the
        // space between @D and @V in the template adds no column.
        QCOMPARE(out.at(2), s("Καφές     3,50"));
        // 1234.5 would need 8 characters as "1.234,50". It does not fit in 4, so the field is
        // filled with asterisks and no shortened amount is printed.
        QCOMPARE(out.at(10), s("Σύνολο ****"));
    }

    // Here the template is not named by the caller: it is reached from the document through its
    // document code. The data also comes from the tables, one detail line for each product line.
    void storedDocumentPrintsWithItsCodesTemplate()
    {
        Database &d = m_tdb->db();
        const qint64 id = addTemplate(s("Απόδειξη"));
        const QString field = s("INSERT INTO Print_Templates_Details (TemplateDetail_Template_ID, TemplateDetail_FieldCode, TemplateDetail_FieldName,"
                                " TemplateDetail_Alignment, TemplateDetail_Length, TemplateDetail_isNumber, TemplateDetail_Decimals)"
                                " VALUES (:t, :c, :n, 'Δεξιά', :l, :num, 1)");
        d.exec(field, {{s("t"), id}, {s("c"), s("N")}, {s("n"), s("voucher_number")}, {s("l"), 5}, {s("num"), 0}});
        d.exec(field, {{s("t"), id}, {s("c"), s("D")}, {s("n"), s("voucherdetail_productcode")}, {s("l"), 4}, {s("num"), 0}});
        d.exec(field, {{s("t"), id}, {s("c"), s("V")}, {s("n"), s("VoucherDetail_FinalPrice")}, {s("l"), 9}, {s("num"), 1}});
        // @S stands in the footer but reads a column of the product lines, which shows which
        // line's value a footer takes.
        d.exec(field, {{s("t"), id}, {s("c"), s("S")}, {s("n"), s("voucherdetail_productcode")}, {s("l"), 4}, {s("num"), 0}});
        const qint64 code = test::insertId(d, s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_Template_id)"
                                                " VALUES (:c, 1, :t) RETURNING vouchercode_id"),
                                           {{s("c"), m_a.company}, {s("t"), id}});
        const qint64 voucher = test::insertId(d, s("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date)"
                                                   " VALUES (:c, :v, 88, :d) RETURNING Voucher_id"),
                                              {{s("c"), m_a.company}, {s("v"), code}, {s("d"), QDate(2026, 3, 9)}});
        const QString line = s("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_productcode, voucherdetail_quantity,"
                               " voucherdetail_finalPrice) VALUES (:v, :p, 1, :f)");
        d.exec(line, {{s("v"), voucher}, {s("p"), s("K1")}, {s("f"), s("1234.5")}});
        d.exec(line, {{s("v"), voucher}, {s("p"), s("K2")}, {s("f"), s("0.5")}});
        const QStringList out = printing::renderVoucher(db(), m_a.user, voucher);
        QCOMPARE(out.size(), 3 + 8 + 2 - 1);
        QCOMPARE(out.at(0), s("Αρ.    88"));
        // "K1" to the right in 4 places, then "1.234,50" to the right in 9, with a point between
        // thousands and a comma before the decimals.
        QCOMPARE(out.at(2), s("  K1 1.234,50"));
        QCOMPARE(out.at(3), s("  K2     0,50"));
        // Of the two product lines the footer shows the last one, K2.
        QCOMPARE(out.at(10), s("Σύνολο   K2"));
        // Another company's user gets nothing printed.
        const test::CompanyFixture other = test::makeCompany(d, s("Γάμμα"), s("G"));
        QCOMPARE(printing::renderVoucher(db(), other.user, voucher), QStringList());
        // cleanup() does not touch documents, so they are removed here, the lines before the
        // document they belong to.
        d.exec(s("DELETE FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"), {{s("v"), voucher}});
        d.exec(s("DELETE FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), voucher}});
    }
};

KOVIRA_DB_TEST_MAIN(TestPrintTemplatesDb)
#include "tdb_printtemplates.moc"
