// The day analysis print: every fixed text of its layout (titles, column heads, the summary's
// labels) fits the box it is printed in, at the layout's font, so no label is cut.
#include "reports/model/ReportTemplate.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTest>

using namespace kovira;

namespace {

// Points per millimetre.
constexpr qreal kPointsPerMm = 72.0 / 25.4;

void collect(const QList<report::ReportBand> &bands, const QString &where, QList<std::pair<QString, report::ReportObject>> &out)
{
    for (const report::ReportBand &band : bands)
        for (const report::ReportObject &o : band.objects) {
            if (o.kind == report::ReportObject::Kind::Label && !o.text.trimmed().isEmpty() && !o.wrap && !o.text.contains(u'{'))
                out.append({where, o});
            if (o.kind == report::ReportObject::Kind::SubReport && o.bands)
                collect(*o.bands, o.name, out);
        }
}

} // namespace

class TestDayAnalysisLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labelsFitTheirBoxes()
    {
        report::ReportTemplate tpl;
        QString error;
        QVERIFY2(report::ReportTemplates::load(QStringLiteral("analysisday.rtm"), &tpl, &error), qPrintable(error));
        QList<std::pair<QString, report::ReportObject>> labels;
        collect(tpl.bands, QStringLiteral("report"), labels);
        QVERIFY(labels.size() > 40);
        // Measured at 72 dots per inch, one dot a point.
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(qRound(72 / 0.0254));
        device.setDotsPerMeterY(qRound(72 / 0.0254));
        QStringList cut;
        for (const auto &[where, o] : std::as_const(labels)) {
            QFont font(o.font.family.isEmpty() ? tpl.fontFamily : o.font.family);
            font.setPointSizeF(o.font.size > 0 ? o.font.size : tpl.fontSize);
            font.setBold(o.font.bold);
            font.setItalic(o.font.italic);
            const qreal needed = QFontMetricsF(font, &device).horizontalAdvance(o.text) / kPointsPerMm;
            // The engine keeps half a millimetre free on each side; a little more for the
            // screen's hinting.
            const qreal room = o.rect.width() - 1.0;
            if (needed + 0.3 > room)
                cut << QStringLiteral("%1: «%2» needs %3 mm, has %4").arg(where, o.text).arg(needed, 0, 'f', 1).arg(room, 0, 'f', 1);
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }
};

QTEST_MAIN(TestDayAnalysisLayout)
#include "tst_day_analysis_layout.moc"
