#pragma once

// The series tool: one parent product, a colour and a size characteristic with their
// values ticked in the form's copy only, the preview of the pairs and the runs that create
// and delete the children.
#include "database/Procedure.h"
#include "database/Database.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace kovira::products {

struct CharValue {
    qint64 id = 0;
    QString title;
    bool ticked = false; // the form's copy; the stored flag is only its start
};

struct PreviewPair {
    qint64 colour = 0, size = 0;
    QString caption; // colour title "/" size title
    bool exists = false; // a child has the pair: shown unticked and disabled
};
struct PreviewGroup {
    QString title; // the colour value
    QList<PreviewPair> pairs;
};
struct Preview {
    bool ready = false; // both value lists open
    int combinations = 0;
    QList<PreviewGroup> groups;
};

class VariantSeries {
public:
    VariantSeries(Database &db, qint64 company, qint64 user);

    static QString caption() { return QStringLiteral("Διαχείριση Σειρών Προϊόντων"); }
    static QString noCharsText() { return QStringLiteral("Δεν έχουν επιλεγεί Χαρακτηριστικά."); }
    static QString deleteQuestion() { return QStringLiteral("Είστε σίγουρος για τη διαγραφή της σειράς ;"); }
    static QString deletedText() { return QStringLiteral("Η σειρά των προϊόντων διαγράφηκε με επιτυχία."); }

    // The company's characteristics of basic kind 1 (colours) or 2 (sizes): (id, title).
    QList<QPair<qint64, QString>> characteristics(int kind) const;

    // Chooses the parent (false: not a product of the company); the lists are reloaded.
    bool choose(qint64 parentId);
    qint64 parentId() const { return m_parent; }
    QString parentCode() const { return m_parentCode; }
    QString parentTitle() const { return m_parentTitle; }
    // The parent's seven classification columns in the creation order, empty ones as 0.
    QList<qint64> parentColumns() const { return m_columns; }

    // Loads list 1 (colours) or 2 (sizes) with the values of a characteristic; 0 leaves
    // the list as it was.
    void setCharacteristic(int list, qint64 charId);
    qint64 characteristic(int list) const { return list == 1 ? m_char1 : m_char2; }
    bool isOpen(int list) const { return list == 1 ? m_open1 : m_open2; }
    const QList<CharValue> &values(int list) const { return list == 1 ? m_values1 : m_values2; }
    void setTicked(int list, int row, bool ticked);
    // Reloads the list and ticks every value.
    void tickAll(int list);
    void reload();

    // The pairs of the ticked values in list order, the existing ones marked (one query).
    Preview preview() const;
    // Sends every ticked pair to `Chars2Products`; returns how many it created. `progress`
    // gets (done, total) after each pair. The lists are reloaded afterwards.
    int create(const std::function<void(int, int)> &progress = {});
    // `DeleteProduct_Parent_id`: the number of products deleted.
    int deleteSeries();
    // The products whose parent is the chosen one, with the names of their classification.
    ResultSet series() const;

private:
    QList<CharValue> load(int kind, qint64 charId) const;
    QSet<QPair<qint64, qint64>> existingPairs() const;

    Database &m_db;
    qint64 m_company, m_user;
    qint64 m_parent = 0;
    QString m_parentCode, m_parentTitle;
    QList<qint64> m_columns;
    qint64 m_char1 = 0, m_char2 = 0;
    bool m_open1 = false, m_open2 = false;
    QList<CharValue> m_values1, m_values2;
};

} // namespace kovira::products
