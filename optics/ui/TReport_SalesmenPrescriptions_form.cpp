/*
 * Supplies the report frame with a read-only salesmen report: its columns, the procedure to run,
 * its parameters and a second date window beside the frame's own period. The constructor passes
 * titles and columns to ReportForm, then adds two entry-date boxes whose handlers keep the pair
 * consistent through startChanged and endChanged. The boxes are read afresh when parameters() is
 * called, and an empty one goes out as a null date.
 */
#include "optics/ui/TReport_SalesmenPrescriptions_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/widgets/DateBox.h"
#include "optics/procedures/SalesmenPrescriptions.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace kovira {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

// Captions are decoded as UTF-8 because they are Greek, while field names are plain Latin-1. With
// no type given the column is an integer, which suits the counts.
GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Integer, bool visible = true)
{
    GridColumn c(QString::fromLatin1(field), u8(caption), type);
    c.visible = visible;
    c.readOnly = true;
    return c;
}

QList<GridColumn> columns()
{
    // Built apart from the list because it alone carries a summary; the section counts beside it
    // are not summed.
    GridColumn count = col("Count_SalesmanPrescriptions", "Συνταγές");
    count.summary = SummaryKind::Sum;
    return {count,
            col("Salesman_id", "", ColumnType::Integer, false),
            col("Shop_Name", "Κατάστημα", ColumnType::Text),
            col("Salesman_name", "Πωλητής", ColumnType::Text),
            col("Salesman_Code", "Κωδικός", ColumnType::Text),
            col("SalesMan_phone1", "Τηλέφωνο 1", ColumnType::Text),
            col("SalesMan_CellPhone", "Κινητό", ColumnType::Text),
            col("Count_makran", "ΜΑΚΡΑΝ"),
            col("Count_fakoi", "ΦΑΚΟΙ"),
            col("Count_plhsion", "ΠΛΗΣΙΟΝ"),
            col("Count_polyestiaka", "ΠΟΛΥΕΣΤΙΑΚΑ"),
            col("Count_mesaia", "ΜΕΣΑΙΑ"),
            col("Count_Sun", "Ηλίου")};
}

// A valid day becomes its midnight: 5 March 2024 is sent as 2024-03-05 00:00. An invalid one
// becomes a null that still has the QDateTime type.
QVariant dayOrNull(const QDate &d) { return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(QMetaType::fromType<QDateTime>()); }

} // namespace

// The data module and the current session must both exist by now, since they are dereferenced to
// call the other constructor.
TReport_SalesmenPrescriptions_form::TReport_SalesmenPrescriptions_form(QWidget *parent)
    : TReport_SalesmenPrescriptions_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TReport_SalesmenPrescriptions_form::TReport_SalesmenPrescriptions_form(Database &db, Session &session, QWidget *parent)
    : ReportForm(db, session,
                 {u8("TReport_SalesmenPrescriptions_form"), u8("Report_SalesmenPrescriptions_form"), u8(" Στατιστικά Πωλητών / Συνταγών"),
                  u8("Εκτυπώσεις Πωλητών"), u8("Στατιστικά συνταγών - πωλητών")},
                 columns(), parent)
{
    addPeriod(); // the prescription's date, locked to today for a user who cannot change dates
    // The customer's entry date: the same pair rule as the period.
    m_entry1 = newDateBox(this, QStringLiteral("DateOfEntry1"));
    m_entry2 = newDateBox(this, QStringLiteral("DateOfEntry2"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_entry1);
    row->addWidget(new QLabel(u8("έως"), this));
    row->addWidget(m_entry2);
    row->addStretch();
    filters()->addRow(u8(" Ημ.Καταχ. Πελάτη :"), row);
    // The rule works on a copy of the end date. The box is written only if that copy changed,
    // because writing it fires the mirror handler below, and the comparison stops the two from
    // calling each other endlessly.
    connect(m_entry1, &QDateEdit::dateChanged, this, [this] {
        QDate end = boxDate(m_entry2);
        report::startChanged(boxDate(m_entry1), end);
        if (end != boxDate(m_entry2))
            setBoxDate(m_entry2, end);
    });
    connect(m_entry2, &QDateEdit::dateChanged, this, [this] {
        QDate start = boxDate(m_entry1);
        report::endChanged(start, boxDate(m_entry2));
        if (start != boxDate(m_entry1))
            setBoxDate(m_entry1, start);
    });
    m_print->setVisible(false);
}

QString TReport_SalesmenPrescriptions_form::procedureName() const { return QStringLiteral("Report_SalesmenPrescriptions"); }

Params TReport_SalesmenPrescriptions_form::parameters() const
{
    return {{QStringLiteral("@User_id"), m_session.User_ID},
            {QStringLiteral("@Start_Date"), dayOrNull(startDate())},
            {QStringLiteral("@End_Date"), dayOrNull(endDate())},
            {QStringLiteral("@Start_DateOfEntry"), dayOrNull(boxDate(m_entry1))},
            {QStringLiteral("@End_DateOfEntry"), dayOrNull(boxDate(m_entry2))}};
}

// Clears only the two boxes added here; the period belongs to the frame.
void TReport_SalesmenPrescriptions_form::resetOwn()
{
    setBoxDate(m_entry1, QDate());
    setBoxDate(m_entry2, QDate());
}

KOVIRA_REGISTER_FORM(TReport_SalesmenPrescriptions_form);

} // namespace kovira
