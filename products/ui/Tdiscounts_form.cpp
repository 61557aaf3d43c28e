/*
 * Turns a starting price into a column of discounted prices, one read-only box for each entry of
 * discountSteps(). The price is typed, or found through the search box, which writes it into the
 * same price box. A change of that box's text runs transformClick(), so both ways in share one
 * calculation. The boxes in m_results stand in the order of discountSteps(), and result() and
 * transformClick() rely on that order.
 */
#include "products/ui/Tdiscounts_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/DbError.h"
#include "products/model/DiscountCalculator.h"
#include "core/model/util/Numbers.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

using namespace products;

namespace {

const QString kCaption = QStringLiteral(" Καρτέλα γρήγορου υπολογισμού εκπτώσεων");

// Two decimals, rounded half away from zero on the exact value, Greek separators.
QString amount(Money m) { return moneyText(m); }

QString currency(Money m) { return amount(m) + QStringLiteral(" €"); }

} // namespace

// Without a session the company and user ids are 0, so the window can still be built.
Tdiscounts_form::Tdiscounts_form(QWidget *parent)
    : Tdiscounts_form(DataModule::instance()->Varnholt(), Session::current() ? Session::current()->Company_ID : 0,
                      Session::current() ? Session::current()->User_ID : 0, parent)
{
}

Tdiscounts_form::Tdiscounts_form(Database &db, qint64 companyId, qint64 userId, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_company(companyId), m_user(userId)
{
    setObjectName(QStringLiteral("discounts_form"));
    setWindowTitle(kCaption);
    messageBox = [](const QString &c, const QString &b) { ShowMessageBox(c, b, QString(), false, false, true, QStringLiteral("Next")); };
    // The session is read when the dialog is asked for, not when the form is made. Without one the
    // answer is 0, the same as no choice.
    productsDialog = [this](const QString &text) -> qint64 {
        const Session *s = Session::current();
        return s ? MainLookups(m_db, *s).ProductsDialog(text) : 0;
    };
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Καρτέλα γρήγορου υπολογισμού εκπτώσεων"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    root->addWidget(title);
    root->addWidget(new QLabel(QStringLiteral("Εμφανίζονται οι πιθανές εκπτώσεις για δεδομένη αρχική τιμή."), this));
    auto *g = new QGridLayout;
    root->addLayout(g);
    g->addWidget(new QLabel(QStringLiteral("Αναζήτηση Προϊόντος :"), this), 0, 0);
    m_barcode = new QLineEdit(this);
    m_barcode->setObjectName(QStringLiteral("barcode"));
    g->addWidget(m_barcode, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Αρχική :"), this), 1, 0);
    m_price = new QLineEdit(this);
    m_price->setObjectName(QStringLiteral("price"));
    m_price->setAlignment(Qt::AlignRight);
    m_price->installEventFilter(this);
    g->addWidget(m_price, 1, 1);
    auto *transform = new QPushButton(QStringLiteral("Υπολογισμός"), this);
    transform->setObjectName(QStringLiteral("transform"));
    g->addWidget(transform, 1, 2);
    int row = 2;
    for (int n : discountSteps()) {
        g->addWidget(new QLabel(QStringLiteral("%1 %  :").arg(n), this), row, 0);
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("price%1").arg(n));
        e->setReadOnly(true);
        // Click focus keeps these boxes out of the Tab order, yet a result can still be clicked
        // into and copied.
        e->setFocusPolicy(Qt::ClickFocus);
        e->setAlignment(Qt::AlignRight);
        g->addWidget(e, row++, 1);
        m_results << e;
    }
    auto *close = new QPushButton(QStringLiteral("Επιστροφή [Esc]"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    root->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(transform, &QPushButton::clicked, this, &Tdiscounts_form::transformClick);
    // textChanged also fires for setText() and clear(), unlike textEdited. The price found by
    // barcodeEnter() and the Delete key therefore refresh the results without a call of their own.
    connect(m_price, &QLineEdit::textChanged, this, &Tdiscounts_form::transformClick);
    connect(m_barcode, &QLineEdit::returnPressed, this, &Tdiscounts_form::barcodeEnter);
    // expandedTo() takes the larger value in each direction: a hint of 300 by 420 gives a fixed
    // window of 380 by 420.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
    move(10, 10);
}

QLineEdit *Tdiscounts_form::result(int percent) const
{
    // A percentage that is not among the steps has index -1 and gives a null pointer, which the
    // caller has to check.
    const int i = discountSteps().indexOf(percent);
    return i < 0 ? nullptr : m_results.at(i);
}

void Tdiscounts_form::transformClick()
{
    const QString text = m_price->text().trimmed();
    bool ok = false;
    const Money p = Money::fromString(text, &ok);
    // Empty or unreadable text is passed on as no price at all, not as zero. A step without a
    // result blanks its box.
    const QList<std::optional<Money>> r = discountResults(ok && !text.isEmpty() ? std::optional<Money>(p) : std::nullopt);
    for (int i = 0; i < m_results.size(); ++i)
        m_results.at(i)->setText(r.at(i) ? currency(*r.at(i)) : QString());
}

void Tdiscounts_form::barcodeEnter()
{
    const QString text = m_barcode->text();
    try {
        const DiscountSearch s = searchRetailPrice(m_db, m_company, m_user, text, productsDialog);
        // The dots are the thousands separators of the shown amount, so 1.234,50 goes into the box
        // as 1234,50. An outcome other than Found or NotFound passes without a message.
        if (s.outcome == DiscountSearch::Found)
            m_price->setText(amount(s.price).remove(u'.'));
        else if (s.outcome == DiscountSearch::NotFound)
            messageBox(kCaption, QStringLiteral("Δεν βρέθηκε εγγραφή με τα συγκεκριμένα στοιχεία."));
    } catch (const DbError &e) {
        messageBox(kCaption, e.message());
    }
    // Cleared after success, failure and database error alike, so the next search starts from an
    // empty box.
    m_barcode->clear();
}

bool Tdiscounts_form::eventFilter(QObject *watched, QEvent *event)
{
    // Delete empties the whole price instead of one character. Returning true stops the line edit
    // from handling the key as well.
    if (watched == m_price && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        m_price->clear();
        return true;
    }
    return ModuleForm::eventFilter(watched, event);
}

void Tdiscounts_form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    ModuleForm::keyPressEvent(event);
}

KOVIRA_REGISTER_FORM(Tdiscounts_form);

} // namespace kovira
