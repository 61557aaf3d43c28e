#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kovira::menu {

// What an entry of the main window's menu bar or navigation bar is.
enum class ItemKind {
    Submenu,  // holds the items whose parent it is
    Command,  // runs the command of the same name
    NavGroup, // a group of the navigation bar
    NavItem,  // a link of a navigation group; runs the command of the same name
};

// Editions an item exists in, one bit per Program_ID. Editions outside 1 to 3 see only the
// items of every edition.
namespace Editions {
constexpr unsigned None = 0;
constexpr unsigned E1 = 1u << 1; // general retail and wholesale
constexpr unsigned E2 = 1u << 2; // optical
constexpr unsigned E3 = 1u << 3; // optical resales
constexpr unsigned All = ~0u;
} // namespace Editions

struct MenuItem {
    QString name;    // component name: objectName and the key of the item's menu right
    QString caption; // the text shown; the hint repeats it
    QString parent;  // the submenu or navigation group holding it; empty at the top
    ItemKind kind = ItemKind::Command;
    unsigned editions = Editions::All;
    bool separatorBefore = false;
    QString shortcut; // portable key text ("Ctrl+F"), empty for none

    bool isBarItem() const { return kind == ItemKind::Submenu || kind == ItemKind::Command; }
};

// Every item of the menu bar and the navigation bar; siblings stand in display order.
const QList<MenuItem> &menuItems();
const MenuItem *findItem(const QString &name);
// The items whose parent is `parent` of the given side (bar or navigation), in order.
QList<const MenuItem *> childrenOf(const QString &parent, bool navigation);
bool shownInEdition(const MenuItem &item, int programId);
bool shownInEdition(unsigned editions, int programId);

// A supplier catalogue import: its menu item, submenu, supplier label and format number.
struct CatalogueImport {
    const char *item;
    const char *submenu;
    const char *label;
    int format;
};
const QList<CatalogueImport> &catalogueImports();

// The three items the one-document-form rule switches together.
const QStringList &newDocumentItems();

} // namespace kovira::menu
