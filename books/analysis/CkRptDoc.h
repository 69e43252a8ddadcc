#pragma once

#include "books/analysis/AnalysisRows.h"
#include "books/analysis/CkCaculate.h"
#include "documents/QoDoc.h"
#include "ledger/CCwBill.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>

struct QoPeriodMembers;
class CCwFxDlg;

// The analysis report: rows are combinations of codes (accounts, units and the items of
// auxiliary groups), value columns are formulas over period sums of the ledger. Used directly
// it is the summary table (账务汇总表); the balance, distribution and the other analysis tables
// derive from it.
class CCkRptDoc : public CQoDoc {
public:
    enum { kConditionCount = 98 };

    CCkRptDoc();

    void InitDefaults() override;
    // Shows the query dialog with the conditions; 1 with the answers taken, 0 when cancelled.
    int AskConditions(int openMode) override;
    void QueryRows() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    void AddRowToTotals(const QStringList& row, QList<double>& sums) override;
    void DefineVariables() override;
    // The current batch item becomes the allowed codes of the batch group; the account-class
    // leading stays only where it applies.
    void BeforeLoad() override;
    // A full reload: batch item, template, rows.
    void Requery() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    // The options "B" to "F" of provided or exported data.
    int GetOptions(QList<CQoAtrib>& list) override;
    int ApplyOptions(QList<CQoAtrib>& list) override;
    // A stored template whose key columns were built for other row keys or another mode gets
    // its key columns and header blocks again, and is stored so.
    void AdjustTemplate(CQoFormList& form) override;
    // A stored template is always taken: AdjustTemplate fits its key columns.
    int BuildDefaultTemplate() override;
    void DefineHeadNotes(CQoFormList& form) override;
    void BuildDefaultTopWords(CQoFormList& form) override;
    // Not split by unit when the units are a row key.
    int ExportToArchive(int unitMode, CQoArchive& parent, QList<CQoArchive>& entries, CCtrlThread* task,
                        int flags) override;
    // The year, and with the entry's choice 1 its twelve months, each reloaded on fixed
    // conditions and written into the archive below the entry; the items written, -1 on failure.
    int ExportAll(CQoArchive& entry, QList<CQoArchive>& entries, CCtrlThread* task, int flags) override;
    // Whether the archive takes the table by account and every auxiliary group in use (the
    // balance table) rather than by its own row keys.
    virtual bool ArchivesEveryAuxiliaryGroup() const { return false; }

    // The column editor's "…" beside a value column's formula: the first call (asked 0) only
    // says that a chooser is offered; later calls open the function wizard of the summary
    // reports on the formula and give its answer (the formula unchanged when cancelled).
    QString EditFormulaText(int* asked, const QString& formula) override;
    // The totals line of the tables whose balances show as a size beside a direction column.
    void BuildTotalsRow(int first, int end, QStringList& totalsRow) override;
    // How the totals line takes a value column of the caption: 0 a plain sum, 1 a size summed
    // with the sign of its row's direction and shown as a size, 2 the direction column; -1 for
    // every column of the tables that total the base's way.
    virtual int SignedTotalKind(const QString& caption) const
    {
        Q_UNUSED(caption);
        return -1;
    }
    bool SignsTotals() const { return SignedTotalKind(QStringLiteral("余额方向")) >= 0; }

    // Whether the options offer the carry-forward flag "E" (the interest, ageing and turnover
    // tables take every voucher and say no).
    virtual bool OffersCarryFlagOption() const { return true; }
    // The head fields of the report as (name, text) pairs, appended.
    virtual void GetHeadFields(QStringList& names, QStringList& texts);

    // The coded records of every used row key; list j for row key j.
    virtual void CollectRowKeys(QList<CCkKeyRecords>& lists);
    // The amount rows the column formulas need, one grouped query per ledger and year.
    virtual void ComputeAmounts(CQoPeriodAmounts& amounts);

    // Writes the fields into condition positions 0 to 89.
    void StoreConditions();
    // The key columns of the row keys, inserted from position 0.
    void AddKeyColumns(QList<CQoFormFormula>& columns);
    // Keeps only the value columns (identifier 0); their number.
    static int RemoveKeyColumns(QList<CQoFormFormula>& columns);
    // The header blocks of the key columns, appended last by every header-block step.
    void AddKeyColumnBlocks(CQoFormList& form);
    // The codes of the batch group that have ledger rows under the conditions, into the batch
    // items (index 0); their number, -1 without a batch group or when they cannot be read.
    int EnumerateBatchItems();
    // Runs every formula column once in collection mode and plans the amount queries.
    void CollectQueryCodes(CCkQueryPlan& plan);
    // Evaluates the formula columns on every body row; with the index of the amounts by row
    // key 0 when one was made already.
    void EvaluateAmountColumns(const CQoPeriodAmounts& amounts, std::shared_ptr<const CCkAmountIndex> index = {});
    // The filter of the amount queries and row keys.
    CQoSummaryFilter AnalysisFilter() const;
    // The name of group g: the auxiliary group's name, "科目" or "单位".
    QString GroupName(int g) const;
    // The row sign columns of the shown columns (formula containing "kmfx()").
    const CCkReportContext& Report() const { return m_report; }

    // ---- The conditions (the dialog fills them) ----
    QString periodFrom;
    QString periodTo;
    int rangeFlag = 0;
    int reportFamily = 0;
    int subKind = 0;
    CCwBill filters[2];
    int includeUnreviewed = 0;
    int carryFlag = -1;
    int amountUnit = 0;
    int deleteEmptyRows = 0;
    int dynamicHead = 0;
    int classLed = 0;
    std::array<int, kCkRowKeys> rowKeys;
    std::array<int, kCkRowKeys> keyLevels;
    int batchGroup = -1;
    int batchLevel = 0;
    int includeIntermediate = 0;
    // The codes a batch steps through (the query dialog enumerates them) and the current one.
    QStringList batchItems;
    int batchIndex = 0;
    int amountKind = 0;
    int directionFlag = 0;
    int amountColumnKind = 1;
    int amountDirection = 1;
    int columnGroup = -1;
    int columnLevel = 1;
    int removeEmptyColumns = 0;
    int totalColumn = 0;
    QString unitText;
    int accountClassLeading = 0;
    int commonDirection = 1;
    int adminUnits = 0;
    QList<CQords> groups;
    int groupCount = 0;
    bool unitsExist = false;
    // The data file of an earlier year by its offset; the data file's neighbour by default.
    std::function<QString(int offset)> yearFileName;

protected:
    // The conditions dialog of the interest, ageing and turnover tables: the fields put into
    // it, and after OK taken back with the fixed settings of those tables and stored.
    void PutAnalysisDialog(CCwFxDlg& dlg) const;
    void TakeAnalysisDialog(const CCwFxDlg& dlg);
    // The settings the analysis dialogs leave fixed: whole amounts of every voucher as tree
    // rows without empty ones, no batch, no column key; then stored in the conditions.
    void ApplyFixedAnalysisSettings();
    // A body row added to the totals by SignedTotalKind: nothing without row key 0, nor for a
    // row nested in an earlier one.
    void AddSignedRowToTotals(const QStringList& row, QList<double>& sums);
    // The default value columns of those tables, each "%s" of a text replaced by the module's
    // prefix ("xm" outside the accounting book): (column text, nFact, fewest, most decimals).
    struct CCkDefaultColumn {
        const char* text;
        int fact;
        int less;
        int more;
    };
    void AddDefaultValueColumns(QList<CQoFormFormula>& columns, std::initializer_list<CCkDefaultColumn> defaults) const;
    // A head field inserted before the last one (the amount unit).
    static void InsertHeadField(QStringList& names, QStringList& texts, const QString& name, const QString& text);

    // The period fields of a conditions dialog from the document's period, and back (the year of
    // the dialog's single period when it shows one).
    void PutPeriod(QoPeriodMembers& p) const;
    void TakePeriod(const QoPeriodMembers& p);
    // The book of the module: 1 the accounting book, 2 the cashier book, 4 and 5 indicators.
    int ModuleBook() const;
    bool IsGroupInUse(int g) const;
    // The variables of the allowed and excluded codes: codes, names and link words.
    void DefineFilterVariables();

    CCkReportContext m_report;
    CCkRowLayout m_layout;
    // The mode and the key groups the loaded template was built for.
    int m_classLedTemplate = 0;
    std::array<int, kCkRowKeys> m_templateKeys;
    // While a stored template is adapted: its shown key columns and shown columns before, and
    // whether all its key columns stood before its amount columns; -1 otherwise.
    int m_oldKeyColumns = -1;
    // The filter column a batch item was put into and the allowed codes it replaced.
    int m_batchColumn = -1;
    QString m_batchPattern;
    QString m_batchApplied;
    int m_oldShownColumns = -1;
    bool m_oldKeysFirst = false;
};

// The row keys and levels of a text such as "科目(2),单位": group names (or letters) in
// order, each with an optional level in ASCII or full-width brackets. false when a name is
// no group of the list.
bool ParseRowKeysText(const QList<CQords>& groups, const QString& text, std::array<int, kCkRowKeys>& keys,
                      std::array<int, kCkRowKeys>& levels);
