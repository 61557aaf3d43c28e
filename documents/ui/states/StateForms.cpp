/*
 * Lets a user give a document or a document line a new state, remove its state, or read the
 * history of its state changes. One dialog class and one history form serve both cases: the Target
 * passed to the constructor picks captions, columns and, through m_choice, the data they work on.
 * In the dialog, reopenStates fills the combo, and the store and delete handlers send their writes
 * through run, which keeps the dialog open when the database refuses. The history form gets its
 * content from openFor, which lays the query result out in the order of the grid's columns. The
 * four classes at the end only fix the Target and supply the database and session.
 */
#include "documents/ui/states/StateForms.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "database/DbError.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira::docs::states {

namespace {

// The Greek literals have to be stored as UTF-8 bytes, since they are decoded as such here.
QString u8(const char *t) { return QString::fromUtf8(t); }

// Field names must match the columns of the history result; openFor leaves the cells of an
// unmatched field empty.
QList<GridColumn> historyColumns(Target target)
{
    QList<GridColumn> c{{QStringLiteral("Security_User_username"), u8("Χρήστης")}};
    if (target == Target::Line) {
        c << GridColumn(QStringLiteral("VoucherdetailStateChange_RealDate"), u8("Πραγμ. Ημερομηνία"), ColumnType::DateTime)
          << GridColumn(QStringLiteral("VoucherdetailState_Title"), u8("Αλλαγή σε Κατάσταση"))
          << GridColumn(QStringLiteral("VoucherdetailStateChange_Description"), u8("Παρατηρήσεις"));
    } else {
        c << GridColumn(QStringLiteral("VoucherState_Title"), u8("Αλλαγή σε Κατάσταση"))
          << GridColumn(QStringLiteral("VoucherStateChange_ReadDate"), u8("Πραγμ. Ημερομηνία"), ColumnType::DateTime);
    }
    for (GridColumn &col : c) {
        col.readOnly = true;
        // The type is tested before the name, so a date column gets 150 whatever its field is
        // called. For a line the widths come out as 180, 150, 180, 320; for a document as 180,
        // 180, 150.
        col.width = col.type == ColumnType::DateTime ? 150 : col.field.endsWith(QLatin1String("Description")) ? 320 : 180;
    }
    return c;
}

} // namespace

StateSelectDialog::StateSelectDialog(Database &db, const Session &session, Target target, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_choice(db, session, target)
{
    const TargetInfo &in = m_choice.info();
    setObjectName(in.dialogName);
    setWindowTitle(in.dialogCaption);
    // Both callbacks can be replaced after construction. deleteClick treats an empty confirm as a
    // refusal and skips the message when tell is empty.
    confirm = [this](const QString &q) { return ShowMessageBox(windowTitle(), q, QString(), true, true, false, QStringLiteral("Attention")) == mrYes; };
    tell = [this](const QString &t) { ShowMessageBox(windowTitle(), t, QString(), false, false, true, QStringLiteral("Done")); };
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_state = new QComboBox(this);
    m_state->setObjectName(target == Target::Line ? QStringLiteral("VoucherDetailState_ID") : QStringLiteral("VoucherState_ID"));
    m_state->installEventFilter(this);
    form->addRow(u8("Επιλογή κατάστασης :"), m_state);
    // Where the target takes no remark, this row is not built, and the handlers test m_remark and
    // pass an empty text instead.
    if (in.hasRemark) {
        m_remark = new QLineEdit(this);
        m_remark->setObjectName(QStringLiteral("Description"));
        m_remark->setMaxLength(100);
        form->addRow(u8("Παρατηρήσεις :"), m_remark);
    }
    root->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *store = new QPushButton(u8("Εισαγωγή"), this);
    store->setObjectName(QStringLiteral("store"));
    auto *del = new QPushButton(u8("Διαγραφή"), this);
    del->setObjectName(QStringLiteral("delete_btn"));
    auto *close = new QPushButton(u8("Κλείσιμο [Esc]"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    buttons->addWidget(store);
    buttons->addWidget(del);
    buttons->addStretch();
    buttons->addWidget(close);
    root->addLayout(buttons);
    setMinimumWidth(460);
    connect(store, &QPushButton::clicked, this, &StateSelectDialog::storeClick);
    connect(del, &QPushButton::clicked, this, &StateSelectDialog::deleteClick);
    connect(close, &QPushButton::clicked, this, [this] { done(2); });
}

// The constructor leaves the combo empty, so this has to run before a state can be chosen. Until
// then currentData is invalid, converts to 0, and storeClick does nothing.
void StateSelectDialog::reopenStates()
{
    m_state->clear();
    // The blank first row carries an invalid value that reads as 0, which storeClick takes as no
    // choice. Code that clears the choice relies on this row staying at index 0.
    m_state->addItem(QString(), QVariant());
    for (const auto &[id, title] : m_choice.states())
        m_state->addItem(title, id);
    m_state->setCurrentIndex(0);
}

// Returns 1 after a store or a delete and 2 after the close button or Esc.
int StateSelectDialog::ShowMyModal() { return exec(); }

void StateSelectDialog::keyPressEvent(QKeyEvent *event)
{
    // Delete clears the choice; Esc closes without a change.
    if (event->key() == Qt::Key_Delete && m_state->hasFocus()) {
        m_state->setCurrentIndex(0);
        return;
    }
    // Handled before the base class, whose own Esc handling would reject the dialog with 0 instead
    // of 2.
    if (event->key() == Qt::Key_Escape) {
        done(2);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Runs one database write under the wait cursor and reports whether it went through. A DbError is
// shown to the user here, so callers only need to stop on false.
bool StateSelectDialog::run(const std::function<void()> &write)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        write();
    } catch (const DbError &e) {
        // Override cursors stack, so each way out has to undo the one set above; here it happens
        // first, so that the error box appears with the normal cursor.
        QApplication::restoreOverrideCursor();
        ShowMessageBox(windowTitle(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
        return false; // the dialog stays open
    }
    QApplication::restoreOverrideCursor();
    return true;
}

void StateSelectDialog::storeClick()
{
    const qint64 state = m_state->currentData().toLongLong();
    if (state <= 0)
        return; // nothing chosen: nothing happens, the dialog stays
    const QString remark = m_remark ? m_remark->text() : QString();
    if (run([&] { m_choice.store(state, remark); }))
        done(1);
}

void StateSelectDialog::deleteClick()
{
    // Testing confirm first also keeps an empty std::function from being called, which would
    // throw.
    if (!confirm || !confirm(u8("Είστε σίγουρος για τη διαγραφή της κατάστασης ;")))
        return;
    const QString remark = m_remark ? m_remark->text() : QString();
    // For lines whose ids() pass isZeroList, clear is not called and only the combo goes back to
    // blank; the flow then continues to the message and result 1. In every other case clear runs,
    // and a failure leaves the dialog open with no success message.
    if (m_choice.info().target == Target::Line && isZeroList(ids()))
        m_state->setCurrentIndex(0);
    else if (!run([&] { m_choice.clear(remark); }))
        return;
    setResult(1);
    if (tell)
        tell(u8("Η διαγραφή της κατάστασης ολοκληρώθηκε με επιτυχία."));
    done(1);
}

StateHistoryForm::StateHistoryForm(Database &db, const Session &session, Target target, QWidget *parent)
    : ModuleForm(parent), m_choice(db, session, target), m_model(historyColumns(target))
{
    const TargetInfo &in = m_choice.info();
    setObjectName(in.historyName);
    setProperty("formClass", in.historyName);
    // Closing deletes the form, so it must be created with new and its pointer not used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(in.historyCaption);
    auto *root = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("VoucherLabel"));
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    root->addWidget(m_label);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setModel(&m_model);
    m_grid->setUserName(session.Username);
    // Read-only: no filter, grouping, moving or sorting of columns.
    m_grid->quickFilterEdit()->hide();
    m_grid->header()->setSectionsMovable(false);
    m_grid->header()->setSectionsClickable(false);
    m_grid->header()->setContextMenuPolicy(Qt::NoContextMenu);
    root->addWidget(m_grid, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *close = new QPushButton(u8("Κλείσιμο"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    bottom->addWidget(close);
    root->addLayout(bottom);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

// Can be called again for another id: heading and rows are both built anew from the arguments.
void StateHistoryForm::openFor(qint64 staticId, const QString &heading)
{
    m_label->setText(heading);
    const ResultSet r = m_choice.history(staticId);
    // Holds, for each grid column, its position in the result, or a negative number when the
    // result lacks it. If the query returns a title at 0 and the user name at 1, a grid starting
    // with the user name gets 1 first, so the query's column order does not matter.
    QList<int> from;
    for (const GridColumn &c : m_model.columns())
        from << r.column(c.field);
    QList<QVariantList> rows;
    for (const QVariantList &row : r.rows) {
        QVariantList out;
        for (int i : std::as_const(from))
            out << (i < 0 ? QVariant() : row.at(i));
        rows << out;
    }
    m_model.setRows(rows);
}

} // namespace kovira::docs::states

namespace kovira {

using docs::states::Target;

// The constructors taking only a parent dereference Session::current(), so a session must exist
// before such a form is created. The overloads with a database and session do not need one.
TVouchersStates_Select_form::TVouchersStates_Select_form(QWidget *parent)
    : TVouchersStates_Select_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}
TVouchersStates_Select_form::TVouchersStates_Select_form(Database &db, const Session &session, QWidget *parent)
    : StateSelectDialog(db, session, Target::Document, parent)
{
}
TVouchersDetailsStates_Select_form::TVouchersDetailsStates_Select_form(QWidget *parent)
    : TVouchersDetailsStates_Select_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}
TVouchersDetailsStates_Select_form::TVouchersDetailsStates_Select_form(Database &db, const Session &session, QWidget *parent)
    : StateSelectDialog(db, session, Target::Line, parent)
{
}
TVoucherStateChange_form::TVoucherStateChange_form(QWidget *parent)
    : TVoucherStateChange_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}
TVoucherStateChange_form::TVoucherStateChange_form(Database &db, const Session &session, QWidget *parent)
    : StateHistoryForm(db, session, Target::Document, parent)
{
}
TVoucherDetailStateChange_form::TVoucherDetailStateChange_form(QWidget *parent)
    : TVoucherDetailStateChange_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}
TVoucherDetailStateChange_form::TVoucherDetailStateChange_form(Database &db, const Session &session, QWidget *parent)
    : StateHistoryForm(db, session, Target::Line, parent)
{
}

KOVIRA_REGISTER_FORM(TVouchersStates_Select_form);
KOVIRA_REGISTER_FORM(TVouchersDetailsStates_Select_form);
KOVIRA_REGISTER_FORM(TVoucherStateChange_form);
KOVIRA_REGISTER_FORM(TVoucherDetailStateChange_form);

} // namespace kovira
