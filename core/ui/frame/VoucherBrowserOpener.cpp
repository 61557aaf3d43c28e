/*
 * Opens the voucher browser form by class name and prepares it before it is shown: side, labels,
 * presets, party, product, filters and dates, then a click on its search button. Both public
 * overloads go through openBrowser, one with a product and a default choice, the other with a
 * choice and no product. The form's methods are invoked by name, so nothing here depends on its
 * class.
 */
#include "core/ui/frame/VoucherBrowserOpener.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/frame/TaskForms.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMetaObject>
#include <QWidget>

namespace kovira {

namespace {
void chooseData(QWidget *form, const char *name, const QVariant &value)
{
    // A value the box does not list gives -1 from findData, and the box then keeps its current
    // item.
    if (auto *box = form->findChild<QComboBox *>(QLatin1String(name)))
        if (const int i = box->findData(value); i >= 0)
            box->setCurrentIndex(i);
}

QWidget *openBrowser(QWidget *opener, int side, const QString &partyCode, const QString &partyName, qint64 productId,
                     const QString &productText, const VoucherBrowserChoice &choice)
{
    const QString cls = QStringLiteral("TVouchers_View_Form");
    if (!FormRegistry::global().has(cls))
        return nullptr;
    QWidget *form = FormRegistry::global().create(cls);
    if (!form)
        return nullptr;
    // The side is already on the form as a property when applyPresets is invoked below.
    form->setProperty("CustomerType", side);
    if (auto *l = form->findChild<QLabel *>(QStringLiteral("Label37")))
        l->setText(side == 2 ? QStringLiteral("Παραστατικά Προμηθευτών") : QStringLiteral("Παραστατικά Πελατών"));
    if (auto *l = form->findChild<QLabel *>(QStringLiteral("Label16")))
        l->setText(side == 2 ? QStringLiteral("Κωδ. Προμηθευτή :") : QStringLiteral("Κωδ. Πελάτη :"));
    QMetaObject::invokeMethod(form, "applyPresets");
    if (!partyCode.isEmpty())
        QMetaObject::invokeMethod(form, "presetParty", Q_ARG(QString, partyCode), Q_ARG(QString, partyName));
    if (productId > 0)
        QMetaObject::invokeMethod(form, "presetProduct", Q_ARG(qint64, productId), Q_ARG(QString, productText));
    if (choice.voucherCode > 0)
        chooseData(form, "voucherCode", choice.voucherCode);
    // Only negative values mean "any", so status 0 is a real choice and is selected.
    if (choice.status >= 0)
        chooseData(form, "status", choice.status);
    if (!choice.keepDates)
        emptyDateBoxes(form);
    FormWindows::showInArea(form, opener);
    // The click comes last, so the search starts with the filters above already in place.
    if (auto *refresh = form->findChild<QAbstractButton *>(QStringLiteral("refresh_btn")))
        refresh->click();
    return form;
}
} // namespace

QWidget *openVoucherBrowser(QWidget *opener, int side, const QString &partyCode, const QString &partyName, qint64 productId,
                            const QString &productText)
{
    return openBrowser(opener, side, partyCode, partyName, productId, productText, {});
}

QWidget *openVoucherBrowser(QWidget *opener, int side, const QString &partyCode, const QString &partyName,
                            const VoucherBrowserChoice &choice)
{
    return openBrowser(opener, side, partyCode, partyName, 0, {}, choice);
}

} // namespace kovira
