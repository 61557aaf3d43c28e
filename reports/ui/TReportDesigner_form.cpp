/*
 * Edits a report layout in a dialog, with a list of bands and their objects, a property panel and
 * a live preview drawn from sample data. Selecting a row copies the object and its band into the
 * controls; a change in a control writes them all back into the design and redraws the preview.
 * The m_showing flag separates the two directions, so that filling the controls does not count as
 * an edit. List rows and the design's items() share one order, which is how a row is turned into
 * an item; adding or removing must therefore rebuild the list. Changes reach the file only through
 * the save button.
 */
#include "reports/ui/TReportDesigner_form.h"

#include "core/model/util/Messages.h"
#include "reports/model/ReportGraphics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kovira {

using report::ReportDesign;
using report::ReportObject;

namespace {
// A spin box clamps what it is given to its range and rounds it to its decimals, so these hold 0
// to `max` in steps of 0.1 mm: 12.34 is held as 12.3.
QDoubleSpinBox *mmBox(QWidget *parent, const char *name, double max = 500)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}
} // namespace

TReportDesigner_form::TReportDesigner_form(const QString &fileName, report::ReportTable sample, QWidget *parent)
    : QDialog(parent), m_design(fileName), m_sample(std::move(sample))
{
    setObjectName(QStringLiteral("ReportDesigner_form"));
    setWindowTitle(QStringLiteral(" Σχεδίαση Εκτύπωσης - ") + fileName);
    resize(1100, 720);
    QString error;
    // The result is kept because design() reads it after construction. A failure is reported at
    // the end of the constructor, once the widgets exist.
    m_loaded = m_design.load(&error);

    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_items = new QListWidget(this);
    m_items->setObjectName(QStringLiteral("Items_list"));
    m_items->setMinimumWidth(360);
    left->addWidget(m_items, 1);
    auto *adders = new QHBoxLayout;
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("Field_combo"));
    m_field->setEditable(true);
    // Reads m_sample and not `sample`, which has been moved from by now. The combo is editable, so
    // a field name outside the sample's columns can be typed as well.
    for (const QString &c : m_sample.columns())
        m_field->addItem(c);
    auto *addField = new QPushButton(QStringLiteral("Νέο πεδίο"), this);
    addField->setObjectName(QStringLiteral("AddField_btn"));
    auto *addLabel = new QPushButton(QStringLiteral("Νέα ετικέτα"), this);
    addLabel->setObjectName(QStringLiteral("AddLabel_btn"));
    auto *addBarcode = new QPushButton(QStringLiteral("Νέος κωδικός"), this);
    addBarcode->setObjectName(QStringLiteral("AddBarcode_btn"));
    addBarcode->setToolTip(QStringLiteral("Γραμμωτός κώδικας του πεδίου (Code 128· «ean13» στη Μορφή για EAN-13)"));
    auto *addPicture = new QPushButton(QStringLiteral("Νέα εικόνα"), this);
    addPicture->setObjectName(QStringLiteral("AddPicture_btn"));
    addPicture->setToolTip(QStringLiteral("Εικόνα από το πεδίο (π.χ. το λογότυπο της εταιρίας)"));
    auto *remove = new QPushButton(QStringLiteral("Διαγραφή"), this);
    remove->setObjectName(QStringLiteral("Delete_btn"));
    left->addWidget(m_field);
    adders->addWidget(addField);
    adders->addWidget(addLabel);
    adders->addWidget(addBarcode);
    adders->addWidget(addPicture);
    adders->addWidget(remove);
    left->addLayout(adders);
    auto *named = new QHBoxLayout;
    m_named = new QComboBox(this);
    m_named->setObjectName(QStringLiteral("NamedObject_combo"));
    m_addNamed = new QPushButton(QStringLiteral("Νέο επώνυμο αντικείμενο"), this);
    m_addNamed->setObjectName(QStringLiteral("AddNamed_btn"));
    named->addWidget(m_named, 1);
    named->addWidget(m_addNamed);
    left->addLayout(named);
    // Hidden until offerNamedObjects() brings at least one name; a dialog run through the static
    // design() does not call it, so there they stay hidden.
    m_named->hide();
    m_addNamed->hide();

    auto *props = new QGroupBox(QStringLiteral("Ιδιότητες"), this);
    auto *form = new QFormLayout(props);
    m_name = new QLineEdit(props);
    m_name->setObjectName(QStringLiteral("Name_edit"));
    m_text = new QLineEdit(props);
    m_text->setObjectName(QStringLiteral("Text_edit"));
    m_format = new QLineEdit(props);
    m_format->setObjectName(QStringLiteral("Format_edit"));
    m_x = mmBox(props, "X_edit");
    m_y = mmBox(props, "Y_edit");
    m_w = mmBox(props, "W_edit");
    m_h = mmBox(props, "H_edit");
    m_fontSize = new QDoubleSpinBox(props);
    m_fontSize->setObjectName(QStringLiteral("FontSize_edit"));
    m_fontSize->setRange(0, 72);
    // The special text is shown at the minimum, so a stored size of 0 reads as the default instead
    // of a number.
    m_fontSize->setSpecialValueText(QStringLiteral("Προεπιλογή"));
    m_align = new QComboBox(props);
    m_align->setObjectName(QStringLiteral("Align_combo"));
    // showItem() selects these entries by position (0 left, 1 centre, 2 right), while applyItem()
    // reads their data, so a new or moved entry needs a change there too.
    m_align->addItem(QStringLiteral("Αριστερά"), int(Qt::AlignLeft));
    m_align->addItem(QStringLiteral("Κέντρο"), int(Qt::AlignHCenter));
    m_align->addItem(QStringLiteral("Δεξιά"), int(Qt::AlignRight));
    m_bold = new QCheckBox(QStringLiteral("Έντονα"), props);
    m_bold->setObjectName(QStringLiteral("Bold_check"));
    m_wrap = new QCheckBox(QStringLiteral("Αναδίπλωση"), props);
    m_wrap->setObjectName(QStringLiteral("Wrap_check"));
    m_frame = new QCheckBox(QStringLiteral("Πλαίσιο"), props);
    m_frame->setObjectName(QStringLiteral("Frame_check"));
    m_bandHeight = mmBox(props, "BandHeight_edit", 1000);
    m_columns = new QSpinBox(props);
    m_columns->setObjectName(QStringLiteral("Columns_edit"));
    m_columns->setRange(1, 20);
    m_columnWidth = mmBox(props, "ColumnWidth_edit");
    m_columnGap = mmBox(props, "ColumnGap_edit");
    form->addRow(QStringLiteral("Όνομα :"), m_name);
    form->addRow(QStringLiteral("Κείμενο / Πεδίο :"), m_text);
    form->addRow(QStringLiteral("Μορφή :"), m_format);
    form->addRow(QStringLiteral("Αριστερά :"), m_x);
    form->addRow(QStringLiteral("Πάνω :"), m_y);
    form->addRow(QStringLiteral("Πλάτος :"), m_w);
    form->addRow(QStringLiteral("Ύψος :"), m_h);
    form->addRow(QStringLiteral("Μέγεθος γραμμάτων :"), m_fontSize);
    form->addRow(QStringLiteral("Στοίχιση :"), m_align);
    form->addRow(m_bold);
    form->addRow(m_wrap);
    form->addRow(m_frame);
    form->addRow(QStringLiteral("Ύψος ζώνης :"), m_bandHeight);
    form->addRow(QStringLiteral("Στήλες ετικετών :"), m_columns);
    form->addRow(QStringLiteral("Πλάτος στήλης :"), m_columnWidth);
    form->addRow(QStringLiteral("Απόσταση στηλών :"), m_columnGap);
    left->addWidget(props);
    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Αποθήκευση"), this);
    m_save->setObjectName(QStringLiteral("store_btn"));
    auto *close = new QPushButton(QStringLiteral("Κλείσιμο"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    buttons->addWidget(m_save);
    buttons->addWidget(close);
    left->addLayout(buttons);
    root->addLayout(left);

    auto *scroll = new QScrollArea(this);
    m_preview = new QLabel(scroll);
    m_preview->setObjectName(QStringLiteral("Preview_lbl"));
    m_preview->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(m_preview);
    scroll->setWidgetResizable(true);
    root->addWidget(scroll, 1);

    // The connections come after the widgets are filled and ranged. Setting the range 1 to 20 on
    // m_columns moves its value from 0 to 1, and the first addItem() on m_align selects index 0;
    // connected earlier, both would run applyItem(), which ends by drawing into m_preview before
    // that label exists.
    connect(m_items, &QListWidget::currentRowChanged, this, &TReportDesigner_form::showItem);
    for (QLineEdit *e : {m_name, m_text, m_format})
        connect(e, &QLineEdit::editingFinished, this, &TReportDesigner_form::applyItem);
    for (QDoubleSpinBox *b : {m_x, m_y, m_w, m_h, m_fontSize, m_bandHeight, m_columnWidth, m_columnGap})
        connect(b, &QDoubleSpinBox::valueChanged, this, &TReportDesigner_form::applyItem);
    connect(m_columns, &QSpinBox::valueChanged, this, &TReportDesigner_form::applyItem);
    connect(m_align, &QComboBox::currentIndexChanged, this, &TReportDesigner_form::applyItem);
    for (QCheckBox *c : {m_bold, m_wrap, m_frame})
        connect(c, &QCheckBox::toggled, this, &TReportDesigner_form::applyItem);
    connect(addField, &QPushButton::clicked, this, [this] {
        // The new object goes into the band of the selected row, whether that row is the band or
        // an object in it. With no selection, or a blank field name, nothing is added.
        const ReportDesign::Item at = current();
        if (at.band < 0 || m_field->currentText().trimmed().isEmpty())
            return;
        const ReportDesign::Item made = m_design.addObject(at.band, ReportObject::Kind::Field, m_field->currentText().trimmed());
        fillItems();
        // The new item's row is not known in advance, so it is looked up in items() after the list
        // has been rebuilt; fillItems() must come first, or the row may not exist yet.
        m_items->setCurrentRow(int(m_design.items().indexOf(made)));
    });
    // Barcodes and pictures take their content from a field as well, so they share one handler.
    // `kind` is captured by value because the loop variable is gone by the time of the click.
    for (auto [button, kind] : {std::pair{addBarcode, ReportObject::Kind::Barcode}, std::pair{addPicture, ReportObject::Kind::Picture}})
        connect(button, &QPushButton::clicked, this, [this, kind] {
            const ReportDesign::Item at = current();
            if (at.band < 0 || m_field->currentText().trimmed().isEmpty())
                return;
            const ReportDesign::Item made = m_design.addObject(at.band, kind, m_field->currentText().trimmed());
            fillItems();
            m_items->setCurrentRow(int(m_design.items().indexOf(made)));
            refreshPreview();
        });
    connect(addLabel, &QPushButton::clicked, this, [this] {
        const ReportDesign::Item at = current();
        if (at.band < 0)
            return;
        const ReportDesign::Item made = m_design.addObject(at.band, ReportObject::Kind::Label, QStringLiteral("Ετικέτα"));
        fillItems();
        m_items->setCurrentRow(int(m_design.items().indexOf(made)));
    });
    connect(m_addNamed, &QPushButton::clicked, this, [this] {
        const ReportDesign::Item at = current();
        const QString name = m_named->currentText();
        if (at.band < 0 || name.isEmpty())
            return;
        const ReportDesign::Item made = m_design.addObject(at.band, ReportObject::Kind::Label, name);
        // The object gets its name before fillItems() runs, so the captions are made from the
        // finished object. The chosen name also serves as the label's first text.
        if (ReportObject *o = m_design.object(made))
            o->name = name;
        fillItems();
        m_items->setCurrentRow(int(m_design.items().indexOf(made)));
        refreshPreview();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // Read before fillItems(), since clearing the list loses the current row.
        const int row = m_items->currentRow();
        if (m_design.removeObject(current())) {
            fillItems();
            // Keeps the selection at the same place, or on the new last row: deleting row 7 of
            // rows 0 to 7 leaves 7 rows, and min(7, 6) selects 6. An empty list gives -1, which
            // means no selection.
            m_items->setCurrentRow(std::min(row, m_items->count() - 1));
            refreshPreview();
        }
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        // A failed save leaves the dialog open with the edits intact, so an accepted dialog means
        // the layout was written.
        if (saveLayout())
            accept();
    });
    connect(close, &QPushButton::clicked, this, &TReportDesigner_form::reject);

    // The dialog cannot refuse its own construction, so it reports the error, disables saving and
    // leaves m_loaded false; design() then returns without running it.
    if (!m_loaded) {
        ShowMessageBox(windowTitle(), error, QString(), true, false, false, QStringLiteral("Error"));
        m_save->setEnabled(false);
        return;
    }
    fillItems();
    // Selecting the first row fires showItem(), already connected above, and that fills the
    // property controls.
    m_items->setCurrentRow(0);
    refreshPreview();
}

void TReportDesigner_form::offerNamedObjects(const QStringList &names)
{
    m_named->clear();
    m_named->addItems(names);
    m_named->setVisible(!names.isEmpty());
    m_addNamed->setVisible(!names.isEmpty());
}

// Returns true only after a successful save. It is false when the user closes the dialog and also
// when the layout failed to load, in which case the constructor has already shown the reason.
bool TReportDesigner_form::design(const QString &fileName, const report::ReportTable &sample, QWidget *parent)
{
    TReportDesigner_form dialog(fileName, sample, parent);
    return dialog.m_loaded && dialog.exec() == QDialog::Accepted;
}

// Maps the selected row to the design's item at the same index. Without a valid row it returns a
// default Item, which callers recognise by a negative band or by a null object or band lookup.
ReportDesign::Item TReportDesigner_form::current() const
{
    const QList<ReportDesign::Item> all = m_design.items();
    const int row = m_items->currentRow();
    return row >= 0 && row < all.size() ? all.at(row) : ReportDesign::Item{};
}

void TReportDesigner_form::fillItems()
{
    m_showing = true;
    m_items->clear();
    // One row for each item, in the order of items(); sorting or filtering here would make
    // current() return the wrong item. Rows for objects are indented under their band's row.
    for (const ReportDesign::Item &item : m_design.items())
        m_items->addItem((item.object < 0 ? QString() : QStringLiteral("    ")) + m_design.caption(item));
    m_showing = false;
}

void TReportDesigner_form::showItem()
{
    const ReportDesign::Item item = current();
    const ReportObject *obj = m_design.object(item);
    const report::ReportBand *band = m_design.band(item);
    // Each setter below can emit a change signal. Without the flag, the first one would run
    // applyItem(), which would write the previous item's values, still in the other controls, into
    // the newly selected one.
    m_showing = true;
    for (QWidget *w : std::initializer_list<QWidget *>{m_name, m_text, m_format, m_x, m_y, m_w, m_h, m_fontSize, m_align, m_bold, m_wrap, m_frame})
        w->setEnabled(obj != nullptr);
    if (obj) {
        m_name->setText(obj->name);
        // The one text box stands for the field name or for the fixed text, depending on the kind.
        // applyItem() makes the same choice when writing back; the two must agree, or an edit
        // lands in the wrong member.
        m_text->setText(ReportDesign::bindsField(obj->kind) ? obj->field : obj->text);
        // A barcode's format is its symbology.
        m_format->setText(obj->kind == ReportObject::Kind::Barcode ? obj->symbology : obj->format);
        m_x->setValue(obj->rect.x());
        m_y->setValue(obj->rect.y());
        m_w->setValue(obj->rect.width());
        m_h->setValue(obj->rect.height());
        m_fontSize->setValue(obj->font.size);
        // Right is tested before centre, and whatever is neither shows as left.
        m_align->setCurrentIndex(obj->align & Qt::AlignRight ? 2 : obj->align & Qt::AlignHCenter ? 1 : 0);
        m_bold->setChecked(obj->font.bold);
        m_wrap->setChecked(obj->wrap);
        m_frame->setChecked(obj->frame);
    }
    if (band) {
        m_bandHeight->setValue(band->height);
        m_columns->setValue(band->columns);
        m_columnWidth->setValue(band->columnWidth);
        m_columnGap->setValue(band->columnGap);
    }
    m_showing = false;
}

// Writes every control back, whichever one changed, to the selected object and to the band, as far
// as each lookup finds one. Nothing is written while showItem() is filling the controls.
void TReportDesigner_form::applyItem()
{
    if (m_showing)
        return;
    const ReportDesign::Item item = current();
    if (ReportObject *obj = m_design.object(item)) {
        obj->name = m_name->text().trimmed();
        (ReportDesign::bindsField(obj->kind) ? obj->field : obj->text) = m_text->text();
        // For a barcode the format box holds the symbology, and an unknown one is not stored: the
        // object keeps its earlier symbology, so half-typed or misspelt text does not reach the
        // layout.
        if (obj->kind != ReportObject::Kind::Barcode)
            obj->format = m_format->text().trimmed();
        else if (report::isKnownSymbology(m_format->text()))
            obj->symbology = m_format->text().trimmed().toLower();
        obj->rect = QRectF(m_x->value(), m_y->value(), m_w->value(), m_h->value());
        obj->font.size = m_fontSize->value();
        obj->font.bold = m_bold->isChecked();
        obj->wrap = m_wrap->isChecked();
        obj->frame = m_frame->isChecked();
        // The combo sets only the horizontal part; the vertical bits are carried over from the
        // object. Left with vertical centre (0x81) becomes 0x82 when right is chosen.
        obj->align = Qt::Alignment(m_align->currentData().toInt()) | (obj->align & Qt::AlignVertical_Mask);
        // The caption may depend on what was just edited, so the row is rewritten in place, which
        // keeps the selection. The indent must match the one in fillItems().
        if (QListWidgetItem *row = m_items->currentItem())
            row->setText(QStringLiteral("    ") + m_design.caption(item));
    }
    if (report::ReportBand *band = m_design.band(item)) {
        band->height = m_bandHeight->value();
        band->columns = m_columns->value();
        band->columnWidth = m_columnWidth->value();
        band->columnGap = m_columnGap->value();
    }
    // The writes above go through pointers straight into the design, so it has to be told of the
    // change separately.
    m_design.touch();
    refreshPreview();
}

// Builds a new document from the current layout on each call, so unsaved edits show. Only the
// first page is drawn, at 110 dpi, which makes an A4 page about 909 pixels wide; a layout that
// gives no pages yields a null image and an empty preview.
QImage TReportDesigner_form::previewImage()
{
    report::ReportDocument doc(m_design.layout(), report::ReportData{m_sample, {}});
    return doc.pagesPerCopy() > 0 ? doc.pageImage(0, 110) : QImage();
}

void TReportDesigner_form::refreshPreview() { m_preview->setPixmap(QPixmap::fromImage(previewImage())); }

bool TReportDesigner_form::saveLayout()
{
    QString error;
    if (!m_design.save(&error)) {
        ShowMessageBox(windowTitle(), error, QString(), true, false, false, QStringLiteral("Error"));
        return false;
    }
    return true;
}

// Qt also routes Esc and the window's close button through reject(), so this one question covers
// them and the close button of the dialog. It is asked only when there are unsaved changes, and
// any answer but yes returns before the base call, which keeps the dialog open.
void TReportDesigner_form::reject()
{
    if (m_design.modified()
        && ShowMessageBox(windowTitle(), QStringLiteral("Οι αλλαγές δεν έχουν αποθηκευτεί. Κλείσιμο χωρίς αποθήκευση ;"), QString(), true, true,
                          false, QStringLiteral("Attention"))
            != mrYes)
        return;
    QDialog::reject();
}

} // namespace kovira
