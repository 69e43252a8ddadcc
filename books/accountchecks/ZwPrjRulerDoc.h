#pragma once

#include "cashflow/CZwPrjRuler.h"
#include "controls/grid/MSFlexGrid.h"
#include "controls/lists/QoListView.h"
#include "controls/lists/QoVrlDlg.h"
#include "documents/VrlDoc.h"

#include <QList>
#include <QPointer>

class QRadioButton;

// "科目组合规则表": the rules of one combination of account columns at a time (all rules when
// the data file knows one combination only).
class CZwPrjRulerDoc : public CVrlDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 509;

    // The combination shown: "1" in the columns it fills; empty for every rule.
    CZwPrjRuler pattern;
    int chosen = 0;

    void InitDefaults() override;
    // The combination to show, offered when the rules use more than one.
    int AskConditions(int openMode) override;
    void SaveConditions() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
};

class CZwPrjRulerView : public CQoListView {
    Q_OBJECT
public:
    explicit CZwPrjRulerView(CZwPrjRulerDoc* doc, QWidget* parent = nullptr);

    const QList<CZwPrjRuler>& Rules() const { return m_rules; }

    Q_INVOKABLE void OnInitialUpdate();
    void DefineColumns(QList<int>& widths, QStringList& captions) override;
    void FillItems() override;
    void BuildContextMenu(QMenu* menu) override;
    void GetIconIds(QList<unsigned>& ids) override { ids << 580 << 581; }
    int GetClipboardFormat() override { return 596; }
    int IsCmdAllowed(int commandId) override;
    int GetRegName(int& id, QString& title) override;
    int GetCopyTexts(QStringList& texts) override;
    void InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb) override;
    void AddItem() override;
    void ModifyItem() override;
    void OnDelete() override;

    // Each line a rule's record text, saved as a new rule in a transaction of its own.
    void PasteRows(const QStringList& lines);
    // Selects and focuses the first item of an equal rule; its index, -1 when none.
    int SelectRule(const CZwPrjRuler& rule);

private:
    // The rule of the item (its "序号").
    int ruleIndexOf(const QTreeWidgetItem* item) const;
    void rebuildSelecting(const QList<CZwPrjRuler>& rules);
    bool runDialog(bool addMode, const CZwPrjRuler& start, CZwPrjRuler& saved);

    QPointer<CZwPrjRulerDoc> m_doc;
    QList<CZwPrjRuler> m_rules;
    // Per account column of the list: -1 the main account, n auxiliary group n.
    QList<int> m_kinds;
};

// The rule's codes: row 1 the main account, then one row per auxiliary group of the chart,
// each with its complement mark in "补集".
class CZwPrjRulerGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    CZwPrjRulerGrid(CQodbs* db, QWidget* parent = nullptr);

    int addMode = 1;
    CZwPrjRuler rule;
    CZwPrjRuler old;
    // The groups shown, their codes the group numbers.
    QList<CQords> groups;

    void FillRows() override;
    QString GetCellValue(int row, int col) override;
    int GetColumnCount() override { return 3; }
    int AddsBlankRow() override { return 0; }
    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    // The field of a row: 0 the main account, 1 + group for a group row.
    int FieldOfRow(int row) const;
    // The rule as the rows give it.
    void ReadRule(CZwPrjRuler& out) const;

private:
    int tableOfRow(int row) const;
    CQodbs* m_db;
};

// The dialog 949.
class CZwPrjRulerDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 949;
    enum { IdGrid = 1154, IdForbidden = 1153, IdPermitted = 1155 };

    CZwPrjRulerDlg(const QString& unit, CQodbs* db, bool addMode, const CZwPrjRuler& rule, QWidget* parent = nullptr);

    CZwPrjRulerGrid* Grid() const { return m_grid; }
    QRadioButton* Permitted() const { return m_permitted; }
    // Loads the chart's auxiliary groups and lays out the grid; false (with the message shown)
    // when the chart has none.
    bool Prepare();
    int CheckAndAccept() override;

private:
    CZwPrjRulerGrid* m_grid = nullptr;
    QRadioButton* m_forbidden = nullptr;
    QRadioButton* m_permitted = nullptr;
};

CQoDocTemplate* MakeAccountRulesTemplate();
