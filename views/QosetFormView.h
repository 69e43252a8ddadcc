#pragma once

#include "codetables/CQoset.h"
#include "views/AppFormView.h"

#include <functional>
#include <memory>

class CQosetModifyDlg;
class CQosetTree;
class QComboBox;

// The left pane of a document window that shows a code table as a tree: choosing a node hands
// its code to the view's data record and makes the document's grid reload; choosing another
// unit in the unit combo (2001, "全部" for all units) fills the tree again. Both first let the
// document save or drop its pending edits, and go back when the operator cancels.
class CQosetFormView : public CAppFormView {
    Q_OBJECT
public:
    enum { kTreeId = 1401, kUnitComboId = 2001 };
    using TreeMaker = std::function<CQosetTree*()>;

    CQosetFormView(int formId, CVrlDoc* doc, QWidget* parent = nullptr);
    ~CQosetFormView() override;

    // ---- What the derived view sets before CreateViews ----
    void SetTreeMaker(TreeMaker maker) { m_makeTree = std::move(maker); }
    void SetRecordPrototype(const CQoset& record) { m_prototype = record; }
    void SetTableType(int nTab) { m_tab = nTab; }
    int TableType() const { return m_tab; }
    // The item dialog that adds and changes codes; the view owns it.
    void SetItemDialog(CQosetModifyDlg* dlg);
    CQosetModifyDlg* ItemDialog() const { return m_itemDlg.get(); }
    // The record whose code follows the tree's selection (not owned).
    void SetDataRecord(CQoset* record) { m_dataRecord = record; }
    // Whether the document is asked to save before the grid follows a new node.
    void SetConfirm(bool on) { m_confirm = on; }

    CQosetTree* Tree() const { return m_tree; }
    QComboBox* UnitCombo() const;
    int IsInitialising() const { return m_initialising; }

    // Makes the tree (from the maker, else a plain code-table tree) and the unit combo.
    virtual void CreateViews();
    // The unit filter, then the tree filled and its record's node selected; 1.
    virtual int InitViews();
    // The document's grid queries its rows again.
    virtual void RefreshDataView();
    virtual void OnTreeSelChanged();
    void OnUnitChanged() override;
    void OnInitialUpdate() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Places the unit combo and the tree from the given top edge down.
    virtual void LayoutControls();
    int m_top = 0;

private:
    TreeMaker m_makeTree;
    CQoset m_prototype;
    int m_tab = 0;
    CQosetTree* m_tree = nullptr;
    std::unique_ptr<CQosetModifyDlg> m_itemDlg;
    CQoset* m_dataRecord = nullptr;
    int m_initialising = 1;
    bool m_confirm = true;
    bool m_unitShown = false;
};
