/*
 * Evaluates column formulas against one table row: the row's own variables are searched first, and
 * the rest goes to the accounting calculator.
 */
#include "documents/DocCalculator.h"

#include "foundation/database/QoCurrentDb.h"

bool CQoDocCalculator::GetVariable(const QString& name, QString& value, int& type)
{
    // The first match wins, so a row variable hides one of the same name in the base class.
    for (const QoRowVariable& v : rowVariables) {
        if (v.name == name) {
            value = v.value;
            type = v.type;
            return true;
        }
    }
    return CCaculateChild::GetVariable(name, value, type);
}

bool CQoDocCalculator::CallFunction(const QString& name, const QString& args, QString& value, int& type)
{
    return CCaculateChild::CallFunction(name, args, value, type);
}

void CQoDocCalculator::CopyContextTo(CCaculate& target) const
{
    CCaculateChild::CopyContextTo(target);
    // A target of another type receives the base context alone.
    if (auto* doc = dynamic_cast<CQoDocCalculator*>(&target)) {
        doc->dataFile = dataFile;
        doc->rowVariables = rowVariables;
    }
}

std::unique_ptr<CCaculate> CQoDocCalculator::NewCalculator() const
{
    return std::make_unique<CQoDocCalculator>();
}

bool CQoDocCalculator::ConnectDataFile(const QString& file)
{
    // Kept even when no database is open, so CopyContextTo still passes it on.
    dataFile = file;
    if (!GetQoDb())
        return true;
    return CCaculateChild::ConnectDataFile(file);
}

void CQoDocCalculator::SetVariableValue(int index, const QString& value)
{
    // An index outside the row is ignored.
    if (index >= 0 && index < rowVariables.size())
        rowVariables[index].value = value;
}
