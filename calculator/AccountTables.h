#pragma once

#include <QString>

// What formulas need of the chart of accounts and the books, whose tables the ledger and the
// accounting modules declare: the tables that hold account names, and the column of a ledger
// row that holds the codes of a secondary host's table. Until the ledger installs its own, the
// stand-in knows no table: account names read empty and a secondary host sets no condition.
class CQoAccountTables {
public:
    virtual ~CQoAccountTables() = default;
    // The accounts of the accounting book, or with cashier those of the cashier's book.
    virtual QString GetChartTable(bool cashier);
    // The auxiliary groups, and the auxiliary subjects of one group (0 to 14).
    virtual QString GetGroupTable();
    virtual QString GetSubjectTable(int group);
    // "KNO" or "K0" to "K14" for a table (its name compared ignoring case) whose codes ledger
    // rows hold there; empty for any other table.
    virtual QString GetLedgerCodeColumn(const QString& table);
};

// The installed tables, or the stand-in. Installing null restores the stand-in; the caller
// keeps ownership and uninstalls before it destroys the object.
CQoAccountTables* GetAccountTables();
void InstallAccountTables(CQoAccountTables* tables);
