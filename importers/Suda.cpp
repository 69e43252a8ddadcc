#include "importers/SourceReaders.h"

#include "exchange/ConversionSteps.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ImportChecks.h"
#include "importers/CwChg.h"
#include "importers/ServerSourceSteps.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"

#include <QSet>

#include <cmath>
#include <utility>

// 速达 and its successor 速达3x keep one account set per SQL Server database, every year in it.
// The two share the probe and the shape of the conversion; 速达3x adds auxiliary items,
// currencies and the balances by item.

namespace {

// Where a 速达 database keeps its options and chart: the package's two generations differ only
// in names here.
struct SudaLayout {
    const char* options;
    const char* optionId;
    const char* optionValue;
    const char* subjects;
};

const SudaLayout kSudaLayout{"Accoptions", "optionid", "optionvalue", "Subject"};
const SudaLayout kSuda3xLayout{"am_sysparam", "paramid", "datavalue", "al_subject"};

QString sudaText(const QVariant& value)
{
    return value.toString().trimmed();
}

// A numeric id of the source as text ("12"), the way items and accounts keep it in their note.
QString sudaId(const QVariant& value)
{
    const QString text = sudaText(value);
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok && std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    return text;
}

// A flag column of the source: a bit, a number or a text of one.
int sudaFlag(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return int(SourceNumber(value));
}

// The option's value as text, "" when the database has none.
QString sudaOption(CQodbs* source, const SudaLayout& layout, int id)
{
    QList<QVariantList> rows;
    const QString sql = QStringLiteral("Select max(%1) From %2 Where %3=%4")
                            .arg(QString::fromLatin1(layout.optionValue), QString::fromLatin1(layout.options),
                                 QString::fromLatin1(layout.optionId))
                            .arg(id);
    if (ReadSourceRows(source, sql, {}, rows) <= 0)
        return QString();
    return sudaText(rows.first().value(0));
}

void sudaProbeDatabases(CCwChg& run, const SudaLayout& layout)
{
    const QString tables =
        QString::fromLatin1(layout.options) + u';' + QString::fromLatin1(layout.subjects);
    ForEachServerDatabase(run, tables, [&run, &layout](CQodbs& source, const QString& database) {
        CCwGrp set = run.NewFoundSet();
        set.UnitName = sudaOption(&source, layout, 202);
        int first = sudaOption(&source, layout, 301).toInt();
        int last = sudaOption(&source, layout, 303).toInt();
        if (first < 1900 || first > 9999 || last < 1900 || last > 9999 || std::abs(first - last) > 100)
            return;
        if (first > last)
            std::swap(first, last);
        AddSourceYears(set, database, first, last);
        run.AddServerSet(set);
    });
}

// The first business month of the converted year: the books' starting month in the year they
// start, January in every later one.
QString sudaOpeningMonth(CQodbs* source, const SudaLayout& layout, int year)
{
    int month = 1;
    if (sudaOption(source, layout, 301).toInt() == year) {
        month = sudaOption(source, layout, 302).toInt();
        if (month < 1 || month > 12)
            month = 1;
    }
    return QString::number(year * 100 + month);
}

// The voucher date as "yyyymmdd": blanks gone, "/" read as "0".
QString sudaVoucherDate(const QVariant& value)
{
    QString date = value.toString();
    for (const QChar c : {u' ', u'\n', u'\t', u'\r'})
        date.remove(c);
    date.replace(u'/', u'0');
    return date.left(8);
}

// The forms of a year of either generation: the vouchers keep their numbers where this system
// takes them, and the lines of one account, items and side merge under their main line.
void sudaBookForms(CQoConvertedBook& book)
{
    book.vouchersRenumbered = true;
    book.linesUnderMainLines = true;
}

// The operators of a year of either generation (its table of them), in the order of the
// source's rows, with the name of each operator id for the vouchers that name them by id.
QHash<QString, QString> sudaReadOperators(CQodbs* source, const char* table, CQoConvertedBook& book,
                                          QStringList& passedOver)
{
    QList<QVariantList> rows;
    ReadSourceRows(source,
                   QStringLiteral("Select Cast(opid As \aChar\b(10)),Opcode,Opname From %1").arg(QLatin1String(table)),
                   {}, rows, &passedOver);
    QHash<QString, QString> operatorOfId;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString name = sudaText(row.value(2));
        book.operators << name;
        if (!operatorOfId.contains(sudaId(row.value(0))))
            operatorOfId.insert(sudaId(row.value(0)), name);
    }
    return operatorOfId;
}

// An account of the chart with its code: the source's id (the row's second column) in its note,
// its side from the first column (positive for debit), "未命名" for a name it lacks. An account
// without a code or with one met before is listed and not read.
bool sudaReadAccount(const QVariantList& row, const QString& code, int nameColumn, QSet<QString>& codes,
                     CQoBookAccount& account, QStringList& passedOver)
{
    account.code = code;
    account.note = sudaId(row.value(1));
    if (account.code.isEmpty()) {
        passedOver << QStringLiteral("科目（编号%1）没有编码，未转换").arg(account.note);
        return false;
    }
    if (codes.contains(account.code)) {
        passedOver << QStringLiteral("科目%1（编号%2）重复，未转换").arg(account.code, account.note);
        return false;
    }
    account.name = sudaText(row.value(nameColumn));
    if (account.name.isEmpty())
        account.name = QStringLiteral("未命名");
    account.direction = SourceNumber(row.value(0)) > 0 ? 1 : -1;
    codes.insert(account.code);
    return true;
}

// A voucher line's summary, the one before it (carried) where it gives none, and its debit and
// credit.
void sudaLineText(CQoBookLine& line, const QVariant& summary, const QVariant& debit, const QVariant& credit,
                  QString& carried)
{
    line.summary = sudaText(summary);
    if (line.summary.isEmpty())
        line.summary = carried;
    carried = line.summary;
    line.debit = SourceNumber(debit);
    line.credit = SourceNumber(credit);
}

// The five auxiliary classes of 速达3x and the groups they become.
struct Suda3xClass {
    const char* caption;
    const char* table;
    const char* idColumn;
    const char* balanceTable;
    int group;
};

const Suda3xClass kSuda3xClasses[5] = {
    {"部门", "l_department", "departmentid", "aa_msdep", 0},
    {"职员", "l_employ", "empid", "aa_msemp", 1},
    {"供应商", "l_trader", "traderid", "aa_mstrader", 2},
    {"项目", "al_project", "projectid", "aa_msproj", 4},
    {"货物", "l_goods", "goodsid", "aa_msgoods", 5},
};

} // namespace

void CCwChg::ProbeSuda()
{
    sudaProbeDatabases(*this, kSudaLayout);
}

void CCwChg::ProbeSuda3x()
{
    sudaProbeDatabases(*this, kSuda3xLayout);
}

bool CCwChg::ConvertSuda(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(*this, source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    QList<QVariantList> rows;

    sudaBookForms(book);
    // A maker or reviewer the operators lack becomes the next operator.
    book.operatorsAddedFromVouchers = true;

    // Operators, in the order of the source's rows; the vouchers name them by name.
    sudaReadOperators(source, "Operator", book, passedOver);

    // Chart of accounts: the codes lose their dots, the source's id stays in the note.
    ReadSourceRows(source,
                   QStringLiteral("Select case when DcFlag='T' then 1 else -1 end,Subid,Subcode,Name From Subject"), {},
                   rows, &passedOver);
    QHash<QString, QString> codeOfId;
    QSet<QString> codes;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        if (!sudaReadAccount(row, sudaText(row.value(2)).remove(u'.'), 3, codes, account, passedOver))
            continue;
        codeOfId.insert(account.note, account.code);
        book.chart << account;
    }

    // Opening balances of the first business month, in the local currency.
    const QString openingMonth = sudaOpeningMonth(source, kSudaLayout, year);
    book.openingPeriod = openingMonth.right(2).toInt();
    ReadSourceRows(source,
                   QStringLiteral("Select subid,bdebit-ybcredit From Balance Where moneyid=0 And yearmon=? Order By subid"),
                   {openingMonth}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookOpening opening;
        opening.amount = SourceNumber(row.value(1));
        if (!IsOpeningWorthWriting(opening.amount, 0, 0))
            continue;
        const QString id = sudaId(row.value(0));
        opening.account = codeOfId.value(id);
        if (opening.account.isEmpty()) {
            NoteOpeningOffChart(QStringLiteral("（编号%1）").arg(id), passedOver);
            continue;
        }
        book.openings << opening;
    }

    // Voucher types, only where vouchers use them.
    QHash<int, QString> typeNames;
    ReadSourceRows(source, QStringLiteral("Select max(credtype) From credence Where credtype<100"), {}, rows,
                   &passedOver);
    if (!rows.isEmpty() && SourceNumber(rows.first().value(0)) > 0) {
        ReadSourceRows(source, QStringLiteral("Select ID,Name From credtype"), {}, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            const QString name = sudaText(row.value(1));
            typeNames.insert(int(SourceNumber(row.value(0))), name);
            book.classLetters << name;
        }
        book.classNames = book.classLetters;
    }

    // Vouchers of the year, by their dates.
    ReadSourceRows(source,
                   QStringLiteral("Select credtype,credno,billnumber,CONVERT(varchar(100), creddate, 112),credid,"
                                  "billmaker,billcheck From credence"),
                   {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookVoucher voucher;
        voucher.date = sudaVoucherDate(row.value(3));
        if (voucher.date.left(4).toInt() != year)
            continue;
        voucher.period = voucher.date.mid(4, 2).toInt();
        voucher.letters = typeNames.value(int(SourceNumber(row.value(0))));
        voucher.letters.remove(u' ');
        voucher.number = qint64(SourceNumber(row.value(1)));
        voucher.attachments = int(SourceNumber(row.value(2)));
        voucher.maker = sudaText(row.value(5));
        voucher.reviewer = sudaText(row.value(6));
        // The package keeps no cashier's signature: the column stays empty.
        voucher.cashierKept = true;
        QList<QVariantList> lineRows;
        if (ReadSourceRows(source, QStringLiteral("Select Subid,Debit,Credit,Brief From Creditem Where Credid=? Order By Fenluno"),
                           {row.value(4)}, lineRows, &passedOver) < 0)
            continue;
        // A voucher short of a line would no longer balance: one line on an account the chart
        // lacks keeps the whole voucher out.
        QString missing;
        QString carried;
        for (const QVariantList& l : std::as_const(lineRows)) {
            CQoBookLine line;
            const QString id = sudaId(l.value(0));
            line.account = codeOfId.value(id);
            if (line.account.isEmpty()) {
                missing = id;
                break;
            }
            sudaLineText(line, l.value(3), l.value(1), l.value(2), carried);
            voucher.lines << line;
        }
        if (!missing.isEmpty()) {
            passedOver << QStringLiteral("凭证 %1 %2：科目（编号%3）不存在，未转换")
                              .arg(voucher.date.left(6), voucher.letters + QString::number(voucher.number), missing);
            continue;
        }
        book.vouchers << voucher;
    }
    return CheckAndWriteConvertedBook(target, book, passedOver);
}

bool CCwChg::ConvertSuda3x(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(*this, source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    QList<QVariantList> rows;

    sudaBookForms(book);
    // Items keep their codes, their ids in the note.
    book.itemCodesKept = true;

    // Operators; vouchers name them by id.
    const QHash<QString, QString> operatorOfId = sudaReadOperators(source, "m_operator", book, passedOver);

    // Currencies: every one but the local, coded by its id.
    ReadSourceRows(source, QStringLiteral("Select Cast(moneyid As \aChar\b(10)),name From al_money Where name<>?"),
                   {QStringLiteral("人民币")}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString name = sudaText(row.value(1));
        book.currencies << CQoBookCurrency {ZeroPadInt(int(SourceNumber(row.value(0))), 2), name, name};
    }

    // Units of measure, for accounts and goods.
    QHash<QString, QString> units;
    ReadSourceRows(source, QStringLiteral("Select unitid,name From l_unit"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows))
        units.insert(sudaId(row.value(0)), sudaText(row.value(1)));

    // Auxiliary classes and their items, the source's id kept in each item's note; goods are
    // kept in quantities, each in its unit.
    QHash<QString, QString> itemOf[5];
    for (int c = 0; c < 5; ++c) {
        const Suda3xClass& cls = kSuda3xClasses[c];
        const QString itemTable = QString::fromLatin1(cls.table);
        const QString idColumn = QString::fromLatin1(cls.idColumn);
        const bool goods = cls.group == 5;
        const QString codeColumn =
            source->GetColumnInfo(itemTable, QStringLiteral("code"), nullptr, nullptr, nullptr) ? QStringLiteral("code")
                                                                                             : QStringLiteral("''");
        const QString sql = QStringLiteral("Select Cast(%1 As \aChar\b(20)),rtrim(%2),rtrim(name),%3 From %4")
                                .arg(idColumn, codeColumn, goods ? QStringLiteral("unitid") : QStringLiteral("0"),
                                     itemTable);
        ReadSourceRows(source, sql, {}, rows, &passedOver);
        if (rows.isEmpty())
            continue;
        CQoBookItemClass itemClass;
        itemClass.group = cls.group;
        // The fixed groups keep their names.
        if (cls.group >= 4)
            itemClass.name = QString::fromUtf8(cls.caption);
        for (int j = 0; j < rows.size(); ++j) {
            const QVariantList& row = rows.at(j);
            QString code = sudaText(row.value(1));
            if (code.isEmpty())
                code = ZeroPadInt(j + 1, 4);
            const QString id = sudaId(row.value(0));
            itemClass.codes << code;
            itemClass.names << sudaText(row.value(2));
            itemClass.notes << id;
            if (goods)
                itemClass.units << units.value(sudaId(row.value(3)));
            if (!itemOf[c].contains(id))
                itemOf[c].insert(id, code);
        }
        book.itemClasses << itemClass;
    }

    // Chart of accounts with quantities, currencies and auxiliary modes.
    ReadSourceRows(source,
                   QStringLiteral("Select case when isDebit=1 then 1 else -1 end,Subjectid,moneyid,unitid,tofmoney,toqty,"
                                  "todepartment,toemp,totrader,toproject,togoods,Subcode,Name From al_subject"),
                   {}, rows, &passedOver);
    QHash<QString, CQoBookAccount> accountOfId;
    QSet<QString> codes;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        if (!sudaReadAccount(row, sudaText(row.value(11)), 12, codes, account, passedOver))
            continue;
        account.quantities = sudaFlag(row.value(5)) != 0;
        if (account.quantities)
            account.quantityUnit = units.value(sudaId(row.value(3)));
        if (sudaFlag(row.value(4)) != 0)
            account.currency = ZeroPadInt(int(SourceNumber(row.value(2))), 2);
        for (int c = 0; c < 5; ++c) {
            if (sudaFlag(row.value(6 + c)) != 0)
                account.groups << kSuda3xClasses[c].group;
        }
        accountOfId.insert(account.note, account);
        book.chart << account;
    }

    // Opening balances: each account's balance at the start of the opening month, from its
    // latest monthly row up to that month, split by the items of its classes.
    const QString openingMonth = sudaOpeningMonth(source, kSuda3xLayout, year);
    book.openingPeriod = openingMonth.right(2).toInt();
    const QString accountSql =
        QStringLiteral("select subjectid,0,nyear,nmonth,bmbala+case when 100*nyear+nmonth<%1 "
                       "then tmsumdebit-tmsumcredit else 0 end from aa_mssub As A Where 100*nyear+nmonth In ("
                       "Select max(100*nyear+nmonth) from aa_mssub Where 100*nyear+nmonth<=%1 And "
                       "subjectid=A.subjectid)")
            .arg(openingMonth);
    ReadSourceRows(source, accountSql, {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const double total = SourceNumber(row.value(4));
        if (std::fabs(total) <= 1e-7)
            continue;
        const QString id = sudaId(row.value(0));
        const auto account = accountOfId.constFind(id);
        if (account == accountOfId.cend()) {
            NoteOpeningOffChart(QStringLiteral("（编号%1）").arg(id), passedOver);
            continue;
        }
        CQoBookOpening first;
        first.account = account->code;
        first.amount = total;
        first.items = QStringList(kQoAuxGroups);
        QList<CQoBookOpening> lines {first};
        for (int c = 0; c < 5; ++c) {
            const Suda3xClass& cls = kSuda3xClasses[c];
            if (!account->groups.contains(cls.group))
                continue;
            const QString idColumn = QString::fromLatin1(cls.idColumn);
            QString itemSql = accountSql;
            itemSql.replace(QStringLiteral("subjectid=A.subjectid"),
                            QStringLiteral("subjectid=A.subjectid And %1=A.%1").arg(idColumn));
            itemSql.replace(QStringLiteral(",0,"), QStringLiteral(",%1,").arg(idColumn));
            itemSql.replace(QStringLiteral(" aa_mssub "), QStringLiteral(" %1 ").arg(QString::fromLatin1(cls.balanceTable)));
            itemSql += QStringLiteral(" And subjectid=?");
            QList<QVariantList> itemRows;
            if (ReadSourceRows(source, itemSql, {row.value(0)}, itemRows, &passedOver) <= 0)
                continue;
            // The first line takes the difference, so the account's lines add up to its balance.
            lines[0].amount += SourceNumber(itemRows.first().value(4)) - total;
            for (int j = 0; j < itemRows.size(); ++j) {
                const QString item = itemOf[c].value(sudaId(itemRows.at(j).value(1)));
                if (j == 0) {
                    for (CQoBookOpening& line : lines)
                        line.items[cls.group] = item;
                    continue;
                }
                CQoBookOpening more = lines.first();
                more.items[cls.group] = item;
                more.amount = SourceNumber(itemRows.at(j).value(4));
                lines << more;
            }
        }
        for (const CQoBookOpening& line : std::as_const(lines)) {
            if (std::fabs(line.amount) > 1e-7)
                book.openings << line;
        }
    }

    // Voucher types, always.
    QHash<int, QString> typeNames;
    ReadSourceRows(source, QStringLiteral("Select credtypeid,Name From al_credtype"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString name = sudaText(row.value(1));
        typeNames.insert(int(SourceNumber(row.value(0))), name);
        book.classLetters << name;
    }
    book.classNames = book.classLetters;

    // Vouchers of the year, in their own periods.
    const bool attachments =
        source->GetColumnInfo(QStringLiteral("aa_cred"), QStringLiteral("bcarrypl"), nullptr, nullptr, nullptr);
    ReadSourceRows(source,
                   QStringLiteral("Select credtypeid,credno,writerid,case when auditorid is NULL then -1 else auditorid end,"
                                  "credid,%1,CONVERT(varchar(100), billdate, 112),credyearmonth From aa_cred")
                       .arg(attachments ? QStringLiteral("bcarrypl") : QStringLiteral("0")),
                   {}, rows, &passedOver);
    const QString linesSql = QStringLiteral(
        "Select subjectid,case when departmentid Is NULL then -1 else departmentid end,"
        "case when empid Is NULL then -1 else empid end,case when traderid Is NULL then -1 else traderid end,"
        "case when projectid Is NULL then -1 else projectid end,case when goodsid Is NULL then -1 else goodsid end,"
        "debit,credit,rawdebit,rawcredit,quantity,brief From aa_creditem Where credid=? Order By itemno");
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookVoucher voucher;
        voucher.date = sudaVoucherDate(row.value(6));
        if (voucher.date.left(4).toInt() != year)
            continue;
        const QString month = sudaText(row.value(7));
        voucher.period = month.left(4).toInt() == year ? month.mid(4, 2).toInt() : 0;
        voucher.letters = typeNames.value(int(SourceNumber(row.value(0))));
        voucher.letters.remove(u' ');
        voucher.number = qint64(SourceNumber(row.value(1)));
        voucher.maker = operatorOfId.value(sudaId(row.value(2)));
        voucher.reviewer = operatorOfId.value(sudaId(row.value(3)));
        voucher.attachments = int(SourceNumber(row.value(5)));
        // The package keeps no cashier's signature: the column stays empty.
        voucher.cashierKept = true;
        QList<QVariantList> lineRows;
        if (ReadSourceRows(source, linesSql, {row.value(4)}, lineRows, &passedOver) < 0)
            continue;
        // A voucher short of a line would no longer balance: one line on an account the chart
        // lacks keeps the whole voucher out.
        QString missing;
        QString carried;
        for (const QVariantList& l : std::as_const(lineRows)) {
            const QString id = sudaId(l.value(0));
            const auto account = accountOfId.constFind(id);
            if (account == accountOfId.cend()) {
                missing = id;
                break;
            }
            CQoBookLine line;
            line.account = account->code;
            line.items = QStringList(kQoAuxGroups);
            for (int c = 0; c < 5; ++c) {
                const int group = kSuda3xClasses[c].group;
                if (account->groups.contains(group))
                    line.items[group] = itemOf[c].value(sudaId(l.value(1 + c)));
            }
            sudaLineText(line, l.value(11), l.value(6), l.value(7), carried);
            int direction = 1;
            double amount = 0;
            ConvertLineAmount(line.debit, line.credit, direction, amount);
            line.foreign = direction * (SourceNumber(l.value(8)) - SourceNumber(l.value(9)));
            line.quantity = SourceNumber(l.value(10));
            voucher.lines << line;
        }
        if (!missing.isEmpty()) {
            passedOver << QStringLiteral("凭证 %1 %2：科目（编号%3）不存在，未转换")
                              .arg(month, voucher.letters + QString::number(voucher.number), missing);
            continue;
        }
        book.vouchers << voucher;
    }
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
