#pragma once

#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QWidget;

namespace kovira {

class Session;

// Grid columns and pivot fields implement this so the price and free-field captions can
// relabel them: `captionFor` gives the new caption of a bound field, or nullopt to keep it.
class RelabelsDataFields {
public:
    virtual ~RelabelsDataFields() = default;
    virtual void relabelDataFields(const std::function<std::optional<QString>(const QString &field)> &captionFor) = 0;
};

// The session caption of a price or free-field column (compared in lower case): the
// twenty price columns and the ten free fields; nullopt for any other name.
std::optional<QString> PriceCaption(const QString &field, const Session &session);

// Relabels the columns and pivot fields of a form bound to those columns.
void ApplyPriceCaptions(QWidget *form, const Session &session);
// Items whose text begins with a price column name: the name becomes its caption, the rest
// of the text stays; order and count never change.
void ApplyPriceCaptionsToComboBox(QComboBox *box, const Session &session);
// Items whose value (item data) begins with a price column name show its caption; the
// value stays the column name; items without a value are skipped.
void ApplyPriceCaptionsToImageComboBox(QComboBox *box, const Session &session);

} // namespace kovira
