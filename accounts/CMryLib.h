#pragma once

#include "foundation/database/CQoList.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// The summary phrase library (table "MryLib"): the texts accountants type again and again as
// voucher line summaries, each with its pinyin initials in upper case and a use count. One
// library serves every unit of the data file.
class CMryLibTable : public CQoList {
public:
    CMryLibTable()
        : CQoList(QStringLiteral("CMryLib"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    // Most used first, then by phrase.
    QString GetOrderBy(int nTab) const override;
    // The key index and one over the initials, which the typed look-up searches.
    int GetIndexes(QList<CQoDbIndex>& indexes, int nTab) const override;
};

class CMryLib : public CQords {
public:
    enum { ColPhrase = 0, ColInitials = 1, ColUses = 2 };

    CMryLib();
    explicit CMryLib(const CQords& record);
};

// The phrases (at most 50, most used first) whose initials contain the typed ASCII letters,
// or whose text contains any other typed text; all for an empty text. The count, -1 when the
// query fails.
int ListSummaryPhrases(CQodbs* db, const QString& typed, QStringList& out);
// One more use of a phrase of the library; a phrase not in it is not added.
bool IncrementSummaryUseCount(CQodbs* db, const QString& phrase);
// Stores the record's phrase, trimmed, with its initials (computed when empty, upper case):
// a new row, or the row of the old phrase changed. 1 when exactly one row then holds the
// phrase; 0 otherwise, nothing written, the reason in the connection ("“%s”已存在",
// "“%s”操作失败" or its own error), nothing shown.
int SaveSummaryPhrase(CMryLib& record, CQodbs* db, bool insert, const QString& oldPhrase);
// A new phrase, or the old phrase renamed (its use count kept, its initials those of the new
// text); as SaveSummaryPhrase.
int UpdateSummaryPhrase(const QString& newPhrase, const QString& oldPhrase, CQodbs* db, bool insert);
// 1 deleted, 0 failed with "“%s”已被使用" in the connection (nothing shown).
int DeleteSummaryPhrase(CQodbs* db, const QString& phrase);
// The summaries of ordinary current rows of the ledger kind (1, 2, 4, 5) used in more than one
// voucher, most used first, each with USN the number of its vouchers. The count, -1 when the
// query fails (out untouched).
int CollectFrequentSummaries(CMryLib& work, CQodbs* db, int ledgerKind, QList<CQords>& out);
// The phrases of a worksheet read one record per row: below the header row holding "词条"
// (with "首拼音" and "用数" when present), or without one every cell holding a character
// outside ASCII. The count.
int ImportSummaryTable(CMryLib& work, const QList<CQords>& rows, QList<CQords>& out);
// The phrases of a text, one line each with tab-separated fields: digits the use count, a field
// with an ASCII letter or digit the initials, any other the phrase (the initials when none).
// The count.
int ImportSummaryText(CMryLib& work, const QString& text, QList<CQords>& out);
