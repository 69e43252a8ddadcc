#pragma once

#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

#include <QList>
#include <QString>

class CQodbs;
class CYsZb;

// A beginning asked of a key column of the rows beside one the selection holds already: the
// rows begin with both, which is the longer where one begins with the other; else no row
// begins with both. An empty code asks nothing.
void AskKeyBeginning(LedgerSelection& rows, int key, const QString& code);

// The indicator book CWBOOK4: the ledger's columns followed by the indicator's own (the formal
// document number, the title, the source of a distribution and the notice texts, which are
// kept in YsZbText and never stored here).
class CYsZbTable : public CCwBillTable {
public:
    CYsZbTable();
    int GetColumns(CQoDbColArray& columns) const override;
    QList<int> GetTableVariants() const override { return {QoLedgerBook4}; }
    QString GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const override;
    QString GetOrderBy(int nTab) const override;
    // The source item and source auxiliary codes of a distribution, then the ledger's own.
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
};

// One row of the indicator book. An indicator document is all rows of one unit (HDO), one
// year (the first four characters of TT) and one document number (DH). The first two digits
// of KNO name the business kind: 11 预算收入, 22 本级预留, 23 上级专款, 31 部门预算, 32 预留分配
// (drawn from 22), 33 专款下达 (drawn from the 23 document named in DM).
//
// Every service leaves its failure in the connection's last error. A document is read and
// written in exactly its own unit, so that unit 01's A0001 never reaches unit 0101's A0001;
// only the lists of a unit's documents take the units under it along.
class CYsZb : public CCwBill {
public:
    // ColWord to ColSourceAux0 + 14 (WNZ, WNO, TP, DM, DNO, D0 .. D14) are the ledger's
    // (CCwBill), which its selections name; the notice texts follow them.
    enum {
        ColText = 59,          // TXT, not stored
        ColNote = 60,          // NT, not stored
    };

    CYsZb();
    explicit CYsZb(const CQords& record);
    // A header from a key "number[_unit]": DH the part before the first "_", HDO the part after
    // it (the default unit when there is none), TT the month.
    CYsZb(const QString& defaultUnit, const QString& month, const QString& key);

    // The first two characters of KNO.
    QString GetBusinessKind() const { return GetStr(ColAccount).left(2); }
    // "№(单位001,2023)A0001", or "№(2023)A0001" without a unit.
    QString GetIdentityText() const;

    // ---- Reading documents (CYsZb.cpp) ----
    // "Where " the rows of a unit (and the units under it, unless exactUnit) and year, and of
    // the number when one is given. No unit condition for an empty unit unless exactUnit.
    static QString BuildDocumentWhere(const QString& unit, const QString& month, const QString& number,
                                      bool exactUnit = false);
    // The same rows as a ledger selection (an empty number: any number).
    static LedgerSelection DocumentSelection(const QString& unit, const QString& month, const QString& number,
                                             bool exactUnit = false);
    // The rows of the document (of exactly that unit) in row order; their number or -1.
    int LoadDocumentRows(CQodbs* db, QList<CQords>& out, const QString& unit, const QString& month,
                         const QString& number);
    // The rows, the first row that is no adjustment row (bz "9") into this record with the
    // notice texts in TXT and NT. The number of rows (0: no document, this record unchanged),
    // -1 when the rows or the texts cannot be read.
    int LoadDocument(CQodbs* db, QList<CQords>& out, const QString& unit, const QString& month, const QString& number);
    // One summary row per document the where text selects (adjustment rows left out): MY, NU
    // and WB summed, the other columns their highest value, NU then the amount kind-33 rows
    // of the same unit and year distributed from the document. In unit, year and number
    // order, the first also into this record. The number of documents or -1.
    int QueryDocumentSummaries(CQodbs* db, const QString& where, QList<CQords>& out);
    int LoadDocumentSummaries(CQodbs* db, QList<CQords>& out, const QString& unit, const QString& month,
                              const QString& number);
    // The summary of the one document of exactly that unit, year and number into this record;
    // 1 found, 0 none, -1.
    int LoadDocumentSummary(CQodbs* db, const QString& unit, const QString& month, const QString& number);
    // The summary of the document before (direction 0) or after this record's DH in exactly its
    // unit and year into this record: 1, or 0 with the reason reported ("已经是最前一张了！").
    int FindAdjacentDocument(CQodbs* db, int direction);

    // ---- Numbering, saving, deleting, audit (IndicatorDocuments.cpp) ----
    // The highest DH of the unit and year beginning with the prefix's letter, or of the
    // all-digit numbers when the prefix begins with no letter; "" when none.
    static QString GetMaxDocumentNumber(CQodbs* db, const QString& unit, const QString& month, const QString& prefix);
    // The number after it: the letter and four digits (B9999 gives B0000), or five digits.
    static QString NextDocumentNumber(CQodbs* db, const QString& unit, const QString& month, const QString& prefix);
    // The highest WNO of the word in the unit and year, 0 when none.
    static int GetMaxWordNumber(CQodbs* db, const QString& unit, const QString& month, const QString& word);
    // Writes the document, this record its header: the rows and the notice text replace those
    // of the old header (a stored document) and of this header's number, which must belong to
    // no other document ("单号重复"). The save holds the document's number until the
    // transaction ends, so two saves of one number take turns. A transaction of its own (a
    // level of the caller's); logged "新增：…" or "修改：…->…". The rows written, -1.
    int SaveDocument(CQodbs* db, QList<CQords>& rows, bool isNew, const CYsZb& oldHeader);
    // For a kind-23 header the kind-33 rows of its unit and year that distribute it; when any,
    // the error "…的指标已被分配". 0 for other kinds, negative on failure.
    int CountDistributions(CQodbs* db);
    // Deletes an unaudited document of the current operator in an open month that nobody
    // distributes, with its notice text; logged. The rows deleted, -1 with the reason.
    static int DeleteDocument(CQodbs* db, const QString& unit, const QString& month, const QString& number);
    // audit: AuditDocument, else CancelAuditDocument.
    static int SetDocumentAudit(CQodbs* db, bool audit, const QString& unit, const QString& month,
                                const QString& number);
    // Marks every row with the current operator as auditor; nonzero, or 0 with the reason.
    static int AuditDocument(CQodbs* db, const QString& unit, const QString& month, const QString& number);
    // Takes the current operator's audit back: nonzero; 0 with the reason, -1 in a closed month.
    static int CancelAuditDocument(CQodbs* db, const QString& unit, const QString& month, const QString& number);

    // ---- Formal document numbers (DocumentWords.cpp) ----
    // The word, the data file's year in the brackets of the style and the number with "号";
    // style < 0: the word and the number; "" without a word.
    QString FormatDocumentNumber(int style) const;

    // ---- Notice texts (NoticeText.cpp) ----
    // The body of the indicator notice of this header and its rows: addressee, what is issued
    // under which items, the breakdown, the closing formula, the issuing unit and the date.
    void ComposeNoticeText(QString& out, CQodbs* db, const QList<CQords>& rows, const QString& modes) const;
    // The note: the copy-to line and the issue line with the data file's unit and the date.
    void ComposeIssueLines(QString& out) const;
};
