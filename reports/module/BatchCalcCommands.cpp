/*
 * Runs the calculation of reports and their summing by unit from the catalogue's menu commands.
 * OnCommand leads both into RunBatch, which checks rights and unit access, turns the tree item
 * into a report key and fills a QoBbBatch with the report numbers, the sub-table and the period
 * filter. The operator then agrees, either through a question or by accepting the period dialog,
 * before RunReportBatch gets the batch. Every refusal on the way is a plain return, so nothing is
 * calculated until the last check has passed. The paste commands go to PasteReport instead.
 */
#include "reports/module/BbDataType.h"

#include "codetables/CQodw.h"
#include "controls/app/CommandIds.h"
#include "controls/dialogs/WaitWnd.h"
#include "documents/DateDlg.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/OperatorMessages.h"
#include "reports/calc/BatchCalc.h"
#include "reports/storage/BbTables.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleIds.h"
#include "shell/QoApp.h"

#include <QApplication>

namespace {

bool hasReportRight(int right)
{
    CQoApp* app = GetQoApp();
    return app && app->CheckModuleRight(QoModuleReports, right, 0);
}

} // namespace

bool CBbDataType::AskBatchPeriod(QString& filter)
{
    CQoDateDlg dlg(GetAppDb(), QApplication::activeWindow());
    dlg.m_title = QStringLiteral("计算所有报表");
    dlg.m_prompt = QStringLiteral("报告期");
    dlg.m_showMonth = 1;
    dlg.m_showDay = 1;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QoPeriodMembers& p = dlg.m_period;
    filter = p.year;
    // The parts are joined without separators: "2024", "03" and "15" give "20240315". A day
    // without a month is dropped, and without a year the filter stays empty.
    if (!p.year.isEmpty() && !p.month.isEmpty()) {
        filter += p.month;
        if (!p.day.isEmpty())
            filter += p.day;
    }
    return true;
}

void CBbDataType::RunBatch(QTreeWidgetItem* item, bool sumByUnit)
{
    if (sumByUnit && !hasReportRight(5)) {
        QoShowMessage(QStringLiteral("你没有报表汇总权！"), QoMsgKind::Error);
        return;
    }
    // This check runs for both commands, so summing needs right 4 as well as right 5.
    if (!hasReportRight(4)) {
        QoShowMessage(sumByUnit ? QStringLiteral("你没有报表子表编辑！") : QStringLiteral("你没有报表子表编辑、计算权！"),
                      QoMsgKind::Error);
        return;
    }
    if (!CheckUnitAccess(QString(), true))
        return;
    CQoApp* app = GetQoApp();
    CQodbs* db = app ? app->GetDb() : nullptr;
    QStringList key;
    // A null item makes the parser take the selected tree item. On the module node the key comes
    // back empty with depth 0, which gives nNo -1 and means the whole catalogue below.
    const int depth = ParseReportTreePath(key, item);
    if (!db || depth < 0)
        return;
    int nNo = -1;
    QString sSubNo;
    BuildReportKey(key, nNo, sSubNo);

    QoBbBatch batch;
    batch.sumByUnit = sumByUnit;
    batch.subNo = sSubNo;
    QString question;
    if (depth == 0) {
        if (!ListReportNumbers(db, batch.reports)) {
            QoShowMessage(db->GetLastError(), QoMsgKind::Error);
            return;
        }
        const int reports = int(batch.reports.size());
        if (reports == 0) {
            QoShowMessage(sumByUnit ? QStringLiteral("无报表可汇总！") : QStringLiteral("无报表可计算！"), QoMsgKind::Error);
            return;
        }
        // Here the accepted period dialog stands for the consent: question stays empty and the
        // yes/no step below is skipped.
        if (!sumByUnit) {
            if (!AskBatchPeriod(batch.periodFilter))
                return;
        } else {
            question = reports == 1 ? QStringLiteral("你是要按核算单位汇总“表%1”的所有子表吗？").arg(batch.reports.first())
                                    : QStringLiteral("你是要按核算单位汇总所有报表吗？");
        }
    } else {
        batch.reports << nNo;
        if (sumByUnit) {
            question = sSubNo.isEmpty() ? QStringLiteral("你是要按核算单位汇总“表%1”的所有子表吗？").arg(nNo)
                                        : QStringLiteral("你是要按核算单位汇总“表%1\\%2”吗？").arg(nNo).arg(sSubNo);
        } else {
            CBbInfo7 entry;
            if (entry.SelectReportRows(db, nNo, QString(), QString(), QString()) <= 0)
                return;
            const QString name = entry.GetStr(CBbInfo7::ColName);
            // The name and sub-table number go in through one arg call, so a percent sign within
            // the name is not taken for a place marker.
            question = sSubNo.isEmpty() ? QStringLiteral("你是要计算“%1(%2)”的所有子表吗？").arg(nNo).arg(name)
                                        : QStringLiteral("你是要计算“%1(%2)\\%3”吗？").arg(nNo).arg(name, sSubNo);
        }
    }
    if (!question.isEmpty() && QoAskQuestion(question, QoMsgYesNoCancel) != QoAnswerYes)
        return;
    // app cannot be null here, because db was obtained through it and a null db has already
    // returned.
    app->GetTables(batch.tables);
    int stored = 0;
    QoToldMessages messages;
    {
        // The inner block destroys the wait window before the messages are shown.
        CQoWaitWnd wait;
        RunReportBatch(db, batch, stored, &messages);
    }
    ShowToldMessages(messages);
}

void CBbDataType::CalculateReports(QTreeWidgetItem* item)
{
    RunBatch(item, false);
}

void CBbDataType::SumReportsByUnit(QTreeWidgetItem* item)
{
    RunBatch(item, true);
}

int CBbDataType::OnCommand(int commandId, int)
{
    switch (commandId) {
    case kBbCmdCalculate:
        CalculateReports(nullptr);
        return 0;
    case kBbCmdSumByUnit:
        SumReportsByUnit(nullptr);
        return 0;
    case QoCmd::Paste:
        PasteReport(0, nullptr);
        return 0;
    case kBbCmdPasteStructure:
        PasteReport(1, nullptr);
        return 0;
    default:
        // 1 tells the caller that the command was not handled here; handled ones answer 0, even if
        // the operator cancelled.
        return 1;
    }
}
