/*
 * Guards the deletion and renumbering of auxiliary groups and first-level budget projects, and
 * carries such changes through the tables that depend on them. CanDelete refuses while a group is
 * fixed, has subjects or is used by an account; OnRowDeleted then clears references to the deleted
 * group. OnCodeChanged moves a renumbered group in steps: mode digits and references in the
 * account tables, then the subjects, then the code columns of the modules' tables.
 * accountTypesInUse supplies the account tables to visit in all three.
 */
#include "accounts/CQoPrj.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/QoDataType.h"

#include <QRegularExpression>
#include <QVariant>

namespace {

// The account types whose module is registered and whose table is in the data file.
QList<int> accountTypesInUse(CQodbs* db)
{
    // Both tests are needed: a registered module may have no table in this data file, and a
    // statement on a missing table would fail. Bit 1 of the answer stands for the one name asked
    // about.
    QList<int> types;
    GetAccountTypes(types);
    QList<int> out;
    for (const int t : std::as_const(types)) {
        if (FindDataType(t, false) && (db->TableOrColumnExists(CQoPrj().GetTableName(t)) & 1))
            out << t;
    }
    return out;
}

// The length of a first-level budget project code.
int firstLevelProjectLength()
{
    // Takes the length from the first budget source code, 11, which gives 2. The -1 for an empty
    // list equals no code length, so the checks that use it then never match.
    QList<CQoPrj> sources;
    ListBudgetSourceCodes(sources);
    return sources.isEmpty() ? -1 : int(sources.first().GetCode().trimmed().size());
}

QString twoDigits(int group)
{
    return QStringLiteral("%1").arg(group, 2, 10, QLatin1Char('0'));
}

// Table and column names are spliced into the statements as plain text, where quoting a value does
// not help, so just letters, digits and underscores pass, with no digit in front.
bool plainName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

} // namespace

bool CQoPrjTable::CanDelete(CQodbs* db, int nTab, const CQoset& record) const
{
    const QString code = record.GetCode().trimmed();
    if (nTab == QoAccountGroups) {
        const int g = StrToInt(code);
        if (g >= 0 && g < 4)
            return record.Refuse(db, nTab, QStringLiteral("不能删除固定的辅助科目组！")) != 0;
        // A count that cannot be read keeps the group as well.
        if (db->CountRecords(CQoPrj().GetTableName(QoAccountSubjects + g), QString(), QString()) != 0)
            return record.Refuse(db, nTab, QStringLiteral("此辅助科目组已设置辅助科目！")) != 0;
        // The first account found is named in the refusal so that the operator knows where to
        // look. A failed query also prevents the deletion.
        const CQoPrj probe;
        for (const int t : accountTypesInUse(db)) {
            QString account;
            const int found = probe.FindFirstAccountWithGroup(db, t, g, &account);
            if (found < 0)
                return false;
            if (found > 0) {
                CQoDataType* module = FindDataType(t, false);
                return record.Refuse(db, nTab,
                                     QStringLiteral("此组辅助科目已在%1科目“%2”中被定义成辅助核算项！")
                                         .arg(module ? module->Caption() : QString(), account.trimmed()))
                    != 0;
            }
        }
    } else if (nTab == QoAccountProject && int(code.size()) == firstLevelProjectLength()) {
        return record.Refuse(db, nTab, QStringLiteral("不能删除一级项目")) != 0;
    }
    return CQosetClass::CanDelete(db, nTab, record);
}

bool CQoPrjTable::OnRowDeleted(CQodbs* db, int nTab, const CQoset& deleted) const
{
    if (!CQosetClass::OnRowDeleted(db, nTab, deleted))
        return false;
    if (nTab != QoAccountGroups)
        return true;
    // Runs after the base class has accepted the deletion. Rows whose MZ held the group's code are
    // emptied so that they do not point to a group that is gone.
    const QString group = QuoteText(deleted.GetCode().trimmed());
    for (const int t : accountTypesInUse(db)) {
        if (!db->Execute(QStringLiteral("Update %1 Set MZ='' Where MZ=%2").arg(CQoPrj().GetTableName(t), group)))
            return false;
    }
    return true;
}

bool CQoPrjTable::OnCodeChanged(CQodbs* db, int nTab, CQoset& record, const CQoset& old) const
{
    if (!CQosetClass::OnCodeChanged(db, nTab, record, old))
        return false;
    const QString newCode = record.GetCode().trimmed();
    const QString oldCode = old.GetCode().trimmed();
    if (nTab != QoAccountGroups || newCode == oldCode)
        return true;
    // Both numbers become character positions in the modes, table types and column suffixes below,
    // so they are checked before the first statement runs.
    const int o = StrToInt(oldCode);
    const int n = StrToInt(newCode);
    if (o < 0 || o >= kQoAuxGroups || n < 0 || n >= kQoAuxGroups)
        return record.Refuse(db, nTab, QStringLiteral("辅助科目组的编号只能是00到14！")) != 0;
    CQoPrj accounts;
    for (const int t : accountTypesInUse(db)) {
        if (!accounts.MoveAuxiliaryModePosition(db, t, o, n)
            || !db->Execute(QStringLiteral("Update %1 Set MZ=%2 Where MZ=%3")
                                .arg(accounts.GetTableName(t), QuoteText(twoDigits(n)), QuoteText(twoDigits(o)))))
            return false;
    }
    // The target table is emptied before the copy, and the source is emptied further down, after
    // the copy and the parent rebuild have succeeded. Emptying the source earlier would lose the
    // subjects.
    const QString to = accounts.GetTableName(QoAccountSubjects + n);
    const QString from = accounts.GetTableName(QoAccountSubjects + o);
    if (!db->Execute(QStringLiteral("Delete From %1").arg(to))
        || !db->Execute(QStringLiteral("Insert Into %1 Select * From %2").arg(to, from)))
        return false;
    // Group B keeps no hierarchy: its subjects' parents are rebuilt where they change kind.
    if (accounts.UsesHierarchy(QoAccountSubjects + n) != accounts.UsesHierarchy(QoAccountSubjects + o)) {
        CQoPrj subjects;
        if (!subjects.RebuildParentCodes(db, QoAccountSubjects + n))
            return false;
    }
    if (!db->Execute(QStringLiteral("Delete From %1").arg(from)))
        return false;

    // The modules' tables that keep auxiliary codes: the codes of the old group's column go
    // to the new group's, the old column is emptied.
    QString roles;
    CQoSession* session = GetQoSession();
    if (session && !session->CallModulesTableStep(12, QString(), QVariant(), QString(), roles, QString()))
        return false;
    // Each line holds tab-separated fields: the table, the column prefix and optionally N for
    // numeric columns. Lines with fewer than two fields are skipped, and without a session the
    // text stays empty.
    for (const QString& line : roles.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 2)
            continue;
        const QString table = fields.at(0).trimmed();
        const QString prefix = fields.at(1).trimmed();
        if (!plainName(table) || !plainName(prefix))
            return record.Refuse(db, nTab, QStringLiteral("表名“%1”不正确！").arg(table)) != 0;
        const QString target = prefix + QString::number(n);
        const QString source = prefix + QString::number(o);
        // A table of a module that this data file does not keep has no codes to move.
        if ((db->TableOrColumnExists(table + u';' + table + u':' + target + u';' + table + u':' + source) & 7) != 7)
            continue;
        // The target is assigned before the source is cleared. Moving group 3 to 7 with prefix X
        // sets X7=X3 and then X3 to '', or to 0 where the field says N.
        const bool numbers = fields.size() > 2 && fields.at(2).trimmed().toUpper() == QLatin1String("N");
        if (!db->Execute(QStringLiteral("Update %1 Set %2=%3,%3=%4")
                             .arg(table, target, source, numbers ? QStringLiteral("0") : QStringLiteral("''"))))
            return false;
    }
    return true;
}

// Codes as long as a first-level project code are refused; other codes and types go on to the base
// class.
int CQoPrj::ChangeCodeLengths(CQodbs* db, int nTab, const QString& code, int length)
{
    if (nTab == QoAccountProject && int(code.trimmed().size()) == firstLevelProjectLength())
        return Refuse(db, nTab, QStringLiteral("不能修改一级项目的代码长度"));
    return CQoset::ChangeCodeLengths(db, nTab, code, length);
}
