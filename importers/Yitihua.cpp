#include "importers/SourceReaders.h"

#include "exchange/ConversionSteps.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ImportChecks.h"
#include "importers/CwChg.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>

#include <cmath>

namespace {

// One auxiliary class of the 一体化 schema: the group it becomes, where its items are kept, how
// they are narrowed to the account set, and the column that names them in balances and lines.
struct YthClass {
    int group;
    const char* name;
    const char* codeColumn;
    const char* nameColumn;
    const char* table;
    const char* filter;    // "OG_CODE", "USER_CODE" or "" for none
    const char* idColumn;  // "" for 人员, which balances and lines do not name
};

// Group 3 is never used: the classes from 项目分类 on sit one number higher.
const YthClass kYthClasses[13] = {
    {0, "部门", "DISP_CODE", "DISP_NAME", "BASE_DEPARTMENT", "OG_CODE", "DP_CODE"},
    {1, "人员", "USER_CODE", "USER_NAME", "FAP_USER", "USER_CODE", ""},
    {2, "往来", "DISP_CODE", "DISP_NAME", "BASE_CURRENT", "OG_CODE", "CR_CODE"},
    {4, "项目分类", "DISP_CODE", "DISP_NAME", "BASE_BUDGET_ITEM_KIND", "", "BIK_CODE"},
    {5, "支出功能分类", "DISP_CODE", "DISP_NAME", "BASE_BUDGET_SUBJECT", "", "BS_CODE"},
    {6, "经济分类", "DISP_CODE", "DISP_NAME", "BASE_BUDGET_SUBJECT_ITEM", "OG_CODE", "BSI_CODE"},
    {7, "指标文号", "DISP_CODE", "DISP_NAME", "BASE_FILE_NO", "OG_CODE", "FN_CODE"},
    {8, "支付方式", "DISP_CODE", "DISP_NAME", "BASE_PAYOFF_KIND", "", "PK_CODE"},
    {9, "资金性质", "DISP_CODE", "DISP_NAME", "BASE_MONEY_KIND", "", "MK_CODE"},
    {10, "支付账户", "DISP_CODE", "DISP_NAME", "BASE_PAY_ACCOUNT", "OG_CODE", "PA_CODE"},
    {11, "项目", "DISP_CODE", "DISP_NAME", "BASE_OTHER", "OG_CODE", "OT_CODE"},
    {12, "资产类型", "DISP_CODE", "DISP_NAME", "BASE_CARD_TYPE", "OG_CODE", "CT_CODE"},
    {13, "收入功能分类", "DISP_CODE", "DISP_NAME", "BASE_INCOME_BUDGET_SUBJECT", "", "IBS_CODE"},
};

// The thirteen item columns of balances and lines, in class order; 人员 has none.
QString ythCodeColumns()
{
    QStringList columns;
    for (const YthClass& c : kYthClasses)
        columns << (*c.idColumn ? QString::fromLatin1(c.idColumn) : QStringLiteral("''"));
    return columns.join(u',');
}

QString ythText(const QVariant& value)
{
    return value.toString().trimmed();
}

// An Oracle date comes as a date or a time stamp; a text is reduced to its first eight digits.
QString ythDate(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyyMMdd"));
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyyMMdd"));
    QString digits;
    for (const QChar c : value.toString()) {
        if (c.isDigit())
            digits += c;
    }
    return digits.left(8);
}

// The target's account class of a SUBJECT_TYPE: 1 资产 .. 8 预算结余, skipping 共同 and 成本.
int ythAccountClass(int type)
{
    if (type < 1)
        return 0;
    if (type < 3)
        return type - 1;
    if (type == 3)
        return 3;
    return type + 1;
}

// The items a balance or line names, by group: the target's code of the item whose note
// holds the internal code, else the internal code itself.
struct YthItems {
    QHash<QString, QString> codes[kQoAuxGroups]; // internal code -> code, per group

    QStringList Of(const QVariantList& row, int first) const
    {
        QStringList items(kQoAuxGroups);
        for (int k = 0; k < 13; ++k) {
            const QString code = ythText(row.value(first + k));
            const int group = kYthClasses[k].group;
            if (!code.isEmpty() && *kYthClasses[k].idColumn)
                items[group] = codes[group].value(code, code);
        }
        return items;
    }
};

// A line's account: the target code of the internal code, or the internal code when the chart
// does not hold it (listed).
struct YthAccount {
    QString code;
    int direction = 1;
};

} // namespace

QString YitihuaElementList(const QString& text, const QString& unitCode)
{
    const int amp = int(text.indexOf(u'&'));
    if (amp < 0)
        return text;
    QStringList parts;
    if (amp > 0)
        parts << text.left(amp);
    if (!unitCode.isEmpty()) {
        const QString marker = u'&' + unitCode;
        const int at = int(text.indexOf(marker));
        if (at >= 0) {
            // The marker is followed by one separator before the set's own list.
            const int start = at + int(marker.size()) + 1;
            int end = int(text.indexOf(u'|', start));
            if (end < 0)
                end = int(text.size());
            if (start < end)
                parts << text.mid(start, end - start);
        }
    }
    return parts.join(u',');
}

void CCwChg::ProbeYitihua()
{
    if (Connection == nullptr || !Connection->IsOpen())
        return;
    CQoShowErrors quiet(Connection, false);
    QList<QVariantList> rows;
    if (ReadSourceRows(Connection,
                       QStringLiteral("Select Table_Name From User_Tables Where Table_Name ='FAP_ORGANIZE' Or "
                                      "Table_Name ='BASE_ACCOUNT_SUBJECT'"),
                       {}, rows) <= 0)
        return;
    QString schema = QStringLiteral("YTH");
    if (ReadSourceRows(Connection, QStringLiteral("Select username From user_users"), {}, rows) > 0 &&
        !ythText(rows.first().value(0)).isEmpty())
        schema = ythText(rows.first().value(0));
    QList<QVariantList> units;
    if (ReadSourceRows(Connection,
                       QStringLiteral("SELECT Rtrim(disp_code),Rtrim(disp_name),Rtrim(IN_CODE) From FAP_ORGANIZE Where "
                                      "level_num=4 Group By DISP_CODE,Disp_name,IN_CODE Order By disp_code"),
                       {}, units) <= 0)
        return;
    for (const QVariantList& unit : std::as_const(units)) {
        CCwGrp set = NewFoundSet();
        set.SetCode = ythText(unit.value(0));
        set.UnitName = ythText(unit.value(1));
        set.UnitCode = ythText(unit.value(2));
        // The shown code and name come from the schema: they travel bound.
        if (ReadSourceRows(Connection,
                           QStringLiteral("Select min(substr(year,0, 4)), max(substr(year,0, 4)) From FAP_ORGANIZE "
                                          "Where Rtrim(disp_code)=? And Rtrim(disp_name)=?"),
                           {set.SetCode, set.UnitName}, rows) <= 0)
            return;
        const int first = int(SourceNumber(rows.first().value(0)));
        const int last = int(SourceNumber(rows.first().value(1)));
        if (first < 1900 || last > 9999 || first > last)
            continue;
        AddSourceYears(set, schema, first, last);
        FoundSets.append(set);
    }
}

bool CCwChg::ConvertYitihua(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    const QString unit = UnitCode;
    const QString setCode = SetCode;
    const QString organisation = unit.left(qMax(0, int(unit.size()) - 5));
    QList<QVariantList> rows;

    // Unit name.
    book.unitName = UnitName;
    book.sourceFile = setCode;

    // Operators: the organisation's users of the year, "系统主管" first so that he is "101".
    ReadSourceRows(source,
                   QStringLiteral("Select USER_CODE,USER_NAME From FAP_USER Where YEAR =? and OG_CODE=?"),
                   {year, organisation}, rows, &passedOver);
    QHash<QString, QString> userNames; // USER_CODE -> USER_NAME
    for (const QVariantList& row : std::as_const(rows)) {
        book.operators << ythText(row.value(1));
        if (!userNames.contains(ythText(row.value(0))))
            userNames.insert(ythText(row.value(0)), ythText(row.value(1)));
    }
    const int chief = int(book.operators.indexOf(QStringLiteral("系统主管")));
    if (chief > 0)
        book.operators.move(chief, 0);
    if (book.operators.isEmpty())
        book.operators << QStringLiteral("管理员");

    // Auxiliary classes: each one a group of its own, items keeping their codes and their
    // internal code in the note.
    book.itemCodesKept = true;
    YthItems items;
    for (int k = 0; k < 13; ++k) {
        const YthClass& c = kYthClasses[k];
        const bool person = k == 1;
        QString sql = QStringLiteral("Select rtrim(%1),'',rtrim(%2),%3 From %4 Where YEAR = ?")
                          .arg(QString::fromLatin1(c.codeColumn), QString::fromLatin1(c.nameColumn),
                               person ? QStringLiteral("'',''") : QStringLiteral("IN_CODE,LEVEL_NUM"),
                               QString::fromLatin1(c.table));
        QVariantList bound{year};
        const QString filter = QString::fromLatin1(c.filter);
        if (person) {
            // The persons are the users of the organisation, as the operators are.
            sql += QStringLiteral(" And OG_CODE = ?");
            bound << organisation;
        } else if (filter == u"OG_CODE") {
            sql += QStringLiteral(" And (OG_CODE = ? OR OG_CODE='00001')");
            bound << unit;
        }
        const QString className = QString::fromUtf8(c.name);
        CQoBookItemClass itemClass;
        itemClass.group = c.group;
        bool belowFirstLevel = false;
        // Items whose codes differ in length get codes of one length; the budget classifications
        // keep theirs, as the government's lists give them.
        itemClass.codesOfOneLength = !QList<int> {4, 5, 9, 12}.contains(k);
        // The fixed groups keep their rows; the others are written under the class's name.
        if (k >= 3)
            itemClass.name = className;
        ReadSourceRows(source, sql, bound, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            const QString code = ythText(row.value(0));
            if (code.isEmpty() || itemClass.codes.contains(code)) {
                passedOver << QStringLiteral("%1“%2”：编码为空或重复，未转换").arg(className, ythText(row.value(2)));
                continue;
            }
            const QString internal = ythText(row.value(3));
            itemClass.codes << code;
            itemClass.names << ythText(row.value(2)).left(60);
            itemClass.notes << (person ? QString() : internal);
            if (!person && !internal.isEmpty() && !items.codes[c.group].contains(internal))
                items.codes[c.group].insert(internal, code);
            if (!person && SourceNumber(row.value(4)) != 1)
                belowFirstLevel = true;
        }
        // A class the source keeps on its first level alone stays flat.
        itemClass.flat = !belowFirstLevel;
        if (k >= 3 || !itemClass.codes.isEmpty())
            book.itemClasses << itemClass;
    }

    // The kind of the account set: a cashier's one keeps its books in the cashier's book, on
    // a chart of its own that is the ledger's too.
    ReadSourceRows(source,
                   QStringLiteral("Select Type_Name From Fap_bookset_type Where Set_type In (SELECT SET_TYPE From "
                                  "FAP_BOOKSET Where SET_CODE = ? And YEAR = ?)"),
                   {unit, year}, rows, &passedOver);
    const QString typeName = rows.isEmpty() ? QString() : ythText(rows.first().value(0));
    const bool cashier = typeName.contains(QStringLiteral("出纳"));

    // Chart of accounts, with the classes the source names.
    book.accountClassesKept = true;
    ReadSourceRows(source,
                   QStringLiteral("SELECT YEAR,OG_CODE,IN_CODE,DISP_CODE,DISP_NAME,ASSISTANT_ELEMENT,IS_DEBIT,SUBJECT_TYPE "
                                  "From Base_Account_subject Where YEAR=? And (OG_CODE=? OR OG_CODE='00001' OR "
                                  "OG_CODE=?) And SET_TYPE=(SELECT SET_TYPE From FAP_BOOKSET Where SET_CODE =? And "
                                  "YEAR=?) Order By DISP_CODE"),
                   {year, organisation, unit, unit, year}, rows, &passedOver);
    QHash<QString, YthAccount> accounts; // internal code -> account
    QSet<QString> accountCodes;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = ythText(row.value(3));
        if (code.isEmpty() || accountCodes.contains(code)) {
            passedOver << QStringLiteral("科目%1“%2”：编码为空或重复，未转换").arg(code, ythText(row.value(4)));
            continue;
        }
        CQoBookAccount account;
        account.code = code;
        account.name = ythText(row.value(4)).left(60);
        account.direction = SourceNumber(row.value(6)) != 0 ? 1 : -1;
        const QString internal = ythText(row.value(2));
        account.note = internal;
        account.accountClass = ythAccountClass(int(SourceNumber(row.value(7))));
        const QString elements = ythText(row.value(5));
        if (!elements.isEmpty()) {
            QStringList pieces;
            SplitAtChar(YitihuaElementList(elements, unit), u',', pieces);
            for (QString& piece : pieces)
                piece = piece.trimmed().toUpper();
            for (int k = 0; k < 13; ++k) {
                const QString id = QString::fromLatin1(kYthClasses[k].idColumn);
                if (id.isEmpty())
                    continue;
                if (pieces.contains(id) || pieces.contains(id + u'='))
                    account.groups << kYthClasses[k].group;
            }
        }
        book.chart << account;
        if (cashier) {
            account.book = 2;
            book.chart << account;
        }
        accountCodes.insert(code);
        if (!internal.isEmpty() && !accounts.contains(internal))
            accounts.insert(internal, YthAccount{code, account.direction});
    }

    const int bookNumber = cashier ? 2 : 1;
    const QString codeColumns = ythCodeColumns();

    // Opening balances: the balance as the source keeps it, on the account's own side.
    ReadSourceRows(source,
                   QStringLiteral("SELECT OG_CODE,SET_CODE,YEAR,BALANCE,FOREIGN_RATE,FOREIGN_BALANCE,AS_CODE,") +
                       codeColumns + QStringLiteral(" From ACC_REMAIN Where YEAR = ? And SET_CODE = ? Order By AS_CODE"),
                   {year, unit}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString internal = ythText(row.value(6));
        const double amount = SourceNumber(row.value(3));
        const double foreign = SourceNumber(row.value(5));
        if (!IsOpeningWorthWriting(amount, 0, foreign))
            continue;
        const auto found = accounts.constFind(internal);
        if (found == accounts.cend()) {
            // A balance without its account would count on no account of the chart.
            passedOver << QStringLiteral("年初余额：科目内码%1不在科目表中，金额%2未转换").arg(internal).arg(amount, 0, 'f', 2);
            continue;
        }
        CQoBookOpening opening;
        opening.book = bookNumber;
        opening.account = found->code;
        opening.side = found->direction;
        opening.amount = amount * found->direction;
        opening.foreign = foreign;
        opening.items = items.Of(row, 7);
        book.openings << opening;
    }

    // Voucher classes: the type names, upper-cased, as letters and description.
    QList<QVariantList> types;
    ReadSourceRows(source, QStringLiteral("Select TYPE_ID,TYPE_NAME From ACC_VOUCHER_TYPE Where Year=? And SET_CODE = ?"),
                   {year, unit}, types, &passedOver);
    // Voucher headers; their dates serve the cashier journal as well.
    QList<QVariantList> headers;
    ReadSourceRows(source,
                   QStringLiteral("SELECT YEAR, OG_CODE,SET_CODE, VOUCHER_NO,VOUCHER_TYPE,MAKE_USER,AUDIT_USER,MAKE_DATE, "
                                  "ACCESSORY_NUM,CASH_USER,VOUCHER_ID From ACC_VOUCHER Where Year = ? And SET_CODE = ? "
                                  "Order By VOUCHER_ID"),
                   {year, unit}, headers, &passedOver);
    // Each voucher's letters: its type's name; a type the year does not list gives "记账" for 1
    // and "转账" otherwise.
    const auto lettersOf = [&types](const QVariant& type) {
        const double wanted = SourceNumber(type);
        for (const QVariantList& t : std::as_const(types)) {
            if (SourceNumber(t.value(0)) == wanted)
                return ythText(t.value(1)).toUpper();
        }
        if (types.isEmpty())
            return QString();
        return wanted == 1 ? QStringLiteral("记账") : QStringLiteral("转账");
    };
    for (const QVariantList& type : std::as_const(types)) {
        book.classLetters << ythText(type.value(1)).toUpper();
        book.classNames << ythText(type.value(1)).toUpper();
    }
    const QString lineColumns =
        QStringLiteral("SELECT SUMMARY,ASSISTANT_SUMMARY,DEB_MONEY, CRE_MONEY, UNIT_COUNT,AS_CODE,") + codeColumns;
    // A line on an account the chart lacks names none, and its voucher or row is refused.
    const auto readLine = [&](const QVariantList& row) {
        CQoBookLine line;
        // The book's summaries hold 100 characters; a longer text would lose the row.
        const QString summary = ythText(row.value(0)).left(100);
        const QString assistant = ythText(row.value(1));
        line.summary = summary;
        line.mainSummary = assistant.size() <= 100 ? assistant : summary;
        const auto found = accounts.constFind(ythText(row.value(5)));
        line.account = found == accounts.cend() ? QString() : found->code;
        line.debit = SourceNumber(row.value(2));
        line.credit = SourceNumber(row.value(3));
        line.items = items.Of(row, 6);
        return line;
    };

    if (!cashier) {
        // The vouchers with their own numbers kept where free, their lines as read.
        book.vouchersRenumbered = true;
        book.linesAsRead = true;
        for (const QVariantList& h : std::as_const(headers)) {
            const QString date = ythDate(h.value(7));
            const QString month = date.left(6);
            const QString sign = lettersOf(h.value(4));
            const qint64 number = qint64(SourceNumber(h.value(3)));
            const QString shown = sign + QString::number(number);
            if (!IsVoucherDateInYear(date, year, month, shown, passedOver))
                continue;
            QList<QVariantList> lineRows;
            ReadSourceRows(source,
                           lineColumns + QStringLiteral(" From ACC_VOUCHER_DETAIL Where YEAR =? And SET_CODE = ? And "
                                                        "VOUCHER_ID=?"),
                           {year, unit, qint64(SourceNumber(h.value(10)))}, lineRows, &passedOver);
            CQoBookVoucher voucher;
            voucher.date = date;
            voucher.period = month.mid(4, 2).toInt();
            voucher.letters = sign;
            voucher.number = number;
            voucher.maker = userNames.value(ythText(h.value(5)));
            voucher.reviewer = userNames.value(ythText(h.value(6)));
            // The set's cashier's signature is not taken over: the column stays empty.
            voucher.cashierKept = true;
            voucher.attachments = int(SourceNumber(h.value(8)));
            for (const QVariantList& l : std::as_const(lineRows))
                voucher.lines << readLine(l);
            book.vouchers << voucher;
        }
    } else {
        // A cashier's set: every line of the year becomes a bare row of the cashier's journal,
        // numbered from 0.
        book.cashierJournal = true;
        QHash<qint64, QString> dates;
        for (const QVariantList& h : std::as_const(headers))
            dates.insert(qint64(SourceNumber(h.value(10))), ythDate(h.value(7)));
        ReadSourceRows(source,
                       lineColumns + QStringLiteral(",VOUCHER_ID From ACC_VOUCHER_DETAIL Where YEAR =? And SET_CODE = ?"),
                       {year, unit}, rows, &passedOver);
        int running = 0;
        for (const QVariantList& row : std::as_const(rows)) {
            const qint64 voucherId = qint64(SourceNumber(row.value(19)));
            const auto date = dates.constFind(voucherId);
            if (date == dates.cend()) {
                passedOver << QStringLiteral("出纳日记账：凭证%1没有凭证头，分录“%2”未转换").arg(voucherId).arg(ythText(row.value(0)));
                continue;
            }
            if (!IsVoucherDateInYear(*date, year, date->left(6), QString::number(voucherId), passedOver))
                continue;
            CQoBookVoucher entry;
            entry.book = 2;
            entry.date = *date;
            entry.period = date->mid(4, 2).toInt();
            entry.quotedKept = true;
            entry.bareRow = true;
            CQoBookLine line = readLine(row);
            line.number = running++;
            entry.lines << line;
            book.vouchers << entry;
        }
    }
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
