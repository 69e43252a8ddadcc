#include "importers/CwChg.h"

#include "exchange/ImportChecks.h"

#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/QoDbDriver.h"
#include "foundation/database/Qodbs.h"

#include <QHash>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// The rows of a source statement, one call per row; false (with the reason listed) when the
// source cannot answer it.
bool readKisRows(CQodbs* source, const QString& sql, QStringList& passedOver,
                 const std::function<void(const CQoRowView&)>& row)
{
    if (source->ForEachRow(sql, row) < 0) {
        passedOver << QStringLiteral("源数据读取失败：%1").arg(source->GetLastError());
        return false;
    }
    return true;
}

QString kisText(const CQoRowView& row, int column)
{
    return QString::fromUtf8(row.Text(column)).trimmed();
}

double kisNumber(const CQoRowView& row, int column)
{
    return row.Number(column);
}

int kisInt(const CQoRowView& row, int column)
{
    return int(std::lround(row.Number(column)));
}

bool kisHasTable(CQodbs* source, const QString& table)
{
    return source->TableOrColumnExists(table) == 1;
}

// The source's classes on this system's groups: its classes 2, 1, 3 and 6 are the fixed groups
// 0, 2, 1 and 3 (which keep their own names), the others keep their numbers; class 0 is none.
int kisGroup(int cls)
{
    switch (cls) {
    case 2:
        return 0;
    case 1:
        return 2;
    case 3:
        return 1;
    case 6:
        return 3;
    case 0:
        return -1;
    default:
        return cls;
    }
}

bool isKisGroup(int group)
{
    return group >= 0 && group < kQoAuxGroups;
}

// One voucher of the source: the lines of one period, number, class and date.
struct KisVoucher {
    int period = 0;
    int number = 0;
    QString letters;
    QString date;
    int attachments = 0;
    QString preparer;
    QString poster;
    QString summary;
};

QString kisQuantityKey(int period, const QString& account, int cls, const QString& item)
{
    return QStringLiteral("%1\t%2\t%3\t%4").arg(QString::number(period), account, QString::number(cls), item);
}

// What tells one voucher's lines from another's: its period, number, class and date.
struct KisVoucherKey {
    int period = 0;
    int number = 0;
    QString letters;
    QString date;
    bool operator==(const KisVoucherKey&) const = default;
};

size_t qHash(const KisVoucherKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.period, key.number, key.letters, key.date);
}

// The business month of a period of the set: periods count on from the set's first year.
int kisMonth(int period)
{
    return (period - 1) % 12 + 1;
}

QString kisDate(QString date)
{
    return date.remove(u' ').remove(u'\t').remove(u'\r').remove(u'\n');
}

// The auxiliary classes (not class 0) and their items.
void readKisClasses(CQodbs* source, CQoConvertedBook& book, QStringList& passedOver)
{
    QList<int> classes;
    QStringList names;
    readKisRows(source, QStringLiteral("select FClsID,rtrim(FClsName) From GLCls Where FClsID<>0"), passedOver,
                [&](const CQoRowView& rs) {
                    classes << kisInt(rs, 0);
                    names << kisText(rs, 1);
                });
    for (int n = 0; n < classes.size(); ++n) {
        const int cls = classes.at(n);
        CQoBookItemClass itemClass;
        itemClass.group = kisGroup(cls);
        readKisRows(source,
                    QStringLiteral("select rtrim(FObjID),rtrim(FObjName) From GLObj Where FLevel<>0 And FClsID=%1 "
                                   "Order By FObjID")
                        .arg(cls),
                    passedOver, [&](const CQoRowView& rs) {
                        itemClass.codes << kisText(rs, 0);
                        itemClass.names << kisText(rs, 1);
                    });
        if (!isKisGroup(itemClass.group)) {
            passedOver << QStringLiteral("核算项目类别%1“%2”：类别号超出范围，%3个项目未转换")
                              .arg(QString::number(cls), names.at(n), QString::number(itemClass.codes.size()));
            continue;
        }
        // The fixed groups keep this system's names.
        if (itemClass.group >= 4)
            itemClass.name = names.at(n);
        book.itemClasses << itemClass;
    }
}

// The chart of accounts.
void readKisAccounts(CQodbs* source, CQoConvertedBook& book, QStringList& passedOver)
{
    readKisRows(source,
                QStringLiteral("select FQtyAux,iif(FClsID Is NULL,-1,FClsID),rtrim(FAcctID),rtrim(FAcctName),"
                               "rtrim(FDC),rtrim(FUnit) from GLAcct order by FAcctID"),
                passedOver, [&](const CQoRowView& rs) {
                    CQoBookAccount account;
                    account.code = kisText(rs, 2);
                    if (account.code.isEmpty())
                        return;
                    const QString name = kisText(rs, 3);
                    account.name = name.isEmpty() ? QStringLiteral("未命名") : name;
                    // Only a capital C marks a credit account.
                    account.direction = kisText(rs, 4) == u"C" ? -1 : 1;
                    account.quantityUnit = kisText(rs, 5);
                    account.quantities = kisInt(rs, 0) != 0;
                    const int cls = kisInt(rs, 1);
                    const int group = cls > 0 ? kisGroup(cls) : -1;
                    if (isKisGroup(group))
                        account.groups << group;
                    else if (cls > 0)
                        passedOver << QStringLiteral("科目%1的核算项目类别%2超出范围，未设辅助核算").arg(account.code, QString::number(cls));
                    book.chart << account;
                });
}

// The balances of the year's earliest period that has any; quantities read once.
void readKisOpenings(CQodbs* source, CQoConvertedBook& book, int first, int last, QStringList& passedOver)
{
    const QString range = QStringLiteral(" And FPeriod>=%1 And FPeriod<=%2)").arg(first).arg(last);
    QHash<QString, double> quantities;
    if (kisHasTable(source, QStringLiteral("GLQtyBal"))) {
        readKisRows(source,
                    QStringLiteral("SELECT FPeriod,rtrim(FAcctID),FClsID,rtrim(FObjID),"
                                   "sum(iif(FBegQty Is Null,0,FBegQty)) FROM GLQtyBal WHERE (FPeriod>=%1"
                                   " And FPeriod<=%2) Group By FPeriod,rtrim(FAcctID),FClsID,rtrim(FObjID)")
                        .arg(first)
                        .arg(last),
                    passedOver, [&](const CQoRowView& rs) {
                        // No class is 0 or null here, -1 on the balance row: one key for all.
                        const int cls = kisInt(rs, 2) > 0 ? kisInt(rs, 2) : -1;
                        quantities[kisQuantityKey(kisInt(rs, 0), kisText(rs, 1), cls, kisText(rs, 3))] +=
                            kisNumber(rs, 4);
                    });
    }
    readKisRows(source,
                QStringLiteral("SELECT iif(FClsID > 0,FClsID,-1),FPeriod,FBegBal,rtrim(FAcctID),rtrim(FObjID) FROM GLBal"
                               " WHERE FCyID='RMB' And FPeriod In (SELECT min(FPeriod) FROM GLBal WHERE FCyID='RMB'")
                    + range,
                passedOver, [&](const CQoRowView& rs) {
                    const int cls = kisInt(rs, 0);
                    CQoBookOpening opening;
                    opening.amount = kisNumber(rs, 2);
                    opening.account = kisText(rs, 3);
                    const int group = cls > 0 ? kisGroup(cls) : -1;
                    // A class no group takes names no item: the account's own row.
                    if (isKisGroup(group)) {
                        opening.group = group;
                        opening.item = kisText(rs, 4);
                    }
                    opening.quantity = quantities.value(kisQuantityKey(kisInt(rs, 1), opening.account, cls, kisText(rs, 4)));
                    book.openings << opening;
                });
}

// What tells one voucher of the source from another: its period, day as stored, class and
// number, each of which may be null (a null is a value of its own, below every other).
struct KisVoucherGroup {
    double period = 0;
    bool dateNull = false;
    QByteArray date;
    bool lettersNull = false;
    QByteArray letters;
    bool numberNull = false;
    double number = 0;
    bool operator==(const KisVoucherGroup&) const = default;
};

size_t qHash(const KisVoucherGroup& key, size_t seed = 0)
{
    return qHashMulti(seed, key.period, key.dateNull, key.date, key.lettersNull, key.letters, key.numberNull, key.number);
}

// Texts compared byte by byte, as the engine compares them.
int compareKisBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype shorter = std::min(a.size(), b.size());
    if (const int common = shorter > 0 ? std::memcmp(a.data(), b.data(), size_t(shorter)) : 0; common != 0)
        return common;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The order the source's grouping by period, day, class and number gives: nulls first, numbers
// by value, texts byte by byte.
bool kisGroupBefore(const KisVoucherGroup& a, const KisVoucherGroup& b)
{
    if (a.period != b.period)
        return a.period < b.period;
    if (a.dateNull != b.dateNull)
        return a.dateNull;
    if (const int c = compareKisBytes(a.date, b.date); c != 0)
        return c < 0;
    if (a.lettersNull != b.lettersNull)
        return a.lettersNull;
    if (const int c = compareKisBytes(a.letters, b.letters); c != 0)
        return c < 0;
    if (a.numberNull != b.numberNull)
        return a.numberNull;
    return a.number < b.number;
}

// The largest of a voucher's texts, as the engine's max gives it: a null counts as none.
void keepKisMax(QByteArray& kept, QByteArrayView text)
{
    if (compareKisBytes(text, kept) > 0)
        kept = text.toByteArray();
}

// The vouchers. A voucher dated outside the year is listed here; the others go to the book,
// which gives a voucher whose number its month holds already, or which no voucher number of
// this system takes, the next number of its class.
void readKisVouchers(CQodbs* source, CQoConvertedBook& book, int first, int last, QStringList& passedOver)
{
    // The vouchers and their lines in one reading of the lines, in their order. A voucher is
    // the lines of one period, stored day, class and number, with the largest attachment
    // count, preparer, poster and summary of its lines; the vouchers go in the order of
    // those four. A voucher's lines are found by its period, number, class and day, so two
    // vouchers of one number keep their own lines.
    struct Gathered {
        KisVoucherGroup group;
        KisVoucher voucher;
        double attachments = 0;
        QByteArray preparer;
        QByteArray poster;
        QByteArray summary;
        qsizetype lines = -1; // the voucher's lines in lineLists
    };
    QList<Gathered> gathered;
    QHash<KisVoucherGroup, qsizetype> places;
    QList<QList<CQoBookLine>> lineLists;
    QHash<KisVoucherKey, qsizetype> linesOf;
    // The lines of a voucher mostly follow one another: the voucher of the line before is
    // tried first, without a key made.
    qsizetype previous = -1;
    const auto ofPrevious = [&](const CQoRowView& rs) {
        if (previous < 0)
            return false;
        const KisVoucherGroup& key = gathered.at(previous).group;
        const bool numberNull = rs.Number(15) != 0;
        return key.period == rs.Number(0) && key.numberNull == numberNull
               && (numberNull || key.number == rs.Number(1)) && key.dateNull == (rs.Number(12) != 0)
               && key.lettersNull == (rs.Number(14) != 0) && compareKisBytes(key.date, rs.Text(13)) == 0
               && compareKisBytes(key.letters, rs.Text(2)) == 0;
    };
    const auto placeOf = [&](const CQoRowView& rs) -> qsizetype {
        KisVoucherGroup key;
        key.period = rs.Number(0);
        key.numberNull = rs.Number(15) != 0;
        key.number = key.numberNull ? 0 : rs.Number(1);
        key.dateNull = rs.Number(12) != 0;
        key.date = rs.Text(13).toByteArray();
        key.lettersNull = rs.Number(14) != 0;
        key.letters = rs.Text(2).toByteArray();
        auto place = places.constFind(key);
        if (place == places.cend()) {
            Gathered g;
            g.group = key;
            g.voucher.period = kisInt(rs, 0);
            g.voucher.number = kisInt(rs, 1);
            g.voucher.date = kisDate(kisText(rs, 3));
            g.voucher.letters = kisText(rs, 2);
            g.attachments = rs.Number(16);
            place = places.insert(key, gathered.size());
            const KisVoucherKey linesKey{g.voucher.period, g.voucher.number, g.voucher.letters, g.voucher.date};
            const auto known = linesOf.constFind(linesKey);
            if (known != linesOf.cend()) {
                g.lines = *known;
            } else {
                g.lines = lineLists.size();
                lineLists.append(QList<CQoBookLine>());
                linesOf.insert(linesKey, g.lines);
            }
            gathered << g;
        }
        return *place;
    };
    readKisRows(source,
                QStringLiteral("select FPeriod,FNum,rtrim(FGroup),Format(FDate,'yyyymmdd'),iif(FClsID > 0,FClsID,-1),"
                               "iif(FQty is NULL,0,FQty),CDbl(FFcyAmt),CDbl(FDebit),CDbl(FCredit),rtrim(FAcctID),"
                               "rtrim(FExp),rtrim(FObjID),FDate Is Null,FDate,FGroup Is Null,FNum Is Null,FAttachment,"
                               "FPreparer,FPoster,FExp\tfrom GlVch where FPeriod>=%1 and FPeriod<=%2\tOrder By FEntryID")
                    .arg(first)
                    .arg(last),
                passedOver, [&](const CQoRowView& rs) {
                    if (!ofPrevious(rs))
                        previous = placeOf(rs);
                    Gathered& g = gathered[previous];
                    g.attachments = std::max(g.attachments, rs.Number(16));
                    keepKisMax(g.preparer, rs.Text(17));
                    keepKisMax(g.poster, rs.Text(18));
                    keepKisMax(g.summary, rs.Text(19));

                    CQoBookLine line;
                    line.quantity = kisNumber(rs, 5);
                    line.foreign = kisNumber(rs, 6);
                    line.debit = kisNumber(rs, 7);
                    line.credit = kisNumber(rs, 8);
                    line.account = kisText(rs, 9);
                    line.summary = kisText(rs, 10);
                    const int cls = kisInt(rs, 4);
                    const int group = cls > 0 ? kisGroup(cls) : -1;
                    const QString item = kisText(rs, 11);
                    if (isKisGroup(group) && !item.isEmpty()) {
                        line.items = QStringList(group + 1, QString());
                        line.items[group] = item;
                    }
                    lineLists[g.lines] << line;
                });
    if (gathered.isEmpty())
        return;
    std::sort(gathered.begin(), gathered.end(),
              [](const Gathered& a, const Gathered& b) { return kisGroupBefore(a.group, b.group); });

    const QString yearText = QString::number(book.year);
    for (Gathered& g : gathered) {
        KisVoucher& v = g.voucher;
        v.attachments = int(std::lround(g.attachments));
        v.preparer = QString::fromUtf8(g.preparer).trimmed();
        v.poster = QString::fromUtf8(g.poster).trimmed();
        v.summary = QString::fromUtf8(g.summary).trimmed();
        if (v.date.size() != 8 || !v.date.startsWith(yearText)) {
            passedOver << QStringLiteral("凭证 第%1期 %2：日期“%3”不在%4年度，未转换")
                              .arg(QString::number(v.period), v.letters + QString::number(v.number), v.date, yearText);
            continue;
        }
        CQoBookVoucher voucher;
        voucher.date = v.date;
        voucher.period = kisMonth(v.period);
        voucher.letters = v.letters;
        voucher.number = v.number;
        voucher.maker = v.preparer;
        voucher.reviewer = v.poster;
        voucher.cashierKept = true;
        voucher.attachments = v.attachments;
        voucher.lines = lineLists.at(g.lines);
        // A line without a summary takes the voucher's.
        for (CQoBookLine& line : voucher.lines) {
            if (line.summary.isEmpty())
                line.summary = v.summary;
        }
        book.vouchers << voucher;
    }
}

// The cashier's openings and journal.
void readKisJournal(CQodbs* source, CQoConvertedBook& book, int first, int last, QStringList& passedOver)
{
    if (kisHasTable(source, QStringLiteral("TRBankJnlBal"))) {
        readKisRows(source,
                    QStringLiteral("SELECT FBegBal,rtrim(FAcctID) FROM TRBankJnlBal WHERE FCyID='RMB' And FPeriod In "
                                   "(SELECT min(FPeriod) FROM TRBankJnlBal WHERE FCyID='RMB' And FPeriod>=%1 And "
                                   "FPeriod<=%2)")
                        .arg(first)
                        .arg(last),
                    passedOver, [&](const CQoRowView& rs) {
                        CQoBookOpening opening;
                        opening.book = 2;
                        opening.amount = kisNumber(rs, 0);
                        opening.account = kisText(rs, 1);
                        book.openings << opening;
                    });
    }
    if (!kisHasTable(source, QStringLiteral("TRBankJnl")))
        return;
    const QString dateText = source->GetEngine() == QoSqlEngine::Access ? QStringLiteral("Format(FDate,'yyyymmdd')")
                                                                         : QStringLiteral("CONVERT(varchar(100), FDate, 112)");
    readKisRows(source,
                QStringLiteral("Select FPeriod,FNum,CDbl(FDate),CDbl(FDebit),CDbl(FCredit),rtrim(FAcctID),rtrim(FGroup),"
                               "rtrim(FExp),rtrim(FHandler),%1 From TRBankJnl where FPeriod>=%2 and FPeriod<=%3")
                    .arg(dateText)
                    .arg(first)
                    .arg(last),
                passedOver, [&](const CQoRowView& rs) {
                    CQoBookVoucher row;
                    row.book = 2;
                    QString date = kisText(rs, 9);
                    date.remove(u' ').replace(u'/', u'0');
                    row.date = date.left(8);
                    row.period = kisMonth(kisInt(rs, 0));
                    row.letters = kisText(rs, 6);
                    row.number = kisInt(rs, 1);
                    row.maker = kisText(rs, 8);
                    CQoBookLine line;
                    line.account = kisText(rs, 5);
                    line.summary = kisText(rs, 7);
                    line.debit = kisNumber(rs, 3);
                    line.credit = kisNumber(rs, 4);
                    row.lines << line;
                    book.vouchers << row;
                });
}

} // namespace

bool CCwChg::ConvertJindieKis(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (!source || !target)
        return false;
    CQoShowErrors quietSource(source, false);
    CQoShowErrors quietTarget(target, false);
    int firstYear = 0;
    if (source->QueryInt(QStringLiteral("max(FCurrYear) From GLPref"), firstYear) <= 0 || firstYear < 1900) {
        target->SetErrorText(QStringLiteral("数据文件“%1”不是金蝶KIS账套：%2")
                                 .arg(source->GetDataFileName(true), source->GetLastError()));
        return false;
    }
    const int offset = year - firstYear;
    const int first = 12 * offset + 1;
    const int last = 12 * offset + 12;

    // Lines whose period lies in no year the set may list are listed once, with its set-up year.
    if (year == firstYear) {
        const qint64 lastPeriod = LastSourcePeriod(firstYear);
        for (const char* table : {"GlVch", "GLBal", "TRBankJnl", "TRBankJnlBal"}) {
            const QString name = QString::fromLatin1(table);
            int outside = 0;
            if (kisHasTable(source, name)
                && source->QueryInt(QStringLiteral("Count(*) From %1 Where FPeriod<1 Or FPeriod>%2").arg(name).arg(lastPeriod),
                                    outside)
                       > 0
                && outside > 0)
                passedOver << QStringLiteral("%1：%2行的会计期间不在%3年至%4年内，未转换")
                                  .arg(name)
                                  .arg(outside)
                                  .arg(firstYear)
                                  .arg(firstYear + (lastPeriod - 1) / 12);
        }
    }

    CQoConvertedBook book;
    book.year = year;
    book.unitName = source->GetText(QStringLiteral("max(FCompany) From GLPref"));
    book.sourceFile = source->GetDataFileName(true);
    // The forms of a KIS set: its own voucher numbers kept where this system takes them, long
    // summaries, item lines under their main line, the cashier's journal, and balances kept on
    // parent accounts beside their sub-accounts' and items'.
    book.vouchersRenumbered = true;
    book.summariesCut = true;
    book.linesUnderMainLines = true;
    book.cashierJournal = true;
    book.openingsOffLeavesQuiet = true;

    // The operators, from the users, else from the vouchers: posters, then preparers.
    if (kisHasTable(source, QStringLiteral("SysUsers")))
        readKisRows(source, QStringLiteral("Select distinct rtrim(FUser) From SysUsers"), passedOver,
                    [&book](const CQoRowView& rs) { book.operators << kisText(rs, 0); });
    book.operators.removeAll(QString());
    if (book.operators.isEmpty() && kisHasTable(source, QStringLiteral("GlVch"))) {
        for (const char* column : {"FPoster", "FPreparer"}) {
            const QString c = QString::fromLatin1(column);
            readKisRows(source,
                        QStringLiteral("Select distinct rtrim(%1) From GlVch Where %1<>''").arg(c), passedOver,
                        [&book](const CQoRowView& rs) {
                            const QString name = kisText(rs, 0);
                            if (!name.isEmpty() && !book.operators.contains(name))
                                book.operators << name;
                        });
        }
    }

    if (kisHasTable(source, QStringLiteral("GLCls")) && kisHasTable(source, QStringLiteral("GLObj")))
        readKisClasses(source, book, passedOver);
    readKisAccounts(source, book, passedOver);
    if (kisHasTable(source, QStringLiteral("GLBal")))
        readKisOpenings(source, book, first, last, passedOver);
    if (kisHasTable(source, QStringLiteral("GLVchGroup")))
        readKisRows(source, QStringLiteral("Select distinct rtrim(FGroup),'','' From GLVchGroup"), passedOver,
                    [&book](const CQoRowView& rs) { book.classLetters << kisText(rs, 0); });
    if (kisHasTable(source, QStringLiteral("GlVch")))
        readKisVouchers(source, book, first, last, passedOver);
    readKisJournal(source, book, first, last, passedOver);

    return CheckAndWriteConvertedBook(target, book, passedOver);
}
