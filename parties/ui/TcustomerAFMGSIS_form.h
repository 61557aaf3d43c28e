#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;

namespace kovira {

// " ΓΓΠΣ - Εύρεση Βασικών Στοιχείων μέσω ΑΦΜ": the registry's answer for a tax number,
// accepted ("Εισαγωγή [F8]", modal result 1) or closed (2).
class TcustomerAFMGSIS_form : public QDialog {
    Q_OBJECT
public:
    explicit TcustomerAFMGSIS_form(QWidget *parent = nullptr);

    void Set_AFM(const QStringList &list);
    QStringList Get_AFM() const { return AFM; }
    int ShowMyModal();

public slots:
    void storeClick();
    void reject() override { done(2); } // Esc and the window's close: "closed"

private:
    QStringList AFM;
    QLabel *label(const QString &name);
    QPlainTextEdit *m_memo = nullptr;
};

} // namespace kovira
