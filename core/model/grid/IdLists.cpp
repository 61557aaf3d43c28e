#include "core/model/grid/IdLists.h"

#include "core/types/Money.h"
#include "core/types/TextCodec.h"
#include "database/Dialect.h"

#include <QSet>

namespace kovira {

namespace {

const QString kSeparator = QStringLiteral("###");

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

QString xmlUnescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'&') {
            out += text.at(i);
            continue;
        }
        static const std::pair<const char16_t *, QChar> entities[] = {
            {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
        bool done = false;
        for (const auto &[name, ch] : entities) {
            const QStringView n(name);
            if (text.mid(i).startsWith(n)) {
                out += ch;
                i += n.size() - 1;
                done = true;
                break;
            }
        }
        if (!done)
            out += u'&';
    }
    return out;
}

} // namespace

QString idXmlWrap(const QString &records) { return QLatin1String(IdXmlHeader) + records + QLatin1String(IdXmlFooter); }

QString idXmlRecord(const QString &id) { return QStringLiteral("<REC ID=\"") + xmlAttr(id) + QStringLiteral("\" />"); }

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
    QList<IdXmlEntry> out;
    auto fail = [&] {
        if (ok)
            *ok = false;
        return QList<IdXmlEntry>();
    };
    QStringView rest = QStringView(xml).trimmed();
    const QLatin1String header(IdXmlHeader), footer(IdXmlFooter);
    if (!rest.startsWith(header) || !rest.endsWith(footer))
        return fail();
    rest = rest.mid(header.size(), rest.size() - header.size() - footer.size());
    const QLatin1String open("<REC ID=\"");
    while (!rest.isEmpty()) {
        if (!rest.startsWith(open))
            return fail();
        rest = rest.mid(open.size());
        const qsizetype quote = rest.indexOf(u'"');
        if (quote < 0)
            return fail();
        const QString attr = xmlUnescape(rest.left(quote));
        rest = rest.mid(quote + 1);
        if (rest.startsWith(QLatin1String(" />")))
            rest = rest.mid(3);
        else if (rest.startsWith(QLatin1String("/>")))
            rest = rest.mid(2);
        else
            return fail();
        IdXmlEntry e;
        const qsizetype sep = attr.indexOf(kSeparator);
        if (sep >= 0) {
            e.id = attr.left(sep);
            e.value = attr.mid(sep + kSeparator.size());
            e.hasValue = true;
        } else {
            e.id = attr;
        }
        out << e;
    }
    if (ok)
        *ok = true;
    return out;
}

QString commaListFromIdXml(const QString &xml, bool *ok)
{
    bool parsed = false;
    const QList<IdXmlEntry> entries = parseIdListXml(xml, &parsed);
    QStringList ids;
    for (const IdXmlEntry &e : entries)
        ids << e.id;
    const QString list = ids.join(u',');
    const bool valid = parsed && IdList::isValid(list);
    if (ok)
        *ok = valid;
    return valid ? list : QString();
}

QString shortestNumberText(const QVariant &value, const QLocale &locale)
{
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    if (value.isNull() || !value.isValid())
        return QStringLiteral("0");
    if (value.metaType() == QMetaType::fromType<Money>()) {
        QString s = value.value<Money>().toString(4);
        while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
            s.chop(1);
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
    return l.toString(d == 0 ? 0.0 : d, 'f', QLocale::FloatingPointShortest);
}

QString IdAsXml(const QString &id) { return idXmlWrap(idXmlRecord(id)); }

} // namespace kovira
