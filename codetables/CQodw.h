#pragma once

#include "codetables/CQoset.h"

#include <QList>
#include <QString>

class CQodbs;

// The organisation units: one class, two tables. Variant 0 is "Qodw", the internal accounting
// units whose codes every per-unit table carries in "HDO"; variant 1 is "HBDW", the external
// related units. An empty unit code stands for the data file itself, which is the only unit
// of a data file that keeps no units.
class CQodwTable : public CQosetClass {
public:
    CQodwTable()
        : CQosetClass(QStringLiteral("CQodw"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QList<int> GetTableVariants() const override { return {0, 1}; }
    QString GetTableName(int nTab) const override;
    QString GetCaption(int nTab) const override;
    int GetTypeNo(int nTab) const override { return nTab ? 1 : 0; }
    bool IsHierarchical() const override { return true; }
    QString GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const override;
    QString GetTerm(const QString& placeholder, int nTab) const override;
    int GetRightNo(int nTab, int op) const override;
    // Only the internal units allow the empty code (the data file itself) and keep operator
    // grants.
    bool AllowsEmptyCode(int nTab) const override { return nTab == 0; }
    bool HasOperatorRights(int nTab) const override { return nTab == 0; }
    // A unit's rows in every per-unit table follow its code: units are never moved or merged.
    bool CanMoveTo(CQodbs*, int, const CQoset&, const CQoset&) const override { return false; }
};

class CQodw : public CQoset {
public:
    enum {
        ColLevel = 0,
        ColCode = 1,
        ColParent = 2,
        ColName = 3,
        ColShortName = 4,
        ColIdentCode = 5,
        ColMaster = 6,
        ColManager = 7,
        ColTel = 8,
        ColAddress = 9,
        ColOperators = 10,
        ColFilePos = 11,
        ColFileType = 12,
        ColSummaryMode = 13,
        ColNote = 14,
    };

    CQodw();
    // A unit record holding the values of any record of the unit class.
    explicit CQodw(const CQords& record);
    // The open data file as a unit: an empty code, the names and people of its identity row
    // (NA, AN, T1, KJ).
    static CQodw FromDataFile(const CQords& identity);

    // ---- Record operations ----
    // Normalises the linked data file, its type and the summary mode, then the code rule.
    int ValidateCodeName(CQodbs* db, int nTab) override;
    // Without the operators column for external units; the linked-data-file columns are for
    // the group-summary product only, which this is not.
    int GetListColumns(int nTab, CQoDbColArray& columns) const override;
    bool GetCellText(QString& out, int nTab, int column, bool display) const override;
    // The words for the data-file type and the summary mode; false for other columns.
    bool GetModeText(QString& out, int nTab, int column) const;
    // The value an imported cell gives the data-file type or the summary mode: empty -1, a
    // number itself, a word its index among the known words (-1 when unknown).
    static int ImportedModeValue(int column, const QString& cell);
    // Inserts the record as one imported sheet row without questions, after taking the
    // data-file type and the summary mode from their cells as words. sheetColumns are the
    // matched sheet columns: tag the record column, width the cell index in the row.
    using CQoset::InsertImportedRow;
    int InsertImportedRow(CQodbs* db, int nTab, const CQoDbColArray& sheetColumns, const CQords& sheetRow);

    // ---- Loading ----
    // The unit of the code (1 for an empty code, which leaves the record reset); the number
    // found, negative on failure.
    int LoadByCode(CQodbs* db, const QString& code);
    // This unit, or the data file itself when the code is empty.
    void GetUnitOrDataFile(CQodw& out) const;

    // ---- Batch data-file settings ----
    // The leaf internal units whose codes begin with an item of the ";"-separated code list
    // (every leaf for an empty list), in code order; their number, negative on a read failure.
    static int SelectLeafUnits(CQodbs* db, const QString& codes, QList<CQodw>& out);
    // Resets the record and takes the data-file type and summary mode the selected leaves
    // share; -2 where they differ. The number of leaves, negative on failure.
    int GetCommonExtHz(CQodbs* db, const QString& codes);
    // Writes the record's data-file type and summary mode (each only when above -2) to the
    // selected leaves, all or none in a transaction of its own (a level of the caller's).
    // False at the first failure, nothing changed.
    bool ApplyExtHzToUnits(CQodbs* db, const QString& codes);
};

// ---- Data-file types a leaf unit may be linked to ----
// None until a product registers them; the names and extensions in index order.
void RegisterUnitDataFileType(const QString& name, const QString& ext);
void ClearUnitDataFileTypes();
int GetUnitDataFileTypes(QStringList& names, QStringList& exts);
// Whether this is the group-summary product, which alone links units to data files.
bool IsGroupSummaryProduct();

// ---- Units of the open data file, cached until the application marks them stale ----
// Every internal unit in code order, the operators column as the record rights computed it;
// null when they cannot be read.
QList<CQords>* GetAllUnits();
// The internal units the current operator holds (a unit he holds in part stays, so that the
// tree keeps the path to what he holds); null when the units cannot be read.
const QList<CQords>* GetGrantedUnits();

// ---- Checks every module runs ----
// True when the code names an existing leaf internal unit; the empty code is a leaf only in a
// data file without units. A refusal leaves "“%s”不是一个末级单位" in the connection.
bool CheckLeafUnit(const QString& code, CQodbs* db);
// Whether the current operator holds the data-access right on the unit (empty code: on every
// unit). A data file without units, and a code that names no unit, are open to everybody; a
// unit table that cannot be read refuses. The refusal is shown with show, else it becomes the
// error of the open data file's connection.
bool CheckUnitAccess(const QString& code, bool show);
// The same for any operator of any data file (empty operator: the current one).
bool HasUnitAccess(CQodbs* db, const QString& oprCode, const QString& code, bool show);

// ---- Units by code ----
bool GetUnitByCode(const QString& code, CQodw& out);
bool GetUnitIn(const QString& code, CQodw& out, CQodbs* db);
bool GetUnitName(QString& out, CQodbs* db, const QString& code);

// ---- Helpers for other subsystems ----
// Whether the units of two data files fit together before the second is merged into the
// first; the reason is left in the first connection.
bool CompareUnitsOfFiles(CQodbs* first, CQodbs* second);
// " And (field Like 'item%' Or ...)" for a ";"-separated list of code prefixes, each escaped
// so that a code never acts as a pattern; "" for an empty list.
void BuildCodeListCondition(QString& out, const QString& codes, const QString& field);
// The number of rows of the table the class declares for the variant; negative on failure.
int CountRecordsOfClass(const CQoTableClass& tableClass, CQodbs* db, int nTab);

// The external related units (variant 1) in code order; empty when they cannot be read.
QList<CQords> SelectExternalUnits(CQodbs* db);
