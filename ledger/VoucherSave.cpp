#include "ledger/CCwBill.h"

#include "accounts/AccountingParameters.h"
#include "codetables/PeriodChecks.h"
#include "codetables/QosetServices.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateText.h"
#include "shell/AdminUnitBooks.h"

#include <cmath>

// ---------------------------------------------------------------------------------------------
// Services of the subsystems that are not installed yet

bool CQoVoucherServices::BuildCashFlowRecords(CQodbs*, bool, bool, QList<CQords>& records)
{
    records.clear();
    return true;
}

int CQoVoucherServices::BuildDifferenceRecords(CQodbs*, const QList<CQords>&, QList<CQords>& records)
{
    records.clear();
    return 0;
}

bool CQoVoucherServices::CheckEntryRules(CQodbs*, const QList<CQords>&)
{
    return true;
}

int CQoVoucherServices::CheckIndicatorControl(CQodbs*, const CCwBill&, const QList<CQords>&, bool, const QString&,
                                              const QString&)
{
    return 1;
}

bool CQoVoucherServices::RequireAdminUnitBooks(CQodbs* db)
{
    // Asked here, not required: the save goes on either way, so the refusal text is not left.
    const QString kept = db ? db->GetLastError() : QString();
    const bool admin = ::RequireAdminUnitBooks(db);
    if (db && !admin)
        db->SetErrorText(kept);
    return admin;
}

int CQoVoucherServices::DeletePictures(CQodbs*, const QString&, const QString&, const QString&)
{
    return 0;
}

bool CQoVoucherServices::InsertPictures(CQodbs*, const QString&, const QString&, const QString&, const QList<CQords>&)
{
    return true;
}

namespace {

CQoVoucherServices*& installedVoucherServices()
{
    static CQoVoucherServices* services = nullptr;
    return services;
}

int refuseSave(CQodbs* db, const QString& message)
{
    db->SetErrorText(message);
    return 0;
}

// The refusal of a review or its cancelling, naming the voucher.
int refuseVoucher(CQodbs* db, const QString& unit, const QString& month, const QString& number, const QString& message)
{
    return refuseSave(db, QStringLiteral("凭证") + FormatVoucherDisplayKey(db, unit, month, number) + QStringLiteral("，") + message);
}

// 1 with the voucher's header loaded into bill; 0 when the query failed or the voucher is missing.
int selectVoucherToReview(CCwBill& bill, CQodbs* db, int book, const QString& unit, const QString& month, const QString& number)
{
    const int found = bill.SelectVoucherHeader(db, book, unit, month, number);
    if (found < 0)
        return 0;
    if (found == 0)
        return refuseVoucher(db, unit, month, number, QStringLiteral("不存在"));
    return 1;
}

QStringList padded(QStringList items, int size)
{
    while (items.size() < size)
        items << QString();
    return items;
}

} // namespace

CQoVoucherServices& GetVoucherServices()
{
    static CQoVoucherServices fallback;
    CQoVoucherServices* services = installedVoucherServices();
    return services ? *services : fallback;
}

void SetVoucherServices(CQoVoucherServices* services)
{
    installedVoucherServices() = services;
}

// ---------------------------------------------------------------------------------------------
// Saving

int CCwBill::ApplyHeaderToLines(CQodbs* db, QList<CQords>& lines, const QList<CQords>& extra)
{
    // Read once through the connection; the copies below then use the fresh value.
    if (GetAccountingParameterInt(1, 24, db) == 0)
        GetStr(ColUnit).clear();
    for (CQords& row : lines)
        CopyLedgerFields(row, *this, true);
    QList<CQords> details = extra;
    for (CQords& row : details)
        CopyLedgerFields(row, *this, true);
    return MergeVoucherLines(lines, details);
}

int CCwBill::WriteVoucherDirectory(CQodbs* db, int book, bool isNew, const QString& oldMonth,
                                   const QString& oldNumber)
{
    QString error;
    if (!isNew && !CheckPeriodOpen(oldMonth, &error))
        return refuseSave(db, error);
    if (!CheckPeriodOpen(GetStr(ColMonth), &error))
        return refuseSave(db, error);
    if (GetAccountingParameterInt(book == 2 ? 2 : 1, 18, db) != 0) {
        const QString expected = NextMonthText(GetQosetServices().GetClosedPeriodText(false));
        QStringList months{GetStr(ColMonth)};
        if (!isNew)
            months << oldMonth;
        for (const QString& month : std::as_const(months)) {
            if (month.left(6) != expected)
                return refuseSave(db, QStringLiteral("%1还没有月结，不能操作%2的凭证")
                                      .arg(FormatDateText(PrevMonthText(month.left(6)), QString()),
                                           FormatDateText(month.left(6), QString())));
        }
    }
    const bool byUnit = GetAccountingParameterInt(1, 24, db) != 0;
    if (!byUnit)
        GetStr(ColUnit).clear();
    const QString& month = GetStr(ColMonth);
    const QString& number = GetStr(ColNumber);
    // Saves of one numbering period and class wait for each other on a server, so that the
    // number check below sees the other's voucher (two months of one year are no conflict for
    // the directory's key).
    const bool byYear = GetAccountingParameterInt(book == 2 ? 2 : 1, 0, db) != 0;
    const QString lockKey = QStringLiteral("voucher/%1/%2/%3/%4")
                                .arg(book)
                                .arg(byYear ? month.left(4) : month.left(6), GetVoucherClassLetters(), GetStr(ColUnit));
    if (!db->LockForTransaction(lockKey))
        return 0;
    if (isNew || oldMonth != month || oldNumber != number) {
        // The directory's key would refuse the row with an engine error; the operator reads why.
        const int taken = db->QueryCount(QStringLiteral("Select Count(*) From %1 Where TT=%2 And CER=%3 And Coalesce(HDO,'')=%4")
                                             .arg(GetBookTableName(true, book, 0), QuoteText(month), QuoteText(number),
                                                  QuoteText(GetStr(ColUnit))));
        if (taken < 0)
            return 0;
        if (taken > 0)
            return refuseSave(db, QStringLiteral("凭证号重复！"));
    }
    if (isNew) {
        if (InsertDirectoryRecord(db, book) != 1)
            return 0;
    } else {
        CCwBill row(*this);
        for (int c = ColAccount; c < ColAux0 + 15; ++c)
            row.GetStr(c).clear();
        row.GetLong(ColLine) = 0;
        row.GetStr(ColBalance) = QStringLiteral("1");
        row.GetStr(ColInternal) = QStringLiteral("0");
        // A voucher reviewed meanwhile is never changed.
        const QString where = QStringLiteral("Where ")
            + CombineConditions(0, BuildVoucherWhere(GetStr(ColUnit), oldMonth, oldNumber, db), QStringLiteral("OPR1=''"), 2);
        if (CQordsSql::Update(row, db, book + 10, where) != 1)
            return 0;
    }
    if (db->GetRowsAffected() <= 0)
        return refuseSave(db, QStringLiteral("凭证目录操作失败！"));
    if (!CheckVoucherNumber(db, book, true))
        return 0;
    if (isNew)
        return 1;
    return UpdateLedgerRows(*this, db, oldMonth, oldNumber);
}

int UpdateLedgerRows(const CCwBill& header, CQodbs* db, const QString& oldMonth, const QString& oldNumber)
{
    QList<CQoTable> tables;
    GetQoListServices().GetTables(tables, 0);
    QList<CFieldRalate> relations;
    CCwBill().GetReferencingRelations(db, QoLedgerDir1, tables, relations);
    const bool byUnit = GetAccountingParameterInt(1, 24, db) != 0;
    for (const CFieldRalate& relation : std::as_const(relations)) {
        const QStringList parts = relation.field.split(u':');
        QStringList set = parts.value(0).split(u',');
        QStringList key = parts.value(1).trimmed().isEmpty() ? set : parts.value(1).split(u',');
        if (set.size() < 2)
            continue;
        set = padded(set, 4);
        key = padded(key, 2);
        QString where = QStringLiteral("%1=%2 And %3=%4")
                            .arg(key.at(0).trimmed(), QuoteText(oldMonth), key.at(1).trimmed(), QuoteText(oldNumber));
        if (byUnit) {
            const QString unit = header.GetStr(CCwBill::ColUnit);
            where = CombineConditions(
                0, where, CQordsSql::GetUnitWhereLike(header, QoLedgerDir1, 0, &unit, relation.unitField).trimmed(), 2);
        }
        if (!relation.condition.isEmpty())
            where = CombineConditions(0, where, relation.condition, 2);
        QString sql;
        if (relation.cascade) {
            sql = QStringLiteral("Delete From %1 Where %2").arg(relation.table, where);
        } else {
            const int values[] = {CCwBill::ColMonth, CCwBill::ColNumber, CCwBill::ColDate, CCwBill::ColMaker};
            QStringList pairs;
            for (int i = 0; i < 4; ++i) {
                if (!set.at(i).trimmed().isEmpty())
                    pairs << set.at(i).trimmed() + u'=' + QuoteText(header.GetStr(values[i]));
            }
            sql = QStringLiteral("Update %1 Set %2 Where %3").arg(relation.table, pairs.join(u','), where);
        }
        if (!db->Execute(sql))
            return 0;
    }
    return 1;
}

int CCwBill::SaveVoucher(CQodbs* db, int book, QList<CQords>& lines, const QList<CQords>* cashFlow,
                         const QList<CQords>* differences, const QList<CQords>* pictures, bool isNew,
                         const QString& oldMonth, const QString& oldNumber)
{
    CQoVoucherServices& services = GetVoucherServices();
    HeaderFromLines(lines);
    const int n = int(lines.size());
    const bool balanced = std::fabs(GetDouble(ColAmount)) < 0.001;
    const bool adminBooks = services.RequireAdminUnitBooks(db);
    if ((!cashFlow || (!differences && adminBooks)) && balanced && FillLineAccountClasses(db, book, lines) < 0)
        return -1;
    QList<CQords> cash;
    if (cashFlow) {
        cash = *cashFlow;
    } else if (balanced) {
        cash = lines;
        if (!services.BuildCashFlowRecords(db, true, GetStr(ColFlag).toInt() > 0, cash))
            return -1;
    }
    QList<CQords> diffs;
    if (differences) {
        diffs = *differences;
    } else if (balanced && adminBooks && services.BuildDifferenceRecords(db, lines, diffs) < 0) {
        return -1;
    }
    if (!services.CheckEntryRules(db, lines))
        return -1;
    // Asked again inside the transaction, since a voucher saved meanwhile by another operator
    // may have used the indicator up; a warning was the caller's to put to the operator first.
    if (services.CheckIndicatorControl(db, *this, lines, isNew, oldMonth, oldNumber) == 0)
        return -1;
    if (!WriteVoucherDirectory(db, book, isNew, oldMonth, oldNumber))
        return -1;
    if (pictures && services.DeletePictures(db, GetStr(ColUnit), GetStr(ColMonth), GetStr(ColNumber)) < 0)
        return -1;
    if (n == 0) {
        CCwBill scratch;
        if (!scratch.DeleteVoucher(db, book, GetStr(ColUnit), GetStr(ColMonth), GetStr(ColNumber)))
            return -1;
        db->SetErrorText(QStringLiteral("空凭证！"));
        return 0;
    }
    if (!InsertVoucherLines(db, book, 0, lines) || !InsertVoucherLines(db, book, 1, cash)
        || !InsertVoucherLines(db, book, 2, diffs))
        return -1;
    if (pictures && !services.InsertPictures(db, GetStr(ColUnit), GetStr(ColMonth), GetStr(ColNumber), *pictures))
        return -1;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Deleting and reviewing

int CCwBill::DeleteVoucher(CQodbs* db, int book, const QString& unit, const QString& month, const QString& number)
{
    if (SelectVoucherHeader(db, book, unit, month, number) < 0)
        return 0;
    const QString op = GetCurrentOperatorCode();
    if (GetStr(ColMaker) != op || !GetStr(ColReviewer).isEmpty())
        return 0;
    const QString where = QStringLiteral("Where ") + BuildVoucherWhere(unit, month, number, db)
        + QStringLiteral(" And OPR1='' And OPR0=") + QuoteText(op);
    if (CQordsSql::Delete(*this, db, book + 10, where) < 0)
        return 0;
    CCwBill scratch;
    scratch.SetUnit(unit);
    if (!UpdateLedgerRows(scratch, db, month, number))
        return 0;
    return QoListClassOf(*this).WriteLog(db, book + 10, u'W', QStringLiteral("删除凭证：") + FormatVoucherKey(db)) ? 1 : 0;
}

int CCwBill::DeleteBillGeneratedRows(CQodbs* db, int, const QString& unit, const QString& date, int kind, int subKind,
                                     const QString& billNumber)
{
    const QString year = date.left(4);
    QString sql = QStringLiteral("Delete From %1 Where LY='1' And TT>=%2 And TT<%3 And DH=%4")
                      .arg(GetBookTableName(false, 2, 0), QuoteText(year), QuoteText(QString::number(year.toInt() + 1)),
                           QuoteText(QStringLiteral("%1%2%3").arg(kind).arg(subKind).arg(billNumber)));
    sql += CQordsSql::GetUnitWhereLike(*this, QoLedgerBook2, 2, &unit);
    return db->Execute(sql) ? 1 : 0;
}

namespace {

QList<int> reviewKinds(int book)
{
    if (book == 1)
        return {QoLedgerBook1, QoLedgerDir1, QoLedgerCashFlow, QoLedgerDifference};
    return {book};
}

} // namespace

int CCwBill::AuditVoucher(CQodbs* db, int book, const QString& unit, const QString& month, const QString& number)
{
    const QString op = GetCurrentOperatorCode();
    auto fail = [&](const QString& message) { return refuseVoucher(db, unit, month, number, message); };
    if (!selectVoucherToReview(*this, db, book, unit, month, number))
        return 0;
    if (GetAccountingParameterInt(1, 1, db) == 0 && GetStr(ColMaker) == op)
        return fail(QStringLiteral("操作员与审核员相同"));
    if (!GetStr(ColReviewer).isEmpty())
        return fail(QStringLiteral("已经被审核"));
    QList<CQords> lines;
    CCwBill reader;
    if (reader.SelectVoucherLines(db, book, 0, unit, month, number, lines) < 0)
        return 0;
    if (!CheckVoucherPerUnit(db, book, lines, true))
        return 0;
    const QString where = QStringLiteral(" Where ") + BuildVoucherWhere(unit, month, number, db);
    for (const int kind : reviewKinds(book)) {
        if (!db->Execute(QStringLiteral("Update %1 Set OPR1=%2%3").arg(GetTableName(kind), QuoteText(op), where)))
            return 0;
    }
    return QoListClassOf(*this).WriteLog(db, book + 10, u'F', QStringLiteral("审核凭证：") + FormatVoucherKey(db)) ? 1 : 0;
}

int CCwBill::UnauditVoucher(CQodbs* db, int book, const QString& unit, const QString& month, const QString& number)
{
    auto fail = [&](const QString& message) { return refuseVoucher(db, unit, month, number, message); };
    if (!selectVoucherToReview(*this, db, book, unit, month, number))
        return 0;
    if (GetStr(ColReviewer).isEmpty())
        return fail(QStringLiteral("没有被审核！不必取消它的审核"));
    if (GetStr(ColReviewer) != GetCurrentOperatorCode())
        return fail(QStringLiteral("非您审核的，不能取消它的审核"));
    if (!CheckPeriodOpen(GetStr(ColMonth)))
        return 0;
    const QString where = QStringLiteral(" Where ") + BuildVoucherWhere(unit, month, number, db);
    for (const int kind : reviewKinds(book)) {
        if (!db->Execute(QStringLiteral("Update %1 Set OPR1=''%2").arg(GetTableName(kind), where)))
            return 0;
    }
    return QoListClassOf(*this).WriteLog(db, book + 10, u'F', QStringLiteral("取消凭证审核：") + FormatVoucherKey(db)) ? 1 : 0;
}
