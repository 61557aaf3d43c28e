/*
 * Lays out the products of a set of documents as editable text, one tab per supplier or
 * manufacturer, and passes the current tab to the mail program. One class serves both windows, and
 * the By value chooses the identity, the title and the grouping. Setting the document ids rebuilds
 * the tabs from the database. Tab number, position in m_groups and the number in the memo's name
 * must stay equal, because sendClick() and memo() go from one to the other by that number.
 */
#include "documents/ui/browser/TDistinctFromVouchers_Form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "services/model/web/UrlOpener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Uses the main database and the current session, which must already exist because it is
// dereferenced here.
TDistinctFromVouchers_Form::TDistinctFromVouchers_Form(By by, QWidget *parent)
    : TDistinctFromVouchers_Form(DataModule::instance()->Varnholt(), *Session::current(), by, parent)
{
}

TDistinctFromVouchers_Form::TDistinctFromVouchers_Form(Database &db, Session &session, By by, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_by(by)
{
    const bool suppliers = by == By::Supplier;
    const QString cls = suppliers ? u8("TDistinctSupplierFromVouchers_Form") : u8("TDistinctManufacturerFromVouchers_Form");
    // The object name is the class name without its first letter:
    // "TDistinctSupplierFromVouchers_Form" gives "DistinctSupplierFromVouchers_Form". The full
    // name is kept in the formClass property, since both windows share one C++ class.
    setObjectName(cls.mid(1));
    setProperty("formClass", cls);
    // The form deletes itself when closed, so whoever creates it must not delete it or keep a
    // plain pointer to it past that moment.
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = suppliers ? u8("Εξαγωγή Προϊόντων ανά Προμηθευτή") : u8("Εξαγωγή Προϊόντων ανά Κατασκευαστή");
    setWindowTitle(u8(" ") + title);

    auto *root = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(u8("Label37"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    root->addWidget(heading);
    auto *note = new QLabel(u8("Εμφάνιση των Προμηθευτών και των Προϊόντων του καθενός τα οποία συμπεριλαμβάνονταν στα επιλεγμένα Παραστατικά."), this);
    note->setObjectName(u8("Label1"));
    note->setWordWrap(true);
    root->addWidget(note);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u8("PageControl"));
    root->addWidget(m_pages, 1);
    auto *buttons = new QHBoxLayout;
    auto *send = new QPushButton(u8("Αποστολή"), this);
    send->setObjectName(u8("send"));
    auto *close = new QPushButton(u8("Κλείσιμο"), this);
    close->setObjectName(u8("close_btn"));
    buttons->addWidget(send);
    buttons->addStretch();
    buttons->addWidget(close);
    root->addLayout(buttons);
    connect(send, &QPushButton::clicked, this, &TDistinctFromVouchers_Form::sendClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(720, 560);
}

// Normalises the list and always reloads, even for the same ids, so text the user has edited in
// the tabs is replaced.
void TDistinctFromVouchers_Form::setVoucherIds(const QString &ids)
{
    m_voucherIds = docs::orderlists::voucherIds(ids);
    fill();
}

// Finds the memo by its object name among the children of the tab widget and returns null when
// there is no such tab.
QPlainTextEdit *TDistinctFromVouchers_Form::memo(int index) const
{
    return m_pages->findChild<QPlainTextEdit *>(u8("Memo") + QString::number(index));
}

void TDistinctFromVouchers_Form::fill()
{
    // removeTab() only takes the page out of the tab widget and leaves it alive as a child.
    // Without the delete, an old "Memo0" would remain and memo(0) could return it instead of the
    // new one.
    while (m_pages->count() > 0) {
        QWidget *page = m_pages->widget(0);
        m_pages->removeTab(0);
        delete page;
    }
    m_groups.clear();
    // With no documents the window stays without tabs, and the database is not asked.
    if (m_voucherIds.isEmpty())
        return;
    m_groups = docs::orderlists::load(m_db, m_session.User_ID, m_voucherIds, m_by);
    for (const docs::orderlists::Group &g : std::as_const(m_groups)) {
        auto *page = new QWidget(m_pages);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(5, 5, 5, 5);
        // The tabs were emptied above and are added in the order of m_groups, so this index is
        // also the group's position there. The memo is named from it.
        const int index = m_pages->addTab(page, g.title);
        page->setProperty("tag", g.id);
        auto *text = new QPlainTextEdit(page);
        text->setObjectName(u8("Memo") + QString::number(index));
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // An order line stays on one screen line, however long, with sideways scrolling instead of
        // wrapping.
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        text->setPlainText(g.lines.join(u'\n'));
        layout->addWidget(text);
    }
    if (m_pages->count() > 0)
        m_pages->setCurrentIndex(0);
}

void TDistinctFromVouchers_Form::sendClick()
{
    const int index = m_pages->currentIndex();
    // The current index is -1 when there are no tabs, so this also covers an empty window.
    if (index < 0 || index >= m_groups.size())
        return;
    const docs::orderlists::Group &g = m_groups.at(index);
    // The group of products without a supplier or manufacturer, or one with no stored address, has
    // nobody to write to.
    if (g.id <= 0 || g.email.isNull())
        return;
    QPlainTextEdit *text = memo(index);
    // The memo as the user left it; an empty memo sends an empty body.
    const QString typed = text ? text->toPlainText() : QString();
    // Splitting an empty string would give a list with one empty line, so an empty memo is turned
    // into an empty list by hand. Text such as "a" and "b" on two lines gives two entries.
    const QStringList lines = typed.isEmpty() ? QStringList() : typed.split(u'\n');
    const QUrl link = docs::orderlists::mailLink(g.email.toString(), lines);
    if (!link.isEmpty())
        web::UrlOpener::openMail(link);
}

namespace {
// The registry's creator receives just a parent, so each window name gets its own registration
// that fixes the By value. These objects register during static initialisation, before any form is
// asked for by name.
const FormRegistrar supplierForm{
    QStringLiteral("TDistinctSupplierFromVouchers_Form"),
    [](QWidget *parent) -> QWidget * { return new TDistinctFromVouchers_Form(TDistinctFromVouchers_Form::By::Supplier, parent); }, __FILE__,
    __LINE__};
const FormRegistrar manufacturerForm{
    QStringLiteral("TDistinctManufacturerFromVouchers_Form"),
    [](QWidget *parent) -> QWidget * { return new TDistinctFromVouchers_Form(TDistinctFromVouchers_Form::By::Manufacturer, parent); },
    __FILE__, __LINE__};
} // namespace

} // namespace kovira
