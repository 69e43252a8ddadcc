/*
 * Answers the table steps of the accounting modules, some from the account checks and some through
 * handlers that another subsystem installs at run time. Each handler lives in a static reached
 * through an accessor, and its setter swaps it and returns the former one, so a caller can put
 * that back. An empty handler has a neutral answer that differs by hook: 1 for a step or an
 * upgrade, 0 for copying books.
 */
#include "accounts/ModuleStepHooks.h"

#include "accounts/AccountingChecks.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/util/NumberText.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleIds.h"

#include <utility>

namespace {

// The table-step requests the accounting modules answer.
enum {
    kStepInterfaceText = 3,
    kStepTextExport = 4,
    kStepAuditExport = 5,
    kStepTableRoles = 12,
    kStepYearEndReady = 14,
    kStepUnitChecks = 15,
    kStepXmlExport = 20,
    kStepXmlExportVariant = 22,
    kStepStatusColumns = 32,
    kStepStatusValue = 33,
    kStepXml2004Export = 34,
};

// The static inside the function is built on first use, so a setter may run while other source
// files are still initialising their own statics.
QoModuleStepHandler& exchangeHandler()
{
    static QoModuleStepHandler handler;
    return handler;
}

QoModuleUpgradeHandler& upgradeHandler()
{
    static QoModuleUpgradeHandler handler;
    return handler;
}

QoModuleBooksCopyHandler& booksCopyHandler()
{
    static QoModuleBooksCopyHandler handler;
    return handler;
}

QoSettledAccountsCheck& settledCheck()
{
    static QoSettledAccountsCheck check;
    return check;
}

QString bookTable(int book)
{
    return QStringLiteral("CWBOOK%1").arg(book);
}

// A value that holds no pointer, or a null one, falls back to the application's connection and
// then to GetQoDb, so the result can still be null.
CQodbs* connectionOf(const QVariant& value)
{
    if (auto* db = static_cast<CQodbs*>(value.value<void*>()))
        return db;
    CQodbs* open = GetAppDb();
    return open ? open : GetQoDb();
}

} // namespace

QVariant QoConnectionValue(CQodbs* db)
{
    // The pointer must be stored as void*, the type connectionOf reads back. The variant carries
    // the address alone and does not own the connection.
    return QVariant::fromValue(static_cast<void*>(db));
}

QoModuleStepHandler SetDataExchangeStepHandler(QoModuleStepHandler handler)
{
    return std::exchange(exchangeHandler(), std::move(handler));
}

QoModuleUpgradeHandler SetAccountingUpgradeHandler(QoModuleUpgradeHandler handler)
{
    return std::exchange(upgradeHandler(), std::move(handler));
}

QoModuleBooksCopyHandler SetBooksCopyHandler(QoModuleBooksCopyHandler handler)
{
    return std::exchange(booksCopyHandler(), std::move(handler));
}

int UpgradeAccountingBooks(CQodbs* db, int moduleId)
{
    return upgradeHandler() ? upgradeHandler()(db, moduleId) : 1;
}

int CopyAccountingBooks(CQodbs* target, CQodbs* source, int moduleId)
{
    return booksCopyHandler() ? booksCopyHandler()(target, source, moduleId) : 0;
}

QoSettledAccountsCheck SetSettledAccountsCheck(QoSettledAccountsCheck check)
{
    return std::exchange(settledCheck(), std::move(check));
}

const QoSettledAccountsCheck& GetSettledAccountsCheck()
{
    // The reference is to the installed function itself, so it follows a later replacement. It may
    // be empty, and calling an empty std::function throws, so test it first.
    return settledCheck();
}

int AnswerAccountingTableStep(int moduleId, bool enabled, int step, const QString& text, const QVariant& value,
                              const QString& text2, QString& out)
{
    // The exports and imports belong to the data exchange above the module; without it the
    // step is one the module does not handle.
    const auto forward = [&](const QoModuleStepHandler& handler) {
        return handler ? handler(moduleId, step, text, value, text2, out) : 1;
    };
    switch (step) {
    case kStepTextExport:
    case kStepXml2004Export:
        // These two exports exist for one module; another answers 1 and leaves out alone. The four
        // steps below are forwarded whatever the module.
        return moduleId == QoModuleAccounting ? forward(exchangeHandler()) : 1;
    case kStepInterfaceText:
    case kStepAuditExport:
    case kStepXmlExport:
    case kStepXmlExportVariant:
        return forward(exchangeHandler());
    case kStepTableRoles:
        // Only the module's book exists yet among the tables that keep account codes.
        out += bookTable(moduleId) + QStringLiteral("\tK\n");
        return 1;
    case kStepYearEndReady:
        // "12" in text2 gives 1 and "11" gives 0.
        return StrToInt(text2) >= 12 ? 1 : 0;
    case kStepUnitChecks:
        // text2 "002\n202403" is split into unit 002 and period 202403. A disabled module answers
        // 1 without being checked.
        return enabled ? CheckAccountingUnitPeriod(connectionOf(value), moduleId, text2.section(u'\n', 0, 0),
                                             text2.section(u'\n', 1, 1), out)
                       : 1;
    case kStepStatusColumns:
        if (moduleId == QoModuleAccounting) {
            // out may already hold columns, so a line break is put between them and these.
            if (!out.isEmpty())
                out += u'\n';
            out += QStringLiteral("440, 0, 0, 未做凭证/NUMBER/MID/0210/0/%1-0"
                                  "\n440, 0, 0, 凭证未核/NUMBER/MID/0210/0/%1-1"
                                  "\n440, 0, 0, 期初不平/NUMBER/MID/0210/0/%1-2"
                                  "\n440, 0, 0, 期末不平/NUMBER/MID/0210/0/%1-3")
                       .arg(moduleId);
        } else {
            out += QStringLiteral("\n440, 0, 0, 出纳会计期初不平/NUMBER/MID/0210/0/%1-0"
                                  "\n440, 0, 0, 出纳会计期末不平/NUMBER/MID/0210/0/%1-1")
                       .arg(moduleId);
        }
        return 1;
    case kStepStatusValue:
        // The first six characters are the period and the rest the column: "2024032" asks for
        // column 2 of 202403.
        return AccountingUnitStatusValue(connectionOf(value), moduleId, text2.left(6), StrToInt(text2.mid(6)), out);
    default:
        return 1;
    }
}
