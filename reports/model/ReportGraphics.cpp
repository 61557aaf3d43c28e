/*
 * Turns barcode data into painted rectangles and picture bytes into a QImage, refusing bad input
 * with a Greek message. drawBarcode maps the symbology name to a zint number, checks the data,
 * lets zint build a vector and scales that to the target box. decodePicture tests the byte count,
 * then the dimensions, then the decode itself, and pictureProblem runs the same path just for its
 * message.
 */
#include "reports/model/ReportGraphics.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>

#include <zint.h>

#include <memory>

namespace kovira::report {

namespace {

// Returns 0 for an unknown name, which is free for that use because zint's symbology numbers start
// at 1. Case and outer spaces are ignored, so " EAN13 " gives BARCODE_EANX.
int symbologyOf(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n.isEmpty() || n == QLatin1String("code128"))
        return BARCODE_CODE128;
    if (n == QLatin1String("ean13"))
        return BARCODE_EANX;
    return 0;
}

// Lets a unique_ptr release the symbol through zint, so each early return in drawBarcode frees it
// with its vector.
struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

} // namespace

bool isKnownSymbology(const QString &symbology) { return symbologyOf(symbology) != 0; }

bool drawBarcode(QPainter &painter, const QRectF &px, const QString &symbology, const QString &data, const QFont &font,
                 bool withText, QString *error)
{
    const int kind = symbologyOf(symbology);
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (kind == 0)
        return fail(QStringLiteral("Άγνωστο είδος γραμμωτού κώδικα: %1").arg(symbology));
    const QByteArray bytes = data.trimmed().toUtf8();
    if (bytes.isEmpty())
        return fail(QStringLiteral("Κενός γραμμωτός κώδικας."));
    if (kind == BARCODE_EANX) {
        // EAN-13 only: 12 digits (the check digit is added) or 13 with a right check digit.
        for (char c : bytes)
            if (c < '0' || c > '9')
                return fail(QStringLiteral("Ο κωδικός EAN-13 δέχεται μόνο ψηφία: %1").arg(data));
        if (bytes.size() != 12 && bytes.size() != 13)
            return fail(QStringLiteral("Ο κωδικός EAN-13 έχει 12 ή 13 ψηφία: %1").arg(data));
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return fail(QStringLiteral("Δεν ήταν δυνατή η δημιουργία γραμμωτού κώδικα."));
    symbol->symbology = kind;
    symbol->show_hrt = 0;
    // Quiet zones count in the vector's width, so the blank margins a scanner needs stay inside
    // the box.
    symbol->output_options |= BARCODE_QUIET_ZONES;
    symbol->input_mode = DATA_MODE;
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                                                     int(bytes.size()), 0);
    // Results below ZINT_ERROR are warnings and the symbol is still drawn. The size tests also
    // protect the divisions by width and height below.
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0)
        return fail(QStringLiteral("Ο γραμμωτός κώδικας δεν σχηματίζεται: %1 (%2)").arg(data, QString::fromUtf8(symbol->errtxt)));

    QRectF bars = px;
    QRectF textBox;
    if (withText && px.height() > 0) {
        // The text takes 1.1 font heights but at most 30% of the box: in a 100 px box a 20 px font
        // gets 22 px and leaves 78 for the bars, while a 40 px font is held to 30.
        const qreal textHeight = std::min(px.height() * 0.3, QFontMetricsF(font, painter.device()).height() * 1.1);
        bars.setHeight(px.height() - textHeight);
        textBox = QRectF(px.left(), bars.bottom(), px.width(), textHeight);
    }
    const zint_vector *v = symbol->vector;
    const qreal sx = bars.width() / v->width, sy = bars.height() / v->height;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const zint_vector_rect *r = v->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            painter.fillRect(QRectF(bars.left() + r->x * sx, bars.top() + r->y * sy, r->width * sx, r->height * sy), Qt::black);
    painter.restore();
    if (textBox.isValid()) {
        painter.save();
        painter.setFont(font);
        // For EAN-13 zint's own text is shown, since it includes the check digit that a 12-digit
        // input lacks.
        const QString shown = kind == BARCODE_EANX ? QString::fromUtf8(reinterpret_cast<const char *>(symbol->text)) : data.trimmed();
        painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        painter.restore();
    }
    return true;
}

QString pictureProblem(const QByteArray &bytes)
{
    QString problem;
    decodePicture(bytes, &problem);
    return problem;
}

QImage decodePicture(const QByteArray &bytes, QString *problem)
{
    auto fail = [problem](const QString &text) {
        if (problem)
            *problem = text;
        return QImage();
    };
    if (bytes.size() > MaxPictureBytes)
        return fail(QStringLiteral("Η εικόνα είναι μεγαλύτερη από %1 MB.").arg(MaxPictureBytes / (1024 * 1024)));
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return fail(QStringLiteral("Το αρχείο δεν είναι εικόνα που μπορεί να διαβαστεί."));
    // A small compressed file can unfold into a huge bitmap, so the sides are tested before read()
    // allocates the pixels. A side of exactly MaxPictureSide passes.
    if (size.width() > MaxPictureSide || size.height() > MaxPictureSide)
        return fail(QStringLiteral("Η εικόνα είναι μεγαλύτερη από %1 x %1 pixels.").arg(MaxPictureSide));
    const QImage image = reader.read();
    // The header can be readable while the pixel data is cut short, so the decode needs its own
    // test.
    if (image.isNull())
        return fail(QStringLiteral("Το αρχείο δεν είναι εικόνα που μπορεί να διαβαστεί."));
    if (problem)
        problem->clear();
    return image;
}

} // namespace kovira::report
