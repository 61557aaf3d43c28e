#include "products/ui/IndexFilterControls.h"
#include "products/ui/ProductCardServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace kovira::products {

QString readFilterControls(const QHash<QString, QWidget *> &controls, IndexCriteria &c)
{
    for (const IndexFilter &f : indexFilters()) {
        const QString name = QString::fromLatin1(f.control);
        QWidget *w = controls.value(name);
        if (!w)
            continue;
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
            c.setLookup(name, qobject_cast<QComboBox *>(w)->currentData());
            break;
        case IndexFilterKind::Range: {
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
    c.setFlag(QStringLiteral("tpIDisActive"), triOf(controls.value(QStringLiteral("tpIDisActive"))));
    return QString();
}

QStringList stagingQuantityChoices()
{
    return {QStringLiteral("ΠΟΣΟΤΗΤΑ = 1"), QStringLiteral("ΥΠΟΛΟΙΠΑ"), QStringLiteral("ΔΙΑΘΕΣΙΜΑ"), QStringLiteral("ΑΠΟΛΥΤΗ ΠΟΣΟΤΗΤΑ ΥΠΟΛΟΙΠΩΝ"),
            QStringLiteral("ΑΠΟΛΥΤΗ ΠΟΣΟΤΗΤΑ ΔΙΑΘΕΣΙΜΩΝ")};
}

QStringList stagingQuantityColumns()
{
    return {QString(), QStringLiteral("product_TotalQuantity"), QStringLiteral("product_freeQuantity"), QStringLiteral("product_TotalQuantity"),
            QStringLiteral("product_freeQuantity")};
}

int stageSelectedProducts(DataGrid *grid)
{
    const auto &stage = ProductCardServices::global().importSelectedToVoucher;
    return stage ? stage(grid, QStringLiteral("product_id"), stagingQuantityChoices(), stagingQuantityColumns()) : 0;
}

} // namespace kovira::products
