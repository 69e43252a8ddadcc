#pragma once

#include "foundation/records/CQords.h"
#include "foundation/util/OperatorMessages.h"
#include "shell/QoDataType.h"

#include <QList>
#include <QString>

class CQodbs;

// One run of 报表计算 or 按核算单位汇总报表 over reports, their sub-tables, every unit and
// every secondary host code.
struct QoBbBatch {
    // 按核算单位汇总报表: number cells of every unit become the sums of its leaf units.
    bool sumByUnit = false;
    QList<int> reports;
    // One sub-table, or "" for every sub-table of each report.
    QString subNo;
    // "", a year, a year and month or a date: sub-tables whose period lies outside are skipped.
    QString periodFilter;
    // The tables of every module, where the secondary host tables are found.
    QList<CQoTable> tables;
};

// How a run ended.
enum class QoBbBatchEnd {
    Finished,
    // A password was refused, host codes could not be listed or a table could not be stored:
    // the tables stored before stay.
    Unfinished,
    // A read failed; its error is the run's only message, no closing message follows.
    Failed,
};

// Runs the batch on the open connection. No transaction is held while the operator is asked
// (passwords, a failing cell): each computed table is stored in a short transaction of its
// own. stored receives the number of tables stored. Nothing is shown: messages receives, in
// the order the operator is to see them, the error that stopped the run (the connection's),
// if any, then, unless a read failed, the closing message (BatchEndMessage).
QoBbBatchEnd RunReportBatch(CQodbs* db, const QoBbBatch& batch, int& stored,
                            QoToldMessages* messages = nullptr);

// The closing message of a run: the count, then whether every table was computed; information
// when it was, else an error.
CQoToldMessage BatchEndMessage(bool sumByUnit, QoBbBatchEnd end, int stored);

// Whether a sub-table's period overlaps the filter; numbers that do not decode always pass.
bool SubTableInPeriod(const QString& sSubNo, const QString& filter);
