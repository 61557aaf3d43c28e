/*
 * Paints a small bar chart as a plain widget. The setters store the title and the label/figure
 * pairs and ask for a repaint; paintEvent then works out the whole layout afresh from the widget's
 * size and font, so nothing else has to be kept in step. One scale serves positive and negative
 * figures, which grow up and down from a shared zero line.
 */
#include "finance/ui/BarChart.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace kovira {

BarChart::BarChart(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(320, 200);
    // paintEvent draws no background itself; this makes Qt fill it with the white set below.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void BarChart::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void BarChart::setValues(const QList<QPair<QString, Money>> &values)
{
    m_values = values;
    update();
}

void BarChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(font());
    const int titleH = fm.height() + 8;
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QRect(0, 2, width(), titleH), Qt::AlignHCenter | Qt::AlignVCenter, m_title);
    p.setFont(font());
    // The title still shows without figures, and n below is never zero as a divisor.
    if (m_values.isEmpty())
        return;
    // Starting both at 0 keeps the zero line inside the scale.
    double top = 0, bottom = 0;
    for (const auto &[label, value] : m_values) {
        top = std::max(top, value.toDouble());
        bottom = std::min(bottom, value.toDouble());
    }
    // With only zeros the range would be 0 and the scale a division by zero.
    if (top == bottom)
        top = bottom + 1;
    const QRect area(40, titleH + fm.height() + 4, width() - 50, height() - titleH - 3 * fm.height() - 16);
    const double scale = area.height() / (top - bottom);
    const int zero = area.bottom() - int((0 - bottom) * scale);
    p.setPen(Qt::gray);
    p.drawLine(area.left(), zero, area.right(), zero);
    const int n = int(m_values.size());
    const double slot = double(area.width()) / n;
    const QLocale locale;
    for (int i = 0; i < n; ++i) {
        const auto &[label, value] = m_values.at(i);
        const QColor colour = QColor::fromHsv((i * 47) % 360, 160, 220);
        const int h = int(value.toDouble() * scale);
        // A slot of 100 holds a bar of 70 with 15 free on either side.
        const QRect bar(int(area.left() + i * slot + slot * 0.15), h >= 0 ? zero - h : zero, std::max(2, int(slot * 0.7)), std::abs(h));
        p.fillRect(bar, colour);
        p.setPen(Qt::black);
        const QString text = locale.toString(value.toDouble(), 'f', 2);
        p.drawText(QRect(int(area.left() + i * slot), (h >= 0 ? bar.top() : bar.bottom()) - fm.height() - 1, int(slot), fm.height()),
                   Qt::AlignCenter, text);
        p.drawText(QRect(int(area.left() + i * slot), area.bottom() + 4, int(slot), 2 * fm.height()), Qt::AlignHCenter | Qt::TextWordWrap,
                   fm.elidedText(label, Qt::ElideRight, int(slot) * 2));
    }
}

} // namespace kovira
