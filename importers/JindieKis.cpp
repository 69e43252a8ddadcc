#include "importers/CwChg.h"

#include "exchange/ImportChecks.h"

#include "exchange/ConversionSteps.h"

#include "accounts/CCwPrj.h"
#include "accounts/CQoPrj.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/PathText.h"
#include "ledger/CCwBill.h"
#include "shell/Opr.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <functional>

namespace {

// The rows of a source statement, one call per row; false (with the reason listed) when the
// source cannot answer it.
bool readKisRows(CQodbs* source, const QString& sql, QStringList& passedOver,
                 const std::function<void(const QSqlQuery&)>& row)
{
    QSqlQuery rs;
    if (!source->OpenRecordset(rs, sql)) {
        passedOver << QStringLiteral("源数据读取失败：%1").arg(source->GetLastError());
        return false;
    }
    while (!source->IsEof(rs)) {
        row(rs);
        source->MoveNext(rs);
    }
    source->CloseRecordset(rs);
    return true;
}

QString kisText(const QSqlQuery& rs, int column)
{
    return rs.value(column).toString().trimmed();
}

double kisNumber(const QSqlQuery& rs, int column)
{
    return rs.value(column).isNull() ? 0.0 : rs.value(column).toDouble();
}

int kisInt(const QSqlQuery& rs, int column)
{
    return rs.value(column).isNull() ? 0 : int(std::lround(rs.value(column).toDouble()));
}

bool kisHasTable(CQodbs* source, const QString& table)
{
    return source->TableOrColumnExists(table) == 1;
}

QString kisAmountText(double amount)
{
    return QString::number(amount, 'f', 2);
}

// An item code of the source as the new file has it, each code looked up once.
class KisItemCodes {
public:
    explicit KisItemCodes(CQodbs* target)
        : m_target(target)
    {
    }
    QString Find(int group, const QString& code)
    {
        const QString key = QString::number(group) + u'\t' + code;
        auto found = m_cache.constFind(key);
        if (found != m_cache.cend())
            return *found;
        const QString converted = FindConvertedItem(m_target, group, code);
        m_cache.insert(key, converted);
        return converted;
    }

private:
    CQodbs* m_target;
    QHash<QString, QString> m_cache;
};

// One voucher line of the source, as read.
struct KisLine {
    int group = -1;
    QString item;
    double quantity = 0;
    double foreign = 0;
    double debit = 0;
    double credit = 0;
    QString account;
    QString summary;
};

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

QString kisVoucherKey(int period, int number, const QString& letters, const QString& date)
{
    return QStringLiteral("%1\t%2\t%3\t%4").arg(period).arg(number).arg(letters, date);
}

// A target statement that failed: listed, and the conversion goes on.
void listTargetFailure(CQodbs* target, const QString& what, QStringList& passedOver)
{
    passedOver << QStringLiteral("%1未能写入：%2").arg(what, target->GetLastError());
}

// Step 3: the auxiliary classes (not class 0) and their items; group rows only from class 4 on,
// the first classes fall on the fixed groups every data file has.
void convertKisClasses(CQodbs* source, CQodbs* target, QStringList& passedOver)
{
    QList<int> classes;
    QStringList names;
    readKisRows(source, QStringLiteral("select FClsID,rtrim(FClsName) From GLCls Where FClsID<>0"), passedOver,
                [&](const QSqlQuery& rs) {
                    classes << kisInt(rs, 0);
                    names << kisText(rs, 1);
                });
    for (int n = 0; n < classes.size(); ++n) {
        const int cls = classes.at(n);
        QStringList codes;
        QStringList itemNames;
        readKisRows(source,
                    QStringLiteral("select rtrim(FObjID),rtrim(FObjName) From GLObj Where FLevel<>0 And FClsID=%1 "
                                   "Order By FObjID")
                        .arg(cls),
                    passedOver, [&](const QSqlQuery& rs) {
                        codes << kisText(rs, 0);
                        itemNames << kisText(rs, 1);
                    });
        if (cls < 0 || cls >= kQoAuxGroups) {
            passedOver << QStringLiteral("核算项目类别%1“%2”：类别号超出范围，%3个项目未转换")
                              .arg(QString::number(cls), names.at(n), QString::number(codes.size()));
            continue;
        }
        if (!WriteAuxiliaryClass(target, cls, names.at(n), cls >= 4, codes, itemNames))
            listTargetFailure(target, QStringLiteral("核算项目类别%1“%2”").arg(QString::number(cls), names.at(n)), passedOver);
    }
    if (CQoPrj().RebuildParentCodes(target, QoAccountGroups) == 0)
        listTargetFailure(target, QStringLiteral("核算项目类别的上级代码"), passedOver);
}

// Step 4: the chart of accounts.
void convertKisAccounts(CQodbs* source, CQodbs* target, QStringList& passedOver)
{
    readKisRows(source,
                QStringLiteral("select FQtyAux,iif(FClsID Is NULL,-1,FClsID),rtrim(FAcctID),rtrim(FAcctName),"
                               "rtrim(FDC),rtrim(FUnit) from GLAcct order by FAcctID"),
                passedOver, [&](const QSqlQuery& rs) {
                    const QString code = kisText(rs, 2);
                    if (code.isEmpty())
                        return;
                    CQoPrj account;
                    account.SetCode(code);
                    const QString name = kisText(rs, 3);
                    account.SetName(name.isEmpty() ? QStringLiteral("未命名") : name);
                    // Only a capital C marks a credit account.
                    account.SetInt(CQoPrj::ColDirection, kisText(rs, 4) == u"C" ? -1 : 1);
                    account.GetStr(CQoPrj::ColQuantityUnit) = kisText(rs, 5);
                    if (kisInt(rs, 0) != 0)
                        account.SetAttribute(6, 1);
                    const int cls = kisInt(rs, 1);
                    if (cls >= 0 && !account.SetAuxiliaryMode(cls, 1))
                        passedOver << QStringLiteral("科目%1的核算项目类别%2超出范围，未设辅助核算").arg(code, QString::number(cls));
                    if (CQordsSql::Insert(account, target, QoAccountLedger) != 1)
                        listTargetFailure(target, QStringLiteral("科目%1").arg(code), passedOver);
                });
    if (CQoPrj().RebuildParentCodes(target, QoAccountLedger) == 0)
        listTargetFailure(target, QStringLiteral("科目的上级代码"), passedOver);
    if (FindStandardAccounts(target, false) == 0)
        listTargetFailure(target, QStringLiteral("一级科目的类别"), passedOver);
}

// An opening row the rules leave out is listed when it holds something and its account is not
// in the chart: a parent account's row, or the account row of an account with auxiliary groups,
// repeats what its sub-accounts or items bring.
void writeKisOpening(CQodbs* target, int book, int year, const CCwChgOpening& opening, QStringList& passedOver)
{
    QString reason;
    const int written = WriteOpeningBalance(target, book, year, opening, &reason);
    if (written < 0) {
        listTargetFailure(target, QStringLiteral("%1年初余额 科目%2").arg(book == 2 ? QStringLiteral("出纳") : QString(),
                                                                          opening.account),
                          passedOver);
    } else if (written == 0 && reason == QStringLiteral("notInChart")
               && IsOpeningWorthWriting(opening.amount, opening.quantity, opening.foreign)) {
        passedOver << QStringLiteral("%1年初余额 科目%2 %3：科目不存在")
                          .arg(book == 2 ? QStringLiteral("出纳") : QString(), opening.account,
                               kisAmountText(opening.amount));
    }
}

// Step 6: the balances of the year's earliest period that has any; quantities read once.
void convertKisOpenings(CQodbs* source, CQodbs* target, int year, int first, int last, QStringList& passedOver)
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
                    passedOver, [&](const QSqlQuery& rs) {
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
                passedOver, [&](const QSqlQuery& rs) {
                    CCwChgOpening opening;
                    opening.group = kisInt(rs, 0);
                    opening.amount = kisNumber(rs, 2);
                    opening.account = kisText(rs, 3);
                    opening.item = kisText(rs, 4);
                    opening.quantity =
                        quantities.value(kisQuantityKey(kisInt(rs, 1), opening.account, opening.group, opening.item));
                    writeKisOpening(target, 1, year, opening, passedOver);
                });
}

// Step 8: the vouchers. A voucher whose number the month holds already, or whose number no
// voucher number of this system takes, gets the next free number of its class once every
// voucher that keeps its own number is written; the list names old and new.
void convertKisVouchers(CQodbs* source, CQodbs* target, int year, int first, int last,
                        const CCwChgOperators& operators, QStringList& passedOver)
{
    QList<KisVoucher> vouchers;
    readKisRows(source,
                QStringLiteral("Select FPeriod,FNum,max(iif(FAttachment is null,0,FAttachment)),"
                               "Format(FDate,'yyyymmdd'),rtrim(FGroup),max(FPreparer),max(FPoster),max(FExp)"
                               " From GlVch where FPeriod>=%1 and FPeriod<=%2 Group By FPeriod,FDate,rtrim(FGroup),FNum")
                    .arg(first)
                    .arg(last),
                passedOver, [&](const QSqlQuery& rs) {
                    KisVoucher v;
                    v.period = kisInt(rs, 0);
                    v.number = kisInt(rs, 1);
                    v.attachments = kisInt(rs, 2);
                    v.date = kisText(rs, 3).remove(u' ').remove(u'\t').remove(u'\r').remove(u'\n');
                    v.letters = kisText(rs, 4);
                    v.preparer = kisText(rs, 5);
                    v.poster = kisText(rs, 6);
                    v.summary = kisText(rs, 7);
                    vouchers << v;
                });
    if (vouchers.isEmpty())
        return;

    // The lines of all the year's vouchers in one reading, in their order, by voucher; the
    // date is part of the key, so two vouchers of one number keep their own lines.
    QHash<QString, QList<KisLine>> lines;
    readKisRows(source,
                QStringLiteral("select FPeriod,FNum,rtrim(FGroup),Format(FDate,'yyyymmdd'),iif(FClsID > 0,FClsID,-1),"
                               "iif(FQty is NULL,0,FQty),CDbl(FFcyAmt),CDbl(FDebit),CDbl(FCredit),rtrim(FAcctID),"
                               "rtrim(FExp),rtrim(FObjID)\tfrom GlVch where FPeriod>=%1 and FPeriod<=%2\tOrder By FEntryID")
                    .arg(first)
                    .arg(last),
                passedOver, [&](const QSqlQuery& rs) {
                    KisLine line;
                    line.group = kisInt(rs, 4);
                    line.quantity = kisNumber(rs, 5);
                    line.foreign = kisNumber(rs, 6);
                    line.debit = kisNumber(rs, 7);
                    line.credit = kisNumber(rs, 8);
                    line.account = kisText(rs, 9);
                    line.summary = kisText(rs, 10);
                    line.item = kisText(rs, 11);
                    QString date = kisText(rs, 3);
                    date.remove(u' ').remove(u'\t').remove(u'\r').remove(u'\n');
                    lines[kisVoucherKey(kisInt(rs, 0), kisInt(rs, 1), kisText(rs, 2), date)] << line;
                });

    KisItemCodes items(target);
    const QString yearText = QString::number(year);
    // The book's summary column takes 100 characters: a longer summary is cut rather than the
    // voucher lost, and the list says so.
    constexpr int kSummaryWidth = 100;
    const auto write = [&](const KisVoucher& v, CCwBill header) {
        QList<CQords> rows;
        QString firstSummary;
        bool cut = false;
        for (const KisLine& l : lines.value(kisVoucherKey(v.period, v.number, v.letters, v.date))) {
            CCwBill row(header);
            // The summary's value is bound, so nothing in it needs escaping.
            const QString summary = l.summary.isEmpty() ? v.summary : l.summary;
            cut = cut || summary.size() > kSummaryWidth;
            row.GetStr(CCwBill::ColSummary) = summary.left(kSummaryWidth);
            if (firstSummary.isEmpty() && !l.summary.isEmpty())
                firstSummary = l.summary;
            int direction = 1;
            double amount = 0;
            ConvertLineAmount(l.debit, l.credit, direction, amount);
            row.SetInt(CCwBill::ColDirection, direction);
            row.GetDouble(CCwBill::ColAmount) = amount;
            row.GetDouble(CCwBill::ColQuantity) = l.quantity;
            row.GetDouble(CCwBill::ColForeign) = l.foreign;
            row.GetStr(CCwBill::ColAccount) = l.account;
            for (int c = 0; c < kQoAuxGroups; ++c)
                row.GetStr(CCwBill::ColAux0 + c).clear();
            if (l.group >= 0 && l.group < kQoAuxGroups && !l.item.isEmpty())
                row.GetStr(CCwBill::ColAux0 + l.group) = items.Find(l.group, l.item);
            rows << row;
        }
        header.GetStr(CCwBill::ColSummary) = firstSummary.left(kSummaryWidth);
        const QString what = QStringLiteral("凭证 %1 %2").arg(header.GetStr(CCwBill::ColMonth),
                                                             header.GetStr(CCwBill::ColNumber));
        if (cut)
            passedOver << QStringLiteral("%1：摘要超过%2字，已截短").arg(what, QString::number(kSummaryWidth));
        CCwBill directory(header);
        if (directory.InsertDirectoryRecord(target, 1) != 1) {
            listTargetFailure(target, what, passedOver);
            return;
        }
        QList<CQords> mains;
        OrderVoucherLines(mains, rows);
        if (WriteImportedVoucher(target, header, mains, rows) != 1)
            listTargetFailure(target, what, passedOver);
    };

    QList<QPair<KisVoucher, CCwBill>> renumber;
    QSet<QString> held;
    for (const KisVoucher& v : std::as_const(vouchers)) {
        const QString shownNumber = v.letters + QString::number(v.number);
        if (v.date.size() != 8 || !v.date.startsWith(yearText)) {
            passedOver << QStringLiteral("凭证 第%1期 %2：日期“%3”不在%4年度，未转换")
                              .arg(QString::number(v.period), shownNumber, v.date, yearText);
            continue;
        }
        CCwBill header;
        header.GetStr(CCwBill::ColDate) = v.date;
        header.GetStr(CCwBill::ColMonth) = QString::number(year * 100 + (v.period - 1) % 12 + 1);
        header.GetStr(CCwBill::ColMaker) = operators.CodeOf(v.preparer);
        header.GetStr(CCwBill::ColReviewer) = operators.CodeOf(v.poster);
        header.GetLong(CCwBill::ColAttachments) = v.attachments;
        const QString letters = v.letters.toUpper();
        header.SetVoucherNumber(letters, QString::number(v.number));
        // The new file holds no vouchers but those written here, so the numbers written are
        // the numbers held.
        const QString key = header.GetStr(CCwBill::ColMonth) + u'\t' + header.GetStr(CCwBill::ColNumber);
        if (v.number < 1 || v.number > 9999 || held.contains(key)) {
            renumber << qMakePair(v, header);
            continue;
        }
        held.insert(key);
        write(v, header);
    }
    for (auto& [v, header] : renumber) {
        const QString month = header.GetStr(CCwBill::ColMonth);
        const QString next = header.NextVoucherNumber(target, 1, true, v.letters.toUpper(), month, QString());
        if (next.isEmpty()) {
            listTargetFailure(target, QStringLiteral("凭证 %1 %2%3").arg(month, v.letters, QString::number(v.number)), passedOver);
            continue;
        }
        passedOver << QStringLiteral("凭证 %1 %2%3：凭证号已占用或超出范围，改为%4")
                          .arg(month, v.letters, QString::number(v.number), header.GetStr(CCwBill::ColNumber));
        write(v, header);
    }
}

// Step 11: the cashier's openings and journal.
void convertKisJournal(CQodbs* source, CQodbs* target, int year, int first, int last,
                       const CCwChgOperators& operators, QStringList& passedOver)
{
    if (kisHasTable(source, QStringLiteral("TRBankJnlBal"))) {
        readKisRows(source,
                    QStringLiteral("SELECT FBegBal,rtrim(FAcctID) FROM TRBankJnlBal WHERE FCyID='RMB' And FPeriod In "
                                   "(SELECT min(FPeriod) FROM TRBankJnlBal WHERE FCyID='RMB' And FPeriod>=%1 And "
                                   "FPeriod<=%2)")
                        .arg(first)
                        .arg(last),
                    passedOver, [&](const QSqlQuery& rs) {
                        CCwChgOpening opening;
                        opening.amount = kisNumber(rs, 0);
                        opening.account = kisText(rs, 1);
                        writeKisOpening(target, 2, year, opening, passedOver);
                    });
    }
    if (!kisHasTable(source, QStringLiteral("TRBankJnl")))
        return;
    const QString dateText = source->GetEngine() == QoSqlEngine::Access ? QStringLiteral("Format(FDate,'yyyymmdd')")
                                                                         : QStringLiteral("CONVERT(varchar(100), FDate, 112)");
    QList<CQords> rows;
    readKisRows(source,
                QStringLiteral("Select FPeriod,FNum,CDbl(FDate),CDbl(FDebit),CDbl(FCredit),rtrim(FAcctID),rtrim(FGroup),"
                               "rtrim(FExp),rtrim(FHandler),%1 From TRBankJnl where FPeriod>=%2 and FPeriod<=%3")
                    .arg(dateText)
                    .arg(first)
                    .arg(last),
                passedOver, [&](const QSqlQuery& rs) {
                    CCwBill row;
                    QString date = kisText(rs, 9);
                    date.remove(u' ').replace(u'/', u'0');
                    row.GetStr(CCwBill::ColDate) = date.left(8);
                    row.GetStr(CCwBill::ColMonth) = QString::number(year * 100 + (kisInt(rs, 0) - 1) % 12 + 1);
                    row.SetVoucherNumber(kisText(rs, 6).toUpper(), QString::number(kisInt(rs, 1)));
                    QString handler = operators.CodeOf(kisText(rs, 8));
                    if (handler.isEmpty())
                        handler = kOprAdministrator;
                    SetRecordOperators(handler, row);
                    row.GetStr(CCwBill::ColAccount) = kisText(rs, 5);
                    row.GetStr(CCwBill::ColSummary) = kisText(rs, 7);
                    int direction = 1;
                    double amount = 0;
                    ConvertLineAmount(kisNumber(rs, 3), kisNumber(rs, 4), direction, amount);
                    row.SetInt(CCwBill::ColDirection, direction);
                    row.GetDouble(CCwBill::ColAmount) = amount;
                    row.SetInt(CCwBill::ColReconcile, 3);
                    row.SetInt(CCwBill::ColLine, int(rows.size()) + 1);
                    row.SetInt(CCwBill::ColBalance, 1);
                    row.SetInt(CCwBill::ColInternal, 0);
                    rows << row;
                });
    if (!rows.isEmpty() && CQordsSql::InsertRecords(CCwBill(), target, 2, rows) != 1)
        listTargetFailure(target, QStringLiteral("出纳日记账"), passedOver);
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

    // 1: the unit's name.
    if (!WriteConvertedUnitName(target, source->GetText(QStringLiteral("max(FCompany) From GLPref")),
                                source->GetDataFileName(true)))
        listTargetFailure(target, QStringLiteral("核算单位名称"), passedOver);

    // 2: the operators, from the users, else from the vouchers: posters, then preparers.
    QStringList names;
    if (kisHasTable(source, QStringLiteral("SysUsers")))
        readKisRows(source, QStringLiteral("Select distinct rtrim(FUser) From SysUsers"), passedOver,
                    [&names](const QSqlQuery& rs) { names << kisText(rs, 0); });
    names.removeAll(QString());
    if (names.isEmpty() && kisHasTable(source, QStringLiteral("GlVch"))) {
        for (const char* column : {"FPoster", "FPreparer"}) {
            const QString c = QString::fromLatin1(column);
            readKisRows(source,
                        QStringLiteral("Select distinct rtrim(%1) From GlVch Where %1<>''").arg(c), passedOver,
                        [&names](const QSqlQuery& rs) {
                            const QString name = kisText(rs, 0);
                            if (!name.isEmpty() && !names.contains(name))
                                names << name;
                        });
        }
    }
    CCwChgOperators operators;
    if (!WriteConvertedOperators(target, names, operators))
        listTargetFailure(target, QStringLiteral("操作员"), passedOver);

    // 3, 4: auxiliary classes with their items, the chart.
    if (kisHasTable(source, QStringLiteral("GLCls")) && kisHasTable(source, QStringLiteral("GLObj")))
        convertKisClasses(source, target, passedOver);
    convertKisAccounts(source, target, passedOver);

    // 5, 6: the openings of the year.
    if (kisHasTable(source, QStringLiteral("GLBal")))
        convertKisOpenings(source, target, year, first, last, passedOver);

    // 7: voucher classes.
    if (kisHasTable(source, QStringLiteral("GLVchGroup"))) {
        QStringList letters;
        readKisRows(source, QStringLiteral("Select distinct rtrim(FGroup),'','' From GLVchGroup"), passedOver,
                    [&letters](const QSqlQuery& rs) { letters << kisText(rs, 0); });
        if (!WriteVoucherClasses(target, letters, QStringList()))
            listTargetFailure(target, QStringLiteral("凭证类型"), passedOver);
    }

    // 8: vouchers.
    if (kisHasTable(source, QStringLiteral("GlVch")))
        convertKisVouchers(source, target, year, first, last, operators, passedOver);

    // 9: the classes onto this system's groups, the fixed groups named as they are here.
    for (const auto& [from, to] : {std::pair{2, 0}, std::pair{1, 2}, std::pair{3, 1}, std::pair{6, 3}}) {
        if (!MoveAuxiliaryGroup(target, from, to, QString()))
            listTargetFailure(target, QStringLiteral("核算项目类别%1改为%2").arg(from).arg(to), passedOver);
    }
    if (!CQoPrj().InstallFixedGroups(target, true))
        listTargetFailure(target, QStringLiteral("固定辅助核算类别"), passedOver);

    // 10 to 12: the cashier's accounts, openings and journal, and only the accounts it uses.
    if (!CopyAccountsToCashier(target))
        listTargetFailure(target, QStringLiteral("出纳科目"), passedOver);
    convertKisJournal(source, target, year, first, last, operators, passedOver);
    if (!DropUnusedCashierAccounts(target))
        listTargetFailure(target, QStringLiteral("出纳科目整理"), passedOver);
    return true;
}
