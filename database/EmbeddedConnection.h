#pragma once

namespace kovira {

class Database;

// What an open embedded connection is given before its first statement: the folding
// function, WAL with the process's checkpoint thread (writers only) and the connection's
// pragmas. Every opening goes through it, a reconnection in place too, so a connection
// that was lost and opened again commits as it did before.
void setUpEmbeddedConnection(Database &db, bool readOnly);

} // namespace kovira
