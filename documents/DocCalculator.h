#pragma once

#include "calculator/Caculate.h"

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
// "#c1", "#c2" ... and "#qoorder", the document's unit, and every function the registered
// modules answer (the accounting functions come that way).
class CQoDocCalculator : public CCaculate {
public:
    // Answers a variable of the row with the cell's value itself, so a text holding a quote
    // needs no quoting.
    bool GetVariable(const QString& name, QString& value, int& type) override;
    bool CallFunction(const QString& name, const QString& args, QString& value, int& type) override;
    void CopyContextTo(CCaculate& target) const override;
    std::unique_ptr<CCaculate> NewCalculator() const override;

    // Binds the calculator to the data file the formulas read; false when it cannot.
    virtual bool ConnectDataFile(const QString& dataFile);

    QString unitCode;
    QString dataFile;
    QList<QoRowVariable> variables;

    void SetVariableValue(int index, const QString& value);
};
