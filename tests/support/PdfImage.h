#pragma once

// A PDF's page as the printer would put it down (pdftoppm), and the barcodes read from it
// by zbarimg: what a scanner at the counter would read; pictures of one colour as file bytes.
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace kovira::test {

// A picture of one colour as the bytes of a file of `format` ("PNG", "JPEG").
inline QByteArray solidImageBytes(int width, int height, const QColor &colour, const char *format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QImage pdfPage(const QString &pdf, int page = 1, int dpi = 300)
{
    QTemporaryDir dir;
    QProcess p;
    const QString base = dir.filePath(QStringLiteral("page"));
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(base + QStringLiteral(".png"));
}

// The texts of every barcode zbarimg finds on the page; empty when it finds none.
inline QStringList pdfBarcodes(const QString &pdf, int page = 1)
{
    QTemporaryDir dir;
    const QImage image = pdfPage(pdf, page);
    const QString png = dir.filePath(QStringLiteral("page.png"));
    if (image.isNull() || !image.save(png))
        return {};
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Pixels darker than mid grey in a box (millimetres from the page's top left) of an image of
// `dpi` dots an inch.
inline int darkPixels(const QImage &image, const QRectF &mm, int dpi = 300)
{
    const qreal k = dpi / 25.4;
    const QRect box = QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k).toRect().intersected(image.rect());
    int dark = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

} // namespace kovira::test
