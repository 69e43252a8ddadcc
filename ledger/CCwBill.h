#pragma once

#include "foundation/database/CQoList.h"
#include "shell/ModuleIds.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;
class CQoQuestion;
class CQoTransaction;
struct CQoAmountOptions;
struct CQoPeriodAmounts;
struct CQoSummaryFilter;
struct LedgerSelection;
struct LedgerWhere;

// The filter of a book query on opening rows and related units (see LedgerSelection). The
// default keeps the rows without a related unit.
struct CQoBookFilter {
    int dataType = -1;
    int relatedSelection = 0;
    QString relatedUnit;
    int openingForm = 0;
    int openingSides = 1;
    QString Sql(int prefixMode) const;
};

// The ledger kinds: group × 100 + 10 × directory + book. One row layout serves them all.
enum QoLedgerKind {
    QoLedgerBook1 = 1,        // CWBOOK1 会计账簿
    QoLedgerBook2 = 2,        // CWBOOK2 出纳账簿
    QoLedgerBook4 = 4,        // CWBOOK4 指标账
    QoLedgerBook5 = 5,        // CWBOOK5 指标账
    QoLedgerDir1 = 11,        // CWDIR1 凭证目录
    QoLedgerDir5 = 15,        // CWDIR5 指标目录, without units
    QoLedgerCashFlow = 101,   // CWBOOKC 现金流量账
    QoLedgerDifference = 201, // CWBOOKD 预算结余到当期盈余差异记录表
};

// The module whose accounting parameters and calendar a book follows: the cashier's for the
// cashier book, the accounting books' for every other.
inline int ModuleOfBook(int book)
{
    return book == QoLedgerBook2 ? QoModuleCashier : QoModuleAccounting;
}

// The answers of every ledger table: the books, the voucher and indicator directories, the
// cash-flow and the difference records.
class CCwBillTable : public CQoList {
public:
    CCwBillTable()
        : CQoList(QStringLiteral("CCwBill"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QList<int> GetTableVariants() const override;
    QString GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const override;
    QString GetTableName(int nTab) const override;
    QString GetCaption(int nTab) const override;
    bool HasUnitColumn() const override { return true; }
    bool UsesUnit(int nTab) const override { return nTab != QoLedgerDir5; }
    int GetTypeNo(int nTab) const override { return nTab % 10; }
    // The key index; (KNO, TT) for balances by account prefix and period, covering the columns
    // they read; for the accounting
    // book and its directory (T, CER) for the date order and (TT, CER) for loading and
    // numbering, which in the directory is the unique key of a voucher with its unit.
    int GetIndexes(QList<CQoDbIndex>& indexes, int nTab) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
    bool GetPeriodColumns(CQodbs* db, int nTab, CQoPeriodCols& periods) const override;
    // The log lines of the vouchers go under the module's task of voucher operations.
    int GetRightNo(int nTab, int op) const override;

protected:
    // For a ledger table whose rows carry columns of their own after the ledger's.
    explicit CCwBillTable(const QString& className)
        : CQoList(className)
    {
    }
};

// One ledger row. Values sit at fixed positions, which the services address.
// The interest of one balance key over a period, each pair (debit side, credit side): the
// balance-day products, the interest on them and the movements of the period.
struct CQoInterestAmounts {
    double product[2] = {0, 0};
    double interest[2] = {0, 0};
    double movement[2] = {0, 0};
};

// The ageing of one balance key: the aged balance (signed by its side), the sum of amount
// times days and the amounts by age (under 1, 3, 6, 12, 24, 36 months, older).
struct CQoAgeingAmounts {
    double aged = 0;
    double amountDays = 0;
    double buckets[7] = {0, 0, 0, 0, 0, 0, 0};
};

class CCwBill : public CQords {
public:
    enum {
        ColUnit = 0,       // HDO
        ColDate = 1,       // T, yyyymmdd
        ColMonth = 2,      // TT, yyyymm
        ColNumber = 3,     // CER: class letters and a four-digit sequence
        ColDocument = 4,   // DH
        ColSummary = 5,    // MRY
        ColMainSummary = 6, // MRYCK
        ColAccount = 7,    // KNO
        ColAux0 = 8,       // K0 .. K14 at 8 .. 22
        ColMaker = 23,     // OPR0
        ColReviewer = 24,  // OPR1
        ColCashier = 25,   // OPR2
        ColSource = 26,    // LY
        ColFlag = 27,      // bz
        ColInternal = 28,  // jc
        ColBalance = 29,   // ye: 0 opening balance, 1 movement
        ColReconcile = 30, // DZ
        ColAttachments = 31, // PN
        ColLine = 32,      // RN
        ColDirection = 33, // F
        ColAmount = 34,    // MY
        ColQuantity = 35,  // NU
        ColForeign = 36,   // WB
        ColClass = 37,     // LB, computed
        ColRelatedUnit = 38, // HB
    };
    // The indicator book's own columns after the ledger's (CWBOOK4, read as CYsZb rows), at
    // these positions so that its selections can name and test them as they do K0 to K14.
    enum {
        ColWord = 39,           // WNZ 文号字
        ColWordNumber = 40,     // WNO 文号
        ColTitle = 41,          // TP 标题
        ColSourceDocument = 42, // DM: DH of the kind-23 document a kind-33 row distributes
        ColSourceItem = 43,     // DNO: "2" and the rest of KNO for kinds 32 and 33
        ColSourceAux0 = 44,     // D0 .. D14 at 44 .. 58: the source's auxiliary codes
    };
    // The declaration of those columns, which the indicator book's table adds to the ledger's.
    static void AppendIndicatorColumns(CQoDbColArray& columns);

    CCwBill();
    explicit CCwBill(const CQords& record);

    static QString GetBookTableName(bool directory, int book, int group);
    static QString GetBookTableCaption(bool directory, int book, int group);

    // ---- Amounts ----
    // MY, NU and WB += F(this) × F(other) × the other's.
    void AccumulateAmounts(const CQords& other);
    // The same on a row of the book's columns held as a plain record, which is changed in
    // place rather than copied into a new one first.
    static void AccumulateAmounts(CQords& row, const CQords& other);
    CCwBill& MultiplyAmounts(int factor);
    // The sign of the first of MY, NU, WB that is not zero turns a negative row around.
    void NormalizeSign();
    static void NormalizeSign(CQords& row);
    int IsZeroAmount() const;

    // ---- Comparison ----
    int SameAccount(const CQords& other, bool sameUnit) const;
    int MatchesAccount(const CQords& pattern) const;
    int AccountsOverlap(const CQords& other) const;
    int HasAuxiliaryCodes() const;
    int SortsAfter(const CQords& other) const;

    // ---- Voucher and document numbers ----
    QString GetVoucherClassLetters(const QString& number = QString()) const;
    QString GetVoucherSequence(const QString& number = QString()) const;
    void SetVoucherNumber(const QString& letters, const QString& sequence);
    // A row from a voucher key "mm_number[_unit]" of the year.
    static CCwBill FromVoucherKey(const QString& unit, const QString& year, const QString& key);
    // The document number of a bill row with its kind's short caption in front, and back.
    QString GetDocumentNumberText();
    QString ParseDocumentNumberText();
    void StoreDocumentNumber() { ParseDocumentNumberText(); }

    // ---- Account keys ----
    // KNO followed by "\" letter and code of each auxiliary code.
    QString AccountKey() const;
    // The unit, "\\" and the key, or whichever of them is not empty.
    QString AccountCodes() const;
    void SetAccountCodes(const QString& key);
    QString GetAccountNames(CQodbs* db) const;
    void SetOperators(const QString& oprCode);

    // ---- Selecting and inserting ----
    int SelectRecords(CQodbs* db, bool directory, int book, int group, const QString& where, const QString& order,
                      QList<CQords>& out);
    int SelectDirectory(CQodbs* db, int book, const QString& where, const QString& order, QList<CQords>& out);
    int SelectBookRecords(CQodbs* db, int book, int group, const QString& where, const QString& order,
                          QList<CQords>& out);
    int InsertRecord(CQodbs* db, int book, int line, int ye, int jc, int group);
    // The voucher's header row into the directory: without the unit unless each voucher keeps
    // one unit (parameter 24, read through the connection), without accounts.
    int InsertDirectoryRecord(CQodbs* db, int book);
    // The row made that header row, for a caller that writes many together.
    void MakeDirectoryRecord(CQodbs* db);
    // The same with parameter 24 read by the caller: whether each voucher keeps one unit.
    void MakeDirectoryRecord(bool unitPerVoucher);

    // The account condition of the row's KNO (";"-separated codes) and K0 to K14, with the
    // unit; lead 1 " Where ", other nonzero " And ". asRanges writes the prefixes (the unit's
    // included) as ranges, which the indexes answer without testing each row again.
    QString BuildAccountWhere(int lead, const QString& unit, bool mainByPrefix, bool auxByPrefix,
                              bool asRanges = false);

    // ---- Voucher numbering and lines (VoucherNumbers.cpp) ----
    // The next number of the class in the numbering period of the month (the first free one,
    // or the one after the highest); also stored in CER. Letters no class has fall back to the
    // first class's; the cashier book has none. Empty, and CER unchanged, when the directory
    // cannot be read (a book without a directory table has no numbers yet).
    QString NextVoucherNumber(CQodbs* db, int book, bool afterHighest, const QString& letters, const QString& month,
                              const QString& unit);
    // "From <directory> Where ..." of the vouchers of the class letters in the numbering
    // period of the month (and the unit, where vouchers are kept by unit).
    QString NumberingFrom(CQodbs* db, int book, const QString& letters, const QString& month, const QString& unit) const;
    // The same for letters that are the class's already (NumberingLetters): the directory read alone.
    QString NextNumberOfLetters(CQodbs* db, int book, bool afterHighest, const QString& letters, const QString& month,
                                const QString& unit);
    // Holds the numbering of the class in the numbering period of the row's month (and unit,
    // where vouchers are kept by unit) until the caller's transaction ends: another save of
    // the same numbering waits, and then sees this one's voucher. The save takes it before the
    // number check; a caller that takes the number inside its transaction takes it first
    // (or lets the save number the voucher, which holds the lock a shorter time).
    // 1, or 0 when the lock cannot be had.
    int LockVoucherNumbering(CQodbs* db, int book, const QString& letters);
    // The number a voucher of this row's date (T) and numbering period (TT) is given: the
    // first free number of the class that its save accepts, which, where numbers follow the
    // dates, comes after every number dated before it. Also stored in CER; empty, CER
    // unchanged, when the directory cannot be read.
    QString ProposeVoucherNumber(CQodbs* db, int book, const QString& letters, const QString& unit);
    CCwBill NewVoucherHeader(CQodbs* db, int book, const QString& letters, const QString& unit, const QString& date);
    QString GetVoucherWhere(CQodbs* db = nullptr) const;
    int SelectVoucherHeader(CQodbs* db, int book, const QString& unit, const QString& month, const QString& number);
    int SelectVoucherLines(CQodbs* db, int book, int group, const QString& unit, const QString& month,
                           const QString& number, QList<CQords>& out);
    // The lines with their account's class in LB; the row becomes the voucher's header.
    int SelectVoucherLinesWithClass(CQodbs* db, const QString& unit, const QString& month, const QString& number,
                                    QList<CQords>& out);
    int HeaderFromLines(const QList<CQords>& lines);
    // The lines as rows of the voucher (DZ '3', RN the index, ye '1'), zero lines skipped; 0 at
    // the first failed insert.
    int InsertVoucherLines(CQodbs* db, int book, int group, const QList<CQords>& lines);
    // The rows InsertVoucherLines writes, for a caller that writes the lines of many vouchers
    // in one go; the header is left as the last row.
    QList<CQords> VoucherLineRows(CQodbs* db, const QList<CQords>& lines);

    // ---- Voucher checks (VoucherChecks.cpp) ----
    // The number against the directory (period open, once, its sequence, the class and flag,
    // the order of the dates); 1, or 0 with the reason. classChecked leaves out the class and
    // flag, which a save checks before it takes the numbering lock.
    int CheckVoucherNumber(CQodbs* db, int book, bool written, bool classChecked = false);
    // Under the numbering lock, for a new voucher that the save numbers: the number after the
    // highest of its class (its letters) in the period, stored in CER and checked as
    // CheckVoucherNumber checks a number not yet written, in one statement; vouchers kept by
    // unit are numbered within their unit. 1, or 0 with the reason.
    int TakeNumberAfterHighest(CQodbs* db, int book);
    // The same number as a select of one column CER, for a statement that writes the voucher
    // with it: one row with the number, none where TakeNumberAfterHighest would refuse it. The
    // text has a "?" for each of the values, in order.
    LedgerWhere NumberAfterHighestTable(CQodbs* db, int book) const;
    // The class of the number's letters exists and the flag is defined (the accounting book);
    // 1, or 0 with the reason.
    int CheckVoucherClassAndFlag(CQodbs* db, int book);
    // The voucher before (direction 0) or after the current one, in its class: 1 with current
    // replaced; 0 when there is none or the directory cannot be read, the reason in the connection.
    int FindAdjacentVoucher(CQodbs* db, CQords& current, int direction);
    int CheckVoucherPerUnit(CQodbs* db, int book, QList<CQords>& lines, bool full);
    int CheckBalancePerUnit(CQodbs* db, QList<CQords>& lines);
    bool CheckVoucherBalance(CQodbs* db, const QList<CQords>& lines);

    // ---- Saving, deleting, reviewing (VoucherSave.cpp) ----
    // Each operation that changes the books (here and in the sections below) is one
    // transaction of its own, nested in the caller's when there is one, and writes its own
    // log line; it shows nothing: a failure leaves nothing done and its reason in the
    // connection. The steps it is made of (WriteVoucherDirectory, UpdateLedgerRows, the
    // inserts) run in the caller's transaction.
    int ApplyHeaderToLines(CQodbs* db, QList<CQords>& lines, const QList<CQords>& extra);
    // Lines written (> 0), 0 for a voucher without lines (removed, "空凭证！"), -1 on failure.
    // Logged "新增凭证：" or "修改凭证："; the removal logs as a deletion. With numberAfterHighest
    // a new voucher is numbered by the save: the number after the highest of its class (the
    // letters of the number it carries) taken under the numbering lock just before its
    // directory row, so that savers of one class wait for each other only over the writing;
    // the header and the lines receive it.
    int SaveVoucher(CQodbs* db, int book, QList<CQords>& lines, const QList<CQords>* cashFlow,
                    const QList<CQords>* differences, const QList<CQords>* pictures, bool isNew,
                    const QString& oldMonth = QString(), const QString& oldNumber = QString(),
                    bool numberAfterHighest = false);
    // The checks of the header, the numbering lock and the directory row: 1, or 0 with the
    // reason. Given the rows of each group (lines, cash flow, differences), a new voucher that
    // is numbered after the highest may be written whole in one statement under the lock where
    // the engine takes it: 2 then, the header left as the last row written; 3 when its log
    // line was written with it (where the log gives the row); given the save's transaction
    // too, an outermost one commits with that statement: 4 then, the transaction ended.
    int WriteVoucherDirectory(CQodbs* db, int book, bool isNew, const QString& oldMonth, const QString& oldNumber,
                              bool numberAfterHighest = false, const QList<QList<CQords>>* rows = nullptr,
                              CQoTransaction* ending = nullptr);
    int DeleteVoucher(CQodbs* db, int book, const QString& unit, const QString& month, const QString& number);
    int DeleteBillGeneratedRows(CQodbs* db, int book, const QString& unit, const QString& date, int kind, int subKind,
                                const QString& billNumber);
    int AuditVoucher(CQodbs* db, int book, const QString& unit, const QString& month, const QString& number);
    int UnauditVoucher(CQodbs* db, int book, const QString& unit, const QString& month, const QString& number);

    // ---- Register rows of the cashier book (RegisterRows.cpp) ----
    // The periods of a register's dates (a year gives its January, a day its business month
    // of the cashier), each in a year this data file keeps, the end less than a year after the
    // begin. 1, or 0 with the reason in the connection.
    static int CheckPeriodSpan(CQodbs* db, const QString& from, const QString& to, QString& fromPeriod,
                               QString& toPeriod);
    // "Where " the movement rows of the dates (a shorter text compares by prefix), the account
    // prefix and the unit; outside allMarks only the rows this book reached (marks 1 and 3).
    QString BuildRegisterCondition(const QString& from, const QString& to, const QString& unit,
                                   const QString& account, bool allMarks) const;
    // The register's rows by date and line; their number, -1.
    int SelectRegisterRows(CQodbs* db, const QString& from, const QString& to, const QString& unit,
                           const QString& account, bool allMarks, QList<CQords>& out);
    // Sum(F*MY), Sum(F*NU), Sum(F*WB) of the opening rows and the rows before the date; the
    // number of rows counted, -1.
    int QueryRegisterOpening(CQodbs* db, const QString& from, const QString& unit, const QString& account,
                             bool allMarks, double& amount, double& quantity, double& foreign);
    // Posts the edited register: the entered rows the register loaded (loaded, as read) are
    // deleted, each by its stored values, and rows (those of the unit and account) are
    // inserted; a bill's row is updated instead. Rows it did not load, another cashier's
    // included, stay. When a loaded row is no longer there as read, nothing is written and
    // the connection says "账簿数据已被其他操作员修改，请刷新后重新记账！". Logged "记账…".
    // 1 posted, 0 failed with the reason in the connection.
    int SaveRegisterRows(CQodbs* db, const QString& from, const QString& to, const QString& unit,
                         const QString& account, bool allMarks, const QList<CQords>& loaded,
                         QList<CQords>& rows);
    // The voucher number, mark and line number of this bill's row (its month, bill number,
    // account and unit); 1 when the row was there and took them, 0.
    int UpdateBillRegisterRow(CQodbs* db, int line);
    // The multi-column book's rows of the where text by date, line and maker; their number, -1.
    int SelectMultiColumnRows(CQodbs* db, const QString& where, QList<CQords>& out);
    // The multi-column book's save: the rows it loaded, each by its stored values, are replaced
    // by rows, in one transaction of its own; the same refusal as SaveRegisterRows when a
    // loaded row has changed meanwhile. 1, or 0 with nothing written.
    int ReplaceMultiColumnRows(CQodbs* db, const QList<CQords>& loaded, QList<CQords>& rows);

    // ---- Balances (Balances.cpp) ----
    // The balances of the accounts (types 1 and 2; 1002 and 1003 only from the module that
    // keeps those units) into their display columns, with a total row "合计" for two or
    // more; the number of rows, -1 on failure.
    int QueryBalances(CQodbs* db, int type, const QString& unit, const QString& prefix, QList<CQords>& accounts);
    // The row's account (and sub-accounts) up to the period, or before it with the opening rows.
    QString BuildPeriodWhere(const QString& period, bool withOpening, const CQoBookFilter& filter, const QString& unit);
    // Sum(F*MY), Sum(F*NU), Sum(F*WB) of those rows into MY, NU, WB: 1, 0 without rows, -1.
    int QueryPeriodSums(CQodbs* db, int book, const QString& unit, const QString& period, bool withOpening,
                        const CQoBookFilter& filter);
    // The opening balance of the start year of the row's account into F (1) and the amounts.
    int GetOpeningBalance(CQodbs* db, int type, const QString& unit, const CQoBookFilter& filter = {});
    // The opening rows of the row's account, newest first, added into the row; -1 on failure.
    int LoadOpeningRows(CQodbs* db, int book, const QString& unit, const CQoBookFilter& filter,
                        QList<CQords>* out = nullptr);
    // Replaces the opening rows of the row's account by the row (none for a zero amount);
    // a parent account or an invalid code passes without writing. Logged "保存年初余额". 0 on
    // failure.
    int SaveOpeningBalances(CQodbs* db, int book, const QString& unit, int directionFactor,
                            const CQoBookFilter& filter);
    // The opening balance of each account with its sub-accounts in its direction.
    int QueryAccountOpeningBalances(CQodbs* db, int book, const QString& unit, const QString& prefix,
                                    const CQoBookFilter& filter, const QList<CQords>& accounts, QList<CQords>& out,
                                    bool scale = false, double factor = 1);
    // QueryAccountOpeningBalances for the unit into out and, when secondOut is given, for the
    // second unit into secondOut; the number of rows of the last array filled, -1 on failure.
    int QueryOpeningBalancesOfUnits(CQodbs* db, int book, const QString& unit, const QString& prefix,
                                    const CQoBookFilter& filter, const QList<CQords>& accounts, QList<CQords>& out,
                                    const QString& secondUnit = QString(), QList<CQords>* secondOut = nullptr);
    // The opening balances under the code prefix by combination of account and auxiliary codes,
    // one grouped query: a row per combination with the unit, the codes and the sums in the
    // account's direction times signFactor, F set to the direction. With secondOut the rows
    // of either unit are read and each array gets its unit's sums (a row per combination in
    // both). The number of combinations, -1 on failure.
    int BuildBalanceQuery(CQodbs* db, int book, int direction, const QString& unit, const QString& prefix,
                          const CQoBookFilter& filter, QList<CQords>& out, int signFactor = 1,
                          const QString& secondUnit = QString(), QList<CQords>* secondOut = nullptr);

    // ---- Summary tables (LedgerQueries.cpp) ----
    // The balance and the debit and credit sums of the period, the year to its end and the
    // whole year, per combination of the flagged key columns, for money, quantities and
    // foreign amounts as the options ask, appended to out. The year code 'A' reads the year
    // of the dates, 'B' the year before and so on. A failed query appends nothing.
    void QueryPeriodAmounts(CQodbs* db, int yearCode, const CQoAmountOptions& amounts, const CQoSummaryFilter& filter,
                            const QString& begin, const QString& end, int moneyType, const QList<int>& groupFlags,
                            CQoPeriodAmounts& out);

    // ---- Year carry forward (CarryForward.cpp) ----
    // The balance groups (unit, account, auxiliary codes and, with keepRelated, related unit)
    // of the rows before the new year that the filter of related units and openings keeps, each
    // as a copy of this row made the group's opening row of the year (dated date); with
    // skipZero empty groups are left out. The number of groups, -1 when the query fails.
    int QueryCarryForwardBalances(CQodbs* db, int book, int newYear, const QString& date, bool keepRelated,
                                  bool skipZero, const CQoBookFilter& related, QList<CQords>& out);
    // Replaces the rows of the book before the new year by the open items of each balance
    // and the related units' opening pairs. Refused, changing nothing, while a voucher before
    // the year is unreviewed. false at the first failed step, with the reason in the connection.
    bool CarryForwardToNewYear(CQodbs* db, int book, int newYear);
    // The same for a new year's data file (target) split off the old one (source): the book's
    // rows before the new year are read from the source and leave in the target exactly what
    // the carry forward within one data file would leave; the source is not changed. All or
    // nothing in the target; false with the reason in the target's connection.
    bool CarryForwardIntoNewFile(CQodbs* source, CQodbs* target, int book, int newYear);

    // ---- Voucher summary and line repeats (VoucherSummary.cpp) ----
    // Debit (MY) and credit (NU) totals by account at the level below the account (the first
    // level without one) over the vouchers of the keys ("month_number_unit" joined by ";"),
    // each row a copy of this; PN of this gets their attachments. The number of rows, -1.
    int QueryVoucherSummary(CQodbs* db, int book, const QString& keys, const QString& unit, const QString& account,
                            QList<CQords>& out);
    // Within the lines of one account and direction (F other than ±1), a summary or auxiliary
    // code that repeats the one before is cleared, with the group's text (texts: 15 lists, one
    // per auxiliary group, a text per line).
    void BlankRepeatedEntries(QList<CQords>& lines, QList<QStringList>& texts);
    // The reverse for F ±1: lines that carry anything take the running summary and codes
    // where they left them out.
    void FillRepeatedEntries(QList<CQords>& lines, QList<QStringList>& texts);

    // ---- Interest, turnover and ageing (AnalysisQueries.cpp) ----
    // For the key in this row, rates per thousand.
    void ComputeInterestProducts(CQodbs* db, int book, const QString& start, const QString& end, bool basis360,
                                 bool includeUnreviewed, double debitRate, double creditRate,
                                 CQoInterestAmounts& result);
    // The rows of the analysis tables appended to set, in the order of the combinations
    // K0..K14, KNO, HDO with amounts before the date limit, of the accounts under include and
    // not under exclude; all their rows are read with one statement. The number of rows in set,
    // -1 when the ledger cannot be read (set unchanged).
    int ComputeInterestRows(CQodbs* db, int book, const QString& unit, const QString& include,
                            const QString& exclude, const QString& start, const QString& end, bool basis360,
                            bool includeUnreviewed, bool withProducts, double debitRate, double creditRate,
                            CQoPeriodAmounts& set);
    int ComputeTurnoverRows(CQodbs* db, int book, const QString& unit, const QString& include, const QString& exclude,
                            const QString& start, const QString& end, bool includeUnreviewed, const QString& lowest,
                            const QString& highest, CQoPeriodAmounts& set);
    // For the key in this row; lowest and highest bound the age in days (empty: none).
    void ComputeAgeing(CQodbs* db, int book, const QString& asOf, bool includeUnreviewed, const QString& lowest,
                       const QString& highest, CQoAgeingAmounts& result);
    int ComputeAgeingRows(CQodbs* db, int book, const QString& unit, const QString& include, const QString& exclude,
                          const QString& asOf, bool includeUnreviewed, const QString& lowest, const QString& highest,
                          CQoPeriodAmounts& set);

    // ---- Book code checks (BookCodeChecks.cpp) ----
    // K0 to K14 become the largest code each auxiliary column of the book holds; the number of
    // rows of the book, -1.
    int QueryMaxAuxiliaryCodes(CQodbs* db, int book);
    // The codes of the book's column (type 1 or 2: KNO against those accounts; 1000 + g: Kg
    // against the subjects of group g) that have no record or are no leaf, by unit and code:
    // rows of unit, code, "", the record's code (empty without one) and the number of records
    // beginning with the code. The number of rows, -1.
    int QueryInvalidBookCodes(CQodbs* db, int book, int type, QList<CQords>& out);
    // The accounts, then each auxiliary group with its letter before the code.
    int ListInvalidBookCodes(CQodbs* db, int book, QList<CQords>& out);

    // ---- Voucher keys, moving and renumbering (VoucherKeys.cpp) ----
    QString FormatVoucherKey(CQodbs* db) const;
    void ParseVoucherKey(const QString& key);
    // false when a statement fails.
    bool RenumberVouchers(CQodbs* db, const QString& unit, const QString& period, const QString& letters);
    // How many vouchers RenumberVouchers would give a new number; -1 when they cannot be read.
    int CountRenumberChanges(CQodbs* db, const QString& unit, const QString& period, const QString& letters);

protected:
    // A row of a ledger table class derived from the ledger's.
    explicit CCwBill(const CQoTableClass& tableClass);

private:
    // The work of SaveOpeningBalances, inside its transaction.
    void repeatEntries(QList<CQords>& lines, QList<QStringList>& texts, bool fill);
    int replaceOpeningRows(CQodbs* db, int book, const QString& unit, int directionFactor, const CQoBookFilter& filter);
    // The statement that writes the directory row and the rows of the groups of a new voucher
    // numbered after the highest, its values and the header as it leaves this one (the last
    // row's fields). Made before the numbering lock is taken; false when a row is refused.
    // logged tells whether the voucher's log line is written with them. A number that the order
    // of the dates or the sequences refuse fails the statement, nothing written.
    bool newVoucherTogether(CQodbs* db, int book, const QList<QList<CQords>>& rows, QString& sql,
                            QVariantList& values, CCwBill& written, bool& logged) const;
    // The key of the numbering lock (LockVoucherNumbering) of the class letters.
    QString numberingLockKey(CQodbs* db, int book, const QString& letters) const;
};

// ---- Vouchers ----
// The key of a voucher: its month, its number and, when each voucher keeps one unit, its unit.
QString BuildVoucherWhere(const QString& unit, const QString& month, const QString& number, CQodbs* db = nullptr);
// The same rows as a selection (no month: of any month), for a condition with more parts.
LedgerSelection VoucherSelection(const QString& unit, const QString& month, const QString& number, CQodbs* db = nullptr);
// The class letters a new number of the book takes: those of the letters' class, else the
// first class's; none in the cashier book (2).
QString NumberingLetters(CQodbs* db, int book, const QString& letters);
void CombineSameAccountRows(QList<CQords>& rows, CQodbs* db = nullptr);
void DebitLinesFirst(QList<CQords>& rows);
// Each empty summary from the second line on takes the one of the line before.
void FillEmptySummaries(QList<CQords>& lines);
// Each main line (without auxiliary codes) is replaced by its detail lines of the same unit,
// account and direction, which take its summary into MRYCK; a main line without such details
// stays.
void ExpandMainLines(QList<CQords>& rows);
// The main-line form of stored lines into out: the detail lines of one unit, account and
// direction summed into one main line; stored keeps only the detail lines.
void OrderVoucherLines(QList<CQords>& out, QList<CQords>& stored);
// The order the attached rows of a voucher take so that they follow the voucher's lines:
// lineOf[i] is the grid line of row i (-1: none, those go last). The rows of each line keep
// their own order (flag 0) or are ordered by their auxiliary codes, group 0 first, then by
// summary (flag 1: equal codes stand together, as the compact format shows them). The rows'
// former indexes in their new order.
QList<int> ReorderAttachedRows(const QList<CQords>& rows, const QList<int>& lineOf, int flag);
int MergeVoucherLines(QList<CQords>& lines, const QList<CQords>& details);
// The main lines merged with their details, written as the header's voucher into the
// accounting book, all or none; 0 when an insert fails.
int WriteImportedVoucher(CQodbs* db, CCwBill header, const QList<CQords>& lines, const QList<CQords>& details);
// The class of each line's account (attribute 1) into its LB; -1 when the accounts cannot be read.
int FillLineAccountClasses(CQodbs* db, int book, QList<CQords>& lines);
// The lines in the order of parameter 19: the financial part or the budget part first.
void OrderLinesByAccountPart(CQodbs* db, QList<CQords>& lines);

int CheckVoucherClassRules(CQodbs* db, const CQords& voucherClass, const QList<CQords>& lines);
void GroupLinesByUnit(const QList<CQords>& lines, QList<QList<CQords>>& groups);
int CheckVoucherEntries(const CCwBill& reference, CQodbs* db, int book, QList<CQords>& lines, bool full);
void RemoveNonOrdinaryAccountLines(CQodbs* db, int book, QList<CQords>& lines);

// Removes the opening rows on a parent or a sub-account of the row's account or auxiliary
// codes, and adds the list of what went to the connection's commit notice: 1 none or removed,
// 0 when they cannot be read or removed.
int CheckOpeningBalanceAccounts(const CCwBill& row, CQodbs* db, int book, const QString& unit);

QString BuildOpeningFilterSql(const CQoBookFilter& filter, CQodbs* db);
// Hands an opening balance of a payable or receivable unit (types 1002, 1003) to the module that
// keeps those balances; the modules' answer (1 when none objects or none is registered).
int NotifyOpeningBalanceChange(int type, int direction, const QString& unit, const QString& account,
                               const QString& auxCode, int year, double amount);
// Deletes the opening rows (and earlier years' rows) of the accounts (";"-separated, empty: all)
// of the unit, in one transaction of its own after the operator's consent (the question) and
// the backup offer. 1 deleted; 0 with the question raised, refused ("没有年初余额可删除！") or
// failed.
int DeleteOpeningBalances(CQodbs* db, int book, const QString& unit, const QString& accounts,
                          const CQoBookFilter* filter, CQoQuestion* question);

int UpdateLedgerRows(const CCwBill& header, CQodbs* db, const QString& oldMonth, const QString& oldNumber);

// The voucher and every later one of its group move up one number; false when there is
// nothing to move, the move would pass 9999 ("移动号数太大！") or a statement fails.
bool ShiftVoucherNumbers(const CCwBill& row, CQodbs* db);
QString FormatVoucherDisplayKey(CQodbs* db, const QString& unit, const QString& month, const QString& number);
QString MakeVoucherKeyText(const QString& unit, const QString& month, const QString& number);
QString DescribeRenumberScope(CQodbs* db, const QString& unit, const QString& period, const QString& letters);

// What the voucher save asks of the subsystems that are not installed yet: the cash-flow and
// difference records, the entry rules, the budget indicators' control, the attachment pictures
// and whether the data file keeps administrative-unit books. Until they install their own, a
// voucher gets no such records, every entry and every indicator passes and there are no
// pictures; the kind of books is asked of the chart.
class CQoVoucherServices {
public:
    virtual ~CQoVoucherServices() = default;
    // The voucher's cash-flow records from its lines; false refuses the voucher.
    virtual bool BuildCashFlowRecords(CQodbs* db, bool acceptNoCash, bool carryForward, QList<CQords>& records);
    // The difference records from the lines; negative refuses the voucher.
    virtual int BuildDifferenceRecords(CQodbs* db, const QList<CQords>& lines, QList<CQords>& records);
    // The entry account-combination rules; false with the reason in the connection.
    virtual bool CheckEntryRules(CQodbs* db, const QList<CQords>& lines);
    // The lines against what is left of the budget indicators they use: 1 passes, 2 an overrun
    // the control only warns of, 0 refuses with the reason in the connection. A voucher that is
    // not new is known by its stored month and number, so its own stored lines do not count
    // as used.
    virtual int CheckIndicatorControl(CQodbs* db, const CCwBill& header, const QList<CQords>& lines, bool isNew,
                                      const QString& oldMonth, const QString& oldNumber);
    // Whether the data file keeps administrative-unit books (its chart holds budget accounts).
    virtual bool RequireAdminUnitBooks(CQodbs* db);
    // Deletes the pictures of a voucher (negative on failure) and inserts them (false).
    virtual int DeletePictures(CQodbs* db, const QString& unit, const QString& month, const QString& number);
    virtual bool InsertPictures(CQodbs* db, const QString& unit, const QString& month, const QString& number,
                                const QList<CQords>& pictures);
};
CQoVoucherServices& GetVoucherServices();
void SetVoucherServices(CQoVoucherServices* services);

// Copies the voucher part (header) or the line part of a row; the unit goes with the voucher
// when each voucher keeps one unit (parameter 24: through the connection when one is given).
void CopyLedgerFields(CQords& destination, const CQords& source, bool voucherPart, CQodbs* db = nullptr);
// The same with the parameter read once by the caller (unitPerVoucher): the rows of a voucher
// are copied in turn, and a read per row would be a statement per row outside a transaction.
void CopyLedgerFieldsOfUnitRule(CQords& destination, const CQords& source, bool voucherPart, bool unitPerVoucher);
void SortLedgerRows(QList<CQords>& rows);
int SameVoucherLines(const QList<CQords>& a, const QList<CQords>& b);
int InsertLedgerRows(CQodbs* db, int kind, QList<CQords>& rows, int jc);
void SetRecordOperators(const QString& oprCode, CQords& row);
void SetRecordAccountCodes(const QString& key, CQords& row);

// "KNO,K0,...,K14" (without the main column from K0), each in rtrim() when trimmed.
QString BuildAccountColumnList(bool withoutMain, const QString& prefix, bool trimmed);
QString ListAccountColumns(bool withoutMain, const QString& prefix);
// The values (";"-separated) as equalities or prefixes of the field, escaped.
QString BuildFieldValuesCondition(const QString& field, const QString& values, int lead, bool prefix);

// Rebuilds the voucher directory from the lines of the accounting book of the years the data
// file keeps; with unitFlag each voucher keeps its unit. All or nothing.
bool RebuildVoucherDirectory(CQodbs* db, int unitFlag);

// The latest month "yyyymm" of the year that holds vouchers, up to upTo ("yyyymm"); "" when
// none does or the directory cannot be read.
QString LastVoucherMonth(CQodbs* db, const QString& year, const QString& upTo);
// Installs the ledger's services for the accounting set-up: its tables and the directory
// rebuild, the formulas' ledger functions and the conditions' last voucher month.
void InstallLedgerServices();
// The services, then the opener of the opening balances' window for the function tree's
// "年初余额" items; defined with the windows (qolt_ledger_ui).
void InstallLedger();
