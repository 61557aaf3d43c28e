#pragma once

#include "core/ui/widgets/DateBox.h"
#include <QComboBox>
#include <QDateEdit>
#include <QPointer>

#include "core/pick/model/LookupDataset.h"

#include <functional>

namespace kovira {



// The two equal flavours of the system's own controls; only the standard one is
// recognised by the form frame (hidden data fields, fixed dates).
enum class ControlFlavour { Standard, Second };

// A lookup combo box whose double-click reads its list again, so a shop or salesman added
// in another window shows up without reopening the form. Data-bound when it carries the
// "dataField" property.
class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget *parent = nullptr, ControlFlavour flavour = ControlFlavour::Standard);

    ControlFlavour flavour() const { return m_flavour; }
    // The list: `display` is the column shown; the dataset's objectName is its name.
    void setListSource(LookupDataset *source, const QString &display = {});
    LookupDataset *listSource() const { return m_source; }

    // Reopens the list and says so ("Refreshing : " + the list source's name). A database
    // error propagates to the caller's handler and no message is shown.
    void refreshList();

    // How the refresh message is shown (a plain information box by default).
    static std::function<void(QWidget *, const QString &)> &messageHandler();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ControlFlavour m_flavour;
    QPointer<LookupDataset> m_source;
};

// The system's date edit: day/month/year with a calendar drop-down, typed as written.
class DateEdit : public DateBox {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr, ControlFlavour flavour = ControlFlavour::Standard);
    ControlFlavour flavour() const { return m_flavour; }

private:
    ControlFlavour m_flavour;
};

} // namespace kovira
