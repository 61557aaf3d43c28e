#pragma once

#include "parties/model/CustomerCardPrints.h"

#include <functional>
#include <optional>

class QToolButton;
class QWidget;

namespace kovira {

class Database;
class Session;

// The customer card's prints as the user reaches them: the toolbar menu "Εκτυπώσεις"
// (sheets, the ten letters, the label and its designer) and the contract and serial-label
// items of the card's lists. Every print shows the preview first.
namespace customerprints {

// The label prompt ("Αριθμός Λευκών ετικετών"): the text typed, or nullopt when cancelled.
// Tests put their own answer here.
extern std::function<std::optional<QString>(QWidget *parent, const QString &layoutFile)> askBlankLabels;
// Where a ready print goes: the preview unless a test takes it.
extern std::function<void(parties::CardPrint &print, QWidget *parent)> showPrint;

// `customer` gives the loaded customer's id (0: none loaded); `refresh` rereads the card;
// `partyType` the card's party type: a supplier's menu has its own label layout and no
// letters.
QToolButton *menuButton(QWidget *card, Database &db, const Session &session, std::function<qint64()> customer,
                        std::function<void()> refresh, std::function<int()> partyType = {});
void printContract(QWidget *card, Database &db, const Session &session, qint64 contract);
void printProductLabel(QWidget *card, Database &db, const Session &session, qint64 customerProduct);
void designProductLabel(QWidget *card);

} // namespace customerprints
} // namespace kovira
