#pragma once

#include "reports/model/ReportDocument.h"

#include <optional>

namespace kovira {
class Database;
class Session;
}

namespace kovira::parties {

// One print of the customer card, ready for the preview: the layout, its rows and the PDF
// name and author; or the Greek message why there is nothing to print.
struct CardPrint {
    report::ReportTemplate layout;
    report::ReportData data;
    report::ReportOptions options;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The prints of the customer card: personal and economic sheets, the ten letters (document
// slots), the address label, the serial-number label of a product sold and the contract.
class CustomerCardPrints {
public:
    CustomerCardPrints(Database &db, const Session &session);

    // The letter files under RTMs/: slot 1 "Customers_Doc.doc", slot N "Customers_Doc<N-1>.doc".
    static QString slotFileName(int slot);
    // The slot's caption from the user's parameters (CustomerDoc1 … CustomerDoc10).
    static QString slotCaption(const Session &session, int slot);
    // The blank labels typed at the label prompt: empty is 0; anything but a whole number
    // from 0 to the sheet limit is refused (nullopt).
    static std::optional<int> labelOffset(const QString &typed);
    // Label layouts the card prints, replaced by the RTMs/ file of the same name.
    static QString customerLabelLayout() { return QStringLiteral("Customers_1Label.rtm"); }
    static QString supplierLabelLayout() { return QStringLiteral("Suppliers_1Label.rtm"); }
    static QString labelLayout(int customerType) { return customerType == 2 ? supplierLabelLayout() : customerLabelLayout(); }
    static QString productLabelLayout() { return QStringLiteral("CustomersProduct_Serial.rtm"); }

    CardPrint personal(qint64 customer);
    CardPrint economics(qint64 customer);
    CardPrint documentSlot(qint64 customer, int slot);
    // The sheets take the layout of the party's kind (a supplier has its own).
    CardPrint customerLabel(qint64 customer, int offset, int customerType = 1);
    CardPrint productLabel(qint64 customerProduct, int offset);
    CardPrint contract(qint64 contract);

    // Sample rows for the label designer's preview: the layout's columns, one label.
    static report::ReportTable customerLabelSample();
    static report::ReportTable productLabelSample();

private:
    CardPrint sheet(const QString &layout, const QString &nameLabel, const ResultSet &row);
    CardPrint label(const QString &layout, const ResultSet &rows);
    CardPrint letter(const QString &text, const ResultSet &row);

    Database &m_db;
    const Session &m_session;
};

} // namespace kovira::parties
