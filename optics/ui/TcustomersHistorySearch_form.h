#pragma once

#include "core/model/criteria/Conditions.h"
#include "optics/ui/CareSearchForm.h"

namespace kovira {

// "Αναζήτηση Βάσει Ιστορικού": the eye-history entries found by their answers and the
// customer's name and entry date (optics/model/HistorySearch), with the customer card, the
// entry and SMS to the selected customers.
class TcustomersHistorySearch_form : public CareSearchForm {
    Q_OBJECT
public:
    explicit TcustomersHistorySearch_form(QWidget *parent = nullptr);
    TcustomersHistorySearch_form(Database &db, const Session &session, QWidget *parent = nullptr);

    criteria::Values readCriteria() const;

public slots:
    int refresh_btnClick() override;
    void newClick() override;
    void openHistory();

protected:
    void addRowActions(QMenu &menu) override;

private:
    QWidget *buildCriteria();
};

} // namespace kovira
