#pragma once

// The daily birthday prompt: "ΝΑΙ" opens the customer index with its birthday day and
// month set to today (the search left to the user), "ΟΧΙ" closes.
#include "core/ui/frame/ModuleForm.h"

#include <QDate>

class QLabel;
class QPushButton;
class QTimer;

namespace kovira::crm {

class TBirthdayDialogShow_Form : public ModuleForm {
    Q_OBJECT
public:
    explicit TBirthdayDialogShow_Form(QWidget *parent = nullptr);

    // The notice for that many customers (the singular sentence for one).
    Q_INVOKABLE void setCount(qint64 count);
    // The day the index is preset to (today unless a test sets it).
    void setToday(const QDate &day) { m_today = day; }

    QLabel *BdayNoticeTrue = nullptr;
    QPushButton *yes_btn = nullptr, *no_btn = nullptr;

public slots:
    // Opens the customer index on the day and closes; the index, or null when it is not
    // part of the program.
    QWidget *yesClick();

private:
    QDate m_today;
    QTimer *m_blink = nullptr;
};

} // namespace kovira::crm
