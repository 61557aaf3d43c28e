#pragma once

// The journal design window of one sort: the company's journals and the kinds of the one
// under the cursor. Headers are stamped with the company when they are first stored and an
// edit never moves a journal to another company; lines belong to their journal and are
// deleted with it, in one transaction.
#include "reference/model/ScopedTable.h"
#include "reference/procedures/Journals.h"

#include <memory>

namespace kovira::reference {

class JournalDesign {
public:
    JournalDesign(Database &db, Scope scope, journals::Kind kind);

    const journals::KindInfo &info() const { return m_info; }
    ScopedTable &headers() { return *m_headers; }
    ScopedTable &lines() { return *m_lines; }

    // Reads the company's journals; the lines follow the first one (0 when none).
    int load();
    // The journal whose lines are shown: its row in headers() (-1: none, or one not yet
    // stored, which has no lines).
    void showLinesOf(int headerRow);
    qint64 shownJournal() const { return m_shown; }

    // Adds the kind as a line of the shown journal and stores it at once; false (nothing
    // added) without a stored journal or for a kind of another sort or company.
    bool addLine(qint64 transactionId);
    // Deletes a stored journal with its lines; a journal not yet stored is dropped. True
    // when it is gone; false for a journal of another company.
    bool removeJournal(int headerRow);
    bool removeLine(int lineRow);

private:
    Database &m_db;
    Scope m_scope;
    const journals::KindInfo &m_info;
    std::unique_ptr<ScopedTable> m_headers, m_lines;
    qint64 m_shown = 0;
};

} // namespace kovira::reference
