#pragma once

#include "codetables/CQoset.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>

class CQodbs;

// The account types: one table class serves every account table of the system, and the type
// (the table variant) chooses the table, its words and its code rules.
enum QoAccountType {
    QoAccountLedger = 1,      // 总账科目, CWPRG10
    QoAccountCashier = 2,     // 出纳科目, CWPRG20
    QoAccountProject = 4,     // 预算项目, CWPRG40
    QoAccountBudget = 5,      // 预算科目, CWPRG50
    QoAccountGroups = 100,    // 公用科目组, CWPRG_FZ_GRP
    QoAccountSubjects = 1000, // 1000 + g: the auxiliary subjects of group g, CWPRG_FZg
};

// The number of auxiliary groups (letters A to O, columns K0 to K14).
inline constexpr int kQoAuxGroups = 15;

// Whether a table number is one of the auxiliary-subject tables (1000 + group).
inline constexpr bool IsAuxSubjectTable(int nTab)
{
    return nTab >= QoAccountSubjects && nTab < QoAccountSubjects + kQoAuxGroups;
}

// The answers of the account tables.
class CQoPrjTable : public CQosetClass {
public:
    CQoPrjTable()
        : CQosetClass(QStringLiteral("CQoPrj"))
    {
    }

    int GetColumns(CQoDbColArray& columns) const override;
    QList<int> GetTableVariants() const override;
    QString GetTableName(int nTab) const override;
    QString GetCaption(int nTab) const override;
    // The group's own name for the subject tables, when its group row exists.
    QString GetCaptionFor(CQodbs* db, int nTab) const override;
    bool HasUnitColumn() const override { return true; }
    bool UsesUnit(int nTab) const override;
    bool IsHierarchical() const override { return true; }
    bool UsesHierarchy(int nTab) const override;
    int GetTypeNo(int nTab) const override;
    QString GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const override;
    // The key index, and one over the code alone for joins that carry no unit.
    int GetIndexes(QList<CQoDbIndex>& indexes, int nTab) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
    QString GetTerm(const QString& placeholder, int nTab) const override;
    int GetRightNo(int nTab, int op) const override;
    bool AllowsEmptyCode(int nTab) const override { return nTab == QoAccountSubjects; }
    bool ChecksTable(int nTab, const QString& table) const override;

    int GetDefaultLevelLength(int level, int nTab) const override;
    bool IsCodeLengthLocked(int nTab) const override { return nTab == QoAccountGroups; }
    int CanGenerateCodes(int nTab) const override;
    bool HasOperatorRights(int nTab) const override { return nTab == QoAccountSubjects; }
    bool CheckUnitsCompatible(CQodbs* db, int nTab, const CQoset& first, const CQoset& other) const override;
    bool CanMakeRowPrivate(CQodbs* db, int nTab, const CQoset& row) const override;
    bool CanMoveTo(CQodbs* db, int nTab, const CQoset& target, const CQoset& old) const override;
    bool ChecksSameName(CQodbs* db, int nTab) const override { return nTab != QoAccountGroups; }
    bool CanAddPrivateChild(CQodbs* db, int nTab, const CQoset& parent) const override;
    bool CanMakePublic(CQodbs* db, int nTab, const CQoset& row, const CQoset& parent) const override;
    bool HasBalances(int nTab) const override;
    bool AcceptsPosition(CQodbs* db, int nTab, const QString& unit, const QString& parent) const override;
    bool GetImportCaptions(int nTab, const CQoDbCol& column, const QString& caption) const override;
    // The ledger accounts and the auxiliary subjects keep to the template data file's chart
    // (1); the cashier accounts and the groups only keep its codes and names (2).
    int GetTemplateKind(CQodbs* db, int nTab) const override;
    // The template comparison of accounts, groups and subjects (CQoPrjTemplate.cpp). A subject
    // table that the template leaves empty is the user's own.
    int CheckTemplateOnSave(CQodbs* db, CQodbs* tmpl, int nTab, const CQoset& record, bool isNew,
                            const CQoset* old) const override;
    // Report account, class, direction, the groups the template's account carries, the linked
    // accounting account and the indicator source account must agree with the template's.
    int CompareTemplateRecord(CQodbs* db, CQodbs* tmpl, int nTab, const CQoset& record,
                              const CQoset& templateRow) const override;
    // The accounts take the template's direction, groups and class, and the template's other
    // attributes, unit and currency only where they have none of their own.
    int CopyKeyFields(int nTab, CQoset& record, const CQoset& templateRow) const override;
    // The groups a subject table or the template's accounts use must exist in both data files
    // under the same name.
    int CompareTemplateGroups(CQodbs* db, CQodbs* tmpl, int nTab) const override;

    // The account rules of a save: the record is completed from its parent and the groups, then
    // checked against them, the currencies and the books; changes reach the sub-accounts.
    bool ValidateRecord(CQodbs* db, int nTab, CQoset& record, const CQoset* old) const override;
    bool CanChange(CQodbs* db, int nTab, const CQoset& record, const CQoset& parent, int flag,
                   const CQoset* other) const override;
    bool NotifyChange(CQodbs* db, int nTab, CQoset& record, int kind, const CQoset* other) const override;
    // Fixed auxiliary groups, groups with subjects or carried by an account, and first-level
    // budget projects are not deleted; then the modules are asked.
    bool CanDelete(CQodbs* db, int nTab, const CQoset& record) const override;
    // A deleted group is no longer named as the accounts' multi-column group.
    bool OnRowDeleted(CQodbs* db, int nTab, const CQoset& deleted) const override;
    // A renumbered group moves with its modes, multi-column references, subjects and the
    // auxiliary-code columns of the modules' tables, inside the caller's transaction; false at
    // the first statement that fails.
    bool OnCodeChanged(CQodbs* db, int nTab, CQoset& record, const CQoset& old) const override;
    // Accounts of the ledger and the cashier also keep the target's auxiliary modes, carry no
    // current-account accounting as private accounts and take the target parent's class and
    // attribute 3.
    bool CheckImportTarget(CQodbs* db, int nTab, CQoset& row, const CQoset* parent,
                           const CQoset& target) const override;
};

// One row of an account table.
class CQoPrj : public CQoset {
public:
    enum {
        ColUnit = 0,
        ColLevel = 1,
        ColCode = 2,
        ColParent = 3,
        ColName = 4,
        ColDirection = 5, // F: 1 debit, -1 credit
        ColAttributes = 6, // LB
        ColQuantityUnit = 7, // NU
        ColCurrency = 8, // WB
        ColAuxModes = 9, // CK
        ColReportCode = 10, // HNO
        ColManager = 11, // MGR
        ColTel = 12, // TEL
        ColColumns = 13, // MZ
        ColAddress = 14, // ADR
        ColOperators = 15, // OPRS
        ColCredit = 16, // XE
        ColNote = 17, // NT
    };

    CQoPrj();
    explicit CQoPrj(const CQords& record);
    // An account from its main values; each letter of groups "A" to "O" carries its group
    // with mode 1, other letters are ignored.
    CQoPrj(const QString& code, const QString& parent, const QString& name, int direction, int accountClass,
           const QString& groups, const QString& note);

    // ---- Attributes (LB) ----
    // Positions 0 and 9 hold two digits (tens at 12 and 11); the others one. A position past
    // the end or holding no digit reads 0.
    int GetAttribute(int position) const;
    // false for a position above 19, a value above 99, or above 9 at a one-digit position.
    bool SetAttribute(int position, int value);
    // The name of the value in the type's list at the position (value < 0: the record's own);
    // empty when the value is not listed.
    QString GetAttributeName(int nTab, int position, int value = -1) const;
    // The quantity unit when quantities are kept, with "、" and the currency when foreign
    // amounts are.
    QString GetQuantityCurrencyText() const;

    // ---- Auxiliary modes (CK) ----
    int GetAuxiliaryModeAt(int group) const;
    bool SetAuxiliaryMode(int group, int mode);
    int CountAuxiliaryGroups() const;
    // The one group carried, group 2 left out; -1 for none or several.
    int GetSingleAuxiliaryGroup() const;
    bool SameAuxiliaryModes(const CQoPrj& other) const;
    bool GroupsCoveredBy(const CQoPrj& other) const;
    void KeepCommonAuxiliaryModes(const QList<CQords>& records);

    // ---- Groups ----
    // The record becomes the summary of the modes the type's accounts carry (their largest
    // mode per group, and attributes 6 and 7). false on a failed query.
    bool CollectUsedModes(CQodbs* db, int nTab, const QString& condition);
    // The same; a negative type merges the account tables of every registered module.
    bool CollectUsedModesOfTypes(CQodbs* db, int nTab);
    // Flag g becomes 1 when some account of the type carries group g, else 0; false on a
    // failed query.
    bool CollectUsedAuxiliaryGroups(CQodbs* db, int nTab, std::array<int, kQoAuxGroups>& flags) const;
    // The names of the groups this account carries, joined with "\", from the group list.
    QString GetAuxiliaryGroupNames(const QList<CQords>& groups) const;
    // 1 when an account of the type carries the group (the lowest such code in code), 0 when
    // none does, -1 on a database error.
    int FindFirstAccountWithGroup(CQodbs* db, int nTab, int group, QString* code = nullptr) const;
    // Writes the groups 部门, 职员, 应付单位 and 应收单位 ("00" to "03") that every data file
    // keeps: missing rows are inserted, existing ones rewritten only with overwrite.
    bool InstallFixedGroups(CQodbs* db, bool overwrite);
    // "%c.%s" of this group row's number and name.
    QString GetGroupQualifiedName() const;

    // ---- Checks for entries ----
    // The code's check in the type's table within the unit (defaults: the record's code and
    // unit): -1 failure, 0 empty or missing, 1 a leaf, 2 with sub-items, 3 not granted; a
    // refusal reads the type's caption and the reason.
    int CheckAccount(CQodbs* db, int nTab, const QString* code = nullptr, const QString* unit = nullptr,
                     int loadMode = 0);
    // The account with its auxiliary codes (a composite text): the account first, then every
    // group against the account's modes. The record then holds the account with KNO the
    // composite text and NA the entry's display name; false with the first reason.
    bool CheckAccountEntry(CQodbs* db, int nTab, bool checkAuxiliaries, bool leafRequired, int auxLoadMode,
                           const QString& composite, const QString& unit);

    // ---- Saving ----
    using CQoset::ValidateCodeName;
    // The code rule, then the account rules; the record is completed in place (values from
    // the parent and the groups, what the type does not keep cleared). old: none when inserting.
    int ValidateCodeName(CQodbs* db, int nTab, bool inserting, const CQoset* old);
    // The account rules alone (the code rule has passed).
    int NormaliseAccount(CQodbs* db, int nTab, bool inserting, const CQoset* old);
    // The modules' consent, then whether the record fits its parent, the groups, the currencies
    // and the rows already posted. inserting: 1 when inserting; old: none when inserting.
    int CanChange(CQodbs* db, int nTab, const CQoset& parent, int inserting, const CQoset* old) const;
    // The account checks of a change alone.
    int CheckAccountChange(CQodbs* db, int nTab, const CQoset& parent, int inserting, const CQoset* old) const;
    // A group's new number must not leave rows that refer to its subjects behind.
    int CheckGroupNumberChange(CQodbs* db, int nTab, const CQoset& old) const;
    // 1 when a table refers to this record (the message set, listing the tables), 0 when none
    // does, -1 on a database failure.
    virtual int CheckUsedInBooks(CQodbs* db, int nTab) const;
    // The page format (and columns) a new account starts with under its parent.
    void SetPageFormatDefault(int nTab, const CQoPrj& parent);

    // ---- Propagation (after the row is written) ----
    // After an insert: a parent that gets its first sub-account loses its leaf-only
    // attributes; the fixed groups stay in place.
    int AfterInsert(CQodbs* db, int nTab);
    // After a change: the branch's attributes, units, currency, report code and auxiliary
    // modes reach the rows under the account (or a group's subjects and accounts).
    int AfterModify(CQodbs* db, int nTab, const CQoPrj& old);
    // Every account's mode of group from becomes its mode of group to; from is blanked.
    int MoveAuxiliaryModePosition(CQodbs* db, int nTab, int from, int to);
    // The segment length of the first-level budget projects is fixed.
    int ChangeCodeLengths(CQodbs* db, int nTab, const QString& code, int length) override;

    // ---- List texts ----
    // The columns of the type's lists; with balances the balance list (quantity, unit price,
    // foreign amount, rate, amount), whose rows carry the quantity in ADR, the foreign amount
    // in HNO and the amount in NT.
    int GetListColumns(int nTab, CQoDbColArray& columns) const override;
    int GetListColumns(int nTab, CQoDbColArray& columns, bool balances) const;
    // The text of a list column by its number (a column of the record, or 1000-1004 and
    // 2080-2084); group rows name the groups carried.
    bool GetCellText(QString& out, int nTab, int column, bool display) const override;
    bool GetCellText(QString& out, CQodbs* db, int nTab, int column, const QList<CQords>* groups) const;
    // An account's auxiliary groups by their names, as the account list shows them.
    void GetListCellTexts(CQodbs* db, int nTab, const QList<CQords>& rows, const QList<int>& columns,
                          QList<QStringList>& texts) override;
    // The card of an account entered with its auxiliary codes: one "caption：text" line per
    // item that has a text; empty when the entry does not pass its check.
    QString FormatAsText(CQodbs* db, int nTab, const QString& unit, const QString& composite,
                         const QList<CQords>* groups = nullptr);

    // ---- Look-ups ----
    // The deepest of the account and its ancestors, kept by the unit, an ancestor unit or no
    // unit, whose column holds a value: the number of such rows (the record holds the
    // deepest), 0 none, -1 on a failed query.
    int SelectNearestWithValue(CQodbs* db, int nTab, const QString& column, const QString& unit, const QString& code);
};

// The six fixed first-level budget projects.
void ListBudgetSourceCodes(QList<CQoPrj>& out);
// Bit 1: the general-ledger chart holds accounts; bit 2: some of them are of a budget class
// (7 and above). 0 without the accounting books module, -1 on a failed query.
int DetectChartAccountKinds(CQodbs* db);
// The items of a grouping text ("A,部门(2),P"): per item its grouping number (0-14 a group,
// 15 the account, 16 the unit) and level, 17 entries each, -1 beyond the count. The number
// of items, -1 when the groups cannot be read.
int ParseGroupingList(CQodbs* db, const QString& text, QList<int>& groupings, QList<int>& levels);
// The auxiliary modes every leaf account under either code carries (the smallest mode per
// group), as 15 digits; the number of leaves, 0 none, -1 on a failed query.
int GetCommonAuxiliaryModes(CQodbs* db, QString& out, const QString& unit, int nTab, const QString& first,
                            const QString& second);

// The ledger rows of the account and the accounts below it (all accounts for an empty code)
// in the unit and the rows without one; negative on a database failure.
int CountLedgerRows(CQodbs* db, int nTab, const QString& code, const QString& unit);

// "STRING " and the characters an account entry field takes: digits, with the backslash flag
// "\" and the group letters, the wildcards (kind < 0 none, 0 "*?", other "%_") and ";".
QString GetAccountInputFormat(QString& out, bool backslash, int wildcards, bool semicolon);

// ---- The types ----
int GetAccountTypes(QList<int>& out);
bool IsAccountType(int nTab);
// Types 2 and 5 while the accounting books module is registered: their TEL then names the
// general-ledger account they go with.
bool IsLinkedToAccounting(int nTab);
QString GetLinkColumnTitle(int nTab);
QString GetLinkSideName(int nTab, bool flag);
QString FormatGroupQualifiedName(int group, const QString& name);

// ---- Attribute value lists ----
int ListAttributeValues(int nTab, int position, QList<int>& codes, QStringList& names);
int CountAccountClasses(int nTab);
// The code of the class of that name for the type; 0 when not listed.
int FindAccountClassByName(const QString& name, int nTab);
// The accounts of the unit (and under the code prefix) whose attribute has the value, or any
// value but 0 when value <= 0; the select's result.
int SelectAccountsByAttribute(CQodbs* db, int nTab, QList<CQords>& out, const QString& unit, const QString& prefix,
                              int position, int value);

// ---- Auxiliary mode texts ----
int GetAuxiliaryMode(int group, const QString& modes);

// ---- Composite account texts: [unit\\]code\Acode\B... ----
QString JoinAccountCodes(const QStringList& codes, const QString& account, const QString& unit);
// text in: the composite text; out: the account code. false when the tagged part is invalid.
bool SplitAccountCodes(QString& text, QStringList& codes, QString* unit = nullptr);
// The account's name and each subject's name (the letter and code when not found), joined
// with "//".
QString BuildAccountNameText(const QString& unit, const QString& account, const QStringList& codes, CQodbs* db);

// ---- Group lists ----
// The group number of a group row's code: two ASCII digits below 15, else -1.
int AuxiliaryGroupNumber(const QString& code);
// The code of a group row of the group number: two digits ("03").
QString AuxiliaryGroupCode(int group);
// The auxiliary groups defined, of every unit, by group number: for each two-digit code below
// 15 its first row in code order. false when they cannot be read.
bool LoadAuxiliaryGroups(CQodbs* db, QMap<int, CQoPrj>& out);
// Entries 0 to 14 the group rows in use (reset records where not), with mode 2 also "15" 科目
// and "16" 单位; the number of groups carried, -1 when collecting fails.
int LoadAuxiliaryGroupList(CQodbs* db, int nTab, QList<CQords>& out, int mode);
