#pragma once

// The logic of `TParameters_form` and `TParameterWizard_Form` without widgets: the company's
// rows of the catalogue, their store (with the push to every user in the same transaction),
// the rebuild of every user's rows, the titles of the rights in the working language and
// the wizard's pages. Secret values are masked in every grid that shows them.

#include "core/model/grid/GridModel.h"
#include "database/Procedure.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kovira {

class Database;

namespace ParameterSecrets {
// The codes whose values are passwords.
const QStringList &codes();
bool isSecret(const QString &code);
// What a grid shows in place of a secret value (the same whatever its length).
QString mask();
// The clear value of one column (1 to 3) of a secret parameter of the user, read from the
// server right before the outgoing call that sends it; empty when none is stored. Every
// other read of these parameters is masked.
QString value(Database &db, qint64 user, const QString &code, int column);
} // namespace ParameterSecrets

// Rows in memory with the values of secret parameters masked: the cells show the mask,
// an editor starts empty (typing replaces the value), value() stays the real one.
class MaskedParameterModel : public GridTableModel {
    Q_OBJECT
public:
    // codeField: the column holding the parameter code; valueFields: the columns to mask.
    MaskedParameterModel(QList<GridColumn> columns, QString codeField, QStringList valueFields, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool isMasked(int row, int column) const;

private:
    int m_codeColumn;
    QList<int> m_valueColumns;
};

class ParameterAdmin {
public:
    enum Code { Stored = 1, NoRow = 0, NotAllowed = 3, TooLong = 4 };

    static QString caption() { return QStringLiteral(" Παράμετροι Συστήματος"); }
    static QString onlineRefusal()
    {
        return QStringLiteral("Η βάση δεδομένων είναι σε Server της Vorlane\nΔεν επιτρέπετε να εκτελέσετε την διαδικασία διαγραφής και επαναφοράς παραμέτρων.");
    }
    static QString rebuildQuestion() { return QStringLiteral("Είστε σίγουρος για την διαγραφή και την επαναφορά όλων των παραμέτρων ;"); }
    static QString doneText() { return QStringLiteral("Η Διαδικασία Ολοκληρώθηκε επιτυχώς."); }
    static QString notAllowedText() { return QStringLiteral("Δεν έχετε πρόσβαση σε αυτή την λειτουργία."); }
    static QString tooLongText() { return QStringLiteral("Οι τιμές των παραμέτρων δέχονται έως 200 χαρακτήρες."); }

    ParameterAdmin(Database &db, qint64 user, qint64 company, int programId);

    // The company's rows for the edition; the normal view leaves out ftp_Password and
    // VorlaneEshopDatabase, the maker's view (showHidden) lists them.
    ResultSet load(bool showHidden = false) const;
    // The three values of one row; pushToUsers copies a "user" template to every user of
    // the company in the same transaction.
    int store(qint64 parameterId, const QString &v1, const QString &v2, const QString &v3, bool pushToUsers = false) const;
    // Pushes the stored values of a "user" template to every user.
    int pushToUsers(const QString &code) const;
    // Deletes and rebuilds every user's rows of the company in one transaction.
    int rebuildAllUsers() const;
    // Whether the rebuild is refused outright (the database is hosted by the maker).
    static bool rebuildRefused(const QString &online) { return online.trimmed() == QLatin1String("1"); }

    // The title of a right in the working language (region 1 Greek, 2 English) by the first
    // rule that matches; menuCaption gives the caption of the main-menu item named like the
    // component (any case), or an empty text when there is none (the title stays).
    static QString translatedTitle(const QString &component, const QString &title, int region,
                                   const std::function<QString(const QString &)> &menuCaption);
    // Walks the rights rows of user 1 and stores every translated title, in one transaction.
    // Returns the rows changed.
    int translateRights(int region, const std::function<QString(const QString &)> &menuCaption) const;

private:
    Database &m_db;
    qint64 m_user;
    qint64 m_company;
    int m_program;
};

// The pages of the wizard: the company's rows added after the one named by "LastUpdatedParameter".
struct WizardPage {
    qint64 id = 0;
    QString category, code, title, description, type;
    QString value1, value2, value3;
    QString headerTitle() const { return QStringLiteral("Κατηγορία : ") + category + QStringLiteral("      Κωδικός : ") + code; }
    QString headerDescription() const { return title + u'\n' + description; }
    bool isSystem() const { return type == QLatin1String("system"); }
    bool isSecret() const { return ParameterSecrets::isSecret(code); }
};

class ParameterWizard {
public:
    static QString caption() { return QStringLiteral("Οδηγός ρύθμισης νέων Παραμέτρων"); }
    static QString userParameterQuestion()
    {
        return QStringLiteral("Η συγκεκριμένη παράμετρος είναι παράμετρος χρήστη, θα θέλατε να καταχωρηθεί σε όλους τους χρήστες;");
    }

    ParameterWizard(Database &db, qint64 user, qint64 company);
    // Empty without a "LastUpdatedParameter" row or when its code names no row.
    QList<WizardPage> load() const;
    // Writes the page's values; pushToUsers also copies them to every user (same transaction).
    int store(const WizardPage &page, bool pushToUsers = false) const;

private:
    Database &m_db;
    qint64 m_user;
    qint64 m_company;
};

} // namespace kovira
