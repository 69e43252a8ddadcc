#pragma once

#include "calculator/CaculateChild.h"

#include <QList>
#include <QString>

#include <memory>

// One variable of a row: "#c1" ... with its cell's value, or "#qoorder" with the row's number.
struct QoRowVariable {
    QString name;
    QString value;
    int type = QoFormulaText;
};

// The calculator of a table document's column formulas: the cells of the row as the variables
// "#c1", "#c2" ... and "#qoorder", the document's unit, and every function of the accounting
// calculator, which passes what it does not know to the registered modules.
class CQoDocCalculator : public CCaculateChild {
public:
    // Answers a variable of the row with the cell's value itself, so a text holding a quote
    // needs no quoting.
    bool GetVariable(const QString& name, QString& value, int& type) override;
    bool CallFunction(const QString& name, const QString& args, QString& value, int& type) override;
    void CopyContextTo(CCaculate& target) const override;
    std::unique_ptr<CCaculate> NewCalculator() const override;

    // Binds the calculator to the data file the formulas read; false when it cannot. Without an
    // open data file there is nothing to bind, and the ledger functions fail when they read.
    bool ConnectDataFile(const QString& dataFile) override;

    QString dataFile;
    QList<QoRowVariable> rowVariables;

    void SetVariableValue(int index, const QString& value);
};
