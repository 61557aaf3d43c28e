#pragma once

// Prints a run of numbered book pages for the current company, straight to the printer.
#include "core/ui/frame/ModuleForm.h"

#include <functional>

class QComboBox;
class QPrinter;
class QSpinBox;

namespace kovira {

class Database;
class Session;

class TBooksPrint_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TBooksPrint_form(QWidget *parent = nullptr);
    TBooksPrint_form(Database &db, Session &session, QWidget *parent = nullptr);

    QComboBox *title() const { return m_title; }
    QSpinBox *pages() const { return m_pages; }
    // Where the pages go: the default printer unless a test sends them to a PDF file.
    std::function<QPrinter *()> printer;
    // The number the last print gave its pages (1 … N), for tests.
    int printedPages() const { return m_printed; }

public Q_SLOTS:
    void print_btnClick();
    void designClick();

private:
    Database &m_db;
    Session &m_session;
    QComboBox *m_title = nullptr;
    QSpinBox *m_pages = nullptr;
    int m_printed = 0;
};

} // namespace kovira
