#pragma once

#include "foundation/records/CQoTableClass.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// The system parameter table "SysCsTab" ("系统参数"): small settings of many subsystems as
// groups of rows, a group addressed by its main key CS and sub key CSN; inside a group the
// three texts tell the rows apart. Values in column order: 0 CS, 1 CSN, 2 CSNA, 3 CSVAL, 4 LPO.
// In the selecting operations a key below 0 and an empty text leave that column untested.
class CSysCsTabTable : public CQoTableClass {
public:
    CSysCsTabTable();

    int GetColumns(CQoDbColArray& columns) const override;
    QString GetTableName(int nTab) const override;
    QString GetCaption(int nTab) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;

    // "Where " and the conditions; the texts match as prefixes, or exactly.
    virtual QString BuildPrefixWhere(int cs, int csn, const QString& csna, const QString& csval,
                                     const QString& lpo) const;
    virtual QString BuildExactWhere(int cs, int csn, const QString& csna, const QString& csval,
                                    const QString& lpo) const;
    // " Order By Cs,CsN,<name>,CsVal,Lpo"; with numericName the names order by their number.
    virtual QString BuildOrderBy(int dbKind, bool numericName) const;

protected:
    // For the tables of the same shape (the printer parameter table).
    explicit CSysCsTabTable(const QString& className);
};

class CSysCsTab : public CQords {
public:
    enum { ColCs = 0, ColCsN = 1, ColCsNa = 2, ColCsVal = 3, ColLpo = 4 };

    CSysCsTab();

    int GetCs() const { return GetValue(ColCs).GetInt(0); }
    int GetCsN() const { return GetValue(ColCsN).GetInt(0); }
    QString GetCsNa() const { return GetValue(ColCsNa).ToText(); }
    QString GetCsVal() const { return GetValue(ColCsVal).ToText(); }
    QString GetLpo() const { return GetValue(ColLpo).ToText(); }

    void SetValues(int cs, int csn, const QString& csna, const QString& csval, const QString& lpo);
    QString BuildPrefixWhere(int cs, int csn, const QString& csna, const QString& csval, const QString& lpo) const;
    QString BuildExactWhere(int cs, int csn, const QString& csna, const QString& csval, const QString& lpo) const;
    QString BuildOrderBy(int dbKind, bool numericName) const;

    // The matching rows (texts as prefixes), in the order of BuildOrderBy, as records of this
    // record's class. The row count, negative when the query fails.
    int LoadRows(CQodbs* db, QList<CQords>& out, int cs, int csn, const QString& csna, const QString& csval,
                 const QString& lpo, bool numericName);
    // The same select, the first row into this record; the number of matching rows.
    int LoadFirst(CQodbs* db, int cs, int csn, const QString& csna, const QString& csval, const QString& lpo,
                  bool numericName);
    // Deletes the matching rows (all keys below 0 and no texts: the whole table); the rows
    // deleted, negative on failure.
    int DeleteRows(CQodbs* db, int cs, int csn, const QString& csna, const QString& csval, const QString& lpo);
    // Sets the five values and inserts the row; false when it fails validation or the insert.
    bool InsertRow(CQodbs* db, int cs, int csn, const QString& csna, const QString& csval, const QString& lpo);

protected:
    explicit CSysCsTab(const CSysCsTabTable& tableClass);

private:
    const CSysCsTabTable& table() const;
};

// The saved condition strings of a document template (form number) and operator: lines
// stored in chunks of 242 characters (group 9000). An operator without saved conditions gets
// those of the operator whose code sorts last. The number of lines, -1 when a query fails.
int LoadConditionStrings(CQodbs* db, int nFlag, int nForm, const QString& opr, QStringList& lines);
// Replaces them; no transaction of its own (the caller's makes it one change).
bool SaveConditionStrings(CQodbs* db, int nFlag, int nForm, const QString& opr, const QStringList& lines);

// The data-file version rows (group 9133): negative when the query fails, 0 for none,
// otherwise 1 when a version row was read plus 2 when a writer row was read.
int ReadDataFileVersion(CQodbs* db, int& productKind, int& dbKind, int& version, int& subVersion, QString& writer);
// Writes the two rows, leaving rows that already say the same untouched.
bool WriteDataFileVersion(CQodbs* db, int productKind, int dbKind, int version, int subVersion,
                          const QString& writer);

// The printers registered in the data file (group 4001), in row order. The current printer
// (the application's, passed in) stays when it is one of them, else becomes the first, or
// "" when there is none. The number of names, -1 when the select failed.
int SyncParam4001Choice(CQodbs* db, QStringList* names, QString& currentPrinter);
// How many registered printers are called name (trimmed); 0 when none or on failure.
int CountPrinterNames(CQodbs* db, const QString& name);
