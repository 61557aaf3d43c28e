#include "documents/model/save/DocumentSaver.h"
#include "documents/procedures/save/StoreProcedures.h"

#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/types/IniFile.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "documents/model/session/DocumentSession.h"

#include <QFileInfo>

namespace kovira::docs {

namespace {

QString kindName(DbError::Kind kind)
{
    switch (kind) {
    case DbError::Kind::Connection: return QStringLiteral("Connection");
    case DbError::Kind::Statement: return QStringLiteral("Statement");
    case DbError::Kind::UnknownProcedure: return QStringLiteral("UnknownProcedure");
    case DbError::Kind::UnknownParameter: return QStringLiteral("UnknownParameter");
    case DbError::Kind::MissingParameter: return QStringLiteral("MissingParameter");
    case DbError::Kind::Procedure: return QStringLiteral("Procedure");
    case DbError::Kind::Retry: return QStringLiteral("Retry");
    }
    return {};
}

QVariantMap headerForStore(DocumentSession &s)
{
    QVariantMap values = s.header();
    values.remove(QStringLiteral("Voucher_id"));
    return values;
}

// The upload mark of Offline.ini ([Sync] Vouchers=1). Set before the store, so a stored
// document is never left unmarked; a refused store puts the earlier value back.
class OfflineMark {
public:
    explicit OfflineMark(bool offline) : m_path(Workstation::offlineIniPath())
    {
        m_active = offline && QFileInfo::exists(m_path);
    }
    // False when the file cannot be written: the store must not go on unmarked.
    bool set()
    {
        if (!m_active)
            return true;
        if (!m_ini.load(m_path))
            return false;
        m_had = m_ini.contains(u"Sync", u"Vouchers");
        m_before = m_ini.value(u"Sync", u"Vouchers");
        if (!m_ini.setValue(u"Sync", u"Vouchers", QStringLiteral("1")) || !m_ini.isModified())
            return true;
        m_changed = m_ini.save(m_path);
        return m_changed;
    }
    void undo()
    {
        if (!m_changed)
            return;
        if (m_had)
            m_ini.setValue(u"Sync", u"Vouchers", m_before);
        else
            m_ini.remove(u"Sync", u"Vouchers");
        m_ini.save(m_path);
    }

private:
    QString m_path;
    IniFile m_ini;
    QString m_before;
    bool m_active = false;
    bool m_had = false;
    bool m_changed = false;
};

} // namespace

QString DocumentSaver::failureText(const QString &kind, const QString &text)
{
    return QStringLiteral("Σφάλμα στην καταχώρηση του παραστατικού.\rΠροσπαθήστε ξανά.") + QLatin1Char('\n') + kind + QLatin1Char('\n') + text;
}

StoreOutcome DocumentSaver::storeNew(DocumentSession &s)
{
    StoreOutcome out;
    OfflineMark mark(s.session().Offline);
    if (!mark.set()) {
        out.message = failureText(QStringLiteral("Offline.ini"), QStringLiteral("Δεν ήταν δυνατή η εγγραφή του αρχείου %1.").arg(Workstation::offlineIniPath()));
        return out;
    }
    try {
        const ProcResult r = proc::VoucherStoreNew(s.db(), {.User_ID = s.session().User_ID, .Scratch_Key = s.scratchKey(), .Values = headerForStore(s), .Offline = s.session().Offline ? 1 : 0});
        out.returnValue = r.returnValue;
        out.voucherId = r.output(QStringLiteral("@Voucher_id")).toLongLong();
        out.number = r.output(QStringLiteral("@Voucher_number")).toLongLong();
        if (!out.ok()) {
            const QString why = r.output(QStringLiteral("@ErrorMessage")).toString();
            out.message = failureText(QStringLiteral("VoucherInsert"), why.isEmpty() ? QString::number(r.returnValue) : why);
        }
    } catch (const DbError &e) {
        out.returnValue = 0;
        out.message = failureText(kindName(e.kind()), e.message());
    }
    if (!out.ok())
        mark.undo();
    return out;
}

StoreOutcome DocumentSaver::storeEdit(DocumentSession &s, qint64 voucherOldId)
{
    StoreOutcome out;
    try {
        const ProcResult r = proc::VoucherStoreEdit(s.db(), {.User_ID = s.session().User_ID, .Scratch_Key = s.scratchKey(), .Voucher_id = s.voucherId(), .VoucherOldID = voucherOldId, .Values = headerForStore(s)});
        out.returnValue = r.returnValue;
        out.voucherId = s.voucherId();
        out.number = s.value(QStringLiteral("voucher_number")).toLongLong();
        if (!out.ok()) {
            const QString why = r.output(QStringLiteral("@ErrorMessage")).toString();
            // The cancellation texts are the user's whole answer.
            if (why == QLatin1String("VoucherCancel Failed.") || r.returnValue == CancelledRefusal)
                out.message = why;
            else
                out.message = failureText(QStringLiteral("VoucherRepost"), why.isEmpty() ? QString::number(r.returnValue) : why);
        }
    } catch (const DbError &e) {
        out.returnValue = 0;
        out.message = failureText(kindName(e.kind()), e.message());
    }
    return out;
}

} // namespace kovira::docs
