/*
 * Computes change from a typed payment, lists earlier sale lines of a product, shows and prints a
 * bonus slip, and edits a document's extra shipping fields. The last three work on a database and
 * session that come either from the DataModule singleton or from the caller, and both pointers may
 * be null, so the code that queries checks them first. A caller first sets the amount, product or
 * document, then shows the window. Single-row results pass through firstRow into a map keyed by
 * lower-cased column name, which the labels, editors and the report then read. The modal dialogs
 * return one fixed code however they were closed, so that code says nothing about whether
 * something was printed or stored.
 */
#include "documents/ui/followup/SideDialogs.h"
#include "documents/ui/print/PrintDesigner.h"

#include "core/model/grid/GridModel.h"
#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "documents/procedures/followup/FollowUpProcedures.h"
#include "reports/model/ReportDocument.h"
#include "reports/model/ReportTemplate.h"
#include "reports/ui/ReportPrinter.h"
#include "core/model/util/Numbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace kovira {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }

// Goes through Money, so a raw database value and a computed amount come out in the same text
// form. The kovira:: qualifier selects the function that takes a Money instead of this one.
QString moneyText(const QVariant &v)
{
    return kovira::moneyText(Money::fromVariant(v));
}

// The box can't be typed into, but it still takes the focus, so the Up and Down keys stop on it
// and its text can be copied.
QLineEdit *readOnlyEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// The bold, centred "[ document ]" heading the side dialogs open with.
QLabel *headerLabel(QWidget *parent, int sizeStep)
{
    // sizeStep is added to the label's own point size: 2 makes the bonus heading larger, while 0
    // leaves the shipping heading at the normal size and only bold.
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("header_lbl"));
    label->setAlignment(Qt::AlignCenter);
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + sizeStep);
    label->setFont(bold);
    return label;
}

// Sets both pointers or neither. Without a DataModule or a main connection they keep the null they
// were initialised with, and the forms then open without data.
void mainDatabase(Database *&db, const Session *&session)
{
    DataModule *dm = DataModule::instance();
    if (dm && dm->hasMain()) {
        db = &dm->Varnholt();
        session = &dm->session();
    }
}

// Down and Up move between the controls of the side dialogs: 1 next, -1 previous, 0 neither.
int focusStep(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
}

// Lower-casing the names here means a lookup does not depend on how the procedure spells its
// columns, but each key asked of the map must then be lower case. No rows gives an empty map, and
// rows after the first are ignored.
QVariantMap firstRow(const ResultSet &rs)
{
    QVariantMap out;
    // The row count is tested in the loop condition so that rows.at(0) is never reached on an
    // empty result, which may still carry columns.
    for (int c = 0; rs.rowCount() > 0 && c < rs.columns.size(); ++c)
        out.insert(rs.columns.at(c).toLower(), rs.rows.at(0).at(c));
    return out;
}
} // namespace

// ---------------------------------------------------------------- change due

TVoucherResta_form::TVoucherResta_form(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VoucherResta_form"));
    setProperty("formClass", QStringLiteral("TVoucherResta_form"));
    setWindowTitle(u8(" Ρέστα"));
    auto *layout = new QFormLayout(this);
    // The three amounts are shown bold and six points larger than the dialog's normal font; the
    // row labels keep the normal size.
    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Voucher_Ypoloipo = readOnlyEdit(this, "Voucher_Ypoloipo");
    Payment = new QLineEdit(this);
    Payment->setObjectName(QStringLiteral("Payment"));
    Payment->setAlignment(Qt::AlignRight);
    Resta = readOnlyEdit(this, "Resta");
    for (QLineEdit *e : {Voucher_Ypoloipo, Payment, Resta})
        e->setFont(big);
    layout->addRow(u8("Αξία :"), Voucher_Ypoloipo);
    layout->addRow(u8("Πληρωμή :"), Payment);
    layout->addRow(u8("Ρέστα :"), Resta);
    close_btn = new QPushButton(u8("Κλείσιμο [Esc]"), this);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    // Enter in the payment box would otherwise press the dialog's auto-default button and close
    // the window before the change could be read.
    close_btn->setAutoDefault(false);
    layout->addRow(close_btn);
    // editingFinished comes on Enter and also when the focus leaves the box, so the handler can
    // run more than once for the same amount. It only recomputes from the current text, so a
    // repeat gives the same result.
    connect(Payment, &QLineEdit::editingFinished, this, &TVoucherResta_form::paymentChanged);
    connect(close_btn, &QPushButton::clicked, this, [this] { done(2); });
    FormFrame::attach(this);
    // Payment is the only box that accepts typing, so the dialog opens ready for the amount.
    Payment->setFocus();
}

// With 37.50 due, a payment of 50.00 gives 12.50 and a payment of 30.00 gives -7.50. The sign is
// kept for the caller to show.
Money TVoucherResta_form::change(Money amountDue, Money payment) { return payment - amountDue; }

// A comma decides how points are read. "1.234,50" loses its point and becomes "1234.50", while
// "12.50" has no comma and keeps the point as its decimal separator. By the same rule "1.234" is
// passed on as one and a fraction, not as a thousand. The shipping dialog reads its weight with
// this too.
std::optional<Money> TVoucherResta_form::parseAmount(const QString &text)
{
    QString t = text.trimmed();
    t.remove(u' ');
    if (t.contains(u',')) {
        // The points must go before the comma turns into one. In the reverse order "1.234,50"
        // would become "1.234.50" and then "123450".
        t.remove(u'.');
        t.replace(u',', u'.');
    }
    bool ok = false;
    const Money m = Money::fromString(t, &ok);
    return ok ? std::optional<Money>(m) : std::nullopt;
}

// Call this before the payment is entered: it updates the amount due but does not recompute a
// change that is already on display.
void TVoucherResta_form::Set_Voucher_Ypoloipo(double amountDue)
{
    m_due = Money::fromDouble(amountDue);
    Voucher_Ypoloipo->setText(moneyText(m_due.toVariant()));
}

// An amount that can't be read clears the change instead of leaving the result of an earlier
// payment on screen.
void TVoucherResta_form::paymentChanged()
{
    const std::optional<Money> paid = parseAmount(Payment->text());
    if (!paid) {
        Resta->clear();
        return;
    }
    Resta->setText(moneyText(change(m_due, *paid).toVariant()));
    // Reached only with a readable amount, so the next key press lands on the close button. After
    // unreadable text the focus is not moved from here.
    close_btn->setFocus();
}

// Escape is handled here because QDialog would answer it with reject() and result 0, while this
// dialog closes with 2 on its button.
void TVoucherResta_form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        done(2);
        return;
    }
    // focusStep gives 0 for any other key, which sends the event to QDialog. Down (1) moves to the
    // next control and Up (-1) to the previous one.
    if (const int step = focusStep(event))
        focusNextPrevChild(step > 0);
    else
        QDialog::keyPressEvent(event);
}

// The result of exec() is dropped, so closing by the window frame returns 2 as well.
int TVoucherResta_form::ShowMyModal()
{
    exec();
    return 2;
}

// ---------------------------------------------------------------- previous prices

namespace {
// Earlier sales are a record to look at, so the columns are read-only regardless of type.
GridColumn priceColumn(const char *field, const char *caption, ColumnType type, bool visible = true, int width = 90)
{
    GridColumn c(QString::fromLatin1(field), u8(caption), type);
    c.readOnly = true;
    c.visible = visible;
    c.width = width;
    return c;
}
} // namespace

TPricesSold_form::TPricesSold_form(QWidget *parent) : ModuleForm(parent)
{
    mainDatabase(m_db, m_session);
    build();
}

// Only the addresses are kept, so the database and session must outlive the form.
TPricesSold_form::TPricesSold_form(Database &db, const Session &session, QWidget *parent) : ModuleForm(parent), m_db(&db), m_session(&session)
{
    build();
}

void TPricesSold_form::build()
{
    setObjectName(QStringLiteral("PricesSold_form"));
    setProperty("formClass", QStringLiteral("TPricesSold_form"));
    setWindowTitle(u8("Προηγούμενες Τιμές"));
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    customer_btn = new QPushButton(u8("Πελάτης παραστατικού"), this);
    customer_btn->setObjectName(QStringLiteral("customer_btn"));
    anyCustomer_btn = new QPushButton(u8("Ανεξαρτήτως πελάτη"), this);
    anyCustomer_btn->setObjectName(QStringLiteral("anyCustomer_btn"));
    close_btn = new QPushButton(u8("Κλείσιμο"), this);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    buttons->addWidget(customer_btn);
    buttons->addWidget(anyCustomer_btn);
    buttons->addStretch();
    buttons->addWidget(close_btn);
    // reopen() fetches each value by the field name given here, so a name must match a column of
    // the procedure's result, while the order is only that of display. Voucher_discount is a Text
    // column because reopen() turns its number into text with a percent sign. Product_Title is
    // hidden: the rows belong to one product, whose description openFor() can put in the window
    // title.
    m_model = new GridTableModel({priceColumn("StorageTransaction_Date", "Ημ/νία", ColumnType::Date),
                                  priceColumn("Parastatiko", "Παραστ.", ColumnType::Text, true, 110),
                                  priceColumn("Product_Title", "Είδος", ColumnType::Text, false, 200),
                                  priceColumn("storageTransaction_ProductQuantity", "Ποσότητα", ColumnType::Decimal),
                                  priceColumn("storageTransaction_Productprice", "Τιμή", ColumnType::Money),
                                  priceColumn("storageTransaction_ProductDiscount", "Έκπτωση", ColumnType::Money),
                                  priceColumn("storageTransaction_NetValue", "Καθαρή Αξία", ColumnType::Money),
                                  priceColumn("StorageTransaction_FinalPrice", "Αξία Γραμμής", ColumnType::Money),
                                  priceColumn("Voucher_discount", "Έκπτ.Παραστ.", ColumnType::Text),
                                  priceColumn("storage_Title", "Αποθ. Χώρος", ColumnType::Text, true, 140)},
                                 this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("PricesSold_grid"));
    m_grid->setModel(m_model);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    // Both buttons repeat the query for the customer and product that openFor() stored; they
    // differ only in the flag.
    connect(customer_btn, &QPushButton::clicked, this, [this] { reopen(false); });
    connect(anyCustomer_btn, &QPushButton::clicked, this, [this] { reopen(true); });
    connect(close_btn, &QPushButton::clicked, this, &QWidget::close);
    resize(900, 420);
}

// The ids have to be stored before reopen(), which takes them from the members. An empty
// description leaves the title as it was.
void TPricesSold_form::openFor(qint64 customerId, qint64 productId, const QString &productDescription)
{
    MyCustomer_id = customerId;
    Product_id = productId;
    if (!productDescription.isEmpty())
        setWindowTitle(productDescription);
    reopen(false);
}

void TPricesSold_form::reopen(bool anyCustomer)
{
    // Clearing comes before the checks, so a call without a database or with a product id of 0
    // shows an empty list and not the rows of the previous product.
    m_model->clear();
    if (!m_db || !m_session || Product_id <= 0)
        return;
    // The customer id is sent in both modes; the AnyCustomer flag of 1 or 0 is what changes.
    const ProcResult r = proc::PricesSold(*m_db, {.User_ID = m_session->User_ID, .Company_ID = m_session->Company_ID,
                                                  .Customer_ID = MyCustomer_id, .AnyCustomer = anyCustomer ? 1 : 0, .Product_ID = Product_id});
    const ResultSet &rs = r.resultSet(0);
    QList<QVariantList> rows;
    for (int i = 0; i < rs.rowCount(); ++i) {
        QVariantList row;
        // Walking the model's own columns keeps the cells of each row in column order, whatever
        // order the result set has.
        for (const GridColumn &c : m_model->columns()) {
            const QVariant v = rs.value(i, c.field);
            // The document's discount is a percentage.
            row << (c.field == QLatin1String("Voucher_discount") ? QVariant(moneyText(v) + QStringLiteral(" %")) : v);
        }
        rows << row;
    }
    m_model->setRows(rows);
}

int TPricesSold_form::rowCount() const { return m_model->rowCount(); }

void TPricesSold_form::keyPressEvent(QKeyEvent *event)
{
    if (const int step = focusStep(event))
        focusNextPrevChild(step > 0);
    else
        ModuleForm::keyPressEvent(event);
}

// ---------------------------------------------------------------- bonus slip

TPrintBonus_form::TPrintBonus_form(QWidget *parent) : QDialog(parent)
{
    mainDatabase(m_db, m_session);
    build();
}

TPrintBonus_form::TPrintBonus_form(Database &db, const Session &session, QWidget *parent) : QDialog(parent), m_db(&db), m_session(&session)
{
    build();
}

// Only the layout is made here. The four boxes stay empty until Set_Voucher_StaticID loads a
// document, so call that before showing the dialog.
void TPrintBonus_form::build()
{
    setObjectName(QStringLiteral("PrintBonus_form"));
    setProperty("formClass", QStringLiteral("TPrintBonus_form"));
    setWindowTitle(u8(" Εκτύπωση Bonus"));
    auto *layout = new QVBoxLayout(this);
    header_lbl = headerLabel(this, 2);
    layout->addWidget(header_lbl);
    auto *form = new QFormLayout;
    TotalValue = readOnlyEdit(this, "Voucher_TotalValue");
    CustomerBonus = readOnlyEdit(this, "Customer_Bonus");
    VoucherBonus = readOnlyEdit(this, "CustomerTransaction_BonusValue");
    OldBonus = readOnlyEdit(this, "oldBonus");
    form->addRow(u8("Αξία Παραστατικού :"), TotalValue);
    form->addRow(u8("Συνολικά Bonus :"), CustomerBonus);
    form->addRow(u8("Bonus Παραστατικού :"), VoucherBonus);
    form->addRow(u8("Παλαιότερα Bonus :"), OldBonus);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    design_btn = new QPushButton(QStringLiteral("…"), this);
    design_btn->setObjectName(QStringLiteral("cxButton3"));
    design_btn->setToolTip(u8("Διαμόρφωση Φόρμας Εκτύπωσης Παραστατικών"));
    print_btn = new QPushButton(u8("Εκτύπωση"), this);
    print_btn->setObjectName(QStringLiteral("print_btn"));
    close_btn = new QPushButton(u8("Κλείσιμο"), this);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    buttons->addWidget(design_btn);
    buttons->addStretch();
    buttons->addWidget(print_btn);
    buttons->addWidget(close_btn);
    layout->addLayout(buttons);
    connect(print_btn, &QPushButton::clicked, this, &TPrintBonus_form::printClick);
    connect(design_btn, &QPushButton::clicked, this, &TPrintBonus_form::designClick);
    connect(close_btn, &QPushButton::clicked, this, [this] { done(1); });
    FormFrame::attach(this);
}

void TPrintBonus_form::Set_Voucher_StaticID(int staticId)
{
    m_staticId = staticId;
    // The old row is dropped first, because printClick() and designClick() also read m_row. If no
    // database is there, nothing of the previous document can be shown or printed under the new
    // id.
    m_row.clear();
    if (m_db && m_session)
        m_row = firstRow(proc::BonusPrint(*m_db, {.User_ID = m_session->User_ID, .Voucher_StaticID = staticId}).resultSet(0));
    header_lbl->setText(QStringLiteral("[ ") + m_row.value(QStringLiteral("parastatiko")).toString() + QStringLiteral(" ]"));
    TotalValue->setText(moneyText(m_row.value(QStringLiteral("voucher_totalvalue"))));
    CustomerBonus->setText(moneyText(m_row.value(QStringLiteral("customer_bonus"))));
    VoucherBonus->setText(moneyText(m_row.value(QStringLiteral("customertransaction_bonusvalue"))));
    OldBonus->setText(moneyText(m_row.value(QStringLiteral("oldbonus"))));
}

// When a caller has set showMessage, it receives the text and no box opens; otherwise the text
// appears under the dialog's own title.
void TPrintBonus_form::message(const QString &text)
{
    if (showMessage)
        showMessage(text);
    else
        ShowMessageBox(windowTitle(), text, QString(), false, false, true, QStringLiteral("Attention"));
}

void TPrintBonus_form::printClick()
{
    // The layout is the workstation's own file; the built-in one serves only when it fails to load.
    const QString path = report::ReportTemplates::filePath(QStringLiteral("Bonus.rtm"));
    // A missing file ends the print with a message, whereas a file that exists but can't be loaded
    // goes on below with the built-in layout.
    if (path.isEmpty() || !QFile::exists(path)) {
        message(missingText());
        return;
    }
    report::ReportTemplate tpl;
    if (!report::ReportTemplate::fromFile(path, &tpl)) {
        message(loadErrorText());
        // Starts again from an empty template, so that nothing a failed load may have filled in
        // mixes with the built-in band.
        tpl = report::ReportTemplate();
        tpl.name = QStringLiteral("bonus");
        // The built-in slip is a single detail band with one field, the customer's total bonus. A
        // detail band prints once per data row and there is at most one row, so the value appears
        // once.
        report::ReportBand band;
        band.kind = report::ReportBand::Kind::Detail;
        band.height = 12;
        report::ReportObject field;
        field.kind = report::ReportObject::Kind::Field;
        field.name = QStringLiteral("Customer_Bonus");
        field.field = QStringLiteral("Customer_Bonus");
        field.format = QStringLiteral("#,0.00");
        field.rect = QRectF(5, 2, 60, 6);
        band.objects << field;
        tpl.bands << band;
    }
    // When no document row was found the report gets an empty table, not a row of blanks.
    QList<QVariantMap> rows;
    if (!m_row.isEmpty())
        rows << m_row;
    report::ReportData data;
    data.main = report::ReportTable::fromMaps(rows);
    report::ReportOptions options;
    options.author = m_session ? m_session->Company_Name : QString();
    options.documentName = QStringLiteral("BONUS  [") + m_row.value(QStringLiteral("parastatiko")).toString() + QStringLiteral("]");
    // The template and data are moved into the document, so neither may be used after this line.
    report::ReportDocument doc(std::move(tpl), std::move(data), options);
    if (output)
        output(doc);
    else
        report::showPreview(doc, this);
}

void TPrintBonus_form::designClick()
{
    // The workstation's own layout, as the print takes it.
    if (!QFile::exists(report::ReportTemplates::filePath(QStringLiteral("Bonus.rtm")))) {
        message(missingText());
        return;
    }
    // The designer is given the same row that printClick() prints, so a layout is worked on with
    // the fields and values of the document on screen.
    QList<QVariantMap> rows;
    if (!m_row.isEmpty())
        rows << m_row;
    docs::designPrint(this, u8("Διαμόρφωση Bonus"), QStringLiteral("Bonus.rtm"), report::ReportTable::fromMaps(rows),
                      [this](const QString &t) { message(t); });
}

int TPrintBonus_form::ShowMyModal()
{
    exec();
    return 1;
}

// ---------------------------------------------------------------- extra shipping data

TVouchersMores_form::TVouchersMores_form(QWidget *parent) : QDialog(parent)
{
    // This has to run before build(), which reads the country list through m_db; with the order
    // swapped the list would hold only its blank entry.
    mainDatabase(m_db, m_session);
    build();
}

TVouchersMores_form::TVouchersMores_form(Database &db, const Session &session, QWidget *parent) : QDialog(parent), m_db(&db), m_session(&session)
{
    build();
}

void TVouchersMores_form::build()
{
    setObjectName(QStringLiteral("VouchersMores_form"));
    setProperty("formClass", QStringLiteral("TVouchersMores_form"));
    setWindowTitle(u8(" Επιπλέον πληροφορίες παραστατικού"));
    auto *layout = new QVBoxLayout(this);
    header_lbl = headerLabel(this, 0);
    layout->addWidget(header_lbl);
    auto *columns = new QHBoxLayout;
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    layout->addLayout(columns);
    // Registers an editor under its lower-cased column, the key that both showRow() and editor()
    // use. The object name and dataField property keep the original spelling.
    auto add = [this](QFormLayout *to, const char *column, const char *label, QWidget *editor) {
        const QString name = QString::fromLatin1(column);
        editor->setObjectName(name);
        editor->setProperty("dataField", name);
        m_editors.insert(name.toLower(), editor);
        to->addRow(u8(label), editor);
    };
    // The length limit is set on the editor, so longer text can't be typed in the first place.
    // Fields that pass no number get 200 characters.
    auto line = [this](int maxLength = 200) {
        auto *e = new QLineEdit(this);
        e->setMaxLength(maxLength);
        return e;
    };
    add(left, "VoucherMore_ShipmentNumber", "Αρ. Αποστολής :", line(100));
    add(left, "VoucherMore_ShipmentCheck", "Έλεγχος πληρωμής :", new QCheckBox(this));
    add(left, "VoucherMore_SMSCheck", "Έλεγχος SMS :", new QCheckBox(this));
    // Nine characters hold at most 999999999, which is well inside the range of the integer that
    // values() converts the text to.
    add(left, "VoucherMore_BoxNumber", "Αρ. Κουτιών :", line(9));
    add(left, "VoucherMore_TotalWeight", "Συν. Βάρος :", line(20));
    add(left, "VoucherMore_ReceiverName", "Υπεύθ. Παραλαβής :", line());
    add(left, "VoucherMore_ReceiverEmail", "e-Mail Υπεύθυνου :", line());
    add(left, "VoucherMore_BuyerName", "Αγοραστής :", line());
    add(right, "VoucherMore_ReceiverBranding", "Επων. Παραλήπτη :", line());
    add(right, "VoucherMore_ReceiverAddress", "Διευθ. Παραλήπτη :", line());
    add(right, "VoucherMore_ReceiverCity", "Πόλη Παραλήπτη :", line(100));
    add(right, "VoucherMore_ReceiverZip", "ΤΚ Παραλήπτη :", line(20));
    add(right, "VoucherMore_ReceiverPhoneNumber", "Τηλ. Παραλήπτη :", line(50));
    auto *country = new QComboBox(this);
    // Entry 0 is blank and carries an invalid variant. It stands for no country: showRow() falls
    // back to it and values() turns it into a null.
    country->addItem(QString(), QVariant());
    if (m_db)
        for (const auto &item : lists::countries(*m_db))
            country->addItem(item.second, item.first);
    add(right, "VoucherMore_ReceiverCountry_id", "Χώρα Παραλήπτη :", country);
    add(right, "VoucherMore_FreeField1", "1ο Πεδίο :", line());
    add(right, "VoucherMore_FreeField2", "2ο Πεδίο :", line());
    auto *memoBox = new QGroupBox(u8(" Παρατηρήσεις "), this);
    auto *memoLayout = new QVBoxLayout(memoBox);
    auto *memo = new QPlainTextEdit(memoBox);
    memo->setObjectName(QStringLiteral("VoucherMore_Memo"));
    memo->setProperty("dataField", QStringLiteral("VoucherMore_Memo"));
    // Makes Tab leave the notes for the next control; by default a QPlainTextEdit would insert a
    // tab character.
    memo->setTabChangesFocus(true);
    memoLayout->addWidget(memo);
    // The memo sits in its own box and not in a form row, so it is registered by hand, with the
    // key already in lower case.
    m_editors.insert(QStringLiteral("vouchermore_memo"), memo);
    layout->addWidget(memoBox);
    auto *buttons = new QHBoxLayout;
    store_btn = new QPushButton(u8("Αποθήκευση"), this);
    store_btn->setObjectName(QStringLiteral("store_btn"));
    close_btn = new QPushButton(u8("Κλείσιμο"), this);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    buttons->addStretch();
    buttons->addWidget(store_btn);
    buttons->addWidget(close_btn);
    layout->addLayout(buttons);
    // Enter moves on in the editors; it never stores or closes by itself.
    store_btn->setAutoDefault(false);
    close_btn->setAutoDefault(false);
    connect(store_btn, &QPushButton::clicked, this, &TVouchersMores_form::storeClick);
    connect(close_btn, &QPushButton::clicked, this, [this] { done(1); });
    FormFrame::attach(this);
}

// Loads the stored values into the editors and replaces what was typed there. Without a database
// only the id is kept and the editors stay as they are.
void TVouchersMores_form::Set_Voucher_StaticID(int staticId)
{
    m_staticId = staticId;
    if (!m_db || !m_session)
        return;
    showRow(firstRow(proc::VoucherMore(*m_db, {.User_ID = m_session->User_ID, .Voucher_StaticID = staticId}).resultSet(0)));
}

// Goes through the registered editors, not through the row, so a column missing from the row reads
// as null and empties its editor. An empty row therefore gives a blank form, ready for a document
// that has no extra data yet.
void TVouchersMores_form::showRow(const QVariantMap &row)
{
    header_lbl->setText(QStringLiteral("[ ") + row.value(QStringLiteral("parastatiko")).toString() + QStringLiteral(" ]"));
    for (auto it = m_editors.constBegin(); it != m_editors.constEnd(); ++it) {
        const QVariant v = row.value(it.key());
        if (auto *e = qobject_cast<QLineEdit *>(it.value())) {
            // The weight is shown in the money format, and values() reads it back with
            // parseAmount(). Other text goes in unchanged.
            if (it.key() == QLatin1String("vouchermore_totalweight") && !v.isNull())
                e->setText(moneyText(v));
            else
                e->setText(v.isNull() ? QString() : v.toString());
        } else if (auto *c = qobject_cast<QCheckBox *>(it.value())) {
            c->setChecked(!v.isNull() && v.toInt() != 0); // unset shows as not ticked
        } else if (auto *b = qobject_cast<QComboBox *>(it.value())) {
            // Null selects the blank entry directly. An id that is not in the list makes
            // findData() return -1, which also ends on entry 0.
            const int i = v.isNull() ? 0 : b->findData(v.toLongLong());
            b->setCurrentIndex(i < 0 ? 0 : i);
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(it.value())) {
            m->setPlainText(v.toString());
        }
    }
}

// Collects one value for each column of moreColumns(), keyed by that list's spelling and not by
// the lower-cased keys of m_editors. Blank numbers and a blank country become typed nulls, so the
// store procedure receives "no value" and not 0.
QVariantMap TVouchersMores_form::values() const
{
    QVariantMap out;
    for (const QString &column : docs::followup::moreColumns()) {
        // A column without an editor gives a null pointer. Each cast below then fails and the
        // column goes out with an invalid variant, but it is still in the map.
        QWidget *w = editor(column);
        QVariant v;
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            const QString t = e->text().trimmed();
            if (column == QLatin1String("VoucherMore_BoxNumber"))
                v = t.isEmpty() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(t.toLongLong());
            else if (column == QLatin1String("VoucherMore_TotalWeight")) {
                // Both an empty box and text that is no amount are sent as null; "12,5" is sent as
                // the amount 12.5.
                const std::optional<Money> m = TVoucherResta_form::parseAmount(t);
                v = t.isEmpty() || !m ? QVariant(QMetaType(QMetaType::QString)) : m->toVariant();
            } else
                v = e->text();
        } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
            // An unticked box is stored as 0, so a value that was unset before becomes 0 on the
            // first save.
            v = c->isChecked() ? 1 : 0;
        } else if (auto *b = qobject_cast<QComboBox *>(w)) {
            v = b->currentData().isValid() ? b->currentData() : QVariant(QMetaType(QMetaType::LongLong));
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
            v = m->toPlainText();
        }
        out.insert(column, v);
    }
    return out;
}

// Writes only with a database, a session and a document id above 0; in other cases the button just
// closes the dialog. Success closes with the same code as the close button.
void TVouchersMores_form::storeClick()
{
    if (m_db && m_session && m_staticId > 0) {
        try {
            proc::VoucherMore_Store(*m_db, {.User_ID = m_session->User_ID, .Voucher_StaticID = m_staticId, .Values = values()});
        } catch (const std::exception &e) {
            ShowMessageBox(windowTitle(), QString::fromUtf8(e.what()), QString(), false, false, true, QStringLiteral("Error"));
            return; // nothing lost: the dialog stays open with what was typed
        }
    }
    done(1);
}

int TVouchersMores_form::ShowMyModal()
{
    exec();
    return 1;
}

KOVIRA_REGISTER_FORM(TVoucherResta_form);
KOVIRA_REGISTER_FORM(TPricesSold_form);
KOVIRA_REGISTER_FORM(TPrintBonus_form);
KOVIRA_REGISTER_FORM(TVouchersMores_form);

} // namespace kovira
