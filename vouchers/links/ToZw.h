#pragma once

#include "codetables/CQoset.h"
#include "foundation/database/CQoList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class CCwBill;
class CQodbs;
class CQoQuestion;

// The accounting link table ("会计连接", table ToZw): a link ties the business codes of a
// module's link kind (up to five element values) to an accounting account with its auxiliary
// accounts. Rows without a unit are public links, seen by every unit.
class CToZwTable : public CQoList {
public:
    CToZwTable()
        : CQoList(QStringLiteral("CToZw"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    bool HasUnitColumn() const override { return true; }
    bool IsUnitStrict(int) const override { return false; }
    int GetTypeNo(int nTab) const override { return nTab; }
    QString GetOrderBy(int nTab) const override;
    // The account, the auxiliary subjects and the element tables of every kind the modules
    // declare.
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
};

inline constexpr int kLinkElements = 5;
using CLinkValues = std::array<QString, kLinkElements>;

class CToZw : public CQords {
public:
    // Positions 7 to 22 are those of KNO and K0 to K14 of a ledger row.
    enum { ColUnit = 0, ColKind = 1, ColValue0 = 2, ColAccount = 7, ColAux0 = 8 };
    // Selection modes of a key: 0 the link itself, 1 the links under the values, 2 the links
    // covering them, 3 strictly under (children), 4 strictly above (parents).
    enum Mode { Exact = 0, Under = 1, Covering = 2, Children = 3, Parents = 4 };

    CToZw();
    explicit CToZw(const CQords& record);

    CLinkValues Values() const;
    void SetValues(const CLinkValues& values);
    // The element values joined by TABs, trailing TABs removed.
    QString GetKeyText() const;
    void SetKeyFromText(const QString& text);
    static CLinkValues SplitKeyText(const QString& text);
    bool SameKeyAndUnit(const CToZw& other) const;
    // The ledger row of the link's unit, account and auxiliary accounts.
    CCwBill MakeLedgerRow() const;
    // The composite account text of the link ("" without an account).
    QString AccountKey() const;

    // Conditions: every value is an escaped literal; "covering" compares the stored code as a
    // beginning of the value, so "%" and "_" in a code match only themselves.
    static QString BuildKeyMatch(const CLinkValues& values, int mode);
    // "Where " and the unit, kind (-1 any) and key conditions.
    QString BuildLinkWhere(int kindId, int mode, const QString& unit, const CLinkValues& values) const;

    // The number of rows, -1 when the select fails.
    int SelectWhere(CQodbs* db, const QString& where, const QString& order, QList<CQords>& out) const;
    int SelectLinks(CQodbs* db, int kindId, int mode, const QString& unit, const CLinkValues& values,
                    QList<CQords>& out) const;
    int SelectLinksOfKind(CQodbs* db, int kindId, const QString& unit, QList<CQords>& out) const;
    int SelectLinksByKeyText(CQodbs* db, int kindId, int mode, const QString& unit, const QString& key,
                             QList<CQords>& out) const;
    int SelectLinksOfKinds(CQodbs* db, const QList<int>& kindIds, const QString& unit, QList<CQords>& out) const;
    // Writes this record's account and auxiliary accounts (bound) over the link of the key;
    // a delete of the link of the key. false when the statement fails.
    bool UpdateLink(CQodbs* db, int kindId, const QString& unit, const QString& key);
    bool DeleteLink(CQodbs* db, int kindId, const QString& unit, const QString& key) const;
};

// One element of a link kind: a code table whose codes the links hold.
struct CToZwElement {
    QString name;
    // The element's code table; null when the kind does not use the element.
    const CQoTableClass* recordClass = nullptr;
    int tableType = 0;
    int active = 0;
    // The element (0 to 4) whose code the element's rows carry in masterColumn; -1 none.
    int master = -1;
    int masterColumn = -1;
    // The column of the kind's business table that holds the element's code.
    QString businessColumn;
    int required = 0;

    // An auxiliary-subject table of groups 0 to 3.
    bool IsAuxiliaryTable() const;
    // A record of the element's class ready for a look-up.
    CQoset MakeRecord() const;
};

// A link kind as a module declares it, with the link being shown, tested or saved.
class CToZwKind {
public:
    // Every field at its default, the link an empty record.
    void Reset();

    int id = -1;
    QString name;
    std::array<CToZwElement, kLinkElements> elements;
    // The account attribute a link sets on its account; position 0 with a value not 0 makes
    // the kind generate opening balances and guard its vouchered rows.
    int attributePosition = 9;
    int attributeValue = 0;
    // The module's business rows: declared in code, never taken from data; their names are
    // still checked as plain names before they reach SQL.
    QString businessTable;
    QString amountExpression;
    QString periodColumn;
    QString voucherColumn;
    QString openingCondition;
    QString rowFilter;
    CToZw link;
    int rightsModule = 7;
    int rightCode = 1;
    int logTask = 1;

    bool GeneratesOpenings() const { return attributePosition == 0 && attributeValue != 0; }

    // Sets the element's unit and master code before an element code is looked up.
    void PrepareElementRecord(int element, CQords& record) const;
    // The names of the active elements joined by "×".
    QString GetElementNames() const;
    // Reads the kind's links for the unit (a leaf unit, else public): the first becomes the
    // link, the elements it uses become the active ones. The number of links, -1.
    int LoadState(CQodbs* db, const QString& unit);
    // The account of a link of the whole kind, else the element names.
    QString GetStateText(CQodbs* db, const QString& unit);
    QString DescribeValues(const CLinkValues& values) const;
    QString DescribeKeyText(const QString& key) const;

    // ---- Saving (ToZwSave.cpp) ----
    // Stores the link (several codes per element separated by ";" are expanded, an empty
    // account removes the link), logs each change, keeps the account's attribute and the
    // opening balances, all in one level of the caller's transaction. 1, or 0 with the reason in the
    // connection's error, or with the question of ValidateLink left waiting.
    int SaveLink(CQodbs* db, CQoQuestion* question = nullptr);
    // Whether the link may be stored; existing receives the stored link of the key, or the
    // link without account when none is stored. The removal of a link whose business rows
    // made vouchers needs the operator's consent: it is raised on the question for the caller
    // to ask outside its transaction (without a question the removal is refused).
    int ValidateLink(CQodbs* db, CToZw& existing, CQoQuestion* question = nullptr);
    // The rows of the business table covered by the link that already made vouchers.
    int HasVoucheredRows(CQodbs* db) const;

    // ---- Opening balances (ToZwOpenings.cpp) ----
    int SumLinkedAmounts(CQodbs* db, const QString& startMonth, QList<CCwBill>& rows) const;
    int SumKindAmounts(CQodbs* db, const QString& startMonth, const QString& unit, QList<CCwBill>& rows) const;
    int GenerateLinkOpeningBalances(CQodbs* db) const;
    // The kind's openings of the unit from its sums, each row with its log line, all or none in
    // a transaction of its own (a level of the caller's) that reads the sums too. Nothing is
    // shown: 0 with the reason in the connection.
    int GenerateOpeningBalances(CQodbs* db, const QString& unit) const;
    // The sums of one account key, read alone or with the other keys of the kind.
    struct LinkSums;

private:
    int saveSteps(CQodbs* db, CQoQuestion* question);
    // The business table and columns are plain names; false (with the message) otherwise.
    bool CheckDeclaredNames(CQodbs* db) const;
    int writeOpeningRows(CQodbs* db, QList<CCwBill>& rows) const;
    // What the keys of one unit and account share: their account's groups and the business
    // rows' conditions and scan.
    struct AccountShape;
    // The shape of the account of the code in the unit; false when the account is missing.
    bool shapeOf(CQodbs* db, const QString& startMonth, const CCwBill& ledger, const QString& unit, const QString& code,
                 AccountShape& shape) const;
    // The statements that sum the link's business rows and the book's openings of its account
    // key; ledger is the link's ledger row. kindLinks, when given, are the kind's links already
    // read (every link of the unit to the link's account key among them); shapes keeps the
    // shapes found so far by unit and code.
    bool prepareLinkSums(CQodbs* db, const QString& startMonth, const QList<CQords>* kindLinks, const CCwBill& ledger,
                         QHash<QString, AccountShape>& shapes, LinkSums& sums) const;
};

// Saves the kind's link in a transaction of its own, as the window does. A removal question
// the save leaves waits in question with no transaction open, for the caller to ask and run
// the save again after Yes (AskAndRetry). 1 saved; 0 refused, with the reason in the
// connection, or while the question waits. Nothing is written unless saved, and nothing is
// shown.
int SaveLinkInTransaction(CQodbs* db, const CToZwKind& kind, CQoQuestion& question);

// The links whose account (and auxiliary accounts) begin with the composite account text,
// in the account's unit and its sub-units; 0 for an empty text or a missing account, -1.
int CountLinksToAccount(CQodbs* db, const QString& unit, const QString& account);

// Registers the link table with the accounting books' tables.
void InstallAccountingLinks();
