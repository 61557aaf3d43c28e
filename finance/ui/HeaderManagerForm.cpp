/*
 * Sets up a list window over document headers and supplies the filter values for its procedure.
 * The constructor adds the filters from top to bottom, builds the row menu from the caller's
 * actions and puts it in place of the grid's own menu. focusedId() gives those actions the
 * document to work on.
 */
#include "finance/ui/HeaderManagerForm.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/Session.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/ui/grid/DataGrid.h"
#include "database/DbError.h"
#include "finance/ui/FinanceFormParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QMenu>
#include <QPushButton>

namespace kovira {

HeaderManagerForm::HeaderManagerForm(Database &db, Session &session, Texts texts, QList<GridColumn> columns, int family,
                                     const QString &codeObject, const QString &gridObject, const QList<RowAction> &actions,
                                     QWidget *parent)
    : ReportForm(db, session, std::move(texts), std::move(columns), parent)
{
    // The default question box; only the Yes answer counts as true.
    ask = [this](const QString &q) { return ShowMessageBox(windowTitle(), q, QString(), true, true, false, QStringLiteral("Question")) == mrYes; };
    addPeriod();
    m_code = new QComboBox(this);
    m_code->setObjectName(codeObject);
    m_code->addItem(QString(), QVariant());
    // A database error is told but does not stop the window from opening. The empty item is added
    // beforehand, so the box still has its "no code" choice.
    try {
        for (const auto &[id, title] : lists::voucherCodes(db, session.Company_ID, family))
            m_code->addItem(title, id);
    } catch (const DbError &e) {
        tell(e.message());
    }
    filters()->addRow(QStringLiteral("Παραστατικό :"), m_code);
    addSingleStorage();
    grid()->setObjectName(gridObject);
    if (auto *refresh = findChild<QPushButton *>(QStringLiteral("refresh_btn")))
        refresh->setText(QStringLiteral("Αναζήτηση"));

    m_rowMenu = new QMenu(this);
    for (const RowAction &a : actions)
        m_rowMenu->addAction(a.text, this, a.run)->setObjectName(QLatin1String(a.objectName));
    finance::parts::useRowMenu(this, m_rowMenu);
    // The double click reuses the second action, so the caller's order matters; with fewer than
    // two actions it does nothing.
    if (actions.size() > 1)
        connect(grid()->view(), &QAbstractItemView::doubleClicked, this, actions.at(1).run);
    // Starts with the documents from today onwards, with no end date.
    setStartDate(QDate::currentDate());
    setEndDate(QDate());
}

Params HeaderManagerForm::parameters() const
{
    // No choice is sent as 0, not null: the empty code item has null data, which converts to 0,
    // and a null storage is turned into 0 explicitly.
    const QVariant storage = storageId();
    return {{QStringLiteral("@VoucherCode_id"), m_code->currentData().toLongLong()},
            {QStringLiteral("@Date1"), startDate()},
            {QStringLiteral("@Date2"), endDate()},
            {QStringLiteral("@ShopStorage_id"), storage.isNull() ? 0 : storage.toLongLong()}};
}

qint64 HeaderManagerForm::focusedId() const
{
    const int row = grid()->focusedRow();
    // The id must be the first result column. The cast is needed because results() is not const;
    // nothing is changed through it.
    return row >= 0 ? const_cast<HeaderManagerForm *>(this)->results().value(row, 0).toLongLong() : 0;
}

} // namespace kovira
