#pragma once

#include "foundation/database/CQoList.h"

#include <QList>
#include <QString>

class CQodbs;

// The account combination rules of voucher lines (table "ZwPrjRuler", one set for the whole
// data file). A rule names a main account and auxiliary subjects by code patterns ("?" one
// character, "*" any run, the pattern always taken as a prefix); a permitted rule (USED 1)
// says that a line touching its codes must match it whole, a forbidden one (USED 0) that the
// combination must not occur.
class CZwPrjRulerTable : public CQoList {
public:
    CZwPrjRulerTable()
        : CQoList(QStringLiteral("CZwPrjRuler"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    // Forbidden rules first, each kind in the order of its patterns and complement flags.
    QString GetOrderBy(int nTab) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
    // 20 and 21 are the rules views' own; every other operation goes with the chart of accounts.
    int GetRightNo(int nTab, int op) const override;
};

class CZwPrjRuler : public CQords {
public:
    // Sixteen code fields: the main account (field 0) and the auxiliary groups 0-14 (fields
    // 1-15), each with its complement flag.
    static constexpr int kFields = 16;
    enum {
        ColUsed = 0,
        ColAccount = 1,   // KNO
        ColAux0 = 2,      // K0 .. K14 at 2 .. 16
        ColNotAccount = 17, // BKNO
        ColNotAux0 = 18,  // BK0 .. BK14 at 18 .. 32
    };
    // The position of field f's pattern and of its complement flag.
    static int PatternColumn(int field) { return ColAccount + field; }
    static int ComplementColumn(int field) { return ColNotAccount + field; }
    // "KNO", "K0" … "K14".
    static QString FieldName(int field);

    CZwPrjRuler();
    explicit CZwPrjRuler(const CQords& record);

    QString Pattern(int field) const { return GetStr(PatternColumn(field)).trimmed(); }
    bool IsUsed(int field) const { return !Pattern(field).isEmpty(); }
    bool IsComplement(int field) const { return GetLong(ComplementColumn(field)) > 0; }
    bool IsPermitted() const { return GetLong(ColUsed) == 1; }
    int UsedFieldCount() const;

    // "5001×A01", "5001×非A01", "(禁用)5001×A01": the rule's name in messages and the log.
    QString GetRuleText() const;
    // The caption of a combination pattern: "总账科目×A.部门…", each group named by the record
    // with the two-digit group number as code in groups.
    QString GetCombinationCaption(const QList<CQords>& groups) const;
    // "Where " and the condition over this rule's fields: mode 0 the same patterns, 1 the rules
    // whose patterns extend this one's, 2 the rules whose patterns begin this one's; the used
    // fields also by their complement flags, and with withUsed by the kind of rule. Every
    // pattern enters as an escaped literal; a stored pattern used as a prefix has its "%", "_"
    // and "\" escaped in SQL, so that neither side's text acts as a wildcard.
    QString GetMatchWhere(int mode, bool withUsed) const;

    // Adds (isNew) or modifies (the row of old) the rule held by this record, checked against
    // the others and logged, all or nothing in a transaction of its own; false with the reason
    // in the connection.
    bool SaveAccountRule(CQodbs* db, bool isNew, const CZwPrjRuler& old);
    // Deletes the rule held by this record and logs it; false with the reason in the connection.
    bool DeleteAccountRule(CQodbs* db);
    // The combination patterns in use ("1" for a used field, "" otherwise), those with the
    // main account first, then by group A, B and so on; their number, -1 on failure.
    int LoadAccountRules(CQodbs* db, QList<CQords>& out);
    // Every rule of the table in its order; -1 on failure.
    static int SelectRules(CQodbs* db, QList<CQords>& out);
};

// "Where " and the rules with the same combination of used fields as the rule; "" when the
// rule uses fewer than two fields.
QString BuildAccountRuleFilter(const CZwPrjRuler& rule);

// The fields of the rule the line's codes satisfy and violate; fields the line or the rule
// leaves empty count for neither.
struct QoRuleEvaluation {
    int satisfied = 0;
    int violated = 0;
    bool FullMatch() const { return satisfied > 0 && violated == 0; }
};
QoRuleEvaluation EvaluateRuleOnLine(const CZwPrjRuler& rule, const CQords& line);
// The index of the rule (in their order) that refuses the line, or -1 when it is allowed.
int FindApplicableRule(const QList<CQords>& rules, const CQords& line);
// Every line against the rules of the table: true when all keep them; false with
// "分录行科目“%s”违背凭证科目组合规则“%s”" (or the connection's own error) in the connection.
bool CheckVoucherAccountRules(CQodbs* db, const QList<CQords>& lines);
// Narrows the candidates (records with their code in the code column) offered for one cell of
// the line: group -1 the main account, 0-14 an auxiliary group. Where a permitted rule that the
// rest of the line matches speaks for the cell, only what it allows stays; then what a
// forbidden rule forbids goes.
void MatchAccountRules(const QList<CQords>& rules, QList<CQords>& candidates, const CQords& line, int group);
