#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"
#include "ledger/CwPzFj.h"
#include "ledger/IndicatorControl.h"
#include "ledger/VoucherClassRead.h"

#include "accounts/AccountingParameters.h"
#include "codetables/PeriodChecks.h"
#include "codetables/QosetServices.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateText.h"
#include "shell/AdminUnitBooks.h"
#include "shell/Opr.h"
#include "shell/QoLog.h"

#include <cmath>
#include <utility>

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

namespace {

QoIndicatorControl& installedIndicatorControl()
{
    static QoIndicatorControl check;
    return check;
}

} // namespace

QoIndicatorControl SetIndicatorControl(QoIndicatorControl check)
{
    return std::exchange(installedIndicatorControl(), std::move(check));
}

int CQoVoucherServices::CheckIndicatorControl(CQodbs* db, const CCwBill& header, const QList<CQords>& lines,
                                              bool isNew, const QString& oldMonth, const QString& oldNumber)
{
    const QoIndicatorControl& check = installedIndicatorControl();
    return check ? check(db, header, lines, isNew, oldMonth, oldNumber) : 1;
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

int CQoVoucherServices::DeletePictures(CQodbs* db, const QString& unit, const QString& month, const QString& number)
{
    return CCwPzFj().DeletePictures(db, unit, month, number);
}

bool CQoVoucherServices::InsertPictures(CQodbs* db, const QString& unit, const QString& month, const QString& number,
                                        const QList<CQords>& pictures)
{
    return CCwPzFj().SavePictures(db, unit, month, number, CCwPzFj::ItemsOfRows(pictures));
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

// A voucher that another operator reviewed or deleted since it was loaded here: the operator is
// told which, by whom, and what to do. Anything else keeps the general refusal.
int refuseChangedMeanwhile(CQodbs* db, int book, const QString& unit, const QString& month, const QString& number,
                           const QString& action)
{
    CCwBill stored;
    const int found = stored.SelectVoucherHeader(db, book, unit, month, number);
    if (found < 0)
        return 0;
    if (found == 0)
        return refuseVoucher(db, unit, month, number,
                             QStringLiteral("已不存在（可能已被其他操作员删除），不能%1！").arg(action));
    const QString reviewer = stored.GetStr(CCwBill::ColReviewer).trimmed();
    if (!reviewer.isEmpty())
        return refuseVoucher(db, unit, month, number,
                             QStringLiteral("已由%1审核，不能%2！请重新打开此凭证查看。")
                                 .arg(OperatorNameAndCode(db, reviewer), action));
    const QString maker = stored.GetStr(CCwBill::ColMaker).trimmed();
    if (maker != GetCurrentOperatorCode())
        return refuseVoucher(db, unit, month, number,
                             QStringLiteral("由%1制作，不能由你来%2！").arg(OperatorNameAndCode(db, maker), action));
    return refuseSave(db, QStringLiteral("凭证目录操作失败！"));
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

// The log line of a save: a new voucher, or a changed one with its old key when that moved.
QString saveLogText(const CCwBill& header, bool isNew, const QString& oldMonth, const QString& oldNumber)
{
    const QString& month = header.GetStr(CCwBill::ColMonth);
    const QString& number = header.GetStr(CCwBill::ColNumber);
    if (isNew)
        return QStringLiteral("新增凭证：%1_%2").arg(month, number);
    if (oldMonth == month && oldNumber == number)
        return QStringLiteral("修改凭证：%1_%2").arg(month, number);
    return QStringLiteral("修改凭证：%1_%2 --> %3_%4").arg(oldMonth, oldNumber, month, number);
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
    // The parameter is the data file's the lines go to, which need not be the one open; read
    // once for all the rows.
    const bool unitPerVoucher = GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0;
    if (!unitPerVoucher)
        GetStr(ColUnit).clear();
    for (CQords& row : lines)
        CopyLedgerFieldsOfUnitRule(row, *this, true, unitPerVoucher);
    QList<CQords> details = extra;
    for (CQords& row : details)
        CopyLedgerFieldsOfUnitRule(row, *this, true, unitPerVoucher);
    return MergeVoucherLines(lines, details);
}

namespace {

// The most rows of a voucher written in one statement: their values stay well within what a
// statement binds (some forty columns a row).
constexpr qsizetype kRowsTogether = 1000;

} // namespace

bool CCwBill::newVoucherTogether(CQodbs* db, int book, const QList<QList<CQords>>& rows, QString& sql,
                                 QVariantList& values, CCwBill& written, bool& logged) const
{
    // The rows are made from a copy of the header, which is kept for the directory row where
    // nothing is written here.
    written = *this;
    // The number is taken in the statement that writes with it, so that the lock is held over
    // one round trip to the server rather than one per table.
    written.MakeDirectoryRecord(db);
    const QHash<int, QString> number{{ColNumber, QStringLiteral("K.CER")}};
    const LedgerWhere numbering = NumberAfterHighestTable(db, book);
    values.clear();
    for (const QString& value : numbering.values)
        values << value;
    QStringList inserts;
    QList<CQords> directory{written};
    if (!CQordsSql::InsertSelectTexts(written, db, book + 10, directory, number, QStringLiteral("From K Returning CER"),
                                      inserts, values))
        return false;
    // A group's rows go in one insert, which is less for the server to do under the lock than
    // one per row. Their number is the statement's own; where it refuses one, the rows get
    // none, and the statement fails on them or at its end.
    const QHash<int, QString> numberOfK{{ColNumber, QStringLiteral("(Select CER From K)")}};
    for (int group = 0; group < rows.size(); ++group) {
        // Each group's rows are made from the header as the last row before them left it.
        QList<CQords> groupRows = written.VoucherLineRows(db, rows.at(group));
        QString insert;
        if (!CQordsSql::InsertValuesText(written, db, book + group * 100, groupRows, numberOfK, insert, values))
            return false;
        if (!insert.isEmpty())
            inserts << insert;
    }
    // The log line goes with them, its note ending in the number taken, so that nothing but
    // the commit is left to do after the statement.
    CCwBill numberless(written);
    numberless.GetStr(ColNumber).clear();
    QList<CQords> log(1);
    logged = QoListClassOf(*this).MakeLogRow(db, book + 10, u'W', saveLogText(numberless, true, QString(), QString()),
                                             log.first());
    if (logged) {
        const QHash<int, QString> note{
            {CQoLog::ColNote, QuoteText(log.first().GetStr(CQoLog::ColNote)) + QStringLiteral("||Rtrim(K.CER)")}};
        if (!CQordsSql::InsertSelectTexts(log.first(), db, 0, log, note, QStringLiteral("From K"), inserts, values))
            return false;
    }
    sql = QStringLiteral("With K As (") + numbering.sql + u')';
    for (int i = 0; i < inserts.size(); ++i)
        sql += QStringLiteral(",W") + QString::number(i) + QStringLiteral(" As (") + inserts.at(i) + u')';
    // A number refused leaves K and so W0 empty, and the division by the count of W0 then fails
    // the statement: the commit sent after it does not run, and nothing of it stays.
    sql += QStringLiteral(" Select (Select CER From W0) As CER Where 1/(Select Count(*) From W0)=1");
    // Not readied here: the run under the lock readies a statement its connection does not keep
    // yet before it sends the lock, and a readying here would translate and number the long text
    // once more for every save, a quarter of the program's own work on it.
    return true;
}

int CCwBill::WriteVoucherDirectory(CQodbs* db, int book, bool isNew, const QString& oldMonth,
                                   const QString& oldNumber, bool numberAfterHighest, const QList<QList<CQords>>* rows,
                                   CQoTransaction* ending)
{
    QString error;
    if (!isNew && !CheckPeriodOpen(oldMonth, &error))
        return refuseSave(db, error);
    if (!CheckPeriodOpen(GetStr(ColMonth), &error))
        return refuseSave(db, error);
    if (GetAccountingParameterInt(ModuleOfBook(book), QoParamLockUnclosedMonth, db) != 0) {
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
    const bool byUnit = GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0;
    if (!byUnit)
        GetStr(ColUnit).clear();
    const QString& month = GetStr(ColMonth);
    const QString& number = GetStr(ColNumber);
    // The class and the flag stand whatever other savers do: they are looked up before the
    // numbering lock, which is then held for the number, the directory row and the lines. The
    // class row read for the letters to number in is the class check too.
    // The class read with its flag's check, where both stand, is one statement.
    int classFound = 0;
    if (isNew && numberAfterHighest)
        SetVoucherNumber(NumberingLettersOfClass(db, book, GetVoucherClassLetters(), &classFound, this), QString());
    if (classFound != 2 && !(classFound > 0 ? CheckVoucherFlag(db, *this, book) : CheckVoucherClassAndFlag(db, book)))
        return 0;
    // On a server the voucher is written whole with the number after the highest in one
    // statement, made and readied before the lock; the number it refuses (out of sequences, or
    // out of the order of the dates) is taken below as on any engine, which tells why.
    qsizetype rowCount = 0;
    for (int group = 0; rows && group < rows->size(); ++group)
        rowCount += rows->at(group).size();
    const bool together = rows && isNew && numberAfterHighest && book == 1 && db->GetEngine() == QoSqlEngine::Postgres
        && rowCount < kRowsTogether;
    QString togetherSql;
    QVariantList togetherValues;
    CCwBill written;
    bool logged = false;
    if (together && !newVoucherTogether(db, book, *rows, togetherSql, togetherValues, written, logged))
        return 0;
    // Every statement from here on waits for the numbering lock of the other savers. A new
    // voucher is checked before its row is written: under the lock and the directory's key
    // nothing else can take the number meanwhile, so a check after the row would find nothing
    // new. Written together, the voucher goes to the server with the lock and, where its log
    // line goes with it, with the commit.
    if (together) {
        QStringList taken;
        const QString key = numberingLockKey(db, book, GetVoucherClassLetters());
        const bool commits = ending && logged;
        const int done = commits ? ending->RunUnderLock(key, togetherSql, togetherValues, taken)
                                 : db->RunUnderLock(key, togetherSql, togetherValues, taken, false);
        if (done < 0)
            return 0;
        if (done > 0) {
            Copy(written);
            GetStr(ColNumber) = taken.value(0).trimmed();
            return commits && !ending->IsOpen() ? 4 : logged ? 3 : 2;
        }
        // The statement wrote nothing. Under the lock, which it left held, the number is taken
        // as on any engine to tell why; where that finds nothing wrong, the statement failed
        // for a reason of its own, and its error stays the save's.
        TakeNumberAfterHighest(db, book);
        return 0;
    }
    if (!LockVoucherNumbering(db, book, GetVoucherClassLetters()))
        return 0;
    if (isNew && numberAfterHighest) {
        // Under the lock the number after the highest is free: no other saver can take it.
        if (!TakeNumberAfterHighest(db, book))
            return 0;
    } else if (isNew) {
        if (!CheckVoucherNumber(db, book, false, true))
            return 0;
    } else if (oldMonth != month || oldNumber != number) {
        // The directory's key would refuse the row with an engine error; the operator reads why.
        LedgerSelection sameKey;
        sameKey.month = month;
        sameKey.number = number;
        sameKey.IncludeExactly(LedgerSelection::KeyUnit, GetStr(ColUnit));
        const int taken = db->QueryCount(QStringLiteral("Select Count(*) From %1 Where %2")
                                             .arg(GetBookTableName(true, book, 0), BuildLedgerWhere(sameKey).Inline()));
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
        LedgerSelection unreviewed = VoucherSelection(GetStr(ColUnit), oldMonth, oldNumber, db);
        unreviewed.unreviewedOnly = true;
        const QString where = QStringLiteral("Where ") + BuildLedgerWhere(unreviewed).Inline();
        if (CQordsSql::Update(row, db, book + 10, where) != 1)
            return 0;
    }
    if (db->GetRowsAffected() <= 0)
        return isNew ? refuseSave(db, QStringLiteral("凭证目录操作失败！"))
                     : refuseChangedMeanwhile(db, book, GetStr(ColUnit), oldMonth, oldNumber, QStringLiteral("修改"));
    if (!isNew && !CheckVoucherNumber(db, book, true, true))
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
    const bool byUnit = GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0;
    CCwBill old;
    old.GetStr(CCwBill::ColMonth) = oldMonth;
    old.GetStr(CCwBill::ColNumber) = oldNumber;
    for (const CFieldRalate& relation : std::as_const(relations)) {
        if (relation.keyColumns.isEmpty() || (!relation.cascade && relation.followColumns.isEmpty()))
            continue;
        CQoTable entry;
        if (!FindTableEntryByName(entry, relation.table, tables)) {
            db->SetErrorText(QStringLiteral("名称“%1”不合规则！").arg(relation.table));
            return 0;
        }
        CQords& referring = entry.record;
        // The positions of a link's columns in the referring row and in a voucher row; only
        // declared columns reach the statements.
        int own = -1;
        int referred = -1;
        const auto find = [&](const CQoColumnLink& link) {
            own = referring.FindColumnByName(link.own);
            referred = old.FindColumnByName(link.referred);
            if (own >= 0 && referred >= 0)
                return true;
            db->SetErrorText(QStringLiteral("名称“%1.%2”不合规则！").arg(relation.table, link.own));
            return false;
        };
        // The rows of the voucher by its old month and number, read in the columns the relation
        // names; a voucher is known by nothing else.
        LedgerSelection rows;
        for (const CQoColumnLink& link : relation.keyColumns) {
            if (!find(link))
                return 0;
            const QString value = old.GetValue(referred).ToText();
            if (referred == CCwBill::ColMonth) {
                rows.month = value;
                rows.monthColumn = link.own;
            } else if (referred == CCwBill::ColNumber) {
                rows.number = value;
                rows.numberColumn = link.own;
            } else {
                db->SetErrorText(QStringLiteral("名称“%1.%2”不合规则！").arg(relation.table, link.own));
                return 0;
            }
        }
        if (byUnit) {
            // The unit with its sub-units, and the rows without one where units are not strict.
            rows.unit = header.GetStr(CCwBill::ColUnit);
            rows.rowsWithoutUnit = !header.IsUnitStrict(QoLedgerDir1);
            rows.unitColumn = relation.unitField;
        }
        const QString where = CombineConditions(1, BuildLedgerWhere(rows).Inline(), relation.condition, 2);
        if (relation.cascade) {
            if (CQordsSql::Delete(referring, db, entry.nTab, where) < 0)
                return 0;
            continue;
        }
        QList<int> positions;
        for (const CQoColumnLink& link : relation.followColumns) {
            if (!find(link))
                return 0;
            referring.GetValue(own) = header.GetValue(referred);
            positions << own;
        }
        if (CQordsSql::UpdateColumns(referring, db, entry.nTab, where, positions) != 1)
            return 0;
    }
    return 1;
}

int CCwBill::SaveVoucher(CQodbs* db, int book, QList<CQords>& lines, const QList<CQords>* cashFlow,
                         const QList<CQords>* differences, const QList<CQords>* pictures, bool isNew,
                         const QString& oldMonth, const QString& oldNumber, bool numberAfterHighest)
{
    // From the checks that read the database to the log line one unit: a voucher saved
    // meanwhile by another operator is seen by the checks, and a failure leaves nothing.
    CQoTransaction trans(db, CQoTransaction::Logged);
    if (!trans)
        return -1;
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
    // Asked again inside the save, since a voucher saved meanwhile by another operator may
    // have used the indicator up; a warning was the caller's to put to the operator first.
    if (services.CheckIndicatorControl(db, *this, lines, isNew, oldMonth, oldNumber) == 0)
        return -1;
    // The log line's time is read now rather than under the numbering lock: the server's clock
    // stands at the transaction's start, so the line gets the same time either way.
    db->GetServerTime(QStringLiteral("%Y%m%d%H%M%S"));
    const QList<QList<CQords>> rows{lines, cash, diffs};
    // Pictures are written after the voucher, so the commit cannot go with it then.
    const int directory = WriteVoucherDirectory(db, book, isNew, oldMonth, oldNumber, numberAfterHighest,
                                                n > 0 ? &rows : nullptr, pictures ? nullptr : &trans);
    if (!directory)
        return -1;
    const bool linesWritten = directory >= 2;
    const bool logWritten = directory >= 3;
    if (isNew && numberAfterHighest) {
        for (CQords& line : lines)
            line.GetStr(ColNumber) = GetStr(ColNumber);
    }
    if (directory == 4)
        return n;
    if (pictures && services.DeletePictures(db, GetStr(ColUnit), GetStr(ColMonth), GetStr(ColNumber)) < 0)
        return -1;
    if (n == 0) {
        CCwBill scratch;
        // The deletion logs itself.
        if (!scratch.DeleteVoucher(db, book, GetStr(ColUnit), GetStr(ColMonth), GetStr(ColNumber)) || !trans.Commit())
            return -1;
        db->SetErrorText(QStringLiteral("空凭证！"));
        return 0;
    }
    if (!linesWritten
        && (!InsertVoucherLines(db, book, 0, lines) || !InsertVoucherLines(db, book, 1, cash)
            || !InsertVoucherLines(db, book, 2, diffs)))
        return -1;
    if (pictures && !services.InsertPictures(db, GetStr(ColUnit), GetStr(ColMonth), GetStr(ColNumber), *pictures))
        return -1;
    if (!logWritten && !QoListClassOf(*this).WriteLog(db, book + 10, u'W', saveLogText(*this, isNew, oldMonth, oldNumber)))
        return -1;
    return trans.Commit() ? n : -1;
}

// ---------------------------------------------------------------------------------------------
// Deleting and reviewing

int CCwBill::DeleteVoucher(CQodbs* db, int book, const QString& unit, const QString& month, const QString& number)
{
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    if (SelectVoucherHeader(db, book, unit, month, number) < 0)
        return 0;
    const QString op = GetCurrentOperatorCode();
    // A list not refreshed may offer a voucher another operator reviewed or deleted meanwhile.
    if (GetStr(ColMaker).trimmed() != op || !GetStr(ColReviewer).trimmed().isEmpty())
        return refuseChangedMeanwhile(db, book, unit, month, number, QStringLiteral("删除"));
    LedgerSelection ownUnreviewed = VoucherSelection(unit, month, number, db);
    ownUnreviewed.unreviewedOnly = true;
    ownUnreviewed.maker = op;
    const QString where = QStringLiteral("Where ") + BuildLedgerWhere(ownUnreviewed).Inline();
    if (CQordsSql::Delete(*this, db, book + 10, where) < 0)
        return 0;
    // A later voucher of the same number would otherwise show these pictures as its own.
    if (book == 1 && GetVoucherServices().DeletePictures(db, unit, month, number) < 0)
        return 0;
    CCwBill scratch;
    scratch.SetUnit(unit);
    if (!UpdateLedgerRows(scratch, db, month, number))
        return 0;
    if (!QoListClassOf(*this).WriteLog(db, book + 10, u'W', QStringLiteral("删除凭证：") + FormatVoucherKey(db)))
        return 0;
    return trans.Commit() ? 1 : 0;
}

int CCwBill::DeleteBillGeneratedRows(CQodbs* db, int, const QString& unit, const QString& date, int kind, int subKind,
                                     const QString& billNumber)
{
    // The rows the bill made in its year: their document number is the bill's kind, sub-kind
    // and number. The bill's own unit only: a sub-unit's bill of the same number keeps its
    // rows.
    LedgerSelection rows;
    rows.book = QoLedgerBook2;
    rows.source = QStringLiteral("1");
    rows.from = date.left(4);
    rows.to = rows.from;
    rows.document = QStringLiteral("%1%2%3").arg(kind).arg(subKind).arg(billNumber);
    if (unit.isEmpty()) {
        rows.keysEmpty << LedgerSelection::KeyUnit;
    } else {
        rows.unit = unit;
        rows.unitExact = true;
        rows.rowsWithoutUnit = !IsUnitStrict(QoLedgerBook2);
    }
    const QString sql =
        QStringLiteral("Delete From %1 Where %2").arg(GetBookTableName(false, 2, 0), BuildLedgerWhere(rows).Inline());
    return db->Execute(sql) ? 1 : 0;
}

namespace {

QList<int> reviewKinds(int book)
{
    if (book == 1)
        return {QoLedgerBook1, QoLedgerDir1, QoLedgerCashFlow, QoLedgerDifference};
    return {book};
}

// The reviewer (empty: none) into every row of the voucher; false when a statement fails.
bool setReviewer(CQodbs* db, int book, const QString& unit, const QString& month, const QString& number,
                 const QString& reviewer)
{
    CCwBill review;
    review.GetStr(CCwBill::ColReviewer) = reviewer;
    const QString where = QStringLiteral("Where ") + BuildVoucherWhere(unit, month, number, db);
    for (const int kind : reviewKinds(book)) {
        if (CQordsSql::UpdateColumns(review, db, kind, where, {CCwBill::ColReviewer}) != 1)
            return false;
    }
    return true;
}

} // namespace

int CCwBill::AuditVoucher(CQodbs* db, int book, const QString& unit, const QString& month, const QString& number)
{
    const QString op = GetCurrentOperatorCode();
    auto fail = [&](const QString& message) { return refuseVoucher(db, unit, month, number, message); };
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    if (!selectVoucherToReview(*this, db, book, unit, month, number))
        return 0;
    if (GetAccountingParameterInt(QoModuleAccounting, QoParamMakerMayReview, db) == 0 && GetStr(ColMaker) == op)
        return fail(QStringLiteral("操作员与审核员相同"));
    if (!GetStr(ColReviewer).isEmpty())
        return fail(QStringLiteral("已经被审核"));
    QList<CQords> lines;
    CCwBill reader;
    if (reader.SelectVoucherLines(db, book, 0, unit, month, number, lines) < 0)
        return 0;
    if (!CheckVoucherPerUnit(db, book, lines, true))
        return 0;
    if (!setReviewer(db, book, unit, month, number, op)
        || !QoListClassOf(*this).WriteLog(db, book + 10, u'F', QStringLiteral("审核凭证：") + FormatVoucherKey(db)))
        return 0;
    return trans.Commit() ? 1 : 0;
}

int CCwBill::UnauditVoucher(CQodbs* db, int book, const QString& unit, const QString& month, const QString& number)
{
    auto fail = [&](const QString& message) { return refuseVoucher(db, unit, month, number, message); };
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    if (!selectVoucherToReview(*this, db, book, unit, month, number))
        return 0;
    if (GetStr(ColReviewer).isEmpty())
        return fail(QStringLiteral("没有被审核！不必取消它的审核"));
    if (GetStr(ColReviewer) != GetCurrentOperatorCode())
        return fail(QStringLiteral("非您审核的，不能取消它的审核"));
    if (!CheckPeriodOpen(GetStr(ColMonth)))
        return 0;
    if (!setReviewer(db, book, unit, month, number, QString())
        || !QoListClassOf(*this).WriteLog(db, book + 10, u'F', QStringLiteral("取消凭证审核：") + FormatVoucherKey(db)))
        return 0;
    return trans.Commit() ? 1 : 0;
}
