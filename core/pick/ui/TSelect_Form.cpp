/*
 * Shows the rows of a lookup in a grid and turns the focused row into an integer key. A kind must
 * be set before OpenDataset, which builds the model, hands it to the grid and restores the stored
 * layout; CloseDataset stores the layout while the grid still has its model, then drops both.
 * Enter in the grid, a double click and the select button all end in accept(), after which the
 * caller reads the key before closing the dataset.
 */
#include "core/pick/ui/TSelect_Form.h"

#include "core/ui/frame/FormFrame.h"
#include "core/pick/model/PickKinds.h"
#include "core/pick/model/PickModel.h"
#include "core/ui/grid/GridServices.h"

#include "core/ui/grid/GridStyles.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

TSelect_Form::TSelect_Form(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Select_Form"));
    // Only a title is asked for, so the window has no close button of its own and is left through
    // the grid, the two buttons or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    cxGrid1 = new PickGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    styles::applyGridSheet(cxGrid1, QStringLiteral("SelectForm_StyleSheet"));
    cxGrid1->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->view()->installEventFilter(this);
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            accept();
    });

    RecordsLabel = new QLabel(PickText::TooManyRows, this);
    RecordsLabel->setObjectName(QStringLiteral("RecordsLabel"));
    RecordsLabel->setWordWrap(true);
    QFont bold = RecordsLabel->font();
    bold.setBold(true);
    RecordsLabel->setFont(bold);
    RecordsLabel->hide();
    m_blink = new QTimer(this);
    m_blink->setInterval(1000);
    connect(m_blink, &QTimer::timeout, this, [this] {
        // The property is unset at first and reads as false, so the first tick colours the text
        // and the second clears it: a full blink takes two seconds.
        const bool lit = RecordsLabel->property("lit").toBool();
        RecordsLabel->setProperty("lit", !lit);
        RecordsLabel->setStyleSheet(lit ? QString() : QStringLiteral("color: #FF8D22;"));
    });

    btn_select = new QPushButton(QStringLiteral("Επιλογή [Enter]"), this);
    btn_select->setObjectName(QStringLiteral("btn_select"));
    btn_select->setAutoDefault(false);
    connect(btn_select, &QPushButton::clicked, this, &QDialog::accept);
    cxButton1 = new QPushButton(QStringLiteral("Επιστροφή [Esc]"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setAutoDefault(false);
    connect(cxButton1, &QPushButton::clicked, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(RecordsLabel, 1);
    bottom->addWidget(btn_select);
    bottom->addWidget(cxButton1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxGrid1, 1);
    layout->addLayout(bottom);
    resize(m_width, m_height);
}

TSelect_Form::~TSelect_Form() = default;

void TSelect_Form::Set_SP(int kind)
{
    const PickKind *k = pickKind(kind);
    if (!k)
        return;
    m_kind = k;
}

void TSelect_Form::Set_winTitle(const QString &title) { setWindowTitle(title); }

void TSelect_Form::Set_winWidth(int width)
{
    m_width = width;
    resize(m_width, m_height);
}

void TSelect_Form::Set_winHeight(int height)
{
    m_height = height;
    resize(m_width, m_height);
}

void TSelect_Form::OpenDataset(Database &db, const Params &params, const QString &userName)
{
    if (!m_kind)
        throw PickError(QStringLiteral("Δεν έχει οριστεί είδος αναζήτησης"));
    CloseDataset();
    auto *model = new PickModel(db, m_kind->procedure, params, pickViewColumns(m_kind->view), this);
    try {
        model->open();
    } catch (...) {
        // m_model is assigned only after open() succeeds, so a failed call leaves the form with no
        // dataset rather than a half-opened one.
        delete model;
        throw;
    }
    m_model = model;
    // Rows can still arrive after opening; each insertion checks atEnd() again, so header clicks
    // are enabled once reading is done.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TSelect_Form::updateSorting);
    cxGrid1->setUserName(userName);
    cxGrid1->setModel(m_model);
    m_layoutFile = userName.isEmpty() ? QString() : tableLayoutFile(userName);
    if (m_kind->keepsLayout && !m_layoutFile.isEmpty())
        StoreRestoreGridLayout(2, m_layoutFile, cxGrid1, m_kind->view);
    // Runs after the restore, because a stored layout could otherwise show columns that must stay
    // hidden from this user.
    cxGrid1->reapplyHiddenFields();
    updateSorting();
    if (m_model->rowCount() > 0)
        cxGrid1->setFocusedRow(0);
}

void TSelect_Form::CloseDataset()
{
    if (!m_model)
        return;
    if (m_kind && m_kind->keepsLayout && !m_layoutFile.isEmpty())
        StoreRestoreGridLayout(1, m_layoutFile, cxGrid1, m_kind->view);
    // The grid lets go of the model before it is deleted, so the view is not left pointing at a
    // freed object.
    cxGrid1->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
}

void TSelect_Form::updateSorting()
{
    // Sorting a list that is still being read would order only the rows read so far.
    cxGrid1->header()->setSectionsClickable(!m_model || m_model->atEnd());
}

int TSelect_Form::ShowMyModal()
{
    const int r = exec();
    m_blink->stop();
    return r == QDialog::Accepted ? 1 : 2;
}

// A missing field or a non-numeric value throws, so that a wrong field name is not mistaken for no
// choice. For example, a focused row holding 42 gives 42, a null gives 0 and the text "A7" throws.
int TSelect_Form::Get_ReturnValue() const
{
    if (!m_model)
        return 0;
    const int row = cxGrid1->focusedRow();
    if (row < 0 || row >= m_model->rowCount())
        return 0;
    if (!m_model->hasField(Temp_Fieldname))
        throw PickError(QStringLiteral("Η λίστα δεν έχει το πεδίο %1").arg(Temp_Fieldname));
    const QVariant v = m_model->fieldValue(row, Temp_Fieldname);
    if (v.isNull())
        return 0;
    bool ok = false;
    const int key = v.toInt(&ok);
    if (!ok)
        throw PickError(QStringLiteral("Το πεδίο %1 δεν είναι ακέραιος").arg(Temp_Fieldname));
    return key;
}

bool TSelect_Form::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the key before the grid's view does, and returning true keeps it from the
    // view. Other keys, Esc included, take their usual way.
    if (watched == cxGrid1->view() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSelect_Form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ApplyUserRights(this);
    cxGrid1->reapplyHiddenFields();
    // The protocol calls show() on the label while the dialog is still hidden, so the question is
    // whether it is shown within this form, not whether it is on screen.
    if (RecordsLabel->isVisibleTo(this))
        m_blink->start();
    cxGrid1->view()->setFocus();
}

} // namespace kovira
