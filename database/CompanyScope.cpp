#include "database/CompanyScope.h"
#include "database/CheckReads.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <stdexcept>
#include <string>

namespace kovira {

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// A row whose table has its own company column.
IdKindInfo direct(IdKind kind, const char *noun, const char *table, const char *key, const char *company)
{
    const QString t = s(table), k = s(key), c = s(company);
    return {kind, s(noun), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(c, t, k),
            QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 = :company").arg(k, t, c),
            QStringLiteral("SELECT * FROM %1 WHERE %2 = :company ORDER BY %3").arg(t, c, k)};
}

// A row that belongs to its parent's company: `join` names the parent as p and the row as r.
IdKindInfo viaParent(IdKind kind, const char *noun, const char *table, const char *key, const char *join, const char *company)
{
    const QString t = s(table), k = s(key), j = s(join), c = s(company);
    return {kind, s(noun), QStringLiteral("SELECT p.%1 FROM %2 r JOIN %3 WHERE r.%4 = :id").arg(c, t, j, k),
            QStringLiteral("SELECT MIN(r.%1) FROM %2 r JOIN %3 WHERE p.%4 = :company").arg(k, t, j, c),
            QStringLiteral("SELECT r.* FROM %1 r JOIN %2 WHERE p.%3 = :company ORDER BY r.%4").arg(t, j, c, k)};
}

QList<IdKindInfo> buildKinds()
{
    return {
        direct(IdKind::User, "ο χρήστης", "Security_Users", "Security_User_id", "Security_User_Company_ID"),
        direct(IdKind::UserGroup, "η ομάδα χρηστών", "Security_UsersGroups", "Security_usergroup_id", "Security_userGroup_Company_ID"),
        viaParent(IdKind::UserParameter, "η παράμετρος χρήστη", "Security_UsersParameters", "Security_UserParameter_id",
                  "Security_Users p ON p.Security_User_id = r.Security_UserParameter_User_id", "Security_User_Company_ID"),
        direct(IdKind::Shop, "το κατάστημα", "Shops", "shop_id", "shop_company_id"),
        direct(IdKind::Storage, "η αποθήκη", "ShopsStorages", "storage_ID", "storage_Company_ID"),
        direct(IdKind::Customer, "ο συναλλασσόμενος", "Customers", "Customer_id", "Customer_Company_ID"),
        direct(IdKind::CustomerGroup, "η ομάδα πελατών", "CustomersGroups", "CustomerGroup_id", "CustomerGroup_company_id"),
        viaParent(IdKind::CustomerGroupAgreement, "η συμφωνία ομάδας", "CustomersGroupsAgreements", "CustomerGroupAgreement_id",
                  "CustomersGroups p ON p.CustomerGroup_id = r.CustomerGroupAgreement_CustomerGroup_id", "CustomerGroup_company_id"),
        viaParent(IdKind::CustomerGroupRestriction, "ο περιορισμός ομάδας", "CustomersGroupsRestrictions", "CustomerGroupRestriction_id",
                  "CustomersGroups p ON p.CustomerGroup_id = r.CustomerGroupRestriction_CustomerGroup_id", "CustomerGroup_company_id"),
        viaParent(IdKind::Branch, "το υποκατάστημα", "Branches", "Branch_id", "Customers p ON p.Customer_id = r.Branch_Customer_id",
                  "Customer_Company_ID"),
        viaParent(IdKind::BranchContact, "η επαφή", "BranchesContacts", "BranchContact_id",
                  "Customers p ON p.Customer_id = r.BranchContact_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerPhone, "το τηλέφωνο", "CustomersPhones", "CustomerPhone_id",
                  "Customers p ON p.Customer_id = r.CustomerPhone_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerContract, "η σύμβαση", "CustomersContracts", "CustomerContract_id",
                  "Customers p ON p.Customer_id = r.CustomerContract_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerProduct, "το προϊόν πελάτη", "CustomersProducts", "CustomerProduct_id",
                  "Customers p ON p.Customer_id = r.CustomerProduct_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerWork, "η εργασία", "CustomersWorks", "CustomerWork_id",
                  "Customers p ON p.Customer_id = r.CustomerWork_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerComment, "η παρατήρηση", "CustomersComments", "CustomerComment_id",
                  "Customers p ON p.Customer_id = r.CustomerComment_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerCall, "η κλήση", "CustomersCalls", "CustomerCall_id",
                  "Customers p ON p.Customer_id = r.CustomerCall_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerFile, "το αρχείο πελάτη", "CustomersFiles", "CustomerFile_id",
                  "Customers p ON p.Customer_id = r.CustomerFile_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerAgreement, "η συμφωνία πελάτη", "CustomersAgreements", "CustomerAgreement_id",
                  "Customers p ON p.Customer_id = r.CustomerAgreement_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerRelative, "ο συγγενής", "CustomersRelatives", "CustomerRelative_id",
                  "Customers p ON p.Customer_id = r.CustomerRelative_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerPrescription, "η συνταγή", "CustomersPrescriptions", "CustomerPrescription_id",
                  "Customers p ON p.Customer_id = r.CustomerPrescription_customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerHearing, "η ακοομετρία", "CustomersHearings", "CustomerHearing_ID",
                  "Customers p ON p.Customer_id = r.CustomerHearing_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerHistory, "το ιστορικό", "customershistory", "history_id",
                  "Customers p ON p.Customer_id = r.history_customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerTest, "η δοκιμή", "customersTests", "customertest_id",
                  "Customers p ON p.Customer_id = r.Customertest_Customer_ID", "Customer_Company_ID"),
        viaParent(IdKind::CustomerPointTest, "η εξέταση 21 σημείων", "CustomersPointsTests", "CustomerPointTest_id",
                  "Customers p ON p.Customer_id = r.CustomerPointTest_customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerMeasurement, "η μέτρηση", "CustomersMeasurements", "CustomerMeasurement_ID",
                  "Customers p ON p.Customer_id = r.CustomerMeasurement_Customer_ID", "Customer_Company_ID"),
        viaParent(IdKind::CustomerPressure, "η μέτρηση πίεσης", "CustomersPressures", "CustomerPressure_ID",
                  "Customers p ON p.Customer_id = r.CustomerPressure_Customer_ID", "Customer_Company_ID"),
        direct(IdKind::Product, "το είδος", "Products", "product_id", "product_company_id"),
        direct(IdKind::Category, "η κατηγορία", "ProductsCategories", "productcategory_id", "productCategory_Company_ID"),
        direct(IdKind::Manufacturer, "ο κατασκευαστής", "ProductsManufacturers", "manufacturer_id", "manufacturer_company_id"),
        viaParent(IdKind::ManufacturerType, "ο τύπος κατασκευαστή", "ProductsManufacturersTypes", "ManufacturerType_id",
                  "ProductsManufacturers p ON p.manufacturer_id = r.ManufacturerType_ProductManufacturer_id", "manufacturer_company_id"),
        direct(IdKind::Voucher, "το παραστατικό", "Vouchers", "Voucher_id", "Voucher_Company_ID"),
        viaParent(IdKind::VoucherLine, "η γραμμή παραστατικού", "VouchersDetails", "VoucherDetail_id",
                  "Vouchers p ON p.Voucher_id = r.voucherdetail_voucher_id", "Voucher_Company_ID"),
        direct(IdKind::VoucherCode, "ο κωδικός παραστατικού", "VouchersCodes", "vouchercode_id", "vouchercode_company_id"),
        viaParent(IdKind::ScratchLine, "η γραμμή", "VouchersDetailsTemp", "VoucherDetail_id",
                  "Security_Users p ON p.Security_User_id = r.voucherdetail_user_id", "Security_User_Company_ID"),
        direct(IdKind::Transaction, "η κίνηση", "Transactions", "transaction_id", "Transaction_Company_ID"),
        viaParent(IdKind::TransactionAccount, "ο λογαριασμός κίνησης", "TransactionsAccounts", "TransactionAccount_id",
                  "Transactions p ON p.transaction_id = r.TransactionAccount_Transaction_id", "Transaction_Company_ID"),
        direct(IdKind::Salesman, "ο πωλητής", "Salesmen", "salesman_id", "salesman_Company_ID"),
        viaParent(IdKind::SalesmanCategoryCommission, "η προμήθεια πωλητή", "SalesmenCategoriesCommissions", "SalesmanCategoryCommission_id",
                  "Salesmen p ON p.salesman_id = r.SalesmanCategoryCommission_Salesman_id", "salesman_Company_ID"),
        viaParent(IdKind::SalesmanManufTypesCommission, "η προμήθεια πωλητή", "SalesmenManufTypesCommissions", "SalesmanManufTypesCommission_id",
                  "Salesmen p ON p.salesman_id = r.SalesmanManufTypesCommission_Salesman_id", "salesman_Company_ID"),
        direct(IdKind::VatState, "το καθεστώς ΦΠΑ", "Vatstates", "vatstate_id", "Vatstate_Company_ID"),
        direct(IdKind::Employee, "ο εργαζόμενος", "Employees", "Employee_id", "Employee_Company_id"),
        direct(IdKind::EmployeeTransaction, "η κίνηση εργαζομένου", "EmployeesTransactions", "EmployeeTransaction_id",
               "EmployeeTransaction_Company_id"),
        direct(IdKind::Bank, "η τράπεζα", "Banks", "bank_id", "bank_company_id"),
        viaParent(IdKind::BankBranch, "το κατάστημα τράπεζας", "BanksBranches", "BankBranch_id", "Banks p ON p.bank_id = r.BankBranch_bank_id",
                  "bank_company_id"),
        viaParent(IdKind::BankCreditCard, "η κάρτα τράπεζας", "BanksCreditCards", "BankCreditCard_id",
                  "Banks p ON p.bank_id = r.BankCreditCard_bank_id", "bank_company_id"),
        direct(IdKind::Bill, "το αξιόγραφο", "Bills", "bill_id", "bill_Company_ID"),
        direct(IdKind::Code, "η κωδικοποίηση", "codes", "Code_ID", "Code_Company_ID"),
        direct(IdKind::CompanyAccount, "ο λογαριασμός εταιρείας", "CompaniesAccounts", "CompanyAccount_id", "CompanyAccount_Company_id"),
        direct(IdKind::StorageTransaction, "η κίνηση αποθήκης", "StoragesTransactions", "StorageTransaction_id", "StorageTransaction_Company_id"),
        direct(IdKind::CustomerMovement, "η κίνηση συναλλασσομένου", "CustomersTransactions", "CustomerTransaction_id", "CustomerTransaction_Company_id"),
        direct(IdKind::VoucherStatic, "το παραστατικό", "Vouchers", "Voucher_StaticID", "Voucher_Company_ID"),
        direct(IdKind::BankAccount, "ο τραπεζικός λογαριασμός", "LogariasmoiBanks", "LogariasmosBank_id", "LogariasmosBank_Company_id"),
        direct(IdKind::MoneyAccount, "ο λογαριασμός", "Logariasmoi", "Logariasmos_id", "Logariasmos_Company_ID"),
        viaParent(IdKind::MoneyMovement, "η κίνηση λογαριασμού", "LogariasmoiTransactions", "LogariasmosTransaction_id",
                  "Logariasmoi p ON p.Logariasmos_id = r.LogariasmosTransaction_Logariasmos_ID", "Logariasmos_Company_ID"),
        direct(IdKind::BankMovement, "η κίνηση τραπεζικού λογαριασμού", "LogariasmoiBanksTransactions", "LogariasmosBankTransaction_id",
               "LogariasmosBankTransaction_company_id"),
        direct(IdKind::PaymentWay, "ο τρόπος πληρωμής", "PaymentWays", "paymentway_id", "paymentway_company_id"),
        viaParent(IdKind::SettlementLine, "η εξοφλητική κίνηση", "VouchersCreateTransactions", "VoucherCreateTransaction_id",
                  "Vouchers p ON p.Voucher_StaticID = r.VoucherCreateTransaction_Voucher_StaticID", "Voucher_Company_ID"),
        viaParent(IdKind::GiftCertLine, "η δωροεπιταγή του παραστατικού", "VouchersCreateGiftsCerts", "VoucherCreateGiftCert_id",
                  "Vouchers p ON p.Voucher_id = r.VoucherCreateGiftCert_Voucher_id", "Voucher_Company_ID"),
        viaParent(IdKind::Log, "η εγγραφή ημερολογίου", "Logs", "Log_id", "Security_Users p ON p.Security_User_id = r.Log_User_id",
                  "Security_User_Company_ID"),
        direct(IdKind::Parameter, "η παράμετρος", "Parameters", "parameter_id", "parameter_company_id"),
        direct(IdKind::StorageCalendar, "το ημερολόγιο αποθήκης", "CalendarsStorages", "CalendarStorage_id", "CalendarStorage_company_id"),
        viaParent(IdKind::AccountHeader, "το άρθρο λογιστικής", "AccountsHeaders", "AccountHeader_id",
                  "VouchersCodes p ON p.vouchercode_id = r.AccountHeader_VoucherCode_id", "vouchercode_company_id"),
        viaParent(IdKind::CostFolder, "ο φάκελος κοστολόγησης", "CostsFolders", "CostFolder_id",
                  "VouchersCodes p ON p.vouchercode_id = r.CostFolder_VoucherCode_id", "vouchercode_company_id"),
    };
}

IdKind elementOf(IdKind list)
{
    switch (list) {
    case IdKind::VoucherList:
        return IdKind::Voucher;
    case IdKind::VoucherCodeList:
        return IdKind::VoucherCode;
    case IdKind::ShopList:
        return IdKind::Shop;
    default:
        return IdKind::None;
    }
}

// The kind of a record column, from its name ("voucher_customer_branch_id" → Branch).
IdKind columnKind(const QString &column)
{
    static const QList<QPair<QString, IdKind>> suffixes{
        {QStringLiteral("customergroup_id"), IdKind::CustomerGroup},
        {QStringLiteral("salesman_id"), IdKind::Salesman},
        {QStringLiteral("employee_id"), IdKind::Employee},
        {QStringLiteral("storage_id"), IdKind::Storage},
        {QStringLiteral("vouchercode_id"), IdKind::VoucherCode},
        {QStringLiteral("branch_id"), IdKind::Branch},
        {QStringLiteral("vatstate_id"), IdKind::VatState},
        {QStringLiteral("category_id"), IdKind::Category},
        {QStringLiteral("manufacturertype_id"), IdKind::ManufacturerType},
        {QStringLiteral("manufacturer_id"), IdKind::Manufacturer},
        {QStringLiteral("supplier_id"), IdKind::Customer},
        {QStringLiteral("customer_id"), IdKind::Customer},
        {QStringLiteral("product_id"), IdKind::Product},
        {QStringLiteral("shop_id"), IdKind::Shop},
        {QStringLiteral("transaction_id"), IdKind::Transaction},
        {QStringLiteral("bill_bank_id"), IdKind::Bank},
        {QStringLiteral("companyaccount_id"), IdKind::CompanyAccount},
    };
    const QString c = column.toLower();
    for (const auto &[suffix, kind] : suffixes)
        if (c.endsWith(suffix))
            return kind;
    return IdKind::None;
}

[[noreturn]] void refuseForeign(const Procedure &proc, const QString &noun, qint64 id)
{
    throw DbError(DbError::Kind::Procedure,
                  QStringLiteral("Η ενέργεια ακυρώθηκε: %1 με α/α %2 δεν ανήκει στην εταιρεία του χρήστη (%3). Δεν καταχωρήθηκε τίποτα.")
                      .arg(noun)
                      .arg(id)
                      .arg(proc.name),
                  ForeignIdRefused);
}

// One check of a call, in the order the parameters are declared: an id to look up, or a
// company parameter compared with the acting company once that is known.
struct Check {
    const IdKindInfo *info = nullptr; // null: the company parameter `key`
    qint64 id = 0;
    QString key;
    int column = -1; // of the lookup's row
};

// Every lookup a call needs (the acting user's company first, unless known) in one round
// trip: one row of scalar subqueries, a few dozen at most per statement.
QVariantList lookUp(Database &db, qint64 user, bool userKnown, QList<Check> &checks, const QStringList &reads = {}, QList<int> *readColumns = nullptr)
{
    constexpr int PerStatement = 24;
    QVariantList values;
    QStringList columns;
    Binds binds;
    auto flush = [&] {
        if (columns.isEmpty())
            return;
        QSqlQuery &q = db.exec(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")), binds);
        const bool row = q.next();
        for (int i = 0; i < columns.size(); ++i)
            values << (row ? q.value(i) : QVariant());
        q.finish();
        columns.clear();
        binds = Binds();
    };
    if (!userKnown) {
        columns << QStringLiteral("(SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_id = :u)");
        binds.add(QStringLiteral("u"), user);
    }
    for (Check &c : checks) {
        if (!c.info)
            continue;
        if (columns.size() == PerStatement)
            flush();
        const QString name = QStringLiteral("i%1").arg(columns.size());
        QString sql = c.info->ownerSql;
        sql.replace(QLatin1String(":id"), u':' + name);
        columns << u'(' + sql + QStringLiteral(" LIMIT 1)"); // a static id names every version of a document
        binds.add(name, c.id);
        c.column = int(values.size() + columns.size() - 1);
    }
    static const QRegularExpression userBind(QStringLiteral(":u\\b"));
    for (const QString &read : reads) {
        if (columns.size() == PerStatement)
            flush();
        if (!binds.find(u"ru"))
            binds.add(QStringLiteral("ru"), user);
        columns << u'(' + QString(read).replace(userBind, QStringLiteral(":ru")) + QStringLiteral(" LIMIT 1)");
        if (readColumns)
            readColumns->append(int(values.size() + columns.size() - 1));
    }
    flush();
    return values;
}

} // namespace

namespace {
QHash<QString, ProcedureScope> &scopes()
{
    static QHash<QString, ProcedureScope> all; // keyed by the lower-cased procedure name
    return all;
}
} // namespace

const ProcedureScope *procedureScope(const QString &procedure)
{
    auto it = scopes().constFind(procedure.toLower());
    return it == scopes().constEnd() ? nullptr : &*it;
}

void declareProcedureScope(const QString &procedure, ProcedureScope scope) { scopes().insert(procedure.toLower(), std::move(scope)); }

IdKind idKindNamed(const char *name)
{
    static const QHash<QString, IdKind> byName = [] {
        QHash<QString, IdKind> all;
#define KOVIRA_ID_KIND_NAME(NAME) all.insert(QStringLiteral(#NAME), IdKind::NAME);
        KOVIRA_ID_KINDS(KOVIRA_ID_KIND_NAME)
#undef KOVIRA_ID_KIND_NAME
        return all;
    }();
    const auto it = byName.constFind(QString::fromUtf8(name));
    if (it == byName.constEnd())
        throw std::logic_error(std::string("no id kind is named ") + name);
    return *it;
}

const QList<IdKindInfo> &idKinds()
{
    static const QList<IdKindInfo> kinds = buildKinds();
    return kinds;
}

const IdKindInfo *idKindInfo(IdKind kind)
{
    for (const IdKindInfo &k : idKinds())
        if (k.kind == kind)
            return &k;
    return nullptr;
}

void checkCompanyScope(Database &db, const Procedure &proc, QVariantMap &values, QHash<qint64, qint64> &cache)
{
    const ProcedureScope *declared = procedureScope(proc.name);
    if (!declared)
        return;
    // Each parameter's kind, by position (the declaration keys them by lower-cased name).
    const qsizetype count = proc.params.size();
    QVarLengthArray<IdKind, 32> kinds(count, IdKind::None);
    if (!declared->kinds.isEmpty())
        for (qsizetype i = 0; i < count; ++i)
            kinds[i] = declared->kinds.value(proc.params.at(i).name.toLower(), IdKind::None);
    // The acting company comes from the acting user's record, never from the caller.
    // `values` is keyed by the declared names.
    bool hasActor = false;
    qint64 user = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (kinds[i] != IdKind::ActingUser)
            continue;
        hasActor = true;
        user = values.value(proc.params.at(i).name).toLongLong();
        break;
    }

    static const QRegularExpression idList(QStringLiteral("^\\s*\\d+(\\s*,\\s*\\d+)*\\s*,?\\s*$"));
    QList<Check> checks;
    for (qsizetype i = 0; i < count; ++i) {
        const ParamSpec &p = proc.params.at(i);
        const IdKind declaredKind = kinds[i];
        if (declaredKind == IdKind::None || declaredKind == IdKind::ActingUser || p.direction == ParamSpec::Out)
            continue;
        const QVariant value = values.value(p.name);
        if (declaredKind == IdKind::Company) {
            if (hasActor)
                checks << Check{nullptr, 0, p.name};
            continue;
        }
        if (declaredKind == IdKind::Record) {
            const QVariantMap record = value.toMap();
            for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
                const IdKind kind = columnKind(it.key());
                bool ok = false;
                const qint64 id = it.value().toLongLong(&ok);
                if (const IdKindInfo *info = kind == IdKind::None || !ok || id <= 0 ? nullptr : idKindInfo(kind))
                    checks << Check{info, id};
            }
            continue;
        }
        QList<qint64> ids;
        IdKind kind = declaredKind;
        if (const IdKind element = elementOf(declaredKind); element != IdKind::None) {
            kind = element;
            const QString text = value.toString();
            if (text.trimmed().isEmpty() || !idList.match(text).hasMatch())
                continue; // the body refuses what is not a list of ids
            for (const QString &part : text.split(u',', Qt::SkipEmptyParts))
                ids << part.trimmed().toLongLong();
        } else {
            bool ok = false;
            const qint64 id = value.toLongLong(&ok);
            if (ok && id > 0)
                ids << id;
        }
        if (const IdKindInfo *info = idKindInfo(kind))
            for (qint64 id : ids)
                checks << Check{info, id};
    }

    const bool userKnown = !hasActor || user <= 0 || cache.contains(user);
    // The body's own reads of the user's rows ride along when a statement goes anyway.
    const QStringList &reads = userKnown ? QStringList() : companyCheckReads(proc.name);
    QList<int> readColumns;
    const QVariantList found = lookUp(db, user, userKnown, checks, reads, &readColumns);
    for (qsizetype i = 0; i < readColumns.size(); ++i)
        keepCheckRead(db, reads.at(i), user, found.value(readColumns.at(i)));
    qint64 company = 0;
    if (hasActor && user > 0) {
        if (!userKnown)
            cache.insert(user, found.value(0).toLongLong());
        company = cache.value(user);
    }

    // Refused at the first foreign id, in declared order.
    for (const Check &c : std::as_const(checks)) {
        if (!c.info) {
            const ParamSpec *spec = nullptr;
            for (const ParamSpec &p : proc.params)
                if (p.name == c.key)
                    spec = &p;
            QVariant &value = values[c.key];
            const qint64 given = value.toLongLong();
            if (given <= 0 || value.isNull()) {
                if (company > 0 && spec && spec->direction == ParamSpec::In)
                    value = company;
                continue;
            }
            if (given != company)
                refuseForeign(proc, QStringLiteral("η εταιρεία"), given);
            continue;
        }
        // A row with no company is shared; a missing row is the body's to report.
        const QVariant owner = found.value(c.column);
        if (owner.isValid() && !owner.isNull() && owner.toLongLong() != company)
            refuseForeign(proc, c.info->noun, c.id);
    }
}

namespace {
QHash<QString, QStringList> &declaredCheckReads()
{
    static QHash<QString, QStringList> all; // keyed by the lower-cased procedure name, filled at start-up
    return all;
}
struct KeptRead {
    qint64 user;
    QVariant value;
};
// What the company check read ahead, per connection, until the outer call ends (a
// connection belongs to one thread).
thread_local QHash<const Database *, QHash<QString, KeptRead>> keptReads;
} // namespace

void readWithCompanyCheck(const QString &procedure, const QString &sql) { declaredCheckReads()[procedure.toLower()] << sql; }

const QStringList &companyCheckReads(const QString &procedure)
{
    static const QStringList none;
    const auto &all = declaredCheckReads();
    if (all.isEmpty())
        return none;
    const auto it = all.constFind(procedure.toLower());
    return it == all.cend() ? none : *it;
}

void keepCheckRead(const Database &db, const QString &sql, qint64 user, const QVariant &value) { keptReads[&db].insert(sql, {user, value}); }

void dropCheckReads(const Database &db)
{
    if (!keptReads.isEmpty())
        keptReads.remove(&db);
}

std::optional<QVariant> takeCheckRead(const Database &db, const QString &sql, const Binds &binds)
{
    if (keptReads.isEmpty())
        return std::nullopt;
    const auto conn = keptReads.find(&db);
    if (conn == keptReads.end())
        return std::nullopt;
    const auto it = conn->find(sql);
    if (it == conn->end())
        return std::nullopt;
    const QVariant *u = binds.find(u"u");
    int count = 0;
    for (const Bind &b : binds)
        (void)b, ++count;
    if (count != 1 || !u || u->toLongLong() != it->user)
        return std::nullopt;
    const QVariant value = it->value;
    conn->erase(it);
    return value;
}

} // namespace kovira
