// The company-setup forms as the menu opens them: each lists the demo rows of the
// logged-in company only; the company card and the shop list take a new row typed and
// stored, and refuse one without a name with a message.
#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/model/session/Session.h"
#include "core/types/Money.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Procedure.h"
#include "reference/model/forms/CodesDelete.h"
#include "reference/ui/CodesForms.h"
#include "reference/ui/CountersForms.h"
#include "reference/ui/ReferenceListForms.h"
#include "reference/ui/TCompanies_edit_form.h"
#include "reference/ui/links/LinkForms.h"
#include "reference/ui/links/LookupDelegate.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/EventQueue.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace kovira;

namespace {

// Every message box shown: its texts, answered with "Συνέχεια".
using Boxes = test::forms::LabelBoxes;
using test::forms::button;
using test::forms::createForm;
using test::forms::openForm;
using test::forms::typeCell;

} // namespace

// Runs the reference forms against one database that initTestCase fills for two companies, with a
// user of m_a logged in. Rows of m_b exist so that a list or lookup that forgets its company
// filter shows or offers something a case rejects. Qt Test runs the slots in declaration order and
// the database is not reset between them, so a case either removes what it stored or later counts
// already include it. Keep the order in mind when you add or move a case.
class TestReferenceForms : public QObject, test::forms::LoggedIn {
    Q_OBJECT
    test::CompanyFixture m_a, m_b;
    // Ids of the code template and the customer movement kind (transaction_type 1) seeded for each
    // company. The B ids serve as foreign ids: the forms must not list, offer, open or delete
    // them.
    qint64 m_codeA = 0, m_codeB = 0, m_kindA = 0, m_kindB = 0;
    // Ids of the storage kinds (transaction_type 3), the shop group, the banks, the journal and
    // the print template. The group, journal and template are inserted without a company, so they
    // have no A and B pair.
    qint64 m_storageKindA = 0, m_storageKindB = 0, m_group = 0, m_bankA = 0, m_bankB = 0, m_journal = 0, m_template = 0;

    // The text a lookup cell of a list form shows (the grid's delegate), by model row.
    static QString shownText(DataGrid *grid, int row, const QString &field)
    {
        // A grid whose delegate is not a LookupDelegate gives an empty text, so a comparison with
        // a real name fails instead of dereferencing a null pointer.
        auto *delegate = qobject_cast<reference::LookupDelegate *>(grid->view()->itemDelegate());
        const QModelIndex index = grid->view()->model()->index(row, grid->columnOf(field));
        return delegate ? delegate->textOf(index) : QString();
    }
    // The ids that the lookup of a field offers, read from row 0 of the grid. The model therefore
    // needs at least one row for the answer to mean something. When there is no lookup delegate or
    // no item list the result is empty, which callers check before they assert that a foreign id
    // is absent.
    static QList<qint64> choices(DataGrid *grid, const QString &field)
    {
        auto *delegate = qobject_cast<reference::LookupDelegate *>(grid->view()->itemDelegate());
        QList<qint64> ids;
        // The pointer from itemsOf is tested before the loop, since a column without a lookup may
        // give none. Item keys are variants and are read as integers, which fits the id columns
        // asked about here.
        if (const reference::LookupItems *items = delegate ? delegate->itemsOf(grid->view()->model()->index(0, grid->columnOf(field))) : nullptr)
            for (const auto &item : *items)
                ids << item.first.toLongLong();
        return ids;
    }
    // The top-level window of a class opened by a button, taken over by the test.
    static std::unique_ptr<QWidget> takeWindow(const char *className)
    {
        // inherits() compares the full meta-object name, so callers pass the namespace too, as in
        // "kovira::TTransactionsShops_form". Hidden windows are skipped, because a top-level
        // widget can still exist after it was closed.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits(className) && w->isVisible()) {
                // The attribute is cleared before the window goes into the unique_ptr. Otherwise
                // closing the window would make Qt delete it as well, and the pointer would free
                // it a second time.
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                return std::unique_ptr<QWidget>(w);
            }
        // An empty pointer means no visible window of that class; callers check it with QVERIFY
        // before they use it.
        return {};
    }
    // Encodes a plain image of the given size as PNG in memory. The same size gives the same
    // bytes, so the logo case can write png(300, 200) to a file and later compare the stored
    // column with a fresh call.
    static QByteArray png(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // QImage::save needs a device that is already open for writing, and the buffer writes
        // straight into bytes, so the array is complete once save returns.
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // Opens the company card and loads the logged-in company by typing its id in the search box
    // and pressing Return, the same path a user takes. Cases call it a second time to see that
    // stored values come back in a fresh form.
    std::unique_ptr<TCompanies_edit_form> ownCard()
    {
        auto form = openForm<TCompanies_edit_form>(QStringLiteral("TCompanies_edit_form"));
        auto *search = form->findChild<QLineEdit *>(QStringLiteral("search_txt"));
        search->setText(QString::number(m_a.company));
        QTest::keyClick(search, Qt::Key_Return);
        return form;
    }

    // The movement-kind editor opened on one page, as the menu command leaves it.
    static std::unique_ptr<Ttransactions_edit_form> kindsForm(int kind)
    {
        // The page is chosen by the text of Label6, which applyPresets turns into the kind: 1
        // customers, 2 suppliers, 3 storage, 4 money accounts. The label must be set first, as
        // applyPresets is the step that puts the page into effect.
        auto form = openForm<Ttransactions_edit_form>(QStringLiteral("Ttransactions_edit_form"));
        form->findChild<QLabel *>(QStringLiteral("Label6"))->setText(QString::number(kind));
        form->applyPresets();
        return form;
    }
    // Finds the model row that holds an id, or -1 when the table does not list it. Cases use it to
    // focus a row without relying on the sort order, and to check that a deleted code has left the
    // list.
    static int rowOfId(const reference::ScopedTable *table, qint64 id)
    {
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->id(row) == id)
                return row;
        return -1;
    }

private Q_SLOTS:
    // Builds the data that the cases share. Several expected row counts below follow directly from
    // what is inserted here, so an extra row for company A can change the result of cases far down
    // the class.
    void initTestCase()
    {
        Database &d = newDatabase();
        m_a = test::makeCompany(d, QStringLiteral("Άλφα"), QStringLiteral("A"));
        m_b = test::makeCompany(d, QStringLiteral("Βήτα"), QStringLiteral("B"));
        // Rights go to the user of company A alone, because that is the user who is logged in. The
        // form names granted below lack the leading T of the class names, and the New, Delete and
        // Store rights cover the buttons the cases press.
        test::grantAdminRight(d, m_a.user);
        for (const char *form : {"Companies_edit_form", "shops_form", "shopsGroups_form", "storages_form", "VouchersDesign_Form",
                                 "transactions_edit_form", "codes_form", "codesDetails_form", "VouchersCounters_form"})
            test::grantFormRights(d, m_a.user, QString::fromLatin1(form), {QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")});
        // One group without a company: the shop groups form is expected to list it although its
        // other forms filter by company.
        d.exec(QStringLiteral("INSERT INTO ShopsGroups (ShopGroup_Title) VALUES ('Βόρεια')"));
        // The ledger accounts the movement kinds' lines name: a line's code must be in the chart.
        for (const char *code : {"70.00.00", "30.00"})
            d.exec(QStringLiteral("INSERT INTO Accounts (Account_code, Account_Description) VALUES (:c, :c)"), {{QStringLiteral("c"), QString::fromLatin1(code)}});
        // Both companies get the same rows with the same texts. A list that ignored the company
        // would show two document codes of a type instead of one, so the expected count of 1
        // detects it.
        for (const auto *f : {&m_a, &m_b}) {
            // One document code per company for type 1 and one for type 2. The design and
            // numbering forms list type 1 when no preset is given, and type 2 is the purchases
            // family.
            for (int type : {1, 2})
                d.exec(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, vouchercode_description)"
                                      " VALUES (:c, :t, 'ΤΔΑ', 'Τιμολόγιο')"),
                       {{QStringLiteral("c"), f->company}, {QStringLiteral("t"), type}});
            // The single storage kind of each company. Its id is read back in the second loop
            // below, because this insert does not return it.
            d.exec(QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description)"
                                  " VALUES (:c, 3, 'ΑΓ', 'Αγορά')"),
                   {{QStringLiteral("c"), f->company}});
            const qint64 code = d.scalar(QStringLiteral("INSERT INTO codes (Code_Company_ID, Code_Title, Code_Type) VALUES (:c, 'Πελάτες', 1) RETURNING Code_ID"),
                                         {{QStringLiteral("c"), f->company}})
                                    .toLongLong();
            // Two segments per template, which is why choosing the template of company A later
            // lists two rows.
            for (int order : {1, 2})
                d.exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder, CodeDetail_FieldName, CodeDetail_FieldLength,"
                                      " CodeDetail_FieldType) VALUES (:k, :o, 'Α', 4, 'Αυτόματη Αρίθμηση')"),
                       {{QStringLiteral("k"), code}, {QStringLiteral("o"), order}});
            // The customer kind, type 1. Together with the storage kind above, each company has
            // exactly one kind on page 1 and one on page 3, and none on pages 2 and 4.
            const qint64 kind = d.scalar(QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description)"
                                                        " VALUES (:c, 1, 'ΤΙΜ', 'Τιμολόγηση') RETURNING transaction_id"),
                                         {{QStringLiteral("c"), f->company}})
                                    .toLongLong();
            (f == &m_a ? m_codeA : m_codeB) = code;
            (f == &m_a ? m_kindA : m_kindB) = kind;
        }
        // No condition is needed, as the table holds just the group inserted above.
        m_group = d.scalar(QStringLiteral("SELECT ShopGroup_id FROM ShopsGroups")).toLongLong();
        for (const auto *f : {&m_a, &m_b}) {
            (f == &m_a ? m_storageKindA : m_storageKindB) =
                d.scalar(QStringLiteral("SELECT transaction_id FROM Transactions WHERE Transaction_Company_ID = :c AND transaction_type = 3"),
                         {{QStringLiteral("c"), f->company}})
                    .toLongLong();
            (f == &m_a ? m_bankA : m_bankB) =
                d.scalar(QStringLiteral("INSERT INTO Banks (bank_company_id, bank_title) VALUES (:c, :t) RETURNING bank_id"),
                         {{QStringLiteral("c"), f->company}, {QStringLiteral("t"), f == &m_a ? QStringLiteral("Εθνική") : QStringLiteral("Άλλη")}})
                    .toLongLong();
        }
        // Only company A gets a bank account, so its card shows one account row, whose bank must
        // appear by name and not by id.
        d.exec(QStringLiteral("INSERT INTO CompaniesAccounts (CompanyAccount_Company_id, CompanyAccount_bank_id, CompanyAccount_Code) VALUES (:c, :b, 'GR-11')"),
               {{QStringLiteral("c"), m_a.company}, {QStringLiteral("b"), m_bankA}});
        // The journal and the print template belong to no company here. The numbering form must
        // show their titles when these ids are typed into its reference columns.
        m_journal = d.scalar(QStringLiteral("INSERT INTO CalendarsAccounts (CalendarAccount_Title) VALUES ('Γενικό') RETURNING CalendarAccount_id")).toLongLong();
        m_template = d.scalar(QStringLiteral("INSERT INTO Print_Templates (Template_Title) VALUES ('Τιμολόγιο 80') RETURNING Template_ID")).toLongLong();
        m_session.Company_Name = QStringLiteral("Άλφα");
        logIn(m_a);
    }

    void cleanupTestCase() { logOut(); }

    // Expected rows of each list for company A as the fixture leaves it, and whether the form has
    // a visible button for new rows. These counts hold because the cases run before the ones that
    // store new shops, codes and templates.
    void formListsOnlyTheCompanysRows_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("adds");
        QTest::newRow("shops") << "Tshops_form" << 2 << true;
        QTest::newRow("storages") << "Tstorages_form" << 2 << true;
        // Groups carry no company, so the one row is expected whoever is logged in.
        QTest::newRow("shop groups are shared") << "TshopsGroups_form" << 1 << true;
        QTest::newRow("sales document codes") << "TVouchersDesign_Form" << 1 << true;
        // With no preset applied the editor opens on the storage page, where company A has one
        // kind.
        QTest::newRow("storage movement kinds") << "Ttransactions_edit_form" << 1 << true;
        QTest::newRow("code templates") << "Tcodes_form" << 1 << true;
        // Zero rows although both templates have segments: the list stays empty until selectCode
        // picks a template.
        QTest::newRow("code segments, none before a template is chosen") << "TcodesDetails_form" << 0 << true;
        // The numbering forms work on existing codes and kinds, so their button for new rows must
        // stay hidden; storing is still possible.
        QTest::newRow("sales document numbering") << "TVouchersCounters_form" << 1 << false;
        QTest::newRow("movement numbering per shop, no kind") << "TTransactionsShops_form" << 0 << false;
    }
    void formListsOnlyTheCompanysRows()
    {
        QFETCH(QString, className);
        QFETCH(int, rows);
        QFETCH(bool, adds);
        auto form = openForm(className);
        QVERIFY(form);
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        QVERIFY(grid);
        QCOMPARE(grid->model()->rowCount(), rows);
        QCOMPARE(button(form.get(), "add_new")->isVisible(), adds);
        // The enabled state is checked only where the button is shown, since it says nothing for a
        // form that hides it.
        if (adds)
            QVERIFY(button(form.get(), "add_new")->isEnabled());
        QVERIFY(button(form.get(), "store_btn")->isEnabled());
    }

    void documentFamilyComesFromThePreset_data()
    {
        // The rows column is the count before the case adds its own code. Company A has one code
        // of type 2 and none of type 1089.
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("rows");
        QTest::newRow("purchases") << 2 << 1;
        QTest::newRow("general ledger, none yet") << 1089 << 0;
    }
    void documentFamilyComesFromThePreset()
    {
        QFETCH(int, family);
        QFETCH(int, rows);
        Boxes boxes;
        boxes.answer = QStringLiteral("ΝΑΙ"); // a purchase code without kinds is asked about
        auto form = openForm(QStringLiteral("TVouchersDesign_Form"));
        // The menu hands over the family as a dynamic property. It takes effect once applyPresets
        // runs, which is called by name because the form is held here as a plain widget.
        form->setProperty("CustomerType", family);
        QVERIFY(QMetaObject::invokeMethod(form.get(), "applyPresets"));
        QCOMPARE(form->findChild<DataGrid *>(QStringLiteral("grid"))->model()->rowCount(), rows);
        // A new code is stamped with the family of the form.
        button(form.get(), "add_new")->click();
        QVERIFY(button(form.get(), "store_btn")->isEnabled());
        button(form.get(), "store_btn")->click();
        // A new purchase code has no movement kinds, so storing it raises one question; the
        // general ledger family stores without asking.
        QCOMPARE(boxes.texts.size(), family == 2 ? 1 : 0);
        // The new row was given no family by the test, so finding it under this type shows that
        // the form stamped it. Purchases go from 1 to 2 and the ledger family from 0 to 1. These
        // codes stay in the database, and the ledger code is what the numbering case for 1089
        // finds later.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM VouchersCodes WHERE vouchercode_company_id = :c AND vouchercode_Type = :t"),
                       {{QStringLiteral("c"), m_a.company}, {QStringLiteral("t"), family}}),
                 rows + 1);
    }

    // Documents of a code without movement kinds would move neither stock nor a ledger.
    void codeWithoutMovementKindsAsksBeforeItIsStored_data()
    {
        // The answer is set even in the row where nothing is asked. There it is "ΟΧΙ", so an
        // unexpected question would also stop the store and show up in the count.
        QTest::addColumn<bool>("withKinds");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("stored");
        QTest::newRow("no kinds, yes stores") << false << QStringLiteral("ΝΑΙ") << true << true;
        QTest::newRow("no kinds, no keeps it unsaved") << false << QStringLiteral("ΟΧΙ") << true << false;
        QTest::newRow("with kinds, nothing asked") << true << QStringLiteral("ΟΧΙ") << false << true;
    }
    void codeWithoutMovementKindsAsksBeforeItIsStored()
    {
        QFETCH(bool, withKinds);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, stored);
        Boxes boxes;
        boxes.answer = answer;
        auto form = openForm(QStringLiteral("TVouchersDesign_Form"));
        form->setProperty("CustomerType", 1);
        QVERIFY(QMetaObject::invokeMethod(form.get(), "applyPresets"));
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        // The count is taken relative to the current state, because earlier cases have left codes
        // in the company.
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM VouchersCodes WHERE vouchercode_company_id = :c"), {{QStringLiteral("c"), m_a.company}});
        button(form.get(), "add_new")->click();
        // add_new appends, so the new code is the last row of the model.
        const int row = grid->model()->rowCount() - 1;
        // The description identifies the code in three places: in the text of the question, and in
        // both delete statements at the end.
        typeCell(grid, row, QStringLiteral("vouchercode_description"), QStringLiteral("Δελτίο Παραγγελίας"));
        // One kind is enough to avoid the question; the storage kind stands in for all the kind
        // columns here.
        if (withKinds)
            typeCell(grid, row, QStringLiteral("vouchercode_storageTransaction_id"), m_storageKindA);
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.saw(QStringLiteral("Δελτίο Παραγγελίας")), asked);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM VouchersCodes WHERE vouchercode_company_id = :c"), {{QStringLiteral("c"), m_a.company}}),
                 before + (stored ? 1 : 0));
        // The other cases see the company's codes as they were.
        db().exec(QStringLiteral("DELETE FROM VouchersCodesShops WHERE VoucherCodeShop_VoucherCode_id IN"
                                 " (SELECT vouchercode_id FROM VouchersCodes WHERE vouchercode_description = 'Δελτίο Παραγγελίας')"));
        db().exec(QStringLiteral("DELETE FROM VouchersCodes WHERE vouchercode_description = 'Δελτίο Παραγγελίας'"));
    }

    // The sixteen flag columns say what each flag moves on the page.
    void movementFlagsAreHeadedByTheirMeaning_data()
    {
        // The same flag number has a meaning that depends on the page. A header is the number
        // followed by its legend, or the bare number where the page has none, as with flag 12 for
        // suppliers.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("header");
        QTest::newRow("customers: debit") << 1 << 1 << QStringLiteral("1. Χρέωση");
        QTest::newRow("customers: salesman's turnover") << 1 << 12 << QStringLiteral("12. Τζίρος Πωλητή");
        QTest::newRow("suppliers: no salesman") << 2 << 12 << QStringLiteral("12");
        QTest::newRow("storage: quantity out") << 3 << 3 << QStringLiteral("3. Ποσ. Εξαγωγών");
        QTest::newRow("money accounts: pending") << 4 << 4 << QStringLiteral("4. Εκκρεμή");
        QTest::newRow("no legend") << 3 << 15 << QStringLiteral("15");
    }
    void movementFlagsAreHeadedByTheirMeaning()
    {
        QFETCH(int, kind);
        QFETCH(int, flag);
        QFETCH(QString, header);
        // The form is built for one page, and the headers are read from the model the view really
        // uses, so the case checks what the user sees above the flag column.
        auto form = kindsForm(kind);
        QAbstractItemModel *model = form->grid()->view()->model();
        const int column = form->grid()->columnOf(QStringLiteral("transaction_flag%1").arg(flag));
        QCOMPARE(model->headerData(column, Qt::Horizontal).toString(), header);
    }

    void newCodeTemplateIsStoredInTheCompany()
    {
        Boxes boxes;
        auto form = openForm(QStringLiteral("Tcodes_form"));
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        // The company is not typed anywhere. The count below filters on it, so the case fails
        // unless the form fills in the company itself.
        button(form.get(), "add_new")->click();
        const int row = grid->model()->rowCount() - 1;
        typeCell(grid, row, QStringLiteral("Code_Title"), QStringLiteral("Προϊόντα"));
        typeCell(grid, row, QStringLiteral("Code_Type"), 3);
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM codes WHERE Code_Company_ID = :c AND Code_Title = 'Προϊόντα'"), {{QStringLiteral("c"), m_a.company}}), 1);
        // One template from the fixture plus the new one, as listed after the store.
        QCOMPARE(grid->model()->rowCount(), 2);
    }

    // Walks the segment form through three states: no template, a template of another company, and
    // an own one. The first two must leave the list empty, and only the last lets a segment be
    // added.
    void segmentsFollowTheChosenTemplate()
    {
        auto form = openForm(QStringLiteral("TcodesDetails_form"));
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        // The combo box is looked up by the template id it carries as item data, so findData gives
        // -1 for a template that is not offered.
        auto *lookup = form->findChild<QComboBox *>(QStringLiteral("code_lookup"));
        QVERIFY(lookup);
        QVERIFY(lookup->findData(m_codeA) >= 0);
        QCOMPARE(lookup->findData(m_codeB), -1); // another company's template is not offered
        // No segment is added before a template is chosen.
        button(form.get(), "add_new")->click();
        QCOMPARE(grid->model()->rowCount(), 0);
        // Calls the slot directly, past the combo box, to show that the form itself refuses the
        // foreign template and not just the list of choices.
        QVERIFY(QMetaObject::invokeMethod(form.get(), "selectCode", Q_ARG(qint64, m_codeB)));
        QCOMPARE(grid->model()->rowCount(), 0);
        QVERIFY(QMetaObject::invokeMethod(form.get(), "selectCode", Q_ARG(qint64, m_codeA)));
        QCOMPARE(grid->model()->rowCount(), 2);
        // A new segment is stamped with the chosen template.
        button(form.get(), "add_new")->click();
        // Rows 0 and 1 are the seeded segments, so the added one sits at index 2. Its order is 3,
        // the next one after the two seeded.
        typeCell(grid, 2, QStringLiteral("CodeDetail_FieldOrder"), 3);
        typeCell(grid, 2, QStringLiteral("CodeDetail_FieldType"), QStringLiteral("Κείμενο"));
        button(form.get(), "store_btn")->click();
        // The template was not typed, so the third segment counted under m_codeA got its template
        // from the current choice.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM codesDetails WHERE CodeDetail_Code_ID = :k"), {{QStringLiteral("k"), m_codeA}}), 3);
        QCOMPARE(grid->model()->rowCount(), 3);
    }

    // Calls the delete functions without a form. Their result is 0 when the row belongs to another
    // company and 1 when an own template is removed, in which case its segments must go with it.
    void codeDeleteStaysInTheCompany()
    {
        Database &d = db();
        // Any segment of the other company's template would do; MIN simply picks one of the two.
        const qint64 other = d.scalar(QStringLiteral("SELECT MIN(CodeDetail_ID) FROM codesDetails WHERE CodeDetail_Code_ID = :k"), {{QStringLiteral("k"), m_codeB}}).toLongLong();
        QCOMPARE(reference::deleteCodeDetail(d, m_a.company, other), 0);
        QCOMPARE(reference::deleteCode(d, m_a.company, m_codeB), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM codes WHERE Code_ID = :k"), {{QStringLiteral("k"), m_codeB}}), 1);
        // A separate template is made for the successful delete, so that the fixture's template
        // keeps its segments for other cases.
        const qint64 spare = d.scalar(QStringLiteral("INSERT INTO codes (Code_Company_ID, Code_Title) VALUES (:c, 'Παλιός') RETURNING Code_ID"),
                                      {{QStringLiteral("c"), m_a.company}})
                                 .toLongLong();
        d.exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder) VALUES (:k, 1)"), {{QStringLiteral("k"), spare}});
        QCOMPARE(reference::deleteCode(d, m_a.company, spare), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM codesDetails WHERE CodeDetail_Code_ID = :k"), {{QStringLiteral("k"), spare}}), 0);
    }

    void numberingFamilyComesFromThePreset_data()
    {
        // Two property names lead to the same setting in the numbering form. The first row uses
        // its own name and the second the name that the design form reads.
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("perShop");
        QTest::newRow("purchases") << "VoucherCode_type" << 2 << true;
        QTest::newRow("general ledger, as the design form reads it") << "CustomerType" << 1089 << false;
    }
    void numberingFamilyComesFromThePreset()
    {
        QFETCH(QString, preset);
        QFETCH(int, family);
        QFETCH(bool, perShop);
        // The expected count is read from the database, since codes were added above. For the
        // ledger family it relies on the code that documentFamilyComesFromThePreset stored; the
        // check that follows stops the case if there is none, because comparing zero with zero
        // would prove nothing.
        const int rows = count(QStringLiteral("SELECT COUNT(*) FROM VouchersCodes WHERE vouchercode_company_id = :c AND vouchercode_Type = :t"),
                               {{QStringLiteral("c"), m_a.company}, {QStringLiteral("t"), family}});
        QVERIFY(rows > 0);
        auto form = openForm(QStringLiteral("TVouchersCounters_form"));
        // The temporary byte array lives until the end of the full statement, so the pointer given
        // to setProperty is valid for the whole call.
        form->setProperty(preset.toLatin1().constData(), family);
        QVERIFY(QMetaObject::invokeMethod(form.get(), "applyPresets"));
        QCOMPARE(qobject_cast<TVouchersCounters_form *>(form.get())->family(), family);
        QCOMPARE(form->findChild<DataGrid *>(QStringLiteral("grid"))->model()->rowCount(), rows);
        // The grid with numbers per shop is shown for purchases and hidden for the general ledger
        // family.
        QCOMPARE(form->findChild<DataGrid *>(QStringLiteral("shops_grid"))->isVisible(), perShop);
    }

    // Starts with a sales code that may have no shop rows yet. A first store is followed by a
    // refresh that must list one row for each of the two shops. A number typed in the first row is
    // then stored and counted, and company B must have received no rows.
    void numberingStoreCreatesTheShopRowsOfTheVisibleShops()
    {
        auto form = openForm(QStringLiteral("TVouchersCounters_form"));
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        auto *shops = form->findChild<DataGrid *>(QStringLiteral("shops_grid"));
        QCOMPARE(grid->model()->rowCount(), 1);
        grid->setFocusedRow(0);
        // This store happens before anything is typed; the two shop rows checked below are
        // expected after it.
        button(form.get(), "store_btn")->click();
        grid->setFocusedRow(0);
        QVERIFY(QMetaObject::invokeMethod(form.get(), "refresh"));
        QCOMPARE(shops->model()->rowCount(), 2);
        // The value 41 marks the row so that the count can tell the typed number from the other
        // shop's row.
        typeCell(shops, 0, QStringLiteral("VoucherCodeShop_number"), 41);
        button(form.get(), "store_btn")->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM VouchersCodesShops WHERE VoucherCodeShop_Company_ID = :c AND VoucherCodeShop_number = 41"),
                       {{QStringLiteral("c"), m_a.company}}),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM VouchersCodesShops WHERE VoucherCodeShop_Company_ID = :c"), {{QStringLiteral("c"), m_b.company}}), 0);
    }

    void movementNumberingListsOnlyTheCompanysKind()
    {
        // Run before the form opens. Choosing the own kind below is then expected to list two
        // rows, one for each shop of the company.
        db().call(QStringLiteral("TransactionsShops_Update"), {{QStringLiteral("@User_ID"), m_a.user}});
        auto form = openForm(QStringLiteral("TTransactionsShops_form"));
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        auto *label = form->findChild<QLabel *>(QStringLiteral("transaction_lbl"));
        // Choosing the foreign kind must look like choosing nothing: no rows and an empty caption,
        // so not even its name is revealed.
        QVERIFY(QMetaObject::invokeMethod(form.get(), "setTransaction", Q_ARG(qint64, m_kindB)));
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(label->text(), QString());
        // The same form then accepts an own kind, which also shows that the refused call did not
        // leave it unusable.
        QVERIFY(QMetaObject::invokeMethod(form.get(), "setTransaction", Q_ARG(qint64, m_kindA)));
        QCOMPARE(label->text(), QStringLiteral("[ΤΙΜ] - Τιμολόγηση"));
        QCOMPARE(grid->model()->rowCount(), 2);
        QVERIFY(button(form.get(), "store_btn")->isEnabled());
        typeCell(grid, 0, QStringLiteral("TransactionShop_number"), 7);
        button(form.get(), "store_btn")->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TransactionsShops WHERE TransactionShop_Transaction_id = :t AND TransactionShop_number = 7"),
                       {{QStringLiteral("t"), m_kindA}}),
                 1);
    }

    // The form must fill in the company by itself, since the case types only a code and a name.
    // The shop stays stored, so company A has three shops from here on.
    void newShopTypedIsStoredInTheCompany()
    {
        Boxes boxes;
        auto form = openForm(QStringLiteral("Tshops_form"));
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        button(form.get(), "add_new")->click();
        const int row = grid->model()->rowCount() - 1;
        typeCell(grid, row, QStringLiteral("shop_code"), QStringLiteral("A9"));
        typeCell(grid, row, QStringLiteral("shop_name"), QStringLiteral("Πάτρα"));
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Shops WHERE shop_company_id = :c AND shop_name = 'Πάτρα'"), {{QStringLiteral("c"), m_a.company}}), 1);
        QCOMPARE(grid->model()->rowCount(), 3); // reloaded from the database
    }

    // The refusal has three parts: one message, no new row in the table, and the typed row still
    // in the grid. The count covers every company, so a shop stored under a wrong one would be
    // noticed too.
    void shopWithoutNameIsRefusedWithAMessage()
    {
        Boxes boxes;
        auto form = openForm(QStringLiteral("Tshops_form"));
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM Shops"));
        button(form.get(), "add_new")->click();
        typeCell(grid, grid->model()->rowCount() - 1, QStringLiteral("shop_code"), QStringLiteral("A8"));
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Shops")), before);
        // The typed row stays for the user to complete.
        QCOMPARE(grid->value(grid->model()->rowCount() - 1, QStringLiteral("shop_code")).toString(), QStringLiteral("A8"));
    }

    // The ids of the fixture can be used here because Qt Test runs initTestCase before it asks for
    // the rows of a case. An empty caption means that the card must stay blank.
    void companyCardOpensOnlyTheUsersCompany_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("captionLine");
        QTest::newRow("own id") << QString::number(m_a.company) << QStringLiteral("[%1]Άλφα").arg(m_a.company);
        // The name is typed in lower case with its accent, so the match has to ignore case for
        // Greek letters as well.
        QTest::newRow("own name, any case") << QStringLiteral("άλφα") << QStringLiteral("[%1]Άλφα").arg(m_a.company);
        QTest::newRow("other company's id") << QString::number(m_b.company) << QString();
        QTest::newRow("no match") << QStringLiteral("Γάμμα") << QString();
    }
    void companyCardOpensOnlyTheUsersCompany()
    {
        QFETCH(QString, typed);
        QFETCH(QString, captionLine);
        auto form = openForm(QStringLiteral("TCompanies_edit_form"));
        QVERIFY(form);
        auto *search = form->findChild<QLineEdit *>(QStringLiteral("search_txt"));
        search->setText(typed);
        // The search runs on Return; setting the text alone does not load a company.
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("header_lbl"))->text(), captionLine);
        // The name field is checked besides the caption, so that a refused search is known to fill
        // neither of them.
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("company_name"))->text(), captionLine.isEmpty() ? QString() : QStringLiteral("Άλφα"));
    }

    void newCompanyTypedIsStored()
    {
        Boxes boxes;
        auto form = openForm(QStringLiteral("TCompanies_edit_form"));
        button(form.get(), "add_new")->click();
        // While a new company is unsaved, the delete button turns into the button that drops the
        // changes. It returns to its normal caption once the company is stored.
        QCOMPARE(button(form.get(), "delete_btn")->text(), QStringLiteral("Ακύρωση αλλαγών"));
        auto *name = form->findChild<QLineEdit *>(QStringLiteral("company_name"));
        name->setFocus();
        // QTest::keyClicks sends characters through Latin-1, so the name is in Latin letters;
        // Greek text would not arrive as typed.
        QTest::keyClicks(name, QStringLiteral("Gamma"));
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts, QStringList());
        const qint64 id = db().scalar(QStringLiteral("SELECT company_id FROM Companies WHERE company_name = 'Gamma'")).toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("header_lbl"))->text(), QStringLiteral("[%1]Gamma").arg(id));
        // The case never touches this field, so the value 1 is what the form gives a new company
        // by default.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Company_bonusIsActiveCalcOnValue FROM Companies WHERE company_id = :i"), {{QStringLiteral("i"), id}}).toInt(), 1);
        QCOMPARE(button(form.get(), "delete_btn")->text(), QStringLiteral("Διαγραφή"));
    }

    void companyWithoutNameIsRefusedWithAMessage()
    {
        Boxes boxes;
        auto form = openForm(QStringLiteral("TCompanies_edit_form"));
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM Companies"));
        button(form.get(), "add_new")->click();
        // A field other than the name is filled, which makes the card worth storing but leaves out
        // the one thing it requires. The typed city must survive the refusal.
        QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("company_city")), QStringLiteral("Patra"));
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().contains(QStringLiteral("Συμπληρώστε την επωνυμία της εταιρίας.")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Companies")), before);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("company_city"))->text(), QStringLiteral("Patra"));
    }

    void lookupColumnsShowTheCompanysNames_data()
    {
        // Each row names a lookup column, the value to put in row 0 and the text that must be
        // shown for it. Where the lookup depends on the company, the last column holds an id of
        // company B that must not be among the choices.
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("typed"); // invalid: the stored value of row 0
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("foreign"); // an id of the other company never offered (0: none)
        // Nothing is typed here: the storage already has a shop, and the cell must show company
        // and shop as text in place of the id.
        QTest::newRow("storage's shop") << "Tstorages_form" << "storage_shop_id" << QVariant() << QStringLiteral("Άλφα A1") << m_b.shop1;
        QTest::newRow("shop's group") << "Tshops_form" << "shop_ShopGroup_id" << QVariant(m_group) << QStringLiteral("Βόρεια") << qint64(0);
        QTest::newRow("document code's storage kind") << "TVouchersDesign_Form" << "vouchercode_storageTransaction_id" << QVariant(m_storageKindA)
                                                      << QStringLiteral("ΑΓ - Αγορά") << m_storageKindB;
        QTest::newRow("document code's customer kind") << "TVouchersDesign_Form" << "vouchercode_customerTransaction_id" << QVariant(m_kindA)
                                                       << QStringLiteral("ΤΙΜ - Τιμολόγηση") << m_kindB;
        // Fixed choices work like ids: the stored value is a number such as -1, and the cell shows
        // its meaning. No foreign id applies, hence 0.
        QTest::newRow("document code's summary effect") << "TVouchersDesign_Form" << "VoucherCode_KepyoCount" << QVariant(-1) << QStringLiteral("Μειώνει")
                                                        << qint64(0);
        QTest::newRow("movement kind's summary effect") << "Ttransactions_edit_form" << "Transaction_KepyoValue" << QVariant(0)
                                                        << QStringLiteral("Δεν επηρεάζει") << qint64(0);
        QTest::newRow("numbering's ledger entry kind") << "TVouchersCounters_form" << "VoucherCode_Type2" << QVariant(2) << QStringLiteral("Ισολογισμού")
                                                       << qint64(0);
        // The columns document entry reads, set in both forms, and the numbering's references.
        for (const char *form : {"TVouchersDesign_Form", "TVouchersCounters_form"}) {
            const QString f = QString::fromLatin1(form);
            QTest::addRow("%s: line descriptions", form) << f << "VoucherCode_ProductDescription_id" << QVariant(4) << QStringLiteral("Τύπος / Περιγραφή")
                                                        << qint64(0);
            QTest::addRow("%s: serial state", form) << f << "VoucherCode_SNStatus_id" << QVariant(3) << QStringLiteral("Πώληση") << qint64(0);
        }
        QTest::newRow("numbering's journal") << "TVouchersCounters_form" << "VoucherCode_CalendarAccount_id" << QVariant(m_journal) << QStringLiteral("Γενικό")
                                             << qint64(0);
        QTest::newRow("numbering's template") << "TVouchersCounters_form" << "vouchercode_Template_id" << QVariant(m_template)
                                              << QStringLiteral("Τιμολόγιο 80") << qint64(0);
    }

    // The production check is a flag of both forms; each stores what is typed.
    void productionCheckIsStoredFromBothForms_data()
    {
        QTest::addColumn<QString>("className");
        QTest::newRow("design") << "TVouchersDesign_Form";
        QTest::newRow("numbering") << "TVouchersCounters_form";
    }
    void productionCheckIsStoredFromBothForms()
    {
        QFETCH(QString, className);
        Boxes boxes;
        // The seeded code may have no movement kinds, in which case storing it from the design
        // form asks first; the answer lets the store go on.
        boxes.answer = QStringLiteral("ΝΑΙ");
        auto form = openForm(className);
        auto *list = qobject_cast<reference::ReferenceListForm *>(form.get());
        QVERIFY(list);
        // Looks up the row of the first listed id, which is row 0. The same row serves both passes
        // of the loop.
        const int row = rowOfId(list->table(), list->table()->id(0));
        // Switches the flag on and then off, so a form that stores just one of the two states
        // fails. The serial state changes along with it, 4 and then 2, which shows that both
        // columns are written in one store.
        for (const bool on : {true, false}) {
            typeCell(list->grid(), row, QStringLiteral("VoucherCode_CheckProductElementsQuantities"), on);
            typeCell(list->grid(), row, QStringLiteral("VoucherCode_SNStatus_id"), on ? 4 : 2);
            button(form.get(), "store_btn")->click();
            QCOMPARE(db().scalar(QStringLiteral("SELECT VoucherCode_CheckProductElementsQuantities FROM VouchersCodes WHERE vouchercode_id = :c"),
                                 {{QStringLiteral("c"), list->table()->id(row)}})
                         .toInt(),
                     on ? 1 : 0);
            QCOMPARE(db().scalar(QStringLiteral("SELECT VoucherCode_SNStatus_id FROM VouchersCodes WHERE vouchercode_id = :c"),
                                 {{QStringLiteral("c"), list->table()->id(row)}})
                         .toInt(),
                     on ? 4 : 2);
        }
    }

    // Deleting a code: the question, then the answer of each result, from either form.
    void codeDeleteAnswersEachResult_data()
    {
        // Both forms edit the same codes, so each runs the two outcomes: a code with a document is
        // kept and a free one is deleted. The answer column is the text of the second message.
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("withDocument");
        QTest::addColumn<QString>("answer");
        for (const char *form : {"TVouchersDesign_Form", "TVouchersCounters_form"}) {
            QTest::addRow("%s: in use", form) << QString::fromLatin1(form) << true << QStringLiteral("Η διαγραφή δεν ολοκληρώθηκε λόγω ύπαρξης παραστατικών.");
            QTest::addRow("%s: free", form) << QString::fromLatin1(form) << false << QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία.");
        }
    }
    void codeDeleteAnswersEachResult()
    {
        QFETCH(QString, className);
        QFETCH(bool, withDocument);
        QFETCH(QString, answer);
        Database &d = db();
        // A code of its own for each row, of type 1 because both forms list that family when no
        // preset is applied.
        const qint64 code = d.scalar(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_order, vouchercode_code,"
                                                    " vouchercode_description) VALUES (:c, 1, -1, 'ΣΒΗ', 'Προς διαγραφή') RETURNING vouchercode_id"),
                                     {{QStringLiteral("c"), m_a.company}})
                                .toLongLong();
        // One document that uses the code is enough to block the delete.
        if (withDocument)
            d.exec(QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_date) VALUES (:c, :v, :d)"),
                   {{QStringLiteral("c"), m_a.company}, {QStringLiteral("v"), code}, {QStringLiteral("d"), QDate(2026, 3, 1)}});
        Boxes boxes;
        boxes.answer = QStringLiteral("ΝΑΙ");
        auto form = openForm(className);
        auto *list = qobject_cast<reference::ReferenceListForm *>(form.get());
        const int row = rowOfId(list->table(), code);
        QVERIFY(row >= 0);
        // The delete button works on the focused row, so the focus must be on this code before the
        // click.
        list->grid()->setFocusedRow(row);
        button(form.get(), "delete_btn")->click();
        // Exactly two boxes: the question and then the result. The answer "ΝΑΙ" is given to both.
        QCOMPARE(boxes.texts.size(), 2);
        QVERIFY2(boxes.texts.at(0).contains(QStringLiteral("Είστε σίγουρος για τη διαγραφή του τύπου παραστατικών ;")), qPrintable(boxes.texts.at(0)));
        QVERIFY2(boxes.texts.at(1).contains(answer), qPrintable(boxes.texts.at(1)));
        // The list and the table must agree. With a document the code is still in both; without
        // one it is gone from both.
        QCOMPARE(rowOfId(list->table(), code) >= 0, withDocument);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM VouchersCodes WHERE vouchercode_id = :c"), {{QStringLiteral("c"), code}}), withDocument ? 1 : 0);
        // Documents go first, then the shop rows and last the code, so no row is left that names a
        // deleted code. After a successful delete the last statement has nothing to remove.
        d.exec(QStringLiteral("DELETE FROM Vouchers WHERE voucher_vouchercode_id = :c"), {{QStringLiteral("c"), code}});
        d.exec(QStringLiteral("DELETE FROM VouchersCodesShops WHERE VoucherCodeShop_VoucherCode_id = :c"), {{QStringLiteral("c"), code}});
        d.exec(QStringLiteral("DELETE FROM VouchersCodes WHERE vouchercode_id = :c"), {{QStringLiteral("c"), code}});
    }

    // An inactive code is struck out in the design list unless its row is selected.
    void inactiveCodeIsStruckOutInTheDesignList_data()
    {
        // The selected column covers the exception: an inactive code is struck out, yet the same
        // code is drawn normally while its row is selected.
        QTest::addColumn<QVariant>("active");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("struckOut");
        QTest::newRow("active") << QVariant(1) << false << false;
        QTest::newRow("inactive") << QVariant(0) << false << true;
        QTest::newRow("inactive, selected") << QVariant(0) << true << false;
    }
    void inactiveCodeIsStruckOutInTheDesignList()
    {
        QFETCH(QVariant, active);
        QFETCH(bool, selected);
        QFETCH(bool, struckOut);
        // Sets all codes of the company, so it does not matter which of them is listed in row 0.
        db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_isActive = :a WHERE vouchercode_company_id = :c"),
                  {{QStringLiteral("a"), active}, {QStringLiteral("c"), m_a.company}});
        auto form = openForm<TVouchersDesign_Form>(QStringLiteral("TVouchersDesign_Form"));
        const QModelIndex cell = form->grid()->view()->model()->index(0, form->grid()->columnOf(QStringLiteral("vouchercode_description")));
        auto *delegate = qobject_cast<reference::LookupDelegate *>(form->grid()->view()->itemDelegate());
        // The delegate is asked for its style directly, without painting. The option starts with
        // no state, and the selected flag is added by hand to stand for a selected row.
        QStyleOptionViewItem option;
        if (selected)
            option.state |= QStyle::State_Selected;
        delegate->initStyleOption(&option, cell);
        QCOMPARE(option.font.strikeOut(), struckOut);
        // Puts the codes back to active, as the next data row and the cases after it work on the
        // same codes.
        db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_isActive = 1 WHERE vouchercode_company_id = :c"), {{QStringLiteral("c"), m_a.company}});
    }
    // Types the value, if there is one, and compares the shown text, the value behind it and the
    // list of choices. Nothing is stored, so the changes end with the form and the rows do not
    // affect each other.
    void lookupColumnsShowTheCompanysNames()
    {
        QFETCH(QString, className);
        QFETCH(QString, field);
        QFETCH(QVariant, typed);
        QFETCH(QString, shown);
        QFETCH(qint64, foreign);
        Boxes boxes;
        auto form = openForm(className);
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("grid"));
        // Row 0 is used for typing and for reading the choices, so an empty list would make the
        // checks below meaningless.
        QVERIFY(grid->model()->rowCount() > 0);
        if (typed.isValid())
            typeCell(grid, 0, field, typed);
        QCOMPARE(shownText(grid, 0, field), shown);
        // The id stays the stored value.
        if (typed.isValid())
            QCOMPARE(grid->value(0, field).toLongLong(), typed.toLongLong());
        const QList<qint64> offered = choices(grid, field);
        // An empty list would pass the check for the foreign id without proving anything, so it is
        // ruled out first.
        QVERIFY(!offered.isEmpty());
        if (foreign)
            QVERIFY(!offered.contains(foreign));
    }

    // Covers the three situations of the numbering button: on a storage page it is hidden and
    // opening is refused, on a stored customer kind it opens the form for that kind, and on an
    // unsaved kind opening is refused again.
    void movementNumberingPerShopOpensOnlyForStoredCustomerKinds()
    {
        Boxes boxes;
        auto form = openForm<Ttransactions_edit_form>(QStringLiteral("Ttransactions_edit_form"));
        auto *numbering = button(form.get(), "TransactionsShops_btn");
        QVERIFY(!numbering->isVisible()); // storage kinds
        QVERIFY(!form->openShopNumbering());
        // Switches the open form to the customer page by the same label and applyPresets step that
        // kindsForm uses for a new one.
        form->findChild<QLabel *>(QStringLiteral("Label6"))->setText(QStringLiteral("1"));
        form->applyPresets();
        QVERIFY(numbering->isVisible());
        QCOMPARE(form->grid()->model()->rowCount(), 1);
        // The opened form takes its kind from the focused row, which is checked through
        // transactionId below.
        form->grid()->setFocusedRow(0);
        numbering->click();
        std::unique_ptr<QWidget> opened = takeWindow("kovira::TTransactionsShops_form");
        QVERIFY(opened);
        auto *shops = qobject_cast<TTransactionsShops_form *>(opened.get());
        QCOMPARE(shops->transactionId(), m_kindA);
        QCOMPARE(shops->findChild<QLabel *>(QStringLiteral("transaction_lbl"))->text(), QStringLiteral("[ΤΙΜ] - Τιμολόγηση"));
        QCOMPARE(shownText(shops->grid(), 0, QStringLiteral("TransactionShop_Shop_id")), QStringLiteral("Άλφα A1"));
        // Closes the numbering window before the test goes on with the editor that opened it.
        opened.reset();
        // A kind typed but not stored has no numbering yet.
        button(form.get(), "add_new")->click();
        // The row just added has no stored id, so there is nothing that numbers per shop could
        // belong to.
        form->grid()->setFocusedRow(form->grid()->model()->rowCount() - 1);
        QVERIFY(!form->openShopNumbering());
    }

    void designFormOpensTheVatLinksOfItsFamily_data()
    {
        QTest::addColumn<int>("family");
        QTest::newRow("sales") << 1;
        QTest::newRow("purchases") << 2;
    }
    void designFormOpensTheVatLinksOfItsFamily()
    {
        QFETCH(int, family);
        Boxes boxes;
        // The form is created and given its family before it is shown, so the button's target
        // depends on the preset and not on a later change.
        auto form = createForm<TVouchersDesign_Form>(QStringLiteral("TVouchersDesign_Form"));
        form->setProperty("CustomerType", family);
        form->applyPresets();
        form->show();
        QCOMPARE(button(form.get(), "VatCategories_btn")->text(), QStringLiteral("ΦΠΑ - Κατηγορίες Πρ."));
        button(form.get(), "VatCategories_btn")->click();
        std::unique_ptr<QWidget> opened = takeWindow("kovira::TVouchersCodesConnectProductCategories_Form");
        QVERIFY(opened);
        // The opened window must have taken over the family: 1 for sales and 2 for purchases.
        QCOMPARE(qobject_cast<TVouchersCodesConnectProductCategories_Form *>(opened.get())->table()->family(), family);
    }

    void companyCardBonusPageStoresThePolicy()
    {
        Boxes boxes;
        auto form = ownCard();
        // click() toggles the box. The stored value 1 expected below relies on the policy being
        // off for the fixture's company.
        form->findChild<QCheckBox *>(QStringLiteral("company_BonusIsActive"))->click();
        auto *percentage = form->findChild<QLineEdit *>(QStringLiteral("company_BonusPercentage"));
        percentage->setFocus();
        // Selecting the old text makes the typed digits replace it instead of being added to it.
        percentage->selectAll();
        // The field uses a decimal comma. The typed "4,25" must be stored as the amount 4.25 and
        // shown again with the comma.
        QTest::keyClicks(percentage, QStringLiteral("4,25"));
        auto *base = form->findChild<QComboBox *>(QStringLiteral("Company_bonusIsActiveCalcOnValue"));
        QCOMPARE(base->currentText(), QStringLiteral("Καθαρή Αξία"));
        // The choice is made by its text, so the case does not depend on the order of items.
        // "Συνολική Αξία" is stored as 2, while a new company starts with 1.
        base->setCurrentIndex(base->findText(QStringLiteral("Συνολική Αξία")));
        form->findChild<QRadioButton *>(QStringLiteral("company_BonusLevelsUsePercentageOrValue1"))->click();
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts, QStringList());
        const ResultSet row = ResultSet::fromQuery(db().exec(QStringLiteral("SELECT company_BonusIsActive, company_BonusPercentage, Company_bonusIsActiveCalcOnValue,"
                                                                            " company_BonusLevelsUsePercentageOrValue FROM Companies WHERE company_id = :a"),
                                                             {{QStringLiteral("a"), m_a.company}}));
        QCOMPARE(row.rows.at(0).at(0).toInt(), 1);
        QCOMPARE(Money::fromVariant(row.rows.at(0).at(1)), Money::fromString(u"4.25"));
        QCOMPARE(row.rows.at(0).at(2).toInt(), 2);
        QCOMPARE(row.rows.at(0).at(3).toInt(), 1);
        // Shown again as stored.
        auto again = ownCard();
        QCOMPARE(again->findChild<QLineEdit *>(QStringLiteral("company_BonusPercentage"))->text(), QStringLiteral("4,25"));
        QVERIFY(again->findChild<QRadioButton *>(QStringLiteral("company_BonusLevelsUsePercentageOrValue1"))->isChecked());
    }

    void companyCardBonusButtonsOpenTheirForms_data()
    {
        QTest::addColumn<QString>("buttonName");
        // The buttons share one text, so they are told apart by object name and the opened form by
        // its window title.
        QTest::addColumn<QString>("caption");
        QTest::newRow("customer groups") << "BonusGroups_btn" << "Ομάδες Πελατών";
        QTest::newRow("yearly turnover levels") << "BonusLevels_btn" << "Επίπεδα Bonus / Υπολογιζόμενος ετήσιος Τζίρος πελάτη";
        QTest::newRow("receipt levels") << "BonusLevelsPerReceipt_btn" << "Επίπεδα Bonus / αξία απόδειξης";
        QTest::newRow("product categories") << "BonusPerCategories_btn" << "Κατηγορίες Προϊόντων";
    }
    void companyCardBonusButtonsOpenTheirForms()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, caption);
        Boxes boxes;
        auto form = ownCard();
        auto *b = form->findChild<QPushButton *>(buttonName);
        QVERIFY(b);
        QCOMPARE(b->text(), QStringLiteral("Bonus επίπεδα"));
        // Snapshot of the windows before the click. The opened form is the visible window that is
        // not in it, so the case needs no class name.
        const QWidgetList before = QApplication::topLevelWidgets();
        b->click();
        std::unique_ptr<QWidget> opened;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible()) {
                // As in takeWindow, the test becomes the sole owner before it holds the window in
                // a unique_ptr.
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                opened.reset(w);
            }
        QVERIFY(opened);
        QCOMPARE(opened->windowTitle().trimmed(), caption);
    }

    // Goes through the life of a logo: load a picture, refuse a file that is not one, store, clear
    // and store again. The database is read after each store, so both the saved bytes and the
    // emptied column are checked.
    void companyCardLogoFromAFileIsShownAndStored()
    {
        Boxes boxes;
        auto form = ownCard();
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("logo.png")), text = dir.filePath(QStringLiteral("logo.txt"));
        QFile p(picture), t(text);
        QVERIFY(p.open(QIODevice::WriteOnly) && t.open(QIODevice::WriteOnly));
        p.write(png(300, 200));
        t.write("no picture here");
        // Both files are closed before the form reads them, so that buffered data is really on
        // disk.
        p.close();
        t.close();
        QVERIFY(form->loadLogo(QStringLiteral("company_LogoSmall"), picture));
        auto *shown = form->findChild<QLabel *>(QStringLiteral("company_LogoSmall"));
        QVERIFY(!shown->pixmap().isNull());
        // The 300 by 200 picture has to be scaled down to fit 150 by 100 on the card. The bytes
        // stored further down are still those of the full-size file.
        QVERIFY(shown->pixmap().width() <= 150 && shown->pixmap().height() <= 100);
        QVERIFY(!form->loadLogo(QStringLiteral("company_LogoSmall"), text));
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().contains(QStringLiteral("Το αρχείο δεν είναι εικόνα που μπορεί να διαβαστεί.")));
        QVERIFY(!shown->pixmap().isNull()); // the loaded logo stays
        button(form.get(), "store_btn")->click();
        // Comparing with a fresh png(300, 200) shows that the file is stored as it was read, not
        // as the reduced preview.
        QCOMPARE(db().scalar(QStringLiteral("SELECT company_LogoSmall FROM Companies WHERE company_id = :a"), {{QStringLiteral("a"), m_a.company}}).toByteArray(),
                 png(300, 200));
        // Clearing empties the preview at once, but the column becomes NULL only with the
        // following store.
        button(form.get(), "company_LogoSmall_clear")->click();
        QVERIFY(shown->pixmap().isNull());
        button(form.get(), "store_btn")->click();
        QVERIFY(db().scalar(QStringLiteral("SELECT company_LogoSmall FROM Companies WHERE company_id = :a"), {{QStringLiteral("a"), m_a.company}}).isNull());
    }

    void companyCardLockDateIsEditedAndEmptied()
    {
        Boxes boxes;
        auto form = ownCard();
        auto *date = form->findChild<QDateEdit *>(QStringLiteral("company_Up2ChangeDate"));
        QVERIFY(date->isEnabled());
        date->setDate(QDate(2024, 12, 31));
        form->findChild<QCheckBox *>(QStringLiteral("company_Up2ChangeDateActive"))->setChecked(true);
        button(form.get(), "store_btn")->click();
        // A lambda, so that each use queries the database again; a value read once would miss the
        // second store.
        auto stored = [&] {
            return db().scalar(QStringLiteral("SELECT company_Up2ChangeDate FROM Companies WHERE company_id = :a"), {{QStringLiteral("a"), m_a.company}});
        };
        QCOMPARE(stored().toDate(), QDate(2024, 12, 31));
        // The temporary card lives until the statement ends, which is long enough to read the date
        // from its child.
        QCOMPARE(ownCard()->findChild<QDateEdit *>(QStringLiteral("company_Up2ChangeDate"))->date(), QDate(2024, 12, 31));
        // The minimum date of the editor stands for "no date": storing it must write NULL and not
        // that earliest date.
        date->setDate(date->minimumDate());
        button(form.get(), "store_btn")->click();
        QVERIFY(stored().isNull());
    }

    void companyCardAccountsShowTheBankNames()
    {
        auto form = ownCard();
        auto *grid = form->findChild<DataGrid *>(QStringLiteral("CompaniesAccounts_grid"));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(shownText(grid, 0, QStringLiteral("CompanyAccount_bank_id")), QStringLiteral("Εθνική"));
        // The choices must be exactly the bank of company A, which also rules out the bank that
        // company B has.
        QCOMPARE(choices(grid, QStringLiteral("CompanyAccount_bank_id")), QList<qint64>{m_bankA});
    }

    // The customer page uses the seeded kinds. The supplier page has none, so the case for kind 2
    // creates one in each company and deletes them at the end.
    void accountLinesOfTheCurrentKindAreStoredUnderIt_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("customer kind") << 1;
        QTest::newRow("supplier kind") << 2;
    }
    void accountLinesOfTheCurrentKindAreStoredUnderIt()
    {
        QFETCH(int, kind);
        Boxes boxes;
        const qint64 own = kind == 1 ? m_kindA
                                     : test::insertId(db(), QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code,"
                                                                           " transaction_description) VALUES (:c, 2, 'ΑΓΟ', 'Αγορές') RETURNING transaction_id"),
                                                      {{QStringLiteral("c"), m_a.company}});
        const qint64 foreignKind = kind == 1 ? m_kindB
                                             : test::insertId(db(), QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code,"
                                                                                   " transaction_description) VALUES (:c, 2, 'ΑΓΟ', 'Αγορές') RETURNING transaction_id"),
                                                              {{QStringLiteral("c"), m_b.company}});
        // A line under the other company's kind. It must not be listed in the form and must still
        // be there, alone, after the store.
        db().exec(QStringLiteral("INSERT INTO TransactionsAccounts (TransactionAccount_Transaction_id, TransactionAccount_Account_code) VALUES (:t, '99.99')"),
                  {{QStringLiteral("t"), foreignKind}});
        auto form = kindsForm(kind);
        QVERIFY(form->accountsGrid()->isVisible());
        QCOMPARE(form->accountsTable()->rowCount(), 0); // the other company's line is not listed
        // A new line belongs to the focused kind, so the kind is chosen before the line is added.
        form->grid()->setFocusedRow(rowOfId(form->table(), own));
        button(form.get(), "newAccount_btn")->click();
        QCOMPARE(form->accountsTable()->rowCount(), 1);
        typeCell(form->accountsGrid(), 0, QStringLiteral("TransactionAccount_Shop_id"), m_a.shop2);
        // The account must be in the chart, and this is one of the two codes that initTestCase put
        // there.
        typeCell(form->accountsGrid(), 0, QStringLiteral("TransactionAccount_Account_code"), QStringLiteral("70.00.00"));
        typeCell(form->accountsGrid(), 0, QStringLiteral("TransactionAccount_xrewsh"), QStringLiteral("ΦΠΑ"));
        button(form.get(), "store_btn")->click();
        QCOMPARE(boxes.texts, QStringList());
        // Looks for all three typed values under the right kind in one row, so a line stored with
        // a part left out is not counted.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TransactionsAccounts WHERE TransactionAccount_Transaction_id = :t AND TransactionAccount_Shop_id = :s"
                                      " AND TransactionAccount_Account_code = '70.00.00' AND TransactionAccount_xrewsh = 'ΦΠΑ'"),
                       {{QStringLiteral("t"), own}, {QStringLiteral("s"), m_a.shop2}}),
                 1);
        QCOMPARE(form->accountsTable()->rowCount(), 1);
        QCOMPARE(shownText(form->accountsGrid(), 0, QStringLiteral("TransactionAccount_Shop_id")), QStringLiteral("Άλφα A2"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TransactionsAccounts WHERE TransactionAccount_Transaction_id = :t"), {{QStringLiteral("t"), foreignKind}}), 1);
        // The form is closed before its rows are deleted from the database. The table of lines is
        // emptied completely, because later cases count it without a condition.
        form.reset();
        db().exec(QStringLiteral("DELETE FROM TransactionsAccounts"));
        if (kind == 2)
            db().exec(QStringLiteral("DELETE FROM Transactions WHERE transaction_type = 2"));
    }

    // Moving to another kind stores the typed lines of the one that is left, without a click on
    // the store button and without a message.
    void accountLinesTypedAreKeptWhenAnotherKindIsChosen()
    {
        // A second customer kind is needed to move to. It is deleted at the end, as customer pages
        // are expected to list the seeded kind.
        const qint64 other = test::insertId(db(), QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code,"
                                                                 " transaction_description) VALUES (:c, 1, 'ΠΙΣ', 'Πιστωτικό') RETURNING transaction_id"),
                                            {{QStringLiteral("c"), m_a.company}});
        Boxes boxes;
        auto form = kindsForm(1);
        form->grid()->setFocusedRow(rowOfId(form->table(), m_kindA));
        button(form.get(), "newAccount_btn")->click();
        typeCell(form->accountsGrid(), 0, QStringLiteral("TransactionAccount_Account_code"), QStringLiteral("30.00"));
        // This change of row is what triggers the store. The count that follows reads the database
        // and finds the line under the kind that was left, not the new one.
        form->grid()->setFocusedRow(rowOfId(form->table(), other));
        QCOMPARE(form->accountsTable()->rowCount(), 0); // the other kind's lines
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TransactionsAccounts WHERE TransactionAccount_Transaction_id = :t AND TransactionAccount_Account_code = '30.00'"),
                       {{QStringLiteral("t"), m_kindA}}),
                 1);
        form->grid()->setFocusedRow(rowOfId(form->table(), m_kindA));
        QCOMPARE(form->accountsTable()->rowCount(), 1);
        QCOMPARE(boxes.texts, QStringList());
        form.reset();
        db().exec(QStringLiteral("DELETE FROM TransactionsAccounts"));
        db().exec(QStringLiteral("DELETE FROM Transactions WHERE transaction_id = :t"), {{QStringLiteral("t"), other}});
    }

    // A code the chart does not hold is refused with a message and the line stays typed.
    void accountLineWithUnknownCodeIsRefused()
    {
        Boxes boxes;
        auto form = kindsForm(1);
        form->grid()->setFocusedRow(rowOfId(form->table(), m_kindA));
        button(form.get(), "newAccount_btn")->click();
        // This code is not among the two in the chart. The message must name it, so that the user
        // knows which line to correct.
        typeCell(form->accountsGrid(), 0, QStringLiteral("TransactionAccount_Account_code"), QStringLiteral("99.99.999"));
        button(form.get(), "store_btn")->click();
        QVERIFY(boxes.saw(QStringLiteral("Ο λογαριασμός «99.99.999» δεν υπάρχει στο λογιστικό σχέδιο.")));
        // Counts the whole table, which works because the cases before this one leave it empty.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TransactionsAccounts")), 0);
        QCOMPARE(form->accountsTable()->rowCount(), 1);
        form.reset();
        db().exec(QStringLiteral("DELETE FROM TransactionsAccounts"));
    }

    void accountLinesAreOnlyOnCustomerAndSupplierPages_data()
    {
        // Which parts each page has: account lines for customers and suppliers, numbering per shop
        // for customers alone.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<bool>("shopNumbering");
        QTest::newRow("customers") << 1 << true << true;
        QTest::newRow("suppliers") << 2 << true << false;
        QTest::newRow("storage") << 3 << false << false;
        QTest::newRow("money accounts") << 4 << false << false;
    }
    void accountLinesAreOnlyOnCustomerAndSupplierPages()
    {
        QFETCH(int, kind);
        QFETCH(bool, lines);
        QFETCH(bool, shopNumbering);
        Boxes boxes;
        auto form = kindsForm(kind);
        QCOMPARE(form->accountsGrid()->isVisible(), lines);
        QCOMPARE(form->grid()->isColumnVisible(QStringLiteral("Transaction_Account_Code")), lines);
        QCOMPARE(form->grid()->isColumnVisible(QStringLiteral("transaction_number")), kind == 1);
        // A page without the feature has no menu at all, so the accessor gives null. The entries
        // are therefore read only when the menu is expected.
        QCOMPARE(form->kindsMenu() != nullptr, shopNumbering);
        if (shopNumbering)
            QCOMPARE(form->kindsMenu()->actions().constFirst()->text(), QStringLiteral("Αρίθμηση ανά κατάστημα"));
        QCOMPARE(form->accountsMenu() != nullptr, lines);
        if (lines)
            QCOMPARE(form->accountsMenu()->actions().constFirst()->text(), QStringLiteral("Διαγραφή Άρθρου"));
        // The numbering button stays beside the menu.
        QCOMPARE(button(form.get(), "TransactionsShops_btn")->isVisible(), shopNumbering);
    }

    void accountLineMenuDeleteAsksThenDeletes_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("yes deletes") << QStringLiteral("ΝΑΙ") << 0;
        QTest::newRow("no keeps") << QStringLiteral("ΟΧΙ") << 1;
    }
    void accountLineMenuDeleteAsksThenDeletes()
    {
        QFETCH(QString, answer);
        QFETCH(int, left);
        // Inserted by SQL, past the form's check of the chart, since the case is about deleting a
        // line and not about its code.
        const qint64 line = test::insertId(db(), QStringLiteral("INSERT INTO TransactionsAccounts (TransactionAccount_Transaction_id, TransactionAccount_Account_code)"
                                                                " VALUES (:t, '54.00') RETURNING TransactionAccount_id"),
                                           {{QStringLiteral("t"), m_kindA}});
        // The answer decides both outcomes. With "ΝΑΙ" the line is gone and a success message
        // follows; with "ΟΧΙ" the question is the only effect, and the row stays in grid and
        // table.
        Boxes boxes;
        boxes.answer = answer;
        auto form = kindsForm(1);
        form->grid()->setFocusedRow(rowOfId(form->table(), m_kindA));
        QCOMPARE(form->accountsTable()->rowCount(), 1);
        form->accountsGrid()->setFocusedRow(0);
        form->accountsMenu()->actions().constFirst()->trigger();
        QVERIFY(boxes.saw(QStringLiteral("Είστε σίγουρος για τη διαγραφή του άρθρου;")));
        QCOMPARE(boxes.saw(QStringLiteral("Η διαγραφή της κίνησης ολοκληρώθηκε με επιτυχία.")), left == 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TransactionsAccounts WHERE TransactionAccount_id = :a"), {{QStringLiteral("a"), line}}), left);
        QCOMPARE(form->accountsTable()->rowCount(), left);
        form.reset();
        db().exec(QStringLiteral("DELETE FROM TransactionsAccounts"));
    }

    // The same menu entry acts differently on a line with unsaved changes: it restores the stored
    // value and asks nothing. The prepared answer would allow a delete, so the remaining row shows
    // that none was attempted.
    void accountLineMenuDeleteCancelsAnEditedLine()
    {
        db().exec(QStringLiteral("INSERT INTO TransactionsAccounts (TransactionAccount_Transaction_id, TransactionAccount_Account_code) VALUES (:t, '54.00')"),
                  {{QStringLiteral("t"), m_kindA}});
        Boxes boxes;
        boxes.answer = QStringLiteral("ΝΑΙ");
        auto form = kindsForm(1);
        form->grid()->setFocusedRow(rowOfId(form->table(), m_kindA));
        form->accountsGrid()->setFocusedRow(0);
        // The code is typed over but not stored, which is what puts the line in its edited state.
        typeCell(form->accountsGrid(), 0, QStringLiteral("TransactionAccount_Account_code"), QStringLiteral("38.00"));
        form->accountsMenu()->actions().constFirst()->trigger();
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(form->accountsTable()->value(0, QStringLiteral("TransactionAccount_Account_code")).toString(), QStringLiteral("54.00"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TransactionsAccounts WHERE TransactionAccount_Account_code = '54.00'")), 1);
        form.reset();
        db().exec(QStringLiteral("DELETE FROM TransactionsAccounts"));
    }

    // The delete button changes its caption and tooltip while the focused kind has unsaved
    // changes, and then drops them instead of deleting. The tooltip tells a new kind from an
    // edited one.
    void deleteButtonCancelsTheCurrentKindsEdit_data()
    {
        QTest::addColumn<bool>("newKind");
        QTest::addColumn<QString>("hint");
        QTest::newRow("new kind") << true << QStringLiteral("Ακύρωση νέας κίνησης");
        QTest::newRow("edited kind") << false << QStringLiteral("Ακύρωση αλλαγών κίνησης");
    }
    void deleteButtonCancelsTheCurrentKindsEdit()
    {
        QFETCH(bool, newKind);
        QFETCH(QString, hint);
        Boxes boxes;
        auto form = kindsForm(3);
        QPushButton *del = button(form.get(), "delete_btn");
        QCOMPARE(del->text(), QStringLiteral("Διαγραφή κίνησης"));
        QCOMPARE(del->toolTip(), QStringLiteral("Διαγραφή επιλεγμένης κίνησης"));
        const int rows = form->table()->rowCount();
        if (newKind) {
            button(form.get(), "add_new")->click();
            // The new row takes the focus and already has the type of the page, 3, before anything
            // is typed.
            QCOMPARE(form->table()->value(form->grid()->focusedRow(), QStringLiteral("transaction_type")).toInt(), 3);
        } else {
            form->grid()->setFocusedRow(rowOfId(form->table(), m_storageKindA));
            typeCell(form->grid(), form->grid()->focusedRow(), QStringLiteral("transaction_description"), QStringLiteral("Αλλαγμένη"));
        }
        QCOMPARE(del->text(), QStringLiteral("Ακύρωση αλλαγών"));
        QCOMPARE(del->toolTip(), hint);
        del->click();
        QCOMPARE(boxes.texts, QStringList()); // nothing asked, nothing deleted
        // The row count is back to its start in both cases: the new row is gone, and the edited
        // one is kept with its old text.
        QCOMPARE(form->table()->rowCount(), rows);
        QCOMPARE(form->table()->value(rowOfId(form->table(), m_storageKindA), QStringLiteral("transaction_description")).toString(), QStringLiteral("Αγορά"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE transaction_id = :t AND transaction_description = 'Αγορά'"),
                       {{QStringLiteral("t"), m_storageKindA}}),
                 1);
        QCOMPARE(del->text(), QStringLiteral("Διαγραφή κίνησης"));
        // After the cancel the form must count as clean, otherwise closing it would ask about
        // changes that no longer exist.
        QVERIFY(!form->hasUnsavedEdits());
    }

    void closeAsksAboutAnEditedKind_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored");
        // The three answers: store and close, discard and close, or stay open with the database
        // unchanged.
        QTest::newRow("yes stores and closes") << QStringLiteral("ΝΑΙ") << true << QStringLiteral("Αγορά χονδρική");
        QTest::newRow("no discards and closes") << QStringLiteral("ΟΧΙ") << true << QStringLiteral("Αγορά");
        QTest::newRow("cancel keeps the form open") << QStringLiteral("Άκυρο") << false << QStringLiteral("Αγορά");
    }
    void closeAsksAboutAnEditedKind()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        Boxes boxes;
        boxes.answer = answer;
        auto form = kindsForm(3);
        const int row = rowOfId(form->table(), m_storageKindA);
        form->grid()->setFocusedRow(row);
        typeCell(form->grid(), row, QStringLiteral("transaction_description"), QStringLiteral("Αγορά χονδρική"));
        // close() returns false when the form refuses to close, which is the case for the answer
        // "Άκυρο".
        QCOMPARE(form->close(), closed);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.saw(QStringLiteral("Να καταχωρηθούν οι αλλαγές ;")));
        QCOMPARE(form->isVisible(), !closed);
        QCOMPARE(db().scalar(QStringLiteral("SELECT transaction_description FROM Transactions WHERE transaction_id = :t"), {{QStringLiteral("t"), m_storageKindA}})
                     .toString(),
                 stored);
        // Restores the description, because the first data row really stores the new text and the
        // next ones expect the old one.
        db().exec(QStringLiteral("UPDATE Transactions SET transaction_description = 'Αγορά' WHERE transaction_id = :t"), {{QStringLiteral("t"), m_storageKindA}});
    }

    // Unlike an edited kind, a new one that was never stored is dropped on closing without a
    // question, even when a cell has been typed.
    void closeDropsANewKindWithoutAsking()
    {
        Boxes boxes;
        auto form = kindsForm(3);
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM Transactions"));
        button(form.get(), "add_new")->click();
        typeCell(form->grid(), form->grid()->focusedRow(), QStringLiteral("transaction_code"), QStringLiteral("ΝΕΑ"));
        QVERIFY(form->close());
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Transactions")), before);
    }

    // The column for the customer kind serves other parties too, so its heading depends on the
    // family. The ledger family uses a heading that covers both customers and suppliers.
    void designFormNamesThePartyColumnByFamily_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("caption");
        QTest::newRow("sales") << 1 << QStringLiteral("Πελάτης");
        QTest::newRow("purchases") << 2 << QStringLiteral("Προμηθευτής");
        QTest::newRow("general ledger") << 1089 << QStringLiteral("Πελ/Προμ");
    }
    void designFormNamesThePartyColumnByFamily()
    {
        QFETCH(int, family);
        QFETCH(QString, caption);
        Boxes boxes;
        auto form = createForm<TVouchersDesign_Form>(QStringLiteral("TVouchersDesign_Form"));
        form->setProperty("CustomerType", family);
        form->applyPresets();
        form->show();
        QAbstractItemModel *model = form->grid()->view()->model();
        const int column = form->grid()->columnOf(QStringLiteral("vouchercode_customerTransaction_id"));
        QCOMPARE(form->table()->model()->headerData(column, Qt::Horizontal).toString(), caption);
        // The renamed heading must not come from a replaced model: the grid still has to work on
        // the table's own model, otherwise edits would not reach it.
        QCOMPARE(form->grid()->model(), form->table()->model());
        // The family's codes are still listed and editable under the renamed column.
        QCOMPARE(model->rowCount(), count(QStringLiteral("SELECT COUNT(*) FROM VouchersCodes WHERE vouchercode_company_id = :c AND vouchercode_Type = :t"),
                                          {{QStringLiteral("c"), m_a.company}, {QStringLiteral("t"), family}}));
        QCOMPARE(model->rowCount(), form->table()->rowCount());
        QCOMPARE(form->grid()->isEditing(), true);
    }

    void companyCardCodeGridsExportToASpreadsheet_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<bool>("exportable");
        // The two lists of codes have an export button, found by the grid's name with "_excel"
        // added. The list of bank accounts has none.
        QTest::newRow("discount codes") << QStringLiteral("CompaniesUnlockDiscounts_grid") << true;
        QTest::newRow("entry codes") << QStringLiteral("CompaniesUnlockVouchers_grid") << true;
        QTest::newRow("bank accounts") << QStringLiteral("CompaniesAccounts_grid") << false;
    }
    void companyCardCodeGridsExportToASpreadsheet()
    {
        QFETCH(QString, grid);
        QFETCH(bool, exportable);
        auto form = ownCard();
        auto *excel = form->findChild<QPushButton *>(grid + QStringLiteral("_excel"));
        QCOMPARE(excel != nullptr, exportable);
        if (!excel)
            return;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("codes.xlsx"));
        // Installed before the click, since the file dialog runs its own event loop and the click
        // does not return until the dialog is closed. The driver picks the file and accepts it
        // from inside that loop.
        test::ModalDriver driver([&](QWidget *w) {
            if (auto *dlg = qobject_cast<QFileDialog *>(w)) {
                dlg->selectFile(file);
                // accept is protected in QFileDialog, so it is invoked by name.
                QMetaObject::invokeMethod(dlg, "accept");
            }
        });
        excel->click();
        // Checks that a file with content was written to the chosen path; the cells themselves are
        // not read.
        QVERIFY(QFileInfo(file).size() > 0);
    }

    void companyCardFocusesTheSearchBoxOnceASecondAfterOpening()
    {
        auto form = openForm<TCompanies_edit_form>(QStringLiteral("TCompanies_edit_form"));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto *search = form->findChild<QLineEdit *>(QStringLiteral("search_txt"));
        auto *name = form->findChild<QLineEdit *>(QStringLiteral("company_name"));
        // The focus is moved away first, so that finding it in the search box later can only be
        // the timer's work.
        name->setFocus();
        QVERIFY(name->hasFocus());
        // Polls for up to three seconds, which leaves room around the delay of one second on a
        // slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(search->hasFocus(), 3000);
        // Once: the timer that moved it has stopped and nothing else is queued to move it.
        auto *timer = search->findChild<QTimer *>(QStringLiteral("SearchFocusTimer"));
        QVERIFY(timer);
        QVERIFY(!timer->isActive());
        // With the timer stopped, the focus is moved away again and the queued events are run. If
        // anything were still waiting to move it, the name field would lose it here.
        name->setFocus();
        QVERIFY(test::runQueued());
        QVERIFY(!timer->isActive());
        QVERIFY(name->hasFocus());
    }
};

// Supplies main for this test class. The include after it brings in the moc output, which is
// needed here because a class with Q_OBJECT is declared in a .cpp file, and it has to follow the
// class definition.
KOVIRA_DB_TEST_MAIN(TestReferenceForms)
#include "tdb_reference_forms.moc"
