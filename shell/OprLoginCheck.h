#pragma once

#include "shell/Opr.h"

#include <QString>

class CQodbs;
class QWidget;

// The operator's part of a login to a data file, as the login dialog and "登录数据文件" both
// check it: the row of the code, the mark of an operator who has left and the password, every
// try counted by the login throttle. A missing operator and a wrong password read the same,
// so that a refusal never tells which codes exist; both count as a failure of that code.
class COprLoginCheck {
public:
    enum Result {
        Passed,
        NoCode,     // no operator chosen
        Unreadable, // the data file could not be read: its own error says why
        HasLeft,    // the operator has left
        Refused,    // no such operator, or a wrong password
    };

    // dataFile and server as the throttle counts them (CLoginThrottle::Key).
    COprLoginCheck(int kind, const QString& server, const QString& dataFile, const QString& code);

    // Earlier failures make this try wait its turn; the dialog takes no input meanwhile, so
    // nothing typed during the wait becomes another try. Whether it had to wait.
    bool WaitTurn(QWidget* dialog);
    static bool WaitTurn(const QString& throttleKey, QWidget* dialog);

    // Reads the operator's row: Passed when there is one, else Refused (counted) or Unreadable.
    Result Find(CQodbs* db);
    // After Find: HasLeft, Refused (counted) or Passed, which clears the code's failures. A
    // legacy stored password has then been replaced by a hash in Operator().
    Result Verify(CQodbs* db, const QString& password);
    // Both in one go.
    Result Check(CQodbs* db, const QString& password);

    COpr& Operator() { return m_opr; }
    const QString& ThrottleKey() const { return m_key; }

    // What the operator is told of a refusal; empty for Passed and Unreadable.
    static QString RefusalText(Result result);

private:
    QString m_code;
    QString m_key;
    COpr m_opr;
};
