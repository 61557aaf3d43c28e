/*
 * Lists sent emails read-only, either those of one year or those of one voucher, and opens the
 * template behind a row in an editor. The mode hangs on m_voucher: above 0, refresh asks for that
 * document's mails and the year box is ignored; otherwise the box's text decides. The year
 * handlers wait for m_shown, so the first show runs the first list unless openForVoucher has
 * already run one.
 */
#include "crm/ui/TEmailSendTo_form.h"

#include "core/model/grid/GridModel.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "crm/model/MailLog.h"
#include "database/Database.h"
#include "database/DbError.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace kovira {

using namespace crm;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// The positions used below for visibility and widths follow the order of this list, so a column
// inserted in between shifts them. Column 8, the template id, is hidden but still needed:
// editTemplate reads it.
QList<GridColumn> logColumns()
{
    QList<GridColumn> c{GridColumn(s("EmailSendTo_id"), s("Α.Α."), ColumnType::Integer),
                        GridColumn(s("EmailSendTo_Date"), s("Ημ/νία Αποστολής"), ColumnType::Date),
                        GridColumn(s("EmailSendTo_Subject"), s("Θέμα")),
                        GridColumn(s("EmailSendTo_Recipient"), s("Απεστάλη στο:")),
                        GridColumn(s("Security_User_Username"), s("Χρήστης")),
                        GridColumn(s("Voucher_Text"), s("Παραστατικό")),
                        GridColumn(s("Customer_Code"), s("Κωδικός")),
                        GridColumn(s("Customer_LastName"), s("Επωνυμία")),
                        GridColumn(s("EmailSendTo_EmailStored_id"), s("Πρότυπο"), ColumnType::Integer),
                        GridColumn(s("EmailSendTo_Voucher_StaticID"), s("Παρ.ID"), ColumnType::Integer)};
    c[0].visible = c[8].visible = c[9].visible = false;
    c[1].width = 110;
    c[2].width = 260;
    c[3].width = 220;
    c[5].width = 120;
    c[7].width = 220;
    for (GridColumn &col : c)
        col.readOnly = true;
    return c;
}
} // namespace

TEmailSendTo_form::TEmailSendTo_form(QWidget *parent) : TEmailSendTo_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

TEmailSendTo_form::TEmailSendTo_form(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(s("EmailSendTo_form"));
    setProperty("formClass", s("TEmailSendTo_form"));
    // Closing destroys the form, so a caller must not keep using its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(s(" Απεσταλμένα Email"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_yearLabel = new QLabel(s("Έτος :"), this);
    m_year = new QComboBox(this);
    m_year->setObjectName(s("Year"));
    m_year->setEditable(true);
    m_year->setInsertPolicy(QComboBox::NoInsert);
    m_year->setMinimumWidth(90);
    top->addWidget(m_yearLabel);
    top->addWidget(m_year);
    top->addStretch(1);
    layout->addLayout(top);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(s("grid"));
    m_model = new GridTableModel(logColumns(), this);
    m_grid->setModel(m_model);
    m_grid->setEditing(false);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Cuts the grid's own handlers from this signal, so that a right click brings up only the menu
    // built below.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu;
        QAction *edit = menu.addAction(s("Επεξεργασία πρότυπου email"));
        // The entry needs both a focused row and an editor form known to the registry; otherwise
        // it is shown greyed out.
        edit->setEnabled(m_grid->focusedRow() >= 0 && FormRegistry::global().has(s("TRichDBEditor_Form")));
        connect(edit, &QAction::triggered, this, &TEmailSendTo_form::editTemplate);
        menu.exec(m_grid->view()->viewport()->mapToGlobal(pos));
    });
    layout->addWidget(m_grid, 1);
    auto *bar = new ButtonBar(this);
    layout->addLayout(bar);
    fillYears();
    // A year chosen, or typed and ended (Enter, leaving the box), runs the year's list; a
    // half-typed one does not.
    connect(m_year, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown && m_voucher <= 0)
            refresh();
    });
    connect(m_year->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Picking a year has already run the list, and leaving the box then ends editing too. With
        // 2023 picked, m_listedYear is "2023", the text is the same and no second query runs.
        if (m_shown && m_voucher <= 0 && m_year->currentText().trimmed() != m_listedYear)
            refresh();
    });
    resize(1150, 520);
}

void TEmailSendTo_form::setHideYearFilter(bool hide)
{
    m_hideYear = hide;
    m_year->setVisible(!hide);
    m_yearLabel->setVisible(!hide);
}

// If the log cannot be read, the box still offers the current year. With 2021 and 2023 in the log
// and 2024 as the current year, it holds 2024, 2023, 2021 and selects 2024.
void TEmailSendTo_form::fillYears()
{
    // The years the log holds and this one, newest first; any other may be typed.
    QList<int> years;
    try {
        years = sentMailYears(m_db, m_session.Company_ID);
    } catch (const DbError &) {
    }
    const int now = QDate::currentDate().year();
    if (!years.contains(now))
        years << now;
    std::sort(years.begin(), years.end(), std::greater<int>());
    // Clearing and refilling changes the current index, which must not start a query.
    const QSignalBlocker quiet(m_year);
    m_year->clear();
    for (int y : years)
        m_year->addItem(QString::number(y), QString::number(y));
    // The years are stored as strings, so the search value has to be a string as well.
    m_year->setCurrentIndex(m_year->findData(QString::number(now)));
}

void TEmailSendTo_form::showEvent(QShowEvent *e)
{
    ModuleForm::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // The form is moved only when it sits inside another window; as a window of its own it keeps
    // its position.
    if (QWidget *main = window(); main && main != this)
        move(10, 10);
    if (m_voucher > 0)
        setHideYearFilter(true);
    refresh();
}

// Switches to voucher mode and lists at once, without waiting for the form to be shown.
void TEmailSendTo_form::openForVoucher(qint64 voucherStaticId)
{
    m_voucher = voucherStaticId;
    setHideYearFilter(true);
    refresh();
}

// The old rows go first, so an invalid year or a database error leaves an empty list rather than
// one that does not match the box.
void TEmailSendTo_form::refresh()
{
    m_model->setRows({});
    try {
        if (m_voucher > 0) {
            m_model->setRows(sentMailsOfDocument(m_db, m_session.Company_ID, m_voucher).rows);
            return;
        }
        bool ok = false;
        const QString text = m_year->currentText().trimmed();
        // Noted before the check, so a rejected text counts as handled too. When the message box
        // takes the focus and editing ends again, the unchanged text does not raise the same error
        // twice.
        m_listedYear = text;
        const int year = text.toInt(&ok);
        // Text that is no number fails through ok, while 0 and 10000 fail on the range.
        if (!ok || year < 1 || year > 9999) {
            ShowMessageBox(windowTitle(), s("Το έτος «%1» δεν είναι έγκυρος αριθμός έτους.").arg(text), QString(), false, false, true, s("Error"));
            return;
        }
        m_model->setRows(sentMailsOfYear(m_db, m_session.Company_ID, year).rows);
    } catch (const DbError &e) {
        ShowMessageBox(windowTitle(), e.message(), QString(), false, false, true, s("Error"));
    }
}

void TEmailSendTo_form::editTemplate()
{
    const int row = m_grid->focusedRow();
    if (row < 0)
        return;
    QWidget *editor = FormRegistry::global().create(s("TRichDBEditor_Form"), nullptr);
    if (!editor)
        return;
    // The row's template with no record ids and no replacement.
    const int id = m_grid->value(row, s("EmailSendTo_EmailStored_id")).toInt();
    // The editor is known here only as a QWidget, so its slots are called by name, and the names
    // and the int argument must match its own.
    for (const char *slot : {"Set_Customer_ID", "Set_Voucher_ID", "Set_Voucher_StaticID", "Set_AutoReplace", "Set_WishList_ID"})
        QMetaObject::invokeMethod(editor, slot, Q_ARG(int, 0));
    QMetaObject::invokeMethod(editor, "Set_EmailID", Q_ARG(int, id));
    // The editor is created without a parent, so closing it is what frees it. show() returns
    // immediately, while the modality keeps the other windows blocked until then.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::ApplicationModal);
    editor->show();
}

KOVIRA_REGISTER_FORM(TEmailSendTo_form);

} // namespace kovira
