/*
 * Runs the maintenance recalculations of the database from three tabs: single procedures and
 * flagged records, fiscal years with their locks, and monthly valuations. The constructor builds
 * the pages, and the data is read only when the window is shown and the user holds the right. Most
 * buttons of the first tab go through runSingle, while the two flagged runs share runFlagged,
 * driven by a Run that names table, columns, procedures and widgets. Long actions disable the
 * form, enable it again on each handled way out, and then reload what they may have changed.
 */
#include "stock/ui/TRecalc_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/Messages.h"
#include "core/model/util/SystemUtils.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "database/ProcedureRight.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QSpinBox>
#include <QTableWidget>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
const char *const kDone = "Η Διαδικασία Ολοκληρώθηκε επιτυχώς.";
} // namespace

// The current session is dereferenced here, so one must exist before the window is created this
// way.
TRecalc_form::TRecalc_form(QWidget *parent) : TRecalc_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

TRecalc_form::TRecalc_form(Database &db, const Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("Recalc_form"));
    setProperty("formClass", QStringLiteral("TRecalc_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u8(" Επαναϋπολογισμοί"));
    tell = [](const QString &text) { ShowMessageBox(QString(), text, QString(), false, false, true, QStringLiteral("Done")); };
    // Only mrYes counts as consent; whatever else the box returns is taken as a refusal.
    ask = [](const QString &text) { return ShowMessageBox(QString(), text, QString(), true, true, false, QStringLiteral("Attention")) == mrYes; };

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(u8(" Επαναϋπολογισμοί βάσης δεδομένων"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto *notice = new QLabel(u8("Εμφανίζονται οι επαναϋπολογισμοί της βάσης δεδομένων. Αλλαγές μπορεί να επηρεάσουν υπάρχουσες εγγραφές."), this);
    notice->setWordWrap(true);
    layout->addWidget(notice);

    m_pages = new QTabWidget(this);
    // The pages are built here, before any loader runs, because showCounts, loadYears and
    // loadMonths use the widgets they create. The order also matters: the handler below knows the
    // valuation tab by its index 2.
    m_pages->addTab(calculationsPage(), u8("Υπολογισμοί"));
    m_pages->addTab(yearsPage(), u8("Χρήσεις"));
    m_pages->addTab(valuationPage(), u8("Τιμές Αποτίμησης"));
    layout->addWidget(m_pages, 1);
    auto *buttons = new ButtonBar(this);
    layout->addLayout(buttons);
    resize(820, 620);
    // The valuation tab opens on the current year.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        // The spin box signals a change only when its value differs. Coming back to the tab with
        // 2020 selected therefore reloads the months through valueChanged, while a box already on
        // the current year leaves the grid as it is.
        if (index == 2)
            m_valuationYear->setValue(QDate::currentDate().year());
    });
}

// Builds the first tab with small helper lambdas, so a new button needs only its names, its
// procedure and, where wanted, a function that words the result. The object names are set on the
// widgets so that they can be found by name.
QWidget *TRecalc_form::calculationsPage()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    auto group = [page](const char *title) {
        auto *g = new QGroupBox(u8(title), page);
        // A layout created with a widget as parent installs itself on it, which is how the next
        // helper finds it through layout().
        new QVBoxLayout(g);
        return g;
    };
    // The click handler keeps the procedure and log names as bare pointers, so callers must pass
    // string literals or other text that outlives the form.
    auto single = [this](QGroupBox *g, const char *name, const char *text, const char *procedure, const char *log,
                         std::function<QString(const ProcResult &)> done = {}) {
        QPushButton *b = namedButton(g, QLatin1String(name), u8(text));
        g->layout()->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, procedure, log, done] {
            runSingle(QLatin1String(procedure), QLatin1String(log), {}, done);
        });
        return b;
    };
    QGroupBox *parties = group(" Πελάτες Προμηθευτές ");
    single(parties, "RecalcAllCustomersTransactions", "CustomersTransactions", "Recalc_AllCustomersTransactions", "Recalc_AllCustomersTransactions");
    single(parties, "Recalc_AllCustomersBalances_btn", "CustomersBalances", "Recalc_AllCustomersBalances", "Recalc_AllCustomersBalances");
    QGroupBox *stock = group(" Αποθήκη ");
    single(stock, "Recalc_AllStoragesTransactions_btn", "StoragesTransactions", "Recalc_AllStoragesTransactions", "Recalc_AllStoragesTransactions");
    single(stock, "Recalc_AllProductsOnlyRatios_btn", "Αριθμοδείκτες προϊόντων", "Recalc_AllProductsOnlyRatios", "Recalc_AllProductsOnlyRatios");
    single(stock, "Recalc_AllProductsBalances_btn", "ProductsBalances   [για ανοιχτές χρήσεις]", "Recalc_AllProductsBalances",
           "Recalc_AllProductsBalances");
    QGroupBox *documents = group(" Παραστατικά ");
    // This procedure reports its count as the return value, while the cleanups around it report
    // theirs in named output parameters.
    const auto removed = [](const ProcResult &r) { return u8("Διαγράφηκαν : ") + QString::number(r.returnValue); };
    single(documents, "ClearFalseVoucher", "Καθαρισμός παραστατικών", "ClearFalseVouchers", "ClearFalseVouchers", [](const ProcResult &r) {
        return u8("Κεφαλίδες χωρίς γραμμές : %1, παραστατικά σε επεξεργασία : %2, γραμμές : %3")
            .arg(r.output(QStringLiteral("@Headers")).toInt())
            .arg(r.output(QStringLiteral("@Copies")).toInt())
            .arg(r.output(QStringLiteral("@Lines")).toInt());
    });
    single(documents, "TruncateVouchersDetailsTemp", "Καθαρισμός γραμμών παραστατικών Temp", "TruncateDetailsTemp", "TruncateDetailsTemp", removed);
    single(documents, "ClearFalseTransactions_btn", "Καθαρισμός Κινήσεων Αποθ,Πελατ,Προμ", "ClearFalseCustomersTransactions",
           "ClearFalseCustomersTransactions", [](const ProcResult &r) {
               return u8("Κινήσεις πελατών - προμηθευτών : %1, κινήσεις αποθήκης : %2")
                   .arg(r.output(QStringLiteral("@Customers")).toInt())
                   .arg(r.output(QStringLiteral("@Stock")).toInt());
           });

    auto *flagged = new QGroupBox(u8(" Επαναϋπολογισμός εγγραφών "), page);
    auto *fl = new QGridLayout(flagged);
    m_products = namedButton(flagged, QStringLiteral("Recalc_products"), u8("Αποθήκη"));
    m_productsBar = new QProgressBar(flagged);
    m_productsBar->setObjectName(QStringLiteral("Recalc_products_progress"));
    m_customers = namedButton(flagged, QStringLiteral("Recalc_Customers"), u8("Πελάτες - Προμηθευτές"));
    m_customersBar = new QProgressBar(flagged);
    m_customersBar->setObjectName(QStringLiteral("Recalc_Customers_progress"));
    // The equal minimum width keeps the two buttons steady while their captions change between
    // counts and ids.
    for (QPushButton *b : {m_products, m_customers})
        b->setMinimumWidth(220);
    fl->addWidget(m_products, 0, 0);
    fl->addWidget(m_productsBar, 0, 1);
    fl->addWidget(m_customers, 1, 0);
    fl->addWidget(m_customersBar, 1, 1);
    connect(m_products, &QPushButton::clicked, this, &TRecalc_form::Recalc_productsClick);
    connect(m_customers, &QPushButton::clicked, this, &TRecalc_form::Recalc_CustomersClick);

    // A button with its own year selector; an empty selector passes 0.
    auto yearAction = [this, page](const char *title, const char *name, const char *text, const char *selector, const char *procedure,
                                   QComboBox *&combo) {
        auto *g = new QGroupBox(u8(title), page);
        auto *l = new QHBoxLayout(g);
        QPushButton *b = namedButton(g, QLatin1String(name), u8(text));
        combo = new QComboBox(g);
        combo->setObjectName(QLatin1String(selector));
        l->addWidget(b, 1);
        l->addWidget(combo);
        // The click handler captures this local copy of the pointer. Capturing the parameter by
        // reference would leave it dangling once the page is built.
        QComboBox *c = combo;
        connect(b, &QPushButton::clicked, this, [this, c, procedure] {
            runSingle(QLatin1String(procedure), QLatin1String(procedure), {{QStringLiteral("@Year"), c->currentText().toInt()}},
                      [](const ProcResult &r) {
                          // A negative return value is worded as a missing year. The empty text in
                          // the other case makes runSingle show just its standard success message.
                          return r.returnValue < 0 ? u8("Επιλέξτε έτος.") : QString();
                      });
        });
        return g;
    };
    QGroupBox *costs = yearAction(" Αποθήκη Τιμές Αποτίμησης ", "Recalc_AllProductsCosts_btn", "Τιμές κόστους - πιστωτικά έκπτωσης", "Years",
                                  "Recalc_AllProductsCosts", m_costYears);
    QGroupBox *netCost = yearAction(" Κόστος Παραστατικών Πωλήσεων", "YearsForNetCost_btn", "Κόστος Παραστατικών Πωλήσεων", "YearsForNetCost",
                                    "Recalc_AllVouchersNetCosts", m_netCostYears);
    QPushButton *grd = namedButton(page, QStringLiteral("deleteGRD_btn"), u8("Διαγραφή .grd αρχείων"));
    connect(grd, &QPushButton::clicked, this, &TRecalc_form::deleteGRD_btnClick);

    grid->addWidget(parties, 0, 0);
    grid->addWidget(stock, 0, 1);
    grid->addWidget(documents, 0, 2);
    grid->addWidget(flagged, 1, 0, 1, 3);
    grid->addWidget(costs, 2, 0, 1, 2);
    grid->addWidget(netCost, 3, 0, 1, 2);
    grid->addWidget(grd, 2, 2);
    grid->setRowStretch(4, 1);
    return page;
}

// Builds the grid of fiscal years, one row per year with a check box for each of the two locks.
// Rows come from loadYears, and a changed check box is written back by the itemChanged handler.
QWidget *TRecalc_form::yearsPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    m_years = new QTableWidget(0, 3, page);
    m_years->setObjectName(QStringLiteral("FiscalPeriods_grid"));
    m_years->setHorizontalHeaderLabels({u8("Έτος"), u8("Κλεισμένα Προϊόντα"), u8("Κλεισμένοι Πελ/Προμ")});
    m_years->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_years->horizontalHeader()->setStretchLastSection(true);
    m_years->verticalHeader()->hide();
    l->addWidget(m_years, 1);
    QPushButton *create = namedButton(page, QStringLiteral("CreateFiscalPeriods_btn"), u8("Αρχικοποίηση Χρήσεων"));
    l->addWidget(create, 0, Qt::AlignLeft);
    connect(create, &QPushButton::clicked, this, &TRecalc_form::CreateFiscalPeriods_btnClick);
    // A lock ticked or cleared is saved at once.
    connect(m_years, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // itemChanged also fires while loadYears fills the table. Without the flag each loaded
        // check mark would be written back, at a moment when the other cells of the row may not
        // exist yet. Column 0 holds the year and is not stored.
        if (m_loadingYears || item->column() == 0)
            return;
        const int row = item->row();
        try {
            // Both locks are sent whichever one was clicked, so the call carries the full state of
            // the row and the year in column 0 serves as its key.
            m_db.call(QStringLiteral("StoreFiscalPeriodLocks"),
                      {{QStringLiteral("@User_id"), m_session.User_ID},
                       {QStringLiteral("@Year"), m_years->item(row, 0)->text().toInt()},
                       {QStringLiteral("@ProductsLocked"), m_years->item(row, 1)->checkState() == Qt::Checked},
                       {QStringLiteral("@CustomersLocked"), m_years->item(row, 2)->checkState() == Qt::Checked}});
        } catch (const DbError &e) {
            tell(e.message());
            // Reloading puts the check box back to the stored state, since the click has already
            // changed it on screen.
            loadYears();
        }
    });
    return page;
}

// Builds the valuation tab: the year, the price kinds to calculate, the stock-taking price, and a
// read-only grid of the months. The three action buttons and the grid all take their year from the
// same spin box.
QWidget *TRecalc_form::valuationPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u8("Έτος :"), page));
    m_valuationYear = new QSpinBox(page);
    m_valuationYear->setObjectName(QStringLiteral("FiscalPeriodsMonth_Yearselect"));
    m_valuationYear->setRange(1900, 9998);
    m_valuationYear->setValue(QDate::currentDate().year());
    top->addWidget(m_valuationYear);
    auto *kinds = new QGroupBox(u8("Υπολογισμός :"), page);
    kinds->setObjectName(QStringLiteral("Valuation2Calc_checkBox"));
    auto *kl = new QHBoxLayout(kinds);
    const char *kindNames[] = {"Τελευταία Τιμή", "Μέση τιμή ετήσια", "LIFO", "FIFO"};
    // The position of a box is the number priceKinds sends for it, so the order of the names must
    // match what the procedures expect. The first two, 0 and 1, start ticked.
    for (int i = 0; i < 4; ++i) {
        m_kinds[i] = new QCheckBox(u8(kindNames[i]), kinds);
        m_kinds[i]->setObjectName(QStringLiteral("Valuation2Calc_%1").arg(i));
        m_kinds[i]->setChecked(i < 2);
        kl->addWidget(m_kinds[i]);
    }
    top->addWidget(kinds);
    top->addWidget(new QLabel(u8("Απογραφή με :"), page));
    m_standardCost = new QComboBox(page);
    m_standardCost->setObjectName(QStringLiteral("StandardCost"));
    // The index is sent as @StandardCost, so the order of the items carries meaning: choosing LIFO
    // sends 2. It follows the same order as the check boxes.
    m_standardCost->addItems({u8("Τελευταία τιμή"), u8("Μέση τιμή"), QStringLiteral("LIFO"), QStringLiteral("FIFO")});
    top->addWidget(m_standardCost);
    top->addStretch(1);
    l->addLayout(top);
    m_months = new QTableWidget(0, 4, page);
    m_months->setObjectName(QStringLiteral("FiscalPeriodsMonths_grid"));
    m_months->setHorizontalHeaderLabels({u8("Έτος"), u8("Μήνας"), u8("Πίνακας Αποτίμησης"), u8("Αξίες")});
    m_months->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_months->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_months->horizontalHeader()->setStretchLastSection(true);
    m_months->verticalHeader()->hide();
    l->addWidget(m_months, 1);
    m_valuationBar = new QProgressBar(page);
    m_valuationBar->setObjectName(QStringLiteral("Valuation_progress"));
    l->addWidget(m_valuationBar);
    m_progressLabel = new QLabel(page);
    m_progressLabel->setObjectName(QStringLiteral("Valuation_label"));
    l->addWidget(m_progressLabel);
    auto *bl = new QHBoxLayout;
    QPushButton *valuation = namedButton(page, QStringLiteral("Valuation_btn"), u8("Ενημέρωση πίνακα αποτίμησης"));
    QPushButton *values = namedButton(page, QStringLiteral("ValuationValues_btn"), u8("Ενημέρωση Αξιών"));
    QPushButton *remove = namedButton(page, QStringLiteral("deleteall"), u8("Διαγραφή επιλεγμένου έτους"));
    bl->addWidget(valuation);
    bl->addWidget(values);
    bl->addStretch(1);
    bl->addWidget(remove);
    l->addLayout(bl);
    connect(valuation, &QPushButton::clicked, this, &TRecalc_form::Valuation_btnClick);
    connect(values, &QPushButton::clicked, this, &TRecalc_form::ValuationValues_btnClick);
    connect(remove, &QPushButton::clicked, this, &TRecalc_form::deleteallClick);
    // Connected after the initial setValue, so building the page does not trigger a load.
    connect(m_valuationYear, &QSpinBox::valueChanged, this, [this] { loadMonths(); });
    return page;
}

// Describes the flagged run for products. The values are positional and must follow the field
// order of Run. The column and table names end up in SQL text, so they have to stay fixed
// literals. The widgets must already exist, which holds once calculationsPage has run.
TRecalc_form::Run TRecalc_form::productsRun() const
{
    return {"Products", "product_id", "product_company_id", "Product_Recalc", "Recalc_Products", "Recalc_ProductsBalances", "@Product_id",
            "Αποθήκη", m_products, m_productsBar};
}

// The same description for customers and suppliers, which share one table here. Only names and
// widgets differ, so showCounts and runFlagged need no second version.
TRecalc_form::Run TRecalc_form::customersRun() const
{
    return {"Customers", "customer_id", "customer_company_id", "Customer_Recalc", "Recalc_Customers", "Recalc_CustomersBalances", "@Customer_id",
            "Πελάτες - Προμηθευτές", m_customers, m_customersBar};
}

// Checks the right and loads the data at every show, which in Qt includes a window restored from
// its minimised state. Without the right the tabs are disabled and nothing is read.
void TRecalc_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (!holdsRecalcRight()) {
        m_pages->setEnabled(false);
        tell(rightRefusedMessage());
        return;
    }
    showCounts();
    loadYears();
    loadMonths();
}

// Asks for the one action right that covers the whole window; the individual buttons do not ask
// again.
bool TRecalc_form::holdsRecalcRight()
{
    ProcedureRight right;
    right.kind = ProcedureRight::Kind::Action;
    right.actions = {QStringLiteral("Recalc_form/Store")};
    return holdsRight(m_db, m_session.User_ID, right);
}

void TRecalc_form::showCounts()
{
    // The caption of each run with the number of the company's records flagged for it.
    for (const Run &run : {productsRun(), customersRun()}) {
        // Table and column names cannot be bound as parameters, so they are inserted from the
        // literals of the Run, while the company id is bound.
        const qint64 n = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :c AND %3 = 1")
                                         .arg(QLatin1String(run.table), QLatin1String(run.companyColumn), QLatin1String(run.flagColumn)),
                                     {{QStringLiteral("c"), m_session.Company_ID}})
                             .toLongLong();
        // The caption is rebuilt from the Run each time, so a count never piles up on an older
        // one. With 12 flagged products it reads "Αποθήκη - 12", and this also removes an id that
        // runFlagged left on the button.
        run.button->setText(u8(run.caption) + QStringLiteral(" - ") + QString::number(n));
    }
}

void TRecalc_form::Recalc_productsClick() { runFlagged(productsRun()); }

void TRecalc_form::Recalc_CustomersClick() { runFlagged(customersRun()); }

// Rebuilds the flagged records of one kind one at a time. The ids are collected first, then each
// record gets its recalculation and its balances, with the bar moving after each. The first
// database error ends the run, and records not yet reached keep whatever flag they have.
void TRecalc_form::runFlagged(const Run &run)
{
    // Events are processed inside the loop, so the form is disabled to keep a second run from
    // starting in the middle of this one.
    setEnabled(false);
    const Params user{{QStringLiteral("@User_id"), m_session.User_ID}};
    try {
        // Runs before the ids are read, so the list reflects the state this cleanup leaves behind.
        m_db.call(QStringLiteral("ClearOrphanMovements"), user);
        // The ids are copied out and the query is finished before the loop, so no open result is
        // left on the connection while the procedures run, and changes to the flags cannot disturb
        // the reading.
        QList<qint64> ids;
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :c AND %4 = 1 ORDER BY %1")
                                     .arg(QLatin1String(run.idColumn), QLatin1String(run.table), QLatin1String(run.companyColumn),
                                          QLatin1String(run.flagColumn)),
                                 {{QStringLiteral("c"), m_session.Company_ID}});
        while (q.next())
            ids << q.value(0).toLongLong();
        q.finish();
        // A range of 0 to 0 makes a Qt progress bar show an endless busy animation, so an empty
        // list gets a maximum of 1, and the bar is set to that maximum after the loop.
        run.bar->setRange(0, qMax(1, int(ids.size())));
        run.bar->setValue(0);
        for (int i = 0; i < ids.size(); ++i) {
            // The product button shows the id being worked on; showCounts restores its caption at
            // the end.
            if (run.button == m_products)
                run.button->setText(QString::number(ids.at(i)));
            // Each record is its own call, committed by itself: what is done stays done.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            Params p = user;
            p.insert(QLatin1String(run.idParam), ids.at(i));
            // Both calls of a record in one transaction: an error leaves no record half rebuilt.
            m_db.transaction(Database::Mode::Write, [&] {
                m_db.call(QLatin1String(run.recalc), p);
                m_db.call(QLatin1String(run.balances), p);
            });
            run.bar->setValue(i + 1);
        }
        if (ids.isEmpty())
            run.bar->setValue(run.bar->maximum());
    } catch (const DbError &e) {
        // Records finished before the error are already committed, so the counts are read again
        // here too. The form is enabled before the message is shown.
        showCounts();
        setEnabled(true);
        ShowMessageBox(QString(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    showCounts();
    setEnabled(true);
    tell(u8(kDone));
}

// Runs one procedure for the session's user and tells the result. A negative return value is a
// refusal: its text is shown and nothing is logged or reloaded. Otherwise the run is logged, the
// counts and years are read again, and the text from done follows the success message on a new
// line.
void TRecalc_form::runSingle(const QString &procedure, const QString &logName, const Params &extra,
                             const std::function<QString(const ProcResult &)> &done)
{
    setEnabled(false);
    Params p = extra;
    p.insert(QStringLiteral("@User_id"), m_session.User_ID);
    QString text;
    try {
        const ProcResult r = m_db.call(procedure, p);
        // The text is formed before the return value is checked, because the year buttons use done
        // to word their refusal.
        text = done ? done(r) : QString();
        // A refusal the procedure returns (a year not chosen) is told as it is, and not logged.
        if (r.returnValue < 0) {
            setEnabled(true);
            tell(text.isEmpty() ? u8("Η διαδικασία δεν εκτελέστηκε.") : text);
            return;
        }
        WriteLog(m_db, m_session.User_ID, logName);
    } catch (const DbError &e) {
        setEnabled(true);
        tell(e.message());
        return;
    }
    showCounts();
    loadYears();
    setEnabled(true);
    tell(text.isEmpty() ? u8(kDone) : u8(kDone) + u'\n' + text);
}

// Reads the fiscal years once and fills the grid of locks and both year selectors from the same
// rows, so the three always list the same years.
void TRecalc_form::loadYears()
{
    // Both year selectors list the fiscal years and stand on the first.
    QList<int> years;
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT FiscalPeriod_Year, FiscalPeriod_ProductsLocked, FiscalPeriod_CustomersLocked FROM FiscalPeriods"
                                            " ORDER BY FiscalPeriod_Year"));
    QList<QVariantList> rows;
    while (q.next())
        rows << QVariantList{q.value(0), q.value(1), q.value(2)};
    q.finish();
    // Tells the itemChanged handler that the changes below come from loading and not from the
    // user.
    m_loadingYears = true;
    m_years->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto *year = new QTableWidgetItem(rows.at(i).at(0).toString());
        // Without the editable flag the year cannot be typed over, which matters because saving a
        // lock reads it back from this cell.
        year->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_years->setItem(i, 0, year);
        for (int c = 1; c < 3; ++c) {
            auto *lock = new QTableWidgetItem;
            lock->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            lock->setCheckState(rows.at(i).at(c).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
            m_years->setItem(i, c, lock);
        }
        years << rows.at(i).at(0).toInt();
    }
    m_loadingYears = false;
    for (QComboBox *c : {m_costYears, m_netCostYears}) {
        // The chosen year is kept across the reload. With 2022, 2023 and 2024 listed, a kept 2023
        // is found at index 1. A year no longer listed gives -1, which qMax turns into the first
        // entry. With no years the selector stays empty, and its button sends 0.
        const QString kept = c->currentText();
        c->clear();
        for (int y : years)
            c->addItem(QString::number(y));
        c->setCurrentIndex(kept.isEmpty() ? 0 : qMax(0, c->findText(kept)));
    }
}

// Fills the month grid for the year in the spin box, with two read-only check marks for what has
// been calculated.
void TRecalc_form::loadMonths()
{
    // The index is the month number from the procedure: 0 is the opening, 1 to 12 are the calendar
    // months and 13 is the closing. A number outside that range is shown as digits.
    static const char *const names[] = {"Άνοιγμα",    "Ιανουάριος", "Φεβρουάριος", "Μάρτιος",  "Απρίλιος", "Μάιος",     "Ιούνιος",
                                        "Ιούλιος",    "Αύγουστος",  "Σεπτέμβριος", "Οκτώβριος", "Νοέμβριος", "Δεκέμβριος", "Κλείσιμο"};
    // Nothing is read while the window is hidden; showEvent calls this again once it is visible.
    if (!isVisible())
        return;
    ResultSet rows;
    try {
        rows = m_db.call(QStringLiteral("Select_FiscalPeriodsMonths"),
                         {{QStringLiteral("@User_id"), m_session.User_ID}, {QStringLiteral("@Year"), m_valuationYear->value()}})
                   .resultSet();
    } catch (const DbError &) {
        rows = ResultSet(); // without the right the grid stays empty
    }
    m_months->setRowCount(rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i) {
        // Columns are read by position: year, month, then the two flags.
        const QVariantList &r = rows.rows.at(i);
        const int month = r.at(1).toInt();
        m_months->setItem(i, 0, new QTableWidgetItem(r.at(0).toString()));
        m_months->setItem(i, 1, new QTableWidgetItem(month >= 0 && month <= 13 ? u8(names[month]) : QString::number(month)));
        for (int c = 2; c < 4; ++c) {
            auto *flag = new QTableWidgetItem;
            // Enabled without the checkable flag, the mark is drawn but a click cannot change it.
            flag->setFlags(Qt::ItemIsEnabled);
            flag->setCheckState(r.at(c).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
            m_months->setItem(i, c, flag);
        }
    }
}

// Gives the ticked price kinds as a comma-separated list of their numbers, the form in which @Type
// receives them. The two initial ticks give "0,1", and no ticks give an empty text, which
// checkSelection turns away.
QString TRecalc_form::priceKinds() const
{
    QStringList kinds;
    for (int i = 0; i < 4; ++i)
        if (m_kinds[i]->isChecked())
            kinds << QString::number(i);
    return kinds.join(u',');
}

// Both valuation actions call this first and stop on false, before the form is disabled; the user
// has then already been told what is missing.
bool TRecalc_form::checkSelection()
{
    if (priceKinds().isEmpty()) {
        tell(u8("Επιλέξτε τιμές προς υπολογισμό!"));
        return false;
    }
    // A combo box without a selection has index -1, which must not reach the procedure as a price
    // number.
    if (m_standardCost->currentIndex() < 0) {
        tell(u8("Επιλέξτε αξία απογραφής - Standard Cost."));
        return false;
    }
    return true;
}

// Calculates the valuation table of the selected year month by month, then carries over the
// products without movements. The months run in ascending order, and an error stops the loop
// before the later ones.
void TRecalc_form::Valuation_btnClick()
{
    if (!checkSelection())
        return;
    const int year = m_valuationYear->value();
    // Counts the company's products with balances in the year, for the progress label only; it
    // does not limit the calls. Months are stored as year times 100 plus month, so 2024 searches
    // from 202401 to 202412 and leaves out the opening 0 and the closing 13.
    const qint64 products = m_db.scalar(QStringLiteral("SELECT COUNT(DISTINCT b.ProductBalance_Product_id) FROM ProductsBalances b"
                                                       " JOIN Products p ON p.product_id = b.ProductBalance_Product_id"
                                                       " WHERE p.product_company_id = :c AND b.ProductBalance_YearMonth BETWEEN :a AND :b"),
                                        {{QStringLiteral("c"), m_session.Company_ID}, {QStringLiteral("a"), year * 100 + 1}, {QStringLiteral("b"), year * 100 + 12}})
                                  .toLongLong();
    setEnabled(false);
    m_valuationBar->setRange(0, 12);
    m_valuationBar->setValue(0);
    try {
        // Month by month, each committed by itself: the months done stay done.
        for (int month = 1; month <= 12; ++month) {
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            m_db.call(QStringLiteral("Recalc_ProductsValuations"), {{QStringLiteral("@User_id"), m_session.User_ID},
                                                                    {QStringLiteral("@Year"), year},
                                                                    {QStringLiteral("@Month"), month},
                                                                    {QStringLiteral("@Product_id"), 0},
                                                                    {QStringLiteral("@Type"), priceKinds()}});
            m_valuationBar->setValue(month);
            m_progressLabel->setText(u8("Υπολογισμένα προϊόντα : ") + QString::number(products) + QStringLiteral(" / ")
                                     + QString::number(products) + QStringLiteral("  (") + QString::number(month) + QStringLiteral("/12)"));
        }
    } catch (const DbError &e) {
        // The months completed before the error are stored, so the grid is reloaded to show them.
        loadMonths();
        setEnabled(true);
        tell(e.message());
        return;
    }
    // A separate try block, so that a failure here cannot report the twelve finished months as
    // failed.
    try {
        m_db.call(QStringLiteral("Recalc_ProductsValuationsTransferNotMoved"), {{QStringLiteral("@User_id"), m_session.User_ID}, {QStringLiteral("@Year"), year}});
    } catch (const DbError &) {
        // The carry of the products without movements is a help, not a condition.
    }
    m_progressLabel->setText(u8("...ΟΚ QUANTITIES..."));
    loadMonths();
    setEnabled(true);
}

// Updates the values for the selected year in one call, using the ticked price kinds and the
// chosen stock-taking price. The months are reloaded only on success, and the outcome is shown in
// the label instead of a message.
void TRecalc_form::ValuationValues_btnClick()
{
    if (!checkSelection())
        return;
    setEnabled(false);
    try {
        m_db.call(QStringLiteral("Recalc_ProductsValuationsValues"), {{QStringLiteral("@User_id"), m_session.User_ID},
                                                                      {QStringLiteral("@Year"), m_valuationYear->value()},
                                                                      {QStringLiteral("@Product_id"), 0},
                                                                      {QStringLiteral("@StandardCost"), m_standardCost->currentIndex()},
                                                                      {QStringLiteral("@Type"), priceKinds()}});
    } catch (const DbError &e) {
        setEnabled(true);
        tell(e.message());
        return;
    }
    m_progressLabel->setText(u8("...ΟΚ VALUES..."));
    loadMonths();
    setEnabled(true);
}

// Deletes the valuations after a confirmation. The year comes from the spin box, not from the row
// selected in the grid.
void TRecalc_form::deleteallClick()
{
    if (!ask(u8("Είστε σίγουρος για τη διαγραφή των αποτιμήσεων;")))
        return;
    try {
        m_db.call(QStringLiteral("Delete_ProductsValuations"), {{QStringLiteral("@User_id"), m_session.User_ID}, {QStringLiteral("@Year"), m_valuationYear->value()}});
    } catch (const DbError &e) {
        tell(e.message());
        return;
    }
    loadMonths();
    tell(u8(kDone));
}

// Has the database create the fiscal periods, then reloads the years with their selectors as well
// as the months, since both views are drawn from those periods.
void TRecalc_form::CreateFiscalPeriods_btnClick()
{
    try {
        m_db.call(QStringLiteral("CreateFiscalPeriods"), {{QStringLiteral("@User_id"), m_session.User_ID}});
    } catch (const DbError &e) {
        tell(e.message());
        return;
    }
    loadYears();
    loadMonths();
    tell(u8(kDone));
}

void TRecalc_form::deleteGRD_btnClick()
{
    // Only the stored grid layouts of this workstation: *.grd files of its Uses folder.
    QDir uses(Workstation::usesFolder());
    // The pattern is matched case-sensitively, so a name ending in .GRD is left alone. The list
    // holds plain file names without a path, which is the form that remove on the same directory
    // object expects.
    const QStringList files = uses.entryList({QStringLiteral("*.grd")}, QDir::Files | QDir::CaseSensitive);
    for (const QString &f : files)
        uses.remove(f);
    tell(u8(kDone));
}

KOVIRA_REGISTER_FORM(TRecalc_form);

} // namespace kovira
