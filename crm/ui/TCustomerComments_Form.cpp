/*
 * Shows customer remarks in an editable grid, with the focused remark's text and thread of
 * comments beneath it. Data comes in through loadRemarks, which fills the grid and keeps the
 * loaded rows in m_loaded; chooseRemark then sets m_remarkId, which loadThread and newComment work
 * from. Edits stay in the grid model and in unsaved thread rows until save compares the model with
 * m_loaded, writes the differences and the new comments through m_book, and loads again. Loading
 * starts with the first show, and m_placed holds back activation reloads until then.
 */
#include "crm/ui/TCustomerComments_Form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "crm/ui/CrmForms.h"
#include "database/DbError.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kovira {

using namespace crm;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// The number holds red in its lowest byte, then green, then blue, the reverse of the usual RRGGBB
// order. So 255 gives pure red (255, 0, 0), and 16711680, which is 0xFF0000, gives pure blue (0,
// 0, 255).
QColor platformColour(const QVariant &v)
{
    const int c = v.toInt();
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

// The remark's columns the manager writes back (the card's list writer takes them).
const char *const kEditable[] = {"CustomerComment_dateofEntry", "CustomerComment_Menu", "CustomerComment_Form", "CustomerComment_Text",
                                 "CustomerComment_Version_id", "CustomerComment_Progress", "CustomerComment_dateCompleted"};

// The first two columns must stay the remark id and the customer id, because loadRemarks,
// chooseRemark and save read them by position 0 and 1. The other fields are looked up by name. The
// remark text is hidden but not read-only: the text box below the grid shows and edits it through
// that column.
QList<GridColumn> remarkColumns(const QList<std::pair<qint64, QString>> &versions)
{
    // Without further arguments a column is visible, editable text, so the entries below spell out
    // only what differs.
    auto col = [](const char *f, const char *c, ColumnType t = ColumnType::Text, bool readOnly = false, bool visible = true) {
        GridColumn g(s(f), s(c), t);
        g.readOnly = readOnly;
        g.visible = visible;
        return g;
    };
    GridColumn version = col("CustomerComment_Version_id", "Έκδοση", ColumnType::Integer);
    // The cell keeps the version id while the list supplies its titles, so save still compares and
    // stores the number.
    version.codeTitles = versions;
    return {col("CustomerComment_id", "Α.Α", ColumnType::Integer, true, false),
            col("CustomerComment_Customer_id", "Πελάτης α/α", ColumnType::Integer, true, false),
            col("customer_lastname", "Πελάτης", ColumnType::Text, true),
            col("CustomerComment_dateofEntry", "Ημ/Εγγρ", ColumnType::Date),
            col("CustomerComment_RealEntryDate", "Πραγματική Ημ. Εισαγωγής", ColumnType::DateTime, true),
            col("CustomerComment_Menu", "Μενού"),
            col("CustomerComment_Form", "Φόρμα"),
            col("CustomerComment_Product_Code", "Κωδικός", ColumnType::Text, true, false),
            col("CustomerComment_Product_Description", "Προϊόν", ColumnType::Text, true),
            version,
            col("CustomerComment_Progress", "Πρόοδος", ColumnType::Integer),
            col("CustomerComment_dateCompleted", "Ημ/Ολοκλ", ColumnType::Date),
            col("CustomerComment_LatestText", "Νεότερο Σχόλιο", ColumnType::Text, true),
            col("CustomerComment_LatestType", "Νεότερη Κατάσταση", ColumnType::Text, true),
            col("CustomerComment_LatestUser", "Νεότερος Σχολιαστής", ColumnType::Text, true),
            col("CustomerComment_Text", "Κείμενο", ColumnType::Text, false, false)};
}
} // namespace

// Both the shared data module and a current session must exist before this constructor runs, as
// their pointers are dereferenced at once.
TCustomerComments_Form::TCustomerComments_Form(QWidget *parent)
    : TCustomerComments_Form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TCustomerComments_Form::TCustomerComments_Form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_book(db, session)
{
    setObjectName(s("CustomerComments_Form"));
    setProperty("formClass", s("TCustomerComments_Form"));
    setWindowTitle(texts::remarksCaption());
    build();
}

void TCustomerComments_Form::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // Creates the button, stores it in the given member and appends it to the bar, so the order of
    // the calls below is the order on screen.
    auto button = [&](QPushButton *&b, const char *name, const char *text) {
        b = new QPushButton(s(text), this);
        b->setObjectName(s(name));
        bar->addWidget(b);
    };
    button(Excel_btn, "Excel_btn", "Εξαγωγή σε Excel");
    bar->addStretch(1);
    button(NewComment_btn, "NewComment_btn", "Νέο Σχόλιο");
    button(DeleteComment_btn, "DeleteComment_btn", "Διαγραφή Σχολίου");
    button(ShowAll_btn, "ShowAll_btn", "Εμφάνιση Όλων");
    button(Reload_btn, "Reload_btn", "Ανανέωση");
    button(Save_btn, "Save_btn", "Αποθήκευση");
    button(Close_btn, "Close_btn", "Κλείσιμο");

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(s("Splitter"));
    // The versions are read before the model is built because its columns take them at
    // construction. If the query fails, the list stays empty or partial and the form still opens.
    QList<std::pair<qint64, QString>> versions;
    try {
        QSqlQuery &q = m_db.exec(s("SELECT CustomerCommentVersion_id, CustomerCommentVersion_Title FROM CustomersCommentsVersions ORDER BY CustomerCommentVersion_id"));
        while (q.next())
            versions.push_back({q.value(0).toLongLong(), q.value(1).toString()});
        q.finish();
    } catch (const DbError &) {
    }
    m_model = new GridTableModel(remarkColumns(versions), this);
    m_grid = new DataGrid(split);
    m_grid->setObjectName(s("Remarks_grid"));
    m_grid->setModel(m_model);
    m_grid->setEditing(true);
    Text_rich = new QTextEdit(split);
    Text_rich->setObjectName(s("Text_rich"));
    Thread_grid = new QTableWidget(0, 4, split);
    Thread_grid->setObjectName(s("Thread_grid"));
    Thread_grid->setHorizontalHeaderLabels({s("Ημερομηνία"), s("Όνομα Χρήστη"), s("Κατάσταση"), s("Κείμενο")});
    Thread_grid->horizontalHeader()->setStretchLastSection(true);
    Thread_grid->verticalHeader()->hide();
    split->addWidget(m_grid);
    split->addWidget(Text_rich);
    split->addWidget(Thread_grid);
    // The remark list and the thread are weighted 3 to 2 for spare height, while the text box
    // between them keeps the default factor of 0.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(2, 2);
    layout->addWidget(split, 1);
    layout->addLayout(bar);

    connect(m_grid, &DataGrid::focusedRowChanged, this, &TCustomerComments_Form::chooseRemark);
    connect(Text_rich, &QTextEdit::textChanged, this, [this] {
        const int row = m_grid->focusedRow();
        // Only typing by the user may reach the model. Rich text read back with toHtml rarely
        // equals the stored string, so writing it back on mere display would make save see a
        // change in an untouched remark.
        if (row >= 0 && row < m_model->rowCount() && Text_rich->hasFocus())
            m_model->setValue(row, m_grid->columnOf(s("CustomerComment_Text")), Text_rich->toHtml());
    });
    connect(Save_btn, &QPushButton::clicked, this, &TCustomerComments_Form::save);
    connect(Close_btn, &QPushButton::clicked, this, &QWidget::close);
    connect(NewComment_btn, &QPushButton::clicked, this, &TCustomerComments_Form::newComment);
    connect(DeleteComment_btn, &QPushButton::clicked, this, &TCustomerComments_Form::deleteComment);
    connect(ShowAll_btn, &QPushButton::clicked, this, &TCustomerComments_Form::showAll);
    connect(Reload_btn, &QPushButton::clicked, this, &TCustomerComments_Form::reload);
    connect(Excel_btn, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_grid); });
}

// Before the first show m_placed is false and activation loads nothing, since showEvent does the
// first load. The event is handed to the base class in either case.
bool TCustomerComments_Form::event(QEvent *event)
{
    // Each activation reloads the list, as other users add comments meanwhile.
    if (event->type() == QEvent::WindowActivate && m_placed)
        loadRemarks();
    return ModuleForm::event(event);
}

// Only the first show loads the remarks and restores the layout; later shows, such as after
// minimising, leave the grid as it is.
void TCustomerComments_Form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    loadRemarks();
    layouts(2);
}

void TCustomerComments_Form::closeEvent(QCloseEvent *event)
{
    layouts(1);
    ModuleForm::closeEvent(event);
}

// Mode 1 stores the column layouts on closing and mode 2 restores them on first show. The file is
// chosen by user name, so without one nothing is stored or restored. Both grids use the same file
// under different keys, which must stay distinct.
void TCustomerComments_Form::layouts(int mode)
{
    if (m_session.Username.isEmpty())
        return;
    StoreRestoreGridLayout(mode, tableLayoutFile(m_session.Username), m_grid, s("CustomerComments_gridDBTableView1"));
    // The thread is a plain table widget with no field names of its own, so they are passed along
    // here in the order of its four columns.
    QStringList fields{s("CustomerCommentDetail_DateTime"), s("CustomerCommentDetail_UserName"), s("CustomerCommentType_Title"),
                       s("CustomerCommentDetail_Text")};
    StoreRestoreGridLayout(mode, tableLayoutFile(m_session.Username), Thread_grid, fields, s("CustomerCommentsDetails_gridDBTableView1"));
    if (mode == 2)
        m_grid->reapplyHiddenFields();
}

// Reloads the comment states and the remarks, then returns to the remark that was current. The
// model is filled from m_loaded, which afterwards stays untouched as the reference for save. On a
// database error the message is shown and the selection code is skipped.
void TCustomerComments_Form::loadRemarks()
{
    try {
        QSqlQuery &q = m_db.exec(s("SELECT CustomerCommentType_id, CustomerCommentType_Title FROM CustomersCommentsTypes ORDER BY CustomerCommentType_Title"));
        // Cleared only once the query has succeeded, so a failing query leaves the earlier states
        // available to newComment.
        m_states.clear();
        while (q.next())
            m_states.append({q.value(0).toLongLong(), q.value(1).toString()});
        q.finish();
        m_loaded = m_book.remarks(m_all);
        m_model->loadResult(m_loaded);
    } catch (const DbError &e) {
        tell(e.message());
        return;
    }
    // The remark is found again by id because its row may have moved: if remark 7 was on row 3 and
    // now stands on row 5, row 5 gets the focus. If it is no longer listed the first row is taken,
    // and with an empty list row stays -1.
    int row = -1;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->value(r, 0).toLongLong() == m_remarkId)
            row = r;
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    if (row >= 0)
        m_grid->setFocusedRow(row);
    // Called directly as well as through the focus signal, so text and thread are refreshed even
    // when the focused row number is unchanged. With -1 it empties both.
    chooseRemark(row);
}

// Makes the given row current. A row outside the model, such as -1 for an empty list, sets the id
// to 0, clears the text and leaves the thread empty.
void TCustomerComments_Form::chooseRemark(int row)
{
    m_remarkId = row >= 0 && row < m_model->rowCount() ? m_model->value(row, 0).toLongLong() : 0;
    {
        // Setting the text would otherwise emit textChanged, whose handler writes to the grid's
        // focused row. The inner block ends the blocking before the thread is loaded.
        const QSignalBlocker block(Text_rich);
        Text_rich->setHtml(row >= 0 && row < m_model->rowCount() ? m_model->value(row, m_grid->columnOf(s("CustomerComment_Text"))).toString() : QString());
    }
    loadThread();
}

// Rebuilds the thread from the stored comments. All rows are removed first, including new ones
// that have not been saved.
void TCustomerComments_Form::loadThread()
{
    Thread_grid->setRowCount(0);
    if (m_remarkId <= 0)
        return;
    const ResultSet rs = m_book.thread(m_remarkId);
    for (int r = 0; r < rs.rowCount(); ++r) {
        Thread_grid->insertRow(r);
        // The value passes through a temporary date-time column, so that it is formatted by the
        // same rules as the grid's own date-time columns.
        const QString at = GridColumn(QString(), QString(), ColumnType::DateTime).displayText(
            GridColumn(QString(), QString(), ColumnType::DateTime).normalise(rs.value(r, s("CustomerCommentDetail_DateTime"))));
        const QStringList texts{at, rs.value(r, s("CustomerCommentDetail_UserName")).toString(), rs.value(r, s("CustomerCommentType_Title")).toString(),
                                rs.value(r, s("CustomerCommentDetail_Text")).toString()};
        const QVariant back = rs.value(r, s("CustomerCommentType_Color")), fore = rs.value(r, s("CustomerCommentType_FontColor"));
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(texts.at(c));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // A state with both colours paints its comments; otherwise the grid's own.
            if (!back.isNull() && !fore.isNull()) {
                item->setBackground(platformColour(back));
                item->setForeground(platformColour(fore));
            }
            Thread_grid->setItem(r, c, item);
        }
        // The comment id travels hidden in the first cell. A positive id marks a stored comment
        // for save and deleteComment, while newComment puts 0 there.
        Thread_grid->item(r, 0)->setData(Qt::UserRole, rs.value(r, s("CustomerCommentDetail_id")));
    }
}

void TCustomerComments_Form::reload()
{
    loadRemarks();
}

// m_all is never reset, so after this every later reload, including the one on activation, lists
// all remarks too.
void TCustomerComments_Form::showAll()
{
    m_all = true;
    loadRemarks();
}

// Adds an unsaved row to the thread; nothing reaches the database until save. The row needs a
// current remark, and its date and user cells stay blank and locked.
void TCustomerComments_Form::newComment()
{
    if (m_remarkId <= 0)
        return;
    const int r = Thread_grid->rowCount();
    Thread_grid->insertRow(r);
    auto *at = new QTableWidgetItem(QString());
    at->setFlags(at->flags() & ~Qt::ItemIsEditable);
    at->setData(Qt::UserRole, 0);
    at->setData(Qt::UserRole + 1, m_remarkId); // the remark shown now, whatever row the mouse is on later
    Thread_grid->setItem(r, 0, at);
    auto *user = new QTableWidgetItem(QString());
    user->setFlags(user->flags() & ~Qt::ItemIsEditable);
    Thread_grid->setItem(r, 1, user);
    auto *state = new QComboBox(Thread_grid);
    // The blank first entry carries an empty value, which save turns into state 0 when no state is
    // picked.
    state->addItem(QString(), QVariant());
    for (const auto &[id, title] : std::as_const(m_states))
        state->addItem(title, id);
    Thread_grid->setCellWidget(r, 2, state);
    Thread_grid->setItem(r, 3, new QTableWidgetItem);
    Thread_grid->setCurrentCell(r, 3);
    Thread_grid->editItem(Thread_grid->item(r, 3));
}

// Returns true only when everything was stored. The first refusal shows its reason and stops
// without reloading, so the entries stay on screen; rows stored before it are not undone here.
bool TCustomerComments_Form::save()
{
    // The remarks' own edits first, then the new comments.
    for (int r = 0; r < m_model->rowCount() && r < m_loaded.rowCount(); ++r) {
        QVariantMap changes;
        for (const char *f : kEditable) {
            const int c = m_grid->columnOf(s(f));
            const QVariant now = m_model->value(r, c);
            // The loaded value is normalised by the same column as the shown one, so a mere
            // difference in type or format does not count as an edit. Only fields that really
            // differ enter changes, and a row without any is skipped.
            const QVariant was = m_model->column(c).normalise(m_loaded.value(r, s(f)));
            if (now != was)
                changes.insert(s(f), now);
        }
        if (changes.isEmpty())
            continue;
        QString why;
        if (!m_book.storeRemark(m_model->value(r, 0).toLongLong(), m_model->value(r, 1).toLongLong(), changes, &why)) {
            tell(why);
            return false;
        }
    }
    for (int r = 0; r < Thread_grid->rowCount(); ++r) {
        QTableWidgetItem *at = Thread_grid->item(r, 0);
        // Rows with an id other than 0 are already stored, so only those added by newComment go
        // on.
        if (!at || at->data(Qt::UserRole).toLongLong() != 0)
            continue;
        auto *state = qobject_cast<QComboBox *>(Thread_grid->cellWidget(r, 2));
        QString why;
        // A result of 0 or less means the comment was refused, with the reason in why. The remark
        // id comes from the row itself, not from m_remarkId.
        if (m_book.addComment(at->data(Qt::UserRole + 1).toLongLong(), Thread_grid->item(r, 3) ? Thread_grid->item(r, 3)->text() : QString(),
                              state ? state->currentData().toLongLong() : 0, &why)
            <= 0) {
            tell(why);
            return false;
        }
    }
    // Loading again gives the new comments their ids, refreshes the latest-comment columns and
    // makes the stored values the reference for the next save.
    loadRemarks();
    return true;
}

// Acts on the thread's current row after a confirmation. A row not yet saved has id 0, so nothing
// is removed from the database and it disappears when the thread is rebuilt.
void TCustomerComments_Form::deleteComment()
{
    const int r = Thread_grid->currentRow();
    if (r < 0 || !Thread_grid->item(r, 0))
        return;
    const qint64 id = Thread_grid->item(r, 0)->data(Qt::UserRole).toLongLong();
    if (ShowMessageBox(texts::remarksCaption(), texts::deleteCommentQuestion(), QString(), true, true, false, s("Warning")) != mrYes)
        return;
    QString why;
    if (id > 0 && !m_book.removeComment(id, &why)) {
        tell(why);
        return;
    }
    loadThread();
}

KOVIRA_REGISTER_FORM(TCustomerComments_Form);

} // namespace kovira
