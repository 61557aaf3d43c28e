#pragma once

// A PDF's text through pdftotext: laid out as on the page, or each word with its box.
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace kovira::test {

inline QString pdfText(const QString &pdf, bool boxes = false)
{
    QProcess p;
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    args << (boxes ? QStringLiteral("-bbox") : QStringLiteral("-layout")) << pdf << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Where each occurrence of a word starts, in millimetres from the page's top left, in the
// order pdftotext reads them (page by page).
inline QList<QPointF> wordsAt(const QString &bboxHtml, const QString &word)
{
    static const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QList<QPointF> out;
    for (auto it = re.globalMatch(bboxHtml); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(3) == word)
            out << QPointF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
    }
    return out;
}

} // namespace kovira::test
