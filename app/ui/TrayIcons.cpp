/*
 * Paints the tray pictures at run time instead of loading images: a white K on a coloured disc,
 * four sizes per icon. The list and the design icon are built on first call and kept for the rest
 * of the run, and applyIndex picks from the list by position.
 */
#include "app/ui/TrayIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace kovira::tray {

namespace {

// A disc of the colour with the program's initial, drawn at the sizes a tray asks for.
QIcon disc(const QColor &colour)
{
    QIcon icon;
    for (const int size : {16, 22, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
        QFont font = p.font();
        font.setBold(true);
        // Two thirds of the size in whole pixels: 16 gives 10, 22 gives 14, 32 gives 21 and 48
        // gives 32.
        font.setPixelSize(size * 2 / 3);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("K"));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

const QList<QIcon> &icons()
{
    // Built inside the function because a QPixmap needs the application object, which static
    // initialisation would come before.
    static const QList<QIcon> list{disc(QColor(0x82, 0x09, 0x12)), disc(QColor(0x1F, 0x5F, 0xA8)), disc(QColor(0x2E, 0x8B, 0x3C)),
                                   disc(QColor(0xD9, 0x7A, 0x00)), disc(QColor(0x6A, 0x3D, 0x9A)), disc(QColor(0x00, 0x80, 0x80)),
                                   disc(QColor(0xB9, 0x7D, 0xBF)), disc(QColor(0x55, 0x55, 0x55))};
    return list;
}

QIcon designIcon()
{
    static const QIcon icon = disc(QColor(0x20, 0x20, 0x60));
    return icon;
}

bool applyIndex(QSystemTrayIcon &tray, int index)
{
    // With eight pictures 0 to 7 are accepted, while -1 and 8 are refused.
    if (index < 0 || index >= icons().size())
        return false;
    tray.setIcon(icons().at(index));
    return true;
}

} // namespace kovira::tray
