#pragma once

#include "foundation/records/CQoTableClass.h"
#include "foundation/records/CQords.h"

#include <QString>
#include <QStringList>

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
    // One log row per text, as WriteLog would write each, written together.
    bool WriteLogs(CQodbs* db, int nTab, QChar op, const QStringList& texts) const;
    // The row WriteLog would write, not written; false when there is none to write that way.
    bool MakeLogRow(CQodbs* db, int nTab, QChar op, const QString& text, CQords& row) const;
    virtual bool AllowsEmptyCode(int nTab) const;
    virtual bool ChecksTable(int nTab, const QString& table) const;
    // "Where " and the rows of the referring table ref whose column of rel refers to the code
    // of self (with subtree its sub-codes too; with reverse and subtree its ancestors and
    // itself), within the unit of self. An empty code matches only an empty reference.
    virtual QString GetCodeFilter(const CQords& self, int nTab, const CQoTable& ref, const CFieldRalate& rel,
                                  bool reverse, bool subtree) const;
    // A code table whose variants without hierarchy compare codes only exactly; the code
    // table class answers true.
    virtual bool IsCodeSet() const { return false; }

    // The unit part of the code filter; "" when either table has no unit column. A unit is
    // always matched whole; exact also keeps an empty unit to the rows without one.
    QString GetUnitFilter(const CQords& self, int nTab, const CQoTable& ref, const CFieldRalate& rel,
                          bool exact) const;
};

// The list class of a record: its own class when that derives from CQoList, else the base.
const CQoList& QoListClassOf(const CQords& record);

// ---- Reference checks ----
// 1 when the code of the record is referred to outside the cascade relations and the skipped
// tables (markedOnly: only relations of kind bit 1); the connection's error then holds
// "##rds@：%s已在%s中被使用" in the table's words, pinned to the code column. 0 when free,
// -1 when a count failed or a relation names no declared table or column.
int CheckInUse(const CQords& record, CQodbs* db, int nTab, bool subtree, bool markedOnly,
               const QStringList& skipTables = QStringList());
// CheckInUse with sub-codes, every relation, the named tables left out.
int CheckCodeInTables(const CQords& record, CQodbs* db, int nTab, const QStringList& skipTables = QStringList());
// The rows of the record's table whose codes are referred to from a table not named; the
// result of the select, -1 on failure.
int BuildReferenceCheckSql(CQords& record, CQodbs* db, int nTab, QList<CQords>* out,
                           const QStringList& skipTables = QStringList());
// Rewrites the references to the code of previous in every referring table into references
// to the record's code (with subtree the sub-codes keep their tails). onlyTables and
// skipTables are comma-separated names, ignored when empty. A referring table or column
// missing in the data file is passed over. All or nothing: false leaves every table as it was.
bool ReplaceCodePrefix(const CQords& record, CQodbs* db, int nTab, const CQords& previous, bool subtree,
                       const QString& onlyTables = QString(), const QString& skipTables = QString());
// Deletes the rows of the cascade relations that refer to the record's code or a sub-code;
// all or nothing.
bool DeleteReferencingRows(const CQords& record, CQodbs* db, int nTab);

// ---- The application's current records ----
// The name of the accounting unit of the open data file; "" when none is open.
QString GetCurrentUnitName();
// The data-file record and the logged-in operator's record, or null.
CQords* GetCurrentDataFile();
CQords* GetCurrentOperator();
// The operator's code (OPNO) and name (NA); "" without an operator.
QString GetCurrentOperatorCode();
QString GetCurrentOperatorName();

// ---- Operator passwords ----
// A password is folded to upper case and may hold at most 9 of the characters 0-9 and A-Z.
// Stored passwords are salted Argon2id hashes; nothing stored can be turned back into the
// password.
inline constexpr int kQoPasswordMaxLength = 9;
// The typed password in the form it is checked in; false when it breaks the length or
// character rule.
bool FoldPassword(const QString& typed, QString& folded);
// Why an administrator cannot be given the password typed twice, "" when he can: a password is
// given, keeps the rule above and was typed the same twice (letter case aside). *atConfirm is
// set true when the second typing is the fault.
QString RefuseAdministratorPassword(const QString& password, const QString& confirm, bool* atConfirm = nullptr);
// The stored form of a typed password, or "" when the password breaks the rule.
QString HashPassword(const QString& typed);
// The Argon2 costs new hashes are made with, and that a stored hash is held to: the library's
// interactive costs in the program. Test programs lower them to the library's minimum.
struct QoPasswordCost {
    unsigned long long operations = 0;
    size_t memory = 0;
};
QoPasswordCost QoInteractivePasswordCost();
QoPasswordCost QoLowestPasswordCost();
QoPasswordCost GetPasswordHashCost();
void SetPasswordHashCost(const QoPasswordCost& cost);
// Whether the typed password matches the stored form. A stored form of the old plain kind
// (marker 8 and the password), or a hash of other costs than today's, matches too and sets
// needsRehash, so that the login replaces it by a hash; anything that cannot be verified denies.
bool VerifyPassword(const QString& typed, const QString& stored, bool* needsRehash = nullptr);
// Writes a stored password to the row of the code: true only when exactly one row changed.
bool UpdatePassword(const CQords& record, CQodbs* db, const QString& code, const QString& stored);
bool UpdateEncodedPassword(const CQords& record, CQodbs* db, const QString& code, const QString& password);
