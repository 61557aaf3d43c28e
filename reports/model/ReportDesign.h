#pragma once

#include "reports/model/ReportDocument.h"

namespace kovira::report {

// The end-user designer's edit buffer over one layout of RTMs/: the layout as the printer
// would take it (the RTMs/ file, else the built-in of that name), changed in place, and saved
// back to RTMs/<name> only when it still reads as a layout.
class ReportDesign {
public:
    explicit ReportDesign(QString fileName);

    bool load(QString *error = nullptr);
    const QString &fileName() const { return m_name; }
    ReportTemplate &layout() { return m_tpl; }
    bool modified() const { return m_modified; }
    void touch() { m_modified = true; }

    // The bands and their objects in order: {band, -1} for a band, {band, object} for its objects.
    struct Item {
        int band = -1;
        int object = -1;
        bool operator==(const Item &) const = default;
    };
    QList<Item> items() const;
    QString caption(const Item &item) const;
    ReportBand *band(const Item &item);
    ReportObject *object(const Item &item);

    // A new field of that column (or a label of that text) at the top left of the band;
    // returns where it went.
    Item addObject(int band, ReportObject::Kind kind, const QString &fieldOrText);
    bool removeObject(const Item &item);
    // Kinds that show a column of the row (a field, a barcode, a picture) rather than a text.
    static bool bindsField(ReportObject::Kind kind)
    {
        return kind == ReportObject::Kind::Field || kind == ReportObject::Kind::Barcode || kind == ReportObject::Kind::Picture;
    }

    // Writes RTMs/<name> through a temporary file, so a failed save leaves the old file.
    bool save(QString *error = nullptr);

private:
    QString m_name;
    ReportTemplate m_tpl;
    bool m_modified = false;
};

} // namespace kovira::report
