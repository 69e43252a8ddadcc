/*
 * Describes the currency table to the generic code-table classes and provides its records.
 * CWbtTable answers questions about the table itself: columns, wording, rights and the link to the
 * ledger account; CWbt is the record set built on that description. The Pos values set in
 * GetColumns are the enum positions by which the item dialog and the export find a field, so the
 * two must change together.
 */
#include "accounts/CWbt.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"

#include <QHash>

int CWbtTable::GetColumns(CQoDbColArray& columns) const
{
    CQosetClass::GetColumns(columns);
    columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("代码"), 4).Key().Kind(QoKindCode).ListWidth(80).Pos(CWbt::ColCode)
            << Col::Text(QStringLiteral("NA"), QStringLiteral("币名"), 8).Kind(QoKindName).ListWidth(160).Pos(CWbt::ColName)
            << Col::Text(QStringLiteral("NU"), QStringLiteral("币值单位"), 10).NotEmpty().ListWidth(80).Pos(CWbt::ColUnit)
            << Col::Text(QStringLiteral("HO"), QStringLiteral("汇兑损益科目"), 30).Pos(CWbt::ColGainAccount);
    return int(columns.size());
}

QString CWbtTable::GetCaption(int) const
{
    return QStringLiteral("外币");
}

// nTab plays no part in the words found here; a placeholder outside the hash goes to the base
// class.
QString CWbtTable::GetTerm(const QString& placeholder, int nTab) const
{
    static const QHash<QString, QString> words{
        {QStringLiteral("##code@"), QStringLiteral("代码")}, {QStringLiteral("##rds@"), QStringLiteral("外币")},
        {QStringLiteral("##father@"), QStringLiteral("父项")}, {QStringLiteral("##sub@"), QStringLiteral("子项")},
        {QStringLiteral("##name@"), QStringLiteral("外币名称")}, {QStringLiteral("##numna@"), QStringLiteral("种")},
        {QStringLiteral("##imf@"), QStringLiteral("账务信息")},
    };
    const auto found = words.constFind(placeholder);
    return found != words.constEnd() ? *found : CQosetClass::GetTerm(placeholder, nTab);
}

int CWbtTable::GetRightNo(int, int op) const
{
    switch (op) {
    case 0:
    case 10: return -1;
    case 1:
    case 2:
    case 3:
    case 11:
    case 12:
    case 13: return 34;
    case 20: return 521;
    case 21: return 312;
    default: return 0;
    }
}

// relations is emptied first, so entries the caller had are lost. The base class fills a list of
// its own, which keeps the HO relation in front and out of reach of a clear like the one made
// here.
int CWbtTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    relations.clear();
    relations << CFieldRalate(CQoPrj().GetTableName(QoAccountLedger), QStringLiteral("HO"), QString(), false,
                              QStringLiteral("HDO"), 0);
    QList<CFieldRalate> own;
    CQosetClass::GetFieldRelations(db, nTab, own);
    relations += own;
    return int(relations.size());
}

CWbt::CWbt()
    : CQoset(QoTableClassOf<CWbtTable>())
{
    InitSchema();
}

// Delegating runs InitSchema first, so Copy meets a record whose schema is set.
CWbt::CWbt(const CQords& record)
    : CWbt()
{
    Copy(record);
}

int CWbt::GetExportColumns(CQodbs* db, int nTab, CQoDbColArray& out, int listOption)
{
    CQoset::GetExportColumns(db, nTab, out, listOption);
    for (CQoDbCol& column : out) {
        if (column.tag == ColUnit)
            column.computed = false;
    }
    return int(out.size());
}
