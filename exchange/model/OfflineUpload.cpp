/*
 * Sends documents and customer movements stored offline to the online database and clears their
 * local offline mark once the online side has accepted them. A run takes the listed rows through
 * runRows, which uploads them one after the other and then sets the upload marks in the settings
 * file from a fresh count. A document's lines, charges and serials are first copied into online
 * scratch tables under a user and slot, and a procedure is then called with that slot; a movement
 * goes up in a single call. Each upload carries the workstation key and the local id, so a
 * repeated one can be recognised.
 */
#include "exchange/model/OfflineUpload.h"

#include "core/types/IniFile.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "exchange/procedures/OfflineUploadProcedures.h"

#include <QFileInfo>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace kovira::exchange {

namespace {

QString s(const char *text) { return QString::fromLatin1(text); }

// One local row as field name → value.
QVariantMap rowOf(Database &db, const QString &sql, const Binds &binds)
{
    // Only the first row is taken, and its values are copied out before finish() closes the query.
    // No row gives an empty map, which the callers test with isEmpty().
    QVariantMap out;
    QSqlQuery &q = db.exec(sql, binds);
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            out.insert(r.fieldName(i), q.value(i));
    }
    q.finish();
    return out;
}

// Map keys are case-sensitive while the column spellings are mixed ("voucher_offline" beside
// "Voucher_StaticID"), so the lookup walks the map and ignores case. A column that is not there
// gives an invalid variant.
QVariant at(const QVariantMap &row, const char *column)
{
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// NULL, a missing column and a text that is no number all come out as 0, so 0 has to be read as
// "no id".
qint64 idOf(const QVariantMap &row, const char *column) { return at(row, column).toLongLong(); }

// The procedure's own message wins; the return value is shown only when that message is empty.
QString errorText(const ProcResult &r)
{
    const QString text = r.output(s("@ErrorMessage")).toString();
    return text.isEmpty() ? s("Η βάση αρνήθηκε την καταχώρηση (%1).").arg(r.returnValue) : text;
}

// The lines, charges and serials of a local document, in the upload's own scratch slot.
void stageLines(Database &online, Database &local, qint64 user, const QString &slot, qint64 localId, qint64 localStatic)
{
    // Rows already there under this user and slot would be taken for part of this document, so the
    // slot is emptied first. The caller runs all of this inside its online transaction, together
    // with the procedure that follows.
    const Binds key{{s("u"), user}, {s("k"), slot}};
    online.exec(s("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"), key);
    online.exec(s("DELETE FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u AND vouchercharge_session = :k"), key);
    online.exec(s("DELETE FROM VouchersSNsTemp WHERE VoucherSN_user_id = :u AND VoucherSN_session = :k"), key);

    // This one list drives the local SELECT, the online INSERT and its binds. A column added here
    // travels along without further change, but it must exist in both tables.
    static const QStringList lineColumns{
        s("voucherdetail_storage_id"), s("voucherdetail_product_id"), s("voucherdetail_productcode"), s("voucherdetail_productdescription"),
        s("voucherdetail_measures_id"), s("voucherdetail_quantity"), s("voucherdetail_productprice"), s("voucherdetail_discountpercentage"),
        s("voucherdetail_discountpercentage1"), s("voucherdetail_discountvalue"), s("voucherdetail_netvalue"), s("voucherdetail_vatstate_id"),
        s("voucherdetail_vatstate_percentage"), s("voucherdetail_VatValue"), s("voucherdetail_ProductVatValue"),
        s("voucherdetail_ProductVatValueFloat"), s("voucherdetail_expenses"), s("voucherdetail_ExpensesVatValue"),
        s("voucherdetail_ExpensesVatValueFloat"), s("voucherdetail_finalPrice"), s("voucherdetail_calcFrom"), s("voucherdetail_IsExpense"),
        s("voucherdetail_convertedQ"), s("voucherdetail_productLot_id"), s("voucherdetail_vatexclude_id"), s("voucherdetail_comments")};
    // The bind marks follow the order of the columns, "voucherdetail_quantity" giving
    // ":voucherdetail_quantity"; the value is bound below under the same name without the colon.
    QStringList marks;
    for (const QString &c : lineColumns)
        marks << u':' + c;
    // Line static id → the online scratch line's, for the serials.
    QHash<qint64, qint64> lineStatic;
    {
        // The lines are read in full first, so no local query stays open while the online inserts
        // run.
        QList<QVariantMap> lines;
        QSqlQuery &q = local.exec(s("SELECT VoucherDetail_id, VoucherDetail_StaticID, %1 FROM VouchersDetails WHERE VoucherDetail_Voucher_id = :v"
                                    " ORDER BY VoucherDetail_id")
                                      .arg(lineColumns.join(u',')),
                                  {{s("v"), localId}});
        while (q.next()) {
            QVariantMap m;
            // The two extra fields are the line's id and static id, which the SELECT puts before
            // the listed columns.
            for (int i = 0; i < lineColumns.size() + 2; ++i)
                m.insert(q.record().fieldName(i), q.value(i));
            lines << m;
        }
        q.finish();
        for (const QVariantMap &m : std::as_const(lines)) {
            Binds b{{s("u"), user}, {s("k"), slot}, {s("oid"), at(m, "VoucherDetail_id")}, {s("osid"), at(m, "VoucherDetail_StaticID")}};
            for (const QString &c : lineColumns)
                b.add(c, at(m, c.toLatin1().constData()));
            // The voucher id is 0 because the online document has no id yet. The local id and
            // static id are kept beside the line, and RETURNING hands back the id the scratch line
            // was given.
            const qint64 id = online.scalar(s("INSERT INTO VouchersDetailsTemp (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_session,"
                                              " voucherdetail_offlineID, voucherdetail_offlineStaticID, %1) VALUES (0, :u, :k, :oid, :osid, %2)"
                                              " RETURNING VoucherDetail_id")
                                                .arg(lineColumns.join(u','), marks.join(u',')),
                                            b)
                                 .toLongLong();
            // A scratch line is its own static id, and that number is known only after the insert,
            // hence the second statement.
            online.exec(s("UPDATE VouchersDetailsTemp SET VoucherDetail_StaticID = VoucherDetail_id WHERE VoucherDetail_id = :i"), {{s("i"), id}});
            lineStatic.insert(idOf(m, "VoucherDetail_StaticID"), id);
        }
    }
    // Charges belong to the document as a whole and are found by its static id, so they need no
    // translation of line ids.
    QList<QVariantList> charges;
    QSqlQuery &c = local.exec(s("SELECT vouchercharge_charge_id, vouchercharge_netvalue, vouchercharge_vatvalue, vouchercharge_finalprice"
                                " FROM VouchersCharges WHERE vouchercharge_voucherstatic_id = :s ORDER BY vouchercharge_id"),
                              {{s("s"), localStatic}});
    while (c.next())
        charges << QVariantList{c.value(0), c.value(1), c.value(2), c.value(3)};
    c.finish();
    for (const QVariantList &r : std::as_const(charges))
        online.exec(s("INSERT INTO VouchersChargesTemp (vouchercharge_user_id, vouchercharge_session, vouchercharge_voucherstatic_id, vouchercharge_charge_id,"
                      " vouchercharge_netvalue, vouchercharge_vatvalue, vouchercharge_finalprice) VALUES (:u, :k, 0, :c, :n, :v, :f)"),
                    {{s("u"), user}, {s("k"), slot}, {s("c"), r[0]}, {s("n"), r[1]}, {s("v"), r[2]}, {s("f"), r[3]}});
    QList<QVariantList> serials;
    QSqlQuery &sn = local.exec(s("SELECT VoucherSN_VoucherDetail_StaticID, VoucherSN_Product_id, VoucherSN_SerialNumber, VoucherSN_SNStatus_id, VoucherSN_Date"
                                 " FROM VouchersSNs WHERE VoucherSN_Voucher_StaticID = :s ORDER BY VoucherSN_id"),
                               {{s("s"), localStatic}});
    while (sn.next())
        serials << QVariantList{sn.value(0), sn.value(1), sn.value(2), sn.value(3), sn.value(4)};
    sn.finish();
    for (const QVariantList &r : std::as_const(serials))
        online.exec(s("INSERT INTO VouchersSNsTemp (VoucherSN_user_id, VoucherSN_session, VoucherSN_VoucherDetail_StaticID, VoucherSN_Voucher_StaticID,"
                      " VoucherSN_Product_id, VoucherSN_SerialNumber, VoucherSN_SNStatus_id, VoucherSN_Date) VALUES (:u, :k, :l, 0, :p, :n, :st, :d)"),
                    {{s("u"), user}, {s("k"), slot}, {s("l"), lineStatic.value(r[0].toLongLong())}, {s("p"), r[1]}, {s("n"), r[2]},
                     {s("st"), r[3]}, {s("d"), r[4]}});
}

// How the online side finds a related local document: its static id, negative for one made
// offline (found by the upload key alone). A document the copy does not have is looked up
// as one made offline under its id, which no upload of this copy carries.
qint64 relatedStatic(Database &local, qint64 localId)
{
    // For local id 12 with static id 10 the answer is -10 while the document is marked offline and
    // 10 when it is not. Without a static id, 12 takes the place of 10; if the row is not found,
    // the answer is -12.
    const QVariantMap r = rowOf(local, s("SELECT Voucher_StaticID, voucher_offline FROM Vouchers WHERE Voucher_ID = :i"), {{s("i"), localId}});
    if (r.isEmpty())
        return -localId;
    const qint64 st = idOf(r, "Voucher_StaticID") > 0 ? idOf(r, "Voucher_StaticID") : localId;
    // One uploaded already is found by its key first, whatever its mark.
    return at(r, "voucher_offline").toInt() == 1 ? -st : st;
}

// The same for each member of a related-id list "(12,15,31)".
QString relatedStatics(Database &local, const QString &list)
{
    // Order is kept, empty members are skipped and the brackets are not put back. With 12 marked
    // offline under static id 10, and 15 unmarked under static id 15, "(12,,15)" becomes "-10,15".
    QStringList out;
    QString inner = list;
    inner.remove(u'(').remove(u')');
    for (const QString &id : inner.split(u',', Qt::SkipEmptyParts))
        out << QString::number(relatedStatic(local, id.trimmed().toLongLong()));
    return out.join(u',');
}

void setFlag(IniFile &ini, const char *key, bool pending)
{
    ini.setValue(u"Sync", QString::fromLatin1(key), pending ? s("1") : s("0"));
}

} // namespace

// Reading the workstation key here may write to the local database, since a copy without a key is
// given one.
OfflineUpload::OfflineUpload(Database &online, Database &local, qint64 user)
    : m_online(online), m_local(local), m_user(user), m_workstation(workstation(local))
{
}

QString OfflineUpload::workstation(Database &local)
{
    // MIN returns one row even for an empty table, then NULL, and picks the same key each time
    // should the table hold several.
    const QVariant key = local.scalar(s("SELECT MIN(OfflineWorkstation_Key) FROM OfflineWorkstation"));
    if (key.isValid() && !key.isNull() && !key.toString().isEmpty())
        return key.toString();
    // The new key is read back from the table, so the caller gets what is really stored.
    renewWorkstation(local);
    return local.scalar(s("SELECT MIN(OfflineWorkstation_Key) FROM OfflineWorkstation")).toString();
}

void OfflineUpload::renewWorkstation(Database &local)
{
    // Delete and insert share a transaction, so a failing insert does not leave the copy without
    // its key. An OfflineUpload reads the key in its constructor, so one built before this call
    // goes on with the former key.
    local.transaction(Database::Mode::Write, [&] {
        local.exec(s("DELETE FROM OfflineWorkstation"));
        local.exec(s("INSERT INTO OfflineWorkstation (OfflineWorkstation_Key) VALUES (:k)"),
                   {{s("k"), QUuid::createUuid().toString(QUuid::WithoutBraces)}});
    });
}

qint64 OfflineUpload::pendingVoucherCount(Database &local)
{
    // A NULL mark counts as not offline. The condition must stay the same as in pendingVouchers,
    // or the mark in the file and the list would disagree.
    return local.scalar(s("SELECT COUNT(*) FROM Vouchers WHERE COALESCE(voucher_offline, 0) = 1")).toLongLong();
}

qint64 OfflineUpload::pendingTransactionCount(Database &local)
{
    // Movements that belong to a document are left out: they are not sent by themselves, and
    // uploadVoucher clears their mark along with the document's.
    return local.scalar(s("SELECT COUNT(*) FROM CustomersTransactions WHERE COALESCE(CustomerTransaction_Offline, 0) = 1"
                          " AND COALESCE(CustomerTransaction_Voucher_ID, 0) = 0"))
        .toLongLong();
}

void OfflineUpload::settleFlags(Database &local, const QString &iniPath)
{
    // Without a settings file there is nothing to settle, and none is created just for the marks.
    if (iniPath.isEmpty() || !QFileInfo::exists(iniPath))
        return;
    IniFile ini;
    if (!ini.load(iniPath))
        return;
    // The marks come from a new count and not from the outcome of the run, so a row that failed,
    // or work stored offline in the meantime, keeps its mark at 1.
    setFlag(ini, "Vouchers", pendingVoucherCount(local) > 0);
    setFlag(ini, "CustomersTransactions", pendingTransactionCount(local) > 0);
    if (ini.isModified())
        ini.save(iniPath);
}

QList<UploadRow> OfflineUpload::pendingVouchers()
{
    QList<UploadRow> out;
    // The values are read by position below, so the column order matters. The LEFT JOIN keeps a
    // document whose code row is absent, and the order by id lists earlier ids first.
    QSqlQuery &q = m_local.exec(s("SELECT v.Voucher_ID, vc.vouchercode_shortcut, v.Voucher_number, v.Voucher_customer_code, v.Voucher_customer_name,"
                                  " v.voucher_netvalue, v.voucher_vatvalue, v.voucher_totalvalue, v.Voucher_Date FROM Vouchers v"
                                  " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                  " WHERE COALESCE(v.voucher_offline, 0) = 1 ORDER BY v.Voucher_ID"));
    while (q.next()) {
        UploadRow r;
        r.localId = q.value(0).toLongLong();
        // Shortcut "INV" and number 27 give "INV-27"; without a code row only "-27" is left.
        r.number = q.value(1).toString() + u'-' + q.value(2).toString();
        r.code = q.value(3).toString();
        r.name = q.value(4).toString();
        r.net = Money::fromVariant(q.value(5));
        r.vat = Money::fromVariant(q.value(6));
        r.total = Money::fromVariant(q.value(7));
        r.date = q.value(8);
        out << r;
    }
    q.finish();
    return out;
}

QList<UploadRow> OfflineUpload::pendingTransactions()
{
    QList<UploadRow> out;
    // The filter matches pendingTransactionCount. Code and name show the kind of transaction here,
    // where the document list shows the customer.
    QSqlQuery &q = m_local.exec(s("SELECT c.CustomerTransaction_id, c.CustomerTransaction_VoucherNumber, t.Transaction_code, t.Transaction_description,"
                                  " c.CustomerTransaction_NetValue, c.CustomerTransaction_VatValue, c.CustomerTransaction_TotalValue, c.CustomerTransaction_Date"
                                  " FROM CustomersTransactions c LEFT JOIN Transactions t ON t.Transaction_id = c.CustomerTransaction_Transaction_ID"
                                  " WHERE COALESCE(c.CustomerTransaction_Offline, 0) = 1 AND COALESCE(c.CustomerTransaction_Voucher_ID, 0) = 0"
                                  " ORDER BY c.CustomerTransaction_id"));
    while (q.next()) {
        UploadRow r;
        r.localId = q.value(0).toLongLong();
        r.number = q.value(1).toString();
        r.code = q.value(2).toString();
        r.name = q.value(3).toString();
        r.net = Money::fromVariant(q.value(4));
        r.vat = Money::fromVariant(q.value(5));
        r.total = Money::fromVariant(q.value(6));
        r.date = q.value(7);
        out << r;
    }
    q.finish();
    return out;
}

// A DbError ends up as the text in row.result and the method returns false, so one refused
// document does not stop the run. Start and end times are set on each of these ways out.
bool OfflineUpload::uploadVoucher(UploadRow &row)
{
    row.started = QDateTime::currentDateTime();
    try {
        // The row is read again because the list may be older than the local data; a document that
        // is gone or no longer marked counts as done and nothing is sent.
        const QVariantMap h = rowOf(m_local, s("SELECT * FROM Vouchers WHERE Voucher_ID = :i"), {{s("i"), row.localId}});
        if (h.isEmpty() || at(h, "voucher_offline").toInt() != 1) {
            row.result = s("Done"); // uploaded meanwhile
            row.ended = QDateTime::currentDateTime();
            return true;
        }
        // Charges, serials and the VouchersMores row hang on the static id. A document without one
        // uses its own id, the same rule as in relatedStatic.
        const qint64 staticId = idOf(h, "Voucher_StaticID") > 0 ? idOf(h, "Voucher_StaticID") : row.localId;
        // The value -999 says that the related ids stand in the list column; it is passed on as it
        // is, next to the translated list. A value above 0 is one local id and is translated; 0
        // goes through unchanged.
        qint64 related = idOf(h, "Voucher_sxetiko_id");
        QString list;
        if (related == -999)
            list = relatedStatics(m_local, at(h, "Voucher_sxetika_id").toString());
        else if (related > 0)
            related = relatedStatic(m_local, related);
        const QVariantMap more = rowOf(m_local, s("SELECT VoucherMore_Memo, VoucherMore_ShipmentNumber, VoucherMore_ShipmentCheck, VoucherMore_SMSCheck"
                                                  " FROM VouchersMores WHERE VoucherMore_Voucher_StaticID = :s"),
                                       {{s("s"), staticId}});
        // The upload's own slot: the user's scratch lines of a document being entered stay.
        const QString slot = s("OfflineUpload ") + m_workstation;
        ProcResult r;
        // Staging, the procedure and the clean-up belong to one transaction, so the scratch rows
        // are not committed apart from the document they describe.
        m_online.transaction(Database::Mode::Write, [&] {
            stageLines(m_online, m_local, m_user, slot, row.localId, staticId);
            // The local ids are counted per copy, so two workstations can both have a document 12;
            // the workstation key sent with them tells the two apart.
            r = proc::OfflineUploadVoucher(
                m_online, {.User_id = m_user, .Scratch_Key = slot, .Workstation = m_workstation, .LocalID = row.localId,
                           .LocalStaticID = staticId, .Storage_id = idOf(h, "voucher_shopstorage_id"), .Customer_id = idOf(h, "voucher_customer_id"),
                           .VoucherCode_id = idOf(h, "voucher_vouchercode_id"), .Header = h, .More = more.isEmpty() ? QVariant() : QVariant(more),
                           .Sxetiko_StaticID = related, .Sxetika_StaticIDs = list, .New_Voucher_id = {}, .Existing = {},
                           .ErrorMessage = {}});
            // Any value other than 1 is a refusal. It has to be thrown, as a plain return from the
            // lambda would let the transaction end normally; the catch below turns it into the
            // row's result.
            if (r.returnValue != 1)
                throw DbError(DbError::Kind::Procedure, errorText(r));
            // The scratch rows are no longer needed once the procedure has accepted them; removed
            // here, they leave the slot empty after the commit.
            const Binds key{{s("u"), m_user}, {s("k"), slot}};
            m_online.exec(s("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"), key);
            m_online.exec(s("DELETE FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u AND vouchercharge_session = :k"), key);
            m_online.exec(s("DELETE FROM VouchersSNsTemp WHERE VoucherSN_user_id = :u AND VoucherSN_session = :k"), key);
        });
        // After the online commit; a crash here is mended by the next run, which finds the key.
        m_local.transaction(Database::Mode::Write, [&] {
            // Clearing the mark before the online commit would take the document off the pending
            // list even if the upload then failed.
            m_local.exec(s("UPDATE Vouchers SET voucher_offline = 0 WHERE Voucher_ID = :i"), {{s("i"), row.localId}});
            // The document's movements are not listed for upload on their own, so their marks have
            // to be cleared here.
            m_local.exec(s("UPDATE CustomersTransactions SET CustomerTransaction_Offline = 0 WHERE CustomerTransaction_Voucher_ID = :i"),
                         {{s("i"), row.localId}});
        });
        // Reached only when both transactions went through. If the local one fails, the row shows
        // that error and stays marked for the next run.
        row.result = s("Done");
    } catch (const DbError &e) {
        row.result = e.message();
    }
    row.ended = QDateTime::currentDateTime();
    // The result text doubles as the sign of success, so the word here must match the one set
    // above.
    return row.result == QLatin1String("Done");
}

// A movement is a single row, so nothing is staged and the procedure is called without a
// transaction opened here. Errors and rows no longer marked are treated as in uploadVoucher.
bool OfflineUpload::uploadTransaction(UploadRow &row)
{
    row.started = QDateTime::currentDateTime();
    try {
        const QVariantMap t = rowOf(m_local, s("SELECT * FROM CustomersTransactions WHERE CustomerTransaction_id = :i"), {{s("i"), row.localId}});
        if (t.isEmpty() || at(t, "CustomerTransaction_Offline").toInt() != 1) {
            row.result = s("Done");
            row.ended = QDateTime::currentDateTime();
            return true;
        }
        // This is the local id of a document and is translated like a document's own relation. The
        // sign depends on that document's mark at this moment, so it can change once the document
        // has been uploaded.
        qint64 related = idOf(t, "CustomerTransaction_SxetikoVoucher_id");
        if (related > 0)
            related = relatedStatic(m_local, related);
        // CustomerTransaction_ID takes the movement's Transaction_ID column, not the id of the row
        // itself, which goes into LocalID. NULL amounts and ids arrive as 0, while the date is
        // passed on as it was read.
        const ProcResult r = proc::OfflineUploadTransaction(
            m_online, {.User_id = m_user, .Workstation = m_workstation, .LocalID = row.localId, .Movement_User_id = idOf(t, "CustomerTransaction_User_id"),
                       .Voucher_Number = at(t, "CustomerTransaction_VoucherNumber").toString(), .Sxetiko_StaticID = related,
                       .CustomerTransaction_ID = idOf(t, "CustomerTransaction_Transaction_ID"),
                       .CustomerTransaction_ShopStorage_id = idOf(t, "CustomerTransaction_ShopStorage_id"),
                       .Customer_ID = idOf(t, "CustomerTransaction_Customer_ID"), .Voucher_TotalValue = at(t, "CustomerTransaction_TotalValue").toDouble(),
                       .Voucher_Date = at(t, "CustomerTransaction_Date"), .Voucher_NetValue = at(t, "CustomerTransaction_NetValue").toDouble(),
                       .Voucher_VatValue = at(t, "CustomerTransaction_VatValue").toDouble(), .Voucher_Info = at(t, "CustomerTransaction_Info").toString(),
                       .Bank_id = idOf(t, "CustomerTransaction_Bank_id"), .BankCreditCard_id = idOf(t, "CustomerTransaction_BankCreditCard_id"),
                       .BankCreditCardNumber = at(t, "CustomerTransaction_BankCreditCardNumber").toString(),
                       .Salesman_id = idOf(t, "CustomerTransaction_Salesman_id"), .LogariasmosBank_id = idOf(t, "CustomerTransaction_LogariasmosBank_id"),
                       .LogariasmosBankTransaction_id = idOf(t, "CustomerTransaction_LogariasmosBankTransaction_id"), .New_id = {}, .Existing = {},
                       .ErrorMessage = {}});
        if (r.returnValue != 1)
            throw DbError(DbError::Kind::Procedure, errorText(r));
        // The mark falls only after the procedure returned 1. If this update fails, the movement
        // stays pending and goes up again with the same workstation and local id.
        m_local.exec(s("UPDATE CustomersTransactions SET CustomerTransaction_Offline = 0 WHERE CustomerTransaction_id = :i"), {{s("i"), row.localId}});
        row.result = s("Done");
    } catch (const DbError &e) {
        row.result = e.message();
    }
    row.ended = QDateTime::currentDateTime();
    return row.result == QLatin1String("Done");
}

// The shared loop of both runs, with `one` naming the upload method to call. The rows are changed
// in place, so the second progress call for an index finds its result and times already set.
int OfflineUpload::runRows(QList<UploadRow> &rows, const QString &iniPath, const std::function<void(int)> &progress,
                           bool (OfflineUpload::*one)(UploadRow &))
{
    int errors = 0;
    for (int i = 0; i < rows.size(); ++i) {
        // Calling an empty std::function would throw, and progress is allowed to be empty.
        if (progress)
            progress(i);
        if (!(this->*one)(rows[i]))
            ++errors;
        if (progress)
            progress(i);
    }
    // Runs after failures too, and even for an empty list, so the marks in the file match what is
    // still pending.
    settleFlags(m_local, iniPath);
    return errors;
}

int OfflineUpload::runVouchers(QList<UploadRow> &rows, const QString &iniPath, const std::function<void(int)> &progress)
{
    return runRows(rows, iniPath, progress, &OfflineUpload::uploadVoucher);
}

int OfflineUpload::runTransactions(QList<UploadRow> &rows, const QString &iniPath, const std::function<void(int)> &progress)
{
    return runRows(rows, iniPath, progress, &OfflineUpload::uploadTransaction);
}

} // namespace kovira::exchange
