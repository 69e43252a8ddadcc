/*
 * Holds the save rules, wording and SQL filters of two code tables, fund accounts and the banks
 * they refer to, and the arithmetic for counting cash by face value. An account's type, the number
 * in column jb, steers its handling: ValidateRecord empties or fixes fields in the record by it,
 * CanChange looks up the remaining codes in other tables, and the filter builders write the same
 * numbers into SQL. The cash functions share the order of face values set by
 * FillCashDenominations, so a count has meaning only through its position in the list.
 */
#include "cashier/YsBank.h"

#include "accounts/CQoPrj.h"
#include "codetables/QosetServices.h"
#include "cashier/BillKinds.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateRangeCaption.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"

#include <QHash>

#include <cmath>

namespace {

constexpr int kOwnCash = 5;
constexpr int kOwnBank = 2;

// An unknown placeholder gives an empty string, which the GetTerm overrides take as the sign to
// ask the base class.
QString termOf(const QHash<QString, QString>& words, const QString& placeholder)
{
    const auto found = words.constFind(placeholder);
    return found != words.constEnd() ? *found : QString();
}

// Builds the short list anew and looks the code up in it. The callers pass -1 for account types
// and 0 for payment methods.
bool isListed(int type, int code)
{
    QList<int> codes;
    QStringList captions;
    BuildShortList(type, codes, captions);
    return codes.contains(code);
}

} // namespace

// ---- Fund accounts ----

int CYsBankTable::GetColumns(CQoDbColArray& columns) const
{
    // The positions given with Pos must equal the CYsBank enum, because fields are read and
    // written by those numbers. They start at 1; position 0 is the unit column HDO, which is not
    // appended below.
    CQosetClass::GetColumns(columns);
    const auto text = [](const char* field, const char* caption, int width, int listWidth, int pos) {
        return Col::Text(QString::fromLatin1(field), QString::fromUtf8(caption), width).ListWidth(listWidth).Pos(pos);
    };
    columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("代码"), 10).Key().Kind(QoKindCode).ListWidth(60).Pos(CYsBank::ColCode)
            << Col::Text(QStringLiteral("NA"), QStringLiteral("简称"), 60).Kind(QoKindName).ListWidth(200).Pos(CYsBank::ColName)
            << text("HB", "行别", 2, 60, CYsBank::ColBank) << text("BkNO", "银行账号", 40, 140, CYsBank::ColAccountNo)
            << text("BkHA", "银行户名", 60, 160, CYsBank::ColHolder) << text("BkNA", "开户行名", 60, 120, CYsBank::ColBranch)
            << text("BkADR", "开户行地址", 60, 160, CYsBank::ColAddress) << text("T0", "开户时间", 8, 80, CYsBank::ColOpened)
            << text("T1", "销户时间", 8, 80, CYsBank::ColClosed)
            << Col::Text(QStringLiteral("jb"), QStringLiteral("类型"), 1).Default("0").ListWidth(100).Pos(CYsBank::ColType)
            << Col::Text(QStringLiteral("Fs"), QStringLiteral("拨款方式"), 1).Default("0").ListWidth(50).Pos(CYsBank::ColMethod)
            << text("WH", "批准文号", 30, 100, CYsBank::ColApproval) << text("DNO", "所属单位", 30, 50, CYsBank::ColOwner)
            << text("KKO", "对应复式账科目", 30, 100, CYsBank::ColLedgerAccount)
            << text("KDO", "对应单式账科目", 30, 100, CYsBank::ColCashierAccount)
            << text("NT", "备注", 255, 200, CYsBank::ColNote);
    return int(columns.size());
}

QString CYsBankTable::GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const
{
    if (column.field.compare(QLatin1String("jb"), Qt::CaseInsensitive) == 0)
        return GetShortListUseText(-1);
    if (column.field.compare(QLatin1String("Fs"), Qt::CaseInsensitive) == 0)
        return GetShortListUseText(0);
    return CQosetClass::GetColumnUseText(db, nTab, column);
}

QString CYsBankTable::GetCaption(int) const
{
    return QStringLiteral("资金账户");
}

int CYsBankTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    relations.clear();
    const QString hdo = QStringLiteral("HDO");
    const CQoPrj accounts;
    relations << CFieldRalate(QStringLiteral("XmBank"), QStringLiteral("HB"), QString(), false, QString(), 0)
              << CFieldRalate(accounts.GetTableName(QoAccountLedger), QStringLiteral("KKO"), QString(), false, hdo, 0)
              << CFieldRalate(accounts.GetTableName(QoAccountCashier), QStringLiteral("KDO"), QString(), false, hdo, 0)
              << CFieldRalate(accounts.GetTableName(QoAccountSubjects + 2), QStringLiteral("DNO"), QString(), false, hdo, 0);
    // The base class fills a list of its own, so whatever it does to that list cannot disturb the
    // four entries already collected.
    QList<CFieldRalate> own;
    CQosetClass::GetFieldRelations(db, nTab, own);
    relations += own;
    return int(relations.size());
}

QString CYsBankTable::GetTerm(const QString& placeholder, int nTab) const
{
    static const QHash<QString, QString> words{
        {QStringLiteral("##code@"), QStringLiteral("代码")}, {QStringLiteral("##rds@"), QStringLiteral("资金账户")},
        {QStringLiteral("##father@"), QStringLiteral("父项")}, {QStringLiteral("##sub@"), QStringLiteral("子项")},
        {QStringLiteral("##name@"), QStringLiteral("名称")}, {QStringLiteral("##numna@"), QStringLiteral("个")},
        {QStringLiteral("##imf@"), QStringLiteral("拨款单")},
    };
    const QString word = termOf(words, placeholder);
    return word.isEmpty() ? CQosetClass::GetTerm(placeholder, nTab) : word;
}

int CYsBankTable::GetRightNo(int, int op) const
{
    switch (op) {
    case 0: return 45;
    case 1:
    case 2:
    case 3: return 46;
    case 10: return -1;
    case 11:
    case 12:
    case 13: return 24;
    case 20: return 572;
    case 21: return 564;
    default: return 0;
    }
}

// Changes the record as it goes, so fields already emptied stay empty even if a later check
// refuses. Own cash leaves early without bank details, own bank leaves after the date checks with
// its accounting links kept, and the remaining types lose those links but must bring a valid
// payment method.
bool CYsBankTable::ValidateRecord(CQodbs* db, int nTab, CQoset& record, const CQoset* old) const
{
    const int type = record.GetInt(CYsBank::ColType);
    if (type < 0)
        return record.Refuse(db, nTab, QStringLiteral("未指定账户类别")) != 0;
    if (!isListed(-1, type))
        return record.Refuse(db, nTab, QStringLiteral("账户类别不正确")) != 0;
    if (type == kOwnCash) {
        // A cash account returns before the date checks below, which would otherwise run on the
        // opening date just emptied. Its accounting links are left alone.
        for (int c : {CYsBank::ColBank, CYsBank::ColAccountNo, CYsBank::ColHolder, CYsBank::ColBranch, CYsBank::ColAddress,
                      CYsBank::ColOpened, CYsBank::ColClosed, CYsBank::ColApproval, CYsBank::ColOwner})
            record.GetStr(c).clear();
        record.SetInt(CYsBank::ColMethod, 3);
        return CQosetClass::ValidateRecord(db, nTab, record, old);
    }
    // Dates may run to the end of the year after the closed period's. With a closed period text
    // starting 2023, lastYear is 2024: 20241231 passes this limit and 20250101 is refused.
    const int lastYear = StrToInt(GetQosetServices().GetClosedPeriodText(false).left(4)) + 1;
    const struct {
        int column;
        const char* caption;
    } dates[] = {{CYsBank::ColOpened, "开户"}, {CYsBank::ColClosed, "销户"}};
    for (const auto& d : dates) {
        QString& date = record.GetStr(d.column);
        // The closing date is optional; the opening date gets no such exemption.
        if (d.column == CYsBank::ColClosed && date.isEmpty())
            continue;
        const QString caption = QString::fromUtf8(d.caption);
        if (ValidateDateText(date) != 0)
            return record.Refuse(db, nTab, caption + QStringLiteral("时间不正确")) != 0;
        if (date.left(4).toInt() > lastYear)
            return record.Refuse(db, nTab, caption + QStringLiteral("时间不能在%1年之后").arg(lastYear)) != 0;
    }
    const QString& closed = record.GetStr(CYsBank::ColClosed);
    // Dates are compared as text, which matches calendar order for yyyyMMdd: "20231231" sorts
    // before "20240105". Opening and closing on the same day is accepted.
    if (!closed.isEmpty() && record.GetStr(CYsBank::ColOpened) > closed)
        return record.Refuse(db, nTab, QStringLiteral("开户时间、销户时间倒置")) != 0;
    // Only types 0 and 1 keep an owning unit. A code shorter than two characters is dropped
    // without a message, and CanChange skips the owner check when the field is empty.
    if (record.GetStr(CYsBank::ColOwner).size() < 2 || (type != 0 && type != 1))
        record.GetStr(CYsBank::ColOwner).clear();
    if (type == kOwnBank) {
        record.SetInt(CYsBank::ColMethod, 0);
        return CQosetClass::ValidateRecord(db, nTab, record, old);
    }
    // The accounting links belong to the unit's own accounts. CanChange passes over empty links,
    // so the other types need no lookup there.
    record.GetStr(CYsBank::ColLedgerAccount).clear();
    record.GetStr(CYsBank::ColCashierAccount).clear();
    const int method = record.GetInt(CYsBank::ColMethod);
    if (method < 0)
        return record.Refuse(db, nTab, QStringLiteral("未指定拨付方式")) != 0;
    if (!isListed(0, method))
        return record.Refuse(db, nTab, QStringLiteral("拨付方式不正确！")) != 0;
    return CQosetClass::ValidateRecord(db, nTab, record, old);
}

bool CYsBankTable::CanChange(CQodbs* db, int nTab, const CQoset& record, const CQoset& parent, int flag,
                             const CQoset* other) const
{
    if (!CQosetClass::CanChange(db, nTab, record, parent, flag, other))
        return false;
    const QString unit = record.GetUnit();
    const QString& owner = record.GetStr(CYsBank::ColOwner);
    if (!owner.isEmpty() && CQoPrj().CheckCode(db, QoAccountSubjects + 2, unit, owner) != 1)
        return record.Refuse(db, nTab, QStringLiteral("所属单位不存在，或非末级！")) != 0;
    const int type = record.GetInt(CYsBank::ColType);
    if (type != kOwnCash) {
        CXmBank bank;
        if (bank.FindByCode(db, record.GetStr(CYsBank::ColBank), 0) < 1)
            return record.Refuse(db, nTab, QStringLiteral("行别不正确！")) != 0;
    }
    const struct {
        int column;
        int accountType;
        const char* word;
    } links[] = {{CYsBank::ColLedgerAccount, QoAccountLedger, "复"}, {CYsBank::ColCashierAccount, QoAccountCashier, "单"}};
    for (const auto& link : links) {
        const QString& code = record.GetStr(link.column);
        if (code.isEmpty())
            continue;
        const QString word = QString::fromUtf8(link.word);
        // A fresh object for each link: FindByUnitCode loads the account into it, and the
        // attribute and auxiliary groups tested below are those of the loaded account. The lookup
        // therefore has to come first.
        CQoPrj account;
        if (account.CheckCode(db, link.accountType, unit, code) != 1
            || account.FindByUnitCode(db, link.accountType, unit, code, 0) < 1)
            return record.Refuse(db, nTab, QStringLiteral("对应%1式账科目不存在，或非末级！").arg(word)) != 0;
        if (account.GetAttribute(0) == 1)
            return record.Refuse(db, nTab, QStringLiteral("对应%1式账科目已被别的模块所连接使用！").arg(word)) != 0;
        if (account.CountAuxiliaryGroups() != 0)
            return record.Refuse(db, nTab, QStringLiteral("对应%1式账科目不能带辅助核算！").arg(word)) != 0;
    }
    // Usage matters only with flag 0, an earlier row at hand, and a type change with an own type
    // on either side. Going from 2 to 5 or from 3 to 2 asks CheckInUse, while 3 to 4 does not.
    if (!flag && other) {
        const int oldType = other->GetInt(CYsBank::ColType);
        const bool own = type == kOwnCash || type == kOwnBank || oldType == kOwnCash || oldType == kOwnBank;
        if (type != oldType && own) {
            const int used = CheckInUse(*other, db, nTab, false, false);
            if (used < 0)
                return false;
            if (used > 0)
                return record.Refuse(db, nTab, QStringLiteral("该账户已经被使用，不能修改它的类别！")) != 0;
        }
    }
    return true;
}

CYsBank::CYsBank()
    : CQoset(QoTableClassOf<CYsBankTable>())
{
    InitSchema();
}

CYsBank::CYsBank(const CQords& record)
    : CYsBank()
{
    Copy(record);
}

bool CYsBank::GetCellText(QString& out, int nTab, int column, bool display) const
{
    switch (column) {
    case ColBank: {
        const QString& code = GetStr(ColBank);
        out.clear();
        if (code.isEmpty())
            return true;
        // The default banks are answered from memory, without a database. For another code the
        // table is read; without a database or a matching row the text stays empty and the result
        // is still true.
        QList<CQords> defaults;
        FillDefaultBanks(defaults);
        for (const CQords& bank : std::as_const(defaults)) {
            if (bank.GetCode() == code) {
                out = bank.GetName();
                return true;
            }
        }
        CXmBank bank;
        if (CQodbs* db = GetQoDb(); db && bank.FindByCode(db, code, 0) > 0)
            out = bank.GetName();
        return true;
    }
    case ColOpened:
    case ColClosed:
        out = GetStr(column).isEmpty() ? QString() : FormatDateRange(false, GetStr(column), GetStr(column), QStringLiteral("."));
        return true;
    case ColType: out = GetShortListCaption(-1, GetInt(ColType)); return true;
    case ColMethod: out = GetShortListCaption(0, GetInt(ColMethod)); return true;
    default: return CQoset::GetCellText(out, nTab, column, display);
    }
}

QString BuildBankAccountTypeFilter(int mode, const QString& unit)
{
    QString type = QStringLiteral("jb='%1'").arg(kOwnBank);
    // Mode 2 gives (jb='2' Or jb='5'). The brackets are needed because And binds tighter than Or:
    // without them, own bank accounts of other units would match.
    if (mode == 2)
        type = QStringLiteral("(%1 Or jb='%2')").arg(type).arg(kOwnCash);
    const CYsBank record;
    // Both texts are filled in by one arg call, so a percent sign in the first is not taken for a
    // placeholder. No separator is put between them; the unit condition has to bring its own And.
    return QStringLiteral("Where %1%2").arg(type, CQordsSql::GetUnitWhereExact(record, 0, 2, &unit));
}

QString BuildCounterpartAccountFilter(const QString& unit, const QString& owner)
{
    // Types 3 and 4 qualify for every owner, types 0 and 1 only for the given one. Owner 0101
    // gives jb='3' Or jb='4' Or ((jb='0' Or jb='1') And DNO='0101'); an empty owner drops the DNO
    // part.
    QString counterpart = QStringLiteral("jb='%1' Or jb='%2'").arg(0).arg(1);
    if (!owner.isEmpty())
        counterpart = QStringLiteral("(%1) And DNO=%2").arg(counterpart, QuoteText(owner));
    const CYsBank record;
    // The counterpart text goes in last, since it can carry the caller's owner code and a later
    // arg call would search it for placeholders.
    return QStringLiteral("Where (jb='%1' Or jb='%2' Or (%3))").arg(3).arg(4).arg(counterpart)
        + CQordsSql::GetUnitWhereExact(record, 0, 2, &unit);
}

int LoadBankAccountsByTypes(CQodbs* db, const QString& unit, const QList<int>& types, QList<CQords>& rows)
{
    QStringList conditions;
    // Types 2 and 5 become (jb='2' Or jb='5'), bracketed so that the unit condition applies to
    // both alternatives.
    for (int type : types)
        conditions << QStringLiteral("jb='%1'").arg(type);
    CYsBank record;
    const QString where = CombineConditions(1, u'(' + conditions.join(QStringLiteral(" Or ")) + u')',
                                            CQordsSql::GetUnitWhereExact(record, 0, 0, &unit), 2);
    return CQordsSql::Select(record, db, 0, where, &rows);
}

// ---- Banks ----

int CXmBankTable::GetColumns(CQoDbColArray& columns) const
{
    CQosetClass::GetColumns(columns);
    columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("代码"), 2).Key().Kind(QoKindCode).ListWidth(60).Pos(CXmBank::ColCode)
            << Col::Text(QStringLiteral("NA"), QStringLiteral("行名"), 60).Kind(QoKindName).ListWidth(300).Pos(CXmBank::ColName);
    return int(columns.size());
}

QString CXmBankTable::GetCaption(int) const
{
    return QStringLiteral("银行");
}

QString CXmBankTable::GetTerm(const QString& placeholder, int nTab) const
{
    static const QHash<QString, QString> words{
        {QStringLiteral("##code@"), QStringLiteral("代码")}, {QStringLiteral("##rds@"), QStringLiteral("银行")},
        {QStringLiteral("##father@"), QStringLiteral("父项")}, {QStringLiteral("##sub@"), QStringLiteral("子项")},
        {QStringLiteral("##name@"), QStringLiteral("状态名")}, {QStringLiteral("##numna@"), QStringLiteral("种")},
        {QStringLiteral("##imf@"), QStringLiteral("账务信息")},
    };
    const QString word = termOf(words, placeholder);
    return word.isEmpty() ? CQosetClass::GetTerm(placeholder, nTab) : word;
}

int CXmBankTable::GetRightNo(int, int op) const
{
    switch (op) {
    case 0: return 70;
    case 1:
    case 2:
    case 3: return 71;
    case 10: return -1;
    case 11:
    case 12:
    case 13: return 27;
    case 20: return 583;
    case 21: return 554;
    default: return 0;
    }
}

bool CXmBankTable::CanDelete(CQodbs* db, int nTab, const CQoset& record) const
{
    // The code is compared as a number, so "05" counts as 5. Codes 06 to 09 are protected as well,
    // although FillDefaultBanks creates just 01 to 05.
    if (StrToInt(record.GetCode()) <= 9)
        return record.Refuse(db, nTab, QStringLiteral("代码序数小于10的是默认银行，不能删除")) != 0;
    return CQosetClass::CanDelete(db, nTab, record);
}

bool CXmBankTable::CanChange(CQodbs* db, int nTab, const CQoset& record, const CQoset& parent, int flag,
                             const CQoset* other) const
{
    if (!CQosetClass::CanChange(db, nTab, record, parent, flag, other))
        return false;
    // This test looks at the code a row had, the next one at the code it is to get. So 03 cannot
    // become 12, and 12 cannot become 07.
    if (!flag && other && StrToInt(other->GetCode()) < 10)
        return record.Refuse(db, nTab, QStringLiteral("代码序数小于10的是默认银行，不能操作")) != 0;
    if (StrToInt(record.GetCode()) <= 9)
        return record.Refuse(db, nTab, QStringLiteral("代码序数不能小于10！")) != 0;
    return true;
}

CXmBank::CXmBank()
    : CQoset(QoTableClassOf<CXmBankTable>())
{
    InitSchema();
}

CXmBank::CXmBank(const CQords& record)
    : CXmBank()
{
    Copy(record);
}

int FillDefaultBanks(QList<CQords>& banks)
{
    banks.clear();
    const char* const names[] = {"工行", "建行", "农行", "中行", "农村信用社"};
    for (int i = 0; i < 5; ++i) {
        CXmBank bank;
        // The code comes from the place in names: index 0 is "01", index 4 is "05". Accounts store
        // these codes, so reordering the names would give existing accounts a different bank.
        bank.SetCode(QStringLiteral("0%1").arg(i + 1));
        bank.SetName(QString::fromUtf8(names[i]));
        banks << bank;
    }
    return int(banks.size());
}

int CreateDefaultBanks(CQodbs* db)
{
    QList<CQords> banks;
    const int n = FillDefaultBanks(banks);
    return CQordsSql::InsertRecords(CXmBank(), db, 0, banks) == 1 ? n : -1;
}

// ---- Cash denominations ----

QList<int> FillCashDenominations()
{
    // Four scales times three factors give 1, 2, 5, 10, 20, 50 and so on up to 5000; 10000 makes
    // 13. This ascending order is the slot order of the counts lists, and its length must match
    // kQoDenominationCount.
    QList<int> values;
    for (int scale : {1, 10, 100, 1000}) {
        for (int factor : {1, 2, 5})
            values << factor * scale;
    }
    values << 10000;
    return values;
}

QString FormatDenomination(int value)
{
    // The unit is chosen by size, not by looking the value up among the face values: 30 gives 3角
    // though no such piece is listed, while 55 and 250 fit no branch.
    if (value >= 0 && value <= 9)
        return QStringLiteral("%1分").arg(value);
    if (value >= 10 && value <= 99 && value % 10 == 0)
        return QStringLiteral("%1角").arg(value / 10);
    if (value >= 100 && value % 100 == 0)
        return QStringLiteral("%1元").arg(value / 100);
    return QStringLiteral("未知");
}

int ParseDenominationCounts(const QString& text, QList<int>& counts)
{
    // Starting from zeros means a face value missing from the text counts as none. A line with
    // 500, a tab and 3 puts 3 into slot 8. Unlisted values are skipped, and of two lines with the
    // same value the later one stands.
    counts = QList<int>(kQoDenominationCount, 0);
    const QList<int> values = FillCashDenominations();
    for (const QString& line : text.split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        const int at = int(values.indexOf(StrToInt(fields.value(0))));
        if (at >= 0 && !fields.value(0).trimmed().isEmpty())
            counts[at] = StrToInt(fields.value(1));
    }
    return kQoDenominationCount;
}

QString FormatDenominationCounts(const QList<int>& counts)
{
    if (counts.size() != kQoDenominationCount)
        return QString();
    const QList<int> values = FillCashDenominations();
    QStringList lines;
    for (int i = 0; i < kQoDenominationCount; ++i) {
        // Zero and negative counts are left out. ParseDenominationCounts reads a missing face
        // value as 0, so the positive counts come back in the same slots.
        if (counts.at(i) > 0)
            lines << QStringLiteral("%1\t%2").arg(values.at(i)).arg(counts.at(i));
    }
    return lines.join(u'\n');
}

double SumDenominationCounts(const QList<int>& counts, int decade, bool asMoney)
{
    if (counts.size() != kQoDenominationCount)
        return 0;
    const QList<int> values = FillCashDenominations();
    double sum = 0;
    for (int i = 0; i < kQoDenominationCount; ++i) {
        const int value = values.at(i);
        // The range takes in decade and leaves out ten times it: 100 selects 100, 200 and 500, not
        // 1000. With decade 0 or less there is no range test.
        if (counts.at(i) <= 0 || (decade > 0 && (value < decade || value >= 10 * decade)))
            continue;
        // Three pieces of 500 add 3 × 500 / 100 = 15.00 as money, or 3 as pieces. Dividing by
        // 100.0 keeps the fen, and the final rounding removes binary residue from the sum.
        sum += asMoney ? counts.at(i) * value / 100.0 : counts.at(i);
    }
    return RoundDecimal(asMoney ? 2 : 0, sum);
}
