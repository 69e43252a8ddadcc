/*
 * Describes the table of voucher carry-forward flags to the code-table framework: its columns,
 * wording, right numbers and the protection of flag "0". CCwBzTable answers the framework's
 * questions and hands to CQosetClass what it doesn't settle itself; CCwBz is one row bound to that
 * description. A row can also seed a new data file with its two default flags. Two free functions
 * turn the reconciliation states of the cashier's book into a list of names and into tick marks.
 */
#include "accounts/CCwBz.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"

#include <QHash>

int CCwBzTable::GetColumns(CQoDbColArray& columns) const
{
    CQosetClass::GetColumns(columns);
    // The base class's columns come first. Pos ties each column to the CCwBz enum by which rows
    // are read, so the two must change together.
    columns << Col::Text(QStringLiteral("RN"), QStringLiteral("标志数"), 1)
                   .Key()
                   .Kind(QoKindCode)
                   .ListWidth(70)
                   .Pos(CCwBz::ColCode)
            << Col::Text(QStringLiteral("NA"), QStringLiteral("标志名称"), 20)
                   .Kind(QoKindName)
                   .ListWidth(120)
                   .Pos(CCwBz::ColName)
            << Col::Text(QStringLiteral("NT"), QStringLiteral("备注"), 255).ListWidth(200).Pos(CCwBz::ColNote);
    return int(columns.size());
}

QString CCwBzTable::GetCaption(int) const
{
    return QStringLiteral("结转标志");
}

QString CCwBzTable::GetTerm(const QString& placeholder, int nTab) const
{
    static const QHash<QString, QString> words{
        {QStringLiteral("##code@"), QStringLiteral("标志数")}, {QStringLiteral("##rds@"), QStringLiteral("结转标志")},
        {QStringLiteral("##father@"), QStringLiteral("父目")}, {QStringLiteral("##sub@"), QStringLiteral("子目")},
        {QStringLiteral("##name@"), QStringLiteral("标志名称")}, {QStringLiteral("##numna@"), QStringLiteral("个")},
        {QStringLiteral("##imf@"), QStringLiteral("账务资料")},
    };
    const auto found = words.constFind(placeholder);
    return found != words.constEnd() ? *found : CQosetClass::GetTerm(placeholder, nTab);
}

int CCwBzTable::GetRightNo(int, int op) const
{
    switch (op) {
    case 0:
    case 10: return -1;
    case 1:
    case 2:
    case 3: return 16;
    case 11:
    case 12:
    case 13: return 15;
    case 20: return 594;
    case 21: return 539;
    default: return 0;
    }
}

bool CCwBzTable::CheckUnitRight(CQodbs* db, int nTab, int operation, const CQoset& record,
                                const CQoset* current) const
{
    const QString standard = QStringLiteral("0");
    // The record is the flag as it stands and current carries the new code: changing "0" to "5" is
    // refused, renaming "0" is not. Without a current record this test is skipped.
    if (operation == 1 && record.GetCode() == standard && current && current->GetCode() != standard) {
        record.Refuse(db, nTab, QStringLiteral("不能修改此标志的标志数"));
        return false;
    }
    if (operation == 2 && record.GetCode() == standard) {
        record.Refuse(db, nTab, QStringLiteral("不能删除此标志"));
        return false;
    }
    return CQosetClass::CheckUnitRight(db, nTab, operation, record, current);
}

CCwBz::CCwBz()
    : CQoset(QoTableClassOf<CCwBzTable>())
{
    InitSchema();
}

CCwBz::CCwBz(const CQords& record)
    : CCwBz()
{
    Copy(record);
}

int CCwBz::InsertDefaultFlags(CQodbs* db)
{
    SetCode(QStringLiteral("0"));
    SetName(QStringLiteral("普通"));
    GetStr(ColNote) = QStringLiteral("一般记账凭证用");
    if (CQordsSql::Insert(*this, db, 0) != 1)
        return 0;
    // The same object is reused for the second row, so each of the three columns is set anew; a
    // skipped one would keep the value of flag "0".
    SetCode(QStringLiteral("1"));
    SetName(QStringLiteral("收支结转"));
    GetStr(ColNote) = QStringLiteral("损益转利润、或收支转结余");
    return CQordsSql::Insert(*this, db, 0) == 1 ? 1 : 0;
}

int ListReconcileStates(QStringList& out)
{
    out = {QStringLiteral("本账"), QStringLiteral("对方未达"), QStringLiteral("本账未达"), QStringLiteral("双方已达"),
           QStringLiteral("对方账")};
    return int(out.size());
}

QString FormatReconcileMark(int dz)
{
    // The spaces keep each tick in its own half: 1 ticks the left, 2 the right, 3 both. Other
    // values, such as 0 and 4, give an empty text.
    switch (dz) {
    case 1: return QStringLiteral("√  ");
    case 2: return QStringLiteral("  √");
    case 3: return QStringLiteral("√√");
    default: return QString();
    }
}
