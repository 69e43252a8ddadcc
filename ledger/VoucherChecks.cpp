#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"
#include "ledger/VoucherClassRead.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CCerCls.h"
#include "accounts/CCwBz.h"
#include "accounts/CQoPrj.h"
#include "codetables/CQodw.h"
#include "codetables/PeriodChecks.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/WildcardPatterns.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <cmath>

namespace {

int refuse(CQodbs* db, const QString& message)
{
    db->SetErrorText(message);
    return 0;
}

// The vouchers of the numbering period of the month: its year where numbers run through the
// year, else the month.
LedgerSelection numberingPeriod(CQodbs* db, int book, const QString& month)
{
    LedgerSelection s;
    const QString period =
        GetAccountingParameterInt(ModuleOfBook(book), QoParamNumberingByYear, db) != 0 ? month.left(4) : month.left(6);
    // TT holds the month in six digits: a month's vouchers are those of its TT, the first
    // column of the directory's key, so that the highest number is read off the index rather
    // than from every voucher of the month (the range it stands for holds the same rows).
    bool month6 = period.size() == 6;
    for (const QChar c : period)
        month6 = month6 && c >= u'0' && c <= u'9';
    if (month6) {
        s.month = period;
        return s;
    }
    s.from = period;
    s.to = s.from;
    return s;
}

bool isDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !text.isEmpty();
}

// The text of the unit of a group of lines, "KNO(NA)", or "" when it cannot be looked up. The
// look-up leaves the connection's error text as it was: it is the reason being prefixed.
QString unitKeyText(CQodbs* db, const QString& unit)
{
    const QString reason = db->GetLastError();
    CQodw dw;
    const int found = unit.isEmpty() ? 0 : dw.FindByCode(db, unit, 0);
    db->SetErrorText(reason);
    return found > 0 ? dw.ExpandKeyTemplate(QStringLiteral("KNO(NA)")) : QString();
}

// The lines of each unit as indexes into the lines, in the order of their first line.
QList<QList<int>> unitGroups(const QList<CQords>& lines)
{
    QList<QList<int>> groups;
    QList<bool> taken(lines.size(), false);
    for (int i = 0; i < lines.size(); ++i) {
        if (taken.at(i))
            continue;
        QList<int> group{i};
        for (int j = i + 1; j < lines.size(); ++j) {
            if (!taken.at(j) && lines.at(j).GetUnit() == lines.at(i).GetUnit()) {
                taken[j] = true;
                group << j;
            }
        }
        groups << group;
    }
    return groups;
}

} // namespace

int CCwBill::CheckVoucherClassAndFlag(CQodbs* db, int book)
{
    if (book != 1)
        return 1;
    CCerCls cls;
    const int found = cls.LoadByLetters(GetVoucherClassLetters(), db, true);
    if (found < 0)
        return 0;
    if (found == 0)
        return refuse(db, QStringLiteral("凭证分类字不存在！"));
    return CheckVoucherFlag(db, *this, book);
}

namespace {

// The code of the voucher's flag, as the flags are kept.
QString flagCode(const CCwBill& header)
{
    return QString::number(header.GetStr(CCwBill::ColFlag).trimmed().toInt());
}

} // namespace

QString VoucherFlagDefinedCondition(const CCwBill& header, QVariantList& values)
{
    // The flags keep no unit: the code alone, exactly, as FindByCode asks.
    const CCwBz flag;
    values << flagCode(header);
    return QStringLiteral("Exists (Select 1 From %1 Where %2=?)")
        .arg(flag.GetTableName(0), flag.GetColumns().at(CCwBz::ColCode).field);
}

int CheckVoucherFlag(CQodbs* db, const CCwBill& header, int book)
{
    if (book != 1)
        return 1;
    CCwBz flag;
    const int flagFound = flag.FindByCode(db, flagCode(header), 0);
    if (flagFound < 0)
        return 0;
    if (flagFound == 0)
        return refuse(db, QStringLiteral("凭证标志数未被定义！"));
    return 1;
}

namespace {

// The vouchers numbered together with the voucher: of its numbering period and, where each
// voucher keeps one unit, of its unit.
LedgerSelection numberedTogether(const CCwBill& header, CQodbs* db, int book)
{
    LedgerSelection s = numberingPeriod(db, book, header.GetStr(CCwBill::ColMonth));
    if (GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0) {
        s.unit = header.GetUnit();
        s.rowsWithoutUnit = !header.IsUnitStrict(QoLedgerDir1);
    }
    return s;
}

// Where numbers follow the dates: the vouchers the number has to come after (dated before
// the voucher) or before (dated after it), of the numbering period, the unit where each
// voucher keeps one, and the class of the accounting book (its letters tested row by row with
// lettersTested).
LedgerWhere dateOrderWhere(const CCwBill& header, CQodbs* db, int book, bool datedBefore, bool lettersTested = false)
{
    LedgerSelection s = numberedTogether(header, db, book);
    (datedBefore ? s.before : s.after) = header.GetStr(CCwBill::ColDate);
    if (book == 1) {
        s.numberLetters = header.GetVoucherClassLetters();
        s.numberLettersTested = lettersTested;
    }
    return BuildLedgerWhere(s);
}

QString dateOrderCondition(const CCwBill& header, CQodbs* db, int book, bool datedBefore)
{
    return dateOrderWhere(header, db, book, datedBefore).Inline();
}

// The subqueries of the highest number dated before the voucher and the lowest dated after it.
QString dateOrderColumns(const CCwBill& header, CQodbs* db, int book, const QString& directory)
{
    return QStringLiteral(",(Select Max(CER) From %1 Where %2),(Select Min(CER) From %1 Where %3)")
        .arg(directory, dateOrderCondition(header, db, book, true), dateOrderCondition(header, db, book, false));
}

bool validSequence(const QString& sequence)
{
    // The sequence first: 记001 is a short sequence, not a class "" that does not exist.
    return sequence.size() == 4 && isDigits(sequence) && sequence.toInt() > 0;
}

int refuseSequence(CQodbs* db)
{
    return refuse(db, QStringLiteral("凭证序号不正确(位数不符、不完全是数字或是零)！"));
}

// 1 when the number stands between the highest number dated before the voucher and the lowest
// dated after it; 0 with the reason.
int checkDateOrder(CQodbs* db, const CCwBill& header, const QString& highestBefore, const QString& lowestAfter)
{
    const QString& number = header.GetStr(CCwBill::ColNumber);
    const QString date = FormatDateText(header.GetStr(CCwBill::ColDate), QString());
    const QString highest = highestBefore.trimmed();
    if (!highest.isEmpty() && QString::compare(highest, number) > 0)
        return refuse(db, QStringLiteral("在%1之前的凭证号已排到“%2”，此凭证的凭证号应在此之后！").arg(date, highest));
    const QString lowest = lowestAfter.trimmed();
    if (!lowest.isEmpty() && QString::compare(lowest, number) < 0)
        return refuse(db, QStringLiteral("在%1之后的凭证号最小的是“%2”，此凭证的凭证号应在此之前！").arg(date, lowest));
    return 1;
}

} // namespace

int CCwBill::CheckVoucherNumber(CQodbs* db, int book, bool written, bool classChecked)
{
    // The check asks the numbering parameters many times: one reading answers them all.
    const CAccountingParametersHeld held(db);
    QString error;
    if (!CheckPeriodOpen(GetStr(ColMonth), &error))
        return refuse(db, error);
    const QString directory = GetBookTableName(true, book, 0);
    // The vouchers of the number in its numbering period, of any month of it.
    LedgerSelection taken = VoucherSelection(GetUnit(), QString(), GetStr(ColNumber), db);
    taken.allOf = {numberingPeriod(db, book, GetStr(ColMonth))};
    const bool inDateOrder = GetAccountingParameterInt(ModuleOfBook(book), QoParamNumbersFreeOfDates, db) == 0;
    // The count of the number and, where numbers follow the dates, the highest number before
    // the day and the lowest after it: one statement, the three read off the directory's index.
    QString sql = QStringLiteral("Select (Select Count(*) From %1 Where %2)").arg(directory, BuildLedgerWhere(taken).Inline());
    if (inDateOrder)
        sql += dateOrderColumns(*this, db, book, directory);
    // A failed query is no answer: the number is not taken for once or in order.
    QStringList values[3];
    if (db->QueryColumns(sql, values, inDateOrder ? 3 : 1) != 1)
        return 0;
    if (values[0].first().trimmed().toInt() != (written ? 1 : 0))
        return refuse(db, QStringLiteral("凭证号重复！"));
    if (!validSequence(GetVoucherSequence()))
        return refuseSequence(db);
    if (!classChecked && !CheckVoucherClassAndFlag(db, book))
        return 0;
    return inDateOrder ? checkDateOrder(db, *this, values[1].first(), values[2].first()) : 1;
}

namespace {

// The vouchers whose highest number the next one of the header's class comes after: its class
// letters in the period, within its unit where vouchers are kept by unit.
LedgerWhere numberedWhere(const CCwBill& header, CQodbs* db, int book)
{
    LedgerSelection numbered = numberedTogether(header, db, book);
    numbered.numberLetters = header.GetVoucherClassLetters();
    return BuildLedgerWhere(numbered);
}

QString numberedCondition(const CCwBill& header, CQodbs* db, int book)
{
    return numberedWhere(header, db, book).Inline();
}

} // namespace

LedgerWhere CCwBill::NumberAfterHighestTable(CQodbs* db, int book) const
{
    const QString directory = GetBookTableName(true, book, 0);
    const QString letters = GetVoucherClassLetters();
    // The sequence after the highest, as TakeNumberAfterHighest reads it: a highest whose last
    // four characters are no number counts as none.
    const QString highest = QStringLiteral("Right(Rtrim(M),4)");
    const QString next = QStringLiteral("Case When M Is Null Then 1 When Length(Translate(%1,'0123456789',''))=0 "
                                        "Then Cast(%1 As Integer)+1 Else 1 End")
                             .arg(highest);
    // The values stay bound, so that the text is the same for every voucher of a shape and the
    // server can keep one plan of it. The highest is the first number down the directory's key
    // (TT, CER): a plan made for any values still reads one entry, where a Max reads them all.
    // Offset 0 keeps it one read: merged into the select above, the read is made again for
    // every use of M.
    const LedgerWhere numbered = numberedWhere(*this, db, book);
    LedgerWhere table;
    table.sql = QStringLiteral("Select %1 || Lpad(Cast(S As Varchar(4)),4,'0') As CER From (Select %2 As S From "
                               "(Select (Select CER From %3 Where %4 Order By CER Desc Limit 1) As M Offset 0) As X) As H "
                               "Where S<=9999")
                    .arg(QuoteText(letters), next, directory, numbered.sql);
    table.values = numbered.values;
    // The number after the highest is above every number of the class dated before the
    // voucher; a voucher dated after it holds a lower one, which the order of the dates refuses.
    // The directory's index of the month and the date answers it from the voucher's date on,
    // where the key would go through every voucher of the class in the month.
    if (GetAccountingParameterInt(ModuleOfBook(book), QoParamNumbersFreeOfDates, db) == 0) {
        const LedgerWhere after = dateOrderWhere(*this, db, book, false, true);
        table.sql += QStringLiteral(" And Not Exists (Select 1 From %1 Where %2)").arg(directory, after.sql);
        table.values += after.values;
    }
    return table;
}

int CCwBill::TakeNumberAfterHighest(CQodbs* db, int book)
{
    const QString directory = GetBookTableName(true, book, 0);
    const QString letters = GetVoucherClassLetters();
    const bool inDateOrder = GetAccountingParameterInt(ModuleOfBook(book), QoParamNumbersFreeOfDates, db) == 0;
    // The highest number of the class in the period, off the directory's index, with the
    // lowest number dated after the voucher; the number after the highest is nobody's and
    // above every number dated before, so that is all the check of the number still needs.
    // Vouchers kept by unit are numbered within their unit.
    const QString numbered = numberedCondition(*this, db, book);
    QString sql = QStringLiteral("Select (Select max(CER) From %1 Where %2)").arg(directory, numbered);
    if (inDateOrder)
        sql += QStringLiteral(",(Select Min(CER) From %1 Where %2)").arg(directory, dateOrderCondition(*this, db, book, false));
    QStringList values[2];
    if (db->QueryColumns(sql, values, inDateOrder ? 2 : 1) != 1)
        return 0;
    const QString highest = values[0].first().trimmed();
    SetVoucherNumber(letters, QString::number(highest.isEmpty() ? 1 : GetVoucherSequence(highest).toInt() + 1));
    if (!validSequence(GetVoucherSequence()))
        return refuseSequence(db);
    return inDateOrder ? checkDateOrder(db, *this, QString(), values[1].first()) : 1;
}

int CheckVoucherClassRules(CQodbs* db, const CQords& voucherClass, const QList<CQords>& lines)
{
    if (lines.isEmpty())
        return 1;
    db->SetErrorText(QString());
    const int mode = db->GetKind();
    QString found[3][2];
    for (const CQords& line : lines) {
        const QString& account = line.GetStr(CCwBill::ColAccount);
        const bool debit = line.GetLong(CCwBill::ColDirection) == 1;
        for (int side = 0; side < 3; ++side) {
            if ((side == 0 && !debit) || (side == 1 && debit))
                continue;
            for (int kind = 0; kind < 2; ++kind) {
                const QString& list = voucherClass.GetStr(CCerCls::ColDebitNot + side * 2 + kind);
                if (found[side][kind].isEmpty() && !list.isEmpty() && AllItemsMatchPatterns(account, list, mode))
                    found[side][kind] = account;
            }
        }
    }
    const char* const sides[] = {"借方", "贷方", "凭证"};
    QStringList violations;
    for (int side = 0; side < 3; ++side) {
        const QString name = QString::fromUtf8(sides[side]);
        const QString& mustNot = voucherClass.GetStr(CCerCls::ColDebitNot + side * 2);
        const QString& must = voucherClass.GetStr(CCerCls::ColDebitNot + side * 2 + 1);
        if (!mustNot.isEmpty() && !found[side][0].isEmpty())
            violations << QStringLiteral("%1必无科目：%2，但此凭证却有：%3科目").arg(name, mustNot, found[side][0]);
        if (!must.isEmpty() && found[side][1].isEmpty())
            violations << QStringLiteral("%1必有科目：%2，但此凭证没有").arg(name, must);
    }
    if (violations.isEmpty())
        return 1;
    return refuse(db, QStringLiteral("此凭证与%1字类凭证的科目限制相违背：\n%2！")
                          .arg(voucherClass.GetStr(CCerCls::ColLetters), violations.join(QStringLiteral("、"))));
}

int CCwBill::FindAdjacentVoucher(CQodbs* db, CQords& current, int direction)
{
    LedgerSelection neighbours;
    neighbours.beyond = direction == 0 ? -1 : 1;
    neighbours.beyondMonth = current.GetStr(ColMonth);
    neighbours.beyondNumber = current.GetStr(ColNumber);
    const QString letters = GetVoucherClassLetters(current.GetStr(ColNumber));
    if (!letters.isEmpty())
        neighbours.numberLetters = letters;
    if (GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0) {
        // The unit with its sub-units, and the vouchers without one where units are not strict.
        neighbours.unit = current.GetUnit();
        neighbours.rowsWithoutUnit = !IsUnitStrict(QoLedgerDir1);
    }
    const QString where = QStringLiteral("Where ") + BuildLedgerWhere(neighbours).Inline();
    QList<CQords> rows;
    if (SelectDirectory(db, 1, where, QStringLiteral("Order By TT,CER"), rows) < 0)
        return 0;
    if (rows.isEmpty()) {
        db->SetErrorText(QStringLiteral("已经是最%1一张了！").arg(direction == 0 ? QStringLiteral("前") : QStringLiteral("后")));
        return 0;
    }
    current.Copy(direction == 0 ? rows.last() : rows.first());
    return 1;
}

void GroupLinesByUnit(const QList<CQords>& lines, QList<QList<CQords>>& groups)
{
    groups.clear();
    for (const QList<int>& indexes : unitGroups(lines)) {
        QList<CQords> group;
        for (const int i : indexes)
            group << lines.at(i);
        groups << group;
    }
}

namespace {

// The most accounts read in one statement: each brings a condition of its own.
constexpr qsizetype kAccountsTogether = 100;

// The rows of the lines' leaf accounts, by unit and code.
using LineAccounts = QHash<QPair<QString, QString>, CQords>;

// A voucher's lines name a few accounts, which every save reads: up to this many are a kept
// read, one text for each count of codes; more are written into a text of their own.
constexpr qsizetype kAccountsKept = 8;

// The condition that code is a leaf account of unit, with "?" for its values (appended to
// values in their order): the conditions of the look-up of one account and of the count of the
// accounts under it, as GetCodeWhere words them with the values written in.
QString boundLeafCondition(const CQoPrj& prototype, int book, const QString& table, const QString& unit,
                           const QString& code, QVariantList& values)
{
    const QString unitField = prototype.GetFieldNameByKind(QoKindUnit);
    const QString codeField = prototype.GetFieldNameByKind(QoKindCode);
    const QString unitCondition = !prototype.IsUnitStrict(book) && !unit.isEmpty()
                                    ? QStringLiteral("(%1=? Or %1='' Or %1 Is NULL)").arg(unitField)
                                    : unitField + QStringLiteral("=?");
    values << unit << code << unit << code;
    QString under = QStringLiteral("%1 And %2<>?").arg(unitCondition, codeField);
    if (prototype.IsHierarchical()) {
        under += QStringLiteral(" And %1 Like ?").arg(codeField) + QLatin1String(kLikeEscape);
        values << EscapeLikePrefix(code) + u'%';
    }
    return QStringLiteral("(%1 And %2=? And Not Exists (Select 1 From %3 Where %4))")
        .arg(unitCondition, codeField, table, under);
}

// The accounts that the lines of unit name, read together where each is a leaf: one statement
// rather than two a line, its conditions those of the look-up of one account and of the count
// of the accounts under it. An account left out (under others, not found, or stored otherwise
// than the line names it) is looked up on its own by the check, which then words its refusal
// as ever. false when the statement fails.
bool readLineAccounts(CQodbs* db, int book, const QString& unit, const QList<CQords>& lines, LineAccounts& accounts)
{
    QStringList codes;
    QSet<QString> named;
    // Codes that an engine may take for one another (by case or trailing blanks) are each
    // looked up on their own: a row is then always the one of the code whose conditions it met.
    QSet<QString> alike;
    for (const CQords& line : lines) {
        const QString& code = line.GetStr(CCwBill::ColAccount);
        if (line.GetUnit() == unit && !code.isEmpty() && !named.contains(code)) {
            named.insert(code);
            codes << code;
            alike.insert(code.trimmed().toCaseFolded());
        }
    }
    if (alike.size() != codes.size())
        return true;
    const CQoPrj prototype;
    const QString table = prototype.GetTableName(book);
    const bool kept = codes.size() <= kAccountsKept;
    for (qsizetype from = 0; from < codes.size(); from += kAccountsTogether) {
        const QStringList part = codes.mid(from, kAccountsTogether);
        QStringList leaves;
        QVariantList values;
        for (const QString& code : part) {
            if (kept) {
                leaves << boundLeafCondition(prototype, book, table, unit, code, values);
                continue;
            }
            const QString under =
                QStringLiteral("Not Exists (Select 1 From %1 %2)").arg(table, prototype.GetCodeWhere(book, unit, &code, 3));
            leaves << u'(' + CombineConditions(0, prototype.GetCodeWhere(book, unit, &code, 0), under, 2) + u')';
        }
        CQoPrj reader;
        QList<CQords> rows;
        const QString where = QStringLiteral("Where ") + leaves.join(QStringLiteral(" Or ")) + prototype.GetOrderBy(0);
        if ((kept ? CQordsSql::SelectKept(reader, db, book, where, values, &rows)
                  : CQordsSql::Select(reader, db, book, where, &rows))
            < 0)
            return false;
        // The first row of a code in the look-up's order, as the look-up of the one account keeps.
        for (const CQords& row : std::as_const(rows)) {
            const QString code = row.GetCode();
            if (named.contains(code) && !accounts.contains({unit, code}))
                accounts.insert({unit, code}, row);
        }
    }
    return true;
}

// CheckVoucherEntries with the accounting parameters read already.
int checkEntries(const CCwBill& reference, CQodbs* db, int book, QList<CQords>& lines, bool full,
                 const QStringList& parameters)
{
    if (book == 2)
        full = false;
    const QString word = book == 2 ? QStringLiteral("单据") : QStringLiteral("凭证");
    auto fail = [&](const QString& message) {
        return refuse(db, word + reference.FormatVoucherKey(db) + QStringLiteral("，") + message);
    };
    if (lines.isEmpty())
        return fail(QStringLiteral("无记录"));
    int debit[2] = {0, 0};
    int credit[2] = {0, 0};
    // The lines of a voucher mostly share their unit, which is checked once.
    QSet<QString> leafUnits;
    LineAccounts accounts;
    for (CQords& line : lines) {
        const QString unit = line.GetUnit();
        const QString& account = line.GetStr(CCwBill::ColAccount);
        if (full && line.GetStr(CCwBill::ColSummary).trimmed().isEmpty())
            return fail(QStringLiteral("有空摘要的分录行"));
        if (!leafUnits.contains(unit)) {
            if (!CheckLeafUnit(unit, db))
                return fail(db->GetLastError());
            leafUnits.insert(unit);
            if (!readLineAccounts(db, book, unit, lines, accounts))
                return 0;
        }
        CQoPrj acc;
        const auto known = accounts.constFind({unit, account});
        if (known != accounts.cend()) {
            acc.Copy(*known);
        } else {
            const int under = acc.CountByCode(db, book, unit, account, 3);
            if (under < 0)
                return 0;
            if (under > 0)
                return fail(QStringLiteral("%1不是末级科目").arg(account));
            const int found = acc.FindByUnitCode(db, book, unit, account, 0);
            if (found < 0)
                return 0;
            if (found == 0)
                return fail(QStringLiteral("%1不存在").arg(account));
        }
        const int cls = acc.GetAttribute(1);
        line.GetLong(CCwBill::ColClass) = cls;
        const int part = cls >= 7 ? 1 : 0;
        if (line.GetLong(CCwBill::ColDirection) > 0)
            ++debit[part];
        else
            ++credit[part];
        const bool anyAux = CCwBill(line).HasAuxiliaryCodes() != 0;
        if (acc.CountAuxiliaryGroups() > 0) {
            if (!anyAux)
                return fail(account + QStringLiteral("带辅助核算模式，但记录中却没有辅助科目！"));
            for (int g = 0; g < kQoAuxGroups; ++g) {
                // Any mode digit 1 to 9 carries the group.
                const bool carried = acc.GetAuxiliaryModeAt(g) != 0;
                if (carried != !line.GetStr(CCwBill::ColAux0 + g).isEmpty()) {
                    QMap<int, CQoPrj> defined;
                    LoadAuxiliaryGroups(db, defined);
                    const QList<CQords> groups(defined.cbegin(), defined.cend());
                    return fail(QStringLiteral("科目%1的辅助核算模式“%2”与实际科目“%3”不匹配")
                                    .arg(account, acc.GetAuxiliaryGroupNames(groups), CCwBill(line).AccountKey()));
                }
            }
            for (int g = 0; g < kQoAuxGroups; ++g) {
                if (acc.GetAuxiliaryModeAt(g) == 0)
                    continue;
                const QString& code = line.GetStr(CCwBill::ColAux0 + g);
                CQoPrj subject;
                const int subUnder = subject.CountByCode(db, QoAccountSubjects + g, unit, code, 3);
                if (subUnder < 0)
                    return 0;
                if (subUnder > 0)
                    return fail(code + QStringLiteral("不是末级科目"));
                const int subFound = subject.FindByUnitCode(db, QoAccountSubjects + g, unit, code, 0);
                if (subFound < 0)
                    return 0;
                if (subFound == 0)
                    return fail(QStringLiteral("%1组辅助科目%2不存在！").arg(QChar(u'A' + g)).arg(code));
            }
        } else if (anyAux) {
            return fail(account + QStringLiteral("不带辅助核算模式，但记录中却有辅助科目！"));
        }
        if (full && std::fabs(line.GetDouble(CCwBill::ColAmount)) < 0.001
            && std::fabs(line.GetDouble(CCwBill::ColQuantity)) < 1e-7
            && std::fabs(line.GetDouble(CCwBill::ColForeign)) < 1e-7)
            return fail(QStringLiteral("科目%1的金额为零！").arg(account));
    }
    const bool both = debit[0] + credit[0] > 0 && debit[1] + credit[1] > 0;
    const char* const parts[] = {"财务", "预算"};
    if (full && parameters.value(QoParamOneSidedVouchers).trimmed().toInt() == 0) {
        for (int part = 0; part < 2; ++part) {
            if (debit[part] + credit[part] == 0)
                continue;
            const QString label = both ? QString::fromUtf8(parts[part]) + QStringLiteral("类分录") : QString();
            if (debit[part] == 0)
                return fail(QStringLiteral("%1没有%2方分录").arg(label, QStringLiteral("借")));
            if (credit[part] == 0)
                return fail(QStringLiteral("%1没有%2方分录").arg(label, QStringLiteral("贷")));
        }
    }
    if (full)
        return CCwBill(reference).CheckVoucherBalance(db, lines) ? 1 : 0;
    OrderLinesByAccountPart(db, lines);
    return 1;
}

} // namespace

int CheckVoucherEntries(const CCwBill& reference, CQodbs* db, int book, QList<CQords>& lines, bool full)
{
    return checkEntries(reference, db, book, lines, full, GetAccountingParameters(QoModuleAccounting, db));
}

int CCwBill::CheckVoucherPerUnit(CQodbs* db, int book, QList<CQords>& lines, bool full)
{
    // One reading of the parameters for the whole check.
    const QStringList parameters = GetAccountingParameters(QoModuleAccounting, db);
    if (parameters.value(QoParamOneUnitPerVoucher).trimmed().toInt() != 0 || !full || lines.isEmpty())
        return checkEntries(*this, db, book, lines, full, parameters);
    for (const QList<int>& indexes : unitGroups(lines)) {
        QList<CQords> group;
        for (const int i : indexes)
            group << lines.at(i);
        if (!checkEntries(CCwBill(group.first()), db, book, group, full, parameters)) {
            const QString key = unitKeyText(db, group.first().GetUnit());
            if (!key.isEmpty())
                db->SetErrorText(key + QStringLiteral("：") + db->GetLastError());
            return 0;
        }
        for (int k = 0; k < indexes.size(); ++k)
            lines[indexes.at(k)].GetLong(ColClass) = group.at(k).GetLong(ColClass);
    }
    return 1;
}

int CCwBill::CheckBalancePerUnit(CQodbs* db, QList<CQords>& lines)
{
    if (GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0 || lines.isEmpty())
        return CheckVoucherBalance(db, lines) ? 1 : 0;
    for (const QList<int>& indexes : unitGroups(lines)) {
        QList<CQords> group;
        for (const int i : indexes)
            group << lines.at(i);
        if (!CCwBill(group.first()).CheckVoucherBalance(db, group)) {
            const QString key = unitKeyText(db, group.first().GetUnit());
            if (!key.isEmpty())
                db->SetErrorText(key + QStringLiteral("：") + db->GetLastError());
            return 0;
        }
    }
    return 1;
}

bool CCwBill::CheckVoucherBalance(CQodbs* db, const QList<CQords>& lines)
{
    double sums[2] = {0, 0};
    bool mixed = false;
    for (const CQords& line : lines) {
        const int part = line.GetLong(ColClass) >= 7 ? 1 : 0;
        sums[part] += line.GetLong(ColDirection) * line.GetDouble(ColAmount);
        if (part != (lines.first().GetLong(ColClass) >= 7 ? 1 : 0))
            mixed = true;
    }
    const char* const parts[] = {"财务", "预算"};
    for (int part = 0; part < 2; ++part) {
        if (std::fabs(sums[part]) >= 0.001) {
            db->SetErrorText(QStringLiteral("凭证") + FormatVoucherKey(db) + QStringLiteral("，")
                             + (mixed ? QString::fromUtf8(parts[part]) + QStringLiteral("类分录") : QString())
                             + QStringLiteral("借贷不平"));
            return false;
        }
    }
    return true;
}

void RemoveNonOrdinaryAccountLines(CQodbs* db, int book, QList<CQords>& lines)
{
    for (int i = 0; i < lines.size();) {
        CQoPrj acc;
        if (acc.FindByUnitCode(db, book, lines.at(i).GetUnit(), lines.at(i).GetStr(CCwBill::ColAccount), 0) <= 0
            || acc.GetAttribute(0) != 0)
            lines.removeAt(i);
        else
            ++i;
    }
}
