#pragma once

#include "documents/OpenRequest.h"
#include "foundation/records/CQoAtrib.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class CCtrlThread;
class CQoArchive;
class CQoDocTemplate;
class CQoPdfDoc;
class CQodbs;
class QWidget;

// One header/footer variable: its name ("#co_name"), value and description.
struct QoDocVariable {
    QString name;
    QString value;
    QString description;
};

// The base of every document: the connection of the open data file, the module and document
// kind that opened it, the open request with its title, the organisation unit it is about, the
// condition strings it remembers per operator and document kind (in the settings and in the
// data file), the header/footer variables, and a fixed order of steps for opening, loading,
// saving and closing that every document follows.
class CVrlDoc : public QObject {
    Q_OBJECT
public:
    CVrlDoc();
    ~CVrlDoc() override;

    // ---- The steps every document kind may override ----
    // The first step after the document is made for a request: restores the remembered
    // conditions, then InitDefaults.
    virtual void InitDocument();
    virtual void InitDefaults();
    // Loads what the document needs before its rows; 0 stops the opening or the refresh.
    virtual int LoadData();
    // Nonzero when the document cannot be saved (the base is read-only).
    virtual int IsReadOnly();
    // Why the operator cannot change what the document shows, for a view to tell him when he
    // types into it; empty when there is nothing particular to say.
    virtual QString ReadOnlyReason() { return QString(); }
    // Conditions given by another document; 0 refuses the opening (the base refuses).
    virtual int ApplyConditions(QStringList conditions);
    // The operator's query conditions; 0 cancels the opening.
    virtual int AskConditions(int openMode);
    virtual void BeforeLoad();
    // Defines the variables again: the system's, then the document's own.
    virtual void AfterLoad();
    virtual void FillBody(int query);
    virtual void FillBlank();
    virtual void QueryRows();
    virtual int SaveData(int mode);
    // Nonzero when closing should ask to save; prompt may receive the question.
    virtual int HasUnsavedChanges(QString& prompt);
    // The check before saving: the unit, then the current operator's row.
    virtual int LoadUnit();
    // Yes, No or Cancel (QoMsgAnswer).
    virtual int AskToSave(const QString& prompt);
    virtual void DefineVariables();
    // The prompt of a command ("button\ndescription") and whether its button is removed.
    virtual void GetCommandTip(int commandId, int* hide, QString& text);
    // Replaces this document by another of its kind (mode 0 new, 1 open).
    virtual void OpenSibling(int mode);
    // Stores the condition strings; run when the document closes.
    virtual void SaveConditions();
    // Run by the opener after the document was shown, and before a refused document goes.
    virtual void AfterOpen();
    virtual int GetOptions(QList<CQoAtrib>& list);
    // Takes the option values of a batch run (data provision), and with them the batch's unit
    // (SetUnit) and period (SetBatchPeriod), given before.
    virtual int ApplyOptions(QList<CQoAtrib>& list);
    // The period of a batch run: its start and end as "yyyymmdd", "yyyymm" or "yyyy"; empty
    // keeps the document's own period.
    void SetBatchPeriod(const QString& start, const QString& end)
    {
        m_batchStart = start;
        m_batchEnd = end;
    }
    QString BatchStart() const { return m_batchStart; }
    QString BatchEnd() const { return m_batchEnd; }
    // Exports the document's items (vouchers, books) into the data archive below the entry,
    // appending the chapters it writes to entries; how many items were exported, below 0 on
    // failure. The base has no items.
    virtual int ExportAll(CQoArchive& entry, QList<CQoArchive>& entries, CCtrlThread* task, int flags);
    // Exports the document into the data archive once per organisation unit selected from the
    // source document's unit by unitMode (0 the unit, 1 its branch, 2 the units one level
    // below, 4 its leaf units): each unit that has data gets an entry under parent numbered in
    // turn, and ExportAll writes below it; without units the document is exported once below
    // parent itself. The items exported, -1 at the first failure (entries appended before stay).
    // The source document is the one the task's user data names, else this one.
    virtual int ExportToArchive(int unitMode, CQoArchive& parent, QList<CQoArchive>& entries, CCtrlThread* task,
                                int flags);
    // The archive PDF that ExportAll writes its pages into (not owned; none outside an archive
    // run).
    void SetArchivePdf(CQoPdfDoc* pdf) { m_archivePdf = pdf; }
    // BeforeLoad, LoadData (0 ends), FillBody, AfterLoad, the read-only flag again.
    virtual int Reload();
    virtual int SaveAs(const QString& path, int kind);
    virtual void OnFileNew();
    virtual bool OnUpdateFileNew();
    virtual void OnFileOpen();
    virtual bool OnUpdateFileOpen();

    // ---- The document framework ----
    // The request's title, cut to 28 characters and "..." when longer than 30.
    virtual void SetTitle(const QString& ignored = QString());
    QString GetTitle() const { return m_title; }
    virtual int OnNewDocument();
    // Saves the conditions and closes the document with its frames.
    virtual void OnCloseDocument();
    // Whether the document may close (asks to save when there are changes).
    virtual int SaveModified();
    virtual int DoFileSave();
    // Hands the cell each view is editing to the document, as leaving the cell would: a save
    // from the toolbar or at closing takes what is typed, not what the cell was entered with.
    void CommitViewEdits();

    // Commands of the document: 57600 new, 57601 open, 57602 close, 57603 save, 57669 context
    // help. True when the command was taken. The tip display mode (TipModeCommand) asks the
    // operator: its frame takes it (AskTipDisplayMode).
    virtual bool OnCommand(int commandId);
    // Whether the command is enabled; false for commands the document does not know.
    virtual bool IsCommandEnabled(int commandId);
    static constexpr int TipModeCommand = 43418;
    // The tip display modes a document offers, in mode order.
    static QStringList TipModeChoices();
    // Takes the operator's choice of tip mode (an index of TipModeChoices): 1 when it is
    // another mode, which restarts the open count; 0 for the current mode or no mode.
    int ChooseTipDisplayMode(int chosen);

    // ---- Variables ----
    void SetVariable(const QString& name, const QString& value, const QString& description);
    QString ExpandVariables(const QString& text) const;
    const QList<QoDocVariable>& Variables() const { return m_variables; }
    void ClearVariables() { m_variables.clear(); }

    // ---- The unit ----
    // Loads the unit of the code and marks it chosen.
    void SetUnit(const QString& code);
    QString GetUnitCode() const { return m_unitCode; }
    bool IsUnitChosen() const { return m_unitChosen != 0; }

    // ---- Views ----
    void AddView(QWidget* view);
    void RemoveView(QWidget* view);
    // The first view, or the first whose class derives from the one named; null when none.
    QWidget* FindView(const char* className = nullptr) const;
    QList<QWidget*> Views() const;
    // The frames that show the document; they close with it.
    void AddFrame(QWidget* frame);
    QList<QWidget*> Frames() const;

    // ---- What the opener and the views set and read ----
    CQodbs* Db() const { return m_db; }
    void SetDb(CQodbs* db) { m_db = db; }
    int ModuleNumber() const { return m_module; }
    void SetModuleNumber(int module) { m_module = module; }
    int DocKey() const { return m_docKey; }
    void SetDocKey(int key) { m_docKey = key; }
    CQoOpenRequest& Request() { return m_request; }
    const CQoOpenRequest& Request() const { return m_request; }
    void SetRequest(const CQoOpenRequest& request) { m_request = request.ForDocument(); }
    QStringList& Conditions() { return m_conditions; }
    int OpenMode() const { return m_openMode; }
    void SetOpenMode(int mode) { m_openMode = mode; }
    int ReadOnlyFlag() const { return m_readOnly; }
    void SetReadOnlyFlag(int on) { m_readOnly = on; }
    int ConditionsGiven() const { return m_conditionsGiven; }
    void SetConditionsGiven(int on) { m_conditionsGiven = on; }
    int SaveUnitCheckMode() const { return m_saveUnitCheckMode; }
    int PrintStartPage() const { return m_printStartPage; }
    void SetPrintStartPage(int page) { m_printStartPage = page; }
    // The page range of the last print run.
    int FirstPrintedPage() const { return m_firstPrintedPage; }
    int LastPrintedPage() const { return m_lastPrintedPage; }
    void SetPrintedRange(int from, int to)
    {
        m_firstPrintedPage = from;
        m_lastPrintedPage = to;
    }
    int CompactFormat() const { return m_compactFormat; }
    int TipDisplayMode() const { return m_tipMode; }
    int OpenCount() const { return m_openCount; }
    int ReSortEnabled() const { return m_reSort; }
    void SetReSortEnabled(int on) { m_reSort = on; }
    int SortInForce() const { return m_sortInForce; }
    QString SortSpec() const { return m_sortSpec; }
    // The views' sort dialog sets the scheme and whether it applies at every opening.
    void SetSort(const QString& spec, int inForce)
    {
        m_sortSpec = spec;
        m_sortInForce = inForce;
    }
    CQoDocTemplate* DocTemplate() const { return m_template; }
    void SetDocTemplate(CQoDocTemplate* docTemplate) { m_template = docTemplate; }
    QString HelpTopic() const { return m_helpTopic; }

    // The remembered entries in front of the conditions: header, unit, print start page, data
    // file. Exposed for the tests of what is stored.
    QStringList BuildStoredConditions() const;

signals:
    // The document is about to go; its frames close.
    void closing();

protected:
    CQodbs* m_db = nullptr;
    int m_module = 0;
    int m_docKey = 0;
    CQoOpenRequest m_request;
    QStringList m_conditions;
    int m_openMode = 0;
    int m_readOnly = 0;
    int m_conditionsGiven = 0;
    int m_unitChosen = 0;
    QString m_unitCode;
    QString m_batchStart;
    QString m_batchEnd;
    QString m_unitName;
    int m_saveUnitCheckMode = 0;
    int m_printStartPage = 0;
    int m_firstPrintedPage = 0;
    int m_lastPrintedPage = 0;
    int m_compactFormat = 0;
    QString m_helpTopic;
    int m_tipMode = 0;
    int m_openCount = 0;
    int m_reSort = 1;
    int m_sortInForce = 0;
    QString m_sortSpec;
    QList<QoDocVariable> m_variables;
    QString m_title;
    CQoPdfDoc* m_archivePdf = nullptr;

private:
    QList<QPointer<QWidget>> m_views;
    QList<QPointer<QWidget>> m_frames;
    CQoDocTemplate* m_template = nullptr;
};

// The system's header/footer variables of a document about the unit (none: the data file).
void DefineSystemVariables(CVrlDoc& doc);

// Appends a copy of the option item to the list; its index.
int AddAtrib(QList<CQoAtrib>& list, const CQoAtrib& item);

// ---- Documents without a window ----
// The module and form number of the document kind of that key among the template modules;
// false when none has it.
bool FindDocKindByKey(int key, int* module, int* form);
// A document of the kind through its template, without frame or view, initialised for the
// application's data file; the caller owns it. The key is a tree item's data key (its module
// and template follow from that item) or else a template key. Null when no template has it.
CVrlDoc* CreateDocumentForKey(int key, int form);
// The batch export of a document kind: a document of the key made without a window, exported
// into the archive (ExportToArchive) and deleted. The export's result; -1 when no document of
// the key can be made.
int ExportDocumentByKey(int key, int form, int unitMode, CQoArchive& parent, QList<CQoArchive>& entries,
                        CCtrlThread* task, int flags);
