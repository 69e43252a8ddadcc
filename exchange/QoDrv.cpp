/*
 * Supplies the schema and rules of the interface table, typed access to one of its records, and
 * lookups over the fixed source names. A CQoDrv is built on the columns CQoDrvTable lists, and its
 * accessors address them by the positions given there, so enum and column list must change
 * together. SEN has two readings: GetQueryText returns it whole as a query, while GetFieldColumns
 * splits the same text into the field names of a file source. A source added to the shared array
 * is offered and recognised at once, but DataSourceUsesField compares names of its own and needs
 * extending separately.
 */
#include "exchange/QoDrv.h"

#include "foundation/records/CBlob.h"

#include <QHash>

namespace {

struct DrvSourceName {
    const char* name;
    int kind;
};

// In the order every list offers them.
constexpr DrvSourceName kDrvSources[] = {
    {"Excel", QoDbExcel},  {"XBase", QoDbXBase},   {"Access", QoDbLocal}, {"SQLServer", QoDbServer},
    {"SyBase", QoDbSybase}, {"MySQL", QoDbMySql}, {"Oracle", QoDbOracle},
};

} // namespace

int CQoDrvTable::GetColumns(CQoDbColArray& columns) const
{
    CQosetClass::GetColumns(columns);
    const auto hidden = [](const char* field, const char* caption, int pos) {
        return Col::Text(QString::fromLatin1(field), QString::fromUtf8(caption), 255).ListWidth(-1).Pos(pos);
    };
    columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("序号"), 4).Key().Kind(QoKindCode).ListWidth(60).Pos(CQoDrv::ColCode)
            << Col::Text(QStringLiteral("NA"), QStringLiteral("名称"), 60).Kind(QoKindName).ListWidth(200).Pos(CQoDrv::ColName)
            << Col::Text(QStringLiteral("DRV"), QStringLiteral("接口类型"), 20).ListWidth(140).Pos(CQoDrv::ColDrv)
            << hidden("DSN", "数据地址", CQoDrv::ColDsn) << hidden("UID", "用户名", CQoDrv::ColUid)
            << hidden("PWD", "密码", CQoDrv::ColPwd) << hidden("DBA", "数据库", CQoDrv::ColDba)
            << Col::Bytes(QStringLiteral("SEN"), QStringLiteral("查询语句")).ListWidth(-1).Pos(CQoDrv::ColSen);
    return int(columns.size());
}

QString CQoDrvTable::GetCaption(int) const
{
    return QStringLiteral("外部数据接口");
}

QString CQoDrvTable::GetTerm(const QString& placeholder, int nTab) const
{
    // Placeholders without an entry here fall through to the wording of the base class.
    static const QHash<QString, QString> words{
        {QStringLiteral("##code@"), QStringLiteral("序号")}, {QStringLiteral("##rds@"), QStringLiteral("名称")},
        {QStringLiteral("##father@"), QStringLiteral("父项")}, {QStringLiteral("##sub@"), QStringLiteral("子项")},
        {QStringLiteral("##name@"), QStringLiteral("名称")}, {QStringLiteral("##numna@"), QStringLiteral("项")},
        {QStringLiteral("##imf@"), QStringLiteral("账务信息")},
    };
    const auto found = words.constFind(placeholder);
    return found != words.constEnd() ? *found : CQosetClass::GetTerm(placeholder, nTab);
}

int CQoDrvTable::GetRightNo(int, int op) const
{
    switch (op) {
    case 0:
    case 10: return -1;
    case 1:
    case 2:
    case 3:
    case 11:
    case 12:
    case 13: return 29;
    case 20: return 603;
    case 21: return 553;
    default: return 0;
    }
}

bool CQoDrvTable::ValidateRecord(CQodbs* db, int nTab, CQoset& record, const CQoset* old) const
{
    // The password is emptied before the base class sees the record. The record is the caller's
    // own, so the typed password is gone from it afterwards too.
    record.GetStr(CQoDrv::ColPwd).clear();
    return CQosetClass::ValidateRecord(db, nTab, record, old);
}

CQoDrv::CQoDrv()
    : CQoset(QoTableClassOf<CQoDrvTable>())
{
    InitSchema();
}

CQoDrv::CQoDrv(const CQords& record)
    : CQoDrv()
{
    Copy(record);
}

CQoConnInfo CQoDrv::GetConnInfo() const
{
    CQoConnInfo info;
    info.server = GetStr(ColDsn);
    info.user = GetStr(ColUid);
    info.password = GetStr(ColPwd);
    info.catalog = GetStr(ColDba);
    return info;
}

void CQoDrv::SetConnInfo(const CQoConnInfo& info)
{
    GetStr(ColDsn) = info.server;
    GetStr(ColUid) = info.user;
    GetStr(ColPwd) = info.password;
    GetStr(ColDba) = info.catalog;
}

QString CQoDrv::GetQueryText() const
{
    return GetBinary(ColSen).ToString();
}

void CQoDrv::SetQueryText(const QString& text)
{
    GetBinary(ColSen) = text;
}

int CQoDrv::GetFieldColumns(CQoDbColArray& columns) const
{
    // Blank pieces are dropped, so an empty SEN, which splits into one empty item, gives no
    // columns. For example "Date", tab, tab, " Amount " gives the two columns Date and Amount.
    columns.clear();
    const QStringList items = GetQueryText().split(u'\t');
    for (QString item : items) {
        item = item.trimmed();
        if (item.isEmpty())
            continue;
        CQoDbCol column(item, item, QoTypeWChar, 0);
        column.defaultValue = CQov::OfType(QoTypeWChar);
        // The tag starts as the position among the names kept (0, 1, ...). For an Excel source
        // readExcel replaces it with the sheet column where the name was found.
        column.tag = int(columns.size());
        columns << column;
    }
    return int(columns.size());
}

void CQoDrv::SetFieldNames(const CQoDbColArray& columns)
{
    QStringList names;
    for (const CQoDbCol& column : columns) {
        const QString name = column.field.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    SetQueryText(names.join(u'\t'));
}

int GetDataSourceKind(const QString& name)
{
    for (const DrvSourceName& s : kDrvSources) {
        // Case counts here, unlike in IsDataSourceName: "oracle" is a source name there but yields
        // -1 here, which FetchData reports as an interface without a connection.
        if (name == QLatin1String(s.name))
            return s.kind;
    }
    return -1;
}

void ListDataSourceNames(QStringList& names)
{
    names.clear();
    for (const DrvSourceName& s : kDrvSources)
        names << QString::fromLatin1(s.name);
}

bool IsDataSourceName(const QString& name)
{
    for (const DrvSourceName& s : kDrvSources) {
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool DataSourceUsesField(const QString& name, int column)
{
    // Access names just a database, so DSN and UID answer false for it. Oracle is the reverse: it
    // has DSN and UID but no DBA, whereas the other three servers use all of them. The item dialog
    // hides the inputs answered false and stores them empty.
    const bool server = name == QLatin1String("SQLServer") || name == QLatin1String("SyBase") ||
                        name == QLatin1String("MySQL") || name == QLatin1String("Oracle");
    switch (column) {
    case CQoDrv::ColDsn:
    case CQoDrv::ColUid:
        return server;
    case CQoDrv::ColDba:
        return name == QLatin1String("Access") || (server && name != QLatin1String("Oracle"));
    default:
        return true;
    }
}
