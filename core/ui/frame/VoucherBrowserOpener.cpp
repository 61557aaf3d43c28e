#include "core/ui/frame/VoucherBrowserOpener.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLabel>
#include <QMetaObject>
#include <QWidget>

namespace kovira {

QWidget *openVoucherBrowser(QWidget *opener, int side, const QString &partyCode, const QString &partyName, qint64 productId,
                            const QString &productText)
{
    const QString cls = QStringLiteral("TVouchers_View_Form");
    if (!FormRegistry::global().has(cls))
        return nullptr;
    QWidget *form = FormRegistry::global().create(cls);
    if (!form)
        return nullptr;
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
    for (const char *name : {"Date1", "Date2"})
        if (auto *d = form->findChild<QDateEdit *>(QLatin1String(name)))
            d->setDate(d->minimumDate()); // shown empty
    FormWindows::showInArea(form, opener);
    if (auto *refresh = form->findChild<QAbstractButton *>(QStringLiteral("refresh_btn")))
        refresh->click();
    return form;
}

} // namespace kovira
