#pragma once

#include "reports/module/ReportDataFile.h"
#include "shell/QoDataType.h"

#include "foundation/records/CQords.h"

#include <QString>

// 报表: the report module as the application knows it: its identity, rights, log tasks and
// tables, its part in upgrades, new year files and unit imports, and its catalogue in the
// function tree.
class CBbDataType : public CQoDataType {
public:
    void RegisterTemplates() override;
    void GetTables(QList<CQoTable>& out) override;
    // Adds the secondary-host columns to a data file whose header table lacks them.
    int UpgradeDataFile(CQodbs* db, int version, int build) override;
    // Removes the year sub-tables outside the new file's years and writes the directory rows
    // of the periods of those years.
    int PrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod) override;
    // The directory's master entries travel with the report definitions; the target keeps only
    // the sub-tables of the year.
    int CopyYearlessData(CQodbs* target, CQodbs* source, int year) override;
    void GetRights(QStringList& codes, QStringList& names) override;
    // The report functions of formulas (dir, get, sum …) and the report macros (#d, #y …).
    int CallFunction(CCaculate* calc, const QString& name, const QString& args, QString& value, int& type) override;
    void AddFormulaVariables(QList<CQords>& vars) override;
    void GetTaskNames(QList<int>& tasks, QStringList& names) override;
    // Merges the source's report definitions, then copies the unit's sub-table figures.
    int ChangeUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source) override;

    // ---- The data archive and data provision (BbProvide.cpp) ----
    // One archive entry "QobbDoc_<number>" per report, in directory order; the list's size, -1
    // when the directory cannot be read.
    int GetProvidableItems(CQodbs* db, QList<CQoArchive>& items) override;
    // A report entry is written by a report document without a window (its unit chapters
    // appended to subEntries): the pages written, -1 on failure; 0 for another module's entry.
    int GetProvideItemInfo(CQodbs* db, CQoArchive& entry, QList<CQoArchive>& subEntries, CCtrlThread* task,
                           CQoPdfDoc& pdf) override;
    // The group "会计报表" (key "bb") with one item "bb_<number>" per report, when there is a
    // report; the list's size, -1 when the directory cannot be read.
    int GetProvideFormats(CQodbs* db, QList<CQoProvide>& items) override;
    // The group "bb": every ticked report's sub-table of the target's period and unit as a
    // sheet "<number>_<name>" of "<base name>(报表).xlsx". The file is written only when every
    // sheet was; a failure clears the target's flag. Answers the flag.
    int ProvideItem(CQodbs* db, const CQoProvide& item, CQoProvideTarget& target) override;

    // ---- The catalogue in the function tree ----
    void AddTreeImages(QList<int>& imageIds) override;
    int GetClipboardFormat() override;
    // The key of a catalogue item: its report number and sub-table number.
    int GetItemText(QStringList& texts, QTreeWidgetItem* item) override;
    // Every report as "(n)name" with its sub-tables below it, level by level; a report the
    // operator is denied is left out (shown unticked while rights are set).
    void FillTree(QTreeWidget* tree, QTreeWidgetItem* top) override;
    void OnContextMenu(QMenu* menu, int reserved) override;
    int IsCommandEnabled(int commandId, int reserved) override;
    int OnTreeNew(QTreeWidgetItem* item) override;
    int OnTreeModify(QTreeWidgetItem* item) override;
    int OnTreeOpen(QTreeWidgetItem* item) override;
    // A report or sub-table opens on a double click, sub-tables below it or not.
    int OpensOnDoubleClick(QTreeWidgetItem* item) override;
    // Deletes a report or a numbered sub-table after the question, logged; the sub-tables of
    // fixed periods are refused, a report with a write password first asks for it.
    int DeleteItem(QTreeWidgetItem* item) override;

    // 报表计算 and 按核算单位汇总报表 on the catalogue, a report or a sub-table (the selected
    // item for null): rights, the question or the period, the run, the closing message.
    int OnCommand(int commandId, int reserved) override;
    void CalculateReports(QTreeWidgetItem* item);
    void SumReportsByUnit(QTreeWidgetItem* item);
    // Operator access from the rights tree: an unticked report (or module) item becomes a
    // disabled menu entry of the tree's operator (flag = the report number, 0 for the module),
    // for the item, everything below it and its ancestors as they now show; each entry is
    // written in its own transaction, a failed one is shown.
    void SetItemMenuRight(QTreeWidget* tree, QTreeWidgetItem* item, int enable) override;
    void ApplyAccessToSubtree(QTreeWidget* tree, QTreeWidgetItem* item, int enable);
    void ApplyAccessToAncestors(QTreeWidget* tree, QTreeWidgetItem* item, int enable);

    // 粘贴 (structure only 0): a copied whole report becomes a new report of the open data file;
    // 粘贴子表结构 (1): the copied item's sub-table entries go below the item (the selected one
    // for null). The copied item may come from another data file.
    int PasteReport(int structureOnly, QTreeWidgetItem* item);

    // The period of a batch over the whole catalogue: "", a year, year and month, or a date.
    virtual bool AskBatchPeriod(QString& filter);

    // Adds the sub-tables of report nNo below prefix under parent: numbered levels in numeric
    // order, period codes in directory order.
    void AddSubTableItems(int nNo, const QString& prefix, QTreeWidget* tree, QTreeWidgetItem* parent,
                          const QList<CQords>& rows);
    // Selects the catalogue item of the key (report number, then the sub-table levels), or the
    // last item of the deepest level that matched.
    void SelectReportItem(const QStringList& key);

    // The cells last copied from a report view, shared by every report window.
    QString copyText;

private:
    void RunBatch(QTreeWidgetItem* item, bool sumByUnit);
    bool WriteAccessEntry(QTreeWidget* tree, int flag, int enable);
};

// Context menu commands of the catalogue.
inline constexpr int kBbCmdPasteStructure = 43351;
inline constexpr int kBbCmdCalculate = 43355;
inline constexpr int kBbCmdSumByUnit = 43356;
// The private clipboard format of copied catalogue items.
inline constexpr int kBbClipboardFormat = 531;
// The icon of a sub-table without sub-tables below it.
inline constexpr int kBbLeafIcon = 525;

// The key texts of a catalogue item (the selected item for null): the path below the module
// node, each text reduced to what stands between its first character and its first ")". The
// depth: 0 the module node, 1 a report, 2 and more sub-tables, -1 outside the catalogue.
int ParseReportTreePath(QStringList& texts, QTreeWidgetItem* item);
// Report number -1 and "" for no texts; else the number of the first text and the rest
// joined with "\".
void BuildReportKey(const QStringList& texts, int& nNo, QString& sSubNo);
void SplitReportKey(QStringList& texts, int nNo, const QString& sSubNo);

// Registers the report tables, the report services of the formula calculator and this module's
// data type in place of the stand-in.
void InstallReportModule();
