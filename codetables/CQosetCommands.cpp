/*
 * Builds the menu entries for maintaining a code table and runs the questions and dialogs around
 * the table's own operations. The work on the data is left to CQoset, which often answers through
 * the database object's last error; that text serves here as question or message, so it must be
 * read before another call replaces it. The code-table commands have to be in the menu before the
 * template commands, which look for them to find their place.
 */
#include "codetables/CQosetCommands.h"

#include "codetables/CQoCodeCard.h"
#include "codetables/CQodw.h"
#include "codetables/CQoset.h"
#include "codetables/CQosetModifyDlg.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CheckListDlg.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"

#include <QMenu>

// The tests of the first line also keep a null db from being used. Counting and checking access
// may overwrite the last error, so it is saved before and put back after. A count of 0 or less
// gives false without asking for access.
bool CanChangePublicState(const CQoset& table, CQodbs* db, int nTab, bool write)
{
    if (db == nullptr || !write || !table.UsesUnit(nTab) || !table.UsesHierarchy(nTab))
        return false;
    CQoShowErrors quiet(db, false);
    const QString error = db->GetLastError();
    const bool units = db->CountRecords(CQodw().GetTableName(0), QString(), QString()) > 0;
    const bool access = units && CheckUnitAccess(QString(), false);
    db->SetErrorText(error);
    return access;
}

int PublicPrivateDirection(int image)
{
    return image < 2 ? 2 : 1;
}

// Direction 2 gives 本级及其下级##rds@私有化 and 1 gives 本级##rds@公有化 before the term is replaced. Other
// directions give an empty text, for which AddCodeTableCommands inserts no entry.
QString PublicPrivateText(const CQoset& table, int nTab, int direction)
{
    if (direction != 1 && direction != 2)
        return QString();
    QString text = QStringLiteral("本级");
    if (direction == 2)
        text += QStringLiteral("及其下级");
    text += QStringLiteral("##rds@") + (direction == 2 ? QStringLiteral("私") : QStringLiteral("公")) + QStringLiteral("有化");
    return table.ReplaceTerms(text, nTab);
}

// Works on fresh copies, so table stays as it was. ChangePublicState first yields the direction
// and, in the last error, the question to ask; OnPublicPrivate runs only after a yes.
bool RunPublicPrivate(const CQoset& table, CQodbs* db, int nTab, const QString& unit, const QString& code)
{
    auto showError = [db] {
        const QString text = db->GetLastError();
        QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
    };
    CQoset work(table);
    int direction = 0;
    {
        CQoShowErrors quiet(db, false);
        direction = work.ChangePublicState(db, nTab, unit, code);
    }
    if (direction != 1 && direction != 2) {
        showError();
        return false;
    }
    if (QoAskQuestion(db->GetLastError(), QoMsgYesNoCancel) != QoAnswerYes)
        return false;
    // Zero means that no second consent is asked for so far. What the first run leaves here goes
    // unchanged into the second run, once the operator has agreed.
    int confirm = 0;
    CQoset change(table);
    int done = change.OnPublicPrivate(db, nTab, unit, code, confirm);
    // Differing names need a second consent; the change then runs again with it.
    if (done <= 0 && confirm) {
        if (QoAskQuestion(db->GetLastError(), QoMsgYesNoCancel) != QoAnswerYes)
            return false;
        CQoset again(table);
        done = again.OnPublicPrivate(db, nTab, unit, code, confirm);
    }
    if (done <= 0) {
        showError();
        return false;
    }
    return true;
}

void AddCodeTableCommands(QMenu* menu, const QString& publicPrivate, const QString& renumber, bool hierarchical,
                          bool canWrite)
{
    if (canWrite)
        menu->insertAction(FindMenuCommand(menu, QoCmd::Open), MakeCommandAction(menu, 43177, QStringLiteral("从Excel导入 ...")));
    QAction* del = FindMenuCommand(menu, QoCmd::Delete);
    auto insert = [&](int id, const QString& text) {
        QAction* action = MakeCommandAction(menu, id, text);
        // Each entry lands directly above Delete, so the order of the calls is the order in the
        // menu: 43176, 43183, 43222.
        menu->insertAction(del, action);
    };
    if (!publicPrivate.isEmpty())
        insert(43176, publicPrivate);
    if (!renumber.isEmpty())
        insert(43183, renumber);
    insert(43222, QStringLiteral("消除重复记录\tCtrl+Alt+R"));
    // Deleting the action also takes it out of the menu; when the command is not there, deleting
    // null does nothing.
    if (!hierarchical)
        delete FindMenuCommand(menu, QoCmd::Cut);
}

void AddTemplateCommands(QMenu* menu, bool codeLengths, bool correction)
{
    QAction* del = FindMenuCommand(menu, QoCmd::Delete);
    // The code-length change leads the code-table commands, the correction closes them.
    if (codeLengths) {
        // The first command present marks the top of the group. With only 43183 and 43222 in the
        // menu the result is 43223, 43183, 43222, then 43220 above Delete; with none of them 43223
        // goes above Delete itself.
        QAction* first = del;
        for (const int id : {43176, 43183, 43222}) {
            if (QAction* found = FindMenuCommand(menu, id)) {
                first = found;
                break;
            }
        }
        menu->insertAction(first, MakeCommandAction(menu, 43223, QStringLiteral("修改代码级长 ...")));
    }
    if (correction)
        menu->insertAction(del, MakeCommandAction(menu, 43220, QStringLiteral("科目校正 ...")));
}

bool AreCodeLengthsChangeable(const CQoset& table, int nTab)
{
    return !(table.SetClass().GetCodeRestrictions(nTab) & 1);
}

void AddCodeCardCommands(QMenu* menu, const CQoset& table, CQodbs* db, int nTab)
{
    QAction* before = FindMenuCommand(menu, QoCmd::SaveAs);
    for (const int kind : {0, 1}) {
        CQoCodeCard card;
        // The layout is fetched only to learn whether the table has this kind of card; the card
        // itself is dropped.
        if (!table.GetCardLayout(db, nTab, kind, card))
            continue;
        menu->insertAction(before, MakeCommandAction(menu, kind == 0 ? 43224 : 43225,
                                                     kind == 0 ? QStringLiteral("条型码 ...") : QStringLiteral("二维码 ...")));
    }
}

void RunCodeCards(const CQoset& selection, CQodbs* db, int nTab, const QString& unit, int kind, QWidget* parent)
{
    const QoCodeCardRunner& runner = GetCodeCardRunner();
    if (!runner || selection.GetCode().isEmpty())
        return;
    // The card gets a pointer to this copy, not to the caller's selection. Both are locals, gone
    // when this function returns, so the runner must be done with them by then.
    CQoset record(selection);
    CQoCodeCard card(kind, &record, nTab, unit, db);
    runner(card, parent);
}

bool RunModifyItemDialog(CQosetModifyDlg* dlg, const QString& unit, CQoset& record)
{
    dlg->SetUnitCode(unit);
    dlg->SetRecord(CQosetModifyDlg::ModeModify, record);
    if (dlg->DoModal() != QDialog::Accepted)
        return false;
    record.Copy(dlg->Record());
    return true;
}

int RunRemoveDuplicates(CQoset& work, CQodbs* db, int nTab)
{
    CQoQuestion question;
    QString report;
    // The lambda captures the question by reference, so each attempt works on the same question
    // object.
    const int removed = AskAndRetry(question, [&] { return work.RemoveDuplicates(db, nTab, question, &report); });
    if (removed < 0)
        db->ShowLastError();
    else if (!report.isEmpty())
        QoShowMessage(report, QoMsgKind::Info);
    return removed;
}

int RunPasteRecords(CQoset& target, const QString& unit, const QStringList& entries, bool cut, bool sameFile,
                    CQodbs* db, int nTab, CQodbs* source)
{
    CQoQuestion question;
    return AskAndRetry(question,
                       [&] { return target.PasteRecords(unit, entries, cut, sameFile, db, nTab, source, question); });
}

// The renumbering command: the order is asked for, then the codes renumbered in one transaction.
int CQoset::OnRenumberCodes(CQodbs* db, int nTab, const QString& unit, const QString& parent)
{
    const CQosetClass& cls = SetClass();
    if (!cls.AcceptsPosition(db, nTab, unit, parent)) {
        QoShowMessage(ReplaceTerms(QStringLiteral("这个位置不能执行重排##code@功能！"), nTab), QoMsgKind::Info);
        return 0;
    }
    QString title = QStringLiteral("重排");
    if (!unit.isEmpty()) {
        CQodw found;
        if (found.LoadByCode(db, unit) < 1)
            return 0;
        title += found.ExpandKeyTemplate(QStringLiteral("KNO(NA)"));
    }
    if (!parent.isEmpty())
        title += QStringLiteral("“%1”的下一级").arg(parent);
    title += ReplaceTerms(QStringLiteral("##code@"), nTab);
    QStringList captions;
    QStringList orders;
    cls.GetOrderChoices(db, nTab, unit, parent, captions, orders);
    const int chosen = ShowCheckListDlg(QStringLiteral("请选择排序要素"), title, captions, 0);
    // The choice is an index into captions and orders alike, so GetOrderChoices has to fill them
    // in step. An index outside orders ends the command with nothing changed.
    if (chosen < 0 || chosen >= orders.size())
        return 0;
    // The automatic backup before a renumbering comes with the backup module.
    CQoTransaction trans(db, CQoTransaction::ShowErrors);
    // Opened only after the choice is made, so no transaction waits on the operator. A failed
    // renumbering returns before Commit.
    if (!trans)
        return 0;
    if (!RenumberCodes(db, nTab, unit, parent, orders.at(chosen)))
        return 0;
    return trans.Commit() ? 1 : 0;
}
