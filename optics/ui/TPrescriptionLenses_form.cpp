/*
 * Shows the lens types and prices that fit one eye of a prescription and lets the user pick a
 * type; the focused price row is the answer. FillPrescriptionLenses() sets the form up in a fixed
 * order: applyState() stores the values, openPrices() sends them to the procedure, and
 * locateType() goes to the earlier choice. The upper grid lists the prices; the lower one shows
 * the extras of the focused type, copied from a full list kept in memory. m_pricesOpen tells
 * chosenManufacturerType() whether there is an answer, and every close but the choice clears it.
 */
#include "optics/ui/TPrescriptionLenses_form.h"

#include "core/ui/frame/FormFrame.h"
#include "core/pick/ui/Pick.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridModel.h"
#include "database/Database.h"
#include "database/Procedure.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

namespace {

// The suffixes the price fields and captions are built from: "24" gives GlPrice_Cyl24_lianikhs and
// "CYL 24". A new band also needs its fields in the procedure's result, or its columns stay empty.
const QStringList &bands()
{
    static const QStringList b{QStringLiteral("00"), QStringLiteral("02"), QStringLiteral("24"), QStringLiteral("46"),
                               QStringLiteral("68")};
    return b;
}

// Field names are plain Latin text, but the captions are Greek and must be read as UTF-8.
GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool visible = true)
{
    GridColumn c(QString::fromLatin1(field), QString::fromUtf8(caption), type);
    c.visible = visible;
    return c;
}

// The hidden id columns are needed all the same: ManufacturerType_id is the value the form
// returns, and GlPrice_manufacturerType_id links a price row to its extras.
QList<GridColumn> priceColumns()
{
    QList<GridColumn> c{col("ManufacturerType_title", "Τύπος Κατασκ."),
                        col("GlPrice_DiametrosFrom", "Διαμ.Από", ColumnType::Decimal),
                        col("GlPrice_DiametrosTo", "Διαμ.Εως", ColumnType::Decimal),
                        col("ManufacturerType_diathlash", "Δ.Δ.", ColumnType::Decimal),
                        col("manufacturer_name", "Κατασκευαστής"),
                        col("ManufacturerType_Category", "Κατηγορία"),
                        col("GlCategory_Title", "Κατηγορία"),
                        col("GlPrice_id", "", ColumnType::Integer, false),
                        col("GlPrice_manufacturerType_id", "", ColumnType::Integer, false),
                        col("ManufacturerType_id", "", ColumnType::Integer, false),
                        col("GlPrice_Sph", "", ColumnType::Decimal, false)};
    // Each band gets a retail, a wholesale and a profit column, 15 in all for the five bands. They
    // start hidden; applyState() and toggleWholesale() decide which are shown.
    for (const QString &b : bands()) {
        const QString caption = QStringLiteral("CYL ") + b;
        GridColumn retail(TPrescriptionLenses_form::retailField(b), caption, ColumnType::Money);
        GridColumn wholesale(TPrescriptionLenses_form::wholesaleField(b), caption, ColumnType::Money);
        GridColumn profit(TPrescriptionLenses_form::profitField(b), QStringLiteral("CYL%1 Κέρδος").arg(b), ColumnType::Money);
        retail.visible = wholesale.visible = profit.visible = false;
        c << retail << wholesale << profit;
    }
    // The grid is for choosing only, so no column can be edited.
    for (GridColumn &x : c)
        x.readOnly = true;
    return c;
}

// Used for both the full list and the shown one, so a row can be copied from one to the other
// column by column.
QList<GridColumn> extraColumns()
{
    QList<GridColumn> c{col("GlAdd_Title", "Περιγραφή"), col("GlAddConnect_price", "Αξία", ColumnType::Money),
                        col("GlAddConnect_percentage", "Ποσοστό", ColumnType::Decimal),
                        col("GlAddConnect_manufacturerType_id", "", ColumnType::Integer, false)};
    for (GridColumn &x : c)
        x.readOnly = true;
    return c;
}

bool isEnter(const QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

// These three build the field names for the column list and for each later visibility call, so
// both keep the same spelling.
QString TPrescriptionLenses_form::retailField(const QString &band) { return QStringLiteral("GlPrice_Cyl%1_lianikhs").arg(band); }
QString TPrescriptionLenses_form::wholesaleField(const QString &band) { return QStringLiteral("GlPrice_Cyl%1_xodrikhs").arg(band); }
QString TPrescriptionLenses_form::profitField(const QString &band) { return QStringLiteral("CYL%1_kerdos").arg(band); }

// Builds the empty window; it holds no prices until FillPrescriptionLenses() has run.
TPrescriptionLenses_form::TPrescriptionLenses_form(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrescriptionLenses_form"));
    setWindowTitle(LensCompareText::Title);
    setModal(true);

    auto *title = new QLabel(QStringLiteral("Καρτέλα σύγκρισης φακών"), this);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    auto *explain = new QLabel(QStringLiteral("Εμφανίζονται οι τύποι των κατασκευαστών και οι τιμοκατάλογοι τους για τις "
                                              "επιλεγμένες διοπτρίες.\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές."),
                               this);
    explain->setWordWrap(true);
    SPH_label = new QLabel(QStringLiteral("SPH : "), this);
    SPH_label->setObjectName(QStringLiteral("SPH_label"));
    CYL_label = new QLabel(QStringLiteral("CYL : "), this);
    CYL_label->setObjectName(QStringLiteral("CYL_label"));
    DIAM_Label = new QLabel(QStringLiteral("Διάμετρος : "), this);
    DIAM_Label->setObjectName(QStringLiteral("DIAM_Label"));
    Wholesale_img = new QToolButton(this);
    Wholesale_img->setObjectName(QStringLiteral("Wholesale_img"));
    Wholesale_img->setText(QStringLiteral("€"));
    Wholesale_img->setAutoRaise(true);
    // The button must not take the focus, so the keys stay with the grid or the search box the
    // user was in.
    Wholesale_img->setFocusPolicy(Qt::NoFocus);
    connect(Wholesale_img, &QToolButton::clicked, this, &TPrescriptionLenses_form::toggleWholesale);

    auto *values = new QVBoxLayout;
    values->addWidget(SPH_label);
    values->addWidget(CYL_label);
    values->addWidget(DIAM_Label);
    auto *texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(explain);
    auto *header = new QHBoxLayout;
    header->addLayout(texts, 1);
    header->addLayout(values);
    header->addWidget(Wholesale_img);

    Search_txt = new QLineEdit(this);
    Search_txt->setObjectName(QStringLiteral("Search_txt"));
    // The search box and both grid views are watched, because they may use up Enter or Esc before
    // the dialog gets them.
    Search_txt->installEventFilter(this);
    connect(Search_txt, &QLineEdit::textChanged, this, &TPrescriptionLenses_form::setTypeSearch);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Αναζήτηση Τύπου Κατασκ. :"), this));
    search->addWidget(Search_txt, 1);

    m_prices = new GridTableModel(priceColumns(), this);
    // The first of these holds the extras of all listed types and the second those of the focused
    // one, so moving between rows needs no new query.
    m_extrasAll = new GridTableModel(extraColumns(), this);
    m_extrasShown = new GridTableModel(extraColumns(), this);
    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->quickFilterEdit()->hide();
    cxGrid1->setModel(m_prices);
    cxGrid1->view()->installEventFilter(this);
    // Moving to another price row refills the lower grid.
    connect(cxGrid1, &DataGrid::focusedRowChanged, this, &TPrescriptionLenses_form::showExtrasOfFocusedRow);
    // A double click outside the rows gives an invalid index and must not count as a choice.
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            chooseClick();
    });
    cxGrid2 = new DataGrid(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->quickFilterEdit()->hide();
    cxGrid2->setModel(m_extrasShown);
    cxGrid2->view()->installEventFilter(this);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(cxGrid1);
    split->addWidget(cxGrid2);
    // Extra height is shared three to one in favour of the prices.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    btn_select = new QPushButton(QStringLiteral("Επιλογή [Enter]"), this);
    btn_select->setObjectName(QStringLiteral("btn_select"));
    // Enter is handled by the form itself, so neither button may take it as the dialog's default.
    btn_select->setAutoDefault(false);
    connect(btn_select, &QPushButton::clicked, this, &TPrescriptionLenses_form::chooseClick);
    btn_return = new QPushButton(QStringLiteral("Επιστροφή [Esc]"), this);
    btn_return->setObjectName(QStringLiteral("btn_return"));
    btn_return->setAutoDefault(false);
    connect(btn_return, &QPushButton::clicked, this, &TPrescriptionLenses_form::cancelClick);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btn_select);
    bottom->addWidget(btn_return);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(search);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);
    resize(813, 600);
}

TPrescriptionLenses_form::~TPrescriptionLenses_form() = default;

// Must run before openPrices(), which sends Prescription_id, Right_Left and CYLXX as they are set
// here.
void TPrescriptionLenses_form::applyState(const PrescriptionLensesState &s)
{
    Prescription_id = s.Prescription_id;
    makran_active = s.makran_active;
    mesaia_active = s.mesaia_active;
    plhsion_active = s.plhsion_active;
    fakoi_active = s.fakoi_active;
    polyestiaka_active = s.polyestiaka_active;
    sun_active = s.sun_active;
    SPH_r = s.SPH_r;
    SPH_l = s.SPH_l;
    CYL_r = s.CYL_r;
    CYL_l = s.CYL_l;
    DIAM_r = s.DIAM_r;
    DIAM_l = s.DIAM_l;
    Right_Left = s.Right_Left;
    CYLXX = s.CYLXX;
    setWindowTitle(s.caption);
    SPH_label->setText(s.SPH_label);
    CYL_label->setText(s.CYL_label);
    DIAM_Label->setText(s.DIAM_Label);
    for (const QString &b : bands()) {
        // At most one band matches: the state "Cyl24" shows the retail column of band 24 and hides
        // the other four. A text that matches no band leaves the grid without a price column.
        const bool shown = s.visiblePriceColumn == QStringLiteral("Cyl") + b;
        cxGrid1->setColumnVisible(retailField(b), shown);
        // Wholesale and profit start hidden each time the state is applied, until the user asks
        // for them.
        cxGrid1->setColumnVisible(wholesaleField(b), false);
        cxGrid1->setColumnVisible(profitField(b), false);
    }
}

void TPrescriptionLenses_form::openPrices(Database &db, int userId, const QString &section)
{
    // Lowered and the lists emptied before the call: if the call throws, the form holds no rows of
    // an earlier prescription and offers no choice.
    m_pricesOpen = false;
    m_prices->clear();
    m_extrasAll->clear();
    m_extrasShown->clear();
    const ProcResult r = db.call(PricesProcedure, {{QStringLiteral("@User_id"), userId},
                                                   {QStringLiteral("@CustomerPrescription_id"), Prescription_id},
                                                   {QStringLiteral("@Type"), section},
                                                   {QStringLiteral("@R_L"), Right_Left},
                                                   {QStringLiteral("@CYLXX"), CYLXX}});
    // The price rows, and the extras offered on the listed types (the procedure reads only those).
    m_prices->loadResult(r.resultSets.isEmpty() ? ResultSet{} : r.resultSets.at(0));
    // A result without a second set counts as no extras; the prices can still be chosen.
    m_extrasAll->loadResult(r.resultSets.size() > 1 ? r.resultSets.at(1) : ResultSet{});
    m_pricesOpen = true;
    if (m_prices->rowCount() > 0)
        cxGrid1->setFocusedRow(0);
    // Called directly, so that the lower grid is also right when there are no prices and no row
    // receives the focus.
    showExtrasOfFocusedRow();
}

// Goes through the price rows and focuses the first one of this type. If there is none the first
// row gets the focus, and the false result lets the caller say so.
bool TPrescriptionLenses_form::locateType(int manufacturerTypeId)
{
    const int c = m_prices->columnIndex(QStringLiteral("ManufacturerType_id"));
    for (int r = 0; r < m_prices->rowCount(); ++r)
        if (m_prices->value(r, c).toLongLong() == manufacturerTypeId) {
            cxGrid1->setFocusedRow(r);
            return true;
        }
    if (m_prices->rowCount() > 0)
        cxGrid1->setFocusedRow(0);
    return false;
}

// Returns 0 for no choice: when the prices are not open, the window was closed without choosing,
// or no row has the focus. It can be read after the dialog has closed.
int TPrescriptionLenses_form::chosenManufacturerType() const
{
    if (!m_pricesOpen)
        return 0;
    const int row = cxGrid1->focusedRow();
    if (row < 0 || row >= m_prices->rowCount())
        return 0;
    return m_prices->value(row, m_prices->columnIndex(QStringLiteral("ManufacturerType_id"))).toInt();
}

// Gives the shown band in the form applyState() compares with, such as "Cyl24", or an empty text
// when no retail column is shown.
QString TPrescriptionLenses_form::visiblePriceColumn() const
{
    for (const QString &b : bands())
        if (cxGrid1->isColumnVisible(retailField(b)))
            return QStringLiteral("Cyl") + b;
    return {};
}

bool TPrescriptionLenses_form::showsWholesale() const
{
    for (const QString &b : bands())
        if (cxGrid1->isColumnVisible(wholesaleField(b)))
            return true;
    return false;
}

// The first loop looks for a wholesale column that is shown, hides it with its profit column and
// stops. Only when there is none does the second loop show the pair of the band whose retail price
// is visible. Without a visible retail column nothing changes.
void TPrescriptionLenses_form::toggleWholesale()
{
    for (const QString &b : bands())
        if (cxGrid1->isColumnVisible(wholesaleField(b))) {
            cxGrid1->setColumnVisible(wholesaleField(b), false);
            cxGrid1->setColumnVisible(profitField(b), false);
            // Takes back the 150 pixels added on showing: a width of 813 goes to 963 and returns
            // to 813.
            resize(width() - 150, height());
            return;
        }
    for (const QString &b : bands())
        if (cxGrid1->isColumnVisible(retailField(b))) {
            cxGrid1->setColumnVisible(wholesaleField(b), true);
            cxGrid1->setColumnVisible(profitField(b), true);
            resize(width() + 150, height());
            return;
        }
}

void TPrescriptionLenses_form::setTypeSearch(const QString &text)
{
    // An empty text still asks for a title: rows without one stay out.
    cxGrid1->setConditions({FilterCondition{QStringLiteral("ManufacturerType_title"), FilterOp::Contains, text}});
    // The filter can change which row has the focus, so the extras are matched again.
    showExtrasOfFocusedRow();
}

// Compares the focused price row's type id with the link column of the full list. If the focused
// row has type 7, the lower grid gets the rows whose GlAddConnect_manufacturerType_id is 7, in
// their original order.
void TPrescriptionLenses_form::showExtrasOfFocusedRow()
{
    const int row = cxGrid1->focusedRow();
    const int typeColumn = m_prices->columnIndex(QStringLiteral("GlPrice_manufacturerType_id"));
    // No focused row gives a null type, which matches nothing and empties the lower grid. Without
    // the null test below, toLongLong() would turn it into 0 and could match rows linked to 0.
    const QVariant type = row >= 0 && row < m_prices->rowCount() ? m_prices->value(row, typeColumn) : QVariant();
    QList<QVariantList> shown;
    const int linkColumn = m_extrasAll->columnIndex(QStringLiteral("GlAddConnect_manufacturerType_id"));
    if (!type.isNull())
        for (int r = 0; r < m_extrasAll->rowCount(); ++r)
            if (m_extrasAll->value(r, linkColumn).toLongLong() == type.toLongLong()) {
                QVariantList values;
                // Copies the columns in order; both models are built by extraColumns(), so the
                // positions agree.
                for (int c = 0; c < m_extrasAll->columnCount(); ++c)
                    values << m_extrasAll->value(r, c);
                shown << values;
            }
    m_extrasShown->setRows(shown);
}

// Leaves m_pricesOpen as it is, so the caller can read the chosen type afterwards.
void TPrescriptionLenses_form::chooseClick() { accept(); }

void TPrescriptionLenses_form::cancelClick() { reject(); }

void TPrescriptionLenses_form::reject()
{
    // Every close but the choice is no choice, the title bar's too: a user who closes the
    // window has not picked the row that happened to be focused.
    m_pricesOpen = false;
    // The flag is lowered before this call, because the call ends the dialog and its listeners may
    // ask for the choice at once.
    QDialog::reject();
}

bool TPrescriptionLenses_form::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog sees the keys first: Enter and Esc act alike in the grids and the search box.
    if (event->type() == QEvent::KeyPress && (watched == Search_txt || watched == cxGrid1->view() || watched == cxGrid2->view())) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (isEnter(k)) {
            chooseClick();
            // The key ends here. Passed on, it would also reach the grid or the search box and
            // then the dialog.
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            cancelClick();
            return true;
        }
    }
    // Other keys and events go on as usual, so arrows still move in the grids and text can be
    // typed in the search box.
    return QDialog::eventFilter(watched, event);
}

// Handles Enter and Esc when the focus is on a widget that is not watched by the filter, such as
// one of the buttons.
void TPrescriptionLenses_form::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        chooseClick();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TPrescriptionLenses_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ApplyUserRights(this);
    // Gives the price grid the focus, so that arrows and Enter work at once without a click.
    cxGrid1->view()->setFocus();
}

void FillPrescriptionLenses(TPrescriptionLenses_form *form, Database &db, int userId, const QString &section, int prescriptionId,
                            int rightLeft, int prevManufacturerTypeId)
{
    // A section lensSection() does not know is not looked up; the state is then built from an
    // empty row.
    const QVariantMap row = lensSection(section) ? readPrescriptionRow(db, userId, section, prescriptionId) : QVariantMap();
    // The state goes in before the prices are opened, since the query is built from the form's
    // fields.
    form->applyState(fillPrescriptionLenses(section, prescriptionId, rightLeft, row));
    form->openPrices(db, userId, section);
    // An id below 1 means there was no earlier choice: the first row keeps the focus from
    // openPrices() and no message appears. The message comes only when an earlier type is no
    // longer in the list.
    if (prevManufacturerTypeId >= 1 && !form->locateType(prevManufacturerTypeId))
        ShowPickMessage(LensCompareText::PreviousTypeMissing);
}

} // namespace kovira
