#pragma once

#include "documents/QoDoc.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// How chosen cells of a report are distributed over the organisation units in one reporting
// period ("报表数据分布表"): one row per unit, one column per cell, a totals row over number
// cells that counts a unit listed under its parent only once. The report data is read only
// through the report services. Conditions: report number, period (sub-table number), unit
// code, report name, then one "name,alignment,decimals,format" per cell.
class CQobbDwDoc : public CQoDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 995;

    CQobbDwDoc() = default;

    int ApplyConditions(QStringList conditions) override;
    void BeforeLoad() override;
    void QueryRows() override;
    void DefineVariables() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    void SaveConditions() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    void DefineHeadNotes(CQoFormList& form) override;
    void AddRowToTotals(const QStringList& row, QList<double>& sums) override;

    // One column per chosen cell.
    void AddCellColumns(CQoFormList& form) const;

    int ReportNumber() const { return m_report; }
    QString Period() const { return m_period; }
    QString ReportName() const { return m_reportName; }
    const QStringList& CellNames() const { return m_cells; }
    QString ListKey() const { return m_listKey; }
    int ByPeriod() const { return m_byPeriod; }

protected:
    int m_report = 0;
    QString m_period;
    QString m_reportName;
    QStringList m_cells;
    QList<int> m_alignments;
    QList<QPair<int, int>> m_formats;
    QString m_listKey;
    int m_byPeriod = 0;
};

// The same cells of one unit over every reporting period; no totals row.
class CQobbTimeDoc : public CQobbDwDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 996;

    CQobbTimeDoc() { m_byPeriod = 1; }
    void QueryRows() override;
    void DefineColumns(CQoFormList& form) override;
};

// A cell condition "name,alignment,decimals,format": the name letters then digits (a cell
// such as "B5"), the three numbers integers. False, with nothing taken, otherwise.
bool ParseReportCellCondition(const QString& text, QString& name, int& alignment, int& decimals, int& format);
