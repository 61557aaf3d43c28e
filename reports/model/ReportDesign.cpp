/*
 * Holds one layout while it is being edited: loads it by name, lists and captions its parts, adds
 * or removes objects, and writes it back. An Item addresses a part by band index and object index,
 * with object -1 meaning the band itself. Items are positions, not identities, so they have to be
 * taken again after a removal. Adding and removing set the modified flag, which loading and a
 * successful save clear.
 */
#include "reports/model/ReportDesign.h"

#include "core/model/session/Workstation.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kovira::report {

namespace {
QString bandName(ReportBand::Kind kind)
{
    switch (kind) {
    case ReportBand::Kind::PageHeader: return QStringLiteral("Κεφαλίδα σελίδας");
    case ReportBand::Kind::GroupHeader: return QStringLiteral("Κεφαλίδα ομάδας");
    case ReportBand::Kind::Detail: return QStringLiteral("Γραμμές");
    case ReportBand::Kind::GroupFooter: return QStringLiteral("Υποσέλιδο ομάδας");
    case ReportBand::Kind::Summary: return QStringLiteral("Σύνολα");
    case ReportBand::Kind::PageFooter: return QStringLiteral("Υποσέλιδο σελίδας");
    }
    return {};
}
} // namespace

ReportDesign::ReportDesign(QString fileName) : m_name(std::move(fileName)) {}

bool ReportDesign::load(QString *error)
{
    m_modified = false;
    return ReportTemplates::load(m_name, &m_tpl, error);
}

QList<ReportDesign::Item> ReportDesign::items() const
{
    // Each band comes just before its own objects, so the flat list reads as a two-level outline.
    QList<Item> out;
    for (int b = 0; b < m_tpl.bands.size(); ++b) {
        out.append({b, -1});
        for (int o = 0; o < m_tpl.bands.at(b).objects.size(); ++o)
            out.append({b, o});
    }
    return out;
}

QString ReportDesign::caption(const Item &item) const
{
    if (item.band < 0 || item.band >= m_tpl.bands.size())
        return {};
    const ReportBand &band = m_tpl.bands.at(item.band);
    if (item.object < 0)
        return bandName(band.kind) + (band.group.isEmpty() ? QString() : QStringLiteral(" (") + band.group + u')');
    const ReportObject &obj = band.objects.at(item.object);
    QString what;
    switch (obj.kind) {
    case ReportObject::Kind::Field: what = QStringLiteral("Πεδίο ") + obj.field; break;
    // Label text is cut to 30 characters to keep the caption short.
    case ReportObject::Kind::Label: what = QStringLiteral("Ετικέτα «") + obj.text.left(30) + QStringLiteral("»"); break;
    case ReportObject::Kind::Line: what = QStringLiteral("Γραμμή"); break;
    case ReportObject::Kind::Rect: what = QStringLiteral("Πλαίσιο"); break;
    case ReportObject::Kind::SubReport: what = QStringLiteral("Υπο-αναφορά ") + obj.pipeline; break;
    case ReportObject::Kind::RichText: what = QStringLiteral("Κείμενο"); break;
    case ReportObject::Kind::Barcode: what = QStringLiteral("Γραμμωτός κώδικας ") + (obj.field.isEmpty() ? obj.text : obj.field); break;
    case ReportObject::Kind::Picture: what = QStringLiteral("Εικόνα ") + obj.field; break;
    }
    return obj.name.isEmpty() ? what : what + QStringLiteral(" [") + obj.name + u']';
}

ReportBand *ReportDesign::band(const Item &item)
{
    // The pointer leads into the template's own list, so it must not be kept across a change to
    // the bands.
    return item.band >= 0 && item.band < m_tpl.bands.size() ? &m_tpl.bands[item.band] : nullptr;
}

ReportObject *ReportDesign::object(const Item &item)
{
    // A band item has object -1 and gives null here, as does an index past the end.
    ReportBand *b = band(item);
    return b && item.object >= 0 && item.object < b->objects.size() ? &b->objects[item.object] : nullptr;
}

ReportDesign::Item ReportDesign::addObject(int bandIndex, ReportObject::Kind kind, const QString &fieldOrText)
{
    ReportBand *b = band({bandIndex, -1});
    if (!b)
        return {};
    ReportObject obj;
    obj.kind = kind;
    // New objects start in the band's top left corner, 40 wide. The height depends on the kind: 0
    // for a line, 12 for a barcode, 20 for a picture and 5 for the rest.
    obj.rect = QRectF(0, 0, 40, kind == ReportObject::Kind::Line ? 0 : kind == ReportObject::Kind::Barcode ? 12 : kind == ReportObject::Kind::Picture ? 20 : 5);
    if (bindsField(kind))
        obj.field = fieldOrText;
    else
        obj.text = fieldOrText;
    b->objects.append(obj);
    m_modified = true;
    // The object was appended, so its index is the new size less one.
    return {bandIndex, int(b->objects.size()) - 1};
}

bool ReportDesign::removeObject(const Item &item)
{
    ReportBand *b = band(item);
    if (!b || !object(item))
        return false;
    // Later objects move down one: after removing object 1, the former object 2 is addressed as 1.
    b->objects.removeAt(item.object);
    m_modified = true;
    return true;
}

bool ReportDesign::save(QString *error)
{
    const QString path = ReportTemplates::filePath(m_name);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("Μη αποδεκτό όνομα αρχείου εκτύπωσης: %1").arg(m_name);
        return false;
    }
    const QByteArray text = m_tpl.toJson();
    // The text is parsed back before the disk is touched, so a layout that could not be read again
    // is refused and the existing file stays as it was.
    ReportTemplate check;
    if (!ReportTemplate::parse(text, &check, error))
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves the old layout intact. The modified flag then stays set.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Δεν ήταν δυνατή η αποθήκευση του αρχείου %1.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    m_modified = false;
    return true;
}

} // namespace kovira::report
