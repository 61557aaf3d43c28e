#pragma once

// The two drawn object kinds of the band engine: a barcode encoded by zint and drawn as
// filled rectangles (so a PDF and a printer both get sharp bars), and a picture decoded
// from a column's bytes.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

class QFont;
class QPainter;

namespace kovira::report {

// The symbologies a barcode object takes ("code128", "ean13"); empty reads as Code 128.
bool isKnownSymbology(const QString &symbology);

// Draws `data` in `px` (device pixels): the bars over the upper part and, when `withText`,
// the text under them. False and *error (Greek) when the data cannot be encoded; then
// nothing is drawn.
bool drawBarcode(QPainter &painter, const QRectF &px, const QString &symbology, const QString &data, const QFont &font,
                 bool withText, QString *error = nullptr);

// The size rule of a picture kept in the database (the company's logos): at most
// MaxPictureBytes and MaxPictureSide pixels a side, read by Qt's image readers.
constexpr qint64 MaxPictureBytes = 2 * 1024 * 1024;
constexpr int MaxPictureSide = 4000;
// The reason the bytes are refused, empty when they are a usable image (the size is read
// from the header before anything is decoded).
QString pictureProblem(const QByteArray &bytes);
// The decoded picture, null with *problem when the bytes break the rule.
QImage decodePicture(const QByteArray &bytes, QString *problem = nullptr);

} // namespace kovira::report
