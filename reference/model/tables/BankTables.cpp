/*
 * Describes the bank tables as data: each function fills a TableSpec with table, key, columns and
 * company scope, and runs no SQL itself. Banks carry the company in a column of their own, while
 * branches, cards and accounts reach it through their parent bank. companyBanks is the exception
 * that queries the database, to give a list of banks to choose from.
 */
#include "reference/model/tables/BankTables.h"

#include "database/Database.h"

#include <QSqlQuery>

namespace kovira::reference::tables {

namespace {

// Field and caption are decoded as UTF-8, since the captions are Greek.
GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text)
{
    return GridColumn(QString::fromUtf8(field), QString::fromUtf8(caption), type);
}

// The link column stays in the column list, so its value is there for the row, but the user
// neither sees nor edits it.
GridColumn hidden(const char *field)
{
    GridColumn c(QString::fromUtf8(field), QString(), ColumnType::Integer);
    c.visible = false;
    c.readOnly = true;
    return c;
}

// A child of a bank: scoped through the bank's company.
void underBank(TableSpec &s, const char *bankColumn)
{
    // Names the way from a child row to the company: the child's bank column points to
    // Banks.bank_id, and the company is read from that bank. The caller passes its own column
    // because the name differs from table to table.
    s.parentTable = QStringLiteral("Banks");
    s.parentLink = QString::fromUtf8(bankColumn);
    s.parentKey = QStringLiteral("bank_id");
    s.parentCompanyColumn = QStringLiteral("bank_company_id");
}

} // namespace

TableSpec banksSpec()
{
    TableSpec s;
    s.table = QStringLiteral("Banks");
    s.key = QStringLiteral("bank_id");
    // Banks hold the company directly, so no parent link is set here.
    s.companyColumn = QStringLiteral("bank_company_id");
    s.columns = {col("bank_id", "Α.Α", ColumnType::Integer), col("bank_title", "Περιγραφή")};
    s.deleteProcedure = QStringLiteral("Delete_Bank");
    s.deleteKeyParam = QStringLiteral("@Bank_id");
    return s;
}

TableSpec bankBranchesSpec()
{
    TableSpec s;
    s.table = QStringLiteral("BanksBranches");
    s.key = QStringLiteral("BankBranch_id");
    underBank(s, "BankBranch_bank_id");
    s.columns = {col("BankBranch_id", "Α.Α", ColumnType::Integer),
                 col("BankBranch_Title", "Περιγραφή"),
                 col("BankBranch_city", "Πόλη-Περιοχή"),
                 col("BankBranch_address", "Διεύθυνση"),
                 col("BankBranch_phone", "Τηλέφωνο"),
                 hidden("BankBranch_bank_id")};
    // The key travels to the procedure under the parameter name given next, which must match the
    // procedure's own.
    s.deleteProcedure = QStringLiteral("Delete_BankBranch");
    s.deleteKeyParam = QStringLiteral("@BankBranch_id");
    return s;
}

TableSpec bankCreditCardsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("BanksCreditCards");
    s.key = QStringLiteral("BankCreditCard_id");
    underBank(s, "BankCreditCard_bank_id");
    // The column is built apart from the list because its two decimals have to be set after col()
    // returns.
    GridColumn commission = col("BankCreditCard_Commision", "Προμήθεια", ColumnType::Decimal);
    commission.decimals = 2;
    s.columns = {col("BankCreditCard_id", "Α.Α", ColumnType::Integer), col("BankCreditCard_Title", "Περιγραφή"), commission,
                 hidden("BankCreditCard_bank_id")};
    s.deleteProcedure = QStringLiteral("Delete_BankCreditCard");
    s.deleteKeyParam = QStringLiteral("@BankCreditCard_id");
    return s;
}

TableSpec bankAccountsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("BanksAccounts");
    s.key = QStringLiteral("bankaccount_id");
    underBank(s, "BankAccount_Bank_id");
    // The bank is a visible column here, unlike in branches and cards, as this list spans the
    // company's banks. The customer's id is kept hidden, and no delete procedure is named.
    s.columns = {col("bankaccount_id", "Α.Α", ColumnType::Integer),
                 col("BankAccount_Bank_id", "Τράπεζα", ColumnType::Integer),
                 col("BankAccount_Number", "Λογαριασμός"),
                 col("bankaccount_Title", "Συναλλασσόμενος"),
                 hidden("BankAccount_Customer_id")};
    return s;
}

QList<QPair<qint64, QString>> companyBanks(Database &db, qint64 company)
{
    QList<QPair<qint64, QString>> rows;
    // Sorting by id after the title keeps banks with equal titles in a steady order.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT bank_id, bank_title FROM Banks WHERE bank_company_id = :c ORDER BY bank_title, bank_id"),
                           {{QStringLiteral("c"), company}});
    while (q.next())
        rows << qMakePair(q.value(0).toLongLong(), q.value(1).toString());
    q.finish();
    return rows;
}

} // namespace kovira::reference::tables
