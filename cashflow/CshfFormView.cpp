/*
 * Ties cash-flow items, and the cash node beside them, to accounts. A choice in the tree passes
 * through OnTreeSelChanged into m_record and the document's conditions; RefreshLinkList then reads
 * that node's links into m_links and draws one list row per link, so a row's index in m_list is
 * also its index in m_links. Selecting a row fills the form through UpdateLinkControls, and
 * GetFormLink turns the form back into a link for saving. Changes go to the database first and the
 * list is read again afterwards. Import, clearing and a change of template replace the whole set
 * of items and therefore end in refillTree.
 */
#include "cashflow/CshfFormView.h"

#include "accounts/AccountLookup.h"
#include "accounts/CQoPrj.h"
#include "cashflow/CashFlowEditor.h"
#include "cashflow/CashFlowGeneration.h"
#include "cashflow/CashFlowLinks.h"
#include "cashflow/CshfModifyDlg.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/SaveAs.h"
#include "controls/app/UiPrompts.h"
#include "controls/dialogs/CheckListDlg.h"
#include "controls/export/ExportRun.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"
#include "shell/ModuleIds.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <utility>

namespace {

// The cash node is recognised by this flag and not by its text, so the caption can change without
// touching the logic.
constexpr int kCashNodeRole = Qt::UserRole + 77;

QString cashNodeText()
{
    return QStringLiteral(" 现金和现金等价物");
}

} // namespace

// ----------------------------------------------------------------------------- document and tree

void CCshfDoc::InitDefaults()
{
    // The view reads and writes the remembered item as a list of exactly one code. Zero or two
    // entries are replaced by one empty code; a single entry is kept as it is.
    if (m_conditions.size() != 1)
        m_conditions = QStringList(1, QString());
    // A negative result is a failure. It is shown but does not stop the document from opening, and
    // without a connection the step is skipped.
    if (m_db && InstallCashFlowItemsIfEmpty(m_db) < 0)
        m_db->ShowLastError();
}

void CCshfTree::FillItems()
{
    CQosetTree::FillItems();
    // The tree owns the node through the parent argument, so nothing here has to delete it.
    auto* cash = new QTreeWidgetItem(this, QStringList(cashNodeText()));
    cash->setData(0, kCashNodeRole, true);
}

bool CCshfTree::IsCashNodeSelected() const
{
    const QTreeWidgetItem* item = currentItem();
    // Nodes without the flag give an invalid QVariant, which converts to false; having no current
    // node gives false too.
    return item && item->data(0, kCashNodeRole).toBool();
}

// ----------------------------------------------------------------------------- view

CCshfFormView::CCshfFormView(CCshfDoc* doc, QWidget* parent)
    : CQosetFormView(791, doc, parent)
{
    setObjectName(QStringLiteral("CCshfFormView"));
    SetTableType(QoCashFlowItems);
    SetRecordPrototype(CCashFlow());
    SetTreeMaker([] { return new CCshfTree; });
    SetConfirm(false);
    // The view starts from the item the document remembers; an empty condition list leaves the
    // code of m_record empty.
    if (doc && !doc->Conditions().isEmpty())
        m_record.SetCode(doc->Conditions().first());
    SetDataRecord(&m_record);
    // Adding and modifying an item go through the items' own dialog (code, name, direction).
    SetItemDialog(new CCshfModifyDlg(this, doc ? doc->Db() : nullptr));

    m_panel = new QWidget(this);
    auto* box = new QVBoxLayout(m_panel);
    m_list = new QTreeWidget(m_panel);
    SetCtrlId(m_list, kList);
    m_list->setRootIsDecorated(false);
    // Several rows can be marked, yet modifying and deleting work on exactly one, which
    // UpdateLinkControls and GetSelectedLink enforce.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAllColumnsShowFocus(true);
    box->addWidget(m_list, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("科目方向："), m_panel));
    m_direction = new QComboBox(m_panel);
    SetCtrlId(m_direction, kDirection);
    // The order of these entries is fixed by GetFormLink and UpdateLinkControls: index 0 is
    // direction 1, index 1 is -1 and index 2 is 0. Reordering them here alone would store wrong
    // directions.
    m_direction->addItems({QStringLiteral("借方"), QStringLiteral("贷方"), QStringLiteral("双向")});
    row->addWidget(m_direction);
    m_hide = new QCheckBox(QStringLiteral("财政直接支付"), m_panel);
    SetCtrlId(m_hide, kHide);
    row->addWidget(m_hide);
    row->addStretch(1);
    box->addLayout(row);

    row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("科目代码："), m_panel));
    m_account = new QLineEdit(m_panel);
    m_account->setMaxLength(255);
    SetCtrlId(m_account, kAccount);
    row->addWidget(m_account, 1);
    auto* pick = new QPushButton(QStringLiteral("…"), m_panel);
    SetCtrlId(pick, kPick);
    row->addWidget(pick);
    row->addWidget(new QLabel(QStringLiteral("科目名称："), m_panel));
    m_name = new QLineEdit(m_panel);
    m_name->setReadOnly(true);
    SetCtrlId(m_name, kName);
    row->addWidget(m_name, 1);
    box->addLayout(row);

    row = new QHBoxLayout;
    // The first two buttons have no method of their own because both run SaveLinkFromForm, told
    // apart by its argument.
    const struct {
        int id;
        const char16_t* text;
        void (CCshfFormView::*run)();
    } buttons[] = {{kAdd, u"增加\n科目", nullptr},       {kModify, u"修改\n科目", nullptr},
                   {kDelete, u"删除\n科目", &CCshfFormView::OnDeleteLink},
                   {kCheck, u"检测", &CCshfFormView::OnCheckLinks},
                   {kExport, u"导出", &CCshfFormView::OnExportItems},
                   {kImport, u"导入", &CCshfFormView::OnImportItems},
                   {kClear, u"清空\n重来", &CCshfFormView::OnClearItems},
                   {kTemplate, u"更换\n模板", &CCshfFormView::OnChangeTemplate}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf16(b.text), m_panel);
        SetCtrlId(button, b.id);
        row->addWidget(button);
        // The flag is captured by value because the table ends with the constructor, while the
        // click comes later. This branch also keeps the null method pointers away from the plain
        // connect below.
        if (b.id == kAdd || b.id == kModify)
            connect(button, &QPushButton::clicked, this, [this, add = b.id == kAdd] { SaveLinkFromForm(add); });
        else
            connect(button, &QPushButton::clicked, this, b.run);
    }
    box->addLayout(row);
    m_help = new QPlainTextEdit(m_panel);
    m_help->setReadOnly(true);
    m_help->setMaximumHeight(120);
    SetCtrlId(m_help, kHelp);
    box->addWidget(m_help);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateLinkControls(); });
    // textEdited fires for typing but not for setText, so code that sets the account text itself
    // must ask for the name lookup, as UpdateLinkControls does.
    connect(m_account, &QLineEdit::textEdited, this, [this] { OnAccountCodeChange(); });
    connect(pick, &QPushButton::clicked, this, [this] { OnPickAccount(); });
}

CCshfTree* CCshfFormView::ItemTree() const
{
    // Gives null when there is no tree or it is of another class, so callers test the result
    // before using it.
    return qobject_cast<CCshfTree*>(Tree());
}

void CCshfFormView::OnInitialUpdate()
{
    CQosetFormView::OnInitialUpdate();
    RefreshLinkList();
}

void CCshfFormView::LayoutControls()
{
    if (QWidget* unit = FindCtrl(this, kUnitComboId))
        unit->hide();
    // The tree takes a third and the panel the rest, so rounding loses no pixel: a width of 1000
    // gives 333 and 667. Heights are held at zero when the view is lower than m_top.
    const int left = width() / 3;
    if (Tree())
        Tree()->setGeometry(0, m_top, left, qMax(0, height() - m_top));
    m_panel->setGeometry(left, m_top, width() - left, qMax(0, height() - m_top));
}

void CCshfFormView::OnTreeSelChanged()
{
    CCshfTree* tree = ItemTree();
    // While the tree is filling or the view is starting, the selection moves without the operator;
    // acting on it would overwrite the item the document remembers.
    if (!tree || tree->IsFilling() || IsInitialising())
        return;
    tree->StoreSelection();
    // The code is read from the tree's record after StoreSelection and passed on to m_record
    // before the list is refreshed, since RefreshLinkList queries by m_record.
    m_record.SetCode(tree->Record().GetCode());
    if (CVrlDoc* doc = Document())
        doc->Conditions() = QStringList(1, m_record.GetCode());
    RefreshLinkList();
}

void CCshfFormView::RefreshDataView()
{
    RefreshLinkList();
}

int CCshfFormView::IsFlowItemSelected() const
{
    const CCshfTree* tree = ItemTree();
    // The condition covers both tests, so a missing tree counts as an item and gives 1. The same
    // number is written to ColClass of the links.
    return tree && tree->IsCashNodeSelected() ? 0 : 1;
}

void CCshfFormView::RefreshLinkList()
{
    CQodbs* db = GetDatabase();
    // Rows and links are emptied together and before the connection is tested, so a lost
    // connection leaves no rows without links behind them.
    m_list->clear();
    m_links.clear();
    if (!db)
        return;
    const int item = IsFlowItemSelected();
    // Decided again at each refresh, because importing or replacing the items can change the
    // result. UpdateLinkControls uses the stored answer to show or hide the check box.
    m_fiscalColumn = CountCashFlowItems(db) == 3;
    QStringList headers;
    QList<int> widths;
    if (item) {
        headers << QStringLiteral("方向");
        widths << 60;
        if (m_fiscalColumn) {
            headers << QStringLiteral("财政直接支付");
            widths << 120;
        }
    }
    // Headers, widths and the cells below must follow one order. The cash node has two columns, an
    // item three, and an item with the direct-payment mark four.
    headers << QStringLiteral("科目代码") << QStringLiteral("科目名称");
    widths << 120 << 400;
    m_list->setColumnCount(int(headers.size()));
    m_list->setHeaderLabels(headers);
    for (int c = 0; c < widths.size(); ++c)
        m_list->setColumnWidth(c, widths.at(c));
    // The cash node is queried with an empty item code. On failure the error is shown and the
    // links are dropped, but the method runs on so that headers and controls still fit the chosen
    // node.
    if (BuildCashFlowLinkWhere(db, m_links, item, item ? m_record.GetCode() : QString()) < 0) {
        db->ShowLastError();
        m_links.clear();
    }
    // Merging has to come before the rows are drawn. Done later, it would shift m_links against
    // the list and GetSelectedLink would return the wrong link.
    MergeTwoWayLinks(m_links);
    for (const CQords& link : std::as_const(m_links)) {
        QStringList cells;
        if (item) {
            cells << GetCashFlowLinkDirectionText(link);
            if (m_fiscalColumn)
                cells << (link.GetLong(CCashFlowPrg::ColHide) ? QStringLiteral("√") : QString());
        }
        // The name is searched with the bare account code, while the cell shows the full account
        // key. An account that is not found still gets its row, with an empty name.
        CQoPrj account;
        const QString code = link.GetStr(CCashFlowPrg::ColAccount).trimmed();
        const bool named = account.FindByUnitCode(db, QoAccountLedger, QString(), code, 0) > 0;
        cells << GetCashFlowLinkAccountKey(link) << (named ? account.GetName() : QString());
        new QTreeWidgetItem(m_list, cells);
    }
    // Called directly because the rebuilt list has no selected row, and adding rows raises no
    // selection signal to bring the form up to date.
    UpdateLinkControls();
}

// Gives a blank link unless exactly one row is selected. With withAccount the account columns stay
// as read, which saving and deleting need; without it ColAccount is overwritten by the key text
// shown in the edit box.
CQords CCshfFormView::GetSelectedLink(bool withAccount) const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    CCashFlowPrg link;
    if (selected.size() == 1) {
        const int row = m_list->indexOfTopLevelItem(selected.first());
        if (row >= 0 && row < m_links.size())
            link = CCashFlowPrg(m_links.at(row));
        if (!withAccount)
            link.GetStr(CCashFlowPrg::ColAccount) = GetCashFlowLinkAccountKey(link);
    }
    // Set for a blank link as well, so the result carries the kind of the chosen node in either
    // case.
    link.GetStr(CCashFlowPrg::ColClass) = QString::number(IsFlowItemSelected());
    return link;
}

CQords CCshfFormView::GetFormLink() const
{
    CCashFlowPrg link;
    SetCashFlowLinkAccount(link, m_account->text().trimmed());
    const int item = IsFlowItemSelected();
    // Indexed by the combo's position: the second entry, index 1, gives -1. A combo with nothing
    // chosen reports -1, which qBound raises to 0, so it counts as debit.
    static const int directions[] = {1, -1, 0};
    link.GetStr(CCashFlowPrg::ColClass) = QString::number(item);
    // For the cash node the item stays empty and direction and mark become 0, whatever the
    // disabled controls still show.
    link.GetStr(CCashFlowPrg::ColItem) = item ? m_record.GetCode() : QString();
    link.GetLong(CCashFlowPrg::ColDirection) = item ? directions[qBound(0, m_direction->currentIndex(), 2)] : 0;
    link.GetLong(CCashFlowPrg::ColHide) = item && m_hide->isChecked() ? 1 : 0;
    return link;
}

// Fills the form from the selection and then enables what the chosen node permits. With no row or
// several selected, the account text is left alone, so a code being typed survives; the direction
// falls back to two-way and the mark follows a blank link.
void CCshfFormView::UpdateLinkControls()
{
    const int selected = int(m_list->selectedItems().size());
    const CQords link = GetSelectedLink(false);
    if (selected == 1) {
        m_account->setText(link.GetStr(CCashFlowPrg::ColAccount));
        // The reverse of the table in GetFormLink: 1 selects index 0, -1 index 1 and 0 index 2.
        const int f = link.GetLong(CCashFlowPrg::ColDirection);
        m_direction->setCurrentIndex(f > 0 ? 0 : f < 0 ? 1 : 2);
    } else {
        m_direction->setCurrentIndex(2);
    }
    m_hide->setChecked(link.GetLong(CCashFlowPrg::ColHide) != 0);
    // setText does not raise textEdited, so the name is looked up here to match the code just set.
    OnAccountCodeChange();

    const CCshfTree* tree = ItemTree();
    const QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
    // Accounts can be assigned only to nodes without children. The cash node has none and so
    // passes this test, while kind keeps the direction and the mark disabled for it.
    const bool leaf = node && node->childCount() == 0;
    const int kind = IsFlowItemSelected();
    m_hide->setVisible(m_fiscalColumn && kind);
    m_hide->setEnabled(leaf && kind);
    m_direction->setEnabled(leaf && kind);
    for (const int id : {int(kAccount), int(kPick), int(kAdd)})
        if (QWidget* w = FindCtrl(this, id))
            w->setEnabled(leaf);
    // These two need a row to act on, so one selected link is required besides the leaf node.
    for (const int id : {int(kModify), int(kDelete)})
        if (QWidget* w = FindCtrl(this, id))
            w->setEnabled(leaf && selected == 1);

    const QString lead = QStringLiteral("    ");
    QString help;
    if (kind == 0) {
        help = lead + QStringLiteral("请在右边指定核算现金和现金等价物的会计科目。") + QStringLiteral("如现金、银行存款、其他货币资金等科目。");
    } else {
        help = lead + QStringLiteral("这是现金流量项目。");
        // An item node with an empty code means that no particular item is chosen yet, so the text
        // asks for one instead of explaining the accounts.
        if (!m_record.GetCode().isEmpty())
            help += QStringLiteral("请在右边指定该项目对应的会计科目。\r\n") + lead
                + QStringLiteral("每一个会计科目只能对应一个现金流量项目；")
                + QStringLiteral("没有指定现金流量项目的会计科目不能在收款、付款凭证中使用；")
                + QStringLiteral("父科目指定了现金流量项目，子科目就不必指定，除非") + QStringLiteral("子科目属于另外一个现金流量项目。\r\n")
                + lead + QStringLiteral("生成现金流量表正表时，系统将扫描所有收款、付款凭证，")
                + QStringLiteral("将每一个非现金科目的发生额归集到对应的现金流量项目中。");
        else
            help += QStringLiteral("请在左边的树型列表框中选择具体的项目。");
    }
    m_help->setPlainText(help);
}

void CCshfFormView::OnAccountCodeChange()
{
    // Looked up on every keystroke: the name follows the code, and a code not (yet) complete
    // says nothing until the link is saved.
    if (CQodbs* db = GetDatabase())
        LookupAccountFromEdit(BoundUnitCode(), db, QoAccountLedger, m_account, m_name, nullptr, false);
}

void CCshfFormView::OnPickAccount()
{
    if (CQodbs* db = GetDatabase())
        PickAccountIntoEdit(BoundUnitCode(), db, QoAccountLedger, IsFlowItemSelected() ? 1 : 2, true, m_account,
                            m_name);
}

bool CCshfFormView::checkRight(bool change)
{
    // The module right is needed even for reading, as in checking and exporting. The open year is
    // tested only for changes, and only once the right has been granted.
    if (!GetQoListServices().CheckModuleRight(QoModuleAccounting, 41, true))
        return false;
    return !change || CheckYearOpen();
}

void CCshfFormView::SaveLinkFromForm(bool add)
{
    CQodbs* db = GetDatabase();
    if (!db || !checkRight(true))
        return;
    const CQords link = GetFormLink();
    // Both links are taken before the list is reloaded, since the reload discards the selection.
    // The old link keeps its stored account columns so that the existing rows can be found; adding
    // passes null in its place.
    const CQords old = GetSelectedLink(true);
    if (!SaveCashFlowLinkChange(db, link, add ? nullptr : &old)) {
        // A refused save returns before the refresh, so the operator's entries stay in the form
        // for correction.
        db->ShowLastError();
        return;
    }
    RefreshLinkList();
    // The reload makes new rows, perhaps in another order, so the saved link is found again by its
    // account key. Making it current selects it and fills the form through the selection signal.
    const QString key = GetCashFlowLinkAccountKey(link);
    for (int r = 0; r < m_links.size(); ++r)
        if (GetCashFlowLinkAccountKey(m_links.at(r)) == key)
            m_list->setCurrentItem(m_list->topLevelItem(r));
}

void CCshfFormView::OnDeleteLink()
{
    CQodbs* db = GetDatabase();
    // The question comes last, so nobody is asked to confirm a deletion that the selection or the
    // rights would not permit.
    if (!db || m_list->selectedItems().size() != 1 || !checkRight(true)
        || QoAskQuestion(QStringLiteral("真的要删除此项目科目吗？"), QoMsgYesNo) != QoAnswerYes)
        return;
    // Read before the refresh, which destroys the selected item.
    const int row = m_list->indexOfTopLevelItem(m_list->selectedItems().first());
    if (!DeleteCashFlowLinkRows(db, GetSelectedLink(true))) {
        db->ShowLastError();
        return;
    }
    RefreshLinkList();
    // Keeps the selection near the deleted row. Of five rows, deleting index 4 leaves four and
    // selects index 3; deleting index 1 selects the row that moved up into its place.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(qMin(row, m_list->topLevelItemCount() - 1)));
}

void CCshfFormView::OnCheckLinks()
{
    CQodbs* db = GetDatabase();
    // Only the result 1 brings the success message; with other results this method itself shows
    // nothing.
    if (db && checkRight(false) && CheckAllCashFlowLinks(db) == 1)
        QoShowMessage(QStringLiteral("现金流量表项目的科目定义完全正确！"), QoMsgKind::Info);
}

QString CCshfFormView::chooseFile(bool open)
{
    const QString key = GetAppRegPath();
    const QString name = QLatin1String(kCashFlowExchangeSetting);
    CQoRegKey reg;
    QString proposed;
    // Opening and saving share one remembered path, with the default file name used until a path
    // has been stored.
    if (!reg.ReadString(QoRegRoot::CurrentUser, key, name, proposed) || proposed.isEmpty())
        proposed = QString::fromUtf16(kCashFlowExchangeFile);
    const QString current = QDir::currentPath();
    QString chosen;
    if (open) {
        chosen = QFileDialog::getOpenFileName(this, QString(), proposed, QStringLiteral("所有文档(*.*)"));
    } else {
        int filter = 0;
        chosen = QoAskSaveFileName(this, proposed, {QStringLiteral("所有文档(*.*)")}, filter, QString());
    }
    // A file dialog can change the working directory of the process, which would affect relative
    // paths elsewhere, so the former one is put back even after a cancel.
    QDir::setCurrent(current);
    // A cancelled dialog gives an empty path, which is returned to the caller but not remembered.
    if (!chosen.isEmpty())
        reg.WriteString(QoRegRoot::CurrentUser, key, name, chosen);
    return chosen;
}

// True when the replacement may go ahead. State 0 needs no question, a negative state is a failure
// and counts as a refusal, and otherwise only Yes consents; No and Cancel both stop. Callers have
// already checked the connection.
bool CCshfFormView::confirmReplace()
{
    CQodbs* db = GetDatabase();
    QString question;
    const int state = BuildReplaceItemsQuestion(db, question);
    if (state < 0) {
        db->ShowLastError();
        return false;
    }
    return state == 0 || QoAskQuestion(question, QoMsgYesNoCancel) == QoAnswerYes;
}

void CCshfFormView::refillTree()
{
    // The old code may not exist among the new items, so it is cleared here and in the tree's
    // record before a node is selected. The tree must be filled first, or SelectRecordCode would
    // search the old nodes.
    m_record.SetCode(QString());
    if (CCshfTree* tree = ItemTree()) {
        tree->FillItems();
        tree->Record().SetCode(QString());
        tree->SelectRecordCode();
    }
    RefreshLinkList();
}

bool ExportCashFlowItems(CQodbs* db, const QString& path)
{
    QoExportWriters writers;
    // The tables go to writePath, which RunExportWriter supplies, while messages name the path the
    // operator chose. Capturing path by reference holds because the writer runs before this
    // function returns.
    writers.database = [db, &path](const QString& writePath) {
        CQodbs file;
        bool done = OpenExportDatabase(file, writePath);
        CCashFlow items;
        CCashFlowPrg links;
        // Each table is created from its definition and then copied. The first failure makes done
        // false and skips the remaining steps; copying zero rows still counts as success.
        for (const auto& [table, def] :
             {std::pair{CCashFlow::GetTableName(QoCashFlowItems), items.BuildTableDef(QoCashFlowItems)},
              std::pair{links.GetTableName(), links.BuildTableDef(0)}})
            done = done && file.CreateTable(def) && file.CopyTable(db, table) >= 0;
        // Closed after a failure too, so the file is released before RunExportWriter deals with
        // it.
        file.Close();
        if (!done)
            QoShowMessage(QStringLiteral("创建数据文件“%1”失败！").arg(path), QoMsgKind::Error);
        return done;
    };
    if (!RunExportWriter(path, QoSaveAsDatabase, QStringLiteral("现金流量项目"), writers))
        return false;
    QoShowMessage(QStringLiteral("现金流量表项目已导出到文件：") + path, QoMsgKind::Info);
    return true;
}

void CCshfFormView::OnExportItems()
{
    CQodbs* db = GetDatabase();
    if (!db || !checkRight(false))
        return;
    const QString path = chooseFile(false);
    if (!path.isEmpty())
        ExportCashFlowItems(db, path);
}

void CCshfFormView::OnImportItems()
{
    CQodbs* db = GetDatabase();
    if (!db || !checkRight(true))
        return;
    const QString path = chooseFile(true);
    if (path.isEmpty())
        return;
    QString report;
    // The confirmation is passed as a callback, so the import decides when to ask. The result 1 is
    // success: it sets the kind of message and is the only case in which the tree is rebuilt.
    const int imported = ImportCashFlowItems(db, path, [this] { return confirmReplace(); }, &report);
    if (!report.isEmpty())
        QoShowMessage(report, imported == 1 ? QoMsgKind::Info : QoMsgKind::Error);
    if (imported == 1)
        refillTree();
}

void CCshfFormView::OnClearItems()
{
    CQodbs* db = GetDatabase();
    if (!db || !checkRight(true) || !confirmReplace())
        return;
    // An index of -1 takes no template and leaves the set cleared, where OnChangeTemplate passes
    // the index of the chosen one.
    if (!ReplaceCashFlowItems(db, -1)) {
        db->ShowLastError();
        return;
    }
    refillTree();
    QoShowMessage(QStringLiteral("清空完毕！"), QoMsgKind::Info);
}

void CCshfFormView::OnChangeTemplate()
{
    CQodbs* db = GetDatabase();
    if (!db || !checkRight(true))
        return;
    QStringList types;
    CCashFlow::GetUnitTypes(types);
    const int kinds = DetectChartAccountKinds(db);
    // Bit 2 of kinds preselects the second template: 3 gives index 1 and 1 gives index 0. The test
    // for a positive value matters because a failure code of -1 has that bit set as well.
    const int chosen = ShowCheckListDlg(QStringLiteral("请选择模板"), QStringLiteral("更换模板"), types,
                                        kinds > 0 && (kinds & 2) ? 1 : 0);
    // A negative choice is a cancelled dialog. Consent is asked only after a template is chosen,
    // so a cancel there raises no further question.
    if (chosen < 0 || !confirmReplace())
        return;
    if (!ReplaceCashFlowItems(db, chosen)) {
        db->ShowLastError();
        return;
    }
    refillTree();
    QoShowMessage(QStringLiteral("截入完毕！"), QoMsgKind::Info);
}

CQoDocTemplate* MakeCashFlowEditorTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CCshfDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* {
                                  // A document of another class yields no view, since
                                  // CCshfFormView works on CCshfDoc.
                                  auto* editor = qobject_cast<CCshfDoc*>(doc);
                                  return editor ? new CCshfFormView(editor) : nullptr;
                              },
                              CCshfDoc::kTemplateKey, 0);
}
