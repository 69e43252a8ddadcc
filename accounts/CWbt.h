#pragma once

#include "codetables/CQoset.h"

// The foreign currencies (table "Wbt"), shared by every unit: code, name, the unit of value
// and the account of exchange gains and losses.
class CWbtTable : public CQosetClass {
public:
    CWbtTable()
        : CQosetClass(QStringLiteral("CWbt"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetTerm(const QString& placeholder, int nTab) const override;
    int GetRightNo(int nTab, int op) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
    // The currencies are those of the template data file.
    int GetTemplateKind(CQodbs*, int) const override { return 1; }
};

class CWbt : public CQoset {
public:
    enum { ColCode = 0, ColName = 1, ColUnit = 2, ColGainAccount = 3 };

    CWbt();
    explicit CWbt(const CQords& record);

    // The sheet carries the unit of value as well, so that a re-import writes it back.
    int GetExportColumns(CQodbs* db, int nTab, CQoDbColArray& out, int listOption) override;
};
