#include "cashier/YsBankDlg.h"

#include "cashier/BillKinds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QTabBar>

void CYsBankList::OnRowsFetched(QList<CQords>& rows)
{
    if (!m_type || *m_type < 0)
        return;
    const int type = *m_type;
    rows.removeIf([type](const CQords& row) { return row.GetInt(CYsBank::ColType) != type; });
}

QString CYsBankList::CellText(const CQoset& row, int column) const
{
    QString text;
    CYsBank(row).GetCellText(text, 0, column, true);
    return text;
}

// ---- One account ----

CYsBankModifyDlg::CYsBankModifyDlg(CQodbs* db, QWidget* parent)
    : CQosetModifyDlg(794, db, parent)
    , m_db(db)
{
    setWindowTitle(QStringLiteral("设置银行账户"));
    auto* form = new QFormLayout;
    const auto addEdit = [&](int column, int id, const char* label) {
        auto* edit = new CQoEdit(this);
        SetCtrlId(edit, id);
        form->addRow(QString::fromUtf8(label), edit);
        m_edits.append({column, edit});
    };
    m_type = new QComboBox(this);
    SetCtrlId(m_type, 1300);
    form->addRow(QStringLiteral("类型："), m_type);
    m_method = new QComboBox(this);
    SetCtrlId(m_method, 1293);
    form->addRow(QStringLiteral("拨款方式："), m_method);
    m_bank = new QComboBox(this);
    SetCtrlId(m_bank, 1301);
    form->addRow(QStringLiteral("行别："), m_bank);
    addEdit(CYsBank::ColAccountNo, 1018, "银行账号：");
    addEdit(CYsBank::ColHolder, 1019, "银行户名：");
    addEdit(CYsBank::ColBranch, 1295, "开户行名：");
    addEdit(CYsBank::ColAddress, 1020, "开户行地址：");
    m_opened = new QDateEdit(this);
    m_opened->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    m_opened->setCalendarPopup(true);
    SetCtrlId(m_opened, 1291);
    form->addRow(QStringLiteral("开户时间："), m_opened);
    addEdit(CYsBank::ColClosed, 1292, "销户时间：");
    addEdit(CYsBank::ColApproval, 1294, "批准文号：");
    addEdit(CYsBank::ColOwner, 1296, "所属单位：");
    addEdit(CYsBank::ColLedgerAccount, 1028, "对应复式账科目：");
    addEdit(CYsBank::ColCashierAccount, 1031, "对应单式账科目：");
    addEdit(CYsBank::ColNote, 1299, "备注：");
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertLayout(1, form);
    connect(m_type, qOverload<int>(&QComboBox::activated), this, [this] { OnTypeCloseUp(); });
}

CQoEdit* CYsBankModifyDlg::Edit(int column) const
{
    for (const auto& [c, edit] : m_edits) {
        if (c == column)
            return edit;
    }
    return nullptr;
}

int CYsBankModifyDlg::LoadItem()
{
    if (!CQosetModifyDlg::LoadItem())
        return 0;
    CQoset& record = Record();
    if (Mode() == ModeAdd)
        record.SetInt(CYsBank::ColType, currentType < 0 ? 2 : currentType);
    for (const auto& [column, edit] : m_edits) {
        edit->SetInputFormat(column == CYsBank::ColClosed ? QStringLiteral("STRING DIGIT") : QStringLiteral("STRING"),
                             record.GetColumnWidth(column));
        edit->setText(record.GetStr(column));
    }
    int type = record.GetInt(CYsBank::ColType);
    FillShortListCombo(-1, m_type, &type, 0);
    int method = record.GetInt(CYsBank::ColMethod);
    FillShortListCombo(0, m_method, &method, 0);
    QString bank = record.GetStr(CYsBank::ColBank);
    CXmBank banks;
    banks.FillComboWithEmpty(m_db, QString(), m_bank, &bank, 0);
    const QDate opened = QDate::fromString(record.GetStr(CYsBank::ColOpened), QStringLiteral("yyyyMMdd"));
    m_opened->setDate(opened.isValid() ? opened : QDate::currentDate());
    OnTypeCloseUp();
    return 1;
}

void CYsBankModifyDlg::OnTypeCloseUp()
{
    const int type = FindShortListCode(-1, m_type->currentText());
    Record().SetInt(CYsBank::ColType, type);
    const bool cash = type == 5;
    const bool own = type == 2 || type == 5;
    for (int column : {CYsBank::ColApproval, CYsBank::ColOwner})
        Edit(column)->setEnabled(!cash);
    const bool owner = type == 0 || type == 1;
    Edit(CYsBank::ColOwner)->setEnabled(owner);
    if (!owner)
        Edit(CYsBank::ColOwner)->clear();
    for (int column : {CYsBank::ColLedgerAccount, CYsBank::ColCashierAccount})
        Edit(column)->setEnabled(own);
    m_method->setEnabled(!own);
}

int CYsBankModifyDlg::CheckAndAccept()
{
    CQoset& record = Record();
    for (const auto& [column, edit] : m_edits)
        record.GetStr(column) = edit->text().trimmed();
    record.GetStr(CYsBank::ColOpened) = m_opened->date().toString(QStringLiteral("yyyyMMdd"));
    record.GetStr(CYsBank::ColBank) = m_bank->currentText().section(u' ', 0, 0);
    const int type = FindShortListCode(-1, m_type->currentText());
    record.SetInt(CYsBank::ColType, type);
    record.SetInt(CYsBank::ColMethod, FindShortListCode(0, m_method->currentText()));
    if (type != 0 && type != 1)
        record.GetStr(CYsBank::ColOwner).clear();
    currentType = type;
    return CQosetModifyDlg::CheckAndAccept();
}

// ---- The list of accounts ----

CYsBankDlg::CYsBankDlg(CQodbs* db, int tableType, const QString& code, int type, QWidget* parent)
    : CQosetDlg(795, CYsBank(), db, 0, 0, QString(), parent, new CYsBankList(&m_type))
    , m_type(type)
{
    setWindowTitle(QStringLiteral("银行账户"));
    auto* item = new CYsBankModifyDlg(db, this);
    item->currentType = type;
    SetItemDialog(item);
    // The positions of the tree's dialog and of the allocation form's picker are kept apart.
    Panel().dialogId = 795 + 1000 * tableType;
    m_typeTabs = new QTabBar(this);
    SetCtrlId(m_typeTabs, 1300);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(0, m_typeTabs);
    if (!code.isEmpty())
        SetStartCode(code);
}

CYsBankModifyDlg* CYsBankDlg::AccountItemDialog() const
{
    return qobject_cast<CYsBankModifyDlg*>(ItemDialog());
}

void CYsBankDlg::OnInitDialog()
{
    m_tabTypes.clear();
    if (excludedTypes.isEmpty()) {
        m_typeTabs->addTab(QStringLiteral("全部"));
        m_tabTypes << -1;
    }
    QList<int> codes;
    QStringList captions;
    BuildShortList(-1, codes, captions);
    for (int i = 0; i < codes.size(); ++i) {
        if (excludedTypes.contains(codes.at(i)))
            continue;
        m_typeTabs->addTab(QString(captions.at(i)).remove(QStringLiteral("账户")));
        m_tabTypes << codes.at(i);
    }
    if (!m_tabTypes.contains(m_type) && !m_tabTypes.isEmpty())
        m_type = m_tabTypes.first();
    selectTypeTab();
    CQosetDlg::OnInitDialog();
    connect(m_typeTabs, &QTabBar::currentChanged, this, &CYsBankDlg::OnTabSelChange);
}

void CYsBankDlg::selectTypeTab()
{
    const QSignalBlocker quiet(m_typeTabs);
    m_typeTabs->setCurrentIndex(int(m_tabTypes.indexOf(m_type)));
}

void CYsBankDlg::OnTabSelChange(int index)
{
    const int type = m_tabTypes.value(index, -1);
    if (AccountItemDialog())
        AccountItemDialog()->currentType = type;
    if (type == m_type)
        return;
    StoreSelection();
    m_type = type;
    RefillViews();
}

void CYsBankDlg::OnViewCommand()
{
    CYsBankModifyDlg* item = AccountItemDialog();
    if (!item || item->currentType == m_type || !m_tabTypes.contains(item->currentType))
        return;
    m_type = item->currentType;
    selectTypeTab();
    RefillViews();
}

// ---- Banks ----

CXmBankDlg::CXmBankDlg(QWidget* parent, CQodbs* db, const QString& code)
    : CQosetDlg(760, CXmBank(), db, 0, 0, QString(), parent)
{
    setWindowTitle(QStringLiteral("银行"));
    auto* item = new CQosetModifyDlg(811, db, this);
    item->setWindowTitle(QStringLiteral("银行操作"));
    SetItemDialog(item);
    Panel().unitSetting = 0;
    if (!code.isEmpty())
        SetStartCode(code);
}
