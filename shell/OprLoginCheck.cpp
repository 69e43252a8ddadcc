/*
 * Checks one operator code and password against a data file and reports each outcome to the shared
 * login throttle. The constructor works out the throttle key once, so waiting, failures and a
 * success all count on the same entry. Find loads the row into m_opr and Verify judges that row,
 * so Verify needs a Find that passed; Check keeps this order, while WaitTurn is left to the
 * caller.
 */
#include "shell/OprLoginCheck.h"

#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "shell/LoginThrottle.h"

#include <QWidget>

COprLoginCheck::COprLoginCheck(int kind, const QString& server, const QString& dataFile, const QString& code)
    : m_code(code)
    , m_key(CLoginThrottle::Key(kind, server, dataFile, code))
{
}

bool COprLoginCheck::WaitTurn(QWidget* dialog)
{
    return WaitTurn(m_key, dialog);
}

bool COprLoginCheck::WaitTurn(const QString& throttleKey, QWidget* dialog)
{
    CLoginThrottle& throttle = CLoginThrottle::Shared();
    if (throttle.WaitLeft(throttleKey) <= 0)
        return false;
    if (dialog)
        dialog->setEnabled(false);
    throttle.WaitForTurn(throttleKey);
    if (dialog)
        dialog->setEnabled(true);
    return true;
}

COprLoginCheck::Result COprLoginCheck::Find(CQodbs* db)
{
    if (m_code.isEmpty())
        return NoCode;
    const int found = CQordsSql::Select(m_opr, db, 0, QStringLiteral("Where OPNO=") + QuoteText(m_code));
    if (found < 0)
        return Unreadable;
    // Only a missing row counts as a failure of the code; an unreadable data file has returned
    // above without touching the throttle.
    if (found == 0) {
        CLoginThrottle::Shared().Failed(m_key);
        return Refused;
    }
    return Passed;
}

COprLoginCheck::Result COprLoginCheck::Verify(CQodbs* db, const QString& password)
{
    // Tested before the password, so for an operator who has left the throttle records neither a
    // failure nor a success.
    if (m_opr.HasLeft())
        return HasLeft;
    if (!m_opr.VerifyPassword(db, password)) {
        CLoginThrottle::Shared().Failed(m_key);
        return Refused;
    }
    CLoginThrottle::Shared().Succeeded(m_key);
    return Passed;
}

COprLoginCheck::Result COprLoginCheck::Check(CQodbs* db, const QString& password)
{
    const Result found = Find(db);
    return found == Passed ? Verify(db, password) : found;
}

QString COprLoginCheck::RefusalText(Result result)
{
    switch (result) {
    case NoCode: return QStringLiteral("未选择操作员！");
    case HasLeft: return QStringLiteral("该操作员已经离职！");
    case Refused: return QStringLiteral("操作员密码不正确！");
    case Passed:
    case Unreadable: break;
    }
    return QString();
}
