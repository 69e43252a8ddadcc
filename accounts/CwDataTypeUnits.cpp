#include "accounts/CCwPrjDlg.h"
#include "accounts/CQoPrj.h"
#include "accounts/CwDataType.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

#include <QApplication>

int CCwDataType::ChangeUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source)
{
    return CarryAccountingUnitCode(m_moduleId, targetUnit, target, sourceUnit, source);
}

int CCwDataType::RunChartDialog(CCwPrjDlg& dlg)
{
    return dlg.exec();
}

namespace {

QoCashFlowItemPicker& cashFlowItemPicker()
{
    static QoCashFlowItemPicker picker;
    return picker;
}

} // namespace

void SetCashFlowItemPicker(QoCashFlowItemPicker picker)
{
    cashFlowItemPicker() = std::move(picker);
}

QString CCwDataType::ChooseCode(int kind, const QString& text)
{
    CQoApp* app = GetQoApp();
    CQodbs* db = app && app->GetDb() ? app->GetDb() : GetQoDb();
    // The cash-flow and difference items come with their own subsystem.
    if (kind == 1 || kind == 3) {
        const QoCashFlowItemPicker& picker = cashFlowItemPicker();
        return picker ? picker(db, kind == 1 ? 0 : 1, text) : text;
    }
    return PickChartCode(db, m_moduleId, kind, text, [this](CCwPrjDlg& dlg) { return RunChartDialog(dlg); });
}

QString PickChartCode(CQodbs* db, int accountType, int kind, const QString& text, const QoChartDialogRunner& run)
{
    if (kind != 0 && kind != 2)
        return text;
    if (kind == 0) {
        CCwPrjDlg dlg(db, 2, accountType, QApplication::activeWindow(), text);
        return run(dlg) == QDialog::Accepted ? dlg.Record().GetCode() : text;
    }
    // A leading group letter A to O names the auxiliary group; any other text is a code of
    // group A.
    int group = 0;
    QString code = text;
    const int letter = text.isEmpty() ? 0 : text.at(0).unicode();
    if (letter >= u'A' && letter < u'A' + kQoAuxGroups) {
        group = letter - u'A';
        code = text.mid(1);
    }
    CCwPrjDlg dlg(db, 2, 10000 + QoAccountSubjects + group, QApplication::activeWindow(), code);
    if (run(dlg) != QDialog::Accepted)
        return text;
    // The operator may have turned to another group in the dialog.
    return QChar(char16_t(u'A' + dlg.TableType() - QoAccountSubjects)) + dlg.Record().GetCode();
}
