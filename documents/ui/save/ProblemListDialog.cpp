/*
 * Shows the lines that stand in the way of a save and asks for a supervisor code. The constructor
 * turns the problem list into a read-only grid whose columns depend on the kind of problem, and
 * ShowMyModal runs the dialog. A code gets one try: checkClick has it checked and closes with 1
 * when right, or tells the reason and closes with 2.
 */
#include "documents/ui/save/ProblemListDialog.h"

#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace kovira::docs {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

QString problemListHeader(const QString &codeText, const QString &number, const QString &storageText)
{
    return codeText + s(" - ") + number + s("     -     ") + storageText;
}

ProblemListDialog::ProblemListDialog(Database &db, Session &session, const ProblemList &list, const QString &header, QWidget *parent)
    : QDialog(parent), m_db(db), m_session(session), m_list(list)
{
    // Indexed by the numeric value of the kind, with a blank at 0, so the order must follow the
    // ProblemKind values. A kind beyond 3 would read past the end unless it gets a name here.
    static const char *const names[] = {"", "QuantityProblems_form", "InsuranceProblems_form", "CustomerGroupRestrictionProblems_form"};
    setObjectName(QString::fromLatin1(names[int(list.kind)]));
    setWindowTitle(problemCaption(list.kind));
    tell = [](const QString &text) { ShowMessageBox(QString(), text, QString(), false, false, true, s("Attention")); };
    auto *root = new QVBoxLayout(this);
    auto *top = new QLabel(header, this);
    top->setObjectName(s("Header_lbl"));
    top->setAutoFillBackground(true);
    top->setStyleSheet(s("background: white; padding: 8px; font-weight: bold;"));
    root->addWidget(top);

    QList<GridColumn> columns;
    for (const auto &[caption, field] : problemColumns(list.kind)) {
        // The two quantity fields are recognised by name and get a narrower decimal column: 120
        // pixels instead of 220.
        const bool number = field == u"voucherdetail_quantity" || field == u"prodstorage_totalquantity";
        GridColumn c(field, caption, number ? ColumnType::Decimal : ColumnType::Text);
        c.readOnly = true;
        c.width = number ? 120 : 220;
        columns << c;
    }
    m_model = new GridTableModel(columns, this);
    QList<QVariantList> rows;
    for (const QVariantMap &line : list.lines) {
        QVariantList r;
        // Cells follow the order of the columns, and a field the line does not carry becomes an
        // empty cell.
        for (const GridColumn &c : columns)
            r << line.value(c.field);
        rows << r;
    }
    m_model->setRows(rows);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(s("Problems_grid"));
    m_grid->setModel(m_model);
    // A plain list: no filter row.
    if (QLineEdit *quick = m_grid->quickFilterEdit())
        quick->hide();
    root->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(s("Κωδικός Εποπτείας :"), this));
    m_code = new QLineEdit(this);
    m_code->setObjectName(s("SupervisorCode_edit"));
    m_code->setEchoMode(QLineEdit::Password);
    m_code->setMaxLength(200);
    bottom->addWidget(m_code, 1);
    auto *check = new QPushButton(s("Έλεγχος"), this);
    check->setObjectName(s("check_btn"));
    auto *close = new QPushButton(s("Κλείσιμο"), this);
    close->setObjectName(s("close_btn"));
    bottom->addWidget(check);
    bottom->addWidget(close);
    root->addLayout(bottom);
    connect(check, &QPushButton::clicked, this, &ProblemListDialog::checkClick);
    connect(m_code, &QLineEdit::returnPressed, this, &ProblemListDialog::checkClick);
    connect(close, &QPushButton::clicked, this, [this] { done(2); });
    check->setDefault(false);
    // Enter in the code field already runs checkClick through returnPressed. If a button stayed
    // the automatic default, the same key would press it as well.
    check->setAutoDefault(false);
    close->setAutoDefault(false);
    resize(760, 420);
    // The stock list opens at (10, 10), the two rule lists at the corner.
    if (list.kind == ProblemKind::Stock)
        move(10, 10);
    else
        move(0, 0);
}

int ProblemListDialog::ShowMyModal()
{
    m_code->setFocus();
    const int r = exec();
    // Escape ends a QDialog with 0, which is turned into 2 here, so callers see just 1 or 2.
    return r == 1 ? 1 : 2;
}

void ProblemListDialog::checkClick()
{
    // The field is emptied straight after the check, whatever the answer, so the typed code does
    // not stay in the dialog.
    const SupervisorAnswer answer = checkSupervisorCode(m_db, m_session, m_list, m_code->text());
    m_code->clear();
    if (answer == SupervisorAnswer::Right) {
        done(1);
        return;
    }
    // A wrong code ends the dialog as refused.
    if (tell)
        tell(supervisorAnswerText(answer));
    done(2);
}

} // namespace kovira::docs
