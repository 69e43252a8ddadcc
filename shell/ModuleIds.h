#pragma once

// Module ids, as every other part of the program addresses the modules.
enum QoModuleId { QoModuleManagement = 0, QoModuleAccounting = 1, QoModuleCashier = 2, QoModuleReports = 3, QoModuleBudget = 4 };
