/*
 * Shows the registered printers in a list that is edited in place, inside a dialog whose buttons
 * run the list's commands. Adding and renaming share one path: startEditing opens the editor,
 * closeEditor picks up the typed text, and EndLabelEdit writes it to the database and refills the
 * list. m_adding and m_oldText carry the kind of edit and the former name along that path, so they
 * must be set before the editor closes. The current printer is kept by the application, not by the
 * list.
 */
#include "sysadmin/PrintersDlg.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "sysadmin/Printers.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

constexpr int kPrintersRight = 11;
constexpr int kAdd = 43004;
constexpr int kSetCurrent = 43005;
constexpr int kRename = 43006;
constexpr int kDelete = 43007;
// Typed and pasted names are cut to this many characters before they are trimmed.
constexpr int kNameWidth = 30;

} // namespace

// The current printer may not change while this is true. Without a main window it is false.
bool IsDocumentWindowOpen()
{
    QWidget* main = GetKelApp()->GetMainWindow();
    if (!main)
        return false;
    for (QMdiArea* area : main->findChildren<QMdiArea*>())
        if (!area->subWindowList().isEmpty())
            return true;
    return false;
}

// ----------------------------------------------------------------------------- the list

CQoPrintersList::CQoPrintersList(CQodbs* db, QWidget* parent)
    : CQoListCtrl(parent)
{
    SetDb(db);
    SetSingleSelection(true);
    SetEditLabels(true);
    // Qt's own clicks and keys open no editor, so editing goes through startEditing, which records
    // the old name first.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CQoPrintersList::BuildContextMenu(QMenu* menu)
{
    if (QAction* open = FindMenuCommand(menu, kSetCurrent))
        open->setText(QStringLiteral("设置成当前打印机"));
    // Deleting an action also takes it out of its menu, and deleting a null pointer does nothing
    // when the command is not there.
    delete FindMenuCommand(menu, QoCmd::Cut);
    delete FindMenuCommand(menu, QoCmd::SelectAll);
}

// Commands that change the registered printers need the right. Choosing the current printer needs
// none, but is barred while a document window is open.
int CQoPrintersList::IsCmdAllowed(int commandId)
{
    switch (commandId) {
    case kAdd:
    case kRename:
    case kDelete:
    case QoCmd::Paste:
        return GetKelApp()->CheckModuleRight(0, kPrintersRight, 0) ? 1 : 0;
    case kSetCurrent:
        return IsDocumentWindowOpen() ? 0 : 1;
    case QoCmd::Cut:
        return 0;
    default:
        return 1;
    }
}

void CQoPrintersList::GetIconIds(QList<unsigned>& ids)
{
    ids << 575;
}

void CQoPrintersList::SetupColumns()
{
    SetColumns({200}, {QStringLiteral("打印机名")});
}

void CQoPrintersList::FillItems()
{
    // Emptied before the reading, so the list stays empty without a connection or when the names
    // cannot be read.
    clear();
    if (!Db())
        return;
    QStringList names;
    QString current = GetKelApp()->PrinterName();
    {
        CQoShowErrors quiet(Db(), false);
        if (SyncParam4001Choice(Db(), &names, current) < 0)
            return;
    }
    for (const QString& name : names)
        AddRow({name}, 0);
}

void CQoPrintersList::startEditing(QTreeWidgetItem* item)
{
    if (!item)
        return;
    m_oldText = item->text(0);
    // Qt refuses to edit an item without this flag, so it must be set before editItem.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    setCurrentItem(item);
    editItem(item, 0);
}

void CQoPrintersList::AddItem()
{
    if (!IsCmdEnabled(kAdd))
        return;
    QTreeWidgetItem* item = AddRow({QStringLiteral("新打印机")}, 0);
    // Set before the editor opens, so that EndLabelEdit adds a printer instead of renaming one.
    // The new row exists only in the list until then.
    m_adding = true;
    startEditing(item);
    // startEditing has just stored the placeholder as the old name. It is cleared because no such
    // printer is registered, and a cancelled or failed add must not look for it.
    m_oldText.clear();
}

void CQoPrintersList::OpenItem()
{
    if (!IsCmdEnabled(kSetCurrent))
        return;
    QTreeWidgetItem* item = currentItem();
    // A current item can exist without being selected, and such an item must not become the
    // current printer.
    if (!item || !item->isSelected())
        return;
    GetKelApp()->SetPrinterName(item->text(0));
    QoShowMessage(QStringLiteral("设置成功！"), QoMsgKind::Info);
}

void CQoPrintersList::ModifyItem()
{
    if (!IsCmdEnabled(kRename))
        return;
    // startEditing accepts a null item, so a list without a current item needs no test here.
    m_adding = false;
    startEditing(currentItem());
}

void CQoPrintersList::OnDelete()
{
    if (!IsCmdEnabled(kDelete))
        return;
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    const QString name = item->text(0);
    if (QoAskQuestion(QStringLiteral("真的要删除打印机“%1”吗？").arg(name), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    if (!DeletePrinterInTrans(Db(), name))
        Db()->ShowLastError();
    // Refilled after a failure too, so the list shows what the database holds. The name can be
    // selected again only if the printer is still there.
    FillItems();
    SelectListItemText(this, name, true);
}

// Qt calls this before closeEditor when an edit is confirmed; the base version would write the
// typed text into the item at once.
void CQoPrintersList::commitData(QWidget*)
{
    // The item keeps its text until the edit is carried out in EndLabelEdit.
}

void CQoPrintersList::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const auto* line = qobject_cast<QLineEdit*>(editor);
    // The text is taken before the base class closes the editor and gives it up for deletion.
    const QString text = line ? line->text() : QString();
    CQoListCtrl::closeEditor(editor, hint);
    // Refilling the list closes an editor too; that close is no edit of its own.
    if (!m_ending)
        EndLabelEdit(text, hint == QAbstractItemDelegate::RevertModelCache);
}

void CQoPrintersList::EndLabelEdit(const QString& typed, bool cancelled)
{
    // Holds m_ending true until the function is left by whichever return, which covers the refills
    // and the messages below. Without it, an editor closed by FillItems would start a second
    // EndLabelEdit.
    const QScopedValueRollback<bool> ending(m_ending, true);
    const bool adding = m_adding;
    // Reset before the early returns, so a cancelled add does not turn the next rename into an
    // add.
    m_adding = false;
    const QString text = TrimPrinterName(typed.left(kNameWidth));
    if (cancelled) {
        FillItems();
        SelectListItemText(this, m_oldText, true);
        return;
    }
    if (text.isEmpty()) {
        QoShowMessage(QStringLiteral("打印机名不能为空！"), QoMsgKind::Error);
        FillItems();
        SelectListItemText(this, m_oldText, true);
        return;
    }
    // An unchanged name also comes this way: RenamePrinter reports success for it without writing
    // anything.
    const int ok = adding ? AddPrinterInTrans(Db(), text) : RenamePrinterInTrans(Db(), m_oldText, text);
    if (!ok)
        Db()->ShowLastError();
    // The current printer follows its new name.
    if (ok && !adding && GetKelApp()->PrinterName() == m_oldText)
        GetKelApp()->SetPrinterName(text);
    // The refill drops the placeholder row and any text not stored. On failure the former name is
    // selected, which is empty after an add.
    FillItems();
    SelectListItemText(this, ok ? text : m_oldText, true);
}

void CQoPrintersList::InsertPastedItems(const QStringList& lines, bool, int sameDb, CQodbs* sourceDb)
{
    if (lines.isEmpty())
        return;
    if (sameDb) {
        QoShowMessage(QStringLiteral("不能就地粘贴！"), QoMsgKind::Error);
        return;
    }
    if (!sourceDb || !Db())
        return;
    // Only the first of the pasted lines is used, so one paste brings in one printer.
    const QString name = TrimPrinterName(lines.first().left(kNameWidth));
    CQoQuestion question;
    int pasted = 0;
    {
        CQoShowErrors quiet(Db(), false);
        pasted = AskAndRetry(question, [&] {
            // Cleared for each try, because an empty error text is what later tells a declined
            // question from a real failure.
            Db()->SetErrorText(QString());
            return PastePrinterInTrans(Db(), sourceDb, name, question);
        });
    }
    if (!pasted) {
        // A No to replacing the printer of that name ends the paste without a word.
        const QString text = Db()->GetLastError();
        if (!text.isEmpty())
            QoShowMessage(text, QoMsgKind::Error);
        return;
    }
    FillItems();
    SelectListItemText(this, name, true);
}

// ----------------------------------------------------------------------------- the dialog

CQoPrintersDlg::CQoPrintersDlg(CQodbs* db, QWidget* parent)
    : CQoVrlDlg(709, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("打印机列表"));
    auto* layout = new QHBoxLayout(this);
    m_list = new CQoPrintersList(Db(), this);
    SetCtrlId(m_list, 1139);
    layout->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    const struct {
        int id;
        const char* text;
        int command;
    } defs[] = {{1140, "&A.新增", kAdd}, {1141, "&M.改名", kRename}, {1142, "&D.删除", kDelete},
                {1, "&S.设置成当前打印机", kSetCurrent}, {2, "&X.取消", 0}};
    // Button 1 is the default button and is left out of AddCmdButton, as its command runs through
    // CheckAndAccept. Button 2 has no command and just rejects the dialog.
    for (const auto& d : defs) {
        auto* button = new QPushButton(QString::fromUtf8(d.text), this);
        SetCtrlId(button, d.id);
        buttons->addWidget(button);
        if (d.id == 1)
            button->setDefault(true);
        if (d.command && d.id != 1)
            AddCmdButton(d.id, d.command);
        if (d.id == 2)
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    resize(486, 318);
}

void CQoPrintersDlg::InitLinkedList()
{
    // The columns must be there before the rows are filled in.
    m_list->SetupColumns();
    m_list->FillItems();
    if (m_list->topLevelItemCount() > 0)
        SelectListItemText(m_list, GetKelApp()->PrinterName(), true);
    // Button 1 is not registered as a command button, so its state is set here by hand from the
    // same rule the list applies.
    if (QWidget* button = FindCtrl(this, 1))
        button->setEnabled(m_list->IsCmdAvailable(kSetCurrent));
}

// Returns 0 whether or not the printer was set, so the command is not reported as an acceptance of
// the dialog.
int CQoPrintersDlg::CheckAndAccept()
{
    m_list->RunCommand(kSetCurrent);
    return 0;
}

QString CQoPrintersDlg::GetCtrlTip(int ctrlId)
{
    if (ctrlId == 1139)
        return QStringLiteral("　　当用户的计算机连接着多台不同品牌或型号的打印机，并且经常需要使用不同的打印机")
            + QStringLiteral("打印同一种类型的文档时，就需要此功能。\n")
            + QStringLiteral("　　用户将所有在用打印机登记在这个列表中。打印时将执行打印的打印机在这里“设置成当前打印机”。")
            + QStringLiteral("然后再执行打印。\n") + CQoVrlDlg::GetCtrlTip(ctrlId);
    return CQoVrlDlg::GetCtrlTip(ctrlId);
}

void InstallPrintersDialog()
{
    // Without an application object nothing is installed. Otherwise each call of the command
    // builds a fresh dialog on the stack and runs it modally, so no list state survives between
    // openings.
    if (CQoApp* app = GetQoApp())
        app->SetCommandDialog(43168, [](CQodbs* db) {
            CQoPrintersDlg dialog(db, GetKelApp()->GetMainWindow());
            return dialog.exec() == QDialog::Accepted;
        });
}
