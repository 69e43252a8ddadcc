/*
 * Keeps a library of summary phrases with their pinyin initials and use counts, and gathers
 * candidates for it. UpdateSummaryPhrase goes through SaveSummaryPhrase, which trims the phrase,
 * fills in missing initials and refuses duplicates within one transaction.
 * CollectFrequentSummaries and the two import functions do not write to the library; they fill a
 * list of CMryLib rows from ledger entries, a grid or plain text. They use the caller's work
 * record as a template and reset it themselves.
 */
#include "accounts/CMryLib.h"

#include "accounts/AccountingHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/PinyinInitials.h"

namespace {

const QString kMryLibTable = QStringLiteral("MryLib");

QString phraseWhere(const QString& phrase)
{
    return QStringLiteral("Where MRY=") + QuoteText(phrase);
}

bool isAsciiLetters(const QString& text)
{
    for (QChar c : text) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return !text.isEmpty();
}

bool isAsciiDigits(const QString& text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !text.isEmpty();
}

bool hasAsciiLetterOrDigit(const QString& text)
{
    for (QChar c : text) {
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return true;
    }
    return false;
}

bool hasNonAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return true;
    }
    return false;
}

// Goes through double so that a cell such as "12.0" still counts as 12; text that is not a number
// gives 0.
int countOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? int(value) : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Class answers

int CMryLibTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    columns << Col::Text(QStringLiteral("MRY"), QStringLiteral("摘要"), 100).Key().ListWidth(280).Pos(CMryLib::ColPhrase)
            << Col::Text(QStringLiteral("FPY"), QStringLiteral("首拼音"), 100).ListWidth(100).Pos(CMryLib::ColInitials)
            << Col::Int(QStringLiteral("USN"), QStringLiteral("使用次数")).ListWidth(65).Pos(CMryLib::ColUses);
    return int(columns.size());
}

QString CMryLibTable::GetCaption(int) const
{
    return QStringLiteral("摘要库");
}

QString CMryLibTable::GetOrderBy(int) const
{
    // The leading space is needed, because ListSummaryPhrases appends this text straight to its
    // SQL.
    return QStringLiteral(" Order By USN Desc,MRY");
}

int CMryLibTable::GetIndexes(QList<CQoDbIndex>& indexes, int nTab) const
{
    CQoList::GetIndexes(indexes, nTab);
    indexes << CQoDbIndex(GetTableName(nTab) + u'0', QStringLiteral("FPY"));
    return int(indexes.size());
}

// ---------------------------------------------------------------------------------------------
// Record

CMryLib::CMryLib()
    : CQords(QoTableClassOf<CMryLibTable>())
{
    InitSchema();
}

CMryLib::CMryLib(const CQords& record)
    : CMryLib()
{
    Copy(record);
}

// ---------------------------------------------------------------------------------------------
// Look-up and use

int ListSummaryPhrases(CQodbs* db, const QString& typed, QStringList& out)
{
    QString text = typed.trimmed();
    // In a Transact-SQL Like pattern "[" opens a character set, so it is dropped from the typed
    // text.
    text.remove(u'[');
    QString sql = QStringLiteral("Select Top 50 MRY From ") + kMryLibTable;
    if (!text.isEmpty()) {
        // Initials are stored in upper case; the typed letters are folded to it on both engines,
        // whose Like compares letters with or without case.
        if (isAsciiLetters(text)) {
            // Only pure letters search the initials; mixed input such as "ab1" is looked for in
            // the phrase itself.
            sql += QStringLiteral(" Where ") + MakeSearchCondition(QStringLiteral("FPY"), text, true);
        } else {
            sql += QStringLiteral(" Where MRY Like '\a*\b") + EscapeLikePrefix(text) + QStringLiteral("\a*\b'")
                + QLatin1String(kLikeEscape);
        }
    }
    // With nothing typed there is no condition, so this order makes the 50 rows the most used
    // ones. Matches are appended to out, which stays as it was on failure.
    sql += QoTableClassOf<CMryLibTable>().GetOrderBy(0);
    QStringList phrases;
    if (db->QueryColumns(sql, &phrases, 1) < 0)
        return -1;
    out += phrases;
    return int(phrases.size());
}

// An Update adds no row, so a phrase that is not in the library stays out of it.
bool IncrementSummaryUseCount(CQodbs* db, const QString& phrase)
{
    return db->Execute(QStringLiteral("Update %1 Set USN=USN+1 ").arg(kMryLibTable) + phraseWhere(phrase));
}

// ---------------------------------------------------------------------------------------------
// Maintenance

int SaveSummaryPhrase(CMryLib& record, CQodbs* db, bool insert, const QString& oldPhrase)
{
    // This is a reference into the record, so the caller's record ends up with the trimmed phrase
    // and the completed initials, even when saving fails.
    QString& phrase = record.GetStr(CMryLib::ColPhrase);
    phrase = phrase.trimmed();
    if (phrase.isEmpty())
        return 0;
    QString& initials = record.GetStr(CMryLib::ColInitials);
    if (initials.trimmed().isEmpty())
        initials = GetPinyinInitials(phrase);
    initials = initials.trimmed().toUpper();
    // A refused phrase leaves nothing behind, whether the caller holds a transaction or not.
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    // An update looks for oldPhrase, since the stored row still bears the old text. If no row
    // matches, nothing is written and the save is refused.
    const int written = insert ? CQordsSql::Insert(record, db, 0) : CQordsSql::Update(record, db, 0, phraseWhere(oldPhrase));
    if (written != 1)
        return 0;
    // Counted after the write, so the row itself makes 1. Renaming one phrase to another that
    // already exists gives 2, and returning without Commit undoes the write. A count of 0 means
    // the row cannot be found under its own text.
    const int same = db->CountRecords(kMryLibTable, QString(), phraseWhere(phrase));
    if (same < 0)
        return 0;
    if (same == 0) {
        db->SetErrorText(QStringLiteral("“%1”操作失败").arg(phrase));
        return 0;
    }
    if (same > 1) {
        db->SetErrorText(QStringLiteral("“%1”已存在").arg(phrase));
        return 0;
    }
    return trans.Commit() ? 1 : 0;
}

// Clearing the initials makes SaveSummaryPhrase derive them from newPhrase. For a rename the old
// row is read first, because the update writes the whole record and the use count would otherwise
// be lost.
int UpdateSummaryPhrase(const QString& newPhrase, const QString& oldPhrase, CQodbs* db, bool insert)
{
    CMryLib work;
    // A renamed phrase keeps its count; its initials follow the new text.
    if (!insert && CQordsSql::Select(work, db, 0, phraseWhere(oldPhrase)) < 0)
        return 0;
    if (insert)
        work.InitSchema();
    work.GetStr(CMryLib::ColPhrase) = newPhrase;
    work.GetStr(CMryLib::ColInitials).clear();
    return SaveSummaryPhrase(work, db, insert, oldPhrase);
}

// Only a negative result from Delete is a failure; the text set here then replaces the error text
// already there.
int DeleteSummaryPhrase(CQodbs* db, const QString& phrase)
{
    CMryLib work;
    if (CQordsSql::Delete(work, db, 0, phraseWhere(phrase)) < 0) {
        db->SetErrorText(QStringLiteral("“%1”已被使用").arg(phrase));
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Collection and import

int CollectFrequentSummaries(CMryLib& work, CQodbs* db, int ledgerKind, QList<CQords>& out)
{
    if (!QoFindTableClass(QStringLiteral("CCwBill"))) {
        db->SetErrorText(QStringLiteral("没有账簿"));
        return -1;
    }
    // The ordinary movement rows: entered as movements, not carried forward.
    QoLedgerRowsAsk rows;
    rows.book = ledgerKind;
    rows.enteredMovementsOnly = true;
    rows.flag = 0;
    // The summaries used in more than one voucher, each counted once per voucher.
    rows.groupBy = QStringLiteral("Mry");
    rows.vouchersAbove = 1;
    // A voucher is its unit, month and number, a NULL one empty like every row of no unit.
    const QString vouchers = QStringLiteral("Count(Distinct \a+(\brtrim(Coalesce(HDO,''))\a+\brtrim(Coalesce(TT,''))"
                                            "\a+\brtrim(Coalesce(CER,''))\a+)\b)");
    QStringList columns[2];
    if (GetLedgerServices().QueryLedgerRows(db, rows, QStringLiteral("Mry,") + vouchers,
                                            QStringLiteral("Order By %1 Desc,Mry").arg(vouchers), columns, 2)
        < 0)
        return -1;
    // Cleared only after the query has succeeded, so a failed collection leaves the caller's list
    // alone. The initials of the new rows stay blank for SaveSummaryPhrase to fill in.
    out.clear();
    work.InitSchema();
    for (int i = 0; i < columns[0].size(); ++i) {
        CMryLib row(work);
        row.GetStr(CMryLib::ColPhrase) = columns[0].at(i).trimmed();
        row.GetLong(CMryLib::ColUses) = columns[1].at(i).toInt();
        out << row;
    }
    return int(out.size());
}

// Handles two layouts. If a cell reads exactly "词条", its row is the header: rows above it are
// ignored and columns are found by caption, the first match winning. Without a header, cells are
// judged by their content.
int ImportSummaryTable(CMryLib& work, const QList<CQords>& rows, QList<CQords>& out)
{
    // Rows may differ in length, and an optional column may be absent; either case reads as empty
    // text.
    const auto cellText = [](const CQords& row, int column) {
        return column >= 0 && column < row.GetValueCount() ? row.GetValue(column).ToText() : QString();
    };
    int header = -1;
    int phraseColumn = -1;
    int initialsColumn = -1;
    int usesColumn = -1;
    for (int r = 0; r < rows.size() && header < 0; ++r) {
        for (int c = 0; c < rows.at(r).GetValueCount(); ++c) {
            if (cellText(rows.at(r), c) == QStringLiteral("词条")) {
                header = r;
                phraseColumn = c;
                break;
            }
        }
    }
    if (header >= 0) {
        for (int c = 0; c < rows.at(header).GetValueCount(); ++c) {
            const QString caption = cellText(rows.at(header), c);
            if (caption == QStringLiteral("首拼音") && initialsColumn < 0)
                initialsColumn = c;
            else if (caption == QStringLiteral("用数") && usesColumn < 0)
                usesColumn = c;
        }
    }
    out.clear();
    work.InitSchema();
    if (header >= 0) {
        for (int r = header + 1; r < rows.size(); ++r) {
            const QString phrase = cellText(rows.at(r), phraseColumn).trimmed();
            if (phrase.isEmpty())
                continue;
            CMryLib row(work);
            row.GetStr(CMryLib::ColPhrase) = phrase;
            if (initialsColumn >= 0)
                row.GetStr(CMryLib::ColInitials) = cellText(rows.at(r), initialsColumn).trimmed();
            if (usesColumn >= 0)
                row.GetLong(CMryLib::ColUses) = countOf(cellText(rows.at(r), usesColumn));
            out << row;
        }
    } else {
        // Each cell holding a character beyond ASCII becomes a phrase of its own: a row of "差旅费",
        // "CLF" and "12" gives one entry, 差旅费, without initials or count.
        for (const CQords& source : rows) {
            for (int c = 0; c < source.GetValueCount(); ++c) {
                const QString text = cellText(source, c).trimmed();
                if (!hasNonAscii(text))
                    continue;
                CMryLib row(work);
                row.GetStr(CMryLib::ColPhrase) = text;
                out << row;
            }
        }
    }
    return int(out.size());
}

// Makes at most one row from each line, with fields separated by tabs. Unlike ImportSummaryTable
// it does not clear out, so rows are added to those already there and the result is the total.
int ImportSummaryText(CMryLib& work, const QString& text, QList<CQords>& out)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    for (const QString& line : plain.split(u'\n', Qt::SkipEmptyParts)) {
        work.InitSchema();
        for (const QString& raw : line.split(u'\t')) {
            const QString field = raw.trimmed();
            if (field.isEmpty())
                continue;
            // Fields are told apart by content, not position: in "差旅费", "CLF", "12" the digits are
            // the count, the field with Latin letters the initials, and the rest the phrase. A
            // later field of the same kind replaces an earlier one.
            if (isAsciiDigits(field))
                work.GetLong(CMryLib::ColUses) = field.toInt();
            else if (hasAsciiLetterOrDigit(field))
                work.GetStr(CMryLib::ColInitials) = field;
            else
                work.GetStr(CMryLib::ColPhrase) = field;
        }
        // Text such as "付A公司款" contains a Latin letter and was taken as initials; when the line
        // has no other phrase, it becomes the phrase. A line with only a number gives no row.
        if (work.GetStr(CMryLib::ColPhrase).isEmpty())
            work.GetStr(CMryLib::ColPhrase) = work.GetStr(CMryLib::ColInitials);
        if (!work.GetStr(CMryLib::ColPhrase).isEmpty())
            out << CMryLib(work);
    }
    return int(out.size());
}
