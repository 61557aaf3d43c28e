/*
 * Reads the active row of Updates into a version, a date and a state, and takes the memory figures
 * from /proc/meminfo.
 */
#include "admin/model/AboutInfo.h"

#include "database/Database.h"

#include <QDateTime>
#include <QFile>
#include <QSqlQuery>

namespace kovira {

AboutInfo AboutInfo::read(Database &db)
{
    AboutInfo info;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT Update_Version, Update_date FROM Updates WHERE Update_isActive = 1 ORDER BY Update_id"));
    int rows = 0;
    while (q.next()) {
        if (++rows == 1) {
            info.version = q.value(0).toString();
            const QVariant d = q.value(1);
            // A date stored as text is cut to 19 characters, as in 2024-03-05T10:20:30, so a
            // fraction or zone suffix does not reach the parser.
            const QDateTime dt = d.metaType().id() == QMetaType::QString ? QDateTime::fromString(d.toString().left(19), Qt::ISODate) : d.toDateTime();
            info.date = dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : d.toString();
        }
    }
    info.state = rows == 1 ? State::One : rows == 0 ? State::None : State::Several;
    // With several active rows the text of the first one is dropped here.
    if (info.state != State::One)
        info.version.clear(), info.date.clear();
    return info;
}

namespace {

qint64 meminfo(const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // "MemTotal: 16384000 kB" gives 16384000 / 1024 = 16000 MiB.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong() / 1024;
    return 0;
}

} // namespace

qint64 AboutInfo::availableMemoryMiB() { return meminfo("MemAvailable"); }
qint64 AboutInfo::totalMemoryMiB() { return meminfo("MemTotal"); }

} // namespace kovira
