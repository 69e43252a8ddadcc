/*
 * Keeps the operators' function rights as rows of operator and code, and rewrites those rows when
 * a right changes. MakeRightCode builds the codes, and PwrWhere turns them into conditions for
 * reading. In GrantRight, granting a code replaces the narrower ones below it, while revoking one
 * splits a wider code into the parts that remain. That takes several statements, and a failure in
 * the middle returns 0 with the earlier ones already executed, so the caller has to roll back.
 */
#include "shell/Pwr.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/QoDataType.h"
#include "shell/QoLog.h"

int CPwrTable::GetColumns(CQoDbColArray& columns) const
{
    CQoTableClass::GetColumns(columns);
    columns << Col::Text(QStringLiteral("OPNO"), QStringLiteral("操作员"), 3)
                   .Key()
                   .Kind(QoKindOperator)
                   .ListWidth(60)
                   .Pos(CPwr::ColOperator)
            << Col::Text(QStringLiteral("PWR"), QStringLiteral("权限"), 4).ListWidth(60).Pos(CPwr::ColRight);
    return int(columns.size());
}

QString CPwrTable::GetCaption(int) const
{
    return QStringLiteral("功能权限");
}

QString CPwrTable::GetOrderBy(int) const
{
    return QStringLiteral(" Order By Opno,PWR");
}

CPwr::CPwr() : CQords(QoTableClassOf<CPwrTable>()) { }

int CPwr::LoadRows(CQodbs* db, const QString& code, QList<CQords>& out)
{
    // The negative numbers drop the condition on the code, so only the operator restricts the
    // rows.
    return CQordsSql::Select(*this, db, 0, PwrWhere(-1, -1, code) + QStringLiteral(" Order By Opno,PWR"), &out);
}

QString MakeRightCode(int moduleNo, int rightNo)
{
    if (moduleNo < 0)
        return QString();
    // Two digits are a minimum width, so numbers have to stay below 100: module 3 with right 100
    // would give "03100", a length GrantRight answers without any change.
    QString code = QStringLiteral("%1").arg(moduleNo, 2, 10, QLatin1Char('0'));
    if (rightNo >= 0)
        code += QStringLiteral("%1").arg(rightNo, 2, 10, QLatin1Char('0'));
    return code;
}

QString PwrWhere(int moduleNo, int rightNo, const QString& oprCode)
{
    QString right;
    if (moduleNo >= 0) {
        if (rightNo >= 0)
            right = QStringLiteral("PWR = %1").arg(QuoteText(MakeRightCode(moduleNo, rightNo)));
        else
            right = QStringLiteral("PWR Like '%1\a*\b'%2")
                        .arg(EscapeLikePrefix(MakeRightCode(moduleNo, -1)), QLatin1String(kLikeEscape));
    }
    const QString opr = oprCode.isEmpty() ? QString() : QStringLiteral("opno = ") + QuoteText(oprCode);
    return CombineConditions(1, right, opr, 2);
}

namespace {

// Serves the log text only: an unregistered module or a missing session gives an empty caption and
// does not stop the change.
QString moduleCaption(int moduleNo)
{
    CQoSession* app = GetQoSession();
    if (!app)
        return QString();
    for (CQoDataType* type : app->DataTypes()) {
        if (type->ModuleId() == moduleNo)
            return type->Caption();
    }
    return QString();
}

} // namespace

// First collects the rows to insert and the condition for the rows to delete, then executes both
// and logs. Example: an operator holds "*", modules 1 and 3 are enabled, and module 3 has rights
// 10 and 11. Revoking "0310" collects "01" and "0311", deletes all his rows and inserts these two.
int GrantRight(CQodbs* db, bool grant, const QString& oprCode, const QString& rightCode, const QString& rightName)
{
    const qsizetype len = rightCode.size();
    if (len != 0 && len != 2 && len != 4)
        return 1;

    QString text = grant ? QStringLiteral("授予") : QStringLiteral("收回");
    text += QStringLiteral("操作员“%1”").arg(oprCode);
    if (len == 0)
        text += QStringLiteral("全部");
    else if (len == 2)
        text += moduleCaption(rightCode.toInt());
    else
        text += rightName;
    text += QStringLiteral("权限");

    const QString oprWhere = QStringLiteral("Where OPNO=%1").arg(QuoteText(oprCode));
    const QString moduleCode = rightCode.left(2);
    QStringList insert;
    // Without a further condition this covers all rows of the operator, as needed for the empty
    // code: a grant then leaves just "*", a revocation nothing.
    QString deleteWhere = oprWhere;

    if (grant) {
        // Every right is one row of its own; what it covers goes.
        insert << (len == 0 ? QString::fromLatin1(kAllRightsCode) : rightCode);
        // The prefix matches the granted code itself too, so granting it twice still leaves one
        // row.
        if (len != 0)
            deleteWhere += QStringLiteral(" And Pwr Like '%1\a*\b'%2").arg(EscapeLikePrefix(rightCode), QLatin1String(kLikeEscape));
    } else if (len != 0) {
        // The wider rows have to be counted before the delete, which removes them.
        const int holdsAll = db->CountRecords(QStringLiteral("PWR"), QString(),
                                              oprWhere + QStringLiteral(" And Pwr=") + QuoteText(QString::fromLatin1(kAllRightsCode)));
        if (holdsAll < 0)
            return 0;
        CQoSession* app = GetQoSession();
        const QList<CQoDataType*> types = app ? app->DataTypes() : QList<CQoDataType*>();
        if (holdsAll > 0) {
            // He keeps every other module.
            for (CQoDataType* type : types) {
                const QString code = MakeRightCode(type->ModuleId(), -1);
                // A module that is not enabled at this moment gets no row, so his right to it ends
                // together with "*".
                if (type->IsEnabled() && code != moduleCode && !insert.contains(code))
                    insert << code;
            }
        }
        if (len == 4) {
            int holdsModule = 0;
            if (holdsAll == 0) {
                // A module row matters only without "*"; with it, all his rows are rewritten
                // anyway.
                holdsModule = db->CountRecords(QStringLiteral("PWR"), QString(),
                                               oprWhere + QStringLiteral(" And Pwr=") + QuoteText(moduleCode));
                if (holdsModule < 0)
                    return 0;
            }
            if (holdsAll > 0 || holdsModule > 0) {
                // He keeps the module's other rights.
                if (CQoDataType* type = FindDataType(moduleCode.toInt())) {
                    QStringList codes;
                    QStringList names;
                    type->GetRights(codes, names);
                    for (const QString& c : codes) {
                        // A module may list "10" or "0310"; both become four digits, so that the
                        // comparison with the revoked code holds.
                        const QString full = c.size() == 2 ? moduleCode + c : c;
                        if (full != rightCode && !insert.contains(full))
                            insert << full;
                    }
                }
            }
        }
        if (holdsAll > 0)
            deleteWhere = oprWhere;
        else
            deleteWhere += QStringLiteral(" And (Pwr Like '%1\a*\b'%2 Or %3 Like rtrim(Pwr) \a+\b '\a*\b')")
                               .arg(EscapeLikePrefix(rightCode), QLatin1String(kLikeEscape), QuoteText(rightCode));
    }

    // The delete has to come first: a newly granted row fits the delete condition and would be
    // removed again.
    if (!db->Execute(QStringLiteral("Delete From PWR ") + deleteWhere))
        return 0;
    for (const QString& code : insert) {
        if (!db->Execute(QStringLiteral("Insert Into PWR(OPNO,PWR) Values(%1,%2)").arg(QuoteText(oprCode), QuoteText(code))))
            return 0;
    }
    // A log line that could not be written (-1) fails the change like any other statement.
    return WriteQoLog(db, 0, 10, text) > 0 ? 1 : 0;
}
