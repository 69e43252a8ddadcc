#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class CQodbs;

// What the accounting modules hand on to subsystems above them that are installed at start-up,
// and the modules' answers that go through them.

// A table step of the standard-interface exports (data exchange), for the module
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

// A connection handed to a module's table step.
QVariant QoConnectionValue(CQodbs* db);

// The table steps of the module (CQoDataType::TableStep): 12 the tables that keep account codes,
// with their column prefix; 14 whether the year can be carried forward (month 12 or later in
// text2); 15 the period-end checks of one unit (text2 "unit\nperiod"), only of an enabled module;
// 32 the unit overview's columns; 33 the value of one of them (text2 the period and the column
// number) on the connection in value (QoConnectionValue; none: the open data file). The
// standard-interface exports (3-5, 20, 22, 34) go to the handler above; any other step is one
// the module does not handle (1, out unchanged).
int AnswerAccountingTableStep(int moduleId, bool enabled, int step, const QString& text, const QVariant& value,
                              const QString& text2, QString& out);
// The module's part of the repair of an older data file, through the upgrade handler; 1 when
// there is none.
int UpgradeAccountingBooks(CQodbs* db, int moduleId);
// The module's books copied into a target, through the books' copy handler; 0 when there is none.
int CopyAccountingBooks(CQodbs* target, CQodbs* source, int moduleId);
