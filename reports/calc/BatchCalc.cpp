/*
 * Computes stored report tables in bulk, or sums them up from the leaf units, and counts what was
 * saved. RunReportBatch hands the work to runBatch, which loops over reports, sub-tables, units
 * and hosts, and then adds the closing message. One loaded report object is reused for all tables
 * of a report, so its cell texts are set back to the master's before each calculation. Database
 * errors are collected as messages along the way, and the way the run ended decides whether a
 * closing message follows.
 */
#include "reports/calc/BatchCalc.h"

#include "calculator/CaculateChild.h"
#include "calculator/ReportServices.h"
#include "codetables/CQodw.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/NumberText.h"
#include "reports/calc/CalculationRun.h"
#include "reports/model/CQobb.h"
#include "reports/model/CQobbPsdCheck.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"

namespace {

// Replaces the number cells of the computed table by the sums of the leaf units' stored
// values; text cells and cells without a number format keep what was computed.
bool sumLeafUnits(CQobb& bb, CQodbs* db, const QList<CQords>& leaves, const QString& host, int nNo,
                  const QString& sSubNo)
{
    // Kept apart from the table because loading each leaf overwrites bb.cellTexts; the sums are
    // put back at the end. Without leaves the computed values stay.
    QStringList sums = bb.cellTexts;
    for (QString& text : sums)
        text = GetCellPartVisible(text, 3);
    bool first = true;
    for (const CQords& leaf : leaves) {
        if (LoadReportSubTable(bb, leaf.GetCode(), host, nNo, sSubNo, true, db) < 0)
            return false;
        for (int i = 0; i < sums.size() && i < bb.cellTexts.size(); ++i) {
            if (i >= bb.numFormats.size() || bb.numFormats.at(i).first < 0)
                continue;
            const QString& loaded = bb.cellTexts.at(i);
            if (!IsNumberText(loaded, -1, -1) || !IsNumberText(sums.at(i), -1, -1))
                continue;
            // The computed value gives way to the first leaf's number instead of being added to
            // it: computed 12 with leaves 5 and 8 becomes 5, then 13.
            if (first)
                sums[i].clear();
            sums[i] = DoubleToText(StrToDouble(sums.at(i)) + StrToDouble(loaded));
        }
        first = false;
    }
    bb.cellTexts = sums;
    return true;
}

// The run without its closing message; a failure's error goes to errors.
QoBbBatchEnd runBatch(CQodbs* db, const QoBbBatch& batch, int& stored, QoToldMessages& errors)
{
    const auto keepDbError = [&errors](CQodbs* failed) {
        errors << CQoToldMessage{QoMsgKind::Error, failed->GetLastError()};
    };
    stored = 0;
    CQodw unitRecord;
    QList<CQords> units;
    if (CQordsSql::Select(unitRecord, db, 0, QString(), &units) < 0) {
        keepDbError(db);
        return QoBbBatchEnd::Failed;
    }
    // The run gets a default unit record in front, so units 01 and 02 make three passes. The plain
    // list stays as read, because the leaves are looked up in it.
    QList<CQords> runUnits = units;
    runUnits.prepend(CQodw());
    const QString dataFile = db->GetDataFileName(true);

    for (const int nNo : batch.reports) {
        QStringList subTables;
        if (!batch.subNo.isEmpty()) {
            subTables << batch.subNo;
        } else {
            CBbInfo7 entry;
            QList<CQords> rows;
            if (CQordsSql::Select(entry, db, 0, QStringLiteral("Where nNo=%1 And sSubNo<>''").arg(nNo), &rows) < 0) {
                keepDbError(db);
                return QoBbBatchEnd::Failed;
            }
            for (const CQords& row : rows)
                subTables << row.GetStr(CBbInfo7::ColSubNo);
        }
        CQobb bb;
        const int loaded = LoadReport(bb, QString(), QString(), nNo, QString(), false, db);
        if (loaded < 0) {
            keepDbError(db);
            return QoBbBatchEnd::Failed;
        }
        // A report that is not found, or has no sub-tables, is passed over without a message.
        if (loaded == 0 || subTables.isEmpty())
            continue;
        // Calculation writes into bb.cellTexts, so this copy is needed to start each unit and host
        // from the master again.
        const QStringList masterTexts = bb.cellTexts;
        bool passwordChecked = false;
        for (const QString& sSubNo : subTables) {
            // The period filter and the directory names matter only when calculating; a summing
            // run takes every sub-table in the list.
            if (!batch.sumByUnit && !SubTableInPeriod(sSubNo, batch.periodFilter))
                continue;
            if (!batch.sumByUnit && LoadReportDirectoryNames(bb, nNo, sSubNo, db) < 0) {
                keepDbError(db);
                return QoBbBatchEnd::Failed;
            }
            const QString path = QStringLiteral("%1\\%2\\%3").arg(dataFile).arg(nNo).arg(sSubNo);
            for (const CQords& unit : runUnits) {
                const QString unitCode = unit.GetCode();
                // The report's write password is asked once, before its first table is computed.
                if (!passwordChecked) {
                    // A refusal ends the whole batch, not just this report. The flag is reset per
                    // report, so each report asks for its own password.
                    if (!bb.CheckPassword(0, nullptr, ReportPasswordLabel(nNo, bb.sMasterName)))
                        return QoBbBatchEnd::Unfinished;
                    passwordChecked = true;
                }
                QStringList hosts;
                if (ListSecondaryHosts(bb, db, unitCode, QString(), batch.tables, hosts) < 0) {
                    // Unlike the failed reads above, this ends as Unfinished, so the closing
                    // message with the count follows the error.
                    keepDbError(db);
                    return QoBbBatchEnd::Unfinished;
                }
                QList<CQords> leaves;
                if (batch.sumByUnit)
                    unitRecord.SelectByCode(unitCode, units, 4, &leaves);
                for (const QString& host : hosts) {
                    bb.cellTexts = masterTexts;
                    if (!CalculateReportForUnit(bb, unitCode, host, path))
                        break;
                    if (batch.sumByUnit && !sumLeafUnits(bb, db, leaves, host, nNo, sSubNo)) {
                        keepDbError(db);
                        return QoBbBatchEnd::Failed;
                    }
                    if (SaveReportSubTable(bb, unitCode, host, nNo, sSubNo, batch.sumByUnit, db) != 1) {
                        keepDbError(db);
                        return QoBbBatchEnd::Unfinished;
                    }
                    // Counts tables, not reports: one report with 2 sub-tables, 3 passes over
                    // units and one host each gives 6.
                    ++stored;
                }
            }
        }
    }
    return QoBbBatchEnd::Finished;
}

} // namespace

bool SubTableInPeriod(const QString& sSubNo, const QString& filter)
{
    // An empty filter lets every sub-table through.
    if (filter.isEmpty())
        return true;
    QStringList decoded;
    if (!GetReportServices()->DecodeReportPeriod(decoded, sSubNo) || decoded.size() < 4)
        return true;
    // The period's start and end are cut to the filter's length and compared as text, which works
    // because year, month and day stand in that order. For 20230101 to 20230331 the filter
    // "202303" passes, while "202304" does not, since 202303 is smaller.
    const qsizetype length = filter.size();
    return !(decoded.at(2).left(length) > filter || decoded.at(3).left(length) < filter);
}

QoBbBatchEnd RunReportBatch(CQodbs* db, const QoBbBatch& batch, int& stored, QoToldMessages* messages)
{
    // Messages are gathered even if the caller passes no list. A given list is replaced, not
    // extended.
    QoToldMessages told;
    const QoBbBatchEnd end = runBatch(db, batch, stored, told);
    if (end != QoBbBatchEnd::Failed)
        told << BatchEndMessage(batch.sumByUnit, end, stored);
    if (messages)
        *messages = told;
    return end;
}

CQoToldMessage BatchEndMessage(bool sumByUnit, QoBbBatchEnd end, int stored)
{
    // Any end other than Finished yields an error with the same wording. The count stands on a
    // line of its own before the verdict.
    const bool finished = end == QoBbBatchEnd::Finished;
    QString text = sumByUnit ? QStringLiteral("一共成功按核算单位汇总了%1张报表。\n").arg(stored)
                             : QStringLiteral("一共成功计算了%1张报表。\n").arg(stored);
    if (sumByUnit)
        text += finished ? QStringLiteral("报表汇总完毕！") : QStringLiteral("报表未汇总完！");
    else
        text += finished ? QStringLiteral("报表计算完毕！") : QStringLiteral("报表未计算完！");
    return {finished ? QoMsgKind::Info : QoMsgKind::Error, text};
}
