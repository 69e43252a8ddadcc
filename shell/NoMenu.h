#pragma once

#include "foundation/database/CQoList.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;

// Disabled menu items "NoMenu" ("禁用菜单"): one row per operator and item (OPNO, nTyp, nFlag,
// nForm); flag and form 0 stand for the module itself.
class CNoMenuTable : public CQoList {
public:
    CNoMenuTable() : CQoList(QStringLiteral("CNoMenu")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetOrderBy(int nTab) const override;
    // An operator's rows go with him.
    bool BelongsToOperator(int) const override { return true; }
};

class CNoMenu : public CQords {
public:
    enum { ColOperator = 0, ColModule = 1, ColFlag = 2, ColForm = 3 };

    CNoMenu();
    CNoMenu(const QString& oprCode, int moduleNo, int flag, int form);
    // The operator's rows (everybody's for an empty code) in the table's order; -1 on failure.
    int LoadRows(CQodbs* db, const QString& oprCode, QList<CQords>& out);
    // "m/f/g".
    QString EntryText() const;
};

// "Where" and the conditions; a negative number or an empty code leaves its column free.
QString NoMenuWhere(int moduleNo, const QString& oprCode, int flag, int form);
int DeleteNoMenuRows(CQodbs* db, int moduleNo, const QString& oprCode, int flag, int form);
// Deletes the operator's row of the item and, when disabling, writes it again.
int WriteNoMenuRow(CQodbs* db, bool enable, const QString& oprCode, int moduleNo, int flag, int form);
// WriteNoMenuRow inside a transaction of its own.
int SetOperatorMenuEnabled(CQodbs* db, bool enable, const QString& oprCode, int moduleNo, int flag, int form);
