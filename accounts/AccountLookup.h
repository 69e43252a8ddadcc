#pragma once

#include <QString>

class CQodbs;
class CQords;
class QLineEdit;
class QWidget;

// The account edits of the modules: what the operator typed (an account code, then for each
// auxiliary subject a backslash, the group letter and the subject's code) is resolved into the
// account with its subjects, or picked from the chart.

// Resolves the edit's text in the unit: -1 database error; 0 an empty code (no message) or one
// that does not exist; 1 a leaf account; 2 an account with sub-accounts or one not granted to
// the operator. The name control (a label or an edit) shows the account's name; out receives
// the account with KNO the composite text, subjects dropped when it carries no group. With tell
// false a code that is no leaf gives no message (a lookup on every keystroke).
int LookupAccountFromEdit(const QString& unit, CQodbs* db, int nTab, QLineEdit* edit, QWidget* name = nullptr,
                          CQords* out = nullptr, bool tell = true);
// Picks an account (pickerMode: the chart's purpose; withAuxiliaries: then its subjects) for
// the edit's first word and puts the composite text into the edit; 0 when cancelled, else
// with a positive picker mode and a name control the lookup's answer, else 1.
int PickAccountIntoEdit(const QString& unit, CQodbs* db, int nTab, int pickerMode, bool withAuxiliaries,
                        QLineEdit* edit, QWidget* name = nullptr, CQords* out = nullptr, int side = -1);
// Picks an account, and with withAuxiliaries (picker modes 1 and 2) one subject of each group
// it carries, starting from the composite text, which receives the choice; 1 picked, 0 not.
int PickAccount(const QString& unit, CQodbs* db, int nTab, int pickerMode, bool withAuxiliaries, QString& composite,
                int side = -1, QWidget* parent = nullptr);
