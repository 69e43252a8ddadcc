#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/records/CQoDbCol.h"

namespace {

// The row of a code check: unit, code, an empty note, the account of exactly that code and the
// number of accounts whose code begins with it.
CQords codeCheckRow()
{
    CQoDbColArray columns;
    columns << CQoDbCol(QStringLiteral("AH"), QStringLiteral("单位"), QoTypeWChar, 60)
            << CQoDbCol(QStringLiteral("AK"), QStringLiteral("代码"), QoTypeWChar, 60)
            << CQoDbCol(QStringLiteral("NOTE"), QStringLiteral("说明"), QoTypeWChar, 60)
            << CQoDbCol(QStringLiteral("BK"), QStringLiteral("对应科目"), QoTypeWChar, 60)
            << CQoDbCol(QStringLiteral("CN"), QStringLiteral("科目数"), QoTypeInteger);
    return CQords(columns);
}

} // namespace

int CCwBill::QueryMaxAuxiliaryCodes(CQodbs* db, int book)
{
    *this = CCwBill();
    QString maxima;
    for (int g = 0; g < 15; ++g)
        maxima += QStringLiteral(",Max(K%1)").arg(g);
    QStringList c[16];
    const int n = db->QueryColumns(
        QStringLiteral("Select Count(*)%1 From %2").arg(maxima, GetBookTableName(false, book, 0)), c, 16);
    if (n != 1)
        return -1;
    const int count = c[0].at(0).toInt();
    if (count > 0) {
        for (int g = 0; g < 15; ++g)
            GetStr(ColAux0 + g) = c[1 + g].at(0).trimmed();
    }
    return count;
}

int CCwBill::QueryInvalidBookCodes(CQodbs* db, int book, int type, QList<CQords>& out)
{
    const QString column = type >= 1000 ? QStringLiteral("K%1").arg(type - 1000) : QStringLiteral("KNO");
    const QString accounts = CQoPrj().GetTableName(type);
    // The rows that carry a code of the auxiliary column (every row carries an account).
    LedgerSelection coded;
    if (type >= 1000)
        coded.keysPresent << type - 1000;
    const QString where = BuildLedgerWhere(coded).Inline();
    // The accounts of a code (B) and those whose code begins with it (C), of the code's unit or
    // of every unit. The accounts name their codes and units as the book does.
    LedgerSelection record;
    record.alias = QStringLiteral("B");
    record.sameAs.account = QStringLiteral("A.AK");
    record.sameAs.unit = QStringLiteral("A.AH");
    record.rowsWithoutUnit = true;
    LedgerSelection below = record;
    below.alias = QStringLiteral("C");
    below.sameAs.account.clear();
    below.sameAs.accountPrefix = QStringLiteral("A.AK");
    const QString sql =
        QStringLiteral(
            "Select A.AH,A.AK,'',Max(B.KNO),Count(C.KNO) From "
            "(Select Coalesce(HDO,'') As AH,%1 As AK From %2%3 Group By Coalesce(HDO,''),%1) A "
            "Left Join %4 B On (%5) Left Join %4 C On (%6) "
            "Group By A.AH,A.AK Having Max(B.KNO) Is Null Or Count(C.KNO)>1 Order By A.AH,A.AK")
            .arg(column, GetBookTableName(false, book, 0),
                 where.isEmpty() ? QString() : QStringLiteral(" Where ") + where, accounts,
                 BuildLedgerWhere(record).Inline(), BuildLedgerWhere(below).Inline());
    QStringList c[5];
    const int n = db->QueryColumns(sql, c, 5);
    if (n < 0)
        return -1;
    out.clear();
    CQords row = codeCheckRow();
    for (int r = 0; r < n; ++r) {
        for (int k = 0; k < 4; ++k)
            row.GetStr(k) = c[k].at(r).trimmed();
        row.GetLong(4) = c[4].at(r).toInt();
        out << row;
    }
    return n;
}

int CCwBill::ListInvalidBookCodes(CQodbs* db, int book, QList<CQords>& out)
{
    out.clear();
    if (QueryInvalidBookCodes(db, book, book, out) < 0)
        return -1;
    for (int g = 0; g < 15; ++g) {
        QList<CQords> rows;
        if (QueryInvalidBookCodes(db, book, 1000 + g, rows) < 0)
            return -1;
        for (CQords& row : rows) {
            row.GetStr(1).prepend(QChar(u'A' + g));
            out << row;
        }
    }
    return int(out.size());
}
