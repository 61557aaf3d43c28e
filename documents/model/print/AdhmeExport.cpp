/*
 * Writes one stored document's command text into a folder taken from the user's parameters, then
 * marks the document printed. exportAdhme is the driver: it checks folder parameter, switch,
 * folder on disk and file name in that order and returns at the first that fails, so the text is
 * not fetched until all four hold. The two small functions before it build the path and read the
 * switch without touching the database. Exceptions from the database calls end in its catch and
 * come back as an ordinary Failed result.
 */
#include "documents/model/print/AdhmeExport.h"

#include "core/model/session/Session.h"
#include "core/procedures/SessionProcedures.h"
#include "core/types/TextCodec.h"
#include "database/Procedure.h"
#include "documents/model/print/VoucherPrint.h"
#include "documents/procedures/print/FiscalProcedures.h"
#include "documents/procedures/print/VoucherPrintProcedures.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kovira::print {

// The user id goes in only when insert is exactly "user_id"; other text there is dropped, not
// written into the name. Stem "doc", insert "user_id", suffix ".txt" and user 7 give doc7.txt.
QString adhmeFileName(const QString &folder, const QString &stem, const QString &insert, const QString &suffix, qint64 userId)
{
    const QString name = stem + (insert == QLatin1String("user_id") ? QString::number(userId) : QString()) + suffix;
    return QDir(folder).filePath(name);
}

// A false result has two meanings, so callers must read *ok as well: "0" gives false with ok true,
// "yes" gives false with ok false. ok is written unconditionally and must not be null.
bool adhmeSwitch(const QString &text, bool *ok)
{
    const QString t = text.trimmed().toLower();
    *ok = t == QLatin1String("1") || t == QLatin1String("0") || t == QLatin1String("true") || t == QLatin1String("false");
    return t == QLatin1String("1") || t == QLatin1String("true");
}

namespace {

struct Values {
    QVariant v1, v2, v3;
};

Values parameter(Database &db, const Session &session, const QString &code)
{
    const ProcResult r = proc::SelectParameter(db, {.User_id = session.User_ID, .Parameter_Code = code});
    return {r.output(QStringLiteral("@Value1")), r.output(QStringLiteral("@Value2")), r.output(QStringLiteral("@Value3"))};
}

QString notSet(const char *code) { return QStringLiteral("Η παράμετρος %1 δεν έχει οριστεί σωστά.").arg(QLatin1String(code)); }

AdhmeResult refused(const QString &message) { return {AdhmeResult::Outcome::Refused, message, {}}; }

} // namespace

AdhmeResult exportAdhme(Database &db, const Session &session, qint64 voucherId, int type)
{
    try {
        const Values directory = parameter(db, session, QStringLiteral("ADHME_Directory"));
        const QString folder = directory.v1.toString().trimmed();
        if (directory.v1.isNull() || folder.isEmpty())
            return refused(notSet("ADHME_Directory"));
        const Values enable = parameter(db, session, QStringLiteral("ADHME_Enable"));
        if (enable.v1.isNull())
            return refused(notSet("ADHME_Enable"));
        bool ok = false;
        // Splits the two kinds of false: "0" is refused with the switched-off message, while
        // unreadable text such as "yes" falls through to the system error below.
        if (!adhmeSwitch(enable.v1.toString(), &ok) && ok)
            return refused(QStringLiteral("Η αποστολή στον φορολογικό μηχανισμό είναι απενεργοποιημένη (παράμετρος ADHME_Enable)."));
        if (!ok)
            return {AdhmeResult::Outcome::Failed, VoucherPrintJob::systemErrorText(), {}};
        if (!QFileInfo(folder).isDir())
            return refused(QStringLiteral("Δεν υπάρχει ο φάκελος :    ") + folder);
        const Values name = parameter(db, session, QStringLiteral("ADHME_Filename"));
        // Null in any of the three values is refused, an empty one is not. Stem and suffix
        // together must hold some text, otherwise the name would be the bare user id or nothing at
        // all.
        if (name.v1.isNull() || name.v2.isNull() || name.v3.isNull() || (name.v1.toString() + name.v3.toString()).trimmed().isEmpty())
            return refused(notSet("ADHME_Filename"));
        const QString path = adhmeFileName(folder, name.v1.toString(), name.v2.toString(), name.v3.toString(), session.User_ID);

        const ProcResult r = proc::VoucherGet4ADHMEPrint(db, {.User_id = session.User_ID, .Voucher_ID = voucherId, .Type = type});
        const QByteArray bytes = TextCodec::encode(r.resultSet(0).value(0, QStringLiteral("TxtOutput")).toString() + QStringLiteral("\r\n"),
                                                   Codepage::Windows1253);
        // Written beside the old file and renamed over it: a failed write leaves the old one
        // whole. Unbuffered, so a short write (a full disk) shows in write() and is never
        // lost in the flush of the commit.
        QSaveFile file(path);
        // The tests run left to right and stop at the first failure. Without a commit QSaveFile
        // drops its temporary file when it goes out of scope.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
            return {AdhmeResult::Outcome::Failed, VoucherPrintJob::systemErrorText(), path};
        // Comes after the commit, so a document whose file could not be written stays unmarked.
        proc::Voucher_SetIsPrinted(db, {.User_id = session.User_ID, .Voucher_id = voucherId});
        return {AdhmeResult::Outcome::Written, {}, path};
    } catch (const std::exception &) {
        return {AdhmeResult::Outcome::Failed, VoucherPrintJob::systemErrorText(), {}};
    }
}

} // namespace kovira::print
