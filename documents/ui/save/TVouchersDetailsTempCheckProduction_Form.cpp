/*
 * Lists raw material shortages in a read-only grid inside a modal dialog. The columns come from
 * productionShortageColumns() both when the grid is built and when its rows are filled, which
 * keeps headings and cells in the same order. Set_ShopStorage_id reads the lines for the session's
 * ScratchKey and the given storage. The grid is empty until then, so that call belongs before
 * ShowMyModal.
 */
#include "documents/ui/save/TVouchersDetailsTempCheckProduction_Form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "documents/model/save/ProblemLists.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kovira;

TVouchersDetailsTempCheckProduction_Form::TVouchersDetailsTempCheckProduction_Form(QWidget *parent)
    : TVouchersDetailsTempCheckProduction_Form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TVouchersDetailsTempCheckProduction_Form::TVouchersDetailsTempCheckProduction_Form(Database &db, Session &session, QWidget *parent)
    : QDialog(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("VouchersDetailsTempCheckProduction_Form"));
    setProperty("formClass", QStringLiteral("TVouchersDetailsTempCheckProduction_Form"));
    setWindowTitle(QStringLiteral(" Μη επαρκείς ποσότητες Α Υλών"));
    auto *root = new QVBoxLayout(this);
    QList<GridColumn> columns;
    int i = 0;
    for (const auto &[caption, field] : docs::productionShortageColumns()) {
        // The first two columns are wide text, those from the third on amounts with two decimals,
        // so a new order in productionShortageColumns() has to be matched here.
        GridColumn c(field, caption, i < 2 ? ColumnType::Text : ColumnType::Decimal);
        c.decimals = 2;
        c.readOnly = true;
        c.width = i < 2 ? 200 : 110;
        columns << c;
        ++i;
    }
    m_model = new GridTableModel(columns, this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("Production_grid"));
    m_grid->setModel(m_model);
    root->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    auto *close = new QPushButton(QStringLiteral("Κλείσιμο"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    buttons->addStretch();
    buttons->addWidget(close);
    root->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, [this] { done(2); });
    resize(760, 400);
}

void TVouchersDetailsTempCheckProduction_Form::Set_ShopStorage_id(qint64 storage)
{
    QList<QVariantList> rows;
    for (const QVariantMap &line : docs::productionShortageLines(m_db, m_session, m_session.ScratchKey, storage)) {
        QVariantList r;
        for (const auto &column : docs::productionShortageColumns())
            r << line.value(column.second);
        rows << r;
    }
    m_model->setRows(rows);
}

int TVouchersDetailsTempCheckProduction_Form::rowCount() const { return m_model->rowCount(); }

// The close button gives 2 and the window's own close box 0; both come out as 2.
int TVouchersDetailsTempCheckProduction_Form::ShowMyModal() { return exec() == 1 ? 1 : 2; }

KOVIRA_REGISTER_FORM(TVouchersDetailsTempCheckProduction_Form);
