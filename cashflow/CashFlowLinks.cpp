/*
 * Ties ledger accounts to cash-flow items or to cash itself, and selects, saves and checks these
 * links. For account work a link is turned into a bill, whose methods give the key text, the
 * overlap and the containment. Saving runs the account check, loads the items and links, validates
 * the new link against them, then writes the rows and a log line. The check of stored links first
 * looks for a link faulty in itself and offers its group for deletion, then validates each link
 * against the rest. Most refusals leave their reason as the connection's error text.
 */
#include "cashflow/CashFlowLinks.h"

#include "accounts/CQoPrj.h"
#include "cashflow/CashFlowItems.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/QoQuestion.h"
#include "ledger/CCwBill.h"

#include <cmath>
#include <utility>

namespace {

const QString kCashLabel = QStringLiteral("现金和现金等价物");

// Anything but class 0 counts as an item link here, a negative or unknown class included.
bool isItemLink(const CCashFlowPrg& link)
{
    return link.LinkClass() != 0;
}

// The item of the code among the items, or an item holding only the code.
CCashFlow findItem(const QString& code, const QList<CQords>& items, bool* found = nullptr)
{
    for (const CQords& item : items) {
        if (item.GetCode() == code) {
            if (found)
                *found = true;
            return CCashFlow(item);
        }
    }
    if (found)
        *found = false;
    // The code is kept so that a message about an unknown item can still name it; callers that
    // must tell the cases apart pass found.
    CCashFlow missing;
    missing.SetCode(code);
    return missing;
}

// Levels are told by the beginning of the code: of 11 and 1101, 11 has a sub-item and 1101 has
// none. An empty code begins every other code, so it counts as having sub-items as soon as one
// item has a code.
bool hasSubItems(const QString& code, const QList<CQords>& items)
{
    for (const CQords& item : items) {
        const QString other = item.GetCode();
        if (other.size() > code.size() && other.startsWith(code))
            return true;
    }
    return false;
}

QString linkItemLabel(const CCashFlowPrg& link, const QList<CQords>& items)
{
    if (!isItemLink(link))
        return kCashLabel;
    return GetLinkItemLabel(findItem(link.GetStr(CCashFlowPrg::ColItem).trimmed(), items));
}

// The account text of the link passes the chart's entry check; false with its reason. The
// checked account is left in account.
bool checkLinkAccount(CQodbs* db, const CCashFlowPrg& link, CQoPrj& account)
{
    return account.CheckAccountEntry(db, QoAccountLedger, true, false, 0, GetCashFlowLinkAccountKey(link), QString());
}

// Sets the reason and gives the failure value in one statement; the 0 also serves as false.
int refuse(CQodbs* db, const QString& message)
{
    db->SetErrorText(message);
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Class answers

int CCashFlowPrgTable::GetColumns(CQoDbColArray& columns) const
{
    // The base class's columns come first. Pos ties each column added here to its index in the
    // record's enum, so the two must change together.
    CQoList::GetColumns(columns);
    columns << Col::Text(QStringLiteral("Prg"), QStringLiteral("项目类别"), 1).Pos(CCashFlowPrg::ColClass)
            << Col::Text(QStringLiteral("KNO"), QStringLiteral("项目序号"), 20).Key().Pos(CCashFlowPrg::ColItem)
            << Col::Int(QStringLiteral("F"), QStringLiteral("方向")).Default(1).ListWidth(40).Pos(CCashFlowPrg::ColDirection)
            << Col::Int(QStringLiteral("Hide"), QStringLiteral("财政直接支付"))
                   .Default(0)
                   .ListWidth(100)
                   .Pos(CCashFlowPrg::ColHide)
            << Col::Text(QStringLiteral("PNO"), QStringLiteral("对应科目"), 30).Key().ListWidth(150).Pos(CCashFlowPrg::ColAccount);
    // P0 to P14 take indexes 5 to 19, straight after PNO at 4. Other loops rely on this and walk
    // ColAccount + i, with i from 0 to 15, over the main and auxiliary codes alike.
    for (int g = 0; g < 15; ++g)
        columns << Col::Text(QStringLiteral("P%1").arg(g), QStringLiteral("辅助科目%1").arg(QChar(u'A' + g)), 30)
                       .Pos(CCashFlowPrg::ColAux0 + g);
    return int(columns.size());
}

int CCashFlowPrgTable::GetRightNo(int, int op) const
{
    return QoTableClassOf<CCashFlowTable>().GetRightNo(QoCashFlowItems, op);
}

QString CCashFlowPrgTable::GetCaption(int) const
{
    return QStringLiteral("现金流量项目和会计科目关联");
}

// With the same item and accounts, F DESC puts debit (1) before credit (-1).
QString CCashFlowPrgTable::GetOrderBy(int) const
{
    return QStringLiteral(" Order By KNO,") + BuildAccountColumnList(false, QStringLiteral("P"), false)
        + QStringLiteral(",F DESC");
}

// An empty auxiliary code sets no limit, so a P field refers to its subject table only where it is
// filled; KNO and PNO carry no such condition.
int CCashFlowPrgTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    CQoPrj accounts;
    relations << CFieldRalate(CCashFlow::GetTableName(QoCashFlowItems), QStringLiteral("KNO"))
              << CFieldRalate(accounts.GetTableName(QoAccountLedger), QStringLiteral("PNO"));
    for (int g = 0; g < 15; ++g) {
        const QString field = QStringLiteral("P%1").arg(g);
        relations << CFieldRalate(accounts.GetTableName(QoAccountSubjects + g), field, field + QStringLiteral("<>''"));
    }
    return CQoList::GetFieldRelations(db, nTab, relations);
}

CCashFlowPrg::CCashFlowPrg()
    : CQords(QoTableClassOf<CCashFlowPrgTable>())
{
    InitSchema();
}

CCashFlowPrg::CCashFlowPrg(const CQords& record)
    : CCashFlowPrg()
{
    Copy(record);
}

// ---------------------------------------------------------------------------------------------
// Conversions and texts

CQords MakeBillFromCashFlowLink(const CQords& link)
{
    CCwBill bill;
    for (int i = 0; i < 16; ++i)
        bill.GetStr(CCwBill::ColAccount + i) = link.GetStr(CCashFlowPrg::ColAccount + i).trimmed();
    bill.GetLong(CCwBill::ColDirection) = link.GetLong(CCashFlowPrg::ColDirection);
    // The class travels as a number, so the way there and back normalizes its text: " 1 " returns
    // as "1", and text that is no number returns as "0".
    bill.GetLong(CCwBill::ColAttachments) = CCashFlowPrg(link).LinkClass();
    return bill;
}

// Replaces class, direction and all sixteen codes; the link's item code and Hide stay as they
// were.
void SetCashFlowLinkFromBill(CQords& link, const CQords& bill)
{
    link.GetStr(CCashFlowPrg::ColClass) = QString::number(bill.GetLong(CCwBill::ColAttachments));
    link.GetLong(CCashFlowPrg::ColDirection) = bill.GetLong(CCwBill::ColDirection);
    for (int i = 0; i < 16; ++i)
        link.GetStr(CCashFlowPrg::ColAccount + i) = bill.GetStr(CCwBill::ColAccount + i);
}

QString GetCashFlowLinkAccountKey(const CQords& link)
{
    return CCwBill(MakeBillFromCashFlowLink(link)).AccountKey();
}

// The codes come from a fresh bill, so those of an earlier account do not linger in the link.
// Class and direction are overwritten as well: a caller that wants others must set them after this
// call.
void SetCashFlowLinkAccount(CQords& link, const QString& accountText)
{
    CCwBill bill;
    bill.GetLong(CCwBill::ColDirection) = 1;
    bill.SetAccountCodes(accountText);
    SetCashFlowLinkFromBill(link, bill);
}

QString GetCashFlowLinkDirectionText(const CQords& link)
{
    if (CCashFlowPrg(link).LinkClass() != 1)
        return QString();
    switch (link.GetLong(CCashFlowPrg::ColDirection)) {
    case 1: return QStringLiteral("借");
    case -1: return QStringLiteral("贷");
    case 0: return QStringLiteral("双");
    default: return QString();
    }
}

// The words are tried before the number, and a text with both words counts as debit. Text that is
// no number converts to 0, so "双" gives 0, while "-2" gives -1 and "0.5" gives 1.
int ParseDirectionText(const QString& text)
{
    if (text.contains(u'借'))
        return 1;
    if (text.contains(u'贷'))
        return -1;
    const double value = text.trimmed().toDouble();
    if (std::fabs(value) <= 1e-7)
        return 0;
    return value > 0 ? 1 : -1;
}

// A negative class gets neither opening, so its text starts directly with the account part.
QString GetCashFlowLinkText(const CQords& link)
{
    const int linkClass = CCashFlowPrg(link).LinkClass();
    QString text;
    if (linkClass == 0)
        text = kCashLabel + u'的';
    else if (linkClass > 0)
        text = link.GetStr(CCashFlowPrg::ColItem).trimmed() + QStringLiteral("项目的") + GetCashFlowLinkDirectionText(link)
            + u'方';
    return text + QStringLiteral("科目") + GetCashFlowLinkAccountKey(link);
}

QString GetLinkItemLabel(const CQords& item)
{
    const QString code = item.GetCode();
    if (code.isEmpty())
        return kCashLabel;
    return code + u'(' + item.GetName() + u')';
}

// Prg is a text column, so its number is compared as quoted text: 1 becomes '1'.
QString QuoteInt(int value)
{
    return QStringLiteral("'%1'").arg(value);
}

// ---------------------------------------------------------------------------------------------
// Conditions and selection

QString BuildCashFlowLinkCondition(int linkClass, const QString& itemCode, int direction, const QString& accountText,
                                   int matchMode)
{
    const bool prefix = matchMode == 1;
    QString where;
    if (linkClass >= 0)
        where = QStringLiteral("Prg=") + QuoteInt(linkClass);
    where = CombineConditions(0, where, BuildFieldValuesCondition(QStringLiteral("KNO"), itemCode, 0, prefix), 2);
    // Because 0 means no filter, links stored with F=0 cannot be selected by direction alone; -1
    // adds F=-1.
    if (direction != 0)
        where = CombineConditions(0, where, QStringLiteral("F=%1").arg(direction), 2);
    if (!accountText.isEmpty()) {
        // The scratch link only splits the account text into its sixteen codes; the class and
        // direction it receives do not enter the condition.
        CCashFlowPrg scratch;
        SetCashFlowLinkAccount(scratch, accountText);
        for (int i = 0; i < 16; ++i) {
            const QString field = i == 0 ? QStringLiteral("PNO") : QStringLiteral("P%1").arg(i - 1);
            where = CombineConditions(
                0, where, BuildFieldValuesCondition(field, scratch.GetStr(CCashFlowPrg::ColAccount + i), 0, prefix), 2);
        }
    }
    return where.isEmpty() ? QString() : QStringLiteral("Where ") + where;
}

// Hide is not part of the key, so links that differ only in Hide meet the same condition. Coalesce
// lets a null account code in the table match an empty one.
QString GetCashFlowLinkKeyCondition(const CQords& link)
{
    // Every column of the key: an empty code must match only an empty one.
    QString where = QStringLiteral("Prg=") + QuoteText(link.GetStr(CCashFlowPrg::ColClass).trimmed());
    where += QStringLiteral(" And KNO=") + QuoteText(link.GetStr(CCashFlowPrg::ColItem).trimmed());
    where += QStringLiteral(" And F=%1").arg(link.GetLong(CCashFlowPrg::ColDirection));
    for (int i = 0; i < 16; ++i) {
        const QString field = i == 0 ? QStringLiteral("PNO") : QStringLiteral("P%1").arg(i - 1);
        where += QStringLiteral(" And Coalesce(%1,'')=").arg(field)
            + QuoteText(link.GetStr(CCashFlowPrg::ColAccount + i).trimmed());
    }
    return QStringLiteral("Where ") + where;
}

int BuildCashFlowLinkWhere(CQodbs* db, QList<CQords>& out, int linkClass, const QString& itemCode, int direction,
                           const QString& accountText, int matchMode)
{
    CCashFlowPrg link;
    return CQordsSql::Select(link, db, 0,
                             BuildCashFlowLinkCondition(linkClass, itemCode, direction, accountText, matchMode), &out);
}

// ---------------------------------------------------------------------------------------------
// Checks

int CheckCashFlowLinkOverlap(const CQords& linkRecord, CQodbs* db, const CQords& otherRecord,
                             const QList<CQords>& items, const CQords* old)
{
    const CCashFlowPrg link(linkRecord);
    const CCashFlowPrg other(otherRecord);
    const int f = link.GetLong(CCashFlowPrg::ColDirection);
    const int otherF = other.GetLong(CCashFlowPrg::ColDirection);
    const QString otherKey = GetCashFlowLinkAccountKey(other);
    // When a link is changed, its stored form is still among the links and would clash with the
    // new one. It is recognized by its account key, unless both are item links on opposite sides:
    // with an old debit link on 1002, a credit link on 1002 is another link and is still checked.
    if (old) {
        const CCashFlowPrg before(*old);
        const int oldF = before.GetLong(CCashFlowPrg::ColDirection);
        const bool twoSides = isItemLink(before) && isItemLink(other) && oldF != 0 && otherF != 0 && oldF != otherF;
        if (!twoSides && otherKey == GetCashFlowLinkAccountKey(before))
            return 1;
    }
    const QString otherItem = other.GetStr(CCashFlowPrg::ColItem).trimmed();
    // An item link whose item is gone stops the check even where the accounts would not meet.
    if (other.LinkClass() == 1) {
        bool found = false;
        findItem(otherItem, items, &found);
        if (!found)
            return refuse(db, otherItem + QStringLiteral("：扫描已设置项目时，找不到所属现金流量项目"));
    }
    // Debit and credit links of items may share accounts, since a line feeds only the link of its
    // own direction. Direction 0 stands for both sides, so it gets no such exemption.
    if (isItemLink(link) && isItemLink(other) && f != 0 && otherF != 0 && f != otherF)
        return 1;
    const CCwBill a(MakeBillFromCashFlowLink(link));
    const CCwBill b(MakeBillFromCashFlowLink(other));
    if (!a.AccountsOverlap(b))
        return 1;
    // Within one item even containment is refused: 1002 already covers 100201, so the second link
    // would add nothing.
    if (link.LinkClass() == other.LinkClass() && link.GetStr(CCashFlowPrg::ColItem).trimmed() == otherItem)
        return refuse(db, QStringLiteral("同一项目的科目不能重复、包含、交叉"));
    // For different items, 1002 beside 100201 is accepted. Equal keys are refused, and so are
    // patterns that cross: 1002 with an auxiliary code and 100201 without one share lines, yet
    // neither holds the other.
    if (link.LinkClass() == 1 && other.LinkClass() == 1) {
        // One pattern may hold the other: the more specific link wins when lines are matched.
        if (a.AccountKey() == b.AccountKey() || (!a.MatchesAccount(b) && !b.MatchesAccount(a)))
            return refuse(db, QStringLiteral("现金流量项目科目之间可以包含，但不能重复、交叉"));
        return 1;
    }
    // A cash link beside an item link gets no allowance for containment: an account is either cash
    // or feeds an item.
    return refuse(db, QStringLiteral("现金科目不能和其他项目科目重复、包含、交叉"));
}

int ValidateCashFlowLink(const CQords& linkRecord, CQodbs* db, const QList<CQords>& links, const QList<CQords>& items,
                         const CQords* old)
{
    const CCashFlowPrg link(linkRecord);
    const QString classText = link.GetStr(CCashFlowPrg::ColClass).trimmed();
    // The text itself is compared because LinkClass turns an empty or non-numeric text into 0,
    // which would pass as a cash link.
    if (classText != QLatin1String("0") && classText != QLatin1String("1"))
        return refuse(db, QStringLiteral("项目类别<") + classText + QStringLiteral(">不正确"));
    const int f = link.GetLong(CCashFlowPrg::ColDirection);
    // Only item links need a side; the direction of a cash link is not checked.
    if (link.LinkClass() != 0 && f != 1 && f != -1)
        return refuse(db, QStringLiteral("关联科目方向不正确！"));
    if (link.LinkClass() == 0 && CCwBill(MakeBillFromCashFlowLink(link)).HasAuxiliaryCodes())
        return refuse(db, QStringLiteral("现金科目不能带辅助核算！"));
    if (link.LinkClass() == 1) {
        const QString item = link.GetStr(CCashFlowPrg::ColItem).trimmed();
        // Sub-items are looked for before the item itself, so a missing code that still has longer
        // codes below it is reported as not being a lowest-level item.
        if (hasSubItems(item, items))
            return refuse(db, item + QStringLiteral("：不是末级现金流量项目"));
        bool found = false;
        findItem(item, items, &found);
        if (!found)
            return refuse(db, item + QStringLiteral("：找不到所属现金流量项目"));
    }
    // The first clash ends the loop. Its message names both links, and the reason left by the
    // overlap check is read into the last line before the error text is replaced.
    for (const CQords& stored : links) {
        if (CheckCashFlowLinkOverlap(link, db, stored, items, old))
            continue;
        const CCashFlowPrg other(stored);
        return refuse(db, linkItemLabel(link, items) + QStringLiteral("，科目：") + GetCashFlowLinkAccountKey(link)
                              + u'\n' + linkItemLabel(other, items) + QStringLiteral("，科目：")
                              + GetCashFlowLinkAccountKey(other) + u'\n' + db->GetLastError());
    }
    return 1;
}

// Works on a copy, so the caller's record is not changed. For a deletion the new link only carries
// the negative class; the row to remove is found through old.
int SaveCashFlowLink(CQords& linkRecord, CQodbs* db, const CQords* old)
{
    CCashFlowPrg link(linkRecord);
    const bool deleting = link.GetStr(CCashFlowPrg::ColClass).trimmed().toInt() < 0;
    if (deleting && !old)
        return refuse(db, QStringLiteral("没有要删除的关联科目"));
    if (!deleting) {
        // Asked ahead of the validation, which would report an empty item code as one with
        // sub-items.
        if (link.LinkClass() >= 1 && link.GetStr(CCashFlowPrg::ColItem).trimmed().isEmpty())
            return refuse(db, QStringLiteral("项目不能为空"));
        CQoPrj account;
        if (!checkLinkAccount(db, link, account))
            return 0;
        // The attribute is read from the account that the check above has filled in, so the check
        // must come first. Values from 7 up are refused, except 9 on a cash link: 8 is refused for
        // both classes, 9 for an item link only.
        const int accountClass = account.GetAttribute(1);
        if (accountClass >= 7 && !(link.LinkClass() == 0 && accountClass == 9))
            return refuse(db, QStringLiteral("科目不能为“%1”类科目").arg(QStringLiteral("预算")));
        QList<CQords> items;
        QList<CQords> links;
        // The item and link lists are read afresh here, so the link is validated against what the
        // tables hold now.
        CCashFlow itemRecord;
        if (CQordsSql::Select(itemRecord, db, QoCashFlowItems, QString(), &items) < 0
            || BuildCashFlowLinkWhere(db, links) < 0)
            return 0;
        if (!ValidateCashFlowLink(link, db, links, items, old))
            return 0;
    }
    QString text = QStringLiteral("%1现金流量项目科目：")
                       .arg(!old ? QStringLiteral("增加") : deleting ? QStringLiteral("删除") : QStringLiteral("修改"));
    if (old) {
        // A change is a delete by the old key followed by an insert, since each column of the key
        // may differ in the new link. The validation has to be finished by now, because a refusal
        // after this point would leave the old row removed unless the caller rolls back.
        if (CQordsSql::Delete(link, db, 0, GetCashFlowLinkKeyCondition(*old)) < 0)
            return 0;
        text += GetCashFlowLinkText(*old);
        if (!deleting) {
            if (CQordsSql::Insert(link, db, 0) != 1)
                return 0;
            // The log line of a change shows the old link, then "～", then the new one.
            text += u'～' + GetCashFlowLinkText(link);
        }
    } else {
        if (CQordsSql::Insert(link, db, 0) != 1)
            return 0;
        text += GetCashFlowLinkText(link);
    }
    // The log line is part of the save: if it cannot be written, the result is 0 although the rows
    // are already changed, and the caller has to roll back.
    return QoListClassOf(link).WriteLog(db, 0, u'W', text) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// The check of the stored links

namespace {

// The first stored link with a fault of its own: 1 with the problem text and the condition
// that selects its whole group; 0 when there is none; -1 when the accounts cannot be read, so
// that a failed read never passes for a faulty link.
int findFaultyGroup(CQodbs* db, const QList<CQords>& links, const QList<CQords>& items, CCashFlowPrg& faulty,
                    QString& problem, QString& condition)
{
    const QString itemTable = CCashFlow::GetTableName(QoCashFlowItems);
    const QString linkTable = CCashFlowPrg().GetTableName();
    for (const CQords& stored : links) {
        const CCashFlowPrg link(stored);
        // Set before the tests, so that on a result of 1 it holds the link at fault. After a
        // result of 0 it is merely the last link looked at.
        faulty = link;
        const QString classText = link.GetStr(CCashFlowPrg::ColClass).trimmed();
        const QString item = link.GetStr(CCashFlowPrg::ColItem).trimmed();
        bool found = false;
        if (link.LinkClass() == 1)
            findItem(item, items, &found);
        // The order of the tests matters: each later one assumes that the earlier faults are ruled
        // out, and the first that applies decides the question and the group to delete.
        if (classText != QLatin1String("0") && classText != QLatin1String("1")) {
            problem = QStringLiteral("空项目的科目");
            condition = QStringLiteral("Prg<>'0' And Prg<>'1'");
        } else if (link.LinkClass() == 1 && !found) {
            problem = QStringLiteral("找不到所属现金流量项目的科目");
            condition = QStringLiteral("Prg='1' And KNO Not In (Select KNO From %1)").arg(itemTable);
        } else if (link.LinkClass() == 1 && hasSubItems(item, items)) {
            // The condition repeats the test of hasSubItems in SQL. For a link to 11 and an item
            // 1101, the first two characters of 1101 equal 11, so the count is above 0 and the
            // link belongs to the group.
            problem = QStringLiteral("不是末级现金流量项目");
            // The sub-items compared by their first characters: no pattern character of a
            // stored code can widen the match.
            condition = QStringLiteral("Prg='1' And 0<(Select Count(*) From %1 Where %1.KNO<>%2.KNO"
                                       " And \aMid\b(%1.KNO,1,\aLen\b(rtrim(%2.KNO)))=rtrim(%2.KNO))")
                            .arg(itemTable, linkTable);
        } else if (link.GetStr(CCashFlowPrg::ColAccount).trimmed().isEmpty()) {
            // The condition names no class, so cash links and item links without an account go
            // together.
            problem = QStringLiteral("空科目");
            condition = QStringLiteral("PNO=''");
        } else {
            CQoPrj account;
            const QString code = link.GetStr(CCashFlowPrg::ColAccount).trimmed();
            const QString noUnit;
            // The entry check below answers false for a refused account and for a failed read
            // alike. This look-up comes first to catch the failed read, which would otherwise
            // offer a sound link for deletion.
            if (account.CheckAccount(db, QoAccountLedger, &code, &noUnit) < 0)
                return -1;
            if (checkLinkAccount(db, link, account))
                continue;
            problem = QStringLiteral("不合适");
            // Here the group is the key of this link alone. mid(6) drops the six characters of
            // "Where ", which the delete statement supplies itself.
            condition = GetCashFlowLinkKeyCondition(link).mid(6);
        }
        return 1;
    }
    return 0;
}

} // namespace

int CheckCashFlowLinks(CQodbs* db, const QList<CQords>& links, const QList<CQords>& items, CQoQuestion& question)
{
    CCashFlowPrg faulty;
    QString problem;
    QString condition;
    const int found = findFaultyGroup(db, links, items, faulty, problem, condition);
    if (found < 0)
        return 0;
    if (found > 0) {
        // The group goes only after the operator has said so; the question is asked before
        // anything is written.
        if (!question.IsGranted(1)) {
            // The 0 returned with the raised question means that the answer is still open; the
            // caller has to run the check again once it is given.
            question.Raise(GetCashFlowLinkText(faulty) + QStringLiteral("，") + problem + QStringLiteral("\n要清除吗？"),
                           1, QoMsgYesNoCancel);
            return 0;
        }
        // One run removes one group and ends with 1 without looking at the remaining links, since
        // the list passed in no longer matches the table. Further faults come up at the next
        // check.
        return db->Execute(QStringLiteral("Delete From %1 Where ").arg(faulty.GetTableName()) + condition) ? 1 : 0;
    }
    // Each link is taken out of a copy of the list before it is compared, or it would clash with
    // itself. No old link is passed, because nothing is being replaced.
    for (qsizetype i = 0; i < links.size(); ++i) {
        QList<CQords> others = links;
        others.removeAt(i);
        if (!ValidateCashFlowLink(links.at(i), db, others, items, nullptr)) {
            QoShowMessage(GetCashFlowLinkText(links.at(i)) + QStringLiteral("，") + db->GetLastError(), QoMsgKind::Error);
            return 0;
        }
    }
    return 1;
}

int CheckAllCashFlowLinks(CQodbs* db)
{
    CQoQuestion question;
    // Both lists are read inside the retried function, so the run after the operator's answer
    // works on the rows as they are then.
    return AskAndRetry(question, [&] {
        QList<CQords> items;
        QList<CQords> links;
        CCashFlow itemRecord;
        if (CQordsSql::Select(itemRecord, db, QoCashFlowItems, QString(), &items) < 0
            || BuildCashFlowLinkWhere(db, links) < 0)
            return 0;
        return CheckCashFlowLinks(db, links, items, question);
    });
}

// The list is cleared only after a successful read, so a failure leaves the caller's codes
// untouched. Links on 1001, 1002 and again 1002 give 1001 and 1002; a link without a main code is
// passed over.
bool ReadCashAccountCodes(CQodbs* db, QStringList& codes)
{
    QList<CQords> links;
    if (BuildCashFlowLinkWhere(db, links, 0) < 0)
        return false;
    codes.clear();
    for (const CQords& link : std::as_const(links)) {
        const QString code = link.GetStr(CCashFlowPrg::ColAccount).trimmed();
        if (!code.isEmpty() && !codes.contains(code))
            codes << code;
    }
    return true;
}

int CollectCashAccountCodes(CQodbs* db, QString& codes)
{
    QStringList list;
    if (!ReadCashAccountCodes(db, list))
        return -1;
    // Two accounts give "1001;1002". With no cash account the text is set to empty, while after a
    // failed read it keeps its former value.
    codes = list.join(u';');
    if (list.isEmpty()) {
        db->SetErrorText(QString::fromUtf16(kNoCashAccountText));
        return 0;
    }
    return 1;
}
