/*
 * Fills the template dialog's combos from the digit texts and asks for the voucher month. The
 * three fillers share one helper that turns a digit-to-text function into items. The month
 * question is handed to the generation as a callback, so that code can ask without knowing the
 * window.
 */
#include "vouchers/AutTemplateWindows.h"

#include "codetables/CVrlMonth.h"
#include "controls/dialogs/CheckListDlg.h"
#include "foundation/util/DateText.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleIds.h"
#include "vouchers/AutCerDlg.h"
#include "vouchers/AutGenerate.h"
#include "vouchers/AutTemplates.h"

#include <QComboBox>
#include <QStringList>

#include <functional>

namespace {

void fillDigitCombo(QComboBox* combo, const std::function<QString(int)>& text)
{
    if (!combo)
        return;
    combo->clear();
    for (int d = 0; d < 3; ++d) {
        const QString t = text(d);
        // The first empty text ends the list, so item index and digit stay equal.
        if (t.isEmpty())
            break;
        combo->addItem(QStringLiteral("%1 %2").arg(d).arg(t));
    }
}

} // namespace

void FillTemplateKindCombo(QComboBox* combo)
{
    fillDigitCombo(combo, GetTemplateKindText);
}

void FillUseTimeCombo(QComboBox* combo)
{
    fillDigitCombo(combo, GetUseTimeText);
}

void FillBalanceModeCombo(QComboBox* combo, int kind)
{
    fillDigitCombo(combo, [kind](int d) { return GetBalanceModeText(kind, d); });
}

bool AskVoucherMonth(CQodbs* db, QString& date, QString& month)
{
    const int year = GetClosedYear();
    QStringList months;
    for (int m = GetClosedMonth() + 1; m <= 12; ++m)
        months << QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    // With October 2023 closed the list holds 202311, 202312 and then 202401 to 202412; with
    // December closed the first loop adds nothing.
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("%1%2").arg(year + 1, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    QStringList entries;
    for (const QString& m : std::as_const(months))
        entries << FormatDateText(m);
    // entries runs parallel to months, so the chosen index picks the month directly.
    const int chosen = ShowCheckListDlg(QString(), QStringLiteral("即将生成的凭证所在的月份"), entries, 0);
    if (chosen < 0 || chosen >= months.size())
        return false;
    month = months.at(chosen);
    date = CVrlMonth(db, QoModuleAccounting, month.left(4)).GetPeriodDate(month, true);
    return !date.isEmpty();
}

void InstallTransferTemplates()
{
    InstallTransferTemplateServices();
    InstallTemplateDialog();
    SetVoucherMonthQuestion(AskVoucherMonth);
}
