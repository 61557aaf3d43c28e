/*
 * Builds the editors of a product search panel and reads them back into the criteria of a product
 * index search. The two halves meet in a hash from control name to widget: the add functions and
 * documentsBox insert editors, the read functions look them up, so both sides must use the same
 * names. For a table filter its kind picks the widget when the row is built and the cast when it
 * is read, so the two switches have to agree. The remaining functions supply the rows of list
 * filters and pass a grid's selected products on to the document staging service.
 */
#include "products/ui/IndexFilterControls.h"
#include "products/ui/ProductCardServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>

namespace kovira::products {

// Walks the filter table, not the hash, so fields are read in table order and filters the panel
// does not show are skipped. The first field that fails ends the reading with its message; what
// was read before it is already in c, and what comes after is not.
QString readFilterControls(const QHash<QString, QWidget *> &controls, IndexCriteria &c)
{
    for (const IndexFilter &f : indexFilters()) {
        const QString name = QString::fromLatin1(f.control);
        QWidget *w = controls.value(name);
        if (!w)
            continue;
        // The casts below are used without a test: the widget stored under a name must be of the
        // type that addFilterEditor makes for that kind.
        switch (f.kind) {
        case IndexFilterKind::Prefix:
        case IndexFilterKind::OpticalText:
        case IndexFilterKind::ParentOrCode:
            c.setText(name, qobject_cast<QLineEdit *>(w)->text());
            break;
        case IndexFilterKind::Lookup:
        case IndexFilterKind::EcomLookup:
        case IndexFilterKind::EcomType:
        case IndexFilterKind::MageChoice:
            // The key stored with the chosen row is taken, not its caption; a list with no chosen
            // row gives an invalid QVariant.
            c.setLookup(name, qobject_cast<QComboBox *>(w)->currentData());
            break;
        case IndexFilterKind::Range: {
            // Both ends are read here but stored under the first control's name. A panel that has
            // the first editor must also have the one named by control2.
            const QString msg = c.setRange(name, qobject_cast<QLineEdit *>(w)->text(),
                                           qobject_cast<QLineEdit *>(controls.value(QString::fromLatin1(f.control2)))->text());
            if (!msg.isEmpty())
                return msg;
            break;
        }
        case IndexFilterKind::DateRange:
        case IndexFilterKind::MageDates:
            c.setDates(name, dateOf(w), dateOf(controls.value(QString::fromLatin1(f.control2))));
            break;
        case IndexFilterKind::Flag:
        case IndexFilterKind::Gifts:
        case IndexFilterKind::MageFlag:
        case IndexFilterKind::Magento2:
            c.setFlag(name, triOf(w));
            break;
        case IndexFilterKind::Activity:
            // Here the position in the list is the value, so the order of activityItems() is part
            // of the criterion's meaning.
            c.setActivity(qobject_cast<QComboBox *>(w)->currentIndex());
            break;
        case IndexFilterKind::MageCategories: {
            const QString msg = c.setMageCategories(qobject_cast<QLineEdit *>(w)->text());
            if (!msg.isEmpty())
                return msg;
            break;
        }
        }
    }
    // Read by its fixed name once the loop has finished, so an error message returned earlier
    // leaves this flag unset.
    c.setFlag(QStringLiteral("tpIDisActive"), triOf(controls.value(QStringLiteral("tpIDisActive"))));
    return QString();
}

QWidget *addFilterEditor(const IndexFilter &f, QWidget *parent, QGridLayout *g, QHash<QString, QWidget *> &controls, int span)
{
    const QString name = QString::fromLatin1(f.control);
    // A new QGridLayout already counts one row, so the first filter lands on row 1 and the one
    // after a single editor on row 2.
    const int row = g->rowCount();
    auto *label = new QLabel(QString::fromUtf8(f.caption), parent);
    label->setObjectName(name + QStringLiteral("_lbl"));
    QWidget *editor = nullptr;
    switch (f.kind) {
    case IndexFilterKind::Range:
    case IndexFilterKind::DateRange:
    case IndexFilterKind::MageDates: {
        const QString name2 = QString::fromLatin1(f.control2);
        QWidget *a = nullptr, *b = nullptr;
        if (f.kind == IndexFilterKind::Range) {
            const auto [ea, eb] = criteria::numberEditors(parent, name, name2);
            a = ea;
            b = eb;
        } else {
            QDateEdit *da = dateEdit(parent, name), *db = dateEdit(parent, name2);
            pairDayEditors(da, db);
            a = da;
            b = db;
        }
        criteria::addPairRow(g, row, label, a, b);
        controls.insert(name, a);
        controls.insert(name2, b);
        // Pairs leave here because the code below names, places and registers one editor only.
        return a;
    }
    case IndexFilterKind::Flag:
    case IndexFilterKind::Gifts:
    case IndexFilterKind::MageFlag:
    case IndexFilterKind::Magento2: {
        // The box carries the caption itself. It takes columns 1 to 3 whatever the span, which
        // leaves column 0 empty and lines it up with the other editors.
        delete label;
        QCheckBox *c = triBox(parent, name, QString::fromUtf8(f.caption));
        g->addWidget(c, row, 1, 1, 3);
        controls.insert(name, c);
        return c;
    }
    case IndexFilterKind::Lookup:
    case IndexFilterKind::EcomLookup:
    case IndexFilterKind::EcomType:
    case IndexFilterKind::MageChoice:
    case IndexFilterKind::Activity: {
        auto *c = new QComboBox(parent);
        // Only the activity list gets its entries here; the caller fills the others, for instance
        // from filterListItems.
        if (f.kind == IndexFilterKind::Activity)
            c->addItems(activityItems());
        editor = c;
        break;
    }
    default: editor = new QLineEdit(parent); break; // the texts and the category list
    }
    editor->setObjectName(name);
    g->addWidget(label, row, 0);
    g->addWidget(editor, row, 1, 1, span);
    controls.insert(name, editor);
    return editor;
}

void addAvailabilityRow(QWidget *box, QGridLayout *g, QHash<QString, QWidget *> &controls)
{
    const int row = g->rowCount();
    auto *img = new QComboBox(box);
    img->setObjectName(QStringLiteral("avail_img"));
    // This extra first entry makes index 0 mean that no column is chosen, so the real columns
    // count from 1. readAvailability depends on it.
    img->addItem(QString());
    img->addItems(availabilityItems());
    auto *op = new QComboBox(box);
    op->setObjectName(QStringLiteral("avail_op"));
    op->addItems(availabilityOperators());
    auto *value = new QSpinBox(box);
    value->setObjectName(QStringLiteral("avail_value"));
    // A QSpinBox runs from 0 to 99 by default, which would shut out negative and larger stock
    // figures.
    value->setRange(-999999999, 999999999);
    value->setGroupSeparatorShown(true);
    g->addWidget(new QLabel(QStringLiteral("Διαθεσιμότητα :"), box), row, 0);
    g->addWidget(img, row, 1);
    g->addWidget(op, row, 2);
    g->addWidget(value, row, 3);
    // The object names are the keys, so they have to be set before this loop.
    for (QWidget *c : std::initializer_list<QWidget *>{img, op, value})
        controls.insert(c->objectName(), c);
}

void readAvailability(const QHash<QString, QWidget *> &controls, IndexCriteria &c)
{
    auto *img = qobject_cast<QComboBox *>(controls.value(QStringLiteral("avail_img")));
    // Both numbers passed on count from 1: the first column is already at index 1 because of the
    // extra entry, while the first operator is at index 0 and becomes 1. The operator and value
    // editors must be registered along with the column list.
    if (img && img->currentIndex() > 0)
        c.setAvailability(img->currentIndex(), qobject_cast<QComboBox *>(controls.value(QStringLiteral("avail_op")))->currentIndex() + 1,
                          qobject_cast<QSpinBox *>(controls.value(QStringLiteral("avail_value")))->value());
}

// The box is created without a parent, so it belongs to the caller until it is put into a layout
// or widget.
QGroupBox *documentsBox(QHash<QString, QWidget *> &controls)
{
    auto *box = new QGroupBox(QStringLiteral(" Παραστατικά "));
    auto *g = new QGridLayout(box);
    QDateEdit *d1 = dateEdit(box, QStringLiteral("Date1"));
    QDateEdit *d2 = dateEdit(box, QStringLiteral("Date2"));
    pairDayEditors(d1, d2);
    g->addWidget(new QLabel(QStringLiteral("Από :"), box), 0, 0);
    g->addWidget(d1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("έως"), box), 0, 2);
    g->addWidget(d2, 0, 3);
    auto *buys = new QPushButton(QStringLiteral("Αγορές"), box);
    buys->setObjectName(QStringLiteral("BuysSelect"));
    auto *sales = new QPushButton(QStringLiteral("Πωλήσεις"), box);
    sales->setObjectName(QStringLiteral("SalesSelect"));
    g->addWidget(buys, 1, 1);
    g->addWidget(sales, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Επιλεγμένο παραστατικό :"), box), 2, 0);
    auto *sel = new QLineEdit(box);
    sel->setObjectName(QStringLiteral("SelVoucher"));
    sel->setReadOnly(true);
    g->addWidget(sel, 2, 1, 1, 3);
    // The two buttons are left out of the hash; the caller finds them by object name.
    for (QWidget *w : std::initializer_list<QWidget *>{d1, d2, sel})
        controls.insert(w->objectName(), w);
    return box;
}

// Picks the loader by the list's name; an unknown name falls through every branch and gives an
// empty list.
lists::Items filterListItems(Database &db, qint64 c, const IndexFilter &f)
{
    const QString list = QString::fromLatin1(f.list);
    lists::Items items;
    if (list == u"categories")
        items = lists::productCategories(db, c, lists::By::Title);
    else if (list == u"suppliers")
        items = lists::suppliers(db, c);
    else if (list == u"measures")
        items = lists::measures(db, c);
    else if (list == u"manufacturers")
        items = lists::manufacturers(db, c);
    else if (list == u"manufacturerTypes")
        items = lists::manufacturerTypes(db, c);
    else if (list == u"priceLists")
        items = lists::priceLists(db, c);
    else if (list == u"vatStates")
        items = lists::companyVatStates(db, c);
    else if (list == u"characteristics")
        items = lists::characteristicValues(db);
    else if (list == u"optical")
        items = lists::optical(db, QString::fromLatin1(f.column));
    else if (list.startsWith(u"ecom"))
        items = ecomItems(db, list);
    else if (list == u"mageStatus" || list == u"mageStock") {
        const QStringList texts = list == u"mageStatus" ? mageStatusItems() : mageStockScenarioItems();
        // These fixed texts have no database key, so the position serves as one: the first text
        // gets 1, the second 2. Reordering them changes what a choice means.
        for (int i = 0; i < texts.size(); ++i)
            items.append({i + 1, texts.at(i)});
    }
    return items;
}

QStringList stagingQuantityChoices()
{
    return {QStringLiteral("ΠΟΣΟΤΗΤΑ = 1"), QStringLiteral("ΥΠΟΛΟΙΠΑ"), QStringLiteral("ΔΙΑΘΕΣΙΜΑ"), QStringLiteral("ΑΠΟΛΥΤΗ ΠΟΣΟΤΗΤΑ ΥΠΟΛΟΙΠΩΝ"),
            QStringLiteral("ΑΠΟΛΥΤΗ ΠΟΣΟΤΗΤΑ ΔΙΑΘΕΣΙΜΩΝ")};
}

// Runs parallel to stagingQuantityChoices(): same length, same order. Entries 1 and 3 share
// product_TotalQuantity, entries 2 and 4 product_freeQuantity, so the column alone does not tell a
// plain quantity from an absolute one.
QStringList stagingQuantityColumns()
{
    return {QString(), QStringLiteral("product_TotalQuantity"), QStringLiteral("product_freeQuantity"), QStringLiteral("product_TotalQuantity"),
            QStringLiteral("product_freeQuantity")};
}

int stageSelectedProducts(DataGrid *grid)
{
    // Looked up at each call, so a service installed after the grid was built is still found.
    const auto &stage = ProductCardServices::global().importSelectedToVoucher;
    return stage ? stage(grid, QStringLiteral("product_id"), stagingQuantityChoices(), stagingQuantityColumns()) : 0;
}

} // namespace kovira::products
