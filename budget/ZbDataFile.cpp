/*
 * Supplies the answers that CZbDataFileWork's overrides pass on, so the program with windows and
 * the one without give the same ones. The list and text functions append to what the caller hands
 * in and clear nothing. Where two lists are filled together, entries belong together by position.
 */
#include "budget/ZbDataFile.h"

#include "accounts/CQoPrj.h"
#include "budget/CYsZb.h"
#include "budget/CYsZbText.h"
#include "foundation/database/RecordSql.h"
#include "ledger/CCwBill.h"
#include "shell/ModuleIds.h"

void ZbTables(QList<CQoTable>& out)
{
    out << CQoTable{QoAccountProject, CQoPrj()} << CQoTable{QoLedgerBook4, CYsZb()} << CQoTable{0, CYsZbText()};
}

int ZbInsertBudgetItems(CQodbs* db)
{
    QList<CQoPrj> items;
    ListBudgetSourceCodes(items);
    QList<CQords> rows(items.cbegin(), items.cend());
    // Any result but 1 counts as failure, and InitNewDataFile hands this 0 on as its own result.
    return CQordsSql::InsertRecords(CQoPrj(), db, QoAccountProject, rows) == 1 ? 1 : 0;
}

void ZbRights(QStringList& codes, QStringList& names)
{
    // DefineTreeItems repeats the codes 30, 31, 32 and 50 as text, so a code changed here must
    // change there too.
    static const struct {
        const char* code;
        const char16_t* name;
    } rights[] = {{"01", u"预算项目查询"}, {"02", u"预算项目设置"},        {"10", u"注册文号字"},
                  {"11", u"指标文书打印页面设置"}, {"50", u"指标业务查询"}, {"51", u"指标业务操作"},
                  {"52", u"指标业务审核"}, {"30", u"指标账"},               {"32", u"指标汇总表"},
                  {"31", u"指标分布表"}};
    for (const auto& right : rights) {
        codes << QString::fromLatin1(right.code);
        names << QString::fromUtf16(right.name);
    }
}

void ZbTaskNames(QList<int>& numbers, QStringList& names)
{
    numbers << 0 << 10 << 11 << 51 << 52;
    names << QStringLiteral("预算项目设置") << QStringLiteral("注册文号字") << QStringLiteral("指标文书打印页面设置")
          << QStringLiteral("指标业务操作") << QStringLiteral("指标业务审核");
}

void ZbTableStep(int step, QString& out)
{
    if (step == 12) {
        const QString book = CCwBill::GetBookTableName(false, QoLedgerBook4, 0);
        out += QStringLiteral("%1\tK\n").arg(book);
        out += QStringLiteral("%1\tD\n").arg(book);
    }
}

void CZbDataFileType::RegisterTemplates()
{
    SetIdentity(QoModuleBudget, QStringLiteral("预算"), 309);
}
