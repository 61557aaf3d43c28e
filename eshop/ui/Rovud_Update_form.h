#pragma once

// " Διαδικασίες συγχρονισμού e-shop / B2B": one button per synchronisation action, grouped
// in boxes (the buttons are the model's data), the unlock of the run lock, the rebuild of
// the optimised tables and the connector's archive.
#include "core/ui/frame/ModuleForm.h"
#include "eshop/model/EshopSync.h"

#include <QHash>

class QPushButton;

namespace kovira {

class Session;

class Rovud_Update_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Rovud_Update_form(QWidget *parent = nullptr);
    Rovud_Update_form(Database &db, Session &session, eshop::ShopAccess access, QWidget *parent = nullptr);

    QPushButton *button(const QString &name) const { return m_buttons.value(name); }
    const eshop::EshopSync &sync() const { return m_sync; }

    // The master-data editors' close: asks, and on Yes stores the editor's edits, makes
    // this window, clicks `button` and closes it.
    static bool syncOnClose(QWidget *editor, const QString &button, const std::function<void()> &store);

public slots:
    void clicked(const QString &name);

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
    bool m_unreachable = false; // the shop could not be reached on show: the window closes
    Database &m_db;
    Session &m_session;
    eshop::EshopSync m_sync;
    QHash<QString, QPushButton *> m_buttons;
};

} // namespace kovira
