#pragma once

// Two companies, each with a user, two shops and a storage per shop, so every test can
// show that nothing of one company is seen or changed from the other; and, for the tests
// that drive forms, the login, the forms opened as the menu opens them and the message
// boxes answered.
#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "tests/support/AdminRight.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDatabase.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <memory>

namespace kovira::test {

struct CompanyFixture {
    qint64 company = 0;
    qint64 user = 0;
    qint64 shop1 = 0, shop2 = 0;
    qint64 storage1 = 0, storage2 = 0;
};

inline qint64 insertId(Database &db, const QString &sql, const Binds &binds) { return db.scalar(sql, binds).toLongLong(); }

inline CompanyFixture makeCompany(Database &db, const QString &name, const QString &shopCode)
{
    CompanyFixture f;
    f.company = insertId(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), name}});
    auto shop = [&](const QString &code) {
        return insertId(db,
                        QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, :code, :n) RETURNING shop_id"),
                        {{QStringLiteral("c"), f.company}, {QStringLiteral("code"), code}, {QStringLiteral("n"), name + QStringLiteral(" ") + code}});
    };
    f.shop1 = shop(shopCode + QStringLiteral("1"));
    f.shop2 = shop(shopCode + QStringLiteral("2"));
    auto storage = [&](qint64 s) {
        return insertId(db,
                        QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, :t)"
                                       " RETURNING storage_ID"),
                        {{QStringLiteral("c"), f.company}, {QStringLiteral("s"), s}, {QStringLiteral("t"), QStringLiteral("Αποθήκη %1").arg(s)}});
    };
    f.storage1 = storage(f.shop1);
    f.storage2 = storage(f.shop2);
    f.user = insertId(db,
                      QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                     " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, :u, 'x', :s, :see)"
                                     " RETURNING Security_User_id"),
                      {{QStringLiteral("c"), f.company},
                       {QStringLiteral("u"), QStringLiteral("admin_") + shopCode},
                       {QStringLiteral("s"), f.shop1},
                       {QStringLiteral("see"), QStringLiteral("%1,%2").arg(f.shop1).arg(f.shop2)}});
    // The company's administrator: every right of the catalogue, as a new database's first user.
    grantAllRights(db, f.user);
    return f;
}

// Kept apart so that the short names below never meet a test's own.
namespace forms {

// The user of `f` logged in on a connection of its own to `tdb`, as the program leaves it
// after the login window: the session is current and a data module holds the main
// connection. Other session fields are the caller's (set them before or after).
inline std::unique_ptr<DataModule> logIn(Session &session, const CompanyFixture &f, TestDatabase &tdb)
{
    session.Company_ID = int(f.company);
    session.User_ID = int(f.user);
    session.User_Shop_Id = QString::number(f.shop1);
    session.User_Shops2See_Ids = QStringLiteral("%1,%2").arg(f.shop1).arg(f.shop2);
    Session::setCurrent(&session);
    auto module = std::make_unique<DataModule>(session, InstallationSettings{});
    module->adoptMain(tdb.connect());
    DataModule::setInstance(module.get());
    return module;
}

// Undoes logIn and drops the database (the module's connection goes first).
inline void logOut(std::unique_ptr<DataModule> &module, std::unique_ptr<TestDatabase> &tdb)
{
    DataModule::setInstance(nullptr);
    Session::setCurrent(nullptr);
    module.reset();
    tdb.reset();
}

// What a test that drives forms holds: its database, the session logged in and the data
// module with the main connection. Derive the test object from QObject first, then this.
struct LoggedIn {
    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<DataModule> m_module;
    Session m_session;

    // A fresh database with the schema, for initTestCase to seed before logIn.
    Database &newDatabase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        return m_tdb->db();
    }
    Database &db() { return m_module->Varnholt(); }
    int count(const QString &sql, const Binds &binds = {}) { return db().scalar(sql, binds).toInt(); }
    void logIn(const CompanyFixture &f) { m_module = forms::logIn(m_session, f, *m_tdb); }
    void logOut() { forms::logOut(m_module, m_tdb); }
};

// The form registered as `className`, owned by the caller and not shown; null when nothing
// is registered under the name or it is not a `Form`.
template<typename Form = QWidget>
std::unique_ptr<Form> createForm(const QString &className)
{
    QWidget *w = FormRegistry::global().create(className);
    auto *form = qobject_cast<Form *>(w);
    if (!form) {
        delete w;
        return {};
    }
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    return std::unique_ptr<Form>(form);
}

// The same, shown as the menu shows it.
template<typename Form = QWidget>
std::unique_ptr<Form> openForm(const QString &className)
{
    std::unique_ptr<Form> form = createForm<Form>(className);
    if (form)
        form->show();
    return form;
}

inline QPushButton *button(QWidget *form, const char *name) { return form->findChild<QPushButton *>(QString::fromLatin1(name)); }

// A value typed into a grid cell, as quick edit passes it to the model.
inline void typeCell(DataGrid *grid, int row, const QString &field, const QVariant &value)
{
    QVERIFY(grid->model()->setData(grid->model()->index(row, grid->columnOf(field)), value, Qt::EditRole));
}

// Every message box shown, its big text (a QMessageBox's text) noted; answered with the
// button named or captioned `answer`, a notice without one with "ok_btn".
struct BigTextBoxes {
    explicit BigTextBoxes(const char *answer = "Yes_btn") : answer(QString::fromUtf8(answer)) {}
    QString answer;
    QStringList texts;
    ModalDriver driver{[this](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w))
            texts << box->text();
        else if (auto *big = w->findChild<QLabel *>(QStringLiteral("Big_lbl")))
            texts << big->text();
        if (!ModalDriver::click(w, answer))
            ModalDriver::click(w, QStringLiteral("ok_btn"));
    }};
};

// Every message box shown, its visible texts joined by '|'; answered with the button
// captioned `answer` ("ΝΑΙ", "ΟΧΙ"), else "Συνέχεια". `before` may answer a window itself
// (a file dialog) and return true.
struct LabelBoxes {
    QStringList texts;
    QString answer = QStringLiteral("Συνέχεια");
    std::function<bool(QWidget *)> before;
    ModalDriver driver{[this](QWidget *w) {
        if (before && before(w))
            return;
        QStringList t;
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->isVisible() && !l->text().isEmpty())
                t << l->text();
        texts << t.join(u'|');
        if (!ModalDriver::click(w, answer))
            ModalDriver::click(w, QStringLiteral("Συνέχεια"));
    }};
    bool saw(const QString &text) const
    {
        for (const QString &t : texts)
            if (t.contains(text))
                return true;
        return false;
    }
};

} // namespace forms

} // namespace kovira::test
