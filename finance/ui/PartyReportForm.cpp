#include "finance/ui/PartyReportForm.h"

#include "core/model/session/Session.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "database/DbError.h"
#include "parties/procedures/CustomerSearchDecl.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace kovira {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

PartyReportForm::PartyReportForm(Database &db, Session &session, Texts texts, QList<GridColumn> columns, Shape shape, QWidget *parent)
    : ReportForm(db, session, std::move(texts), std::move(columns), parent)
{
    // The menu's presets name the frame's two titles as the party windows call them.
    if (auto *l = findChild<QLabel *>(QStringLiteral("GroupTitle_lbl")))
        l->setObjectName(QStringLiteral("Label13"));
    if (auto *l = findChild<QLabel *>(QStringLiteral("ReportTitle_lbl")))
        l->setObjectName(QStringLiteral("Label37"));
    pickParty = [this](int kind, const QString &text) {
        MainLookups l(m_db, m_session);
        return kind == 2 ? l.SuppliersDialog(text) : l.CustomersDialog(text);
    };
    auto *group = new QGroupBox(u8(" Επιλογή Πελάτη "), this);
    group->setObjectName(QStringLiteral("RzGroupBox4"));
    m_box = new QFormLayout(group);
    m_code = new QLineEdit(group);
    m_code->setObjectName(QStringLiteral("code1"));
    QAction *ellipsis = m_code->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    const bool typed = shape.ellipsisTyped;
    connect(ellipsis, &QAction::triggered, this, [this, typed] { pick(typed ? m_code->text() : QStringLiteral("*")); });
    connect(m_code, &QLineEdit::returnPressed, this, [this] { pick(m_code->text()); });
    auto *codeLabel = new QLabel(u8("Κωδ. Πελάτη :"), group);
    codeLabel->setObjectName(QStringLiteral("Label1"));
    m_box->addRow(codeLabel, m_code);
    m_lastName = new QLineEdit(group);
    m_lastName->setObjectName(QStringLiteral("customer_lastname"));
    auto *lastLabel = new QLabel(u8("Επώνυμο"), group);
    lastLabel->setObjectName(QStringLiteral("Label4"));
    m_box->addRow(lastLabel, m_lastName);
    m_firstName = new QLineEdit(group);
    m_firstName->setObjectName(QStringLiteral("Customer_FirstName"));
    auto *firstLabel = new QLabel(u8("Όνομα"), group);
    firstLabel->setObjectName(QStringLiteral("Label8"));
    m_box->addRow(firstLabel, m_firstName);
    filters()->addRow(group);

    auto *row = new QHBoxLayout;
    m_date1 = criteria::dateEdit(this, QLatin1String(shape.date1));
    m_date2 = criteria::dateEdit(this, QLatin1String(shape.date2));
    if (shape.keepOrder)
        criteria::pairDayEditors(m_date1, m_date2);
    row->addWidget(m_date1);
    row->addWidget(new QLabel(u8("έως"), this));
    row->addWidget(m_date2);
    row->addStretch();
    filters()->addRow(u8(shape.dateCaption), row);
    if (!shape.keepOrder)
        connect(m_date1, &QDateEdit::editingFinished, this, [this] {
            if (auto *b = findChild<QWidget *>(QStringLiteral("refresh_btn")))
                b->setFocus();
        });
    connect(grid()->view(), &QAbstractItemView::doubleClicked, this, [this] { openRow(grid()->focusedRow()); });
}

QString PartyReportForm::partyCode() const { return m_code->text().trimmed(); }
QString PartyReportForm::partyLastName() const { return m_lastName->text(); }
QDate PartyReportForm::date1() const { return criteria::dateOf(m_date1); }
QDate PartyReportForm::date2() const { return criteria::dateOf(m_date2); }

void PartyReportForm::setDates(const QDate &a, const QDate &b)
{
    m_date1->setDate(a.isValid() ? a : criteria::noFilterDate());
    m_date2->setDate(b.isValid() ? b : criteria::noFilterDate());
}

QVariant PartyReportForm::rowValue(int row, const QString &field) const { return grid()->value(row, field); }

void PartyReportForm::resetOwn()
{
    m_code->clear();
    m_lastName->clear();
    m_firstName->clear();
    if (!m_session.CannotChangeDate)
        setDates({}, {});
}

void PartyReportForm::pick(const QString &text)
{
    const int id = pickParty ? pickParty(m_type, text) : 0;
    if (id <= 0)
        return;
    try {
        const ProcResult r = proc::SelectCustomer(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .Customer_ID = id,
                                                         .Customer_Type = m_type, .Customer_SearchString = QString(), .Search_Type = 0});
        const ResultSet &rs = r.resultSet();
        if (rs.rowCount() == 0)
            return;
        m_code->setText(rs.value(0, QStringLiteral("Customer_code")).toString());
        m_lastName->setText(rs.value(0, QStringLiteral("Customer_lastname")).toString());
        m_firstName->setText(rs.value(0, QStringLiteral("Customer_Firstname")).toString());
    } catch (const DbError &e) {
        tell(e.message());
    }
}

void PartyReportForm::openRow(int row)
{
    const int id = rowValue(row, QStringLiteral("Customer_ID")).toInt();
    if (id <= 0)
        return;
    QWidget *card = FormRegistry::global().create(QStringLiteral("Tcustomers_edit_form"));
    if (!card)
        return;
    card->setProperty("CustomerType", m_type);
    card->setProperty("Customer_id", id);
    FormWindows::showInArea(card, this);
}

} // namespace kovira
