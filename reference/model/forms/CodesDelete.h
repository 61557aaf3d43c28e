#pragma once

#include <QtGlobal>

namespace kovira {
class Database;
}

namespace kovira::reference {

// Deletes one numbering template of the company together with its segments; returns 1
// when the template was deleted, 0 when the company has no such template. The counter
// of the template goes with it: codes already given out stay as they are.
int deleteCode(Database &db, qint64 companyId, qint64 codeId);

// Deletes one segment of a template of the company; returns 1 when deleted, else 0.
int deleteCodeDetail(Database &db, qint64 companyId, qint64 detailId);

} // namespace kovira::reference
