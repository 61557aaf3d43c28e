/*
 * Copies rows from the main database into the shop, one named action at a time. syncButtons maps a
 * button to a procedure name, run looks that name up as a SyncAction, and writeStatement builds
 * from the action the SQL that each source row is bound to. The run lock lives on the main
 * database: Kovira_Ecom_RunOpen takes it, Kovira_Ecom_RunClose gives it back, and after a failure
 * it is left for unlock. optimise opens no run, and syncOnClose leaves the work to the callbacks
 * it is given.
 */
#include "eshop/model/EshopSync.h"

#include "core/model/util/Messages.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "eshop/procedures/ShopTables.h"
#include "eshop/procedures/SyncActions.h"

#include <QDateTime>

namespace kovira::eshop {

QString texts::queued(int count) { return QStringLiteral("Παρακαλώ περιμένετε ... \nΕγγραφές προς επεξεργασία : %1").arg(count); }

const QList<SyncButton> &syncButtons()
{
    using K = SyncButton::Kind;
    static const QString types = QStringLiteral(" Τύποι ecom   [best, offers, new] ");
    static const QString customers = QStringLiteral(" Πελάτες ");
    static const QString products = QStringLiteral(" Προϊόντα - Κατηγορίες - Χαρακτηριστικά");
    // The button name and the procedure are separate keys: UpdateProducts, for one, runs
    // Kovira_Ecom_Products. Entries of a kind other than Procedure carry an empty procedure, so a
    // caller has to branch on kind before it calls run.
    static const QList<SyncButton> all{
        {QStringLiteral("Kovira_Ecom_ProductsTypes_btn"), QStringLiteral("Συγχρονισμός Τύπων [προσφορές, νέα]"), types, K::Procedure,
         QStringLiteral("Kovira_Ecom_ProductsTypes")},
        {QStringLiteral("Kovira_Ecom_ProductsTypesConnect_btn"), QStringLiteral("Συγχρονισμός Σύνδεσης Τύπων με προϊόντα"), types, K::Procedure,
         QStringLiteral("Kovira_Ecom_ProductsTypesConnect")},
        {QStringLiteral("UpdateCustomers_btn"), QStringLiteral("Συγχρονισμός Πελατών"), customers, K::Procedure, QStringLiteral("Kovira_Ecom_Customers")},
        {QStringLiteral("Kovira_Ecom_Countries_btn"), QStringLiteral("Συγχρονισμός Χωρών"), customers, K::Procedure, QStringLiteral("Kovira_Ecom_Countries")},
        {QStringLiteral("UpdateProductsCategories_btn"), QStringLiteral("Συγχρονισμός Κατηγοριών Προϊόντων"), products, K::Procedure,
         QStringLiteral("Kovira_Ecom_ProductsCategories")},
        {QStringLiteral("UpdateProducts"), QStringLiteral("Συγχρονισμός Προϊόντων"), products, K::Procedure, QStringLiteral("Kovira_Ecom_Products")},
        {QStringLiteral("DelockProducts"), QString(), products, K::Unlock, QString()},
        {QStringLiteral("Kovira_Ecom_ProductsManufacturers_btn"), QStringLiteral("Συγχρονισμός Κατασκευαστών"), products, K::Procedure,
         QStringLiteral("Kovira_Ecom_ProductsManufacturers")},
        {QStringLiteral("Kovira_Ecom_ProductsPrices_btn"), QStringLiteral("Συγχρονισμός Τιμών Προϊόντων"), products, K::Procedure,
         QStringLiteral("Kovira_Ecom_ProductsPrices")},
        {QStringLiteral("Kovira_Ecom_ProductsMeasures_btn"), QStringLiteral("Συγχρονισμός Μονάδων μέτρησης"), products, K::Procedure,
         QStringLiteral("Kovira_Ecom_ProductsMeasures")},
        {QStringLiteral("Kovira_Ecom_Specs_btn"), QStringLiteral("Συγχρονισμός Χαρακτηριστικών"), products, K::Procedure, QStringLiteral("Kovira_Ecom_Specs")},
        {QStringLiteral("DeleteProducts"), QStringLiteral("Απενεργοποίηση Προϊόντων"), products, K::Procedure, QStringLiteral("Kovira_Ecom_ProductsDelete")},
        {QStringLiteral("Kovira_Ecom_ProductsAvailabilities_btn"), QStringLiteral("Συγχρονισμός Διαθεσιμοτήτων"), QStringLiteral(" Διαθεσιμότητες "),
         K::Procedure, QStringLiteral("Kovira_Ecom_ProductsAvailabilities")},
        {QStringLiteral("sp_ECOM_Products_SpecsOptimize_btn"), QStringLiteral("Ενημέρωση για Optimised πίνακες για όλες τις γλώσσες"),
         QStringLiteral(" eshop "), K::Optimise, QString()},
        {QStringLiteral("Quillmart_Archive_btn"), QStringLiteral("Εμφάνιση Ιστορικού Ενημερώσεως E-shop"), QStringLiteral(" Archive"), K::Archive, QString()},
    };
    return all;
}

// The pointer goes into the static list, so it stays valid for the rest of the program; an unknown
// name gives null, and the match is case-sensitive.
const SyncButton *syncButton(const QString &name)
{
    for (const SyncButton &b : syncButtons())
        if (b.name == name)
            return &b;
    return nullptr;
}

namespace {

// The statement that writes one source row into the shop: an upsert by the keys, or an
// update of the rows the shop has. Names come from the actions' table only.
QString writeStatement(const SyncAction &a)
{
    // With table T, key A and columns B and C the upsert reads INSERT INTO T (A, B, C) VALUES
    // (:k0, :v0, :v1) ON CONFLICT (A) DO UPDATE SET B = excluded.B, C = excluded.C. The
    // update-only form is UPDATE T SET B = :v0, C = :v1 WHERE A = :k0. run binds by these same
    // marks, so both must change together.
    QStringList sets, all, marks;
    for (qsizetype i = 0; i < a.keys.size(); ++i) {
        all << a.keys.at(i);
        marks << QStringLiteral(":k%1").arg(i);
    }
    for (qsizetype i = 0; i < a.columns.size(); ++i) {
        all << a.columns.at(i);
        marks << QStringLiteral(":v%1").arg(i);
    }
    if (a.updateOnly) {
        QStringList where;
        for (qsizetype i = 0; i < a.columns.size(); ++i)
            sets << a.columns.at(i) + QStringLiteral(" = :v%1").arg(i);
        for (qsizetype i = 0; i < a.keys.size(); ++i)
            where << a.keys.at(i) + QStringLiteral(" = :k%1").arg(i);
        return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(a.table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    }
    // ON CONFLICT needs a primary key or unique index over exactly the key columns of the shop's
    // table; excluded is the row that was offered for insert.
    for (const QString &c : a.columns)
        sets << c + QStringLiteral(" = excluded.") + c;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO UPDATE SET %5")
        .arg(a.table, all.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), a.keys.join(QStringLiteral(", ")), sets.join(QStringLiteral(", ")));
}

} // namespace

EshopSync::Run EshopSync::run(const QString &procedure) const
{
    Run out;
    const SyncAction *action = syncAction(procedure);
    if (!action)
        return out;
    Database *shop = m_access.ownShop();
    if (!shop)
        return out;
    const Who &who = m_access.who();
    // The return value carries either a refusal code or the id of the new run, so both codes are
    // tested before it is used as an id.
    const ProcResult opened = proc::Kovira_Ecom_RunOpen(
        m_access.main(), {.User_id = who.user, .Company_id = who.company, .Action = action->procedure, .CheckQueue = action->checkQueue ? 1 : 0, .Queued = {}});
    if (opened.returnValue == SyncQueueWaiting) {
        m_access.say(texts::queued(opened.output(QStringLiteral("@Queued")).toInt()));
        return out;
    }
    if (opened.returnValue == SyncRunOpen) {
        m_access.say(texts::RunOpen);
        return out;
    }
    const qint64 runId = opened.returnValue;
    try {
        // Read in full before the shop's transaction begins, so a failed read leaves the shop
        // untouched.
        const ResultSet rows = proc::Kovira_Ecom_SourceRows(m_access.main(), {.User_id = who.user, .Action = action->procedure}).resultSet();
        const QString write = writeStatement(*action);
        const qsizetype keys = action->keys.size();
        shop->transaction(Database::Mode::Write, [&] {
            // The log row is written in the same transaction as the data, so a failed run leaves
            // no entry in this table; its ID is kept to set the finish time.
            const QVariant logId = shop->scalar(QStringLiteral("INSERT INTO ECOM_KOVIRA_TO_ZONVEX (StoredProcedure, StartDatetime) VALUES (:p, :t) RETURNING ID"),
                                                {{QStringLiteral("p"), action->procedure}, {QStringLiteral("t"), QDateTime::currentDateTime()}});
            for (const QVariantList &row : rows.rows) {
                Binds b;
                // Cells are bound by position: the source must return the keys first, then the
                // columns, in the action's order. With two keys a row of five cells binds k0, k1,
                // v0, v1, v2.
                for (qsizetype i = 0; i < row.size(); ++i)
                    b.add(i < keys ? QStringLiteral("k%1").arg(i) : QStringLiteral("v%1").arg(i - keys), row.at(i));
                shop->exec(write, b);
            }
            shop->exec(QStringLiteral("UPDATE ECOM_KOVIRA_TO_ZONVEX SET FinishDatetime = :t WHERE ID = :id"),
                       {{QStringLiteral("t"), QDateTime::currentDateTime()}, {QStringLiteral("id"), logId}});
        });
        out.rows = rows.rowCount();
    } catch (const DbError &e) {
        // The run stays open: the lock holds until the unlock.
        out.outcome = Outcome::Failed;
        out.error = e.message();
        return out;
    }
    // Closed only after the transaction has ended; closing earlier would let another run open
    // while rows are still being written.
    proc::Kovira_Ecom_RunClose(m_access.main(), {.User_id = who.user, .Run_id = runId});
    out.outcome = Outcome::Done;
    return out;
}

int EshopSync::unlock() const
{
    if (!m_access.ask(texts::UnlockQuestion))
        return -1;
    return proc::Kovira_Ecom_Unlock(m_access.main(), {.User_id = m_access.who().user}).returnValue;
}

int EshopSync::optimise() const
{
    Database *shop = m_access.ownShop();
    if (!shop)
        return -1;
    const ResultSet languages = proc::Ecom_LanguagesList(*shop).resultSet();
    int done = 0;
    for (int i = 0; i < languages.rowCount(); ++i) {
        // One call per language with no transaction around the loop; the count is of calls made,
        // so 0 means the shop listed no language.
        proc::sp_ECOM_Products_SpecsOptimize(*shop, {.lngID = languages.value(i, QStringLiteral("lngID")).toLongLong()});
        ++done;
    }
    return done;
}

bool syncOnClose(const std::function<void()> &store, const std::function<void()> &run)
{
    if (ShowMessageBox(texts::SyncCaption, texts::SyncBig, texts::SyncSmall, true, true, false, QStringLiteral("Attention")) != mrYes)
        return false;
    // Stored before the run, so the synchronisation reads the edits just made.
    if (store)
        store();
    if (run)
        run();
    return true;
}

} // namespace kovira::eshop
