/*
 * Keeps the register of document words in step with the ledger rows that carry them, and formats
 * document numbers and indented text. A save or a deletion runs in one transaction: the register
 * row changes first, the result is then checked by counting, and the log line is written last
 * before the commit. An early return leaves before the commit.
 */
#include "budget/DocumentWords.h"

#include "budget/CYsZb.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"

namespace {

const char16_t* const kBrackets[12][2] = {
    {u"(", u")"}, {u"（", u"）"}, {u"<", u">"},   {u"＜", u"＞"}, {u"〔", u"〕"}, {u"［", u"］"},
    {u"〖", u"〗"}, {u"【", u"】"}, {u"{", u"}"}, {u"｛", u"｝"}, {u"[", u"]"},   {u"“", u"”"},
};

// The operation log's type and task of a change of the register.
constexpr int kWordLogType = 4;
constexpr int kWordLogTask = 10;

bool logWordChange(CQodbs* db, const QString& note)
{
    return GetQoListServices().WriteQoLog(db, kWordLogType, kWordLogTask, note);
}

QString bracket(int style, int side)
{
    return style >= 0 && style < 12 ? QString::fromUtf16(kBrackets[style][side]) : QString();
}

// The register rows of exactly this word.
QString wordWhere(const QString& word)
{
    return CSysCsTab().BuildExactWhere(kQoDocumentWordCs, 0, QString(), word, QString());
}

// One condition serves the rename and the check for use, so that both mean the same ledger rows.
QString wordRowsWhere(const QString& word)
{
    LedgerSelection rows;
    rows.book = QoLedgerBook4;
    rows.word = word;
    return QStringLiteral("Where ") + BuildLedgerWhere(rows).Inline();
}

} // namespace

int LoadDocumentWords(CQodbs* db, QStringList& words)
{
    words.clear();
    CSysCsTab reader;
    QList<CQords> rows;
    const int n = reader.LoadRows(db, rows, kQoDocumentWordCs, -1, QString(), QString(), QString(), false);
    if (n < 0)
        return -1;
    for (const CQords& row : std::as_const(rows))
        words << row.GetStr(CSysCsTab::ColCsVal);
    return int(words.size());
}

bool SaveDocumentWord(CQodbs* db, const QString& word, const QString& oldWord)
{
    if (word.isEmpty()) {
        db->SetErrorText(QStringLiteral("文号字不能为空"));
        return false;
    }
    CQoTransaction trans(db);
    if (!trans)
        return false;
    CSysCsTab row;
    row.SetValues(kQoDocumentWordCs, 0, QString(), word, QString());
    // A rename has to hit exactly one row; an old word that is not registered updates 0 rows and
    // refuses.
    const bool written = oldWord.isEmpty() ? row.InsertRow(db, kQoDocumentWordCs, 0, QString(), word, QString())
                                           : CQordsSql::UpdateColumns(row, db, 0, wordWhere(oldWord)) == 1;
    if (!written)
        return false;
    // Counted after the write, so the new row is included: 1 is the good result, and 2 means the
    // word was registered before.
    const int n = db->CountRecords(row.GetTableName(0), QString(), wordWhere(word));
    if (n < 0)
        return false;
    if (n != 1) {
        db->SetErrorText(n == 0 ? QStringLiteral("插入文号字失败！") : QStringLiteral("该文号字与其它文号字重复！"));
        return false;
    }
    // Saving a word under its own name skips the ledger rows, as they already carry it.
    if (!oldWord.isEmpty() && oldWord != word
        && !db->Execute(QStringLiteral("Update %1 Set WNZ=%2 %3")
                            .arg(CCwBill::GetBookTableName(false, QoLedgerBook4, 0), QuoteText(word),
                                 wordRowsWhere(oldWord))))
        return false;
    const QString note = oldWord.isEmpty() ? QStringLiteral("新增文号字：") + word
                                           : QStringLiteral("修改文号字：") + oldWord + QStringLiteral("->") + word;
    return logWordChange(db, note) && trans.Commit();
}

bool DeleteDocumentWord(CQodbs* db, const QString& word)
{
    if (word.isEmpty())
        return false;
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // The row is deleted before the use is checked; a word in use returns without a commit. When
    // no row was deleted the check is skipped, and the log line is still written.
    const int deleted = CQordsSql::Delete(CSysCsTab(), db, 0, wordWhere(word));
    if (deleted < 0)
        return false;
    if (deleted > 0) {
        const int used = db->CountRecords(CCwBill::GetBookTableName(false, QoLedgerBook4, 0), QString(),
                                          wordRowsWhere(word));
        if (used < 0)
            return false;
        if (used > 0) {
            db->SetErrorText(QStringLiteral("该文号字已被使用"));
            return false;
        }
    }
    return logWordChange(db, QStringLiteral("删除文号字：") + word) && trans.Commit();
}

QString GetOpenBracket(int style)
{
    return bracket(style, 0);
}

QString GetCloseBracket(int style)
{
    return bracket(style, 1);
}

// With word W and number 12, a negative style gives "W12" and style 4 gives "W〔year〕12号". A style
// above 11 keeps the year but has no brackets around it.
QString CYsZb::FormatDocumentNumber(int style) const
{
    const QString& word = GetStr(ColWord);
    if (word.isEmpty())
        return QString();
    const QString number = QString::number(GetLong(ColWordNumber));
    if (style < 0)
        return word + number;
    // The data file's year, whatever the document's.
    return word + GetOpenBracket(style) + QString::number(GetCurrentYear()) + GetCloseBracket(style) + number
        + QStringLiteral("号");
}

QString IndentParagraphs(const QString& text, bool indent)
{
    // Takes blanks only. QString::trimmed would also eat line breaks and so lose empty lines.
    const auto trimBlanks = [](const QString& t) {
        qsizetype begin = 0;
        qsizetype end = t.size();
        while (begin < end && t.at(begin) == u' ')
            ++begin;
        while (end > begin && t.at(end - 1) == u' ')
            --end;
        return t.mid(begin, end - begin);
    };
    const QString lead = indent ? QStringLiteral("    ") : QString();
    QString rest = trimBlanks(QString(text).remove(u'\t'));
    QString out;
    // Each pass moves one line, with its break, to out. With indent, "a", a break and "  b" become
    // four blanks and "a", the break, four blanks and "b".
    for (qsizetype cut = rest.indexOf(QLatin1String("\r\n")); cut >= 0; cut = rest.indexOf(QLatin1String("\r\n"))) {
        out += lead + rest.left(cut + 2);
        rest = trimBlanks(rest.mid(cut + 2));
    }
    out += lead + rest;
    // The lead was put before the first line too, and is cut off again here.
    return indent ? out.mid(4) : out;
}
