/*
 * Lists, edits, copies and pastes the links between cashier accounts and accounting accounts. The
 * document asks for a unit, and the view reads and writes the relations of that unit. Adding and
 * modifying go through the dialog, which writes one pair in its own transaction; pasting and
 * deleting turn the rows into pairs and share one writing routine. After a write the list is
 * filled again from the database and the rows concerned are selected by their codes.
 */
#include "books/accountchecks/CwPrjGxDoc.h"

#include "accounts/CCwPrjDlg.h"
#include "accounts/CQoPrj.h"
#include "books/accountchecks/AccountTables.h"
#include "codetables/CQodw.h"
#include "codetables/PeriodChecks.h"
#include "codetables/UnitSelector.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgButtons.h"
#include "controls/grid/QosetCob.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString sideName(int side)
{
    return GetLinkSideName(QoAccountCashier, side == 1);
}

int sideTable(int module, int side)
{
    // Side 0 is the account that holds the relation, in the module's own chart; side 1 is the
    // related account, in the accounting chart.
    return side == 0 ? module : int(QoAccountLedger);
}

} // namespace

// ----------------------------------------------------------------------------- the document

int CCwPrjGxDoc::AskConditions(int)
{
    CQodw unit;
    // Without a choice of unit the document does not open. The code chosen here limits the list,
    // the dialog and the writes.
    if (!PickUnits(unit, m_db, 2, QString(), QStringLiteral("全部")))
        return 0;
    SetUnit(unit.GetCode());
    return 1;
}

void CCwPrjGxDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    CVrlDoc::GetCommandTip(commandId, hide, text);
    // The tips known to AccountTableCommandTip belong to commands this table offers, so they are
    // shown again even if the base class hid them.
    if (!AccountTableCommandTip(commandId, QStringLiteral("科目对应关系"), text))
        return;
    if (hide)
        *hide = 0;
}

// ----------------------------------------------------------------------------- the view

CCwPrjGxView::CCwPrjGxView(CCwPrjGxDoc* doc, QWidget* parent)
    : CQoListView(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("CCwPrjGxView"));
    SetDb(doc ? doc->Db() : nullptr);
}

int CCwPrjGxView::module() const
{
    return m_doc ? m_doc->ModuleNumber() : int(QoAccountCashier);
}

void CCwPrjGxView::OnInitialUpdate()
{
    Rebuild();
    setAllColumnsShowFocus(true);
}

void CCwPrjGxView::DefineColumns(QList<int>& widths, QStringList& captions)
{
    // The order matters elsewhere: copying takes columns 0 and 2, and deleting and selecting go by
    // the code in column 0.
    widths = {150, 450, 150, 450};
    captions.clear();
    for (int side = 0; side < 2; ++side)
        captions << sideName(side) + QStringLiteral("科目代码") << sideName(side) + QStringLiteral("科目名称");
}

void CCwPrjGxView::FillItems()
{
    // Cleared before the read, so that a failed one leaves an empty list and not outdated rows.
    // Item pointers taken earlier are invalid from here on.
    clear();
    if (!m_doc)
        return;
    QList<CwAccountRelation> relations;
    if (ListAccountRelations(Db(), module(), m_doc->GetUnitCode(), relations) < 0)
        return;
    for (const CwAccountRelation& r : std::as_const(relations))
        AddRow({r.code, r.name, r.related, r.relatedName}, 0);
}

void CCwPrjGxView::BuildContextMenu(QMenu* menu)
{
    RemoveMenuCommands(menu, {QoCmd::Open, QoCmd::Cut});
}

int CCwPrjGxView::IsCmdAllowed(int commandId)
{
    // The relations belong to the chart: changing them takes the right to set accounts.
    const auto right = [this] { return GetQoListServices().CheckModuleRight(module(), 2, false) != 0; };
    // Opening and modifying need exactly one selected row as well as the right. Deleting asks for
    // the right alone.
    switch (commandId) {
    case QoCmd::Open:
    case QoCmd::Modify:
        return selectedItems().size() == 1 && right();
    case QoCmd::Cut:
        return 0;
    case QoCmd::New:
    case QoCmd::Delete:
    case QoCmd::Paste:
        return right();
    default:
        return 1;
    }
}

int CCwPrjGxView::GetRegName(int& id, QString& title)
{
    id = 1012;
    title = m_doc ? m_doc->GetTitle() : QString();
    return 1;
}

int CCwPrjGxView::GetCopyTexts(QStringList& texts)
{
    // Walks the rows from top to bottom, so the copied lines keep the order on screen. Each is
    // "code<TAB>related code", the form PasteRows takes apart.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = topLevelItem(i);
        if (row->isSelected())
            texts << row->text(0) + u'\t' + row->text(2);
    }
    return int(texts.size());
}

void CCwPrjGxView::InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs*)
{
    if (cut)
        return;
    if (sameDb) {
        Db()->SetErrorText(QStringLiteral("不能在本地粘贴"));
        Db()->ShowLastError();
        return;
    }
    PasteRows(lines);
}

bool CCwPrjGxView::writeEach(const QList<QStringList>& pairs, QStringList& written)
{
    int failed = 0;
    // False means that the run stopped at a transaction that could not begin; pairs that failed
    // singly still give true.
    if (!WriteAccountRelationsEach(Db(), module(), m_doc->GetUnitCode(), pairs, &written, &failed))
        return false;
    // The connection holds just the last reason, so it is shown when there was a single pair and
    // it is clear which one it concerns.
    if (failed && pairs.size() == 1)
        Db()->ShowLastError();
    return true;
}

void CCwPrjGxView::refillSelecting(const QStringList& codes)
{
    // Filling comes first, since it replaces the items and a selection made before would be lost
    // with them.
    FillItems();
    clearSelection();
    SelectListItemsByTexts(this, codes);
}

void CCwPrjGxView::PasteRows(const QStringList& lines)
{
    if (!m_doc || !CheckYearOpen())
        return;
    QList<QStringList> pairs;
    QStringList codes;
    for (const QString& line : lines) {
        QStringList fields = line.split(u'\t');
        for (QString& f : fields)
            f = f.trimmed();
        // A line with the wrong number of fields is passed on as it is, to be counted as a failed
        // pair and not to vanish here.
        pairs << fields;
        // Splitting yields at least one field even for an empty line, so first() has something to
        // return.
        codes << fields.first();
    }
    QStringList written;
    // Selection goes by the codes of the pasted lines, including those whose write failed but
    // whose account is in the list.
    if (writeEach(pairs, written))
        refillSelecting(codes);
}

void CCwPrjGxView::AddItem()
{
    if (!m_doc || !IsCmdEnabled(QoCmd::New) || !CheckYearOpen())
        return;
    QString code;
    bool addMode = true;
    // Each accepted dialog has already written its pair. A new one then opens for the next pair,
    // until the operator cancels.
    for (;;) {
        CCwPrjGxDlg dlg(m_doc->GetUnitCode(), Db(), module(), addMode, code, this);
        if (RunAccountTableDialog(dlg) != QDialog::Accepted)
            return;
        // The dialog comes back showing the pair just written.
        code = dlg.Code(0);
        FillItems();
        clearSelection();
        SelectListItemByText(this, code);
    }
}

void CCwPrjGxView::ModifyItem()
{
    if (!m_doc || !IsCmdEnabled(QoCmd::Modify) || !CheckYearOpen())
        return;
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    if (chosen.size() != 1)
        return;
    // Copied out before the dialog and the refill, as the refill deletes the item it comes from.
    const QString code = chosen.first()->text(0);
    CCwPrjGxDlg dlg(m_doc->GetUnitCode(), Db(), module(), false, code, this);
    if (RunAccountTableDialog(dlg) != QDialog::Accepted)
        return;
    FillItems();
    clearSelection();
    SelectListItemText(this, code, false);
}

void CCwPrjGxView::OnDelete()
{
    if (!m_doc || !IsCmdEnabled(QoCmd::Delete) || !CheckYearOpen())
        return;
    if (!AskAccountTableQuestion(QStringLiteral("真的要删除所选择科目关联吗？")))
        return;
    QList<QStringList> pairs;
    QStringList codes;
    for (QTreeWidgetItem* item : selectedItems()) {
        // An empty related code clears the relation; the account itself stays in the chart.
        pairs << QStringList{item->text(0), QString()};
        codes << item->text(0);
    }
    QStringList written;
    if (writeEach(pairs, written))
        refillSelecting(codes);
}

// ----------------------------------------------------------------------------- the dialog

CCwPrjGxDlg::CCwPrjGxDlg(const QString& unit, CQodbs* db, int module, bool addMode, const QString& code,
                         QWidget* parent)
    : CQoVrlDlg(kDialogId, nullptr, db, parent), m_unit(unit), m_module(module), m_addMode(addMode ? 1 : 0)
{
    setWindowTitle((addMode ? QStringLiteral("新增") : QStringLiteral("修改")) + QStringLiteral("出纳和会计科目对应关系"));
    m_codes[0] = code;
    // The related code is read from the chart and not taken from the list. If the account is not
    // found, the second side starts empty.
    if (!code.isEmpty()) {
        CQoPrj account;
        if (account.FindByUnitCode(db, module, unit, code, 0) > 0)
            m_codes[1] = account.GetStr(CQoPrj::ColTel).trimmed();
    }
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    static const int labelIds[] = {IdLabel0, IdLabel1};
    static const int codeIds[] = {IdCode0, IdCode1};
    static const int pickIds[] = {IdPick0, IdPick1};
    static const int nameIds[] = {IdName0, IdName1};
    for (int side = 0; side < 2; ++side) {
        auto* label = new QLabel(QStringLiteral("&%1.%2科目：").arg(side + 1).arg(sideName(side)), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SetCtrlId(label, labelIds[side]);
        m_pickers[side] = new CQosetCob(this);
        SetCtrlId(m_pickers[side], codeIds[side]);
        label->setBuddy(m_pickers[side]);
        m_buttons[side] = new CQosetBtn(this);
        m_buttons[side]->setText(QStringLiteral("…"));
        SetCtrlId(m_buttons[side], pickIds[side]);
        m_names[side] = new QLineEdit(this);
        m_names[side]->setReadOnly(true);
        SetCtrlId(m_names[side], nameIds[side]);
        // Each side takes two grid rows: side 0 rows 0 and 1, side 1 rows 2 and 3. The name stands
        // under its picker and spans the button's column.
        grid->addWidget(label, 2 * side, 0);
        grid->addWidget(m_pickers[side], 2 * side, 1);
        grid->addWidget(m_buttons[side], 2 * side, 2);
        grid->addWidget(m_names[side], 2 * side + 1, 1, 1, 2);
        const int type = sideTable(module, side);
        // Attached before a code is selected, so that the picker already has its table, button and
        // name field by then.
        m_pickers[side]->Attach(db, type, CQoPrj(), new CCwPrjDlg(db, 1, type, this), m_buttons[side], m_names[side]);
        m_pickers[side]->SelectCode(&m_codes[side]);
    }
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    layout->addLayout(buttons);
    // A relation is changed by choosing another related account.
    if (!addMode) {
        // The first code says which account is written. Changing it here would give another
        // account the relation and leave the old one in place.
        m_pickers[0]->setEnabled(false);
        m_buttons[0]->setEnabled(false);
    }
}

int CCwPrjGxDlg::CheckAndAccept()
{
    CQodbs* db = Db();
    for (int side = 0; side < 2; ++side) {
        // Both codes are read back from the pickers, and the first empty one gets the focus. This
        // dialog therefore cannot clear a relation; deleting in the list does that.
        m_codes[side] = m_pickers[side]->GetTypedCode().trimmed();
        if (m_codes[side].isEmpty()) {
            db->SetErrorText(QStringLiteral("没有指定“%1科目”").arg(sideName(side)));
            db->ShowLastError();
            m_pickers[side]->setFocus();
            return 0;
        }
    }
    {
        CQoPrj account;
        // The account must exist in the unit before a transaction is opened. The related code is
        // not looked up here.
        const int found = account.FindByUnitCode(db, m_module, m_unit, m_codes[0], 0);
        if (found <= 0) {
            if (found == 0)
                db->ShowLastError();
            m_pickers[0]->setFocus();
            return 0;
        }
    }
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    // The commit is tried only after a successful write, and the dialog is accepted only when both
    // succeed.
    if (WriteAccountRelation(db, m_module, m_unit, m_codes[0], m_codes[1]) && trans.Commit())
        return 1;
    // Rolled back before the message, so that the transaction is not held open while the operator
    // reads it. The dialog stays open with the codes typed.
    trans.Rollback(false);
    db->ShowLastError();
    return 0;
}

CQoDocTemplate* MakeCorrespondenceTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CCwPrjGxDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* {
                                  auto* table = qobject_cast<CCwPrjGxDoc*>(doc);
                                  // A document of another class gets no view.
                                  return table ? new CCwPrjGxView(table) : nullptr;
                              },
                              CCwPrjGxDoc::kTemplateKey, 1);
}
