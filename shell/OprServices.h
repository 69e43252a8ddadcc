#pragma once

#include <QString>
#include <QStringList>

class CQodbs;

// What the operator management and the password dialog change in the data file. Each runs in
// one transaction of its own, checks every statement and shows nothing: a refusal or a failure
// leaves its text as the connection's error and changes nothing, and the log lines follow the
// commit. Operator codes are bound, never spliced into statements. Passwords are stored only
// as hashes and never reach the log.

// The operator's own new password: its hash, his left mark kept, and the log line "设置密码".
// 1, or 0 (an empty or malformed password, an unknown operator, a failed write).
int ChangeOperatorPassword(CQodbs* db, const QString& code, const QString& password);

// The administrator sets a new password for each of the operators (the left mark of each
// kept) and logs "重设密码：" with each operator as "KNO(NA)". Codes without a row are passed
// over. The number of operators changed, or -1 (nothing changed).
int ResetOperatorPasswords(CQodbs* db, const QStringList& codes, const QString& password);

// Marks each operator as having left, or one who has left as back; his password stays. The
// number of operators changed, or -1 (nothing changed).
int ToggleOperatorsLeft(CQodbs* db, const QStringList& codes);

// Gives each target the function rights and disabled menus of the source, in place of his
// own; the source among the targets keeps his. The number of operators changed, or -1.
int CopyOperatorRights(CQodbs* db, const QString& source, const QStringList& targets);

// The rights record a rights tree puts on the clipboard: the product kind, then the operator.
QStringList RightsClipboardLines(int productKind, const QString& code);

// Pastes the function rights named by a rights record (read from the data file source, the
// current one or another opened through the ordinary login) onto the target operator, in
// place of his own, and logs "从%s中操作员的功能权限%s给%s". 1; 0 when the record is refused
// ("不是同种类型软件，不能粘贴功能权限！" for another product, the text as the connection's
// error); -1 on a failure (nothing changed).
int PasteOperatorRights(CQodbs* db, CQodbs* source, const QStringList& lines, int productKind, const QString& target);

// The operator as the log names him: "KNO(NA)"; the code alone when he has no row.
QString OperatorLogName(CQodbs* db, const QString& code);
