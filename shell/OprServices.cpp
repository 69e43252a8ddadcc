/*
 * Changes operators' passwords, left marks, function rights and disabled menus in the data file.
 * The public functions open a transaction, do their work through the small helpers above them and
 * commit last; the helpers open none, so a failure in one makes the caller return before the
 * commit. Rights travel as lists of values: readRights and readMenus fetch them from one operator,
 * and replaceRows writes them to another. Callers learn the outcome from the return value and the
 * reason from the connection's error text.
 */
#include "shell/OprServices.h"

#include "foundation/database/CQoList.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "shell/NoMenu.h"
#include "shell/Opr.h"
#include "shell/Pwr.h"
#include "shell/QoLog.h"

#include <QVariantList>

namespace {


// The callback supplies the values for the single row asked for, in the order of the question
// marks in the statement; a result other than 1 counts as a failure.
bool execBound(CQodbs* db, const QString& sql, const QVariantList& values)
{
    return db->RunCommandRows(sql, 1, [&values](int, QVariantList& out) { out = values; }) == 1;
}

// The operator's row; 0 when he has none, -1 on a failure.
int selectOperator(CQodbs* db, const QString& code, COpr& opr)
{
    return CQordsSql::Select(opr, db, 0, QStringLiteral("Where OPNO=") + QuoteText(code));
}

// A hash of the password in place of the stored one, the left mark kept. False with the reason
// as the connection's error.
bool writePassword(CQodbs* db, const COpr& opr, const QString& password)
{
    if (password.isEmpty()) {
        db->SetErrorText(QStringLiteral("密码不能为空！"));
        return false;
    }
    // HashPassword refuses a password by returning an empty hash, which must not be stored; the
    // refusal is told as a wrong character or too great a length.
    const QString hash = HashPassword(password);
    if (hash.isEmpty()) {
        db->SetErrorText(QStringLiteral("密码只能由数字和字母组成，最长为%1位！").arg(kQoPasswordMaxLength));
        return false;
    }
    // The left mark is stored in the same text as the password, in front of the hash. Writing the
    // bare hash would bring back an operator who has left.
    const QString stored = (opr.HasLeft() ? QString(kOprLeftMark) : QString()) + hash;
    if (!UpdatePassword(COpr(), db, opr.GetCode(), stored)) {
        // An error the connection already reports is kept; the general text only fills in when
        // there is none.
        if (db->GetLastError().isEmpty())
            db->SetErrorText(QStringLiteral("操作员“%1”的密码未能写入").arg(opr.GetCode()));
        return false;
    }
    return true;
}

QString logName(const COpr& opr)
{
    return QStringLiteral("%1(%2)").arg(opr.GetCode(), opr.GetName());
}

// Replaces the target's rows of the table by the given ones (each the values after OPNO).
bool replaceRows(CQodbs* db, const QString& table, const QString& columns, const QString& target,
                 const QList<QVariantList>& rows)
{
    // The old rows go first, so this must run inside the caller's transaction: a failed insert
    // further down would otherwise leave the target with only part of his rows.
    if (!execBound(db, QStringLiteral("Delete From %1 Where OPNO=?").arg(table), {target}))
        return false;
    // One mark for OPNO and one for each column. "nTyp,nFlag,nForm" has two commas, so n is 3 and
    // marks becomes "?,?,?,?"; the single column "PWR" gives "?,?".
    const int n = int(columns.count(u',')) + 1;
    QString marks = QStringLiteral("?");
    for (int i = 0; i < n; ++i)
        marks += QStringLiteral(",?");
    for (const QVariantList& row : rows) {
        QVariantList values{target};
        values += row;
        if (!execBound(db, QStringLiteral("Insert Into %1(OPNO,%2) Values(%3)").arg(table, columns, marks), values))
            return false;
    }
    return true;
}

// One table's rows of an operator, each mapped to the values replaceRows takes; false on a failure.
template <class Table, class Map>
bool readRows(CQodbs* db, const QString& code, QList<QVariantList>& rows, Map map)
{
    Table table;
    QList<CQords> found;
    if (table.LoadRows(db, code, found) < 0)
        return false;
    for (const CQords& r : found)
        rows << map(r);
    return true;
}

bool readRights(CQodbs* db, const QString& code, QList<QVariantList>& rows)
{
    return readRows<CPwr>(db, code, rows,
                          [](const CQords& r) { return QVariantList{r.GetStr(CPwr::ColRight).trimmed()}; });
}

// The order of the values must match the column list "nTyp,nFlag,nForm" that CopyOperatorRights
// hands to replaceRows.
bool readMenus(CQodbs* db, const QString& code, QList<QVariantList>& rows)
{
    return readRows<CNoMenu>(db, code, rows, [](const CQords& r) {
        return QVariantList{r.GetInt(CNoMenu::ColModule), r.GetInt(CNoMenu::ColFlag), r.GetInt(CNoMenu::ColForm)};
    });
}

} // namespace

QString OperatorLogName(CQodbs* db, const QString& code)
{
    COpr opr;
    // A failed read also falls back to the bare code, so the caller gets a name for the log either
    // way.
    return selectOperator(db, code, opr) == 1 ? logName(opr) : code;
}

int ChangeOperatorPassword(CQodbs* db, const QString& code, const QString& password)
{
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    COpr opr;
    const int found = selectOperator(db, code, opr);
    if (found != 1) {
        if (found == 0)
            db->SetErrorText(QStringLiteral("操作员“%1”不存在").arg(code));
        return 0;
    }
    // Here the log line is part of the transaction: if it can't be written, the function returns
    // before the commit and the new password is not kept.
    if (!writePassword(db, opr, password) || WriteQoLog(db, 0, 3, QStringLiteral("设置密码")) != 1)
        return 0;
    return trans.Commit() ? 1 : 0;
}

int ResetOperatorPasswords(CQodbs* db, const QStringList& codes, const QString& password)
{
    // Filled inside the block and logged after it, once the commit has succeeded, so no line
    // reports a reset that was undone. A log line that fails no longer changes the result.
    QStringList names;
    {
        CQoTransaction trans(db);
        if (!trans)
            return -1;
        for (const QString& code : codes) {
            COpr opr;
            const int found = selectOperator(db, code, opr);
            if (found < 0)
                return -1;
            if (found == 0)
                continue;
            if (!writePassword(db, opr, password))
                return -1;
            names << logName(opr);
        }
        if (!trans.Commit())
            return -1;
    }
    for (const QString& name : names)
        WriteQoLog(db, 0, 3, QStringLiteral("重设密码：") + name);
    return int(names.size());
}

int ToggleOperatorsLeft(CQodbs* db, const QStringList& codes)
{
    CQoTransaction trans(db);
    if (!trans)
        return -1;
    int changed = 0;
    for (const QString& code : codes) {
        // The administrator never leaves: nobody could manage the operators any more.
        if (code == kOprAdministrator)
            continue;
        COpr opr;
        // The row is read again for each code, so a code listed twice is toggled twice, adds 2 to
        // the count and ends as it began.
        const int found = selectOperator(db, code, opr);
        if (found < 0)
            return -1;
        if (found == 0)
            continue;
        if (!COpr::SetLeft(db, code, !opr.HasLeft()))
            return -1;
        ++changed;
    }
    return trans.Commit() ? changed : -1;
}

int CopyOperatorRights(CQodbs* db, const QString& source, const QStringList& targets)
{
    CQoTransaction trans(db);
    if (!trans)
        return -1;
    // Read once, before any target is written, and used for all of them. A source without rows is
    // no failure: the targets then lose their own rows and get none.
    QList<QVariantList> rights;
    QList<QVariantList> menus;
    if (!readRights(db, source, rights) || !readMenus(db, source, menus))
        return -1;
    int changed = 0;
    for (const QString& target : targets) {
        // With source "101" and targets "101", "102" and "", only "102" is changed and the result
        // is 1.
        if (target == source || target.isEmpty())
            continue;
        if (!replaceRows(db, QStringLiteral("PWR"), QStringLiteral("PWR"), target, rights)
            || !replaceRows(db, QStringLiteral("NOMENU"), QStringLiteral("nTyp,nFlag,nForm"), target, menus))
            return -1;
        ++changed;
    }
    return trans.Commit() ? changed : -1;
}

QStringList RightsClipboardLines(int productKind, const QString& code)
{
    return {QString::number(productKind), code};
}

int PasteOperatorRights(CQodbs* db, CQodbs* source, const QStringList& lines, int productKind, const QString& target)
{
    if (lines.size() != 2 || target.isEmpty()) {
        // Clears what an earlier call may have left, since COprTree shows the error text it finds
        // after a refusal.
        db->SetErrorText(QString());
        return 0;
    }
    // The first line must equal the product kind as a number: for kind 2, the lines "2" and "101"
    // are accepted, while "3" and "101" are refused.
    if (lines[0].trimmed() != QString::number(productKind)) {
        db->SetErrorText(QStringLiteral("不是同种类型软件，不能粘贴功能权限！"));
        return 0;
    }
    if (!source)
        source = db;
    const QString sourceCode = lines[1].trimmed();
    QList<QVariantList> rights;
    if (!readRights(source, sourceCode, rights)) {
        // Callers look for the reason on db, so an error of another data file is carried over to
        // it.
        if (source != db)
            db->SetErrorText(source->GetLastError());
        return -1;
    }
    QString targetName;
    {
        CQoTransaction trans(db);
        if (!trans)
            return -1;
        COpr opr;
        const int found = selectOperator(db, target, opr);
        if (found != 1) {
            if (found == 0)
                db->SetErrorText(QStringLiteral("操作员“%1”不存在").arg(target));
            return -1;
        }
        if (!replaceRows(db, QStringLiteral("PWR"), QStringLiteral("PWR"), target, rights) || !trans.Commit())
            return -1;
        // Kept for the log line, which is written after the block has ended the transaction and
        // opr is gone.
        targetName = logName(opr);
    }
    WriteQoLog(db, 0, 10,
               QStringLiteral("从%1中操作员的功能权限%2给%3").arg(source->GetDataFileName(true), sourceCode, targetName));
    return 1;
}
