#pragma once

#include "cashflow/CashFlowItems.h"
#include "codetables/CQosetTree.h"
#include "documents/VrlDoc.h"
#include "views/QosetFormView.h"

class CQoDocTemplate;
class CQodbs;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

// The document of "现金流量项目": it remembers the item last chosen and, on a data file
// without items, installs the default list for the chart of accounts.
class CCshfDoc : public CVrlDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 103;
    void InitDefaults() override;
};

// The item tree with the node " 现金和现金等价物" for the accounts of cash after the items.
class CCshfTree : public CQosetTree {
    Q_OBJECT
public:
    using CQosetTree::CQosetTree;
    void FillItems() override;
    // Whether the cash node is the selected one.
    bool IsCashNodeSelected() const;
};

// The editor: the items on the left, the accounts of the chosen item on the right with their
// direction and direct-payment mark, and the commands that change, check, export, import,
// clear and replace them.
class CCshfFormView : public CQosetFormView {
    Q_OBJECT
public:
    enum {
        kList = 1302, kDirection = 1307, kHide = 1165, kAccount = 1304, kPick = 1314, kName = 1311,
        kAdd = 1305, kModify = 1312, kDelete = 1313, kCheck = 1315, kExport = 1316, kImport = 1317,
        kClear = 1318, kTemplate = 1319, kHelp = 1306
    };

    explicit CCshfFormView(CCshfDoc* doc, QWidget* parent = nullptr);

    CCshfTree* ItemTree() const;
    QTreeWidget* LinkList() const { return m_list; }
    QComboBox* DirectionCombo() const { return m_direction; }
    QLineEdit* AccountEdit() const { return m_account; }
    QCheckBox* HideBox() const { return m_hide; }

    Q_INVOKABLE void OnInitialUpdate() override;
    void OnTreeSelChanged() override;
    void RefreshDataView() override;

    // 0 with the cash node chosen, 1 with an item.
    int IsFlowItemSelected() const;
    void RefreshLinkList();
    void UpdateLinkControls();
    // The selected row as a link (with the accounts split when asked); the form's link.
    CQords GetSelectedLink(bool withAccount) const;
    CQords GetFormLink() const;

    void OnAccountCodeChange();
    void OnPickAccount();
    void SaveLinkFromForm(bool add);
    void OnDeleteLink();
    void OnCheckLinks();
    void OnExportItems();
    void OnImportItems();
    void OnClearItems();
    void OnChangeTemplate();

protected:
    void LayoutControls() override;

private:
    bool checkRight(bool change);
    bool confirmReplace();
    void refillTree();
    QString chooseFile(bool open);

    CCashFlow m_record;
    QList<CQords> m_links;
    bool m_fiscalColumn = false;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_direction = nullptr;
    QCheckBox* m_hide = nullptr;
    QLineEdit* m_account = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_help = nullptr;
    QWidget* m_panel = nullptr;
};

CQoDocTemplate* MakeCashFlowEditorTemplate();

// The items and links of every unit into a new SQLite file at path, put in place only when
// whole; a failure shows "创建数据文件“%s”失败！" and leaves a file of that name as it was.
bool ExportCashFlowItems(CQodbs* db, const QString& path);
