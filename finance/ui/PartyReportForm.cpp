/*
 * Lays out the filters of a report on one party or all of them: the party group, then a pair of
 * dates. The Shape given by the caller names the two date editors and decides whether they keep
 * their order. date1 and date2 hand the dates on, and an opened row leads to the card of its
 * party.
 */
#include "finance/ui/PartyReportForm.h"

#include "core/model/session/Session.h"
#include "core/ui/frame/CriteriaEditors.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace kovira {

PartyReportForm::PartyReportForm(Database &db, Session &session, Texts texts, QList<GridColumn> columns, Shape shape, QWidget *parent)
    : ReportForm(db, session, std::move(texts), std::move(columns), parent)
{
    addParty(true, shape.ellipsisTyped);

    auto *row = new QHBoxLayout;
    m_date1 = criteria::dateEdit(this, QLatin1String(shape.date1));
    m_date2 = criteria::dateEdit(this, QLatin1String(shape.date2));
    if (shape.keepOrder)
        criteria::pairDayEditors(m_date1, m_date2);
    row->addWidget(m_date1);
    row->addWidget(new QLabel(QStringLiteral("έως"), this));
    row->addWidget(m_date2);
    row->addStretch();
    filters()->addRow(QString::fromUtf8(shape.dateCaption), row);
    // Without the order rule, finishing the first date moves the focus to the search button.
    if (!shape.keepOrder)
        connect(m_date1, &QDateEdit::editingFinished, this, [this] {
            if (auto *b = findChild<QWidget *>(QStringLiteral("refresh_btn")))
                b->setFocus();
        });
}

QDate PartyReportForm::date1() const { return criteria::dateOf(m_date1); }
QDate PartyReportForm::date2() const { return criteria::dateOf(m_date2); }

void PartyReportForm::setDates(const QDate &a, const QDate &b)
{
    m_date1->setDate(a.isValid() ? a : criteria::noFilterDate());
    m_date2->setDate(b.isValid() ? b : criteria::noFilterDate());
}

void PartyReportForm::resetOwn()
{
    // A user barred from changing dates keeps them through a reset.
    if (!m_session.CannotChangeDate)
        setDates({}, {});
}

void PartyReportForm::openRow(int row)
{
    const qint64 id = rowValue(row, QStringLiteral("Customer_ID")).toLongLong();
    if (id > 0)
        openPartyCard(id, customerType());
}

} // namespace kovira
