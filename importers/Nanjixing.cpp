/*
 * Finds and converts the books of a source that keeps many units in one database and writes unit,
 * year and month into its table names. The probe turns each unit with an id into a found set with
 * its own code, name and years. The conversion settles which unit UnitCode and UnitName mean, then
 * builds that year's table names from the id and fills one book: users, chart, opening balances,
 * vouchers. The unit must be known before the first such name is built, and the chart must be read
 * before the openings go through it. What is missing or skipped is mostly noted in passedOver, and
 * the finished book is checked and written in one last call.
 */
#include "importers/SourceReaders.h"

#include "exchange/ConversionSteps.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ImportChecks.h"
#include "importers/CwChg.h"
#include "importers/ServerSourceSteps.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"

#include <QSet>

void CCwChg::ProbeNanjixing()
{
    ForEachServerDatabase(*this, QStringLiteral("UnitInfo;BaseAccountSubject"), [this](CQodbs& source, const QString& database) {
        QList<QVariantList> rows;
        // Min and max over an empty table still give one row, of nulls, so the row count only
        // catches a failed reading; the range test below has to catch a table without years.
        if (ReadSourceRows(&source, QStringLiteral("Select min(TheFinancialYear),max(TheFinancialYear) From AccDataInfo"), {},
                           rows) <= 0)
            return;
        const int first = int(SourceNumber(rows.first().value(0)));
        const int last = int(SourceNumber(rows.first().value(1)));
        if (first < 1900 || last > 9999 || first > last)
            return;
        // This fills rows anew, so first and last had to be taken out of it before.
        ReadSourceRows(&source, QStringLiteral("Select rtrim(UnitID),rtrim(UnitName),BuildAccTime From UnitInfo Order By UnitID"),
                       {}, rows);
        // Each unit is a set of its own, from the year its books were set up.
        for (const QVariantList& row : std::as_const(rows)) {
            const QString unit = row.value(0).toString().trimmed();
            if (unit.isEmpty())
                continue;
            CCwGrp set = NewFoundSet();
            // All units of a database share this code; UnitCode is what tells them apart.
            set.SetCode = database;
            set.UnitCode = unit;
            set.UnitName = row.value(1).toString().trimmed();
            // Unit 01 of database abc without a name becomes "abc_01". UnitInfo does not hold that
            // name, so the conversion can find such a unit only by its id.
            if (set.UnitName.isEmpty())
                set.UnitName = database + u'_' + unit;
            // From the year the unit's books were set up, as far as a source's years may reach.
            const int setup = qMax(first, SourceDateYear(row.value(2)));
            // With years 2003 to 2010 in the database, a unit set up in 2006 is given 2006 to
            // 2010, and one set up in 2001 starts at 2003.
            AddSourceYears(set, database, setup, last);
            set.MergeIntoList(FoundSets);
        }
    });
}

bool CCwChg::ConvertNanjixing(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(*this, source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    QList<QVariantList> rows;
    ReadSourceRows(source, QStringLiteral("Select rtrim(UnitID),rtrim(UnitName) From UnitInfo"), {}, rows, &passedOver);
    // A set joined from another database of the same unit name finds its unit there by name.
    QString unit;
    // A matching id wins wherever it stands: it replaces a unit found by name earlier, while a
    // name counts only as long as nothing has been found.
    for (const QVariantList& row : std::as_const(rows)) {
        const QString id = row.value(0).toString().trimmed();
        if (id == UnitCode || (unit.isEmpty() && row.value(1).toString().trimmed() == UnitName))
            unit = id;
    }
    // The id becomes part of each table name below, so nothing can be read without it.
    if (unit.isEmpty()) {
        target->SetErrorText(QStringLiteral("数据库中没有核算单位“%1”！").arg(UnitName));
        return false;
    }
    const QString y = QString::number(year);
    QStringList tables;
    source->GetTableNames(tables);
    // The forms of a unit: its own voucher numbers kept where this system takes them, makers and
    // reviewers the user list lacks added after the users, lines as they were read, and
    // accounts without sides of their own.
    book.vouchersRenumbered = true;
    book.operatorsAddedFromVouchers = true;
    book.linesAsRead = true;
    book.accountDirectionsFound = true;

    book.operators = ReadSourceOperators(source, QStringLiteral("Select rtrim(UserName) From UserInfo"), passedOver);

    // The chart: the accounts all units share, then the unit's own of the year; the first
    // account of a code is the one read.
    CQoSourceChart chart(book);
    const auto readAccounts = [&](const QList<QVariantList>& accountRows) {
        for (const QVariantList& row : accountRows) {
            CQoBookAccount account;
            account.code = row.value(0).toString().trimmed();
            account.name = row.value(1).toString().trimmed();
            chart.Add(account, &passedOver);
        }
    };
    ReadSourceRows(source, QStringLiteral("Select rtrim(subjectid),rtrim(SubjectName) From BaseAccountSubject Order By subjectid"),
                   {}, rows, &passedOver);
    // The shared accounts must be added now, before rows is filled with the unit's own.
    readAccounts(rows);
    // For unit 01 and 2008 this is AccountSubject012008. A table name cannot be bound as a
    // parameter, so it is looked up in the list before it goes into a statement.
    const QString ownAccounts = QStringLiteral("AccountSubject") + unit + y;
    if (IsListedSourceTable(tables, ownAccounts)) {
        ReadSourceRows(source,
                       QStringLiteral("Select rtrim(subjectid),rtrim(SubjectName) From %1 Order By subjectid").arg(ownAccounts),
                       {}, rows, &passedOver);
        readAccounts(rows);
    } else {
        passedOver << QStringLiteral("没有%1年度本单位的科目表“%2”").arg(y, ownAccounts);
    }

    // Opening balances of the unit's leaf accounts.
    const QString balances = QStringLiteral("SubjectAndBalance") + unit + y + u'0';
    if (IsListedSourceTable(tables, balances)) {
        ReadSourceRows(source, QStringLiteral("Select rtrim(AccSubjectID),DebitSum,CreditSum,rtrim(deptid) From %1").arg(balances),
                       {}, rows, &passedOver);
        // The codes of all rows are gathered first: the rows come unsorted, and whether an account
        // is a leaf depends on codes that may follow it.
        QStringList codes;
        for (const QVariantList& row : std::as_const(rows))
            codes << row.value(0).toString().trimmed();
        for (const QVariantList& row : std::as_const(rows)) {
            CQoBookOpening opening;
            opening.account = row.value(0).toString().trimmed();
            if (row.value(3).toString().trimmed() != unit || opening.account.isEmpty() || !IsLeafCode(opening.account, codes))
                continue;
            // One signed amount, debit positive: debit 300 and credit 500 give -200.
            opening.amount = SourceNumber(row.value(1)) - SourceNumber(row.value(2));
            if (IsOpeningWorthWriting(opening.amount, 0, 0))
                chart.AddOpening(opening, opening.account, passedOver);
        }
    } else {
        passedOver << QStringLiteral("没有%1年度本单位的余额表“%2”").arg(y, balances);
    }

    // Vouchers from the tables of each month of the year.
    for (int month = 1; month <= 12; ++month) {
        // The month has no leading zero: for unit 01 in 2008, March ends in 0120083 and November
        // in 01200811.
        const QString headers = QStringLiteral("AccCredenceAdditionalInfo") + unit + y + QString::number(month);
        const QString lines = QStringLiteral("AccountCredence") + unit + y + QString::number(month);
        // Both tables are needed, as headers and lines are joined by CredenceNo; a month lacking
        // either is skipped without a note.
        if (!IsListedSourceTable(tables, headers) || !IsListedSourceTable(tables, lines))
            continue;
        QList<QVariantList> headerRows;
        ReadSourceRows(source,
                       QStringLiteral("Select CredenceNo,CredenceTime,rtrim(filler),rtrim(checker),accessories From %1 "
                                      "Order By CredenceNo")
                           .arg(headers),
                       {}, headerRows, &passedOver);
        for (const QVariantList& h : std::as_const(headerRows)) {
            CQoBookVoucher voucher;
            voucher.date = SourceDateDigits(h.value(1));
            const QString shown = h.value(0).toString().trimmed();
            // Tested before the lines are read, so a voucher refused for its date costs no further
            // statement.
            if (!IsVoucherDateInYear(voucher.date, year, voucher.date.left(6), shown, passedOver))
                continue;
            QList<QVariantList> lineRows;
            if (!ReadVoucherLineRows(source,
                                     QStringLiteral("Select rtrim(Summary),rtrim(accsubjectid),DebitSum,CreditSum From %1 "
                                                    "Where CredenceNo=? Order By ID")
                                         .arg(lines),
                                     {h.value(0)}, voucher.date.left(6), shown, lineRows, passedOver))
                continue;
            // The period comes from the voucher's date, not from the month of the table: 20080315
            // gives 3.
            voucher.period = voucher.date.mid(4, 2).toInt();
            // Text that is not a number gives 0 here.
            voucher.number = h.value(0).toLongLong();
            voucher.maker = h.value(2).toString().trimmed();
            voucher.reviewer = h.value(3).toString().trimmed();
            voucher.attachments = int(SourceNumber(h.value(4)));
            // The unit keeps no cashier's signature: the column stays empty.
            voucher.cashierKept = true;
            for (const QVariantList& l : std::as_const(lineRows)) {
                CQoBookLine line;
                line.summary = l.value(0).toString().trimmed();
                line.account = l.value(1).toString().trimmed();
                // Both sides are taken as they stand, with no netting and no sign turned.
                line.debit = SourceNumber(l.value(2));
                line.credit = SourceNumber(l.value(3));
                voucher.lines << line;
            }
            book.vouchers << voucher;
        }
    }
    // Missing tables do not stop the conversion, so a book may arrive here without openings or
    // vouchers.
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
