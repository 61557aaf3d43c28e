// The prescription form's "Εικόνες" tab in a window, in a temporary workstation folder with
// a private SANE configuration (the "test" backend): an import on a new prescription stores
// it first, the dialog starts at home, the copy is listed and opened; a cancelled dialog and
// a refused Store change nothing; a remark typed in the grid is written, the location cannot
// be typed; open of a missing file says so; delete asks and takes file and row; the scanner
// list and a scan on the worker file each page; a read error and no device in the list are
// the message, with the progress window gone and nothing written.
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridModel.h"
#include "optics/model/PrescriptionImageScanner.h"
#include "optics/model/PrescriptionImages.h"
#include "optics/ui/PrescriptionImagesPage.h"
#include "optics/ui/Tprescription_edit_form.h"
#include "parties/procedures/CareProcedures.h"
#include "services/model/web/UrlOpener.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProgressDialog>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::optics;

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }

// Returns nothing because QVERIFY leaves the function with a bare return. A file that cannot be
// opened fails the running test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Answers the file dialog with `file` (empty: cancels it) and every message box as
// LabelBoxes does; notes a progress window still showing under a message.
struct Dialogs : forms::LabelBoxes {
    QString file, startFolder;
    int fileDialogs = 0;
    bool progressUnderMessage = false;
    // The hook is called for each window before the base class answers it: true means the window
    // is dealt with, false leaves it to LabelBoxes. It captures this, so an instance must stay
    // where it was built, and it must exist before the click that opens a window.
    Dialogs()
    {
        before = [this](QWidget *w) {
            if (auto *dlg = qobject_cast<QFileDialog *>(w)) {
                ++fileDialogs;
                // Noted before selectFile(), which can move the dialog to another folder when
                // given a full path.
                startFolder = dlg->directory().absolutePath();
                if (file.isEmpty()) {
                    QMetaObject::invokeMethod(dlg, "reject");
                } else {
                    dlg->selectFile(file);
                    // accept() is protected in QFileDialog, so it is called by name through the
                    // meta-object.
                    QMetaObject::invokeMethod(dlg, "accept");
                }
                return true;
            }
            if (qobject_cast<QProgressDialog *>(w))
                return true; // closes by itself
            // What gets this far is a message. If a progress window is visible at that moment the
            // flag is set, and it stays set for the life of this object, so a test can check it at
            // the end.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (qobject_cast<QProgressDialog *>(top) && top->isVisible())
                    progressUnderMessage = true;
            return false;
        };
    }
};

// Rewrites only test.conf; the folder and dll.conf come from initTestCase(). The area is 20 mm at
// 25 dpi, about 20 pixels a side. Unlike the configuration in the model's test it names no
// document feeder, and scanOnTheWorker() counts on one page a scan.
void saneTestConfig(const QString &dir, const QByteArray &readStatus)
{
    writeFile(dir + QStringLiteral("/test.conf"), "number_of_devices 1\nmode Gray\ndepth 8\nresolution 25.0\n"
                                                  "tl_x 0.0\ntl_y 0.0\nbr_x 20.0\nbr_y 20.0\nread-status-code \"" + readStatus + "\"\n");
}
} // namespace

class TestPrescriptionImagesForm : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    QTemporaryDir m_home;
    CompanyFixture m_a;
    Session m_session;
    qint64 m_party = 0;
    QList<QUrl> m_opened;
    QByteArray m_oldHome;

    Database &db() { return m_tdb->db(); }
    qint64 rows() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsImages")).toLongLong(); }
    // Looks only in the folder C100, which is the customer code that initTestCase() gives the
    // party.
    QStringList files() { return QDir(images::imagesRoot() + QStringLiteral("/C100")).entryList(QDir::Files); }

    // The user, customer and type are set as properties before the form is shown, and the click on
    // add_new then begins a new, unstored prescription. The result is a QPointer because the form
    // deletes itself once closed.
    QPointer<Tprescription_edit_form> openNew()
    {
        auto *form = new Tprescription_edit_form(db(), m_session);
        form->setProperty("User_ID", m_session.User_ID);
        form->setProperty("Customer_ID", m_party);
        form->setProperty("Type", 2);
        form->show();
        form->findChild<QPushButton *>(QStringLiteral("add_new"))->click();
        return form;
    }
    // Brings the tab to the front as a user would. It gives null when the form has no such page,
    // which theTabFollowsTheGeneralTab() checks.
    PrescriptionImagesPage *imagesTab(Tprescription_edit_form *form)
    {
        auto *page = form->findChild<PrescriptionImagesPage *>(QStringLiteral("ImagesPage"));
        if (page)
            form->tabs()->setCurrentWidget(page);
        return page;
    }
    void closeForm(QPointer<Tprescription_edit_form> form)
    {
        // Answers "no" to what closing may ask, so unsaved changes are dropped. The wait lets the
        // event loop run until the form is really deleted; the QPointer turns null by itself at
        // that point, and no form is left over for the next test.
        Dialogs answers;
        answers.answer = QStringLiteral("ΟΧΙ");
        form->close();
        QTRY_VERIFY(form.isNull());
    }

private slots:
    void initTestCase()
    {
        m_oldHome = qgetenv("HOME");
        // HOME moves to the temporary folder so that the import dialog's start folder is a known
        // one; importStoresTheNewPrescriptionFirst() compares against it. The old value is kept
        // for cleanupTestCase().
        qputenv("HOME", m_home.path().toUtf8());
        const QString sane = m_home.filePath(QStringLiteral("sane"));
        QDir().mkpath(sane);
        writeFile(sane + QStringLiteral("/dll.conf"), "test\n");
        saneTestConfig(sane, "Default");
        // Set before a test creates a scanner, since SANE looks up its folder once in a process.
        qputenv("SANE_CONFIG_DIR", sane.toUtf8());
        m_tdb = std::make_unique<TestDatabase>();
        Workstation::setFolder(m_home.filePath(QStringLiteral("ws")));
        QDir().mkpath(m_home.filePath(QStringLiteral("ws")));
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_session.Company_ID = int(m_a.company);
        m_session.User_ID = int(m_a.user);
        m_session.User_Shop_Id = QString::number(m_a.shop1);
        Session::setCurrent(&m_session);
        // The code C100 decides the folder below the images root, so files() and the expected
        // locations depend on it.
        m_party = addParty(db(), m_a.company, m_a.shop1, 1,
                           {{QStringLiteral("Customer_Lastname"), s("Οφθαλμού")}, {QStringLiteral("Customer_Code"), QStringLiteral("C100")}});
        grantFormRights(db(), m_a.user, parties::prescriptionFormName(), {s("New"), s("Store"), s("Delete")});
        web::UrlOpener::setSink([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
        QImage img(30, 20, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QVERIFY(img.save(m_home.filePath(QStringLiteral("photo.jpeg")), "JPEG"));
    }
    void init()
    {
        // Only image rows and files are cleared. Prescriptions stored by earlier tests remain, so
        // each test starts a new one through openNew().
        db().exec(QStringLiteral("DELETE FROM CustomersPrescriptionsImages"));
        QDir(images::imagesRoot()).removeRecursively();
        m_opened.clear();
    }
    void cleanupTestCase()
    {
        web::UrlOpener::setSink(nullptr);
        qputenv("HOME", m_oldHome);
    }

    void theTabFollowsTheGeneralTab()
    {
        QPointer<Tprescription_edit_form> form = openNew();
        QTabWidget *tabs = form->tabs();
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        // The position is relative: with the general tab at 0, the images tab has to be at 1.
        QCOMPARE(titles.indexOf(s("Εικόνες")), titles.indexOf(s("Γενικά Στοιχεία")) + 1);
        PrescriptionImagesPage *page = imagesTab(form);
        QVERIFY(page);
        // The other tests find these buttons by the same object names, so renaming one breaks them
        // as well.
        for (const char *name : {"FillList", "capture", "FileImport", "launch", "delete_btn"})
            QVERIFY2(page->findChild<QPushButton *>(QLatin1String(name)), name);
        QVERIFY(page->findChild<QComboBox *>(QStringLiteral("SourceList")));
        closeForm(form);
    }

    // A new prescription is stored by the import; the copy keeps ".jpeg", is listed and opened.
    void importStoresTheNewPrescriptionFirst()
    {
        QPointer<Tprescription_edit_form> form = openNew();
        PrescriptionImagesPage *page = imagesTab(form);
        QVERIFY(form->record().isNew());
        Dialogs answers;
        answers.file = m_home.filePath(QStringLiteral("photo.jpeg"));
        // The file dialog is answered while click() is running, so the whole import is over when
        // the call returns and the results can be checked without waiting.
        page->findChild<QPushButton *>(QStringLiteral("FileImport"))->click();
        QVERIFY2(!form->record().isNew(), qPrintable(answers.texts.join(u'\n')));
        QCOMPARE(answers.fileDialogs, 1);
        QCOMPARE(answers.startFolder, QDir(m_home.path()).absolutePath());
        QCOMPARE(rows(), 1);
        const QStringList names = files();
        QCOMPARE(names.size(), 1);
        QVERIFY(names.first().endsWith(QStringLiteral(".jpeg")));
        // The page uses the real clock, so only the date part of the name can be foretold. It is
        // today's date, which is what a new prescription starts with.
        QVERIFY(names.first().startsWith(QDate::currentDate().toString(QStringLiteral("yyMMdd"))));
        QCOMPARE(page->grid()->model()->rowCount(), 1);
        QCOMPARE(page->grid()->value(0, QStringLiteral("CustomerPrescriptionImage_Location")).toString(), QStringLiteral("C100/") + names.first());
        // A successful import also opens the copy, without a click on the launch button.
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(QFileInfo(m_opened.first().toLocalFile()).fileName(), names.first());
        QVERIFY(answers.texts.isEmpty());
        closeForm(form);
    }

    void cancelledDialogChangesNothing()
    {
        QPointer<Tprescription_edit_form> form = openNew();
        PrescriptionImagesPage *page = imagesTab(form);
        Dialogs answers; // no file: cancels
        page->findChild<QPushButton *>(QStringLiteral("FileImport"))->click();
        // The count shows that the dialog did appear, so it was the cancel that stopped the import
        // and not an earlier refusal.
        QCOMPARE(answers.fileDialogs, 1);
        QVERIFY(answers.texts.isEmpty());
        QCOMPARE(rows(), 0);
        QVERIFY(m_opened.isEmpty());
        closeForm(form);
    }

    // An empty date refuses Store: no dialog, no file, no row, the prescription still new.
    void refusedStoreStopsTheImport()
    {
        QPointer<Tprescription_edit_form> form = openNew();
        PrescriptionImagesPage *page = imagesTab(form);
        form->record().setValue(QStringLiteral("customerprescription_date"), QVariant());
        Dialogs answers;
        answers.file = m_home.filePath(QStringLiteral("photo.jpeg"));
        page->findChild<QPushButton *>(QStringLiteral("FileImport"))->click();
        QVERIFY(answers.saw(s("Δεν έχετε συμπληρώσει Ημερομηνία Συνταγής")));
        // The prescription is stored before a file is asked for. A refused Store therefore ends
        // the import before the dialog, although a file was ready to be chosen.
        QCOMPARE(answers.fileDialogs, 0);
        QVERIFY(form->record().isNew());
        QCOMPARE(rows(), 0);
        QVERIFY(files().isEmpty());
        form->record().setValue(QStringLiteral("customerprescription_date"), QDate::currentDate().startOfDay());
        closeForm(form);
    }

    // The remark is written as it is typed; the location cannot be typed; a missing file is
    // the message on open and on delete, with the row kept; delete asks, then takes both.
    void remarkOpenAndDelete()
    {
        QPointer<Tprescription_edit_form> form = openNew();
        PrescriptionImagesPage *page = imagesTab(form);
        {
            Dialogs answers;
            answers.file = m_home.filePath(QStringLiteral("photo.jpeg"));
            page->findChild<QPushButton *>(QStringLiteral("FileImport"))->click();
        }
        QCOMPARE(rows(), 1);
        GridDataModel *model = page->grid()->model();
        const int info = model->columnIndex(QStringLiteral("CustomerPrescriptionImage_Info"));
        const int location = model->columnIndex(QStringLiteral("CustomerPrescriptionImage_Location"));
        QVERIFY(!(model->flags(model->index(0, location)) & Qt::ItemIsEditable));
        QVERIFY(model->setData(model->index(0, info), s("Οπτομέτρης Κ.")));
        // Read straight from the table before reload(), which shows that setData() itself wrote
        // the remark. The query needs no condition because the table holds exactly one row here.
        QCOMPARE(db().scalar(QStringLiteral("SELECT CustomerPrescriptionImage_Info FROM CustomersPrescriptionsImages")).toString(), s("Οπτομέτρης Κ."));
        page->reload();
        QCOMPARE(page->grid()->value(0, QStringLiteral("CustomerPrescriptionImage_Info")).toString(), s("Οπτομέτρης Κ."));

        // Opening and deleting work on the focused row, so the focus is set explicitly after the
        // reload. The list of opened files is emptied next because the import has already opened
        // this one.
        page->grid()->setFocusedRow(0);
        m_opened.clear();
        page->findChild<QPushButton *>(QStringLiteral("launch"))->click();
        QCOMPARE(m_opened.size(), 1);

        const QString file = images::resolve(page->grid()->value(0, QStringLiteral("CustomerPrescriptionImage_Location")).toString());
        // Renaming makes the file missing for the page but keeps it, so the same row can be
        // deleted properly further down.
        QVERIFY(QFile::rename(file, file + QStringLiteral(".away")));
        {
            Dialogs answers;
            answers.answer = QStringLiteral("ΝΑΙ");
            page->findChild<QPushButton *>(QStringLiteral("launch"))->click();
            page->findChild<QPushButton *>(QStringLiteral("delete_btn"))->click();
            // The order matters: delete asks first and finds out only after ΝΑΙ ("yes") that the
            // file is gone, so its message comes after the question.
            QCOMPARE(answers.texts.size(), 3); // open's message, the question, delete's message
            QVERIFY(answers.texts.at(0).contains(images::missingFileMessage()));
            QVERIFY(answers.texts.at(1).contains(s("Είστε σίγουρος για τη διαγραφή του αρχείου;")));
            QVERIFY(answers.texts.at(2).contains(images::missingFileMessage()));
        }
        QCOMPARE(rows(), 1);
        QVERIFY(QFile::rename(file + QStringLiteral(".away"), file));
        {
            // Each step has its own block and its own Dialogs, so that one set of answers is gone
            // before the next is installed and the texts do not mix.
            Dialogs answers;
            answers.answer = QStringLiteral("ΟΧΙ");
            page->findChild<QPushButton *>(QStringLiteral("delete_btn"))->click();
            QCOMPARE(rows(), 1);
            QVERIFY(QFileInfo::exists(file));
        }
        {
            Dialogs answers;
            answers.answer = QStringLiteral("ΝΑΙ");
            page->findChild<QPushButton *>(QStringLiteral("delete_btn"))->click();
            QVERIFY(answers.saw(s("Η Διαγραφή ολοκληρώθηκε.")));
        }
        QCOMPARE(rows(), 0);
        QVERIFY(!QFileInfo::exists(file));
        // The grid is already empty with no reload() from the test, so the page refreshes it
        // itself after deleting.
        QCOMPARE(page->grid()->model()->rowCount(), 0);
        closeForm(form);
    }

    // The device list and a scan run on the worker; each scan's page is filed, listed and
    // opened; a second scan (maybe in the same second) is a second file and row.
    void scanOnTheWorker()
    {
        QPointer<Tprescription_edit_form> form = openNew();
        PrescriptionImagesPage *page = imagesTab(form);
        Dialogs answers;
        page->findChild<QPushButton *>(QStringLiteral("FillList"))->click();
        // click() only starts the search. The wait keeps the event loop turning, so that the
        // worker's result can reach the page before the list is read.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), 20000);
        auto *sources = page->findChild<QComboBox *>(QStringLiteral("SourceList"));
        QVERIFY2(sources->findText(QStringLiteral("test:0")) >= 0, qPrintable(answers.texts.join(u'\n')));
        sources->setCurrentText(QStringLiteral("test:0"));
        for (int scan = 1; scan <= 2; ++scan) {
            page->findChild<QPushButton *>(QStringLiteral("capture"))->click();
            // Checked straight after the click, before the wait lets events run: the page is busy,
            // a second scan cannot be started, and the progress window exists.
            QVERIFY(page->isBusy());
            QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("capture"))->isEnabled());
            QVERIFY(page->findChild<QProgressDialog *>(QStringLiteral("ScanProgress")));
            QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), 60000);
            QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join(u'\n')));
            // Each pass adds exactly one to the rows, the files, the grid and the opened files, so
            // after the second scan all four stand at 2. A page overwriting the first would leave
            // the files at 1.
            QCOMPARE(rows(), scan);
            QCOMPARE(files().size(), scan);
            QCOMPARE(page->grid()->model()->rowCount(), scan);
            QCOMPARE(m_opened.size(), scan);
        }
        QVERIFY(!form->record().isNew());
        for (const QString &name : files())
            QVERIFY2(!QImage(images::imagesRoot() + QStringLiteral("/C100/") + name).isNull(), qPrintable(name));
        closeForm(form);
    }

    // A read error of the device: the message (the progress window gone), no file, no row.
    void scanReadError()
    {
        const QString sane = m_home.filePath(QStringLiteral("sane"));
        saneTestConfig(sane, "SANE_STATUS_IO_ERROR");
        QPointer<Tprescription_edit_form> form = openNew();
        PrescriptionImagesPage *page = imagesTab(form);
        auto *sources = page->findChild<QComboBox *>(QStringLiteral("SourceList"));
        // The device is put in the list by hand, so the test needs no search first and goes
        // straight to the failing read.
        sources->addItem(QStringLiteral("test:0"));
        Dialogs answers;
        page->findChild<QPushButton *>(QStringLiteral("capture"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), 60000);
        // The working configuration is restored before the checks, because a failing check returns
        // at once and the tests after it would otherwise meet the broken device.
        saneTestConfig(sane, "Default");
        // Waits again, because the message may appear only after the page has stopped being busy.
        QTRY_VERIFY(answers.saw(s("Η σάρωση απέτυχε")));
        QVERIFY(!answers.progressUnderMessage);
        QCOMPARE(rows(), 0);
        QVERIFY(files().isEmpty());
        QVERIFY(m_opened.isEmpty());
        closeForm(form);
    }

    // Without a device in the list the scan says so and stores nothing.
    void scanWithoutADevice()
    {
        QPointer<Tprescription_edit_form> form = openNew();
        PrescriptionImagesPage *page = imagesTab(form);
        Dialogs answers;
        // The list was never filled, so it holds no device. The message comes during the click
        // itself, with no wait for a worker, and the prescription is still new afterwards: the
        // device is looked for before anything is stored.
        page->findChild<QPushButton *>(QStringLiteral("capture"))->click();
        QVERIFY(answers.saw(noSourceMessage()));
        QVERIFY(form->record().isNew());
        QCOMPARE(rows(), 0);
        closeForm(form);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included here, after the class.
KOVIRA_DB_TEST_MAIN(TestPrescriptionImagesForm)
#include "tdb_prescription_images_form.moc"
