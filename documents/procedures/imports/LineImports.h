#pragma once

// Lines that come into a document in bulk: scanned barcodes, the per-user staging list of
// products (from a grid, a spreadsheet or a supplier's invoice file) and the label queue of
// the barcode dialog. Every statement is limited to the acting user (and, for the document
// lines and the labels, to the window's scratch key).
#include "core/types/Money.h"
#include "database/ProcedureDecl.h"

#include <QList>
#include <QString>

#include <optional>

namespace kovira {
class ProcContext;
}

// The product a scanned or typed barcode names among the company's products: @type 0
// prefix over the six barcode columns, @type 1 the main barcode equal. Returns the id, 0
// when none, -1 when more than one.
KOVIRA_DECLARE_PROCEDURE(SelectProduct_idUsingBarcode, Company,
                         (Company_id, in, Int, Company, 0),
                         (User_ID, required, Int, ActingUser),
                         (Product_SearchString, in, QString, None, QString()),
                         (type, in, Int, None, 0))
// The scanned barcodes (comma-joined) that match no product, and those whose product is on
// no line of the slot, each list as one text for the user.
KOVIRA_DECLARE_PROCEDURE(VouchersCheckDetailsTempBarcodes, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Barcodes, in, QString, None, QString()),
                         (Barcodes_Problem, inOut, QString, None, QString()),
                         (Barcodes_NotInOpenVoucher, inOut, QString, None, QString()))
// @Type 0: the slot's lines follow the scans (quantity = times scanned, unscanned lines
// removed); @Type 1: the scanned products go into the empty lines (-1 when they ran out).
KOVIRA_DECLARE_PROCEDURE(VouchersDetailsTempBarcodes, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Barcodes, in, QString, None, QString()),
                         (Type, in, Int, None, 0),
                         (RowsDeleted, inOut, Int, None, 0),
                         (RowsAdded, inOut, Int, None, 0))

// The label queue of one window (the user's shop, the user and the scratch key).
KOVIRA_DECLARE_PROCEDURE(LabelsQueueProduct, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Product_id, required, Int, Product),
                         (Quantity, in, Int, None, 1))
KOVIRA_DECLARE_PROCEDURE(LabelsClear, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()))
// The labels for the report, one row per label, after @Offset blank ones (labels already
// used on the sheet): a window's queue, or with an empty key the queue of the user's shop.
KOVIRA_DECLARE_PROCEDURE(Labels2Print, Company,
                         (User_ID, required, Int, ActingUser),
                         (Offset, in, Int, None, 0),
                         (Scratch_Key, in, QString, None, QString()))

// The product label queue of the user's shop (the label window). @Products is an XML id list
// whose values are the numbers of labels (made whole; missing: 1); a product listed twice
// gets two rows; another company's products are left out. Returns the rows queued.
KOVIRA_DECLARE_PROCEDURE(LabelsInsert, Company,
                         (User_ID, required, Int, ActingUser),
                         (Products, required, QString, None))
// Every line of the document, in line order, with its quantity made whole.
KOVIRA_DECLARE_PROCEDURE(LabelsInsertFromVoucher, Company,
                         (User_ID, required, Int, ActingUser),
                         (Voucher_id, required, Int, Voucher))
// The queue's rows with the product's columns, its stock in @Storage_id and the wholesale
// price with the VAT of the user's default VAT state (rounded to cents).
KOVIRA_DECLARE_PROCEDURE(Labels_Queue, Company,
                         (User_ID, required, Int, ActingUser),
                         (Storage_id, in, Int, Storage, 0))
// A queue row's number of labels (0 to 10000; -1 refused), or the row deleted; a row of
// another shop or window is left alone (0).
KOVIRA_DECLARE_PROCEDURE(Update_Labels, Company,
                         (User_ID, required, Int, ActingUser),
                         (Label_id, required, Int, None),
                         (Quantity, in, Int, None, 1))
KOVIRA_DECLARE_PROCEDURE(Delete_Labels, Company,
                         (User_id, required, Int, ActingUser),
                         (Label_id, required, Int, None))
// The free quantity of the frames (category 3) or sunglasses (category 4) of the product's
// manufacturer type and model; 0 for other products.
KOVIRA_DECLARE_PROCEDURE(LabelsSameModelQuantity, Company,
                         (User_ID, required, Int, ActingUser),
                         (Product_id, required, Int, Product),
                         (Quantity, out, Double, None))

// The staging list.
KOVIRA_DECLARE_PROCEDURE(SelectProductsAndQuantitiesForImportToVoucher, Company,
                         (Company_id, in, Int, Company, 0),
                         (User_ID, required, Int, ActingUser),
                         (ProductsQuanitities_Ids, in, QString, None, QString()),
                         (ClearData, in, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(InsertImportProductToVoucher, Company,
                         (User_ID, required, Int, ActingUser),
                         (Product_ID, required, Int, Product),
                         (Product_Quantity, in, Double, None, 0.0))
// A staged row's values as the review changed them (a row of another user is left alone).
KOVIRA_DECLARE_PROCEDURE(UpdateImportProductToVoucher, Company,
                         (User_ID, required, Int, ActingUser),
                         (ImportProductToVoucher_id, required, Int, None),
                         (Quantity, in, Double, None, 0.0),
                         (Price, in, Double, None, 0.0),
                         (Discount, in, Double, None, 0.0))
KOVIRA_DECLARE_PROCEDURE(VouchersDetailsTempImportProductsToVouchers, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()))
KOVIRA_DECLARE_PROCEDURE(DeleteImportProductsToVouchers, Company,
                         (User_ID, required, Int, ActingUser))
// One spreadsheet row ("##" after each of the columns A to M): the product found by its
// code or created in the acting company, its retail price set, and the row staged.
KOVIRA_DECLARE_PROCEDURE(Custom_PelvaneVoucherImport, Company,
                         (Company_id, in, Int, Company, 0),
                         (User_id, required, Int, ActingUser),
                         (LINE, in, QString, None, QString()))
// The rows of a whole sheet (each as @LINE above) in one transaction, row by row as the
// one-row import takes them. Returns the rows staged; the result set lists the refused
// rows (Row, numbered from 0, and Result, the one-row import's code).
KOVIRA_DECLARE_PROCEDURE(Custom_PelvaneVoucherImportLines, Company,
                         (Company_id, in, Int, Company, 0),
                         (User_id, required, Int, ActingUser),
                         (LINES, in, QStringList, None, QStringList()))
// The matrix rows of the user into the slot's empty lines (lines added when they run out):
// each row's product found or created, the description by @DescriptionRule (1 title,
// 2 type text, 3 free field + category / manufacturer type / title, 4 manufacturer type /
// title, other: the title). Returns the lines written.
KOVIRA_DECLARE_PROCEDURE(VouchersProductsToDetailsTemp, Company,
                         (Company_id, in, Int, Company, 0),
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (DescriptionRule, in, Int, None, 1))

// The matrix rows of the user: cleared at every opening, one added per typed row.
KOVIRA_DECLARE_PROCEDURE(VouchersProductsClear, Company,
                         (User_id, required, Int, ActingUser))
KOVIRA_DECLARE_PROCEDURE(VouchersProductsAdd, Company,
                         (User_id, required, Int, ActingUser),
                         (Category_id, in, Int, Category, 0),
                         (ManufacturerType_id, in, Int, ManufacturerType, 0),
                         (Sphere, in, Double, None, 0.0),
                         (Cylinder, in, Double, None, 0.0),
                         (Axis, in, Double, None, 0.0),
                         (Add, in, Double, None, 0.0),
                         (Color_id, in, Int, None, 0),
                         (Kabylothta, in, Double, None, 0.0),
                         (KabylothtaText, in, QString, None, QString()),
                         (RL, in, QString, None, QString()),
                         (Diammetros, in, Double, None, 0.0),
                         (Quantity, in, Int, None, 0),
                         (PriceLianikhs, in, Double, None, 0.0),
                         (PriceXodrikhs, in, Double, None, 0.0))

namespace kovira::docs {

// One product to write into a document line.
struct PlacedProduct {
    qint64 productId = 0;
    Money quantity;
    Money price;
    Money discount;
    QString description; // empty: the product's title
};

struct Placement {
    int written = 0;
    bool full = false; // the empty lines ran out with products left (never with addLines)
};

// Writes the products, in order, into the slot's empty lines (no product), the first empty
// line by line id first; a filled line is never written over. When the empty lines run out,
// `addLines` appends blank lines for the rest, otherwise the rest is left and `full` set.
// Products of another company are skipped.
Placement placeInEmptyLines(ProcContext &ctx, qint64 user, const QString &key, const QList<PlacedProduct> &items, bool addLines);

// The product a barcode names (as SelectProduct_idUsingBarcode): id, 0 none, -1 several.
qint64 productByBarcode(ProcContext &ctx, qint64 company, const QString &text, bool mainBarcodeOnly);

// A number written the Greek way: "." removed, "," the decimal point; empty is 0, text
// that is not a number nullopt.
std::optional<Money> greekNumber(const QString &text);

// The items of a "##"-separated line, numbered from 1, trimmed; empty items kept, text
// after the last separator one more item when not empty.
QStringList splitImportLine(const QString &line);

} // namespace kovira::docs
