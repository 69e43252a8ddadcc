/*
 * Keeps a code tree, a unit combo and the document's grid on the same code. The first update
 * builds and fills the tree and selects the data record's code; after that a new node or unit must
 * pass the document's SaveModified before anything reloads. Two flags steer the selection handler:
 * m_initialising makes it ignore selections the view sets itself, and m_confirm, when false, lets
 * one change through without the save question.
 */
#include "views/QosetFormView.h"

#include "codetables/CQosetModifyDlg.h"
#include "codetables/CQosetTree.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CTreeCombo.h"
#include "controls/lists/UnitHooks.h"
#include "documents/VrlDoc.h"
#include "views/ForthView.h"

#include <QComboBox>
#include <QResizeEvent>

CQosetFormView::CQosetFormView(int formId, CVrlDoc* doc, QWidget* parent) : CAppFormView(formId, doc, parent)
{
    // The unit combo stands where the design puts it; the base replaces it by a tree combo.
    auto* combo = new QComboBox(this);
    SetCtrlId(combo, kUnitComboId);
}

// Defined here because the unique_ptr member needs the complete CQosetModifyDlg to delete it.
CQosetFormView::~CQosetFormView() = default;

void CQosetFormView::SetItemDialog(CQosetModifyDlg* dlg)
{
    m_itemDlg.reset(dlg);
}

QComboBox* CQosetFormView::UnitCombo() const
{
    // Looked up by id on each call, since the base swaps the widget and a stored pointer would go
    // stale.
    return qobject_cast<QComboBox*>(FindCtrl(this, kUnitComboId));
}

void CQosetFormView::CreateViews()
{
    // InitViews calls this too; returning early keeps one tree and one signal connection.
    if (m_tree)
        return;
    m_tree = m_makeTree ? m_makeTree() : new CQosetTree;
    m_tree->setParent(this);
    SetCtrlId(m_tree, kTreeId);
    m_tree->SetTableType(m_tab);
    if (m_itemDlg) {
        m_itemDlg->SetTable(m_prototype, m_tab);
        m_tree->SetItemDialog(m_itemDlg.get());
    }
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { OnTreeSelChanged(); });
    m_tree->show();
}

int CQosetFormView::InitViews()
{
    CreateViews();
    CQodbs* db = GetDatabase();
    CQoset root(m_prototype);
    root.SetCode(QString());
    root.SetParent(QString());
    // Read before the tree is set up and put into its record after FillItems, so the tree opens on
    // the data record's node.
    const QString code = m_dataRecord ? m_dataRecord->GetCode() : QString();
    m_tree->Setup(db, root, m_tab, BoundUnitCode());
    InitUnitSelector(QStringLiteral("全部"));
    QWidget* unit = FindCtrl(this, kUnitComboId);
    // isHidden rather than isVisible, which is false as long as the parent window is not shown.
    // LayoutControls needs the result.
    m_unitShown = unit && !unit->isHidden();
    LayoutControls();
    m_tree->FillItems();
    m_tree->Record().SetCode(code);
    m_tree->SelectRecordCode();
    return 1;
}

void CQosetFormView::OnInitialUpdate()
{
    CAppFormView::OnInitialUpdate();
    m_initialising = 1;
    InitViews();
    m_initialising = 0;
}

void CQosetFormView::OnTreeSelChanged()
{
    CVrlDoc* doc = Document();
    if (!m_tree || m_tree->IsFilling() || IsUpdating() || m_initialising || !doc)
        return;
    // StoreSelection overwrites the record, so the old code must be taken first, both to detect a
    // change and to go back.
    const QString kept = m_tree->Record().GetCode();
    m_tree->StoreSelection();
    if (m_tree->Record().GetCode() == kept)
        return;
    if (m_confirm && !doc->SaveModified()) {
        // The operator kept the pending edits: the tree goes back to the node they belong to.
        m_tree->Record().SetCode(kept);
        // Selecting the node raises itemSelectionChanged again; the flag makes that nested call
        // return at once.
        m_initialising = 1;
        m_tree->SelectRecordCode();
        m_initialising = 0;
        return;
    }
    // A cleared flag covers one change only; the next one asks again.
    m_confirm = true;
    if (m_dataRecord)
        m_dataRecord->SetCode(m_tree->Record().GetCode());
    RefreshDataView();
    m_tree->setFocus();
}

void CQosetFormView::OnUnitChanged()
{
    CVrlDoc* doc = Document();
    const QString old = BoundUnitCode();
    if (m_tree)
        m_tree->StoreSelection();
    const QString chosen = CodeOfTreeCombo(qobject_cast<CTreeCombo*>(FindCtrl(this, kUnitComboId)));
    if (chosen == old)
        return;
    if (doc && !doc->SaveModified()) {
        // Back to the unit whose rows are shown.
        InitUnitSelector(QStringLiteral("全部"));
        return;
    }
    CAppFormView::OnUnitChanged();
    if (m_tree) {
        // SaveModified was already answered above, so the selection made after refilling must not
        // ask again.
        m_confirm = false;
        m_tree->FillItems();
        m_tree->SelectRecordCode();
        m_confirm = true;
        m_tree->setFocus();
    }
}

void CQosetFormView::RefreshDataView()
{
    CVrlDoc* doc = Document();
    if (!doc)
        return;
    auto* view = qobject_cast<CForthView*>(doc->FindView("CForthView"));
    if (!view)
        return;
    doc->SetReadOnlyFlag(1);
    view->OnRefresh();
    doc->SetReadOnlyFlag(doc->IsReadOnly());
}

void CQosetFormView::LayoutControls()
{
    // With m_top 0, a combo 24 high and a pane 400 high, the tree starts at 26 and is 374 high.
    const int w = width();
    int y = m_top;
    if (QWidget* unit = FindCtrl(this, kUnitComboId)) {
        if (m_unitShown) {
            unit->setGeometry(0, y, w, unit->sizeHint().height());
            y += unit->height() + 2;
        }
    }
    if (m_tree)
        m_tree->setGeometry(0, y, w, qMax(0, height() - y));
}

void CQosetFormView::resizeEvent(QResizeEvent* event)
{
    CAppFormView::resizeEvent(event);
    LayoutControls();
}
