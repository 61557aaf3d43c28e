#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "optics/model/Transposition.h"

#include <functional>

class QLineEdit;

namespace kovira {

// The two transposition calculators: three values typed, "Μετατροπή", three shown. They
// stand alone: no customer, nothing read or stored.
class TranspositionForm : public ModuleForm {
    Q_OBJECT
public:
    QLineEdit *sphere() const { return m_in[0]; }
    QLineEdit *cylinder() const { return m_in[1]; }
    QLineEdit *axis() const { return m_in[2]; }
    QLineEdit *sphere1() const { return m_out[0]; }
    QLineEdit *cylinder1() const { return m_out[1]; }
    QLineEdit *axis1() const { return m_out[2]; }

    // The message box (caption, big text, small text); ShowMessageBox unless replaced.
    std::function<void(const QString &, const QString &, const QString &)> messageBox;

public slots:
    void transformClick();

protected:
    TranspositionForm(optics::TranspositionWindow window, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    optics::TranspositionWindow m_window;
    QLineEdit *m_in[3] = {};
    QLineEdit *m_out[3] = {};
};

// " Καρτέλα Μετατροπών διοπτριών": to the opposite sign of cylinder.
class TPrescriptionLensesTransformation_form : public TranspositionForm {
    Q_OBJECT
public:
    explicit TPrescriptionLensesTransformation_form(QWidget *parent = nullptr);
};

// " Καρτέλα Μετατροπής ο.φ. σε φακούς επαφής": the same turn, offered for contact lenses.
class TPrescriptionContactLensesTransformation_form : public TranspositionForm {
    Q_OBJECT
public:
    explicit TPrescriptionContactLensesTransformation_form(QWidget *parent = nullptr);
};

} // namespace kovira
