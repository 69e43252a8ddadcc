/*
 * Answers which internal units an operator may work with and whether a code names a lowest-level
 * unit. Units are read together with their computed grants; those of the open data file are
 * cached, first in full and then as the part the current operator holds. CheckUnitAccess works
 * from that cache, while HasUnitAccess reads afresh for another operator or data file. The
 * services decide when the caches are stale, so a change of units, grants or operator has to mark
 * them there.
 */
#include "codetables/CQodw.h"
#include "codetables/QosetServices.h"
#include "codetables/UnitGrants.h"

#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"

namespace {

struct UnitCaches {
    QList<CQords> all;
    QList<CQords> granted;
};

UnitCaches& caches()
{
    static UnitCaches c;
    return c;
}

// Every internal unit of the connection in code order; negative on failure.
int readUnits(CQodbs* db, QList<CQords>& out, const QString& code = QString())
{
    // Cleared first, so a failed read does not leave earlier units in the list.
    out.clear();
    if (!db)
        return -1;
    CQodw reader;
    // A given code narrows the read to its own rows, and the grants below are then computed for
    // that code instead of the whole tree.
    const QString where = code.isEmpty() ? QString() : reader.GetCodeWhere(0, QString(), &code, 0);
    const int n = CQordsSql::Select(reader, db, 0, where, &out);
    if (n <= 0)
        return n;
    // Units whose grants cannot be computed are not read: their empty operators column
    // would open them to everybody.
    if (reader.ComputeGrantsAllOperators(db, 0, QString(), code, code.isEmpty() ? 1 : 0, &out) < 0) {
        out.clear();
        return -1;
    }
    return n;
}

// "当前操作员没有01(总部)的数据访问权！": who, then the unit ("全部单位" for all of them).
QString accessRefusal(const QString& oprCode, bool current, const CQords* unit)
{
    const QString who = current ? QStringLiteral("当前操作员") : QStringLiteral("操作员") + oprCode;
    const QString what = unit ? unit->ExpandKeyTemplate(QStringLiteral("KNO(NA)")) : QStringLiteral("全部单位");
    return who + QStringLiteral("没有") + what + QStringLiteral("的数据访问权！");
}

// The access rule over the units of a data file: no units, or a code that names none, is open
// to everybody; the empty code needs every unit held in full, a code its own unit.
bool unitAccess(const QList<CQords>& units, const QString& oprCode, bool current, const QString& code,
                QString& refusal)
{
    refusal.clear();
    if (units.isEmpty())
        return true;
    if (code.isEmpty()) {
        for (const CQords& unit : units) {
            // Only state 1 opens a unit here; one unit in another state is enough to refuse the
            // empty code.
            if (UnitGrantState(oprCode, unit.GetValue(CQodw::ColOperators).ToText()) != 1) {
                refusal = accessRefusal(oprCode, current, nullptr);
                return false;
            }
        }
        return true;
    }
    for (const CQords& unit : units) {
        if (unit.GetCode() != code)
            continue;
        if (UnitGrantState(oprCode, unit.GetValue(CQodw::ColOperators).ToText()) == 1)
            return true;
        refusal = accessRefusal(oprCode, current, &unit);
        return false;
    }
    return true;
}

// Without show the text becomes the connection's last error; with neither show nor a connection,
// only the caller's false remains.
void reportRefusal(CQodbs* db, const QString& text, bool show)
{
    if (show)
        QoShowMessage(text, QoMsgKind::Error);
    else if (db)
        db->SetErrorText(text);
}

} // namespace

int UnitGrantState(const QString& oprCode, const QString& operators)
{
    return CQoset::GetOperatorGrant(oprCode, operators);
}

bool IsOpenDataFile(const CQodbs* db)
{
    const CQodbs* open = GetQoDb();
    // With a null on either side they match only if both are null.
    if (!db || !open)
        return db == open;
    // Two connections to one data file count as the same, and names differing only in case are
    // treated as equal.
    return db == open || db->GetDataFileName(true).compare(open->GetDataFileName(true), Qt::CaseInsensitive) == 0;
}

// Keeps each unit with a nonzero state, which is wider than unitAccess: a unit may be listed here
// and still be refused there. Runs backwards so that removals do not shift unvisited entries.
int FilterUnitsHeldBy(const QString& oprCode, QList<CQords>& units)
{
    for (int i = int(units.size()) - 1; i >= 0; --i) {
        if (UnitGrantState(oprCode, units.at(i).GetValue(CQodw::ColOperators).ToText()) == 0)
            units.removeAt(i);
    }
    return int(units.size());
}

QList<CQords>* GetAllUnits()
{
    CQosetServices& services = GetQosetServices();
    if (services.IsUnitCacheStale(0)) {
        // Read into a local list, so after a failure the old cache and its stale mark are
        // unchanged and the next call tries again.
        QList<CQords> rows;
        if (readUnits(GetQoDb(), rows) < 0)
            return nullptr;
        caches().all = rows;
        services.SetUnitCacheLoaded(0);
    }
    // Points into the shared cache: a later reload replaces the contents, and changes made through
    // the pointer reach every other user.
    return &caches().all;
}

const QList<CQords>* GetGrantedUnits()
{
    CQosetServices& services = GetQosetServices();
    // Both marks must be fresh, because the granted list is a filtered copy of the full one and is
    // out of date once that is stale.
    if (!services.IsUnitCacheStale(0) && !services.IsUnitCacheStale(1))
        return &caches().granted;
    const QList<CQords>* all = GetAllUnits();
    if (!all)
        return nullptr;
    QList<CQords> granted = *all;
    FilterUnitsHeldBy(GetCurrentOperatorCode(), granted);
    caches().granted = granted;
    services.SetUnitCacheLoaded(1);
    return &caches().granted;
}

bool CheckUnitAccess(const QString& code, bool show)
{
    // Units that cannot be read cannot be shown to be open; the connection keeps the reason.
    const QList<CQords>* units = GetAllUnits();
    if (!units)
        return false;
    QString refusal;
    if (unitAccess(*units, GetCurrentOperatorCode(), true, code, refusal))
        return true;
    reportRefusal(GetQoDb(), refusal, show);
    return false;
}

bool HasUnitAccess(CQodbs* db, const QString& oprCode, const QString& code, bool show)
{
    const QString current = GetCurrentOperatorCode();
    const QString opr = oprCode.isEmpty() ? current : oprCode;
    if (!db)
        db = GetQoDb();
    // The cache holds the open data file's units and this route judges the current operator, so
    // both must match before it can be used.
    if (opr == current && IsOpenDataFile(db))
        return CheckUnitAccess(code, show);
    QList<CQords> units;
    if (readUnits(db, units, code) < 0)
        return false;
    QString refusal;
    // The comparison only selects the wording, "the current operator" or the operator's code.
    if (unitAccess(units, opr, opr == current, code, refusal))
        return true;
    reportRefusal(db, refusal, show);
    return false;
}

bool CheckLeafUnit(const QString& code, CQodbs* db)
{
    if (!db)
        return false;
    CQodw unit;
    const int answer = unit.CheckCode(db, 0, QString(), code);
    if (answer == 1)
        return true;
    // A database failure keeps its own message.
    if (answer >= 0)
        db->SetErrorText((code.isEmpty() ? QStringLiteral("这") : QStringLiteral("“%1”").arg(code)) +
                         QStringLiteral("不是一个末级单位"));
    return false;
}

bool GetUnitIn(const QString& code, CQodw& out, CQodbs* db)
{
    if (!db)
        return false;
    // The load comes first, so out passes through LoadByCode even for an empty code, although the
    // answer is then false.
    return out.LoadByCode(db, code) > 0 && !code.isEmpty();
}

bool GetUnitByCode(const QString& code, CQodw& out)
{
    return GetUnitIn(code, out, GetQoDb());
}

bool GetUnitName(QString& out, CQodbs* db, const QString& code)
{
    CQodw unit;
    const bool found = GetUnitIn(code, unit, db);
    // Cleared when nothing is found, so the caller does not keep an earlier name.
    out = found ? unit.GetName() : QString();
    return found;
}
