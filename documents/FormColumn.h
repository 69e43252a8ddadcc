#pragma once

#include "documents/FormRecords.h"

#include <QList>
#include <QString>

// The columns of a template "QoFormFormula" ("栏属性"): one row per column of a table document.
class CQoFormFormulaTable : public CQoFormTable {
public:
    CQoFormFormulaTable() : CQoFormTable(QStringLiteral("CQoFormFormula")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const override;
    void NumberRows(QList<CQords>& rows) const override;
    QString OrderSuffix() const override { return QStringLiteral(",nCol"); }
};

// Everything a column specification text says, read with its defaults.
struct QoColumnSpec {
    QString name;
    QString valueType = QStringLiteral("STRING");
    QString alignment = QStringLiteral("LEFT");
    int kind = 0;       // 0 fixed, 1 formula, 2 computed across the row
    int scale = 0;      // values are multiplied by ten to this power
    QString formula;
    int totalMode = 0;  // 0 none, 1 summed down the column, 2 computed across (kind 2 only)
    int wrapMode = 2;
    int abbreviate = 0;
};

// One column. Its text sFormula holds six parts separated by "/": name, value type, alignment,
// four flag digits (abbreviate, wrap mode, total mode, column kind), scale and formula. The
// value type and alignment are found by searching, so a name or a formula may itself hold "/".
class CQoFormFormula : public CQoForm {
public:
    enum { ColNumber = 2, ColType = 3, ColFact = 4, ColLess = 5, ColMore = 6, ColFormula = 7 };

    CQoFormFormula();

    void Set(int nType, int nFact, int nLess, int nMore, const QString& sFormula);

    int Type() const { return GetLong(ColType); }
    int Fact() const { return GetLong(ColFact); }
    int Less() const { return GetLong(ColLess); }
    int More() const { return GetLong(ColMore); }
    QString Spec() const { return GetStr(ColFormula); }
    void SetSpecText(const QString& text) { GetStr(ColFormula) = text; }
    bool IsShown() const { return Type() >= 100; }
    int Identifier() const { return Type() % 100; }

    // The six parts of a text, empty where absent, no defaults applied.
    static void SplitSpec(const QString& text, QString parts[6]);
    // Part k (0-5) with the defaults: value type "STRING", alignment "LEFT".
    QString GetPart(int k) const;
    // Replaces part k (an empty value takes the part's default) and stores the text joined
    // again without trailing empty parts.
    void SetPart(int k, const QString& value);

    QString GetName() const { return GetPart(0); }
    void SetName(const QString& name) { SetPart(0, name); }
    QString GetValueType() const { return GetPart(1); }
    void SetValueType(const QString& type) { SetPart(1, type); }
    QString GetFormula() const { return GetPart(5); }
    void SetFormula(const QString& formula) { SetPart(5, formula); }
    // The formula cut before its first "//".
    QString GetFormulaNoComment() const;

    bool IsNumber() const { return GetValueType().startsWith(QStringLiteral("NUMBER")); }
    // 5 (double) for a number column, else 130.
    int AdoType() const { return IsNumber() ? QoTypeDouble : QoTypeWChar; }

    // Flag digit i (0 abbreviate, 1 wrap mode, 2 total mode, 3 column kind); the abbreviate
    // digit of a number column is always 0.
    int GetFlag(int i) const;
    // Writes digit i. Leading digits equal to their defaults are not stored; after the first
    // that differs, every digit not stored yet takes its default.
    void SetFlag(int i, int digit);
    // With a value below 0 the digit at the position; else writes it and gives -1. A position
    // outside 0-3 gives -1 and writes nothing.
    int FlagDigit(int position, int value);

    // Every property as the views read it: the alignment normalised, the scale as a number and
    // the effective total mode.
    QoColumnSpec GetProperties() const;
    // Writes every property; the value type before the digits, whose defaults depend on it.
    void SetProperties(const QoColumnSpec& spec);
};

// "LEFT", "RIGHT" or "MID" compared without case; anything else "LEFT".
QString NormalizeAlignment(const QString& text);

// Helpers on a column list.
int AddFormColumn(QList<CQoFormFormula>& list, int nType, int nFact, int nLess, int nMore, const QString& sFormula);
int InsertFormColumn(QList<CQoFormFormula>& list, int index, int nType, int nFact, const QString& sFormula);
int ShownColumnCount(const QList<CQoFormFormula>& list);
