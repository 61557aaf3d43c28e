#pragma once

// The own web shop's category tree as its editor and its picker work it: the rows with the
// company's product counts, the in-place edits kept until stored, a new category beside
// or under the focused one, a move onto another node, the delete with its guards and
// questions, the move of all products of a category through the picker, the web pages of
// a category's per-language texts, and the picker's choice in its two modes.
#include "eshop/model/CaptionPages.h"
#include "eshop/model/EshopShop.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

namespace kovira {
class Database;
}

namespace kovira::eshop {

namespace texts {
inline const QString CategoriesCaption = QStringLiteral(" Kovira - Κατηγορίες");
inline const QString CategoryHasProducts =
    QStringLiteral("Η διαγραφή δεν μπορεί να ολοκληρωθεί γιατί υπάρχουν προϊόντα συνδεδεμένα\nΕπιθυμείτε να τους αλλάξετε κατηγορία ;");
inline const QString CategoryDeleteQuestion = QStringLiteral("Είστε σίγουρος για τη διαγραφή της επιλεγμένης κατηγορίας ;");
inline const QString CategoryDeleted = QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία.");
inline const QString CategoryHasChildren = QStringLiteral("Η κατηγορία έχει υποκατηγορίες και δεν διαγράφεται.");
} // namespace texts

struct CategoryRow {
    qint64 id = 0;
    qint64 parent = 0;
    QString title;
    bool b2e = false, b2b = false, first = false, last = false;
    int level = 0;
    QVariant sort; // null: none
    QVariant vat;  // vatstates id; null: none
    int products = 0; // the company's products in it (none set counts as category 1)
};

class CategoryTreeEditor {
public:
    CategoryTreeEditor(Database &db, Who who, Prompts prompts);

    // Runs the tree fix, then reads every category (ordered by parent, level, sort).
    // Pending edits are dropped; store first.
    void refresh();
    const QList<CategoryRow> &rows() const { return m_rows; }
    const CategoryRow *find(qint64 id) const;
    // The categories under `parent` (0: the top ones) in the tree's order.
    QList<const CategoryRow *> children(qint64 parent) const;

    // An in-place edit of title, b2e, b2b, first, sort or vat, kept until store(). False
    // (nothing kept) for another field or an unknown category.
    bool edit(qint64 id, const QString &field, const QVariant &value);
    bool hasEdits() const { return !m_edited.isEmpty(); }
    // Writes the pending edits in one transaction; a refusal is said and nothing written
    // (the edits stay for the user to mend). True when nothing was left to write.
    bool store();

    // A new category beside (child false) or under `focused` (0 on an empty tree); its
    // id, or 0 with the refusal said.
    qint64 insert(qint64 focused, bool child);
    // `node` becomes a child of `parent`; a move onto itself or a descendant is said and
    // nothing changes.
    bool move(qint64 node, qint64 parent);

    // The picker the moves of products open: mode 0 with the XML id list; returns its
    // result (1 done, 2 closed). The window sets it; tests record.
    std::function<int(const QString &idsXml)> openPicker;

    // The delete of a last-level category, with its questions. Returns the category to
    // focus afterwards (its parent when deleted), or `id` when nothing was deleted.
    qint64 remove(qint64 id);
    // "Αλλαγή κατηγορίας": the company's products of the category through the picker in
    // mode 0. False when there were none (said) or the picker was closed.
    bool moveProducts(qint64 id);
    // The company's products counted in the category (none set counts as category 1).
    QStringList productsOf(qint64 id) const;

    // The web page of one text field of a category (categoryCaptionPages()).
    static QUrl captionPage(const QString &editPage, qint64 id, const QString &field) { return categoryCaptionPages().page(editPage, id, field); }

private:
    Database &m_db;
    Who m_who;
    Prompts m_prompts;
    QList<CategoryRow> m_rows;
    QMap<qint64, CategoryRow> m_edited;
};

// The picker's values are held once for every picker (one is open at a time) and outlive
// it, so a caller reads them after freeing it.
struct CategoryPickState {
    int mode = 1;       // 0 assigns the pick to the products, 1 only picks
    QString productIds; // the XML id list of mode 0
    int pickedId = 0;
    QString pickedTitle;
    static CategoryPickState &held();
};

// The listed products (an XML id list of any length) take the category, in one
// transaction; the list goes to UpdateProductsSetProduct_ctID in parts the layer takes.
// Returns the products changed; throws DbError (nothing changed).
int assignCategory(Database &db, qint64 user, const QString &idsXml, qint64 category);

// The picker's "Εισαγωγή": in mode 0 only category 1 or a last-level category, assigned to
// the held products; in mode 1 any category, kept as the pick. True when the picker
// closes with 1; a refusal is said and the picker stays open.
bool chooseCategory(Database &db, const Who &who, const Prompts &prompts, const CategoryRow &row);

} // namespace kovira::eshop
