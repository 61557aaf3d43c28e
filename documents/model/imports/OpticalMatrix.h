#pragma once

// The optical product matrix without widgets: typed rows of lenses and contact lenses,
// each resolved to a catalogue product (found or created) and written into the document's
// next empty lines, lines added when they run out.
#include "core/types/Money.h"

#include <QList>
#include <QString>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::docs {

struct MatrixRow {
    int category = 1; // 1 spectacle lenses, 2 contact lenses
    qint64 manufacturerType = 0;
    QString manufacturerTypeTitle;
    double sphere = 0, cylinder = 0, axis = 0, add = 0;
    int colour = 0;
    QString colourTitle;
    double curve = 0;
    QString curveText; // "", "flat", "steep", "sag1", "sag2"
    QString side;      // "R" or "L"
    double diameter = 0;
    int quantity = 0;
    Money retail, wholesale;
};

class OpticalMatrix {
public:
    OpticalMatrix(Database &db, Session &session);

    // Opening: the user's earlier rows go.
    void clear();
    // A typed quantity: below 0 becomes 0 (and *refused is set).
    static int checkedQuantity(int typed, bool *refused = nullptr);
    static QString negativeQuantityText() { return QStringLiteral("Δεν επιτρέπεται η εισαγωγή αρνητικών ποσοτήτων."); }
    static QString noRowsText() { return QStringLiteral("Δεν υπάρχουν εγγραφές."); }
    static QString notInsertedText() { return QStringLiteral("Δεν έγινε η εισαγωγή των προϊόντων."); }
    // The description rule of the user's parameter (1 to 4; other values: the title).
    int descriptionRule() const;

    // Stores the rows and writes them into the document's lines; the lines written.
    int insert(const QList<MatrixRow> &rows);

private:
    Database &m_db;
    Session &m_session;
};

} // namespace kovira::docs
