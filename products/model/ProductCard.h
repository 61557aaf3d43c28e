#pragma once

#include "core/model/rights/Rights.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>


namespace kovira {
class Database;
}

namespace kovira::products {

// Who works on the card: the session's company, user, edition and offline flag.
struct CardSession {
    qint64 companyId = 0;
    qint64 userId = 0;
    int programId = 1;
    bool offline = false;
};

enum class RowState { None, Browsing, New, Editing };
enum class CardAction { New, Delete, Refresh, Store };

enum class StoreOutcome {
    Nothing,     // no change to store
    Refused,     // a check refused; the row stays as the user left it
    Failed,      // the database refused the post; the row stays in edit
    Stored,      // stored and reread
    StoredClose, // stored, and the card closes (opened from a document line)
    Close,       // nothing to store and the card closes
};

enum class PriceCalcOutcome {
    Declined,     // "ΟΧΙ" to the question
    NoMarkup,     // the retail markup is not above zero: nothing stored or changed
    StoreRefused, // the card's store was refused: no price changed, the edits kept
    Calculated,   // stored, calculated and reread
};

// The product master card without its widgets: the record read through `SelectProduct`,
// its state, the enabling rule, the code numbering, the generated descriptions, the
// store in its fixed order and the delete. The form binds editors to the columns.
class ProductCard {
public:
    ProductCard(Database &db, CardSession session);

    static QString caption() { return QStringLiteral(" Διαχείριση Ειδών"); }
    static QString rightsFormName() { return QStringLiteral("Products_Edit_Form"); }
    static QString changedMessage()
    {
        return QStringLiteral("Έχουν υπάρξει αλλαγές στον πίνακα προϊόντων και θα πρέπει να κάνετε ανανέωση για προβολή της"
                              " νεότερης έκδοσης και για υποβολή νέων αλλαγών.");
    }

    // The message box (caption, big, small, yes, no, continue, icon) → modal result;
    // ShowMessageBox unless replaced.
    std::function<int(const QString &, const QString &, const QString &, bool, bool, bool, const QString &)> messageBox;
    // The displayed text of the editor with a hint (templates); from the row and
    // lookupName unless replaced.
    std::function<std::optional<QString>(const QString &hint)> editorText;
    // The shown name of a lookup column's id (category title, unit, supplier …).
    std::function<QString(const QString &column, const QVariant &id)> lookupName;
    // Rows of the card's category list; with exactly two the card closes after a store.
    int categoryRows = -1;

    // Show: the user's rights on the card (the form shows its pages by them), the description templates and the parameters of the card.
    void prepare();
    const FormRights &rights() const { return m_rights; }
    void setRights(const FormRights &rights) { m_rights = rights; }

    // The enabling rule: the card asks for states, rights and the offline flag decide.
    void request(bool newProduct, bool remove, bool refresh, bool store);
    bool isEnabled(CardAction action) const;
    bool isRequested(CardAction action) const;

    // The lens card of document lines: no barcode remembered, no checks before the post,
    // the lens builders, and the card closes after a store.
    void setLensCard(bool on) { m_lens = on; }
    bool isLensCard() const { return m_lens; }
    static QString noAttributesMessage() { return QStringLiteral("Δεν υπάρχουν τεχνικά χαρακτηριστικά για αυτήν την κατηγορία."); }

    // Reads a product (true when a row came).
    bool open(qint64 productId);
    void refresh();
    void startNew();
    void cancel();
    // DeleteProduct for the product shown, its message, then a refresh; the caller has
    // asked the question. Returns the procedure's value.
    int deleteProduct();
    StoreOutcome store();
    // "Αντιγραφή": the question, Products2Copy of the stored row, the count told, then the
    // new product shown. Returns the number of products made (0 declined or none).
    int copyProduct();
    // "Επαναϋπολογισμός": Recalc_Products, then the product read again.
    void recalculate();
    // The calculation button beside the markups: the question, the markup test, the
    // card's store, then `SetProductPriceCalc` and the reread.
    PriceCalcOutcome calculatePricesFromMarkups();

    RowState state() const { return m_state; }
    bool hasRow() const { return m_state != RowState::None; }
    qint64 productId() const { return m_id; }
    QVariant value(const QString &column) const;
    QVariantMap values() const { return m_values; }
    // Changes a column; a browsed row goes into edit. False when there is no row.
    bool setValue(const QString &column, const QVariant &value);

    // Code numbering.
    void generateCode();    // the code button: next code of the prefix before "-" (or ".")
    void generateBarcode(); // the barcode button
    QString oldCode, oldBarCode;
    QString Temporary_Return_Code, Temporary_Return_BarCode;
    QString GLOBAL_Search_txt;
    bool has_clicked = false;
    bool codeReadOnly() const { return m_onlyGenerated; }

    // Generated descriptions.
    void buildDescription();
    void buildAlternativeDescription();
    void copyDescription();
    QStringList templates(int type) const { return type == 1 ? m_templates1 : m_templates2; }

    // A per-user parameter's first value.
    QString parameter(const QString &code) const;

    // The session text with "." typed as "," when Dot2Comma is on.
    static QString searchText(const QString &typed, bool dot2Comma);

private:
    struct CodeSource {
        qint64 codeId = 0;
        QString prefix;
    };
    std::optional<QString> returnCode(qint64 codeId, const QString &prefix, int type) const;
    qint64 numberingId(const QString &parameterCode) const;
    bool confirmCodes();
    void showRefusal(int result) const;
    void show(const QString &big, const QString &small = {}, const QString &icon = QStringLiteral("Error"),
              const QString &cap = {}) const;
    std::optional<QString> defaultEditorText(const QString &hint) const;
    QString defaultLookupName(const QString &column, const QVariant &id) const;
    void readRow(const QVariantMap &row);

    Database &m_db;
    CardSession m_session;
    FormRights m_rights;
    bool m_requested[4] = {true, false, false, false};
    RowState m_state = RowState::None;
    qint64 m_id = 0;
    qint64 m_rowVersion = 0;
    QVariantMap m_loaded; // the row as read
    QVariantMap m_values; // the row as edited
    CodeSource m_codeSource;
    bool m_onlyGenerated = false;
    QStringList m_templates1, m_templates2;
    bool m_lens = false;
    QString m_lensBarcode; // the lens card's generated barcode, taken at the store
    StoreOutcome storeLens();
};

} // namespace kovira::products
