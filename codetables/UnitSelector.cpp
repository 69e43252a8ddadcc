/*
 * Offers the units an operator may use and checks the unit he names. The selector and the check
 * end in the record the caller hands over: its code is preselected in the combo, and an accepted
 * choice or check is written back to it. A cancelled or refused one leaves it as it was. The hooks
 * at the end put the same functions behind plain codes, so that dialogs which know only a code and
 * a connection reach them through a temporary record. InstallUnitHooks must therefore run before
 * those dialogs use the hooks.
 */
#include "codetables/UnitSelector.h"

#include "codetables/CQodw.h"
#include "codetables/CodeTrees.h"
#include "codetables/QosetServices.h"
#include "codetables/UnitGrants.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CTreeCombo.h"
#include "controls/dialogs/CheckListDlg.h"
#include "controls/lists/SelectionDlgs.h"
#include "controls/lists/UnitHooks.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"

#include <QLabel>

int FillUnitCombo(CQodw& unit, CQodbs* db, CTreeCombo* combo, const QString& oprCode, const QString& allText)
{
    if (!combo)
        return 0;
    QString selected = unit.GetCode();
    const QString current = GetCurrentOperatorCode();
    QList<CQords> rows;
    // The ready list of granted units serves only the current operator on the open data file.
    // Another operator or another connection needs the units read and his grants computed afresh.
    if ((oprCode.isEmpty() || oprCode == current) && IsOpenDataFile(db)) {
        const QList<CQords>* granted = GetGrantedUnits();
        if (!granted)
            return 0;
        rows = *granted;
    } else {
        CQodw reader;
        const QString opr = oprCode.isEmpty() ? current : oprCode;
        if (!db || CQordsSql::Select(reader, db, 0, QString(), &rows) < 0)
            return 0;
        // Without his grants the operator is offered no unit.
        if (reader.ComputeGrantsForOperator(db, 0, opr, QString(), QString(), 1, &rows) < 0)
            return 0;
        // Units held in part stay in the list too: both state 1 and state 2 of UnitGrantState
        // count as held.
        FilterUnitsHeldBy(opr, rows);
    }
    const int shown = FillCodeTreeCombo(unit, combo, nullptr, allText, QString(), &selected, rows, 2);
    // A combo that may not be changed is still filled and shows its unit, so the count returned
    // stays that of the filling and InitUnitSelector keeps the label.
    if (!GetQosetServices().AllowsUnitChoice())
        combo->setEnabled(false);
    return shown;
}

int InitUnitSelector(CQodw& unit, CQodbs* db, CTreeCombo* combo, QWidget* label, bool show, const QString& oprCode,
                     const QString& allText)
{
    if (!combo)
        return 0;
    // Stays 0 when the selector is hidden or nothing could be filled, and the label is hidden in
    // both cases.
    int result = 0;
    if (show)
        result = FillUnitCombo(unit, db, combo, oprCode, allText);
    else
        combo->hide();
    if (label) {
        if (!result) {
            // Only the label with the id UnitLabel takes the unit term of the installation; a
            // label with another id keeps its own text.
            label->hide();
        } else if (GetCtrlId(label) == QoCtrl::UnitLabel) {
            if (auto* text = qobject_cast<QLabel*>(label))
                text->setText(GetQosetServices().GetUnitTerm() + QStringLiteral("："));
        }
    }
    return result;
}

bool PickUnits(CQodw& record, CQodbs* db, int mode, const QString& oprCode, const QString& allText, QWidget* parent)
{
    // The dialog works on this copy of the code, so a cancelled dialog leaves the record
    // untouched.
    QString code = record.GetCode();
    CQoDwCheckDlg dlg(&code, db, mode, allText, oprCode, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // A code that loads no unit, such as the empty one of the all-units item, is still a valid
    // choice. The record is then set up anew and given just the code, so the caller finds the
    // choice there either way.
    if (record.LoadByCode(db ? db : GetQoDb(), code) <= 0) {
        record.InitSchema();
        record.SetCode(code);
    }
    return true;
}

bool ChooseCounterpartMark(CQodbs* db, const QString& current, const QString& vouchers, QString& code,
                           QString& name)
{
    // Emptied before the first question, because true with an empty code is the answer "take the
    // mark away". A caller has to look at the code as well as the result.
    code.clear();
    name.clear();
    if (!current.trimmed().isEmpty()) {
        const int answer =
            QoAskQuestion(QStringLiteral("合并报表：你要取消对%1的“内部交易”确认吗？\n").arg(vouchers)
                              + QStringLiteral("选择“否”表示更改内部交易单位。"),
                          QoMsgYesNoCancel);
        if (answer == QoAnswerYes)
            return true;
        if (answer != QoAnswerNo)
            return false;
    }
    const QList<CQords> units = SelectExternalUnits(db);
    QStringList entries;
    // The first entry is preselected when the current mark is not among the external units.
    int selection = 0;
    for (int i = 0; i < units.size(); ++i) {
        entries << QStringLiteral("%1 %2").arg(units.at(i).GetCode().trimmed(), units.at(i).GetName().trimmed());
        if (units.at(i).GetCode().trimmed() == current.trimmed())
            selection = i;
    }
    if (entries.isEmpty())
        return false;
    // The choice dialog puts the colon after the prompt itself.
    const int chosen = ShowCheckListDlg(QStringLiteral("&C.请选择"), QStringLiteral("选择"), entries, selection);
    // The entries were added in the order of units, so the index chosen is also the index of the
    // unit. An index outside the list counts as cancelled and leaves code and name empty.
    if (chosen < 0 || chosen >= units.size())
        return false;
    code = units.at(chosen).GetCode().trimmed();
    name = units.at(chosen).GetName().trimmed();
    return true;
}

namespace {

// Lets a hook be called without a connection; the current data file's then serves.
CQodbs* connectionOr(CQodbs* db)
{
    return db ? db : GetQoDb();
}

} // namespace

void InstallUnitHooks()
{
    // The hooks of the code tables stay as they were installed.
    QoUnitHooks hooks = GetQoUnitHooks();
    // The hook takes allText before oprCode, InitUnitSelector the other way round. Both are
    // strings, so the compiler would not notice a mix-up in the call below.
    hooks.initUnitSelector = [](CQodbs* db, CTreeCombo* combo, QWidget* label, int show, const QString& allText,
                                const QString& oprCode, const QString& current) {
        CQodw unit;
        unit.SetCode(current);
        return InitUnitSelector(unit, connectionOr(db), combo, label, show != 0, oprCode, allText) != 0;
    };
    // The unit loaded by the check is dropped with the temporary record; the caller learns only
    // whether the code was accepted.
    hooks.checkUnit = [](const QString& code, CQodbs* db, QWidget* combo, int mode) {
        CQodw unit;
        unit.SetCode(code);
        return CheckUnitOfRecord(unit, connectionOr(db), combo, mode);
    };
    hooks.loadUnit = [](CQodbs* db, const QString& code) {
        CQodw unit;
        return unit.LoadByCode(connectionOr(db), code) > 0 ? unit.GetCode() : QString();
    };
    SetQoUnitHooks(hooks);
}

void UninstallUnitHooks()
{
    // Starts from the installed set and empties just the three entries made by InstallUnitHooks,
    // so the other hooks go on working.
    QoUnitHooks hooks = GetQoUnitHooks();
    hooks.initUnitSelector = nullptr;
    hooks.checkUnit = nullptr;
    hooks.loadUnit = nullptr;
    SetQoUnitHooks(hooks);
}

int CheckUnitOfRecord(CQodw& unit, CQodbs* db, QWidget* control, int mode)
{
    if (mode == -1 || mode == 1)
        return 1;
    const QString code = unit.GetCode();
    // An empty code stands for all units here, so the access right is tested instead of a unit,
    // and the record is left unchanged.
    if (mode == 2 && code.isEmpty()) {
        if (CheckUnitAccess(QString(), true))
            return 1;
        if (control)
            control->setFocus();
        return 0;
    }
    if (mode != 0 && mode != 2) {
        if (control)
            control->setFocus();
        return 0;
    }
    if (!db)
        return 0;
    // Checked in a record of its own, so that the caller's record changes only when the unit is
    // accepted.
    CQodw found;
    const int answer = found.CheckCode(db, 0, QString(), code, GetCurrentOperatorCode());
    // Answer 2 is enough for mode 2, which takes any existing unit, but is refused in mode 0,
    // which wants a leaf.
    if (answer == 1 || (mode == 2 && answer == 2)) {
        unit.Copy(found);
        return 1;
    }
    // Only mode 0 gets here with an empty code. The text is put on the connection so that the next
    // line reads it back like any other error.
    if (code.isEmpty())
        db->SetErrorText(QStringLiteral("应该选择一个末级核算单位"));
    const QString text = db->GetLastError();
    QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
    if (control)
        control->setFocus();
    return 0;
}
