#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

#include <functional>

class CQodbs;

// The operations of the cash-flow item account editor ("现金流量项目"), apart from its window.
// Each change runs in one transaction of its own and leaves the reason of a failure in the
// connection.

// The default name of the exchange file and the settings value that remembers the last one.
inline constexpr const char16_t* kCashFlowExchangeFile = u"现金流量项目.db";
inline constexpr const char* kCashFlowExchangeSetting = "CashFlowPrg";

// A data file without cash-flow items whose chart holds accounts gets the default items: those
// of "行政事业" when the chart holds budget accounts, else those of "企业". 1 installed, 0
// nothing to do, -1 failed (nothing installed).
int InstallCashFlowItemsIfEmpty(CQodbs* db);

// Writes the link of the form (a two-way item link, F 0, as its credit and its debit link; a
// cash link, class 0, once with F 0) in place of old (null: a new link), old's rows deleted for
// every direction it covers. 1, or 0 with nothing changed.
int SaveCashFlowLinkChange(CQodbs* db, const CQords& link, const CQords* old);
// Deletes the link (F 0: both directions). 1, or 0 with nothing changed.
int DeleteCashFlowLinkRows(CQodbs* db, const CQords& link);
// An item link and a later one of the same class and accounts in the other direction become
// one two-way link (F 0).
void MergeTwoWayLinks(QList<CQords>& links);

// Deletes every item, every link and every cash-flow record of every unit; in the caller's
// transaction. false on failure.
bool ClearCashFlowData(CQodbs* db);
// Clears the items, links and records (ClearCashFlowData) and, with a unit type of 0 or more,
// installs the default items of that type; all or nothing, in a transaction of its own.
// Nothing is shown: false with the reason in the connection.
bool ReplaceCashFlowItems(CQodbs* db, int unitType);
// The question before the items are replaced, naming what would go; empty when the item table
// is empty (nothing to ask). -1 when it cannot be read.
int BuildReplaceItemsQuestion(CQodbs* db, QString& question);

// Replaces the items, links and cash-flow records by the items and links of the exchange file
// (the SQLite file of the export, or the earlier program's Access file "现金流量项目.MDB"),
// their declared columns only, in one transaction, after confirm (the caller's question, asked
// once the file has been read) agrees. Nothing is shown: report receives what the operator is
// to be told, the import's summary or why it stopped (empty after a declined confirm). 1
// imported, 0 refused or failed (the old data kept), -1 when confirm declined.
int ImportCashFlowItems(CQodbs* db, const QString& path, const std::function<bool()>& confirm, QString* report);
