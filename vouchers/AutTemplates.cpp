/*
 * Defines how the entry templates are stored: a directory table with one row per template and a
 * line table keyed by template and line number, joined through DN. The table classes describe
 * columns, captions and relations, while the record classes load and write rows through the
 * generic SQL helpers. Line writes put their log entry inside the same transaction, so a failed
 * log also prevents the commit. The installer at the end registers both tables with the accounting
 * module.
 */
#include "vouchers/AutTemplates.h"

#include "accounts/CCerCls.h"
#include "accounts/CCwBz.h"
#include "accounts/AccountingTables.h"
#include "codetables/CodeItemSave.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/CCwBill.h"

#include <QHash>

namespace {

const QString kAutDir = QStringLiteral("AutDir");
const QString kAutCer = QStringLiteral("AutCer");

// Maps a stored digit to its text. A digit outside 0 to 2 gives an empty string, which the combo
// fillers take as the end of the list.
QString textOf(const char* const* texts, int digit)
{
    return digit >= 0 && digit < 3 ? QString::fromUtf8(texts[digit]) : QString();
}

// An empty fn widens the condition to all lines of the template, so code that means one line must
// pass its number.
QString lineWhere(const QString& dn, const QString& fn)
{
    QString where = QStringLiteral("Where DN=") + QuoteText(dn);
    if (!fn.isEmpty())
        where += QStringLiteral(" And FN=") + QuoteText(fn);
    return where;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Directory

int CAutDirTable::GetColumns(CQoDbColArray& columns) const
{
    CQosetClass::GetColumns(columns);
    // Pos ties each column to the CAutDir position the record code uses; the enum and this list
    // must change together.
    columns << Col::Text(QStringLiteral("DN"), QStringLiteral("序号"), 3).Key().Kind(QoKindCode).ListWidth(60).Pos(
                   CAutDir::ColCode)
            << Col::Text(QStringLiteral("NA"), QStringLiteral("模板名"), 40).Kind(QoKindName).ListWidth(130).Pos(
                   CAutDir::ColName)
            << Col::Text(QStringLiteral("bz"), QStringLiteral("结转标志"), 1).ListWidth(80).Pos(CAutDir::ColFlag)
            << Col::Text(QStringLiteral("lb"), QStringLiteral("类别"), 1).ListWidth(90).Pos(CAutDir::ColKind)
            << Col::Text(QStringLiteral("usetime"), QStringLiteral("使用时间"), 1).ListWidth(80).Pos(
                   CAutDir::ColUseTime)
            << Col::Text(QStringLiteral("ph"), QStringLiteral("结转方向或强制平衡方式"), 1).ListWidth(140).Pos(
                   CAutDir::ColBalanceMode)
            << Col::Text(QStringLiteral("cls"), QStringLiteral("凭证类别字"), 6).ListWidth(80).Pos(CAutDir::ColClass);
    return int(columns.size());
}

QString CAutDirTable::GetCaption(int) const
{
    return QStringLiteral("分录模板目录");
}

int CAutDirTable::GetFieldRelations(CQodbs*, int, QList<CFieldRalate>& relations) const
{
    relations << CFieldRalate(CCwBz().GetTableName(0), QStringLiteral("bz"), QString(), false, QString())
              << CFieldRalate(CCerCls().GetTableName(0), QStringLiteral("cls"), QString(), false, QString());
    return int(relations.size());
}

QString CAutDirTable::GetTerm(const QString& placeholder, int nTab) const
{
    // These words replace the placeholders with the terms for templates; a placeholder not listed
    // here keeps the base class's wording.
    static const QHash<QString, QString> words{
        {QStringLiteral("##code@"), QStringLiteral("序号")}, {QStringLiteral("##rds@"), QStringLiteral("分录模板")},
        {QStringLiteral("##father@"), QStringLiteral("父目")}, {QStringLiteral("##sub@"), QStringLiteral("子目")},
        {QStringLiteral("##name@"), QStringLiteral("模板名")},
    };
    const auto found = words.constFind(placeholder);
    return found != words.constEnd() ? *found : CQosetClass::GetTerm(placeholder, nTab);
}

int CAutDirTable::GetRightNo(int, int op) const
{
    switch (op) {
    case 0:
    case 10: return -1;
    case 1:
    case 2:
    case 3: return 15;
    case 11:
    case 12:
    case 13: return 13;
    case 20: return 524;
    case 21: return 500;
    default: return 0;
    }
}

CAutDir::CAutDir()
    : CQoset(QoTableClassOf<CAutDirTable>())
{
    InitSchema();
}

CAutDir::CAutDir(const CQords& record)
    : CAutDir()
{
    Copy(record);
}

int CAutDir::LoadByCode(CQodbs* db, const QString& code)
{
    InitSchema();
    return CQordsSql::Select(*this, db, 0, QStringLiteral("Where DN=") + QuoteText(code));
}

int CAutDir::Kind() const
{
    // An empty or non-numeric text converts to 0, which is QoTemplateCarryOver.
    return GetStr(ColKind).toInt();
}

bool CAutDir::GetCellText(QString& out, int nTab, int column, bool display) const
{
    switch (column) {
    case ColKind: out = GetTemplateKindText(GetStr(ColKind).toInt()); return true;
    case ColUseTime: out = GetUseTimeText(GetStr(ColUseTime).toInt()); return true;
    // The text depends on the template's kind as well as the digit: 1 reads 科目余额方向 for a
    // carry-over template and 以借方数为准 for the others.
    case ColBalanceMode: out = GetBalanceModeText(Kind(), GetStr(ColBalanceMode).toInt()); return true;
    case ColFlag:
        // Looks the flag's name up by its code, with a query for each call. Without a connection
        // or a single matching row the base class supplies the text.
        if (CQodbs* db = GetQoDb()) {
            CCwBz flag;
            if (CQordsSql::Select(flag, db, 0, QStringLiteral("Where RN=") + QuoteText(GetStr(ColFlag))) == 1) {
                out = flag.GetName();
                return true;
            }
        }
        break;
    default: break;
    }
    return CQoset::GetCellText(out, nTab, column, display);
}

QString GetTemplateKindText(int digit)
{
    static const char* const texts[] = {"余额结转", "固定模式分录", "公式取数分录"};
    return textOf(texts, digit);
}

QString GetUseTimeText(int digit)
{
    static const char* const texts[] = {"平时", "月末", "年末"};
    return textOf(texts, digit);
}

QString GetBalanceModeText(int kind, int digit)
{
    static const char* const carry[] = {"一级科目余额方向", "科目余额方向", "实际余额方向"};
    static const char* const forced[] = {"不需要", "以借方数为准", "以贷方数为准"};
    return textOf(kind == QoTemplateCarryOver ? carry : forced, digit);
}

// ---------------------------------------------------------------------------------------------
// Lines

int CAutCerTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    columns << Col::Text(QStringLiteral("DN"), QStringLiteral("模块序号"), 3).Key().ListWidth(0).Pos(CAutCer::ColTemplate)
            << Col::Text(QStringLiteral("FN"), QStringLiteral("序号"), 3).Key().ListWidth(60).Pos(CAutCer::ColLine)
            << Col::Text(QStringLiteral("MRY"), QStringLiteral("摘要"), 100).Kind(QoKindName).ListWidth(200).Pos(
                   CAutCer::ColSummary)
            << Col::Text(QStringLiteral("KNO"), QStringLiteral("科目"), 200).ListWidth(200).Pos(CAutCer::ColAccount)
            << Col::Text(QStringLiteral("MNO"), QStringLiteral("余额转入目标科目"), 200).ListWidth(200).Pos(
                   CAutCer::ColTarget)
            << Col::Int(QStringLiteral("F"), QStringLiteral("方向")).ListWidth(40).Pos(CAutCer::ColDirection)
            << Col::Text(QStringLiteral("FML"), QStringLiteral("金额取数公式"), 250).ListWidth(200).Pos(
                   CAutCer::ColAmount)
            << Col::Text(QStringLiteral("FMLNU"), QStringLiteral("数量取数公式"), 250).ListWidth(200).Pos(
                   CAutCer::ColQuantity)
            << Col::Text(QStringLiteral("FMLWB"), QStringLiteral("外币取数公式"), 250).ListWidth(200).Pos(
                   CAutCer::ColForeign);
    return int(columns.size());
}

QString CAutCerTable::GetCaption(int) const
{
    return QStringLiteral("模板分录");
}

QString CAutCerTable::GetOrderBy(int) const
{
    return QStringLiteral(" Order By DN,FN");
}

int CAutCerTable::GetFieldRelations(CQodbs*, int, QList<CFieldRalate>& relations) const
{
    // A template's lines go with it.
    relations << CFieldRalate(kAutDir, QStringLiteral("DN"), QString(), true, QString());
    return int(relations.size());
}

CAutCer::CAutCer()
    : CQords(QoTableClassOf<CAutCerTable>())
{
    InitSchema();
}

CAutCer::CAutCer(const CQords& record)
    : CAutCer()
{
    Copy(record);
}

int CAutCer::LoadLines(CQodbs* db, QList<CQords>& out, const QString& dn, const QString& fn)
{
    out.clear();
    return CQordsSql::Select(*this, db, 0, lineWhere(dn, fn) + QStringLiteral(" Order By DN,FN"), &out);
}

int CAutCer::LoadLine(CQodbs* db, const QString& dn, const QString& fn)
{
    InitSchema();
    return CQordsSql::Select(*this, db, 0, lineWhere(dn, fn));
}

QString CAutCer::GetMaxLineNumber(CQodbs* db, const QString& dn)
{
    // Max compares text, which matches the numeric order while numbers are three digits with
    // leading zeros: 009 is below 010. The 000 for a template without lines lets a caller add one
    // and get 001.
    const QString highest =
        db->GetText(QStringLiteral("Max(FN) From ") + kAutCer + QStringLiteral(" Where DN=") + QuoteText(dn)).trimmed();
    return highest.isEmpty() ? QStringLiteral("000") : highest;
}

// Writes first and checks for duplicates afterwards, all in one transaction. For an update oldDn
// and oldFn locate the stored row, while dn and the record's own number form the new key, so a
// line can be renumbered or moved to another template.
bool CAutCer::SaveLine(CQodbs* db, bool adding, const QString& dn, const QString& oldDn, const QString& oldFn)
{
    const QString fn = GetStr(ColLine);
    if (fn.size() != 3)
        return false;
    GetStr(ColTemplate) = dn;
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // Anything but one affected row counts as a failure, for instance when the old key no longer
    // exists.
    const int written = adding ? CQordsSql::Insert(*this, db, 0)
                               : CQordsSql::Update(*this, db, 0, lineWhere(oldDn, oldFn));
    if (written != 1)
        return false;
    // The row is already written at this point, so a free number counts 1. Changing 003 to 005
    // while 005 exists counts 2, and the return before Commit gives up the change.
    if (db->CountRecords(kAutCer, QString(), lineWhere(dn, fn)) != 1) {
        db->SetErrorText(QStringLiteral("分录序号重复"));
        return false;
    }
    const QString log = adding ? QStringLiteral("增加%1分录模板的%2分录行").arg(dn, fn)
                               : QStringLiteral("修改%1分录模板的分录行%2 -> %3").arg(dn, oldFn, fn);
    if (!QoListClassOf(*this).WriteLog(db, 0, u'W', log))
        return false;
    return trans.Commit();
}

bool CAutCer::SaveVoucherAsTemplate(CQodbs* db, const QString& dn, const QList<CQords>& voucherLines)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // Numbers come from the position in the voucher, so index 0 becomes 001 and index 11 becomes
    // 012. Lines already stored under dn are not looked at, so the template should have none yet.
    for (int i = 0; i < voucherLines.size(); ++i) {
        const CCwBill line(voucherLines.at(i));
        InitSchema();
        GetStr(ColTemplate) = dn;
        GetStr(ColLine) = QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        GetStr(ColSummary) = line.GetStr(CCwBill::ColSummary);
        GetLong(ColDirection) = line.GetLong(CCwBill::ColDirection);
        // Only summary, direction and account key are taken over; the voucher's amounts are not,
        // and no formula is set here.
        GetStr(ColAccount) = line.AccountKey();
        if (CQordsSql::Insert(*this, db, 0) != 1)
            return false;
    }
    if (!QoListClassOf(*this).WriteLog(db, 0, u'W', QStringLiteral("将凭证保存成模板：%1").arg(dn)))
        return false;
    return trans.Commit();
}

bool CAutCer::DeleteLines(CQodbs* db, const QString& dn, const QStringList& numbers)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    CAutCer line;
    // Remaining lines keep their numbers, so gaps may stay: deleting 002 out of 001 to 003 leaves
    // 001 and 003.
    for (const QString& fn : numbers) {
        if (!db->Execute(QStringLiteral("Delete From AutCer Where DN=") + QuoteText(dn) + QStringLiteral(" And FN=")
                         + QuoteText(fn))
            || !QoListClassOf(line).WriteLog(db, 0, u'W', QStringLiteral("删除分录行：%1 -- %2").arg(dn, fn)))
            return false;
    }
    return trans.Commit();
}

int CAutCer::SaveTemplate(CQodbs* db, int tab, CQoset& header, const CQoset* unchanged,
                          const QList<CQords>& voucherLines, CQoQuestion& question)
{
    // The lines are written from inside the header's save, by a callback that uses the code the
    // header holds when it runs. Without voucher lines the callback reports success and writes
    // nothing, which is the case of a plain header save.
    return SaveCodeItemWith(db, tab, header, unchanged, question, [&] {
        return voucherLines.isEmpty() || CAutCer().SaveVoucherAsTemplate(db, header.GetCode(), voucherLines);
    });
}

// Empties the three formula columns. In a carry-over line the first two hold accounts, which go as
// well.
void CAutCer::ClearFormulas()
{
    GetStr(ColAmount).clear();
    GetStr(ColQuantity).clear();
    GetStr(ColForeign).clear();
}

void InstallTransferTemplateTables()
{
    // A second call returns at once; otherwise the table source would be added again, with the
    // same two tables.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QoRegisterTableClasses<CAutDirTable, CAutCerTable>();
    AddAccountingTableSource([](QList<CQoTable>& out) { out << CQoTable{0, CAutDir()} << CQoTable{0, CAutCer()}; });
}
