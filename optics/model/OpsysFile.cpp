/*
 * Turns the bytes of an Opsys export into a list of jobs. The bytes are decoded to text, then read
 * walks the lines with at most one job open: a "[" line opens it, segment lines fill it and the
 * end segment moves it to the result. Field values are cut out by code and converted by small
 * strict parsers that return nullopt on bad text. Such a value abandons the whole read, while a
 * job that is merely unfinished is counted and skipped.
 */
#include "optics/model/OpsysFile.h"

#include "core/types/TextCodec.h"

#include <QStringConverter>

namespace kovira::optics::opsys {

namespace {

// Accepts only ASCII 0 to 9, where QChar::isDigit would also take digits of other scripts. An
// empty text is refused, so a lone sign never passes as a number.
bool digits(QStringView t)
{
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return !t.isEmpty();
}

QString joinedLines(const QStringList &lines) { return lines.join(QStringLiteral("\r\n")); }

// Where a job's reading stands: the job itself and its lens and frame lines.
struct Open {
    // The lines are kept outside the job because its info text is put together only when the job
    // closes, whatever order the segments came in.
    Job job;
    QStringList rightLines, leftLines, frameLines;
};

const QString kDashes = QString(22, u'-');

} // namespace

// The added bar gives the last field an end like the others. In "SEGMENT1=|10-0125|11+0050", code
// "|10" gives "-0125" and "|11" gives "+0050". A missing field and an empty one both return an
// empty text.
QString field(QStringView line, QStringView code)
{
    const QString withBar = line.toString() + u'|';
    const qsizetype at = withBar.indexOf(code);
    if (at < 0)
        return {};
    const qsizetype from = at + code.size();
    const qsizetype end = withBar.indexOf(u'|', from);
    return withBar.mid(from, end - from);
}

// Besides a sign with four digits, four or five digits without a sign are read: "0125" is 1.25 and
// "12345" is 123.45. "+125" is refused, since a sign is split off only at a length of five. An
// empty text is refused too.
std::optional<Money> dioptres(QStringView text)
{
    const QStringView t = text.trimmed();
    int sign = 1;
    QStringView number;
    if (t.size() == 5 && (t.front() == u'-' || t.front() == u'+')) {
        sign = t.front() == u'-' ? -1 : 1;
        number = t.mid(1);
    } else if (t.size() == 5 || t.size() == 4) {
        number = t;
    } else {
        return std::nullopt;
    }
    if (!digits(number))
        return std::nullopt;
    // Stays in integers so no binary rounding enters: "-0125" becomes -125 hundredths. This needs
    // Money::Scale to be a multiple of 100.
    return Money::fromRaw(sign * number.toLongLong() * (Money::Scale / 100)); // two implied decimals
}

std::optional<Money> tenths(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.size() != 3 || !digits(t))
        return std::nullopt;
    return Money::fromRaw(t.toLongLong() * (Money::Scale / 10)); // one implied decimal
}

// At most nine digits are taken, so the largest value, 999999999, fits a 32-bit int and toInt
// cannot overflow.
std::optional<int> whole(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return 0;
    const bool negative = t.front() == u'-';
    const QStringView number = t.front() == u'-' || t.front() == u'+' ? t.mid(1) : t;
    if (!digits(number) || number.size() > 9)
        return std::nullopt;
    const int n = number.toInt();
    return negative ? -n : n;
}

QDate jobDate(QStringView text) { return QDate::fromString(text.left(8).toString(), QStringLiteral("yyyyMMdd")); }

QString decodeFile(const QByteArray &bytes)
{
    if (const auto bom = QStringConverter::encodingForData(bytes); bom) {
        // ConvertInitialBom keeps the mark as the first character instead of dropping it, which is
        // why it is removed below. Left in place, it would stop a first line from being recognised
        // by its "[".
        auto decode = QStringDecoder(*bom, QStringConverter::Flag::ConvertInitialBom);
        QString text = decode(bytes);
        if (text.startsWith(QChar::ByteOrderMark))
            text.remove(0, 1);
        return text;
    }
    return TextCodec::decode(bytes, Codepage::Windows1253);
}

ReadResult read(const QString &text)
{
    ReadResult out;
    std::optional<Open> open;
    const QStringList lines = text.split(u'\n');
    // The first bad value ends the read: its line and a Greek message, and no jobs.
    auto bad = [&](int line, const QString &what, const QString &value) {
        // Jobs already completed are dropped too, so a caller never sees part of a file.
        out.jobs.clear();
        out.errorLine = line;
        // Value and description go in through one arg call, so a "%3" inside the file's own value
        // is not taken for a placeholder.
        out.error = QStringLiteral("Γραμμή %1 του αρχείου: η τιμή «%2» δεν είναι έγκυρη (%3).\nΔεν εισήχθη καμία συνταγή.").arg(line).arg(value, what);
        return out;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        QString line = lines.at(i);
        // Splitting at the line feed leaves the carriage return of CR LF files, which would
        // otherwise end up in the line's last field.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u'[')) {
            // A new "[" while a job is open means the earlier one never reached its end segment.
            // It is counted, and emplace then replaces it with an empty one.
            if (open)
                ++out.incomplete;
            open.emplace();
            const qsizetype close = line.indexOf(u']');
            open->job.line = number;
            // "[A17]" has its bracket at 4, so three characters from 1 give "A17". Without a
            // closing bracket the code stays empty, and the job is later counted as incomplete
            // even if its end segment comes.
            open->job.code = close > 0 ? line.mid(1, close - 1) : QString();
            continue;
        }
        if (!open || !line.startsWith(QLatin1String("SEGMENT")))
            continue;
        Job &job = open->job;
        auto f = [&line](const char *code) { return field(line, QString::fromLatin1(code)); };
        if (line.startsWith(QLatin1String("SEGMENT99=99"))) {
            // Headings are put in front at closing time, so they appear even for a segment the job
            // did not have.
            open->rightLines.prepend(QStringLiteral("Δ.Ο ") + kDashes);
            open->leftLines.prepend(QStringLiteral("Α.Ο ") + kDashes);
            open->frameLines.prepend(QStringLiteral("ΣΤΟΙΧΕΙΑ ΣΚΕΛΕΤΟΥ ") + kDashes);
            job.info = joinedLines(open->rightLines + open->leftLines + open->frameLines);
            if (job.code.isEmpty())
                ++out.incomplete;
            else
                out.jobs << job;
            // job refers into open, so the reset has to follow the copy into the result.
            open.reset();
        } else if (line.startsWith(QLatin1String("SEGMENT10="))) {
            open->frameLines.clear();
            // The order of the codes is the order of the lines in the info text, not that of the
            // fields in the segment.
            for (const char *code : {"|04", "|05", "|02", "|03", "|09"})
                open->frameLines << f(code).trimmed();
        } else if (line.startsWith(QLatin1String("SEGMENT12="))) {
            job.lastName = f("|04").trimmed();
            job.firstName = f("|05").trimmed();
            job.address = f("|09").trimmed();
            job.zipcode = f("|12").trimmed();
            job.city = f("|13").trimmed();
            job.phone1 = f("|14").trimmed();
            job.phone2 = f("|15").trimmed();
        } else if (line.startsWith(QLatin1String("SEGMENT0="))) {
            job.date = jobDate(f("|10"));
            // A date segment with a bad date ends the read, but a job without that segment passes
            // with an invalid QDate.
            if (!job.date.isValid())
                return bad(number, QStringLiteral("ημερομηνία"), f("|10"));
        } else if (line.startsWith(QLatin1String("SEGMENT1=")) || line.startsWith(QLatin1String("SEGMENT2="))) {
            // "SEGMENT" is seven characters long, so index 7 holds the digit that tells the eyes
            // apart.
            const bool right = line.at(7) == u'1';
            Eye &eye = right ? job.right : job.left;
            const QString side = right ? QStringLiteral("δεξιού") : QStringLiteral("αριστερού");
            const auto sph = dioptres(f("|10")), cyl = dioptres(f("|11"));
            // Only the first two characters of the diameter field count: "6570" gives 65. An
            // absent axis or diameter reads as 0, whereas an absent SPH, CYL or ADD fails the
            // checks below.
            const auto axis = whole(f("|12")), diameter = whole(f("|92").trimmed().left(2));
            const auto add = tenths(f("|13"));
            if (!sph)
                return bad(number, QStringLiteral("SPH ") + side, f("|10"));
            if (!cyl)
                return bad(number, QStringLiteral("CYL ") + side, f("|11"));
            if (!axis)
                return bad(number, QStringLiteral("AXIS ") + side, f("|12"));
            if (!add)
                return bad(number, QStringLiteral("ADD ") + side, f("|13"));
            if (!diameter)
                return bad(number, QStringLiteral("διάμετρος ") + side, f("|92"));
            eye.sph = *sph;
            eye.cyl = *cyl;
            eye.axis = *axis;
            eye.add = *add;
            eye.diameter = *diameter;
            eye.read = true;
            QStringList &lensLines = right ? open->rightLines : open->leftLines;
            // A repeated segment for the same eye replaces the earlier lines rather than adding to
            // them, as its values do.
            lensLines.clear();
            for (const char *code : {"|06", "|35", "|40", "|49", "|58"})
                lensLines << f(code);
        } else if (line.startsWith(QLatin1String("SEGMENT8=")) || line.startsWith(QLatin1String("SEGMENT9="))) {
            const bool right = line.at(7) == u'8';
            Eye &eye = right ? job.right : job.left;
            const QString side = right ? QStringLiteral("δεξιού") : QStringLiteral("αριστερού");
            // These segments fill only pd and height; they do not set the eye's read flag.
            const auto pd = tenths(f("|10")), height = tenths(f("|11"));
            if (!pd)
                return bad(number, QStringLiteral("PD ") + side, f("|10"));
            if (!height)
                return bad(number, QStringLiteral("ύψος ") + side, f("|11"));
            eye.pd = *pd;
            eye.height = *height;
        }
    }
    if (open)
        ++out.incomplete;
    return out;
}

} // namespace kovira::optics::opsys
