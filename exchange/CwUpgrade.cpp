// The accounting modules' part of the repair of an older data file. Each step reads which
// tables and columns the file has (bit i of TableOrColumnExists for item i) and converts only
// what is missing; the column that tells a step is done is written after the step's
// conversions, so that an interrupted run never leaves them half done and marked finished.

#include "exchange/CwUpgrade.h"

#include "accounts/CQoPrj.h"
#include "accounts/ModuleStepHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"
#include "shell/ModuleIds.h"
#include "shell/QoDataType.h"

#include <QStringList>

#include <functional>
#include <initializer_list>

namespace CwUpgradeSteps {

// The cash-flow records of the vouchers (CWBOOKC).
QString cashFlowRecordsTable()
{
    return CCwBill::GetBookTableName(false, QoLedgerBook1, 1);
}

bool hasTable(CQodbs* db, const QString& table)
{
    return db->TableOrColumnExists(table) == 1;
}

// Drops the column when the table has it.
bool dropIfPresent(CQodbs* db, const QString& table, const QString& column)
{
    const int m = db->TableOrColumnExists(QStringLiteral("%1;%1:%2").arg(table, column));
    if (m < 0)
        return false;
    return (m & 2) == 0 || db->DropColumn(table, column);
}

// Groups 2 and 3 (payable and receivable units) once had a first level one character
// shorter: a table whose codes do not all begin with "0" gets its first level lengthened,
// which pads every code with a leading "0", so the next run leaves it alone.
bool lengthenUnitCodes(CQodbs* db)
{
    for (const int g : {2, 3}) {
        const int nTab = QoAccountSubjects + g;
        CQoPrj prj;
        const QString table = prj.GetTableName(nTab);
        QStringList firsts[1];
        const int n = db->QueryColumns(QStringLiteral("Select Distinct Left(KNO,1) From ") + table, firsts, 1);
        if (n < 0)
            return false;
        if (n == 0 || (n == 1 && firsts[0].first().trimmed() == QLatin1String("0")))
            continue;
        QList<CQords> rows;
        if (CQordsSql::Select(prj, db, nTab, QStringLiteral("Order By KNO"), &rows) < 0)
            return false;
        if (rows.isEmpty())
            continue;
        const QString code = rows.first().GetCode().trimmed();
        if (!prj.ChangeCodeLengths(db, nTab, code, int(code.size()) + 1))
            return false;
    }
    return true;
}

// Step 1: the link column KNO4, the unit codes of groups 2 and 3, and the numbers of the
// entry templates turned into three-character texts.
int upgradeLinksAndTemplates(CQodbs* db, int moduleId)
{
    if (moduleId != QoModuleAccounting)
        return 1;
    const int m = db->TableOrColumnExists(
        QStringLiteral("ToZw; ToZw:KNO4; GdBk0; GdBk0:MY2; CwPzFj; AUTDIR:DN; AUTCER:FN; AUTDIR; AUTDIR:N"));
    if (m < 0)
        return 0;
    if ((m & 3) == 1 && !db->AddColumn(QStringLiteral("ToZw"), QStringLiteral("KNO4"), QoTypeWChar, 30, 0, QString()))
        return 0;
    if (((m & 12) == 4 || (m & 16) == 0) && !lengthenUnitCodes(db))
        return 0;
    // The templates are done when the directory has DN and no longer its old N.
    const bool templates = (m & 128) != 0 && ((m & 32) == 0 || (m & 256) != 0);
    if (!templates)
        return 1;
    const QString dir = QStringLiteral("AUTDIR");
    const QString lines = QStringLiteral("AUTCER");
    const auto threeDigits = [](const char* column) {
        return QStringLiteral("Right(Cast(1000 + %1 As \aChar\b(4)),3)").arg(QLatin1String(column));
    };
    if (!db->AddColumn(lines, QStringLiteral("DN"), QoTypeWChar, 3, 0, threeDigits("N"))
        || !db->AddColumn(lines, QStringLiteral("FN"), QoTypeWChar, 3, 0, threeDigits("RN"))
        || !dropIfPresent(db, lines, QStringLiteral("N")) || !dropIfPresent(db, lines, QStringLiteral("RN"))
        || !db->AddColumn(dir, QStringLiteral("DN"), QoTypeWChar, 3, 0, threeDigits("N"))
        || !dropIfPresent(db, dir, QStringLiteral("N")))
        return 0;
    return 1;
}

// The second character of LB, the account class, in the numbering of the current charts:
// 6 becomes 3, a higher class drops by two.
bool renumberAccountClasses(CQodbs* db)
{
    const QString table = CQoPrj().GetTableName(QoAccountLedger);
    const QString digit = QStringLiteral("\aMid\b(LB,2,1)");
    const QString shifted = QStringLiteral("(case when %1>'6' then \aChr\b(\aAsc\b(%1)-2) else '3' end)").arg(digit);
    const QString assignment =
        QStringLiteral("LB=\a+(\bLeft(LB,1)\a+\b%1\a+\b\aMid\b(LB,3,20)\a+)\b").arg(shifted);
    return db->Execute(QStringLiteral("Update %1 Set %2 Where %3>='6'").arg(table, assignment, digit));
}

// The cash-flow items lost their one-character top level and gained their direction; the
// pairings their direction and class in place of IDX.
bool convertCashFlowItems(CQodbs* db)
{
    const QString items = QStringLiteral("CashFlow");
    const QString pairs = QStringLiteral("CashFlowPrg");
    if (!hasTable(db, items) || !hasTable(db, pairs))
        return true;
    if (!db->AddColumn(items, QStringLiteral("F"), QoTypeInteger, 0, 0,
                       QStringLiteral("case when \aMid\b(KNO,3,1)='2' then -1 else 1 end"))
        || !db->AddColumn(pairs, QStringLiteral("F"), QoTypeInteger, 0, 0,
                          QStringLiteral("case when IDX='1' then -1 else 1 end"))
        || !dropIfPresent(db, pairs, QStringLiteral("IDX"))
        || !db->AddColumn(pairs, QStringLiteral("Prg"), QoTypeWChar, 1, 0, QStringLiteral("Left(KNO,1)"))
        || !db->Execute(QStringLiteral("Delete From %1 Where \aLen\b(rtrim(KNO))=1").arg(items)))
        return false;
    const QString shorten = QStringLiteral("Update %1 Set %2=\aMid\b(%2,2,30)");
    QStringList statements{shorten.arg(items, QStringLiteral("KNO")), shorten.arg(items, QStringLiteral("FNO")),
                           shorten.arg(pairs, QStringLiteral("KNO"))};
    const QString records = cashFlowRecordsTable();
    if (hasTable(db, records))
        statements << shorten.arg(records, QStringLiteral("KNO"));
    for (const QString& sql : std::as_const(statements)) {
        if (!db->Execute(sql))
            return false;
    }
    return true;
}

// The cash-flow functions of the report formulas lost the leading "1" of their item codes:
// xjf(1101) became xjf(101), with the code in double quotes alike.
bool rewriteReportFormulas(CQodbs* db)
{
    const QString table = QStringLiteral("BbInfo5");
    if (!hasTable(db, table))
        return true;
    struct Pair {
        QString from;
        QString to;
    };
    QList<Pair> pairs;
    for (const char* prefix : {"f", "fj", "fd", "n", "nj", "nd"}) {
        for (const char* quote : {"", "\""}) {
            const QString head = QStringLiteral("xj%1(%2").arg(QLatin1String(prefix), QLatin1String(quote));
            pairs << Pair{head + u'1', head};
        }
    }
    if (db->GetKind() == QoDbServer) {
        for (const Pair& p : std::as_const(pairs)) {
            if (!db->Execute(QStringLiteral("Update %1 Set sValue=Replace(sValue,%2,%3)")
                                 .arg(table, QuoteText(p.from), QuoteText(p.to))))
                return false;
        }
        return true;
    }
    QStringList cols[4];
    const int n = db->QueryColumns(QStringLiteral("Select nNo,nx,ny,rtrim(sValue) From %1 Where sFlg='1'").arg(table),
                                   cols, 4);
    if (n < 0)
        return false;
    QList<QVariantList> changed;
    for (int r = 0; r < n; ++r) {
        QString text = cols[3].at(r);
        const QString before = text;
        for (const Pair& p : std::as_const(pairs))
            text.replace(p.from, p.to);
        if (text != before)
            changed << QVariantList{text, cols[0].at(r).toInt(), cols[1].at(r).toInt(), cols[2].at(r).toInt()};
    }
    if (changed.isEmpty())
        return true;
    // The formula goes back as a bound value, whatever quotes it holds.
    return db->RunCommandRows(
               QStringLiteral("Update %1 Set sValue=? Where nNo=? And nx=? And ny=? And sFlg='1'").arg(table),
               int(changed.size()), [&changed](int i, QVariantList& row) { row = changed.at(i); })
        == 1;
}

// Step 2: the ledger column HB, and with it (accounting books) the account classes, the
// cash-flow items and the report formulas; HB goes on the book last.
int upgradeLedgerAndClasses(CQodbs* db, int moduleId)
{
    const QString book = CCwBill::GetBookTableName(false, moduleId, 0);
    const int m = db->TableOrColumnExists(QStringLiteral("%1; %1:HB; QoPageSet").arg(book));
    if (m < 0 || (m & 1) == 0) {
        if (m >= 0)
            db->SetErrorText(QStringLiteral("没有“%1”表").arg(book));
        return 0;
    }
    if (m & 2)
        return 1;
    if (!db->Execute(QStringLiteral("Update %1 Set jc='0'").arg(book)))
        return 0;
    if ((m & 4) && !db->Execute(QStringLiteral("Update QoPageSet Set FromPage=0,ToPage=0")))
        return 0;
    if (moduleId == QoModuleAccounting) {
        const QString directory = CCwBill::GetBookTableName(true, QoLedgerBook1, 0);
        for (const QString& table : {directory, cashFlowRecordsTable()}) {
            if (hasTable(db, table) && !db->AddColumn(table, QStringLiteral("HB"), QoTypeWChar, 14, 0, QString()))
                return 0;
        }
        if (!renumberAccountClasses(db) || !convertCashFlowItems(db) || !rewriteReportFormulas(db))
            return 0;
    }
    return db->AddColumn(book, QStringLiteral("HB"), QoTypeWChar, 14, 0, QString()) ? 1 : 0;
}

// Step 3: the staff columns of the chart, and the class of the items beginning with "1" where
// the old link kinds 717 and 718 met the table PCH3. PID goes last.
int upgradeChartColumns(CQodbs* db, int moduleId)
{
    const QString chart = CQoPrj().GetTableName(moduleId);
    const int m = db->TableOrColumnExists(QStringLiteral("%1;%1:PID;PCH3").arg(chart));
    if (m < 0)
        return 0;
    if ((m & 3) != 3)
        return 1;
    if (m & 4) {
        const int links = db->CountRecords(QStringLiteral("ToZw"), QString(), QStringLiteral("Where LB In (717,718)"));
        const int rows = links > 0 ? db->CountRecords(QStringLiteral("PCH3"), QString(), QString()) : links;
        if (rows < 0)
            return 0;
        if (rows > 0) {
            for (int g = 0; g <= 5; ++g) {
                const QString sql =
                    QStringLiteral("Update %1 Set LB=\a+(\bLeft(LB,1)\a+\b'1'\a+\b\aMid\b(LB,3,15)\a+)\b "
                                   "Where Left(KNO,1)='1'")
                        .arg(CQoPrj().GetTableName(QoAccountSubjects + g));
                if (!db->Execute(sql))
                    return 0;
            }
        }
    }
    for (const char* column : {"SEX", "XL", "NTV", "TT0", "TT1", "PID"}) {
        if (!dropIfPresent(db, chart, QString::fromLatin1(column)))
            return 0;
    }
    return 1;
}

// The income accounts of the cashier chart that the budget indicators need, with the groups
// they carry.
struct CashierIncomeAccount {
    const char16_t* code;
    const char16_t* parent;
    const char16_t* name;
    QList<int> groups;
};

bool addCashierIncomeAccounts(CQodbs* db)
{
    const CashierIncomeAccount accounts[] = {
        {u"01", u"", u"本级上划收入", {7}},
        {u"02", u"", u"下级单位收入", {2}},
        {u"0201", u"02", u"一般公共预算收入", {2, 5}},
        {u"0202", u"02", u"政府性基金预算收入", {2, 6}},
        {u"0203", u"02", u"上解收入", {2, 7}},
    };
    const QString chart = CQoPrj().GetTableName(QoAccountCashier);
    for (const CashierIncomeAccount& a : accounts) {
        const QString code = QString::fromUtf16(a.code);
        // A second run finds them there: the rows the operator may have changed stay his.
        const int present = db->CountRecords(chart, QString(), QStringLiteral("Where KNO=") + QuoteText(code));
        if (present < 0)
            return false;
        if (present > 0)
            continue;
        CQoPrj prj;
        prj.SetCode(code);
        prj.SetParent(QString::fromUtf16(a.parent));
        prj.SetName(QString::fromUtf16(a.name));
        prj.SetAttribute(1, 2);
        for (const int g : a.groups)
            prj.SetAuxiliaryMode(g, 1);
        if (CQordsSql::Insert(prj, db, QoAccountCashier) != 1)
            return false;
    }
    return true;
}

// The accounting book's rows of the voucher class stored without an account (a NULL one is no
// such row) that carry a code in one of the auxiliary columns.
LedgerSelection rowsWithoutAccount(int voucherClass, std::initializer_list<int> auxiliaries)
{
    LedgerSelection rows;
    rows.keysBlank = {LedgerSelection::KeyAccount};
    rows.voucherClass = voucherClass;
    for (const int key : auxiliaries) {
        LedgerSelection coded;
        coded.keysPresent = {key};
        rows.anyOf.push_back(coded);
    }
    return rows;
}

// The accounting-book rows of the selection, removed from the accounting book and written into
// the cashier book after edit; all or none.
bool moveToCashierBook(CQodbs* db, const LedgerSelection& selection, const std::function<void(CCwBill&)>& edit)
{
    const QString where = QStringLiteral("Where ") + BuildLedgerWhere(selection).Inline();
    CCwBill reader;
    QList<CQords> rows;
    if (reader.SelectBookRecords(db, QoLedgerBook1, 0, where, QString(), rows) < 0)
        return false;
    if (rows.isEmpty())
        return true;
    CQoTransaction trans(db);
    if (!trans)
        return false;
    const QString book = CCwBill::GetBookTableName(false, QoLedgerBook1, 0);
    if (!db->Execute(QStringLiteral("Delete From %1 %2").arg(book, where)))
        return false;
    for (const CQords& r : std::as_const(rows)) {
        CCwBill row(r);
        edit(row);
        if (CQordsSql::Insert(row, db, QoLedgerBook2) != 1)
            return false;
    }
    return trans.Commit();
}

// Step 4: the pairing flag Hide (accounting books); the income accounts and the rows without
// account that belong to the cashier (cashier books, with the budget indicators).
int upgradeCashierIncome(CQodbs* db, int moduleId)
{
    if (moduleId == QoModuleAccounting) {
        const int m = db->TableOrColumnExists(QStringLiteral("CashFlowPrg;CashFlowPrg:Hide"));
        if (m < 0)
            return 0;
        if ((m & 3) == 1
            && !db->AddColumn(QStringLiteral("CashFlowPrg"), QStringLiteral("Hide"), QoTypeInteger, 0, 0,
                              QStringLiteral("0")))
            return 0;
        return 1;
    }
    if (moduleId != QoModuleCashier || !FindDataType(QoModuleBudget))
        return 1;
    if (!addCashierIncomeAccounts(db))
        return 0;
    const bool moved =
        moveToCashierBook(db, rowsWithoutAccount(0, {7}),
                          [](CCwBill& row) {
                              row.GetStr(CCwBill::ColAccount) = QStringLiteral("01");
                              row.GetStr(CCwBill::ColAux0 + 2).clear();
                          })
        && moveToCashierBook(db, rowsWithoutAccount(1, {5, 6, 7}),
                             [](CCwBill& row) {
                                 const bool k5 = !row.GetStr(CCwBill::ColAux0 + 5).trimmed().isEmpty();
                                 const bool k6 = !row.GetStr(CCwBill::ColAux0 + 6).trimmed().isEmpty();
                                 row.GetStr(CCwBill::ColAccount) = k5   ? QStringLiteral("0201")
                                                                   : k6 ? QStringLiteral("0202")
                                                                        : QStringLiteral("0203");
                                 row.GetStr(CCwBill::ColFlag) = QStringLiteral("0");
                             });
    return moved ? 1 : 0;
}

// Step 5: the identity code AN of the external units.
int upgradeExternalUnits(CQodbs* db, int moduleId)
{
    if (moduleId != QoModuleAccounting)
        return 1;
    const int m = db->TableOrColumnExists(QStringLiteral("HBDW;HBDW:AN"));
    if (m < 0)
        return 0;
    if ((m & 3) == 1 && !db->AddColumn(QStringLiteral("HBDW"), QStringLiteral("AN"), QoTypeWChar, 30, 0, QString()))
        return 0;
    return 1;
}

// Step 6: the indexes of the voucher directory declared since the data file was made (the
// month, date and number one that answers a new voucher's check of the order of the dates).
// A unique one is left to the repair of the tables: old rows may not meet it.
int upgradeDirectoryIndexes(CQodbs* db, int moduleId)
{
    if (moduleId != QoModuleAccounting)
        return 1;
    const QString table = CCwBill::GetBookTableName(true, QoLedgerBook1, 0);
    if (!hasTable(db, table))
        return 1;
    QList<CQoDbIndex> declared;
    CCwBill().GetIndexes(declared, QoLedgerDir1);
    for (const CQoDbIndex& index : std::as_const(declared)) {
        if (index.unique || index.columns.isEmpty())
            continue;
        QStringList present;
        if (db->GetColumnIndexNames(table, index.columns.first(), present) < 0)
            return 0;
        if (!present.contains(index.name, Qt::CaseInsensitive) && !db->CreateIndex(table, index))
            return 0;
    }
    return 1;
}

} // namespace CwUpgradeSteps

int UpgradeAccountingStructure(CQodbs* db, int moduleId)
{
    using namespace CwUpgradeSteps;
    if (!db)
        return 0;
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    for (const auto step : {upgradeLinksAndTemplates, upgradeLedgerAndClasses, upgradeChartColumns,
                            upgradeCashierIncome, upgradeExternalUnits, upgradeDirectoryIndexes}) {
        if (!step(db, moduleId))
            return 0;
    }
    return trans.Commit() ? 1 : 0;
}

void InstallAccountingUpgrade()
{
    SetAccountingUpgradeHandler(UpgradeAccountingStructure);
    SetBooksCopyHandler([](CQodbs* target, CQodbs* source, int moduleId) {
        return moduleId == QoModuleCashier ? CopyCashierBooks(target, source) : 0;
    });
}
