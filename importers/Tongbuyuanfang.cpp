#include "importers/SourceReaders.h"

#include "exchange/ConversionSteps.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ImportChecks.h"
#include "importers/CwChg.h"
#include "importers/ServerSourceSteps.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"

#include <QSet>

namespace {

// The item columns of a 同步远方 balance or line, by the position of its auxiliary kind: the
// source column and the item column (K) it fills.
struct TbyfItemColumn {
    const char* column;
    int itemColumn;
};

const TbyfItemColumn kTbyfItemColumns[6] = {
    {"FCusco", 2}, {"FDptco", 0}, {"FItmco", 4}, {"FPerco", 1}, {"FPrdco", 5}, {"FPrjco", 6},
};

QString tbyfItemColumnList()
{
    QStringList columns;
    for (const TbyfItemColumn& c : kTbyfItemColumns)
        columns << QString::fromLatin1(c.column);
    return columns.join(u',');
}

QString tbyfText(const QVariant& value)
{
    return value.toString().trimmed();
}

// The items of a row whose six item codes start at first; only the positions of the kinds
// the set defines are filled.
QStringList tbyfItems(const QVariantList& row, int first, int kinds)
{
    QStringList items(kQoAuxGroups);
    for (int p = 0; p < 6 && p < kinds; ++p)
        items[kTbyfItemColumns[p].itemColumn] = tbyfText(row.value(first + p));
    return items;
}

// The period "yyyy.mm" and the day of a voucher as the date yyyymmdd.
QString tbyfDate(const QVariant& term, const QVariant& day)
{
    QString date = tbyfText(term);
    date.remove(u'.');
    const QString d = tbyfText(day);
    return date + (d.size() == 1 ? u'0' + d : d);
}

} // namespace

void CCwChg::ProbeTongbuyuanfang()
{
    CQoServerDatabases which;
    which.tables = QStringLiteral("glvch;glacnt");
    // A database that does not open says why before it is passed over.
    which.openingErrorsShown = true;
    ForEachServerDatabase(*this, which, [this](CQodbs& src, const QString& database) {
        CCwGrp set = NewFoundSet();
        set.SetCode = database;
        QList<QVariantList> rows;
        // A database without its unit's row goes by its own name.
        if (ReadSourceRows(&src, QStringLiteral("Select FValue From comsys Where FCode='COMPNAME'"), {}, rows) > 0)
            set.UnitName = tbyfText(rows.first().value(0));
        if (set.UnitName.isEmpty())
            set.UnitName = database;
        if (ReadSourceRows(&src,
                           QStringLiteral("Select Count(*),min(Left(Rtrim(FVaLue),4)),max(Left(Rtrim(FVaLue),4)) from "
                                          "glsys where FCode = 'TERMCUR' Or FCode = 'TERMINI'"),
                           {}, rows) <= 0 ||
            SourceNumber(rows.first().value(0)) == 0)
            return;
        const int first = int(SourceNumber(rows.first().value(1)));
        const int last = int(SourceNumber(rows.first().value(2)));
        AddSourceYears(set, database, first, last);
        set.MergeIntoList(FoundSets);
    });
}

bool CCwChg::ConvertTongbuyuanfang(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(*this, source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    QList<QVariantList> rows;
    // The forms of the package: its own voucher numbers kept where this system takes them,
    // makers, reviewers and posters the user list lacks added after the users, item codes as
    // they are and the lines as read.
    book.vouchersRenumbered = true;
    book.operatorsAddedFromVouchers = true;
    book.itemCodesKept = true;
    book.linesAsRead = true;

    book.operators = ReadSourceOperators(source, QStringLiteral("Select FUser From gluser"), passedOver);

    // Auxiliary kinds: 部门, 个人 and 往来单位 are the file's own groups, any other a new one
    // after the fixed four. The source has six item columns, so a seventh kind has nowhere to go.
    QStringList sourceTables;
    source->GetTableNames(sourceTables);
    ReadSourceRows(source, QStringLiteral("Select FCode,FDesc From auxdefine Order by FCode"), {}, rows, &passedOver);
    QList<int> kindGroups;
    QStringList kindNames;
    int nextGroup = 4;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString kindCode = tbyfText(row.value(0));
        const QString kindName = tbyfText(row.value(1));
        if (kindGroups.size() >= 6) {
            passedOver << QStringLiteral("辅助核算“%1”（%2）：超过六种辅助核算，未转换").arg(kindName, kindCode);
            continue;
        }
        CQoBookItemClass itemClass;
        itemClass.group = kindName == u"部门" ? 0 : kindName == u"个人" ? 1 : kindName == u"往来单位" ? 2 : -1;
        if (itemClass.group < 0) {
            if (nextGroup < kQoAuxGroups) {
                itemClass.group = nextGroup++;
                itemClass.name = kindName;
            } else {
                passedOver << QStringLiteral("辅助核算“%1”：辅助项目组已满，未转换").arg(kindName);
            }
        }
        kindGroups << itemClass.group;
        kindNames << kindName;
        if (itemClass.group < 0)
            continue;
        // The items' table is named after the kind: read only when the database lists it.
        const QString table = QStringLiteral("gl") + kindCode;
        if (!IsPlainSqlName(table) || !sourceTables.contains(table, Qt::CaseInsensitive)) {
            passedOver << QStringLiteral("辅助核算“%1”：表“%2”不存在，没有项目").arg(kindName, table);
        } else {
            QList<QVariantList> itemRows;
            ReadSourceRows(source, QStringLiteral("Select FCode,FDesc From %1").arg(table), {}, itemRows, &passedOver);
            for (const QVariantList& item : std::as_const(itemRows)) {
                const QString code = tbyfText(item.value(0));
                if (itemClass.codes.contains(code)) {
                    passedOver << QStringLiteral("%1“%2”重复，未转换").arg(kindName, code);
                    continue;
                }
                itemClass.codes << code;
                itemClass.names << tbyfText(item.value(1)).left(60);
            }
        }
        // The fixed groups have their items only; a new group has its row even without items.
        if (itemClass.group >= 4 || !itemClass.codes.isEmpty())
            book.itemClasses << itemClass;
    }
    const int kinds = int(kindGroups.size());

    // Chart of accounts.
    ReadSourceRows(source, QStringLiteral("Select FCode,FDesc,FsAuxs,DebCre From glacnt"), {}, rows, &passedOver);
    QSet<QString> accounts;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        account.code = tbyfText(row.value(0));
        account.name = tbyfText(row.value(1));
        account.direction = tbyfText(row.value(3)) == u"D" ? 1 : -1;
        const QString auxiliaries = tbyfText(row.value(2));
        for (int p = 0; p < kinds; ++p) {
            if (kindGroups.at(p) >= 0 && !kindNames.at(p).isEmpty() && auxiliaries.contains(kindNames.at(p)))
                account.groups << kindGroups.at(p);
        }
        accounts.insert(account.code);
        book.chart << account;
    }

    // Opening balances (debit positive) of the period "00".
    ReadSourceRows(source,
                   QStringLiteral("Select FCode,FMD-FMC,") + tbyfItemColumnList() +
                       QStringLiteral(" From glacntr Where FMonth ='00' Order by FCode"),
                   {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookOpening opening;
        opening.account = tbyfText(row.value(0));
        opening.amount = SourceNumber(row.value(1));
        if (!IsOpeningWorthWriting(opening.amount, 0, 0))
            continue;
        if (!accounts.contains(opening.account)) {
            // A balance no account of the chart shows would be lost from every ledger.
            passedOver << QStringLiteral("年初余额：科目%1不存在，金额%2未转换").arg(opening.account).arg(opening.amount, 0, 'f', 2);
            continue;
        }
        opening.items = tbyfItems(row, 2, kinds);
        book.openings << opening;
    }

    // The one voucher class.
    book.classLetters << QStringLiteral("记字");
    book.classNames << QStringLiteral("记账凭证");

    // Vouchers, by their first lines; the source keeps every year in one database, so only the
    // converted year's vouchers are read.
    QList<QVariantList> headers;
    ReadSourceRows(source, QStringLiteral("select FTerm,FDay,FNo,FAtt,FCode,FDig From glvch Where Fseq=1"), {}, headers,
                   &passedOver);
    const QString linesSql = QStringLiteral("Select FDig,FMD,FMC,") + tbyfItemColumnList() +
                             QStringLiteral(",FMaker,FChker,FPoster,FCode From glvch Where FNo =? And FTerm=? And "
                                            "FDay=? Order By Fseq");
    for (const QVariantList& h : std::as_const(headers)) {
        CQoBookVoucher voucher;
        voucher.date = tbyfDate(h.value(0), h.value(1));
        const QString month = voucher.date.left(6);
        const QString shown = tbyfText(h.value(2));
        if (!IsVoucherDateInYear(voucher.date, year, month, shown, passedOver))
            continue;
        QList<QVariantList> lineRows;
        if (!ReadVoucherLineRows(source, linesSql, {h.value(2), h.value(0), h.value(1)}, month, shown, lineRows, passedOver))
            continue;
        voucher.period = month.mid(4, 2).toInt();
        voucher.number = qint64(SourceNumber(h.value(2)));
        voucher.attachments = int(SourceNumber(h.value(3)));
        voucher.cashierKept = true;
        for (const QVariantList& l : std::as_const(lineRows)) {
            // The voucher's people and summary are those of its lines, the last one naming them winning.
            QString* people[3] = {&voucher.maker, &voucher.reviewer, &voucher.cashier};
            for (int n = 0; n < 3; ++n) {
                const QString name = tbyfText(l.value(9 + n));
                if (!name.isEmpty())
                    *people[n] = name;
            }
            voucher.summary = tbyfText(l.value(0));
            CQoBookLine line;
            line.summary = tbyfText(l.value(0));
            line.account = tbyfText(l.value(12));
            line.debit = SourceNumber(l.value(1));
            line.credit = SourceNumber(l.value(2));
            line.items = tbyfItems(l, 3, kinds);
            voucher.lines << line;
        }
        book.vouchers << voucher;
    }
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
