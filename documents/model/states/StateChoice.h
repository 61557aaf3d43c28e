#pragma once

// The state dialog and the history window of documents and lines without their widgets:
// one class for both targets.
#include "database/Database.h"
#include "documents/procedures/states/StateProcedures.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kovira {
class Session;
}

namespace kovira::docs::states {

// The list "<REC ID="0" />" the line dialog is given when nothing real is selected.
bool isZeroList(const QString &xml);

class StateChoice {
public:
    StateChoice(Database &db, const Session &session, Target target);
    const TargetInfo &info() const { return m_info; }

    // The id list of one run, kept per target for every dialog of it until replaced.
    static void setIds(Target target, const QString &xml);
    static QString ids(Target target);

    // Every state, in its order.
    QList<QPair<qint64, QString>> states() const;
    // Sets `state` on the listed rows (false and nothing written without a state); a
    // zero list writes nothing.
    bool store(qint64 state, const QString &remark);
    // Removes the state of the listed rows (a line records -1).
    void clear(const QString &remark);
    // The changes of one document or line, newest first.
    ResultSet history(qint64 staticId) const;

private:
    void write(const QVariant &state, const QString &remark);

    Database &m_db;
    const Session &m_session;
    const TargetInfo &m_info;
};

} // namespace kovira::docs::states
