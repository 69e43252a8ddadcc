#pragma once

#include "foundation/database/CQoList.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;

// Function rights "Pwr" ("功能权限"): one row per operator and right code (OPNO, PWR). A right
// code is the module number in two digits followed by the right number in two digits; the
// module code alone grants every right of the module, and "*" every right of every module.
// An operator without rows holds no right.
class CPwrTable : public CQoList {
public:
    CPwrTable() : CQoList(QStringLiteral("CPwr")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetOrderBy(int nTab) const override;
    // An operator's rows go with him.
    bool BelongsToOperator(int) const override { return true; }
};

class CPwr : public CQords {
public:
    enum { ColOperator = 0, ColRight = 1 };

    CPwr();
    // The operator's rows (every operator's for an empty code) by operator and code; -1 on failure.
    int LoadRows(CQodbs* db, const QString& code, QList<CQords>& out);
};

inline constexpr const char* kAllRightsCode = "*";

// "0310" of module 3 and right 10; "03" for a negative right; "" for a negative module.
QString MakeRightCode(int moduleNo, int rightNo);
// "Where" and the conditions on the right code and the operator ("" when none applies).
QString PwrWhere(int moduleNo, int rightNo, const QString& oprCode);
// Grants or revokes a right code: "" all rights, a module code, a right code; any other
// length changes nothing and answers 1. Logs the change; nonzero on success. The caller
// runs it inside a transaction.
int GrantRight(CQodbs* db, bool grant, const QString& oprCode, const QString& rightCode, const QString& rightName);
