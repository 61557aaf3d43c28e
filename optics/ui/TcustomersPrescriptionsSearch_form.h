#pragma once

#include "core/model/criteria/Conditions.h"
#include "optics/ui/CareSearchForm.h"

#include <functional>

namespace kovira {

namespace report {
class ReportDocument;
}

// "Αναζήτηση Βάσει Συνταγών": the filter page renders its criteria through the condition
// builder (optics/model/PrescriptionSearch), the procedure PrescriptionSearch reads the
// rows, and the results page shows them with the actions on the selected customers.
class TcustomersPrescriptionsSearch_form : public CareSearchForm {
    Q_OBJECT
public:
    explicit TcustomersPrescriptionsSearch_form(QWidget *parent = nullptr);
    TcustomersPrescriptionsSearch_form(Database &db, const Session &session, QWidget *parent = nullptr);

    // The filled criteria; empty error when they read, else the Greek message.
    criteria::Values readCriteria(QString *error) const;
    // The frame product of the frame field (0: none), as its pick button sets it.
    void setFrameProduct(qint64 productId);
    // The results' printout written to a PDF file.
    bool printToPdf(const QString &file, QString *error);

public slots:
    int refresh_btnClick() override;
    void newClick() override;
    // The labels of the selected customers, each once; the rows queued, -1 when it stopped.
    int queueLabels();
    // Asks, then rewrites the company's diagnosis texts; the number rewritten, -1 when it
    // stopped.
    int rebuildDiagnoses();
    void openPrescription();
    void printResults() override;

protected:
    void addRowActions(QMenu &menu) override;

private:
    QWidget *buildCriteria();
    void fillLists();
    void pickFrame();
    bool withPrintout(const std::function<bool(report::ReportDocument &)> &use);

    qint64 m_frame = 0;
    QString m_searchString; // the condition of the last search, for nothing else
};

} // namespace kovira
