#pragma once

#include "products/ui/Tproducts_edit_form.h"

namespace kovira {

// " Προϊόντα" — "Δημιουργία Φακών Επαφής - Οφθαλμικών Φακών": the reduced product card a
// document line opens on a new ophthalmic lens (category 1) or contact lens (2). It
// writes the product record as the master card does, with its own descriptions and
// without the master card's checks, and closes after the store.
class TProducts4Vouchers_form : public Tproducts_edit_form {
    Q_OBJECT
public:
    explicit TProducts4Vouchers_form(QWidget *parent = nullptr);
    TProducts4Vouchers_form(Database &db, products::CardSession session, QWidget *parent = nullptr);
    // The opener's category (1 ophthalmic, 2 contact lenses), shown even when the
    // company's list does not name it.
    Q_INVOKABLE void presetCategory(int category);

private:
    void reduce();
};

} // namespace kovira
