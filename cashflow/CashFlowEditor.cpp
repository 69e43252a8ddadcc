/*
 * Carries out the changes of the cash-flow item editor on three tables: items, account links and
 * cash-flow records. A link in the form can cover both directions while the table holds one row
 * per direction, so rowFor splits it for saving and deleting, and MergeTwoWayLinks joins such rows
 * again. Installing, replacing and importing items each work in a single transaction that is
 * committed as the last step. ClearCashFlowData opens none itself and relies on its caller's.
 */
#include "cashflow/CashFlowEditor.h"

#include "accounts/CQoPrj.h"
#include "cashflow/CashFlowGeneration.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/CashFlowLinks.h"
#include "foundation/database/QoConnInfo.h"
#include "foundation/database/QoAccessSource.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "ledger/CCwBill.h"
#include "shell/ModuleIds.h"

#include <QFileInfo>

namespace {

int linkDirection(const CQords& link)
{
    return link.GetLong(CCashFlowPrg::ColDirection);
}

bool isCashLink(const CQords& link)
{
    return CCashFlowPrg(link).LinkClass() == 0;
}

// The rows of the link for direction d: a cash link once (d -1) with F 0; an item link when it
// covers d, with F d.
bool rowFor(const CQords& link, int d, CCashFlowPrg& row)
{
    // An item link with F 0 gives a row for -1 and one for 1; with F 1 it gives only the row for
    // 1. The row is filled in even when the result is false, so callers must test the result
    // before using it.
    row = CCashFlowPrg(link);
    if (isCashLink(link)) {
        row.GetLong(CCashFlowPrg::ColDirection) = 0;
        // Callers loop over -1 and 1, so answering for just one of them keeps a cash link from
        // being written twice.
        return d == -1;
    }
    const int f = linkDirection(link);
    row.GetLong(CCashFlowPrg::ColDirection) = d;
    return f == 0 || f == d;
}

bool deleteRow(CQodbs* db, const CQords& old, int d)
{
    CCashFlowPrg stored;
    // A direction the old link does not cover has no row to delete, which counts as success so
    // that the caller's loop goes on.
    if (!rowFor(old, d, stored))
        return true;
    CCashFlowPrg work;
    // The deletion goes through the save function: a record of class -1 is passed together with
    // the stored row it is to remove.
    work.GetStr(CCashFlowPrg::ColClass) = QStringLiteral("-1");
    return SaveCashFlowLink(work, db, &stored) == 1;
}

const QString& itemTable()
{
    // The static string is built on the first call and lives until the program ends, which makes
    // returning a reference valid.
    static const QString name = CCashFlow::GetTableName(QoCashFlowItems);
    return name;
}

QString linkTable()
{
    return CCashFlowPrg().GetTableName();
}

QString recordTable()
{
    // One constant carries both arguments: its last two digits are the book, and the rest goes
    // into the third argument.
    return CCwBill::GetBookTableName(false, QoLedgerCashFlow % 100, QoLedgerCashFlow / 100);
}

// The items and links of the exchange file, read by the columns the data file declares: an
// Access file of the earlier program ("现金流量项目.MDB") through the Access reader, any other
// file as the SQLite file our export writes. 1, 0 when the file lacks one of the tables or they
// cannot be read, -1 when it cannot be opened.
int readExchangeFile(const QString& path, QList<CQords>& items, QList<CQords>& links)
{
    if (!QFileInfo(path).isFile())
        return -1;
    CQodbs file;
    CQoConnInfo info(QoDbLocal);
    if (IsJetFile(path)) {
        file.SetEngine(QoSqlEngine::Access);
        info.catalog = path;
    } else {
        file.SetReadOnly(true);
    }
    if (!file.Open(path, info))
        return -1;
    CQoShowErrors quiet(&file, false);
    CCashFlow itemRecord;
    CCashFlowPrg linkRecord;
    // Both table names are asked for in one call, and 3 is the answer for both being there. The
    // selects run only after that, and the file is closed whether or not they succeed. A failure
    // in the second select leaves items filled, so the caller has to go by the result.
    const bool read = file.TableOrColumnExists(linkTable() + u';' + itemTable()) == 3
        && CQordsSql::Select(itemRecord, &file, QoCashFlowItems, QString(), &items) >= 0
        && CQordsSql::Select(linkRecord, &file, 0, QString(), &links) >= 0;
    file.Close();
    return read ? 1 : 0;
}

} // namespace

int InstallCashFlowItemsIfEmpty(CQodbs* db)
{
    const int items = CountCashFlowItems(db);
    if (items < 0)
        return -1;
    if (items > 0 || !GetQoListServices().CheckModuleRight(QoModuleAccounting, 41, false))
        return 0;
    const int kinds = DetectChartAccountKinds(db);
    if (kinds < 0)
        return -1;
    if (kinds == 0)
        return 0;
    CQoTransaction trans(db);
    // Bit 2 decides the type: kinds 1 installs type 0, while 2 and 3 install type 1, so a chart
    // holding both kinds gets the budget items. The commit is reached only when the installation
    // succeeded.
    if (!trans || !CCashFlow::InstallDefaultItems(QoCashFlowItems, (kinds & 2) ? 1 : 0, db) || !trans.Commit())
        return -1;
    return 1;
}

int SaveCashFlowLinkChange(CQodbs* db, const CQords& link, const CQords* old)
{
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    // For an old link with F 0 and a new one with F 1, the pass for -1 only deletes, and the pass
    // for 1 deletes and then writes. Deleting first keeps the old row from standing beside the new
    // one, and is why the save gets no old record.
    for (const int d : {-1, 1}) {
        if (old && !deleteRow(db, *old, d))
            return 0;
        CCashFlowPrg row;
        if (rowFor(link, d, row) && SaveCashFlowLink(row, db, nullptr) != 1)
            return 0;
    }
    return trans.Commit() ? 1 : 0;
}

int DeleteCashFlowLinkRows(CQodbs* db, const CQords& link)
{
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    for (const int d : {-1, 1})
        if (!deleteRow(db, link, d))
            return 0;
    return trans.Commit() ? 1 : 0;
}

void MergeTwoWayLinks(QList<CQords>& links)
{
    for (int i = 0; i < links.size(); ++i) {
        for (int j = i + 1; j < links.size(); ++j) {
            const CQords& a = links.at(i);
            const CQords& b = links.at(j);
            // The product is -1 only for one link of 1 and one of -1, so links with F 0, cash
            // links among them, do not match. With directions 1, 1 and -1 on the same accounts,
            // the first takes the third and the second stays one-way.
            if (linkDirection(a) * linkDirection(b) == -1 && CCashFlowPrg(a).LinkClass() == CCashFlowPrg(b).LinkClass()
                && GetCashFlowLinkAccountKey(a) == GetCashFlowLinkAccountKey(b)) {
                links[i].GetLong(CCashFlowPrg::ColDirection) = 0;
                links.removeAt(j);
                // The merged link now has F 0 and could match no other, and a and b must not be
                // used once the list has changed.
                break;
            }
        }
    }
}

bool ClearCashFlowData(CQodbs* db)
{
    return db->ClearTables(QStringLiteral("%1 %2 %3").arg(itemTable(), linkTable(), recordTable()));
}

bool ReplaceCashFlowItems(CQodbs* db, int unitType)
{
    CQoTransaction trans(db);
    // The steps run from left to right and stop at the first failure, so the commit is reached
    // only when all have succeeded. A negative type skips the installation and leaves the tables
    // empty.
    return trans && ClearCashFlowData(db)
           && (unitType < 0 || CCashFlow::InstallDefaultItems(QoCashFlowItems, unitType, db)) && trans.Commit();
}

int BuildReplaceItemsQuestion(CQodbs* db, QString& question)
{
    question.clear();
    const int items = db->CountRecords(itemTable(), QString(), QString());
    if (items <= 0)
        return items;
    const int links = db->CountRecords(linkTable(), QString(), QString());
    const int records = db->CountRecords(recordTable(), QString(), QString());
    if (links < 0 || records < 0)
        return -1;
    question = QStringLiteral("当前数据文件中已经有现金流量表项目");
    if (links > 0)
        question += QStringLiteral("、流量项目与会计科目关联");
    if (records > 0)
        question += QStringLiteral("、现金流量账");
    question += QStringLiteral("，执行此操作时，会删除之，你愿意这么做吗？");
    return 1;
}

int ImportCashFlowItems(CQodbs* db, const QString& path, const std::function<bool()>& confirm, QString* report)
{
    const auto tell = [report](int result, const QString& text) {
        if (report)
            *report = text;
        return result;
    };
    QList<CQords> items;
    QList<CQords> links;
    const int read = readExchangeFile(path, items, links);
    if (read < 0)
        return tell(0, QStringLiteral("打开数据文件“%1”失败！").arg(path));
    if (read == 0 || items.isEmpty())
        return tell(0, QStringLiteral("数据文件“%1”中没有现金流量表项目信息！").arg(path));
    // Asked after the file has proved readable and before the transaction starts, so nothing is
    // locked while the operator decides. Without a confirm function the import goes straight on.
    if (confirm && !confirm())
        return tell(-1, QString());
    CCashFlow itemRecord;
    CCashFlowPrg linkRecord;
    CQoTransaction trans(db);
    // A file with items but no links is valid, so the link insert is skipped for an empty list.
    // The old data is cleared in the same transaction, so a failed insert does not lose it.
    if (!trans || !ClearCashFlowData(db) || CQordsSql::InsertRecords(itemRecord, db, QoCashFlowItems, items) != 1
        || (!links.isEmpty() && CQordsSql::InsertRecords(linkRecord, db, 0, links) != 1) || !trans.Commit()) {
        // Falls back to a general text when the connection gives no reason, so that the operator
        // is always told something.
        const QString reason = db->GetLastError();
        return tell(0, reason.isEmpty() ? QStringLiteral("有错误") : reason);
    }
    return tell(1, QStringLiteral("已从“%1”中导入现金流量表项目！").arg(path));
}
