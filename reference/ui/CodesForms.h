#pragma once

#include "reference/ui/ReferenceListForm.h"

class QComboBox;

namespace kovira {

namespace reference {

// A list of the numbering editors: the tables have no delete procedure, so a stored row
// is deleted by a company-scoped delete of the form.
class CodesListForm : public ReferenceListForm {
    Q_OBJECT
public:
    CodesListForm(Database &db, Session &session, TableSpec spec, Texts texts, QWidget *parent = nullptr);

public Q_SLOTS:
    void deleteSelected();

protected:
    // Deletes one stored row; 1 when deleted.
    virtual int removeStored(qint64 id) = 0;
};

} // namespace reference

// The numbering code templates of the company and their counters.
class Tcodes_form : public reference::CodesListForm {
    Q_OBJECT
public:
    explicit Tcodes_form(QWidget *parent = nullptr);
    Tcodes_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    int removeStored(qint64 id) override;
    void afterStore() override { reload(); }
};

// The segments of one template, chosen in the "Κωδικός" lookup; no segments are listed
// until a template is chosen.
class TcodesDetails_form : public reference::CodesListForm {
    Q_OBJECT
public:
    explicit TcodesDetails_form(QWidget *parent = nullptr);
    TcodesDetails_form(Database &db, Session &session, QWidget *parent = nullptr);
    qint64 codeId() const { return m_codeId; }

public Q_SLOTS:
    // Lists the segments of the template (a template of another company lists none).
    void selectCode(qint64 codeId);
    void fillCodes();

protected:
    int removeStored(qint64 id) override;
    void afterStore() override { reload(); }

private:
    void addSegment();
    QComboBox *m_codes;
    qint64 m_codeId = 0;
};

} // namespace kovira
