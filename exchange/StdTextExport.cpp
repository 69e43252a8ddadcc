/*
 * Turns one unit's ledger into two sets of tab-separated text files, plus a descriptor text for
 * each set that names the files and their columns. RunStdTextExportStep is the entry point: steps
 * 3 and 5 append a descriptor to the caller's text, steps 4 and 6 write the files of the matching
 * set. The file writers load the code tables they need, build the whole content in memory and then
 * create the file. Both voucher writers share forEachExportedLine, and both balance writers sum
 * the ledger by SQL for each line. The column order in a descriptor and in its writer must be
 * changed together.
 */
#include "exchange/StdTextExport.h"
#include "exchange/StdXmlLedgerRows.h"

#include "accounts/CQoPrj.h"
#include "accounts/CWbt.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/QoStdioFile.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"
#include "shell/AppAccessors.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

// For any other module the descriptors come back empty, and the writers that take a module return
// true without creating a file, so a run for another module counts as done and not as failed.
constexpr int kAccountingModule = 1;

// Returns false so that a caller can report and leave in one statement. The paths that return a
// plain false after a failed load or query add no message of their own.
bool fail(CQodbs* db, const QString& message)
{
    db->ReportError(message);
    return false;
}

// Does no escaping, so a quote inside the text would end the field early. That is why names and
// summaries go through ToFullWidthQuotes before they get here.
QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// The format must take exactly one double. QString::asprintf writes a decimal point whatever the
// locale is: 1.5 gives 1.50 with "%.2lf" and 1.500000 with "%lf".
QString formatted(const char* format, double value)
{
    return QString::asprintf(format, value);
}

// Creates the file in the folder in the set's encoding and writes the text with CR LF ends.
bool writeFile(const QString& folder, const QString& name, int flag, const QString& text)
{
    CQoStdioFile file;
    // Just two cases of flag are told apart here: 0 and everything else. QDir::filePath joins the
    // name to the folder, so the folder may come with or without a closing separator.
    if (!file.Open(QDir(folder).filePath(name), CQoStdioFile::modeCreate | CQoStdioFile::modeWrite, flag == 0))
        return false;
    return file.WriteText(text, true);
}

// The rows of a code table of the unit in code order, each with its structured code in NT.
struct CodedRows {
    QList<CQoPrj> rows;
    // Filled only for a table with a hierarchy. For a flat list it stays empty, and structure()
    // then gives an empty text.
    QList<int> lengths;
    // Maps a code to its index in rows. The two are filled together in load, and a row removed or
    // moved later would make the indexes point at the wrong entries.
    QHash<QString, int> byCode;

    // Picks the reader call by whether the table has a hierarchy, then copies the result into rows
    // and byCode. It adds to both without clearing them, so an object is meant to be loaded once.
    // A negative answer from the reader gives false and leaves rows empty.
    bool load(CQodbs* db, int nTab, const QString& unit)
    {
        CQoPrj reader;
        QList<CQords> loaded;
        if (reader.UsesHierarchy(nTab)) {
            if (reader.FillLevelColumns(db, nTab, unit, QString(), &loaded, &lengths) < 0)
                return false;
        } else {
            // A flat list keeps its codes as they are.
            if (reader.FindByUnitCode(db, nTab, unit, QString(), 1, &loaded) < 0)
                return false;
            // The writers read the structured code from ColNote without asking which kind of table
            // it came from, so a flat list gets its plain code copied there.
            for (CQords& row : loaded)
                row.GetStr(CQoPrj::ColNote) = row.GetCode();
        }
        for (const CQords& row : std::as_const(loaded)) {
            // The index is taken before the row is appended, so the first row gets 0. Should a
            // code occur twice, both rows stay in rows and find returns the later one.
            byCode.insert(row.GetCode(), int(rows.size()));
            rows << CQoPrj(row);
        }
        return true;
    }
    // Gives null for an unknown code, which callers must test. The pointer leads into rows and
    // holds as long as the list is not changed. The match is exact, blanks included.
    const CQoPrj* find(const QString& code) const
    {
        const auto it = byCode.constFind(code);
        return it == byCode.cend() ? nullptr : &rows.at(*it);
    }
    QString structure() const
    {
        // Joins the lengths as they are: 4, 2, 2 becomes "4,2,2".
        QStringList parts;
        for (const int length : lengths)
            parts << QString::number(length);
        return parts.join(u',');
    }
};

// The accounts of the unit and the items of every group an account carries.
struct Chart {
    CodedRows accounts;
    // Index g means the same group everywhere: this array, the table QoAccountSubjects + g, the
    // ledger column ColAux0 + g and the account's mode at g.
    std::array<CodedRows, kQoAuxGroups> items;

    bool load(CQodbs* db, const QString& unit)
    {
        if (!accounts.load(db, QoAccountLedger, unit))
            return false;
        std::array<int, kQoAuxGroups> used {};
        if (!CQoPrj().CollectUsedAuxiliaryGroups(db, QoAccountLedger, used))
            return false;
        // Tables of groups that no account uses are not read. Their CodedRows stay empty, so a
        // lookup in them finds nothing and does not fail.
        for (int g = 0; g < kQoAuxGroups; ++g) {
            if (used[size_t(g)] && !items[size_t(g)].load(db, QoAccountSubjects + g, unit))
                return false;
        }
        return true;
    }
    // The structured codes of the line's items in the account's groups, "/" before an item
    // only after some text.
    QString itemCodes(const CQoPrj& account, const CQords& line) const
    {
        QString text;
        for (int g = 0; g < kQoAuxGroups; ++g) {
            if (account.GetAuxiliaryModeAt(g) == 0)
                continue;
            const CQoPrj* item = items[size_t(g)].find(line.GetStr(CCwBill::ColAux0 + g).trimmed());
            const QString code = item ? item->GetStr(CQoPrj::ColNote) : QString();
            // An item that is not found still keeps its place once some text is there. With three
            // groups, "01", unknown, "05" gives "01//05", and "01", unknown gives "01/". An
            // unknown first item leaves the text empty, so unknown, "05" gives just "05".
            if (!text.isEmpty())
                text += u'/';
            text += code;
        }
        return text;
    }
};

QString groupName(const CQords& group)
{
    return CQoPrj(group).GetName();
}

// The currency an account is kept in: its WB when it keeps foreign amounts.
QString accountCurrency(const CQoPrj& account)
{
    // The same attribute 7 decides in ExportedLine whether the foreign amount is taken, so a
    // voucher line without a currency also shows a foreign amount of 0.
    return account.GetAttribute(7) ? account.GetStr(CQoPrj::ColCurrency) : QString();
}

bool lineHasItems(const CQords& line)
{
    // Looks at all groups, not just those the account carries. A code made of blanks counts as
    // none.
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (!line.GetStr(CCwBill::ColAux0 + g).trimmed().isEmpty())
            return true;
    }
    return false;
}

// One voucher line as both sets write it: the account's quantity and foreign amounts count
// only where the account keeps them.
struct ExportedLine {
    // Both members are references to the caller's row and chart entry. An ExportedLine is valid
    // during the write callback and must not be kept after it.
    const CQords& line;
    const CQoPrj& account;
    QString number;
    int lineNumber;
    bool debit;
    double amount;
    double quantity;
    double foreign;
    double rate;
    double price;

    ExportedLine(const CQords& row, const CQoPrj& acc, const QString& cer, int n)
        : line(row), account(acc), number(cer), lineNumber(n)
    {
        // Direction 1 is debit, and any other value is treated as credit.
        debit = row.GetLong(CCwBill::ColDirection) == 1;
        amount = row.GetDouble(CCwBill::ColAmount);
        quantity = acc.GetAttribute(6) ? row.GetDouble(CCwBill::ColQuantity) : 0;
        foreign = acc.GetAttribute(7) ? row.GetDouble(CCwBill::ColForeign) : 0;
        // Rate and price are derived from the amount, not read from the row, so foreign and
        // quantity must be set first. An amount of 700 with a foreign amount of 100 gives the rate
        // 7. The threshold keeps a zero or near-zero divisor out and gives 0, which is also the
        // result where the account does not keep the figure.
        rate = std::fabs(foreign) > 0.00001 ? amount / foreign : 0;
        price = std::fabs(quantity) > 0.00001 ? amount / quantity : 0;
    }
    // The summary on one line.
    QString summary() const
    {
        QString text = line.GetStr(CCwBill::ColSummary);
        // A line break inside the summary would split the record, since each record ends with CR
        // LF. The characters are dropped without a space in their place.
        return text.remove(u'\n').remove(u'\r');
    }
};

// Walks the vouchers of months 1 to 12, listed by headers(month) as HDO, TT, CER, and each
// voucher's lines of exactly that unit in line order (a number shared by another unit is
// another voucher, listed on its own). A line whose account is unknown, or whose account
// keeps items while the line names none, is left out. The lines written, -1 on a failed query.
// The movement rows (lines of vouchers) of a month.
QString monthMovementsWhere(int year, int month)
{
    LedgerSelection movements;
    movements.rows = LedgerSelection::Movements;
    // Months are written as yyyymm: 2024 and 3 give "202403".
    movements.month = QString::number(year * 100 + month);
    return BuildLedgerWhere(movements).Inline();
}

// The balance a year brings in: the openings and the movements before the year.
QString broughtIntoYearWhere(const QString& year)
{
    LedgerSelection brought;
    brought.from = year;
    brought.broughtForward = true;
    return BuildLedgerWhere(brought).Inline();
}

// The rows entered as movements in the year.
QString yearMovementsWhere(const QString& year)
{
    // The balance writers use this next to broughtIntoYearWhere on the same base condition: that
    // one gives the opening balance, this one the movements added to it.
    LedgerSelection moved;
    moved.from = year;
    moved.to = year;
    moved.rows = LedgerSelection::EnteredMovements;
    return BuildLedgerWhere(moved).Inline();
}

// The rows up to the end of the year that carry some amount, quantity or foreign amount.
QString rowsWithAmountsWhere(const QString& year)
{
    LedgerSelection rows;
    rows.to = year;
    rows.anyAmount = true;
    return BuildLedgerWhere(rows).Inline();
}

// The select from headers must return its three columns in the stated order, because they are read
// by position. lineCondition is appended to the voucher's condition as it is, so it must be empty
// or begin with " And ". The write callback runs at once, within the loop, and may therefore
// capture local variables by reference.
int forEachExportedLine(CQodbs* db, const Chart& chart, const std::function<QString(int)>& headers,
                        const QString& lineCondition, const std::function<void(const ExportedLine&)>& write)
{
    const QString book = CCwBill().GetTableName(QoLedgerBook1);
    int written = 0;
    for (int month = 1; month <= 12; ++month) {
        // Declared inside the loop so that each month starts with empty lists and no voucher of an
        // earlier month is walked again.
        QStringList vouchers[3];
        if (db->QueryColumns(headers(month), vouchers, 3) < 0)
            return -1;
        for (int v = 0; v < vouchers[0].size(); ++v) {
            const QString hdo = vouchers[0].at(v).trimmed();
            const QString number = vouchers[2].at(v).trimmed();
            const QString where = ExportedVoucherLinesWhere(db, hdo, vouchers[1].at(v), number) + lineCondition;
            CCwBill prototype;
            QList<CQords> lines;
            if (db->Query(QStringLiteral("Select * From %1 Where %2 Order By RN").arg(book, where), lines, &prototype) < 0)
                return -1;
            int lineNumber = 1;
            for (const CQords& line : std::as_const(lines)) {
                const CQoPrj* account = chart.accounts.find(line.GetStr(CCwBill::ColAccount).trimmed());
                if (!account || (account->CountAuxiliaryGroups() > 0 && !lineHasItems(line)))
                    continue;
                // The number rises only when a line is written, so left-out lines leave no gap: of
                // three lines with the second one skipped, the others get 1 and 2. Numbering
                // starts again at 1 for each voucher.
                write(ExportedLine(line, *account, number, lineNumber++));
                ++written;
            }
        }
    }
    // Callers tell 0 from -1: with 0 they report that there are no vouchers, with -1 they return
    // false without a message of their own.
    return written;
}

} // namespace

QString ExportStandardInterface(CQodbs* db, int module)
{
    if (module != kAccountingModule)
        return QString();
    // Each section holds the name in brackets, the file name, one "name,type" line per column and
    // an empty line. The columns stand in the order in which the matching ExportStdText function
    // joins its fields.
    QStringList lines {
        QStringLiteral("[电子账簿]"), QStringLiteral("DZZB.txt"), QStringLiteral("电子账簿编号,C..5"),
        QStringLiteral("电子账簿名称,C..30"), QStringLiteral("会计核算单位,C..60"), QStringLiteral("组织机构代码,C..20"),
        QStringLiteral("单位性质,C8"), QStringLiteral("行业,C..20"), QStringLiteral("开发单位,C..60"),
        QStringLiteral("版本号,C..20"), QStringLiteral("年度,C4"), QStringLiteral("本位币,C..14"),
        QStringLiteral("科目结构,C..30"), QString(),
        QStringLiteral("[会计科目]"), QStringLiteral("KJKM.txt"), QStringLiteral("科目编号,C..30"),
        QStringLiteral("科目名称,C..60"), QStringLiteral("科目级次,I..2"), QStringLiteral("辅助核算标志,C1"),
        QStringLiteral("辅助核算项,C..60"), QStringLiteral("科目类型,C..20"), QStringLiteral("计量单位,C..10"),
        QStringLiteral("余额方向,C..4"), QString(),
        QStringLiteral("[辅助核算项档案]"),
    };
    QList<CQords> groups;
    LoadAuxiliaryGroupList(db, QoAccountLedger, groups, 0);
    // Keeps the group numbers and not a running count, because the number becomes part of the file
    // name. If only groups 0 and 2 have names, the sections list XM0.txt and XM2.txt, the pattern
    // ExportStdTextAuxItemFile uses too.
    QList<int> named;
    for (int g = 0; g < groups.size() && g < kQoAuxGroups; ++g) {
        if (!groupName(groups.at(g)).isEmpty()) {
            named << g;
            lines << groupName(groups.at(g));
        }
    }
    lines << QString();
    for (const int g : std::as_const(named)) {
        const QString name = groupName(groups.at(g));
        lines << u'[' + name + u']' << QStringLiteral("XM%1.txt").arg(g) << name + QStringLiteral("编号,C..30")
              << name + QStringLiteral("名称,C..60") << QString();
    }
    lines << QStringLiteral("[科目余额及发生额]") << QStringLiteral("KMYE.txt") << QStringLiteral("科目编号,C..30")
          << QStringLiteral("币种,C..14") << QStringLiteral("辅助核算组,C..255");
    // Four stages with three columns each give the twelve figures of KMYE.txt. Balance stages are
    // wider than movement stages: 期初 gives "期初余额,D20.2", "期初数量,D20.2" and "期初外币余额,D20.2", while 借方
    // starts with "借方发生额,D18.2". The order amount, quantity, foreign amount is that of Triple in
    // ExportStdTextBalances.
    for (const char* stage : {"期初", "借方", "贷方", "期末"}) {
        const QString s = QString::fromUtf8(stage);
        const bool movement = s == QStringLiteral("借方") || s == QStringLiteral("贷方");
        const QString width = movement ? QStringLiteral("D18.2") : QStringLiteral("D20.2");
        const QString amount = movement ? QStringLiteral("发生额") : QStringLiteral("余额");
        const QString quantity = movement ? QStringLiteral("发生数量") : QStringLiteral("数量");
        const QString foreign = movement ? QStringLiteral("外币发生额") : QStringLiteral("外币余额");
        lines << s + amount + u',' + width << s + quantity + u',' + width << s + foreign + u',' + width;
    }
    lines << QStringLiteral("会计月度,C2") << QString();
    lines << QStringLiteral("[记账凭证]") << QStringLiteral("JZPZ.txt");
    for (const char* column :
         {"凭证日期,C8", "凭证种类,C..12", "凭证编号,C..20", "行号,I..5", "摘要,C..100", "科目编号,C..30",
          "借方金额,D18.2", "贷方金额,D18.2", "币种,C..14", "借方外币金额,D18.2", "贷方外币金额,D18.2",
          "汇率,D13.6", "数量,D15.4", "单价,D18.4", "辅助核算组,C..255", "结算方式,C..20", "票据类型,C..20",
          "票据号,C..30", "票据日期,C8", "附件数,I..4", "制单人员,C..20", "审核人员,C..20", "记账人员,C..20",
          "出纳人员,C..20", "记账标志,C1", "作废标志,C1"})
        lines << QString::fromUtf8(column);
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool ExportStdTextLedgerInfo(CQodbs* db, const QString& folder, int flag, int year, const QString& unit)
{
    // The accounts are loaded just for their code structure, the last field of the single record
    // this file holds.
    CodedRows accounts;
    if (!accounts.load(db, QoAccountLedger, unit))
        return false;
    const QString name = ToFullWidthQuotes(GetCurrentUnitName());
    const QStringList fields {
        quoted(QStringLiteral("001")), quoted(name + QStringLiteral("会计账簿")), quoted(name),
        quoted(QStringLiteral("002")), quoted(QStringLiteral("未定义")), quoted(QStringLiteral("未定义")),
        quoted(QStringLiteral("澜启星软件公司")), quoted(GetXmlVersionText() + QStringLiteral("版")),
        quoted(QString::number(year)), quoted(QStringLiteral("人民币")), quoted(accounts.structure()),
    };
    if (!writeFile(folder, QStringLiteral("DZZB.txt"), flag, fields.join(u'\t') + QStringLiteral("\r\n")))
        return fail(db, QStringLiteral("创建电子账簿文件失败"));
    return true;
}

bool ExportStdTextAccounts(CQodbs* db, const QString& folder, int module, int flag, const QString& unit)
{
    if (module != kAccountingModule)
        return true;
    CodedRows accounts;
    QList<CQords> groups;
    if (!accounts.load(db, QoAccountLedger, unit) || LoadAuxiliaryGroupList(db, QoAccountLedger, groups, 0) < 0)
        return false;
    // An empty chart is an error with a message, whereas an empty item table in
    // ExportStdTextAuxItemFile gives an empty file and success.
    if (accounts.rows.isEmpty())
        return fail(db, QStringLiteral("没有设置会计科目"));
    QString text;
    for (const CQoPrj& account : std::as_const(accounts.rows)) {
        QStringList groupNames;
        for (int g = 0; g < kQoAuxGroups && g < groups.size(); ++g) {
            if (account.GetAuxiliaryModeAt(g) != 0)
                groupNames << ToFullWidthQuotes(groupName(groups.at(g)));
        }
        // The level is written one higher than stored, so 0 becomes 1. The quantity unit appears
        // only where attribute 6 is set. A direction of 1 gives 借, and every other value gives 贷.
        const QStringList fields {
            quoted(account.GetStr(CQoPrj::ColNote)),
            quoted(ToFullWidthQuotes(account.GetName())),
            QString::number(account.GetLong(CQoPrj::ColLevel) + 1),
            quoted(QString::number(account.CountAuxiliaryGroups())),
            quoted(groupNames.join(u'/')),
            quoted(account.GetAttributeName(QoAccountLedger, 1)),
            quoted(account.GetAttribute(6) ? account.GetStr(CQoPrj::ColQuantityUnit) : QString()),
            quoted(account.GetLong(CQoPrj::ColDirection) == 1 ? QStringLiteral("借") : QStringLiteral("贷")),
        };
        text += fields.join(u'\t') + QStringLiteral("\r\n");
    }
    if (!writeFile(folder, QStringLiteral("KJKM.txt"), flag, text))
        return fail(db, QStringLiteral("创建会计科目文件失败"));
    return true;
}

bool ExportStdTextAuxItemFile(CQodbs* db, const QString& folder, int flag, int group, const QString& unit)
{
    CodedRows items;
    // The range is tested first because the group is added to QoAccountSubjects to choose the
    // table, and a number outside it would address a table that is not one of the item groups.
    if (group < 0 || group >= kQoAuxGroups || !items.load(db, QoAccountSubjects + group, unit))
        return false;
    QString text;
    for (const CQoPrj& item : std::as_const(items.rows)) {
        text += quoted(item.GetStr(CQoPrj::ColNote)) + u'\t' + quoted(ToFullWidthQuotes(item.GetName()))
                + QStringLiteral("\r\n");
    }
    if (!writeFile(folder, QStringLiteral("XM%1.txt").arg(group), flag, text))
        return fail(db, QStringLiteral("创建XM%1.txt文件失败").arg(group));
    return true;
}

bool ExportStdTextAuxItemFiles(CQodbs* db, const QString& folder, int flag, const QString& unit)
{
    QMap<int, CQoPrj> groups;
    if (!LoadAuxiliaryGroups(db, groups))
        return false;
    // The map's key is the group number and goes into the file name. The first failure ends the
    // loop, and files written before it stay in the folder.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (!ExportStdTextAuxItemFile(db, folder, flag, it.key(), unit))
            return false;
    }
    return true;
}

bool ExportStdTextVouchers(CQodbs* db, const QString& folder, int module, int flag, int year, const QString& unit)
{
    if (module != kAccountingModule)
        return true;
    Chart chart;
    if (!chart.load(db, unit))
        return false;
    const QString book = CCwBill().GetTableName(QoLedgerBook1);
    const QString unitWhere = ExportedUnitCondition(unit);
    QString text;
    // The vouchers are found by grouping the ledger lines themselves. Coalesce puts a null HDO and
    // an empty one into the same group; without it SQL would list them as two vouchers.
    const auto headers = [&](int month) {
        return QStringLiteral("Select Coalesce(HDO,''),TT,CER From %1 Where %2%3 Group By Coalesce(HDO,''),TT,CER"
                              " Order By Coalesce(HDO,''),TT,CER")
            .arg(book, monthMovementsWhere(year, month), unitWhere);
    };
    const int written = forEachExportedLine(db, chart, headers, QString(), [&](const ExportedLine& l) {
        // This one name fills both the reviewer and the bookkeeper column, and it decides the
        // posted flag: "1" when a reviewer is set, "0" when the field is blank.
        const QString reviewer = l.line.GetStr(CCwBill::ColReviewer).trimmed();
        const CCwBill bill;
        // Twenty-six fields in the order of the [记账凭证] section. An amount goes to one side and the
        // other side gets 0: a credit of 250 is written as 0.00 and 250.00, and the foreign amount
        // is split the same way. The summary is preceded by the voucher number. The four empty
        // fields hold the places of the settlement and bill columns.
        const QStringList fields {
            quoted(l.line.GetStr(CCwBill::ColDate).trimmed()),
            quoted(bill.GetVoucherClassLetters(l.number)),
            quoted(bill.GetVoucherSequence(l.number)),
            QString::number(l.lineNumber),
            quoted(l.number + u' ' + ToFullWidthQuotes(l.summary())),
            quoted(l.account.GetStr(CQoPrj::ColNote)),
            formatted("%.2lf", l.debit ? l.amount : 0),
            formatted("%.2lf", l.debit ? 0 : l.amount),
            quoted(accountCurrency(l.account)),
            formatted("%.2lf", l.debit ? l.foreign : 0),
            formatted("%.2lf", l.debit ? 0 : l.foreign),
            formatted("%.6lf", l.rate),
            formatted("%.4lf", l.quantity),
            formatted("%.4lf", l.price),
            quoted(chart.itemCodes(l.account, l.line)),
            quoted(QString()), quoted(QString()), quoted(QString()), quoted(QString()),
            QString::number(l.line.GetLong(CCwBill::ColAttachments)),
            quoted(l.line.GetStr(CCwBill::ColMaker).trimmed()),
            quoted(reviewer),
            quoted(reviewer),
            quoted(l.line.GetStr(CCwBill::ColCashier).trimmed()),
            quoted(reviewer.isEmpty() ? QStringLiteral("0") : QStringLiteral("1")),
            quoted(QStringLiteral("0")),
        };
        text += fields.join(u'\t') + QStringLiteral("\r\n");
    });
    if (written < 0)
        return false;
    if (written == 0)
        return fail(db, QStringLiteral("没有记账凭证"));
    if (!writeFile(folder, QStringLiteral("JZPZ.txt"), flag, text))
        return fail(db, QStringLiteral("创建记账凭证文件失败"));
    return true;
}

namespace {

// Amount, quantity and foreign amount, in that order.
using Triple = std::array<double, 3>;

// The three sums of the columns over the rows of the from text (the count of rows comes first
// in the answer, and an empty set gives zeros).
bool queryTriple(CQodbs* db, const QString& sums, Triple& out)
{
    QList<CQov> values;
    if (db->QueryValues(sums, values) < 0)
        return false;
    // Skips the leading count: an answer of 5, 100, 3, 0 gives 100, 3, 0. A column that is absent
    // from the answer gives 0.
    for (int i = 0; i < 3; ++i)
        out[size_t(i)] = i + 1 < values.size() ? values.at(i + 1).GetDouble() : 0;
    return true;
}

} // namespace

bool ExportStdTextBalances(CQodbs* db, const QString& folder, int module, int flag, int year, const QString& unit)
{
    if (module != kAccountingModule)
        return true;
    Chart chart;
    if (!chart.load(db, unit))
        return false;
    const QString book = CCwBill().GetTableName(QoLedgerBook1);
    const QString unitWhere = ExportedUnitCondition(unit);
    const QString yearText = QString::number(year);
    const QString columns = ListAccountColumns(false, QStringLiteral("K"));
    const int columnCount = 1 + kQoAuxGroups;
    // Index 0 holds the account codes and index g + 1 the items of group g; entry r of every list
    // belongs to combination r.
    QStringList combos[1 + kQoAuxGroups];
    const QString where = QStringLiteral(" Where ") + rowsWithAmountsWhere(yearText) + unitWhere;
    // The selection reaches back before the year, so a combination with nothing but an opening
    // balance gets its line too. All texts go in through one arg call, since with chained calls a
    // "%1" inside an inserted text would be taken for a placeholder.
    const int found = db->QueryColumns(QStringLiteral("Select %1 From %2%3 Group By %4 Order By %4")
                                           .arg(BuildAccountColumnList(false, QStringLiteral("K"), true), book, where,
                                                columns),
                                       combos, columnCount);
    if (found < 0)
        return false;
    if (found == 0)
        return fail(db, QStringLiteral("没有账簿记录"));

    QString text;
    QString previousAccount;
    // Sums one account, or one account with its exact items, and appends the line to text. An
    // unknown account returns true and is skipped, so that the export goes on; false means a
    // failed query.
    const auto writeCombination = [&](const QString& code, const QStringList& items) {
        const CQoPrj* account = chart.accounts.find(code);
        if (!account)
            return true;
        // Without items this is false and the rows are restricted by the account alone, so the
        // line holds the account's total over all its items and its item column stays empty.
        const bool itemLevel =
            account->CountAuxiliaryGroups() > 0 && std::any_of(items.cbegin(), items.cend(), [](const QString& k) {
                return !k.isEmpty();
            });
        LedgerSelection rows;
        rows.reviewedOnly = true;
        rows.voucherClass = 0;
        rows.IncludeExactly(LedgerSelection::KeyAccount, code);
        CCwBill itemsLine;
        if (itemLevel) {
            for (int g = 0; g < kQoAuxGroups; ++g) {
                rows.IncludeExactly(g, items.at(g));
                // itemCodes reads the items from a ledger row, so the codes are put into an
                // otherwise unused one to get the same "/" text as the vouchers have.
                itemsLine.GetStr(CCwBill::ColAux0 + g) = items.at(g);
            }
        }
        const QString base = QStringLiteral("From %1 Where %2").arg(book, BuildLedgerWhere(rows).Inline()) + unitWhere;
        // f is the sign of a row, 1 for debit and -1 for credit, so the sums are debit minus
        // credit: debits of 100 and credits of 30 give 70.
        Triple opening {};
        if (!queryTriple(db,
                         QStringLiteral("sum(f*my),sum(f*nu),sum(f*wb) %1 And %2").arg(base, broughtIntoYearWhere(yearText)),
                         opening))
            return false;
        // Only month 1 is written: the importers read the opening balances from it.
        Triple debit {};
        Triple credit {};
        QStringList moves[5];
        if (db->QueryColumns(QStringLiteral("Select f,sum(my),sum(nu),sum(wb),rtrim(TT) %1 And %2 Group By TT,F Order By TT,F")
                                 .arg(base, yearMovementsWhere(yearText)),
                             moves, 5)
            < 0)
            return false;
        for (int r = 0; r < moves[0].size(); ++r) {
            // The month is the fifth and sixth character of TT: "202401" gives 1 and stays,
            // "202402" gives 2 and is skipped.
            if (moves[4].at(r).mid(4, 2).toInt() != 1)
                continue;
            // These sums are taken without the sign f, so the side has to be chosen by the row's
            // f. They are added up because several TT values can fall into the same month. Column
            // 0 is f and 4 is TT, hence the i + 1.
            Triple& side = moves[0].at(r).toInt() == -1 ? credit : debit;
            for (int i = 0; i < 3; ++i)
                side[size_t(i)] += moves[i + 1].at(r).toDouble();
        }
        const int direction = account->GetLong(CQoPrj::ColDirection) == -1 ? -1 : 1;
        QStringList fields {quoted(account->GetStr(CQoPrj::ColNote)), quoted(accountCurrency(*account)),
                            quoted(itemLevel ? chart.itemCodes(*account, itemsLine) : QString())};
        for (int i = 0; i < 3; ++i)
            fields << formatted("%lf", opening[size_t(i)] * direction);
        for (const Triple* movement : {&debit, &credit}) {
            for (int i = 0; i < 3; ++i)
                fields << formatted("%lf", (*movement)[size_t(i)]);
        }
        // The factor turns a credit account's balance positive. With an opening of -500, debits of
        // 100 and credits of 300, the sum is -700, and the direction -1 writes 700. The movements
        // above are written without it.
        for (int i = 0; i < 3; ++i)
            fields << formatted("%lf", (opening[size_t(i)] + debit[size_t(i)] - credit[size_t(i)]) * direction);
        fields << quoted(QStringLiteral("01"));
        text += fields.join(u'\t') + QStringLiteral("\r\n");
        return true;
    };
    for (int r = 0; r < found; ++r) {
        const QString code = combos[0].at(r);
        QStringList items;
        for (int g = 0; g < kQoAuxGroups; ++g)
            items << combos[g + 1].at(r);
        const bool carriesItem = std::any_of(items.cbegin(), items.cend(), [](const QString& k) { return !k.isEmpty(); });
        // An account with items gets a line of its own before the lines of its items.
        if (carriesItem && code != previousAccount && !writeCombination(code, QStringList(kQoAuxGroups, QString())))
            return false;
        if (!writeCombination(code, items))
            return false;
        // Relies on the query's order, which keeps the combinations of an account together. For an
        // account with items A and B, the total is written before A, and B finds its code here and
        // adds no second total. A combination without items that comes first writes the total
        // itself and prevents the extra one in the same way.
        previousAccount = code;
    }
    if (!writeFile(folder, QStringLiteral("KMYE.txt"), flag, text))
        return fail(db, QStringLiteral("创建科目余额表文件失败"));
    return true;
}

namespace {

// -1, 0 or 1: the sign of the amount, else of the quantity, else of the foreign amount, each
// counted only beyond rounding noise.
int balanceSide(double amount, double quantity, double foreign)
{
    for (const double v : {amount, quantity, foreign}) {
        if (std::fabs(v) > 0.0000001)
            return v > 0 ? 1 : -1;
    }
    return 0;
}

// Fields of this set are written without quotes, unlike those of the other set.
QString auditLine(const QStringList& fields)
{
    return fields.join(u'\t') + QStringLiteral("\r\n");
}

} // namespace

QString ExportAuditDescriptor(CQodbs* db, int module, int year, const QString& unit)
{
    if (module != kAccountingModule)
        return QString();
    CodedRows accounts;
    accounts.load(db, QoAccountLedger, unit);
    const QString name = GetCurrentUnitName();
    const CVrlMonth months(db, kAccountingModule, QString::number(year));
    const QString closed = NormalizeClosedPeriod(GetClosedPeriodText());
    // The period is compared by its first four characters. With "202405" and the year 2024 the
    // result is 5, so the loop below marks months 1 to 5 with 1 and the rest with 0. Without a
    // match it is 0 and no month is marked.
    const int closedMonth = closed.left(4).toInt() == year ? closed.mid(4, 2).toInt() : 0;
    QStringList lines {
        QStringLiteral("[帐套]"),
        QStringLiteral("帐套名称=") + name,
        QStringLiteral("单位名称=") + name,
        QStringLiteral("启用会计期=") + months.GetMonthDate(year, 1, false),
        QStringLiteral("会计年度=%1").arg(year),
        QStringLiteral("软件名称=澜启星财务软件"),
        QStringLiteral("软件版本=") + GetXmlVersionText(),
        QStringLiteral("帐套号=0001"),
        QStringLiteral("[会计月历]"),
        QStringLiteral("期间数=12"),
    };
    for (int m = 1; m <= 12; ++m) {
        lines << QStringLiteral("期间=%1,%2,%3,%4")
                     .arg(m)
                     .arg(months.GetMonthDate(year, m, false), months.GetMonthDate(year, m, true))
                     .arg(m <= closedMonth ? 1 : 0);
    }
    lines << QStringLiteral("[科目]") << QStringLiteral("文件名=会计科目.txt")
          << QStringLiteral("科目级数=%1").arg(accounts.lengths.size()) << QStringLiteral("科目结构=") + accounts.structure()
          << QStringLiteral("字段数=7");
    // Numbers the fields from 0 anew on each call, so the first currency field becomes
    // "字段=货币代码,0,2". The field counts given before each call are typed in by hand and must follow
    // the length of the list.
    const auto fieldLines = [&lines](std::initializer_list<const char*> names) {
        int i = 0;
        for (const char* field : names)
            lines << QStringLiteral("字段=%1,%2,2").arg(QString::fromUtf8(field)).arg(i++);
    };
    // These are written out singly because the level field ends in 1, while fieldLines ends every
    // line in 2.
    lines << QStringLiteral("字段=科目代码,0,2") << QStringLiteral("字段=科目级次,1,1") << QStringLiteral("字段=科目名称,2,2") << QStringLiteral("字段=科目类别,3,2") << QStringLiteral("字段=科目方向,4,2")
          << QStringLiteral("字段=科目单位,5,2") << QStringLiteral("字段=币别,6,2");
    lines << QStringLiteral("[货币]") << QStringLiteral("文件名=货币.txt") << QStringLiteral("字段数=3");
    fieldLines({"货币代码", "货币名称", "是否本位币"});
    lines << QStringLiteral("[凭证]") << QStringLiteral("文件名=凭证.txt") << QStringLiteral("字段数=18");
    fieldLines({"期间", "凭证日期", "凭证字", "凭证号", "摘要", "科目代码", "货币代码", "汇率", "原币金额", "借方金额",
                "贷方金额", "数量", "单价", "制单人", "审核人", "过帐人", "附单据数", "是否已过账"});
    lines << QStringLiteral("[余额]") << QStringLiteral("文件名=余额.txt") << QStringLiteral("字段数=22");
    fieldLines({"会计年度", "会计期间", "科目代码", "货币代码", "原币本期借方发生额", "本位币本期借方发生额",
                "本期借方数量", "原币本期贷方发生额", "本位币本期贷方发生额", "本期贷方数量", "原币期末借方余额",
                "本位币期末借方余额", "期末借方数量", "原币期末贷方余额", "本位币期末贷方余额", "期末贷方数量",
                "原币期初借方余额", "本位币期初借方余额", "期初借方数量", "原币期初贷方余额", "本位币期初贷方余额",
                "期初贷方数量"});
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool ExportAuditAccounts(CQodbs* db, const QString& folder, int module, int flag, const QString& unit)
{
    if (module != kAccountingModule)
        return true;
    CodedRows accounts;
    if (!accounts.load(db, QoAccountLedger, unit))
        return false;
    if (accounts.rows.isEmpty())
        return fail(db, QStringLiteral("没有设置会计科目"));
    QString text;
    for (const CQoPrj& account : std::as_const(accounts.rows)) {
        text += auditLine({account.GetStr(CQoPrj::ColNote), QString::number(account.GetLong(CQoPrj::ColLevel) + 1),
                           account.GetName(), account.GetAttributeName(QoAccountLedger, 1),
                           account.GetLong(CQoPrj::ColDirection) == 1 ? QStringLiteral("借") : QStringLiteral("贷"),
                           account.GetAttribute(6) ? account.GetStr(CQoPrj::ColQuantityUnit) : QString(),
                           accountCurrency(account)});
    }
    if (!writeFile(folder, QStringLiteral("会计科目.txt"), flag, text))
        return fail(db, QStringLiteral("创建会计科目文件失败"));
    return true;
}

// Takes no module, so the caller has to test it; RunStdTextExportStep does so in step 6. The last
// field is the base currency mark, and each row gets "0". An empty table gives an empty file.
bool ExportAuditCurrencies(CQodbs* db, const QString& folder, int flag)
{
    QStringList rows[2];
    if (db->QueryColumns(QStringLiteral("Select KNO,NA From %1 Order By KNO").arg(CWbt().GetTableName(0)), rows, 2) < 0)
        return false;
    QString text;
    for (int r = 0; r < rows[0].size(); ++r)
        text += auditLine({rows[0].at(r).trimmed(), rows[1].at(r).trimmed(), QStringLiteral("0")});
    if (!writeFile(folder, QStringLiteral("货币.txt"), flag, text))
        return fail(db, QStringLiteral("创建外币科目文件失败"));
    return true;
}

bool ExportAuditVouchers(CQodbs* db, const QString& folder, int module, int flag, int year, const QString& unit)
{
    if (module != kAccountingModule)
        return true;
    Chart chart;
    if (!chart.load(db, unit))
        return false;
    const QString directory = CCwBill().GetTableName(QoLedgerDir1);
    const QString unitWhere = ExportedUnitCondition(unit);
    // Here the vouchers come from the directory table, one per row, and not from grouping the
    // ledger lines as in ExportStdTextVouchers. They are ordered by CER alone within a month.
    const auto headers = [&](int month) {
        LedgerSelection vouchers;
        vouchers.month = QString::number(year * 100 + month);
        return QStringLiteral("Select HDO,TT,CER From %1 Where %2%3 Order By CER")
            .arg(directory, BuildLedgerWhere(vouchers).Inline(), unitWhere);
    };
    QString text;
    LedgerSelection ownLines;
    ownLines.voucherClass = 0;
    // Starts with " And " because forEachExportedLine appends it straight to the voucher's
    // condition.
    const QString ownLinesWhere = QStringLiteral(" And ") + BuildLedgerWhere(ownLines).Inline();
    const int written = forEachExportedLine(db, chart, headers, ownLinesWhere, [&](const ExportedLine& l) {
        const QString reviewer = l.line.GetStr(CCwBill::ColReviewer).trimmed();
        const CCwBill bill;
        // Eighteen fields in the order of the [凭证] section. The month comes from the line itself,
        // "202403" giving "03". The foreign amount has one column and is not split by side, and
        // the summary carries no voucher number in front.
        text += auditLine({
            l.line.GetStr(CCwBill::ColMonth).mid(4, 2),
            l.line.GetStr(CCwBill::ColDate).trimmed(),
            bill.GetVoucherClassLetters(l.number),
            bill.GetVoucherSequence(l.number),
            l.summary(),
            l.account.GetStr(CQoPrj::ColNote),
            accountCurrency(l.account),
            formatted("%lf", l.rate),
            formatted("%lf", l.foreign),
            formatted("%.2lf", l.debit ? l.amount : 0),
            formatted("%.2lf", l.debit ? 0 : l.amount),
            formatted("%lf", l.quantity),
            formatted("%lf", l.price),
            l.line.GetStr(CCwBill::ColMaker).trimmed(),
            reviewer,
            reviewer,
            QString::number(l.line.GetLong(CCwBill::ColAttachments)),
            reviewer.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"),
        });
    });
    if (written < 0)
        return false;
    if (written == 0)
        return fail(db, QStringLiteral("没有记账凭证"));
    if (!writeFile(folder, QStringLiteral("凭证.txt"), flag, text))
        return fail(db, QStringLiteral("创建记账凭证文件失败"));
    return true;
}

bool ExportAuditBalances(CQodbs* db, const QString& folder, int module, int flag, int year, const QString& unit)
{
    if (module != kAccountingModule)
        return true;
    CodedRows accounts;
    if (!accounts.load(db, QoAccountLedger, unit))
        return false;
    if (accounts.rows.isEmpty())
        return fail(db, QStringLiteral("没有账簿记录"));
    const QString book = CCwBill().GetTableName(QoLedgerBook1);
    const QString unitWhere = ExportedUnitCondition(unit);
    const QString yearText = QString::number(year);
    QString text;
    // Writes one line for each account of the chart, even when all its sums are zero, and runs two
    // queries for each. ExportStdTextBalances instead starts from the combinations found in the
    // ledger.
    for (const CQoPrj& account : std::as_const(accounts.rows)) {
        const QString code = account.GetCode();
        // The account and every account below it; a prefix compare leaves no wildcard in a code.
        LedgerSelection rows;
        rows.reviewedOnly = true;
        rows.voucherClass = 0;
        rows.include[LedgerSelection::KeyAccount] = code;
        const QString base = QStringLiteral("From %1 Where %2").arg(book, BuildLedgerWhere(rows).Inline()) + unitWhere;
        // Foreign amount, amount and quantity, in the order of the file's columns.
        Triple opening {};
        if (!queryTriple(db,
                         QStringLiteral("sum(f*wb),sum(f*my),sum(f*nu) %1 And %2").arg(base, broughtIntoYearWhere(yearText)),
                         opening))
            return false;
        Triple openDebit {};
        Triple openCredit {};
        // balanceSide wants amount, quantity, foreign amount, while these arrays keep the foreign
        // amount first, hence the indexes 1, 2, 0. One side is chosen for all three figures: an
        // amount of -500 gives -1 and puts 500 on the credit side. An amount of 100 with a
        // quantity of -2 stays on the debit side, with the quantity still negative.
        const int openSide = balanceSide(opening[1], opening[2], opening[0]);
        for (int i = 0; i < 3; ++i)
            (openSide < 0 ? openCredit : openDebit)[size_t(i)] = opening[size_t(i)] * openSide;
        QStringList moves[5];
        if (db->QueryColumns(QStringLiteral("Select f,sum(wb),sum(my),sum(nu),rtrim(TT) %1 And %2 Group By TT,F Order By TT,F")
                                 .arg(base, yearMovementsWhere(yearText)),
                             moves, 5)
            < 0)
            return false;
        // Only month 1 is written: the importers read the opening balances from it.
        Triple debit {};
        Triple credit {};
        for (int r = 0; r < moves[0].size(); ++r) {
            if (moves[4].at(r).mid(4, 2).toInt() != 1)
                continue;
            Triple& side = moves[0].at(r).toInt() < 0 ? credit : debit;
            for (int i = 0; i < 3; ++i)
                side[size_t(i)] += moves[i + 1].at(r).toDouble();
        }
        // Positive means debit. An opening credit of 500, debits of 100 and credits of 300 give
        // 100 - 300 + 0 - 500 = -700, so closeSide is -1 and 700 goes to the credit side.
        Triple net {};
        for (int i = 0; i < 3; ++i)
            net[size_t(i)] = debit[size_t(i)] - credit[size_t(i)] + openDebit[size_t(i)] - openCredit[size_t(i)];
        const int closeSide = balanceSide(net[1], net[2], net[0]);
        Triple closeDebit {};
        Triple closeCredit {};
        // A credit balance is written as a positive amount on the credit side, as the opening is.
        for (int i = 0; i < 3; ++i)
            (closeSide < 0 ? closeCredit : closeDebit)[size_t(i)] = closeSide < 0 ? -net[size_t(i)] : net[size_t(i)];
        QStringList fields {yearText, QStringLiteral("1"), account.GetStr(CQoPrj::ColNote), accountCurrency(account)};
        // The order is fixed by the [余额] section: movements, closing, opening, each with debit
        // before credit. Six triples and the four fields before them make the 22 columns.
        for (const Triple* values : {&debit, &credit, &closeDebit, &closeCredit, &openDebit, &openCredit}) {
            for (const double v : *values)
                fields << formatted("%lf", v);
        }
        text += auditLine(fields);
    }
    if (!writeFile(folder, QStringLiteral("余额.txt"), flag, text))
        return fail(db, QStringLiteral("创建科目余额表文件失败"));
    return true;
}

// Returns 1 when the step is done, 0 when a file could not be produced and -1 for an unknown step.
// Text is appended to out without clearing it, so the caller decides where it starts empty.
int RunStdTextExportStep(CQodbs* db, int module, int step, const QString& unit, int flag, int year,
                         const QString& folder, QString& out)
{
    switch (step) {
    case 3:
        out += ExportStandardInterface(db, module);
        return 1;
    case 4:
        // ExportStdTextLedgerInfo and the item files do not look at the module, so the test has to
        // stand here to keep them from being written for another one.
        if (module != kAccountingModule)
            return 1;
        return ExportStdTextLedgerInfo(db, folder, flag, year, unit) && ExportStdTextAccounts(db, folder, module, flag, unit)
                       && ExportStdTextAuxItemFiles(db, folder, flag, unit)
                       && ExportStdTextVouchers(db, folder, module, flag, year, unit)
                       && ExportStdTextBalances(db, folder, module, flag, year, unit)
                   ? 1
                   : 0;
    case 5:
        out += ExportAuditDescriptor(db, module, year, unit);
        return 1;
    case 6:
        if (module != kAccountingModule)
            return 1;
        // The && chain stops at the first writer that fails. Files finished before it remain in
        // the folder, so a 0 can leave a partial set behind.
        return ExportAuditAccounts(db, folder, module, flag, unit) && ExportAuditCurrencies(db, folder, flag)
                       && ExportAuditVouchers(db, folder, module, flag, year, unit)
                       && ExportAuditBalances(db, folder, module, flag, year, unit)
                   ? 1
                   : 0;
    default:
        return -1;
    }
}
