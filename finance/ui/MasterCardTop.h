#pragma once

#include <QString>

#include <utility>

class QAction;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace kovira {

// The toolbar and the bold "[code] title" heading every master card (cheque, money and bank
// account) opens with, under the object names the rights and the tests address.
struct MasterCardTop {
    QAction *addNew = nullptr, *remove = nullptr, *refresh = nullptr, *store = nullptr, *close = nullptr;
    QAction *extra = nullptr; // a card's own command after "Αποθήκευση", when asked for
    QLineEdit *search = nullptr;
    QLabel *code = nullptr, *title = nullptr;
};

// `extra`: {object name, text} of the card's own command, or empty names for none.
MasterCardTop addMasterCardTop(QWidget *card, QVBoxLayout *root, const std::pair<QString, QString> &extra = {});

} // namespace kovira
