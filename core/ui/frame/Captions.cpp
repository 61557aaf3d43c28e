/*
 * Replaces the column names of product prices and free fields with the captions held in the
 * session. One lookup maps a column name to its caption; the form-wide function hands that lookup
 * to each child object that can relabel itself, while the combo box functions rewrite item texts
 * directly.
 */
#include "core/ui/frame/Captions.h"

#include "core/model/session/Session.h"

#include <QComboBox>
#include <QWidget>

namespace kovira {

namespace {

// n must be 1 to 20, as there is no range check; the callers pass only loop values or a nonzero
// leadingPrice().
QString priceN(const Session &s, int n)
{
    QString const Session::*fields[20] = {&Session::Price01, &Session::Price02, &Session::Price03, &Session::Price04, &Session::Price05,
                                          &Session::Price06, &Session::Price07, &Session::Price08, &Session::Price09, &Session::Price10,
                                          &Session::Price11, &Session::Price12, &Session::Price13, &Session::Price14, &Session::Price15,
                                          &Session::Price16, &Session::Price17, &Session::Price18, &Session::Price19, &Session::Price20};
    return s.*fields[n - 1];
}

QString fieldN(const Session &s, int n)
{
    QString const Session::*fields[10] = {&Session::Field01, &Session::Field02, &Session::Field03, &Session::Field04, &Session::Field05,
                                          &Session::Field06, &Session::Field07, &Session::Field08, &Session::Field09, &Session::Field10};
    return s.*fields[n - 1];
}

// Pads the number to two digits: 3 gives "product_price03".
QString priceName(int n) { return QStringLiteral("product_price%1").arg(n, 2, 10, QLatin1Char('0')); }

// The price number whose column name the text begins with (its first 15 characters, in
// lower case), or 0.
int leadingPrice(const QString &text)
{
    // 15 is the length of "product_price" (13) plus two digits.
    const QString head = text.left(15).toLower();
    for (int n = 1; n <= 20; ++n)
        if (head == priceName(n))
            return n;
    return 0;
}

} // namespace

std::optional<QString> PriceCaption(const QString &field, const Session &session)
{
    const QString name = field.toLower();
    if (name.startsWith(QLatin1String("product_price"))) {
        for (int n = 1; n <= 20; ++n)
            if (name == priceName(n))
                return priceN(session, n);
        // A price-like name outside 01 to 20, such as "product_price21", has no caption.
        return std::nullopt;
    }
    if (name.startsWith(QLatin1String("product_free"))) {
        // The free columns start at 2 but the session fields at 1, hence n - 1:
        // "product_freefield2" gives Field01 and "product_freetextfield11" gives Field10.
        for (int n = 2; n <= 4; ++n)
            if (name == QStringLiteral("product_freefield%1").arg(n))
                return fieldN(session, n - 1);
        for (int n = 5; n <= 11; ++n)
            if (name == QStringLiteral("product_freetextfield%1").arg(n))
                return fieldN(session, n - 1);
    }
    return std::nullopt;
}

void ApplyPriceCaptions(QWidget *form, const Session &session)
{
    if (!form)
        return;
    const auto captionFor = [&session](const QString &field) { return PriceCaption(field, session); };
    // Searches all descendants but not the form itself. The cast picks out the objects that
    // implement the relabelling interface.
    for (QObject *o : form->findChildren<QObject *>())
        if (auto *hook = dynamic_cast<RelabelsDataFields *>(o))
            hook->relabelDataFields(captionFor);
}

void ApplyPriceCaptionsToComboBox(QComboBox *box, const Session &session)
{
    if (!box)
        return;
    for (int i = 0; i < box->count(); ++i) {
        QString text = box->itemText(i);
        if (const int n = leadingPrice(text)) {
            text.replace(priceName(n), priceN(session, n));
            box->setItemText(i, text);
        }
    }
}

void ApplyPriceCaptionsToImageComboBox(QComboBox *box, const Session &session)
{
    if (!box)
        return;
    for (int i = 0; i < box->count(); ++i) {
        const QString value = box->itemData(i).toString();
        if (value.isEmpty())
            continue;
        // Here the column name sits in the item data, which stays unchanged, so the captions can
        // be applied again after the session's values change.
        if (const int n = leadingPrice(value))
            box->setItemText(i, priceN(session, n));
    }
}

} // namespace kovira
