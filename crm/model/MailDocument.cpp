/*
 * Converts a mail body between three forms: a QTextDocument holding pictures as resources, stored
 * HTML with pictures as data: addresses, and message HTML with a list of picture parts. The
 * conversions share rewriteSources, which hands each img src to a callback and splices in its
 * answer. loadMailBody registers pictures through addMailPicture, and storedMailBody and
 * mailHtmlParts later look those names up with pictureBytes. fillMailFields edits the document
 * itself, writing values with insertMultilineText.
 */
#include "crm/model/MailDocument.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

namespace kovira::crm {

namespace {

const char *const pictureCount = "kovira_mail_pictures";

// The bytes of a picture the document shows by `name` (nothing when it shows none).
QByteArray pictureBytes(const QTextDocument &doc, const QString &name)
{
    const QVariant r = doc.resource(QTextDocument::ImageResource, QUrl(name));
    // Bytes go back as they were added, so a JPEG stays a JPEG; a picture held as an image is
    // encoded as PNG below.
    if (r.typeId() == QMetaType::QByteArray)
        return r.toByteArray();
    QImage image;
    if (r.typeId() == QMetaType::QImage)
        image = r.value<QImage>();
    else if (r.typeId() == QMetaType::QPixmap || r.canConvert<QImage>())
        image = r.value<QImage>();
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The src of every picture of `html`, each with where it stands.
const QRegularExpression &imageSource()
{
    // Group 3 is the src itself; the back-reference makes it end at the same kind of quote that
    // opened it.
    static const QRegularExpression re(QStringLiteral("(<img\\b[^>]*?\\bsrc\\s*=\\s*)([\"'])(.*?)\\2"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

// `html` with each picture's src replaced by what `rewrite` gives (an empty result keeps it).
QString rewriteSources(const QString &html, const std::function<QString(const QString &src)> &rewrite)
{
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = imageSource().globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString to = rewrite(m.captured(3));
        // A kept src does not move last, so its text is copied with the next piece or with the
        // tail.
        if (to.isEmpty())
            continue;
        out += html.mid(last, m.capturedStart(3) - last);
        out += to.toHtmlEscaped();
        last = m.capturedEnd(3);
    }
    out += html.mid(last);
    return out;
}

} // namespace

int insertMultilineText(QTextCursor &cursor, const QString &value, const QTextCharFormat &format)
{
    QString v = value;
    // CRLF goes first: replacing the CR before it would turn one line break into two.
    v.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    v.replace(u'\r', u'\n');
    if (v.isEmpty())
        return cursor.position();
    const QStringList lines = v.split(u'\n');
    const QTextBlockFormat paragraph = cursor.blockFormat();
    cursor.insertText(lines.first(), format);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        cursor.insertBlock(paragraph, format);
        cursor.insertText(lines.at(i), format);
    }
    return cursor.position();
}

bool fillMailFields(QTextDocument &doc, const MailFieldValue &value)
{
    bool replaced = false;
    int pos = 0; // scanning goes on from here: what lies before is done
    QTextBlock block = doc.begin();
    while (block.isValid()) {
        bool again = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || f.position() + f.length() <= pos || f.charFormat().isImageFormat())
                continue;
            const QString text = f.text();
            // A value in the same format can merge with the text after it, so pos may lie inside
            // this fragment; qMax gives 0 for a fragment that starts later.
            const qsizetype open = text.indexOf(u'#', qMax(0, pos - f.position()));
            if (open < 0)
                continue;
            const qsizetype close = text.indexOf(u'#', open + 1);
            if (close < 0)
                continue; // a "#" alone in its run stays
            replaced = true;
            const QString v = value(text.mid(open, close - open + 1));
            QTextCursor c(&doc);
            c.setPosition(f.position() + int(open));
            c.setPosition(f.position() + int(close) + 1, QTextCursor::KeepAnchor);
            // The format is copied before the removal, which can take the whole fragment away.
            const QTextCharFormat format = f.charFormat();
            c.removeSelectedText();
            pos = insertMultilineText(c, v, format);
            // The edit makes the iterator stale and may have added blocks, so the scan starts
            // again in the block holding pos: "#a# #b#" with x for #a# becomes "x #b#", pos is 1
            // and the next "#" is found at 2.
            block = doc.findBlock(pos);
            again = true;
            break;
        }
        if (!again)
            block = block.next();
    }
    return replaced;
}

QString addMailPicture(QTextDocument &doc, const QByteArray &bytes)
{
    // An unset property reads as 0, so the first name is mailpicture:1. The count only rises, so a
    // new picture does not take the name of an earlier one.
    const int n = doc.property(pictureCount).toInt() + 1;
    doc.setProperty(pictureCount, n);
    const QString name = QStringLiteral("mailpicture:%1").arg(n);
    doc.addResource(QTextDocument::ImageResource, QUrl(name), bytes);
    return name;
}

QString storedMailBody(const QTextDocument &doc)
{
    return rewriteSources(doc.toHtml(), [&doc](const QString &src) -> QString {
        if (src.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
            return {};
        const QByteArray bytes = pictureBytes(doc, src);
        if (bytes.isEmpty())
            return {};
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // The type is read from the bytes, as the resource name carries none.
        QByteArray format = QImageReader::imageFormat(&buffer);
        if (format.isEmpty())
            format = "png";
        return QStringLiteral("data:image/%1;base64,%2").arg(QString::fromLatin1(format), QString::fromLatin1(bytes.toBase64()));
    });
}

void loadMailBody(QTextDocument &doc, const QString &stored)
{
    // Clearing comes before the rewriting, which adds the new pictures while the argument of
    // setHtml is being built; their names can then be resolved once the HTML is in place.
    doc.clear();
    if (!Qt::mightBeRichText(stored)) {
        doc.setPlainText(stored);
        return;
    }
    static const QRegularExpression data(QStringLiteral("^data:[^,]*;base64,(.*)$"), QRegularExpression::CaseInsensitiveOption
                                                                                        | QRegularExpression::DotMatchesEverythingOption);
    doc.setHtml(rewriteSources(stored, [&doc](const QString &src) -> QString {
        const QRegularExpressionMatch m = data.match(src);
        if (!m.hasMatch())
            return {};
        const QByteArray bytes = QByteArray::fromBase64(m.captured(1).toLatin1());
        return bytes.isEmpty() ? QString() : addMailPicture(doc, bytes);
    }));
}

void mailHtmlParts(const QTextDocument &doc, QString *html, QList<MailPicture> *pictures)
{
    pictures->clear();
    *html = rewriteSources(doc.toHtml(), [&doc, pictures](const QString &src) -> QString {
        QByteArray bytes = pictureBytes(doc, src);
        if (bytes.isEmpty()) {
            static const QRegularExpression data(QStringLiteral("^data:[^,]*;base64,(.*)$"), QRegularExpression::CaseInsensitiveOption
                                                                                                | QRegularExpression::DotMatchesEverythingOption);
            if (const QRegularExpressionMatch m = data.match(src); m.hasMatch())
                bytes = QByteArray::fromBase64(m.captured(1).toLatin1());
        }
        // The list's size is the number, so the first part is image0. Empty or unreadable bytes
        // give no picture: the src stays and no number is used up.
        const std::optional<MailPicture> picture = mailPicture(bytes, int(pictures->size()));
        if (!picture)
            return {};
        pictures->append(*picture);
        return picture->name;
    });
}

} // namespace kovira::crm
