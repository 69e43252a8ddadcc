#include "accounts/AccountingHooks.h"
#include "accounts/CCerCls.h"
#include "accounts/CCwBz.h"
#include "accounts/CCwPrjDlg.h"
#include "accounts/CQoPrj.h"
#include "accounts/CwDataType.h"
#include "codetables/CQodw.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordTransfer.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

#include <QApplication>

int CCwDataType::ChangeUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source)
{
    if (!target || !source)
        return 0;
    // The module's tables in the order they are carried; the voucher classes are shared by the
    // data file and are merged rather than carried per unit. The ledger tables are the
    // ledger's, which sits above this module and lists them itself.
    QList<CQoTable> tables;
    if (m_moduleId == QoModuleAccounting)
        tables << CQoTable{0, CCwBz()} << CQoTable{1, CQodw()} << CQoTable{0, CCerCls()};
    tables << CQoTable{m_moduleId, CQoPrj()};
    QList<CQoTable> ledger;
    GetLedgerServices().GetLedgerTables(m_moduleId, ledger);
    for (const int book : {m_moduleId, m_moduleId == QoModuleAccounting ? 11 : -1}) {
        for (const CQoTable& table : std::as_const(ledger)) {
            if (table.nTab == book)
                tables << table;
        }
    }
    for (const CQoTable& table : std::as_const(tables)) {
        const bool carried = dynamic_cast<const CCerClsTable*>(&table.record.TableClass())
            ? CCerCls().UpdateReferences(target, source)
            : UpdateReferences(table.record, table.nTab, targetUnit, target, sourceUnit, source);
        if (!carried)
            return 0;
    }
    return 1;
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
