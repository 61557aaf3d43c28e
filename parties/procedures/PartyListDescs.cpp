/*
 * Describes the child lists of a party card as data: which table and columns each has, which
 * procedures read, write and delete its rows, and which rules apply when a row is posted. A maker
 * function builds each description; lists served by the shared procedures start from generic() and
 * then add columns and exceptions, while branches, contacts and phones name their own procedures.
 * Each description is built on first use and then shared read-only, reached through its accessor,
 * through all(), or by name through named(). The PartyListDesc methods derive field, caption and
 * grid lists from the one column list, so these stay in step.
 */
#include "parties/procedures/PartyListDescs.h"
#include "parties/procedures/CareColumns.h"

namespace kovira::parties {

namespace {

// The captions and messages are Greek text in narrow literals, so they must be decoded as UTF-8.
QString s(const char *text) { return QString::fromUtf8(text); }

// The defaults describe an ordinary visible text column with no starting value, so a maker spells
// out only what differs. PartyListColumn's own default leaves the column stored.
PartyListColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool visible = true,
                    InsertFill fill = InsertFill::None)
{
    PartyListColumn c;
    c.grid = GridColumn(s(field), s(caption), type);
    c.grid.visible = visible;
    c.fill = fill;
    return c;
}

// For values the row must carry but the user need not see, mostly ids, hence the Integer default.
// The caption stays empty, so captions() has an empty entry at this position.
PartyListColumn hidden(const char *field, ColumnType type = ColumnType::Integer) { return col(field, "", type, false); }

// Takes the column by value so that it can wrap col() or hidden(). It sets only the grid's flag:
// storedFields() does not look at it, so a read-only column is still written unless it is also
// unstored or stamped.
PartyListColumn readOnly(PartyListColumn c)
{
    c.grid.readOnly = true;
    return c;
}

// A list of the generic procedures: its table's key and pointer follow from the prefix.
PartyListDesc generic(const char *name, const char *table, const char *prefix, const char *what, const char *done)
{
    // With the prefix CustomerCall this gives the key CustomerCall_id, the pointer
    // CustomerCall_Customer_id, the procedure Delete_CustomerCall and its parameter
    // @CustomerCall_id. A table whose columns do not follow that pattern cannot start from here
    // without resetting these members.
    PartyListDesc d;
    d.name = s(name);
    d.table = s(table);
    d.key = s(prefix) + QStringLiteral("_id");
    d.pointer = s(prefix) + QStringLiteral("_Customer_id");
    // Key order is only the starting point; works, comments and calls replace it afterwards.
    d.order = d.key;
    // PartyListDesc::generic() recognises a list by this exact name, so the two literals must
    // change together.
    d.selectProc = QStringLiteral("SelectCustomerList");
    d.storeProc = QStringLiteral("StoreCustomerListRow");
    d.storeIdParam = QStringLiteral("@Row_id");
    d.storeOutParam = QStringLiteral("@New_Row_id");
    d.deleteProc = QStringLiteral("Delete_") + s(prefix);
    // Built from d.key, so the key has to be set before this line.
    d.deleteIdParam = u'@' + d.key;
    d.confirmText = QStringLiteral("Είστε σίγουρος για τη διαγραφή ") + s(what) + QStringLiteral(" ;");
    d.doneText = s(done);
    return d;
}

// Shared by the lists whose message speaks only of a record. It stays a plain literal because
// generic() decodes its argument itself; makePhones, which does not use generic(), has to call
// s().
const char *kDoneRow = "Η διαγραφή της εγγραφής ολοκληρώθηκε με επιτυχία.";

PartyListDesc makeBranches()
{
    // Filled in by hand because branches have their own select and store procedures, whose id
    // parameters carry the column's name instead of @Row_id. PartyListDesc::generic() is false for
    // this list.
    PartyListDesc d;
    d.name = QStringLiteral("Branches");
    d.table = QStringLiteral("Branches");
    d.key = QStringLiteral("Branch_id");
    d.pointer = QStringLiteral("Branch_Customer_id");
    d.order = d.key;
    // The name and the tax office of a branch are kept but not shown.
    d.columns = {col("Branch_Name", "Επωνυμία", ColumnType::Text, false),
                 col("Branch_Address", "Διεύθυνση"),
                 col("Branch_District", "Περιοχή"),
                 col("Branch_City", "Πόλη"),
                 col("Branch_zipcode", "Τ.Κ."),
                 col("Branch_email", "email"),
                 col("Branch_phone1", "Τηλ 1"),
                 col("Branch_phone2", "Τηλ 2"),
                 col("Branch_fax", "Fax"),
                 col("Branch_doy_id", "Δ.Ο.Υ.", ColumnType::Integer, false),
                 col("Branch_vatstate_id", "Φ.Π.Α.", ColumnType::Integer, true, InsertFill::PartyVatState)};
    // These names and the two store parameters form one set: the id goes in through one and a new
    // row's id comes back through the other, so they must match the same procedure.
    d.selectProc = QStringLiteral("SelectBranch");
    d.storeProc = QStringLiteral("StoreBranch");
    d.storeIdParam = QStringLiteral("@Branch_id");
    d.storeOutParam = QStringLiteral("@New_Branch_id");
    d.deleteProc = QStringLiteral("Delete_Branch");
    d.deleteIdParam = QStringLiteral("@Branch_id");
    d.confirmText = QStringLiteral("Είστε σίγουρος για τη διαγραφή του υποκαταστήματος ;\rΒεβαιωθήτε οτι δεν υπάρχουν επαφές "
                                   "συνδεδεμένες με το υποκατάστημα.");
    d.doneText = QStringLiteral("Η διαγραφή του υποκαταστήματος ολοκληρώθηκε με επιτυχία.");
    return d;
}

PartyListDesc makeContacts()
{
    // A contact points to its party through d.pointer, as the other lists do, and separately to a
    // branch through the integer column BranchContact_Brach_id. That spelling is the field name
    // used for reading and writing, so it has to match the database.
    PartyListDesc d;
    d.name = QStringLiteral("BranchesContacts");
    d.table = QStringLiteral("BranchesContacts");
    d.key = QStringLiteral("BranchContact_id");
    d.pointer = QStringLiteral("BranchContact_Customer_id");
    d.order = d.key;
    d.columns = {col("BranchContact_name", "Ονοματεπώνυμο"),       col("BranchContact_Brach_id", "Υποκατάστημα", ColumnType::Integer),
                 col("BranchContact_Position", "Θέση Εργασίας"),   col("BranchContact_Address", "Διεύθυνση"),
                 col("BranchContact_District", "Περιοχή"),        col("BranchContact_City", "Πόλη"),
                 col("BranchContact_phone1", "Τηλ 1"),            col("BranchContact_phone2", "Τηλ 2"),
                 col("BranchContact_InsidePhone", "Εσωτερικό")};
    d.selectProc = QStringLiteral("SelectBranchContact");
    d.storeProc = QStringLiteral("StoreBranchContact");
    d.storeIdParam = QStringLiteral("@BranchContact_id");
    d.storeOutParam = QStringLiteral("@New_BranchContact_id");
    d.deleteProc = QStringLiteral("Delete_BranchContact");
    d.deleteIdParam = QStringLiteral("@BranchContact_id");
    d.confirmText = QStringLiteral("Είστε σίγουρος για τη διαγραφή της επαφής ;");
    d.doneText = QStringLiteral("Η διαγραφή της επαφής ολοκληρώθηκε με επιτυχία.");
    return d;
}

PartyListDesc makePhones()
{
    PartyListDesc d;
    d.name = QStringLiteral("CustomersPhones");
    d.table = QStringLiteral("CustomersPhones");
    d.key = QStringLiteral("CustomerPhone_id");
    d.pointer = QStringLiteral("CustomerPhone_Customer_id");
    d.order = d.key;
    d.columns = {col("CustomerPhone_Title", "Περιγραφή"), col("CustomerPhone_Phone", "Τηλέφωνο")};
    d.selectProc = QStringLiteral("SelectCustomerPhones");
    d.storeProc = QStringLiteral("StoreCustomerPhone");
    d.storeIdParam = QStringLiteral("@CustomerPhone_id");
    d.storeOutParam = QStringLiteral("@New_CustomerPhone_id");
    // Phones are the only list built here that sets this. A store call therefore has to pass the
    // title and the number as separate parameters, and a column added above needs a matching
    // parameter in StoreCustomerPhone.
    d.valuesAsParams = true;
    d.deleteProc = QStringLiteral("DeleteCustomerPhone");
    d.deleteIdParam = QStringLiteral("@CustomerPhone_id");
    d.confirmText = QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;");
    d.doneText = s(kDoneRow);
    return d;
}

PartyListDesc makeContracts()
{
    PartyListDesc d = generic("Contracts", "CustomersContracts", "CustomerContract", "της σύμβασης",
                              "Η διαγραφή της σύμβασης ολοκληρώθηκε με επιτυχία.");
    // Computed by the query and not a column of the table, so it is both locked in the grid and
    // marked unstored. Without the second flag storedFields() would offer it to the store as
    // something to write.
    PartyListColumn active = readOnly(col("isActive", "Ενεργή", ColumnType::Bool));
    active.stored = false;
    d.columns = {active,
                 hidden("CustomerContract_Product_id"),
                 col("CustomerContract_Copy", "Αντίγρ.", ColumnType::Bool),
                 col("CustomerContract_Type_id", "Τύπος", ColumnType::Integer),
                 col("CustomerContract_Number", "Αριθμός"),
                 col("CustomerContract_Product_Code", "Κωδ.Προϊόντος"),
                 col("CustomerContract_Product_Description", "Περιγραφή"),
                 col("CustomerContract_StartDate", "Αρχή", ColumnType::Date),
                 col("CustomerContract_EndDate", "Τέλος", ColumnType::Date),
                 col("CustomerContract_Value", "Αξία", ColumnType::Money),
                 col("CustomerContract_CompanyRepresentative", "Εκπρόσωπος Εταιρίας"),
                 col("CustomerContract_CustomerRepresentative", "Εκπρόσωπος Πελάτη"),
                 col("CustomerContract_Hours", "Ώρες", ColumnType::Decimal),
                 col("CustomerContract_HoursCompleted", "Ώρες Completed", ColumnType::Decimal),
                 col("CustomerContract_PriceForExtraHour", "Τιμή extra ώρας", ColumnType::Money),
                 readOnly(col("CustomerContract_CreationDate", "Ημ/νια Καταχ.", ColumnType::DateTime))};
    // Naming the creation date here also takes it out of storedFields(), so a value held in the
    // grid is not written over the stamp. Since the stamp is set at every post, the date moves
    // when a contract is changed.
    d.stampNow = {QStringLiteral("CustomerContract_CreationDate")};
    // One product pick fills these three columns together. The id column is hidden, yet it must
    // stay in the column list, or the picked product's id would have no place in the row.
    d.productCode = QStringLiteral("CustomerContract_Product_Code");
    d.productDescription = QStringLiteral("CustomerContract_Product_Description");
    d.productId = QStringLiteral("CustomerContract_Product_id");
    // Lets the store draw the next number for the row's kind when a post asks for it;
    // CustomerContract_Number remains an ordinary editable column.
    d.generated = Generated::ContractNumber;
    d.exportable = true;
    return d;
}

PartyListDesc makeProducts()
{
    PartyListDesc d = generic("Products", "CustomersProducts", "CustomerProduct", "του προϊόντος", kDoneRow);
    // The four serial columns have a single space as caption, so code that needs to tell them
    // apart has to go by field name and not by caption.
    d.columns = {col("CustomerProduct_Registered", "Registered", ColumnType::Bool),
                 col("CustomerProduct_Contract_Number", "Αρ.Σύμβασης"),
                 col("CustomerProduct_Product_Code", "Κωδικός"),
                 col("CustomerProduct_Product_Description", "Περιγραφή"),
                 col("CustomerProduct_serialNo", "Σειριακός"),
                 col("CustomerProduct_Location", "Θέση"),
                 col("CustomerProduct_serial1", " "),
                 col("CustomerProduct_serial2", " "),
                 col("CustomerProduct_serial3", " "),
                 col("CustomerProduct_serial4", " "),
                 col("CustomerProduct_Branch_id", "Υποκατάστημα", ColumnType::Integer),
                 hidden("CustomerProduct_Product_id")};
    d.productCode = QStringLiteral("CustomerProduct_Product_Code");
    d.productDescription = QStringLiteral("CustomerProduct_Product_Description");
    d.productId = QStringLiteral("CustomerProduct_Product_id");
    // Marks the integer column as a reference to one of this party's own branches, which its type
    // alone does not tell.
    d.branchField = QStringLiteral("CustomerProduct_Branch_id");
    d.generated = Generated::Serial;
    d.exportable = true;
    return d;
}

PartyListDesc makeWorks()
{
    PartyListDesc d = generic("Works", "CustomersWorks", "CustomerWork", "της εργασίας", "Η διαγραφή της εργασίας ολοκληρώθηκε με επιτυχία.");
    // CustomerWork_hours is locked in the grid but, unlike isActive of the contracts, stays
    // stored, so its value still goes to the table. New rows start with today's date and a
    // progress of 100.
    d.columns = {col("CustomerWork_isPayed", "Τιμολογ.", ColumnType::Bool),
                 col("CustomerWork_Employee_id", "Υπεύθυνος", ColumnType::Integer),
                 col("CustomerWork_Type_id", "Εργασία", ColumnType::Integer),
                 col("CustomerWork_Date", "Ημερομηνία", ColumnType::Date, true, InsertFill::Today),
                 col("CustomerWork_TimeStart", "Ώρα έναρξης"),
                 col("CustomerWork_TimeEnd", "Ώρα Λήξης"),
                 readOnly(col("CustomerWork_hours", "Σύνολο Ωρών")),
                 col("CustomerWork_Value", "Αξία", ColumnType::Money),
                 col("CustomerWork_text", "Κείμενο"),
                 col("CustomerWork_Progress", "Πρόοδος", ColumnType::Integer, true, InsertFill::Hundred)};
    // Several works can share a date; the id as second key gives them a fixed order, the earlier
    // id first.
    d.order = QStringLiteral("CustomerWork_Date, CustomerWork_id");
    d.dateField = QStringLiteral("CustomerWork_Date");
    d.exportable = true;
    return d;
}

PartyListDesc makeComments()
{
    PartyListDesc d = generic("Comments", "CustomersComments", "CustomerComment", "της παρατήρησης",
                              "Η διαγραφή της παρατήρησης ολοκληρώθηκε με επιτυχία.");
    // Two dates are kept apart here: the visible entry date starts as today and can be edited,
    // while the hidden CustomerComment_RealEntryDate is set by the store.
    d.columns = {col("CustomerComment_dateofEntry", "Ημερομηνία", ColumnType::Date, true, InsertFill::Today),
                 col("CustomerComment_dateCompleted", "Ημ. Ολοκλήρωσης", ColumnType::Date),
                 col("CustomerComment_Version_id", "Έκδοση", ColumnType::Integer),
                 col("CustomerComment_Product_Code", "Κωδ. Προϊόντος"),
                 col("CustomerComment_Product_Description", "Περιγραφή"),
                 col("CustomerComment_Progress", "Πρόοδος", ColumnType::Integer),
                 hidden("CustomerComment_Product_id"),
                 col("CustomerComment_Menu", "Μενού"),
                 col("CustomerComment_Form", "Φόρμα"),
                 col("CustomerComment_Text", "Κείμενο"),
                 readOnly(hidden("CustomerComment_User_id")),
                 readOnly(hidden("CustomerComment_RealEntryDate", ColumnType::DateTime))};
    d.stampNow = {QStringLiteral("CustomerComment_RealEntryDate")};
    // Stamped at every post, not just at insert, so the row names the user who last stored it. The
    // calls list uses stampUserOnInsert instead and keeps the user who entered the row.
    d.stampUser = {QStringLiteral("CustomerComment_User_id")};
    d.productCode = QStringLiteral("CustomerComment_Product_Code");
    d.productDescription = QStringLiteral("CustomerComment_Product_Description");
    d.productId = QStringLiteral("CustomerComment_Product_id");
    d.order = QStringLiteral("CustomerComment_dateofEntry, CustomerComment_id");
    d.dateField = QStringLiteral("CustomerComment_dateofEntry");
    d.exportable = true;
    return d;
}

PartyListDesc makeCalls()
{
    PartyListDesc d = generic("Calls", "CustomersCalls", "CustomerCall", "της εγγραφής", kDoneRow);
    // A new call starts at the current time but its end starts at midnight, so the end normally
    // has to be filled in before the row satisfies the start and end rule below.
    d.columns = {col("CustomerCall_Employee_id", "Υπεύθυνος", ColumnType::Integer, true, InsertFill::DefaultEmployee),
                 col("CustomerCall_TimeStart", "Έναρξη", ColumnType::DateTime, true, InsertFill::Now),
                 col("CustomerCall_TimeEnd", "Λήξη", ColumnType::DateTime, true, InsertFill::Midnight),
                 col("CustomerCall_Info", "Παρατηρήσεις"),
                 readOnly(hidden("CustomerCall_User_id"))};
    // storedFields() leaves this column out for updates as well as inserts, so a later edit by
    // another user does not pass a new value for it.
    d.stampUserOnInsert = {QStringLiteral("CustomerCall_User_id")};
    // Names a field of the column list above; requiredText is shown for whichever required field
    // is empty, so a second entry here would need a more general text.
    d.required = {QStringLiteral("CustomerCall_Employee_id")};
    d.requiredText = QStringLiteral("Παρακαλώ συμπληρώστε το πεδίο Υπεύθυνου.");
    // The pair is checked together: a call from 10:30 to 10:15 on the same day is refused with
    // orderText.
    d.startField = QStringLiteral("CustomerCall_TimeStart");
    d.endField = QStringLiteral("CustomerCall_TimeEnd");
    d.orderText = QStringLiteral("Ή Ώρα Λήξης που εισάγατε είναι μικρότερη από την Ώρα Έναρξης. Παρακαλώ διορθώστε την εγγραφή.");
    // Newest calls come first, and for equal start times the higher id does.
    d.order = QStringLiteral("CustomerCall_TimeStart DESC, CustomerCall_id DESC");
    d.exportable = true;
    return d;
}

PartyListDesc makeFiles()
{
    PartyListDesc d = generic("Files", "CustomersFiles", "CustomerFile", "της εγγραφής", kDoneRow);
    // Has no stamps, required fields or generated values, so the rows keep the key order set by
    // generic().
    d.columns = {col("CustomerFile_Location", "Τοποθεσία"), col("CustomerFile_info", "Παρατηρήσεις")};
    return d;
}

PartyListDesc makeAgreements()
{
    PartyListDesc d = generic("Agreements", "CustomersAgreements", "CustomerAgreement", "της εγγραφής", kDoneRow);
    // Code, title and the hidden id come from the product pick; category, manufacturer and
    // manufacturer type are separate integer columns that the pick members below do not name.
    d.columns = {col("CustomerAgreement_Product_Code", "Κωδικός"),
                 col("CustomerAgreement_Product_Description", "Τίτλος"),
                 col("CustomerAgreement_ProductCategory_id", "Κατηγορία", ColumnType::Integer),
                 col("CustomerAgreement_Manufacturer_id", "Κατασκευαστής", ColumnType::Integer),
                 col("CustomerAgreement_ManufacturerType_id", "Τύπος Κατασκευαστή", ColumnType::Integer),
                 col("CustomerAgreement_Price", "Τιμή", ColumnType::Money),
                 col("CustomerAgreement_Discount", "Έκπτωση", ColumnType::Decimal),
                 hidden("CustomerAgreement_Product_id")};
    d.productCode = QStringLiteral("CustomerAgreement_Product_Code");
    d.productDescription = QStringLiteral("CustomerAgreement_Product_Description");
    d.productId = QStringLiteral("CustomerAgreement_Product_id");
    return d;
}

PartyListDesc makeRelatives()
{
    PartyListDesc d = generic("Relatives", "CustomersRelatives", "CustomerRelative", "της εγγραφής", kDoneRow);
    // The relative is itself a party: its id sits in the hidden last column, beside the code and
    // name that are shown. The list's own pointer holds the party whose card is open.
    d.columns = {col("CustomerRelative_RelativeCustomer_Code", "Κωδικός"),
                 col("CustomerRelative_RelativeCustomer_Name", "Ονοματεπώνυμο"),
                 col("CustomerRelative_Relationship_id", "Βαθμός Συγγ.", ColumnType::Integer),
                 col("CustomerRelative_info", "Παρατηρήσεις"),
                 hidden("CustomerRelative_RelativeCustomer_id")};
    // The relationship is kept from both sides, so storing a row here can also write one that
    // belongs to the other party.
    d.generated = Generated::Reciprocal;
    return d;
}

} // namespace

// Includes hidden and computed columns, so it suits reading; use storedFields() for writing.
QStringList PartyListDesc::fields() const
{
    QStringList f;
    for (const PartyListColumn &c : columns)
        f << c.grid.field;
    return f;
}

// Drops computed columns and those the store stamps. For calls, five columns become four, without
// CustomerCall_User_id; for contracts, sixteen become fourteen, without isActive and
// CustomerContract_CreationDate. The stamp lists are compared case-sensitively, unlike column(),
// so a stamp name must be spelled exactly as in the column list or the column would count as
// writable.
QStringList PartyListDesc::storedFields() const
{
    QStringList f;
    for (const PartyListColumn &c : columns)
        if (c.stored && !stampNow.contains(c.grid.field) && !stampUser.contains(c.grid.field) && !stampUserOnInsert.contains(c.grid.field))
            f << c.grid.field;
    return f;
}

// Has one entry per column, so an index here names the same column as in fields() and
// gridColumns().
QStringList PartyListDesc::captions() const
{
    QStringList f;
    for (const PartyListColumn &c : columns)
        f << c.grid.caption;
    return f;
}

// Copies only the grid part; a caller that needs the fill or the stored flag has to look the
// column up through column().
QList<GridColumn> PartyListDesc::gridColumns() const
{
    QList<GridColumn> g;
    for (const PartyListColumn &c : columns)
        g << c.grid;
    return g;
}

// The result points into this description's own column list: it is valid while that list lives
// unchanged, and is null for an unknown field, so callers must test it.
const PartyListColumn *PartyListDesc::column(const QString &field) const
{
    for (const PartyListColumn &c : columns)
        if (c.grid.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Decided by the select procedure alone, so a description built elsewhere counts as generic too
// once it names this procedure.
bool PartyListDesc::generic() const { return selectProc == QLatin1String("SelectCustomerList"); }

namespace partyLists {

// Each accessor keeps its description in a function-local static: it is built once at the first
// call, safely even with several threads, and its address never changes. The pointers gathered in
// all() depend on that.
#define KOVIRA_PARTY_LIST(fn, maker)                                                                                   \
    const PartyListDesc &fn()                                                                                          \
    {                                                                                                                  \
        static const PartyListDesc d = maker();                                                                        \
        return d;                                                                                                      \
    }
KOVIRA_PARTY_LIST(branches, makeBranches)
KOVIRA_PARTY_LIST(contacts, makeContacts)
KOVIRA_PARTY_LIST(phones, makePhones)
KOVIRA_PARTY_LIST(contracts, makeContracts)
KOVIRA_PARTY_LIST(products, makeProducts)
KOVIRA_PARTY_LIST(works, makeWorks)
KOVIRA_PARTY_LIST(comments, makeComments)
KOVIRA_PARTY_LIST(calls, makeCalls)
KOVIRA_PARTY_LIST(files, makeFiles)
KOVIRA_PARTY_LIST(agreements, makeAgreements)
KOVIRA_PARTY_LIST(relatives, makeRelatives)
#undef KOVIRA_PARTY_LIST

const QList<const PartyListDesc *> &all()
{
    // A new list needs a maker, an accessor line above, a declaration in the header and an entry
    // here; without the entry named() cannot find it. The care lists are not part of this one.
    static const QList<const PartyListDesc *> every{&branches(), &contacts(), &phones(),     &contracts(), &products(), &works(),
                                                    &comments(), &calls(),    &files(),      &agreements(), &relatives()};
    return every;
}

// The card's own lists are searched first, so a care list with the same name would be hidden by
// them. Case is ignored, so "calls" finds Calls.
const PartyListDesc *named(const QString &name)
{
    for (const PartyListDesc *d : all())
        if (d->name.compare(name, Qt::CaseInsensitive) == 0)
            return d;
    // The optical care lists are read and written by the same procedures.
    for (const PartyListDesc *d : care::lists())
        if (d->name.compare(name, Qt::CaseInsensitive) == 0)
            return d;
    // Names can come from outside as text, so an unknown one gives null instead of a default list,
    // and the caller must test for it.
    return nullptr;
}

} // namespace partyLists

} // namespace kovira::parties
