#pragma once

#include "codetables/CQoset.h"
#include "foundation/database/CQoList.h"
#include "foundation/records/CQoDbCol.h"

#include <QList>
#include <QString>

#include <array>

class CQoQuestion;

class CCwBill;
class CQodbs;
class CQodw;

// What the voucher collectors need of fetched external data: the interface's column
// definitions (field name, caption), the rows (values in column order), the period and the
// unit the rows were fetched for and the connection of the data file. The exchange layer
// adapts its interface reader to it; tests hand rows in directly.
class CZwDrvSource {
public:
    virtual ~CZwDrvSource() = default;
    virtual const CQoDbColArray& Columns() const = 0;
    virtual const QList<CQords>& Rows() const = 0;
    virtual CQodbs* Db() const = 0;
    // The unit record the rows were fetched for; null when none.
    virtual const CQodw* Unit() const = 0;
    // "yyyymmdd" texts of the fetch.
    virtual QString BeginDate() const = 0;
    virtual QString EndDate() const = 0;

    QString UnitCode() const;
};

// A source that simply holds its data.
class CZwDrvRows : public CZwDrvSource {
public:
    const CQoDbColArray& Columns() const override { return columns; }
    const QList<CQords>& Rows() const override { return rows; }
    CQodbs* Db() const override { return db; }
    const CQodw* Unit() const override { return unit; }
    QString BeginDate() const override { return beginDate; }
    QString EndDate() const override { return endDate; }

    CQoDbColArray columns;
    QList<CQords> rows;
    CQodbs* db = nullptr;
    const CQodw* unit = nullptr; // not owned
    QString beginDate;
    QString endDate;
};

inline constexpr int kZwDrvLinkFields = 10;
using CZwDrvLinkColumns = std::array<int, kZwDrvLinkFields>;

// The table answers of the collectors ("凭证外部数据采集器", table ZwDrv): a flat list of codes
// shared by every unit of the data file.
class CZwDrvTable : public CQosetClass {
public:
    CZwDrvTable()
        : CQosetClass(QStringLiteral("CZwDrv"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    bool HasUnitColumn() const override { return false; }
    int GetTypeNo(int) const override { return 1; }
    QString GetTerm(const QString& placeholder, int nTab) const override;
    int GetRightNo(int nTab, int op) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
    int GetDefaultLevelLength(int, int) const override { return 4; }
    bool CanMoveTo(CQodbs*, int, const CQoset&, const CQoset&) const override { return false; }
    // The collector's own rules after the code rule (what CZwDrv::ValidateCodeName adds).
    bool ValidateRecord(CQodbs* db, int nTab, CQoset& record, const CQoset* old) const override;
};

// One collector: which interface fields give the account, the auxiliary subjects, the amount
// and the summary of a voucher line, or which link fields select an account link.
class CZwDrv : public CQoset {
public:
    enum {
        ColCode = 0,
        ColName = 1,
        ColDrv = 2,
        ColMerge = 3,
        ColSummary = 4,
        ColAccount = 5,       // PNO
        ColDebitAccount = 6,  // JNO
        ColCreditAccount = 7, // DNO
        ColAux0 = 8,          // P0 .. P14
        ColAmount = 23,       // MY
        ColDebitAmount = 24,  // MYJ
        ColCreditAmount = 25, // MYD
        ColLink0 = 26,        // V0 .. V9
        ColLast = 35,
    };

    CZwDrv();
    explicit CZwDrv(const CQords& record);

    bool Has(int column) const { return !GetStr(column).isEmpty(); }

    // The code rule, then the collector's field rules; false with the message (and for a
    // duplicate the column index as error field) in the connection.
    using CQoset::ValidateCodeName;
    int ValidateCodeName(CQodbs* db, int nTab) override;
    // Steps after the code rule; also what the table's record check runs.
    bool ValidateFields(CQodbs* db);
    bool CheckDuplicateFields(CQodbs* db, int first, int last);
    bool CheckExclusiveFields(CQodbs* db);
    bool CheckInterfaceFields(CQodbs* db, const CQoDbColArray& columns);

    bool TakesDirectionFromLinks() const;
    // Whether the combination keeps account links: account with linked direction (PNO with
    // MY) and linked accounts (no account field).
    bool KeepsLinks() const;
    int GetLinkColumns(QList<int>& out) const;
    QString GetLinkColumnCaption(const CQoDbColArray& columns, int linkColumn) const;
    // The interface column each link field names, -1 where none.
    CZwDrvLinkColumns FindLinkColumns(const CQoDbColArray& columns) const;

    // ---- Entry lines ----
    // The voucher's lines from the fetched rows: the number of lines, or -1 with the message
    // in the source's connection.
    int MakeEntryLines(const CZwDrvSource& source, const CCwBill& header, QList<CQords>& lines);
    int BuildEntryLines(const CZwDrvSource& source, const CCwBill& header, QList<CQords>& lines);
    int CompleteEntryLines(const CZwDrvSource& source, QList<CQords>& lines);
    int FillEntrySummaries(const CZwDrvSource& source, QList<CQords>& lines);
    bool ReplaceFieldInSummary(const CQoDbCol& column, const QString& value);

    // The links stored for the code, in link order; -1 on failure.
    static int LoadLinks(CQodbs* db, const QString& code, QList<CQords>& out);
};

// The account links of the collectors ("凭证外部数据采集器科目关联", table ZwsDrv).
class CZwsDrvTable : public CQoList {
public:
    CZwsDrvTable()
        : CQoList(QStringLiteral("CZwsDrv"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    bool HasUnitColumn() const override { return false; }
    int GetTypeNo(int) const override { return 1; }
    QString GetOrderBy(int nTab) const override;
    QString GetTerm(const QString& placeholder, int nTab) const override;
    int GetRightNo(int nTab, int op) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
};

class CZwsDrv : public CQords {
public:
    enum { ColCode = 0, ColDirection = 1, ColAccount = 2, ColAux0 = 3, ColLink0 = 18, ColLast = 27 };

    CZwsDrv();
    explicit CZwsDrv(const CQords& record);

    void MakeBillRecord(CCwBill& out) const;
    void SetFromBillRecord(const CCwBill& row);
    QString GetAccountKey() const;
    void SetAccountKey(const QString& text);
    // The account side a loaded link was found to be on (0 financial, 1 budget).
    int Side() const { return Text2().toInt(); }
    void SetSide(int side) { Text2() = QString::number(side); }

    bool MatchesRow(const CZwDrvLinkColumns& linkColumns, const CQords& row, int direction, int side) const;
    static int FindMatchingLink(const CZwDrvLinkColumns& linkColumns, const CQords& row, const QList<CQords>& links,
                                int direction, int side);
};

// "Where KNO=" and the code as an escaped literal: the links of one collector.
QString MakeCollectorWhere(const QString& code);

// Stores the links of a saved collector in place of its old ones (those of oldCode and of its
// code now, when an existing collector was changed), all or none, in a level of the caller's
// transaction. A collector that keeps no links (KeepsLinks) has its links emptied. false with
// the reason in the connection.
bool SaveCollectorLinks(CQodbs* db, const CZwDrv& stored, bool changed, const QString& oldCode, QList<CQords>& links);

// Stores a collector (of table tab; a new one when unchanged is null) with its links in place
// of its old ones, as SaveCollectorLinks does, all or none in a transaction of its own. The
// question is the one a code item's save asks; the result is the save's (> 0 stored, else the
// reason in the connection or the question pending).
int SaveCollector(CQodbs* db, int tab, CQoset& collector, const CQoset* unchanged, QList<CQords>& links,
                  CQoQuestion& question);

// The index of the fetched row a generated line comes from (kept in a free text of the line).
int EntryLineRow(const CQords& line);

// Registers both tables with the accounting module's tables, once.
void InstallExternalCollectorTables();
