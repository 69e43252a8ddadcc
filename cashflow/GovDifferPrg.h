#pragma once

#include "foundation/database/CQoList.h"

#include <QList>
#include <QString>

class CQoQuestion;
class CQoset;

class CQodbs;

// The entry accounts of the difference items (table "GovDifferPrg"): one row per pair of a
// debit account (PNO) and a credit account (QNO) whose entries give rise to the item KNO. An
// empty account stands for any account on its side.
class CGovDifferPrgTable : public CQoList {
public:
    CGovDifferPrgTable()
        : CQoList(QStringLiteral("CGovDifferPrg"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetOrderBy(int nTab) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
};

class CGovDifferPrg : public CQords {
public:
    enum { ColItem = 0, ColDebit = 1, ColCredit = 2 };

    CGovDifferPrg();
    explicit CGovDifferPrg(const CQords& record);

    // The rows of the item and of all its sub-items, in the table's order; the count or -1.
    int SelectByItem(CQodbs* db, const QString& itemCode, QList<CQords>& out);
    // Every row, in the table's order; the count or -1.
    int SelectAll(CQodbs* db, QList<CQords>& out);
};

// Stores the entry rows of the item (their item code set to it) in place of the rows of the
// item and its sub-items, all or none, in a level of the caller's transaction. false with the
// reason in the connection.
bool SaveDifferenceEntryRows(CQodbs* db, const QString& itemCode, QList<CQords> rows);
// Stores a cash-flow item (of table tab; a new one when unchanged is null) and, when entryRows
// is given, its entry rows as SaveDifferenceEntryRows does, all or none in a transaction of
// its own. The question is the one a code item's save asks; the result is the save's (> 0
// stored, else the reason in the connection or the question pending).
int SaveCashFlowItem(CQodbs* db, int tab, CQoset& item, const CQoset* unchanged, const QList<CQords>* entryRows,
                     CQoQuestion& question);

// The rows of an account list "debit;debit-credit;credit": one per pair of a debit and a
// credit account, debit accounts outer. A side repeated or under another account of the same
// side is given once; an empty side is one empty account. out is emptied first; its count.
int BuildDifferenceEntryRows(const QString& itemCode, const QString& accounts, QList<CQords>& out);
