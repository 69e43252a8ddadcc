/*
 * Lets the operator match a table's codes to those of a template data file and then correct the
 * table by it. Prepare opens the template and fills the dialog, and must succeed before the dialog
 * is shown. From then on m_mapping is the shared state: pairs are appended and removed there,
 * BuildMatchTree matches again from it and refills the widgets, and CheckAndAccept hands it to the
 * correction. Buttons and the Delete key arrive at OnCommand, which passes what it does not know
 * to the base dialog.
 */
#include "codetables/CQosetCompareDlg.h"

#include "codetables/QosetServices.h"
#include "controls/app/CtrlIds.h"
#include "controls/grid/QosetCob.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/MessageSink.h"

#include <QColor>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kDeletePairs = 43007;

// The code of a "code name" entry: its text up to the first blank.
QString leadingCode(const QString& text)
{
    // BuildMatchTree writes the combo entries as code, blank, name, so "1001 Cash" gives 1001.
    // This holds as long as a code contains no blank.
    return text.section(u' ', 0, 0).trimmed();
}

} // namespace

CQosetCompareTree::CQosetCompareTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    SetCtrlId(this, 1401);
}

CQosetCompareList::CQosetCompareList(QWidget* parent)
    : QTreeWidget(parent)
{
    SetCtrlId(this, 1400);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHeaderLabels({QStringLiteral("模板科目"), QStringLiteral("用户科目")});
    header()->resizeSection(0, 130);
    header()->resizeSection(1, 125);
}

void CQosetCompareList::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Delete) {
        emit deletePressed();
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

CQosetCompareDlg::CQosetCompareDlg(CQodbs* db, const CQoset& record, int nTab, QWidget* parent)
    : CQoVrlDlg(939, nullptr, db, parent), m_record(record), m_tab(nTab)
{
    setWindowTitle(QStringLiteral("科目校正"));
    auto* layout = new QVBoxLayout(this);
    m_tree = new CQosetCompareTree(this);
    layout->addWidget(m_tree, 3);

    auto* lower = new QHBoxLayout;
    m_list = new CQosetCompareList(this);
    lower->addWidget(m_list, 1);
    auto* side = new QGridLayout;
    auto* unmatchedLabel = new QLabel(QStringLiteral("&M.未配对用户科目："), this);
    m_unmatchedCombo = new QComboBox(this);
    SetCtrlId(m_unmatchedCombo, 1213);
    unmatchedLabel->setBuddy(m_unmatchedCombo);
    auto* pickerLabel = new QLabel(QStringLiteral("&N.拟匹配模板科目："), this);
    m_picker = new CQosetCob(this);
    m_picker->setEditable(true);
    SetCtrlId(m_picker, 1141);
    pickerLabel->setBuddy(m_picker);
    side->addWidget(unmatchedLabel, 0, 0);
    side->addWidget(m_unmatchedCombo, 0, 1);
    side->addWidget(pickerLabel, 1, 0);
    side->addWidget(m_picker, 1, 1);
    auto* buttons = new QHBoxLayout;
    const struct {
        int id;
        const char* text;
    } specs[] = {{1214, "&P.匹配"}, {1215, "&C.存对照表"}, {1217, "&H.说明"}, {1, "&S.校正"}, {2, "&X.取消"}};
    for (const auto& spec : specs) {
        auto* button = new QPushButton(QString::fromUtf8(spec.text), this);
        SetCtrlId(button, spec.id);
        // Otherwise Enter in the picker or the combo could press one of the buttons.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    side->addLayout(buttons, 2, 0, 1, 2);
    lower->addLayout(side, 1);
    layout->addLayout(lower, 2);

    // The activated signal comes only from the operator's choice, so refilling the combo in
    // BuildMatchTree does not touch the picker.
    connect(m_unmatchedCombo, &QComboBox::activated, this, [this](int) { OnUnmatchedCloseUp(); });
    connect(m_list, &CQosetCompareList::deletePressed, this, [this] { OnCommand(kDeletePairs); });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) { item->setData(0, Qt::UserRole, 1); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) { item->setData(0, Qt::UserRole, 0); });
    resize(640, 520);
}

// The order matters: right and template kind are settled before a file is asked for, and the
// template must be open before the picker is attached to it and the matching reads it.
bool CQosetCompareDlg::Prepare()
{
    CQodbs* db = Db();
    const CQosetClass& cls = m_record.SetClass();
    if (m_record.GetValueCount() == 0 || !cls.CheckRight(m_tab, u'W', true))
        return false;
    m_templateKind = cls.GetTemplateKind(db, m_tab);
    if (m_templateKind <= 0)
        return false;
    m_templatePath = GetQosetServices().GetMasterDataFileName(db);
    // A template named by the service is opened with the kind of the current database; only a file
    // picked by hand changes that.
    int kind = db->GetKind();
    if (m_templatePath.isEmpty()) {
        m_templatePath = QFileDialog::getOpenFileName(this, QStringLiteral("选择模板科目数据文件"), GetDefaultDataFolder(),
                                                      QStringLiteral("澜启星数据文件(*.*)"));
        if (m_templatePath.isEmpty())
            return false;
        // A file picked by hand is a local data file, whatever the open one is.
        kind = QoDbLocal;
    }
    if (!OpenTemplateDataFile(m_tmpl, db, m_templatePath, kind)) {
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return false;
    }
    CQoset pickerRecord(m_record);
    pickerRecord.InitSchema();
    m_picker->Attach(&m_tmpl, m_tab, pickerRecord);
    return BuildMatchTree(true);
}

bool CQosetCompareDlg::BuildMatchTree(bool readMapping)
{
    CQodbs* db = Db();
    CQoset work(m_record);
    // Refreshes m_rows and m_unmatched. OnMatch passes readMapping as false, so the pairs held in
    // m_mapping count and not those stored in the template.
    bool ok = work.PrepareTemplateCorrection(db, &m_tmpl, m_tab, m_rows, nullptr, m_unmatched, m_mapping, readMapping);
    // A copy goes to ReadCodesInUse, so m_unmatched keeps its rows for the combo. The codes found
    // in the copy afterwards are the ones shown in red.
    QList<CQords> inUse = m_unmatched;
    ok = ok && work.ReadCodesInUse(db, m_tab, inUse);
    // Leaving before the widgets are cleared keeps their old contents on screen when the matching
    // fails.
    if (!ok) {
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return false;
    }

    m_tree->clear();
    auto* root = new QTreeWidgetItem(m_tree, {m_record.GetCaptionFor(db, m_tab)});
    int index = 0;
    fillTreeLevel(root, index, QString());
    root->setExpanded(true);

    m_unmatchedCombo->clear();
    for (const CQords& row : std::as_const(m_unmatched)) {
        m_unmatchedCombo->addItem(QStringLiteral("%1 %2").arg(row.GetCode(), row.GetName()));
        // Codes some table uses cannot simply go: the correction would stop at them.
        if (CQoset::FindCodeInArray(row.GetCode(), inUse) >= 0)
            m_unmatchedCombo->setItemData(m_unmatchedCombo->count() - 1, QColor(Qt::red), Qt::ForegroundRole);
    }
    if (m_unmatchedCombo->count() > 0)
        m_unmatchedCombo->setCurrentIndex(0);

    // Row i of the list is pair i of m_mapping; OnDeletePairs relies on this.
    m_list->clear();
    for (int i = 0; i < m_mapping.Count(); ++i) {
        auto* item = new QTreeWidgetItem(m_list, {m_mapping.templateCodes.at(i), m_mapping.userCodes.at(i)});
        item->setData(0, Qt::UserRole, m_mapping.marks.at(i).toInt());
    }
    return true;
}

// Text1 is the matched user code, Text3 is compared with the template's name. Under parent 10,
// template code 1001 named Cash shows "01＝ Cash" when matched to 1001, "01←05 Cash" when matched
// to 1005 and "01←/2001 Cash" when matched to 2001. A differing name follows at the end, as in
// "←Bank". Without a match "01 Cash" remains.
QString CQosetCompareDlg::nodeText(const CQords& row, const QString& parentCode) const
{
    const QString code = row.GetCode();
    const QString matched = row.Text1();
    QString text = code.mid(parentCode.size());
    if (matched == code) {
        text += QStringLiteral("＝");
    } else if (!matched.isEmpty()) {
        // A user code at another position is shown whole.
        text += QStringLiteral("←");
        if (matched.startsWith(parentCode))
            text += matched.mid(parentCode.size());
        else
            text += u'/' + matched;
    }
    text += u' ' + row.GetName();
    if (!matched.isEmpty() && row.Text3() != row.GetName())
        text += QStringLiteral("←") + row.Text3();
    return text;
}

// Needs m_rows in tree order, each code followed at once by its descendants. For 1, 101, 102, 2
// the call for 1 takes 101 and 102 as children, meets 2 and returns without moving index, so the
// top level goes on with 2. A row repeating the parent's code also ends the level and becomes a
// sibling, not a child.
void CQosetCompareDlg::fillTreeLevel(QTreeWidgetItem* parent, int& index, const QString& parentCode)
{
    while (index < m_rows.size()) {
        const CQords& row = m_rows.at(index);
        const QString code = row.GetCode();
        if (code == parentCode || (!parentCode.isEmpty() && !code.startsWith(parentCode)))
            return;
        auto* item = new QTreeWidgetItem(parent, {nodeText(row, parentCode)});
        // Advanced before the recursion, because the child level starts at the next row.
        ++index;
        fillTreeLevel(item, index, code);
    }
}

// A picker already filled in is left alone; otherwise the unmatched user code is tried as the
// template code too.
void CQosetCompareDlg::OnUnmatchedCloseUp()
{
    if (!m_picker->currentText().trimmed().isEmpty())
        return;
    const QString code = leadingCode(m_unmatchedCombo->currentText());
    if (!code.isEmpty())
        m_picker->SelectCode(&code);
}

void CQosetCompareDlg::OnMatch()
{
    // Both codes are read before the rebuild, which clears the combo. With either one empty no
    // pair is added, but the matching still runs again and then reflects pairs taken out by
    // OnDeletePairs.
    const QString templateCode = m_picker->GetTypedCode().trimmed();
    const QString userCode = leadingCode(m_unmatchedCombo->currentText());
    if (!templateCode.isEmpty() && !userCode.isEmpty())
        m_mapping.Append(templateCode, userCode);
    BuildMatchTree(false);
    m_picker->setEditText(QString());
}

void CQosetCompareDlg::OnDeletePairs()
{
    // Goes from the bottom up, since a removal shifts the rows below it: with rows 1 and 3
    // selected, 3 goes first and 1 keeps its number. List and mapping lose the same index; the
    // tree follows at the next matching.
    for (int row = m_list->topLevelItemCount() - 1; row >= 0; --row) {
        if (!m_list->topLevelItem(row)->isSelected())
            continue;
        delete m_list->takeTopLevelItem(row);
        m_mapping.RemoveAt(row);
    }
}

void CQosetCompareDlg::OnSaveMapping()
{
    // The template is read through a read-only connection; the pairs go in through one of
    // their own, in one transaction.
    CQodbs writer;
    CQodbs* db = Db();
    if (!OpenTemplateDataFile(writer, db, m_templatePath, m_tmpl.GetKind(), true)) {
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return;
    }
    // A failure to open is read from db, a failure to save from writer, the connection that does
    // the saving.
    if (m_record.SaveAccountMapping(&writer, m_tab, m_mapping))
        QoShowMessage(QStringLiteral("科目对照表保存成功"), QoMsgKind::Info);
    else
        writer.ShowLastError();
    writer.Close();
}

void CQosetCompareDlg::OnExplain()
{
    QoShowMessage(QStringLiteral("　　科目校正就是通常所说的“换科目”，即将当前账套的此类科目"
                                 "更换成指定模板账套中的同类科目。校正前先进行新旧科目匹配。匹配原则是：\n"
                                 "　　1、同位置同名匹配。\n"
                                 "　　2、根据左下角列表框中的科目对照表匹配。\n"
                                 "　　树型主列表框以模板科目为引导显示用户科目对模板科目的匹配情况。"
                                 "在右下角逐一录入科目对照表，按“匹配”添加之。科目对照表可以"
                                 "保存在模板账套中供下次科目校正时使用。\n"
                                 "　　科目校正时，未匹配的用户科目将被删除。"),
                  QoMsgKind::Info);
}

// Returns 1 only after the correction succeeded; a refused question, a declined backup or a
// failure gives 0. The mapping is used as it stands in the dialog, including pairs not saved to
// the template.
int CQosetCompareDlg::CheckAndAccept()
{
    const QString question = QStringLiteral("　　科目校正就是根据科目名称、用户设置的科目对照表，"
                                            "把当前用户科目校正成和模板账套科目同码同名而且属性相容。"
                                            "即通常所说的“换科目”。\n"
                                            "　　科目校正是一种危险性极高的操作，校正前系统会强制为您"
                                            "备份数据。\n"
                                            "　　您真的要执行科目校正吗？");
    if (QoAskQuestion(question, QoMsgYesNoCancel) != QoAnswerYes)
        return 0;
    CQodbs* db = Db();
    if (!GetQosetServices().OfferBackupBeforeChange(m_record.GetCaptionFor(db, m_tab) + QStringLiteral("校正")))
        return 0;
    // The correction keeps its own transaction.
    CQoset work(m_record);
    if (!work.ExecuteTemplateCorrection(db, &m_tmpl, m_tab, m_mapping)) {
        db->ShowLastError();
        return 0;
    }
    QoShowMessage(QStringLiteral("校正成功"), QoMsgKind::Info);
    return 1;
}

bool CQosetCompareDlg::OnCommand(int commandId)
{
    switch (commandId) {
    case 1214: OnMatch(); return true;
    case 1215: OnSaveMapping(); return true;
    case 1217: OnExplain(); return true;
    case kDeletePairs: OnDeletePairs(); return true;
    default: return CQoVrlDlg::OnCommand(commandId);
    }
}

bool RunTemplateCorrection(QWidget* owner, CQodbs* db, const CQoset& record, int nTab)
{
    CQosetCompareDlg dlg(db, record, nTab, owner);
    // The dialog runs only with the template open and the tree built.
    if (!dlg.Prepare())
        return false;
    return dlg.exec() == QDialog::Accepted;
}
