#pragma once

#include "accounts/CQoPrj.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQoQuestion;

// An auxiliary group an account conversion may work on, with its caption ("A 名称").
struct QoAuxGroupChoice {
    int group = -1;
    QString caption;
};

// The sheet columns an account sheet carries beside the record's own: the opening balance.
enum {
    QoSheetQuantity = 1000,
    QoSheetForeign = 1001,
    QoSheetAmount = 1002,
};

// The account table of the accounting module: the chart-wide operations only the accounting
// books offer (the account sheet, directions, sub-accounts turned into auxiliary subjects and
// back, the classes of an imported chart).
class CCwPrj : public CQoPrj {
public:
    CCwPrj() = default;
    explicit CCwPrj(const CQords& record)
        : CQoPrj(record)
    {
    }

    int GetExportColumns(CQodbs* db, int nTab, CQoDbColArray& out, int listOption) override;
    int InsertImportedRow(CQodbs* db, int nTab, CQoImportSheet& sheet, const QString& unit, const QString& text,
                          int option) override;

    // The account with its ancestors: 0 not found, 1 a leaf, 2 one child, 3 several; with
    // buildPath the name becomes the names from the top joined by "/".
    int LoadAccountPath(CQodbs* db, int nTab, const QString& unit, const QString& code, bool buildPath,
                        int* ancestors = nullptr);

    // Sub-accounts to the subjects of an auxiliary group, checked first; the subjects are the
    // sub-accounts' codes without the account's code. The check of a given group, or with
    // group < 0 the groups the operator may choose from (in choices). 0 refused, the reason
    // in the connection.
    int PrepareSubAccountsToAuxiliary(CQodbs* db, int nTab, const QString& unit, const QString& code, int group,
                                      QList<CQords>& subAccounts, QList<QoAuxGroupChoice>* choices = nullptr);
    // The change with its log line, in a transaction of its own (a level of the caller's); 0
    // with the reason in the connection, nothing changed.
    int SubAccountsToAuxiliary(CQodbs* db, int nTab, const QString& unit, const QString& code, int group);
    // The reverse: the group's subjects become sub-accounts again (a transaction of its own).
    int PrepareRevokeAuxiliaryGroup(CQodbs* db, int nTab, const QString& unit, const QString& code, int group,
                                    QList<QoAuxGroupChoice>* choices = nullptr);
    int RevokeAuxiliaryGroup(CQodbs* db, int nTab, const QString& unit, const QString& code, int group);
};

// What a change of several accounts at once sets; every part left at its "keep" value (0
// for the direction, -1 for an attribute position, 2 for an auxiliary mode, "?" for a text)
// keeps what each account has.
struct QoAccountsChange {
    int direction = 0; // 1 debit, -1 credit
    QList<int> attributes = QList<int>(20, -1);
    QList<int> auxModes = QList<int>(kQoAuxGroups, 2);
    QString quantityUnit = QStringLiteral("?");
    QString currency = QStringLiteral("?");
    QString columns = QStringLiteral("?");
};
// Changes the accounts of the unit with their log line, in a transaction of its own (a level
// of the caller's): 1 done; 0 with the reason in the connection (an account gone included),
// nothing changed.
int ModifyAccounts(CQodbs* db, int nTab, const QString& unit, const QStringList& codes, const QoAccountsChange& change);

// Every sub-account takes the direction of its first-level account; the number changed, -1
// on a failed update.
int ApplyFirstLevelDirections(CQodbs* db, int nTab);
// The question before the directions are aligned, its consent bit.
inline constexpr int kAlignDirectionsConsent = 1;
// Aligns the directions in a transaction of its own once the operator has agreed (the
// question is raised first): 1 with the number changed, 0 while the question waits or when a
// statement failed (the reason in the connection).
int AlignSubAccountDirections(CQodbs* db, int nTab, CQoQuestion& question, int& changed);

// The class (and with a direction other than 0 the direction) of the general-ledger accounts
// under the prefix.
int SetAccountClassByPrefix(CQodbs* db, int accountClass, const QString& prefix, int direction);
int SetAccountClassOfRows(CQodbs* db, const QList<CQords>& rows, int accountClass, int direction);
// The classes (and directions) of an imported chart's standard first-level accounts, found by
// their names. 0 at the first failed statement.
int FindStandardAccounts(CQodbs* db, bool setDirections);
int MapAccountTypeToIndex(int nTab);
