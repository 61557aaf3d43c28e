/*
 * Builds a two-tab window for one hearing test and passes what the user does in it to a
 * HearingRecord. Edits take two paths: an audiogram point goes through leavePoint() to setPoint()
 * when its field is left, while the date, lists and texts call setValue() from their change
 * signals and wait in the record for store(). In the other direction fill() copies the record into
 * the widgets with m_filling set, so that the same signals do not write the values back. Without a
 * database and a session there is no record, and opening, adding, storing and deleting do nothing.
 */
#include "optics/ui/Thearing_edit_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/widgets/DateBox.h"
#include "database/Database.h"
#include "parties/procedures/CareProcedures.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using namespace optics;

namespace {
const QString kCaption = QStringLiteral(" Ακοόγραμμα");
} // namespace

Thearing_edit_form::Thearing_edit_form(QWidget *parent) : ModuleForm(parent)
{
    DataModule *dm = DataModule::instance();
    m_db = dm && dm->hasMain() ? &dm->Varnholt() : nullptr;
    m_session = Session::current();
    build();
}

Thearing_edit_form::Thearing_edit_form(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(&db), m_session(&session)
{
    build();
}

Thearing_edit_form::~Thearing_edit_form() = default;

void Thearing_edit_form::build()
{
    setObjectName(QStringLiteral("Thearing_edit_form"));
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    if (m_db && m_session) {
        m_record = std::make_unique<HearingRecord>(*m_db, *m_session);
        m_chooser = [this](const QString &text) { return qint64(MainLookups(*m_db, *m_session).AkoustikaDialog(text, 1)); };
    }
    auto *main = new QVBoxLayout(this);
    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    main->addWidget(tools);
    m_header = new QLabel(QStringLiteral("---"), this);
    m_header->setObjectName(QStringLiteral("Label4"));
    QFont f = m_header->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    m_header->setFont(f);
    main->addWidget(m_header);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("cxPageControl1"));
    m_tabs->addTab(audiogramPage(), QStringLiteral("Ακοόγραμμα"));
    m_tabs->addTab(generalPage(), QStringLiteral("Γενικά Στοιχεία"));
    main->addWidget(m_tabs, 1);
    auto *bar = new QHBoxLayout;
    // One call makes both a push button and a toolbar action on the same slot, so a slot can run
    // without the focus having left the field being edited; store_btnClick() allows for that.
    auto button = [&](const char *name, const QString &caption, void (Thearing_edit_form::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        tools->addAction(caption, this, slot);
        return b;
    };
    button("add_new", QStringLiteral("Νέα Καταχώρηση"), &Thearing_edit_form::add_newClick);
    button("delete_btn", QStringLiteral("Διαγραφή"), &Thearing_edit_form::delete_btnClick);
    button("store_btn", QStringLiteral("Αποθήκευση"), &Thearing_edit_form::store_btnClick);
    bar->addStretch();
    button("close_btn", QStringLiteral("Κλείσιμο"), &Thearing_edit_form::close_btnClick);
    main->addLayout(bar);
    resize(900, 420);
}

// Lays the points out as a table: row 0 holds the frequencies, rows 1 and 2 the ears, column 0 the
// ear names. field.ear is used directly as the grid row, so it has to be 1 for the right ear and 2
// for the left.
QWidget *Thearing_edit_form::audiogramPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Δεξί"), page), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Αριστερό"), page), 2, 0);
    QWidget *previous = nullptr;
    int column = 0, ear = 0;
    for (const AudiogramField &field : audiogramFields()) {
        // The column restarts when the ear changes, so the list must keep the fields of one ear
        // together: the first field of ear 1 goes to column 1, the next to column 2, and the first
        // of ear 2 to column 1 again. Captions come from ear 1 alone, so ear 2 needs the same
        // order of frequencies.
        if (field.ear != ear) {
            ear = field.ear;
            column = 0;
        }
        ++column;
        if (ear == 1) {
            auto *caption = new QLabel(field.frequency, page);
            caption->setAlignment(Qt::AlignCenter);
            grid->addWidget(caption, 0, column);
        }
        auto *edit = new QLineEdit(page);
        edit->setObjectName(field.name);
        edit->setAlignment(Qt::AlignRight);
        edit->setMaximumWidth(70);
        edit->installEventFilter(this);
        // Fires when focus leaves the field. After Enter or an arrow key, eventFilter() has
        // already called leavePoint(), which then finds the field unmodified and, unless it is
        // blank, returns without a second write.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { leavePoint(edit); });
        m_points.insert(field.name, edit);
        grid->addWidget(edit, ear, column);
        if (previous)
            setTabOrder(previous, edit);
        previous = edit;
    }
    v->addLayout(grid);
    auto *aid = new QGroupBox(QStringLiteral("Ακουστικό"), page);
    auto *h = new QHBoxLayout(aid);
    // Text typed here is not sent to the record; it serves as the search text for chooseProduct(),
    // which sets the product.
    m_product = new QLineEdit(aid);
    m_product->setObjectName(QStringLiteral("a17"));
    m_product->installEventFilter(this);
    auto *pick = new QToolButton(aid);
    pick->setObjectName(QStringLiteral("a17Button"));
    pick->setText(QStringLiteral("…"));
    connect(pick, &QToolButton::clicked, this, &Thearing_edit_form::chooseProduct);
    m_productInfo = new QLineEdit(aid);
    m_productInfo->setObjectName(QStringLiteral("product_info"));
    m_productInfo->installEventFilter(this);
    connect(m_productInfo, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!m_filling && m_record)
            m_record->setValue(QStringLiteral("CustomerHearing_Product_Info"), t);
    });
    h->addWidget(m_product, 2);
    h->addWidget(pick);
    h->addWidget(m_productInfo, 3);
    setTabOrder(previous, m_product);
    setTabOrder(m_product, m_productInfo);
    v->addWidget(aid);
    v->addStretch();
    return page;
}

QWidget *Thearing_edit_form::generalPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *general = new QGroupBox(QStringLiteral(" Γενικά "), page);
    auto *form = new QFormLayout(general);
    m_date = newDateBox(general, QStringLiteral("CustomerHearing_date"));
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        if (m_filling || !m_record)
            return;
        const QDate d = boxDate(m_date);
        m_record->setValue(QStringLiteral("CustomerHearing_date"), d.isValid() ? QVariant(d) : QVariant());
    });
    form->addRow(QStringLiteral("Ημερομηνία :"), m_date);
    // Builds a list for one id column. The column name doubles as the object name, which fill()
    // uses to read the value back from the record.
    auto combo = [&](const QString &column, const QString &caption, const QString &sql) {
        auto *c = new QComboBox(general);
        c->setObjectName(column);
        c->addItem(QString(), QVariant());
        if (m_db && m_session) {
            QSqlQuery &q = m_db->exec(sql, {{QStringLiteral("c"), m_session->Company_ID}});
            while (q.next())
                c->addItem(q.value(1).toString(), q.value(0));
            q.finish();
        }
        // Connected after the items are in: adding the first item to an empty combo box moves the
        // index from -1 to 0, and the slot would write null to the record before any test is open.
        connect(c, &QComboBox::currentIndexChanged, this, [this, c, column] {
            if (!m_filling && m_record)
                m_record->setValue(column, c->currentData());
        });
        form->addRow(caption, c);
        return c;
    };
    m_doctor = combo(QStringLiteral("CustomerHearing_Doctor_id"), QStringLiteral("Γιατρός :"),
                     QStringLiteral("SELECT doctor_id, doctor_name FROM Doctors WHERE doctor_company_id = :c ORDER BY doctor_name"));
    m_salesman = combo(QStringLiteral("CustomerHearing_Salesman_id"), QStringLiteral("Πωλητής :"),
                       QStringLiteral("SELECT salesman_id, salesman_name FROM Salesmen WHERE salesman_company_id = :c ORDER BY salesman_name"));
    v->addWidget(general);
    auto *remarks = new QGroupBox(QStringLiteral(" Παρατηρήσεις "), page);
    auto *r = new QVBoxLayout(remarks);
    m_info = new QPlainTextEdit(remarks);
    m_info->setObjectName(QStringLiteral("CustomerHearing_Info"));
    connect(m_info, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling && m_record)
            m_record->setValue(QStringLiteral("CustomerHearing_Info"), m_info->toPlainText());
    });
    r->addWidget(m_info);
    v->addWidget(remarks, 1);
    return page;
}

void Thearing_edit_form::say(const QString &text) { ShowMessageBox(kCaption, text, QString(), false, false, true, QStringLiteral("Information")); }

void Thearing_edit_form::showPoints()
{
    // The previous flag is restored because fill() calls this with m_filling already set. Clearing
    // it here would let the later date, list and remarks changes in fill() go back into the record
    // as if the user had made them.
    const bool was = m_filling;
    m_filling = true;
    for (auto it = m_points.constBegin(); it != m_points.constEnd(); ++it) {
        it.value()->setText(m_record->pointText(it.key()));
        it.value()->setModified(false);
    }
    m_filling = was;
}

void Thearing_edit_form::fill()
{
    m_filling = true;
    showPoints();
    m_product->setText(m_record->productTitle());
    m_productInfo->setText(m_record->value(QStringLiteral("CustomerHearing_Product_Info")).toString());
    const QVariant date = m_record->value(QStringLiteral("CustomerHearing_date"));
    setBoxDate(m_date, storedDate(date));
    for (QComboBox *c : {m_doctor, m_salesman}) {
        const QVariant v = m_record->value(c->objectName());
        // A null id gives item 0. findData() returns -1 for an id that is not in the list, and
        // that also shows the blank item; the record keeps its id, since m_filling blocks the
        // write.
        const int i = v.isNull() ? 0 : c->findData(v.toLongLong());
        c->setCurrentIndex(i < 0 ? 0 : i);
    }
    m_info->setPlainText(m_record->value(QStringLiteral("CustomerHearing_Info")).toString());
    m_header->setText(m_record->header());
    m_filling = false;
}

bool Thearing_edit_form::leavePoint(QLineEdit *edit)
{
    // The message box takes the focus, which can make the field report editingFinished again while
    // the box is open; m_speaking stops that second pass from writing and speaking again.
    if (m_filling || m_speaking || !m_record || !m_record->isOpen())
        return true;
    // An untouched field that shows a value has nothing to write: leaving "40" alone returns here,
    // changing it to "45" goes on. A blank field goes on even when untouched, so setPoint()
    // decides what a blank means.
    if (!edit->isModified() && !edit->text().trimmed().isEmpty())
        return true;
    edit->setModified(false);
    const bool ok = m_record->setPoint(edit->objectName(), edit->text());
    if (!ok) {
        m_speaking = true;
        say(m_record->message());
        m_speaking = false;
    }
    // Runs after success as well as refusal and redraws all points, so the fields show what the
    // record holds and not the typed text. It also clears their modified flags.
    showPoints();
    return ok;
}

bool Thearing_edit_form::typePoint(const QString &field, const QString &text)
{
    QLineEdit *e = m_points.value(field);
    if (!e)
        return false;
    e->setText(text);
    // setText() resets the modified flag, and without the flag leavePoint() would skip a non-blank
    // field.
    e->setModified(true);
    return leavePoint(e);
}

bool Thearing_edit_form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down || key == Qt::Key_Up) {
            // Moving on writes the point first.
            if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && m_points.contains(edit->objectName()))
                leavePoint(edit);
            // Focus moves on even when leavePoint() refused the text. Up goes back one field, the
            // other three keys go forward; returning true keeps the key from the line edit.
            focusNextPrevChild(key != Qt::Key_Up);
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, event);
}

void Thearing_edit_form::OpenAfterHearing()
{
    if (!m_record)
        return;
    if (!m_record->open(property("Hearing_ID").toLongLong(), property("Customer_ID").toLongLong())) {
        say(m_record->message());
        return;
    }
    fill();
    m_tabs->setCurrentIndex(0);
}

void Thearing_edit_form::add_newClick()
{
    if (!m_record)
        return;
    if (m_record->isOpen() && m_record->isDirty() && !m_record->store()) {
        say(m_record->message());
        return;
    }
    const qint64 customer = m_record->customer() > 0 ? m_record->customer() : property("Customer_ID").toLongLong();
    if (!m_record->create(customer)) {
        say(m_record->message());
        return;
    }
    setProperty("Hearing_ID", m_record->id());
    fill();
    m_tabs->setCurrentIndex(0);
}

void Thearing_edit_form::store_btnClick()
{
    if (!m_record || !m_record->isOpen())
        return;
    // key() gives an empty string for a widget that is not a point editor, so the size test tells
    // points from other fields. If acceptTypedDate() then returns false, store() is skipped but
    // the point stays written.
    if (auto *e = qobject_cast<QLineEdit *>(focusWidget()); e && m_points.key(e).size() > 0)
        leavePoint(e); // a point being typed is written first
    if (!acceptTypedDate(m_date))
        return;
    if (!m_record->store()) {
        say(m_record->message());
        return;
    }
    m_header->setText(m_record->header());
}

void Thearing_edit_form::chooseProduct()
{
    if (!m_record || !m_record->isOpen() || !m_chooser)
        return;
    const qint64 product = m_chooser(m_product->text() + u'*');
    if (product <= 0)
        return;
    m_record->setProduct(product);
    m_product->setText(m_record->productTitle());
}

void Thearing_edit_form::delete_btnClick()
{
    if (!m_record || !m_record->isOpen())
        return;
    if (ShowMessageBox(kCaption, QStringLiteral("Είστε σίγουρος για τη διαγραφή του ακουογράμματος;"), QString(), true, true, false,
                       QStringLiteral("Confirmation"))
        != mrYes)
        return;
    // Return value 1 means deleted; any other value is shown as the not-found message and leaves
    // the window open.
    const ProcResult r = proc::DeleteHearing(*m_db, {.User_ID = m_session->User_ID, .Hearing_ID = m_record->id()});
    if (r.returnValue != 1) {
        say(parties::hearingMessage(parties::HearingNotFound));
        return;
    }
    say(QStringLiteral("Η Διαγραφή ολοκληρώθηκε."));
    // Set before close() so that closeEvent() neither writes a point nor asks about changes for a
    // row that is gone.
    m_deleted = true;
    close();
}

void Thearing_edit_form::close_btnClick() { close(); }

void Thearing_edit_form::closeEvent(QCloseEvent *event)
{
    if (!m_deleted && m_record && m_record->isOpen()) {
        // Closing from the title bar does not take the focus out of a point field, so a value
        // still being typed is written here, before the dirty check.
        if (auto *e = qobject_cast<QLineEdit *>(focusWidget()); e && m_points.key(e).size() > 0)
            leavePoint(e);
        // A refused store does not keep the form: the test's fields are dropped, the points
        // are written already.
        if (m_record->isDirty()
            && ShowMessageBox(kCaption, QStringLiteral("Να αποθηκευτούν οι αλλαγές;"), QString(), true, true, false, QStringLiteral("Confirmation")) == mrYes
            && !m_record->store())
            say(m_record->message());
    }
    ModuleForm::closeEvent(event);
}

KOVIRA_REGISTER_FORM(Thearing_edit_form);

} // namespace kovira
