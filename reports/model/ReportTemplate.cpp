/*
 * Reads print templates from JSON, writes them back, and finds them by name. ReportTemplate::parse
 * builds a template through bandsFrom and objectFrom, which call each other because a subreport
 * holds bands of its own; toJson goes the other way through bandsTo and objectTo. The writers
 * leave out most values that equal the readers' defaults, so a default has to change on both sides
 * together. ReportTemplates turns a name into a path under one of two folders and loads the file
 * there, or the built-in text when no such file exists. Failures return false with a Greek message
 * in *error, if one was passed.
 */
#include "reports/model/ReportTemplate.h"

#include "core/model/session/Workstation.h"
#include "reports/model/ReportGraphics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace kovira::report {

namespace {

// Pairs a band kind with its JSON name, for one table that serves both reading and writing.
struct KindName {
    ReportBand::Kind kind;
    const char *name;
};
// A band kind without a row here would be written with no type, and bandsFrom would then refuse
// the template.
constexpr KindName bandKinds[] = {
    {ReportBand::Kind::PageHeader, "pageHeader"}, {ReportBand::Kind::GroupHeader, "groupHeader"},
    {ReportBand::Kind::Detail, "detail"},         {ReportBand::Kind::GroupFooter, "groupFooter"},
    {ReportBand::Kind::Summary, "summary"},       {ReportBand::Kind::PageFooter, "pageFooter"},
};

// The same pairing for objects.
struct ObjectKindName {
    ReportObject::Kind kind;
    const char *name;
};
// Names must stay lower-case, because objectFrom lowers the type it reads before an exact
// comparison. A kind without a row would be written with no type and come back as a label.
constexpr ObjectKindName objectKinds[] = {
    {ReportObject::Kind::Label, "label"}, {ReportObject::Kind::Field, "field"},       {ReportObject::Kind::Line, "line"},
    {ReportObject::Kind::Rect, "rect"},   {ReportObject::Kind::SubReport, "subreport"},
    {ReportObject::Kind::RichText, "richtext"}, {ReportObject::Kind::Barcode, "barcode"},
    {ReportObject::Kind::Picture, "picture"},
};

// Missing keys, or a missing font object, give an empty family, size 0 and no styles, which are
// the values fontTo leaves out.
ReportFont fontFrom(const QJsonObject &o)
{
    ReportFont f;
    f.family = o.value(QStringLiteral("family")).toString();
    f.size = o.value(QStringLiteral("size")).toDouble(0);
    f.bold = o.value(QStringLiteral("bold")).toBool(false);
    f.italic = o.value(QStringLiteral("italic")).toBool(false);
    return f;
}

// Returns an empty object when nothing is set, and objectTo then omits the "font" key altogether.
QJsonObject fontTo(const ReportFont &f)
{
    QJsonObject o;
    if (!f.family.isEmpty())
        o.insert(QStringLiteral("family"), f.family);
    if (f.size > 0)
        o.insert(QStringLiteral("size"), f.size);
    if (f.bold)
        o.insert(QStringLiteral("bold"), true);
    if (f.italic)
        o.insert(QStringLiteral("italic"), true);
    return o;
}

// Combines one horizontal and one vertical flag. Missing or unknown words fall back to left and
// vertically centred, the two cases objectTo does not write.
Qt::Alignment alignFrom(const QJsonObject &o)
{
    Qt::Alignment h = Qt::AlignLeft;
    const QString a = o.value(QStringLiteral("align")).toString().toLower();
    if (a == QLatin1String("right"))
        h = Qt::AlignRight;
    else if (a == QLatin1String("center"))
        h = Qt::AlignHCenter;
    Qt::Alignment v = Qt::AlignVCenter;
    const QString va = o.value(QStringLiteral("valign")).toString().toLower();
    if (va == QLatin1String("top"))
        v = Qt::AlignTop;
    else if (va == QLatin1String("bottom"))
        v = Qt::AlignBottom;
    return h | v;
}

// Declared ahead because objectFrom needs it for the bands inside a subreport.
bool bandsFrom(const QJsonArray &array, QList<ReportBand> *out, QString *error);

// Fills *obj from one JSON object. On failure *obj may be half filled, so the caller must drop it,
// as bandsFrom does. A missing type reads as a label, but an unknown or empty one is refused.
bool objectFrom(const QJsonObject &o, ReportObject *obj, QString *error)
{
    const QString type = o.value(QStringLiteral("type")).toString(QStringLiteral("label")).toLower();
    bool known = false;
    for (const auto &k : objectKinds)
        if (type == QLatin1String(k.name)) {
            obj->kind = k.kind;
            known = true;
        }
    if (!known) {
        if (error)
            *error = QStringLiteral("Άγνωστο είδος αντικειμένου: %1").arg(type);
        return false;
    }
    obj->name = o.value(QStringLiteral("name")).toString();
    // Missing numbers read as 0, so an object without "w" and "h" loads with an empty rectangle.
    obj->rect = QRectF(o.value(QStringLiteral("x")).toDouble(), o.value(QStringLiteral("y")).toDouble(),
                       o.value(QStringLiteral("w")).toDouble(), o.value(QStringLiteral("h")).toDouble());
    obj->text = o.value(QStringLiteral("text")).toString();
    obj->field = o.value(QStringLiteral("field")).toString();
    obj->dataField = o.value(QStringLiteral("dataField")).toString();
    obj->format = o.value(QStringLiteral("format")).toString();
    obj->aggregate = o.value(QStringLiteral("aggregate")).toString().toLower();
    obj->prefix = o.value(QStringLiteral("prefix")).toString();
    obj->suffix = o.value(QStringLiteral("suffix")).toString();
    obj->align = alignFrom(o);
    obj->font = fontFrom(o.value(QStringLiteral("font")).toObject());
    obj->frame = o.value(QStringLiteral("frame")).toBool(false);
    obj->wrap = o.value(QStringLiteral("wrap")).toBool(false);
    obj->visible = o.value(QStringLiteral("visible")).toBool(true);
    obj->stretch = o.value(QStringLiteral("stretch")).toBool(false);
    obj->pipeline = o.value(QStringLiteral("pipeline")).toString();
    obj->symbology = o.value(QStringLiteral("symbology")).toString().toLower();
    obj->showText = o.value(QStringLiteral("showText")).toBool(true);
    // Checked while loading, so a misspelt symbology stops the template here and not at the first
    // print. An empty one passes, as it means Code 128.
    if (obj->kind == ReportObject::Kind::Barcode && !isKnownSymbology(obj->symbology)) {
        if (error)
            *error = QStringLiteral("Άγνωστο είδος γραμμωτού κώδικα: %1").arg(obj->symbology);
        return false;
    }
    // Only a subreport gets a band list, and it gets one even when "bands" is absent. findIn and
    // objectTo test this pointer to decide whether to go deeper.
    if (obj->kind == ReportObject::Kind::SubReport) {
        obj->bands = std::make_shared<QList<ReportBand>>();
        if (!bandsFrom(o.value(QStringLiteral("bands")).toArray(), obj->bands.get(), error))
            return false;
    }
    return true;
}

// Appends the bands to *out in file order. A failure leaves the bands read so far in *out, so
// parse passes the list of a local template. Unlike objects, a band without a type is refused.
bool bandsFrom(const QJsonArray &array, QList<ReportBand> *out, QString *error)
{
    for (const QJsonValue &v : array) {
        const QJsonObject b = v.toObject();
        ReportBand band;
        const QString type = b.value(QStringLiteral("type")).toString();
        bool known = false;
        for (const auto &k : bandKinds)
            if (type.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) {
                band.kind = k.kind;
                known = true;
            }
        if (!known) {
            if (error)
                *error = QStringLiteral("Άγνωστο είδος ζώνης: %1").arg(type);
            return false;
        }
        band.height = b.value(QStringLiteral("height")).toDouble();
        band.group = b.value(QStringLiteral("group")).toString();
        // toInt falls back to 1 when the value is missing or is not a whole number, so 2.5 reads
        // as one column.
        band.columns = b.value(QStringLiteral("columns")).toInt(1);
        band.columnWidth = b.value(QStringLiteral("columnWidth")).toDouble(0);
        band.columnGap = b.value(QStringLiteral("columnGap")).toDouble(0);
        if (band.columns < 1 || band.columns > 20 || band.columnWidth < 0 || band.columnGap < 0) {
            if (error)
                *error = QStringLiteral("Μη αποδεκτές στήλες ζώνης: %1").arg(band.columns);
            return false;
        }
        // Heights are millimetres. Zero is accepted and is also what a missing height gives;
        // whether the band fits the page is tested later in parse, once the page is known.
        if (band.height < 0 || band.height > 1000) {
            if (error)
                *error = QStringLiteral("Μη αποδεκτό ύψος ζώνης: %1").arg(band.height);
            return false;
        }
        for (const QJsonValue &ov : b.value(QStringLiteral("objects")).toArray()) {
            ReportObject obj;
            if (!objectFrom(ov.toObject(), &obj, error))
                return false;
            band.objects.append(std::move(obj));
        }
        out->append(std::move(band));
    }
    return true;
}

// Declared ahead because objectTo and bandsTo call each other for subreports.
QJsonArray bandsTo(const QList<ReportBand> &bands);

// The reverse of objectFrom. The rectangle is written in full, while texts and flags appear only
// when they differ from what the reader assumes for a missing key.
QJsonObject objectTo(const ReportObject &obj)
{
    QJsonObject o;
    for (const auto &k : objectKinds)
        if (k.kind == obj.kind)
            o.insert(QStringLiteral("type"), QLatin1String(k.name));
    // An empty string and a missing key read back the same, so empty values are left out.
    auto put = [&o](const char *key, const QString &value) {
        if (!value.isEmpty())
            o.insert(QLatin1String(key), value);
    };
    put("name", obj.name);
    o.insert(QStringLiteral("x"), obj.rect.x());
    o.insert(QStringLiteral("y"), obj.rect.y());
    o.insert(QStringLiteral("w"), obj.rect.width());
    o.insert(QStringLiteral("h"), obj.rect.height());
    put("text", obj.text);
    put("field", obj.field);
    put("dataField", obj.dataField);
    put("format", obj.format);
    put("aggregate", obj.aggregate);
    put("prefix", obj.prefix);
    put("suffix", obj.suffix);
    // Left and vertically centred are the reader's defaults, so neither gets a key.
    if (obj.align & Qt::AlignRight)
        o.insert(QStringLiteral("align"), QStringLiteral("right"));
    else if (obj.align & Qt::AlignHCenter)
        o.insert(QStringLiteral("align"), QStringLiteral("center"));
    if (obj.align & Qt::AlignTop)
        o.insert(QStringLiteral("valign"), QStringLiteral("top"));
    else if (obj.align & Qt::AlignBottom)
        o.insert(QStringLiteral("valign"), QStringLiteral("bottom"));
    const QJsonObject font = fontTo(obj.font);
    if (!font.isEmpty())
        o.insert(QStringLiteral("font"), font);
    if (obj.frame)
        o.insert(QStringLiteral("frame"), true);
    if (obj.wrap)
        o.insert(QStringLiteral("wrap"), true);
    if (!obj.visible)
        o.insert(QStringLiteral("visible"), false);
    if (obj.stretch)
        o.insert(QStringLiteral("stretch"), true);
    put("pipeline", obj.pipeline);
    put("symbology", obj.symbology);
    // The reader's default is true, so only a barcode with its text turned off needs the key.
    if (obj.kind == ReportObject::Kind::Barcode && !obj.showText)
        o.insert(QStringLiteral("showText"), false);
    if (obj.bands)
        o.insert(QStringLiteral("bands"), bandsTo(*obj.bands));
    return o;
}

// The reverse of bandsFrom, keeping the order of bands and objects.
QJsonArray bandsTo(const QList<ReportBand> &bands)
{
    QJsonArray out;
    for (const ReportBand &band : bands) {
        QJsonObject b;
        for (const auto &k : bandKinds)
            if (k.kind == band.kind)
                b.insert(QStringLiteral("type"), QLatin1String(k.name));
        b.insert(QStringLiteral("height"), band.height);
        if (!band.group.isEmpty())
            b.insert(QStringLiteral("group"), band.group);
        // A single-column band leaves out all three keys and reads back with 1 column, width 0 and
        // gap 0.
        if (band.columns > 1) {
            b.insert(QStringLiteral("columns"), band.columns);
            b.insert(QStringLiteral("columnWidth"), band.columnWidth);
            b.insert(QStringLiteral("columnGap"), band.columnGap);
        }
        QJsonArray objects;
        for (const ReportObject &obj : band.objects)
            objects.append(objectTo(obj));
        b.insert(QStringLiteral("objects"), objects);
        out.append(b);
    }
    return out;
}

// Searches depth first: an object's own name is compared before the bands nested in it, and the
// first match wins when names repeat. Case is ignored. The result points into the band's list, so
// adding or removing objects there can leave it dangling.
ReportObject *findIn(QList<ReportBand> &bands, const QString &name)
{
    for (ReportBand &band : bands)
        for (ReportObject &obj : band.objects) {
            if (obj.name.compare(name, Qt::CaseInsensitive) == 0)
                return &obj;
            if (obj.bands)
                if (ReportObject *inner = findIn(*obj.bands, name))
                    return inner;
        }
    return nullptr;
}

} // namespace

// Builds the template in a local and moves it to *out as the last step, so a failed parse leaves
// the caller's template as it was.
bool ReportTemplate::parse(const QByteArray &text, ReportTemplate *out, QString *error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = QStringLiteral("Μη αναγνώσιμο αρχείο εκτύπωσης (θέση %1): %2").arg(pe.offset).arg(pe.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    ReportTemplate t;
    t.name = root.value(QStringLiteral("name")).toString();
    const QJsonObject page = root.value(QStringLiteral("page")).toObject();
    const QJsonValue size = page.value(QStringLiteral("size"));
    // The size is either [width, height] in millimetres or a paper name. An array that is too
    // short yields 0 for the missing side and fails the range test.
    if (size.isArray()) {
        const QJsonArray wh = size.toArray();
        const QSizeF mm(wh.at(0).toDouble(), wh.at(1).toDouble());
        if (mm.width() < 10 || mm.height() < 10 || mm.width() > 2000 || mm.height() > 2000) {
            if (error)
                *error = QStringLiteral("Μη αποδεκτό μέγεθος σελίδας.");
            return false;
        }
        // ExactMatch keeps the given size; a fuzzy match could replace it with a standard paper of
        // nearly the same measures.
        t.pageSize = QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    } else {
        // Other names than A5, A3 and LETTER, or no size at all, give A4.
        const QString s = size.toString(QStringLiteral("A4")).toUpper();
        t.pageSize = QPageSize(s == QLatin1String("A5") ? QPageSize::A5 : s == QLatin1String("A3") ? QPageSize::A3
                               : s == QLatin1String("LETTER") ? QPageSize::Letter : QPageSize::A4);
    }
    t.orientation = page.value(QStringLiteral("orientation")).toString().compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0
        ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QJsonArray m = page.value(QStringLiteral("margins")).toArray();
    // The order is left, top, right, bottom, as toJson writes it. With any other count the
    // template's initial margins stay.
    if (m.size() == 4)
        t.margins = QMarginsF(m.at(0).toDouble(), m.at(1).toDouble(), m.at(2).toDouble(), m.at(3).toDouble());
    const QJsonObject font = root.value(QStringLiteral("font")).toObject();
    t.fontFamily = font.value(QStringLiteral("family")).toString(t.fontFamily);
    t.fontSize = font.value(QStringLiteral("size")).toDouble(t.fontSize);
    if (!bandsFrom(root.value(QStringLiteral("bands")).toArray(), &t.bands, error))
        return false;
    const QSizeF pageMm = t.pageSizeMm();
    // Margins, page headers and page footers take their height from the page, and each other band
    // must fit alone in what remains. On a 297 mm page with margins of 10 and 10, a header of 20
    // and a footer of 15, fixed is 55, so a band of 242 mm passes and one of 243 is refused.
    qreal fixed = t.margins.top() + t.margins.bottom();
    for (const ReportBand &b : t.bands)
        if (b.kind == ReportBand::Kind::PageHeader || b.kind == ReportBand::Kind::PageFooter)
            fixed += b.height;
    for (const ReportBand &b : t.bands)
        if (b.kind != ReportBand::Kind::PageHeader && b.kind != ReportBand::Kind::PageFooter && fixed + b.height > pageMm.height()) {
            if (error)
                *error = QStringLiteral("Η ζώνη δεν χωράει στη σελίδα (ύψος %1 mm).").arg(b.height);
            return false;
        }
    *out = std::move(t);
    return true;
}

// Reads the whole file and hands it to parse, whose guarantee that *out changes only on success
// holds here too. The message for a file that does not open names the file without its folder.
bool ReportTemplate::fromFile(const QString &path, ReportTemplate *out, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Δεν βρέθηκε το αρχείο εκτύπωσης: %1").arg(QFileInfo(path).fileName());
        return false;
    }
    return parse(f.readAll(), out, error);
}

// Produces text that parse accepts. A named paper comes out as its measures, so A5 is written as
// [148, 210].
QByteArray ReportTemplate::toJson() const
{
    QJsonObject root;
    root.insert(QStringLiteral("name"), name);
    QJsonObject page;
    // This is the size before turning, not pageSizeMm(), because the orientation is written beside
    // it and applied after reading. A4 landscape gives [210, 297] with "landscape"; writing the
    // turned size would swap the sides twice.
    const QSizeF mm = pageSize.size(QPageSize::Millimeter);
    page.insert(QStringLiteral("size"), QJsonArray{mm.width(), mm.height()});
    page.insert(QStringLiteral("orientation"), orientation == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    page.insert(QStringLiteral("margins"), QJsonArray{margins.left(), margins.top(), margins.right(), margins.bottom()});
    root.insert(QStringLiteral("page"), page);
    root.insert(QStringLiteral("font"), QJsonObject{{QStringLiteral("family"), fontFamily}, {QStringLiteral("size"), fontSize}});
    root.insert(QStringLiteral("bands"), bandsTo(bands));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Looks inside subreports too and returns null when no object has the name. The template keeps
// ownership.
ReportObject *ReportTemplate::object(const QString &name) { return findIn(bands, name); }

const ReportObject *ReportTemplate::object(const QString &name) const
{
    // Reuses the search of the other overload; the caller still receives a const pointer.
    return const_cast<ReportTemplate *>(this)->object(name);
}

// Collects from each top-level band of that kind, in template order, without entering subreports
// as object() does. The pointers stay good only while the bands' object lists are unchanged.
QList<ReportObject *> ReportTemplate::objects(ReportBand::Kind kind)
{
    QList<ReportObject *> out;
    for (ReportBand &band : bands)
        if (band.kind == kind)
            for (ReportObject &obj : band.objects)
                out.append(&obj);
    return out;
}

// Gives the first top-level band of the kind, or null; later bands of the same kind are reached
// only through the list itself.
const ReportBand *ReportTemplate::band(ReportBand::Kind kind) const
{
    for (const ReportBand &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

// The page as it is read, with the sides swapped for landscape: A4 becomes 297 x 210. Margins are
// not turned, so parse sets the top and bottom ones against this height.
QSizeF ReportTemplate::pageSizeMm() const
{
    const QSizeF s = pageSize.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

// Accepts only a single path component. Separators and the drive colon are refused, and so is ".."
// anywhere, which also rules out a name like "a..b". Outer spaces are ignored in the test but not
// removed from the caller's string.
bool ReportTemplates::isSafeName(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty() || n == QLatin1String(".") || n.contains(QLatin1String("..")) || n.contains(u'/') || n.contains(u'\\')
        || n.contains(u':') || n.contains(QChar(0)))
        return false;
    return true;
}

// Splits an optional folder from the file name. A plain name belongs to RTMs, and the only folder
// that may be written out is prescriptionFolder(). *folder and *file are set only on success, and
// either may be null.
bool ReportTemplates::split(const QString &name, QString *folder, QString *file)
{
    QString n = name.trimmed();
    n.replace(u'\\', u'/');
    // Only the first slash divides the name. A second one stays in base, where isSafeName refuses
    // it, so deeper paths cannot get through.
    const qsizetype slash = n.indexOf(u'/');
    QString dir = QStringLiteral("RTMs"), base = n;
    if (slash >= 0) {
        dir = n.left(slash);
        base = n.mid(slash + 1);
        if (dir.compare(prescriptionFolder(), Qt::CaseInsensitive) != 0)
            return false;
        // Takes the folder's own spelling in place of the caller's, which matters where file names
        // are case-sensitive.
        dir = prescriptionFolder();
    }
    if (!isSafeName(base))
        return false;
    if (folder)
        *folder = dir;
    if (file)
        *file = base.trimmed();
    return true;
}

// An empty result means the name was refused, and the callers below test for that. A path that
// comes back says nothing about whether the file exists.
QString ReportTemplates::filePath(const QString &name)
{
    QString folder, file;
    if (!split(name, &folder, &file))
        return {};
    return QDir(Workstation::path(folder)).filePath(file);
}

// Follows the same order as load: a refused name is false, then a file on disk or a built-in text
// is enough. The content is not parsed, so load can still fail.
bool ReportTemplates::exists(const QString &name)
{
    const QString path = filePath(name);
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isFile() || !builtIn(name).isEmpty();
}

bool ReportTemplates::load(const QString &name, ReportTemplate *out, QString *error)
{
    const QString path = filePath(name);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("Μη αποδεκτό όνομα αρχείου εκτύπωσης: %1").arg(name);
        return false;
    }
    // A file on disk takes precedence over the built-in text. If that file does not parse, its
    // error is returned and the built-in one is not tried.
    if (QFileInfo(path).isFile())
        return ReportTemplate::fromFile(path, out, error);
    const QByteArray text = builtIn(name);
    if (text.isEmpty()) {
        if (error)
            *error = QStringLiteral("Δεν βρέθηκε το αρχείο εκτύπωσης: %1").arg(name);
        return false;
    }
    return ReportTemplate::parse(text, out, error);
}

// Puts a template on disk only where there is none. An existing file counts as success and is
// neither read nor changed, so edits made to it survive.
bool ReportTemplates::writeMissing(const QString &name, const ReportTemplate &layout, QString *error)
{
    const QString path = filePath(name);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("Μη αποδεκτό όνομα αρχείου εκτύπωσης: %1").arg(name);
        return false;
    }
    if (QFileInfo(path).isFile())
        return true;
    // The result is not tested because a folder that could not be made shows up as a failed open
    // below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves no partial template for load to prefer over the built-in one.
    QSaveFile file(path);
    const QByteArray text = layout.toJson();
    // The order counts: commit runs only after the file opened and every byte was accepted. On an
    // earlier failure the temporary file is discarded when the object goes out of scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Δεν ήταν δυνατή η αποθήκευση του αρχείου %1.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace kovira::report
