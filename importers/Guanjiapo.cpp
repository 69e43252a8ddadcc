/*
 * Lists and converts the account sets of a package that keeps several branches in one server
 * database. The probe takes the years from the period table and makes one set per branch, with the
 * branch id in UnitCode. The conversion looks that id up again and fills a book for one year:
 * operators, voucher groups, chart, opening balances and vouchers. The chart has to come before
 * balances and vouchers, because it builds the table from internal account ids to codes that both
 * use. Records that cannot be carried over are described in passedOver, and the finished book goes
 * to the shared check and write step.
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

#include <QHash>
#include <QSet>

#include <cmath>

namespace {

// The parent id of a branch directly under the root.
const QString kGjpRootParent = QStringLiteral("root");

// The operator name an employee is written with: the package's built-in "root" is the
// administrator.
QString gjpOperatorName(const QString& employee)
{
    // Only the exact text "root" is replaced; other names, the empty one included, pass through
    // unchanged.
    return employee == kGjpRootParent ? QStringLiteral("管理员") : employee;
}

} // namespace

void CCwChg::ProbeGuanjiapo()
{
    // A return inside the callback leaves only the database in hand, so a database without usable
    // periods adds no set.
    ForEachServerDatabase(*this, QStringLiteral("Ac_Table;Ac_Voucher_Bill"), [this](CQodbs& source, const QString& database) {
        QList<QVariantList> rows;
        int first = 0;
        int last = 0;
        ReadSourceRows(&source, QStringLiteral("Select Fyear From Ac_Period"), {}, rows);
        for (const QVariantList& row : std::as_const(rows)) {
            // Only the first four characters count, so "202307" gives 2023. Text that is no number
            // gives 0, which the range test below drops.
            const int year = row.value(0).toString().trimmed().left(4).toInt();
            if (year < 1900 || year > 9999)
                continue;
            // A first of 0 means no year has been found yet. The years 2021, 2019 and 2020 end
            // with first 2019 and last 2021.
            first = first == 0 ? year : qMin(first, year);
            last = qMax(last, year);
        }
        if (first == 0)
            return;
        ReadSourceRows(&source, QStringLiteral("Select rtrim(TypeId),rtrim(FullName),rtrim(parid) From sType Order By TypeId"), {},
                       rows);
        // Each branch is a set of its own.
        for (const QVariantList& row : std::as_const(rows)) {
            const QString branch = row.value(0).toString().trimmed();
            // The row with the id "root" is the top of the branch tree and no branch itself, so it
            // gives no set.
            if (branch.isEmpty() || branch == kGjpRootParent)
                continue;
            CCwGrp set = NewFoundSet();
            // SetCode is the same for the branches of one database; only UnitCode tells them
            // apart, and the conversion selects by it.
            set.SetCode = database;
            set.UnitCode = branch;
            set.Qualifier = row.value(2).toString().trimmed();
            set.UnitName = row.value(1).toString().trimmed();
            // A branch without a name is shown by its ids: database "A01" and branch "00002" give
            // "A01_00002".
            if (set.UnitName.isEmpty())
                set.UnitName = database + u'_' + branch;
            // The periods are read without regard to the branch, so the branches of a database are
            // offered the same range of years.
            AddSourceYears(set, database, first, last);
            set.MergeIntoList(FoundSets);
        }
    });
}

bool CCwChg::ConvertGuanjiapo(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    // The book belongs to this reader object, so the reader must stay alive until the book is
    // written, and IsReady comes before any use of it.
    CQoYearReading sourceYear(*this, source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    QList<QVariantList> rows;
    ReadSourceRows(source, QStringLiteral("Select rtrim(TypeId),rtrim(parid) From sType"), {}, rows, &passedOver);
    const QString branch = UnitCode;
    bool known = false;
    QStringList topBranches;
    // One pass answers two questions: whether the chosen branch exists, and which branches lie
    // directly under the root. The chart needs the latter to find the shared accounts.
    for (const QVariantList& row : std::as_const(rows)) {
        const QString id = row.value(0).toString().trimmed();
        known = known || id == branch;
        if (row.value(1).toString().trimmed() == kGjpRootParent)
            topBranches << id;
    }
    // The empty id is refused on its own account, since a source row with a blank id would
    // otherwise make it count as known.
    if (!known || branch.isEmpty()) {
        target->SetErrorText(QStringLiteral("数据库“%1”中没有分支机构“%2”！").arg(SetCode, branch));
        return false;
    }
    // The vouchers keep their numbers where this system takes them and their lines as read.
    book.vouchersRenumbered = true;
    book.linesAsRead = true;

    book.operators = ReadSourceOperators(source, QStringLiteral("Select rtrim(FullName) From employee"), passedOver);
    // The names go through the same replacement as makers and reviewers below, so a voucher signed
    // by "root" names an operator of this list.
    for (QString& name : book.operators)
        name = gjpOperatorName(name);

    // Voucher groups: their word is the class letters of their vouchers.
    QHash<int, QString> groups;
    ReadSourceRows(source, QStringLiteral("Select distinct vgid,rtrim(fullName) From Ac_Voucher_Group"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString word = row.value(1).toString().trimmed();
        // Vouchers take the word in capitals, while the list of classes keeps it as read. If an id
        // comes twice, the later row decides the letters.
        groups.insert(int(SourceNumber(row.value(0))), word.toUpper());
        book.classLetters << word;
    }
    book.classNames = book.classLetters;

    // The chart: the accounts of the branches under the root, which every branch shares, and
    // the branch's own. Balances and lines name accounts by their id.
    QHash<QString, QString> codeOfId;
    CQoSourceChart chart(book);
    ReadSourceRows(source,
                   QStringLiteral("Select FDC,rtrim(TypeId),rtrim(usercode),rtrim(FullName),rtrim(StypeId) From Ac_Account "
                                  "Where usercode<>'' Order By usercode"),
                   {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString owner = row.value(4).toString().trimmed();
        // Accounts of other branches are left out here and so never enter codeOfId; a voucher line
        // that names one finds no code and counts as unknown.
        if (owner != branch && !topBranches.contains(owner))
            continue;
        CQoBookAccount account;
        account.code = row.value(2).toString().trimmed();
        codeOfId.insert(row.value(1).toString().trimmed(), account.code);
        account.name = row.value(3).toString().trimmed();
        // Only a negative FDC makes a credit account; zero and positive values both give 1.
        account.direction = SourceNumber(row.value(0)) < 0 ? -1 : 1;
        chart.Add(account);
    }

    // Opening balances: the period of the month the account set was made in.
    ReadSourceRows(source, QStringLiteral("Select CreateDateTime From Ac_Table"), {}, rows, &passedOver);
    // The digits run year, month, day, so "20190315" gives "03" and period 3. Without a row the
    // period is 0 and fails the test below.
    const int openingPeriod = rows.isEmpty() ? 0 : SourceDateDigits(rows.first().value(0)).mid(4, 2).toInt();
    if (openingPeriod < 1 || openingPeriod > 12) {
        // Only the openings are given up; the vouchers are still converted.
        passedOver << QStringLiteral("账套的建立日期不明，年初余额未转换");
    } else {
        ReadSourceRows(source,
                       QStringLiteral("Select rtrim(ATypeId),FBeginBalance From Ac_Balance Where FYear=? And StypeId=? And "
                                      "FPeriod=?"),
                       {year, branch, openingPeriod}, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            CQoBookOpening opening;
            opening.amount = SourceNumber(row.value(1));
            // This test comes before the account lookup, so a zero balance on an unknown account
            // is not reported.
            if (std::fabs(opening.amount) <= .001)
                continue;
            // An id without a code leaves the account empty. The internal id is handed to
            // AddOpening as text as well, because there is then no code to name the row by.
            opening.account = codeOfId.value(row.value(0).toString().trimmed());
            chart.AddOpening(opening, QStringLiteral("（内码%1）").arg(row.value(0).toString().trimmed()), passedOver);
        }
    }

    // Vouchers of the branch dated in the year; the source keeps every year together.
    QList<QVariantList> headers;
    ReadSourceRows(source,
                   QStringLiteral("Select BillNumberId,BillDate,FlowNo,AttachFileCount,rtrim(ETypeId),rtrim(AuditId),vgid "
                                  "From Ac_Voucher Where stypeId=? Order By BillDate,BillNumberId"),
                   {branch}, headers, &passedOver);
    // Names already looked up, by employee id. A miss is kept as an empty name too, so an id is
    // queried only once however many vouchers carry it.
    QHash<QString, QString> employees;
    auto operatorOf = [&](const QString& id) {
        if (id.isEmpty())
            return QString();
        if (!employees.contains(id)) {
            QList<QVariantList> found;
            ReadSourceRows(source, QStringLiteral("Select rtrim(FullName) From employee Where typeId=?"), {id}, found,
                           &passedOver);
            employees.insert(id, found.isEmpty() ? QString() : gjpOperatorName(found.first().value(0).toString().trimmed()));
        }
        return employees.value(id);
    };
    for (const QVariantList& h : std::as_const(headers)) {
        CQoBookVoucher voucher;
        // The statement above has no date condition. Vouchers of other years are sorted out by the
        // date check further down, not by the query.
        voucher.date = SourceDateDigits(h.value(1));
        voucher.number = qint64(SourceNumber(h.value(2)));
        const int group = int(SourceNumber(h.value(6)));
        const QString month = voucher.date.left(6);
        const QString number = QString::number(voucher.number);
        if (!groups.contains(group)) {
            passedOver << QStringLiteral("凭证 %1 %2：凭证类别%3不存在，未转换").arg(month, number).arg(group);
            continue;
        }
        voucher.letters = groups.value(group);
        // The form in which messages name the voucher: letters "记" and number 12 give "记12".
        const QString shown = voucher.letters + number;
        if (!IsVoucherDateInYear(voucher.date, year, month, shown, passedOver))
            continue;
        // The period is the month of the date, so "20230715" gives 7. It may be cut out only after
        // the date check has passed.
        voucher.period = voucher.date.mid(4, 2).toInt();
        voucher.attachments = int(SourceNumber(h.value(3)));
        // The package keeps no cashier's signature: the column stays empty.
        voucher.cashierKept = true;
        QList<QVariantList> lineRows;
        // Every line as it stands: two equal lines of one voucher are two lines.
        ReadSourceRows(source,
                       QStringLiteral("Select rtrim(Summary),rtrim(ATypeId),FDebitTotal,FCreditTotal From Ac_Voucher_Bill "
                                      "Where BillNumberId=? And stypeId=?"),
                       {h.value(0), branch}, lineRows, &passedOver);
        QString missing;
        for (const QVariantList& l : std::as_const(lineRows)) {
            CQoBookLine line;
            line.account = codeOfId.value(l.value(1).toString().trimmed());
            if (line.account.isEmpty()) {
                missing = l.value(1).toString().trimmed();
                break;
            }
            line.summary = l.value(0).toString().trimmed();
            // A line holds its balance on the side it stands on.
            const double amount = SourceNumber(l.value(2)) - SourceNumber(l.value(3));
            (amount < -.001 ? line.credit : line.debit) = amount < -.001 ? -amount : amount;
            // With debit 0 and credit 250 the amount is -250 and the line holds credit 250; debit
            // 100 against credit 30 leaves debit 70. Differences down to -.001 stay on the debit
            // side.
            voucher.lines << line;
        }
        if (!missing.isEmpty()) {
            // The lines read before the unknown account are dropped with the voucher, because part
            // of a voucher would no longer balance.
            passedOver << QStringLiteral("凭证 %1 %2：科目（内码%3）不存在，未转换").arg(month, shown, missing);
            continue;
        }
        if (voucher.lines.isEmpty()) {
            passedOver << QStringLiteral("凭证 %1 %2：没有分录，未转换").arg(month, shown);
            continue;
        }
        // The signatures are looked up last, so a refused voucher costs no employee query.
        voucher.maker = operatorOf(h.value(4).toString().trimmed());
        voucher.reviewer = operatorOf(h.value(5).toString().trimmed());
        book.vouchers << voucher;
    }
    // Until this call the method has only collected data in the book; the target receives the
    // converted records here.
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
