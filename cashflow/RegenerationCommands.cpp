/*
 * Runs the regeneration and deletion operations for an operator. Each command makes its access
 * checks first and returns 0 when one fails, then passes its operation to askAndShow, which
 * repeats it as its questions are answered and shows the final report.
 */
#include "cashflow/RegenerationCommands.h"

#include "cashflow/CashFlowGeneration.h"
#include "cashflow/CashFlowLinks.h"
#include "cashflow/DifferenceRegeneration.h"
#include "codetables/CQodw.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"

#include <functional>

namespace {

// Asks the operation's questions until it is done or declined, then shows its report.
int askAndShow(const std::function<int(CQoQuestion&, QString*)>& operation)
{
    // One question object serves all the attempts, so consent given after the first run is there
    // for the next. An empty report shows no message, even when the result is 0.
    CQoQuestion question;
    QString report;
    const int done = AskAndRetry(question, [&] { return operation(question, &report); });
    if (!report.isEmpty())
        QoShowMessage(report, done ? QoMsgKind::Info : QoMsgKind::Error);
    return done;
}

} // namespace

int RunCashFlowRegeneration(CQodbs* db, const CQoVoucherRange& range)
{
    if (!CheckUnitAccess(range.unit, true) || !CheckAllCashFlowLinks(db))
        return 0;
    return askAndShow([&](CQoQuestion& question, QString* report) {
        return RegenerateCashFlowRecords(db, range, question, report);
    });
}

int RunDifferenceRegeneration(CQodbs* db, const CQoVoucherRange& range)
{
    if (!CheckUnitAccess(QString(), true))
        return 0;
    return askAndShow([&](CQoQuestion& question, QString* report) {
        return RegenerateDifferenceRecords(db, range, question, report);
    });
}

int RunDifferenceDeletion(CQodbs* db)
{
    if (!CheckUnitAccess(QString(), true))
        return 0;
    return askAndShow([&](CQoQuestion& question, QString* report) { return DeleteAllDifferenceRecords(db, question, report); });
}
