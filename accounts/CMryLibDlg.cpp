/*
 * Shows the summary phrases in a tree list, lets them be edited in place, and wraps that list in a
 * dialog that either maintains the library or picks one phrase from it. Phrases taken from the
 * ledgers, an imported file or the default file go through OfferPhrases, which asks first, while
 * pasted ones go straight to storePhrases. Both ways save row by row, then reload the list and
 * select what was stored. The dialog sets connection, mode and phrase on the list in its
 * constructor and fills it in OnInitDialog. The picked phrase travels back in the list's own
 * phrase member.
 */
#include "accounts/CMryLibDlg.h"

#include "accounts/CMryLib.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CheckListDlg.h"
#include "controls/dialogs/ClipboardText.h"
#include "controls/dialogs/MsgDlg.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/export/ExcelWorkbook.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"
#include "foundation/util/QoStdioFile.h"
#include "shell/QoDataType.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Typed text is cut to this length before it is compared with the old phrase and before it is
// trimmed and stored.
constexpr int kMaxTyped = 255;
const QString kBlanks = QStringLiteral(" \n\t\r");

// Strips just the four characters of kBlanks, so other white space such as a full-width space
// stays, unlike with QString::trimmed. For " a b\r\n" begin stops at 1 and end at 4, which gives
// "a b"; a text of blanks alone ends with begin equal to end and gives an empty string.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && kBlanks.contains(text.at(begin)))
        ++begin;
    while (end > begin && kBlanks.contains(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The one chooser shared by all lists of the process, created empty on first use. While it is
// empty, OnImport opens the normal file dialog.
CMryLibList::FileChooser& fileChooser()
{
    static CMryLibList::FileChooser chooser;
    return chooser;
}

QString listOfPhrases(const QList<CQords>& phrases)
{
    QString text;
    for (const CQords& p : phrases)
        text += p.GetStr(CMryLib::ColPhrase) + QStringLiteral("\r\n");
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The list

CMryLibList::CMryLibList(QWidget* parent)
    : CQoLabelEditList(parent)
{
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetEditLabels(true);
    // Qt must not open an editor on its own on a click or key; an edit is started by AddItem or
    // ModifyItem, which first check that the command is enabled and the year open.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

CMryLibList::FileChooser CMryLibList::SetFileChooser(FileChooser chooser)
{
    // The previous chooser is handed back so that the caller can restore it afterwards.
    return std::exchange(fileChooser(), std::move(chooser));
}

void CMryLibList::BuildContextMenu(QMenu* menu)
{
    // Opening means picking here, so the command is renamed in picker mode and dropped in
    // maintenance mode.
    if (QAction* open = FindMenuCommand(menu, QoCmd::Open)) {
        if (m_picker)
            open->setText(QStringLiteral("选择"));
        else
            menu->removeAction(open);
    }
    // Both new commands are inserted before this same action, so collecting ends up above
    // importing. With a null anchor Qt appends them to the end of the menu, in the same order.
    QAction* before = FindMenuCommand(menu, QoCmd::SaveAs);
    auto* collect = new QAction(QStringLiteral("从账簿摘要中提取"), menu);
    // The command number travels in the action's data; it has to be one that RunCommand handles.
    collect->setData(CmdCollect);
    menu->insertAction(before, collect);
    auto* import = new QAction(QStringLiteral("导入"), menu);
    import->setData(CmdImport);
    menu->insertAction(before, import);
    if (QAction* cut = FindMenuCommand(menu, QoCmd::Cut))
        menu->removeAction(cut);
}

int CMryLibList::IsCmdAllowed(int commandId)
{
    // The list allows a multiple selection, but a pick or a label edit concerns a single phrase,
    // so none or several selected rows refuse both commands.
    if (commandId == QoCmd::Open || commandId == QoCmd::Modify)
        return selectedItems().size() == 1 ? 1 : 0;
    return 1;
}

int CMryLibList::IsCmdEnabled(int commandId)
{
    // The phrases travel as plain text, not as the lists' record format.
    if (commandId == QoCmd::Paste) {
        QString text;
        // Text of white space alone keeps Paste disabled, since it would yield no phrase.
        return GetClipboardText(text) && !text.trimmed().isEmpty() && IsCmdAllowed(commandId) ? 1 : 0;
    }
    return CQoListCtrl::IsCmdEnabled(commandId);
}

bool CMryLibList::RunCommand(int commandId)
{
    switch (commandId) {
    case CmdCollect:
        OnCollectFromBooks();
        return true;
    case CmdImport:
        OnImport();
        return true;
    default:
        return CQoListCtrl::RunCommand(commandId);
    }
}

void CMryLibList::SetupColumns()
{
    SetColumns({280, 65}, {QStringLiteral("词条"), QStringLiteral("用数")});
}

void CMryLibList::Reload()
{
    CQoWaitWnd wait;
    // The guard has to live across both the clearing and the refilling, so it is declared before
    // clear().
    const RefillGuard refill(*this);
    clear();
    QList<CQords> rows;
    CMryLib lib;
    // The old rows are already gone at this point, so a failed query leaves the list empty.
    if (CQordsSql::Select(lib, Db(), 0, QString(), &rows) < 0)
        return;
    for (const CQords& row : std::as_const(rows))
        AddRow({row.GetStr(CMryLib::ColPhrase), QString::number(row.GetLong(CMryLib::ColUses))});
}

void CMryLibList::AddItem()
{
    if (!IsCmdEnabled(QoCmd::New) || !CheckYearOpen())
        return;
    // The row exists only on screen until its edit ends: EndLabelEdit then stores it or deletes it
    // again. The use count stays blank until the phrase is stored.
    AddAndEdit({QStringLiteral("新词条"), QString()});
}

void CMryLibList::OpenItem()
{
    if (!IsCmdEnabled(QoCmd::Open))
        return;
    // In picker mode opening a phrase counts as pressing OK in the surrounding dialog, and nothing
    // happens if the window is not a CQoDlg. In maintenance mode it starts an edit.
    if (!m_picker) {
        ModifyItem();
        return;
    }
    if (auto* dlg = qobject_cast<CQoDlg*>(window()))
        dlg->OnOK();
}

void CMryLibList::EndLabelEdit(const QString& typed, bool cancelled)
{
    const EndingEdit edit(*this);
    const bool adding = edit.adding;
    QTreeWidgetItem* item = currentItem();
    const QString oldPhrase = edit.oldText;
    const QString newPhrase = trimBlanks(typed.left(kMaxTyped));
    bool stored = false;
    // An unchanged phrase needs no write. A new row is exempt: accepting the proposed text "新词条"
    // as it stands still has to store it.
    if (!adding && typed.left(kMaxTyped) == oldPhrase)
        return;
    // A cancelled edit or one left blank writes nothing. A renamed row then keeps its stored
    // phrase, and a new row is removed at the end.
    if (!cancelled && !newPhrase.isEmpty()) {
        // The connection is kept from showing the error itself, because showError below shows it
        // once.
        CQoShowErrors quiet(Db(), false);
        if (UpdateSummaryPhrase(newPhrase, oldPhrase, Db(), adding)) {
            stored = true;
            if (item) {
                // The row shows the trimmed phrase that was sent to the library, not the raw typed
                // text. It is updated in place without a reload, so it keeps its position in the
                // list.
                item->setText(0, newPhrase);
                if (adding)
                    item->setText(1, QStringLiteral("0"));
            }
        } else {
            showError(Db()->GetLastError());
        }
    }
    // Deleting a QTreeWidgetItem also takes it out of its tree, so no row without a stored phrase
    // remains.
    if (adding && !stored && item)
        delete item;
}

void CMryLibList::ModifyItem()
{
    if (IsCmdEnabled(QoCmd::Modify) && CheckYearOpen())
        EditFirstSelected();
}

void CMryLibList::OnDelete()
{
    if (!IsCmdEnabled(QoCmd::Delete) || !CheckYearOpen())
        return;
    if (QoAskQuestion(QStringLiteral("真的要删除所选择词条吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    QStringList phrases;
    GetSelectedTexts(phrases);
    const bool single = phrases.size() == 1;
    CQoShowErrors quiet(Db(), false);
    // Each phrase goes on its own: one in use stays, the rest of the selection goes.
    for (const QString& phrase : std::as_const(phrases)) {
        if (DeleteSummaryPhrase(Db(), phrase))
            continue;
        // A refusal is reported only when one phrase was chosen, and the list then stays as it is.
        // In a larger selection refused phrases are passed over silently.
        if (single) {
            showError(Db()->GetLastError());
            return;
        }
    }
    // The deleted phrases are no longer found after the reload, so those of the selection that
    // were refused are the ones left to be selected.
    reloadAndSelect(phrases);
}

void CMryLibList::OnEditCopy()
{
    if (!IsCmdEnabled(QoCmd::Copy))
        return;
    QStringList phrases;
    GetSelectedTexts(phrases);
    // One phrase per line, the form that OnEditPaste takes apart again.
    QString text;
    for (const QString& p : std::as_const(phrases))
        text += p + u'\n';
    CopyTextToClipboard(QString::fromLatin1(kQoTextFormat), text);
}

void CMryLibList::OnEditPaste()
{
    if (!IsCmdEnabled(QoCmd::Paste) || !CheckYearOpen())
        return;
    QString text;
    GetClipboardText(text);
    // Tabs count as line ends, so the cells of a copied grid row become separate phrases:
    // "a\tb\r\nc" turns into "a\nb\nc" and yields three. Blank lines are skipped below.
    text.replace(u'\t', u'\n');
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QList<CQords> phrases;
    for (const QString& line : text.split(u'\n')) {
        const QString phrase = trimBlanks(line);
        if (phrase.isEmpty())
            continue;
        CMryLib row;
        // Only the phrase is filled in; the empty initials are computed by SaveSummaryPhrase.
        row.GetStr(CMryLib::ColPhrase) = phrase;
        phrases << row;
    }
    reloadAndSelect(storePhrases(phrases));
}

QStringList CMryLibList::storePhrases(const QList<CQords>& phrases)
{
    CQoWaitWnd wait;
    QStringList stored;
    const bool single = phrases.size() == 1;
    CQoShowErrors quiet(Db(), false);
    for (const CQords& p : phrases) {
        // The save takes a changeable record, so it works on a copy and the caller's list stays
        // untouched.
        CMryLib row(p);
        if (SaveSummaryPhrase(row, Db(), true, QString())) {
            // The phrase is read back from the saved row rather than from p, so the later
            // selection looks for the text as the save left it.
            stored << row.GetStr(CMryLib::ColPhrase);
            continue;
        }
        if (single) {
            // The wait window has to go before the message appears, as it would otherwise stay up
            // until the function returns.
            wait.Hide();
            showError(Db()->GetLastError());
        }
    }
    return stored;
}

void CMryLibList::reloadAndSelect(const QStringList& phrases)
{
    // Reloading discards every item together with its selection, so selecting has to come second.
    Reload();
    SelectListItemsByTexts(this, phrases);
    setFocus();
}

void CMryLibList::showError(const QString& text)
{
    // A failure that left no text in the connection still gets a general message.
    QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
}

QStringList CMryLibList::OfferPhrases(const QString& question, const QList<CQords>& phrases)
{
    // Zero is the consenting answer; any other stores nothing and returns an empty list. The count
    // is put into the question before the phrases are appended, so a "%1" inside a phrase is not
    // replaced.
    if (ShowMsgDlgWide(1.5, 3, question.arg(phrases.size()) + listOfPhrases(phrases)) != 0)
        return {};
    const QStringList stored = storePhrases(phrases);
    reloadAndSelect(stored);
    return stored;
}

void CMryLibList::OnCollectFromBooks()
{
    if (!IsCmdEnabled(CmdCollect) || !CheckYearOpen())
        return;
    const CQoTableClass* ledger = QoFindTableClass(QStringLiteral("CCwBill"));
    QList<int> kinds;
    QStringList captions;
    for (const int type : {1, 2, 4, 5}) {
        // Only ledger kinds whose data type is found are offered. The two lists grow together, so
        // the chosen index fits both: with kinds 1 and 4 found, choice 1 means kind 4.
        if (ledger && FindDataType(type, true)) {
            kinds << type;
            captions << ledger->GetCaption(type);
        }
    }
    if (kinds.isEmpty())
        return;
    const int chosen = ShowCheckListDlg(QString(), QStringLiteral("从账簿摘要中提取"), captions, 0);
    if (chosen < 0 || chosen >= kinds.size())
        return;
    CMryLib work;
    QList<CQords> phrases;
    CQoShowErrors quiet(Db(), false);
    const int n = CollectFrequentSummaries(work, Db(), kinds.at(chosen), phrases);
    // A negative count is a failed query with its error in the connection; zero is a good query
    // without repeated summaries, for which a text is set here.
    if (n < 0) {
        showError(Db()->GetLastError());
        return;
    }
    if (n == 0) {
        Db()->SetErrorText(QStringLiteral("没有采集到重复使用的摘要"));
        showError(Db()->GetLastError());
        return;
    }
    OfferPhrases(QStringLiteral("采集到以下%1条重复使用的摘要，要把它们写入摘要词库吗？\r\n"), phrases);
}

void CMryLibList::OnImport()
{
    if (!IsCmdEnabled(CmdImport))
        return;
    const QStringList names{QStringLiteral("文本文件"), QStringLiteral("Excel 97-2003文件"), QStringLiteral("Excel文件")};
    const QStringList extensions{QStringLiteral("txt"), QStringLiteral("xls"), QStringLiteral("xlsx")};
    QStringList patterns;
    for (const QString& e : extensions)
        patterns << QStringLiteral("*.%1").arg(e);
    // Qt separates the patterns of one filter by spaces, so this becomes "所有(*.txt *.xls *.xlsx)".
    // The filters themselves are joined with ";;" below.
    QStringList filters{QStringLiteral("所有(%1)").arg(patterns.join(u';')).replace(u';', u' ')};
    for (int i = 0; i < names.size(); ++i)
        filters << QStringLiteral("%1(*.%2)").arg(names.at(i), extensions.at(i));
    CQoRegKey reg;
    QString last;
    reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("MryLib"), last);
    // The type of the file used last is passed to a chooser that was set; the Qt dialog gets only
    // the path and the filter.
    const QString suffix = QFileInfo(last).suffix();
    const QString filter = filters.join(QStringLiteral(";;"));
    const QString path = fileChooser() ? fileChooser()(this, last, filter, suffix)
                                       : QFileDialog::getOpenFileName(this, QString(), last, filter);
    if (path.isEmpty())
        return;
    // The path is remembered before the file is read, so the next import starts there even if this
    // one finds nothing.
    reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("MryLib"), path);
    // In lower case, so "A.TXT" is read as text too. A file of any other type leaves the phrases
    // empty and ends in the message below.
    const QString kind = QFileInfo(path).suffix().toLower();
    CMryLib work;
    QList<CQords> phrases;
    if (kind == QLatin1String("txt")) {
        ImportSummaryText(work, CQoStdioFile::ReadTextFile(path), phrases);
    } else if (kind == QLatin1String("xls") || kind == QLatin1String("xlsx")) {
        QList<CQords> rows;
        if (!ReadExcelSheet(rows, path))
            return;
        ImportSummaryTable(work, rows, phrases);
    }
    if (phrases.isEmpty()) {
        Db()->SetErrorText(QStringLiteral("没有采集到摘要词条"));
        showError(Db()->GetLastError());
        return;
    }
    OfferPhrases(QStringLiteral("采集到以下%1条摘要词条，要把它们写入摘要词库吗？\r\n"), phrases);
}

// ---------------------------------------------------------------------------------------------
// The dialog

CMryLibDlg::CMryLibDlg(CQodbs* db, bool picker, const QString& phrase, QWidget* parent)
    : CQoVrlDlg(958, nullptr, db, parent)
    , m_defaultFile(QFileInfo(GetExePath()).absolutePath() + QStringLiteral("/MryLib.txt"))
{
    setWindowTitle(QStringLiteral("摘要库"));
    m_list = new CMryLibList(this);
    SetCtrlId(m_list, 1223);
    m_list->SetDb(db);
    m_list->SetPicker(picker);
    m_list->SetPhrase(phrase);
    auto* side = new QVBoxLayout;
    // Creates a button, gives it its control number and appends it to the side column, so the
    // order of the calls is the order on screen.
    const auto button = [&](const QString& text, int id) {
        auto* b = new QPushButton(text, this);
        SetCtrlId(b, id);
        side->addWidget(b);
        return b;
    };
    button(QStringLiteral("&A.新增"), 1224);
    button(QStringLiteral("&M.修改"), 1225);
    button(QStringLiteral("&D.删除"), 1226);
    button(QStringLiteral("&C.复制"), 1227);
    button(QStringLiteral("&V.粘贴"), 1229);
    side->addStretch(1);
    QPushButton* ok = button(QStringLiteral("&S.确定"), QoCmd::Ok);
    ok->setDefault(true);
    QPushButton* cancel = button(QStringLiteral("&X.取消"), QoCmd::Cancel);
    // A click on 取消 leaves the focus where it is: taken from a phrase being typed, it would
    // end that edit as stored before the dialog knew it was cancelled.
    cancel->setFocusPolicy(Qt::NoFocus);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(m_list, 1);
    lay->addLayout(side);
    resize(470, 330);
}

void CMryLibDlg::InitLinkedList()
{
    // The control numbers must match those given to the buttons in the constructor. OK is tied to
    // Open, which IsCmdAllowed grants for exactly one selected row.
    AddCmdButton(1224, QoCmd::New);
    AddCmdButton(1226, QoCmd::Delete);
    AddCmdButton(1225, QoCmd::Modify);
    AddCmdButton(QoCmd::Ok, QoCmd::Open);
    AddCmdButton(1227, QoCmd::Copy);
    AddCmdButton(1229, QoCmd::Paste);
}

void CMryLibDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    // The columns come first, then the rows, then the selection, which needs the rows to be there.
    m_list->SetupColumns();
    m_list->Reload();
    SelectListItemText(m_list, m_list->Phrase(), false);
    if (!m_list->IsPicker()) {
        if (QWidget* ok = FindCtrl(this, QoCmd::Ok))
            ok->hide();
    }
    UpdateCmdButtons();
    if (m_list->topLevelItemCount() == 0)
        offerDefaultPhrases();
}

void CMryLibDlg::offerDefaultPhrases()
{
    CMryLib work;
    QList<CQords> phrases;
    // Finding no default phrases ends silently, whereas an import the user asked for reports it.
    if (ImportSummaryText(work, CQoStdioFile::ReadTextFile(m_defaultFile), phrases) <= 0)
        return;
    m_list->OfferPhrases(QStringLiteral("从默认摘要词库中采集到以下%1条摘要词条，要把它们写入摘要词库吗？\r\n"), phrases);
    // The buttons were last updated while the list was still empty, so they are brought in line
    // with the new rows and selection.
    UpdateCmdButtons();
}

void CMryLibDlg::reject()
{
    m_list->CancelLabelEdit();
    CQoVrlDlg::reject();
}

int CMryLibDlg::CheckAndAccept()
{
    // Maintenance mode has nothing to hand back, so accepting starts an edit of the selected
    // phrase and answers 0.
    if (!m_list->IsPicker()) {
        m_list->RunCommand(QoCmd::Modify);
        return 0;
    }
    const QList<QTreeWidgetItem*> chosen = m_list->selectedItems();
    if (chosen.isEmpty())
        return 0;
    // The phrase is kept in the list before its use is counted. The result of the counting is
    // ignored, so a failure there does not hold up the pick.
    m_list->SetPhrase(chosen.first()->text(0));
    IncrementSummaryUseCount(Db(), m_list->Phrase());
    return 1;
}

void RunSummaryPhraseDialog(CQodbs* db)
{
    CMryLibDlg dlg(db, false, QString(), QApplication::activeWindow());
    dlg.exec();
}
