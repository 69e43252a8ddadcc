#pragma once

#include "codetables/CQoset.h"
#include "foundation/records/CQoTableClass.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// The operators "Opr" ("操作员"): code, name and password, plus two texts that are not stored:
// the rights text and the disabled-menu text. Values in column order: 0 OPNO, 1 NA, 2 PSD,
// 3 PWR, 4 NOMENU. "101" is the administrator. A flat code table: one level of three
// characters that can never change length.
class COprTable : public CQosetClass {
public:
    COprTable() : CQosetClass(QStringLiteral("COpr")) {}
    int GetRightNo(int nTab, int op) const override;
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetTerm(const QString& placeholder, int nTab) const override;
    int GetDefaultLevelLength(int level, int nTab) const override;
    bool IsCodeLengthLocked(int nTab) const override;
    // Operator codes are what other tables store: they are never renumbered.
    bool AcceptsPosition(CQodbs*, int, const QString&, const QString&) const override { return false; }
    // An operator code the target data file has already is taken as it is, whatever its name.
    bool CheckImportTarget(CQodbs*, int, CQoset&, const CQoset*, const CQoset&) const override { return true; }
    // The base check, then: the administrator is never deleted.
    bool CheckUnitRight(CQodbs* db, int nTab, int operation, const CQoset& record,
                        const CQoset* current) const override;
};

// The stored password: an Argon2id hash string, or kOprNoPasswordYet for an operator whose
// password the administrator has not set yet; a leading U+0006 marks an operator who has left.
// Neither of them can log in.
inline constexpr QChar kOprLeftMark = QChar(0x0006);
// Stored in place of a hash: no typed password verifies against it. An operator is written
// with it when he gets no password (a new data file's operators, one added by the
// administrator), never with an empty one.
inline const QString kOprNoPasswordYet = QStringLiteral("!");
// The administrator's operator code: every data file has him, he holds every right.
inline const QString kOprAdministrator = QStringLiteral("101");

class COpr : public CQoset {
public:
    enum { ColCode = 0, ColName = 1, ColPassword = 2, ColRights = 3, ColNoMenu = 4 };

    COpr();

    // ---- The code-table base's operations, as operators need them ----
    // A password that is not yet a stored form is hashed before the row is written.
    int InsertRecord(CQodbs* db, int nTab, int& sameName) override;
    // The administrator keeps his code, whatever the rest of the change.
    int ModifyRecord(CQodbs* db, int nTab, CQoset& old, int& merge, int& sameName) override;
    // The name is followed by "(离职)" for an operator who has left, else by "(*)" when he
    // has a password.
    bool GetCellText(QString& out, int nTab, int column, bool display) const override;
    // The marks of the list put after names.
    static QString PasswordMark() { return QStringLiteral("(*)"); }
    static QString LeftMark() { return QStringLiteral("(离职)"); }
    // A name as the list shows it, without its mark.
    static QString NameWithoutMark(const QString& shown);
    // The rows already loaded; an exact code that none of them has is looked up among the
    // built-in operators.
    using CQoset::SelectByCode;
    int SelectByCode(const QString& code, const QList<CQords>& source, int mode, QList<CQords>* out = nullptr) override;
    // FindRecord, and for an exact code that no row has, the built-in operators.
    int FindRecordOrDefault(CQodbs* db, int nTab, bool subUnits, const QString& unit, const QString& code, int mode,
                            QList<CQords>* out = nullptr);

    QString Password() const { return GetStr(ColPassword); }
    QString RightsText() const { return GetStr(ColRights); }
    QString NoMenuText() const { return GetStr(ColNoMenu); }
    void SetRightsText(const QString& text) { GetStr(ColRights) = text; }
    bool IsAdministrator() const { return GetCode() == kOprAdministrator; }
    bool HasLeft() const { return Password().startsWith(kOprLeftMark); }
    // Whether a password is stored for him (the left mark aside).
    bool HasPassword() const;

    // The operators with the code (all with an empty code), in code order; without out the
    // first one becomes this record. When nothing is found for a code, the built-in operators
    // answer. The count, -1 on failure.
    int SelectByCode(CQodbs* db, const QString& code, QList<CQords>* out = nullptr);
    // SelectByCode, then the rights and disabled menus when asked; the first found operator
    // becomes this record. The count, -1 on failure.
    int LoadOperator(CQodbs* db, bool loadRights, bool loadMenus, const QString& code, QList<CQords>* out = nullptr);
    // The rights text of the code (of every record of records by its own code); 1, or -1.
    int LoadRights(CQodbs* db, const QString& code, QList<CQords>* records = nullptr);
    int LoadNoMenus(CQodbs* db, const QString& code, QList<CQords>* records = nullptr);

    // 1 when the operator holds the right. "101" holds every right; otherwise only what his
    // rights text grants ("*" every right, a module code the module's rights). A negative
    // module or right number asks nothing and passes.
    int HasRight(int moduleNo, int rightNo) const;
    // 0 when the disabled-menu text holds the entry "m/f/g" (compared whole).
    int IsMenuAllowed(int moduleNo, int flag, int form) const;

    // The administrator's protection before a change (mode 1, old: the row as it was) or a
    // deletion (mode 2): 0 with the message as the connection's error for the code column.
    int CheckUnitRight(CQodbs* db, int nTab, int mode, const CQords* old) const;

    // Inserts the records; a password that is not yet a stored form is hashed first.
    static bool InsertRecords(CQodbs* db, QList<CQords>& records);
    // Changes code and name of the row that old identifies, after the administrator's check;
    // the password is never written here.
    bool Update(CQodbs* db, const COpr& old);
    // Deletes the operator with his rights and disabled menus, in one transaction.
    bool Delete(CQodbs* db);

    // Checks a typed password against the stored one: case is ignored and at most 9
    // characters count as a password. A legacy stored form that matches is replaced by a
    // hash; a left operator, an empty password (typed or stored) and a stored value that
    // cannot be read are refused. 1 or 0.
    int VerifyPassword(CQodbs* db, const QString& typed);
    // Marks the operator as having left, or takes the mark away.
    static bool SetLeft(CQodbs* db, const QString& code, bool left);

    // Rewrites the listed operator columns of rows copied from another data file: each code
    // becomes the code of the operator of the same name here, or of a copy of the other
    // file's operator added here. 1, or 0 on the first failure (no transaction of its own).
    static int MapOperatorsFromDataFile(CQodbs* db, CQodbs* other, const QStringList& tables,
                                        const QStringList& columns);
};

// The built-in operators "001" 维护员 and "002" 查询员, which have no rows.
void BuildDefaultOperators(QList<CQords>& out);

// The operator's name, or the code itself when no operator has it (or the code is empty).
QString LookupOperatorName(CQodbs* db, const QString& code);
// How messages name an operator: the name followed by the code in brackets, "王会计(002)";
// the bare code when no operator has it.
QString OperatorNameAndCode(CQodbs* db, const QString& code);

// Whether the operator holds the right (code modulo 100) of the registered module: 1 for the
// administrator, for any right below 0 and for a right the module lists that he was granted.
// A refusal is shown when asked, else noted for the command's tip; 0 then, and when the module
// is not registered.
int CheckOperatorModuleRight(const COpr& opr, int moduleId, int rightCode, int showMessage);
