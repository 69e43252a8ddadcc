#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class CQodbs;

// What the accounting modules hand on to subsystems above them that are installed at start-up.

// A table step of the standard-interface exports and imports (data exchange), for the module
// id: the step's answer, out receiving its text. Until the subsystem installs its handler the
// module answers such a step as one it does not handle: 1 with out unchanged.
using QoModuleStepHandler = std::function<int(int moduleId, int step, const QString& text, const QVariant& value,
                                              const QString& text2, QString& out)>;
// Each answers the handler it replaced.
QoModuleStepHandler SetDataExchangeStepHandler(QoModuleStepHandler handler);

// The accounting modules' part of the repair of an older data file (module id 1 or 2), which
// the data exchange installs: 1 done, 0 failed with the reason in the connection. Until it is
// installed the modules have nothing to upgrade. Answers the handler it replaced.
using QoModuleUpgradeHandler = std::function<int(CQodbs* db, int moduleId)>;
QoModuleUpgradeHandler SetAccountingUpgradeHandler(QoModuleUpgradeHandler handler);

// The copy of a module's books from the source data file into the target (module id 1 or 2),
// which the data exchange installs; the answer of CQoDataType::CopyBooksFrom. Until it is
// installed the module has nothing to copy (0). Answers the handler it replaced.
using QoModuleBooksCopyHandler = std::function<int(CQodbs* target, CQodbs* source, int moduleId)>;
QoModuleBooksCopyHandler SetBooksCopyHandler(QoModuleBooksCopyHandler handler);

// The check that the accounts the closing entry templates clear are settled at the end of the
// period, for the unit (empty: all); 1 settled, 0 not or unreadable, with its status word and
// finding. The vouchers install it with their templates; until then the month end and the
// accounting information do without it.
using QoSettledAccountsCheck = std::function<int(CQodbs* db, const QString& unit, const QString& period,
                                                 QString& status, QString& message)>;
QoSettledAccountsCheck SetSettledAccountsCheck(QoSettledAccountsCheck check);
const QoSettledAccountsCheck& GetSettledAccountsCheck();
