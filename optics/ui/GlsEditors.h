#pragma once

// The five editors of the lens price lists, opened from the pop-up menus of the
// manufacturers window: a manufacturer's surcharges and categories, a type's surcharge and
// category offers and its price rows. Every write goes through the price-list procedures,
// which check the company and the rights of the price lists; New, Delete and Store follow
// those rights here too.
#include "core/ui/frame/ModuleForm.h"
#include "optics/procedures/LensPriceLists.h"

#include <QSet>

#include <functional>

class QLabel;
class QPushButton;

namespace kovira {

class DataGrid;
class Database;
class GridTableModel;
class Session;

namespace reference {
class LookupDelegate;
}

namespace optics {

// What the editors say.
namespace GlsText {
inline const QString NothingToPaste = QStringLiteral("Nothing to paste");
QString copied(int count);       // "Copied to clipboard 3 Items"
QString inClipboard(int count);  // "There are 3 Items in the clipboard"
QString pasted(int written, int skipped);
} // namespace GlsText

class GlsEditorForm : public ModuleForm {
    Q_OBJECT
public:
    GlsEditorForm(GlsTable table, Database &db, Session &session, QWidget *parent = nullptr);

    int Manufacturer_id = 0;
    int ManufacturerType_id = 0;

    // The opening from the manufacturers window: the fields set, " - [name]" added to the
    // caption, the rows and the drop-down list read.
    Q_INVOKABLE void openFor(int manufacturerId, int manufacturerTypeId, const QString &name);
    void reload();

    void add_newClick();
    void delete_btnClick();
    // Writes the focused row when it was typed into; true when there was nothing to write
    // or the write succeeded.
    bool store_btnClick();
    void close_btnClick() { close(); }
    // The two offer editors: the type's offers to the clipboard of their kind, and back.
    void CopyClick();
    void pasteClick();

    GlsTable table() const { return m_spec.table; }
    DataGrid *grid() const { return m_grid; }
    GridTableModel *rows() const { return m_rows; }
    bool hasChanges() const { return !m_changed.isEmpty(); }

    // The questions and messages (tests answer them).
    std::function<bool(const QString &)> ask;
    std::function<void(const QString &)> tell;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool storeRow(int row);
    void applyRights();

    Database &m_db;
    Session &m_session;
    const GlsTableSpec &m_spec;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_rows = nullptr;
    reference::LookupDelegate *m_lookups = nullptr;
    QPushButton *m_new = nullptr, *m_delete = nullptr, *m_store = nullptr;
    QSet<int> m_changed; // rows typed into since they were read
    bool m_loading = false;
    QString m_caption;
};

} // namespace optics

// The registered editors, one per table.
class TGlsAdds_form : public optics::GlsEditorForm {
    Q_OBJECT
public:
    explicit TGlsAdds_form(QWidget *parent = nullptr);
    TGlsAdds_form(Database &db, Session &session, QWidget *parent = nullptr) : GlsEditorForm(optics::GlsTable::Adds, db, session, parent) {}
};
class TGlsAddsConnect_form : public optics::GlsEditorForm {
    Q_OBJECT
public:
    explicit TGlsAddsConnect_form(QWidget *parent = nullptr);
    TGlsAddsConnect_form(Database &db, Session &session, QWidget *parent = nullptr)
        : GlsEditorForm(optics::GlsTable::AddsConnect, db, session, parent)
    {
    }
};
class TGlsCategories_form : public optics::GlsEditorForm {
    Q_OBJECT
public:
    explicit TGlsCategories_form(QWidget *parent = nullptr);
    TGlsCategories_form(Database &db, Session &session, QWidget *parent = nullptr)
        : GlsEditorForm(optics::GlsTable::Categories, db, session, parent)
    {
    }
};
class TGlsCategoriesConnect_form : public optics::GlsEditorForm {
    Q_OBJECT
public:
    explicit TGlsCategoriesConnect_form(QWidget *parent = nullptr);
    TGlsCategoriesConnect_form(Database &db, Session &session, QWidget *parent = nullptr)
        : GlsEditorForm(optics::GlsTable::CategoriesConnect, db, session, parent)
    {
    }
};
class TGlsPrices_form : public optics::GlsEditorForm {
    Q_OBJECT
public:
    explicit TGlsPrices_form(QWidget *parent = nullptr);
    TGlsPrices_form(Database &db, Session &session, QWidget *parent = nullptr) : GlsEditorForm(optics::GlsTable::Prices, db, session, parent) {}
};

} // namespace kovira
