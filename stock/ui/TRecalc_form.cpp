#include "stock/ui/TRecalc_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/Procedure.h"

#include <QApplication>
#include <QGroupBox>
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

TRecalc_form::TRecalc_form(QWidget *parent) : TRecalc_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

TRecalc_form::TRecalc_form(Database &db, const Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("Recalc_form"));
    setProperty("formClass", QStringLiteral("TRecalc_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u8(" Επαναϋπολογισμοί"));
    tell = [](const QString &text) { ShowMessageBox(QString(), text, QString(), false, false, true, QStringLiteral("Done")); };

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
    auto *calculations = new QWidget(m_pages);
    auto *cl = new QVBoxLayout(calculations);
    auto *flagged = new QGroupBox(u8(" Επαναϋπολογισμός εγγραφών "), calculations);
    auto *fl = new QGridLayout(flagged);
    m_products = namedButton(flagged, QStringLiteral("Recalc_products"), u8("Αποθήκη"));
    m_productsBar = new QProgressBar(flagged);
    m_productsBar->setObjectName(QStringLiteral("Recalc_products_progress"));
    m_customers = namedButton(flagged, QStringLiteral("Recalc_Customers"), u8("Πελάτες - Προμηθευτές"));
    m_customersBar = new QProgressBar(flagged);
    m_customersBar->setObjectName(QStringLiteral("Recalc_Customers_progress"));
    for (QPushButton *b : {m_products, m_customers})
        b->setMinimumWidth(220);
    fl->addWidget(m_products, 0, 0);
    fl->addWidget(m_productsBar, 0, 1);
    fl->addWidget(m_customers, 1, 0);
    fl->addWidget(m_customersBar, 1, 1);
    cl->addWidget(flagged);
    cl->addStretch(1);
    m_pages->addTab(calculations, u8("Υπολογισμοί"));
    layout->addWidget(m_pages, 1);
    auto *buttons = new ButtonBar(this);
    layout->addLayout(buttons);
    resize(640, 360);

    connect(m_products, &QPushButton::clicked, this, &TRecalc_form::Recalc_productsClick);
    connect(m_customers, &QPushButton::clicked, this, &TRecalc_form::Recalc_CustomersClick);
}

TRecalc_form::Run TRecalc_form::productsRun() const
{
    return {"Products", "product_id", "product_company_id", "Product_Recalc", "Recalc_Products", "Recalc_ProductsBalances", "@Product_id",
            "Αποθήκη", m_products, m_productsBar};
}

TRecalc_form::Run TRecalc_form::customersRun() const
{
    return {"Customers", "customer_id", "customer_company_id", "Customer_Recalc", "Recalc_Customers", "Recalc_CustomersBalances", "@Customer_id",
            "Πελάτες - Προμηθευτές", m_customers, m_customersBar};
}

void TRecalc_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    showCounts();
}

void TRecalc_form::showCounts()
{
    // The caption of each run with the number of the company's records flagged for it.
    for (const Run &run : {productsRun(), customersRun()}) {
        const qint64 n = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :c AND %3 = 1")
                                         .arg(QLatin1String(run.table), QLatin1String(run.companyColumn), QLatin1String(run.flagColumn)),
                                     {{QStringLiteral("c"), m_session.Company_ID}})
                             .toLongLong();
        run.button->setText(u8(run.caption) + QStringLiteral(" - ") + QString::number(n));
    }
}

void TRecalc_form::Recalc_productsClick() { runFlagged(productsRun()); }

void TRecalc_form::Recalc_CustomersClick() { runFlagged(customersRun()); }

void TRecalc_form::runFlagged(const Run &run)
{
    setEnabled(false);
    const Params user{{QStringLiteral("@User_id"), m_session.User_ID}};
    try {
        m_db.call(QStringLiteral("ClearOrphanMovements"), user);
        QList<qint64> ids;
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :c AND %4 = 1 ORDER BY %1")
                                     .arg(QLatin1String(run.idColumn), QLatin1String(run.table), QLatin1String(run.companyColumn),
                                          QLatin1String(run.flagColumn)),
                                 {{QStringLiteral("c"), m_session.Company_ID}});
        while (q.next())
            ids << q.value(0).toLongLong();
        q.finish();
        run.bar->setRange(0, qMax(1, int(ids.size())));
        run.bar->setValue(0);
        for (int i = 0; i < ids.size(); ++i) {
            if (run.button == m_products)
                run.button->setText(QString::number(ids.at(i)));
            // Each record is its own call, committed by itself: what is done stays done.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            Params p = user;
            p.insert(QLatin1String(run.idParam), ids.at(i));
            m_db.call(QLatin1String(run.recalc), p);
            m_db.call(QLatin1String(run.balances), p);
            run.bar->setValue(i + 1);
        }
        if (ids.isEmpty())
            run.bar->setValue(run.bar->maximum());
    } catch (const DbError &e) {
        showCounts();
        setEnabled(true);
        ShowMessageBox(QString(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    showCounts();
    setEnabled(true);
    tell(u8(kDone));
}

KOVIRA_REGISTER_FORM(TRecalc_form);

} // namespace kovira
