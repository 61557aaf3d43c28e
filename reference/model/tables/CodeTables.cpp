/*
 * Holds the small code tables of the application as data and runs them through one generic editor
 * model. buildMembers describes a table once with its columns, lookups, texts and delete rule;
 * codeTableMember finds a description by form class, and specOf turns it into the grid's
 * TableSpec. A CodeTable then works on one member within the session's scope: store validates
 * before it writes, remove goes through a procedure or a checked DELETE, and choices fills the
 * drop-downs. Adding a table mostly means adding a block to buildMembers.
 */
#include "reference/model/tables/CodeTables.h"
#include "reference/model/ReferenceLookups.h"

#include "core/model/session/Settings.h"
#include "database/Database.h"
#include "database/Procedure.h"

#include <QSqlQuery>

namespace kovira::reference::tables {

using kovira::tables::UsageRef;

QString deleteQuestion() { return QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"); }
QString deleteDone() { return QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία."); }
QString deleteRefused() { return QStringLiteral("Η διαγραφή δεν μπορεί να ολοκληρωθεί."); }
// Returned by CodeTable::remove when a direct delete finds the key in one of the member's usedBy
// columns. Deletes through a procedure give the member's refusedMessage instead.
QString rowInUseText() { return QStringLiteral("Η εγγραφή χρησιμοποιείται από άλλες εγγραφές και δεν μπορεί να διαγραφεί."); }

QString CodeTableMember::header() const
{
    // A member's own note wins; the general warning is the fallback for members that set none.
    if (!note.isEmpty())
        return note;
    return QStringLiteral("Καταχώρηση και διόρθωση των εγγραφών του πίνακα. Προσοχή: οι αλλαγές μπορεί να επηρεάσουν υπάρχουσες εγγραφές.");
}

QString smsRuleHelp()
{
    // The quoted names are the captions of the SMS columns and the country code in the Countries
    // member below, so a caption changed there has to be changed here too.
    return QStringLiteral("Κανόνας κινητού για SMS: πρώτα αφαιρείται μία φορά το «Αφαίρεση στην αρχή» αν ο αριθμός αρχίζει με αυτό,"
                          " μετά κάθε «Αντικατάσταση» γίνεται «Αντικατάσταση με», και στο τέλος μπαίνει μπροστά ο «Κωδικός χώρας»."
                          " Παράδειγμα: Αφαίρεση στην αρχή «0» αφαιρεί ένα αρχικό μηδενικό.");
}

CodeColumn companyCategoryLookup(const QString &field, const QString &caption)
{
    CodeColumn c;
    c.field = field;
    c.caption = caption;
    c.kind = EditorKind::Lookup;
    // :company is a placeholder that CodeTable::choices binds to the session's company when the
    // list is read. The first column becomes the stored id and the second the text shown, so their
    // order matters.
    c.lookupSql = QStringLiteral("SELECT productcategory_id, productcategory_title FROM ProductsCategories"
                                 " WHERE productCategory_Company_ID = :company ORDER BY productcategory_title");
    return c;
}

CodeColumn companyManufacturerLookup(const QString &field, const QString &caption)
{
    CodeColumn c;
    c.field = field;
    c.caption = caption;
    c.kind = EditorKind::Lookup;
    // Same contract as the category lookup: id first, text second, :company bound later by
    // CodeTable::choices.
    c.lookupSql = QStringLiteral("SELECT manufacturer_id, manufacturer_name FROM ProductsManufacturers"
                                 " WHERE manufacturer_company_id = :company ORDER BY manufacturer_name");
    return c;
}

namespace {

// Sets field, caption and kind and leaves the other properties at their defaults. Columns that
// need a lookup, a check, a width or decimals are built with this first and completed by the
// caller.
CodeColumn col(const char *field, const char *caption, EditorKind kind = EditorKind::Text)
{
    CodeColumn c;
    c.field = QString::fromUtf8(field);
    c.caption = QString::fromUtf8(caption);
    c.kind = kind;
    return c;
}

// Takes the column by value, so it can wrap a col() call inside a list. It adds a suffix for
// display and does not scale the number: a stored 24 reads as 24 %.
CodeColumn percent(CodeColumn c)
{
    c.suffix = QStringLiteral(" %");
    return c;
}

// Names one column that may hold a key of the table. CodeTable::remove passes these pairs to
// rowInUse before a direct delete.
UsageRef use(const char *table, const char *column) { return {QString::fromUtf8(table), QString::fromUtf8(column)}; }

// An empty company text marks a table that the companies share: specOf then passes on no company
// column, and the DELETE in CodeTable::remove gets no company condition. A wrong column here would
// therefore change whose rows can be reached.
CodeTableMember member(const char *formClass, const char *command, const char *caption, const char *table, const char *key,
                       const char *keyCaption, const char *company)
{
    CodeTableMember m;
    m.formClass = QString::fromUtf8(formClass);
    m.command = QString::fromUtf8(command);
    m.caption = QString::fromUtf8(caption);
    m.table = QString::fromUtf8(table);
    m.key = QString::fromUtf8(key);
    m.keyCaption = QString::fromUtf8(keyCaption);
    m.companyColumn = QString::fromUtf8(company);
    // Gives the member the general question; blocks that need another wording, or none, overwrite
    // it afterwards.
    m.question = deleteQuestion();
    return m;
}

// This helper and the two below change the member they are given and return it, so they can be
// nested in the line that appends it. Arrow keys are switched on unless the caller passes false,
// and an earlier setting of arrowKeys is overwritten.
CodeTableMember &centred(CodeTableMember &m, bool arrows = true)
{
    m.placement = Placement::Centred;
    m.arrowKeys = arrows;
    return m;
}

CodeTableMember &at(CodeTableMember &m, int x, int y)
{
    // The position has a meaning only together with this placement, so both are set in one step.
    m.placement = Placement::At;
    m.position = QPoint(x, y);
    return m;
}

// Switches the member to deletion by stored procedure. CodeTable::remove then no longer looks at
// usedBy, and the procedure's return value alone decides: 1 is deleted, anything else refused. It
// writes both messages, so a special refusal text must be assigned after this call.
CodeTableMember &byProcedure(CodeTableMember &m, const char *procedure, const char *keyParam, bool silentRefusal = false)
{
    m.deleteMode = DeleteMode::Procedure;
    m.deleteProcedure = QString::fromUtf8(procedure);
    m.deleteKeyParam = QString::fromUtf8(keyParam);
    m.doneMessage = deleteDone();
    // With silentRefusal the outcome is still a failure, but its message is empty.
    m.refusedMessage = silentRefusal ? QString() : deleteRefused();
    return m;
}

// Runs once, when codeTableMembers is first called, so nothing that depends on the session or on
// changing settings may be fixed here. Such values are left to be resolved later, as :company in
// lookups and settingChoices are. A block's braces keep its m apart from the others.
QList<CodeTableMember> buildMembers()
{
    QList<CodeTableMember> list;
    {
        CodeTableMember m = member("Tshipmentways_form", "shipmentways_btn", "Τρόποι Αποστολής", "ShipmentWays", "shipmentway_id", "Α.Α",
                                   "shipmentway_Company_ID");
        m.columns = {col("shipmentways_title", "Τρόπος  Αποστολής")};
        // Either reference is enough to keep the row, whether a customer or a document names it.
        m.usedBy = {use("Customers", "Customer_shipmentway_id"), use("Vouchers", "Voucher_shipmentway_id")};
        list << centred(m, false);
    }
    {
        CodeTableMember m = member("Tmeasures_form", "measures_btn", "Μονάδες Μέτρησης", "Measures", "measure_id", "Α.Α", "measure_Company_ID");
        m.columns = {col("measure_title", "Μονάδα Μέτρησης"), col("measure_scale", "Δεκαδικά Ψηφ.", EditorKind::Spin)};
        // Sorted by number of decimals first; the id then settles the order among measures with
        // the same scale.
        m.orderBy = QStringLiteral("measure_scale, measure_id");
        // A product can name a measure in two columns, so both are listed. With one missing, a
        // measure used only as the other would be deleted under the product.
        m.usedBy = {use("Products", "product_measures_id"), use("Products", "product_measuresSecond_id")};
        list << centred(m);
    }
    {
        CodeTableMember m = member("TVatStates_form", "Vatstates_btn", "Κλάσεις Φ.Π.Α", "Vatstates", "vatstate_id", "A.A", "Vatstate_Company_ID");
        CodeColumn attribute = col("vatstate_attribute", "Χαρακτηριστικό", EditorKind::Lookup);
        const QStringList letters = kovira::tables::vatAttributeTexts();
        // The stored number is the text's position counted from 1, so the first text is saved as 1
        // and the third as 3. Reordering the list that vatAttributeTexts returns would change what
        // stored rows mean. The int value also tells specOf to make this an integer column.
        for (int i = 0; i < letters.size(); ++i)
            attribute.choices << qMakePair(QVariant(i + 1), letters.at(i));
        m.columns = {percent(col("vatstate_percentage", "Ποσοστό %", EditorKind::Number)),
                     col("vatstate_title", "Τίτλος"),
                     col("vatstate_type", "Κλάση", EditorKind::Spin),
                     col("vatstate_basictype", "Κατηγορία", EditorKind::Spin),
                     col("vatstate_BuyGL", "Αγορών ΓΛ"),
                     col("vatstate_SellGL", "Πωλήσεων ΓΛ"),
                     col("vatstate_ADHMEid", "Α.Α ΑΔΗΜΕ"),
                     attribute};
        m.usedBy = {use("Products", "product_vatstate_id"), use("Customers", "Customer_vatstate_id"), use("Branches", "Branch_vatstate_id")};
        list << m;
    }
    {
        CodeTableMember m = member("Tpricelists_form", "pricelists_btn", "Τιμοκατάλογοι", "Pricelists", "pricelist_id", "Α.Α", "Pricelist_company_id");
        m.columns = {col("pricelist_title", "Τιμοκατάλογος")};
        m.usedBy = {use("Products", "product_pricelist_id"), use("Customers", "Customer_pricelist_id")};
        list << centred(m);
    }
    {
        // The names of products' per-unit expenses; a wording a product names stays.
        CodeTableMember m = member("TExpenses_form", "Expenses_btn", " Έξοδα Προϊόντων", "Expenses", "Expense_id", "Α.Α.", "Expense_Company_id");
        // Heading and note are given here because this table has its own wording; header() returns
        // the note instead of the general warning.
        m.heading = QStringLiteral("Καρτέλα  Επεξεργασίας Λεκτικών Εξόδων Προϊόντων");
        m.note = QStringLiteral("Εμφανίζονται  τα υπάρχοντα λεκτικά. Αλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές.");
        m.columns = {col("Expense_Title", "Περιγραφή")};
        // Keeps the wordings in the order they were entered rather than by title.
        m.orderBy = QStringLiteral("Expense_id");
        m.arrowKeys = true;
        m.usedBy = {use("Products", "product_expense_id")};
        list << m;
    }
    {
        CodeTableMember m = member("TCurrencies_form", "Currencies_btn", "Νομίσματα", "Currencies", "Currency_id", "Α.Α", "");
        CodeColumn rate = col("Currency_isotimia", "Ισοτιμία", EditorKind::Money);
        // specOf copies this to the grid column, so a rate such as 0.912345 keeps its six decimals
        // there.
        rate.decimals = 6;
        m.columns = {col("Currency_Shortcut", "Συντόμευση"), col("Currency_Title", "Περιγραφή"), rate};
        m.usedBy = {use("Vouchers", "Voucher_Currency_id"), use("Customers", "Customer_Currency_id")};
        // The procedure decides whether a currency can go. The usedBy pairs above still describe
        // where the key is named, but CodeTable::remove does not read them in this mode.
        list << at(byProcedure(m, "DeleteCurrencies", "@Currency_id"), 10, 10);
    }
    {
        CodeTableMember m = member("Ttameia_form", "Tameia_btn", "Ασφαλιστικά Ταμεία", "CustomersTameia", "tameio_id", "Α.Α", "");
        CodeColumn info = col("tameio_info", "Παρατηρήσεις", EditorKind::Memo);
        // specOf still adds the field as a grid column, with visible set to false, so the memo's
        // text belongs to the row like any other value.
        info.hidden = true; // edited in the memo beside the grid
        m.columns = {col("tameio_title", "Τίτλος"),     col("tameio_address", "Διεύθυνση"), col("tameio_city", "Πόλη"),
                     col("tameio_phone1", "Τηλέφωνο 1"), col("tameio_fax", "FAX"),         col("tameio_contact", "Υπεύθυνος"),
                     col("tameio_email", "e-mail"),      info};
        // member() has already filled in the general question, so it has to be cleared for this
        // table to carry none.
        m.question.clear();
        m.usedBy = {use("Customers", "Customer_tameio_id")};
        list << at(m, 10, 10);
    }
    {
        CodeTableMember m = member("Tjobs_form", "Jobs_btn", "Επαγγέλματα", "Jobs", "job_id", "Α.Α", "");
        m.columns = {col("job_title", "Επάγγελμα")};
        // Replaces the general question with one that names the profession.
        m.question = QStringLiteral("Είστε σίγουρος για τη διαγραφή του επαγγέλματος ;");
        m.usedBy = {use("Customers", "Customer_job_id")};
        list << centred(m);
    }
    {
        CodeTableMember m = member("Tdoctors_form", "Doctors_btn", "Οπτομέτρες - Γιατροί", "Doctors", "doctor_id", "Α.Α", "doctor_Company_ID");
        m.columns = {col("doctor_name", "Όνομα"),        col("doctor_phone", "Τηλέφωνο"),
                     col("doctor_cellphone", "Κινητό"),  col("doctor_address", "Διεύθυνση"),
                     col("doctor_info", "Παρατηρήσεις"), col("doctor_email", "email")};
        // Doctors are looked up by name; the id after it keeps two doctors of the same name in a
        // steady order.
        m.orderBy = QStringLiteral("doctor_name, doctor_id");
        m.arrowKeys = true;
        m.usedBy = {use("Customers", "Customer_doctor_id")};
        list << m;
    }
    {
        CodeTableMember m = member("Tcountries_form", "countries_btn", "Χώρες", "Countries", "country_id", "AA", "");
        // The three SMS columns hold the parts of the rule that smsRuleHelp explains. The country
        // code above them takes part as well, since it is put in front of the number at the end.
        m.columns = {col("country_sort", "Σειρά", EditorKind::Spin),
                     col("country_title", "Τίτλος"),
                     col("country_shortcut", "Συντόμευση"),
                     col("country_code", "Κωδικός χώρας"),
                     col("country_eshopisActive", "eshop", EditorKind::Check),
                     col("country_b2bisActive", "b2b", EditorKind::Check),
                     col("country_DeliveryCost", "Κόστος Αποστολής", EditorKind::Money),
                     col("country_PaymentCost", "Κόστος Πληρωμής", EditorKind::Money),
                     col("country_SmsStrip", "SMS: Αφαίρεση στην αρχή"),
                     col("country_SmsReplace", "SMS: Αντικατάσταση"),
                     col("country_SmsReplaceWith", "SMS: Αντικατάσταση με")};
        m.arrowKeys = true;
        // A country is named by customers and by shops, so a country without customers may still
        // have to stay.
        m.usedBy = {use("Customers", "Customer_country_id"), use("Shops", "shop_country_id")};
        list << m;
    }
    {
        CodeTableMember m = member("Tdoys_form", "doys_btn", "Δ.Ο.Υ.", "Doy", "doy_Id", "Α.Α", "");
        m.columns = {col("doy_title", "Περιγραφή")};
        m.question = QStringLiteral("Είστε σίγουρος για τη διαγραφή της Δ.Ο.Υ ;");
        // Companies name a tax office too, not just customers; both columns are checked before the
        // row goes.
        m.usedBy = {use("Customers", "Customer_doy_id"), use("Companies", "company_doy_id")};
        list << centred(m);
    }
    {
        CodeTableMember m = member("TCustomersWorksTypes_form", "CustomersWorksTypes_btn", "Τύποι Εργασιών", "CustomersWorksTypes",
                                   "CustomerWorkType_id", "Α.Α", "");
        // The value per hour belongs to the type of work, so it is edited here as an amount beside
        // the title.
        m.columns = {col("CustomerWorkType_Title", "Περιγραφή"), col("CustomerWorkType_ValuePerHour", "Αξία / ώρα", EditorKind::Money)};
        m.question = QStringLiteral("Είστε σίγουρος για τη διαγραφή του τύπου εργασίας ;");
        m.usedBy = {use("CustomersWorks", "CustomerWork_Type_id")};
        list << centred(m);
    }
    {
        CodeTableMember m = member("TCustomersContractsTypes_form", "CustomersContractsTypes_btn", "Τύποι Συμβάσεων", "CustomersContractsTypes",
                                   "CustomerContractType_id", "Α.Α", "");
        m.columns = {col("CustomerContractType_Title", "Περιγραφή"), col("CustomerContractType_Template", "Template")};
        m.question = QStringLiteral("Είστε σίγουρος για τη διαγραφή του τύπου σύμβασης ;");
        // A type named by a contract is refused by the check in CodeTable::remove, before the
        // DELETE runs.
        m.usedBy = {use("CustomersContracts", "CustomerContract_Type_id")};
        list << centred(m);
    }
    {
        CodeTableMember m = member("Trelationships_form", "relationships_btn", "Βαθμοί Συγγένιας", "relationships", "Relationship_id", "A.A.", "");
        // The table points to itself: a row names another row as its counterpart. The lookup
        // therefore reads the same table, and as it has no :company placeholder, nothing is bound
        // to it.
        CodeColumn reverse = col("Relationship_RelativeRelationship_id", "Συνδεόμενη Συγγένια", EditorKind::Lookup);
        reverse.lookupSql = QStringLiteral("SELECT Relationship_id, Relationship_title FROM relationships ORDER BY Relationship_title");
        m.columns = {col("Relationship_title", "Τίτλος"), reverse};
        // A degree named as another's reverse degree stays.
        m.usedBy = {use("relationships", "Relationship_RelativeRelationship_id"), use("CustomersRelatives", "CustomerRelative_Relationship_id")};
        list << centred(m);
    }
    {
        CodeTableMember m = member("Twhymoves_form", "Whymoves_btn", "Σκοποί Διακίνησης", "WhyMoves", "Whymove_ID", "A/A", "");
        m.columns = {col("Whymove_Title", "Περιγραφή")};
        m.heading = QStringLiteral("Καρτέλα  Σκοπών Διακίνησης");
        // The line break is part of the text, and header() returns it as it stands.
        m.note = QStringLiteral("Εμφανίζονται οι καταχωρημένοι σκοποί διακίνησης.\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές.");
        // A reason a document names stays: deleting it would leave the document pointing nowhere.
        m.usedBy = {use("Vouchers", "voucher_whymove_id")};
        m.arrowKeys = true;
        list << m;
    }
    {
        CodeTableMember m = member("TBills_WhereIs_form", "Bills_WhereIs_btn", "Βρίσκετε εις Αξιογράφων", "BillsWhereIs", "billwhereis_id", "Α.Α", "");
        m.columns = {col("billwhereis_title", "Περιγραφή")};
        m.usedBy = {use("Bills", "bill_billwhereis_id")};
        list << centred(m);
    }
    {
        CodeTableMember m = member("TBills_Types_form", "Bills_types_btn", " Είδη Αξιογράφων", "BillsTypes", "billtype_id", "Α.Α", "");
        m.columns = {col("billtype_title", "Περιγραφή")};
        m.note = QStringLiteral("Καρτέλα  Επεξεργασίας  Ειδών Αξιογράφων. Προσοχή: οι αλλαγές μπορεί να επηρεάσουν υπάρχοντα αξιόγραφα.");
        // Direct delete with a check: a kind named by one bill is enough to refuse it.
        m.usedBy = {use("Bills", "bill_billtype_id")};
        list << centred(m);
    }
    {
        // Shared by every company, as the cheque kinds.
        CodeTableMember m = member("TLogariasmoiCategories_form", "LogariasmoiCategories_btn", " Κατηγορίες Λογαριασμών", "LogariasmoiCategories",
                                   "LogariasmosCategory_id", "Α.Α", "");
        m.columns = {col("LogariasmosCategory_title", "Περιγραφή")};
        m.note = QStringLiteral("Καρτέλα  Επεξεργασίας  Κατηγοριών Λογαριασμών");
        m.question = QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;");
        // The accounts' category column is the one place checked, so a category goes once no
        // account names it.
        m.usedBy = {use("Logariasmoi", "Logariasmos_category_id")};
        list << centred(m);
    }
    {
        // Shared by every company, as the chart of accounts they name; only accounts that
        // take movements are offered.
        CodeTableMember m = member("TCostsFoldersExpensesCategories_form", "CostsFoldersExpensesCategories_btn",
                                   " Κατηγορίες εξόδων Φακέλων Κοστολόγησης", "CostsFoldersExpensesCategories", "CostFolderExpenseCategory_id", "ΑΑ", "");
        CodeColumn vat = col("CostFolderExpenseCategory_VatState_id", "ΦΠΑ", EditorKind::Lookup);
        // Of the three lookups in this table, this one alone is limited to the session's company;
        // the accounts and the costing ways are read whole.
        vat.lookupSql = QStringLiteral("SELECT vatstate_id, vatstate_title FROM Vatstates WHERE Vatstate_Company_ID = :company ORDER BY vatstate_title");
        CodeColumn account = col("CostFolderExpenseCategory_Account_id", "Κωδ. Γεν. Λογ.", EditorKind::Lookup);
        // The code is shown and the id stored, so an account whose code is changed later stays
        // linked.
        account.lookupSql = QStringLiteral("SELECT Account_id, Account_code FROM Accounts WHERE Account_CanMove = 1 ORDER BY Account_code");
        CodeColumn way = col("CostFolderExpenseCategory_Way2Cost", "Τρόπος Κοστολόγησης", EditorKind::Lookup);
        way.lookupSql = QStringLiteral("SELECT CostFolderExpenseCategoryWay2Cost_id, CostFolderExpenseCategoryWay2Cost_Title"
                                       " FROM CostsFoldersExpensesCategoriesWays2Cost ORDER BY CostFolderExpenseCategoryWay2Cost_id");
        m.columns = {col("CostFolderExpenseCategory_Title", "Περιγραφή"), vat, account, way};
        m.heading = QStringLiteral("Καρτέλα  Φάκελοι κοστολόγησης Κατηγορίες εξόδων");
        // No usedBy is given, so whether a category is still needed is left to the procedure's
        // return value.
        list << at(byProcedure(m, "DeleteCostsFoldersExpensesCategories", "@CostFolderExpenseCategory_id"), 10, 10);
    }
    {
        CodeTableMember m = member("Tgeocodes_form", "Geocodes_btn", "Γεωγραφικές περιοχές", "geocodes", "geocode_Id", "A/A", "");
        m.columns = {col("geocode_titile", "Περιγραφή")};
        m.usedBy = {use("Customers", "Customer_geocode_id")};
        list << centred(m);
    }
    {
        CodeTableMember m = member("TVouchersStates_form", "VouchersStates_btn", "Καταστάσεις Παραστατικών", "VouchersStates", "VoucherState_id",
                                   "Α.Α", "");
        // Colours are edited with a colour kind but held as integers, as gridType maps them. The
        // two columns keep the background and the font colour apart.
        m.columns = {col("VoucherState_order", "Σειρά", EditorKind::Spin), col("VoucherState_Title", "Τίτλος"),
                     col("VoucherState_color", "Χρώμα", EditorKind::Colour), col("VoucherState_fontcolor", "Χρώμα font", EditorKind::Colour),
                     col("VoucherState_MeansAuthorised", "Έγκριση", EditorKind::Check)};
        m.usedBy = {use("Vouchers", "Voucher_VoucherState_id"), use("VouchersStatesChanges", "VoucherStateChange_VoucherState_id")};
        // The last argument of byProcedure asks for a silent refusal: when the procedure does not
        // return 1, the outcome has no message. Arrow keys are off in this window.
        list << centred(byProcedure(m, "DeleteVouchersStates", "@VoucherState_id", true), false);
    }
    {
        CodeTableMember m = member("TVouchersDetailsStates_form", "VouchersDetailsStates_btn", "Καταστάσεις Γραμμών Παραστατικών",
                                   "VouchersDetailsStates", "VoucherdetailState_id", "Α.Α", "");
        m.columns = {col("VoucherdetailState_order", "Σειρά", EditorKind::Spin), col("VoucherdetailState_Title", "Τίτλος")};
        // The user's own order comes first; rows with the same number fall back to their id.
        m.orderBy = QStringLiteral("VoucherdetailState_order, VoucherdetailState_id");
        m.usedBy = {use("VouchersDetailsStatesChanges", "VoucherDetailStateChange_VoucherDetailState_id")};
        list << centred(byProcedure(m, "DeleteVouchersDetailsStates", "@VoucherDetailState_id"), false);
    }
    {
        CodeTableMember m = member("TVouchersInfos_form", "VouchersInfos_btn", "Αιτιολογιες Παραστατικών", "VouchersInfos", "VoucherInfo_id", "Α.Α",
                                   "VoucherInfo_Company_ID");
        m.columns = {col("VoucherInfo_Title", "Περιγραφή")};
        m.usedBy = {use("Vouchers", "Voucher_VoucherInfo_id")};
        list << centred(m);
    }
    {
        // The certificate lists are shared by every company; states 1 to 3 are fixed.
        auto giftList = [](const char *formClass, const char *command, const char *caption, const char *table, const char *key,
                           const char *title, const char *usedBy, const char *procedure, const char *keyParam, const char *refused) {
            CodeTableMember m = member(formClass, command, caption, table, key, "Α.Α", "");
            m.columns = {col(title, "Περιγραφή")};
            m.newCaption = QStringLiteral("Νέα Εγγραφή");
            m.arrowKeys = true;
            m.usedBy = {use("GiftsCerts", usedBy)};
            // byProcedure writes the general refusal first, and the text of the particular list
            // then replaces it through the returned reference.
            byProcedure(m, procedure, keyParam).refusedMessage = QString::fromUtf8(refused);
            // The lambda's deduced return type is a value, so the member is copied out before the
            // local m, to which at() returns a reference, goes away.
            return at(m, 0, 0);
        };
        CodeTableMember states = giftList("TGiftsCertsStatus_form", "GiftsCertsStatus_btn", " Καταστάσεις Δωροεπιταγών", "GiftsCertsStatus",
                                          "GiftCertStatus_id", "GiftCertStatus_Title", "GiftCert_GiftCertStatus_id", "Delete_GiftCertStatus",
                                          "@GiftCertStatus_id", "Η κατάσταση έχει δωροεπιταγές και δεν μπορεί να διαγραφεί.");
        // CodeTable::remove compares the key with this list before anything is stored or deleted,
        // so these rows stay whatever the procedure would answer.
        states.fixedIds = {1, 2, 3};
        list << states
             << giftList("TGiftsCertsPublishers_form", "GiftsCertsPublishers_btn", " Εκδότες Δωροεπιταγών", "GiftsCertsPublishers",
                         "GiftCertPublisher_id", "GiftCertPublisher_Title", "GiftCert_GiftCertPublisher_id", "Delete_GiftCertPublisher",
                         "@GiftCertPublisher_id", "Ο εκδότης έχει δωροεπιταγές και δεν μπορεί να διαγραφεί.");
    }
    {
        CodeTableMember m = member("TEDIVouchersTypes_form", "EDIVouchersTypes_btn", "EDI Παραστατικών Τύποι", "EDIVouchersTypes",
                                   "EDIVoucherType_id", "Α.Α", "");
        m.columns = {col("EDIVoucherType_Title", "Περιγραφή")};
        m.usedBy = {use("EDIVouchers", "EDIVoucher_EDIVoucherType_id")};
        // The position is counted from 10, 10 as for the other small windows that are not centred.
        list << at(m, 10, 10);
    }
    {
        CodeTableMember m = member("TBonusLevelsPerReceipt_form", "", "Επίπεδα Bonus / αξία απόδειξης", "BonusLevelsPerReceipt",
                                   "BonusLevelPerReceipt_id", "Α.Α", "");
        // specOf still puts the key first in the grid, hidden, because edits and deletes need it
        // to find the row.
        m.showKey = false;
        m.columns = {col("BonusLevelPerReceipt_From", "Από", EditorKind::Money), col("BonusLevelPerReceipt_To", "Έως", EditorKind::Money),
                     col("BonusLevelPerReceipt_BonusValue", "Bonus", EditorKind::Money)};
        m.arrowKeys = true;
        // Naming both range columns switches on the level check in CodeTable::validate: every row
        // needs both ends, and bonusLevelsProblem then judges the levels together. The names must
        // match fields in the columns above.
        m.rangeFrom = QStringLiteral("BonusLevelPerReceipt_From");
        m.rangeTo = QStringLiteral("BonusLevelPerReceipt_To");
        list << at(m, 0, 0);
    }
    {
        CodeTableMember m = member("TBonusLevelsPerTziros_form", "", "Επίπεδα Bonus / Υπολογιζόμενος ετήσιος Τζίρος πελάτη", "BonusLevelsPerTziros",
                                   "BonusLevelPerTziros_id", "Α.Α", "");
        m.showKey = false;
        m.columns = {col("BonusLevelPerTziros_From", "Από", EditorKind::Money), col("BonusLevelPerTziros_To", "Εως", EditorKind::Money),
                     col("BonusLevelPerTziros_BonusValue", "Αξία Bonus", EditorKind::Money),
                     percent(col("BonusLevelPerTziros_BonusPercentage", "Ποσοστό Bonus", EditorKind::Money))};
        m.arrowKeys = true;
        // The same level check as for the receipt table, applied here to the yearly turnover's
        // bounds.
        m.rangeFrom = QStringLiteral("BonusLevelPerTziros_From");
        m.rangeTo = QStringLiteral("BonusLevelPerTziros_To");
        list << at(m, 0, 0);
    }
    {
        CodeTableMember m = member("TEmployeesGroups_form", "EmployeesGroups_btn", "Ομάδες Εργαζομένων", "EmployeesGroups", "EmployeeGroup_id",
                                   "Α.Α", "");
        m.columns = {col("EmployeeGroup_Title", "Περιγραφή")};
        m.question = QStringLiteral("Είστε σίγουρος για τη διαγραφή της ομάδας ;");
        m.arrowKeys = true;
        // Membership lies in a connecting table, so a group is in use while at least one employee
        // is joined to it.
        m.usedBy = {use("EmployeesGroupsConnect", "EmployeeGroupConnect_Group_id")};
        list << m;
    }
    {
        // Payment ways follow the same editor, with their transaction-kind lookups.
        CodeTableMember m = member("Tpaymentways_form", "paymentways_btn", " Τρόποι Πληρωμής", "PaymentWays", "paymentway_id", "A.A",
                                   "paymentway_company_id");
        CodeColumn customerKind = col("PaymentWay_CustomerTransaction_id", "Κίνηση Πελατών", EditorKind::Lookup);
        // The type in the condition splits one table of transaction kinds into two lists: 1 for
        // the customers' column here and 2 for the suppliers' column below. Mixing them up would
        // offer the wrong kinds for a payment.
        customerKind.lookupSql = QStringLiteral("SELECT transaction_id, transaction_description FROM Transactions"
                                                " WHERE Transaction_Company_ID = :company AND transaction_type = 1 ORDER BY transaction_order, transaction_id");
        CodeColumn supplierKind = col("PaymentWay_SupplierTransaction_id", "Κίνηση Προμηθευτών", EditorKind::Lookup);
        supplierKind.lookupSql = QStringLiteral("SELECT transaction_id, transaction_description FROM Transactions"
                                                " WHERE Transaction_Company_ID = :company AND transaction_type = 2 ORDER BY transaction_order, transaction_id");
        CodeColumn bank = col("PaymentWay_CreateBankTransaction", "Κίνηση σε Τράπεζα Υποκαταστήματος", EditorKind::Lookup);
        // The empty entry comes first so that the choice can be taken back. These values are
        // texts, so specOf leaves the column as text and "+" or "-" is stored as written.
        bank.choices = {{QString(), QString()}, {QStringLiteral("+"), QStringLiteral("+")}, {QStringLiteral("-"), QStringLiteral("-")}};
        // Empty, or the card gateway's identifier (an installation setting).
        CodeColumn type = col("PaymentWay_Type", "Τύπος", EditorKind::Lookup);
        // Resolved each time the drop-down is filled. A value read here directly would be frozen
        // into the static member list and would ignore a setting changed while the program runs.
        type.settingChoices = [] {
            const QString gateway = InstallationSettings::load().cardGateway;
            return QList<QPair<QVariant, QString>>{{QString(), QString()}, {gateway, gateway}};
        };
        m.columns = {col("paymentway_title", "Τίτλος"),
                     col("paymentway_discount", "Έκπτωση", EditorKind::Number),
                     col("paymentway_days", "Ημέρες", EditorKind::Spin),
                     col("PaymentWay_ReportTamio", "Report Ταμ.", EditorKind::Check),
                     customerKind,
                     supplierKind,
                     col("PaymentWay_Order", "Σειρά", EditorKind::Spin),
                     bank,
                     type};
        m.arrowKeys = true;
        // Customers, document codes and payments can each name a payment way, and one hit in the
        // three is enough to keep it.
        m.usedBy = {use("Customers", "Customer_paymentway_id"), use("VouchersCodes", "VoucherCode_PaymentWay_ID"),
                    use("VouchersPayments", "VoucherPayment_PaymentWay_id")};
        list << at(m, 20, 20);
    }
    {
        // Pricing categories: one list the companies of the database share; the lookups
        // offer the session company's categories, manufacturers and their types.
        CodeTableMember m = member("TBillingPolicy_form", "BillingPolicy_btn", " Τιμολογιακές Κατηγορίες", "BPs", "BP_id", "Α.Α.", "");
        m.heading = QStringLiteral("Καρτέλα  Επεξεργασίας  Τιμολογιακών Κατηγοριών Προϊόντων");
        m.note = QStringLiteral("Εμφανίζονται  τα ονόματα των καταχωρημένων τιμολογιακών κατηγοριών.\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές.");
        // The shared builders give these two lists the same company filter and sorting wherever
        // they are used; only field and caption are passed in.
        const CodeColumn category = companyCategoryLookup(QStringLiteral("BP_ProductCategory_id"), QStringLiteral("Κατηγορία είδους"));
        const CodeColumn manufacturer = companyManufacturerLookup(QStringLiteral("BP_Manufacturer_id"), QStringLiteral("Κατασκευαστής"));
        CodeColumn type = col("BP_ManufacturerType_id", "Τύπος Κατασκευαστή", EditorKind::Lookup);
        // Titles can repeat between manufacturers, so the maker's name is added: type "A" of maker
        // "B" shows as "A - B". COALESCE is needed because joining a text with NULL gives NULL,
        // and the whole entry would turn blank.
        type.lookupSql = QStringLiteral("SELECT t.ManufacturerType_id, t.ManufacturerType_Title || ' - ' || COALESCE(m.manufacturer_name, '')"
                                        " FROM ProductsManufacturersTypes t JOIN ProductsManufacturers m"
                                        " ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id"
                                        " WHERE m.manufacturer_company_id = :company ORDER BY t.ManufacturerType_Title, m.manufacturer_name");
        m.columns = {col("BP_title", "Περιγραφή"), category, manufacturer, type};
        m.orderBy = QStringLiteral("BP_id");
        // A category that products or policy lines name stays.
        m.usedBy = {use("BpsDiscounts", "BPDiscount_BP_id"), use("Products", "product_BP_id")};
        list << m;
    }
    {
        CodeTableMember m = member("TBillingPolicyDiscount_form", "BillingPolicyDiscount_btn", " Τιμολογιακές Πολιτικές", "BpsDiscounts",
                                   "BPDiscount_id", "Α.Α.", "");
        m.heading = QStringLiteral("Καρτέλα  Επεξεργασίας  Τιμολογιακών Πολιτικών");
        m.note = QStringLiteral("Εμφανίζονται  τα ονόματα των καταχωρημένων τιμολογιακών πολιτικών.\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές.");
        CodeColumn group = col("BPDiscount_CustomerGroup_id", "Ομάδα Πελατών", EditorKind::Lookup);
        group.lookupSql = QStringLiteral("SELECT CustomerGroup_id, CustomerGroup_title FROM CustomersGroups"
                                         " WHERE CustomerGroup_company_id = :company ORDER BY CustomerGroup_title");
        CodeColumn bp = col("BPDiscount_BP_id", "Τιμολογιακή Κατηγορία", EditorKind::Lookup);
        // The pricing categories have no company column, so this list is read whole and in the
        // order of their own window.
        bp.lookupSql = QStringLiteral("SELECT BP_id, BP_title FROM BPs ORDER BY BP_id");
        CodeColumn priceType = col("BPDiscount_PriceType", "Τιμή από", EditorKind::Lookup);
        // The choices come from the shared item lists, whose stored values decide the column type
        // in specOf: int values make it an integer column, others leave it as text.
        priceType.choices = agreementPriceTypeItems();
        CodeColumn level = col("BPDiscount_DefaultPrice", "Προεπιλ. Τιμή", EditorKind::Lookup);
        level.choices = defaultPriceItems();
        CodeColumn ratio = col("BPDiscount_Ratio", "Αναλογία", EditorKind::Number);
        // A ratio needs finer steps than a price: 1.23456 keeps its five decimals in the grid.
        ratio.decimals = 5;
        m.columns = {col("BPDiscount_title", "Τίτλος"),
                     group,
                     bp,
                     priceType,
                     level,
                     col("BPDiscount_Price", "Νέα Τιμή", EditorKind::Money),
                     ratio,
                     percent(col("BPDiscount_discount", "Έκπτωση", EditorKind::Number)),
                     col("BPDiscount_MinQuantity", "Ελάχ. Ποσότητα", EditorKind::Number)};
        m.orderBy = QStringLiteral("BPDiscount_id");
        // Names the section under which the layout belongs. A new name would no longer match what
        // was kept under the old one.
        m.layoutSection = QStringLiteral("BPsDiscount");
        m.exportGrid = true;
        m.enterMovesToNextCell = true;
        list << m;
    }
    {
        // Serial-number states: shared by every company, named by stored serials and by the
        // document codes' default state, so a state in use is never deleted.
        CodeTableMember m = member("TSNsStatus_form", "SNsStatus_btn", " Serial Numbers Καταστάσεις ", "SNsStatus", "SNStatus_id", "Α.Α.", "");
        m.columns = {col("SNStatus_Title", "Περιγραφή"), col("SNStatus_info", "Επεξήγηση")};
        m.heading = QStringLiteral("Καρτέλα Serial Numbers Καταστάσεsων");
        m.note = QStringLiteral("Εμφανίζονται οι καταχωρημένες καταστάσεις Serial Numbers.\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές.");
        // Serials are listed in two tables with the same column name, the stored ones and the
        // temporary ones, besides the document codes.
        m.usedBy = {use("VouchersSNs", "VoucherSN_SNStatus_id"), use("VouchersSNsTemp", "VoucherSN_SNStatus_id"),
                    use("VouchersCodes", "VoucherCode_SNStatus_id")};
        // States 1 to 12 are the ones the documents' serial rules name.
        m.fixedIds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        // The assignment has to follow byProcedure, which sets the general refusal text itself;
        // the order in this statement ensures that.
        byProcedure(m, "DeleteSNsStatus", "@SNStatus_id").refusedMessage =
            QStringLiteral("Η κατάσταση χρησιμοποιείται από σειριακούς αριθμούς ή κωδικούς παραστατικών και δεν μπορεί να διαγραφεί.");
        list << at(m, 10, 10);
    }
    {
        // The SMS texts, personalisation fields and their ending rules: shared by every
        // company. A field names a column of the sending list from a fixed list only.
        CodeTableMember texts = member("TSmsStored_form", "SmsStored_btn", " Αποθηκευμένα SMS", "SmsStored", "SmsStored_id", "Α.Α.", "");
        CodeColumn text = col("SmsStored_text", "Κείμενο", EditorKind::Memo);
        text.memoCaption = QStringLiteral(" Παρατηρήσεις ");
        // specOf takes a width above zero over the grid's default, which gives the long message
        // text room.
        text.width = 700;
        texts.columns = {text};
        texts.note = QStringLiteral("Εμφανίζονται τα αποθηκευμένα πρότυπα SMS. Αλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές.");
        list << at(texts, 10, 10);

        CodeTableMember fields = member("TSmsTextFields_form", "SmsTextFields_btn", " Προσωποποιημένα SMS", "SmsTextFields", "SmsTextField_id",
                                        "Α.Α.", "");
        CodeColumn column = col("SmsTextField_DataField", "Πεδίο της βάσης δεδομένων", EditorKind::Lookup);
        // The column name is both the stored value and the text shown. As a text value it keeps
        // the grid column a text column in specOf.
        for (const QString &c : kovira::tables::smsFieldColumns())
            column.choices << qMakePair(QVariant(c), c);
        // CodeTable::validate calls this for every row before storing. A blank gets its own
        // request to choose a field; anything else is judged by smsFieldProblem, so a name that
        // came from elsewhere than the drop-down is examined too.
        column.check = [](const QVariant &v) {
            return v.toString().trimmed().isEmpty() ? QStringLiteral("Επιλέξτε το πεδίο της βάσης δεδομένων κάθε προσωποποίησης.")
                                                    : kovira::tables::smsFieldProblem(v.toString());
        };
        column.width = 260;
        CodeColumn title = col("SmsTextField_Title", "Αναγνωριστικό στο κείμενο - πχ: #όνομα#");
        title.width = 300;
        fields.columns = {title, column};
        list << fields;

        CodeTableMember endings = member("TSmsTextFieldsReplace_form", "SmsTextFieldsReplace_btn", " Προσωποποιημένα SMS Αντικαταστάσεις",
                                         "SmsTextFieldsReplace", "SmsTextFieldReplace_id", "Α.Α.", "");
        CodeColumn field = col("SmsTextFieldReplace_SmsTextField_id", "SMS", EditorKind::Lookup);
        field.lookupSql = QStringLiteral("SELECT SmsTextField_id, SmsTextField_Title FROM SmsTextFields ORDER BY SmsTextField_id");
        // An empty or null value converts to 0 and is refused, so a rule cannot be stored without
        // the field it belongs to.
        field.check = [](const QVariant &v) {
            return v.toLongLong() > 0 ? QString() : QStringLiteral("Επιλέξτε το πεδίο SMS του κανόνα.");
        };
        field.width = 220;
        CodeColumn find = col("SmsTextFieldReplace_Find", "Τελειώνει σε"), replace = col("SmsTextFieldReplace_Replace", "Αντικατάσταση με");
        find.width = replace.width = 180;
        endings.columns = {field, find, replace};
        // Keeps the rules of one field together and, within it, in the order they were added.
        endings.orderBy = QStringLiteral("SmsTextFieldReplace_SmsTextField_id, SmsTextFieldReplace_id");
        list << endings;
    }
    {
        // The company's e-mail templates by subject (the body is written in the composer).
        CodeTableMember templates = member("TEmailStored_form", "EmailStored_btn", " Αποθηκευμένα Email", "EmailStored", "EmailStored_id", "Α.Α.",
                                           "EmailStored_Company_id");
        CodeColumn subject = col("EmailStored_Subject", "Θέμα");
        subject.width = 500;
        templates.columns = {subject};
        // The form class and the setter names are plain strings, so the compiler does not notice
        // when one of them is renamed in the form. They must be kept equal by hand.
        templates.rowCommands = {{QStringLiteral("Επεξεργασία"), QStringLiteral("TRichDBEditor_Form"), QStringLiteral("Set_EmailID"),
                                  {QStringLiteral("Set_Customer_ID"), QStringLiteral("Set_Voucher_ID"), QStringLiteral("Set_Voucher_StaticID"),
                                   QStringLiteral("Set_WishList_ID"), QStringLiteral("Set_AutoReplace")}}};
        list << at(templates, 10, 10);
    }
    {
        // The e-mail personalisations: shared by every company; each names a column of the
        // record its type reads from the fixed list.
        CodeTableMember fields = member("TEmailTextFields_form", "EmailTextFields_btn", " Προσωποποιημένα Email", "EmailTextFields",
                                        "EmailTextField_id", "Α.Α.", "");
        CodeColumn title = col("EmailTextField_Title", "Αναγνωριστικό στο κείμενο - πχ: #όνομα#");
        title.width = 300;
        CodeColumn column = col("EmailTextField_DataField", "Πεδίο της βάσης δεδομένων", EditorKind::Lookup);
        for (const QString &c : kovira::tables::emailFieldColumns())
            column.choices << qMakePair(QVariant(c), c);
        // Unlike the SMS field, a blank is not caught here first; the value goes straight to
        // emailFieldProblem, which decides about it.
        column.check = [](const QVariant &v) { return kovira::tables::emailFieldProblem(v.toString()); };
        column.width = 260;
        CodeColumn type = col("EmailTextField_Type", "Τύπος", EditorKind::Lookup);
        // As with the fields, value and text are the same string, so the type is stored by name
        // and not by its position in the list.
        for (const QString &c : kovira::tables::emailFieldTypes())
            type.choices << qMakePair(QVariant(c), c);
        type.check = [](const QVariant &v) { return kovira::tables::emailFieldTypeProblem(v.toString()); };
        type.width = 140;
        fields.columns = {title, column, type};
        list << fields;
    }
    {
        // The CRM's category lists and ways of communication, shared by every company; the
        // CRM tables window shows them as its tabs.
        for (int n = 1; n <= 4; ++n) {
            // The names are put together from the number: n = 2 gives the table CustomersCrmCat2,
            // the key CustomerCrmCat2_id and the form TCrmCat2_form. The table has "Customers" and
            // its columns "Customer", so the two prefixes are not interchangeable.
            const QByteArray table = "CustomersCrmCat" + QByteArray::number(n), prefix = "CustomerCrmCat" + QByteArray::number(n);
            const QByteArray form = "TCrmCat" + QByteArray::number(n) + "_form", caption = "Κατηγορία " + QByteArray::number(n);
            // The pointers come from byte arrays that live at least to the end of this statement,
            // and member() copies the text into its own strings, so nothing dangles afterwards.
            CodeTableMember m = member(form.constData(), "", caption.constData(), table.constData(), (prefix + "_id").constData(), "Α.Α", "");
            m.columns = {col((prefix + "_Title").constData(), "Περιγραφή"), col((prefix + "_Color").constData(), "Χρώμα", EditorKind::Colour)};
            // Each category list has its own column in CustomersCrmApps, so the number goes into
            // this name as well.
            const QByteArray used = "CustomerCrmApp_CustomerCrmCat" + QByteArray::number(n) + "_id";
            m.usedBy = {{QStringLiteral("CustomersCrmApps"), QString::fromLatin1(used)}};
            list << m;
        }
        CodeTableMember ways = member("TCrmAppsTypes_form", "", "Τρόποι επικοινωνίας", "CustomersCrmAppsTypes", "CustomerCrmAppType_id", "Α.Α", "");
        ways.columns = {col("CustomerCrmAppType_Title", "Περιγραφή")};
        // An entry can name a way of communication twice, for the contact itself and for the next
        // one; both columns are checked.
        ways.usedBy = {use("CustomersCrmApps", "CustomerCrmApp_CustomerCrmAppType_id"), use("CustomersCrmApps", "CustomerCrmApp_NextAppType_id")};
        list << ways;
    }
    {
        // The remarks' states (the thread's colours) and versions, shared by every company.
        CodeTableMember states = member("TCustomerCommentsTypes_form", "CustomerCommentsTypes_btn", "Καταστάσεις Παρατηρήσεων",
                                        "CustomersCommentsTypes", "CustomerCommentType_id", "AA", "");
        states.columns = {col("CustomerCommentType_Title", "Τίτλος"), col("CustomerCommentType_Color", "Χρώμα", EditorKind::Colour),
                          col("CustomerCommentType_FontColor", "Χρώμα Font", EditorKind::Colour)};
        states.usedBy = {use("CustomersCommentsDetails", "CustomerCommentDetail_CustomersTypes_id")};
        // This table is deleted directly, and CodeTable::remove returns this text after a
        // successful delete; byProcedure, which would set the general one, is not used here.
        states.doneMessage = QStringLiteral("Η Κατάσταση διαγράφηκε με επιτυχία.");
        list << centred(states, false);
        CodeTableMember versions = member("TCustomerCommentsVersions_form", "CustomerCommentsVersions_btn", "Εκδόσεις Παρατηρήσεων",
                                          "CustomersCommentsVersions", "CustomerCommentVersion_id", "ΑΑ", "");
        versions.columns = {col("CustomerCommentVersion_Title", "Τίτλος Έκδοσης")};
        // A version stays as long as a remark names it.
        versions.usedBy = {use("CustomersComments", "CustomerComment_Version_id")};
        list << centred(versions, false);
    }
    {
        // Where prescriptions come from, shared by every company; an origin a prescription
        // names is not deleted.
        CodeTableMember m = member("TPrescriptionsFroms_form", "PrescriptionsFroms_btn", "Προελεύσεις Συνταγών", "CustomersPrescriptionsFroms",
                                   "CustomerPrescriptionFrom_id", "Α.Α.", "");
        m.columns = {col("CustomerPrescriptionFrom_Title", "Περιγραφή")};
        // Prescriptions are the one place where an origin is named, so the check needs this single
        // pair.
        m.usedBy = {use("CustomersPrescriptions", "customerprescription_customerprescriptionfrom_id")};
        m.heading = QStringLiteral("Καρτέλα  Επεξεργασίας  Προελεύσεων συνταγών");
        m.note = QStringLiteral("Εμφανίζονται  οι  υπάρχουσες προελεύσεις. Αλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές.");
        list << centred(m);
    }
    return list;
}

// Gives the grid type for a kind of editor. Lookups come out as text at first, because the kind
// alone does not tell what is stored; specOf corrects them from the column's query or choices.
ColumnType gridType(EditorKind kind)
{
    switch (kind) {
    case EditorKind::Number: return ColumnType::Decimal;
    case EditorKind::Money: return ColumnType::Money;
    case EditorKind::Spin: return ColumnType::Integer;
    case EditorKind::Colour: return ColumnType::Integer;
    case EditorKind::Check: return ColumnType::Bool;
    case EditorKind::Date: return ColumnType::Date;
    case EditorKind::Lookup:
    case EditorKind::Text:
    case EditorKind::Memo: return ColumnType::Text;
    }
    // Reached only by a value outside the cases above. The switch has no default, so a compiler
    // that warns about unhandled enum values can point out a new kind.
    return ColumnType::Text;
}

// Translates a member into the form ScopedTable works with. The key becomes the first column,
// read-only since it is not the user's to change, and the member's columns follow in their own
// order.
TableSpec specOf(const CodeTableMember &m)
{
    TableSpec s;
    s.table = m.table;
    s.key = m.key;
    s.companyColumn = m.companyColumn;
    GridColumn key(m.key, m.keyCaption, ColumnType::Integer);
    key.readOnly = true;
    key.visible = m.showKey;
    s.columns << key;
    for (const CodeColumn &c : m.columns) {
        // A query always makes a lookup an integer column; for fixed choices the first entry
        // decides. The VAT attribute starts with the int 1 and becomes integer, while the bank
        // transaction starts with an empty string and stays text. Only the type Int is recognised,
        // so choices given as 64-bit values would stay text.
        ColumnType t = gridType(c.kind);
        // Lookups keep the stored value's type: ids are integers, fixed text lists texts.
        if (c.kind == EditorKind::Lookup && (!c.lookupSql.isEmpty() || (!c.choices.isEmpty() && c.choices.first().first.typeId() == QMetaType::Int)))
            t = ColumnType::Integer;
        GridColumn g(c.field, c.caption, t);
        g.decimals = c.decimals;
        // Zero means that no width was asked for, so the grid column's own default remains.
        if (c.width > 0)
            g.width = c.width;
        g.visible = !c.hidden;
        // A column that is merely shown must not take input either, as its value is left out of
        // the written fields below.
        g.readOnly = c.readOnly || c.shownOnly;
        s.columns << g;
    }
    for (const CodeColumn &c : m.columns)
        if (c.shownOnly) {
            // Filled only when some column is merely shown: of a, b and c with b shown only, the
            // list becomes a, c. Otherwise it stays empty.
            for (const CodeColumn &w : m.columns)
                if (!w.shownOnly)
                    s.writeColumns << w.field;
            // One such column is enough to build the list; going on would append the same fields
            // again for a second one.
            break;
        }
    s.updateCondition = m.updateCondition;
    s.orderBy = m.orderBy;
    s.deleteProcedure = m.deleteProcedure;
    s.deleteKeyParam = m.deleteKeyParam;
    return s;
}

} // namespace

const QList<CodeTableMember> &codeTableMembers()
{
    // Built on first use and never changed, so references and pointers to its members stay valid
    // to the end of the program.
    static const QList<CodeTableMember> members = buildMembers();
    return members;
}

// Form classes match without regard to case. An unknown class gives a null pointer, which the
// caller has to expect.
const CodeTableMember *codeTableMember(const QString &formClass)
{
    for (const CodeTableMember &m : codeTableMembers())
        if (m.formClass.compare(formClass, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

// The rows live in a ScopedTable built from specOf(member) with the same scope, while the member
// itself is kept for what the spec does not carry: checks, ranges, messages and the delete rule.
CodeTable::CodeTable(Database &db, Scope scope, const CodeTableMember &member, QObject *parent)
    : QObject(parent), m_db(db), m_scope(scope), m_member(member), m_rows(new ScopedTable(db, scope, specOf(member), this))
{
}

// Returns the first problem found, or an empty text. The columns' own checks come first, column by
// column over all rows, including rows that were not edited, so an old faulty value also stops a
// store. The level check follows for members that name a range.
QString CodeTable::validate() const
{
    for (const CodeColumn &c : m_member.columns)
        if (c.check)
            for (int r = 0; r < rowCount(); ++r)
                if (const QString problem = c.check(value(r, c.field)); !problem.isEmpty())
                    return problem;
    if (m_member.rangeFrom.isEmpty())
        return {};
    QList<kovira::tables::BonusLevel> levels;
    for (int r = 0; r < rowCount(); ++r) {
        const QVariant from = value(r, m_member.rangeFrom), to = value(r, m_member.rangeTo);
        // Only null is refused, so 0 is a valid bound. The test comes before the conversion, where
        // a missing bound could pass for an amount.
        if (from.isNull() || to.isNull())
            return QStringLiteral("Συμπληρώστε το «Από» και το «Έως» κάθε επιπέδου.");
        levels << kovira::tables::BonusLevel{Money::fromVariant(from), Money::fromVariant(to), {}, {}};
    }
    // The levels are judged as a set, after the loop, because a fault between two of them cannot
    // be seen from one row.
    return kovira::tables::bonusLevelsProblem(levels);
}

QString CodeTable::store()
{
    // Without changes nothing is validated or written, so a table that already holds a faulty row
    // can still be closed or deleted from.
    if (!hasChanges())
        return {};
    if (const QString problem = validate(); !problem.isEmpty())
        return problem;
    try {
        m_rows->store();
    } catch (const DbError &e) {
        // A database error becomes a text for the user, in the same way as a validation problem;
        // the caller only has to test for an empty result.
        return e.message();
    }
    return {};
}

CodeTable::DeleteOutcome CodeTable::remove(int row)
{
    if (row < 0 || row >= rowCount())
        return {};
    // A row that was never stored is just taken out of the grid. It has no key in the database, so
    // neither the fixed ids nor the usage check applies.
    if (m_rows->isNew(row)) {
        m_rows->cancelRow(row);
        return {true, {}};
    }
    const qint64 key = id(row);
    // Fixed rows give the default outcome, without a message.
    if (m_member.fixedIds.contains(key))
        return {};
    try {
        // Pending changes in the whole table are stored first, since the rows are loaded again
        // after the delete. A problem there stops the deletion; once stored, the changes remain
        // even if the delete itself is then refused.
        if (hasChanges())
            if (const QString problem = store(); !problem.isEmpty())
                return {false, problem};
        if (m_member.deleteMode == DeleteMode::Procedure) {
            const int rv = m_db.call(m_member.deleteProcedure, {{QStringLiteral("@User_id"), m_scope.userId}, {m_member.deleteKeyParam, key}}).returnValue;
            // Any value but 1 counts as a refusal. The rows are not reloaded then, as nothing was
            // removed.
            if (rv != 1)
                return {false, m_member.refusedMessage};
            load();
            return {true, m_member.doneMessage};
        }
        bool inUse = false;
        // Check and DELETE share one write transaction, so the answer of the check belongs to the
        // same unit of work as the delete. Returning early from the lambda leaves without
        // deleting, and inUse carries the reason out to the code after it.
        m_db.transaction(Database::Mode::Write, [&] {
            inUse = kovira::tables::rowInUse(m_db, m_member.usedBy, key);
            if (inUse)
                return;
            Binds binds{{QStringLiteral("id"), key}};
            // Table and column names cannot be bound as parameters, so they are put in from the
            // member's fixed description, while the key and the company go in as bound values.
            QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(m_member.table, m_member.key);
            if (!m_member.companyColumn.isEmpty()) {
                // Limits the delete to the session's company: a key that belongs to another
                // company matches no row. Shared tables have no such column and are deleted by key
                // alone.
                sql += QStringLiteral(" AND %1 = :company").arg(m_member.companyColumn);
                binds.add(QStringLiteral("company"), m_scope.companyId);
            }
            m_db.exec(sql, binds);
        });
        // Answered after the transaction has ended, so it is not held open while the result goes
        // back to the user.
        if (inUse)
            return {false, rowInUseText()};
        load();
        return {true, m_member.doneMessage};
    } catch (const DbError &e) {
        return {false, e.message()};
    }
}

// Takes the first source a column has, in this order: settings, then fixed choices when there is
// no query, then the query itself. The query runs on each call, so rows added in another window
// show up the next time.
QList<QPair<QVariant, QString>> CodeTable::choices(const CodeColumn &column) const
{
    if (column.settingChoices)
        return column.settingChoices();
    if (column.lookupSql.isEmpty())
        return column.choices;
    QList<QPair<QVariant, QString>> rows;
    Binds binds;
    // Bound only when the text names it, since a query over a shared table has no placeholder to
    // take the value.
    if (column.lookupSql.contains(QLatin1String(":company")))
        binds.add(QStringLiteral("company"), m_scope.companyId);
    QSqlQuery &q = m_db.exec(column.lookupSql, binds);
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString()});
    q.finish();
    return rows;
}

} // namespace kovira::reference::tables
