/*
 * Settles a document in a tabbed window: payment lines, gift certificates, history and a card
 * payment. The data lives in m_model; the widgets are copies, rebuilt by the refresh methods after
 * a change, with m_filling keeping the rebuild of the lines from being read as typing.
 * Set_Voucher_id loads everything and chooses between editing and a read-only list of past
 * payments. Storing and card payment hand the model a set of prompts, through which it asks and
 * tells. The answer of the window is m_result, not the dialog's own code.
 */
#include "documents/ui/settlement/TVoucherCreateTransactions_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/session/Settings.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/DateLockDialogs.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "services/model/net/HttpClient.h"
#include "core/model/util/Numbers.h"

#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace settlement;

namespace {

QString u8(const char *text) { return QString::fromUtf8(text); }
QString money(Money m) { return moneyText(m); }

// The order is that of the grid's heading labels and of the cell list built in refreshLines for
// past payments; all three change together. Columns comes last and so equals the number of
// columns, nine.
enum Column { Date, Way, Bank, Card, CardNumber, Dose, DoseValue, Total, Info, Columns };

// A typed amount with either decimal separator; nullopt when it is not a number.
std::optional<Money> typedAmount(const QString &text)
{
    // Empty text counts as zero, so clearing an amount cell sets the amount to zero. The group
    // separator of the default locale is dropped before parsing: where that is a dot, "1.234" is
    // read as 1234.
    QString t = text.trimmed();
    if (t.isEmpty())
        return Money();
    bool ok = false;
    const Money m = Money::fromString(t.remove(QLocale().groupSeparator()), &ok);
    return ok ? std::optional<Money>(m) : std::nullopt;
}

} // namespace

// Without an open main database both pointers stay null and build() creates no model. The window
// can still be constructed, which is why the public entry points test m_model.
TVoucherCreateTransactions_form::TVoucherCreateTransactions_form(QWidget *parent) : QDialog(parent)
{
    DataModule *dm = DataModule::instance();
    if (dm && dm->hasMain()) {
        m_db = &dm->Varnholt();
        m_session = &dm->session();
    }
    build();
}

// Only pointers are kept, so the database and the session must outlive the window.
TVoucherCreateTransactions_form::TVoucherCreateTransactions_form(Database &db, const Session &session, QWidget *parent)
    : QDialog(parent), m_db(&db), m_session(&session)
{
    build();
}

TVoucherCreateTransactions_form::~TVoucherCreateTransactions_form() = default;

void TVoucherCreateTransactions_form::build()
{
    setObjectName(QStringLiteral("VoucherCreateTransactions_form"));
    setProperty("formClass", QStringLiteral("TVoucherCreateTransactions_form"));
    setWindowTitle(u8(" Εξοφλητικές Κινήσεις Παραστατικού"));
    setModal(true);
    resize(980, 600);
    if (m_db && m_session)
        m_model = std::make_unique<SettlementModel>(*m_db, *m_session);

    auto *layout = new QVBoxLayout(this);
    auto *header = new QGridLayout;
    // The names given here and below are object names, by which a widget can be found from
    // outside.
    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_document = label("Parastatiko_lbl");
    m_customer = label("Customer_lbl");
    QFont big = m_document->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    m_document->setFont(big);
    m_customer->setFont(big);
    m_oldBalance = label("old_Customer_Balance");
    m_newBalance = label("new_Customer_Balance");
    m_totalBalance = label("Customer_Balance");
    m_bonus = label("Bonus_lbl");
    header->addWidget(m_document, 0, 0);
    header->addWidget(m_customer, 1, 0);
    header->addWidget(new QLabel(u8("Προηγούμενο Υπολ. :"), this), 0, 1, Qt::AlignRight);
    header->addWidget(m_oldBalance, 0, 2, Qt::AlignRight);
    header->addWidget(new QLabel(u8("Νέο Υπόλοιπο :"), this), 1, 1, Qt::AlignRight);
    header->addWidget(m_newBalance, 1, 2, Qt::AlignRight);
    header->addWidget(new QLabel(u8("Συνολικό Υπόλοιπο :"), this), 2, 1, Qt::AlignRight);
    header->addWidget(m_totalBalance, 2, 2, Qt::AlignRight);
    header->addWidget(m_bonus, 2, 0);
    header->setColumnStretch(0, 1);
    layout->addLayout(header);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(m_tabs, 1);

    // Payment lines.
    m_paymentsTab = new QWidget(this);
    m_paymentsTab->setObjectName(QStringLiteral("PaymentWays_tab"));
    auto *pl = new QVBoxLayout(m_paymentsTab);
    m_lines = new QTableWidget(0, Columns, m_paymentsTab);
    m_lines->setObjectName(QStringLiteral("VouchersCreateTransactions_grid"));
    m_lines->setHorizontalHeaderLabels({u8("Ημερομηνία"), u8("Τρόπος Πληρωμής"), u8("Τράπεζα"), u8("Τύπος Κάρτας"), u8("Αρ. Κάρτας"),
                                        u8("Κινήσεις"), u8("Αξία Κίνησης"), u8("Σύνολο"), u8("Παρατηρήσεις")});
    m_lines->horizontalHeader()->setStretchLastSection(true);
    m_lines->verticalHeader()->hide();
    m_lines->setColumnWidth(Way, 150);
    m_lines->setColumnWidth(Bank, 130);
    m_lines->setColumnWidth(Card, 120);
    pl->addWidget(m_lines, 1);
    m_sumFooter = label("SumValue_footer");
    m_sumFooter->setAlignment(Qt::AlignRight);
    pl->addWidget(m_sumFooter);
    // cellChanged fires for cells set by the program as well as for typed ones; cellEdited tells
    // them apart by m_filling.
    connect(m_lines, &QTableWidget::cellChanged, this, &TVoucherCreateTransactions_form::cellEdited);
    m_tabs->addTab(m_paymentsTab, u8("Τρόποι πληρωμών"));

    // Gift certificates.
    m_giftsTab = new QWidget(this);
    m_giftsTab->setObjectName(QStringLiteral("GiftsCerts_tab"));
    auto *gl = new QVBoxLayout(m_giftsTab);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(u8("Εισάγεται τον κωδικό της δωροεπιταγής :"), m_giftsTab));
    m_giftCode = new QLineEdit(m_giftsTab);
    m_giftCode->setObjectName(QStringLiteral("GiftCert_Code_txt"));
    codeRow->addWidget(m_giftCode, 1);
    auto *giftAdd = new QPushButton(u8("Προσθήκη"), m_giftsTab);
    giftAdd->setObjectName(QStringLiteral("GiftCertAdd_btn"));
    codeRow->addWidget(giftAdd);
    gl->addLayout(codeRow);
    m_gifts = new QListWidget(m_giftsTab);
    m_gifts->setObjectName(QStringLiteral("VouchersCreateGiftsCerts_cards"));
    gl->addWidget(m_gifts, 1);
    connect(m_giftCode, &QLineEdit::returnPressed, this, &TVoucherCreateTransactions_form::addGiftCode);
    connect(giftAdd, &QPushButton::clicked, this, &TVoucherCreateTransactions_form::addGiftCode);
    m_tabs->addTab(m_giftsTab, u8("Δωροεπιταγές"));

    // History.
    m_historyTab = new QWidget(this);
    m_historyTab->setObjectName(QStringLiteral("History_tab"));
    auto *hl = new QVBoxLayout(m_historyTab);
    m_history = new QTableWidget(0, 6, m_historyTab);
    m_history->setObjectName(QStringLiteral("History_grid"));
    m_history->setHorizontalHeaderLabels({u8("Ημερομηνία"), u8("Κίνηση"), u8("Τράπεζα"), u8("Τύπος Κάρτας"), u8("Αξία"), u8("Παρατηρήσεις")});
    m_history->horizontalHeader()->setStretchLastSection(true);
    m_history->verticalHeader()->hide();
    m_history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hl->addWidget(m_history);
    m_tabs->addTab(m_historyTab, u8("Ιστορικό Κινήσεων"));

    // The card gateway.
    m_apiTab = new QWidget(this);
    m_apiTab->setObjectName(QStringLiteral("API_tab"));
    auto *al = new QHBoxLayout(m_apiTab);
    auto *af = new QFormLayout;
    auto edit = [this](const char *name, bool readOnly) {
        auto *e = new QLineEdit(m_apiTab);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        return e;
    };
    m_supplier = edit("Supplier", true);
    m_password = edit("TranzilaPW", true);
    m_password->setEchoMode(QLineEdit::Password);
    m_tranmode = edit("Tranmode", true);
    m_tranmode->setText(QStringLiteral("A"));
    m_ccno = edit("ccno", false);
    m_cvv = edit("mycvv", false);
    m_cvv->setEchoMode(QLineEdit::Password);
    m_holder = edit("myid", false);
    m_month = new QComboBox(m_apiTab);
    m_month->setObjectName(QStringLiteral("expmonth"));
    const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The shown month name carries a two-digit number as its data, "01" for the first and "12" for
    // the last, and payClick sends that data.
    for (int i = 0; i < 12; ++i)
        m_month->addItem(months.at(i), QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    m_year = new QComboBox(m_apiTab);
    m_year->setObjectName(QStringLiteral("expyear"));
    // Cards expire up to some years ahead; the list starts at the current year.
    const int year = QDate::currentDate().year();
    // Twelve years are offered, each with its last two digits as data: 2031 is shown in full and
    // carries "31".
    for (int y = year; y < year + 12; ++y)
        m_year->addItem(QString::number(y), QStringLiteral("%1").arg(y % 100, 2, 10, QLatin1Char('0')));
    auto *expiry = new QHBoxLayout;
    expiry->addWidget(m_month);
    expiry->addWidget(m_year);
    m_sum = new QDoubleSpinBox(m_apiTab);
    m_sum->setObjectName(QStringLiteral("sum"));
    m_sum->setDecimals(2);
    // A QDoubleSpinBox stops at 99.99 unless told otherwise, so each amount box needs its own
    // maximum.
    m_sum->setMaximum(99999999.99);
    m_currency = new QComboBox(m_apiTab);
    m_currency->setObjectName(QStringLiteral("currency"));
    m_currency->addItem(QStringLiteral("NIS"), QStringLiteral("1"));
    m_currency->addItem(QStringLiteral("USD"), QStringLiteral("2"));
    m_currency->addItem(QStringLiteral("EURO"), QStringLiteral("978"));
    m_currency->addItem(QStringLiteral("GBP"), QStringLiteral("826"));
    // The installation's currency is preselected; a code that is not in the list falls back to the
    // first entry.
    const int currency = m_currency->findData(InstallationSettings::load().cardCurrency);
    m_currency->setCurrentIndex(currency < 0 ? 0 : currency);
    m_credType = new QComboBox(m_apiTab);
    m_credType->setObjectName(QStringLiteral("cred_type"));
    m_credType->addItem(QStringLiteral("Normal"), QStringLiteral("1"));
    m_credType->addItem(QStringLiteral("Payments"), QStringLiteral("8"));
    m_url = edit("URL", true);
    m_url->setText(relayUrl());
    m_finalUrl = edit("myFinalURL", true);
    af->addRow(QStringLiteral("Supplier :"), m_supplier);
    af->addRow(QStringLiteral("TranzilaPW :"), m_password);
    af->addRow(QStringLiteral("Tranmode :"), m_tranmode);
    af->addRow(QStringLiteral("CreditCard :"), m_ccno);
    af->addRow(QStringLiteral("Month / Year :"), expiry);
    af->addRow(QStringLiteral("CVV :"), m_cvv);
    af->addRow(QStringLiteral("ID of Customer :"), m_holder);
    af->addRow(QStringLiteral("Sum :"), m_sum);
    af->addRow(QStringLiteral("Currency :"), m_currency);
    af->addRow(QStringLiteral("Credit Type :"), m_credType);
    af->addRow(m_url);
    af->addRow(m_finalUrl);
    al->addLayout(af, 1);
    auto *side = new QVBoxLayout;
    m_instalments = new QGroupBox(u8(" Δόσεις "), m_apiTab);
    m_instalments->setObjectName(QStringLiteral("Doses_group"));
    auto *il = new QFormLayout(m_instalments);
    m_npay = new QSpinBox(m_instalments);
    m_npay->setObjectName(QStringLiteral("npay"));
    m_npay->setMaximum(99);
    m_fpay = new QDoubleSpinBox(m_instalments);
    m_fpay->setObjectName(QStringLiteral("fpay"));
    m_fpay->setMaximum(99999999.99);
    m_spay = new QDoubleSpinBox(m_instalments);
    m_spay->setObjectName(QStringLiteral("spay"));
    m_spay->setMaximum(99999999.99);
    il->addRow(QStringLiteral("Number of installments :"), m_npay);
    il->addRow(QStringLiteral("First installment :"), m_fpay);
    il->addRow(QStringLiteral("Second installment :"), m_spay);
    m_instalments->setEnabled(false);
    side->addWidget(m_instalments);
    m_pay = new QPushButton(u8("Πληρωμή"), m_apiTab);
    m_pay->setObjectName(QStringLiteral("tranzilapay_btn"));
    side->addWidget(m_pay);
#ifndef NDEBUG
    // Test card data, in debug builds only.
    m_test = new QPushButton(QStringLiteral("test"), m_apiTab);
    m_test->setObjectName(QStringLiteral("cxButton1"));
    side->addWidget(m_test);
    connect(m_test, &QPushButton::clicked, this, [this] {
        m_ccno->setText(QStringLiteral("150968271"));
        m_cvv->setText(QStringLiteral("123"));
        m_holder->setText(QStringLiteral("948053116"));
        m_month->setCurrentIndex(11);
        const int y = m_year->findData(QStringLiteral("19"));
        if (y >= 0)
            m_year->setCurrentIndex(y);
    });
#endif
    side->addStretch();
    al->addLayout(side);
    // The data value "8" is the Payments entry added above. Only that choice opens the instalment
    // fields, which start disabled because the first entry is the one selected.
    connect(m_credType, &QComboBox::currentIndexChanged, this,
            [this] { m_instalments->setEnabled(m_credType->currentData().toString() == QLatin1String("8")); });
    connect(m_pay, &QPushButton::clicked, this, &TVoucherCreateTransactions_form::payClick);
    m_tabs->addTab(m_apiTab, u8("Πληρωμή μέσω API"));

    // Connected after the last tab is added, since adding the first one already changes the
    // current tab. Entering the card tab copies the total of the focused payment line into the
    // sum; with no such line the sum keeps its former value. Entering the history reads it again
    // before showing it.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int) {
        QWidget *page = m_tabs->currentWidget();
        if (page == m_apiTab) {
            const int row = focusedLine();
            if (m_model && row >= 0)
                m_sum->setValue(m_model->lines().at(row).sumValue.toDouble());
            m_ccno->setFocus();
        } else if (page == m_giftsTab) {
            m_giftCode->setFocus();
        } else if (page == m_historyTab && m_model) {
            m_model->reloadHistory();
            refreshHistory();
        }
    });

    // Footer.
    auto *footer = new QGridLayout;
    // The two lists are matched by position, and the index is also the column in the footer. Each
    // entry points at the member that receives its label, so load() and refreshFooter() can use
    // those members only after this loop. A new figure needs an entry at the same place in both
    // lists.
    const QList<QPair<const char *, QLabel **>> figures{{"ΤΕΛΙΚΗ ΑΞΙΑ", &m_final}, {"ΕΞΟΦΛΗΜΕΝΟ", &m_paid},     {"ΥΠΟΛΟΙΠΟ", &m_open},
                                                        {"APPROVAL", &m_approval},  {"DEDUCTABLE", &m_deductable}, {"PAY BY CUST.", &m_payable},
                                                        {"ΝΕΟ ΥΠΟΛΟΙΠΟ", &m_remaining}};
    const QStringList names{"TotalValue_lbl", "TotalValuePaid_lbl", "Ypolipo_lbl", "Approval_lbl", "Deductable_lbl", "Payable_lbl", "NewYpolipo_lbl"};
    for (int i = 0; i < figures.size(); ++i) {
        auto *caption = new QLabel(u8(figures.at(i).first), this);
        caption->setAlignment(Qt::AlignCenter);
        *figures.at(i).second = label(names.at(i).toLatin1().constData());
        (*figures.at(i).second)->setAlignment(Qt::AlignCenter);
        (*figures.at(i).second)->setFont(big);
        footer->addWidget(caption, 0, i);
        footer->addWidget(*figures.at(i).second, 1, i);
    }
    layout->addLayout(footer);

    auto *buttons = new QHBoxLayout;
    auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(u8(text), this);
        b->setObjectName(QLatin1String(name));
        // Keeps Enter, pressed while typing elsewhere in the window, from storing or closing it.
        b->setAutoDefault(false);
        return b;
    };
    m_new = button("add_new", "Νέα Εγγραφή [Ins]");
    m_delete = button("delete_btn", "Διαγραφή");
    m_store = button("store_btn", "Εισαγωγή [F8]");
    m_close = button("close_btn", "Κλείσιμο [Esc]");
    buttons->addWidget(m_new);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(m_store);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    connect(m_new, &QPushButton::clicked, this, &TVoucherCreateTransactions_form::newClick);
    connect(m_delete, &QPushButton::clicked, this, &TVoucherCreateTransactions_form::deleteClick);
    connect(m_store, &QPushButton::clicked, this, &TVoucherCreateTransactions_form::storeClick);
    // m_result has to be set before done(), because ShowMyModal returns that member and ignores
    // the code passed here.
    connect(m_close, &QPushButton::clicked, this, [this] {
        m_result = 2;
        done(2);
    });
    // The shortcuts belong to the window and click the buttons even while these are hidden in
    // read-only mode, so newClick and storeClick test editable() again.
    connect(new QShortcut(QKeySequence(Qt::Key_F8), this), &QShortcut::activated, m_store, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_Insert), this), &QShortcut::activated, m_new, &QPushButton::click);
    FormFrame::attach(this);
}

// Without a configured host the result is empty, not an address with a hole in it.
QString TVoucherCreateTransactions_form::relayUrl() const
{
    const QString host = InstallationSettings::load().cardRelayHost;
    return host.isEmpty() ? QString() : QStringLiteral("https://%1/payment.php").arg(host);
}

// Fills no widget by itself; the loading happens in Set_Voucher_id, so this one is called before
// it.
void TVoucherCreateTransactions_form::Set_Voucher_StaticID(int staticId)
{
    if (m_model)
        m_model->setVoucherStaticId(staticId);
}

void TVoucherCreateTransactions_form::Set_Voucher_id(int voucherId)
{
    if (!m_model)
        return;
    m_model->setVoucherId(voucherId);
    load();
}

int TVoucherCreateTransactions_form::Get_Voucher_id() const { return m_model ? int(m_model->voucherId()) : 0; }
int TVoucherCreateTransactions_form::Get_Voucher_StaticID() const { return m_model ? int(m_model->voucherStaticId()) : 0; }

// Expects m_model to be set, which Set_Voucher_id has checked. Everything that edits follows
// m_model->editable(). The history tab is hidden in read-only mode, since the first grid then
// lists the past payments itself.
void TVoucherCreateTransactions_form::load()
{
    const DocumentFigures &d = m_model->figures();
    m_document->setText(d.text);
    m_customer->setText(d.customerName);
    m_oldBalance->setText(money(d.oldBalance));
    m_newBalance->setText(money(d.newBalance));
    m_totalBalance->setText(money(d.customerBalance));
    m_bonus->setText(QStringLiteral("BONUS : ") + money(d.bonus) + u' ' + QLocale().currencySymbol());
    m_final->setText(money(d.total));
    m_paid->setText(money(d.paid));
    m_open->setText(money(d.open));
    m_approval->setText(money(d.approval));
    m_deductable->setText(money(d.deductable));
    m_payable->setText(money(d.customerPayable));
    m_supplier->setText(m_model->terminalName());
    // The field gets a fixed row of eight dots that says only that a password is set; neither the
    // text nor its length comes from the password.
    m_password->setText(m_model->terminalPasswordSet() ? QStringLiteral("••••••••") : QString());
    m_tabs->setTabVisible(m_tabs->indexOf(m_apiTab), m_model->gatewayEnabled() && m_model->editable());
    m_tabs->setTabEnabled(m_tabs->indexOf(m_giftsTab), d.giftCerts && m_model->editable());
    const bool editable = m_model->editable();
    m_tabs->setTabVisible(m_tabs->indexOf(m_historyTab), editable);
    m_new->setVisible(editable);
    m_delete->setVisible(editable);
    m_store->setVisible(editable);
    m_remaining->setVisible(editable);
    // Not on a change of the current cell: the grid is refilled after every edit.
    m_lines->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                            | QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
    refreshLines();
    refreshGifts();
    refreshHistory();
}

// Rebuilds the whole grid from the model, so that rows, combo boxes and the row numbers captured
// in their handlers always agree, even after a line was deleted. m_filling stays set meanwhile,
// because each setItem would otherwise reach cellEdited and write back into the model.
void TVoucherCreateTransactions_form::refreshLines()
{
    m_filling = true;
    // The focused cell is noted before the contents go, and set again once the new rows stand.
    const int current = m_lines->currentRow();
    const int currentColumn = qMax(0, m_lines->currentColumn());
    m_lines->clearContents();
    if (!m_model->editable()) {
        // History mode: the payments made so far, read only.
        m_lines->horizontalHeaderItem(Way)->setText(u8("Κίνηση"));
        m_lines->horizontalHeaderItem(DoseValue)->setText(QString());
        const QList<HistoryRow> &h = m_model->history();
        m_lines->setRowCount(int(h.size()));
        for (int r = 0; r < h.size(); ++r) {
            // Nine cells in the order of Column. A past payment has no card number, dose or dose
            // value to show here, so those three stay blank and its value lands in the eighth
            // cell, under Total.
            const QStringList cells{h.at(r).date.toString(QStringLiteral("dd/MM/yyyy")), h.at(r).kind, h.at(r).bank, h.at(r).card, QString(),
                                    QString(), QString(), money(h.at(r).value), h.at(r).info};
            for (int c = 0; c < Columns; ++c)
                m_lines->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        }
        m_sumFooter->clear();
        m_filling = false;
        refreshFooter();
        return;
    }
    const QList<PaymentLine> &lines = m_model->lines();
    m_lines->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const PaymentLine &l = lines.at(r);
        m_lines->setItem(r, Date, new QTableWidgetItem(l.date.toString(QStringLiteral("dd/MM/yyyy"))));
        auto *way = new QComboBox(m_lines);
        way->setObjectName(QStringLiteral("PaymentWay_combo"));
        for (const Choice &c : m_model->paymentWays())
            way->addItem(c.title, c.id);
        // There is no blank entry here, unlike the banks below: a payment way that is not in the
        // list leaves the box with nothing selected.
        way->setCurrentIndex(way->findData(l.paymentWay));
        // activated comes only from a choice by the user, not from setCurrentIndex, so this
        // handler needs no m_filling test. The grid is redrawn from the model afterwards, whatever
        // else the choice changed in the line.
        connect(way, &QComboBox::activated, this, [this, way, r] {
            m_model->setPaymentWay(r, way->currentData().toLongLong());
            refreshLines();
        });
        m_lines->setCellWidget(r, Way, way);
        auto *bank = new QComboBox(m_lines);
        bank->setObjectName(QStringLiteral("Bank_combo"));
        // Id 0 stands for no bank, and pickCard refuses to offer cards for it.
        bank->addItem(QString(), 0);
        for (const Choice &c : m_model->banks())
            bank->addItem(c.title, c.id);
        bank->setCurrentIndex(qMax(0, bank->findData(l.bank)));
        connect(bank, &QComboBox::activated, this, [this, bank, r] {
            m_model->setBank(r, bank->currentData().toLongLong());
            refreshLines();
        });
        m_lines->setCellWidget(r, Bank, bank);
        auto *card = new QPushButton(l.card > 0 ? m_model->cardTitle(l.card) : QStringLiteral("..."), m_lines);
        card->setObjectName(QStringLiteral("Card_btn"));
        connect(card, &QPushButton::clicked, this, [this, r] { pickCard(r); });
        m_lines->setCellWidget(r, Card, card);
        m_lines->setItem(r, CardNumber, new QTableWidgetItem(l.cardNumber));
        m_lines->setItem(r, Dose, new QTableWidgetItem(QString::number(l.dose)));
        m_lines->setItem(r, DoseValue, new QTableWidgetItem(money(l.doseValue)));
        m_lines->setItem(r, Total, new QTableWidgetItem(money(l.sumValue)));
        m_lines->setItem(r, Info, new QTableWidgetItem(l.info));
        for (int c : {Dose, DoseValue, Total})
            m_lines->item(r, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // A focused row that no longer exists, as after deleting the last line, is not set again.
    if (current >= 0 && current < lines.size())
        m_lines->setCurrentCell(current, currentColumn);
    m_sumFooter->setText(money(m_model->linesTotal()));
    m_filling = false;
    refreshFooter();
}

// Gives the line a card payment refers to, or -1. With three lines and no current row the answer
// is -1, as the choice would be a guess; with a single line it is 0. A current row beyond the
// lines counts as no row.
int TVoucherCreateTransactions_form::focusedLine() const
{
    if (!m_model || m_model->lines().isEmpty())
        return -1;
    const int row = m_lines->currentRow();
    // Without a focused row the only line is the one meant.
    return row >= 0 && row < m_model->lines().size() ? row : m_model->lines().size() == 1 ? 0 : -1;
}

void TVoucherCreateTransactions_form::refreshFooter() { m_remaining->setText(money(m_model->remaining())); }

// Items are added in the order of the model's gifts, so the row in the list is the index that
// deleteGift expects.
void TVoucherCreateTransactions_form::refreshGifts()
{
    m_gifts->clear();
    for (const GiftLine &g : m_model->gifts())
        m_gifts->addItem(u8("%1   %2   %3 - %4\n%5   %6   %7")
                             .arg(g.code, g.status, g.start.toString(QStringLiteral("dd/MM/yyyy")), g.end.toString(QStringLiteral("dd/MM/yyyy")),
                                  g.title, g.publisher, money(g.value)));
}

// Shows the rows the model already holds; reading them again is a separate step, done when the tab
// is entered.
void TVoucherCreateTransactions_form::refreshHistory()
{
    const QList<HistoryRow> &h = m_model->history();
    m_history->setRowCount(int(h.size()));
    for (int r = 0; r < h.size(); ++r) {
        const QStringList cells{h.at(r).date.toString(QStringLiteral("dd/MM/yyyy")), h.at(r).kind, h.at(r).bank, h.at(r).card, money(h.at(r).value),
                                h.at(r).info};
        for (int c = 0; c < cells.size(); ++c)
            m_history->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
}

// An empty text shows nothing. That lets callers pass on the model's answer as it is, with empty
// meaning that there is nothing to report.
void TVoucherCreateTransactions_form::tell(const QString &text)
{
    if (!text.isEmpty())
        ShowMessageBox(QString(), text, QString(), false, false, true, QStringLiteral("Attention"));
}

// Passes one typed cell to the model and then redraws all lines, so the grid ends up showing what
// the model holds and not what was typed. Payment way, bank and card have no case here because
// they are widgets with handlers of their own.
void TVoucherCreateTransactions_form::cellEdited(int row, int column)
{
    // Leaves out cells set by refreshLines itself, the read-only mode, where rows are past
    // payments and not lines, and rows beyond the lines.
    if (m_filling || !m_model || !m_model->editable() || row >= m_model->lines().size())
        return;
    const QString text = m_lines->item(row, column) ? m_lines->item(row, column)->text() : QString();
    QString message;
    switch (column) {
    case Date: {
        // The short pattern accepts 5/3/2024 as typed, which the redraw then shows as 05/03/2024.
        // An invalid date leaves the line's date as it was.
        const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
        if (d.isValid())
            m_model->setDate(row, d);
        else
            message = u8("Η ημερομηνία δεν είναι έγκυρη.");
        break;
    }
    case CardNumber:
        m_model->setCardNumber(row, text);
        break;
    case Info:
        m_model->setInfo(row, text);
        break;
    case Dose: {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        // A text that is not a whole number never reaches the model; a number does, and the model
        // may still answer with a message of its own.
        message = ok ? m_model->setDose(row, n) : u8("Ο αριθμός κινήσεων δεν είναι αριθμός.");
        break;
    }
    case DoseValue:
    case Total: {
        const std::optional<Money> m = typedAmount(text);
        // typedAmount gives no value only for text that is not a number. An empty cell passes this
        // test as zero.
        if (!m)
            message = u8("Η αξία δεν είναι αριθμός.");
        else
            message = column == Total ? m_model->setTotal(row, *m) : m_model->setDoseValue(row, *m);
        break;
    }
    default:
        break;
    }
    // Redrawn before the message, so that a refused entry is already replaced by the model's value
    // when the box appears.
    refreshLines();
    tell(message);
}

// The row must be a valid line, since at() does not tolerate another. A bank comes first because
// the cards offered are those of that bank.
void TVoucherCreateTransactions_form::pickCard(int row)
{
    const PaymentLine &l = m_model->lines().at(row);
    if (l.bank <= 0) {
        tell(u8("Δεν έχετε διαλέξει Τράπεζα"));
        return;
    }
    int card = 0;
    // cardLookup, when set, takes the place of the dialog. With neither a lookup nor a database
    // the card stays 0 and ends in the same message as a cancelled choice.
    if (cardLookup)
        card = cardLookup(int(l.bank));
    else if (m_db && m_session)
        card = MainLookups(*m_db, *m_session).BankCreditCardsDialog(int(l.bank));
    if (card <= 0) {
        tell(u8("Δεν έχετε διαλέξει Πιστωτική"));
        return;
    }
    m_model->setCard(row, card);
    refreshLines();
}

// A refused code stays in the field for correction; only an accepted one is cleared.
void TVoucherCreateTransactions_form::addGiftCode()
{
    const QString message = m_model->addGift(m_giftCode->text());
    refreshGifts();
    if (message.isEmpty())
        m_giftCode->clear();
    tell(message);
}

void TVoucherCreateTransactions_form::newClick()
{
    if (!m_model || !m_model->editable())
        return;
    // On the gift tab the button and the Insert key add the typed code instead of a payment line.
    if (m_tabs->currentWidget() == m_giftsTab) {
        addGiftCode();
        return;
    }
    const int row = m_model->newLine();
    // The grid must have the new row before it can be focused, so the redraw comes first.
    refreshLines();
    m_lines->setCurrentCell(row, Date);
}

void TVoucherCreateTransactions_form::deleteClick()
{
    if (!m_model || !m_model->editable())
        return;
    // The open tab decides which list is meant, and the row number in that list is used as the
    // index in the model.
    const bool gifts = m_tabs->currentWidget() == m_giftsTab;
    const int row = gifts ? m_gifts->currentRow() : m_lines->currentRow();
    // The test of the row comes first, so nothing is asked when nothing is selected.
    if (row < 0 || ShowMessageBox(QString(), u8("Είστε σίγουρος για τη διαγραφή ;"), QString(), true, true, false, QStringLiteral("Next")) != mrYes)
        return;
    if (gifts) {
        m_model->deleteGift(row);
        refreshGifts();
    } else {
        m_model->deleteLine(row);
        refreshLines();
    }
}

// Gives the model its messages, questions and date lock dialogs without tying it to widgets. The
// callbacks refer to this window and must not be kept beyond its life.
SettlementPrompts TVoucherCreateTransactions_form::prompts()
{
    SettlementPrompts p;
    p.tell = [this](const QString &t) { tell(t); };
    p.ask = [](const QString &t) { return ShowMessageBox(QString(), t, QString(), true, true, false, QStringLiteral("Next")) == mrYes; };
    p.dateLock = standardDateLockDialogs(this);
    return p;
}

// On success the window closes with 1. Otherwise it stays open, and both lists are redrawn to
// match whatever the model now holds.
void TVoucherCreateTransactions_form::storeClick()
{
    if (!m_model || !m_model->editable())
        return;
    if (m_model->store(prompts())) {
        m_result = 1;
        done(1);
        return;
    }
    refreshLines();
    refreshGifts();
}

void TVoucherCreateTransactions_form::payClick()
{
    if (!m_model)
        return;
    // Disabled until the payment call returns, so that a second click cannot start another charge
    // meanwhile.
    m_pay->setEnabled(false);
    CardCharge c;
    c.tranmode = m_tranmode->text();
    c.cardNumber = m_ccno->text().trimmed();
    c.expMonth = m_month->currentData().toString();
    c.expYear = m_year->currentData().toString();
    c.cvv = m_cvv->text().trimmed();
    c.holderId = m_holder->text().trimmed();
    // The box holds a binary double, so the amount is rounded to two decimals on its way into
    // Money; the instalment amounts below get the same treatment.
    c.sum = Money::fromDouble(m_sum->value()).round(2);
    c.currency = m_currency->currentData().toString();
    c.creditType = m_credType->currentData().toString();
    c.npay = m_npay->value();
    c.fpay = Money::fromDouble(m_fpay->value()).round(2);
    c.spay = Money::fromDouble(m_spay->value()).round(2);
    // With instalments the amount follows from the charge itself, and the sum field is changed to
    // show it.
    if (c.instalments())
        m_sum->setValue(c.amount().toDouble());
    std::unique_ptr<CardGateway> g;
    // A gateway factory set from outside takes the place of the relay. The relay gets 20 seconds
    // to connect and a limit of 90 seconds.
    if (gateway) {
        g = gateway();
    } else {
        net::HttpOptions options;
        options.connectTimeoutSeconds = 20;
        options.timeoutSeconds = 90;
        g = std::make_unique<RelayCardGateway>(relayUrl(), options);
    }
    // Can be -1 when no line is focused among several; the model receives it as it is.
    const int row = focusedLine();
    m_finalUrl->setText(c.shown(relayUrl()));
    const bool marked = m_model->pay(row, c, *g, prompts(), relayUrl());
    m_pay->setEnabled(true);
    // The model has marked the payment line, so the grid is redrawn and brought to the front;
    // otherwise the card tab stays open with its fields as they were.
    if (marked) {
        refreshLines();
        m_tabs->setCurrentWidget(m_paymentsTab);
    }
}

// Escape goes through the close button, which sets m_result to 2; QDialog's own handling would
// leave that member untouched.
void TVoucherCreateTransactions_form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_close->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

int TVoucherCreateTransactions_form::ShowMyModal()
{
    // The frame frees the dialog once it closes; the result is read before that.
    QPointer<TVoucherCreateTransactions_form> self(this);
    exec();
    // If the window is already gone, its m_result cannot be read and the answer is 1, the value on
    // which a caller rereads its lists.
    return self ? self->m_result : 1;
}

KOVIRA_REGISTER_FORM(TVoucherCreateTransactions_form);

} // namespace kovira
