#pragma once

#include "foundation/database/CQoList.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;

// Formula variables "QoVar" ("变量"): named formulas that a formula writes as #name. Each
// module (and, in the report module, each report) starts from the predefined variables and its
// own; only the variables the user changed or added are stored.
class CQoVarTable : public CQoList {
public:
    CQoVarTable() : CQoList(QStringLiteral("CQoVar")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetOrderBy(int nTab) const override;
};

// One variable. A list of variables is a list of records of this class.
class CQoVar : public CQords {
public:
    // Value positions.
    enum { ColModule = 0, ColTable = 1, ColName = 2, ColFormula = 3, ColType = 4, ColNote = 5 };

    CQoVar();

    static QString NameOf(const CQords& var) { return var.GetStr(ColName); }
    static QString FormulaOf(const CQords& var) { return var.GetStr(ColFormula); }
    static int TypeOf(const CQords& var) { return var.GetLong(ColType); }
    static QString NoteOf(const CQords& var) { return var.GetStr(ColNote); }
    // Name, formula, type and note are equal; the module and table do not count.
    static bool SameVariable(const CQords& a, const CQords& b);

    void SetFields(const QString& name, const QString& formula, int type, const QString& note);
    // The first variable of exactly that name (case counts) is copied into this record; its
    // index, or -1 and false.
    bool FindVar(const QString& name, const QList<CQords>& vars, int* index = nullptr);
    // Overwrites the variable of this record's name in the list, or appends a copy.
    void AddOrReplace(QList<CQords>& vars) const;

    static void AddVar(QList<CQords>& vars, const QString& name, const QString& formula, int type,
                       const QString& note);
    // The variables every module has, in their order.
    static void AddSystemVars(QList<CQords>& vars);
    // The module's defaults: the predefined variables, then the module's own (which replace a
    // predefined one of the same name).
    static void BuildVars(int module, QList<CQords>& vars);
    // "Where nSoft=m And nNo=t"; the table number counts in the report module only.
    static QString GetKeyWhere(int module, int table);
    // The defaults with the stored variables over them; the number of variables, or -1 when
    // the table cannot be read (the defaults are then in the list).
    static int LoadVars(CQodbs* db, int module, int table, QList<CQords>& vars);
    // Replaces the stored variables by those of the list that differ from the defaults, all
    // or nothing.
    static bool SaveVars(CQodbs* db, int module, int table, const QList<CQords>& vars);
};
