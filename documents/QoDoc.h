#pragma once

#include "documents/FormList.h"
#include "documents/PageSet.h"
#include "documents/VrlDoc.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class CQoArchive;
class CQoDocCalculator;
class CQoPdfDoc;

// The table document: a document whose content is one table laid out by a template kept in the
// data file. A subclass gives the default layout (columns, header blocks, header and footer
// fields), the query that fills the body and its own checks; the views draw, edit and print
// what it holds through the operations below. It adds the template (stored and complete, or
// the defaults) and its print settings, arrays derived from the template for every column, the
// body of cell texts with a validity flag per shown cell, the editable header and footer fields
// as cells, cell access with number formatting, the compact format, column freezing and the
// print start page, and the column formulas, scaling, totals, sorting and validation.
//
// A cell is addressed by (row, column, area): "TEXT" the body (column: a shown position, or
// shown count + n for extra cell n), "HEAD" the header (column: the position in the row's
// field map), any other area the footer.
class CQoDoc : public CVrlDoc {
    Q_OBJECT
public:
    CQoDoc();
    ~CQoDoc() override;

    // ---- What a document kind overrides ----
    // The title and packed flags of a template without a stored directory row.
    virtual void SetDefaultTitle(CQoFormList& form);
    // The template number of the layout (base: the request's).
    virtual int GetFormNumber();
    // Replaces the template's columns by the document's default columns.
    virtual void DefineColumns(CQoFormList& form);
    // Whether the document's template holds every column the defaults require; 0 when one is
    // missing.
    virtual int BuildDefaultTemplate();
    virtual void AdjustTemplate(CQoFormList& form);
    // Sets each column's shown state from IsColumnShownByDefault; 1.
    virtual int ApplyShownColumns(CQoFormList& form);
    // 1 the column must be shown, 0 hidden, 2 its stored state is kept (base).
    virtual int IsColumnShownByDefault(const CQoFormList& form, int column);
    virtual void DefineHeadNotes(CQoFormList& form);
    // Whether the template's editable header/footer fields are those of the defaults.
    virtual int MergeDefaultHeadNotes();
    virtual void InitPageSettings(CQoPageSet* pageSet);
    // Queries the rows again; the template and its arrays stay.
    virtual void Requery();
    virtual int CompileColumnFormulas(CQoDocCalculator& calc, QList<int>& targets, QStringList& formulas);
    virtual void EvaluateColumnFormulas(CQoDocCalculator& calc, const QList<int>& targets, const QStringList& formulas,
                                        QStringList& row, int rowIndex);
    virtual void CalculateColumns();
    virtual void ScaleNumberColumns();
    virtual void NewBlankRow(QStringList& row, QString& flags);
    virtual void InitBlankBody();
    virtual void OnHeadFootCell(int fieldIndex, QString* text, int flag);
    // One header block per shown column.
    virtual void BuildDefaultTopWords(CQoFormList& form);
    virtual void BeforeColumnArrays(CQoFormList& form);
    // A header block for each of the columns of the identifiers that is shown.
    virtual void AddTopWordsForColumns(CQoFormList& form, const QList<int>& identifiers);
    virtual void GetCellEditInfo(int row, int column, const QString& area, QString& text, QString& valueType,
                                 int& length, int& decimals);
    virtual void SetCellText(int row, int column, const QString& area, const QString& text);
    // n > 0 appends blank rows, n < 0 removes the last ones; the body keeps at least one row.
    virtual void InsertRows(int n);
    virtual void ShiftRowsInBlock(int position, int blockEnd, int n);
    // Whether the properties sheet shows page n (1 columns, 2 column-head blocks, 3 head and
    // foot fields); base 1.
    virtual int ShowsPropertyPage(int page);
    // Asked before a changed template is stored; 0 refuses (base 1).
    virtual int AcceptTemplateChange(int one, int changeCode, int itemIndex, const CQoFormList& changed,
                                     const CQoFormList& old);
    virtual QPair<int, int> GetTotalsLabelSpan();
    virtual QString GetSummaryText(int filledRows, const QStringList& totalsRow, int flag);
    virtual int ValidateCell(int row, int column, const QString& text);
    virtual int CheckCellValue(int row, int column, QString& text, QString& companion);
    virtual int CheckCells(int show);
    virtual int IsRowFilled(int row, int column);
    virtual void ApplyCompactFormat(int on);
    // 1 lets a stored part of the template (1 columns, 2 header blocks, 3 header/footer
    // fields) be used, 0 always takes the defaults.
    virtual int UsesSavedTemplatePart(int part);
    virtual QString EditFormulaText(int* available, const QString& formula);
    virtual int AllowSaveAs(const QString& path, int fileType);
    virtual void BuildTotalsRow(int first, int end, QStringList& totalsRow);
    virtual void AddRowToTotals(const QStringList& row, QList<double>& sums);
    virtual int CountFilledRows(int first, int end);
    virtual QString GetCellTip(int row, int column, const QString& area, int* flag);
    // The extra cell (0-based among the extra cells) shown for the column; -1 none.
    virtual int GetCompanionCell(int column);
    virtual QString GetCellText(int row, int column, const QString& area);
    virtual void ToggleMode();
    // The calculator of the column formulas (a document of the books brings its own).
    virtual std::unique_ptr<CQoDocCalculator> MakeCalculator();

    // ---- Overrides of the base document ----
    void InitDocument() override;
    int LoadData() override;
    void AfterLoad() override;
    void FillBody(int query) override;
    void FillBlank() override;
    int HasUnsavedChanges(QString& prompt) override;
    int Reload() override;
    int DoFileSave() override;
    int SaveModified() override;
    bool OnCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) override;

    // ---- Export ----
    using CVrlDoc::SaveAs;
    // Draws the document into the open PDF document: a title, the header fields, the ruled grid
    // with the column-header blocks, the body rows wrapped into their columns, totals, footer
    // fields and page numbers that continue the document's count. The entry "SaveAsInter" takes
    // the page settings' paper and margins, any other the archive's A4 landscape; its page count
    // grows by the pages drawn. A document without rows draws nothing. Returns 1.
    virtual int SaveAs(CQoArchive& entry, CQoPdfDoc& pdf);

    // ---- Other operations ----
    void ClearArrays();
    // Whether a view of the document holds typed entries not yet saved (never while the
    // document is read-only).
    int IsViewEditing() const;
    // The views' typed entries were saved or given up.
    void ForgetViewEdits();
    int IsRowBlank(int row) const;
    int AllRowsBlank() const;
    int IsRowAllZero(int row) const;
    int IsColumnBlank(int column) const;
    // The shown position (or template index) of the column with the identifier; -1 when it
    // is not shown (or absent).
    int ShownColumnIndex(int identifier, const CQoFormList* form = nullptr) const;
    int ColumnIndex(int identifier, const CQoFormList* form = nullptr) const;
    int RemoveShownColumn(int column);
    bool FindHeadFootField(const QString& name, int& side, int& row, int& position) const;
    void ForEachHeadFootCell(int flag);
    // Sorts the body rows by the scheme; with no valid column, "没有指定按哪栏排序！".
    void SortRows(const QString& scheme);

    // ---- What the views read ----
    int ShownCount() const { return m_shownCount; }
    int ExtraCells() const { return m_extraCells; }
    int TotalsRowCount() const { return m_totalsRows; }
    int NoSeparators() const { return m_noSeparators; }
    void SetNoSeparators(int on) { m_noSeparators = on; }
    int FreeFreezeModes() const { return m_freeFreezeModes; }
    int FreezeMode() const { return m_freezeMode; }
    int FrozenColumns() const { return m_frozenColumns; }
    void SetFreeze(int mode, int columns)
    {
        m_freezeMode = mode;
        m_frozenColumns = columns;
    }
    CQoFormList& Template() { return m_template; }
    const CQoFormList& Template() const { return m_template; }
    CQoPageSet& PageSettings() { return m_pageSet; }
    const QList<int>& Widths() const { return m_widths; }
    const QList<int>& ColumnMap() const { return m_columnMap; }
    const QList<int>& CompanionCells() const { return m_companion; }
    int RowCount() const { return int(m_rows.size()); }
    const QList<QStringList>& Rows() const { return m_rows; }
    QList<QStringList>& Rows() { return m_rows; }
    const QStringList& RowFlags() const { return m_rowFlags; }
    QStringList& RowFlags() { return m_rowFlags; }
    int HeadRowCount(int side) const { return int((side ? m_footMap : m_headMap).size()); }
    const QList<int>& FieldMap(int side, int row) const { return (side ? m_footMap : m_headMap).at(row); }
    const QStringList& HeadFootCells(int side, int row) const { return (side ? m_footCells : m_headCells).at(row); }
    const QString& HeadFootFlags(int side, int row) const { return (side ? m_footFlags : m_headFlags).at(row); }
    // The flags of a header or footer row; empty for a row that has none.
    QString HeadFootFlagsOrEmpty(int side, int row) const
    {
        const QStringList& flags = side ? m_footFlags : m_headFlags;
        return row >= 0 && row < flags.size() ? flags.at(row) : QString();
    }
    QString RowCountWord() const { return m_rowCountWord; }
    // The arrays kept per template column.
    QString Alignment(int templateColumn) const { return m_alignment.value(templateColumn); }
    QString ValueType(int templateColumn) const { return m_valueType.value(templateColumn); }
    int FieldLength(int templateColumn) const { return m_fieldLength.value(templateColumn); }
    int MostDecimals(int templateColumn) const { return m_mostDecimals.value(templateColumn); }
    int FewestDecimals(int templateColumn) const { return m_fewestDecimals.value(templateColumn); }
    int ColumnKind(int templateColumn) const { return m_columnKind.value(templateColumn); }
    int Scale(int templateColumn) const { return m_scale.value(templateColumn); }
    int TotalMode(int templateColumn) const { return m_totalMode.value(templateColumn); }
    QString Formula(int templateColumn) const { return m_formula.value(templateColumn); }
    int WrapMode(int templateColumn) const { return m_wrapMode.value(templateColumn); }
    int Abbreviate(int templateColumn) const { return m_abbreviate.value(templateColumn); }
    // Whether the shown column (by position) is a number column.
    bool IsNumberColumn(int column) const;
    // A number of the shown column as the window shows it: the column's decimals and thousands
    // separators (none where the document shows none). Other texts unchanged.
    QString ShownNumberText(int column, const QString& text) const;
    // The stored template lacked a column the defaults require: the defaults are shown, and the
    // stored template stays as it is.
    bool UsesDefaultsForIncompleteTemplate() const { return m_incompleteTemplate; }

protected:
    int m_shownCount = 0;
    int m_extraCells = 0;
    int m_totalsRows = 0;
    int m_noSeparators = 0;
    int m_freeFreezeModes = 0;
    int m_freezeMode = 0;
    int m_frozenColumns = 0;
    CQoFormList m_template;
    QList<int> m_widths;
    QList<int> m_columnMap;
    QList<int> m_companion;
    QStringList m_alignment;
    QStringList m_valueType;
    QList<int> m_fieldLength;
    QList<int> m_mostDecimals;
    QList<int> m_fewestDecimals;
    QList<int> m_columnKind;
    QList<int> m_scale;
    QList<int> m_totalMode;
    QStringList m_formula;
    QList<int> m_wrapMode;
    QList<int> m_abbreviate;
    QList<QStringList> m_rows;
    QStringList m_rowFlags;
    QList<QList<int>> m_headMap;
    QList<QList<int>> m_footMap;
    QList<QStringList> m_headCells;
    QList<QStringList> m_footCells;
    QStringList m_headFlags;
    QStringList m_footFlags;
    QString m_rowCountWord;
    CQoPageSet m_pageSet;
    bool m_incompleteTemplate = false;

    // The arrays kept per template column, from the template's columns.
    void buildColumnArrays();

private:
    int compareRows(int a, int b, const QList<int>& columns, const QList<bool>& descending) const;
    void restoreDefaultTopWords(const QString& message);
};

// The document properties sheet (command 43030), which the table views install: it runs the
// sheet for the document and answers 1 when it closed with OK.
using QoPropertiesSheetHook = int (*)(CQoDoc& doc);
void SetQoPropertiesSheetHook(QoPropertiesSheetHook hook);
QoPropertiesSheetHook GetQoPropertiesSheetHook();

// A header block over one column: the shown position p + 1 from header row 1 to the template's
// last header row, its text the column's name broken into even pieces. 0 when the index is not
// a column of the template.
int AddColumnTopWord(const CQoFormList& form, int templateColumn, int shownPosition, CQoFormTopWord& block);
// Whether the shown columns of the identifiers stand side by side: the first position and the
// identifiers found in display order; 1 when their marks form one run (or there are none).
int MarkColumnsByIdArray(const CQoFormList& form, int& first, QList<int>& found, const QList<int>& identifiers);
int MarkColumnsById(const CQoFormList& form, int& first, QList<int>& found, std::initializer_list<int> identifiers);
// #cA:B becomes (#cA+...+#cB); a ":" that is no range stops the expansion there.
QString ExpandColumnRanges(const QString& formula);
