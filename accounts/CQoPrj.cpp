/*
 * Describes the tables of accounts, shared subject groups and auxiliary subjects through one table
 * class that answers for every variant by its number nTab. The free functions at the top sort the
 * variants, and the class methods branch on them for names, wording, columns, relations and rules,
 * many of them leaving the remaining cases to CQosetClass. The rule checks copy the rows they are
 * given into CQoPrj records, read their attributes and auxiliary modes, and use Refuse to turn a
 * change down with a reason. The record class at the end builds accounts from code and formats
 * group names.
 */
#include "accounts/CQoPrj.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/LooseCompare.h"
#include "shell/QoDataType.h"

#include <QHash>

namespace {

// The remark for a column that exists in a variant's table but has no use there.
const QString kUnused = QStringLiteral("不使用");

} // namespace

// ---------------------------------------------------------------------------------------------
// The types

int GetAccountTypes(QList<int>& out)
{
    // Replaces whatever the list held. IsAccountType names the same four types, so a new type has
    // to be added in both places.
    out = {QoAccountLedger, QoAccountCashier, QoAccountProject, QoAccountBudget};
    return int(out.size());
}

bool IsAccountType(int nTab)
{
    return nTab == QoAccountLedger || nTab == QoAccountCashier || nTab == QoAccountProject || nTab == QoAccountBudget;
}

bool IsLinkedToAccounting(int nTab)
{
    // Cashier and budget accounts can point to a ledger account, but only while data type 1 is
    // found; without it the link and its relation disappear.
    return (nTab == QoAccountCashier || nTab == QoAccountBudget) && FindDataType(1, false) != nullptr;
}

QString GetLinkColumnTitle(int nTab)
{
    return nTab == QoAccountLedger ? QStringLiteral("余额主控") : QStringLiteral("对应会计");
}

QString GetLinkSideName(int nTab, bool flag)
{
    // The same flag has two readings: in the ledger it tells the controlling side from the
    // controlled one, elsewhere the accounting side from the cashier side.
    if (nTab == QoAccountLedger)
        return flag ? QStringLiteral("主控") : QStringLiteral("被控");
    return flag ? QStringLiteral("会计") : QStringLiteral("出纳");
}

QString FormatGroupQualifiedName(int group, const QString& name)
{
    // A negative group means no group and gives the bare name. Otherwise the group number counts
    // on from "A": 0 with "部门" gives "A.部门", 2 gives the letter "C". Letters result for 0 to 25
    // only.
    if (group < 0)
        return name;
    return QStringLiteral("%1.%2").arg(QChar(u'A' + group), name);
}

// ---------------------------------------------------------------------------------------------
// Class answers

int CQoPrjTable::GetColumns(CQoDbColArray& columns) const
{
    CQosetClass::GetColumns(columns);
    // Every variant has the same columns, since nTab is not asked for here; GetColumnUseText tells
    // which ones a variant leaves unused. Pos ties each column to its index in the CQoPrj record,
    // so a column and its constant have to be changed together.
    columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("代码"), 30)
                   .Key()
                   .Kind(QoKindCode)
                   .ListWidth(100)
                   .Pos(CQoPrj::ColCode)
            << Col::Text(QStringLiteral("FNO"), QStringLiteral("上级科目码"), 30).Kind(QoKindParent).Pos(CQoPrj::ColParent)
            << Col::Text(QStringLiteral("NA"), QStringLiteral("科目名称"), 60)
                   .Kind(QoKindName)
                   .ListWidth(200)
                   .Pos(CQoPrj::ColName)
            << Col::Int(QStringLiteral("F"), QStringLiteral("余额方向"))
                   .Default(1)
                   .ListWidth(40)
                   .Align(2)
                   .Pos(CQoPrj::ColDirection)
            << Col::Text(QStringLiteral("LB"), QStringLiteral("类别及属性"), 20).ListWidth(100).Pos(CQoPrj::ColAttributes)
            << Col::Text(QStringLiteral("NU"), QStringLiteral("数量单位"), 10).ListWidth(80).Pos(CQoPrj::ColQuantityUnit)
            << Col::Text(QStringLiteral("WB"), QStringLiteral("外币币种"), 4).ListWidth(80).Pos(CQoPrj::ColCurrency)
            << Col::Text(QStringLiteral("CK"), QStringLiteral("辅助核算模式"), 15).ListWidth(160).Pos(CQoPrj::ColAuxModes)
            << Col::Text(QStringLiteral("HNO"), QStringLiteral("报出科目"), 30).ListWidth(100).Pos(CQoPrj::ColReportCode)
            << Col::Text(QStringLiteral("MGR"), QStringLiteral("负责人"), 12).ListWidth(80).Pos(CQoPrj::ColManager)
            << Col::Text(QStringLiteral("TEL"), QStringLiteral("电话"), 40).ListWidth(110).Pos(CQoPrj::ColTel)
            << Col::Text(QStringLiteral("MZ"), QStringLiteral("多栏式的栏"), 16).ListWidth(50).Pos(CQoPrj::ColColumns)
            << Col::Text(QStringLiteral("ADR"), QStringLiteral("住址"), 255).ListWidth(200).Pos(CQoPrj::ColAddress)
            << Col::Text(QStringLiteral("OPRS"), QStringLiteral("操作员"), 0)
                   .Computed()
                   .Kind(QoKindOperators)
                   .ListWidth(100)
                   .Pos(CQoPrj::ColOperators)
            << Col::Int(QStringLiteral("XE"), QStringLiteral("信用额度")).ListWidth(100).Align(1).Pos(CQoPrj::ColCredit)
            << Col::Text(QStringLiteral("NT"), QStringLiteral("备注"), 255).ListWidth(80).Pos(CQoPrj::ColNote);
    return int(columns.size());
}

QList<int> CQoPrjTable::GetTableVariants() const
{
    QList<int> variants{QoAccountLedger, QoAccountCashier, QoAccountProject, QoAccountBudget, QoAccountGroups};
    // One table for each auxiliary group, numbered upwards from QoAccountSubjects; the other
    // methods get the group back by subtracting that base.
    for (int g = 0; g < kQoAuxGroups; ++g)
        variants << QoAccountSubjects + g;
    return variants;
}

QString CQoPrjTable::GetTableName(int nTab) const
{
    // The account tables end in a fixed "0" after the type number, so a type numbered 2 gives
    // "CWPRG20". The auxiliary tables carry the group number instead: QoAccountSubjects + 3 gives
    // "CWPRG_FZ3".
    if (IsAccountType(nTab))
        return QStringLiteral("CWPRG%1").arg(nTab) + u'0';
    if (nTab == QoAccountGroups)
        return QStringLiteral("CWPRG_FZ_GRP");
    return QStringLiteral("CWPRG_FZ%1").arg(nTab - QoAccountSubjects);
}

QString CQoPrjTable::GetCaption(int nTab) const
{
    switch (nTab) {
    case QoAccountLedger: return QStringLiteral("总账科目");
    case QoAccountCashier: return QStringLiteral("出纳科目");
    case QoAccountProject: return QStringLiteral("预算项目");
    case QoAccountBudget: return QStringLiteral("预算科目");
    case QoAccountGroups: return QStringLiteral("公用科目组");
    case QoAccountSubjects: return QStringLiteral("部门");
    case QoAccountSubjects + 1: return QStringLiteral("职员");
    case QoAccountSubjects + 2: return QStringLiteral("应付单位");
    case QoAccountSubjects + 3: return QStringLiteral("应收单位");
    // The difference is used as a character code, so a table number of 1004 gives 69, the letter
    // "E". The letter depends on how the tables are numbered and would shift with them.
    default: return QStringLiteral("其它公用科目(%1)").arg(QChar(nTab - 935));
    }
}

QString CQoPrjTable::GetCaptionFor(CQodbs* db, int nTab) const
{
    // An auxiliary table can be named by its record in the group table. The record's code is the
    // group number in two digits, so QoAccountSubjects + 3 looks for "03". Without a connection, a
    // record or a name in it, the fixed caption is used.
    if (db && IsAuxSubjectTable(nTab)) {
        CQoPrj group;
        QList<CQords> rows;
        const QString code = QStringLiteral("%1").arg(nTab - QoAccountSubjects, 2, 10, QLatin1Char('0'));
        if (group.FindByTypeCode(db, QoAccountGroups, code, 0, &rows) > 0 && !rows.first().GetName().isEmpty())
            return rows.first().GetName();
    }
    return GetCaption(nTab);
}

bool CQoPrjTable::UsesUnit(int nTab) const
{
    // Shared groups and employees belong to no unit, so CanMakeRowPrivate refuses their rows.
    // UsesHierarchy excludes the same two variants but answers a separate question.
    return nTab != QoAccountGroups && nTab != QoAccountSubjects + 1;
}

bool CQoPrjTable::UsesHierarchy(int nTab) const
{
    // Budget items are a tree under the six fixed first-level items: a new item needs its
    // parent, takes over the parent's auxiliary groups and only a leaf carries indicators.
    return nTab != QoAccountGroups && nTab != QoAccountSubjects + 1;
}

int CQoPrjTable::GetTypeNo(int nTab) const
{
    // Only the account types carry their own number as type; groups and auxiliary subjects share
    // 0.
    return IsAccountType(nTab) ? nTab : 0;
}

QString CQoPrjTable::GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const
{
    const QString f = column.field.toUpper();
    // Relies on the numbering: the account types have to lie below QoAccountGroups and the
    // auxiliary subjects above it.
    const bool account = nTab < QoAccountGroups;
    if (f == QLatin1String("F"))
        return account ? QStringLiteral("1 借，-1 贷") : kUnused;
    // An empty answer stands for a column that is in use and needs no remark, as opposed to
    // kUnused.
    if (f == QLatin1String("CK") || f == QLatin1String("NU") || f == QLatin1String("WB"))
        return account ? QString() : kUnused;
    // The positions named in this remark are those passed to GetAttribute in the checks below,
    // where 0 is the data interface, 1 the class and 9 the special account.
    if (f == QLatin1String("LB"))
        return account ? QStringLiteral("位数0 数据接口，1科目类别，3是否保留以前年度账簿记录，"
                                        "6数量核算，7外币核算，9特殊科目，10账页格式")
                       : kUnused;
    if (f == QLatin1String("MGR"))
        return nTab >= QoAccountSubjects + 1 && nTab <= QoAccountSubjects + 3 ? QString() : kUnused;
    if (f == QLatin1String("TEL")) {
        if (nTab >= QoAccountSubjects && nTab <= QoAccountSubjects + 3)
            return QString();
        // In a linked cashier or budget table this column holds the code of the matching ledger
        // account instead of a telephone number; GetFieldRelations declares the relation that goes
        // with it.
        return IsLinkedToAccounting(nTab) ? QStringLiteral("对应的会计科目代码") : kUnused;
    }
    // Budget accounts keep the source account of their indicators in the address column, which is
    // why GetFieldRelations relates it to the budget table itself.
    if (f == QLatin1String("ADR")) {
        if (nTab == QoAccountBudget)
            return QStringLiteral("指标来源科目");
        return nTab >= QoAccountSubjects + 1 && nTab <= QoAccountSubjects + 3 ? QString() : kUnused;
    }
    if (f == QLatin1String("XE"))
        return nTab == QoAccountSubjects + 2 || nTab == QoAccountSubjects + 3 ? QString() : kUnused;
    return CQosetClass::GetColumnUseText(db, nTab, column);
}

int CQoPrjTable::GetIndexes(QList<CQoDbIndex>& indexes, int nTab) const
{
    CQosetClass::GetIndexes(indexes, nTab);
    // Adds an index over the code to those of the base class. Its name is built from the table
    // name, so each variant gets a different one.
    indexes << CQoDbIndex(GetTableName(nTab) + QStringLiteral("_2"), QStringLiteral("KNO"));
    return int(indexes.size());
}

int CQoPrjTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    // The list is rebuilt from scratch, so relations passed in by the caller are dropped. A linked
    // budget table gets three relations here, a linked cashier table two and a ledger one, each
    // followed by those of the base class.
    relations.clear();
    if (IsLinkedToAccounting(nTab))
        relations << CFieldRalate(GetTableName(QoAccountLedger), QStringLiteral("TEL"), QString(), false,
                                  QStringLiteral("HDO"), 1);
    if (nTab == QoAccountBudget)
        relations << CFieldRalate(GetTableName(QoAccountBudget), QStringLiteral("ADR"), QString(), false,
                                  QStringLiteral("HDO"), 1);
    relations << CFieldRalate(QStringLiteral("Wbt"), QStringLiteral("WB"), QString(), false, QStringLiteral("HDO"), 0);
    // The base class fills a list of its own, so whatever it does to its argument cannot disturb
    // the relations gathered above.
    QList<CFieldRalate> own;
    CQosetClass::GetFieldRelations(db, nTab, own);
    relations += own;
    return int(relations.size());
}

QString CQoPrjTable::GetTerm(const QString& placeholder, int nTab) const
{
    struct Words {
        const char16_t* rds;
        const char16_t* father;
        const char16_t* sub;
        const char16_t* name;
    };
    // A null word means that the variant has no term of its own, and the base class answers
    // instead. Employees have no parent term, for example, so "##father@" falls through to
    // CQosetClass.
    Words words{nullptr, nullptr, nullptr, nullptr};
    switch (nTab) {
    case QoAccountProject: words = {u"项目", u"上级项目", u"下级部项目", u"项目名称"}; break;
    case QoAccountGroups: words = {u"科目", nullptr, nullptr, u"科目名称"}; break;
    case QoAccountSubjects: words = {u"部门", u"上级部门", u"下级部门", u"部门名称"}; break;
    case QoAccountSubjects + 1: words = {u"员工", nullptr, nullptr, u"姓名"}; break;
    case QoAccountSubjects + 2:
    case QoAccountSubjects + 3: words = {u"单位", u"上级组", u"下级组", u"单位名称"}; break;
    default: break;
    }
    const char16_t* word = nullptr;
    if (placeholder == QLatin1String("##rds@"))
        word = words.rds;
    else if (placeholder == QLatin1String("##father@"))
        word = words.father;
    else if (placeholder == QLatin1String("##sub@"))
        word = words.sub;
    else if (placeholder == QLatin1String("##name@"))
        word = words.name;
    return word ? QString::fromUtf16(word) : CQosetClass::GetTerm(placeholder, nTab);
}

int CQoPrjTable::GetRightNo(int nTab, int op) const
{
    // Ledger and cashier accounts share fixed right numbers, while project and budget accounts are
    // not counted as books here.
    const bool books = nTab == QoAccountLedger || nTab == QoAccountCashier;
    switch (op) {
    case 0:
    case 12: return books ? 1 : -1;
    case 1:
    case 3:
    case 11:
    case 13:
        // Of the four operations handled together, 1 and 3 give 2 for the books, and 11 and 13
        // give 0.
        if (books)
            return op < 10 ? 2 : 0;
        // The right number follows from the table number, so 1001 gives 41. Renumbering the tables
        // would shift the rights as well.
        return nTab == QoAccountGroups ? 36 : nTab - 960;
    case 2: return books ? 3 : -1;
    case 10: return -1;
    case 20: return 520;
    case 21: return 318;
    default: return 0;
    }
}

bool CQoPrjTable::ChecksTable(int, const QString& table) const
{
    // The answer is the same for every variant: only the table CashFlowPrg is left out, in
    // whatever case its name is written.
    return table.compare(QLatin1String("CashFlowPrg"), Qt::CaseInsensitive) != 0;
}

int CQoPrjTable::GetDefaultLevelLength(int level, int nTab) const
{
    // Levels count from zero. A ledger code of three levels thus has 4 + 2 + 2 = 8 characters, a
    // cashier code 2 + 2 + 2 = 6, and an auxiliary subject 3 + 2 + 2 = 7.
    if (nTab == QoAccountLedger || nTab == QoAccountBudget)
        return level == 0 ? 4 : 2;
    if (nTab == QoAccountCashier || nTab == QoAccountProject || nTab == QoAccountGroups)
        return 2;
    return level == 0 ? 3 : 2;
}

int CQoPrjTable::CanGenerateCodes(int nTab) const
{
    // The code of a shared group is the number of its auxiliary table, which GetCaptionFor looks
    // up, so it cannot be a freely generated one.
    return nTab == QoAccountGroups ? 0 : CQosetClass::CanGenerateCodes(nTab);
}

bool CQoPrjTable::CheckUnitsCompatible(CQodbs* db, int nTab, const CQoset& first, const CQoset& other) const
{
    if (!IsAccountType(nTab))
        return true;
    const CQoPrj a(first);
    const CQoPrj b(other);
    // All four values go in with a single arg call, so a "%1" inside a unit or account name is not
    // taken for a placeholder.
    const QString prefix = QStringLiteral("“%1”和“%2”单位的“(%3)%4”科目的")
                               .arg(a.GetUnit(), b.GetUnit(), a.GetCode(), a.GetName());
    // The auxiliary modes have to agree for all account types; the attribute checks that follow
    // concern the ledger alone.
    if (a.GetStr(CQoPrj::ColAuxModes) != b.GetStr(CQoPrj::ColAuxModes))
        return a.Refuse(db, nTab, prefix + QStringLiteral("辅助核算模式不一致！")) != 0;
    if (nTab == QoAccountLedger) {
        if (a.GetAttribute(0) != b.GetAttribute(0))
            return a.Refuse(db, nTab, prefix + QStringLiteral("数据接口属性不一致！")) != 0;
        if (a.GetAttribute(1) != b.GetAttribute(1))
            return a.Refuse(db, nTab, prefix + QStringLiteral("类别不一致！")) != 0;
        // Both accounts have the same value at position 0 once the first check is passed, so
        // testing one of them covers the other. An account with a data interface is refused even
        // when both units agree.
        if (a.GetAttribute(0) != 0)
            return a.Refuse(db, nTab, prefix + QStringLiteral("具有“%1”属性！").arg(a.GetAttributeName(nTab, 0))) != 0;
    }
    return true;
}

bool CQoPrjTable::CanMakeRowPrivate(CQodbs* db, int nTab, const CQoset& row) const
{
    // A row can only become private to a unit in a table that keeps units, so this is settled
    // before the account itself is looked at.
    if (!UsesUnit(nTab))
        return false;
    const CQoPrj account(row);
    if (nTab == QoAccountLedger && account.GetAttribute(0) != 0) {
        const QString who = QStringLiteral("科目“(%1)%2”具有").arg(account.GetCode(), account.GetName());
        return account.Refuse(db, nTab,
                              QStringLiteral("%1“%2”属性，不能私有化！").arg(who, account.GetAttributeName(nTab, 0))) != 0;
    }
    return true;
}

bool CQoPrjTable::CanMoveTo(CQodbs*, int nTab, const CQoset& target, const CQoset& old) const
{
    // An account may move only to one with the same auxiliary modes. Auxiliary subjects move
    // without a condition, and shared groups do not move at all.
    if (IsAccountType(nTab))
        return CQoPrj(target).SameAuxiliaryModes(CQoPrj(old));
    return nTab != QoAccountGroups;
}

bool CQoPrjTable::CanAddPrivateChild(CQodbs* db, int nTab, const CQoset& parent) const
{
    if (nTab == QoAccountGroups)
        return false;
    if (nTab == QoAccountLedger || nTab == QoAccountCashier) {
        const CQoPrj p(parent);
        // A ledger or cashier parent that is a data interface (0) or a special account (9) takes
        // no private children. Position 0 is tested first, so it is the one named when both are
        // set.
        for (int position : {0, 9}) {
            if (p.GetAttribute(position) != 0) {
                return p.Refuse(db, nTab,
                                QStringLiteral("父目具有“") + p.GetAttributeName(nTab, position) +
                                    QStringLiteral("”属性，不能私有明细化！")) != 0;
            }
        }
    }
    // Whatever passes still needs a table with levels, which rules out employees.
    return UsesHierarchy(nTab);
}

bool CQoPrjTable::CanMakePublic(CQodbs* db, int nTab, const CQoset& row, const CQoset& parent) const
{
    if (!IsAccountType(nTab))
        return true;
    const CQoPrj self(row);
    const CQoPrj p(parent);
    for (int position : {0, 9}) {
        // The two values have to be equal, not merely both set: 1 under a parent with 2 is
        // refused, just like 1 under a parent with 0.
        if (self.GetAttribute(position) != p.GetAttribute(position)) {
            return self.Refuse(db, nTab,
                               QStringLiteral("父目不具有“") + self.GetAttributeName(nTab, position) +
                                   QStringLiteral("”属性，不能作公有化缩级！")) != 0;
        }
    }
    return true;
}

bool CQoPrjTable::HasBalances(int nTab) const
{
    if (nTab == QoAccountLedger || nTab == QoAccountCashier)
        return true;
    // Payable and receivable units carry balances only while data type 7 is both found and
    // enabled; a missing module counts as disabled.
    if (nTab == QoAccountSubjects + 2 || nTab == QoAccountSubjects + 3) {
        const CQoDataType* module = FindDataType(7, false);
        return module && module->IsEnabled();
    }
    return false;
}

bool CQoPrjTable::AcceptsPosition(CQodbs* db, int nTab, const QString& unit, const QString& parent) const
{
    // Budget projects and shared groups refuse every position before the base class is asked.
    if (nTab == QoAccountProject || nTab == QoAccountGroups)
        return false;
    return CQosetClass::AcceptsPosition(db, nTab, unit, parent);
}

int CQoPrjTable::GetTemplateKind(CQodbs*, int nTab) const
{
    if (nTab == QoAccountLedger || IsAuxSubjectTable(nTab))
        return 1;
    if (nTab == QoAccountCashier || nTab == QoAccountGroups)
        return 2;
    return 0;
}

bool CQoPrjTable::GetImportCaptions(int nTab, const CQoDbCol& column, const QString& caption) const
{
    // The base class decides first; the captions below only widen what it accepts and never turn
    // down a match.
    if (CQosetClass::GetImportCaptions(nTab, column, caption))
        return true;
    QStringList accepted;
    if (column.kind == QoKindCode) {
        if (nTab == QoAccountSubjects)
            accepted = {QStringLiteral("内设处（科）室编码"), QStringLiteral("内设处（科）室编号")};
        else if (nTab == QoAccountSubjects + 1)
            accepted = {QStringLiteral("人员编码"), QStringLiteral("人员编号")};
    } else if (column.kind == QoKindName && nTab == QoAccountSubjects) {
        accepted = {QStringLiteral("内设处（科）室名称")};
    }
    for (const QString& text : std::as_const(accepted)) {
        // The comparison is the loose one, so a caption need not match to the letter. For a column
        // without extra captions the list is empty and the answer is no.
        if (CompareTextLoose(caption, text) == 0)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Record

CQoPrj::CQoPrj()
    : CQoset(QoTableClassOf<CQoPrjTable>())
{
    // The other two constructors delegate to this one, so the schema is set up before they copy a
    // record or set fields.
    InitSchema();
}

CQoPrj::CQoPrj(const CQords& record)
    : CQoPrj()
{
    Copy(record);
}

CQoPrj::CQoPrj(const QString& code, const QString& parent, const QString& name, int direction, int accountClass,
               const QString& groups, const QString& note)
    : CQoPrj()
{
    SetCode(code);
    SetParent(parent);
    SetName(name);
    SetInt(ColDirection, direction);
    SetAttribute(1, accountClass);
    // Each letter switches on one auxiliary group, counted from "A": "AC" sets groups 0 and 2.
    // Characters that fall outside the existing groups are skipped without an error.
    for (const QChar letter : groups) {
        const int g = letter.unicode() - u'A';
        if (g >= 0 && g < kQoAuxGroups)
            SetAuxiliaryMode(g, 1);
    }
    GetStr(ColNote) = note;
}

QString CQoPrj::GetGroupQualifiedName() const
{
    bool ok = false;
    const int group = GetCode().toInt(&ok);
    // The code is read as a decimal number, so "02" gives group 2 and the prefix "C.". A code that
    // is not a number falls back to group 0 and is shown with "A.".
    return FormatGroupQualifiedName(ok ? group : 0, GetName());
}
