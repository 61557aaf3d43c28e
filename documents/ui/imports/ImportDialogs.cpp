/*
 * Brings product lines from files into a list of staged rows kept per user, and lets the user
 * check that list before it goes into a document. The spreadsheet and supplier-file dialogs fill
 * the staged rows, asking first if some are already there, because the old ones are deleted before
 * the new ones go in. The review dialog loads the rows, writes changed amounts back and then runs
 * the import procedure with the user id and the session's scratch key. Two smaller dialogs return
 * a chosen quantity field and list related products. The buttons close with 1 when the action was
 * carried out and with 2 when it was given up.
 */
#include "documents/ui/imports/ImportDialogs.h"

#include "core/model/grid/GridModel.h"
#include "documents/ui/imports/ImportWidgets.h"
#include "core/model/session/Session.h"
#include "core/model/sheet/SheetReader.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/Captions.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "documents/procedures/imports/LineImports.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kovira {

using importui::button;

namespace {

// Columns are read-only unless the caller says otherwise; the review grid opens just its quantity,
// price and discount for typing.
GridColumn column(const char *field, const QString &caption, ColumnType type, bool readOnly = true, bool visible = true, int width = 100)
{
    GridColumn c(QString::fromLatin1(field), caption, type);
    c.readOnly = readOnly;
    c.visible = visible;
    c.width = width;
    return c;
}

// Only mrYes counts as consent, so any other way of leaving the box is taken as a no.
bool yes(const QString &caption, const QString &text)
{
    return ShowMessageBox(caption, text, QString(), true, true, false, QStringLiteral("Next")) == mrYes;
}

void say(const QString &text, bool error = false)
{
    ShowMessageBox(QString(), text, QString(), false, false, true, error ? QStringLiteral("Error") : QStringLiteral("Attention"));
}

} // namespace

// ---------------------------------------------------------------- quantity choice

TImportProductsToVoucher_Form::TImportProductsToVoucher_Form(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportProductsToVoucher_Form"));
    setProperty("formClass", QStringLiteral("TImportProductsToVoucher_Form"));
    setWindowTitle(QStringLiteral(" Εισαγωγή επιλεγμένων προϊόντων σε παραστατικά"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("Επιλέξτε το πεδίο από το οποίο επιθυμείτε να αντληθούν οι ποσότητες για την εισαγωγή στο παραστατικό."), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Ποσότες από :"), this));
    // No entries are added here, so the opener has to fill the list before showing the dialog. The
    // answer is handed back as a position in that list, which makes the order of the entries part
    // of the agreement with the opener.
    QuantityList = new QComboBox(this);
    QuantityList->setObjectName(QStringLiteral("QuantityList"));
    row->addWidget(QuantityList, 1);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    import_btn = button(this, "import_btn", QStringLiteral("Εισαγωγή"));
    cancel_btn = button(this, "cancel_btn", QStringLiteral(" Άκυρο"));
    buttons->addStretch();
    buttons->addWidget(import_btn);
    buttons->addWidget(cancel_btn);
    layout->addLayout(buttons);
    connect(import_btn, &QPushButton::clicked, this, [this] {
        // Stored before done(), since the caller may read it as soon as the dialog returns. With
        // an empty list currentIndex() is -1, the same value that the cancel button leaves.
        m_quantity = QuantityList->currentIndex();
        done(1);
    });
    connect(cancel_btn, &QPushButton::clicked, this, [this] {
        m_quantity = -1;
        done(2);
    });
    resize(460, 150);
}

// ---------------------------------------------------------------- staged list review

TImportProductsToVoucherFill_Form::TImportProductsToVoucherFill_Form(QWidget *parent) : QDialog(parent)
{
    // The pointers may stay null here when no main database is open; the methods below that query
    // or store check for that and do nothing.
    importui::mainDatabase(m_db, m_session);
    build();
}

// The database and session are kept by address, so both have to live longer than the dialog.
TImportProductsToVoucherFill_Form::TImportProductsToVoucherFill_Form(Database &db, Session &session, QWidget *parent)
    : QDialog(parent), m_db(&db), m_session(&session)
{
    build();
}

void TImportProductsToVoucherFill_Form::build()
{
    setObjectName(QStringLiteral("ImportProductsToVoucherFill_Form"));
    setProperty("formClass", QStringLiteral("TImportProductsToVoucherFill_Form"));
    setWindowTitle(QStringLiteral(" Εισαγωγή επιλεγμένων προϊόντων σε παραστατικά"));
    auto *layout = new QVBoxLayout(this);
    // The positions are used as plain numbers elsewhere: init() copies columns 0 to 6,
    // storeEdits() takes the row id from column 0 and compares columns 4 to 6, which are quantity,
    // price and discount. Inserting or moving a column means changing those loops and the
    // procedure call too.
    m_model = new GridTableModel({column("ImportProductToVoucher_id", QString(), ColumnType::Integer, true, false),
                                  column("ProductCategory_title", QStringLiteral("Κατηγορία"), ColumnType::Text, true, true, 140),
                                  column("Product_code", QStringLiteral("Κωδικός"), ColumnType::Text, true, true, 110),
                                  column("Product_Title", QStringLiteral("Περιγραφή"), ColumnType::Text, true, true, 260),
                                  column("ImportProductToVoucher_quantity", QStringLiteral("Ποσότητα"), ColumnType::Decimal, false),
                                  column("ImportProductToVoucher_Price", QStringLiteral("Τιμή Λιανικής"), ColumnType::Money, false),
                                  column("ImportProductToVoucher_Discount", QStringLiteral("Έκπτωση"), ColumnType::Money, false)},
                                 this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("ImportProductsToVouchers_grid"));
    m_grid->setModel(m_model);
    m_grid->setEditing(true);
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    // This button starts the import, as its caption says; its object name has nothing to do with
    // reloading the grid.
    refresh_btn = button(this, "refresh_btn", QStringLiteral("Εισαγωγή"));
    deleteAll_btn = button(this, "deleteAll_btn", QStringLiteral("Διαγραφή όλων"));
    close_btn = button(this, "close_btn", QStringLiteral("Κλείσιμο"));
    buttons->addWidget(refresh_btn);
    buttons->addWidget(deleteAll_btn);
    buttons->addStretch();
    buttons->addWidget(close_btn);
    layout->addLayout(buttons);
    connect(refresh_btn, &QPushButton::clicked, this, &TImportProductsToVoucherFill_Form::importClick);
    connect(deleteAll_btn, &QPushButton::clicked, this, &TImportProductsToVoucherFill_Form::deleteAllClick);
    // Closing keeps the typed amounts in the staged rows, so they are there when the list is
    // opened again. The result of -1 marks that no import was run.
    connect(close_btn, &QPushButton::clicked, this, [this] {
        storeEdits();
        m_result = -1;
        done(2);
    });
    resize(860, 460);
}

// With the import button hidden the dialog still serves to edit, empty and close the staged list.
void TImportProductsToVoucherFill_Form::setImportAllowed(bool allowed) { refresh_btn->setVisible(allowed); }

// Loads the user's staged rows and takes a copy of them for storeEdits() to compare with. The
// constructors don't call it, so the opener must do so before showing the dialog. Calling it again
// discards edits that were not stored.
void TImportProductsToVoucherFill_Form::init()
{
    m_model->clear();
    m_loaded.clear();
    if (!m_db || !m_session)
        return;
    // Products is an inner join, so a staged row shows only while its product exists. The category
    // is a left join, so a product without one still appears, with an empty title. Ordering by the
    // staged id keeps the rows in a fixed order between loads.
    QSqlQuery &q = m_db->exec(QStringLiteral("SELECT i.ImportProductToVoucher_id, c.productcategory_title, p.product_code, p.product_title,"
                                             " i.ImportProductToVoucher_quantity, i.ImportProductToVoucher_Price, i.ImportProductToVoucher_Discount"
                                             " FROM ImportProductsToVouchers i JOIN Products p ON p.product_id = i.ImportProductToVoucher_product_id"
                                             " LEFT JOIN ProductsCategories c ON c.productcategory_id = p.product_productcategory_id"
                                             " WHERE i.ImportProductToVoucher_user_id = :u ORDER BY i.ImportProductToVoucher_id"),
                              {{QStringLiteral("u"), m_session->User_ID}});
    m_model->load(q);
    // The copy is taken from the model and not from the query, so both sides of the later
    // comparison have been through the same loading.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < 7; ++c)
            row << m_model->value(r, c);
        m_loaded << row;
    }
}

int TImportProductsToVoucherFill_Form::rowCount() const { return m_model->rowCount(); }

// Sends an update only for rows whose quantity, price or discount differs from the loaded copy.
// Rows of the grid and of the copy are matched by position, and the loop stops at the shorter of
// the two.
void TImportProductsToVoucherFill_Form::storeEdits()
{
    if (!m_db || !m_session)
        return;
    for (int r = 0; r < m_model->rowCount() && r < m_loaded.size(); ++r) {
        bool changed = false;
        // The values are compared as amounts and not as raw variants, so a 5 typed over a stored
        // 5.00 is no change and causes no update.
        for (int c = 4; c < 7; ++c)
            changed = changed || Money::fromVariant(m_model->value(r, c)) != Money::fromVariant(m_loaded.at(r).at(c));
        if (!changed)
            continue;
        proc::UpdateImportProductToVoucher(*m_db, {.User_ID = m_session->User_ID, .ImportProductToVoucher_id = m_model->value(r, 0).toLongLong(),
                                                   .Quantity = Money::fromVariant(m_model->value(r, 4)).toDouble(),
                                                   .Price = Money::fromVariant(m_model->value(r, 5)).toDouble(),
                                                   .Discount = Money::fromVariant(m_model->value(r, 6)).toDouble()});
        // The copy takes over the stored values, so a second call without new typing finds no
        // difference and writes nothing.
        for (int c = 4; c < 7; ++c)
            m_loaded[r][c] = m_model->value(r, c);
    }
}

// The order matters: first the open cell is committed to the model, then the changes go to the
// database, then the procedure runs. The procedure receives only the user id and the scratch key,
// no amounts, so an edit that has not been stored by then would not take part in the import.
void TImportProductsToVoucherFill_Form::importClick()
{
    if (!m_db || !m_session)
        return;
    // A cell being typed is committed when the focus leaves it.
    if (QWidget *editor = QApplication::focusWidget(); editor && m_grid->isAncestorOf(editor))
        m_grid->setFocus();
    storeEdits();
    // The procedure's return value is kept as the dialog's result for the opener.
    m_result = proc::VouchersDetailsTempImportProductsToVouchers(*m_db, {.User_id = m_session->User_ID, .Scratch_Key = m_session->ScratchKey}).returnValue;
    done(1);
}

// Removes the staged rows of this user only, after a question. Reloading through init() empties
// the grid and the comparison copy together, and the dialog stays open.
void TImportProductsToVoucherFill_Form::deleteAllClick()
{
    if (!m_db || !m_session || !yes(QString(), docs::deleteAllQuestion()))
        return;
    proc::DeleteImportProductsToVouchers(*m_db, {.User_ID = m_session->User_ID});
    init();
}

void TImportProductsToVoucherFill_Form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through the close button so that the edits are stored and the result becomes
        // -1. QDialog's own handling would reject the dialog and skip both.
        close_btn->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- related products

TImportRelatedProductsToVoucherFill_Form::TImportRelatedProductsToVoucherFill_Form(QWidget *parent) : QDialog(parent)
{
    // Has to come before build(), which needs the session for the price captions.
    importui::mainDatabase(m_db, m_session);
    build();
}

TImportRelatedProductsToVoucherFill_Form::TImportRelatedProductsToVoucherFill_Form(Database &db, Session &session, QWidget *parent)
    : QDialog(parent), m_db(&db), m_session(&session)
{
    build();
}

void TImportRelatedProductsToVoucherFill_Form::build()
{
    setObjectName(QStringLiteral("ImportRelatedProductsToVoucherFill_Form"));
    setProperty("formClass", QStringLiteral("TImportRelatedProductsToVoucherFill_Form"));
    setWindowTitle(QStringLiteral(" Εισαγωγή επιλεγμένων συσχετισμένων προϊόντων σε παραστατικά"));
    QList<GridColumn> columns{column("product_code", QStringLiteral("Κωδικός"), ColumnType::Text, true, true, 110),
                              column("product_title", QStringLiteral("Περιγραφή"), ColumnType::Text, true, true, 240),
                              column("productcategory_title", QStringLiteral("Κατηγορία"), ColumnType::Text),
                              column("manufacturer_title", QStringLiteral("Κατασκευαστής"), ColumnType::Text),
                              column("manufacturertype_title", QStringLiteral("Τύπος Κατασκευαστή"), ColumnType::Text),
                              column("product_priceLianikhs", QStringLiteral("Λιανικής"), ColumnType::Money),
                              column("product_priceXodrikhs", QStringLiteral("Χονδρικής"), ColumnType::Money)};
    // The number is padded to two digits, so i = 1 gives product_price01 and i = 20 gives
    // product_price20. openFor() builds the same names for its SELECT, so the two loops must cover
    // the same range.
    for (int i = 1; i <= 20; ++i) {
        GridColumn c(QStringLiteral("product_price%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("Τιμή %1").arg(i, 2, 10, QChar(u'0')), ColumnType::Money);
        c.readOnly = true;
        columns << c;
    }
    m_model = new GridTableModel(columns, this);
    auto *layout = new QVBoxLayout(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("RelatedProducts_grid"));
    m_grid->setModel(m_model);
    layout->addWidget(m_grid, 1);
    close_btn = button(this, "close_btn", QStringLiteral("Κλείσιμο"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close_btn);
    layout->addLayout(buttons);
    connect(close_btn, &QPushButton::clicked, this, [this] { done(2); });
    // Comes after the grid and its price columns are set up. Without a session the price columns
    // keep the captions given above, such as "Τιμή 01".
    if (m_session)
        ApplyPriceCaptions(this, *m_session);
    resize(900, 420);
}

// Lists the products paired with the given one. A pair is stored once with the product in either
// column, so one SELECT template is used twice with the two columns swapped. With pairs (7, 12)
// and (15, 7), opening product 7 finds 12 through the first half and 15 through the second.
void TImportRelatedProductsToVoucherFill_Form::openFor(qint64 productId)
{
    // The list is emptied before the checks, so an id of 0 or a missing database leaves no rows of
    // an earlier product behind.
    m_model->clear();
    if (!m_db || !m_session || productId <= 0)
        return;
    QStringList prices;
    for (int i = 1; i <= 20; ++i)
        prices << QStringLiteral("p.product_price%1").arg(i, 2, 10, QChar(u'0'));
    // %1 is the column holding the other product, %2 the column compared with the opened one, and
    // %3 a suffix for the parameter names. With "a" the condition ends as ":a" and ":ca", with "b"
    // as ":b" and ":cb", so the two halves don't share a parameter.
    const QString select = QStringLiteral("SELECT p.product_code, p.product_title, c.productcategory_title, m.manufacturer_name AS manufacturer_title, t.ManufacturerType_Title,"
                                          " p.product_priceLianikhs, p.product_priceXodrikhs, ")
                           + prices.join(QStringLiteral(", "))
                           + QStringLiteral(" FROM ProductsSimilars s JOIN Products p ON p.product_id = %1"
                                            " LEFT JOIN ProductsCategories c ON c.productcategory_id = p.product_productcategory_id"
                                            " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
                                            " LEFT JOIN ProductsManufacturersTypes t ON t.ManufacturerType_id = p.product_manufacturerType_id"
                                            " WHERE %2 = :%3 AND p.product_company_id = :c%3");
    // UNION and not UNION ALL: when a pair is stored in both directions, both halves return the
    // same product row and it is listed once.
    const QString sql = select.arg(QStringLiteral("s.ProductSimilar_Product2_id"), QStringLiteral("s.ProductSimilar_Product1_id"), QStringLiteral("a"))
                        + QStringLiteral(" UNION ")
                        + select.arg(QStringLiteral("s.ProductSimilar_Product1_id"), QStringLiteral("s.ProductSimilar_Product2_id"), QStringLiteral("b"));
    // The product and the company are each bound twice, once for each half of the query.
    QSqlQuery &q = m_db->exec(sql, {{QStringLiteral("a"), productId}, {QStringLiteral("ca"), m_session->Company_ID},
                                    {QStringLiteral("b"), productId}, {QStringLiteral("cb"), m_session->Company_ID}});
    m_model->load(q);
}

int TImportRelatedProductsToVoucherFill_Form::rowCount() const { return m_model->rowCount(); }

// Closes with 2 like the button; QDialog's own answer to Escape would be 0.
void TImportRelatedProductsToVoucherFill_Form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        done(2);
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- spreadsheet import

TImportDrasmereProductsTimologio_Form::TImportDrasmereProductsTimologio_Form(QWidget *parent) : QDialog(parent)
{
    importui::mainDatabase(m_db, m_session);
    build();
}

TImportDrasmereProductsTimologio_Form::TImportDrasmereProductsTimologio_Form(Database &db, Session &session, QWidget *parent)
    : QDialog(parent), m_db(&db), m_session(&session)
{
    build();
}

// The reader is not a child widget, so Qt won't delete it along with the dialog. The pointer is
// null when no file was opened, which delete accepts.
TImportDrasmereProductsTimologio_Form::~TImportDrasmereProductsTimologio_Form() { delete m_sheet; }

void TImportDrasmereProductsTimologio_Form::build()
{
    setObjectName(QStringLiteral("ImportDrasmereProductsTimologio_Form"));
    setProperty("formClass", QStringLiteral("TImportDrasmereProductsTimologio_Form"));
    setWindowTitle(QStringLiteral("Εισαγωγή προϊόντων σε Παραστατικό από Excel"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Εισαγωγή Excel σε Παραστατικό"), this);
    QFont bold = header->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    header->setFont(bold);
    layout->addWidget(header);
    sheet_view = new QTableWidget(this);
    sheet_view->setObjectName(QStringLiteral("sheet_view"));
    // The table is only a view of the file. The import reads m_sheet and not these cells, so text
    // typed here would have no effect.
    sheet_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(sheet_view, 1);
    auto *buttons = new QHBoxLayout;
    open_btn = button(this, "open_btn", QStringLiteral("Άνοιγμα Αρχείου"));
    select_btn = button(this, "select_btn", QStringLiteral("Επιλογή"));
    close_btn = button(this, "close_btn", QStringLiteral("Κλείσιμο"));
    buttons->addWidget(open_btn);
    buttons->addWidget(select_btn);
    buttons->addStretch();
    buttons->addWidget(close_btn);
    layout->addLayout(buttons);
    // Stays disabled until loadFile() succeeds once, so an import can't start without a sheet.
    select_btn->setEnabled(false);
    connect(open_btn, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          QStringLiteral("Microsoft Excel (xlsx) (*.xlsx);;Microsoft Excel (xls) (*.xls)"));
        // Cancelling the file dialog gives an empty path, and the sheet that was open before
        // stays.
        if (!path.isEmpty())
            loadFile(path);
    });
    connect(select_btn, &QPushButton::clicked, this, &TImportDrasmereProductsTimologio_Form::selectClick);
    connect(close_btn, &QPushButton::clicked, this, [this] { done(2); });
    resize(900, 520);
}

// Opens the new file in a separate reader and replaces the old one only on success. After a
// failure the earlier sheet, its table and the select button are as they were, and the reader's
// error text is shown.
bool TImportDrasmereProductsTimologio_Form::loadFile(const QString &path)
{
    auto *sheet = new SheetReader;
    QString error;
    if (!sheet->open(path, &error)) {
        delete sheet;
        say(error, true);
        return false;
    }
    // From here the dialog owns the new reader; the previous one is released first, as nothing
    // else in this class would delete it.
    delete m_sheet;
    m_sheet = sheet;
    // clear() removes the cells and headers but keeps the table's size, so rows and columns are
    // set again for the new file.
    sheet_view->clear();
    sheet_view->setRowCount(m_sheet->rowCount());
    // At least 13 columns are shown. A file with 5 columns still gets 13 headers, the last 8 over
    // empty cells; a file with 20 columns gets 20.
    sheet_view->setColumnCount(qMax(13, m_sheet->columnCount()));
    QStringList names;
    for (int c = 0; c < sheet_view->columnCount(); ++c)
        names << SheetReader::columnName(c);
    sheet_view->setHorizontalHeaderLabels(names);
    // Runs over the columns the file has, not those of the table, so the reader is not asked for
    // the padding columns. The table takes ownership of each item.
    for (int r = 0; r < m_sheet->rowCount(); ++r)
        for (int c = 0; c < m_sheet->columnCount(); ++c)
            sheet_view->setItem(r, c, new QTableWidgetItem(m_sheet->text(r, c)));
    sheet_view->resizeColumnsToContents();
    select_btn->setEnabled(true);
    return true;
}

int TImportDrasmereProductsTimologio_Form::rowCount() const { return m_sheet ? m_sheet->rowCount() : 0; }

// Stages the rows of the opened sheet for the current user. Declining the warning returns with the
// dialog still open and the earlier staged rows untouched.
void TImportDrasmereProductsTimologio_Form::selectClick()
{
    if (!m_db || !m_session || !m_sheet)
        return;
    // Rows left from an earlier import are removed only after an OK, and before the new ones are
    // written, so two imports don't end up in one list.
    if (docs::stagedCount(*m_db, m_session->User_ID) > 0) {
        if (ShowMessageBox(QString(), docs::stagedNotEmptyWarning(), QString(), false, true, true, QStringLiteral("Attention")) != mrOk)
            return;
        proc::DeleteImportProductsToVouchers(*m_db, {.User_ID = m_session->User_ID});
    }
    // The maximum is one less than the number of sheet rows: 51 rows give 50. The lower limit of 1
    // is for a sheet with one row or none, since a range of 0 to 0 would turn the bar into a busy
    // indicator.
    QProgressDialog progress(QStringLiteral("Εισαγωγή γραμμών…"), QString(), 0, qMax(1, m_sheet->rowCount() - 1), this);
    progress.setWindowModality(Qt::WindowModal);
    // The progress window appears only when the import is expected to take longer than half a
    // second.
    progress.setMinimumDuration(500);
    const docs::SheetImport result = docs::importSheet(*m_db, m_session->User_ID, m_session->Company_ID, *m_sheet, [&](int done, int) {
        // On a window-modal progress dialog setValue() also processes events, which is what
        // repaints the bar while the import loop is running.
        progress.setValue(done);
    });
    // The errors are shown one after the other and also kept in m_errors. They don't change the
    // outcome: the dialog closes with 1 with or without them.
    m_errors = result.errors;
    for (const QString &e : result.errors)
        say(e, true);
    done(1);
}

// ---------------------------------------------------------------- supplier invoice files

TImportUlvarProductsTimologio_Form::TImportUlvarProductsTimologio_Form(QWidget *parent) : QDialog(parent)
{
    importui::mainDatabase(m_db, m_session);
    build();
}

// The path is only stored here. The file is read in chooseSupplier(), once it is known which
// parser to use.
TImportUlvarProductsTimologio_Form::TImportUlvarProductsTimologio_Form(Database &db, Session &session, const QString &TextFileAddress, QWidget *parent)
    : QDialog(parent), m_db(&db), m_session(&session), m_path(TextFileAddress)
{
    build();
}

void TImportUlvarProductsTimologio_Form::build()
{
    setObjectName(QStringLiteral("ImportUlvarProductsTimologio_Form"));
    setProperty("formClass", QStringLiteral("TImportUlvarProductsTimologio_Form"));
    setWindowTitle(QStringLiteral("Επιλογή Κατασκευαστή"));
    auto *layout = new QVBoxLayout(this);
    // Page 0 asks for the supplier and page 1 shows the parsed lines. chooseSupplier() moves from
    // the first to the second when the file could be parsed.
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    auto *first = new QWidget(m_pages);
    auto *fl = new QVBoxLayout(first);
    fl->addWidget(new QLabel(QStringLiteral("Παρακαλώ επιλέξτε τον κατασκευαστή των προϊόντων που εισάγατε."), first));
    supplier_box = new QComboBox(first);
    supplier_box->setObjectName(QStringLiteral("supplier_box"));
    // The entries are added in the order of supplierParsers(), because chooseSupplier() uses the
    // position in the box as an index into that list.
    for (const docs::SupplierParser &p : docs::supplierParsers())
        supplier_box->addItem(p.name);
    // Adding the first entry to a QComboBox selects it, so the selection is removed again and the
    // user has to choose. The button then passes -1, which chooseSupplier() turns down.
    supplier_box->setCurrentIndex(-1);
    fl->addWidget(supplier_box);
    auto *fb = new QHBoxLayout;
    choose_btn = button(first, "choose_btn", QStringLiteral("Επιλογή"));
    close1_btn = button(first, "close1_btn", QStringLiteral("Κλείσιμο"));
    fb->addStretch();
    fb->addWidget(choose_btn);
    fb->addWidget(close1_btn);
    fl->addLayout(fb);
    m_pages->addWidget(first);

    auto *second = new QWidget(m_pages);
    auto *sl = new QVBoxLayout(second);
    // The seven columns are in the order in which fill() lists the texts of a line; a change to
    // one must be made in the other.
    lines_grid = new QTableWidget(0, 7, second);
    lines_grid->setObjectName(QStringLiteral("lines_grid"));
    lines_grid->setHorizontalHeaderLabels({QStringLiteral("Τίτλος"), QStringLiteral("Barcode Προμηθευτή"), QStringLiteral("Κατηγορία"),
                                           QStringLiteral("Ποσότητα"), QStringLiteral("Τιμή Λιανικής"), QStringLiteral("Τύπος Κατασκευαστή συντ."),
                                           QStringLiteral("Κωδικός")});
    lines_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sl->addWidget(lines_grid, 1);
    quantity_footer = new QLabel(second);
    quantity_footer->setObjectName(QStringLiteral("quantity_footer"));
    sl->addWidget(quantity_footer);
    auto *sb = new QHBoxLayout;
    import_btn = button(second, "import_btn", QStringLiteral("Εισαγωγή"));
    deleteAll_btn = button(second, "deleteAll_btn", QStringLiteral("Διαγραφή όλων"));
    close_btn = button(second, "close_btn", QStringLiteral("Κλείσιμο"));
    sb->addWidget(import_btn);
    sb->addWidget(deleteAll_btn);
    sb->addStretch();
    sb->addWidget(close_btn);
    sl->addLayout(sb);
    m_pages->addWidget(second);

    connect(choose_btn, &QPushButton::clicked, this, [this] { chooseSupplier(supplier_box->currentIndex()); });
    connect(close1_btn, &QPushButton::clicked, this, [this] { done(2); });
    connect(close_btn, &QPushButton::clicked, this, [this] { done(2); });
    connect(import_btn, &QPushButton::clicked, this, &TImportUlvarProductsTimologio_Form::importClick);
    connect(deleteAll_btn, &QPushButton::clicked, this, [this] {
        if (!m_db || !m_session || !yes(QString(), docs::deleteAllQuestion()))
            return;
        // Deletes the user's staged rows in the database as well as the parsed lines in memory.
        // fill() then shows an empty grid and a footer without quantities.
        proc::DeleteImportProductsToVouchers(*m_db, {.User_ID = m_session->User_ID});
        m_lines.clear();
        fill();
    });
    resize(420, 160);
}

// Reads and parses the invoice file with the chosen supplier's parser and turns to the page with
// the lines. It returns false with the first page still showing when the index is out of range,
// there is no database, or the file can't be read or parsed; the last two also show a message.
bool TImportUlvarProductsTimologio_Form::chooseSupplier(int index)
{
    const QList<docs::SupplierParser> &parsers = docs::supplierParsers();
    if (index < 0 || index >= parsers.size() || !m_db || !m_session)
        return false;
    const docs::SupplierParser &parser = parsers.at(index);
    QString error;
    const QStringList lines = docs::readInvoiceLines(m_path, &error);
    // Stays empty in two cases: the file could not be read, so parsing is skipped, or the parser
    // itself gave up. Both leave their text in error, and one check below handles them.
    std::optional<QList<docs::InvoiceLine>> parsed;
    if (error.isEmpty())
        parsed = docs::parseInvoice(*m_db, m_session->User_ID, m_session->Company_ID, parser, lines, &error);
    if (!parsed) {
        say(error, true);
        return false;
    }
    // Assigned only after a successful parse, so a failed attempt doesn't touch the lines held so
    // far.
    m_lines = *parsed;
    m_pages->setCurrentIndex(1);
    resize(544, 476);
    setWindowTitle(QStringLiteral("Εισαγωγή Αρχείου Προϊόντων ") + parser.caption);
    fill();
    return true;
}

// Rebuilds the grid from m_lines and recomputes the footer, so it has to be called after each
// change to that list.
void TImportUlvarProductsTimologio_Form::fill()
{
    lines_grid->setRowCount(int(m_lines.size()));
    Money known;
    // A fixed Greek locale, so 1234.5 reads "1.234,50" whatever the system's regional settings
    // are.
    const QLocale greek(QLocale::Greek, QLocale::Greece);
    for (int r = 0; r < m_lines.size(); ++r) {
        const docs::InvoiceLine &l = m_lines.at(r);
        const QStringList texts{l.title, l.supplierBarcode, l.category, greek.toString(l.quantity.toDouble(), 'f', 2),
                                greek.toString(l.price.toDouble(), 'f', 2), l.manufacturerType, l.code};
        // A line with no product id above 0 is shown in red, a line matched to a product in pale
        // green.
        const QColor colour = l.productId <= 0 ? QColor(Qt::red) : QColor(192, 220, 192);
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QTableWidgetItem(texts.at(c));
            item->setBackground(colour);
            lines_grid->setItem(r, c, item);
        }
        // The footer adds up matched lines only. With a matched line of 10 and an unmatched one of
        // 5 the grid shows both, but the footer says 10,00.
        if (l.productId > 0)
            known = known + l.quantity;
    }
    quantity_footer->setText(QStringLiteral("Ποσότητα : ") + greek.toString(known.toDouble(), 'f', 2));
}

// Asks before replacing rows that are already staged, then hands over the whole parsed list, red
// lines included; nothing is filtered out here. Declining leaves the dialog open with its lines.
void TImportUlvarProductsTimologio_Form::importClick()
{
    if (!m_db || !m_session)
        return;
    if (docs::stagedCount(*m_db, m_session->User_ID) > 0) {
        if (ShowMessageBox(QString(), docs::stagedNotEmptyWarning(), QString(), false, true, true, QStringLiteral("Attention")) != mrOk)
            return;
        proc::DeleteImportProductsToVouchers(*m_db, {.User_ID = m_session->User_ID});
    }
    docs::stageInvoice(*m_db, m_session->User_ID, m_lines);
    done(1);
}

// Works on both pages and closes with 2, as their close buttons do, where QDialog would return 0.
void TImportUlvarProductsTimologio_Form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        done(2);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kovira

using namespace kovira;
// These lines stand outside the namespace, so the using directive above is what lets the bare
// class names be found.
KOVIRA_REGISTER_FORM(TImportProductsToVoucher_Form);
KOVIRA_REGISTER_FORM(TImportProductsToVoucherFill_Form);
KOVIRA_REGISTER_FORM(TImportRelatedProductsToVoucherFill_Form);
KOVIRA_REGISTER_FORM(TImportDrasmereProductsTimologio_Form);
KOVIRA_REGISTER_FORM(TImportUlvarProductsTimologio_Form);
