#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class CCaculate;
class CCtrlThread;
class CQoAtrib;
class CQoPdfDoc;
class CQodbs;
class CQords;
class CQoArchive;
class CQoQuestion;
class CToZwKind;
struct CQoProvide;
struct CQoProvideTarget;
struct CQoTable;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

// One row of the data information view, filled by a module: a topic, its short result, a
// status (0, 1 or 2, also the image) and details; a row of status 0 may offer an action that
// needs the module's right and is logged under its task number with its text.
struct VRLDATAINFO {
    int status = 2;
    QString topic;
    QString result;
    QString details;
    int actionFlag = 0;
    QString actionText;
    QString actionRight;
    int actionLogNo = 0;
    void Reset() { *this = VRLDATAINFO(); }
};

// The plug-in point of one module (management, budget, accounting books, cashier books,
// reports). The application keeps one object per module and reaches the modules only through
// these virtual operations; every base operation is harmless, so a module that overrides
// nothing lets every application-wide operation succeed and contributes only its top-level
// item to the function tree.
class CQoDataType {
public:
    CQoDataType() = default;
    virtual ~CQoDataType() = default;
    CQoDataType(const CQoDataType&) = delete;
    CQoDataType& operator=(const CQoDataType&) = delete;

    // Appends the object to the application's module list (which takes ownership), lets the
    // module set its identity, registers the table classes of its table list, then lets the
    // "tablabel_<id>" setting rename it.
    virtual void Register();
    // The module sets its id, caption and image id here and registers its document templates.
    virtual void RegisterTemplates();

    virtual int OnDataFileOpened(CQodbs* db);
    // Appends the module's tables (a variant and a record of each table's class).
    virtual void GetTables(QList<CQoTable>& out);
    // 0 means failure; callers stop at the first one.
    virtual int InitNewDataFile(CQodbs* db, int mode);
    // 0 means failure; callers stop at the first one.
    virtual int UpgradeDataFile(CQodbs* db, int version, int build);
    // 1 no objection, 0 refuse, 2 ask; any other value keeps the message only. A question
    // the module leaves for the operator first (question pending) stops the check.
    virtual int CheckOperation(CQodbs* db, int year, int month, QString& message, CQoQuestion* question);
    virtual int ClearPeriodData(CQodbs* source, CQodbs* target, int mode, int firstYear, int secondYear);
    // Below 0 error, 0 not used, above 0 used.
    virtual int IsInUse(CQodbs* db, const QString& item);
    virtual int PrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod);
    // After the tables without years were copied into a new data file for the year: the
    // module copies what else of the source it keeps and trims the target to the year. The
    // source is only read. 0 means failure; the base has nothing to do.
    virtual int CopyYearlessData(CQodbs* target, CQodbs* source, int year);
    // Merges the module's books of the source's year into the target of the same year, inside
    // the caller's transaction on the target; the source is only read. Above 0 data taken,
    // 0 nothing to merge (the base), below 0 failed with why in the target's last error.
    virtual int CopyBooksFrom(CQodbs* target, CQodbs* source);
    // A code of two characters is a right of this module; the application puts the module id
    // in front of it.
    virtual void GetRights(QStringList& codes, QStringList& names);
    virtual int ChangeUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source);
    virtual void GetTaskNames(QList<int>& tasks, QStringList& names);
    virtual int TableStep(int step, const QString& text, const QVariant& value, const QString& text2, QString& out,
                          const QList<int>& modules);
    // The right code (modulo 100) that guards setting the module's business month; negative
    // when the module has none. The period's name is filled when asked.
    virtual int GetPeriodRight(QString* name);
    virtual void GetText(QString& out);
    // The module's picker for a value of the kind, starting from the text; the text chosen,
    // or the text unchanged when the module has no picker for that kind.
    virtual QString FormatCode(const QString& text, int kind);

    // Function tree services.
    virtual void AddTreeImages(QList<int>& imageIds);
    virtual int GetClipboardFormat();
    virtual int GetItemText(QStringList& texts, QTreeWidgetItem* item);
    virtual void FillTree(QTreeWidget* tree, QTreeWidgetItem* top);
    // Deletes the children of the module's top item and fills it again.
    virtual int RefreshTree();
    virtual void OnContextMenu(QMenu* menu, int reserved);
    virtual int IsCommandEnabled(int commandId, int reserved);
    // 0 handled; nonzero lets the tree's default handling run.
    virtual int OnCommand(int commandId, int reserved);
    virtual int OnTreeNew(QTreeWidgetItem* item);
    virtual int OnTreeModify(QTreeWidgetItem* item);
    virtual int OnTreeOpen(QTreeWidgetItem* item);
    // Whether a double click on the item, one with items below it, opens it rather than folding
    // it; a double click on an item without items below always opens it.
    virtual int OpensOnDoubleClick(QTreeWidgetItem* item);
    // Whether the current operator may open the item now (its right held, its window part of
    // the program); the list of recently opened items shows only these. The base allows all.
    virtual bool MayOpenTreeItem(const QTreeWidgetItem* item);
    virtual int DeleteItem(QTreeWidgetItem* item);
    virtual void SetItemMenuRight(QTreeWidget* tree, QTreeWidgetItem* item, int enable);
    virtual void RunPeriodicCheck(int value);

    // A formula function of the module: 0 when the name is not the module's, 1 success, any
    // other value failure; value and type receive the result.
    virtual int CallFunction(CCaculate* calc, const QString& name, const QString& args, QString& value, int& type);
    // Adds the module's own formula variables (records of the formula variable table, added
    // with CQoVar::AddVar) to the list; the base adds none.
    virtual void AddFormulaVariables(QList<CQords>& vars);
    // Whether the module allows the operation (2 a deletion, 0 and 1 changes) on
    // the record of the table; 0 refuses, with the module's message in the connection.
    virtual int CheckAll(CQodbs* db, int nTab, int operation, const CQords* record, const CQords* other);
    // Appends the module's archive entries; the array's count, below 0 on failure.
    virtual int GetProvidableItems(CQodbs* db, QList<CQoArchive>& items);
    // Writes the pages of one archive entry at the end of the PDF document (the entry's first
    // page is its PN) and sets its page count. Below 0 stops the whole archive, 0 leaves the
    // entry to the other modules (the base), above 0 written: the chapters inside the entry,
    // whose pages are in the document already, are appended to subEntries.
    virtual int GetProvideItemInfo(CQodbs* db, CQoArchive& entry, QList<CQoArchive>& subEntries, CCtrlThread* task,
                                   CQoPdfDoc& pdf);
    // Appends the module's data provision items; the list's count, -1 when they cannot be
    // read. The base appends none.
    virtual int GetProvideFormats(CQodbs* db, QList<CQoProvide>& items);
    // Writes one chosen provision item (with its chosen sub-items) for the target's unit into
    // its folder; 1 on success. The base provides nothing (0).
    virtual int ProvideItem(CQodbs* db, const CQoProvide& item, CQoProvideTarget& target);
    // Appends one option per document of the module that can be provided; the base none.
    virtual void GetProvideItemTitle(QList<CQoAtrib>& options);
    // Appends what the module reports on the unit (its code; empty for all) and period to
    // the data information view, and may set the view's log number, right code and caption.
    // The base reports nothing.
    virtual void ReportDataInfo(CQodbs* db, const QString& unit, const QString& year, const QString& month, int& logNo,
                                int& rightCode, QString& caption, QList<VRLDATAINFO>& rows);
    // Carries out a row's action; nonzero on success. The base does nothing and answers 0.
    virtual int RunDataInfoAction(CQodbs* db, const QString& unit, const QString& year, const QString& month,
                                  const VRLDATAINFO& row);

    // Accounting links: a module that ties its business codes to accounting accounts
    // declares its link kinds here. GetLinkKind fills the description of a kind and answers
    // nonzero when the module knows it; GetLinkKinds appends the module's kind ids (every
    // caller passes flag 1). The base knows no kind.
    virtual int GetLinkKind(int kindId, CToZwKind& kind);
    virtual void GetLinkKinds(int flag, QList<int>& kindIds);

    int ModuleId() const { return m_moduleId; }
    int ImageId() const { return m_imageId; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; }
    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool on) { m_enabled = on ? 1 : 0; }
    int TabIndex() const { return m_tabIndex; }

protected:
    void SetIdentity(int moduleId, const QString& caption, int imageId);

    int m_moduleId = -1;
    int m_imageId = 0;
    QString m_caption;
    int m_enabled = 1;
    int m_tabIndex = -1;
};

// The first registered module data type with the id (only an enabled one when asked), or null.
CQoDataType* FindDataType(int moduleId, bool enabledOnly = false);

// Creates every table of the list that the data file lacks (names compared without case); 1
// when all exist afterwards, 0 with the reason in the connection.
int CreateMissingTables(CQodbs* db, const QList<CQoTable>& tables);
