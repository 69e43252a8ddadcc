#pragma once

#include "shell/ModuleIds.h"
#include "shell/QoDataType.h"

// The five module data types of the product. Each module's own subsystem fills its class (on
// the template module base of the documents); here each one only names itself, so the
// function tree shows its branch.

// A module folder above the shell installs the maker of its own data type at start-up; the
// product then registers that class in place of the stand-in of the module.
using QoDataTypeMaker = CQoDataType* (*)();
void SetDataTypeMaker(int moduleId, QoDataTypeMaker maker);
// A new object of the installed class of the module, else of its stand-in below.
CQoDataType* MakeDataType(int moduleId);

// 管理, as it stands while the management module is not installed: the system tables only.
class CQoSysDataType : public CQoDataType {
public:
    void RegisterTemplates() override;
    // The system tables: operators, rights, disabled menus, the log, the identity row and
    // the system parameters.
    void GetTables(QList<CQoTable>& out) override;
};

// 会计账务, as it stands while the accounting module is not installed.
class CZwStandInDataType : public CQoDataType {
public:
    void RegisterTemplates() override;
};

// 出纳账务, as it stands while the accounting module is not installed.
class CXmStandInDataType : public CQoDataType {
public:
    void RegisterTemplates() override;
};

// 报表, as it stands while the report module is not installed.
class CBbStandInDataType : public CQoDataType {
public:
    void RegisterTemplates() override;
};

// 预算, as it stands while the budget module is not installed.
class CZbStandInDataType : public CQoDataType {
public:
    void RegisterTemplates() override;
};
