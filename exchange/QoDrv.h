#pragma once

#include "codetables/CQoset.h"
#include "foundation/database/QoConnInfo.h"
#include "foundation/records/CQoDbCol.h"

#include <functional>
#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;
class CQodw;

// The external data interfaces (table "QoDrv"): where business rows outside the data file come
// from. One list for the whole data file, flat codes, no unit column. DRV is a source name of
// the list below or the name of a bill plug-in; SEN the query of a database source or the
// tab-separated field names of a file source.
class CQoDrvTable : public CQosetClass {
public:
    CQoDrvTable()
        : CQosetClass(QStringLiteral("CQoDrv"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    bool HasUnitColumn() const override { return false; }
    QString GetTerm(const QString& placeholder, int nTab) const override;
    int GetRightNo(int nTab, int op) const override;
    int GetDefaultLevelLength(int level, int nTab) const override { return 4; }
    bool CanMoveTo(CQodbs* db, int nTab, const CQoset& target, const CQoset& old) const override { return false; }
    bool ChecksSameName(CQodbs* db, int nTab) const override { return false; }
    // The password of a source is never written to the data file: it is asked when needed.
    bool ValidateRecord(CQodbs* db, int nTab, CQoset& record, const CQoset* old) const override;
};

class CQoDrv : public CQoset {
public:
    enum { ColCode = 0, ColName = 1, ColDrv = 2, ColDsn = 3, ColUid = 4, ColPwd = 5, ColDba = 6, ColSen = 7 };

    CQoDrv();
    explicit CQoDrv(const CQords& record);

    QString GetDrv() const { return GetStr(ColDrv); }
    CQoConnInfo GetConnInfo() const;
    void SetConnInfo(const CQoConnInfo& info);
    // SEN as text (stored as GB18030 bytes).
    QString GetQueryText() const;
    void SetQueryText(const QString& text);
    // The field names of a file source as text columns; their number.
    int GetFieldColumns(CQoDbColArray& columns) const;
    // Stores the trimmed, non-empty field names tab-separated in SEN.
    void SetFieldNames(const CQoDbColArray& columns);
};

// The data source names and the connection kind each selects (-1 for any other text).
int GetDataSourceKind(const QString& name);
void ListDataSourceNames(QStringList& names);
bool IsDataSourceName(const QString& name);
// Whether a source uses the connection text of the column (DSN, UID or DBA; others always).
bool DataSourceUsesField(const QString& name, int column);

// The bill plug-ins offered as interface types: Qt plug-ins named "QoBill_*" in the program's
// plug-in folder that answer the interface version of this program. Their number.
int ListBillPlugins(QStringList& names);
// The folder plug-ins are loaded from (for tests: replaced; empty restores the default).
QString GetBillPluginFolder();
void SetBillPluginFolder(const QString& folder);

// The password of a source is not stored: it is asked once per interface while the program
// runs. The asker returns false when the operator cancels; the windows install the one that
// asks the operator (InstallDrvPasswordQuestion), tests replace it. Without one the source is
// tried without a password.
using DrvPasswordAsker = std::function<bool(const CQoDrv& drv, QString& password)>;
DrvPasswordAsker SetDrvPasswordAsker(DrvPasswordAsker asker);
void ForgetDrvPasswords();

// The reader of one external data interface for a period and a unit.
class CQoDrvData {
public:
    CQoDrvData();
    virtual ~CQoDrvData();
    CQoDrvData(const CQoDrvData&) = delete;
    CQoDrvData& operator=(const CQoDrvData&) = delete;

    void CopyFrom(const CQoDrvData& other);

    // The rows for the dates and unit: their number, -1 on failure (reported through the
    // data file's connection).
    virtual int FetchData();
    // A whole file source (Excel or XBase): the rows, 0 without a file, -1 on failure.
    virtual int ReadTable();
    // Widths from the longest value text, list widths from the widest value.
    void SizeColumns();

    CQodw* m_unit = nullptr; // not owned
    CQodbs* m_db = nullptr;  // not owned
    QString m_beginDate;     // "yyyymmdd"
    QString m_endDate;
    CQoDrv m_drv;
    QList<CQords> m_rows;
    CQoDbColArray m_columns;

private:
    int fetchFromDatabase(int kind);
    int fetchFromPlugin();
    int readExcel();
    int readXBase();
    void report(const QString& text);
};

// The query of a database source with "#BeginDate", "#EndDate" and "#UnitID" replaced (the
// unit's code with its quotes doubled, as it goes into a literal) and trimmed.
QString ExpandDrvQuery(const QString& query, const QString& beginDate, const QString& endDate, const QString& unitId);
// The check of a query before it is sent: "" when it may run, else the message.
QString CheckDrvQuery(const QString& query);
