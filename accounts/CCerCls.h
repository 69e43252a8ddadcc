#pragma once

#include "foundation/database/CQoList.h"

#include <QList>
#include <QString>

class CQodbs;

// The voucher classes (table "CerCls"): the class letters lead the number of every voucher of
// the class, and each class lists per side the accounts the voucher must or must not hold.
// While no class exists the voucher numbers are the four digits alone.
class CCerClsTable : public CQoList {
public:
    CCerClsTable()
        : CQoList(QStringLiteral("CCerCls"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    int GetTypeNo(int nTab) const override { return 1; }
    QString GetTerm(const QString& placeholder, int nTab) const override;
    // The log lines go under the accounting module's task of the classes.
    int GetRightNo(int nTab, int op) const override;
    bool AllowsEmptyCode(int nTab) const override { return true; }
    // Only whole voucher numbers of the class: its letters and four characters, so that class
    // A never takes the numbers of AB and the empty letters only the plain numbers.
    QString GetCodeFilter(const CQords& self, int nTab, const CQoTable& ref, const CFieldRalate& rel, bool reverse,
                          bool subtree) const override;
};

class CCerCls : public CQords {
public:
    enum {
        ColLetters = 0,
        ColName = 1,
        ColDebitNot = 2,
        ColDebitMust = 3,
        ColCreditNot = 4,
        ColCreditMust = 5,
        ColVoucherNot = 6,
        ColVoucherMust = 7,
        ColBackground = 8,
    };

    CCerCls();
    explicit CCerCls(const CQords& record);

    // The record base's operations with the letters kept in upper case.
    int Insert(CQodbs* db);
    int Update(CQodbs* db, const QString& where);
    int Select(CQodbs* db, const QString& where, QList<CQords>* out = nullptr);
    // The same with a where of "?" placeholders and their values, a kept read: for the class
    // that every save reads.
    int SelectKept(CQodbs* db, const QString& where, const QVariantList& values);

    // The classes with the letters (all with none); -1 on failure.
    static int CountByLetters(CQodbs* db, const QString& letters);
    // With letters: the class into this record (1, 0 not found, -1). Without: this record is
    // reset, and with checkEmpty the answer is 1 when no class exists (the empty letters are
    // then valid), 0 when some do, -1 on failure.
    int LoadByLetters(const QString& letters, CQodbs* db, bool checkEmpty);
    bool FindInList(const QString& letters, const QList<CQords>& classes);

    // No "_" in the letters, and no side whose must-not accounts fall under its must-have
    // accounts; false with the reason in the connection.
    bool ValidateClass(CQodbs* db);
    // Each a transaction of its own that changes the class and the voucher numbers together,
    // with the error in the connection on failure (nothing is shown). notice receives what the
    // operator is to be told after a first class is added or the last one deleted.
    bool AddClass(CQodbs* db, QString* notice = nullptr);
    bool ModifyClass(const QString& oldLetters, CQodbs* db);
    bool DeleteClass(const QString& letters, CQodbs* db, QString* notice = nullptr);
    // Copies the classes of the giving data file that the receiving one lacks.
    bool UpdateReferences(CQodbs* target, CQodbs* source);
};

// "Where Upper(CNO)=Upper('letters')", or "" for empty letters.
QString BuildVoucherClassWhere(const QString& letters);
// The same with the letters a "?" whose value is appended to values.
QString BuildVoucherClassWhere(const QString& letters, QVariantList& values);
// The class letters of every voucher number in every table that refers to the classes.
bool RenameVoucherClassLetters(const QString& oldLetters, const QString& newLetters, CQodbs* db);
// Deletes the stored page layouts that depend on whether voucher numbers carry letters, all
// or none in a transaction of its own (a level of the caller's).
bool ResetVoucherNumberTemplates(CQodbs* db);
