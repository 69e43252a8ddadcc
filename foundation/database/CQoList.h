#pragma once

#include "foundation/records/CQoTableClass.h"
#include "foundation/records/CQords.h"

#include <QString>

class CQodbs;

// The base of most table classes: the right numbers, rights check, operation-log writer,
// empty-code permission and table check that the rest of the system asks of every table.
class CQoList : public CQoTableClass {
public:
    explicit CQoList(const QString& className = QStringLiteral("CQoList"))
        : CQoTableClass(className)
    {
    }

    // The right number operation kind op needs: kinds 0 to 3 are right checks, 10 to 13
    // log codes; 20 and 21 are asked by the code-table views.
    virtual int GetRightNo(int nTab, int op) const;
    // 'W', 'Y', 'F' and any other letter ask kinds 1, 2, 3 and 0 of the application.
    virtual int CheckRight(int nTab, QChar op, bool showMessage) const;
    // 'F', 'W', 'Y' and any other letter log with codes 13, 11, 12 and 10.
    virtual bool WriteLog(CQodbs* db, int nTab, QChar op, const QString& text) const;
    virtual bool AllowsEmptyCode(int nTab) const;
    virtual bool ChecksTable(int nTab, const QString& table) const;
};

// ---- Operator passwords ----
// A password is folded to upper case and may hold at most 9 of the characters 0-9 and A-Z.
// Stored passwords are salted Argon2id hashes; nothing stored can be turned back into the
// password.
inline constexpr int kQoPasswordMaxLength = 9;
// The typed password in the form it is checked in; false when it breaks the length or
// character rule.
bool FoldPassword(const QString& typed, QString& folded);
// The stored form of a typed password, or "" when the password breaks the rule.
QString HashPassword(const QString& typed);
// Whether the typed password matches the stored form. A stored form of the old plain kind
// (marker 8 and the password) matches too and sets needsRehash, so that the login replaces
// it by a hash; anything that cannot be verified denies.
bool VerifyPassword(const QString& typed, const QString& stored, bool* needsRehash = nullptr);
// Writes a stored password to the row of the code: true only when exactly one row changed.
bool UpdatePassword(const CQords& record, CQodbs* db, const QString& code, const QString& stored);
bool UpdateEncodedPassword(const CQords& record, CQodbs* db, const QString& code, const QString& password);
