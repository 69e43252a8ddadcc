/*
 * Builds two day-bounded reports, balance ageing and fund turnover, on one shared base class. The
 * base holds the two day limits and carries them from the stored conditions through the dialog or
 * option list and back into the conditions; IsAgeing chooses captions, dialog mode and columns.
 * The derived classes supply the default period and ComputeAmounts, which hands the period, both
 * account filters and the limits to a CCwBill that fills the amounts. The limits stay text
 * throughout, and an empty one means no bound.
 */
#include "books/analysis/CwAgeDoc.h"

#include "books/analysis/CkRptView.h"
#include "books/analysis/CwFxDlg.h"
#include "codetables/PeriodChecks.h"
#include "documents/DocTemplate.h"
#include "documents/PageSet.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "shell/AppAccessors.h"
#include "views/ViewDialogs.h"

namespace {

// Positions of the day limits in the stored condition list. Both must stay below kConditionCount,
// as SaveConditions pads the list only that far.
constexpr int kPosLowerDays = 93;
constexpr int kPosUpperDays = 94;

} // namespace

// ---- Both analyses ----

QString CCwDayRangeDoc::Caption() const
{
    return IsAgeing() ? QStringLiteral("余额账龄分析表") : QStringLiteral("资金周转情况表");
}

void CCwDayRangeDoc::InitDefaults()
{
    CCkRptDoc::InitDefaults();
    dayLimits[0] = Conditions().value(kPosLowerDays);
    dayLimits[1] = Conditions().value(kPosUpperDays);
}

int CCwDayRangeDoc::AskConditions(int)
{
    CCwFxDlg dlg(m_unitCode, m_db);
    dlg.mode = IsAgeing() ? 3 : 2;
    dlg.title = Caption();
    dlg.rangeAllowed = IsAgeing() ? 0 : 1;
    PutAnalysisDialog(dlg);
    dlg.dayLimits[0] = dayLimits[0];
    dlg.dayLimits[1] = dayLimits[1];
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    dayLimits[0] = dlg.dayLimits[0];
    dayLimits[1] = dlg.dayLimits[1];
    TakeAnalysisDialog(dlg);
    return 1;
}

void CCwDayRangeDoc::SaveConditions()
{
    QStringList& c = Conditions();
    // Indexing past the end of a QStringList is not allowed, so the list is filled up first. The
    // limits go in before the base class saves.
    while (c.size() < kConditionCount)
        c << QString();
    c[kPosLowerDays] = dayLimits[0];
    c[kPosUpperDays] = dayLimits[1];
    CCkRptDoc::SaveConditions();
}

QString CCwDayRangeDoc::DayRangeText() const
{
    // Only an empty text counts as no limit; "0" is a limit, so 0 and 30 give 0～30天.
    if (!dayLimits[0].isEmpty() && !dayLimits[1].isEmpty())
        return QStringLiteral("%1～%2天").arg(dayLimits[0], dayLimits[1]);
    if (!dayLimits[0].isEmpty())
        return QStringLiteral("%1天以上").arg(dayLimits[0]);
    if (!dayLimits[1].isEmpty())
        return QStringLiteral("%1天以下").arg(dayLimits[1]);
    return QString();
}

void CCwDayRangeDoc::DefineVariables()
{
    CCkRptDoc::DefineVariables();
    SetVariable(QStringLiteral("#cw_turnover_days"), DayRangeText(),
                IsAgeing() ? QStringLiteral("余额账龄") : QStringLiteral("周转天数"));
}

void CCwDayRangeDoc::GetHeadFields(QStringList& names, QStringList& texts)
{
    CCkRptDoc::GetHeadFields(names, texts);
    const QString name = IsAgeing() ? QStringLiteral("余额账龄") : QStringLiteral("周转天数");
    // The text names the variable set in DefineVariables, so the two spellings must agree.
    InsertHeadField(names, texts, name, name + QStringLiteral("：#cw_turnover_days"));
}

int CCwDayRangeDoc::GetOptions(QList<CQoAtrib>& list)
{
    CCkRptDoc::GetOptions(list);
    const QString subject = IsAgeing() ? QStringLiteral("账龄天数") : QStringLiteral("周转天数");
    list << CQoAtrib(QStringLiteral("l"), subject + QStringLiteral("下限"), QString());
    list << CQoAtrib(QStringLiteral("u"), subject + QStringLiteral("上限"), QString());
    return int(list.size());
}

int CCwDayRangeDoc::ApplyOptions(QList<CQoAtrib>& list)
{
    if (!CCkRptDoc::ApplyOptions(list))
        return 0;
    const QString keys[2] = {QStringLiteral("l"), QStringLiteral("u")};
    for (int i = 0; i < 2; ++i) {
        const int at = FindAtribIndex(keys[i], list);
        // An option that is missing keeps the old limit, while one that is present but blank
        // clears it.
        if (at >= 0)
            dayLimits[i] = list.at(at).value.trimmed();
    }
    return 1;
}

void CCwDayRangeDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetTopNum(2);
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetName(Caption());
}

void CCwDayRangeDoc::DefineColumns(CQoFormList& form)
{
    const int left = RemoveKeyColumns(form.columns);
    AddKeyColumns(form.columns);
    // Value columns already in the form are kept and only the key columns are renewed; the
    // defaults below are for a form with none.
    if (left > 0)
        return;
    if (IsAgeing()) {
        // The balance is split into a direction and an absolute amount: -500 shows as 贷 and 500.
        // The age divides by that amount, so 30000 over 1000 gives 30 days.
        AddDefaultValueColumns(form.columns,
                               {{"余额方向/STRING/MID/0211/0/iif(%sy()>0,借,iif(%sy()<0,贷,))", 808, 0, 0},
                                {"余额/NUMBER/RIGHT/0211/0/abs(%sy())", 1616, 2, 2},
                                {"账龄(天)/NUMBER/RIGHT/0201/0/%sf()/abs(%sy())", 808, 0, 0},
                                {"一月内/NUMBER/RIGHT/0211/0/%ssly()", 1616, 2, 2},
                                {"三月内/NUMBER/RIGHT/0211/0/%sslf()", 1616, 2, 2},
                                {"半年内/NUMBER/RIGHT/0211/0/%sslfd()", 1616, 2, 2},
                                {"一年内/NUMBER/RIGHT/0211/0/%sslf(,1)", 1616, 2, 2},
                                {"两年内/NUMBER/RIGHT/0211/0/%sslfd(,1)", 1616, 2, 2},
                                {"三年内/NUMBER/RIGHT/0211/0/%sslf(,2)", 1616, 2, 2},
                                {"三年外/NUMBER/RIGHT/0211/0/%sslfd(,2)", 1616, 2, 2}});
    } else {
        // Count and days are built from the same two amounts. With an average balance of 3000, a
        // reverse turnover of 12000 and 360 days, the count is 4 and the days are 360*3000/12000 =
        // 90.
        AddDefaultValueColumns(form.columns,
                               {{"余额方向/STRING/MID/0211/0/iif(%sy()>0,借,iif(%sy()<0,贷,))", 808, 0, 0},
                                {"平均余额/NUMBER/RIGHT/0211/0/abs(%sy())", 1616, 2, 2},
                                {"反向发生额/NUMBER/RIGHT/0211/0/%sfd()", 1616, 2, 2},
                                {"周转次数/NUMBER/RIGHT/0201/0/%sfd()/abs(%sy())", 1616, 0, 2},
                                {"周转天数/NUMBER/RIGHT/0201/0/%scwrptdays()*abs(%sy())/%sfd()", 1616, 0, 0}});
    }
}

int CCwDayRangeDoc::SignedTotalKind(const QString& caption) const
{
    // 方向 is tested first because 余额方向 contains both words and would otherwise be netted as a
    // balance.
    if (caption.contains(QStringLiteral("方向")))
        return 2;
    return caption.contains(QStringLiteral("余额")) ? 1 : 0;
}

void CCwDayRangeDoc::AddRowToTotals(const QStringList& row, QList<double>& sums)
{
    AddSignedRowToTotals(row, sums);
}

// ---- The ageing ----

void CCwBookAgeDoc::InitDefaults()
{
    CCwDayRangeDoc::InitDefaults();
    if (periodFrom.isEmpty()) {
        periodTo = CompleteDateText(QString()).left(6);
        periodFrom = periodTo;
    }
    SetDefaultTitle(m_template);
}

void CCwBookAgeDoc::InitPageSettings(CQoPageSet* pageSet)
{
    CCwDayRangeDoc::InitPageSettings(pageSet);
    if (pageSet)
        pageSet->fonts[CQoPageSet::FontBody].height = -12;
}

void CCwBookAgeDoc::ComputeAmounts(CQoPeriodAmounts& amounts)
{
    QString from = periodFrom;
    QString to = periodTo;
    // Copies are expanded so that the document keeps its period as entered; the computation gets
    // only the day after the end.
    ExpandDateRange(from, to);
    CCwBill work;
    work.ComputeAgeingRows(m_db, ModuleBook(), m_unitCode, filters[0].AccountKey(), filters[1].AccountKey(),
                           NextDateText(to), includeUnreviewed != 0, dayLimits[0], dayLimits[1], amounts);
}

// ---- The fund turnover ----

void CCwTurnoverDoc::InitDefaults()
{
    CCwDayRangeDoc::InitDefaults();
    const QString year = QString::number(GetClosedYear());
    // Each end is filled on its own, so a start that is already set survives. A closed year of
    // 2023 gives 20230101 to 20231231.
    if (periodFrom.isEmpty())
        periodFrom = year + QStringLiteral("0101");
    if (periodTo.isEmpty())
        periodTo = year + QStringLiteral("1231");
    SetDefaultTitle(m_template);
}

void CCwTurnoverDoc::ComputeAmounts(CQoPeriodAmounts& amounts)
{
    // Without rangeFlag both ends start from periodTo, so 202403 alone covers that month.
    QString from = rangeFlag ? periodFrom : periodTo;
    QString to = periodTo;
    ExpandDateRange(from, to);
    CCwBill work;
    work.ComputeTurnoverRows(m_db, ModuleBook(), m_unitCode, filters[0].AccountKey(), filters[1].AccountKey(), from,
                             NextDateText(to), includeUnreviewed != 0, dayLimits[0], dayLimits[1], amounts);
}

// ---- Templates ----

CQoDocTemplate* MakeAgeingTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CCwBookAgeDoc; }, nullptr, MakeAnalysisView,
                              CCwBookAgeDoc::kTemplateKey, 1);
}

CQoDocTemplate* MakeTurnoverTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CCwTurnoverDoc; }, nullptr, MakeAnalysisView,
                              CCwTurnoverDoc::kTemplateKey, 1);
}
