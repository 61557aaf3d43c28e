/*
 * Builds the table that tells, for each command item of the main window, how it opens (a form, a
 * launcher hook, a web address, a click on another item, closing the window) and which presets its
 * window gets. Small helpers turn literals into PresetOp and CommandBinding values, and
 * side-dependent builders reuse one window for customers and suppliers. buildTable() joins these
 * rows with the generated report, analysis and import rows, then sorts them by menu position.
 * commandTable() builds the result once, and findCommand() looks rows up through an index of
 * positions in it. formFor() and resolvePresets() then turn a found row into a form name and the
 * presets for the current session.
 */
#include "app/model/commands/CommandTable.h"

#include "app/model/commands/MenuTable.h"
#include "core/model/session/Session.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <string>

namespace kovira::menu {

namespace {

// The literals here hold Greek text and are decoded as UTF-8, so this source has to stay saved as
// UTF-8. In another encoding the captions would come out garbled with no build error.
QString u8(const char *text) { return QString::fromUtf8(text); }

// Base of the preset helpers: the others go through it, so a literal is decoded in one place.
// Without a value argument the QVariant stays invalid, which is the case for kinds that need only
// a target, such as Click or Focus.
PresetOp op(PresetKind kind, const char *target, QVariant value = {})
{
    PresetOp p;
    p.kind = kind;
    p.target = u8(target);
    p.value = std::move(value);
    return p;
}
// For presets whose value is not known when the table is built, such as today's date or the
// default salesman. Only the source is stored and the value stays invalid; the table is built once
// per process, so a value read here would be frozen for all later openings. onlyWhenSet marks
// presets that count only if the source yields something.
PresetOp from(PresetKind kind, const char *target, Source source, bool onlyWhenSet = false)
{
    PresetOp p = op(kind, target);
    p.source = source;
    p.onlyWhenSet = onlyWhenSet;
    return p;
}

PresetOp val(const char *name, QVariant v) { return op(PresetKind::Value, name, std::move(v)); }
// A string literal matches this overload exactly, so it is preferred over the QVariant one above
// and the value is stored as a QString. Numbers take the other overload: val("CustomerType", 1)
// stores an int.
PresetOp val(const char *name, const char *text) { return op(PresetKind::Value, name, u8(text)); }
PresetOp cap(const char *text) { return op(PresetKind::Caption, "", u8(text)); }
PresetOp text(const char *part, const char *t) { return op(PresetKind::Text, part, u8(t)); }
PresetOp show(const char *part, bool on) { return op(PresetKind::Visible, part, on); }
PresetOp enable(const char *part, bool on) { return op(PresetKind::Enabled, part, on); }
PresetOp check(const char *part, bool on) { return op(PresetKind::Checked, part, on); }
PresetOp call(const char *method, int arg) { return op(PresetKind::Call, method, arg); }
PresetOp click(const char *part) { return op(PresetKind::Click, part); }
PresetOp focus(const char *part) { return op(PresetKind::Focus, part); }
PresetOp busy(const char *part) { return op(PresetKind::BusyWhileFilling, part); }
PresetOp onlyTab(const char *page) { return op(PresetKind::OnlyTab, page); }
// Fills the same list as pendingCodes() below, but carries a type number as its value. The pending
// variant has a kind of its own and no value, so a window should get one or the other.
PresetOp codes(int type) { return op(PresetKind::VoucherCodes, "VoucherCodes_list", type); }
PresetOp pendingCodes() { return op(PresetKind::PendingVoucherCodes, "VoucherCodes_list"); }
// The target is the field to fill and the value is the code of the user parameter, not the
// parameter's content. onlyWhenSet has no default here, so each caller has to choose: orders()
// passes true for its colours, the statistics windows pass false for their journal.
PresetOp param(const char *name, const char *code, bool onlyWhenSet)
{
    PresetOp p = op(PresetKind::UserParameter, name, u8(code));
    p.onlyWhenSet = onlyWhenSet;
    return p;
}

using Ops = QList<PresetOp>;

// The braces fill CommandBinding by position: item, opening, form, editionForms, target, presets.
// Here the edition forms and the target stay empty. The same order holds in the helpers below and
// in the rows that spell out CommandBinding, so a new member in the middle of the struct would
// shift them all.
CommandBinding form(const char *item, const char *cls, Ops presets = {})
{
    return {u8(item), Opening::Form, u8(cls), {}, {}, std::move(presets)};
}
// Same row as form(), but the caller names the opening mode. It serves modes that still open one
// named window under extra conditions: NewDocument, OnlineOnly and KeptForm. formFor() treats
// these like Form.
CommandBinding opening(Opening how, const char *item, const char *cls, Ops presets = {})
{
    return {u8(item), how, u8(cls), {}, {}, std::move(presets)};
}
// The hook name goes into target, not into form, because a launcher row names no window;
// launcherNames() collects these names from there.
CommandBinding launcher(const char *item, const char *hook) { return {u8(item), Opening::Launcher, {}, {}, u8(hook), {}}; }
CommandBinding url(const char *item, const char *address) { return {u8(item), Opening::Url, {}, {}, u8(address), {}}; }
// Here target holds the name of another item, which needs a row of its own to lead anywhere. For
// example, "backup" points to "backup_btn", whose row opens the backup window. Renaming an item
// therefore means changing the rows that point to it as well.
CommandBinding clickIfShown(const char *item, const char *other)
{
    return {u8(item), Opening::ClickIfShown, {}, {}, u8(other), {}};
}

// Side 1 customers (sales), 2 suppliers (purchases).
const char *pick(int side, const char *customers, const char *suppliers) { return side == 1 ? customers : suppliers; }

// The standard party texts of the report windows.
enum Std : unsigned { Title = 1, Code = 2, Name = 4, Box = 8, AllStd = 15 };
// Builds the presets for the chosen parts, with the bits combined by |. CustomerType goes in
// whatever the parts are, so party(2, Title | Code) gives three entries: CustomerType 2, the
// Label13 title and the Label1 caption, both in the supplier wording. AllStd is 1 + 2 + 4 + 8 =
// 15.
Ops party(int side, unsigned parts, const char *nameColumn = nullptr)
{
    Ops out{val("CustomerType", side)};
    if (parts & Title)
        out << text("Label13", pick(side, "Εκτυπώσεις Πελατών", "Εκτυπώσεις Προμηθευτών"));
    if (parts & Code)
        out << text("Label1", pick(side, "Κωδ. Πελάτη :", "Κωδ. Προμηθευτή :"));
    // The grid column differs from window to window, so the caller has to pass it. Name without a
    // column adds nothing, so a forgotten argument shows only as an unchanged column heading.
    if ((parts & Name) && nameColumn)
        out << text(nameColumn, pick(side, "Πελάτης", "Προμηθευτής"));
    if (parts & Box)
        out << text("RzGroupBox4", pick(side, " Επιλογή Πελατών ", " Επιλογή Προμηθευτών "));
    return out;
}

// The journal list of the party; the window reads its journals of the session's company.
Ops journal(int side, bool titleCapital = false)
{
    // The key and list fields name columns of the party's own journal. titleCapital changes only
    // the list field, from "..._title" to "..._Title", and leaves the key alone. The
    // Report_Customer_Calendar_btn row and its supplier twin are the ones that ask for the capital
    // form.
    return {val("CalendarParty", side), val("Calendar_KeyField", pick(side, "CalendarCustomer_id", "CalendarSupplier_id")),
            val("Calendar_ListField", titleCapital ? pick(side, "CalendarCustomer_Title", "CalendarSupplier_Title")
                                                   : pick(side, "CalendarCustomer_title", "CalendarSupplier_title"))};
}

// The entry windows of transactions outside documents.
Ops dateAndStorage(bool lockable = true)
{
    // The values come first and the locks after them, so the list reads as fill, then protect.
    // Today's date and the storage are given as sources and are looked up when the presets are
    // resolved, not when the table is built.
    Ops out{from(PresetKind::Field, "date_edit", Source::Today),
            from(PresetKind::Field, "shopstorage", Source::ShopStorageForVouchers)};
    // Both locks are marked onlyWhenSet, so they depend on what their source yields for the
    // session. The default gives four entries; passing false leaves just the two field values.
    if (lockable)
        out << from(PresetKind::ReadOnly, "date_edit", Source::TransactionLockDate, true)
            << from(PresetKind::ReadOnly, "shopstorage", Source::TransactionLockStorage, true);
    return out;
}
// Customers and suppliers share TDirectCustomerTransaction_Form, and CustomerType with the
// captions makes the difference. The part in front gives six presets and dateAndStorage() four
// more, so the window gets ten. The offline box is ticked only when the offline source is set.
Ops partyTransaction(int side)
{
    return Ops{cap(pick(side, " Νέα Κίνηση Πελάτη", " Νεα Κίνηση Προμηθευτή")), val("CustomerType", side),
               text("Label37", pick(side, "Πελάτη", "Προμηθευτή")),
               from(PresetKind::Field, "salesman_id", Source::DefaultSalesman), show("Vouchers2Pay_btn", false),
               from(PresetKind::Checked, "Offline_chkbox", Source::Offline, true)}
        + dateAndStorage();
}

// Presets of a new sales (1) or purchase (2) document, both in TVouchers_Create_form. The list is
// in a deliberate sequence: panels marked busy, then values and texts, then the click on FormInit,
// then the focus.
Ops newDocument(int side)
{
    // The click on FormInit stands after the side, the form state and the code type, so that
    // whatever it starts finds them set. The focus stands last, since a step after it could move
    // the focus away again. Put new value presets before the click.
    return {busy("VoucherPanel"),
            busy("RzGroupBox1"),
            busy("RzGroupBox2"),
            busy("RzGroupBox3"),
            from(PresetKind::Value, "Vouchers_Create_SenderForm", Source::MainWindow),
            val("VoucherFormState", 1),
            val("VoucherCustomer_Type", side),
            cap(pick(side, " Δημιουργία Παραστατικού Πωλήσεων", " Δημιουργία Παραστατικού Αγορών")),
            text("RzGroupBox1", pick(side, "Στοιχεία Πελάτη", "Στοιχεία Προμηθευτή")),
            show("delete_", false),
            val("VoucherCode_Type", side),
            click("FormInit"),
            focus("VoucherCode")};
}

// The side doubles as the type of the voucher codes offered: codes(1) for sales and codes(2) for
// purchases. The button that fetches suppliers from vouchers is shown for sales only, and it is
// set explicitly for both sides rather than left as the form has it.
Ops voucherList(int side)
{
    return {val("CustomerType", side), text("Label37", pick(side, "Παραστατικά Πελατών", "Παραστατικά Προμηθευτών")),
            text("Label16", pick(side, "Κωδ. Πελάτη :", "Κωδ. Προμηθευτή :")),
            show("GetSuppliersFromVouchers_btn", side == 1), codes(side)};
}

// The type goes into both CustomerType and VoucherCode_type. Besides 1 and 2 the table also passes
// 1089 and 1282, for which just the two values and the caption are set.
Ops voucherDesign(int type, const char *caption)
{
    Ops out{val("CustomerType", type), cap(caption), val("VoucherCode_type", type)};
    // pick() treats everything other than 1 as a supplier, so without this test type 1089 would
    // get the supplier heading on the party column. Types 1 and 2 get five presets, the others
    // three.
    if (type == 1 || type == 2)
        out << val("Transaction_Type", type)
            << text("VouchersDesignDBTableView1vouchercode_customerTransaction_id", pick(type, "Πελάτης", "Προμηθευτής"));
    return out;
}

// The type is passed as text because it is written into Label6, unlike the numeric type of
// journalDesign(). The rows use "1" for customers, "2" for suppliers, "3" for storage and "4" for
// money accounts.
Ops transactionDesign(const char *tab, const char *type, const char *caption)
{
    return {onlyTab(tab), text("Label6", type), cap(caption)};
}

// The two numbers are independent. CalendarType differs in each of the six rows, while the
// transaction type repeats: customer journals pass 2 and 1, sales journals 5 and 1, so both work
// on transaction type 1. The tab has to belong to the same row, as it is the one left visible.
Ops journalDesign(const char *tab, int type, int transactionType, const char *caption)
{
    return {onlyTab(tab), val("CalendarType", type), cap(caption), val("Transaction_Type", transactionType)};
}

// Order window for customers (1) or suppliers (2). The first four presets are common and only
// their wording changes; the branch below then shows or hides the parts that one side lacks.
// Customers end up with eleven presets, suppliers with nine.
Ops orders(int side)
{
    Ops out{val("CustomerType", side),
            text("Label37", pick(side, "Παραγγελίες Πελατών", "Παραγγελίες σε Προμηθευτές")),
            text("Label16", pick(side, "Κωδ. Πελάτη :", "Κωδ. Προμηθευτή :")),
            text("VouchersDetails_gridDBTableView1customer_lastname", pick(side, "Πελάτης", "Προμηθευτής"))};
    if (side == 1) {
        // The parts are switched on explicitly, the mirror of hiding them in the other branch. The
        // four colours come from user parameters and are marked onlyWhenSet, so a parameter
        // without a value does not count as a colour to apply.
        out << show("dxBarButton13", true) << show("dxBarButton14", true) << show("quantitycheck", true)
            << param("FontCl_Available", "DefautTimologhmena_FontColor", true)
            << param("FontCl_NotAvailable", "DefaultNotTimologhmena_FontColor", true)
            << param("LineCl_Available", "DefaultTimologhmena_LineColor", true)
            << param("LineCl_NotAvailable", "DefaultNotTimologhmena_LineColor", true);
    } else {
        // The lower boxes move up by themselves: the layout closes the gap of the hidden ones.
        out << show("quantitycheck", false) << show("RzGroupBox5", false) << show("RzGroupBox3", false)
            << show("products_that", false) << show("products_that_lbl", false);
    }
    return out;
}

// Suppliers have a business name in place of surname and first name. Label4 changes its wording
// and the first name field goes away together with its label Label8, so that neither is left
// standing alone.
Ops firstNameParts(int side)
{
    return {text("Label4", pick(side, "Επώνυμο", "Επώνυμία")), show("Label8", side == 1),
            show("Customer_FirstName", side == 1)};
}

// Hint of a custom print: a template whose name holds the stem, in the RTMs folder.
PresetOp printHint(const char *stems)
{
    // The joined std::string is a temporary that lives until the end of this full expression.
    // text() copies it into a QString within that time, so the pointer from c_str() is never used
    // afterwards; storing it in a variable first would leave it dangling. The callers put the
    // quotation marks round the stems themselves.
    return text("StatsHelp_lbl", (std::string("Διαθέσιμη ειδική εκτύπωση: αρχείο RTM του φακέλου RTMs που περιέχει "
                                              "στο όνομά του ")
                                  + stems + ".")
                                     .c_str());
}

// Appends the report rows of one side: twelve for suppliers and thirteen for customers. Both sides
// open the same form classes and differ in item names and presets, so a change to a row here
// affects both menus.
void addReports(QList<CommandBinding> &t, int side)
{
    const bool c = side == 1;
    // Chooses between the two item names by the side captured above, customers first. It returns
    // one of the two literals passed in, so the pointer stays valid after the call.
    auto item = [c](const char *customers, const char *suppliers) { return c ? customers : suppliers; };
    // Each row joins preset lists with +, which is why Ops{...} is written out: a bare brace list
    // can be neither an operand of + nor a branch of ?:. Joining removes no duplicates. The first
    // row calls party() twice and so holds CustomerType twice with the same value. The statistics
    // row holds Label1 twice, first from party() with a colon and then without, so the order of
    // the joined parts matters there.
    t << form(item("Report_Customers_Analytiko_btn", "Report_Suppliers_Analytiko_btn"), "TReport_Customers_analytiko_form",
              party(side, Title | Code) + Ops{cap(" Αναλυτικό Καθολικό")}
                  + party(side, Name | Box, "CustomersTransactions_gridDBTableView1customer_lastname") + journal(side))
      << form(item("Report_Customers_Geniko_btn", "Report_Suppliers_Geniko_btn"), "TReport_Customers_geniko_form",
              Ops{cap(" Γενικό Καθολικό")} + party(side, AllStd, "CustomersTransactions_gridDBTableView1customer_lastname")
                  + journal(side))
      << form(item("Report_Customers_Isozygio_btn", "Report_Suppliers_Isozygio_btn"), "TReport_Customers_Isozygio_form",
              Ops{cap(pick(side, " Ισοζύγιο Πελατών", " Ισοζύγιο Προμηθευτών"))}
                  + party(side, AllStd, "CustomersTransactions_gridDBTableView1customer_lastname"))
      << form(item("Report_Customer_NotMoved_btn", "Report_Supplier_NotMoved_btn"), "TReport_Customer_NotMoved_form",
              Ops{cap(pick(side, " Μη Κινηθέντες Πελάτες", " Μη Κινηθέντες Προμηθευτές"))}
                  + party(side, Title | Code | Name, "NotMovedCustomer_gridDBTableView1customer_lastname")
                  + Ops{text("Label37", pick(side, "Μή Κινηθέντες Πελάτες", "Μή Κινηθέντες Προμηθευτές"))})
      << form(item("Report_Customer_TopTziros_btn", "Report_Supplier_TopTziros_btn"), "TReport_Customer_TopTziros_form",
              Ops{cap(pick(side, " Τζίρος Πελατών", " Τζίρος Προμηθευτών"))}
                  + party(side, Title | Name, "TopTzirosCustomer_gridDBTableView1customer_lastname")
                  + Ops{text("Label37", pick(side, "Τζίροι Πελατών", "Τζίροι Προμηθευτών")),
                        text("cxRadioGroup1[0]",
                             pick(side, "Εμφάνιση Tζίρου ανά Πελάτη", "Εμφάνιση Tζίρου ανά Προμηθευτή"))})
      << form(item("Report_Customer_Balance_btn", "Report_Supplier_Balance_btn"), "TReport_Customer_Balance_form",
              Ops{cap(pick(side, " Υπόλοιπα Πελατών", " Υπόλοιπα Προμηθευτών"))}
                  + party(side, Title | Name, "BalanceCustomer_gridDBTableView1customer_lastname")
                  + Ops{show("crm_btn", c), text("customer_btn", pick(side, "Προβολή Πελάτη", "Προβολή Προμηθευτή")),
                        show("BalanceCustomer_gridDBTableView1CustomerCrmApp_date", c),
                        show("BalanceCustomer_gridDBTableView1CustomerCrmApp_Type", c)})
      << form(item("Report_Customer_PaymentDay_btn", "Report_Supplier_PaymentDay_btn"), "TReport_Customer_PaymentDay_form",
              Ops{cap(" Αναμενόμενες Πληρωμές")} + party(side, Title | Code)
                  + Ops{text("Label37", pick(side, "Αναμενόμενες Πληρωμές Πελατών", "Αναμενόμενες Πληρωμές Προμηθευτών"))})
      << form(item("Report_Customers_BalanceToDate_btn", "Report_Supplier_BalanceToDate_btn"),
              "TReport_Customers_BalanceToDate_form",
              Ops{cap(" Ενηλικίωση Υπολοίπων")}
                  + party(side, AllStd, "CustomersBalanceToDate_DBTableView1customer_lastname")
                  + (c ? Ops{text("Label1", "Κωδ. Πελάτη")} : Ops{}))
      << form(item("Report_Customers_Bills_btn", "Report_Suppliers_Bills_btn"), "TReport_Customers_Bills_form",
              Ops{cap(pick(side, " Αξιόγραφα κατά Πελάτη", " Αξιόγραφα κατά Προμηθευτή"))}
                  + party(side, Title | Code | Box)
                  + (c ? Ops{text("Bills_gridDBTableView1customer_lastname", "Πελάτης")} : Ops{}) + firstNameParts(side))
      << form(item("Report_Customers_Statistika_btn", "Report_Suppliers_Statistika_btn"),
              "TReport_Customers_statistika_form",
              Ops{cap(pick(side, " Στατιστικά Πελατών", " Στατιστικά Προμηθευτών"))}
                  + party(side, AllStd, "Report_Customers_statistika_gridDBTableView1customer_lastname")
                  + Ops{text("Label1", pick(side, "Κωδ. Πελάτη", "Κωδ. Προμηθευτή"))} + firstNameParts(side)
                  + journal(side)
                  // Suppliers have no doctor or insurance-fund filters; the layout closes the gap.
                  + (c ? Ops{} : Ops{show("RzGroupBox2", false), show("RzGroupBox3", false)}))
      << form(item("Report_Customer_Calendar_btn", "Report_Supplier_Calendar_btn"), "TReport_Customer_Calendar_form",
              Ops{cap(" Ημερολόγια")} + party(side, Title | Name, "CustomersTransactions_gridDBTableView1customer_lastname")
                  + Ops{text("CustomersTransactions_gridDBTableView1customer_code", "Κωδ."), show("z_tab", c),
                        show("Z_ParentDXButton", c)}
                  + journal(side, true))
      << launcher(item("Report_CustomerVouchers_btn", "Report_SupplierVouchers_btn"),
                  item("OpenCustomerVoucherCard", "OpenSupplierVoucherCard"));
    // This report has no supplier twin, so it is added for customers only and sets CustomerType to
    // a fixed 1.
    if (c)
        t << form("Report_Customer_Diatactics_btn", "TReport_Customer_Diatactics_form",
                  {val("CustomerType", 1), text("Label1", "Κωδ. Πελάτη")});
}

// Appends six analysis rows for sales (1) or purchases (2). As with the reports, the two sides
// share form classes and are told apart by the presets.
void addAnalyses(QList<CommandBinding> &t, int side)
{
    const bool s = side == 1;
    auto item = [s](const char *sales, const char *buys) { return s ? sales : buys; };
    // The journal is chosen in two ways. The storage statistics read it from a user parameter, a
    // different one per side, while the financial and the yearly statistics get a fixed number, 12
    // for sales and 13 for purchases. The purchase side of the storage statistics also needs
    // Pwlhseis_Agores set to 2 and other captions for the two name fields.
    t << form(item("Sales_Report_Vouchers_FinalBalance_btn", "Buys_Report_Vouchers_FinalBalance_btn"),
              "TReport_Vouchers_FinalBalance_Form", {val("CustomerType", side)})
      << form(item("Report_KepyoCustomers_btn", "Report_kepyoSuppliers_btn"), "TReport_Kepyo_Form",
              {val("CustomerType", side)})
      << form(item("Sales_Report_Storage_statistika_btn", "Buys_Report_Storage_statistika_btn"),
              "TReport_Storage_statistika_form",
              Ops{val("Pwlhsh_Agora", side)} + (s ? Ops{} : Ops{val("Pwlhseis_Agores", 2)})
                  + Ops{param("Calendar", item("StorageStatistics_Sales_Calendar", "StorageStatistics_Buys_Calendar"), false),
                        cap(item(" Στατιστικά Πωλήσεων", " Στατιστικά Αγορών")),
                        text("Label37", item(" Στατιστικά Πωλήσεων", " Στατιστικά Αγορών")),
                        printHint(item("\"sales_statistics\"", "\"buys_statistics\""))}
                  + (s ? Ops{} : Ops{text("firstname_pivot", "Διακριτικός Τίτλος"), text("lastname_pivot", "Επωνυμία")}))
      << form(item("Sales_Report_Storage_StatisticsFinancial_btn", "Buys_Report_Storage_StatisticsFinancial_btn"),
              "TReport_Storage_StatisticsFinancial_Form",
              {val("Pwlhsh_Agora", side), val("CustomerType", side),
               cap(item("Καταστάσεις Πωλήσεων", " Κατάσταση Αγορών")),
               text("Label37", item("Καταστάσεις Πωλήσεων", " Κατάσταση Αγορών")),
               printHint(item("\"sales_report1\" έως \"sales_report6\"", "\"buys_report1\" έως \"buys_report6\"")),
               val("Calendar", s ? 12 : 13)})
      << form(item("Sales_Report_Storage_YearlyStatisticsFinancial_btn", "Buys_Report_Storage_YearlyStatisticsFinancial_btn"),
              "TReport_Storage_YearlyStatisticsFinancial_Form",
              {val("CustomerType", side), text("results_0_gridCustomer_LastName", item("Πελάτης", "Προμηθευτής")),
               text("Label37", item("Στατιστικά Πωλήσεων", "Στατιστικά Αγορών")),
               cap(item(" Ετήσιες Πωλήσεις", " Ετήσιες Αγορές")), val("Calendar", s ? 12 : 13)})
      << form(item("Sales_Report_Vouchers_ProductsNotInVouchers_btn", "Buys_Report_Vouchers_ProductsNotInVouchers_btn"),
              "TReport_Vouchers_ProductsNotInVouchers_Form",
              Ops{text("Label37", item("Εκκρεμή Παραστατικά Πωλήσεων", "Εκκρεμή Παραστατικά Αγορών")),
                  val("CustomerType", side)}
                  + Ops{pendingCodes()});
}

// Runs once, from commandTable(). The order in which rows are added matters only for items the
// menu does not list, since the sort at the end rearranges the others.
QList<CommandBinding> buildTable()
{
    // The item name is the key and should occur once in the table, with the exact case used by the
    // menu. Form names may repeat: "Sales_Order_Edit_btn" and "Sales_Orders" open the same window
    // with the same presets, and customer and supplier rows often share a class.
    QList<CommandBinding> t = {
        // Module windows opened plainly.
    form("Products_Edit_btn", "Tproducts_edit_form"),
    form("StoragesTransactions_Edit_btn", "TStoragesTransactions_edit_form"),
    form("ProductsAdvSearch_btn", "TProductsAdvSearch_form"),
    form("Report_SNs_btn", "TReport_SNs_form"),
    form("SetProductsPrices_btn", "TSetProductsPrices_form"),
    form("SetProductsLimits_btn", "TSetProductsLimits_form"),
    form("SetProductsCostsDiscounts_btn", "TSetProductsCostsDiscounts_form"),
    form("Chars2Products_btn", "TChars2Products_form"),
    form("Report_ProductsYpolipa_btn", "TReport_ProductsYpolipa_form"),
    form("Report_ProductsApografh_btn", "TReport_ProductsApografh_form"),
    form("Barcodes_btn", "TBarcodes_form"),
    form("Report_RealProductsApografh_btn", "TReport_RealProductsApografh_form"),
    form("Report_ProductsLack_btn", "TReport_ProductsLack_form"),
    form("Report_Lots_btn", "TReport_Lots_form"),
    form("Labels_btn", "TLabels_Form"),
    form("Report_Storage_Calendar_btn", "TReport_Storage_Calendar_form"),
    form("Report_Storage_Analytiko_btn", "TReport_Storage_analytiko_form"),
    form("Report_Storage_Isozygio_btn", "TReport_Storage_Isozygio_form"),
    form("Report_Storage_NotMoved_btn", "TReport_Storage_NotMoved_form"),
    form("Report_Storage_MonthlyMovement_btn", "TReport_Storage_MonthlyMovement_form"),
    form("customers_edit_btn", "Tcustomers_edit_form"),
    form("CustomersAdvSearch_btn", "TcustomersAdvSearch_form"),
    form("YpokatastimataAdvSearch_btn", "TYpokatastimataAdvSearch_form"),
    form("ContractsAdvSearch_btn", "TContractsAdvSearch_form"),
    form("CustomersLabels_btn", "TCustomersLabels_Form"),
    form("SetCustomersBonus_btn", "TSetCustomersBonus_form"),
    form("prescription_view_btn", "Tprescription_view_form"),
    form("CustomersPrescriptionsSearch_btn", "TcustomersPrescriptionsSearch_form"),
    form("customersHistorySearch_btn", "TcustomersHistorySearch_form"),
    form("CustomersMeasurementsSearch_btn", "TcustomersMeasurementsSearch_form"),
    form("CustomersTestSearch_btn", "TcustomersTestSearch_form"),
    form("CustomersSmsSearch_btn", "TcustomersSmsSearch_form"),
    form("Report_CustomerWorks_btn", "TReport_CustomerWorks_form"),
    form("CustomerComments_btn", "TCustomerComments_Form"),
    form("CustomersXML_btn", "TCustomersXLS_form"),
    form("CustomersXLSCreateTransactions_btn", "TCustomersXLSCreateTransactions_form"),
    form("suppliers_edit_btn", "Tsuppliers_edit_form"),
    form("SuppliersAdvSearch_btn", "TSuppliersAdvSearch_form"),
    form("Orders4Main_btn", "TOrders4Main_form"),
    form("Report_FPA_btn", "TReport_FPA_Form"),
    form("VouchersTransfers_btn", "TReport_VouchersTransfers_Form"),
    form("Report_Storage_IsozygioProfit_btn", "TReport_Storage_IsozygioProfit_form"),
    form("charges_edit_btn", "Tcharges_edit_form"),
    form("ChargesAdvSearch_btn", "TChargesAdvSearch_form"),
    form("Report_CreditCardCommisions_btn", "TReport_CreditCardCommisions_form"),
    form("GiftsCerts_btn", "TGiftsCerts_form"),
    form("Insurances_edit_btn", "Tinsurances_edit_form"),
    form("BuysCostFolder_View_btn", "TBuysCostFolder_View_form"),
    form("bills_edit_btn", "Tbills_edit_form"),
    form("BillsAdvSearch_btn", "TBillsAdvSearch_form"),
    form("Logariasmoi_edit_btn", "TLogariasmoi_edit_form"),
    form("LogariasmoiTransactions_edit_btn", "TLogariasmoiTransactions_edit_form"),
    form("LogariasmoiAdvSearch_btn", "TLogariasmoiAdvSearch_form"),
    form("LogariasmoiBanks_edit_btn", "TLogariasmoiBanks_edit_form"),
    form("DirectLogariasmosBankTransaction_btn", "TDirectLogariasmosBankTransaction_Form"),
    form("LogariasmoiBanksTransactions_edit_btn", "TLogariasmoiBanksTransactions_edit_form"),
    form("LogariasmoiBanksAdvSearch_btn", "TLogariasmoiBanksAdvSearch_form"),
    form("Report_AllTransactions_btn", "TReport_AllTransactions_form"),
    form("Report_AnalysisDay_btn", "TReport_AnalysisDay_form"),
    form("Report_AllTameioAnalysis_btn", "TReport_AllTameioAnalysis_form"),
    form("Crm_btn", "Tcrm_form"),
    form("CrmAdvSearch_btn", "TCrmAdvSearch_form"),
    form("salesmen_edit_btn", "Tsalesmen_form"),
    form("Report_Salesmen_Tziros_btn", "TReport_Salesmen_Tziros_form"),
    form("Report_Salesmen_Commission_btn", "TReport_Salesmen_Commission_form"),
    form("Report_SalesmenPrescriptions_btn", "TReport_SalesmenPrescriptions_form"),
    form("Employees_btn", "TEmployees_form"),
    form("DirectEmployeeTransaction_btn", "TDirectEmployeeTransaction_Form"),
    form("CustomersEmployees_edit_btn", "TEmployeesTransactions_edit_form"),
    form("EmployeesGroups_btn", "TEmployeesGroups_form"),
    form("Report_PhoneCalls_btn", "TReport_Phonecalls_form"),
    form("RemindersAppointments_btn", "TRemindersAppointments_form"),
    form("Messages_btn", "TMessages_form"),
    form("Schedule_btn", "TSchedule_form"),
    form("ecom_ProductsCategories_btn", "ROvud_ProductsCategories_form"),
    form("Ecom_ProductsAvailabilities_btn", "ROvud_ProductsAvailabilities_form"),
    form("ecom_ProductsManufacturers_btn", "Rovud_ProductsManufacturers_form"),
    form("ecom_Specs_btn", "ROvud_Specs_form"),
    form("ecom_Orders_btn", "Rovud_Orders_form"),
    form("ecom_Wishlist_btn", "Rovud_Wishlist_form"),
    form("ecom_Categories_btn", "Rovud_Categories_form"),
    form("ecom_Manufacturers_btn", "Rovud_Manufacturers_form"),
    form("ecom_ManufacturersColors_btn", "Rovud_ManufacturersColors_form"),
    form("ecom_Customers_btn", "Rovud_Customers_form"),
    form("ecom_NewsletterUsers_btn", "Rovud_NewsletterUsers_form"),
    form("ecom_iBanners_btn", "Rovud_iBanners_form"),
    form("ecom_Coupons_btn", "Rovud_Coupons_form"),
    form("ecom_OrdersDeliveryMethods_btn", "Rovud_OrdersDeliveryMethods_form"),
    form("ecom_OrdersPaymentMethods_btn", "Rovud_OrdersPaymentMethods_form"),
    form("ecom_OrdersVouchersMethods_btn", "Rovud_OrdersVouchersMethods_form"),
    form("ecom_Types_btn", "Rovud_Types_form"),
    form("MageTables_btn", "TMageTables_form"),
    form("Mage_mass_transfer_btn", "TMageMassActions_Form"),
    form("mage_Attr_Replicate_btn", "TMageAttributesReplicate_form"),
    form("ecom_update_btn", "Rovud_Update_form"),
    form("FTP_btn", "TFtpForm"),
    form("Sms2Customers_btn", "TSms2Customers_form"),
    form("SmsFromServer_btn", "TSmsFromServer_form"),
    form("SmsStored_btn", "TSmsStored_form"),
    form("SmsTextFields_btn", "TSmsTextFields_form"),
    form("SmsTextFieldsReplace_btn", "TSmsTextFieldsReplace_form"),
    form("EmailStored_btn", "TEmailStored_form"),
    form("EmailTextFields_btn", "TEmailTextFields_form"),
    form("Accounts_btn", "TAccounts_form"),
    form("AccountsTransactions_edit_btn", "TAccountsTransactions_edit_form"),
    form("Report_Account_Isozygio_btn", "TReport_Account_IsozygioPeriods_form"),
    form("GLExport_btn", "TGLExport_form"),
    form("GLExportEsodaEksoda_btn", "TGLExportEsodaEksoda_form"),
    form("GLExportCustomers_btn", "TGLExportCustomers_form"),
    form("Report_MHF_btn", "TReport_MHF_Form"),
    form("help_Programs_BooksPrint", "TBooksPrint_form"),
    form("ProductsPos_edit_btn", "TProductsPos_edit_form"),
    form("Opsys_btn", "TOpsys_Form"),
    form("Companies_edit_btn", "TCompanies_edit_form"),
    form("ShopsGroups_Edit_btn", "TshopsGroups_form"),
    form("Shops_btn", "Tshops_form"),
    form("Storages_btn", "Tstorages_form"),
    form("Parameters_btn", "TParameters_form"),
    form("ecom_Parameters_btn", "Rovud_Parameters_form"),
    form("ecom_KOVIRA_to_ZONVEX_btn", "Rovud_KOVIRA_to_ZONVEX_form"),
    form("UsersShow_btn", "TUsersShow_form"),
    form("UserLog_btn", "Tuserslogs_form"),
    form("UsersGroups_btn", "TUsersGroups_form"),
    form("dxBarButton61", "TSecurity_Rights_form"),
    form("Account_Calendars_edit_btn", "TAccounts_Calendars_edit_form"),
    form("Print_Templates_btn", "Tprint_templates_form"),
    form("VouchersCodesConnect_btn", "TVouchersCodesConnect_Form"),
    form("SQLLogin_btn", "TSqlLogin_form"),
    form("SqlQuery_btn", "TsqlQuery_form"),
    form("Recalc_btn", "TRecalc_form"),
    form("backup_btn", "Tbackup_form"),
    form("restore_btn", "Trestore_form"),
    form("CreateOfflineIni_btn", "TcreateOfflineIni_form"),
    form("Codes_btn", "Tcodes_form"),
    form("CodesDetails_btn", "TcodesDetails_form"),
    form("BillingPolicyDiscount_btn", "TBillingPolicyDiscount_form"),
    form("BillingPolicy_btn", "TBillingPolicy_form"),
    form("CustomersGroups_btn", "TcustomersGroups_form"),
    form("CustomersGroupsAgreements_btn", "TcustomersGroupsAgreements_form"),
    form("CustomersGroupsRestrictions_btn", "TcustomersGroupsRestrictions_form"),
    form("CrmTables_btn", "TCrmTables_form"),
    form("ProductCategories_btn", "TProductCategories_form"),
    form("Expenses_btn", "TExpenses_form"),
    form("ProductsTables_btn", "TProductsTables_form"),
    form("Manufacturers_btn", "Tmanufacturers_form"),
    form("Chars_btn", "TChars_form"),
    form("ProductDescription_btn", "TProductDescription_form"),
    form("VouchersInfos_btn", "TVouchersInfos_form"),
    form("VouchersStates_btn", "TVouchersStates_form"),
    form("VouchersDetailsStates_btn", "TVouchersDetailsStates_form"),
    form("EDIVouchersTypes_btn", "TEDIVouchersTypes_form"),
    form("EDIVouchers_btn", "TEDIVouchers_form"),
    form("LogariasmoiCategories_btn", "TLogariasmoiCategories_form"),
    form("banks_btn", "Tbanks_form"),
    form("GiftsCertsStatus_btn", "TGiftsCertsStatus_form"),
    form("GiftsCertsPublishers_btn", "TGiftsCertsPublishers_form"),
    form("relationships_btn", "Trelationships_form"),
    form("doys_btn", "Tdoys_form"),
    form("Doctors_btn", "Tdoctors_form"),
    form("PrescriptionsFroms_btn", "TPrescriptionsFroms_form"),
    form("Tameia_btn", "Ttameia_form"),
    form("pricelists_btn", "Tpricelists_form"),
    form("shipmentways_btn", "Tshipmentways_form"),
    form("paymentways_btn", "Tpaymentways_form"),
    form("Vatstates_btn", "TVatStates_form"),
    form("measures_btn", "Tmeasures_form"),
    form("Jobs_btn", "Tjobs_form"),
    form("Geocodes_btn", "Tgeocodes_form"),
    form("countries_btn", "Tcountries_form"),
    form("Whymoves_btn", "Twhymoves_form"),
    form("CostsFoldersExpensesCategories_btn", "TCostsFoldersExpensesCategories_form"),
    form("Currencies_btn", "TCurrencies_form"),
    form("Bills_WhereIs_btn", "TBills_WhereIs_form"),
    form("Bills_types_btn", "TBills_Types_form"),
    form("CustomersWorksTypes_btn", "TCustomersWorksTypes_form"),
    form("CustomerCommentsTypes_btn", "TCustomerCommentsTypes_form"),
    form("CustomerCommentsVersions_btn", "TCustomerCommentsVersions_form"),
    form("CustomersContractsTypes_btn", "TCustomersContractsTypes_form"),
    form("SNsStatus_btn", "TSNsStatus_form"),
    form("ManufacturersConnect2VorlaneServer_btn", "TManufacturersConnect2VorlaneServer_form"),
    form("UlvarProductsImportFiles_btn", "TUlvarProductsImportFiles_Form"),
    form("BrimsarProductsImportFiles_btn", "TBrimsarProductsImportFiles_Form"),
    form("about_btn", "Tabout_form"),

        // Stock, customers, suppliers.
        form("StoragesTransactions_New_btn", "TDirectStorageTransaction_Form",
             Ops{cap(" Νέα Κίνηση Αποθήκης")} + dateAndStorage()),
        CommandBinding{u8("ProductsXLS_btn"), Opening::ByEdition, {},
                       {u8("TDrasmereProductsXLS_form"), u8("TUlvarProductsXLS_form")}, {}, {}},
        launcher("CustomersTransactions_edit_btn", "OpenCustomerTransactions"),
        form("DirectCustomerTransaction_New_btn", "TDirectCustomerTransaction_Form", partyTransaction(1)),
        launcher("SuppliersTransactions_edit_btn", "OpenSupplierTransactions"),
        form("DirectSupplierTransaction_btn", "TDirectCustomerTransaction_Form", partyTransaction(2)),

        // Sales and purchases.
        opening(Opening::NewDocument, "Sales_Vouchers_create_btn", "TVouchers_Create_form", newDocument(1)),
        form("Sales_Vouchers_View_btn", "TVouchers_View_Form", voucherList(1)),
        form("Sales_Vouchers_ViewInsurances_btn", "TVouchers_ViewInsurances_Form", {codes(1)}),
        launcher("SalesRetail_Vouchers_create_btn", "SalesRetail"),
        form("Sales_Order_Edit_btn", "TOrder_Edit_Form", orders(1)),
        form("Sales_Orders", "TOrder_Edit_Form", orders(1)),
        form("Sales_Mail_btn", "Tmail_form", {val("CustomerType", 1)}),
        opening(Opening::NewDocument, "Buys_Vouchers_create_btn", "TVouchers_Create_form", newDocument(2)),
        form("Buys_Vouchers_View_btn", "TVouchers_View_Form", voucherList(2)),
        form("Buys_Order_Edit_btn", "TOrder_Edit_Form", orders(2)),
        form("Buys_Mail_btn", "Tmail_form", {val("CustomerType", 2)}),
        form("BuysCostFolder_Create_btn", "TBuysCostFolder_Create_Form", {call("Set_CostFolder_id", 0)}),

        // Money accounts, e-shop, e-mail, general ledger.
        form("DirectLogariasmosTransaction_btn", "TDirectLogariasmosTransaction_Form",
             Ops{cap(" Δημιουργία Εγγραφών Λογαριασμών")}
                 + Ops{from(PresetKind::ReadOnly, "date_edit", Source::TransactionLockDate, true),
                       from(PresetKind::ReadOnly, "shopstorage", Source::TransactionLockStorage, true)}),
        form("mage_helper_btn", "TMageTables_form"),
        form("EmailSendTo_btn", "TEmailSendTo_form", {from(PresetKind::Field, "Year", Source::CurrentYear)}),
        form("DirectAccountTransaction_btn", "TDirectAccountTransaction_form", {call("Set_AccountHeader_id", 0)}),
        form("Report_TameioReal_btn", "TReport_Tameio_form",
             {cap(" Real Cash Flow"), check("Cash", true), check("NoCash", false), enable("NoCash", false)}),
        form("Report_TameioProjected_btn", "TReport_Tameio_form",
             {cap(" Projected Cash Flow"), check("Cash", false), enable("Cash", false), check("NoCash", true)}),

        // Transaction and journal design.
        form("Storage_Transactions_edit_btn", "Ttransactions_edit_form",
             transactionDesign("Storage_tab", "3", " Σχεδιασμός Κινήσεων Αποθήκης")),
        form("Customers_Transactions_edit_btn", "Ttransactions_edit_form",
             transactionDesign("customers_tab", "1", " Σχεδιασμός Κινήσεων Πελάτη")),
        form("Suppliers_Transactions_edit_btn", "Ttransactions_edit_form",
             transactionDesign("Suppliers_tab", "2", " Σχεδιασμός Κινήσεων Προμηθευτή")),
        form("Logariasmoi_Transactions_edit_btn", "Ttransactions_edit_form",
             transactionDesign("Logariasmoi_tab", "4", " Σχεδιασμός Κινήσεων Λογαριασμών")),
        form("Storage_Calendars_edit_btn", "TCalendars_edit_form",
             journalDesign("storages_tab", 1, 3, " Σχεδιασμός Ημερολογίων Αποθήκης")),
        form("Customers_Calendars_edit_btn", "TCalendars_edit_form",
             journalDesign("customers_tab", 2, 1, " Σχεδιασμός Ημερολογίων Πελατών")),
        form("Suppliers_Calendars_edit_btn", "TCalendars_edit_form",
             journalDesign("suppliers_tab", 3, 2, " Σχεδιασμός Ημερολογίων Προμηθευτών")),
        form("Logariasmoi_Calendars_edit_btn", "TCalendars_edit_form",
             journalDesign("Logariasmoi_tab", 4, 4, " Σχεδιασμός Ημερολογίων Λογαριαμών")),
        form("Sales_Calendars_edit_btn", "TCalendars_edit_form",
             journalDesign("Sales_tab", 5, 1, " Σχεδιασμός Ημερολογίων Πωλήσεων")),
        form("Buys_Calendars_edit_btn", "TCalendars_edit_form",
             journalDesign("Buys_tab", 6, 2, " Σχεδιασμός Ημερολογίων Αγορών")),

        // Document type design and numbering.
        form("VouchersDesignSales_btn", "TVouchersDesign_Form", voucherDesign(1, "  Σχεδίαση Παραστατικών Πωλήσεων")),
        form("VouchersDesignBuys_btn", "TVouchersDesign_Form", voucherDesign(2, "  Σχεδίαση Παραστατικών Αγορών")),
        form("VouchersDesignAccounts_btn", "TVouchersDesign_Form",
             voucherDesign(1089, "  Σχεδίαση Παραστατικών Γεν. Λογιστικής")),
        form("VouchersDesignCostFolders_btn", "TVouchersDesign_Form",
             voucherDesign(1282, "  Σχεδίαση Παραστατικών Φακέλων Κοστολόγησης")),
        form("Sales_VouchersCounters_btn", "TVouchersCounters_form",
             {cap(" Αρίθμηση Παραστατικών Πωλήσεων"), val("VoucherCode_type", 1)}),
        form("Buys_VouchersCounters_btn", "TVouchersCounters_form",
             {cap(" Αρίθμηση Παραστατικών Αγορών"), val("VoucherCode_type", 2)}),
        form("Accounts_VouchersCounters_btn", "TVouchersCounters_form",
             {cap(" Αρίθμηση Παραστατικών Γεν.Λογιστικής"), val("VoucherCode_type", 1089)}),
        form("CostFolders_VouchersCounters_btn", "TVouchersCounters_form",
             {cap(" Αρίθμηση Παραστατικών Φακέλων Κοστολόγησης"), val("VoucherCode_type", 1282)}),

        // Data.
        opening(Opening::OnlineOnly, "OfflineOnlineSync_btn", "TOfflineOnlineSync_form"),
        opening(Opening::OnlineOnly, "OfflineOnlineSyncTransactions_btn", "TOfflineOnlineSyncVouchers_form"),
        opening(Opening::KeptForm, "BarcodeSearch", "TBarcodeSearch_Form"),

        // Help, web and the exit.
        url("KoviraHelpFind_btn", Address::HelpSearch),
        url("KoviraHelpContents_btn", Address::HelpContents),
        url("VorlaneWeb_btn", Address::MakerSite),
        launcher("KoviraWebUpdates_btn", "ShowUpdater"),
        CommandBinding{u8("Exit_btn"), Opening::CloseWindow, {}, {}, {}, {}},

        // The navigation bar.
        url("Support", Address::SupportPage),
        clickIfShown("Update", "KoviraWebUpdates_btn"),
        clickIfShown("backup", "backup_btn"),
        url("UpdatePdf", Address::NewFeatures),
        form("discounts", "Tdiscounts_form"),
        clickIfShown("Scheduler", "Schedule_btn"),
        url("Tameia", Address::InsuranceFunds),
        launcher("News", "News"),
        url("UlvarVideos", Address::TrainingVideos),
        form("TransformLenses", "TPrescriptionLensesTransformation_form"),
        form("TransformContactLenses", "TPrescriptionContactLensesTransformation_form"),
    };
    // The report and analysis rows are generated once per side, so the numbers 1 and 2 here are
    // the same side values the preset builders expect.
    addReports(t, 1);
    addReports(t, 2);
    addAnalyses(t, 1);
    addAnalyses(t, 2);
    // One row per catalogue import. They share a single form class, and the number handed to
    // Set_SP tells the window which format to read, so a further import needs an entry in
    // catalogueImports() and no new code here.
    for (const CatalogueImport &imp : catalogueImports())
        t << form(imp.item, "TUlvarSkeletoiImportFromFile_Form", {call("Set_SP", imp.format)});

    // Menu order, so the table reads as the menu does.
    QHash<QString, int> order;
    const QList<MenuItem> &items = menuItems();
    // Maps each item name to its position in the menu. Should a name occur twice there, insert()
    // replaces the earlier entry and the last position counts.
    for (int i = 0; i < items.size(); ++i)
        order.insert(items[i].name, i);
    // Items that the menu does not list get INT_MAX and so go behind the listed ones. They compare
    // equal to each other, and the stable sort keeps them in the order in which they were added
    // above; std::sort would not promise that.
    std::stable_sort(t.begin(), t.end(), [&order](const CommandBinding &a, const CommandBinding &b) {
        return order.value(a.item, INT_MAX) < order.value(b.item, INT_MAX);
    });
    return t;
}

} // namespace

// The one shared table. It is built on the first call, and the language guarantees that a local
// static is initialised just once even if several threads arrive together. The reference stays
// valid for the rest of the program, and callers can keep pointers to its rows because nothing
// changes the table afterwards.
const QList<CommandBinding> &commandTable()
{
    static const QList<CommandBinding> table = buildTable();
    return table;
}

// Returns the row of an item, or nullptr when the table has none, so callers must test the result.
// The pointer refers to an element of the shared table and must not be deleted. The match is exact
// and case-sensitive.
const CommandBinding *findCommand(const QString &item)
{
    // The index stores positions in the finished, sorted table, so it has to be filled from
    // commandTable() and not while the rows are being collected. If two rows had the same item,
    // the later one would replace the earlier and the first could no longer be found.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> out;
        const QList<CommandBinding> &table = commandTable();
        for (int i = 0; i < table.size(); ++i)
            out.insert(table[i].item, i);
        return out;
    }();
    // 0 is a valid position, the first row, so -1 marks an item that is not found. The access goes
    // through a const reference, so operator[] does not detach the list and the address is that of
    // the shared element.
    const int i = index.value(item, -1);
    return i < 0 ? nullptr : &commandTable()[i];
}

// Gives the window class a row opens, or an empty string when it opens none: launchers, web
// addresses, clicks passed on and closing the window fall into the default case. A new opening
// mode that shows a window must be added to the first group, or it ends up there too.
QString formFor(const CommandBinding &binding, int programId)
{
    switch (binding.opening) {
    case Opening::Form:
    case Opening::KeptForm:
    case Opening::NewDocument:
    case Opening::OnlineOnly: return binding.form;
    case Opening::ByEdition:
        // Program ids count from 1 and the list from 0. With the two forms of "ProductsXLS_btn",
        // id 1 gives the first and id 2 the second, while 0 or 3 gives an empty string instead of
        // reading outside the list.
        return programId >= 1 && programId <= binding.editionForms.size() ? binding.editionForms[programId - 1] : QString();
    default: return {};
    }
}

// Adapts a table row to the general overload, which takes a PresetCommand. That different first
// argument is what keeps the call below from calling this function again.
FormPresets resolvePresets(const CommandBinding &binding, const Session *session, const PresetSources &sources)
{
    // Without a session the program id is taken as 0, which matches no edition, so a ByEdition row
    // then resolves with an empty form name. Other rows keep their form. The session pointer is
    // passed on as it is, null included.
    return resolvePresets(PresetCommand{binding.item, formFor(binding, session ? session->Program_ID : 0), binding.presets}, session, sources);
}

// Lists the distinct hook names used by launcher rows, so that they can be compared with the hooks
// actually provided. It is computed anew on each call.
QStringList launcherNames()
{
    QStringList out;
    // Two items may share one hook, hence the test for names already collected. The linear search
    // costs little, as few rows are launchers.
    for (const CommandBinding &b : commandTable())
        if (b.opening == Opening::Launcher && !out.contains(b.target))
            out << b.target;
    // The rows come in menu order; sorting makes the result independent of it, so moving a menu
    // item does not change the list.
    out.sort();
    return out;
}

namespace Messages {
QString activeDocumentForm() { return QStringLiteral("Υπάρχει ενεργή φόρμα παραστατικού."); }
// The two sentences are joined by a carriage return, not a line feed. Code that splits or compares
// this text has to expect '\r'.
QString documentPrepareError()
{
    return QStringLiteral("Εντοπίστηκε σφάλμα συστήματος.") + u'\r' + QStringLiteral("Παρακαλώ, προσπαθήστε ξανά.");
}
QString syncNeedsOnline() { return QStringLiteral("Θα χρειαστεί να είστε Online για να χρησιμοποιήσετε τον συγχρονισμό."); }
QString pageNotOpened(const QString &address)
{
    // The address replaces %1 in one pass and is not scanned for markers itself, so an address
    // containing "%20" appears unchanged in the message.
    return QStringLiteral("Δεν βρέθηκε πρόγραμμα για να ανοίξει η σελίδα «%1».").arg(address);
}
} // namespace Messages

} // namespace kovira::menu
