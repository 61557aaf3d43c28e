/*
 * Writes and reads lists of ids as XML records, as plain comma lists and as comma lists in
 * parentheses, and formats numbers in their shortest form. The XML writers build on each other:
 * idXmlRecord() escapes an id, and idXmlWrap() puts the common header and footer round the
 * records. Parsing the XML and checking comma lists is left to IdList.
 */
#include "core/model/grid/IdLists.h"

#include "core/types/Money.h"
#include "core/types/TextCodec.h"
#include "database/Dialect.h"

#include <QSet>

namespace kovira {

namespace {

const QString kSeparator = QStringLiteral("###");

// Works character by character, so the ampersands it writes are not escaped again. The apostrophe
// can stay as it is, because the attribute stands in double quotes.
QString xmlAttr(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

QString idXmlWrap(const QString &records) { return QLatin1String(IdXmlHeader) + records + QLatin1String(IdXmlFooter); }

QString idXmlRecord(const QString &id) { return QStringLiteral("<REC ID=\"") + xmlAttr(id) + QStringLiteral("\" />"); }

// Id 12 with value 5 gives one record whose ID is 12###5.
QString idXmlRecord(const QString &id, const QString &value) { return idXmlRecord(id + kSeparator + value); }

QString idListXml(const QStringList &ids)
{
    QString records;
    for (const QString &id : ids)
        records += idXmlRecord(id);
    return idXmlWrap(records);
}

QByteArray idListXmlBytes(const QString &xml) { return TextCodec::encode(xml, Codepage::Windows1253); }

QString parenthesisedIdList(const QStringList &ids) { return u'(' + ids.join(u',') + u')'; }

QList<IdXmlEntry> parseIdListXml(const QString &xml, bool *ok)
{
    auto items = IdList::readXml(xml);
    // The returned list is empty both for a failed read and for XML without records; ok tells them
    // apart and may be null.
    if (ok)
        *ok = items.has_value();
    return items ? std::move(*items) : QList<IdXmlEntry>();
}

QString commaListFromIdXml(const QString &xml, bool *ok)
{
    const auto ids = IdList::idsFromXml(xml);
    if (ok)
        *ok = ids.has_value();
    return ids ? IdList::join(*ids) : QString();
}

QString shortestNumberText(const QVariant &value, const QLocale &locale)
{
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    if (value.isNull() || !value.isValid())
        return QStringLiteral("0");
    if (value.metaType() == QMetaType::fromType<Money>()) {
        QString s = value.value<Money>().toString(4);
        // Ends once the point is gone: 12.5000 becomes 12.5, and 100.0000 becomes 100, not 1.
        while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
            s.chop(1);
        // Tested before the locale's own minus sign replaces the plain one below.
        if (s == u"-0")
            s = QStringLiteral("0");
        s.replace(u'.', l.decimalPoint());
        if (s.startsWith(u'-'))
            s.replace(0, 1, l.negativeSign());
        return s;
    }
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return l.toString(value.toLongLong());
    default:
        break;
    }
    bool isNumber = false;
    const double d = value.toDouble(&isNumber);
    if (!isNumber)
        return QStringLiteral("0");
    // Negative zero equals 0, so it is swapped for plain 0.0 and shows no minus sign.
    return l.toString(d == 0 ? 0.0 : d, 'f', QLocale::FloatingPointShortest);
}

QString IdAsXml(const QString &id) { return idXmlWrap(idXmlRecord(id)); }

QString commaListFromParenthesised(const QString &list)
{
    QString t = list.trimmed();
    // "(3, 5)" is reduced to "3,5" before the check; "()" and a list that IdList::isValid()
    // refuses both give an empty string.
    if (t.startsWith(u'(') && t.endsWith(u')'))
        t = t.mid(1, t.size() - 2).trimmed();
    t.remove(u' ');
    return !t.isEmpty() && IdList::isValid(t) ? IdList::distinct(t) : QString();
}

} // namespace kovira
