#pragma once

// " Επιλογή πρότυπου Email": the modal picker of one of the session company's e-mail
// templates by its subject. "Εισαγωγή" accepts when a template is chosen; the chosen key is
// the property EmailStored_ID.

#include <QDialog>

class QComboBox;
class QPushButton;

namespace kovira {

class Database;
class Session;

class TEmailStored_Select_form : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int EmailStored_ID READ emailStoredId)
public:
    explicit TEmailStored_Select_form(QWidget *parent = nullptr);
    TEmailStored_Select_form(Database &db, const Session &session, QWidget *parent = nullptr);

    int emailStoredId() const;
    QComboBox *templates() const { return m_templates; }
    QPushButton *insertButton() const { return m_insert; }

public slots:
    // Reads the templates again; the choice is cleared.
    void reopenTemplates();
    void insertClick();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    Database &m_db;
    const Session &m_session;
    QComboBox *m_templates = nullptr;
    QPushButton *m_insert = nullptr;
};

} // namespace kovira
