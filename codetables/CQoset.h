#pragma once

#include <functional>

#include "foundation/database/CQoList.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQoAccountMapping;
class CQoArchive;
class CQoCodeCard;
class CQodbs;
class CQoPdfDoc;
class CQoQuestion;
class CQoset;

// The table class of every coded tree table: rows identified by a code ("KNO"), hung under
// a parent code ("FNO"), named ("NA") and owned by one internal unit ("HDO") or public to all
// (empty unit). A code table declares its columns and overrides only the answers that differ;
// rights, the operation log and the empty-code permission come from the list base.
class CQosetClass : public CQoList {
public:
    explicit CQosetClass(const QString& className = QStringLiteral("CQoset"));

    // Public rows (empty or NULL unit) belong to every unit.
    bool IsUnitStrict(int nTab) const override;
    int NegativeIsEmpty(int column) const override;
    // Tells the reference checks that a variant without hierarchy compares codes exactly.
    bool IsCodeSet() const override { return true; }

    // Segment length of a level without codes (level index from 0).
    virtual int GetDefaultLevelLength(int level, int nTab) const;
    // Siblings' length measured over the whole level, not only under one parent.
    virtual bool HasFixedLevelLength(int nTab) const;
    virtual bool IsCodeLengthLocked(int nTab) const;
    // The first number of a new level when a code is proposed (0: codes are not generated).
    virtual int CanGenerateCodes(int nTab) const;
    // Bits: 1 lengths fixed, 2 upper-case letters, 4 lower-case letters, 8 letters,
    // 16 no wide characters, 32 no character check.
    virtual int GetCodeRestrictions(int nTab) const;
    virtual bool HasMnemonic(int nTab) const;
    virtual bool HasOperatorRights(int nTab) const;
    virtual bool CanMakePrivate(int nTab) const;
    // Whether this public row may become private copies (base: CanMakePrivate); a refusal
    // leaves its message for the code column.
    virtual bool CanMakeRowPrivate(CQodbs* db, int nTab, const CQoset& row) const;
    // Whether the copies of one code in two units may become one public row.
    virtual bool CheckUnitsCompatible(CQodbs* db, int nTab, const CQoset& first, const CQoset& other) const;
    // The orders a level can be renumbered in: captions and the matching "Order By" texts.
    virtual void GetOrderChoices(CQodbs* db, int nTab, const QString& unit, const QString& parent,
                                 QStringList& captions, QStringList& orders) const;
    // Whether the codes under the parent may be renumbered.
    virtual bool AcceptsPosition(CQodbs* db, int nTab, const QString& unit, const QString& parent) const;
    // The columns whose values must agree before copies of a code are merged (the name).
    virtual QStringList GetSearchColumns(int nTab) const;
    virtual bool CanMoveTo(CQodbs* db, int nTab, const CQoset& target, const CQoset& old) const;
    // true: a repeated name is accepted once the operator confirms; false: it is refused.
    virtual bool ChecksSameName(CQodbs* db, int nTab) const;
    virtual bool AssignsUnitOnAdd(int nTab) const;
    virtual bool CanAddPrivateChild(CQodbs* db, int nTab, const CQoset& parent) const;
    // Whether the row may go up into its parent's public level (base: yes).
    virtual bool CanMakePublic(CQodbs* db, int nTab, const CQoset& row, const CQoset& parent) const;
    virtual bool CanParentInherit(CQodbs* db, int nTab, const CQoset& parent) const;
    virtual bool HasBalances(int nTab) const;
    // Whether a sheet caption names the column beyond its caption, field name and alias
    // (base: no).
    virtual bool GetImportCaptions(int nTab, const CQoDbCol& column, const QString& caption) const;
    // A row imported from another data file: the target's row of the same code (an empty code
    // when there is none) must carry the same name; a table may also complete the row from
    // its parent in the target (null when it has none). false with the reason in the
    // connection.
    virtual bool CheckImportTarget(CQodbs* db, int nTab, CQoset& row, const CQoset* parent,
                                   const CQoset& target) const;
    // A unit's rows of another data file are merged into the target's codes: a code both
    // sides hold is taken as the target's (CheckImportTarget), the others are inserted, public
    // beside public siblings of the target. Nothing is written before every row has passed.
    int UpdateReferences(int nTab, const QString& targetUnit, CQodbs* target, const QString& sourceUnit,
                         CQodbs* source) const override;
    // The table's own rules after the code rule, which may also complete the record (values
    // taken from its parent); old is the row as stored, none when inserting. false refuses,
    // with the message left in the connection.
    virtual bool ValidateRecord(CQodbs* db, int nTab, CQoset& record, const CQoset* old) const;
    // Hooks after changes; false stops the operation (the hook leaves its message).
    virtual bool OnCodeChanged(CQodbs* db, int nTab, CQoset& record, const CQoset& old) const;
    virtual bool NotifyChange(CQodbs* db, int nTab, CQoset& record, int kind, const CQoset* other) const;
    // The modules' and the operator's consent to a change or a delete; the refusing check
    // leaves its message in the connection.
    virtual bool CanChange(CQodbs* db, int nTab, const CQoset& record, const CQoset& parent, int flag,
                           const CQoset* other) const;
    virtual bool CanDelete(CQodbs* db, int nTab, const CQoset& record) const;
    // After a row was deleted (its dependent rows gone, the change notified): the table's own
    // clean-up inside the delete's transaction; false stops the delete (base: nothing to do).
    virtual bool OnRowDeleted(CQodbs* db, int nTab, const CQoset& deleted) const;
    // Operations above 2 and tables not kept per unit need no right; otherwise the operator's
    // all-units right decides (refusals leave their message). A change (operation 1) passes
    // the stored row as record and the changed one as current.
    virtual bool CheckUnitRight(CQodbs* db, int nTab, int operation, const CQoset& record,
                                const CQoset* current) const;

    // ---- The template data file (CQosetTemplate.cpp) ----
    // How the table type keeps to the template data file the open data file names: 0 not
    // at all, 1 the template's codes and names, with codes of the user's own only under the
    // template's leaves, 2 only the template's codes and names.
    virtual int GetTemplateKind(CQodbs* db, int nTab) const;
    // The rules of the template check once the template is open (isNew: an insert; old: the
    // row as stored). 1 passes, 0 refuses with the message in the connection.
    virtual int CheckTemplateOnSave(CQodbs* db, CQodbs* tmpl, int nTab, const CQoset& record, bool isNew,
                                    const CQoset* old) const;
    // Asked when the template holds the record's code under the same name: the table's own
    // attributes against the template's row. 1 passes (base: always).
    virtual int CompareTemplateRecord(CQodbs* db, CQodbs* tmpl, int nTab, const CQoset& record,
                                      const CQoset& templateRow) const;
    // The record takes the template row's code and name, and its parent in a hierarchy; 1.
    virtual int CopyKeyFields(int nTab, CQoset& record, const CQoset& templateRow) const;
    // Before the matching of a correction: whatever else of the two data files must agree
    // (base: nothing). 1 passes.
    virtual int CompareTemplateGroups(CQodbs* db, CQodbs* tmpl, int nTab) const;
    // After the matching: whether the correction may go on with these rows (base: yes).
    virtual int AllowTemplateCorrection(CQodbs* tmpl, int nTab, const QList<CQords>& templateRows,
                                        const QList<CQords>& unmatched) const;
};

// A sheet being imported into a code table. The descriptors are the table's sheet columns
// (GetExportColumns): caption, the record column it fills in tag (1000 and above: values the
// table converts itself), optional ("可选") or required, and the sheet column matched to it in
// width (-1 none). Rows hold one text per cell; rows count from 0, messages from 1.
struct CQoImportSheet {
    CQoDbColArray columns;
    QList<CQords> rows;
    int captionRow = 0;
    int lastRow = -1;
    int currentRow = -1;
    // The text of the descriptor's cell in the current row ("" without one).
    QString CellText(const CQoDbCol& column) const;
};

// What separates the codes of a code list; never part of a code.
inline constexpr QChar kCodeListSeparator = u';';

// Free lists of codes: the text split at ";". With cover an empty entry means every code
// (the list becomes that one entry) and an entry under an earlier one is dropped.
int SplitCodeList(const QString& text, bool cover, QStringList& out);

// One row of a coded tree table. Every operation takes the connection and the table variant
// nTab; refusals leave their message, in the class's words, as the connection's error for
// the column concerned, and return 0 (-1 for a database failure).
class CQoset : public CQords {
public:
    CQoset();
    explicit CQoset(const CQosetClass& tableClass);
    CQoset(const CQosetClass&&) = delete;
    // A copy of any record (it keeps its class).
    explicit CQoset(const CQords& record);

    // The class's answers (a record of a class that is no CQosetClass answers with the base's).
    const CQosetClass& SetClass() const;

    bool IsSameCodeAndUnit(const CQords& other) const;

    // ---- Code conditions (mode 0 exact, 1/4/5 branch, 2 children, 3 strictly under) ----
    bool BuildCodeCondition(QString& out, const QString* code, int mode) const;
    QString GetCodeCondition(const QString* code, int mode) const;
    // "Where " with the exact unit (public rows included) and the code condition, or "".
    bool BuildCodeWhere(QString& out, int nTab, const QString& unit, const QString* code, int mode) const;
    bool BuildCodeWhereSubUnits(QString& out, int nTab, const QString& unit, const QString* code, int mode) const;
    QString GetCodeWhere(int nTab, const QString& unit, const QString* code, int mode) const;
    QString GetCodeWhereSubUnits(int nTab, const QString& unit, const QString* code, int mode) const;

    // ---- Code rule ----
    virtual int ValidateCodeName(CQodbs* db, int nTab);
    QString MakeMnemonic() const;
    // Stores the message with the class's words for the column of that kind; returns 0.
    int Refuse(CQodbs* db, int nTab, const QString& message, int kind = QoKindCode) const;

    // ---- Finders ----
    virtual int FindRecord(CQodbs* db, int nTab, bool subUnits, const QString& unit, const QString& code, int mode,
                           QList<CQords>* out = nullptr);
    int FindByUnitCode(CQodbs* db, int nTab, const QString& unit, const QString& code, int mode,
                       QList<CQords>* out = nullptr);
    int FindByUnitCodeSubUnits(CQodbs* db, int nTab, const QString& unit, const QString& code, int mode,
                               QList<CQords>* out = nullptr);
    int FindByTypeCode(CQodbs* db, int nTab, const QString& code, int mode, QList<CQords>* out = nullptr);
    int FindByCode(CQodbs* db, const QString& code, int mode, QList<CQords>* out = nullptr);
    int CountByCode(CQodbs* db, int nTab, const QString& unit, const QString& code, int mode);
    int CountByCodeSubUnits(CQodbs* db, int nTab, const QString& unit, const QString& code, int mode);
    int CountCode(CQodbs* db, int nTab, const QString& code, int mode);
    int CountCodeAnyType(CQodbs* db, const QString& code, int mode);
    int LoadCodePath(CQodbs* db, int nTab, const QString& unit, const QString& code, QString* namePath = nullptr,
                     QList<CQords>* path = nullptr, int* exists = nullptr);
    int LoadPath(CQodbs* db, int nTab, const QString& unit, const QString& code, QList<CQords>& path);
    int LoadDeepestOnPath(CQodbs* db, int nTab, const QString& unit, const QString& code);
    // The row of the code and the rows under it; the exact row stays in the record. Nonzero
    // when the code itself exists, negative on failure.
    int LoadBranch(CQodbs* db, int nTab, const QString& unit, const QString& code, QList<CQords>* out = nullptr);
    int LoadDeepestOnPathAnyUnit(CQodbs* db, int nTab, const QString& code);
    // -1 failure, 0 empty or missing, 1 an existing leaf, 2 the code has sub-items, 3 the
    // operator (when one is given, on a table with operator grants) does not hold it fully.
    int CheckCode(CQodbs* db, int nTab, const QString& unit, const QString& code,
                  const QString& oprCode = QString(), int option = 0);

    // ---- Rows already loaded, in code order ----
    virtual int SelectByCode(const QString& code, const QList<CQords>& source, int mode, QList<CQords>* out = nullptr);
    int GetAncestorsInArray(const QString& code, const QList<CQords>& rows, QList<CQords>* out = nullptr);
    static int FindCodeInArray(const QString& code, const QList<CQords>& rows);
    int IndexInArray(const QString& unit, const QString& code, const QList<CQords>& rows);
    static int KeepLeafRows(QList<CQords>& rows);
    static int KeepParentRows(QList<CQords>& rows);

    // ---- Lookup search ----
    int SearchByText(CQodbs* db, int nTab, const QString& unit, const QString& text, const QString& extra,
                     QList<CQords>& out);
    int Search(CQodbs* db, int nTab, const QString& unit, const QString& text, QList<CQords>& out);
    int FindByMnemonic(CQodbs* db, int nTab, const QString& unit, const QString& text, QList<CQords>& out);

    // ---- Level numbers, normalised codes, code lists ----
    void SetLevelNumbers(QList<CQords>& rows) const;
    int MeasureLevelLengths(CQodbs* db, int nTab, const QString& unit, const QString& code,
                            QList<CQords>* rows = nullptr, QList<int>* lengths = nullptr);
    int FillLevelColumns(CQodbs* db, int nTab, const QString& unit, const QString& code,
                         QList<CQords>* rows = nullptr, QList<int>* lengths = nullptr, QStringList* codes = nullptr);
    int FirstLeafInArray(const QList<CQords>& rows);
    int GetCodeList(CQodbs* db, int nTab, bool withSubItems, const QString& unit, QStringList& codes,
                    QList<CQords>* rows = nullptr);
    int FindAdjacentCode(CQodbs* db, int nTab, const QString& unit, const QString& code, bool next);
    int FindInArrayGetNote(QString& code, const QList<CQords>& rows, const QStringList* notes = nullptr);

    // ---- Code levels ----
    int CheckCodeLength(CQodbs* db, int nTab);
    bool GetLevelLengthRange(CQodbs* db, int nTab, const QString& unit, const QString& parent, const QString& code,
                             bool forCode, int& siblings, int& smallest, int& largest);
    int GetMaxCodeUnder(CQodbs* db, int nTab, const QString& parent, bool allDescendants, bool number,
                        const QString& unit, const QString* leaveOut = nullptr);
    int GetMaxSiblingCode(CQodbs* db, int nTab, const QString& unit, const QString& parent, QString& code);
    int ProposeNextCode(CQodbs* db, int nTab, const QString& unit, const QString& parent, QString& code);

    // ---- Rows an operator holds ----
    // Leaves in the rows (of the unit under the starting code) those the operator (empty: the
    // current one) holds, on a table with operator grants; the other tables keep them all.
    // -1 when the grants cannot be read.
    int KeepGrantedRows(CQodbs* db, int nTab, const QString& oprCode, const QString& unit, const QString& start,
                        QList<CQords>& rows) const;
    // A fresh record of this record's class.
    CQoset NewOfClass() const;

    // ---- Import from a sheet ----
    // The columns a sheet may carry: the record's stored columns without unit and parent, the
    // code and name with the table's words; every one but the name optional.
    virtual int GetExportColumns(CQodbs* db, int nTab, CQoDbColArray& out, int listOption);
    // Whether the sheet caption names the descriptor's column.
    bool MatchesImportCaption(int nTab, const CQoDbCol& column, const QString& caption) const;
    // Each descriptor gets the first sheet column of the caption row that names it; the
    // required ones without a column are listed in missing. false when one is missing.
    bool MatchImportColumns(int nTab, CQoImportSheet& sheet, QStringList* missing = nullptr) const;
    // Inserts the rows of the sheet under the parent (codes generated when the sheet has none),
    // called on a record prepared for the position; inside the caller's transaction. 1 when
    // every row went in and the log line was written, else 0 with the report in the connection.
    // progress (when given) takes a status text, a range and a position; false stops the import.
    using ImportProgress = std::function<bool(const QString& text, int maximum, int position)>;
    int ImportFromExcel(CQodbs* db, int nTab, const QString& unit, const QString& parent, int placement,
                        const QString& text, int option, CQoImportSheet& sheet, const ImportProgress& progress = {});
    // Stores this record, which holds one sheet row (the sheet's current row).
    virtual int InsertImportedRow(CQodbs* db, int nTab, CQoImportSheet& sheet, const QString& unit,
                                  const QString& text, int option);

    // ---- Display and transfer ----
    virtual int GetListColumns(int nTab, CQoDbColArray& columns) const;
    virtual void HideEmptyColumns(const QList<CQords>& rows, CQoDbColArray& columns);
    virtual bool GetCellText(QString& out, int nTab, int column, bool display) const;
    // The texts of the rows' cells in the columns (record positions), one list per row, as the
    // table's list window shows them; what a cell needs beyond its row is read on db.
    virtual void GetListCellTexts(CQodbs* db, int nTab, const QList<CQords>& rows, const QList<int>& columns,
                                  QList<QStringList>& texts);
    // The rows' cells one row after another, each cell's text given by cellText(column) while
    // this record holds the row.
    void CollectListCellTexts(const QList<CQords>& rows, const QList<int>& columns, QList<QStringList>& texts,
                              const std::function<QString(int column)>& cellText);
    // Writes every row of the variant for the unit (and the units under it) into the open PDF
    // document as ruled A4 landscape pages of 25 rows under a heading row, the units' short names
    // in a "单位" column after the code when the unit is no leaf; the entry's page count grows by
    // the pages drawn. 1 when written (also without rows), 0 when the columns, rows or units
    // cannot be read.
    int ExportTablePdf(CQodbs* db, int nTab, const QString& unit, const QList<CQords>* list, CQoArchive& entry,
                       CQoPdfDoc& pdf);
    virtual int GetArrayCount(const QList<CQords>& rows) const { return int(rows.size()); }
    virtual void OnRowsLoaded(QList<CQords>&) {}
    int GetIndentedName(const QList<CQords>& rows);
    QString GetOutlineLabel(const QList<CQords>& rows) const;
    QString GetNamePath(const QString& code, const QList<CQords>& rows, QList<CQords>* path = nullptr);
    QString MakeFileName(const QString& code, const QList<CQords>& rows);
    void CopyKeyValues(const CQords& other);
    int KeyValuesToTexts(QStringList& out) const;
    int KeyValuesFromTexts(QStringList& texts);
    int KeyValuesEqual(const CQords& other) const;

    // ---- Reference checks ----
    // 1 when a table of the data file refers to the code (message stored), 0 not, -1 failure.
    // Besides the relations the tables declare, the record grants of a table kept with
    // operator grants and the report cells of a registered report module refer to it.
    int IsCodeInUse(CQodbs* db, int nTab);
    // Deletes the record grants exactly on this record (of the operators whose code begins
    // with oprCode; of all with an empty one); nonzero on success.
    int DeleteOwnGrants(CQodbs* db, int nTab, const QString& oprCode = QString());

    // ---- Record grants (the operators column, kind "授权操作员", not stored) ----
    // Fills the operators column of the records of rows (in code order: the rows the code
    // condition of that mode selects; this record when none is given) with who holds them:
    // "101;102*" (102 in part), "*" for nobody. With an operator code only he is counted.
    // Tables without operator grants are not computed. The number of records, -1 when the
    // grants cannot be read or do not match the records (the columns are then unchanged).
    int ComputeGrantedOperators(CQodbs* db, int nTab, const QString& oprCode, const QString& unit,
                                const QString& code, int mode, QList<CQords>* rows = nullptr);
    int ComputeGrantsAllOperators(CQodbs* db, int nTab, const QString& unit, const QString& code, int mode,
                                  QList<CQords>* rows = nullptr);
    // The operator, or the current one when empty.
    int ComputeGrantsForOperator(CQodbs* db, int nTab, const QString& oprCode, const QString& unit,
                                 const QString& code, int mode, QList<CQords>* rows = nullptr);
    int ComputeOwnGrants(CQodbs* db, int nTab);
    int ComputeOwnGrantForOperator(CQodbs* db, int nTab, const QString& oprCode);
    // 1 the operator holds the record (an empty column: everybody does), 2 in part, 0 not;
    // the built-in operators "001" and "002" hold what they are not named in.
    static int GetOperatorGrant(const QString& oprCode, const QString& operators);
    int GetOperatorGrantState(const QString& oprCode) const;
    // The state all rows share, 2 when they differ.
    static int GetOperatorGrantOfRows(const QList<CQords>& rows, const QString& oprCode);
    // The operator's state on the record of the code, computed for him alone; 0 when the
    // record does not exist or the computation fails.
    int CheckOperatorGrant(CQodbs* db, int nTab, const QString& unit, const QString& code, const QString& oprCode);
    // 1 when the column is empty or every operator (of the data file when none are given)
    // holds the record; 0 otherwise or when the operators cannot be read.
    int AreAllOperatorsGranted(CQodbs* db, const QStringList* operators = nullptr) const;
    // Writes the operators chosen in the column as grant rows, all or nothing; 1, or 0 on
    // failure.
    int SaveOperatorGrants(CQodbs* db, int nTab);
    // Deletes the grants under this record (of the operators whose code begins with oprCode;
    // all with an empty one), its own rows too with withRecord; nonzero on success.
    int DeleteGrantsBelow(CQodbs* db, int nTab, const QString& oprCode, bool withRecord);
    // Removes the rows whose operators column does not grant the operator (empty: the current
    // one); the number left. Rows of a class without the column all stay.
    static int FilterGrantedRows(QList<CQords>& rows, const QString& oprCode = QString());

    // ---- Template data file (CQosetTemplate.cpp, CQosetCorrection.cpp) ----
    // The check of the record against the template data file the open data file names (isNew:
    // an insert; old: the row as stored): 1 when it passes or the table type keeps to no
    // template, 0 refused with the message in the connection. The account correction passes.
    int CheckAgainstTemplate(CQodbs* db, int nTab, bool isNew, const CQoset* old) const;
    // Reads both tables (the mapping table too, with readMapping) and matches the template's
    // rows with the user's: each template row of templateRows carries its match (the user's
    // code in Text1, the name in Text3; a row matched twice appears twice), unmatched keeps the
    // user's rows left over, allUser (when given) every user row as read. 1, or 0 with the
    // message in the connection.
    int PrepareTemplateCorrection(CQodbs* db, CQodbs* tmpl, int nTab, QList<CQords>& templateRows,
                                  QList<CQords>* allUser, QList<CQords>& unmatched, CQoAccountMapping& mapping,
                                  bool readMapping);
    // Makes the table equal to the template's in codes and names: matched rows moved and
    // renamed, unmatched user rows deleted, missing template rows added, in one transaction
    // (a nested level inside the caller's). 1, or 0 with nothing changed and the message in
    // the connection.
    int ExecuteTemplateCorrection(CQodbs* db, CQodbs* tmpl, int nTab, CQoAccountMapping& mapping);
    // The mapping table of the table type kept in the template data file; the number of pairs,
    // -1 when it cannot be read.
    int LoadAccountMapping(CQodbs* tmpl, int nTab, CQoAccountMapping& mapping) const;
    // Replaces the stored pairs by the mapping's, in one transaction; 1, or 0.
    int SaveAccountMapping(CQodbs* tmpl, int nTab, const CQoAccountMapping& mapping) const;
    // Keeps of the rows those whose code some table of the data file uses; 1, or 0 with
    // "读在使用用户科目出错：" and the reason.
    int ReadCodesInUse(CQodbs* db, int nTab, QList<CQords>& rows);

    // ---- Public and private levels (group accounting) ----
    // -1 refused, 0 a mixed level or a failed query, 1 the private level is to become public,
    // 2 the public level private; on 1 and 2 the question is the connection's error text.
    int ChangePublicState(CQodbs* db, int nTab, const QString& unit, const QString& code);
    // The change in a transaction of its own: 0 (or -1 from the template check) leaves
    // nothing changed; confirm becomes 1 when differing names need the operator's consent.
    int OnPublicPrivate(CQodbs* db, int nTab, const QString& unit, const QString& code, int& confirm);
    // Each in a transaction of its own.
    int MakePublic(CQodbs* db, int nTab, const QString& unit, const QString& code, int& confirm);
    int MakePrivate(CQodbs* db, int nTab, const QString& unit, const QString& code);

    // ---- Pasting cut or copied records ----
    // Pastes the records of a clipboard list (the extra key values, the source unit, table
    // type and parent, then one code segment per record) under this record's parent: a cut
    // within one data file and table type moves them, anything else copies them with their
    // sub-items and dependent rows under new codes. Where a copy may be public or the current
    // unit's, the choice is a question left in question before anything is written (0 while it
    // waits; Yes public, any other answer private), for the caller to ask and run the paste
    // again. One transaction; -1 on a refusal or failure (the reason in the connection), 0
    // when the source is not open, else the number pasted, the new codes joined with ";" in
    // the record's code. Another data file is the caller's to open, through a normal login.
    int PasteRecords(const QString& unit, QStringList entries, bool cut, bool sameFile, CQodbs* db, int nTab,
                     CQodbs* source, CQoQuestion& question);
    // Copies the rows that the source record's dependent relations hold to the new code; 1, or
    // 0 on failure.
    virtual int CopyDependentRows(CQodbs* db, int nTab, const QString& unit, const QString& newCode, CQodbs* source,
                                  int sourceTab, const QString& sourceUnit, const QString& sourceCode);

    // ---- Renumbering and code lengths of a level ----
    // Gives the rows under the parent consecutive codes in the order (one the table offers;
    // empty: by code), each moved with its sub-items and references. 1, with the result in
    // the connection's information text; 0 on failure, with nothing changed.
    int RenumberCodes(CQodbs* db, int nTab, const QString& unit, const QString& parent, const QString& order);
    // The command: the position check, the operator's choice of order, the renumbering in a
    // transaction. 1 when committed.
    int OnRenumberCodes(CQodbs* db, int nTab, const QString& unit, const QString& parent);
    // Changes the segment length of the level of the code, in the table and in every column
    // that refers to it. 1 (also when unchanged), 0 refused or failed with nothing changed.
    virtual int ChangeCodeLengths(CQodbs* db, int nTab, const QString& code, int length);

    // ---- Duplicate records ----
    // The first row of every group of rows with the same key; -1 when the table cannot be read.
    int FindDuplicates(CQodbs* db, int nTab, QList<CQords>& out);
    // Leaves each group as its first row, all groups or none; the list empties on success.
    int RemoveDuplicateGroup(CQodbs* db, int nTab, QList<CQords>& groups);
    // Finds the duplicates and, once the operator agreed to the question left in question,
    // reduces every group in one transaction with its log line. Nothing is shown: report
    // receives what the operator is to be told as information ("没有重复的##rds@！" or
    // "消重完毕！" in the table's words), empty while the question waits, after any other
    // answer or when the table cannot be read. 1 when duplicates were removed, 0 when not; -1
    // when the removal failed, with nothing changed and the reason in the connection.
    int RemoveDuplicates(CQodbs* db, int nTab, CQoQuestion& question, QString* report);

    // ---- Repairs after bulk loads (each all or nothing; 1 done, 0 failed) ----
    // Every row's parent becomes its longest existing proper prefix ("" at the top).
    int RebuildParentCodes(CQodbs* db, int nTab);
    // Table type 1: public rows beside private ones at a position become private copies for
    // every leaf unit.
    int SplitMixedPublicRows(CQodbs* db);
    // Where every unit keeps a copy of the same codes with the same names, level by level from
    // the code down, the copies become one public row (that of the smallest unit).
    int MergeUnitCopiesToPublic(CQodbs* db, int nTab, const QString& code);
    // Deletes the rows of the code condition in the unit and its sub-units; the number, -1.
    int DeleteBranch(CQodbs* db, int nTab, const QString& unit, const QString& code, int mode);
    int DeleteBranchType100(CQodbs* db, const QString& code, int mode);

    // ---- Quiet checks ----
    // Validation, position and the modules' consent for the record as a general-ledger
    // account (table type 1), without saving; other is the record as stored. The first
    // refusal's 0 is the result.
    int CheckNewRecord(CQodbs* db, int unused1, int unused2, const CQoset* other);
    // Whether the text column's values follow the code hierarchy: ancestors must hold a prefix
    // of this record's value, descendants a value that begins with it (empty values take no
    // part). 0 with the offending rows listed in the connection's error, 1 when consistent,
    // -1 on failure.
    int CheckParentChildConsistency(CQodbs* db, int nTab, int column, const QString& title);

    // ---- Adding and modifying ----
    int CheckAddPosition(CQodbs* db, int nTab, CQoset& parent);
    // Decides whether a new record under parent is public or private to the current unit and
    // sets its unit; 1 when a unit could be assigned. ask becomes 1 when the record could
    // have been the other kind (the caller may ask). preferPrivate: 1 private to a leaf
    // current unit, any other nonzero value the same where the operator could choose, 0 public.
    int CheckPublicPrivatePosition(CQodbs* db, int nTab, const CQoset& parent, const QString& unit,
                                   const QString& oprCode, int& ask, int preferPrivate);
    // Prepares a new record at the position of code for an import: with placement 1 the code
    // is the parent of the new row, with 0 the parent is the deepest existing row above the
    // code. parent receives the parent (blank at the top), levels the number of rows above
    // the new one. 1 when the unit was decided and a code proposed, else 0.
    int PlaceImportedRow(CQodbs* db, int nTab, const QString& unit, const QString& code, CQoset& parent, int& levels,
                         int placement, int preferPrivate = 1);
    virtual int CheckSameName(CQodbs* db, int nTab);
    virtual int InsertRecord(CQodbs* db, int nTab, int& sameName);
    virtual int InsertQuiet(CQodbs* db, int nTab);
    virtual int ModifyRecord(CQodbs* db, int nTab, CQoset& old, int& merge, int& sameName);
    virtual int ModifyQuiet(CQodbs* db, int nTab, CQoset& old);
    virtual int UpdateMnemonics(CQodbs* db, int nTab);
    virtual int NotifyModified(CQodbs* db, int nTab, const CQoset& other);
    virtual int OnDeleted(CQodbs* db, int nTab);
    // Writes the change, moving the branch when code or parent changed and merging with an
    // identical record once the merge flag is set.
    int MoveOrMerge(CQodbs* db, int nTab, CQoset& old, int& merge, int& sameName);

    // ---- Deleting ----
    // Deletes the one record of the code (taken whole, never split) with everything under it.
    int DeleteRecord(CQodbs* db, int nTab, const QString& unit, const QString& code, bool report);
    // Deletes the records of a flat table whose codes the ";"-separated list names.
    int DeleteCodeList(CQodbs* db, int nTab, const QString& unit, const QString& codes);

    // ---- The caller's side: one attempt in a transaction of its own; nothing stays changed
    // on failure. An attempt that needs the operator's consent (to merge, to repeat a name)
    // returns 0 and raises the question on the question object, with the record as it came
    // in; the caller asks, answers it and calls again (AskAndRetry). Without a question
    // object the question is a refusal, its text the connection's last error.
    enum Consent { ConsentMerge = 1, ConsentSameName = 2 };
    int InsertInTrans(CQodbs* db, int nTab, CQoQuestion* question = nullptr);
    int ModifyInTrans(CQodbs* db, int nTab, CQoset& old, CQoQuestion* question = nullptr);
    int DeleteInTrans(CQodbs* db, int nTab, const QString& unit, const QString& code, bool report);

    // ---- Code cards ----
    // The table's default card of the kind (0 barcode, else QR code): an 80 x 40 mm page with
    // one 70 x 30 mm card, a title line and one line per list column. True when the table
    // prints such cards.
    virtual bool GetCardLayout(CQodbs* db, int nTab, int kind, CQoCodeCard& card) const;
    // The rows of the unit (public rows included) whose codes are listed, in code order; their
    // number, -1 when they cannot be read.
    virtual int SelectCardRecords(CQodbs* db, int nTab, const QString& unit, const QStringList& codes,
                                  QList<CQords>& out);

protected:
    int mergeLevel(CQodbs* db, int nTab, const QString& code);
    int saveGrants(CQodbs* db, int nTab);
    int makePrivate(CQodbs* db, int nTab, const QString& unit, const QString& code);
    int makePublic(CQodbs* db, int nTab, const QString& unit, const QString& code, int& confirm);
    int CodeColumnWidth() const;
    // Rewrites the references to old's code (and codes under it) into this record's code.
    int ReplaceReferences(CQodbs* db, int nTab, const CQoset& old);
    int DeleteDependentRows(CQodbs* db, int nTab);
    // One operation-log line through the class's log writer; nonzero when it was written.
    int WriteLog(CQodbs* db, int nTab, QChar operation, const QString& text) const;
};
