/*
 * Packs an account's settings as one character per position into two record texts, ColAttributes
 * for attributes and ColAuxModes for the modes of the auxiliary groups. digitAt, putDigit and
 * tensPosition define the layout, and the getters, setters and SQL conditions have to agree on it.
 * valueList is the shared table of permitted codes and names behind the listing and naming
 * functions. The last part joins and splits composite texts made of a unit, an account and one
 * code per group, and turns such codes into names.
 */
#include "accounts/CQoPrj.h"

#include "calculator/FormulaTexts.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"


namespace {

constexpr int kMaxAttributePosition = 19;

// Missing characters, blanks and other non-digits read as 0, so a short or empty text is valid and
// simply means zeros from its end on.
int digitAt(const QString& text, int position)
{
    if (position < 0 || position >= text.size())
        return 0;
    const QChar c = text.at(position);
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
}

// Pads with '0' up to the position first, so writing position 5 of an empty text yields six
// characters. The digit must lie in 0 to 9, or the character stored is no digit and reads back as
// 0.
void putDigit(QString& text, int position, int digit)
{
    while (text.size() <= position)
        text += u'0';
    text[position] = QChar(u'0' + digit);
}

// Where the tens digit of a two-digit attribute is kept; -1 for the one-digit positions.
int tensPosition(int position)
{
    return position == 0 ? 12 : position == 9 ? 11 : -1;
}

// The two lists run parallel, names[i] belonging to codes[i]. Entries go in through add, which
// appends to both.
struct ValueList {
    QList<int> codes;
    QStringList names;
};

void add(ValueList& list, std::initializer_list<std::pair<int, const char*>> values)
{
    for (const auto& [code, name] : values) {
        list.codes << code;
        list.names << QString::fromUtf8(name);
    }
}

// The position picks the attribute, and nTab the wording and range. The longer lists of positions
// 0, 8 and 9 are for ledger and cashier accounts; other types get the zero entry alone. A position
// or type without a case yields an empty list.
ValueList valueList(int nTab, int position)
{
    ValueList list;
    const bool books = nTab == QoAccountLedger || nTab == QoAccountCashier;
    switch (position) {
    case 0:
        add(list, {{0, "普通"}});
        if (books)
            add(list, {{1, "存货成本"}, {2, "资产原值"}, {3, "累计折旧或摊销"}, {4, "应付货款"}, {5, "应收货款"},
                       {6, "储蓄存款本金"}, {7, "应付息红"}, {8, "贷款本金"}, {9, "资产减值准备"}, {10, "预付货款"},
                       {20, "预收货款"}});
        break;
    case 1:
        switch (nTab) {
        case QoAccountLedger:
            add(list, {{0, "资产"}, {1, "负债"}, {2, "共同"}, {3, "所有者权益(净资产)"}, {4, "成本"}, {5, "损益(收入)"},
                       {6, "费用"}, {7, "预算收入"}, {8, "预算支出"}, {9, "预算结余"}});
            break;
        case QoAccountCashier: add(list, {{0, "现金"}, {1, "银行存款"}, {9, "其他"}}); break;
        case QoAccountProject: add(list, {{7, "预算收入"}, {8, "预算支出"}}); break;
        case QoAccountBudget: add(list, {{7, "收入"}, {8, "支出(费用)"}}); break;
        case QoAccountGroups:
            add(list, {{0, "部门"}, {1, "员工"}, {2, "应付单位"}, {3, "应收单位"}, {4, "财政收入"}, {5, "财政支出功能类"},
                       {9, "其他"}});
            break;
        case QoAccountSubjects + 2: add(list, {{0, "应付"}, {1, "预付"}}); break;
        case QoAccountSubjects + 3: add(list, {{0, "应收"}, {1, "预收"}}); break;
        default: break;
        }
        break;
    case 8:
        add(list, {{0, "普通"}});
        if (books)
            add(list, {{2, "往来"}});
        break;
    case 9:
        add(list, {{0, "普通"}});
        if (books)
            add(list, {{1, "存货销售成本"}, {2, "存货销售收入"}, {3, "存货进项税"}, {4, "存货销项税"},
                       {5, "存货销价库存"}, {6, "存货进销差价"}, {7, "物料消耗"}, {8, "现金"}, {9, "费用"},
                       {10, "存货用途"}, {11, "资产清理"}, {20, "应付存货内部结算款"}, {30, "应收存货内部结算款"},
                       {40, "存货损溢"}, {51, "生产成本"}, {60, "内部调拨差价"}, {70, "息红费用"},
                       {71, "储蓄存款本金"}, {72, "应付息红"}, {80, "贷款利息收入"}, {81, "贷款滞纳金收入"},
                       {82, "贷款坏账损失"}, {83, "贷款本金"}, {84, "折扣"}});
        break;
    case 10:
        add(list, {{0, "金额式"}, {1, "数量式"}, {2, "数量金额式"}, {3, "外币式"}, {4, "复币式"}, {5, "数量复币式"},
                   {6, "多栏式"}});
        break;
    default: break;
    }
    return list;
}

// The condition that one digit of LB holds the digit (0 also where nothing or no digit is kept).
QString digitCondition(int position, int digit)
{
    // Mid counts characters from 1 while positions count from 0, so position 9 asks for character
    // 10.
    const QString mid = QStringLiteral("\aMid\b(LB,%1,1)").arg(position + 1);
    if (digit == 0)
        return QStringLiteral("Not (%1 Between '1' And '9')").arg(mid);
    return QStringLiteral("%1='%2'").arg(mid).arg(digit);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Attributes

int CQoPrj::GetAttribute(int position) const
{
    // Positions past 19 are clamped to 19, while a negative one gives 0 through digitAt. For
    // position 9, '1' at index 9 and '7' at index 11 make 1 + 10 * 7 = 71.
    const QString& lb = GetStr(ColAttributes);
    const int p = qMin(position, kMaxAttributePosition);
    int value = digitAt(lb, p);
    if (const int tens = tensPosition(p); tens >= 0)
        value += 10 * digitAt(lb, tens);
    return value;
}

// Returns false before touching the text if the position or value is out of range, or if a value
// above 9 is meant for a one-digit position. Setting position 9 to 71 in an empty text gives
// 000000000107.
bool CQoPrj::SetAttribute(int position, int value)
{
    if (position < 0 || position > kMaxAttributePosition || value < 0 || value > 99)
        return false;
    const int tens = tensPosition(position);
    if (tens < 0 && value > 9)
        return false;
    QString& lb = GetStr(ColAttributes);
    // The tens digit is written even when it is 0; otherwise changing 71 to 1 would leave the old
    // 7 behind and still read as 71.
    if (tens >= 0)
        putDigit(lb, tens, value / 10);
    putDigit(lb, position, value % 10);
    return true;
}

int ListAttributeValues(int nTab, int position, QList<int>& codes, QStringList& names)
{
    const ValueList list = valueList(nTab, position);
    codes = list.codes;
    names = list.names;
    return int(codes.size());
}

// A negative value asks for the name of the record's own attribute. A code the type does not list
// gives a null string.
QString CQoPrj::GetAttributeName(int nTab, int position, int value) const
{
    if (value < 0)
        value = GetAttribute(position);
    const ValueList list = valueList(nTab, position);
    const int at = int(list.codes.indexOf(value));
    return at >= 0 ? list.names.at(at) : QString();
}

int CountAccountClasses(int nTab)
{
    return int(valueList(nTab, 1).codes.size());
}

// An unknown name gives 0, which is also a listed class for several types, so the result alone
// does not tell the two apart.
int FindAccountClassByName(const QString& name, int nTab)
{
    const ValueList list = valueList(nTab, 1);
    const int at = int(list.names.indexOf(name));
    return at >= 0 ? list.codes.at(at) : 0;
}

int SelectAccountsByAttribute(CQodbs* db, int nTab, QList<CQords>& out, const QString& unit, const QString& prefix,
                              int position, int value)
{
    // The two-digit attributes compare their tens digit too, so 20 is not taken for 0 or 2.
    const int tens = tensPosition(position);
    // A positive value asks for that code; 0 or less asks for accounts whose attribute is anything
    // but 0. For position 0 and value 20, character 1 must not be 1 to 9 and character 13 must be
    // '2'.
    QString where;
    if (value > 0) {
        where = digitCondition(position, value % 10);
        if (tens >= 0)
            where += QStringLiteral(" And ") + digitCondition(tens, value / 10);
    } else if (tens >= 0) {
        where = QStringLiteral("(Not (%1) Or Not (%2))").arg(digitCondition(position, 0), digitCondition(tens, 0));
    } else {
        where = QStringLiteral("Not (%1)").arg(digitCondition(position, 0));
    }
    if (!prefix.isEmpty())
        where += QStringLiteral(" And ") + MakeLikeCondition(QStringLiteral("KNO"), prefix);
    // The unit condition is appended without a connector, so it has to bring its own leading And.
    // The Or form above is bracketed because And binds tighter, and the prefix and unit would
    // otherwise restrict just one half of it.
    CQoPrj record;
    where += CQordsSql::GetUnitWhereExact(record, nTab, 2, &unit);
    return CQordsSql::Select(record, db, nTab, QStringLiteral("Where ") + where + QStringLiteral(" Order By KNO"), &out);
}

// Attributes 6 and 7 act as switches: the stored unit or currency text is used when its switch is
// non-zero, and the separator appears when both parts are present.
QString CQoPrj::GetQuantityCurrencyText() const
{
    QString text = GetAttribute(6) ? GetStr(ColQuantityUnit) : QString();
    if (GetAttribute(7) && !GetStr(ColCurrency).isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("、");
        text += GetStr(ColCurrency);
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Auxiliary modes

int GetAuxiliaryMode(int group, const QString& modes)
{
    if (group < 0 || group >= kQoAuxGroups)
        return 0;
    return digitAt(modes, group);
}

int CQoPrj::GetAuxiliaryModeAt(int group) const
{
    return GetAuxiliaryMode(group, GetStr(ColAuxModes));
}

// Pads with blanks up to the group, so groups skipped on the way read as mode 0. A mode outside 0
// to 14 is stored as a blank, which clears the group.
bool CQoPrj::SetAuxiliaryMode(int group, int mode)
{
    if (group < 0 || group >= kQoAuxGroups)
        return false;
    QString& ck = GetStr(ColAuxModes);
    while (ck.size() <= group)
        ck += u' ';
    ck[group] = mode >= 0 && mode <= 14 ? QChar(u'0' + mode) : QChar(u' ');
    return true;
}

int CQoPrj::CountAuxiliaryGroups() const
{
    int n = 0;
    for (int g = 0; g < kQoAuxGroups; ++g)
        n += GetAuxiliaryModeAt(g) != 0;
    return n;
}

// Group 2 is left out of the count. An account with modes in groups 1 and 2 therefore gives 1,
// while none or several remaining groups give -1.
int CQoPrj::GetSingleAuxiliaryGroup() const
{
    int found = -1;
    int n = 0;
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (g == 2 || GetAuxiliaryModeAt(g) == 0)
            continue;
        found = g;
        ++n;
    }
    return n == 1 ? found : -1;
}

// Modes are compared as read, so '0', a blank and a missing character count as equal, which a
// comparison of the two texts would not allow.
bool CQoPrj::SameAuxiliaryModes(const CQoPrj& other) const
{
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (GetAuxiliaryModeAt(g) != other.GetAuxiliaryModeAt(g))
            return false;
    }
    return true;
}

// Tests whether the groups are a subset; the modes themselves may differ as long as the other
// record has a non-zero one.
bool CQoPrj::GroupsCoveredBy(const CQoPrj& other) const
{
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (GetAuxiliaryModeAt(g) != 0 && other.GetAuxiliaryModeAt(g) == 0)
            return false;
    }
    return true;
}

// One record with a different mode is enough to clear the group. An empty list changes nothing.
void CQoPrj::KeepCommonAuxiliaryModes(const QList<CQords>& records)
{
    for (int g = 0; g < kQoAuxGroups; ++g) {
        const int mode = GetAuxiliaryModeAt(g);
        if (mode == 0)
            continue;
        for (const CQords& r : records) {
            if (CQoPrj(r).GetAuxiliaryModeAt(g) != mode) {
                SetAuxiliaryMode(g, 0);
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Composite account texts

QString JoinAccountCodes(const QStringList& codes, const QString& account, const QString& unit)
{
    // The unit and its two backslashes are put in front when both parts exist. A unit without
    // codes is returned bare, and SplitAccountCodes would then take it for account text.
    const QString tagged = JoinTaggedText(account, codes, kQoAuxGroups);
    if (!unit.isEmpty() && !tagged.isEmpty())
        return unit + QStringLiteral("\\\\") + tagged;
    return unit + tagged;
}

// Cuts at the first double backslash and drops the unit from text even when the caller passes no
// unit pointer. The unit has to be copied before text is shortened.
bool SplitAccountCodes(QString& text, QStringList& codes, QString* unit)
{
    const qsizetype at = text.indexOf(QStringLiteral("\\\\"));
    if (unit) {
        unit->clear();
        if (at >= 0)
            *unit = text.left(at);
    }
    if (at >= 0)
        text = text.mid(at + 2);
    return SplitTaggedText(text, codes);
}

// Without a database, or where a lookup finds no name, the code stands in for the name. Auxiliary
// codes then carry their group letter, so code 05 of group 2 appears as C05.
QString BuildAccountNameText(const QString& unit, const QString& account, const QStringList& codes, CQodbs* db)
{
    const auto nameOf = [&](int nTab, const QString& code) -> QString {
        CQoPrj finder;
        QList<CQords> rows;
        if (db && finder.FindByUnitCode(db, nTab, unit, code, 0, &rows) > 0)
            return rows.first().GetName();
        return QString();
    };
    QString text;
    if (!account.isEmpty()) {
        const QString name = nameOf(QoAccountLedger, account);
        text = name.isEmpty() ? account : name;
    }
    for (int g = 0; g < kQoAuxGroups && g < codes.size(); ++g) {
        if (codes.at(g).isEmpty())
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("//");
        const QString name = nameOf(QoAccountSubjects + g, codes.at(g));
        text += name.isEmpty() ? QChar(u'A' + g) + codes.at(g) : name;
    }
    return text;
}
