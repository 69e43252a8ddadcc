#include "documents/DocCalculator.h"

#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

bool CQoDocCalculator::GetVariable(const QString& name, QString& value, int& type)
{
    for (const QoRowVariable& v : variables) {
        if (v.name == name) {
            value = v.value;
            type = v.type;
            return true;
        }
    }
    return CCaculate::GetVariable(name, value, type);
}

bool CQoDocCalculator::CallFunction(const QString& name, const QString& args, QString& value, int& type)
{
    if (CQoApp* app = GetQoApp()) {
        const int answer = app->CallModuleFunction(this, name, args, value, type);
        if (answer == 1)
            return true;
        if (answer != 0) {
            if (errorCode == 0)
                errorCode = -7;
            return false;
        }
    }
    return CCaculate::CallFunction(name, args, value, type);
}

void CQoDocCalculator::CopyContextTo(CCaculate& target) const
{
    if (auto* doc = dynamic_cast<CQoDocCalculator*>(&target)) {
        doc->unitCode = unitCode;
        doc->dataFile = dataFile;
        doc->variables = variables;
    }
}

std::unique_ptr<CCaculate> CQoDocCalculator::NewCalculator() const
{
    return std::make_unique<CQoDocCalculator>();
}

bool CQoDocCalculator::ConnectDataFile(const QString& file)
{
    dataFile = file;
    return true;
}

void CQoDocCalculator::SetVariableValue(int index, const QString& value)
{
    if (index >= 0 && index < variables.size())
        variables[index].value = value;
}
