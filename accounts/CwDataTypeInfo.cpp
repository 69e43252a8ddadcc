#include "accounts/AccountingChecks.h"
#include "accounts/CwDataType.h"
#include "accounts/ModuleStepHooks.h"

int CCwDataType::UpgradeDataFile(CQodbs* db, int, int)
{
    return UpgradeAccountingBooks(db, m_moduleId);
}

int CXmDataType::CopyBooksFrom(CQodbs* target, CQodbs* source)
{
    return CopyAccountingBooks(target, source, m_moduleId);
}

int CCwDataType::TableStep(int step, const QString& text, const QVariant& value, const QString& text2, QString& out,
                           const QList<int>&)
{
    return AnswerAccountingTableStep(m_moduleId, IsEnabled(), step, text, value, text2, out);
}

int CCwDataType::CheckUnitPeriod(CQodbs* db, const QString& unit, const QString& period, QString& out)
{
    return CheckAccountingUnitPeriod(db, m_moduleId, unit, period, out);
}

int CCwDataType::UnitStatusValue(CQodbs* db, const QString& period, int column, QString& out)
{
    return AccountingUnitStatusValue(db, m_moduleId, period, column, out);
}

void CCwDataType::ReportDataInfo(CQodbs* db, const QString& unit, const QString& year, const QString& month,
                                 int& logNo, int& rightCode, QString& caption, QList<VRLDATAINFO>& rows)
{
    ReportAccountingDataInfo(db, m_moduleId, unit, year, month, logNo, rightCode, caption, rows);
}
