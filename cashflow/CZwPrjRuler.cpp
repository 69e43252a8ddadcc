/*
 * Stores the rules on which account codes may stand together in a voucher line, and applies them
 * to lines and to candidate lists. A rule has a pattern and a complement flag for each field:
 * field 0 is the ledger account, the following ones are the auxiliary groups, and an unused field
 * has an empty pattern. Saving writes the row first and then looks for equal, narrower and wider
 * rules within the same transaction. The voucher check and the candidate filter both rest on
 * EvaluateRuleOnLine, which counts the fields a line meets and breaks.
 */
#include "cashflow/CZwPrjRuler.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/WildcardPatterns.h"
#include "ledger/CCwBill.h"

namespace {

const QString kTimes = QStringLiteral("×");

// Valid from field 1, which gives A; field 3 gives C. Field 0 is the ledger account and has no
// letter.
QChar groupLetter(int field)
{
    return QChar(u'A' + field - 1);
}

// The line's code for the rule's field: its account for field 0, its auxiliary code of
// group f - 1 otherwise.
QString lineCode(const CQords& line, int field)
{
    // Relies on the auxiliary columns following the account column directly, in group order.
    return line.GetStr(CCwBill::ColAccount + field).trimmed();
}

// A code matches a pattern when it begins with what the pattern describes.
bool codeMatches(const QString& code, const QString& pattern)
{
    return MatchPattern(code, pattern, 0, true);
}

// The stored pattern of the field as the beginning of a Like pattern: its own "\", "%" and
// "_" escaped, so that a pattern "10%" begins only the texts that begin with "10%".
QString storedPrefixPattern(const QString& field)
{
    // The backslash is replaced first; done later, it would double the ones just added before "%"
    // and "_". Trailing blanks are cut so that they do not become part of the prefix.
    return QStringLiteral("replace(replace(replace(rtrim(%1),'\\','\\\\'),'%','\\%'),'_','\\_')\a+\b'\a*\b'")
        .arg(field);
}

// Returns false so that a caller can set the error and leave in one statement.
bool fail(CQodbs* db, const QString& message)
{
    db->SetErrorText(message);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Class answers

int CZwPrjRulerTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    columns << Col::Int(QStringLiteral("USED"), QStringLiteral("许可")).Key().Default(1).Pos(CZwPrjRuler::ColUsed)
            << Col::Text(QStringLiteral("KNO"), QStringLiteral("总账科目代码"), 30)
                   .Key()
                   .ListWidth(150)
                   .Pos(CZwPrjRuler::ColAccount);
    for (int g = 0; g < kQoAuxGroups; ++g)
        columns << Col::Text(QStringLiteral("K%1").arg(g), QStringLiteral("辅助科目%1").arg(QChar(u'A' + g)), 30)
                       .ListWidth(150)
                       .Pos(CZwPrjRuler::ColAux0 + g);
    // Each complement column is named "B" plus its pattern column, BKNO for KNO and BK0 for K0.
    // GetMatchWhere builds the names this way, so they must change together.
    columns << Col::Int(QStringLiteral("BKNO"), QStringLiteral("是指定总账科目的补集吗")).Pos(CZwPrjRuler::ColNotAccount);
    for (int g = 0; g < kQoAuxGroups; ++g)
        columns << Col::Int(QStringLiteral("BK%1").arg(g),
                            QStringLiteral("是指定%1组辅助科目的补集吗").arg(QChar(u'A' + g)))
                       .Pos(CZwPrjRuler::ColNotAux0 + g);
    return int(columns.size());
}

QString CZwPrjRulerTable::GetCaption(int) const
{
    return QStringLiteral("凭证分录科目组合规则");
}

QString CZwPrjRulerTable::GetOrderBy(int) const
{
    const QString codes = ListAccountColumns(false, QStringLiteral("K"));
    return QStringLiteral(" Order By USED,") + codes + u',' + ListAccountColumns(false, QStringLiteral("BK"));
}

int CZwPrjRulerTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    relations.clear();
    const CQoPrj accounts;
    relations << CFieldRalate(accounts.GetTableName(QoAccountLedger), QStringLiteral("KNO"));
    // The relation of a group applies only to rows where its column is filled, as an unused group
    // names no account.
    for (int g = 0; g < kQoAuxGroups; ++g)
        relations << CFieldRalate(accounts.GetTableName(QoAccountSubjects + g), QStringLiteral("K%1").arg(g),
                                  QStringLiteral("K%1<>''").arg(g));
    // The base fills a list of its own. This override clears the list it is given, and a base
    // doing the same would drop the relations collected so far.
    QList<CFieldRalate> own;
    CQoList::GetFieldRelations(db, nTab, own);
    relations += own;
    return int(relations.size());
}

int CZwPrjRulerTable::GetRightNo(int nTab, int op) const
{
    if (op == 20)
        return 596;
    if (op == 21)
        return 322;
    // Operations without a number of their own follow the right of the ledger account list.
    return QoListClassOf(CQoPrj()).GetRightNo(QoAccountLedger, op);
}

// ---------------------------------------------------------------------------------------------
// Record

CZwPrjRuler::CZwPrjRuler()
    : CQords(QoTableClassOf<CZwPrjRulerTable>())
{
    InitSchema();
}

// Lets a plain row of a list be read as a rule. The schema is set up before the copy, and changes
// to the rule do not reach the row.
CZwPrjRuler::CZwPrjRuler(const CQords& record)
    : CZwPrjRuler()
{
    Copy(record);
}

// Field 0 is KNO and field 3 is K2, one less than the field number.
QString CZwPrjRuler::FieldName(int field)
{
    return field == 0 ? QStringLiteral("KNO") : QStringLiteral("K%1").arg(field - 1);
}

int CZwPrjRuler::UsedFieldCount() const
{
    int used = 0;
    for (int f = 0; f < kFields; ++f)
        used += IsUsed(f) ? 1 : 0;
    return used;
}

// A permitted rule with account 5001 and the complement of 01 in group A reads "5001×非A01"; a
// forbidden one has "(禁用)" in front. Messages and log entries name rules by this text.
QString CZwPrjRuler::GetRuleText() const
{
    QString text;
    for (int f = 0; f < kFields; ++f) {
        if (!IsUsed(f))
            continue;
        if (!text.isEmpty())
            text += kTimes;
        if (IsComplement(f))
            text += u'非';
        if (f > 0)
            text += groupLetter(f);
        text += Pattern(f);
    }
    return IsPermitted() ? text : QStringLiteral("(禁用)") + text;
}

QString CZwPrjRuler::GetCombinationCaption(const QList<CQords>& groups) const
{
    QString text;
    if (IsUsed(0))
        text = QStringLiteral("总账科目");
    for (int f = 1; f < kFields; ++f) {
        if (!IsUsed(f))
            continue;
        if (!text.isEmpty())
            text += kTimes;
        // Group codes have two digits and start at 00, so field 1 looks for "00" and field 3 for
        // "02". If no group has the code, the name stays empty.
        const QString code = QStringLiteral("%1").arg(f - 1, 2, 10, QLatin1Char('0'));
        QString name;
        for (const CQords& group : groups) {
            if (group.GetCode().trimmed() == code) {
                name = group.GetName().trimmed();
                break;
            }
        }
        text += FormatGroupQualifiedName(f - 1, name);
    }
    return text;
}

// Mode 0 finds rules with the same patterns, mode 1 those whose patterns begin with this rule's,
// and any other mode those whose patterns this rule's begin with. For 5001, mode 1 finds 500101
// and mode 2 finds 50. The rule's own row fits all three.
QString CZwPrjRuler::GetMatchWhere(int mode, bool withUsed) const
{
    QString where;
    const auto add = [&where](const QString& condition) { where = CombineConditions(0, where, condition, 2); };
    // A negative USED leaves permitted and forbidden rules both in the result, as withUsed = false
    // does.
    if (withUsed && GetLong(ColUsed) >= 0)
        add(QStringLiteral("USED=%1").arg(GetLong(ColUsed)));
    for (int f = 0; f < kFields; ++f) {
        const QString field = FieldName(f);
        const QString pattern = Pattern(f);
        if (mode == 0)
            add(MakeEqualCondition(field, pattern, true));
        else if (mode == 1)
            add(MakeLikeCondition(field, pattern));
        else
            add(QuoteText(pattern) + QStringLiteral(" Like ") + storedPrefixPattern(field) + QLatin1String(kLikeEscape));
        // Complement flags must agree, but only in fields this rule uses; elsewhere the flag has
        // no meaning.
        if (IsUsed(f))
            add(QStringLiteral("B%1=%2").arg(field).arg(GetLong(ComplementColumn(f))));
    }
    return where.isEmpty() ? where : QStringLiteral("Where ") + where;
}

bool CZwPrjRuler::SaveAccountRule(CQodbs* db, bool isNew, const CZwPrjRuler& old)
{
    for (int f = 0; f < kFields; ++f) {
        const QString& text = GetStr(PatternColumn(f));
        for (const QChar c : text) {
            // Refuses everything outside ASCII, full-width digits included.
            if (c.unicode() > 0x7f)
                return fail(db, QStringLiteral("科目代码“%1”中有汉字").arg(text));
        }
    }
    for (int f = 0; f < kFields; ++f) {
        // A flag left on an unused field would make the comparison further down take two equal
        // rules for different ones. The record keeps this change even when the save is refused.
        if (!IsUsed(f))
            GetLong(ComplementColumn(f)) = 0;
    }
    if (UsedFieldCount() < 2)
        return fail(db, QStringLiteral("应该至少录入两个科目"));

    // The written row is checked against the others afterwards: a refusal takes it back.
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // An update finds its row by the values it had before the edit, which is why old must be
    // unchanged. Anything but exactly one written row is a failure.
    const int written = isNew ? CQordsSql::Insert(*this, db, 0)
                              : CQordsSql::Update(*this, db, 0, old.GetMatchWhere(0, true));
    if (written != 1)
        return false;
    const QString text = GetRuleText();
    struct Check {
        int mode;
        bool withUsed;
        const char* relation;
    };
    // The first check ignores USED, so the same combination cannot be both permitted and
    // forbidden. The other two compare only rules of the same USED, so a forbidden rule may be
    // narrower than a permitted one. With 5001×A01 stored, saving 500101×A01 passes modes 0 and 1
    // with one row each, but mode 2 finds two and names 5001×A01 as the parent.
    static const Check checks[] = {{0, false, ""}, {1, true, "的子组合"}, {2, true, "的父组合"}};
    for (const Check& check : checks) {
        QList<CQords> found;
        CZwPrjRuler scratch;
        const int n = CQordsSql::Select(scratch, db, 0, GetMatchWhere(check.mode, check.withUsed), &found);
        if (n < 0)
            return false;
        // The row just written must be found again, so none at all is an error and exactly one
        // means no clash.
        if (n == 0)
            return fail(db, QStringLiteral("数据操作失败"));
        if (n == 1)
            continue;
        QString message = QStringLiteral("科目组合“%1”").arg(text);
        if (check.mode > 0) {
            // The rule itself sorts among them; the message names the first other one.
            for (const CQords& row : std::as_const(found)) {
                const CZwPrjRuler other(row);
                bool same = true;
                for (int f = 0; f < kFields && same; ++f)
                    same = other.Pattern(f) == Pattern(f) && other.IsComplement(f) == IsComplement(f);
                if (!same) {
                    message += QString::fromUtf8(check.relation) + QStringLiteral("“%1”").arg(other.GetRuleText());
                    break;
                }
            }
        }
        return fail(db, message + QStringLiteral("已存在"));
    }
    const QString log = isNew ? QStringLiteral("增加科目组合“%1”").arg(text)
                              : QStringLiteral("修改科目组合“%1”->“%2”").arg(old.GetRuleText(), text);
    // Logged before the commit, so that a failed log entry also takes back the rule.
    if (!QoListClassOf(*this).WriteLog(db, 0, u'W', log))
        return false;
    return trans.Commit();
}

bool CZwPrjRuler::DeleteAccountRule(CQodbs* db)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // Only a negative result is a failure; a delete that matches no row goes on to the log and the
    // commit.
    if (CQordsSql::Delete(*this, db, 0, GetMatchWhere(0, true)) < 0)
        return false;
    if (!QoListClassOf(*this).WriteLog(db, 0, u'W', QStringLiteral("删除科目组合“%1”").arg(GetRuleText())))
        return false;
    return trans.Commit();
}

int CZwPrjRuler::LoadAccountRules(CQodbs* db, QList<CQords>& out)
{
    out.clear();
    QStringList expressions;
    // The result is not the rules but the distinct sets of fields they fill, each filled field
    // reading "1". So 5001×A01 and 6001×A02 come back as one row with "1" in the account and in
    // group A. BuildAccountRuleFilter turns such a row into the condition for the rules of that
    // shape.
    for (int f = 0; f < kFields; ++f)
        expressions << QStringLiteral("case when %1='' then '' else '1' end").arg(FieldName(f));
    const QString list = expressions.join(u',');
    // Descending order puts "1" before the empty text, so shapes that use the account come first.
    const QString order = expressions.join(QStringLiteral(" DESC,")) + QStringLiteral(" DESC");
    QStringList columns[kFields];
    const int n = db->QueryColumns(
        QStringLiteral("Select %1 From %2 Group By %1 Order By %3").arg(list, GetTableName(), order), columns, kFields);
    if (n < 0)
        return -1;
    // The record this is called on is reset as well, so call it on one whose values are no longer
    // needed.
    Reset();
    for (int r = 0; r < n; ++r) {
        CZwPrjRuler pattern;
        for (int f = 0; f < kFields; ++f)
            pattern.GetStr(PatternColumn(f)) = columns[f].value(r).trimmed();
        out << pattern;
    }
    return n;
}

// The empty condition selects permitted and forbidden rules alike; a negative result means the
// read failed.
int CZwPrjRuler::SelectRules(CQodbs* db, QList<CQords>& out)
{
    CZwPrjRuler scratch;
    return CQordsSql::Select(scratch, db, 0, QString(), &out);
}

// ---------------------------------------------------------------------------------------------
// Rules against lines

QString BuildAccountRuleFilter(const CZwPrjRuler& rule)
{
    if (rule.UsedFieldCount() < 2)
        return QString();
    QStringList parts;
    // Unused fields are required to be empty, or rules with further fields would be listed too.
    // Account and group B give KNO<>'', K0='', K1<>'' and so on.
    for (int f = 0; f < CZwPrjRuler::kFields; ++f)
        parts << CZwPrjRuler::FieldName(f) + (rule.IsUsed(f) ? QStringLiteral("<>''") : QStringLiteral("=''"));
    return QStringLiteral("Where ") + parts.join(QStringLiteral(" And "));
}

QoRuleEvaluation EvaluateRuleOnLine(const CZwPrjRuler& rule, const CQords& line)
{
    QoRuleEvaluation result;
    for (int f = 0; f < CZwPrjRuler::kFields; ++f) {
        const QString code = lineCode(line, f);
        // A field the line leaves empty counts neither way, so a rule can be met by a line that
        // fills only some of its fields.
        if (!rule.IsUsed(f) || code.isEmpty())
            continue;
        // The inequality turns the match round for a complement. For 5001×非A01, a line with 500102
        // and A02 satisfies both fields, while one with A01 satisfies one and violates one.
        if (codeMatches(code, rule.Pattern(f)) != rule.IsComplement(f))
            ++result.satisfied;
        else
            ++result.violated;
    }
    return result;
}

// Returns the index of the rule that refuses the line, or -1 if it may stand. The first rule met
// without a violation decides at once, so the order of the rules counts. With 5001×A01 and
// 5001×A02 permitted, 5001 with A02 passes through the second, while 5001 with A03 only touches
// both and is refused by the first.
int FindApplicableRule(const QList<CQords>& rules, const CQords& line)
{
    int firstTouching = -1;
    for (int i = 0; i < rules.size(); ++i) {
        const CZwPrjRuler rule(rules.at(i));
        const QoRuleEvaluation e = EvaluateRuleOnLine(rule, line);
        // A rule of which the line meets no field does not concern it.
        if (e.satisfied == 0)
            continue;
        if (e.violated == 0)
            return rule.IsPermitted() ? -1 : i;
        // Without a rule matched whole, the first rule the line touches refuses it, forbidden
        // or permitted.
        if (firstTouching < 0)
            firstTouching = i;
    }
    return firstTouching;
}

bool CheckVoucherAccountRules(CQodbs* db, const QList<CQords>& lines)
{
    QList<CQords> rules;
    // A failed read and a refused line both give false; the message set below tells of the first
    // refused line only.
    if (CZwPrjRuler::SelectRules(db, rules) < 0)
        return false;
    for (const CQords& line : lines) {
        const int refusing = FindApplicableRule(rules, line);
        if (refusing >= 0)
            return fail(db, QStringLiteral("分录行科目“%1”违背凭证科目组合规则“%2”")
                                .arg(CCwBill(line).AccountKey(), CZwPrjRuler(rules.at(refusing)).GetRuleText()));
    }
    return true;
}

void MatchAccountRules(const QList<CQords>& rules, QList<CQords>& candidates, const CQords& line, int group)
{
    // Group -1 is the ledger account, 0 the first auxiliary group. Outside that range the
    // candidates stay as they are.
    if (rules.isEmpty() || group < -1 || group >= kQoAuxGroups)
        return;
    const int field = group + 1;
    CQords rest(line);
    // The code being chosen is taken out, so that the line's present value does not decide which
    // replacements are offered.
    rest.GetStr(CCwBill::ColAccount + field).clear();
    QList<bool> allowed(candidates.size(), false);
    QList<bool> forbidden(candidates.size(), false);
    for (const CQords& row : rules) {
        const CZwPrjRuler rule(row);
        if (!rule.IsUsed(field) || !EvaluateRuleOnLine(rule, rest).FullMatch())
            continue;
        for (int i = 0; i < candidates.size(); ++i) {
            // The same test as in EvaluateRuleOnLine, turned round: equal means the candidate does
            // not fit the rule. Say the line has 5001 and group A is chosen, with 5001×A01
            // permitted and 5001×A0102 forbidden. Of 01, 0102 and 02, the first two become allowed
            // and 0102 also forbidden, so only 01 remains.
            if (codeMatches(candidates.at(i).GetCode().trimmed(), rule.Pattern(field)) == rule.IsComplement(field))
                continue;
            (rule.IsPermitted() ? allowed : forbidden)[i] = true;
        }
    }
    // Where a permitted rule speaks only what it allows stays; of that, what a forbidden rule
    // names goes.
    const bool anyAllowed = allowed.contains(true);
    QList<CQords> kept;
    QList<bool> keptForbidden;
    for (int i = 0; i < candidates.size(); ++i) {
        // If no candidate was allowed by any rule, none is dropped here and only the forbidden
        // ones go.
        if (anyAllowed && !allowed.at(i))
            continue;
        kept << candidates.at(i);
        // Grows in step with kept, since the indexes of the original list no longer fit once a
        // candidate has been skipped.
        keptForbidden << forbidden.at(i);
    }
    candidates.clear();
    for (int i = 0; i < kept.size(); ++i) {
        if (!keptForbidden.at(i))
            candidates << kept.at(i);
    }
}
