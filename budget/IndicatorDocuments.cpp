#include "budget/CYsZb.h"

#include "budget/CYsZbText.h"
#include "codetables/PeriodChecks.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"

#include <algorithm>
#include <tuple>

namespace {

// The operation log of indicator documents: the budget module, tasks 51 (new, change, delete)
// and 52 (audit, cancel).
constexpr int kLogType = 4;
constexpr int kEditTask = 51;
constexpr int kAuditTask = 52;

bool writeLog(CQodbs* db, int task, const QString& note)
{
    return GetQoListServices().WriteQoLog(db, kLogType, task, note);
}

QString bookTable()
{
    return CCwBill::GetBookTableName(false, QoLedgerBook4, 0);
}

// The document's where text by its exact unit.
QString exactWhere(const CYsZb& header)
{
    return CYsZb::BuildDocumentWhere(header.GetUnit(), header.GetStr(CCwBill::ColMonth),
                                     header.GetStr(CCwBill::ColDocument), true);
}

// Saves, audits and cancels of one document take turns: a save that checked the audit state
// cannot overwrite an audit committed after that check.
bool lockDocument(CQodbs* db, const QString& unit, const QString& month, const QString& number)
{
    return db->LockForTransaction(QStringLiteral("CWBOOK4/%1/%2/%3").arg(unit, month.left(4), number));
}

// The rows that distribute the document: a kind-33 row names its source by number within its
// own unit and year.
LedgerSelection distributionsOf(const QString& unit, const QString& month, const QString& number)
{
    LedgerSelection rows = CYsZb::DocumentSelection(unit, month, QString(), true);
    rows.sourceDocument = number;
    return rows;
}

bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The summary of the document of exactly that unit, for a write that acts on it: 1 loaded,
// 0 none (the error "…不存在"), -1 when it cannot be read.
int loadForWrite(CQodbs* db, CYsZb& summary, const QString& unit, const QString& month, const QString& number)
{
    const int n = summary.LoadDocumentSummary(db, unit, month, number);
    if (n == 0)
        db->SetErrorText(CYsZb(unit, month, number).GetIdentityText() + QStringLiteral("不存在"));
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

// Why a guarded delete or cancel changed nothing: the document's state is read again and
// worded as the checks before the statement word it.
void explainUnchanged(CQodbs* db, const QString& unit, const QString& month, const QString& number, bool cancel)
{
    CYsZb now;
    if (loadForWrite(db, now, unit, month, number) <= 0)
        return;
    const QString identity = now.GetIdentityText();
    const QString me = GetCurrentOperatorCode();
    if (cancel)
        db->SetErrorText(identity + (now.GetStr(CCwBill::ColReviewer).isEmpty() ? QStringLiteral("：未被审核")
                                                                                : QStringLiteral("：不是您审核的业务")));
    else
        db->SetErrorText(identity + (now.GetStr(CCwBill::ColMaker) != me ? QStringLiteral("：不是您制作的业务")
                                                                         : QStringLiteral("：已经被审核")));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Numbering

QString CYsZb::GetMaxDocumentNumber(CQodbs* db, const QString& unit, const QString& month, const QString& prefix)
{
    // A letter's series, or the numbers of digits alone.
    LedgerSelection series = DocumentSelection(unit, month, QString());
    const bool lettered = !prefix.isEmpty() && isLetter(prefix.at(0));
    if (lettered)
        series.documentPrefix = prefix.left(1);
    else
        series.digitDocuments = true;
    return db->GetText(QStringLiteral("Max(DH) From %1 Where %2").arg(bookTable(), BuildLedgerWhere(series).Inline()));
}

QString CYsZb::NextDocumentNumber(CQodbs* db, const QString& unit, const QString& month, const QString& prefix)
{
    const QString highest = GetMaxDocumentNumber(db, unit, month, prefix);
    // Only the last digits stay: after B9999 comes B0000.
    if (!prefix.isEmpty() && isLetter(prefix.at(0))) {
        const int next = highest.isEmpty() ? 1 : StrToInt(highest.mid(1)) + 1;
        return prefix.left(1) + ZeroPadInt(next % 10000, 4);
    }
    const int next = highest.isEmpty() ? 1 : StrToInt(highest) + 1;
    return ZeroPadInt(next % 100000, 5);
}

int CYsZb::GetMaxWordNumber(CQodbs* db, const QString& unit, const QString& month, const QString& word)
{
    LedgerSelection ofWord = DocumentSelection(unit, month, QString());
    ofWord.word = word;
    return db->GetInt(QStringLiteral("Max(WNO) From %1 Where %2").arg(bookTable(), BuildLedgerWhere(ofWord).Inline()));
}

// ---------------------------------------------------------------------------------------------
// Save

int CYsZb::SaveDocument(CQodbs* db, QList<CQords>& rows, bool isNew, const CYsZb& oldHeader)
{
    CQoTransaction trans(db);
    if (!trans)
        return -1;
    const QString& month = GetStr(ColMonth);
    const QString& number = GetStr(ColDocument);
    const QString year = month.left(4);
    const QString& oldMonth = oldHeader.GetStr(ColMonth);
    const QString& oldNumber = oldHeader.GetStr(ColDocument);
    const bool sameDocument =
        !isNew && oldHeader.GetUnit() == GetUnit() && oldMonth.left(4) == year && oldNumber == number;
    // Another save of the number waits here until this transaction ends, and then finds this
    // one's rows: the check below cannot miss a document saved meanwhile. The keys are taken
    // in one order, so that two saves swapping numbers do not wait for each other.
    QList<CYsZb> locked{*this};
    if (!isNew && !sameDocument)
        locked << oldHeader;
    std::sort(locked.begin(), locked.end(), [](const CYsZb& a, const CYsZb& b) {
        return std::tuple(a.GetUnit(), a.GetStr(ColMonth).left(4), a.GetStr(ColDocument))
            < std::tuple(b.GetUnit(), b.GetStr(ColMonth).left(4), b.GetStr(ColDocument));
    });
    for (const CYsZb& key : std::as_const(locked)) {
        if (!lockDocument(db, key.GetUnit(), key.GetStr(ColMonth), key.GetStr(ColDocument)))
            return -1;
    }
    // An audited document is no longer its maker's to change, whatever the window showed when
    // it was opened: the audit would be lost with the rows it marks.
    if (!isNew) {
        CYsZb stored;
        const int found = stored.LoadDocumentSummary(db, oldHeader.GetUnit(), oldMonth, oldNumber);
        if (found < 0)
            return -1;
        if (found > 0 && !stored.GetStr(ColReviewer).trimmed().isEmpty()) {
            db->SetErrorText(stored.GetIdentityText() + QStringLiteral("：已经被审核"));
            return -1;
        }
    }

    const QString where = exactWhere(*this);
    const int replaced = CQordsSql::Delete(*this, db, QoLedgerBook4, where);
    if (replaced < 0)
        return -1;
    if (replaced > 0 && !sameDocument) {
        db->SetErrorText(QStringLiteral("单号重复"));
        return -1;
    }
    const QString oldWhere = exactWhere(oldHeader);
    if (!isNew && CQordsSql::Delete(*this, db, QoLedgerBook4, oldWhere) < 0)
        return -1;

    CYsZbText text(*this);
    if (CQordsSql::Delete(text, db, 0, where) < 0 || (!isNew && CQordsSql::Delete(text, db, 0, oldWhere) < 0))
        return -1;
    static const QString blanks = QStringLiteral(" \n\t\r");
    const auto blank = [](const QString& t) {
        return std::all_of(t.cbegin(), t.cend(), [](QChar c) { return blanks.contains(c); });
    };
    if ((!blank(GetStr(ColText)) || !blank(GetStr(ColNote))) && CQordsSql::Insert(text, db, 0) != 1)
        return -1;

    const QString kind = GetBusinessKind();
    if (kind == QLatin1String("32") || kind == QLatin1String("33")) {
        for (CQords& row : rows)
            row.GetStr(ColSourceItem) = u'2' + row.GetStr(ColAccount).mid(1);
    }
    if (CQordsSql::InsertRecords(*this, db, QoLedgerBook4, rows) != 1)
        return -1;
    const int written = int(rows.size());

    // The distributions of a renumbered upper-level document follow it, in its own unit only.
    if (kind == QLatin1String("23") && !isNew && (oldMonth.left(4) != year || oldNumber != number)) {
        if (!db->Execute(QStringLiteral("Update %1 Set DM=%2 Where %3")
                             .arg(bookTable(), QuoteText(number),
                                  BuildLedgerWhere(distributionsOf(GetUnit(), month, oldNumber)).Inline())))
            return -1;
    }
    const QString note = isNew ? QStringLiteral("新增：") + GetIdentityText()
                               : QStringLiteral("修改：%1->%2").arg(oldHeader.GetIdentityText(), GetIdentityText());
    if (!writeLog(db, kEditTask, note))
        return -1;
    return trans.Commit() ? written : -1;
}

// ---------------------------------------------------------------------------------------------
// Delete

int CYsZb::CountDistributions(CQodbs* db)
{
    if (GetBusinessKind() != QLatin1String("23"))
        return 0;
    const QString where =
        QStringLiteral("Where ") + BuildLedgerWhere(distributionsOf(GetUnit(), GetStr(ColMonth), GetStr(ColDocument))).Inline();
    const int n = db->CountRecords(GetTableName(QoLedgerBook4), QString(), where);
    if (n > 0)
        db->SetErrorText(GetIdentityText() + QStringLiteral("的指标已被分配"));
    return n;
}

int CYsZb::DeleteDocument(CQodbs* db, const QString& unit, const QString& month, const QString& number)
{
    CQoTransaction trans(db);
    if (!trans)
        return -1;
    CYsZb summary;
    if (loadForWrite(db, summary, unit, month, number) <= 0)
        return -1;
    const QString identity = summary.GetIdentityText();
    const QString me = GetCurrentOperatorCode();
    if (summary.GetStr(ColMaker) != me) {
        db->SetErrorText(identity + QStringLiteral("：不是您制作的业务"));
        return -1;
    }
    if (!summary.GetStr(ColReviewer).isEmpty()) {
        db->SetErrorText(identity + QStringLiteral("：已经被审核"));
        return -1;
    }
    QString closed;
    if (!CheckPeriodOpen(summary.GetStr(ColMonth), &closed)) {
        db->SetErrorText(closed);
        return -1;
    }
    if (summary.CountDistributions(db) != 0)
        return -1;

    // Nothing is deleted when a row has another maker or an auditor by now. The conditions on
    // the row itself also hold against an audit another connection commits while this delete
    // waits for its rows, which the counts, read before, would not see.
    const QString where = exactWhere(summary);
    const QString table = bookTable();
    LedgerSelection ownUnaudited;
    ownUnaudited.book = QoLedgerBook4;
    ownUnaudited.maker = me;
    ownUnaudited.unreviewedOnly = true;
    LedgerSelection othersRows;
    othersRows.book = QoLedgerBook4;
    othersRows.otherMaker = me;
    LedgerSelection audited;
    audited.book = QoLedgerBook4;
    audited.reviewedInEveryBook = true;
    const QString guarded = where + QStringLiteral(" And ") + BuildLedgerWhere(ownUnaudited).Inline()
        + QStringLiteral(" And (Select Count(*) From %1 %2 And %3)=0 And (Select Count(*) From %1 %2 And %4)=0")
              .arg(table, where, BuildLedgerWhere(othersRows).Inline(), BuildLedgerWhere(audited).Inline());
    const int deleted = CQordsSql::Delete(summary, db, QoLedgerBook4, guarded);
    if (deleted < 0)
        return -1;
    if (deleted == 0) {
        explainUnchanged(db, unit, month, number, false);
        return -1;
    }
    if (CQordsSql::Delete(CYsZbText(summary), db, 0, where) < 0)
        return -1;
    if (!writeLog(db, kEditTask, QStringLiteral("删除：") + identity))
        return -1;
    return trans.Commit() ? deleted : -1;
}

// ---------------------------------------------------------------------------------------------
// Audit

int CYsZb::SetDocumentAudit(CQodbs* db, bool audit, const QString& unit, const QString& month, const QString& number)
{
    return audit ? AuditDocument(db, unit, month, number) : CancelAuditDocument(db, unit, month, number);
}

int CYsZb::AuditDocument(CQodbs* db, const QString& unit, const QString& month, const QString& number)
{
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    CYsZb summary;
    if (!lockDocument(db, unit, month, number) || loadForWrite(db, summary, unit, month, number) <= 0)
        return 0;
    const QString identity = summary.GetIdentityText();
    if (!summary.GetStr(ColReviewer).isEmpty()) {
        db->SetErrorText(identity + QStringLiteral("：已被审核"));
        return 0;
    }
    // Only rows still unaudited change, so two operators cannot both audit the document.
    LedgerSelection unaudited = DocumentSelection(summary.GetUnit(), summary.GetStr(CCwBill::ColMonth),
                                                  summary.GetStr(CCwBill::ColDocument), true);
    unaudited.unreviewedOnly = true;
    const QString sql = QStringLiteral("Update %1 Set OPR1=%2 Where %3")
                            .arg(bookTable(), QuoteText(GetCurrentOperatorCode()), BuildLedgerWhere(unaudited).Inline());
    if (!db->Execute(sql))
        return 0;
    if (db->GetRowsAffected() <= 0) {
        db->SetErrorText(identity + QStringLiteral("：已被审核"));
        return 0;
    }
    if (!writeLog(db, kAuditTask, QStringLiteral("审核：") + identity))
        return 0;
    return trans.Commit() ? 1 : 0;
}

int CYsZb::CancelAuditDocument(CQodbs* db, const QString& unit, const QString& month, const QString& number)
{
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    CYsZb summary;
    if (!lockDocument(db, unit, month, number) || loadForWrite(db, summary, unit, month, number) <= 0)
        return 0;
    const QString identity = summary.GetIdentityText();
    const QString reviewer = summary.GetStr(ColReviewer);
    const QString me = GetCurrentOperatorCode();
    if (reviewer.isEmpty()) {
        db->SetErrorText(identity + QStringLiteral("：未被审核"));
        return 0;
    }
    if (reviewer != me) {
        db->SetErrorText(identity + QStringLiteral("：不是您审核的业务"));
        return 0;
    }
    QString closed;
    if (!CheckPeriodOpen(summary.GetStr(ColMonth), &closed)) {
        db->SetErrorText(closed);
        return -1;
    }
    // Only this operator's audit is taken back, as the check above found it.
    LedgerSelection mine;
    mine.book = QoLedgerBook4;
    mine.reviewer = me;
    const QString sql = QStringLiteral("Update %1 Set OPR1='' %2 And %3")
                            .arg(bookTable(), exactWhere(summary), BuildLedgerWhere(mine).Inline());
    if (!db->Execute(sql))
        return 0;
    if (db->GetRowsAffected() <= 0) {
        explainUnchanged(db, unit, month, number, true);
        return 0;
    }
    if (!writeLog(db, kAuditTask, QStringLiteral("取消审核：") + identity))
        return 0;
    return trans.Commit() ? 1 : 0;
}
