#pragma once

#include <QString>

namespace kovira {

// Components that show database columns in their own way (grid columns, pivot fields,
// report texts) implement this so the form frame can hide the columns a user may not see.
// `field` is lower case; compare the bound field names without regard to case. A hidden
// column must not be offered by the column chooser either.
class HidesDataFields {
public:
    virtual ~HidesDataFields() = default;
    virtual void hideDataField(const QString &field) = 0;
};

// Data-bound grid views implement this for the offline read-only rule: editing and cell
// selection are switched off (rows can still be selected).
class ReadOnlyWhenOffline {
public:
    virtual ~ReadOnlyWhenOffline() = default;
    virtual void setReadOnlyOffline() = 0;
};

// Dynamic properties the frame reads on widgets:
//  "dataField"     (QString) the column a data-bound editor is bound to;
//  "plainControl"  (bool)    a plain toolkit control (or the second flavour of the system's
//                            own): the frame leaves it alone;
//  "hidesWithDataField" (bool) an editor of another kind (a currency edit) that is hidden
//                            with its field like a text edit;
//  "dataNavigator" (bool)    a data navigator (disabled offline);
//  "formClass"     (QString) the form's class name when it differs from the C++ class.
namespace FrameProperty {
inline constexpr char DataField[] = "dataField";
inline constexpr char PlainControl[] = "plainControl";
inline constexpr char HidesWithDataField[] = "hidesWithDataField";
inline constexpr char DataNavigator[] = "dataNavigator";
inline constexpr char FormClass[] = "formClass";
} // namespace FrameProperty

} // namespace kovira
