/*
 * Builds the print menu of a customer or supplier card and carries a chosen print through to its
 * preview. A menu action asks for the loaded customer's id when it is clicked, has
 * CustomerCardPrints make a CardPrint and hands that to run(), which shows either the print's
 * error or the print. Label prints pass through blankLabels() first, so a cancelled or refused
 * number stops them before a print is built. The prompt and the preview are reached through two
 * replaceable function variables.
 */
#include "parties/ui/CustomerCardPrintMenu.h"

#include "core/model/util/Messages.h"
#include "parties/procedures/CustomerPrints.h"
#include "reports/ui/ReportPrinter.h"
#include "reports/ui/TReportDesigner_form.h"

#include <QInputDialog>
#include <QMenu>
#include <QToolButton>

namespace kovira::customerprints {

using parties::CardPrint;
using parties::CustomerCardPrints;

namespace {

const QString kCaption = QStringLiteral("Εκτυπώσεις");

std::optional<QString> promptBlankLabels(QWidget *parent, const QString &layoutFile)
{
    bool ok = false;
    // The supplier's prompt is worded as its own card has it.
    const QString ask = layoutFile == CustomerCardPrints::supplierLabelLayout() ? QStringLiteral("\n\nΕισάγετε τον Αριθμό των Λευκών ετικετών")
                                                                               : QStringLiteral("\n\nΕισάγεται τον Αριθμό των Λευκών ετικετών");
    const QString typed = QInputDialog::getText(parent, QStringLiteral("Αριθμός Λευκών ετικετών"),
                                                QStringLiteral("Αρχείο :\\RTMs\\") + layoutFile + ask,
                                                QLineEdit::Normal, QString(), &ok);
    // getText() returns an empty string on cancel as well as for an empty entry, so ok tells the
    // two apart: OK on an empty box gives an empty text, not nullopt.
    return ok ? std::optional<QString>(typed) : std::nullopt;
}

void previewPrint(CardPrint &print, QWidget *parent)
{
    report::ReportDocument doc(print.layout, print.data, print.options);
    report::showPreview(doc, parent);
}

void tell(const QString &text) { ShowMessageBox(kCaption, text, QString(), true, false, false, QStringLiteral("Attention")); }

// Taken by value because showPrint wants a modifiable reference, which the temporaries passed by
// the callers could not bind to.
void run(CardPrint print, QWidget *parent)
{
    if (!print.ok()) {
        tell(print.error);
        return;
    }
    showPrint(print, parent);
}

// The blank labels to leave: nullopt when cancelled or refused (the refusal said).
std::optional<int> blankLabels(QWidget *parent, const QString &layoutFile)
{
    const std::optional<QString> typed = askBlankLabels(parent, layoutFile);
    if (!typed)
        return std::nullopt;
    const std::optional<int> offset = CustomerCardPrints::labelOffset(*typed);
    if (!offset)
        tell(QStringLiteral("Ο αριθμός των λευκών ετικετών πρέπει να είναι ακέραιος από 0 έως %1.").arg(parties::kMaxLabelsOffset));
    return offset;
}

} // namespace

// Both variables are called without a check, and an empty std::function throws when called, so a
// replacement has to hold a real function.
std::function<std::optional<QString>(QWidget *, const QString &)> askBlankLabels = promptBlankLabels;
std::function<void(CardPrint &, QWidget *)> showPrint = previewPrint;

QToolButton *menuButton(QWidget *card, Database &db, const Session &session, std::function<qint64()> customer,
                        std::function<void()> refresh, std::function<int()> partyType)
{
    // Without a party type the card counts as type 1; the menu treats type 2 as a supplier.
    if (!partyType)
        partyType = [] { return 1; };
    auto *button = new QToolButton(card);
    button->setObjectName(QStringLiteral("Prints_btn"));
    button->setText(kCaption);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("Prints_menu"));
    button->setMenu(menu);
    // The lambdas outlive this call and hold plain pointers, so the database and the session must
    // live as long as the menu can be used.
    Database *pdb = &db;
    const Session *ps = &session;
    auto prints = [pdb, ps] { return CustomerCardPrints(*pdb, *ps); };
    // The id is asked for at each trigger, not when the menu is built, so an action follows the
    // customer now on the card. An id of 0 or less does nothing.
    auto withCustomer = [customer](auto &&body) {
        return [customer, body] {
            if (const qint64 id = customer(); id > 0)
                body(id);
        };
    };
    auto add = [card](QMenu *to, const char *name, const QString &text, std::function<void()> slot) {
        QAction *a = to->addAction(text);
        a->setObjectName(QLatin1String(name));
        QObject::connect(a, &QAction::triggered, card, slot);
        return a;
    };
    add(menu, "print_personal", QStringLiteral("Προσωπικά Στοιχεία"),
        withCustomer([card, prints](qint64 id) { run(prints().personal(id), card); }));
    add(menu, "print_economics", QStringLiteral("Οικονομικά Στοιχεία"),
        withCustomer([card, prints](qint64 id) { run(prints().economics(id), card); }));
    QMenu *letters = menu->addMenu(QStringLiteral("Εκτύπωση εγγράφων"));
    letters->setObjectName(QStringLiteral("Documents_menu"));
    for (int slot = 1; slot <= 10; ++slot) {
        // The captions are read once, while the menu is built.
        QAction *a = letters->addAction(CustomerCardPrints::slotCaption(session, slot));
        a->setObjectName(QStringLiteral("CustomerDoc%1_lbl").arg(slot));
        // The refresh runs before customer() is asked, so the letter is made for the card as just
        // reread. refresh may be empty.
        QObject::connect(a, &QAction::triggered, card, [card, prints, customer, refresh, slot] {
            if (refresh)
                refresh();
            if (const qint64 id = customer(); id > 0)
                run(prints().documentSlot(id, slot), card);
        });
    }
    QMenu *labels = menu->addMenu(QStringLiteral("Ετικέτα"));
    labels->setObjectName(QStringLiteral("Labels_menu"));
    add(labels, "dxBarButton2", QStringLiteral("Εκτύπωση Ετικέτας"), withCustomer([card, prints, partyType](qint64 id) {
            const int type = partyType();
            if (const std::optional<int> offset = blankLabels(card, CustomerCardPrints::labelLayout(type)))
                run(prints().customerLabel(id, *offset, type), card);
        }));
    // Not wrapped in withCustomer: the designer works on sample data and needs no loaded customer.
    add(labels, "dxBarButton1", QStringLiteral("Διαμόρφωση Ετικέτας"), [card, partyType] {
        TReportDesigner_form::design(CustomerCardPrints::labelLayout(partyType()), CustomerCardPrints::customerLabelSample(), card);
    });
    // The prints that need a loaded customer wait for one.
    QObject::connect(menu, &QMenu::aboutToShow, card, [menu, customer, letters, labels, partyType] {
        const bool suppliers = partyType() == 2;
        letters->menuAction()->setVisible(!suppliers);
        labels->setTitle(suppliers ? QStringLiteral("Ετικέτες") : QStringLiteral("Ετικέτα"));
        const bool loaded = customer() > 0;
        // findChildren() also reaches the actions inside the two submenus. Those that open a
        // submenu are skipped, otherwise the label submenu would be greyed out and its designer
        // out of reach without a customer.
        for (QAction *a : menu->findChildren<QAction *>())
            if (a->objectName() != QLatin1String("dxBarButton1") && !a->menu())
                a->setEnabled(loaded);
    });
    return button;
}

void printContract(QWidget *card, Database &db, const Session &session, qint64 contract)
{
    run(CustomerCardPrints(db, session).contract(contract), card);
}

void printProductLabel(QWidget *card, Database &db, const Session &session, qint64 customerProduct)
{
    if (const std::optional<int> offset = blankLabels(card, CustomerCardPrints::productLabelLayout()))
        run(CustomerCardPrints(db, session).productLabel(customerProduct, *offset), card);
}

void designProductLabel(QWidget *card)
{
    TReportDesigner_form::design(CustomerCardPrints::productLabelLayout(), CustomerCardPrints::productLabelSample(), card);
}

} // namespace kovira::customerprints
