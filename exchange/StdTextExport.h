#pragma once

#include <QString>

class CQodbs;

// Writers of the standard interface text files of one unit's accounting year. flag 0 is the
// national set (GB/T 19581-2004: UTF-16LE with a byte-order mark), flag 1 the audit set
// (GB18030 without a mark); every record ends with CR LF and fields are separated by TAB.
// Each writer puts its file into the folder it is given and answers true, or false with the
// message as the connection's last error (shown only when the connection shows errors).
// Only the accounting books module (1) writes anything; other modules succeed at once.
// An empty unit code exports every unit's rows together.

// The description file "GSSM.TXT" of the national set; empty for other modules.
QString ExportStandardInterface(CQodbs* db, int module);

// "DZZB.txt": the electronic ledger line.
bool ExportStdTextLedgerInfo(CQodbs* db, const QString& folder, int flag, int year, const QString& unit);
// "KJKM.txt": the unit's chart of accounts.
bool ExportStdTextAccounts(CQodbs* db, const QString& folder, int module, int flag, const QString& unit);
// One "XM%d.txt" per auxiliary group, n the group's number; stops at the first file that fails.
bool ExportStdTextAuxItemFiles(CQodbs* db, const QString& folder, int flag, const QString& unit);
bool ExportStdTextAuxItemFile(CQodbs* db, const QString& folder, int flag, int group, const QString& unit);
// "JZPZ.txt": the voucher lines of the year.
bool ExportStdTextVouchers(CQodbs* db, const QString& folder, int module, int flag, int year, const QString& unit);
// "KMYE.txt": per account, and per item combination of an account with items, the opening
// balance, the movements and the closing balance of month 1 (the month the importers read).
bool ExportStdTextBalances(CQodbs* db, const QString& folder, int module, int flag, int year, const QString& unit);

// The audit set. "Format.ini" (empty for other modules): the ledger, its twelve periods with
// their days and closed flags, and the columns of each data file.
QString ExportAuditDescriptor(CQodbs* db, int module, int year, const QString& unit);
// "会计科目.txt": the chart with names as stored.
bool ExportAuditAccounts(CQodbs* db, const QString& folder, int module, int flag, const QString& unit);
// "货币.txt": the currencies.
bool ExportAuditCurrencies(CQodbs* db, const QString& folder, int flag);
// "凭证.txt": the voucher lines of the year's voucher directory.
bool ExportAuditVouchers(CQodbs* db, const QString& folder, int module, int flag, int year, const QString& unit);
// "余额.txt": per account (all levels, sub-accounts included) the debit and credit movements,
// closing and opening balances of month 1, each balance on its side as a positive amount.
bool ExportAuditBalances(CQodbs* db, const QString& folder, int module, int flag, int year, const QString& unit);

// One export step of the text interfaces into the folder: 3 appends "GSSM.TXT"'s text to out,
// 4 writes the national data files, 5 appends "Format.ini"'s text, 6 writes the audit data
// files; the files in their order, stopping at the first that fails. 1 done (other modules
// write nothing), 0 failed with the message in the connection, -1 for a step that is not one
// of these.
int RunStdTextExportStep(CQodbs* db, int module, int step, const QString& unit, int flag, int year,
                         const QString& folder, QString& out);
