#include "core/model/startup/StartupDemo.h"
#include "database/ServerRoles.h"

#include "core/model/session/Session.h"
#include "core/model/startup/Startup.h"
#include "database/Database.h"
#include "core/procedures/PasswordHash.h"
#include "database/ProcedureRight.h"

#include <QFile>
#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <array>

namespace kovira {

namespace {

int insertId(Database &db, const QString &sql, const QString &key, const Binds &binds)
{
    QSqlQuery &q = db.exec(sql + db.dialect().returning(key), binds);
    q.next();
    const int id = q.value(0).toInt();
    q.finish();
    return id;
}

struct Default {
    const char *code;
    const char *type; // "user" or "system"
    const char *value1;
};

// Values that differ from the empty text (or 0 for the whole-number fields).
const Default defaults[] = {
    {"CodeForNewProduct", "user", "000000"},
    {"CheckPCDateWithServer", "user", "0"},
    {"Region", "user", "1"},
    {"XLSorXLSX", "user", "xlsx"},
    {"TrayIcon", "user", "-1"},
    {"PlaySounds", "user", "0"},
    {"RegionalSettingsEnforced", "user", "0"},
    {"OnLine", "system", "0"},
    {"ADHME_Enable", "user", "0"},
    {"ADHME_Type", "user", "1"},
    {"ADHME_Directory", "user", ""},
    {"ADHME_Filename", "user", "rec"},
    // The backup form's files; empty until the installation names its folders.
    {"DefaultBackupName", "user", ""},
    {"DefaultSecondBackupName", "user", ""},
    {"DefaultBackupFile", "user", ""},
    // The web orders' sales document code and storage (ids); 0 until the user sets them.
    {"EshopVoucherCode_id", "user", "0"},
    {"EshopStorage_id", "user", "0"},
    {"DefaultFiscalUserDataFile", "user", ""},
    {"DefaultBackupFiscalUserDataFile", "user", ""},
    // 0 keeps a user with a default salesman to it in the CRM log and search.
    {"UnlockCRMSalesman", "user", "1"},
    // The Opsys lab program's export file; empty until the installation names it.
    {"DefaultOpsysDat", "user", ""},
};

// What the parameters grid, the wizard and the user card show for each code.
const std::pair<const char *, const char *> titles[] = {
    {"CheckPCDateWithServer", "Έλεγχος ημερομηνίας υπολογιστή με τον διακομιστή"},
    {"Region", "Γλώσσα και κανόνες (1 Ελληνικά, 2 Αγγλικά)"},
    {"XLSorXLSX", "Μορφή αρχείων εξαγωγής (xls ή xlsx)"},
    {"TrayIcon", "Εικονίδιο στην περιοχή ειδοποιήσεων (-1 το βασικό)"},
    {"PlaySounds", "Ήχος κατά τη σύνδεση"},
    {"RegionalSettingsEnforced", "Μορφές ημερομηνίας και νομίσματος από τις παραμέτρους"},
    {"OnLine", "Ενημερώσεις προγράμματος από το διαδίκτυο"},
    {"ProductBuysValuesCheck", "Έλεγχος αξιών αγοράς με την τελευταία τιμή αγοράς"},
    {"Dot2Comma", "Η τελεία γίνεται κόμμα στα πεδία κωδικών και αριθμών"},
    {"FullQuantityCheck", "Προειδοποίηση για αρνητικό απόθεμα"},
    {"FullQuantityCheckRestrict", "Άρνηση παραστατικού που κάνει το απόθεμα αρνητικό"},
    {"SecurityQuantityCheck", "Προειδοποίηση κάτω από το απόθεμα ασφαλείας"},
    {"OrderQuantityCheck", "Προειδοποίηση κάτω από το όριο αναπαραγγελίας"},
    {"VoucherProductDescriptionDefault", "Περιγραφή είδους στη γραμμή παραστατικού"},
    {"DoNotUpdateDetailRecord", "Προεπιλογή: χωρίς ενημέρωση γραμμών"},
    {"GoToNextLineOnEnter", "Προεπιλογή: το Enter πηγαίνει στην επόμενη γραμμή"},
    {"MergeSameProductLines", "Προεπιλογή: το ίδιο είδος σε μία γραμμή"},
    {"Salesman_enable", "Υποχρεωτικός πωλητής στα παραστατικά"},
    {"PaymentWay_enable", "Υποχρεωτικός τρόπος πληρωμής στα παραστατικά"},
    {"DeliveryWay_enable", "Υποχρεωτικός τρόπος αποστολής στα παραστατικά"},
    {"Payman_enable", "Υποχρεωτικός εισπράκτορας στα παραστατικά"},
    {"VoucherStayOpen", "Νέο παραστατικό αμέσως μετά την καταχώρηση"},
    {"DefaultSalesman_id", "Προεπιλεγμένος πωλητής"},
    {"UnlockCRMSalesman", "Αλλαγή πωλητή στο CRM (0: μόνο ο προεπιλεγμένος)"},
    {"VoucherBeepAtBarcodes", "Σαρώσεις barcode ανά κιβώτιο στα παραστατικά"},
    {"Barcode4VoucherLabelsReportFile", "Φόρμα ετικετών barcode από παραστατικό"},
    {"WhyMove_enable", "Υποχρεωτικός σκοπός διακίνησης"},
    {"OneNumberingForCustomersTransactions", "Αρίθμηση κινήσεων συναλλασσομένων από το είδος κίνησης"},
    {"LinkForEshopEditPage", "Διεύθυνση της σελίδας επεξεργασίας του e-shop"},
    {"DriveLetterForVoucherFiles", "Μονάδα δίσκου των αρχείων παραστατικών"},
    {"MaxDiscountPerLine", "Μέγιστη έκπτωση ανά γραμμή"},
    {"VoucherLockDate", "Κλειδωμένη ημερομηνία στα παραστατικά"},
    {"TransactionLockDate", "Κλειδωμένη ημερομηνία στις κινήσεις"},
    {"VoucherLockStorage", "Κλειδωμένος αποθηκευτικός χώρος στα παραστατικά"},
    {"TransactionLockStorage", "Κλειδωμένος αποθηκευτικός χώρος στις κινήσεις"},
    {"VorlaneEshopDatabase", "Βάση δεδομένων του e-shop"},
    {"VorlaneEshopServer", "Διακομιστής του e-shop"},
    {"VoucherFooterOnlyLastPage", "Σύνολα παραστατικού μόνο στην τελευταία σελίδα"},
    {"ADHME_AutoPrint", "Αποστολή στον φορολογικό μηχανισμό χωρίς ερώτηση"},
    {"User2Remind_id", "Χρήστης που υπενθυμίζεται για είδη προς παράδοση (0 κανείς)"},
    {"SerialNo_Enable", "Παρακολούθηση σειριακών αριθμών"},
    {"SerialNo_ForBuys", "Σειριακοί αριθμοί στις αγορές"},
    {"SerialNo_ForSales", "Σειριακοί αριθμοί στις πωλήσεις"},
    {"AADEMYDATA_User_id", "Χρήστης της ηλεκτρονικής τιμολόγησης ΑΑΔΕ"},
    {"AADEMYDATA_Enabled", "Διαβίβαση στην ηλεκτρονική τιμολόγηση ΑΑΔΕ"},
    {"CannotChangeDate", "Χωρίς αλλαγή ημερομηνίας σε παραστατικά και κινήσεις"},
    {"FHM_Directory", "Φάκελος ανταλλαγής με τον φορολογικό μηχανισμό"},
    {"ADHME_Enable", "Αποστολή παραστατικών στην ταμειακή μηχανή (ΑΔΗΜΕ)"},
    {"ADHME_Type", "Μορφή της ταμειακής μηχανής (1 CASIO, 2 ICS, 3 SUPERCASH S, 4 FTEXT - SOLIDUS)"},
    {"ADHME_Directory", "Φάκελος του αρχείου της ταμειακής μηχανής"},
    {"DefaultBackupName", "Φάκελος και αρχή ονόματος του αρχείου backup"},
    {"DefaultSecondBackupName", "Φάκελος και αρχή ονόματος του δεύτερου αρχείου backup"},
    {"DefaultBackupFile", "Φάκελος του backup πολλών βάσεων"},
    {"DefaultFiscalUserDataFile", "Φάκελος των αρχείων σήμανσης του φορολογικού μηχανισμού"},
    {"DefaultBackupFiscalUserDataFile", "Φάκελος των αντιγράφων των αρχείων σήμανσης"},
    {"ADHME_Filename", "Όνομα αρχείου ταμειακής (αρχή, user_id για τον κωδικό χρήστη, κατάληξη)"},
    {"VoucherDontConvertEditOtherShopStorage", "Χωρίς διόρθωση και μετατροπή παραστατικών άλλου χώρου"},
    {"PossibleShopStorageViolation", "Προειδοποίηση για άλλον αποθηκευτικό χώρο"},
    {"UniqueAFMEnforced", "Μοναδικό ΑΦΜ συναλλασσομένων"},
    {"UniqueAFMEnforcedPerShopGroup", "Μοναδικό ΑΦΜ ανά ομάδα καταστημάτων"},
    {"Insurance_Enabled", "Έλεγχος κανόνων ασφαλιστικών ταμείων στην καταχώρηση"},
    {"ForceDefaultPriceInVoucher", "Το επίπεδο τιμών του πελάτη χωρίς ερώτηση"},
    {"VoucherInsurancePaymentWay", "Τρόπος πληρωμής της συμμετοχής ασφαλιστικού ταμείου"},
    {"CustomerGroupsRestrictions_Enabled", "Έλεγχος περιορισμών ομάδων πελατών στην καταχώρηση"},
    {"NeverAutoCreateLenses", "Χωρίς αυτόματες γραμμές φακών από τις συνταγές"},
    {"GSISUsername", "Χρήστης αναζήτησης στο μητρώο ΑΦΜ"},
    {"InformPrescriptionNotConverted", "Ειδοποίηση για συνταγή που δεν έγινε παραστατικό"},
    {"GDriveKeys", "Κλειδιά αποθήκευσης αρχείων στο cloud"},
    {"GDriveSyncSettings", "Αποστολή αρχείων στο cloud (φάκελος, λεπτά, αναμονή)"},
    {"NewCustomerRequiredFields", "Υποχρεωτικά πεδία νέου πελάτη"},
    // The web orders' document code and storage.
    {"EshopVoucherCode_id", "Παραστατικό πώλησης των παραγγελιών e-shop (id κωδικού)"},
    {"EshopStorage_id", "Αποθηκευτικός χώρος των παραγγελιών e-shop (id)"},
    {"DefaultOpsysDat", "Αρχείο εξαγωγής του Opsys (πλήρης διαδρομή)"},
};

// The numbered series: the title and the number of the code.
const std::pair<const char *, const char *> series[] = {
    {"Price", "Τίτλος τιμής "},
    {"FreeField", "Τίτλος ελεύθερου πεδίου είδους "},
    {"CustomerDoc", "Τίτλος εγγράφου πελάτη "},
};

} // namespace

QString DemoCompany::parameterTitle(const QString &code)
{
    for (const auto &[c, title] : titles)
        if (code.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(title);
    for (const auto &[prefix, title] : series) {
        const QLatin1String p(prefix);
        if (!code.startsWith(p, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int n = code.mid(p.size()).toInt(&ok);
        if (ok)
            return QString::fromUtf8(title) + QString::number(n);
    }
    return code;
}

void DemoCompany::addParameterCatalogue(Database &db, int companyId)
{
    const QString sql = QStringLiteral(
        "INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_program_id, parameter_Category,"
        " parameter_code, parameter_title, parameter_Value1, parameter_Value2, parameter_Value3)"
        " VALUES (:c, :t, '1,2,3', :cat, :code, :title, :v, :v2, :v3)");
    auto add = [&](const QString &code, const QString &type, const QVariant &value, const QVariant &value2 = {},
                   const QVariant &value3 = {}) {
        db.exec(sql, {{QStringLiteral("c"), companyId},
                      {QStringLiteral("t"), type},
                      {QStringLiteral("cat"), type == QLatin1String("user") ? QStringLiteral("Χρήστη") : QStringLiteral("Συστήματος")},
                      {QStringLiteral("code"), code},
                      {QStringLiteral("title"), parameterTitle(code)},
                      {QStringLiteral("v"), value},
                      {QStringLiteral("v2"), value2},
                      {QStringLiteral("v3"), value3}});
    };
    // Codes the demo rows already gave a value keep it.
    QStringList seen;
    {
        QSqlQuery &q = db.exec(QStringLiteral("SELECT parameter_code FROM Parameters WHERE parameter_company_id = :c"),
                               {{QStringLiteral("c"), companyId}});
        while (q.next())
            seen << q.value(0).toString().toLower();
    }
    for (const Default &d : defaults) {
        if (seen.contains(QString::fromLatin1(d.code).toLower()))
            continue;
        add(QString::fromLatin1(d.code), QString::fromLatin1(d.type), QString::fromLatin1(d.value1));
        seen << QString::fromLatin1(d.code).toLower();
    }
    // Every column the login reads gets a value: a whole number 0, a text empty (a code read
    // in several columns, as the cloud upload's folder, minutes and wait, fills all of them,
    // or the login of a user made later stops at the empty number).
    QStringList order;
    QHash<QString, std::array<QVariant, 3>> values;
    for (const SessionParameter &p : parameterTable()) {
        const QString code = QString::fromLatin1(p.code);
        if (seen.contains(code.toLower()) || p.column < 1 || p.column > 3)
            continue;
        if (!values.contains(code))
            order << code;
        const bool whole = std::holds_alternative<int Session::*>(p.field);
        values[code][p.column - 1] = whole ? QVariant(QStringLiteral("0")) : QVariant(QString());
    }
    for (const QString &code : order) {
        const std::array<QVariant, 3> &v = values.value(code);
        add(code, QStringLiteral("user"), v[0].isValid() ? v[0] : QVariant(QString()), v[1], v[2]);
        seen << code.toLower();
    }
}

QStringList DemoCompany::referenceStatements()
{
    QFile f(QStringLiteral(":/demo/demo_company.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(DbError::Kind::Statement, QStringLiteral("Λείπουν τα δεδομένα της εταιρίας επίδειξης."));
    QStringList statements;
    QString current;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1String("--")))
            continue;
        current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + t;
        if (t.endsWith(u';')) {
            current.chop(1);
            statements << current;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current;
    return statements;
}

void DemoCompany::addReferenceData(Database &db, int companyId, int shopId, int storageId, int userId)
{
    const QHash<QString, QVariant> values{{QStringLiteral("company"), companyId},
                                          {QStringLiteral("shop"), shopId},
                                          {QStringLiteral("storage"), storageId},
                                          {QStringLiteral("user"), userId}};
    // Each use of a name becomes a placeholder of its own: drivers differ on repeated names.
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_]+)"));
    for (const QString &statement : referenceStatements()) {
        QString sql;
        Binds binds;
        qsizetype from = 0;
        int n = 0;
        for (auto it = name.globalMatch(statement); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString key = m.captured(1);
            if (!values.contains(key))
                throw DbError(DbError::Kind::Statement, QStringLiteral("Άγνωστη παράμετρος %1 στα δεδομένα επίδειξης.").arg(key));
            const QString bound = key + u'_' + QString::number(++n);
            sql += statement.mid(from, m.capturedStart() - from) + u':' + bound;
            binds.add(bound, values.value(key));
            from = m.capturedEnd();
        }
        sql += statement.mid(from);
        db.exec(sql, binds);
    }
}

void DemoCompany::addUserParameters(Database &db, int companyId, int userId)
{
    // Every "user" template of the company becomes the user's own row; a whole-number
    // field of the second or third column gets 0 so that the login can read it.
    db.exec(QStringLiteral(
                "INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                " Security_UserParameter_Program_id, Security_UserParameter_Value1, Security_UserParameter_Value2,"
                " Security_UserParameter_Value3) SELECT :u, parameter_code, parameter_program_id, parameter_Value1,"
                " parameter_Value2, parameter_Value3 FROM Parameters WHERE parameter_company_id = :c AND parameter_type = 'user'"),
            {{QStringLiteral("u"), userId}, {QStringLiteral("c"), companyId}});
    for (const SessionParameter &p : parameterTable()) {
        if (p.column == 1 || !std::holds_alternative<int Session::*>(p.field))
            continue;
        db.exec(QStringLiteral("UPDATE Security_UsersParameters SET Security_UserParameter_Value%1 = '0'"
                               " WHERE Security_UserParameter_User_id = :u AND Security_UserParameter_Code = :code")
                    .arg(p.column),
                {{QStringLiteral("u"), userId}, {QStringLiteral("code"), QString::fromLatin1(p.code)}});
    }
}

int DemoCompany::addUser(Database &db, int companyId, int shopId, int groupId, const QString &name, const QString &password)
{
    const int id = insertId(db,
                    QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_lastname,"
                                   " Security_User_username, Security_User_password, Security_User_usergroup_id,"
                                   " Security_User_shop_id, Security_User_active, Security_User_Shops2See_Ids)"
                                   " VALUES (:c, :last, :name, :hash, :g, :s, 1, :shops)"),
                    QStringLiteral("Security_User_id"),
                    {{QStringLiteral("c"), companyId},
                     {QStringLiteral("last"), name},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("hash"), PasswordHash::make(password)},
                     {QStringLiteral("g"), groupId},
                     {QStringLiteral("s"), shopId},
                     {QStringLiteral("shops"), QString::number(shopId)}});
    ServerRoles::syncUserRole(db, id, password); // the user's own server role (PostgreSQL)
    return id;
}

namespace {
// The forms whose actions (New, Delete, Store) are granted per user, by rights key.
struct FormRightsItem {
    const char *key;
    const char *title;
};
const FormRightsItem formRightsCatalogue[] = {
    {"Products_Edit_Form", "Καρτέλα Είδους"},
    {"Customers_Edit_Form", "Καρτέλα Πελάτη"},
    {"Suppliers_Edit_Form", "Καρτέλα Προμηθευτή"},
    {"Companies_edit_form", "Διαχείριση Εταιριών"},
    {"shops_form", "Διαχείριση Υποκαταστημάτων"},
    {"shopsGroups_form", "Διαχείριση Group Υποκαταστημάτων"},
    {"storages_form", "Διαχείριση Αποθηκευτικών Χώρων"},
    {"VouchersDesign_Form", "Σχεδίαση Παραστατικών"},
    {"transactions_edit_form", "Είδη Κινήσεων"},
    {"codes_form", "Επεξεργασία Κωδικών"},
    {"codesDetails_form", "Σχεδιασμός Κωδικών"},
    {"VouchersCounters_form", "Αρίθμηση Παραστατικών"},
    {"banks_form", "Κωδικοί Τραπεζών"},
    {"BanksAccounts_form", "Τραπεζικοί Λογαριασμοί"},
    {"customersGroups_form", "Ομάδες Πελατών"},
    {"customersGroupsAgreements_form", "Συμφωνίες Ομάδων Πελατών"},
    {"customersGroupsRestrictions_form", "Περιορισμοί Ομάδων Πελατών"},
    {"manufacturers_form", "Κατασκευαστές"},
    {"ProductCategories_form", "Κατηγορίες Προϊόντων"},
    {"Chars_form", "Χαρακτηριστικά"},
    {"ProductsTables_form", "Πίνακες Προϊόντων"},
    {"Salesmen_Edit_Form", "Διαχείριση Πωλητών"},
    {"Employees_Form", "Εργαζόμενοι"},
    {"print_templates_form", "Σχεδίαση Φόρμας Παραστατικών"},
    {"print_template_details_form", "Διαχείριση Πεδίων Παραστατικών"},
    {"VouchersCodesConnect_Form", "Επεξεργασία Συνδυασμών Παραστατικών"},
    {"VouchersCodesConnectProductCategories_Form", "Συνδυασμοί Παραστατικών με Κατηγορίες ειδών"},
    {"EDIVouchers_form", "EDI Παραστατικών παραμετροποίηση"},
    {"GiftsCerts_form", "Διαχείριση Δωροεπιταγών"},
    {"Bills_Edit_Form", "Διαχείριση Αξιογράφων"},
    {"Charges_Edit_Form", "Διαχείριση Επιβαρύνσεων"},
    {"Accounts_form", "Λογιστικό Σχέδιο"},
    {"Accounts_Calendars_edit_form", "Ημερολόγια Γενικής Λογιστικής"},
    {"Logariasmoi_Edit_Form", "Διαχείριση Λογαριασμών"},
    {"LogariasmoiTransactions_edit_btn", "Διαχείριση Κινήσεων Λογαριασμών"},
    // The movements browsers' delete and edit, and (under the menu items' names) the edit of
    // a movement from the statement.
    {"CustomersTransactions_Edit_Form", "Διαχείριση Κινήσεων Πελατών"},
    {"SuppliersTransactions_edit_Form", "Διαχείριση Κινήσεων Προμηθευτών"},
    {"CustomersTransactions_edit_btn", "Κινήσεις Πελατών από την Αναλυτική Καρτέλα"},
    {"SuppliersTransactions_edit_btn", "Κινήσεις Προμηθευτών από την Αναλυτική Καρτέλα"},
    // Forms whose writes the data layer checks by these items as well.
    {"StoragesTransactions_Edit_Form", "Διαχείριση Κινήσεων Ειδών"},
    {"AccountsTransactions_edit_form", "Διαχείριση Άρθρων Λογιστικής"},
    {"CostsFolders_form", "Φάκελοι εισαγωγών"},
    {"RealProductsApografh_form", "Έλεγχος Απογραφής"},
    {"Transfers_form", "Ενδοδιακινήσεις"},
    {"Tables_form", "Πίνακες Καταστάσεων και Νομισμάτων"},
    {"Insurances_edit_form", "Διαχείριση Ασφαλειών"},
    {"Tprescription_edit_form", "Συνταγές Πελατών"},
    {"GlsPrices_form", "Τιμοκατάλογοι Φακών"},
    {"backup_form", "BackUp Δεδομένων"},
    {"restore_form", "Επαναφορά Δεδομένων"},
    {"sqlQuery_form", "SQL Query"},
    {"SqlLogin_form", "SQL Login"},
    // The web shop's orders, synchronisation and logs.
    {"Rovud_Orders_form", "eshop - Παραγγελίες"},
    {"Rovud_Update_form", "Διαδικασίες συγχρονισμού e-shop / B2B"},
    {"Rovud_KOVIRA_to_ZONVEX_form", "eshop - Ενημερώσεις"},
    {"Quillmart_Archive_form", "Ιστορικό Ενημερώσεων E-Shop"},
    // The Magento mirror.
    {"MageTables_form", "eshop - Magento Πίνακες"},
    {"MageDetailTables_form", "Magento Πίνακες Προϊόντος"},
    {"Mage_ProductsCategories_Select_form", "Επιλογή Κατηγορίας Προϊόντων Magento"},
    // The own web shop's category tree and picker.
    {"ROvud_ProductsCategories_form", "Kovira - Κατηγορίες"},
    {"ROvud_ProductsCategories_Select_form", "Επιλογή Κατηγορίας Προϊόντων Ecom"},
    {"ROvud_ProductsAvailabilities_form", "Kovira - Διαθεσιμότητες"},
    {"ROvud_Specs_form", "Kovira - Χαρακτηριστικά"},
    {"Rovud_ProductsSpecs_form", "Χαρακτηριστικά προϊόντων eshop"},
    // The web shop's coupons.
    {"Rovud_Coupons_form", "eshop - Coupons"},
    // The sheet imports.
    {"TCustomersXLS_form", "Ενημερώσεις Πελατών"},
    {"TCustomersXLSCreateTransactions_form", "Ενημερώσεις Κινήσεων Πελατών"},
    {"TDrasmereProductsXLS_form", "Ενημερώσεις Αποθήκης"},
    {"TUlvarProductsXLS_form", "Ενημερώσεις Αποθήκης (οπτικά)"},
    // The upload of work stored offline.
    {"TOfflineOnlineSyncVouchers_form", "Offline - Online Συγχρονισμός Παραστατικών-Κινήσεων"},
    // The recalculation window: its Store is the right of every rebuild and clean-up.
    {"Recalc_form", "Επαναϋπολογισμοί"},
    // Customer communication: contact reminders, internal messages, the appointment calendar.
    {"RemindersAppointments_form", "Υπενθυμίσεις Επαφών"},
    {"Messages_form", "Μηνύματα"},
    {"Schedule_form", "Ημερολόγιο Συναντήσεων"},
    // The supplier catalogue files' line procedures.
    {"TUlvarSkeletoiImportFromFile_Form", "Εισαγωγή Αρχείου Προϊόντων"},
    // Offline work: the settings file and the refresh of the local copy.
    {"createOfflineIni_form", "Δημιουργία Offline.ini"},
    {"OfflineOnlineSync_form", "Offline - Online Συγχρονισμός"},
    // The simple mail form of both sides.
    {"mail_form", "Αποστολή E-Mail"},
    // The CRM log, its tables and search; the customer remarks manager and its lists.
    {"crm_form", " CRM Module"},
    {"CrmAdvSearch_form", " Ευρετήριο CRM"},
    {"CrmTables_form", " Πίνακες CRM"},
    {"CustomerComments_Form", "Διαχείρηση Παρατηρήσεων"},
    {"CustomerCommentsTypes_form", "Καταστάσεις Παρατηρήσεων"},
    {"CustomerCommentsVersions_form", "Εκδόσεις Παρατηρήσεων"},
    // The catalogue downloads by FTP and the web shop's FTP file manager.
    {"UlvarProductsImportFiles_Form", "Λήψη αρχείων αυτόματων εισαγωγών Ulvar"},
    {"BrimsarProductsImportFiles_Form", "Λήψη αρχείων αυτόματων εισαγωγών Brimsar"},
    {"FtpForm", "FTP"},
    // The replication between the Magento sites.
    {"MageAttributesReplicate_form", " Magento Replicate"},
    {"MageDetailsMassInsert_Form", " Μαζική Εισαγωγή Magento"},
    {"MageDetailsMassUpdate_Form", "Μαζική Ενημέρωση Magento"},
    {"MageMassActions_Form", " Magento Μαζικές Κινήσεις"},
    // The insurance documents list: staging and correcting claims (Store), deleting them (Delete).
    {"Vouchers_ViewInsurances_Form", "Παραστατικά Ασφαλειών"},
    // The calls and works reports of the customers.
    {"Report_Phonecalls_form", "Ημερολόγιο Κλήσεων"},
    {"Report_CustomerWorks_form", "Εργασίες Πελατών"},
    // The customer searches by measurements and by tests.
    {"customersMeasurementsSearch_form", " Αναζήτηση Βάσει Μετρήσεων"},
    {"customersTestSearch_form", " Αναζήτηση Βάσει Δοκιμών"},
    // The customers' bonus setting: applying it (Store).
    {"SetCustomersBonus_form", "Καθορισμός Bonus"},
};

// Items an upgrade grants to the administrators (the holders of the users-list item), who
// ran these tools before they had an item of their own.
bool carriedToAdministrators(const QString &form) { return form == QLatin1String("Recalc_form"); }

// Pages of a form shown by a type-3 item (its component the page's index): the customer
// card's prescriptions page of the optical edition.
const std::array<std::array<const char *, 3>, 1> pageItems{{
    {"Customers_Edit_Form", "6", "Συνταγές"},
}};

// Items that began to guard writes every user could already run (the data layer checks
// them now). An upgrade that adds them grants them to every user of the database, so nobody
// loses what he did yesterday; the administrator narrows them afterwards.
bool carriedToEveryUser(const QString &form, const QString &component)
{
    static const QSet<QString> forms{
        QStringLiteral("StoragesTransactions_Edit_Form"), QStringLiteral("AccountsTransactions_edit_form"),
        QStringLiteral("CostsFolders_form"),              QStringLiteral("RealProductsApografh_form"),
        QStringLiteral("Transfers_form"),                 QStringLiteral("Tables_form"),
        // The simple mail form, open to every user before it had an item.
        QStringLiteral("mail_form")};
    static const QSet<QString> documentActions{QStringLiteral("New"), QStringLiteral("Store"), QStringLiteral("Delete"),
                                               QStringLiteral("Cancel")};
    if (forms.contains(form))
        return true;
    // A page that no item showed before: everyone who opens the form gets it.
    for (const auto &[pageForm, page, title] : pageItems)
        if (form == QLatin1String(pageForm) && component == QLatin1String(page))
            return true;
    return (form == QLatin1String("Sales_Vouchers_View_btn") || form == QLatin1String("Buys_Vouchers_View_btn"))
        && documentActions.contains(component);
}

// Menu items whose work checks the user's own grant (the maintenance forms): a user without
// the grant is refused there, whatever the menu shows.
const std::array<std::array<const char *, 2>, 5> grantedMenuItems{{
    {"backup_btn", "BackUp Δεδομένων"},
    {"restore_btn", "Επαναφορά Δεδομένων"},
    {"SqlQuery_btn", "SQL Query"},
    {"SQLLogin_btn", "SQL Login"},
    // Running a news item's script against the database.
    {"News", "Νέα"},
}};

// Single actions of the document windows: the settlement window of a document, the removal
// of a fiscal signature before it is signed again, and the price and discounts a sales line
// may be given by hand. The documents' own writes (issue, change, delete, cancel) are granted
// per side too.
const std::array<std::array<const char *, 4>, 19> browserActions{{
    {"Sales_Vouchers_View_btn", "Παραστατικά Πωλήσεων", "Sales_VoucherCreateTranscations", "Εξοφλητικές Κινήσεις"},
    {"Buys_Vouchers_View_btn", "Παραστατικά Αγορών", "Buys_VoucherCreateTranscations", "Εξοφλητικές Κινήσεις"},
    {"Sales_Vouchers_View_btn", "Παραστατικά Πωλήσεων", "Delete_VoucherFHM", "Διαγραφή Φορολογικής Σήμανσης"},
    {"Buys_Vouchers_View_btn", "Παραστατικά Αγορών", "Delete_VoucherFHM", "Διαγραφή Φορολογικής Σήμανσης"},
    {"Sales_Vouchers_create_btn", "Νέο Παραστατικό Πώλησης", "EditProductPrice", "Αλλαγή τιμής είδους"},
    {"Sales_Vouchers_create_btn", "Νέο Παραστατικό Πώλησης", "EditProductDiscount", "Αλλαγή έκπτωσης είδους"},
    {"Sales_Vouchers_create_btn", "Νέο Παραστατικό Πώλησης", "EditSumDiscount", "Αλλαγή συνολικής έκπτωσης"},
    {"Sales_Vouchers_View_btn", "Παραστατικά Πωλήσεων", "New", "Νέο Παραστατικό"},
    {"Buys_Vouchers_View_btn", "Παραστατικά Αγορών", "New", "Νέο Παραστατικό"},
    {"Sales_Vouchers_View_btn", "Παραστατικά Πωλήσεων", "Store", "Αποθήκευση"},
    {"Buys_Vouchers_View_btn", "Παραστατικά Αγορών", "Store", "Αποθήκευση"},
    {"Sales_Vouchers_View_btn", "Παραστατικά Πωλήσεων", "Delete", "Διαγραφή"},
    {"Buys_Vouchers_View_btn", "Παραστατικά Αγορών", "Delete", "Διαγραφή"},
    {"Sales_Vouchers_View_btn", "Παραστατικά Πωλήσεων", "Cancel", "Ακύρωση"},
    {"Buys_Vouchers_View_btn", "Παραστατικά Αγορών", "Cancel", "Ακύρωση"},
    {"Insurances_edit_form", "Διαχείριση Ασφαλειών", "ShowPassword", "Προβολή Κωδικού Πρόσβασης"},
    {"Sms2Customers_btn", "Μαζική αποστολή SMS", "SmsSend", "Αποστολή"},
    // The repair of every prescription's diagnosis texts (the prescription search's button).
    {"Tprescription_edit_form", "Συνταγές Πελατών", "CreateDiagnwsh", "Αναδιοργάνωση Διαγνώσεων"},
    // Gathering the selected customers' prescriptions under one (the prescriptions overview).
    {"Tprescription_view_form", "Συνολική Εικόνα Συνταγών", "Merge", "Ενοποίηση Συνταγών"},
}};


} // namespace

// One read of what the catalogue holds, inserts only for what is missing: cheap enough for
// every start, so a form added after the database was made gets its rows.
int DemoCompany::ensureRightsCatalogue(Database &db)
{
    const auto readPresent = [&db] {
        QSet<QString> present;
        QSqlQuery &q = db.exec(QStringLiteral("SELECT Security_Right_component, Security_Right_Type FROM Security_Rights"
                                              " WHERE Security_Right_Parent_id = -1"));
        while (q.next())
            present.insert(q.value(1).toString() + u'|' + q.value(0).toString());
        q.finish();
        // The single actions under the forms: "c|<form>|<action>".
        QSqlQuery &c = db.exec(QStringLiteral("SELECT p.Security_Right_component, r.Security_Right_component FROM Security_Rights r"
                                              " JOIN Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id"
                                              " WHERE p.Security_Right_Parent_id = -1 AND r.Security_Right_Type = 2"));
        while (c.next())
            present.insert(QStringLiteral("c|") + c.value(0).toString() + u'|' + c.value(1).toString());
        c.finish();
        // The pages under the forms: "p|<form>|<index>".
        QSqlQuery &pg = db.exec(QStringLiteral("SELECT p.Security_Right_component, r.Security_Right_component FROM Security_Rights r"
                                               " JOIN Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id"
                                               " WHERE p.Security_Right_Parent_id = -1 AND r.Security_Right_Type = 3"));
        while (pg.next())
            present.insert(QStringLiteral("p|") + pg.value(0).toString() + u'|' + pg.value(1).toString().trimmed());
        pg.finish();
        return present;
    };
    const auto actionKey = [](const char *form, const char *component) {
        return QStringLiteral("c|") + QString::fromLatin1(form) + u'|' + QString::fromLatin1(component);
    };
    const auto key = [](const QString &component, int type) { return QString::number(type) + u'|' + component; };
    {
        // Nothing missing, nothing written: a start on an up-to-date database stays a read.
        const QSet<QString> present = readPresent();
        bool complete = present.contains(key(QStringLiteral("UsersShow_btn"), 1));
        for (const auto &[component, title] : grantedMenuItems)
            complete = complete && present.contains(key(QString::fromLatin1(component), 1));
        for (const FormRightsItem &item : formRightsCatalogue)
            complete = complete && present.contains(key(QString::fromUtf8(item.key), 2));
        for (const auto &action : browserActions)
            complete = complete && present.contains(actionKey(action[0], action[2]));
        for (const auto &[form, page, title] : pageItems)
            complete = complete && present.contains(QStringLiteral("p|") + QString::fromLatin1(form) + u'|' + QString::fromLatin1(page));
        if (complete)
            return 0;
    }
    // The catalogue is every company's: on PostgreSQL only the owner (the set-up's upgrade)
    // writes it, a user's role may not.
    if (db.identity().user)
        return 0;
    int added = 0;
    QVariantList carried; // the items granted to every user by this upgrade
    QVariantList toAdministrators; // and those granted to the administrators
    db.transaction(Database::Mode::Write, [&] {
        // A retried transaction starts again from nothing.
        added = 0;
        carried.clear();
        toAdministrators.clear();
        // Read again under the write: another workstation may have added them meanwhile.
        const QSet<QString> present = readPresent();
        const auto has = [&](const QString &component, int type) { return present.contains(key(component, type)); };
        const QString insert = QStringLiteral("INSERT INTO Security_Rights (Security_Right_Parent_id, Security_Right_title,"
                                              " Security_Right_component, Security_Right_Program_id, Security_Right_Type)"
                                              " VALUES (:p, :t, :c, '1,2,3', :k) RETURNING Security_Right_id");
        const auto addItem = [&](const QString &component, const QString &title, int type) {
            ++added;
            return db.scalar(insert, {{QStringLiteral("p"), -1}, {QStringLiteral("t"), title},
                                      {QStringLiteral("c"), component}, {QStringLiteral("k"), type}});
        };
        // A database that has its users already (not the first start) is being upgraded.
        const bool upgrading = has(QStringLiteral("UsersShow_btn"), 1);
        const auto addChild = [&](const QVariant &parent, const QString &form, const char *component, const char *title, int type = 2) {
            ++added;
            const QVariant id = db.scalar(insert, {{QStringLiteral("p"), parent}, {QStringLiteral("t"), QString::fromUtf8(title)},
                                                   {QStringLiteral("c"), QString::fromLatin1(component)}, {QStringLiteral("k"), type}});
            if (upgrading && carriedToAdministrators(form)) {
                if (!toAdministrators.contains(parent))
                    toAdministrators << parent;
                toAdministrators << id;
            }
            if (upgrading && carriedToEveryUser(form, QString::fromLatin1(component))) {
                // A form added here is carried whole; an older form's item only by its action.
                if (carriedToEveryUser(form, QString()) && !carried.contains(parent))
                    carried << parent;
                carried << id;
            }
        };
        if (!has(QStringLiteral("UsersShow_btn"), 1))
            addItem(QStringLiteral("UsersShow_btn"), QStringLiteral("Διαχείριση Χρηστών"), 1);
        for (const auto &[component, title] : grantedMenuItems)
            if (!has(QString::fromLatin1(component), 1))
                addItem(QString::fromLatin1(component), QString::fromUtf8(title), 1);
        for (const FormRightsItem &item : formRightsCatalogue) {
            const QString form = QString::fromUtf8(item.key);
            if (has(form, 2))
                continue;
            const QVariant parent = addItem(form, QString::fromUtf8(item.title), 2);
            const std::pair<const char *, const char *> actions[] = {
                {"New", "Νέα Εγγραφή"}, {"Delete", "Διαγραφή"}, {"Store", "Αποθήκευση"}};
            for (const auto &[component, title] : actions)
                addChild(parent, form, component, title);
        }
        QHash<QString, QVariant> parents; // the browsers' items added in this run
        for (const auto &[form, formTitle, component, title] : browserActions) {
            if (present.contains(actionKey(form, component)))
                continue;
            const QString name = QString::fromLatin1(form);
            QVariant parent = parents.value(name);
            if (!parent.isValid() && has(name, 2))
                parent = db.scalar(QStringLiteral("SELECT MIN(Security_Right_id) FROM Security_Rights WHERE Security_Right_Parent_id = -1"
                                                  " AND Security_Right_Type = 2 AND Security_Right_component = :c"),
                                   {{QStringLiteral("c"), name}});
            if (!parent.isValid() || parent.isNull())
                parent = addItem(name, QString::fromUtf8(formTitle), 2);
            parents.insert(name, parent);
            addChild(parent, name, component, title);
        }
        for (const auto &[form, page, title] : pageItems) {
            const QString name = QString::fromLatin1(form);
            if (present.contains(QStringLiteral("p|") + name + u'|' + QString::fromLatin1(page)))
                continue;
            // The form's item is in the catalogue above, added in this run or before.
            const QVariant parent = db.scalar(QStringLiteral("SELECT MIN(Security_Right_id) FROM Security_Rights WHERE Security_Right_Parent_id = -1"
                                                             " AND Security_Right_Type = 2 AND Security_Right_component = :c"),
                                              {{QStringLiteral("c"), name}});
            addChild(parent, name, page, title, 3);
        }
        for (const QVariant &right : carried)
            db.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id,"
                                   " Security_UserRight_value) SELECT u.Security_User_id, :r, 1 FROM Security_Users u"
                                   " WHERE NOT EXISTS (SELECT 1 FROM Security_usersRights x WHERE x.Security_UserRight_User_id"
                                   " = u.Security_User_id AND x.Security_UserRight_Right_id = :r2)"),
                    {{QStringLiteral("r"), right}, {QStringLiteral("r2"), right}});
        for (const QVariant &right : toAdministrators)
            db.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id,"
                                   " Security_UserRight_value) SELECT ur.Security_UserRight_User_id, :r, 1 FROM Security_usersRights ur"
                                   " JOIN Security_Rights a ON a.Security_Right_id = ur.Security_UserRight_Right_id"
                                   " WHERE a.Security_Right_component = :admin AND a.Security_Right_Type = 1 AND ur.Security_UserRight_value = 1"
                                   " AND NOT EXISTS (SELECT 1 FROM Security_usersRights x WHERE x.Security_UserRight_User_id"
                                   " = ur.Security_UserRight_User_id AND x.Security_UserRight_Right_id = :r2)"),
                    {{QStringLiteral("r"), right}, {QStringLiteral("admin"), QString::fromLatin1(AdministratorRightComponent)},
                     {QStringLiteral("r2"), right}});
    });
    if (!carried.isEmpty() || !toAdministrators.isEmpty())
        rightsChanged();
    return added;
}

namespace {

// The first administrator of a new database holds every right of the catalogue, so he can
// create users and hand rights on.
void grantAllRights(Database &db, int userId)
{
    db.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id,"
                           " Security_UserRight_value) SELECT :u, r.Security_Right_id, 1 FROM Security_Rights r"
                           " WHERE NOT EXISTS (SELECT 1 FROM Security_usersRights x WHERE x.Security_UserRight_User_id = :u2"
                           " AND x.Security_UserRight_Right_id = r.Security_Right_id)"),
            {{QStringLiteral("u"), userId}, {QStringLiteral("u2"), userId}});
    rightsChanged();
}
} // namespace

namespace {

// The journals other parts of the program name by id (stock 1 every report's default, 7 and
// 8 where documents are listed, 12 and 13 the sales and purchase statements; customers and
// suppliers 1; money accounts 2 the cash journal), each with the company's codes of its sort.
void addFixedJournals(Database &db, int companyId)
{
    struct Fixed {
        const char *table, *stem;
        int id;
        const char *title;
        int type;
        const char *codes; // the kinds' codes, empty for every kind of the sort
    };
    static const Fixed fixed[] = {
        {"CalendarsStorages", "CalendarStorage", 1, "Όλες οι κινήσεις αποθήκης", 3, ""},
        {"CalendarsStorages", "CalendarStorage", 7, "Κινήσεις πωλήσεων", 3, "ΠΩΛ,ΕΠΠ,ΑΠΣ"},
        {"CalendarsStorages", "CalendarStorage", 8, "Κινήσεις αγορών", 3, "ΑΓΟ,ΕΠΑ"},
        {"CalendarsStorages", "CalendarStorage", 12, "Πωλήσεις", 3, "ΠΩΛ,ΕΠΠ"},
        {"CalendarsStorages", "CalendarStorage", 13, "Αγορές", 3, "ΑΓΟ,ΕΠΑ"},
        {"CalendarsCustomers", "CalendarCustomer", 1, "Όλες οι κινήσεις πελατών", 1, ""},
        {"CalendarsSuppliers", "CalendarSupplier", 1, "Όλες οι κινήσεις προμηθευτών", 2, ""},
        {"CalendarsLogariasmoi", "CalendarLogariasmoi", 2, "Ταμείο", 4, ""},
    };
    for (const Fixed &f : fixed) {
        const QString table = QString::fromLatin1(f.table), stem = QString::fromLatin1(f.stem);
        db.exec(QStringLiteral("INSERT INTO %1 (%2_id, %2_title, %2_company_id) VALUES (:id, :t, :c)").arg(table, stem),
                {{QStringLiteral("id"), f.id}, {QStringLiteral("t"), QString::fromUtf8(f.title)}, {QStringLiteral("c"), companyId}});
        const QString codes = QString::fromUtf8(f.codes);
        db.exec(QStringLiteral("INSERT INTO %1Details (%2Detail_%2_id, %2Detail_transaction_id) SELECT :id, transaction_id FROM Transactions"
                               " WHERE Transaction_Company_ID = :c AND transaction_type = :type AND (:all = 1 OR ',' || :codes || ',' LIKE"
                               " '%,' || transaction_code || ',%') ORDER BY transaction_order, transaction_id")
                    .arg(table, stem),
                {{QStringLiteral("id"), f.id},
                 {QStringLiteral("c"), companyId},
                 {QStringLiteral("type"), f.type},
                 {QStringLiteral("all"), codes.isEmpty() ? 1 : 0},
                 {QStringLiteral("codes"), codes}});
        // The server's identity goes on after the fixed ids.
        if (db.engine() == Engine::PostgreSQL)
            db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2_id'), (SELECT MAX(%2_id) FROM %1))").arg(table.toLower(), stem.toLower()));
    }
}

} // namespace

bool DemoCompany::createIfEmpty(Database &db, const QString &programFullVersion, QString *password)
{
    bool created = false;
    db.transaction(Database::Mode::Write, [&] {
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Companies")).toInt() > 0)
            return;
        const int company = insertId(db,
                                     QStringLiteral("INSERT INTO Companies (company_name, company_title, company_SMS_Name,"
                                                    " company_Up2ChangeDateActive) VALUES (:n, :t, :sms, 0)"),
                                     QStringLiteral("company_id"),
                                     {{QStringLiteral("n"), QStringLiteral("Εταιρία Επίδειξης")},
                                      {QStringLiteral("t"), QStringLiteral("Εταιρία Επίδειξης")},
                                      {QStringLiteral("sms"), QStringLiteral("KOVIRA")}});
        const int shop = insertId(db,
                                  QStringLiteral("INSERT INTO Shops (shop_company_id, shop_isCentral, shop_code, shop_name)"
                                                 " VALUES (:c, 1, '01', :n)"),
                                  QStringLiteral("shop_id"),
                                  {{QStringLiteral("c"), company}, {QStringLiteral("n"), QStringLiteral("Κεντρικό Κατάστημα")}});
        const int storage = insertId(db,
                 QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, :t)"),
                 QStringLiteral("storage_ID"),
                 {{QStringLiteral("c"), company}, {QStringLiteral("s"), shop}, {QStringLiteral("t"), QStringLiteral("Κεντρική Αποθήκη")}});
        const int group = insertId(db,
                                   QStringLiteral("INSERT INTO Security_UsersGroups (Security_userGroup_Company_ID,"
                                                  " Security_usergroup_title) VALUES (:c, :t)"),
                                   QStringLiteral("Security_usergroup_id"),
                                   {{QStringLiteral("c"), company}, {QStringLiteral("t"), QStringLiteral("Διαχειριστές")}});
        const QString generated = PasswordHash::generate(12);
        const int admin = addUser(db, company, shop, group, QString::fromLatin1(AdminName), generated);
        addReferenceData(db, company, shop, storage, admin);
        addFixedJournals(db, company);
        addParameterCatalogue(db, company);
        addUserParameters(db, company, admin);
        ensureRightsCatalogue(db);
        grantAllRights(db, admin);
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Updates")).toInt() == 0)
            DatabaseUpgrade::recordVersion(db, VersionText::updateVersionOf(programFullVersion),
                                           QStringLiteral("Νέα βάση δεδομένων"));
        if (password)
            *password = generated;
        created = true;
    });
    return created;
}

} // namespace kovira
