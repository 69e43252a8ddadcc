#pragma once

#include "foundation/database/CQoList.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;

// The eight tables every report of a data file lives in: the header (BbInfo), the page set-up
// (BbInfo1), page breaks (BbInfo2), row heights and column widths (BbInfo3), cell formats
// (BbInfo4), cell texts and formulas of the master table (BbInfo5), the figures of the
// sub-tables per unit and secondary host (BbInfo6) and the directory (BbInfo7).

// The report module's number: rights, log lines and the module of the report variables.
inline constexpr int kBbTypeNo = 3;

// What every report table answers besides the list base: where its report and sub-table
// numbers sit, and which records hold nothing but their default and so are never written.
class CBbBaseTable : public CQoList {
public:
    explicit CBbBaseTable(const QString& className)
        : CQoList(className)
    {
    }
    // The base columns, then nNo (表号).
    int GetColumns(CQoDbColArray& columns) const override;
    int GetTypeNo(int) const override { return kBbTypeNo; }
    // A row without a unit belongs to no unit, not to all.
    bool IsUnitStrict(int) const override { return true; }

    virtual int GetReportNoColumn() const { return 0; }
    // -1 when the table has no sub-table number.
    virtual int GetSubNoColumn() const { return -1; }
    virtual bool IsDefaultRecord(const CQords&) const { return false; }
    // Columns two records may differ in and still hold the same report content.
    virtual bool IgnoresInComparison(int column) const { return column == GetReportNoColumn(); }
    // The stored form of a record before it is written, and back after it is read.
    virtual void ToStored(CQords&) const {}
    virtual void FromStored(CQords&) const {}
};

class CBbInfoTable : public CBbBaseTable {
public:
    CBbInfoTable()
        : CBbBaseTable(QStringLiteral("CBbInfo"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int) const override { return QStringLiteral("报表综合信息"); }
};

class CBbInfo1Table : public CBbBaseTable {
public:
    CBbInfo1Table()
        : CBbBaseTable(QStringLiteral("CBbInfo1"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int) const override { return QStringLiteral("报表页面信息"); }
};

class CBbInfo2Table : public CBbBaseTable {
public:
    CBbInfo2Table()
        : CBbBaseTable(QStringLiteral("CBbInfo2"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int) const override { return QStringLiteral("报表分页线"); }
};

class CBbInfo3Table : public CBbBaseTable {
public:
    CBbInfo3Table()
        : CBbBaseTable(QStringLiteral("CBbInfo3"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int) const override { return QStringLiteral("行栏信息"); }
};

class CBbInfo4Table : public CBbBaseTable {
public:
    CBbInfo4Table()
        : CBbBaseTable(QStringLiteral("CBbInfo4"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int) const override { return QStringLiteral("单元格格式"); }
    QString GetOrderBy(int) const override { return QStringLiteral(" Order By nx,ny"); }
    // A format equal to the default of its flag (flags 0 to 6).
    bool IsDefaultRecord(const CQords& record) const override;
};

class CBbInfo5Table : public CBbBaseTable {
public:
    CBbInfo5Table()
        : CBbBaseTable(QStringLiteral("CBbInfo5"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int) const override { return QStringLiteral("单元格文本公式"); }
    QString GetOrderBy(int) const override { return QStringLiteral(" Order By nNo, sFlg, ny, nx"); }
    bool IsDefaultRecord(const CQords& record) const override;
    // An apostrophe is stored as U+000F.
    void ToStored(CQords& record) const override;
    void FromStored(CQords& record) const override;
};

class CBbInfo6Table : public CBbBaseTable {
public:
    CBbInfo6Table()
        : CBbBaseTable(QStringLiteral("CBbInfo6"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int) const override { return QStringLiteral("子表单元格文本"); }
    bool HasUnitColumn() const override { return true; }
    QString GetOrderBy(int) const override { return QStringLiteral(" Order By nNo,sSubNo,DEP,ny,nx"); }
    int GetReportNoColumn() const override { return 1; }
    int GetSubNoColumn() const override { return 2; }
    bool IsDefaultRecord(const CQords& record) const override;
    bool IgnoresInComparison(int column) const override;
    // DEP holds a code of the table the report names in BbInfo.DEPTAB: a relation to every
    // code table, limited to the reports that name it, so deleting a code finds its cells.
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
    bool GetPeriodColumns(CQodbs* db, int nTab, CQoPeriodCols& periods) const override;
};

class CBbInfo7Table : public CBbBaseTable {
public:
    CBbInfo7Table()
        : CBbBaseTable(QStringLiteral("CBbInfo7"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int) const override { return QStringLiteral("报表目录"); }
    // Named here so that a class serving the same table keeps the name.
    QString GetTableName(int) const override { return QStringLiteral("BbInfo7"); }
    QString GetOrderBy(int) const override { return QStringLiteral(" Order By nNo,sSubNo"); }
    int GetSubNoColumn() const override { return 1; }
    bool IgnoresInComparison(int column) const override;
    bool GetPeriodColumns(CQodbs* db, int nTab, CQoPeriodCols& periods) const override;
};

// A record of one of the report tables, with the operations on one report's rows.
class CBbBase : public CQords {
public:
    explicit CBbBase(const CBbBaseTable& tableClass)
        : CQords(tableClass)
    {
    }
    const CBbBaseTable& BbTable() const { return static_cast<const CBbBaseTable&>(TableClass()); }

    int GetReportNoColumn() const { return BbTable().GetReportNoColumn(); }
    int GetSubNoColumn() const { return BbTable().GetSubNoColumn(); }
    bool IsDefaultRecord() const { return BbTable().IsDefaultRecord(*this); }

    int GetReportNo() const { return GetLong(GetReportNoColumn()); }
    void SetReportNo(int nNo) { GetLong(GetReportNoColumn()) = nNo; }
    // "" when the table has no sub-table number; SetSubNo does nothing then.
    QString GetSubNo() const;
    void SetSubNo(const QString& sSubNo);

    // "Where " and the conditions on one report's rows: the number when 0 or more, the
    // sub-table number where the table has one (empty: the master rows), the unit and host
    // where it has a unit; "" when there is no condition. Every text is escaped.
    QString GetReportWhere(int nNo, const QString& sSubNo, const QString& HDO, const QString& DEP) const;
    void GetReportWhere(QString& out, int nNo, const QString& sSubNo, const QString& HDO, const QString& DEP) const
    {
        out = GetReportWhere(nNo, sSubNo, HDO, DEP);
    }
    // The same with prefixes (an empty one sets no condition); wildcards in a prefix match
    // only themselves.
    QString GetReportLikeWhere(int nNo, const QString& subPrefix, const QString& unitPrefix,
                               const QString& depPrefix) const;

    // The first matching row into this record; the number of rows (2 for more than one),
    // below 0 on a database error.
    int SelectReportRows(CQodbs* db, int nNo, const QString& sSubNo, const QString& HDO, const QString& DEP);
    // The matching rows in the table's order; the count, below 0 on error. The rows are as
    // stored (BbInfo5 texts keep U+000F).
    int SelectReportRowsOrdered(CQodbs* db, QList<CQords>* out, int nNo, const QString& sSubNo, const QString& HDO,
                                const QString& DEP);
    // The rows deleted, below 0 on error.
    int DeleteReportRows(CQodbs* db, int nNo, const QString& sSubNo, const QString& HDO, const QString& DEP);
    // The first record of the list with that report number (and exactly that sub-table number
    // where the table has one), copied into this record; -1 when none.
    int FindReportRecord(const QList<CQords>& list, int nNo, const QString& sSubNo);

    // A record holding only its default is not written and counts as written (1). Otherwise
    // the record goes in in its stored form: 1 on success, 0 or below on failure.
    int Insert(CQodbs* db, int nTab = 0);

    // The report number (and, per table, the unit, sub-table number and host) compare equal:
    // two records are equal when they hold the same report content.
    bool IsValueEqual(const CQords& other, int column) const;
    bool IsSameContent(const CQords& other) const;
};

class CBbInfo : public CBbBase {
public:
    enum { ColNo = 0, ColKinds, ColCopyRight, ColWritePsd, ColReadPsd, ColRowNum, ColColNum, ColDepTab };
    CBbInfo();
};

class CBbInfo1 : public CBbBase {
public:
    enum { ColNo = 0, ColBound, ColStatic, ColPaper, ColRowFirst, ColScrFact, ColLpFact };
    CBbInfo1();
};

class CBbInfo2 : public CBbBase {
public:
    enum { ColNo = 0, ColFlag, ColValue };
    CBbInfo2();
};

class CBbInfo3 : public CBbBase {
public:
    enum { ColNo = 0, ColFlag, ColXY, ColValue };
    CBbInfo3();
};

class CBbInfo4 : public CBbBase {
public:
    enum { ColNo = 0, ColFlag, ColX, ColY, ColValue };
    CBbInfo4();
    // "Where nNo=… And sFlg=…" of one format kind of a report.
    QString GetKeyWhere(int nNo, int flag) const;
};

class CBbInfo5 : public CBbBase {
public:
    enum { ColNo = 0, ColFlag, ColX, ColY, ColValue };
    CBbInfo5();
    // The first matching row into this record, its apostrophes restored.
    int Select(CQodbs* db, const QString& where);
};

class CBbInfo6 : public CBbBase {
public:
    enum { ColUnit = 0, ColNo, ColSubNo, ColX, ColY, ColValue, ColDep };
    CBbInfo6();
};

class CBbInfo7 : public CBbBase {
public:
    enum { ColNo = 0, ColSubNo, ColName, ColReportNo };
    CBbInfo7();
    // The master entries (no sub-table number) of the source's directory into the target's;
    // the entries of sub-tables are period data and stay with their data file.
    bool CopyWholeTable(CQodbs* source, CQodbs* target, int nTab = 0) const;
};

// The directory record: the directory operations on BbInfo7. The writing operations belong in
// the caller's transaction and leave the reason of a failure as the connection's last error.
class CQobbDir : public CBbInfo7 {
public:
    CQobbDir() = default;

    // Whether the sub-table's period lies after the open data file's closed period; the master
    // entry, numbered sub-tables and products without month-end closing are always open.
    static bool IsPeriodOpen(const QString& sSubNo);
    static bool IsPeriodOpen(const QString& sSubNo, int closedYear, int closedMonth);
    // The largest report number, 0 for an empty directory, -1 on error.
    static int GetMaxReportNo(CQodbs* db);
    static bool ReportExists(int nNo, CQodbs* db);
    // A whole report (empty sub-table number) from all eight tables and its variables, or a
    // sub-table with every sub-table below it; all or nothing.
    static bool DeleteReport(CQodbs* db, int nNo, const QString& sSubNo);

    // Copies report srcNo of the source into the target (ReportCopy.cpp): its definitions,
    // every sub-table entry and, per sub-table, the figures of every unit of the target and
    // every secondary host code. It keeps its number where that is free, else takes the
    // largest number + 1 and "复件_" before its name. The caller's transaction on the target.
    static bool CopyReport(int srcNo, int* newNo, CQodbs* source, CQodbs* target);
    // Copies the sub-table entries (not their figures) below srcPrefix of report srcNo (all of
    // them for "") to below dstPrefix of report dstNo. Entries too long, not a period of the
    // target report, of a closed period or already there are passed over.
    static bool CopySubTables(int srcNo, const QString& srcPrefix, int dstNo, const QString& dstPrefix,
                              CQodbs* target, CQodbs* source);
    // The same in a transaction of its own on the target; a failure is shown as it rolls back.
    static bool CopySubTablesInTrans(int srcNo, const QString& srcPrefix, int dstNo, const QString& dstPrefix,
                                     CQodbs* target, CQodbs* source);

    // Without out: the entry into this record. With out: the entry and every entry below it,
    // or every entry of the report for an empty sub-table number. The count, below 0 on error.
    int SelectEntries(CQodbs* db, int nNo, const QString& sSubNo, QList<CQords>* out = nullptr);
    // Applies this record's values over the old entry in every report table: a new name,
    // report number or sub-table number (with everything below it); for a master entry also
    // the period kinds and the secondary host table when given. All or nothing.
    bool ModifyEntry(CQodbs* db, const CQobbDir& old, const QString* periodKinds = nullptr,
                     const QString* secondaryHost = nullptr);
    // The same with its line in the operation log ("修改母表：…" or "修改子表：…"), in a
    // transaction of its own (a level of the caller's); false changes nothing, the reason in the
    // connection.
    bool SaveEntryChange(CQodbs* db, const CQobbDir& old, const QString* periodKinds = nullptr,
                         const QString* secondaryHost = nullptr);
};

// The master entries of the directory, one per report, in report order; the count, below 0
// on error.
int LoadReportDirectory(CQodbs* db, QList<CQords>* out);

// The month of a sub-table number in SQL (the year and characters 8 and 9), for the field.
QString BbMonthExpression(const QString& field);
