/*
 * Keeps the menu bar and the navigation bar as constant tables and turns them once into one flat
 * list of MenuItem values that the lookups share. The bar rows, then the catalogue imports, then
 * the navigation rows pass through buildItems() into the list held by menuItems(). The tree exists
 * only as parent names, which childrenOf() compares to give one level at a time, while findItem()
 * goes by name through a hash of list positions. Edition masks are carried along untested until
 * shownInEdition() is asked. Callers need no set-up call, since each list is built by the first
 * call that wants it and stays constant afterwards.
 */
#include "app/model/commands/MenuTable.h"

#include <QHash>

namespace kovira::menu {

namespace {

using enum ItemKind;
using Editions::All;
using Editions::E1;
using Editions::E2;
using Editions::E3;
using Editions::None;

// One line of kBar or kNavigation, in plain C types so that the tables are simple aggregates;
// toItem() makes the Qt strings later. The rows are filled by position, so a field added or moved
// here shifts the meaning of the values in both tables, and two neighbours of compatible type
// would swap without a compile error.
struct Row {
    // The key of the item, used by findItem() and by the parent field of other rows. It has to be
    // unique over kBar, kImports and kNavigation together, and it is matched exactly:
    // CustomersTransactions_edit_btn and Customers_Transactions_edit_btn are two different
    // commands that an underscore keeps apart.
    const char *name;
    // Display text in UTF-8. It does not identify an item, because captions repeat: "Νέο
    // Παραστατικό" stands under both Sales_main_btn and Buys_main_btn.
    const char *caption;
    // The name of the row this one hangs under, or "" for a top entry or a navigation group.
    // Levels can nest, as in Salesmen_main_btn, MRP_Main_btn, Employees_btn. Nothing checks that
    // the name exists, so a misspelt parent leaves the item in menuItems() and findItem() but out
    // of childrenOf() for the intended menu.
    const char *parent;
    // Must agree with the table the row is in: kBar uses Submenu and Command, kNavigation uses
    // NavGroup and NavItem. The empty parent is shared by both bars, so it cannot tell a top menu
    // entry from a navigation group.
    ItemKind kind;
    // Bit mask of the editions that show the item, combined with | when there are several, as in
    // E2 | E3. The mask speaks for its own row only; a parent's mask is not merged into it, which
    // is why the rows under bgUlvarTools repeat the mask of their group.
    unsigned editions;
    // Asks for a separator line above this item. The flag travels with the row, so when rows are
    // reordered it has to be moved by hand to whichever item should now start the group.
    bool separatorBefore;
    // Key sequence as text, or nullptr for none. BarcodeSearch, with "Ctrl+F", is the one row that
    // sets it.
    const char *shortcut;
};

// The menu bar: the top entries, then each submenu's items in display order.
const Row kBar[] = {
    {"Storage_main_btn", "Αποθήκη", "", Submenu, All, false, nullptr},
    {"Customers_main", "Πελάτες", "", Submenu, All, false, nullptr},
    {"Suppliers_main_btn", "Προμηθευτές", "", Submenu, All, false, nullptr},
    {"Sales_main_btn", "Πωλήσεις", "", Submenu, All, false, nullptr},
    {"Buys_main_btn", "Αγορές", "", Submenu, All, false, nullptr},
    {"Bills_main_btn", "Αξιόγραφα", "", Submenu, All, false, nullptr},
    {"Logariasmoi_main_btn", "Λογαριασμοί", "", Submenu, All, false, nullptr},
    {"Salesmen_main_btn", "Πωλητές", "", Submenu, All, false, nullptr},
    {"Reminders_main_btn", "Υπενθυμίσεις", "", Submenu, All, false, nullptr},
    {"ecommerce_main_btn", "e-shop", "", Submenu, All, false, nullptr},
    {"SMS_Main_btn", "sms / email", "", Submenu, All, false, nullptr},
    {"Accounts_main_btn", "Λογιστική", "", Submenu, All, false, nullptr},
    {"help_Programs_main_btn", "Βοηθητικά", "", Submenu, All, false, nullptr},
    {"Help_main_btn", "Βοήθεια", "", Submenu, All, false, nullptr},
    {"Exit_btn", "Έξοδος", "", Command, All, false, nullptr},
    {"Products_Edit_btn", "Διαχείριση Ειδών", "Storage_main_btn", Command, All, false, nullptr},
    {"StoragesTransactions_Edit_btn", "Διαχείριση Κινήσεων Ειδών", "Storage_main_btn", Command, All, false, nullptr},
    {"StoragesTransactions_New_btn", "Νέα Κίνηση Αποθήκης", "Storage_main_btn", Command, All, false, nullptr},
    {"ProductsAdvSearch_btn", "Ευρετήριο Ειδών", "Storage_main_btn", Command, All, false, nullptr},
    {"Report_SNs_btn", "Σειριακοί Αριθμοί Ημερολόγιο", "Storage_main_btn", Command, All, true, nullptr},
    {"SetProductsPrices_btn", "Μαζική Καταχώρηση Τιμών", "Storage_main_btn", Command, All, false, nullptr},
    {"SetProductsLimits_btn", "Μαζική Καταχώρηση Ορίων", "Storage_main_btn", Command, All, false, nullptr},
    {"SetProductsCostsDiscounts_btn", "Κανόνες Πιστωτικών Έκπτωσης", "Storage_main_btn", Command, All, false, nullptr},
    {"Chars2Products_btn", "Διαχείριση Σειρών Προϊόντων", "Storage_main_btn", Command, E1, false, nullptr},
    {"ProductsXLS_btn", "Ενημερώσεις Αποθήκης", "Storage_main_btn", Command, All, false, nullptr},
    {"Report_ProductsYpolipa_btn", "Τρέχοντα Υπόλοιπα Αποθήκης", "Storage_main_btn", Command, All, true, nullptr},
    {"Report_ProductsApografh_btn", "Κατάσταση Απογραφής", "Storage_main_btn", Command, All, false, nullptr},
    {"Barcodes_btn", "Barcodes Χρήστη", "Storage_main_btn", Command, All, false, nullptr},
    {"Report_RealProductsApografh_btn", "Έλεγχος Απογραφής", "Storage_main_btn", Command, All, false, nullptr},
    {"Report_ProductsLack_btn", "Κατάσταση Ελλείψεων/Αναγκών", "Storage_main_btn", Command, All, false, nullptr},
    {"Report_Lots_btn", "Παρτίδες", "Storage_main_btn", Command, All, false, nullptr},
    {"Labels_btn", "Διαχείριση Ετικετών", "Storage_main_btn", Command, All, true, nullptr},
    {"Report_Storage_Calendar_btn", "Ημερολόγια", "Storage_main_btn", Command, All, true, nullptr},
    {"Report_Storage_Analytiko_btn", "Καρτέλα Ειδών-Αναλυτικό Καθολικό", "Storage_main_btn", Command, All, false, nullptr},
    {"Report_Storage_Isozygio_btn", "Ισοζύγιο", "Storage_main_btn", Command, All, true, nullptr},
    {"Report_Storage_NotMoved_btn", "Μη Κινηθέντα Είδη", "Storage_main_btn", Command, All, false, nullptr},
    {"Report_Storage_MonthlyMovement_btn", "Μηνιαία Κίνηση κατά Είδος", "Storage_main_btn", Command, All, false, nullptr},
    {"customers_edit_btn", "Διαχείριση Πελατών", "Customers_main", Command, All, false, nullptr},
    {"CustomersTransactions_edit_btn", "Διαχείριση Κινήσεων Πελατών", "Customers_main", Command, All, false, nullptr},
    {"DirectCustomerTransaction_New_btn", "Νέα Κίνηση Πελάτη", "Customers_main", Command, All, false, nullptr},
    {"CustomersAdvSearch_btn", "Ευρετήριο Πελατών", "Customers_main", Command, All, false, nullptr},
    {"YpokatastimataAdvSearch_btn", "Ευρετήριο Υποκαταστημάτων", "Customers_main", Command, All, false, nullptr},
    {"ContractsAdvSearch_btn", "Ευρετήριο Συμβάσεων", "Customers_main", Command, E1, false, nullptr},
    {"CustomersLabels_btn", "Διαχείριση Ετικετών", "Customers_main", Command, All, true, nullptr},
    {"SetCustomersBonus_btn", "Καθορισμός Bonus", "Customers_main", Command, All, false, nullptr},
    {"prescription_view_btn", "Συνολική Εικόνα Συνταγών", "Customers_main", Command, E2, false, nullptr},
    {"CustomersPrescriptionsSearch_btn", "Αναζήτηση Βάσει Συνταγών", "Customers_main", Command, E2, false, nullptr},
    {"customersHistorySearch_btn", "Αναζήτηση Βάσει Ιστορικού", "Customers_main", Command, E2, false, nullptr},
    {"CustomersMeasurementsSearch_btn", "Αναζήτηση Βάσει Μετρήσεων", "Customers_main", Command, E2, false, nullptr},
    {"CustomersTestSearch_btn", "Αναζήτηση Βάσει Δοκιμών", "Customers_main", Command, E2, false, nullptr},
    {"CustomersSmsSearch_btn", "Αναζήτηση SMS", "Customers_main", Command, All, false, nullptr},
    {"Report_CustomerWorks_btn", "Εργασίες πελατών", "Customers_main", Command, E1, false, nullptr},
    {"CustomerComments_btn", "Παρατηρήσεις Πελατών", "Customers_main", Command, E1, false, nullptr},
    {"CustomersXML_btn", "Ενημερώσεις Πελατών", "Customers_main", Command, All, false, nullptr},
    {"CustomersXLSCreateTransactions_btn", "Ενημερώσεις Κινήσεων Πελατών", "Customers_main", Command, All, false, nullptr},
    {"Report_Customers_Statistika_btn", "Στατιστικά Πελατών", "Customers_main", Command, All, true, nullptr},
    {"Report_CustomerVouchers_btn", "Καρτέλα Πελάτη", "Customers_main", Command, All, false, nullptr},
    {"Report_Customer_Diatactics_btn", "Διατακτικές", "Customers_main", Command, All, true, nullptr},
    {"Report_Customer_NotMoved_btn", "Μη Κινηθέντες Πελάτες", "Customers_main", Command, All, false, nullptr},
    {"Report_Customer_Balance_btn", "Υπόλοιπα Πελατών", "Customers_main", Command, All, false, nullptr},
    {"Report_Customer_PaymentDay_btn", "Αναμενόμενες Πληρωμές", "Customers_main", Command, All, false, nullptr},
    {"Report_Customers_BalanceToDate_btn", "Ενηλικίωση Υπολοίπων", "Customers_main", Command, All, true, nullptr},
    {"Report_Customer_Calendar_btn", "Ημερολόγια", "Customers_main", Command, All, false, nullptr},
    {"Report_Customers_Analytiko_btn", "Αναλυτικό Καθολικό", "Customers_main", Command, All, false, nullptr},
    {"Report_Customers_Geniko_btn", "Γενικό Καθολικό", "Customers_main", Command, All, false, nullptr},
    {"Report_Customers_Isozygio_btn", "Ισοζύγιο Πελατών", "Customers_main", Command, All, true, nullptr},
    {"Report_Customer_TopTziros_btn", "Τζίρος Πελατών", "Customers_main", Command, All, false, nullptr},
    {"suppliers_edit_btn", "Διαχείριση Προμηθευτών", "Suppliers_main_btn", Command, All, false, nullptr},
    {"SuppliersTransactions_edit_btn", "Διαχείριση Κινήσεων Προμηθευτών", "Suppliers_main_btn", Command, All, false, nullptr},
    {"DirectSupplierTransaction_btn", "Νέα Κίνηση Προμηθευτή", "Suppliers_main_btn", Command, All, false, nullptr},
    {"SuppliersAdvSearch_btn", "Ευρετήριο Προμηθευτών", "Suppliers_main_btn", Command, All, false, nullptr},
    {"Report_Suppliers_Statistika_btn", "Στατιστικά Προμηθευτών", "Suppliers_main_btn", Command, All, true, nullptr},
    {"Report_SupplierVouchers_btn", "Καρτέλα Προμηθευτή", "Suppliers_main_btn", Command, All, false, nullptr},
    {"Report_Supplier_NotMoved_btn", "Μη Κινηθέντες Προμηθευτές", "Suppliers_main_btn", Command, All, true, nullptr},
    {"Report_Supplier_Balance_btn", "Υπόλοιπα Προμηθευτών", "Suppliers_main_btn", Command, All, false, nullptr},
    {"Report_Supplier_PaymentDay_btn", "Αναμενόμενες Πληρωμές", "Suppliers_main_btn", Command, All, false, nullptr},
    {"Report_Supplier_BalanceToDate_btn", "Ενηλικίωση Υπολοίπων", "Suppliers_main_btn", Command, All, true, nullptr},
    {"Report_Supplier_Calendar_btn", "Ημερολόγια", "Suppliers_main_btn", Command, All, false, nullptr},
    {"Report_Suppliers_Analytiko_btn", "Αναλυτικό Καθολικό", "Suppliers_main_btn", Command, All, false, nullptr},
    {"Report_Suppliers_Geniko_btn", "Γενικό Καθολικό", "Suppliers_main_btn", Command, All, false, nullptr},
    {"Report_Suppliers_Isozygio_btn", "Ισοζύγιο Προμηθευτών", "Suppliers_main_btn", Command, All, true, nullptr},
    {"Report_Supplier_TopTziros_btn", "Τζίρος Προμηθευτών", "Suppliers_main_btn", Command, All, false, nullptr},
    {"Sales_Vouchers_create_btn", "Νέο Παραστατικό", "Sales_main_btn", Command, All, false, nullptr},
    {"Sales_Vouchers_View_btn", "Παραστατικά Πωλήσεων", "Sales_main_btn", Command, All, false, nullptr},
    {"Sales_Vouchers_ViewInsurances_btn", "Παραστατικά Ασφαλειών", "Sales_main_btn", Command, All, false, nullptr},
    {"SalesRetail_Vouchers_create_btn", "Εντατική Λιανική", "Sales_main_btn", Command, All, true, nullptr},
    {"Sales_Order_Edit_btn", "Διαχείριση Παραγγελιών Πελατών", "Sales_main_btn", Command, All, true, nullptr},
    {"Orders4Main_btn", "Παρακολούθηση παραγγελιών", "Sales_main_btn", Command, All, false, nullptr},
    {"Sales_Mail_btn", "Αποστολή E-Mail", "Sales_main_btn", Command, All, false, nullptr},
    {"Sales_Report_Vouchers_ProductsNotInVouchers_btn", "Εκκρεμή Παραστατικά Πωλήσεων", "Sales_main_btn", Command, All, false, nullptr},
    {"Sales_Report_Vouchers_FinalBalance_btn", "Υπόλοιπα Παραστατικών Πωλήσεων", "Sales_main_btn", Command, All, false, nullptr},
    {"Report_KepyoCustomers_btn", "ΚΕ.Π.Υ.Ο. Πωλήσεων", "Sales_main_btn", Command, All, false, nullptr},
    {"Report_FPA_btn", "Υπολογισμός Φ.Π.Α.", "Sales_main_btn", Command, All, false, nullptr},
    {"Sales_Report_Storage_statistika_btn", "Στατιστικά Πωλήσεων", "Sales_main_btn", Command, All, true, nullptr},
    {"Sales_Report_Storage_StatisticsFinancial_btn", "Κατάσταση Πωλήσεων", "Sales_main_btn", Command, All, false, nullptr},
    {"VouchersTransfers_btn", "Αναμενόμενες Ενδοδιακινήσεις", "Sales_main_btn", Command, All, false, nullptr},
    {"Sales_Report_Storage_YearlyStatisticsFinancial_btn", "Ετήσιες Πωλήσεις", "Sales_main_btn", Command, All, false, nullptr},
    {"Report_Storage_IsozygioProfit_btn", "Περιθώριο κέρδους", "Sales_main_btn", Command, All, false, nullptr},
    {"charges_edit_btn", "Διαχείριση Επιβαρύνσεων", "Sales_main_btn", Command, All, true, nullptr},
    {"ChargesAdvSearch_btn", "Ευρετήριο Επιβαρύνσεων", "Sales_main_btn", Command, All, false, nullptr},
    {"Report_CreditCardCommisions_btn", "Προμήθειες Πιστωτικών Καρτών", "Sales_main_btn", Command, All, true, nullptr},
    {"GiftsCerts_btn", "Διαχείριση Δωροεπιταγών", "Sales_main_btn", Command, All, true, nullptr},
    {"Insurances_edit_btn", "Διαχείριση Ασφαλειών", "Sales_main_btn", Command, All, true, nullptr},
    {"Buys_Vouchers_create_btn", "Νέο Παραστατικό", "Buys_main_btn", Command, All, false, nullptr},
    {"Buys_Vouchers_View_btn", "Παραστατικά Αγορών", "Buys_main_btn", Command, All, false, nullptr},
    {"Buys_Order_Edit_btn", "Διαχείριση Παραγγελιών Προμηθευτών", "Buys_main_btn", Command, All, true, nullptr},
    {"Buys_Mail_btn", "Αποστολή E-Mail", "Buys_main_btn", Command, All, false, nullptr},
    {"Buys_Report_Vouchers_ProductsNotInVouchers_btn", "Εκκρεμή Παραστατικά Αγορών", "Buys_main_btn", Command, All, false, nullptr},
    {"Buys_Report_Vouchers_FinalBalance_btn", "Υπόλοιπα Παραστατικών Αγορών", "Buys_main_btn", Command, All, false, nullptr},
    {"Report_kepyoSuppliers_btn", "ΚΕ.Π.Υ.Ο. Αγορών", "Buys_main_btn", Command, All, false, nullptr},
    {"Buys_Report_Storage_statistika_btn", "Στατιστικά Αγορών", "Buys_main_btn", Command, All, true, nullptr},
    {"Buys_Report_Storage_StatisticsFinancial_btn", "Κατάσταση Αγορών", "Buys_main_btn", Command, All, false, nullptr},
    {"Buys_Report_Storage_YearlyStatisticsFinancial_btn", "Ετήσιες Αγορές", "Buys_main_btn", Command, All, false, nullptr},
    {"InternationalTransactions_btn", "Διεθνείς συναλλαγές", "Buys_main_btn", Submenu, All, false, nullptr},
    {"BuysCostFolder_View_btn", "Φάκελοι εισαγωγών", "InternationalTransactions_btn", Command, All, false, nullptr},
    {"BuysCostFolder_Create_btn", "Νέος Φάκελος εισαγωγών", "InternationalTransactions_btn", Command, All, false, nullptr},
    {"bills_edit_btn", "Διαχείριση Αξιογράφων", "Bills_main_btn", Command, All, false, nullptr},
    {"BillsAdvSearch_btn", "Ληξιάριο", "Bills_main_btn", Command, All, false, nullptr},
    {"Report_Customers_Bills_btn", "Αξιόγραφα κατά Πελάτη", "Bills_main_btn", Command, All, true, nullptr},
    {"Report_Suppliers_Bills_btn", "Αξιόγραφα κατά Προμηθευτή", "Bills_main_btn", Command, All, false, nullptr},
    {"Logariasmoi_edit_btn", "Διαχείριση Λογαριασμών", "Logariasmoi_main_btn", Command, All, false, nullptr},
    {"DirectLogariasmosTransaction_btn", "Νέα Κίνηση Λογαριασμού", "Logariasmoi_main_btn", Command, All, false, nullptr},
    {"LogariasmoiTransactions_edit_btn", "Διαχείριση Κινήσεων Λογαριασμών", "Logariasmoi_main_btn", Command, All, false, nullptr},
    {"LogariasmoiAdvSearch_btn", "Ευρετήριο Λογαριασμών", "Logariasmoi_main_btn", Command, All, false, nullptr},
    {"LogariasmoiBanks_edit_btn", "Διαχειριση Τραπεζικών Λογαριασμών", "Logariasmoi_main_btn", Command, All, true, nullptr},
    {"DirectLogariasmosBankTransaction_btn", "Νέα Κίνηση Τραπεζικού Λογαριασμού", "Logariasmoi_main_btn", Command, All, false, nullptr},
    {"LogariasmoiBanksTransactions_edit_btn", "Διαχείριση Κινήσεων Τραπεζικών Λογαριασμών", "Logariasmoi_main_btn", Command, All, false, nullptr},
    {"LogariasmoiBanksAdvSearch_btn", "Ευρετήριο Τραπεζικών Λογαριασμών", "Logariasmoi_main_btn", Command, All, false, nullptr},
    {"Report_TameioReal_btn", "Real Cash Flow", "Logariasmoi_main_btn", Command, All, true, nullptr},
    {"Report_TameioProjected_btn", "Projected Cash Flow", "Logariasmoi_main_btn", Command, All, false, nullptr},
    {"Report_AllTransactions_btn", "Συνολικές Χρεωπιστώσεις", "Logariasmoi_main_btn", Command, All, false, nullptr},
    {"Report_AnalysisDay_btn", "Ανάλυση Ημέρας", "Logariasmoi_main_btn", Command, All, true, nullptr},
    {"Report_AllTameioAnalysis_btn", "Μαζική Ανάλυση Ημέρας", "Logariasmoi_main_btn", Command, All, false, nullptr},
    {"Crm_btn", "CRM Module", "Salesmen_main_btn", Command, All, false, nullptr},
    {"CrmAdvSearch_btn", "Ευρετήριο CRM", "Salesmen_main_btn", Command, All, false, nullptr},
    {"salesmen_edit_btn", "Διαχείριση Πωλητών", "Salesmen_main_btn", Command, All, true, nullptr},
    {"Report_Salesmen_Tziros_btn", "Τζίροι Πωλητών", "Salesmen_main_btn", Command, All, true, nullptr},
    {"Report_Salesmen_Commission_btn", "Προμήθειες Πωλητών", "Salesmen_main_btn", Command, All, false, nullptr},
    {"Report_SalesmenPrescriptions_btn", "Στατιστικά Πωλητών / Συνταγών", "Salesmen_main_btn", Command, E2, true, nullptr},
    {"MRP_Main_btn", "MRP", "Salesmen_main_btn", Submenu, All, true, nullptr},
    {"Employees_btn", "Εργαζόμενοι", "MRP_Main_btn", Command, All, false, nullptr},
    {"DirectEmployeeTransaction_btn", "Νέα Κίνηση Εργαζομένου", "MRP_Main_btn", Command, All, false, nullptr},
    {"CustomersEmployees_edit_btn", "Διαχείριση Κινήσεων Εργαζομένων", "MRP_Main_btn", Command, All, false, nullptr},
    {"EmployeesGroups_btn", "Ομάδες Εργαζομένων", "MRP_Main_btn", Command, E1, false, nullptr},
    {"Report_PhoneCalls_btn", "Ημερολόγιο κλήσεων", "MRP_Main_btn", Command, All, false, nullptr},
    {"RemindersAppointments_btn", "Υπενθυμίσεις Επαφών", "Reminders_main_btn", Command, All, false, nullptr},
    {"Messages_btn", "Μηνύματα", "Reminders_main_btn", Command, All, false, nullptr},
    {"Schedule_btn", "Ημερολόγιο συναντήσεων", "Reminders_main_btn", Command, All, false, nullptr},
    {"ecom_ProductsCategories_btn", "Kovira - Κατηγορίες", "ecommerce_main_btn", Command, All, false, nullptr},
    {"Ecom_ProductsAvailabilities_btn", "Kovira - Διαθεσιμότητες", "ecommerce_main_btn", Command, All, false, nullptr},
    {"ecom_ProductsManufacturers_btn", "Kovira - Κατασκευαστές", "ecommerce_main_btn", Command, All, false, nullptr},
    {"ecom_Specs_btn", "Kovira - Χαρακτηριστικά", "ecommerce_main_btn", Command, All, false, nullptr},
    {"ecom_Orders_btn", "eshop - Παραγγελίες", "ecommerce_main_btn", Command, All, true, nullptr},
    {"ecom_Wishlist_btn", "eshop - Wishlist", "ecommerce_main_btn", Command, All, false, nullptr},
    {"ecom_Categories_btn", "eshop - Κατηγορίες", "ecommerce_main_btn", Command, All, false, nullptr},
    {"ecom_Manufacturers_btn", "eshop - Κατασκευαστές", "ecommerce_main_btn", Command, All, false, nullptr},
    {"ecom_ManufacturersColors_btn", "eshop - Χρωματολόγια", "ecommerce_main_btn", Command, All, false, nullptr},
    {"ecom_Customers_btn", "eshop - Πελάτες", "ecommerce_main_btn", Command, All, false, nullptr},
    {"ecom_NewsletterUsers_btn", "eshop - Newsletter", "ecommerce_main_btn", Command, All, false, nullptr},
    {"ecom_iBanners_btn", "eshop - Banners for Tavrin", "ecommerce_main_btn", Command, All, true, nullptr},
    {"ecom_Coupons_btn", "eshop - Coupons", "ecommerce_main_btn", Command, All, true, nullptr},
    {"ecom_OrdersDeliveryMethods_btn", "eshop - Τρόποι Αποστολής", "ecommerce_main_btn", Command, All, false, nullptr},
    {"ecom_OrdersPaymentMethods_btn", "eshop - Τρόποι Πληρωμής", "ecommerce_main_btn", Command, All, false, nullptr},
    {"ecom_OrdersVouchersMethods_btn", "eshop - Τρόποι Τιμολόγησης", "ecommerce_main_btn", Command, All, false, nullptr},
    {"ecom_Types_btn", "eshop - Τύποι Προϊόντων", "ecommerce_main_btn", Command, All, false, nullptr},
    {"MageTables_btn", "eshop - Magento Πίνακες", "ecommerce_main_btn", Command, All, false, nullptr},
    {"mage_helper_btn", "Magento Βοηθητικά", "ecommerce_main_btn", Command, All, true, nullptr},
    {"Mage_mass_transfer_btn", "Magento Μαζικές Κινήσεις", "ecommerce_main_btn", Command, All, false, nullptr},
    {"mage_Attr_Replicate_btn", "Magento Attribute Replicate", "ecommerce_main_btn", Command, All, false, nullptr},
    {"ecom_update_btn", "Διαδικασίες Ενημέρωσης", "ecommerce_main_btn", Command, All, true, nullptr},
    {"FTP_btn", "FTP", "ecommerce_main_btn", Command, All, false, nullptr},
    {"Sms2Customers_btn", "Μαζική αποστολή SMS", "SMS_Main_btn", Command, All, false, nullptr},
    {"SmsFromServer_btn", "Ευρετήριο SMS", "SMS_Main_btn", Command, All, false, nullptr},
    {"SmsStored_btn", "Αποθηκευμένα SMS", "SMS_Main_btn", Command, All, true, nullptr},
    {"SmsTextFields_btn", "Προσωποποιημένα SMS", "SMS_Main_btn", Command, All, false, nullptr},
    {"SmsTextFieldsReplace_btn", "Προσωποποιημένα SMS Αντικαταστάσεις", "SMS_Main_btn", Command, All, false, nullptr},
    {"EmailSendTo_btn", "Απεσταλμένα Email", "SMS_Main_btn", Command, All, true, nullptr},
    {"EmailStored_btn", "Αποθηκευμένα Email", "SMS_Main_btn", Command, All, false, nullptr},
    {"EmailTextFields_btn", "Προσωποποιημένα Email", "SMS_Main_btn", Command, All, false, nullptr},
    {"Accounts_btn", "Λογιστικό Σχέδιο", "Accounts_main_btn", Command, All, false, nullptr},
    {"AccountsTransactions_edit_btn", "Διαχείριση Άρθρων Λογιστικής", "Accounts_main_btn", Command, All, false, nullptr},
    {"DirectAccountTransaction_btn", "Νέο Άρθρο Λογιστικής", "Accounts_main_btn", Command, All, false, nullptr},
    {"Report_Account_Isozygio_btn", "Ισοζύγιο Περιόδων", "Accounts_main_btn", Command, All, true, nullptr},
    {"GLExport_btn", "Σύνδεση με ΓΛ", "Accounts_main_btn", Command, All, true, nullptr},
    {"GLExportEsodaEksoda_btn", "Σύνδεση με Έσοδα/Εξοδα", "Accounts_main_btn", Command, E1, false, nullptr},
    {"GLExportCustomers_btn", "Σύνδεση Λογαριασμών", "Accounts_main_btn", Command, E1, false, nullptr},
    {"Report_MHF_btn", "Μηνιαία Κατάσταση ΜΥΦ", "Accounts_main_btn", Command, All, true, nullptr},
    {"GeneralOptions", "Γενικές Ρυθμίσεις", "help_Programs_main_btn", Submenu, All, false, nullptr},
    {"dxBarSubItem5", "Ασφάλεια Συστήματος", "help_Programs_main_btn", Submenu, All, false, nullptr},
    {"dxBarSubItem1", "Σχεδιασμός Κινήσεων", "help_Programs_main_btn", Submenu, All, true, nullptr},
    {"help_Programs_calendarDesign", "Σχεδιασμός Ημερολογίων", "help_Programs_main_btn", Submenu, All, false, nullptr},
    {"dxBarSubItem7", "Σχεδιασμός Παραστατικών", "help_Programs_main_btn", Submenu, All, false, nullptr},
    {"help_Programs_BooksPrint", "Εκτύπωση Βιβλίων", "help_Programs_main_btn", Command, All, false, nullptr},
    {"help_Programs_pinakes", "Πίνακες", "help_Programs_main_btn", Submenu, All, true, nullptr},
    {"dxBarSubItem11", "Δεδομένα", "help_Programs_main_btn", Submenu, All, false, nullptr},
    {"BarcodeSearch", "Barcode Αναζήτηση", "help_Programs_main_btn", Command, All, true, "Ctrl+F"},
    {"ProductsPos_edit_btn", "Προϊόντα POS", "help_Programs_main_btn", Command, E1, true, nullptr},
    {"Opsys_btn", "Σύνδεση με Opsys", "help_Programs_main_btn", Command, E2, false, nullptr},
    {"ImportsUlvar", "Εισαγωγές Προϊόντων Ulvar", "help_Programs_main_btn", Submenu, E2 | E3, false, nullptr},
    {"ImportsBrimsar", "Εισαγωγές Προϊόντων Brimsar", "help_Programs_main_btn", Submenu, E1, false, nullptr},
    {"Companies_edit_btn", "Διαχείριση Εταιριών", "GeneralOptions", Command, All, false, nullptr},
    {"ShopsGroups_Edit_btn", "Διαχείρηση Group Υποκαταστημάτων", "GeneralOptions", Command, All, false, nullptr},
    {"Shops_btn", "Διαχείριση Υποκαταστημάτων", "GeneralOptions", Command, All, false, nullptr},
    {"Storages_btn", "Διαχείριση Αποθηκευτικών Χώρων", "GeneralOptions", Command, All, false, nullptr},
    {"Parameters_btn", "Παράμετροι Συστήματος", "GeneralOptions", Command, All, true, nullptr},
    {"ecom_Parameters_btn", "eshop - Παράμετροι", "GeneralOptions", Command, All, false, nullptr},
    {"ecom_KOVIRA_to_ZONVEX_btn", "eshop - Ενημερώσεις", "GeneralOptions", Command, All, false, nullptr},
    {"UsersShow_btn", "Διαχείριση Χρηστών", "dxBarSubItem5", Command, All, false, nullptr},
    {"UserLog_btn", "Log Χρηστών", "dxBarSubItem5", Command, All, false, nullptr},
    {"UsersGroups_btn", "Ομάδες Χρηστών", "dxBarSubItem5", Command, All, false, nullptr},
    {"dxBarButton61", "Δικαιώματα Ομάδων", "dxBarSubItem5", Command, All, false, nullptr},
    {"Storage_Transactions_edit_btn", "Αποθήκης", "dxBarSubItem1", Command, All, false, nullptr},
    {"Customers_Transactions_edit_btn", "Πελατών", "dxBarSubItem1", Command, All, false, nullptr},
    {"Suppliers_Transactions_edit_btn", "Προμηθευτών", "dxBarSubItem1", Command, All, false, nullptr},
    {"Logariasmoi_Transactions_edit_btn", "Λογαριασμών", "dxBarSubItem1", Command, All, false, nullptr},
    {"Storage_Calendars_edit_btn", "Αποθήκης", "help_Programs_calendarDesign", Command, All, false, nullptr},
    {"Customers_Calendars_edit_btn", "Πελατών", "help_Programs_calendarDesign", Command, All, false, nullptr},
    {"Suppliers_Calendars_edit_btn", "Προμηθευτών", "help_Programs_calendarDesign", Command, All, false, nullptr},
    {"Logariasmoi_Calendars_edit_btn", "Λογαριασμών", "help_Programs_calendarDesign", Command, All, false, nullptr},
    {"Sales_Calendars_edit_btn", "Πωλήσεων", "help_Programs_calendarDesign", Command, All, false, nullptr},
    {"Buys_Calendars_edit_btn", "Αγορών", "help_Programs_calendarDesign", Command, All, false, nullptr},
    {"Account_Calendars_edit_btn", "Γενικής Λογιστικής", "help_Programs_calendarDesign", Command, All, false, nullptr},
    {"VouchersDesignSales_btn", "Παραστατικά Πωλήσεων", "dxBarSubItem7", Command, All, false, nullptr},
    {"Sales_VouchersCounters_btn", "Αρίθμηση Παραστατικών Πωλήσεων", "dxBarSubItem7", Command, All, false, nullptr},
    {"VouchersDesignBuys_btn", "Παραστατικά Αγορών", "dxBarSubItem7", Command, All, true, nullptr},
    {"Buys_VouchersCounters_btn", "Αρίθμηση Παραστατικών Αγορών", "dxBarSubItem7", Command, All, false, nullptr},
    {"VouchersDesignAccounts_btn", "Παραστατικά Γεν.Λογιστικής", "dxBarSubItem7", Command, All, true, nullptr},
    {"Accounts_VouchersCounters_btn", "Αρίθμηση Παραστατικών Γεν.Λογιστικής", "dxBarSubItem7", Command, All, false, nullptr},
    {"VouchersDesignCostFolders_btn", "Παραστατικά Φακέλων Κοστολόγησης", "dxBarSubItem7", Command, All, true, nullptr},
    {"CostFolders_VouchersCounters_btn", "Αρίθμηση Παραστατικών Φακέλων Κοστολόγησης", "dxBarSubItem7", Command, All, false, nullptr},
    {"Print_Templates_btn", "Σχεδίαση Φόρμας Παραστατικών", "dxBarSubItem7", Command, All, true, nullptr},
    {"VouchersCodesConnect_btn", "Σχεδίαση Συνδυασμών Παραστατικών", "dxBarSubItem7", Command, All, false, nullptr},
    {"SQLLogin_btn", "SQL Login", "dxBarSubItem11", Command, All, false, nullptr},
    {"SqlQuery_btn", "SQL Query", "dxBarSubItem11", Command, All, false, nullptr},
    {"Recalc_btn", "Επαναϋπολογισμοί", "dxBarSubItem11", Command, All, true, nullptr},
    {"backup_btn", "BackUp Δεδομένων", "dxBarSubItem11", Command, All, true, nullptr},
    {"restore_btn", "Επαναφορά Δεδομένων", "dxBarSubItem11", Command, All, false, nullptr},
    {"CreateOfflineIni_btn", "Δημιουργία Offline.ini", "dxBarSubItem11", Command, All, true, nullptr},
    {"OfflineOnlineSync_btn", "Offline - Online Συγχρονισμός", "dxBarSubItem11", Command, All, false, nullptr},
    {"OfflineOnlineSyncTransactions_btn", "Offline - Online Συγχρονισμός Παραστατικών-Κινήσεων", "dxBarSubItem11", Command, All, false, nullptr},
    {"Codes_btn", "Επεξεργασία Κωδικών", "help_Programs_pinakes", Command, All, false, nullptr},
    {"CodesDetails_btn", "Σχεδιασμός Κωδικών", "help_Programs_pinakes", Command, All, false, nullptr},
    {"BillingPolicyDiscount_btn", "Τιμολογιακές Πολιτικές", "help_Programs_pinakes", Command, All, false, nullptr},
    {"BillingPolicy_btn", "Τιμολογιακές Κατηγορίες", "help_Programs_pinakes", Command, All, false, nullptr},
    {"CustomersGroups_btn", "Ομάδες Πελατών", "help_Programs_pinakes", Command, All, false, nullptr},
    {"CustomersGroupsAgreements_btn", "Συμφωνίες Ομάδων Πελατών", "help_Programs_pinakes", Command, All, false, nullptr},
    {"CustomersGroupsRestrictions_btn", "Περιορισμοί Ομάδων Πελατών", "help_Programs_pinakes", Command, All, false, nullptr},
    {"CrmTables_btn", "Πίνακες CRM", "help_Programs_pinakes", Command, All, false, nullptr},
    {"ProductCategories_btn", "Κατηγορίες Προϊόντων", "help_Programs_pinakes", Command, All, true, nullptr},
    {"Expenses_btn", "Έξοδα προϊόντων", "help_Programs_pinakes", Command, All, false, nullptr},
    {"ProductsTables_btn", "Πίνακες Προϊόντων", "help_Programs_pinakes", Command, E2 | E3, false, nullptr},
    {"Manufacturers_btn", "Κατασκευαστές", "help_Programs_pinakes", Command, All, true, nullptr},
    {"Chars_btn", "Χαρακτηριστικά", "help_Programs_pinakes", Command, E1, false, nullptr},
    {"ProductDescription_btn", "Περιγραφές Προϊόντων", "help_Programs_pinakes", Command, E1, false, nullptr},
    {"VouchersInfos_btn", "Αιτιολογίες Παραστατικών", "help_Programs_pinakes", Command, All, true, nullptr},
    {"VouchersStates_btn", "Καταστάσεις Παραστατικών", "help_Programs_pinakes", Command, All, false, nullptr},
    {"VouchersDetailsStates_btn", "Καταστάσεις Γραμμών Παραστατικών", "help_Programs_pinakes", Command, All, false, nullptr},
    {"EDIVouchersTypes_btn", "EDI Παραστατικών τύποι", "help_Programs_pinakes", Command, All, false, nullptr},
    {"EDIVouchers_btn", "EDI Παραστατικών παραμετροποίηση", "help_Programs_pinakes", Command, All, false, nullptr},
    {"LogariasmoiCategories_btn", "Κατηγορίες Λογαριασμών", "help_Programs_pinakes", Command, All, false, nullptr},
    {"banks_btn", "Κωδικοί Τραπεζών", "help_Programs_pinakes", Command, All, false, nullptr},
    {"GiftsCertsStatus_btn", "Καταστάσεις Δωροεπιταγών", "help_Programs_pinakes", Command, All, true, nullptr},
    {"GiftsCertsPublishers_btn", "Εκδότες Δωροεπιταγών", "help_Programs_pinakes", Command, All, false, nullptr},
    {"relationships_btn", "Βαθμοί Συγγένιας", "help_Programs_pinakes", Command, All, true, nullptr},
    {"doys_btn", "Δ.Ο.Υ.", "help_Programs_pinakes", Command, All, false, nullptr},
    {"Doctors_btn", "Γιατροί-Οπτομέτρες", "help_Programs_pinakes", Command, E2, false, nullptr},
    {"PrescriptionsFroms_btn", "Προελεύσεις Συνταγών", "help_Programs_pinakes", Command, E2, false, nullptr},
    {"Tameia_btn", "Ασφαλιστικά Ταμεία", "help_Programs_pinakes", Command, E2, false, nullptr},
    {"pricelists_btn", "Τιμοκατάλογοι", "help_Programs_pinakes", Command, All, false, nullptr},
    {"shipmentways_btn", "Τρόποι Αποστολής", "help_Programs_pinakes", Command, All, false, nullptr},
    {"paymentways_btn", "Τρόποι Πληρωμής", "help_Programs_pinakes", Command, All, false, nullptr},
    {"Vatstates_btn", "Κλάσεις Φ.Π.Α.", "help_Programs_pinakes", Command, All, false, nullptr},
    {"measures_btn", "Μονάδες Μέτρησης", "help_Programs_pinakes", Command, All, false, nullptr},
    {"Jobs_btn", "Επαγγέλματα", "help_Programs_pinakes", Command, All, false, nullptr},
    {"Geocodes_btn", "Γεωγραφικές περιοχές", "help_Programs_pinakes", Command, All, false, nullptr},
    {"countries_btn", "Χώρες", "help_Programs_pinakes", Command, All, false, nullptr},
    {"Whymoves_btn", "Σκοποί Διακίνησης", "help_Programs_pinakes", Command, All, false, nullptr},
    {"CostsFoldersExpensesCategories_btn", "Κατηγορίες εξόδων Φακέλων Κοστολόγησης", "help_Programs_pinakes", Command, All, false, nullptr},
    {"Currencies_btn", "Νομίσματα", "help_Programs_pinakes", Command, All, false, nullptr},
    {"Bills_WhereIs_btn", "Βρίσκετε εις Αξιογράφων", "help_Programs_pinakes", Command, All, true, nullptr},
    {"Bills_types_btn", "Είδη Αξιογράφων", "help_Programs_pinakes", Command, All, false, nullptr},
    {"CustomersWorksTypes_btn", "Τύποι Εργασιών", "help_Programs_pinakes", Command, E1, true, nullptr},
    {"CustomerCommentsTypes_btn", "Τύποι Παρατηρήσεων", "help_Programs_pinakes", Command, E1, false, nullptr},
    {"CustomerCommentsVersions_btn", "Εκδόσεις Παρατηρήσεων", "help_Programs_pinakes", Command, E1, false, nullptr},
    {"CustomersContractsTypes_btn", "Τύποι Συμβάσεων", "help_Programs_pinakes", Command, E1, false, nullptr},
    {"SNsStatus_btn", "Serial Numbers Καταστάσεις", "help_Programs_pinakes", Command, All, false, nullptr},
    {"KoviraHelpFind_btn", "Kovira Help Αναζήτηση", "Help_main_btn", Command, All, false, nullptr},
    {"KoviraHelpContents_btn", "Kovira Πίνακας περιεχομένων", "Help_main_btn", Command, All, false, nullptr},
    {"VorlaneWeb_btn", "Vorlane WebSite", "Help_main_btn", Command, All, true, nullptr},
    {"ManufacturersConnect2VorlaneServer_btn", "Συγχρονισμός Τιμοκαταλόγων", "Help_main_btn", Command, All, true, nullptr},
    {"UlvarProductsImportFiles_btn", "Λήψη αρχείων αυτόματων εισαγωγών Ulvar", "Help_main_btn", Command, E2, false, nullptr},
    {"BrimsarProductsImportFiles_btn", "Λήψη αρχείων αυτόματων εισαγωγών Brimsar", "Help_main_btn", Command, None, false, nullptr},
    {"KoviraWebUpdates_btn", "Kovira Updates", "Help_main_btn", Command, All, true, nullptr},
    {"about_btn", "Kovira Έκδοση", "Help_main_btn", Command, All, false, nullptr},
};

// The navigation bar, in the same row format: two groups with an empty parent, each followed by
// its items. These names share one key space with the menu bar, so "backup" here and "backup_btn"
// in kBar are separate items, as are "Tameia" and "Tameia_btn". A new name must not repeat one
// from the other tables.
const Row kNavigation[] = {
    {"bgTools", "Εργαλεία", "", NavGroup, All, false, nullptr},
    {"Support", "Online - Υποστήριξη", "bgTools", NavItem, All, false, nullptr},
    {"Update", "Αναβάθμιση", "bgTools", NavItem, All, false, nullptr},
    {"backup", "Backup", "bgTools", NavItem, All, false, nullptr},
    {"UpdatePdf", "Νέες δυνατότητες", "bgTools", NavItem, All, false, nullptr},
    {"discounts", "Εκπτώσεις %", "bgTools", NavItem, All, false, nullptr},
    {"Scheduler", "Ημερολόγιο", "bgTools", NavItem, All, false, nullptr},
    {"Sales_Orders", "Παραγγελίες Πελατών", "bgTools", NavItem, All, false, nullptr},
    // Created hidden: its window is reached only from code.
    {"TransformContactLenses", "Μετατροπή Φ.Ε.", "bgTools", NavItem, None, false, nullptr},
    {"bgUlvarTools", "Οπτικά Νέα", "", NavGroup, E2, false, nullptr},
    {"Tameia", "Ασφ.Ταμεία", "bgUlvarTools", NavItem, E2, false, nullptr},
    {"News", "Νέα", "bgUlvarTools", NavItem, E2, false, nullptr},
    {"UlvarVideos", "Εκπαιδευτικά Video", "bgUlvarTools", NavItem, E2, false, nullptr},
    {"TransformLenses", "Μετατροπή Ο.Φ.", "bgUlvarTools", NavItem, E2, false, nullptr},
};

// The import commands keep the visibility of their submenu; format numbers are not in
// menu order (SHOW-CASE is 85).
const CatalogueImport kImports[] = {
    {"LuxotticaImportFromFile_btn", "ImportsUlvar", "LUXOTTICA", 1},
    {"LuxotticaItalyImportFromFile_btn", "ImportsUlvar", "LUXOTTICA Italy", 2},
    {"SafiloImportFromFile_btn", "ImportsUlvar", "SAFILO", 3},
    {"SafiloItalyImportFromFile_btn", "ImportsUlvar", "SAFILO Italy and Germany", 4},
    {"AmvisImportFromFile_btn", "ImportsUlvar", "AMVIS", 7},
    {"MarcolinImportFromFile_btn", "ImportsUlvar", "MARCOLIN", 13},
    {"DerigoImportFromFile_btn", "ImportsUlvar", "DERIGO", 9},
    {"BarnithImportFromFile_btn", "ImportsUlvar", "BARNITH", 11},
    {"UnionImportFromFile_btn", "ImportsUlvar", "UNION", 12},
    {"PrimeOpticsImportFromFile_btn", "ImportsUlvar", "PRIME OPTICS", 14},
    {"NeaOptikiImportFromFile_btn", "ImportsUlvar", "NEA OPTIKI", 15},
    {"QUENDALImportFromFile_btn", "ImportsUlvar", "QUENDAL", 18},
    {"ORATRONImportFromFile_btn", "ImportsUlvar", "ORATRON", 19},
    {"EXARCOImportFromFile_btn", "ImportsUlvar", "EXARCO", 20},
    {"OSTREVINImportFromFile_btn", "ImportsUlvar", "OSTREVIN", 21},
    {"MIRDELLImportFromFile_btn", "ImportsUlvar", "MIRDELL", 22},
    {"DELTAVISIONImportFromFile_btn", "ImportsUlvar", "DELTA VISION", 23},
    {"FENWOLDImportFromFile_btn", "ImportsUlvar", "FENWOLD", 24},
    {"OPTITECImportFromFile_btn", "ImportsUlvar", "OPTITEC", 25},
    {"IDEAPLUSImportFromFile_btn", "ImportsUlvar", "IDEA PLUS", 26},
    {"HolbrestImportFromFile_btn", "ImportsUlvar", "HOLBREST", 27},
    {"MauiJimImportFromFile_btn", "ImportsUlvar", "MAUI JIM", 28},
    {"STANDGEMAImportFromFile_btn", "ImportsUlvar", "STANDGEMA", 29},
    {"MARCHONImportFromFile_btn", "ImportsUlvar", "MARCHON", 30},
    {"ITALIAINDEPENDENTImportFromFile_btn", "ImportsUlvar", "ITALIA INDEPENDENT", 31},
    {"OPTIXImportFromFile_btn", "ImportsUlvar", "OPTIX", 32},
    {"ETNIABARCELONAImportFromFile_btn", "ImportsUlvar", "ETNIA BARCELONA", 37},
    {"oC30ImportFromFile_btn", "ImportsUlvar", "30oC", 38},
    {"DELUXImportFromFile_btn", "ImportsUlvar", "DELUX", 39},
    {"OPTOYAImportFromFile_btn", "ImportsUlvar", "OPTOYA", 40},
    {"MYKITAImportFromFile_btn", "ImportsUlvar", "MYKITA", 41},
    {"VISTAImportFromFile_btn", "ImportsUlvar", "VISTA", 43},
    {"SHOWCASEImportFromFile_btn", "ImportsUlvar", "SHOW-CASE", 85},
    {"GLOBALVISIONImportFromFile_btn", "ImportsUlvar", "GLOBAL VISION", 44},
    {"NATUREImportFromFile_btn", "ImportsUlvar", "NATURE", 45},
    {"DESIGNEYEWEARImportFromFile_btn", "ImportsUlvar", "DESIGN EYEWEAR", 46},
    {"WORKSHOPImportFromFile_btn", "ImportsUlvar", "WORKSHOP", 47},
    {"ALLFOROPTICALImportFromFile_btn", "ImportsUlvar", "ALL FOR OPTICAL", 48},
    {"MORELImportFromFile_btn", "ImportsUlvar", "MOREL", 49},
    {"JISCOImportFromFile_btn", "ImportsUlvar", "JISCO", 50},
    {"SPEKTRAImportFromFile_btn", "ImportsUlvar", "SPEKTRA", 51},
    {"BAUSCHLOMBImportFromFile_btn", "ImportsUlvar", "BAUSCH + LOMB", 80},
    {"ALCONCIBAImportFromFile_btn", "ImportsUlvar", "ALCON - CIBA", 81},
    {"AMVISCLImportFromFile_btn", "ImportsUlvar", "AMVISCL", 82},
    {"JOHNSONJOHNSONImportFromFile_btn", "ImportsUlvar", "JOHNSON & JOHNSON", 83},
    {"COOPERVISIONImportFromFile_btn", "ImportsUlvar", "COOPER VISION", 84},
    {"MENICONImportFromFile_btn", "ImportsUlvar", "MENICON", 86},
    {"OPTIMAXImportFromFile_btn", "ImportsUlvar", "OPTIMAX", 87},
    {"BRIMSAR_BONSTUDIOImportFromFile_btn", "ImportsBrimsar", "BONSTUDIO", 100},
    {"BRIMSAR_ELINAImportFromFile_btn", "ImportsBrimsar", "ELINA", 101},
    {"BRIMSAR_OMIKRONImportFromFile_btn", "ImportsBrimsar", "OMIKRON", 102},
};

// The import row that gets a separator above it, which splits the long import submenu in two.
// CatalogueImport rows have no separator column, so the choice is made by name in buildItems().
// The text has to equal the item name in kImports; if that row is renamed alone, no import gets a
// separator and nothing reports it.
constexpr const char *kFirstContactLensImport = "BAUSCHLOMBImportFromFile_btn";

// Converts one table row to a MenuItem, field by field and without checking any of them. It serves
// kBar and kNavigation; the import rows have a different layout and are converted in buildItems()
// itself. A new field in Row reaches the rest of the program only if it is copied here too.
MenuItem toItem(const Row &row)
{
    // Starts from the defaults of MenuItem, so whatever is not assigned below keeps its default
    // value.
    MenuItem item;
    // Names are plain ASCII identifiers, for which Latin-1 decoding gives the exact text. A name
    // with Greek letters would come out garbled here and would no longer match a correctly decoded
    // string.
    item.name = QString::fromLatin1(row.name);
    // Captions need the UTF-8 decoder because a Greek letter takes two bytes; fromLatin1 would
    // turn each of those bytes into a character of its own.
    item.caption = QString::fromUtf8(row.caption);
    // Decoded in the same way as the name, so that the two compare equal in childrenOf(). A parent
    // of "" becomes an empty string, which is how the top level is asked for.
    item.parent = QString::fromLatin1(row.parent);
    item.kind = row.kind;
    // Copied as it stands, even for an item that no edition shows. Hidden items therefore stay in
    // the list and can still be found by name.
    item.editions = row.editions;
    item.separatorBefore = row.separatorBefore;
    // A row without a shortcut leaves the field at its default instead of passing a null pointer
    // to the decoder.
    if (row.shortcut)
        item.shortcut = QString::fromLatin1(row.shortcut);
    return item;
}

// Joins the three tables into one list. The order matters twice: childrenOf() returns items in
// list order, so the order of rows is the order within a menu, and findItem() stores positions in
// this list. It must not call menuItems() or findItem(), because it runs while the static list in
// menuItems() is still being initialised, and entering that initialisation again is undefined
// behaviour.
QList<MenuItem> buildItems()
{
    // Filled completely before it is returned; pointers to the elements are handed out only later,
    // once the list is const and can no longer reallocate.
    QList<MenuItem> items;
    // The bar goes first, so Storage_main_btn has position 0 and the submenu rows that the imports
    // name as parent are already in the list. The lookups compare names and would work in another
    // order too, but the sequence of siblings would follow the change.
    for (const Row &row : kBar)
        items.append(toItem(row));
    // Builds the bar items of the imports from the same table that catalogueImports() returns, so
    // an import added to kImports appears in both without a second entry. The format number is not
    // copied to the MenuItem; code that needs it has to look the item name up in
    // catalogueImports().
    for (const CatalogueImport &imp : kImports) {
        // The kind, editions and shortcut are not set for an import, so those fields stay at the
        // defaults of MenuItem. The edition limits are written on the submenu rows in kBar
        // instead, which means that a change of edition for a group of imports is made there and
        // not here.
        MenuItem item;
        item.name = QString::fromLatin1(imp.item);
        // The shared prefix ends in a space, so a label "ABC" gives "Εισαγωγή Προϊόντων ABC".
        // Keeping the prefix here means that the labels in kImports hold just the name, and that a
        // change of wording is made once for the whole group.
        item.caption = QStringLiteral("Εισαγωγή Προϊόντων ") + QString::fromUtf8(imp.label);
        // Must name a Submenu row of kBar, as both values used in kImports do. The imports of one
        // submenu need not be adjacent in the table, because childrenOf() filters by this name and
        // keeps the table order.
        item.parent = QString::fromLatin1(imp.submenu);
        // qstrcmp compares the characters and returns 0 when they are equal. Comparing the two
        // pointers with == would depend on whether the compiler merged the equal literals, so the
        // separator could come and go between builds.
        item.separatorBefore = qstrcmp(imp.item, kFirstContactLensImport) == 0;
        items.append(item);
    }
    // Navigation rows go last. They sit in the same list as the bar items, so one name lookup
    // covers both bars, and childrenOf() separates them again with its navigation argument.
    for (const Row &row : kNavigation)
        items.append(toItem(row));
    return items;
}

} // namespace

// Gives the whole list, both bars and all editions, including items that the running edition
// hides. Callers that display it have to apply shownInEdition() themselves. The reference stays
// valid until the program's statics are destroyed at exit, so it can be kept without a copy.
const QList<MenuItem> &menuItems()
{
    // A local static is built on the first call and not at program start, so code that runs during
    // the static initialisation of another source file still gets a full list. The language
    // guarantees a single run of buildItems(), even when several threads make the first call
    // together. Being const, the list does not detach or reallocate, which keeps the pointers
    // given out by findItem() and childrenOf() valid.
    static const QList<MenuItem> items = buildItems();
    return items;
}

// Looks an item up by its exact, case-sensitive name in either bar and returns nullptr when there
// is none, so the result has to be tested before use. An item that is hidden in the running
// edition is still found. The pointer refers to an element of the shared list and must not be
// deleted.
const MenuItem *findItem(const QString &name)
{
    // The hash is made on the first lookup and kept, so later calls cost one hash access instead
    // of a pass over the several hundred items. It is a snapshot, which is enough because the list
    // it describes is const.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> out;
        // Calling menuItems() here makes sure that the list is complete before its positions are
        // recorded. The dependency runs one way only: the list never asks for the index.
        const QList<MenuItem> &items = menuItems();
        // The stored value is the position in the combined list, not in one of the tables, so it
        // may be used only with menuItems(). Insert overwrites an existing key: if two rows had
        // the same name, the later one would be found here and the earlier one hidden, while
        // childrenOf() would still return both.
        for (int i = 0; i < items.size(); ++i)
            out.insert(items[i].name, i);
        return out;
    }();
    // The explicit -1 is needed because value() without it returns 0 for a missing key, and 0 is a
    // real position. An unknown name would then yield Storage_main_btn instead of nothing.
    const int i = index.value(name, -1);
    // The test is for below zero and not for zero, for the same reason: the first item is a valid
    // result. The address is taken from the static list itself, so it outlives this call.
    return i < 0 ? nullptr : &menuItems()[i];
}

// Returns the direct children of one item in table order; a caller that wants the whole tree calls
// it again with each child's name. An empty parent gives the top level. An unknown parent, or one
// without children, gives an empty list and no error. Editions are not considered, so the result
// can hold items that the running edition hides, and a submenu can turn out to have no visible
// entry.
QList<const MenuItem *> childrenOf(const QString &parent, bool navigation)
{
    // Holds pointers into the shared list, not copies. The caller owns the returned list but not
    // the items in it.
    QList<const MenuItem *> out;
    // Passes over the full list on each call, which keeps the order of the rows without a sort.
    // The != works as a selector: with navigation false an item passes when isBarItem() is true,
    // and with navigation true when it is false. The test is needed above all for the empty
    // parent, which the top menu entries share with the groups bgTools and bgUlvarTools.
    for (const MenuItem &item : menuItems())
        if (item.parent == parent && item.isBarItem() != navigation)
            out.append(&item);
    return out;
}

// Decides whether a mask includes an edition: bit number programId stands for that edition, so
// bits 1, 2 and 3 count and bit 0 is not used. For example, the mask 12 has bits 2 and 3 set. With
// programId 2 the test is 12 & 4 = 4, so the item is shown; with programId 1 it is 12 & 2 = 0, so
// it is hidden. The parent's mask plays no part.
bool shownInEdition(unsigned editions, int programId)
{
    // Comes before the range check on purpose, so that unrestricted items are shown even when the
    // edition number is unknown, such as 0. With the two checks swapped, such a session would lose
    // its whole menu. The comparison is for equality with All, not for a single bit.
    if (editions == Editions::All)
        return true;
    // An unknown edition sees no restricted item. The check also protects the shift below, since
    // shifting by a negative number or by the width of the type or more is undefined in C++.
    if (programId < 1 || programId > 3)
        return false;
    // The unsigned 1u keeps the operation in the type of the mask. Here programId is 1 to 3, so
    // the tested values are 2, 4 and 8. A mask with none of these bits set gives false for each
    // edition, which is how an item can stay in the table and remain hidden.
    return (editions & (1u << programId)) != 0;
}

// Forwards the item's own mask, so the rule exists in one place. The overload above it also serves
// a mask that does not come from a MenuItem.
bool shownInEdition(const MenuItem &item, int programId) { return shownInEdition(item.editions, programId); }

// Gives the import rows with their format numbers, in the order of the submenu. The number has to
// be read from the row and not worked out from its position: the fifth row has 7, the sixth 13 and
// the seventh 9.
const QList<CatalogueImport> &catalogueImports()
{
    // Copied once from the array by its begin and end, so the length follows the table and no
    // count has to be kept in step when a row is added or removed.
    static const QList<CatalogueImport> imports(std::begin(kImports), std::end(kImports));
    return imports;
}

// Names the three bar commands that count as creating a new document, two under Sales_main_btn and
// one under Buys_main_btn. Other commands that create something, such as
// BuysCostFolder_Create_btn, are not in it. The names are repeated by hand from kBar, and no check
// ties them together: after a rename in one place only, findItem() returns nullptr for the stale
// name.
const QStringList &newDocumentItems()
{
    // Built on the first call and shared from then on, so callers receive a reference to one
    // constant list and can test a name against it without building strings again.
    static const QStringList items{QStringLiteral("Sales_Vouchers_create_btn"),
                                   QStringLiteral("SalesRetail_Vouchers_create_btn"),
                                   QStringLiteral("Buys_Vouchers_create_btn")};
    return items;
}

} // namespace kovira::menu
