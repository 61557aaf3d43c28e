/*
 * Gathers the filters of a trial balance over a range of months in one year and turns them into
 * the parameters of a report procedure. The constructor hands titles and grid columns to
 * ReportForm, adds its own rows to the base form's filter layout and then sets their defaults. The
 * form keeps no copy of its own choices: parameters reads the widgets directly at the moment it is
 * called. Combo positions count from 0 while grades and months count from 1, so the code shifts by
 * one in both directions.
 */
#include "finance/ui/TReport_Account_IsozygioPeriods_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace kovira {

namespace {

// The two amounts are money columns with a Sum summary, so the grid can total debit and credit.
QList<GridColumn> balanceColumns()
{
    GridColumn name(QStringLiteral("COLUMN1"), QStringLiteral("COLUMN1"));
    name.width = 320;
    GridColumn debit(QStringLiteral("Periodou_Xrewsh"), QStringLiteral("Periodou_Xrewsh"), ColumnType::Money);
    debit.summary = SummaryKind::Sum;
    GridColumn credit(QStringLiteral("Periodou_Pistwsh"), QStringLiteral("Periodou_Pistwsh"), ColumnType::Money);
    credit.summary = SummaryKind::Sum;
    return {name, debit, credit};
}

// The items must stay in calendar order, because resetOwn and parameters work with the position
// and not with the text: March is index 2.
QComboBox *months(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems({QStringLiteral("Ιανουάριος"), QStringLiteral("Φεβρουάριος"), QStringLiteral("Μάρτιος"), QStringLiteral("Απρίλιος"),
                   QStringLiteral("Μάιος"), QStringLiteral("Ιούνιος"), QStringLiteral("Ιούλιος"), QStringLiteral("Αύγουστος"),
                   QStringLiteral("Σεπτέμβριος"), QStringLiteral("Οκτώβριος"), QStringLiteral("Νοέμβριος"), QStringLiteral("Δεκέμβριος")});
    return box;
}

} // namespace

// Dereferences Session::current(), so a session must exist before the form is opened this way.
TReport_Account_IsozygioPeriods_form::TReport_Account_IsozygioPeriods_form(QWidget *parent)
    : TReport_Account_IsozygioPeriods_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TReport_Account_IsozygioPeriods_form::TReport_Account_IsozygioPeriods_form(Database &db, Session &session, QWidget *parent)
    : ReportForm(db, session,
                 {QStringLiteral("TReport_Account_IsozygioPeriods_form"), QStringLiteral("Report_Account_IsozygioPeriods_form"),
                  QStringLiteral("Ισοζύγιο Περιόδων"), QStringLiteral("Εκτυπώσεις Λογιστικής"), QStringLiteral("Ισοζύγιο περιόδων"),
                  QStringLiteral("Isozygio_grid")},
                 balanceColumns(), parent)
{
    // Position carries the meaning: parameters sends the index + 1, so the third entry goes out as
    // grade 3.
    m_grade = new QComboBox(this);
    m_grade->setObjectName(QStringLiteral("AccountsGrade"));
    m_grade->addItems({QStringLiteral("1-βάθμιοι"), QStringLiteral("2-βάθμιοι"), QStringLiteral("3-βάθμιοι"), QStringLiteral("4-βάθμιοι")});
    filters()->addRow(QStringLiteral("Βαθμός λογαριασμών :"), m_grade);
    m_zero = new QCheckBox(QStringLiteral("   Λογαριασμοί με μηδενικό υπόλοιπο"), this);
    m_zero->setObjectName(QStringLiteral("ZeroAccounts"));
    filters()->addRow(m_zero);
    m_temporary = new QCheckBox(QStringLiteral("   Προσωρινές κινήσεις"), this);
    m_temporary->setObjectName(QStringLiteral("TempTransactions"));
    filters()->addRow(m_temporary);
    addSingleStorage();
    auto *range = new QHBoxLayout;
    m_month1 = months(this, "date1");
    m_month2 = months(this, "date2");
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("Year"));
    // Must come before resetOwn: a QSpinBox starts with the range 0 to 99 and would cut a year
    // such as 2024 down to 99.
    m_year->setRange(1900, 9999);
    range->addWidget(m_month1);
    range->addWidget(new QLabel(QStringLiteral("εως"), this));
    range->addWidget(m_month2);
    range->addWidget(new QLabel(QStringLiteral("Έτος"), this));
    range->addWidget(m_year);
    filters()->addRow(QStringLiteral("Επιλογή Μηνός :"), range);
    grid()->setObjectName(QStringLiteral("Isozygio_grid"));
    // The controls above must exist by now, as resetOwn dereferences them.
    resetOwn();
}

// Both month boxes start at the current month, so the default range is one month. In March month()
// is 3, index 2 is selected, and parameters sends 3 as start and end.
void TReport_Account_IsozygioPeriods_form::resetOwn()
{
    const QDate today = QDate::currentDate();
    m_grade->setCurrentIndex(0);
    m_zero->setChecked(false);
    m_temporary->setChecked(true);
    m_month1->setCurrentIndex(today.month() - 1);
    m_month2->setCurrentIndex(today.month() - 1);
    m_year->setValue(today.year());
}

Params TReport_Account_IsozygioPeriods_form::parameters() const
{
    // With no storage chosen the parameter goes out as a null value and not as empty text; a
    // chosen one is sent as text.
    const QVariant storage = storageId();
    return {{QStringLiteral("@User_id"), m_session.User_ID},
            {QStringLiteral("@Company_id"), m_session.Company_ID},
            {QStringLiteral("@Account_Grade"), m_grade->currentIndex() + 1},
            {QStringLiteral("@ZeroAccounts"), m_zero->isChecked()},
            {QStringLiteral("@TemporaryTransactions"), m_temporary->isChecked()},
            {QStringLiteral("@StartMonth"), m_month1->currentIndex() + 1},
            {QStringLiteral("@EndMonth"), m_month2->currentIndex() + 1},
            {QStringLiteral("@Year"), m_year->value()},
            {QStringLiteral("@ShopStorage_id"), storage.isNull() ? QVariant() : QVariant(storage.toString())}};
}

KOVIRA_REGISTER_FORM(TReport_Account_IsozygioPeriods_form);

} // namespace kovira
