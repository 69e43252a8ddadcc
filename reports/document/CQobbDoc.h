#pragma once

#include "documents/VrlDoc.h"
#include "reports/model/CQobbDocState.h"
#include "reports/model/CQobbPages.h"

#include <QString>
#include <QStringList>

#include <functional>

class CCtrlThread;
class CQoArchive;
class CQoExcelBook;
class CQoPdfDoc;
class CQodbs;
struct CQoReportTable;

// The report as the text, workbook and PDF writers read it: sizes, lines, colours, alignments,
// merged blocks (a block spans the columns only for the alignments across columns, the rows
// only for the one across rows), decimals, cell texts and the page set-up.
void FillReportTable(const CQobb& report, CQoReportTable& out);
// Lets the writers read the report's rich cell texts: the visible text with the font and
// colour in effect at its start.
void InstallReportCellReader();

// One sheet of the book with the report's cell texts of the edit mode where the master text is
// empty; 1, or 0 when no sheet can be added.
int WriteReportSheet(const CQobb& report, CQoExcelBook& book, int editMode, const QString& sheetName);
// The report's pages at the end of the open document, the entry's page count raised by them;
// 1, or 0 when the document is not open or failed while drawing.
int WriteReportPages(const CQobb& report, CQoArchive& entry, CQoPdfDoc& pdf);

// What the operator gives a new report when it is saved for the first time.
struct QoBbNewReport {
    int nNo = -1;
    QString name;
    // One character per period kind, "1" for a kind the report has.
    QString periodKinds;
    QString host;
    // The sub-table number chosen for an open sub-table.
    QString sSubNo;
};

// Asks for a report's passwords when it opens: true lets it open; openedReadOnly may be set to
// 1 when the operator settles for reading it. The prompt names the report by its label.
using QoBbPasswordCheck =
    std::function<bool(CQobb& table, bool readOnlyRequest, int* openedReadOnly, const QString& reportLabel)>;

// One open report: the working table that the view draws and the commands change (with its
// editing state), the copy of the table as last loaded or saved, and the load and save of the
// report in the data file. A save writes the master table and the open sub-table in one
// transaction with its log line; after rows or columns were inserted or deleted it carries
// the change into every stored sub-table of the report in the same transaction.
class CQobbDoc : public CVrlDoc, public CQobbDocState {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 304;

    CQobbDoc();
    ~CQobbDoc() override;

    // The password prompt of the report module; without one a report that has a password does
    // not open. Returns the check it replaces.
    static QoBbPasswordCheck SetPasswordCheck(QoBbPasswordCheck check);
    // The password the request needs (the read password for reading, else the write password)
    // asked through the check; openedReadOnly as the check leaves it.
    static bool VerifyPassword(CQobb& table, bool readOnlyRequest, int* openedReadOnly = nullptr,
                               const QString& reportLabel = QString());
    // Run after every successful save with the saved report's catalogue key (number, then the
    // sub-table levels); the report module brings its catalogue up to date there.
    static std::function<void(const QStringList& key)> SetSavedHook(std::function<void(const QStringList&)> hook);
    // The report documents open now, oldest first.
    static QList<CQobbDoc*> OpenDocuments();

    // The report this document opens: number (-1 a new report), sub-table number, unit,
    // secondary host code, and whether the operator asked to read it only.
    void SetReportKey(int reportNo, const QString& subNo, const QString& unit, const QString& host, bool readOnlyRequest);
    const CQobb& SavedCopy() const { return m_saved; }

    // ---- Pages of the printed report (CQobbDocPrint.cpp) ----
    // The pages of the working table in the document's print mode (CQobbPages).
    CQobbPages Pages() const;
    QoBbSize SumSizes(int fromColumn, int fromRow, int toColumn, int toRow) const;
    bool GetBodyRange(QoBbRect& range) const;
    bool GetPrintableArea(int scale, QoBbSize& size) const;
    QoBbPageCount CountPages(int scale) const;
    QoBbRect GetPageRange(int pageAcross, int pageDown) const;

    // ---- Opening ----
    // A new, empty report: edit mode 0, no sub-table, the formula variables of the system and
    // of the report module, counters cleared.
    void InitNewReport();
    // The load and the rights: refused without the query right; read-only without the right
    // of the edit mode and for a sub-table of a closed period.
    bool OpenReport();
    bool LoadReport();
    int OnNewDocument() override;
    bool OnOpenDocument();

    // ---- Changes and saving ----
    // Something to save: a new report, a structure change or a change counter; never for an
    // empty or read-only report.
    bool IsModified() const;
    int IsReadOnly() override { return readOnly ? 1 : 0; }
    int SaveModified() override;
    // A closing report no longer counts as open elsewhere, even before it is deleted.
    void OnCloseDocument() override;
    int DoFileSave() override;
    virtual bool SaveReport();
    // "新报表", or "number(name)" with "\sub-table(name)" for a sub-table; cut to 28 characters
    // and "..." beyond 30.
    void SetTitle(const QString& ignored = QString()) override;
    bool OnCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) override;

    // ---- Print modes ----
    // Row by row: each dynamic row printed with the fixed rows; column by column the same with
    // the columns. They live as long as the window; the view keeps at most one of them on.
    bool IsRowByRowPrint() const { return m_rowByRowPrint; }
    bool IsColumnByColumnPrint() const { return m_columnByColumnPrint; }
    void SetRowByRowPrint(bool on) { m_rowByRowPrint = on; }
    void SetColumnByColumnPrint(bool on) { m_columnByColumnPrint = on; }

    // ---- Save as ----
    // 另存为: the working table as a text file, a workbook or PDF pages, written beside the
    // chosen file and put in its place (and logged) only when complete.
    bool ExportToFile();
    // Writes the file of the type (QoSaveAsText, QoSaveAsXlsx, QoSaveAsPdf); false with the
    // reason shown.
    bool WriteExport(const QString& path, int type) const;

    // ---- The data archive (CQobbDocArchive.cpp) ----
    // The report of the entry (its id "QobbDoc_<number>") for every unit the archive run
    // chose (the task's source document names the unit; none: the data file without a unit):
    // each unit whose code is in use gets a chapter below the entry, numbered in turn, with
    // the unit's sub-tables of the current year; the report without a unit writes into the
    // entry itself. Runs on the connection set with SetDb. The pages written, -1 on failure.
    int ProvideReports(CQoArchive& entry, QList<CQoArchive>& entries, CCtrlThread* task, CQoPdfDoc& pdf);
    // The year's and its months', quarters' and halves' sub-tables of the document's unit,
    // each once per secondary host, as pages of the entry; the entry's page count, -1 on
    // failure.
    int ProvideReportTables(CQoArchive& entry, CCtrlThread* task, CQoPdfDoc& pdf);
    // The archive walk's step for one unit: ProvideReportTables into the archive PDF.
    int ExportAll(CQoArchive& entry, QList<CQoArchive>& entries, CCtrlThread* task, int flags) override;

    // ---- Restructuring save ----
    bool SaveWithStructureChanges();
    // Lists the other windows of this report and refuses the save while there are any.
    bool CheckOtherOpenReports() const;
    // Applies the structure changes, in order, to a sub-table's values; the sub-table must then
    // have colNum × rowNum cells. 0, or the code of the failure (-2 to -5).
    static int ApplyStructureChanges(const QList<QoBbStructChange>& changes, int colNum, int rowNum, CQobb& sub);
    // The label followed by the text of the code.
    static QString StructureErrorText(const QString& label, int code);

protected:
    // The save dialog for a new report; false when the operator cancels.
    virtual bool AskNewReport(QoBbNewReport& out);
    virtual bool CheckPasswords(int* openedReadOnly);
    // The connection the report lives in.
    virtual CQodbs* Database() const;

private:
    // Every stored sub-table in the layout of the working table, inside the caller's
    // transaction; messages of sub-tables the change does not fit are collected.
    bool restructureSubTables(CQodbs* db, QStringList& messages);
    void afterSave();
    QString reportLabel() const;
    // Only the other settings changed (passwords, page set-up, audit formulas, variables).
    bool onlyOtherSettingsChanged() const;

    CQobb m_saved;
    // 0 while a new report gets its number: the master save writes everything then.
    int m_incremental = 1;
    bool m_rowByRowPrint = false;
    bool m_columnByColumnPrint = false;
};
