#pragma once

// The products' sheet, in the general edition (a row matched by its code, else by its
// supplier barcode) and the optical one (frames and sunglasses described by model, colour
// and size). Updates and new products go through the product card's store.

#include "exchange/model/SheetImport.h"

namespace kovira::exchange {

class ProductImport : public SheetImport {
public:
    enum class Edition { General, Optical };
    ProductImport(ImportSheet &sheet, ImportEnv env, ImportPrompts prompts, Edition edition);

    QStringList allowedColumns() const override;
    QStringList insertColumns() const override;

protected:
    QString masterTable() const override { return QStringLiteral("Products"); }
    bool beforeLookups(QString *message) override;
    bool checkHeader(QString *message) override;
    bool mayAdd(const Lookup &lookup) const override;
    RunEnd runRows(RunOutcome &out) override;

private:
    struct Match {
        QString sql; // the condition after WHERE
        Binds binds;
    };
    Match match(int row) const;
    bool optical() const { return m_edition == Edition::Optical; }

    Edition m_edition;
};

} // namespace kovira::exchange
