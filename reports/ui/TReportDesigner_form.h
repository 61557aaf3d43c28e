#pragma once

#include "reports/model/ReportDesign.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace kovira {

// The end-user designer of the `.rtm` layouts: the bands and their objects in a list; the
// chosen one's place (mm), text or field, format and font; a band's height and label columns;
// the first page previewed over sample rows as it changes; saved to the layout's RTMs/ file.
class TReportDesigner_form : public QDialog {
    Q_OBJECT
public:
    TReportDesigner_form(const QString &fileName, report::ReportTable sample, QWidget *parent = nullptr);

    // Opens the designer modally; true when the layout was saved.
    static bool design(const QString &fileName, const report::ReportTable &sample, QWidget *parent);

    report::ReportDesign &design() { return m_design; }
    QListWidget *itemsList() const { return m_items; }
    bool saveLayout(); // false with the message shown
    bool loaded() const { return m_loaded; }
    QImage previewImage();
    // Objects a window fills by name before printing (a label named so): offered in a list
    // with "Νέο επώνυμο αντικείμενο", which adds one to the chosen band.
    void offerNamedObjects(const QStringList &names);

protected:
    void reject() override;

private:
    void fillItems();
    void showItem();
    void applyItem();
    void refreshPreview();
    report::ReportDesign::Item current() const;

    report::ReportDesign m_design;
    report::ReportTable m_sample;
    bool m_loaded = false;
    bool m_showing = false;
    QListWidget *m_items = nullptr;
    QLineEdit *m_name = nullptr, *m_text = nullptr, *m_format = nullptr;
    QComboBox *m_field = nullptr, *m_align = nullptr;
    QDoubleSpinBox *m_x = nullptr, *m_y = nullptr, *m_w = nullptr, *m_h = nullptr, *m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr, *m_wrap = nullptr, *m_frame = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr, *m_columnWidth = nullptr, *m_columnGap = nullptr;
    QSpinBox *m_columns = nullptr;
    QLabel *m_preview = nullptr;
    QPushButton *m_save = nullptr;
    QComboBox *m_named = nullptr;
    QPushButton *m_addNamed = nullptr;
};

} // namespace kovira
