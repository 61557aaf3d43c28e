#pragma once

// " eshop - Coupons": the web shop's coupons in four lists, edited in place and stored
// through the shop's procedures, a free code drawn for the focused coupon, the delete, and
// coupons made from the focused one and a pasted list of codes (ROvud_Coupons_Select_form).
#include "core/ui/frame/ModuleForm.h"
#include "eshop/model/Coupons.h"

#include <QDialog>
#include <QSet>

#include <functional>
#include <optional>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace kovira {

class DataGrid;
class GridTableModel;
class Session;

// " Εισαγωγή λίστας Κωδικών Coupons": the pasted codes, one a line.
class ROvud_Coupons_Select_form : public QDialog {
    Q_OBJECT
public:
    explicit ROvud_Coupons_Select_form(QWidget *parent = nullptr);
    // 1 when "Εισαγωγή" was pressed with text in the box, 2 otherwise.
    int ShowMyModal();
    QStringList lines() const;
    QPlainTextEdit *couponsList() const { return couponslist; }

private:
    QPlainTextEdit *couponslist = nullptr;
};

class Rovud_Coupons_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Rovud_Coupons_form(QWidget *parent = nullptr);
    Rovud_Coupons_form(Database &db, Session &session, eshop::ShopAccess access, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    GridTableModel *model() const { return m_model; }
    QComboBox *range() const { return top_combo; }
    bool hasEdits() const { return !m_dirty.isEmpty(); }
    // The pasted list of the mass creation: the lines, or nothing for "Κλείσιμο [Esc]".
    // The window shows ROvud_Coupons_Select_form; tests put their own.
    std::function<std::optional<QStringList>(QWidget *parent)> pasteCodes;

public slots:
    void refresh();
    void addNew();
    void store();
    void removeFocused();
    void generateCode();
    void createFromSelected();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void loadLookups();
    QVariantMap rowValues(int row) const;
    void act(QPushButton *button, const std::function<void()> &action);

    Database &m_db;
    Session &m_session;
    eshop::CouponBook m_book;
    bool m_shown = false;
    QSet<int> m_dirty; // rows edited or added, not yet stored
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
    QPushButton *add_new = nullptr;
    QPushButton *delete_btn = nullptr;
    QPushButton *store_btn = nullptr;
    QPushButton *refresh_btn = nullptr;
    QPushButton *code_btn = nullptr;
    QComboBox *top_combo = nullptr;
};

} // namespace kovira
