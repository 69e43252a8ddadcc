#pragma once

#include "codetables/CQoset.h"
#include "foundation/database/CQoList.h"

#include <QList>

class CQoQuestion;
#include <QString>

class CQodbs;

// The entry templates ("分录模板") from which the system writes transfer vouchers by itself:
// a directory row per template (table AutDir) and its entry lines (table AutCer). Templates
// are shared by every internal unit of the data file, so neither table has a unit column.

// Template kinds (AutDir.lb), use times (usetime) and the meaning of ph.
enum QoTemplateKind { QoTemplateCarryOver = 0, QoTemplateFixed = 1, QoTemplateFormula = 2 };

class CAutDirTable : public CQosetClass {
public:
    CAutDirTable()
        : CQosetClass(QStringLiteral("CAutDir"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
    QString GetTerm(const QString& placeholder, int nTab) const override;
    int GetRightNo(int nTab, int op) const override;
    int GetTypeNo(int) const override { return 1; }
    bool HasUnitColumn() const override { return false; }
    int GetDefaultLevelLength(int, int) const override { return 3; }
    bool IsCodeLengthLocked(int) const override { return true; }
};

class CAutDir : public CQoset {
public:
    enum { ColCode = 0, ColName = 1, ColFlag = 2, ColKind = 3, ColUseTime = 4, ColBalanceMode = 5, ColClass = 6 };

    CAutDir();
    explicit CAutDir(const CQords& record);

    // The template of the code into this record; the number of rows (0 when absent), -1 on failure.
    int LoadByCode(CQodbs* db, const QString& code);
    int Kind() const;
    bool GetCellText(QString& out, int nTab, int column, bool display) const override;
};

QString GetTemplateKindText(int digit);
QString GetUseTimeText(int digit);
QString GetBalanceModeText(int kind, int digit);

class CAutCerTable : public CQoList {
public:
    CAutCerTable()
        : CQoList(QStringLiteral("CAutCer"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetOrderBy(int nTab) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
    int GetTypeNo(int) const override { return 1; }
};

class CAutCer : public CQords {
public:
    enum {
        ColTemplate = 0,   // DN
        ColLine = 1,       // FN
        ColSummary = 2,    // MRY
        ColAccount = 3,    // KNO: transfer-out accounts of a carry-over line
        ColTarget = 4,     // MNO: the account receiving every balance
        ColDirection = 5,  // F
        ColAmount = 6,     // FML; carry-over: the account receiving debit balances
        ColQuantity = 7,   // FMLNU; carry-over: the account receiving credit balances
        ColForeign = 8,    // FMLWB
    };

    CAutCer();
    explicit CAutCer(const CQords& record);

    // The lines of the template (one line when fn is given), in line order; -1 on failure.
    int LoadLines(CQodbs* db, QList<CQords>& out, const QString& dn, const QString& fn = QString());
    int LoadLine(CQodbs* db, const QString& dn, const QString& fn);
    // The highest line number of the template, "000" without lines.
    QString GetMaxLineNumber(CQodbs* db, const QString& dn);
    // Stores this line under the template dn, in a transaction of its own: refused
    // ("分录序号重复") when another line of the template has its number. Logged.
    bool SaveLine(CQodbs* db, bool adding, const QString& dn, const QString& oldDn = QString(),
                  const QString& oldFn = QString());
    // The voucher's lines as lines 001, 002 … of the template, all or none.
    bool SaveVoucherAsTemplate(CQodbs* db, const QString& dn, const QList<CQords>& voucherLines);
    // Deletes the lines of the template, each logged, all or none; false with the reason in
    // the connection.
    static bool DeleteLines(CQodbs* db, const QString& dn, const QStringList& numbers);
    // Stores the template header (of table tab; a new one when unchanged is null) and, for a
    // template made from a voucher, the voucher's lines as its lines, all or none in a
    // transaction of its own. The question is the one a code item's save asks; the result is
    // the save's (> 0 stored, else the reason in the connection or the question pending).
    static int SaveTemplate(CQodbs* db, int tab, CQoset& header, const CQoset* unchanged,
                            const QList<CQords>& voucherLines, CQoQuestion& question);
    void ClearFormulas();
};

// The module 1 tables of the templates, once.
void InstallTransferTemplateTables();
