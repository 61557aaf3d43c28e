#pragma once

#include "core/model/grid/GridColumn.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kovira::parties {

// What a new row of a list starts with.
enum class InsertFill { None, Today, Now, Midnight, Hundred, DefaultEmployee, CurrentUser, PartyVatState };

// What the list's store draws at a post when asked to: the next contract number of the
// row's kind, a free serial number, the reciprocal row on the relative's card.
enum class Generated { None, ContractNumber, Serial, Reciprocal };

struct PartyListColumn {
    GridColumn grid; // field, caption, type; hidden columns are loaded but not shown
    InsertFill fill = InsertFill::None;
    bool stored = true; // false: computed by the list's query
};

// One list of records that belong to a party, shown on its card: the table, the columns,
// the procedures that read, write and delete its rows and the texts of its delete.
struct PartyListDesc {
    QString name; // also the @List of the generic procedures
    QString table, key, pointer;
    QList<PartyListColumn> columns;
    QString order; // the list's order, by its own columns
    // Procedures by name: the generic ones take @List; branches, contacts and phones have their own.
    QString selectProc, storeProc, storeIdParam, storeOutParam;
    bool valuesAsParams = false; // the store takes each column as a parameter, not @Values
    QString deleteProc, deleteIdParam;
    QString confirmText, doneText;
    // Stamped by the store: the time at every post, the user at every post or at insert.
    QStringList stampNow, stampUser, stampUserOnInsert;
    // A post is refused while one of these is empty, with its text.
    QStringList required;
    QString requiredText;
    // An end before its start is refused, with its text.
    QString startField, endField, orderText;
    // Filled from the product pick: code, description and id columns.
    QString productCode, productDescription, productId;
    // The date the contract period and the year filters look at.
    QString dateField;
    // A column naming one of the party's own branches.
    QString branchField;
    Generated generated = Generated::None;
    bool exportable = false;

    QStringList fields() const;        // every column, in order
    QStringList storedFields() const;  // the columns a store may write
    QStringList captions() const;
    QList<GridColumn> gridColumns() const;
    const PartyListColumn *column(const QString &field) const;
    bool generic() const;              // read and written by the generic procedures
};

namespace partyLists {
const PartyListDesc &branches();
const PartyListDesc &contacts();
const PartyListDesc &phones();
const PartyListDesc &contracts();
const PartyListDesc &products();
const PartyListDesc &works();
const PartyListDesc &comments();
const PartyListDesc &calls();
const PartyListDesc &files();
const PartyListDesc &agreements();
const PartyListDesc &relatives();
// Every list, and one by its name (null for none).
const QList<const PartyListDesc *> &all();
const PartyListDesc *named(const QString &name);
} // namespace partyLists

// Texts of the generic store's refusals.
enum ListStoreResult { ListStored = 1, ListNotOwn = 0, ListDuplicate = 2, ListRequired = 3, ListEndBeforeStart = 4, ListNoKind = 5 };

} // namespace kovira::parties
