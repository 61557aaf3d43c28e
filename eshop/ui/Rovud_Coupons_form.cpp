/*
 * Shows the web shop's coupons in an editable grid and writes them back through a CouponBook. The
 * first show connects to the shop, loads the titles of the lookup columns and then fills the list;
 * without a connection the window closes. Edited and added rows are remembered by row number in
 * m_dirty, which store empties row by row and refresh clears as a whole. A small dialog collects
 * pasted codes, from which new coupons are made after the model of the focused one.
 */
#include "eshop/ui/Rovud_Coupons_form.h"

#include "core/model/grid/GridModel.h"
#include "core/model/rights/Rights.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "database/DbError.h"
#include "eshop/procedures/Coupons.h"
#include "eshop/ui/EshopWindows.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

using namespace eshop;

namespace {

const QString kCaption = QStringLiteral(" eshop - Coupons");

QString s(const char *t) { return QString::fromUtf8(t); }

using Titles = QHash<QString, QList<std::pair<qint64, QString>>>;

// Called twice: without titles for the first model, and with them from loadLookups. The last
// argument of a column names the kind of its titles; a kind that is absent from the hash gives an
// empty list.
QList<GridColumn> couponGridColumns(const Titles &titles = {})
{
    auto col = [&](const char *field, const char *caption, ColumnType type = ColumnType::Text, int width = 100, const char *lookup = nullptr) {
        GridColumn c(s(field), s(caption), type);
        c.width = width;
        if (lookup)
            c.codeTitles = titles.value(s(lookup));
        return c;
    };
    QList<GridColumn> c{col("couponID", "ΑΑ", ColumnType::Integer, 60),
                        col("coupon_custID", "Πελάτης", ColumnType::Integer, 110, "cust"),
                        col("coupon_ctID", "Κατηγορία", ColumnType::Integer, 110, "ct"),
                        col("coupon_mnfID", "Κατασκευαστής", ColumnType::Integer, 110, "mnf"),
                        col("coupon_tpID", "Τύπος προϊόντων", ColumnType::Integer, 110, "tp"),
                        col("coupon_prID", "Προϊόν", ColumnType::Integer, 110, "pr"),
                        col("coupon_prPieces", "Τεμάχια", ColumnType::Decimal, 80),
                        col("couponMinimumAmount", "Ελάχιστη Αξία Παραγγελίας", ColumnType::Money, 110),
                        col("couponQuantity", "Κουπόνια Ποσότητα", ColumnType::Integer, 90),
                        col("couponRemainQuantity", "Κουπόνια Υπόλοιπα", ColumnType::Integer, 90),
                        col("couponCode", "Κωδικός coupon", ColumnType::Text, 120),
                        col("couponSecurityCode", "SecurityCode", ColumnType::Text, 100),
                        col("couponRequiredSecurityCode", "SecurityCode", ColumnType::Bool, 80),
                        col("couponStartDate", "Ημ/νία Ενεργοποίησης", ColumnType::Date, 110),
                        col("couponEndDate", "Ημ/νία Απενεργοποίησης", ColumnType::Date, 110),
                        col("couponDiscount", "Έκπτωση (%)", ColumnType::Decimal, 80),
                        col("couponDiscountValue", "Έκπτωση (€)", ColumnType::Money, 80),
                        col("couponDiscountExtraValue", "Έκπτωση Extra", ColumnType::Money, 80),
                        col("couponVoucherID", "VoucherID", ColumnType::Integer, 80),
                        col("couponPerProduct", "Ανά προϊόν", ColumnType::Bool, 80),
                        col("couponPerProductQuantity", "Σε πόσα προϊόντα", ColumnType::Integer, 90)};
    c[0].readOnly = true; // the database's
    return c;
}

} // namespace

ROvud_Coupons_Select_form::ROvud_Coupons_Select_form(QWidget *parent) : QDialog(parent)
{
    setObjectName(s("ROvud_Coupons_Select_form"));
    setWindowTitle(s(" Εισαγωγή λίστας Κωδικών Coupons"));
    auto *layout = new QVBoxLayout(this);
    couponslist = new QPlainTextEdit(this);
    couponslist->setObjectName(s("couponslist"));
    couponslist->setLineWrapMode(QPlainTextEdit::NoWrap);
    couponslist->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    couponslist->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(new QLabel(s("Ένας κωδικός σε κάθε γραμμή:"), this));
    layout->addWidget(couponslist, 1);
    auto *bar = new ButtonBar(this, ButtonBar::Close::None);
    QPushButton *storeButton = bar->add(s("store"), s("Εισαγωγή"));
    bar->addStretch();
    QPushButton *close = bar->add(s("close_btn"), s("Κλείσιμο [Esc]"));
    layout->addLayout(bar);
    // Text made up of blanks and line breaks counts as nothing entered, so pressing the button
    // with "  \n " in the box ends with 2, the same as closing.
    connect(storeButton, &QPushButton::clicked, this, [this] { done(couponslist->toPlainText().trimmed().isEmpty() ? 2 : 1); });
    connect(close, &QPushButton::clicked, this, [this] { done(2); });
    setFixedSize(420, 460);
}

// Esc or the window's own close button makes exec return 0, which is reported as 2 here, so
// callers have two results to tell apart.
int ROvud_Coupons_Select_form::ShowMyModal()
{
    const int r = exec();
    return r == 1 ? 1 : 2;
}

// The lines are given as typed: blank ones stay in and nothing is trimmed. "A\n\nB\n" gives four
// entries, "A", "", "B" and "", so whoever uses the list has to expect empty codes.
QStringList ROvud_Coupons_Select_form::lines() const { return couponslist->toPlainText().split(u'\n'); }

// Needs a live DataModule and a current session, since both are dereferenced before the other
// constructor runs.
Rovud_Coupons_form::Rovud_Coupons_form(QWidget *parent)
    : Rovud_Coupons_form(DataModule::instance()->Varnholt(), *Session::current(),
                         sessionAccess(DataModule::instance()->Varnholt(), *Session::current(), DataModule::instance(), kCaption), parent)
{
}

Rovud_Coupons_form::Rovud_Coupons_form(Database &db, Session &session, ShopAccess access, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_book(std::move(access))
{
    setObjectName(s("Rovud_Coupons_form"));
    setProperty("formClass", s("Rovud_Coupons_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(headPanel(this, s(" Coupons eshop /B2B"), s("Εμφανίζονται τα Coupons για το eshop/B2B\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές.")));

    m_grid = new DataGrid(this);
    m_grid->setObjectName(s("coupons_grid"));
    auto *top = new ButtonBar(this, ButtonBar::Close::None);
    top->addExport(s("ExportExcel_btn"), m_grid, s("Εξαγωγή σε Excel"));
    code_btn = top->add(s("GenerateCode_btn"), s("Δημιουργία μοναδικού Κωδικού"));
    QPushButton *topClose = top->add(s("closebtn"), s("Κλείσιμο"));
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    auto *bottom = new ButtonBar(this);
    add_new = bottom->addNew(s("add_new"));
    delete_btn = bottom->addDelete(s("delete"));
    store_btn = bottom->addStore(s("store_btn"));
    refresh_btn = bottom->add(s("refresh_btn"), s("Ανανέωση"));
    top_combo = new QComboBox(this);
    top_combo->setObjectName(s("top_combo"));
    top_combo->addItems({s("Τελευταία 10 κουπόνια"), s("Ενεργά κουπόνια"), s("Ανενεργά κουπόνια"), s("Όλα τα κουπόνια")});
    // The window starts on the active coupons. The position in this combo is what refresh passes
    // to the book, so the order of the texts above must match the order of the book's lists.
    top_combo->setCurrentIndex(1);
    bottom->insertWidget(4, top_combo);
    layout->addLayout(bottom);

    // A first model without titles, so that the grid has its columns before the shop is reached.
    // loadLookups puts another in its place, and whatever is connected to this one has to be
    // connected there again.
    m_model = new GridTableModel(couponGridColumns(), this);
    m_model->setEditingEnabled(true);
    m_grid->setModel(m_model);
    // The mark is a row number, not a coupon id. It holds as long as rows are neither reordered
    // nor replaced in the model, which is why refresh drops the marks together with the old rows.
    connect(m_model, &GridDataModel::cellEdited, this, [this](int row, const QString &, const QVariant &) { m_dirty.insert(row); });

    // The upper close button presses the lower one, so both take the same way out.
    connect(topClose, &QPushButton::clicked, bottom->closeButton(), &QPushButton::click);
    connect(refresh_btn, &QPushButton::clicked, this, &Rovud_Coupons_form::refresh);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // setting the start position in code reads nothing from the shop.
    connect(top_combo, &QComboBox::activated, this, &Rovud_Coupons_form::refresh);
    connect(add_new, &QPushButton::clicked, this, &Rovud_Coupons_form::addNew);
    connect(store_btn, &QPushButton::clicked, this, &Rovud_Coupons_form::store);
    connect(delete_btn, &QPushButton::clicked, this, &Rovud_Coupons_form::removeFocused);
    connect(code_btn, &QPushButton::clicked, this, &Rovud_Coupons_form::generateCode);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Removes every receiver already connected to this signal, so that a right click opens the
    // menu below and no second one.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, nullptr, nullptr);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        QAction *a = menu.addAction(s("Δημιουργία από επιλεγμένο"), this, &Rovud_Coupons_form::createFromSelected);
        a->setObjectName(s("CreateCouponsFrom"));
        // The menu is built anew at each right click and copies the state of the buttons at that
        // moment, so the rights applied further down govern it too.
        a->setEnabled(add_new->isEnabled());
        menu.addAction(code_btn->text(), code_btn, &QPushButton::click)->setEnabled(code_btn->isEnabled());
        menu.exec(m_grid->view()->viewport()->mapToGlobal(at));
    });

    // Closing the dialog gives no value at all, which differs from a list of lines:
    // createFromSelected reports the first and hands the second to the book. A caller can replace
    // this function to supply codes without the dialog.
    pasteCodes = [](QWidget *parent) -> std::optional<QStringList> {
        ROvud_Coupons_Select_form dialog(parent);
        if (dialog.ShowMyModal() != 1)
            return std::nullopt;
        return dialog.lines();
    };

    FormRights rights;
    // The rights are looked up by the object name, so it has to be set before this point.
    rights.apply(LoadFormRights(m_db, m_session.User_ID, objectName()));
    // Working offline switches off the four buttons that change coupons, whatever the rights say;
    // reading the list stays possible. The slots test these button states again, because they can
    // also be called directly.
    const bool online = !m_session.Offline;
    add_new->setEnabled(rights.Security_New && online);
    delete_btn->setEnabled(rights.Security_Delete && online);
    store_btn->setEnabled(rights.Security_Store && online);
    code_btn->setEnabled(rights.Security_Store && online);
    resize(1100, 560);
}

void Rovud_Coupons_form::showEvent(QShowEvent *e)
{
    ModuleForm::showEvent(e);
    if (m_shown)
        return;
    // Set before the connection is tried, so a window hidden and shown again neither connects nor
    // loads a second time.
    m_shown = true;
    // Without the shop the window says so and closes, having written nothing.
    if (!m_book.access().connect()) {
        // The close waits for the event loop, so the window is not closed, and with
        // WA_DeleteOnClose deleted, while it is still handling its show event.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // The lookups come first because they replace the model; rows loaded before that would be lost
    // with the old one.
    loadLookups();
    refresh();
}

// The actions hold locals of their callers by reference, and createFromSelected reads its result
// straight afterwards, so an action has to be finished when this returns.
void Rovud_Coupons_form::act(QPushButton *button, const std::function<void()> &action)
{
    runAction(button, kCaption, action);
}

void Rovud_Coupons_form::loadLookups()
{
    act(nullptr, [this] {
        Database *shop = m_book.access().connect();
        if (!shop)
            return;
        const ResultSet rows = proc::Ecom_CouponLookups(*shop).resultSet();
        Titles titles;
        // The rows of one result are sorted into lists by Kind. A row with Kind "ct", ID 5 and
        // Code "Shoes" ends up in the "ct" list, which couponGridColumns gives to coupon_ctID, so
        // a 5 in that column has the title "Shoes".
        for (int r = 0; r < rows.rowCount(); ++r)
            titles[rows.value(r, s("Kind")).toString()] << std::pair{rows.value(r, s("ID")).toLongLong(), rows.value(r, s("Code")).toString()};
        auto *model = new GridTableModel(couponGridColumns(titles), this);
        model->setEditingEnabled(true);
        connect(model, &GridDataModel::cellEdited, this, [this](int row, const QString &, const QVariant &) { m_dirty.insert(row); });
        // The grid gets the new model before the old one is given up, and deleteLater leaves the
        // old one alive until control is back in the event loop.
        m_grid->setModel(model);
        m_model->deleteLater();
        m_model = model;
    });
}

void Rovud_Coupons_form::refresh()
{
    act(refresh_btn, [this] {
        const int at = m_grid->focusedRow();
        // The combo gives 0 to 3; with no entry chosen its index is -1 and the list of all
        // coupons, 3, is read.
        const ResultSet rows = m_book.list(top_combo->currentIndex() < 0 ? 3 : top_combo->currentIndex());
        m_model->loadResult(rows);
        // Cleared after the new rows are in, since the old row numbers now point at other coupons.
        // Edits not stored by then are gone. If the reading throws, this line is not reached and
        // the old rows keep their marks.
        m_dirty.clear();
        if (m_model->rowCount() > 0)
            m_grid->setFocusedRow(qBound(0, at, m_model->rowCount() - 1));
    });
}

// The new row is empty and counts as edited at once, so store sends it even if nothing was typed.
// Its couponID stays empty until the shop has given one.
void Rovud_Coupons_form::addNew()
{
    if (!add_new->isEnabled())
        return;
    QVariantList row;
    for (int c = 0; c < m_model->columnCount(); ++c)
        row << QVariant();
    m_model->appendRow(row);
    m_dirty.insert(m_model->rowCount() - 1);
    m_grid->setFocusedRow(m_model->rowCount() - 1);
}

// Collects the whole row by field name and not just the changed cells, so the book also receives
// the values the user left alone.
QVariantMap Rovud_Coupons_form::rowValues(int row) const
{
    QVariantMap values;
    for (int c = 0; c < m_model->columnCount(); ++c)
        values.insert(m_model->column(c).field, m_model->value(row, c));
    return values;
}

void Rovud_Coupons_form::store()
{
    if (!store_btn->isEnabled() || m_dirty.isEmpty())
        return;
    act(store_btn, [this] {
        // A sorted copy, because a QSet has no order of its own and m_dirty shrinks inside the
        // loop. Rows go from top to bottom and stop at the first refusal: with 2, 5 and 7 marked
        // and 5 refused, 2 is stored while 5 and 7 stay marked for the next attempt.
        QList<int> rows = m_dirty.values();
        std::sort(rows.begin(), rows.end());
        const int idColumn = m_model->columnIndex(s("couponID"));
        for (int row : rows) {
            const qint64 id = m_book.store(rowValues(row));
            if (id <= 0) {
                m_grid->setFocusedRow(row); // the row keeps its edits
                return;
            }
            // The returned id turns an added row into a stored coupon, which can then be deleted
            // or copied. It is written before the mark is removed, so a mark set by this write
            // would go as well.
            m_model->setValue(row, idColumn, id);
            m_dirty.remove(row);
        }
    });
}

// An added row that was never stored has an empty couponID, read as 0, and is left alone without a
// question.
void Rovud_Coupons_form::removeFocused()
{
    const qint64 id = m_grid->focusedValue(s("couponID")).toLongLong();
    if (!delete_btn->isEnabled() || id <= 0)
        return;
    if (!m_book.access().ask(s("Είστε σίγουρος για τη διαγραφή της εγγραφής ;")))
        return;
    act(delete_btn, [&] { m_book.remove(id); });
    refresh();
}

void Rovud_Coupons_form::generateCode()
{
    const int row = m_grid->focusedRow();
    if (!code_btn->isEnabled() || row < 0)
        return;
    if (!m_book.access().ask(s("Είστε σίγουρος για τη δημιουργία μοναδικού Κωδικού ;")))
        return;
    act(code_btn, [&] {
        const QString code = m_book.uniqueCode();
        // Without a code the row keeps the one it had and is not marked as edited.
        if (code.isEmpty())
            return;
        m_model->setValue(row, m_model->columnIndex(s("couponCode")), code);
        m_dirty.insert(row); // written by "Αποθήκευση"
    });
}

void Rovud_Coupons_form::createFromSelected()
{
    if (!add_new->isEnabled())
        return;
    if (!m_book.access().ask(s("Επιθυμείτε να συνεχίσετε  ;\nΘα δημιουργηθούν νέα κουπόνια από το επιλεγμένο.")))
        return;
    if (!m_book.access().connect())
        return;
    const int row = m_grid->focusedRow();
    // The id is taken before the paste dialog opens, so the new coupons follow the row that was
    // focused when the user answered. A row not stored yet gives 0 and is turned down like an
    // empty list, since the book needs the id of a stored coupon.
    const qint64 model = row < 0 ? 0 : m_grid->focusedValue(s("couponID")).toLongLong();
    if (model <= 0) {
        m_book.access().say(s("Δεν έχετε επιλέξει κουπόνι βάσει του οποίου θα δημιουργηθούν τα νέα."));
        return;
    }
    const std::optional<QStringList> lines = pasteCodes ? pasteCodes(this) : std::nullopt;
    if (!lines) {
        m_book.access().say(s("Δεν έχουν εισαχθεί Κωδικοί νέων Coupons."));
        return;
    }
    // Declared outside the action so that the outcome can be reported once the button's work is
    // over.
    CouponsFromList result;
    act(add_new, [&] { result = m_book.createFrom(model, *lines); });
    m_book.access().say(result.message());
}

KOVIRA_REGISTER_FORM(Rovud_Coupons_form);

} // namespace kovira
