/*
 * Shows the document's grid under a row of unit and period controls. Each change of unit or period
 * ends in Refetch, which reads the controls, hands the period to the document and has the grid
 * fetch again. The grid is only borrowed: the constructor makes it a child of the view and the
 * destructor releases it. The functions at the end register the document type with its frame, view
 * and toolbar.
 */
#include "exchange/QoDrvView.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "documents/DocTemplate.h"
#include "exchange/QoDrvDlg.h"
#include "exchange/QoDrvDoc.h"
#include "exchange/QoDrvGrid.h"
#include "foundation/records/CQoTableClass.h"
#include "sysadmin/GlDataType.h"
#include "views/FormChildFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

namespace {

// Refetch finds the controls by these ids rather than through stored pointers, so each must stay
// unique within the view.
constexpr int kDrvUnitLabel = 2000;
constexpr int kDrvUnitCombo = 2001;
constexpr int kDrvYearCombo = 2004;
constexpr int kDrvBeginMonth = 2008;
constexpr int kDrvBeginDay = 2009;
constexpr int kDrvEndMonth = 2011;
constexpr int kDrvEndDay = 2012;
constexpr int kDrvRangeBox = 2013;

QComboBox* drvViewCombo(QWidget* row, QHBoxLayout* layout, int id, int width)
{
    auto* combo = new QComboBox(row);
    SetCtrlId(combo, id);
    combo->setMinimumWidth(width);
    layout->addWidget(combo);
    return combo;
}

QString drvViewComboText(QWidget* view, int id, int length)
{
    // A missing combo gives an empty text. Only the leading characters are kept, so an item such
    // as "05月" would yield 05.
    auto* combo = qobject_cast<QComboBox*>(FindCtrl(view, id));
    return combo ? combo->currentText().left(length) : QString();
}

} // namespace

CQoDrvView::CQoDrvView(CQoDrvDoc* doc, QWidget* parent)
    : CAppFormView(kFormId, doc, parent), m_drvDoc(doc)
{
    m_conditionRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_conditionRow);
    row->setContentsMargins(8, 6, 8, 0);
    auto* unitLabel = new QLabel(QStringLiteral("单位："), m_conditionRow);
    SetCtrlId(unitLabel, kDrvUnitLabel);
    row->addWidget(unitLabel);
    drvViewCombo(m_conditionRow, row, kDrvUnitCombo, 220);
    // Hidden controls take no room in the row: without a unit selector the period moves left.
    drvViewCombo(m_conditionRow, row, kDrvYearCombo, 80);
    drvViewCombo(m_conditionRow, row, kDrvBeginMonth, 60);
    drvViewCombo(m_conditionRow, row, kDrvBeginDay, 60);
    auto* range = new QCheckBox(QStringLiteral("至"), m_conditionRow);
    SetCtrlId(range, kDrvRangeBox);
    row->addWidget(range);
    drvViewCombo(m_conditionRow, row, kDrvEndMonth, 60);
    drvViewCombo(m_conditionRow, row, kDrvEndDay, 60);
    row->addStretch();
    m_period.emptyDayAllowed = 0;
    if (doc) {
        m_grid = doc->Grid();
        m_grid->setParent(this);
        SetCtrlId(m_grid, kGridId);
        doc->AddView(this);
    }
}

CQoDrvView::~CQoDrvView()
{
    // The grid belongs to the document and outlives this window.
    if (m_grid) {
        // Qt deletes a widget's children along with it, while the document holds the grid in a
        // unique_ptr. Without this release the grid would be deleted twice.
        m_grid->hide();
        m_grid->setParent(nullptr);
    }
    if (m_drvDoc)
        m_drvDoc->RemoveView(this);
}

void CQoDrvView::OnInitialUpdate()
{
    if (m_drvDoc) {
        const CQoDrvDoc::Choices& choices = m_drvDoc->choices;
        const QString begin = choices.begin;
        const QString end = choices.end;
        // Set before the base class's initial update. "20240131" splits into 2024, 01 and 31. The
        // year is taken from the begin alone, as both ends of the period share one year combo.
        m_period.year = begin.left(4);
        m_period.monthFrom = begin.mid(4, 2);
        m_period.dayFrom = begin.mid(6, 2);
        m_period.monthTo = end.mid(4, 2);
        m_period.dayTo = end.mid(6, 2);
        m_period.rangeEndShown = choices.range ? 1 : 0;
    }
    CAppFormView::OnInitialUpdate();
    InitUnitSelector(QStringLiteral("全部"));
    if (m_drvDoc) {
        CQoDrvData& data = m_drvDoc->Grid()->m_data;
        data.m_db = GetDatabase();
        // The reader points at the document's own unit. OnUnitChanged reloads that object in
        // place, so the pointer needs no renewal.
        data.m_unit = &m_drvDoc->Unit();
    }
    layoutGrid();
    Refetch();
}

void CQoDrvView::Refetch()
{
    // Changes made while the view is updating do not fetch; OnInitialUpdate therefore calls
    // Refetch itself at its end.
    if (!m_drvDoc || IsUpdating())
        return;
    const QString year = drvViewComboText(this, kDrvYearCombo, 4);
    // Year, month and day are joined to the form the document keeps: 2024, 03 and 05 give
    // 20240305.
    const QString begin = year + drvViewComboText(this, kDrvBeginMonth, 2) + drvViewComboText(this, kDrvBeginDay, 2);
    const QString end = year + drvViewComboText(this, kDrvEndMonth, 2) + drvViewComboText(this, kDrvEndDay, 2);
    auto* range = qobject_cast<QAbstractButton*>(FindCtrl(this, kDrvRangeBox));
    // An unchecked or missing box means a single day; the end is still passed, and the document
    // remembers it.
    m_drvDoc->SetPeriod(begin, end, range && range->isChecked());
    m_drvDoc->Grid()->SetupColumns();
}

void CQoDrvView::OnPeriodComboChanged(int comboId)
{
    // The base class goes first, so that Refetch reads the controls after it has dealt with the
    // change.
    CAppFormView::OnPeriodComboChanged(comboId);
    Refetch();
}

void CQoDrvView::ShowDayCombos()
{
    CAppFormView::ShowDayCombos();
    Refetch();
}

void CQoDrvView::OnUnitChanged()
{
    CAppFormView::OnUnitChanged();
    if (!m_drvDoc)
        return;
    // The new unit must be loaded before the fetch, which reads it through the reader's pointer.
    m_drvDoc->Unit().LoadByCode(GetDatabase(), m_drvDoc->GetUnitCode());
    Refetch();
}

void CQoDrvView::layoutGrid()
{
    const int top = m_conditionRow->sizeHint().height() + 4;
    m_conditionRow->setGeometry(0, 0, width(), top);
    // The grid keeps its corner and reaches one pixel past the right and bottom edges.
    if (m_grid)
        m_grid->setGeometry(0, top, width() + 1, std::max(0, height() - top + 1));
}

void CQoDrvView::resizeEvent(QResizeEvent* event)
{
    CAppFormView::resizeEvent(event);
    layoutGrid();
}

CQoDocTemplate* MakeDrvDocTemplate()
{
    RegisterFrameToolBar(CQoDrvDoc::kTemplateKey, {CQoDrvDoc::kChooseSourceCommand, 0, QoCmd::Help});
    // The toolbar above, the frame and the template all use the same key. The cast gives null for
    // another kind of document, which the view's constructor accepts.
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CQoDrvDoc; },
                              []() -> CQoChildFrm* { return new CFormChildFrm(CQoDrvDoc::kTemplateKey); },
                              [](CVrlDoc* doc) -> QWidget* { return new CQoDrvView(qobject_cast<CQoDrvDoc*>(doc)); },
                              CQoDrvDoc::kTemplateKey, 0);
}

void InstallDrvDocument()
{
    // The interface definitions are a management table of every data file.
    static bool tablesAdded = false;
    // The table class and the management table are added once however often this is called; the
    // template and the password question are simply set again.
    if (!tablesAdded) {
        tablesAdded = true;
        QoRegisterTableClasses<CQoDrvTable>();
        AddManagementTableSource([](QList<CQoTable>& out) { out << CQoTable{0, CQoDrv()}; });
    }
    SetManagementTemplate(CQoDrvDoc::kTemplateKey, &MakeDrvDocTemplate);
    InstallDrvPasswordQuestion();
}
