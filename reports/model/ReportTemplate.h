#pragma once

// A band report layout, kept in files of the program's own text format (".rtm", JSON):
//
//   {
//     "name": "invoice",
//     "page": {"size": "A4" | "A5" | "Letter" | [width, height],   // millimetres
//              "orientation": "portrait" | "landscape",
//              "margins": [left, top, right, bottom]},             // millimetres
//     "font": {"family": "DejaVu Sans", "size": 8},                // default font (points)
//     "bands": [ band, ... ]
//   }
//
// band:   {"type": "pageHeader" | "groupHeader" | "detail" | "groupFooter" | "summary" | "pageFooter",
//          "height": mm, "group": "field" (group bands), "objects": [ object, ... ],
//          "columns": n, "columnWidth": mm, "columnGap": mm}   // detail: rows across n columns (label sheets)
//         The page header and footer print on every page, the detail once per row, a group
//         header when its field's value changes (footer before the next header), the summary
//         after the last row. A band that would cross the page footer starts a new page; one
//         with subreports starts where it is and goes on over the next pages between its rows.
// object: {"type": "label" | "field" | "line" | "rect" | "subreport" | "richtext" | "barcode" | "picture",
//          "name": "PaperTitle",               // callers and the print options find objects by name
//          "x": mm, "y": mm, "w": mm, "h": mm,  // inside the band
//          "text": "...",                      // label; {page}, {pages}, {copy}, {copyTitle}, {printed} expand
//          "field": "voucher_number",          // field: the column of the band's pipeline
//          "dataField": "column",              // label: hidden with that column (hidden data fields)
//          "format": "#,0.00" | "0.00" | "0" | "date" | "time" | "datetime" | "text",
//          "aggregate": "sum" | "count",       // field in a group footer (its group) or elsewhere (all rows)
//          "prefix": "...", "suffix": "...",
//          "align": "left" | "right" | "center", "valign": "top" | "middle" | "bottom",
//          "font": {"size": 10, "bold": true, "italic": false, "family": "..."},
//          "frame": false, "wrap": false, "visible": true,
//          "pipeline": "VouchersVats_pipe", "bands": [ ... ]   // subreport: its own bands over that pipeline
//          "stretch": true                      // richtext: the band grows with the text, over pages
//         }
// barcode: the "field" of the row (or the "text" when no field), "symbology": "code128" (the
// default) | "ean13", drawn as bars; "showText": false leaves out the digits under them.
// picture: the image bytes of the "field" (a logo), scaled into the box keeping its shape;
// bytes that are not a readable picture under the database's size rule leave an empty box.
// richtext: "text" is Qt rich text (HTML) or plain text; a merge field «column» is replaced by
// that column of the band's row (escaped), so letters and contracts merge a party's data.
// Unknown keys are ignored, so newer files still load.

#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

namespace kovira::report {

struct ReportFont {
    QString family;     // empty: the report's default
    qreal size = 0;     // points; 0: the report's default
    bool bold = false;
    bool italic = false;
};

struct ReportBand;

struct ReportObject {
    enum class Kind { Label, Field, Line, Rect, SubReport, RichText, Barcode, Picture };
    Kind kind = Kind::Label;
    QString name;
    QRectF rect; // millimetres, relative to the band
    QString text;
    QString field;
    QString dataField;
    QString format;
    QString aggregate;
    QString prefix, suffix;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    ReportFont font;
    bool frame = false;
    bool wrap = false;
    bool visible = true;
    bool stretch = false;                    // richtext
    QString symbology;                       // barcode: "code128" (empty) or "ean13"
    bool showText = true;                    // barcode: the digits under the bars
    QString pipeline;                        // subreport
    std::shared_ptr<QList<ReportBand>> bands; // subreport's own bands
};

struct ReportBand {
    enum class Kind { PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
    Kind kind = Kind::Detail;
    qreal height = 0; // millimetres
    QString group;    // group bands: the field whose change starts a group
    QList<ReportObject> objects;
    int columns = 1;        // detail: rows placed across this many columns, then down
    qreal columnWidth = 0;  // millimetres
    qreal columnGap = 0;
};

class ReportTemplate {
public:
    QString name;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10}; // millimetres
    QString fontFamily = QStringLiteral("DejaVu Sans");
    qreal fontSize = 8;
    QList<ReportBand> bands;

    // The JSON text above; false and *error (Greek) when it does not parse.
    static bool parse(const QByteArray &text, ReportTemplate *out, QString *error = nullptr);
    static bool fromFile(const QString &path, ReportTemplate *out, QString *error = nullptr);
    QByteArray toJson() const;

    // The first object of that name (case-insensitive) in any band or subreport, or null.
    ReportObject *object(const QString &name);
    const ReportObject *object(const QString &name) const;
    QList<ReportObject *> objects(ReportBand::Kind kind);
    const ReportBand *band(ReportBand::Kind kind) const;

    QSizeF pageSizeMm() const; // oriented
};

// Templates by file name: the workstation's RTMs/<name> first, then the built-in layout of
// that name ("invoice.rtm", "envelope.rtm"). A name is one file name: anything with a path
// separator or "..", or empty, is refused, so a setting from the database never reaches
// files outside RTMs/. The measurement prints keep theirs in a second folder, named
// "PrescriptionRTM/<name>" (or with a backslash) under the same rules for the file name.
class ReportTemplates {
public:
    static bool isSafeName(const QString &name);
    // The folders a name may start with; RTMs is the one of a bare name.
    static QString prescriptionFolder() { return QStringLiteral("PrescriptionRTM"); }
    // The folder and the file of a name; false for an unsafe file name or another folder.
    static bool split(const QString &name, QString *folder, QString *file);
    static QString filePath(const QString &name); // empty for an unsafe name
    static bool exists(const QString &name);      // a file, or a built-in
    static bool load(const QString &name, ReportTemplate *out, QString *error = nullptr);
    // A design's starting point: the layout written to the name's file unless one is there;
    // false (and *error) for an unsafe name or a file that cannot be written.
    static bool writeMissing(const QString &name, const ReportTemplate &layout, QString *error = nullptr);
    static QByteArray builtIn(const QString &name); // empty when there is none
    static QStringList builtInNames();
};

} // namespace kovira::report
