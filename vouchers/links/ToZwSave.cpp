/*
 * Saves the link between a combination of business codes and a ledger account, and lets other code
 * ask which links and vouchered rows exist. SaveLinkInTransaction copies the kind and calls
 * SaveLink, which opens its own transaction level around saveSteps. There the account and elements
 * are checked, the code lists are expanded, ValidateLink tests each combination, and then links,
 * log lines, account attribute and opening balances are written. The steps share the members link
 * and elements: ValidateLink and HasVoucheredRows read whatever link currently holds, so saveSteps
 * swaps combinations in and must put the requested link back.
 */
#include "vouchers/links/ToZw.h"

#include "accounts/CQoPrj.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/TextPieces.h"
#include "ledger/CCwBill.h"
#include "shell/QoLog.h"

#include <QRegularExpression>

namespace {

// Sets the reason and yields the failure value in one expression, so a failing step can simply
// return it.
int refuse(CQodbs* db, const QString& message)
{
    db->SetErrorText(message);
    return 0;
}

// For names that are pasted into SQL text, where they cannot be bound as values. The first
// character must be a letter or underscore, so an empty name fails too.
bool isPlainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// The account of type 1 with the code in the unit, read into account; false when missing.
bool readAccount(CQodbs* db, const QString& unit, const QString& code, CQoPrj& account)
{
    QList<CQords> rows;
    // A failed query and an account that does not exist both end here as false. The test for a
    // positive count also guards rows.first() below.
    if (code.isEmpty() || account.FindByUnitCode(db, QoAccountLedger, unit, code, 0, &rows) <= 0)
        return false;
    account = CQoPrj(rows.first());
    return true;
}

// Rewrites the account's attribute at the position; the information the rewrite collects for
// the operator is dropped. 1, or 0 with the reason.
int rewriteAttribute(CQodbs* db, CQoPrj& account, int position, int value)
{
    // Copied before the attribute changes, because ModifyQuiet is given both the new record and
    // the old one.
    CQoset old(account);
    if (!account.SetAttribute(position, value))
        return refuse(db, QStringLiteral("科目属性%1不能设为%2！").arg(position).arg(value));
    return account.ModifyQuiet(db, QoAccountLedger, old);
}

// Every combination of one code per element, element 0 varying slowest.
QList<CLinkValues> expandValues(const CLinkValues& values)
{
    // Builds the product one element at a time. With "1;2" in element 0, "7;8" in element 1 and
    // the rest blank, the result is (1,7), (1,8), (2,7), (2,8).
    std::array<QStringList, kLinkElements> codes;
    for (int j = 0; j < kLinkElements; ++j) {
        SplitString(values.at(j), u';', codes[j], false, true, false);
        // A blank element still has to supply one code, an empty one; with no code at all the
        // product would become empty and the save would write no link.
        if (codes[j].isEmpty())
            codes[j] << QString();
    }
    // Starts from one blank combination for the codes to be filled into; an empty list would stay
    // empty through every round.
    QList<CLinkValues> out{CLinkValues()};
    for (int j = 0; j < kLinkElements; ++j) {
        QList<CLinkValues> next;
        for (const CLinkValues& partial : std::as_const(out)) {
            for (const QString& code : std::as_const(codes.at(j))) {
                CLinkValues v = partial;
                v[j] = code;
                next << v;
            }
        }
        out = next;
    }
    return out;
}

} // namespace

// Must pass before these names are put into a query. The period and voucher columns may be blank
// and are then skipped, but a blank table name is refused.
bool CToZwKind::CheckDeclaredNames(CQodbs* db) const
{
    QStringList names{businessTable};
    for (const QString& column : {periodColumn, voucherColumn}) {
        if (!column.isEmpty())
            names << column;
    }
    for (const CToZwElement& e : elements) {
        if (e.recordClass && !e.businessColumn.isEmpty())
            names << e.businessColumn;
    }
    for (const QString& n : std::as_const(names)) {
        if (!isPlainName(n)) {
            db->SetErrorText(QStringLiteral("会计连接“%1”的业务表或字段名“%2”无效！").arg(name, n));
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Saving

int CToZwKind::SaveLink(CQodbs* db, CQoQuestion* question)
{
    // A level of the caller's transaction: whatever the caller does, the links, log lines,
    // account rewrites and openings of this save are written together or not at all.
    CQoTransaction trans(db);
    // Returning here leaves this level uncommitted, so saveSteps may stop halfway through its
    // writes without undoing them itself.
    if (!trans || !saveSteps(db, question))
        return 0;
    return trans.Commit() ? 1 : 0;
}

// Steps 1 to 3 only check; database writes start in step 4. The active flags and blanked values
// are changed in the object itself, even when the save fails, so a caller that wants its kind
// unchanged has to pass a copy.
int CToZwKind::saveSteps(CQodbs* db, CQoQuestion* question)
{
    const QString unit = link.GetUnit();
    // An empty key means the link is to be removed, so there is no account to check and step 4
    // deletes the stored row.
    const QString accountKey = link.AccountKey();
    // 1. The account and its auxiliary accounts.
    if (!accountKey.isEmpty()) {
        CQoPrj check;
        QString code = link.GetStr(CToZw::ColAccount);
        if (check.CheckAccount(db, QoAccountLedger, &code, &unit) != 1)
            return 0;
        CQoPrj account;
        if (!readAccount(db, unit, code, account))
            return 0;
        // An account with a non-zero mode for a group needs a code there, and one with mode 0 must
        // not have any.
        for (int i = 0; i < kQoAuxGroups; ++i) {
            const QString aux = link.GetStr(CToZw::ColAux0 + i);
            const QString caption = account.GetCaption(QoAccountSubjects + i);
            if (account.GetAuxiliaryModeAt(i) != 0) {
                bool fromRows = false;
                for (const CToZwElement& e : elements)
                    fromRows = fromRows || (e.IsAuxiliaryTable() && e.tableType == QoAccountSubjects + i);
                // The code may stay blank when one of the kind's elements is itself drawn from
                // this auxiliary table.
                if (fromRows && aux.isEmpty())
                    continue;
                if (aux.isEmpty())
                    return refuse(db, QStringLiteral("会计科目中没有指定%1！").arg(caption));
                CQoPrj subject;
                QString auxCode = aux;
                // The message is put together before refuse overwrites the error text, so the
                // reason left by CheckAccount is kept at its end.
                if (subject.CheckAccount(db, QoAccountSubjects + i, &auxCode, &unit) != 1)
                    return refuse(db, QStringLiteral("%1%2：").arg(caption, aux) + db->GetLastError());
            } else if (!aux.isEmpty()) {
                return refuse(db, QStringLiteral("会计科目不能指定%1%2！").arg(caption, aux));
            }
        }
        if (account.GetAttribute(attributePosition) != attributeValue) {
            // A trial on a copy: an attribute the account cannot take stops the save before any
            // link is written. The real rewrite waits until step 5.
            CQoPrj changed(account);
            if (!changed.SetAttribute(attributePosition, attributeValue))
                return refuse(db, QStringLiteral("科目属性%1不能设为%2！").arg(attributePosition).arg(attributeValue));
            if (!changed.CheckNewRecord(db, 0, 0, &account))
                return 0;
        }
    }

    // 2. The elements the link uses.
    for (int j = 0; j < kLinkElements; ++j) {
        CToZwElement& e = elements[j];
        // An element without a record class is switched off and a required one switched on; the
        // others keep the flag the caller set.
        if (!e.recordClass)
            e.active = 0;
        else if (e.required)
            e.active = 1;
        if (e.active && e.master >= 0) {
            const int m = e.master;
            // The master must have a lower index, since this loop settles the flags in order.
            // Element 2 can have master 0 or 1; with 2 or 3 the flag read below might not be
            // settled yet.
            if (m >= j || m >= kLinkElements || !elements.at(m).recordClass)
                return refuse(db, QStringLiteral("“%1”要素的主控要素定义错误！").arg(e.name));
            if (!elements.at(m).active) {
                CQoset rows = e.MakeRecord();
                const bool emptyAllowed = QoListClassOf(rows).AllowsEmptyCode(e.tableType);
                // An unused master is accepted only if the class allows empty codes and the count
                // is exactly 0. Otherwise held is 1, and a failed count is refused in the same
                // way.
                const int held = emptyAllowed ? rows.CountByCodeSubUnits(db, e.tableType, unit, QString(), 1) : 1;
                if (held != 0)
                    return refuse(db, QStringLiteral("选择“%1”要素时，必须选择它的主控要素“%2”！")
                                          .arg(e.name, elements.at(m).name));
            }
        }
    }
    for (int j = 0; j < kLinkElements; ++j) {
        // GetStr gives access to the stored text, so this empties the value in link. Left in
        // place, it would be expanded into combinations in step 3.
        if (!elements.at(j).active)
            link.GetStr(CToZw::ColValue0 + j).clear();
    }

    // 3. Each combination of codes is a link of its own, tested before anything is written.
    const CToZw requested = link;
    QList<std::pair<CToZw, CToZw>> pairs;
    for (const CLinkValues& values : expandValues(requested.Values())) {
        // ValidateLink works on the member, so each combination takes its place there for the
        // test. Every way out of this loop restores the requested link.
        link = requested;
        link.SetValues(values);
        CToZw existing;
        if (!ValidateLink(db, existing, question)) {
            link = requested;
            return 0;
        }
        // The combinations are checked against the stored links only, before any is written:
        // one that lies above or below another of the same save would store a parent and its
        // child together, and their business rows would count twice.
        for (const auto& earlier : std::as_const(pairs)) {
            const CLinkValues other = earlier.second.Values();
            bool above = true;
            bool below = true;
            for (int j = 0; j < kLinkElements; ++j) {
                // Every element has to agree for a conflict. After (01, 5), the combination (0102,
                // 5) lies below it and is refused, while (02, 5) passes. Two equal combinations
                // set both flags and are refused as well.
                above = above && values.at(j).startsWith(other.at(j));
                below = below && other.at(j).startsWith(values.at(j));
            }
            if (above || below) {
                link = requested;
                return refuse(db, QStringLiteral("已经存在%1连接“%2”！")
                                      .arg(above ? QStringLiteral("父") : QStringLiteral("子"), DescribeValues(other)));
            }
        }
        pairs << std::make_pair(existing, link);
    }
    link = requested;

    // 4. The changed links, each with its log line.
    for (auto& [existing, fresh] : pairs) {
        // Filled in before the comparison and the writes, so that an inserted row carries its
        // kind.
        fresh.GetLong(CToZw::ColKind) = id;
        if (existing.Equals(fresh))
            continue;
        const QString oldKey = existing.AccountKey();
        const QString newKey = fresh.AccountKey();
        QString text;
        // For a link not stored yet, ValidateLink returns existing with a blank account, so an
        // empty old key leads to the insert. With an old key, the new key decides between update
        // and delete.
        if (!oldKey.isEmpty()) {
            const QString description = DescribeKeyText(existing.GetKeyText());
            if (!newKey.isEmpty()) {
                if (!fresh.UpdateLink(db, id, existing.GetUnit(), existing.GetKeyText()))
                    return 0;
                text = QStringLiteral("修改连接%1：%2->").arg(description, oldKey) + newKey;
            } else {
                if (!existing.DeleteLink(db, id, existing.GetUnit(), existing.GetKeyText()))
                    return 0;
                text = QStringLiteral("删除连接%1：%2").arg(description, oldKey);
            }
        } else {
            CToZw inserted(fresh);
            if (CQordsSql::Insert(inserted, db, 0) != 1)
                return 0;
            text = QStringLiteral("新增连接%1：%2").arg(DescribeKeyText(fresh.GetKeyText()), newKey);
        }
        if (!oldKey.isEmpty() && oldKey != newKey) {
            const QString oldUnit = existing.GetUnit();
            const QString oldAccount = existing.GetStr(CToZw::ColAccount);
            // Counted after the write above, so this link no longer adds to its old account. At 0
            // the old account loses the attribute; if that account can no longer be read, the
            // rewrite is skipped and the save goes on.
            const int remaining = CountLinksToAccount(db, oldUnit, oldAccount);
            if (remaining < 0)
                return 0;
            CQoPrj account;
            if (remaining == 0 && readAccount(db, oldUnit, oldAccount, account)
                && !rewriteAttribute(db, account, attributePosition, 0))
                return 0;
            // The old account's openings are regenerated through a copy holding the old link,
            // which leaves this object's link as step 5 needs it.
            CToZwKind previous(*this);
            previous.link = existing;
            if (!previous.GenerateLinkOpeningBalances(db))
                return 0;
        }
        if (!WriteQoLog(db, rightsModule, logTask, text))
            return 0;
    }

    // 5. The account carries the kind's attribute and its opening balances.
    if (link.GetStr(CToZw::ColAccount).isEmpty())
        return 1;
    CQoPrj account;
    if (!readAccount(db, unit, link.GetStr(CToZw::ColAccount), account))
        return 0;
    // An attribute that is already non-zero is left as it stands.
    if (account.GetAttribute(attributePosition) == 0 && attributeValue != 0
        && !rewriteAttribute(db, account, attributePosition, attributeValue))
        return 0;
    return GenerateLinkOpeningBalances(db);
}

int CToZwKind::ValidateLink(CQodbs* db, CToZw& existing, CQoQuestion* question)
{
    const QString unit = link.GetUnit();
    const QString key = link.GetKeyText();
    for (int j = 0; j < kLinkElements; ++j) {
        const CToZwElement& e = elements.at(j);
        if (!e.active)
            continue;
        const QString value = link.GetStr(CToZw::ColValue0 + j);
        if (value.isEmpty())
            return refuse(db, QStringLiteral("未指定连接中“%1”的值！").arg(e.name));
        CQoset record = e.MakeRecord();
        PrepareElementRecord(j, record);
        QList<CQords> found;
        const int n = record.FindByUnitCode(db, e.tableType, unit, value, 0, &found);
        if (n < 0)
            return 0;
        if (n == 0)
            return refuse(db, QStringLiteral("连接中“%1”的值“%2”不存在！").arg(e.name, value));
    }

    QList<CQords> stored;
    const int n = link.SelectLinksByKeyText(db, id, CToZw::Exact, unit, key, stored);
    if (n < 0)
        return 0;
    if (n == 0) {
        // Nothing is stored under this key, so a link without an account would be a removal with
        // nothing to remove.
        if (link.GetStr(CToZw::ColAccount).isEmpty())
            return refuse(db, QStringLiteral("无法读出旧连接") + DescribeKeyText(key));
        existing = link;
        // Blanks the account and the auxiliary codes in one run, which relies on the auxiliary
        // columns following directly after ColAccount.
        existing.ClearValues(CToZw::ColAccount, 1 + kQoAuxGroups);
    } else {
        existing = CToZw(stored.first());
    }
    if (!existing.SameKeyAndUnit(link)) {
        if (existing.GetUnit() != unit)
            return refuse(db, QStringLiteral("新旧连接所属核算单位不一致！"));
        return refuse(db, QStringLiteral("旧连接“%1”\n新连接“%2”\n新旧连接不一致！")
                              .arg(DescribeKeyText(existing.GetKeyText()), DescribeKeyText(key)));
    }

    for (const int mode : {int(CToZw::Children), int(CToZw::Parents)}) {
        QList<CQords> near;
        const int m = link.SelectLinksByKeyText(db, id, mode, unit, key, near);
        if (m < 0)
            return 0;
        if (m > 0)
            return refuse(db, QStringLiteral("已经存在%1连接“%2”！")
                                  .arg(mode == CToZw::Children ? QStringLiteral("子") : QStringLiteral("父"),
                                       DescribeKeyText(CToZw(near.first()).GetKeyText())));
    }

    if (!link.GetStr(CToZw::ColAccount).isEmpty()) {
        QList<CQords> others;
        // The empty key text asks for this kind's links whatever their codes. Comparing with the
        // first is enough as long as all links of the kind in the unit use the same elements,
        // which this check upholds. If the first fills elements 0 and 1, a link using only element
        // 0 is refused. Removals skip this.
        const int m = link.SelectLinksByKeyText(db, id, CToZw::Children, unit, QString(), others);
        if (m < 0)
            return 0;
        if (m > 0) {
            const CToZw first(others.first());
            for (int j = 0; j < kLinkElements; ++j) {
                const CToZwElement& e = elements.at(j);
                const bool has = !first.GetStr(CToZw::ColValue0 + j).isEmpty();
                if (has == bool(e.active))
                    continue;
                return refuse(db, QStringLiteral("为了和已有此类连接保持一致，")
                                      + (has ? QStringLiteral("应该连接“%1”！") : QStringLiteral("不能连接“%1”！")).arg(e.name));
            }
        }
    }

    const QString newKey = link.AccountKey();
    // While the account stays the same, rows that already have vouchers do not stand in the way.
    if (newKey == existing.AccountKey())
        return 1;
    CToZwKind previous(*this);
    // For a new link, existing has the same codes as link, so business rows already vouchered
    // block adding a link as well as changing one.
    previous.link = existing;
    const int vouchered = previous.HasVoucheredRows(db);
    if (vouchered < 0)
        return 0;
    if (vouchered == 0)
        return 1;
    const QString message =
        QStringLiteral("“%1”连接已作记账凭证！").arg(DescribeKeyText(existing.GetKeyText()));
    if (!newKey.isEmpty())
        return refuse(db, message);
    // A removal can be agreed to; the question waits for the caller, outside its transaction.
    const int consent = 1;
    if (question && question->IsGranted(consent)) {
        db->SetErrorText(QString());
        return 1;
    }
    if (question)
        question->Raise(message + QStringLiteral("\n若删除此连接，则无法再重新设置。\n真的要删除此连接吗？"), consent);
    // With a question the error text is left empty, because the question carries the message;
    // without one the message is the error. The save returns 0 either way, and a later call with
    // consent granted gets past the check above.
    return refuse(db, question ? QString() : message);
}

// Returns 1 if vouchered business rows match the link's codes, 0 if not and -1 on failure. A kind
// with a non-zero attribute position or no voucher column gives 0 without a query.
int CToZwKind::HasVoucheredRows(CQodbs* db) const
{
    if (attributePosition != 0 || voucherColumn.isEmpty())
        return 0;
    if (!CheckDeclaredNames(db))
        return -1;
    QStringList conditions;
    for (int j = 0; j < kLinkElements; ++j) {
        const CToZwElement& e = elements.at(j);
        const QString value = link.GetStr(CToZw::ColValue0 + j);
        if (e.recordClass && e.active && !e.businessColumn.isEmpty() && !value.isEmpty())
            conditions << MakeLikeCondition(e.businessColumn, value);
    }
    if (!rowFilter.isEmpty())
        conditions << QStringLiteral("(%1)").arg(rowFilter);
    if (!periodColumn.isEmpty()) {
        // Opening rows do not count as vouchered. For start year 2024 and a period column P this
        // adds Not (P<'2024'), or Not ((P<'2024') Or X) when the opening condition is X.
        QString opening = QStringLiteral("%1<'%2'").arg(periodColumn).arg(GetStartYear());
        if (!openingCondition.isEmpty())
            opening = QStringLiteral("(%1) Or %2").arg(opening, openingCondition);
        conditions << QStringLiteral("Not (%1)").arg(opening);
    }
    // In SQL a Null voucher does not satisfy this comparison either, so such rows stay out of the
    // count.
    conditions << QStringLiteral("%1<>''").arg(voucherColumn);
    const QString linkUnit = link.GetUnit();
    const QString unit = CQordsSql::GetUnitWhereLike(CCwBill(), 0, 0, &linkUnit).trimmed();
    if (!unit.isEmpty())
        conditions << unit;
    // Both texts go into a single arg call, so a percent sign followed by a digit inside the
    // conditions is not taken for a placeholder.
    const int n = db->QueryCount(
        QStringLiteral("Select Count(*) From %1 Where %2").arg(businessTable, conditions.join(QStringLiteral(" And "))));
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

int SaveLinkInTransaction(CQodbs* db, const CToZwKind& kind, CQoQuestion& question)
{
    // The transaction ends before the caller asks a question the save left.
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    // Saving changes the link and the element flags, so it runs on a copy and the caller's kind
    // stays as it was, ready for a second attempt once the question is answered.
    CToZwKind attempt(kind);
    if (!attempt.SaveLink(db, &question))
        return 0;
    return trans.Commit() ? 1 : 0;
}

// Returns -1 on failure and 0 for an empty or unknown account. The query has no condition on the
// kind, so links of other kinds to the same account count too and keep its attribute from being
// reset.
int CountLinksToAccount(CQodbs* db, const QString& unit, const QString& account)
{
    if (account.isEmpty())
        return 0;
    QString main = account;
    QStringList codes;
    // Here main goes in as the full account text and is used afterwards as the bare account code,
    // with the auxiliary codes in codes.
    SplitAccountCodes(main, codes);
    CQoPrj found;
    QList<CQords> rows;
    const int n = found.FindByUnitCode(db, QoAccountLedger, unit, main, 0, &rows);
    if (n <= 0)
        return n < 0 ? -1 : 0;
    QString where = MakeLikeCondition(QStringLiteral("ZNO"), main);
    // The position picks the column: with codes ("", "12") only Z1 is added to the condition on
    // ZNO. Blank codes set no limit.
    for (int i = 0; i < codes.size() && i < kQoAuxGroups; ++i) {
        if (!codes.at(i).isEmpty())
            where += QStringLiteral(" And ") + MakeLikeCondition(QStringLiteral("Z%1").arg(i), codes.at(i));
    }
    // The unit is that of the account row found, not the one passed in.
    const QString accountUnit = rows.first().GetUnit();
    where += CQordsSql::GetUnitWhereLike(CToZw(), 0, 2, &accountUnit);
    return db->QueryCount(QStringLiteral("Select Count(*) From ToZw Where ") + where);
}
