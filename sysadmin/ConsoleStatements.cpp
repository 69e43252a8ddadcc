/*
 * Vets, tries out and runs one hand-typed SQL statement, and builds the reference text for writing
 * such statements. A small scanner reduces the text to upper-case words; the permission check
 * works on those words and on whether a second statement follows. The trial and the final run each
 * open their own transaction, and the run commits only if its row count equals the one handed over
 * from the trial. Refusals come back as a message in the outcome and are not shown here.
 */
#include "sysadmin/ConsoleStatements.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SchemaTypes.h"
#include "foundation/records/CQoDbCol.h"
#include "foundation/records/CQords.h"
#include "foundation/util/TextPieces.h"
#include "shell/QoLog.h"

namespace {

// The words of the text outside literals, quoted names and comments, and whether anything but
// blanks and comments follows the first ";".
struct StatementScan {
    QStringList words;
    bool more = false;
};

// Collects runs of letters, digits and underscores as words in one pass. "Delete From [a b]; -- x"
// gives DELETE, FROM and ' with more false, while "Delete From t; x" stops at the x with more
// true.
StatementScan scanStatement(const QString& sql)
{
    StatementScan scan;
    QString word;
    bool ended = false;
    const auto endWord = [&] {
        if (!word.isEmpty())
            scan.words << word.toUpper();
        word.clear();
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'-' && i + 1 < sql.size() && sql.at(i + 1) == u'-') {
            endWord();
            while (i < sql.size() && sql.at(i) != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < sql.size() && sql.at(i + 1) == u'*') {
            endWord();
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            // close is the position of the "*", so close + 1 is the "/" and the loop moves on
            // behind it. A comment that is never closed swallows the rest of the text.
            i = close < 0 ? sql.size() : close + 1;
            continue;
        }
        if (c.isSpace()) {
            endWord();
            continue;
        }
        // Blanks and comments were skipped above, so whatever arrives here after the ";" is
        // content. A second ";" counts too, so "x;;" is refused.
        if (ended) {
            scan.more = true;
            return scan;
        }
        if (c == u';') {
            endWord();
            ended = true;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            // A literal or quoted name: skipped whole (a doubled quote stays inside).
            endWord();
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            while (i < sql.size()) {
                if (sql.at(i) == close) {
                    // 'it''s' is one literal: the pair in the middle is stepped over by two, and
                    // only the last quote ends it.
                    if (close != u']' && i + 1 < sql.size() && sql.at(i + 1) == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // A single ' marks the place of the skipped part. The content never becomes a word, so
            // a quoted name "ROLE" does not match the keyword tests.
            scan.words << QStringLiteral("'");
            continue;
        }
        if (c.isLetterOrNumber() || c == u'_')
            word += c;
        else {
            endWord();
            scan.words << QString(c);
        }
    }
    endWord();
    return scan;
}

} // namespace

bool IsConsoleStatementAllowed(const QString& sql, QoSqlEngine engine)
{
    const StatementScan scan = scanStatement(sql);
    // Blanks and comments alone yield no words and are refused, so first() below has an element.
    if (scan.more || scan.words.isEmpty())
        return false;
    const QString first = scan.words.first();
    static const QStringList transactionWords = {QStringLiteral("BEGIN"),    QStringLiteral("COMMIT"),
                                                 QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"),
                                                 QStringLiteral("RELEASE"),  QStringLiteral("END"),
                                                 QStringLiteral("ABORT"),    QStringLiteral("START")};
    // The scan has upper-cased the words, so "begin" matches as well. Such a statement could end
    // the transaction that TryConsoleStatement needs to undo its run.
    if (transactionWords.contains(first))
        return false;
    static const QStringList sqliteWords = {QStringLiteral("ATTACH"), QStringLiteral("DETACH"), QStringLiteral("VACUUM"),
                                            QStringLiteral("PRAGMA")};
    if (engine == QoSqlEngine::Sqlite && sqliteWords.contains(first))
        return false;
    // Role statements may carry a password, which the log line would keep.
    if ((first == u"CREATE" || first == u"ALTER" || first == u"DROP") && scan.words.size() > 1) {
        const QString second = scan.words.at(1);
        if (second == u"ROLE" || second == u"USER" || second == u"GROUP")
            return false;
    }
    return true;
}

QString ConsoleQuestionText(int rows)
{
    const QString count = rows != 0 ? QStringLiteral("处理了%1条").arg(rows) : QStringLiteral("没有处理任何");
    return QStringLiteral("SQL语句处理完毕，%1记录。提交吗？").arg(count);
}

QString BuildTableReference(CQodbs* db, const CQoTable& table)
{
    const QString name = table.record.GetTableName(table.nTab);
    // Templates, create statement and field notes all use this one list, so a column that is not
    // stored appears in none of them.
    CQoDbColArray stored;
    for (const CQoDbCol& col : table.record.GetColumns()) {
        if (col.IsStored())
            stored.append(col);
    }
    QStringList fields;
    QStringList values;
    for (const CQoDbCol& col : stored) {
        fields << col.field;
        values << (col.type == QoTypeWChar ? QStringLiteral("'%1'").arg(col.caption) : col.caption);
    }
    const int kind = db ? db->GetKind() : 0;
    QString create;
    BuildCreateTableSql(create, stored, name);

    // The whole block is one SQL comment, which scanStatement skips, so the statement typed beside
    // it is still judged as a single one.
    QString block = QStringLiteral("\n/*------------------------------------------\n");
    block += QStringLiteral("以下内容供制作SQL语句时参考，执行时应将其删除！\n");
    block += QStringLiteral("Update %1 Set ... Where ...\n\n").arg(name);
    block += QStringLiteral("Delete From %1 Where ...\n\n").arg(name);
    block += QStringLiteral("Insert Into %1(%2)\nValues(%3)\n\n").arg(name, fields.join(u','), values.join(u','));
    block += TranslateSqlDialect(create, kind) + QStringLiteral("\n\n");
    block += QStringLiteral("字段说明\n");
    for (const CQoDbCol& col : stored) {
        block += col.field + u' ' + TranslateSqlDialect(GetColumnSqlType(col), kind) + u' ' + col.caption;
        const QString use = table.record.GetColumnUseText(db, table.nTab, col);
        if (!use.isEmpty())
            block += u'(' + use + u')';
        block += u'\n';
    }
    block += QStringLiteral("------------------------------------------*/\n");
    // Converted once at the end: the parts above must use a plain "\n", since a "\r\n" among them
    // would come out as "\r\r\n".
    block.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return block;
}

namespace {

// A statement the engine refused, or whose run could not be kept: what the operator needs to
// know first is that the data file is as it was; the engine's own words follow as the reason.
QoConsoleOutcome nothingChanged(CQodbs* db, const QString& what)
{
    QoConsoleOutcome outcome;
    outcome.message = what + QStringLiteral("，数据文件没有任何改动。");
    const QString reason = db->GetLastError().trimmed();
    if (!reason.isEmpty())
        outcome.message += QStringLiteral("\n\n原因：") + reason;
    return outcome;
}

// Rolls the work back and keeps the engine's reason for the refusal's text.
QoConsoleOutcome undone(CQodbs* db, CQoTransaction& trans, const QString& what)
{
    // Taken before the rollback, which works on the same connection and may replace the error
    // text; nothingChanged then reads it from there again.
    const QString error = db->GetLastError();
    trans.Rollback(false);
    db->SetErrorText(error);
    return nothingChanged(db, what);
}

} // namespace

QoConsoleOutcome TryConsoleStatement(CQodbs* db, const QString& sql)
{
    CQoTransaction trans(db, CQoTransaction::CallerShows);
    if (!trans)
        return nothingChanged(db, QStringLiteral("SQL语句没有执行"));
    if (!db->Execute(sql))
        return undone(db, trans, QStringLiteral("SQL语句执行出错"));
    QoConsoleOutcome outcome;
    outcome.rows = db->GetRowsAffected();
    trans.Rollback(false);
    return outcome;
}

QoConsoleOutcome RunConsoleStatement(CQodbs* db, const QString& sql, int countedRows)
{
    CQoTransaction trans(db, CQoTransaction::CallerShows);
    if (!trans)
        return nothingChanged(db, QStringLiteral("SQL语句没有执行"));
    if (!db->Execute(sql))
        return undone(db, trans, QStringLiteral("SQL语句执行出错"));
    // The data may have changed while the operator was reading the question. If the trial counted
    // 3 rows and this run touches 4, the confirmed number no longer holds and the work is taken
    // back.
    if (db->GetRowsAffected() != countedRows) {
        trans.Rollback(false);
        QoConsoleOutcome outcome;
        outcome.message = QStringLiteral("数据已被他人修改，请重新执行！");
        return outcome;
    }
    QString logged = sql;
    logged.replace(u'\'', u'"');
    // Written before the commit and through the same connection, so statement and log line are
    // kept together: a log line that cannot be written undoes the statement.
    if (WriteQoLog(db, 0, 26, QStringLiteral("执行SQL语句：%1").arg(logged)) <= 0)
        return undone(db, trans, QStringLiteral("SQL语句写不进操作日志，已全部撤销"));
    if (!trans.Commit())
        return nothingChanged(db, QStringLiteral("SQL语句的改动没有保存"));
    QoConsoleOutcome outcome;
    outcome.rows = countedRows;
    return outcome;
}
