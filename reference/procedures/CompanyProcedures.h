#pragma once

#include <QMetaType>
#include <QString>
#include <QList>

namespace kovira::reference {

// The columns of `Companies` the company card edits, with their parameter types (each is
// a parameter "@<column>" of SaveCompany). The administrator code is not among them: it
// travels separately and is stored only as a hash.
struct CompanyColumn {
    const char *name;
    QMetaType::Type type;
};
const QList<CompanyColumn> &companyColumns();

// A one-time approval code: four digits, "-", four digits, each half from 1000 to 9998,
// drawn from the system's cryptographic random source.
QString drawUnlockCode();

} // namespace kovira::reference
