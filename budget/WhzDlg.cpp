/*
 * Shows the data file's document-number words in a list and stores each addition, renaming or
 * deletion at once. The dialog's buttons are tied to the list's commands, and AddItem and
 * ModifyItem only start an edit in the row. EndLabelEdit is where a typed word is checked and
 * saved. After a change the list is read again from the database, so the rows show what is stored.
 */
#include "budget/WhzDlg.h"

#include "budget/DocumentWords.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "shell/ModuleIds.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kRightWords = 10;
constexpr int kMaxWordLength = 40;

bool mayChangeWords()
{
    return GetQoListServices().CheckModuleRight(QoModuleBudget, kRightWords, false) != 0;
}

QString trimWordBlanks(const QString& text)
{
    // Only these four characters are cut, unlike QString::trimmed, which would also remove other
    // blanks such as the full-width space. A text of blanks alone gives an empty string.
    static const QString blanks = QStringLiteral(" \t\r\n");
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blanks.contains(text.at(begin)))
        ++begin;
    while (end > begin && blanks.contains(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

void showWordError(CQodbs* db)
{
    const QString text = db->GetLastError();
    QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
}

} // namespace

CWhzList::CWhzList(QWidget* parent)
    : CQoLabelEditList(parent)
{
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    SetEditLabels(true);
    // Qt itself must not open an editor on a click or key: edits start from AddItem and
    // ModifyItem, which check the command and the year first.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CWhzList::BuildContextMenu(QMenu* menu)
{
    // IsCmdAllowed refuses the clipboard commands and SelectAll here, so their entries go; Open
    // goes too, although it is allowed with the right.
    for (int id : {QoCmd::Cut, QoCmd::Copy, QoCmd::Paste, QoCmd::SelectAll, QoCmd::Open})
        if (QAction* action = FindMenuCommand(menu, id))
            menu->removeAction(action);
}

int CWhzList::IsCmdAllowed(int commandId)
{
    switch (commandId) {
    case QoCmd::New:
    case QoCmd::Open:
    case QoCmd::Modify:
    case QoCmd::Delete: return mayChangeWords() ? 1 : 0;
    case QoCmd::Cut:
    case QoCmd::Copy:
    case QoCmd::Paste:
    case QoCmd::SelectAll: return 0;
    default: return 1;
    }
}

void CWhzList::SetupColumns()
{
    SetColumns({200}, {QStringLiteral("文号字")});
}

void CWhzList::Reload()
{
    const RefillGuard refill(*this);
    clear();
    // The old rows are already gone at this point, so a failed load leaves the list empty.
    QStringList words;
    if (LoadDocumentWords(Db(), words) < 0)
        return;
    for (const QString& word : std::as_const(words))
        AddRow({word});
}

void CWhzList::AddItem()
{
    if (!IsCmdEnabled(QoCmd::New) || !CheckYearOpen())
        return;
    // The empty row is a place to type in; nothing is stored until EndLabelEdit.
    AddAndEdit({QString()});
}

void CWhzList::EndLabelEdit(const QString& typed, bool cancelled)
{
    const EndingEdit edit(*this);
    const bool adding = edit.adding;
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    const QString oldWord = edit.oldText;
    if (adding)
        delete item; // the list is refilled once the word is stored
    // The right is asked for again before anything is written. A cancelled new word leaves no
    // trace, since its row was removed above.
    if (cancelled || !mayChangeWords())
        return;
    const QString word = trimWordBlanks(typed);
    // A renaming that changes nothing ends here without a write.
    if (!adding && word == oldWord)
        return;
    // One of these characters anywhere refuses the word, so "A[1]" is not stored.
    for (QChar c : {u'|', u'[', u']', u'\''}) {
        if (word.contains(c)) {
            QoShowMessage(QStringLiteral("文号字中有禁用字！"), QoMsgKind::Error);
            return;
        }
    }
    // A word of exactly 40 characters still passes.
    if (word.size() > kMaxWordLength) {
        QoShowMessage(QStringLiteral("文号字字数太多！"), QoMsgKind::Error);
        return;
    }
    // Set before the save, as showWordError shows the reason for a failure itself.
    CQoShowErrors quiet(Db(), false);
    if (!SaveDocumentWord(Db(), word, oldWord)) {
        showWordError(Db());
        return;
    }
    reloadAndSelect(word);
}

void CWhzList::ModifyItem()
{
    if (IsCmdEnabled(QoCmd::Modify) && CheckYearOpen())
        EditFirstSelected();
}

void CWhzList::OnDelete()
{
    if (!IsCmdEnabled(QoCmd::Delete) || !CheckYearOpen())
        return;
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    if (chosen.isEmpty())
        return;
    // Only the first selected word is deleted, even if more rows are selected.
    const QString word = chosen.first()->text(0);
    CQoShowErrors quiet(Db(), false);
    if (!DeleteDocumentWord(Db(), word)) {
        showWordError(Db());
        return;
    }
    reloadAndSelect(word);
}

void CWhzList::reloadAndSelect(const QString& word)
{
    // Reload destroys the row items, so the word has to be found again by its text.
    Reload();
    SelectListItemsByTexts(this, {word});
    setFocus();
}

CWhzDlg::CWhzDlg(CQodbs* db, QWidget* parent)
    : CQoVrlDlg(951, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("注册文号字"));
    m_list = new CWhzList(this);
    SetCtrlId(m_list, 1000);
    m_list->SetDb(db);
    auto* side = new QVBoxLayout;
    // The control id given here is what InitLinkedList uses to tie a button to its command, so the
    // numbers in both places must agree.
    const auto button = [&](const QString& text, int id) {
        auto* b = new QPushButton(text, this);
        SetCtrlId(b, id);
        side->addWidget(b);
        return b;
    };
    button(QStringLiteral("&A.新增"), 1224);
    button(QStringLiteral("&M.修改"), 1225);
    button(QStringLiteral("&D.删除"), 1226);
    side->addStretch(1);
    QPushButton* close = button(QStringLiteral("&X.关闭"), QoCmd::Cancel);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(m_list, 1);
    lay->addLayout(side);
    resize(360, 300);
}

void CWhzDlg::InitLinkedList()
{
    AddCmdButton(1224, QoCmd::New);
    AddCmdButton(1225, QoCmd::Modify);
    AddCmdButton(1226, QoCmd::Delete);
}

void CWhzDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    // The columns have to exist before Reload adds rows to them.
    m_list->SetupColumns();
    m_list->Reload();
}

int RunWhzDialog(CQodbs* db)
{
    CWhzDlg dlg(db);
    dlg.exec();
    // Changes were stored as they were made, so the way the dialog was closed does not matter.
    return 1;
}
