/*
 * Lets the user edit the monitoring and access settings of an account set. The dialog loads both
 * settings in its constructor, shows the controls that fit the chosen modes, and on OK gathers
 * everything and hands it to StoreAccessSettings in one call. The listed sets are edited in a grid
 * that shows types as texts and turns them back into ids in CollectSets. Grid and dialog share
 * PickAccountSetFolder, which returns folders in the relative form in which they are stored.
 */
#include "shell/CtrlDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/QoDirDlg.h"
#include "controls/grid/GridEditors.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/PathText.h"
#include "shell/DataFileNames.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The picker opens at the full path of the folder given, or at the data file's own folder when it
// is empty. An empty result means cancelled, and both callers then keep their old text.
QString PickAccountSetFolder(QWidget* parent, CQodbs* db, const QString& folder)
{
    const QString base = DataFileFolder(db->GetDataFileName(true));
    CQoDirDlg dlg(ResolveSetFolder(db, folder), QString(), 704, parent);
    if (dlg.exec() != QDialog::Accepted)
        return QString();
    return MakeRelativePath(dlg.GetPath(), base);
}

// ----------------------------------------------------------------------------- the grid

CCtrldGrid::CCtrldGrid(CQodbs* db, QWidget* parent)
    : CMSFlexGrid(parent), m_db(db), m_types(GetAuthorizedSetTypes())
{
    SetComboStyleDropList(true);
    SetCtrlId(this, 1233);
    CreateGrid();
    SetupColumns();
}

// The texts stand in the order of m_types; CollectSets relies on this when it uses the index of a
// text as the index of its type.
QStringList CCtrldGrid::typeTexts() const
{
    QStringList out;
    for (const CQoSetType& t : m_types)
        out << FormatSetTypeText(m_db->GetKind(), t.id, t.caption);
    return out;
}

void CCtrldGrid::SetSets(const QStringList& folders, const QStringList& types)
{
    // The lists are replaced before the columns are set up again, because FillRows takes its rows
    // from them.
    m_folders = folders;
    m_typeIds = types;
    SetupColumns();
}

CQoGridCol CCtrldGrid::GetDefaultColumnDesc(int, int col)
{
    CQoGridCol d;
    d.alignment = 1;
    switch (col) {
    case 0: d.width = 300; break;
    case 1:
        d.width = 5500;
        d.caption = m_db->IsLocalDataFile() ? QStringLiteral("账套夹") : QStringLiteral("账号");
        d.locked = 0;
        // Depends on the same condition as the folder picker in ToggleCheck: on a server the
        // column holds an account number, for which there is no folder to choose.
        d.editorKind = m_db->IsLocalDataFile() ? 2 : 0;
        break;
    default:
        d.width = 3000;
        d.caption = QStringLiteral("账套类型");
        d.locked = 0;
        d.editorKind = 1;
        break;
    }
    return d;
}

void CCtrldGrid::FillRows()
{
    for (int c = 0; c < 3; ++c)
        SetTextMatrix(0, c, GetDefaultColumnDesc(0, c).caption);
    for (int i = 0; i < m_folders.size(); ++i) {
        // Rows() is the index just past the last row, so each set is appended: with only the
        // header present the first set goes to row 1.
        const int row = Rows();
        InsertRow(row);
        SetTextMatrix(row, 1, m_folders.at(i));
        for (const CQoSetType& t : std::as_const(m_types)) {
            // A stored type that is no longer among the granted ones matches nothing and leaves
            // the cell empty; CollectSets then asks for a choice before the row can be stored.
            if (i < m_typeIds.size() && t.id.compare(m_typeIds.at(i), Qt::CaseInsensitive) == 0)
                SetTextMatrix(row, 2, FormatSetTypeText(m_db->GetKind(), t.id, t.caption));
        }
    }
}

QString CCtrldGrid::GetCellValue(int row, int col)
{
    // The choices are put in before the base class handles the cell. Clearing first keeps repeated
    // calls from adding the same texts again; header rows are left out.
    if (CQoGridComb* combo = ComboEditor(); combo && col == 2 && row >= FixedRows()) {
        combo->clear();
        combo->addItems(typeTexts());
    }
    return CMSFlexGrid::GetCellValue(row, col);
}

void CCtrldGrid::ToggleCheck()
{
    if (Col() != 1 || !m_db->IsLocalDataFile()) {
        CMSFlexGrid::ToggleCheck();
        return;
    }
    const QString chosen = PickAccountSetFolder(this, m_db, TextMatrix(Row(), 1));
    if (chosen.isEmpty())
        return;
    // An open editor gets the chosen folder as well as the cell, so both hold the same text when
    // EndCellEdit closes the edit.
    if (QLineEdit* edit = EditEditor())
        edit->setText(chosen);
    SetTextMatrix(Row(), 1, chosen);
    EndCellEdit();
}

// Turns the rows into parallel lists of folders and type ids. When it returns false the lists hold
// just the rows before the refused one and must not be used.
bool CCtrldGrid::CollectSets(QStringList& folders, QStringList& types)
{
    folders.clear();
    types.clear();
    const QStringList texts = typeTexts();
    for (int row = FixedRows(); row < Rows(); ++row) {
        const QString folder = TextMatrix(row, 1).trimmed();
        // A row without a folder is dropped without a message, even when a type has been chosen in
        // it.
        if (folder.isEmpty())
            continue;
        const QString type = TextMatrix(row, 2).trimmed();
        const int index = texts.indexOf(type);
        if (type.isEmpty() || index < 0) {
            QoShowMessage(type.isEmpty() ? QStringLiteral("没有选择账套！") : QStringLiteral("账套类型不正确！"),
                          QoMsgKind::Error);
            // Moves to the type cell of the refused row, so the user lands where the correction is
            // needed.
            SetRow(row);
            SetCol(2);
            setFocus();
            return false;
        }
        folders << folder;
        types << m_types.at(index).id;
    }
    return true;
}

// ----------------------------------------------------------------------------- the dialog

CQoCtrlDlg::CQoCtrlDlg(CQodbs* db, QWidget* parent)
    : CQoVrlDlg(930, nullptr, db, parent), m_monitorTypes(GetMonitorSetTypes())
{
    setWindowTitle(QStringLiteral("外来数据访问、控制设置"));
    auto* layout = new QVBoxLayout(this);

    auto* monitorBox = new QGroupBox(QStringLiteral("外部监控许可"), this);
    auto* monitorLayout = new QGridLayout(monitorBox);
    const char* monitorTexts[] = {"拒绝外部账套监控", "允许任何外部所有账套监控", "仅接受右边指定账套监控"};
    const char* accessTexts[] = {"拒绝外部账套访问", "允许任何外部账套访问", "指定以下账套可以访问"};
    // The index of a button is its mode, and its id is 1197 plus that index, so mode 2 has id
    // 1199. The parent box makes the three buttons exclusive among themselves, apart from the
    // access buttons.
    for (int i = 0; i < 3; ++i) {
        m_monitor[i] = new QRadioButton(QString::fromUtf8(monitorTexts[i]), monitorBox);
        SetCtrlId(m_monitor[i], 1197 + i);
        monitorLayout->addWidget(m_monitor[i], i, 0);
    }
    monitorLayout->addWidget(new QLabel(QStringLiteral("类型："), monitorBox), 0, 1);
    m_typeCombo = new QComboBox(monitorBox);
    SetCtrlId(m_typeCombo, 1200);
    monitorLayout->addWidget(m_typeCombo, 0, 2, 1, 2);
    m_folderLabel = new QLabel(db->IsLocalDataFile() ? QStringLiteral("账套夹：") : QStringLiteral("账号："), monitorBox);
    SetCtrlId(m_folderLabel, 1206);
    monitorLayout->addWidget(m_folderLabel, 1, 1);
    m_folder = new QLineEdit(monitorBox);
    SetCtrlId(m_folder, 1201);
    monitorLayout->addWidget(m_folder, 1, 2);
    m_browse = new QPushButton(QStringLiteral("…"), monitorBox);
    SetCtrlId(m_browse, 1202);
    // Otherwise Enter in this dialog could press the browse button instead of OK.
    m_browse->setAutoDefault(false);
    monitorLayout->addWidget(m_browse, 1, 3);
    layout->addWidget(monitorBox);

    auto* accessBox = new QGroupBox(QStringLiteral("数据对外授权"), this);
    auto* accessLayout = new QVBoxLayout(accessBox);
    auto* accessModes = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_access[i] = new QRadioButton(QString::fromUtf8(accessTexts[i]), accessBox);
        SetCtrlId(m_access[i], 1203 + i);
        accessModes->addWidget(m_access[i]);
    }
    accessLayout->addLayout(accessModes);
    m_grid = new CCtrldGrid(db, accessBox);
    accessLayout->addWidget(m_grid);
    layout->addWidget(accessBox);

    auto* box = new QDialogButtonBox(this);
    SetCtrlId(box->addButton(QStringLiteral("&S.确定"), QDialogButtonBox::AcceptRole), 1);
    SetCtrlId(box->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole), 2);
    layout->addWidget(box);

    // What is stored now.
    CQoMonitorSetting monitor;
    GetMasterSetInfo(monitor, db);
    // Indexing without a check relies on GetMasterSetInfo bringing the mode into 0..2.
    m_monitor[monitor.mode]->setChecked(true);
    for (const CQoSetType& t : std::as_const(m_monitorTypes)) {
        // The id travels as item data, so CheckAndAccept reads it back without taking the shown
        // text apart.
        m_typeCombo->addItem(FormatSetTypeText(db->GetKind(), t.id, t.caption), t.id);
        if (t.id.compare(monitor.type, Qt::CaseInsensitive) == 0)
            m_typeCombo->setCurrentIndex(m_typeCombo->count() - 1);
    }
    m_browse->setVisible(db->IsLocalDataFile());
    m_folder->setText(monitor.folder);
    QStringList folders;
    QStringList types;
    const int access = GetAuthorizedSets(db, folders, types);
    // Sets that cannot be read leave every access mode unchecked: OK then stores mode 0.
    if (access >= 0 && access <= 2)
        m_access[access]->setChecked(true);
    m_grid->SetSets(folders, types);
    // Connected after the stored state has been set, so loading does not run updateControls for
    // every button; the call below does it once for the finished state.
    for (QRadioButton* radio : {m_monitor[0], m_monitor[1], m_monitor[2], m_access[0], m_access[1], m_access[2]})
        connect(radio, &QRadioButton::toggled, this, [this] { updateControls(); });
    updateControls();
}

void CQoCtrlDlg::updateControls()
{
    // The states are worked out afresh from the buttons, so it does not matter which one changed.
    // Disabling or hiding a control keeps its contents, and CheckAndAccept still reads them.
    const bool master = m_monitor[2]->isChecked();
    m_typeCombo->setEnabled(master);
    m_folder->setEnabled(master);
    m_browse->setEnabled(master);
    const bool listed = m_access[2]->isChecked();
    m_grid->setVisible(listed);
    m_grid->setEnabled(listed);
}

void CQoCtrlDlg::onBrowseMaster()
{
    const QString chosen = PickAccountSetFolder(this, Db(), m_folder->text().trimmed());
    if (!chosen.isEmpty())
        m_folder->setText(chosen);
}

bool CQoCtrlDlg::OnCommand(int commandId)
{
    // 1202 is the id given to the browse button in the constructor; other commands go on to the
    // base class.
    if (commandId == 1202) {
        onBrowseMaster();
        return true;
    }
    return CQoVrlDlg::OnCommand(commandId);
}

int CQoCtrlDlg::CheckAndAccept()
{
    CQoMonitorSetting monitor;
    monitor.mode = m_monitor[2]->isChecked() ? 2 : m_monitor[1]->isChecked() ? 1 : 0;
    // The index is -1 while the combo has no items, and the type is then left empty.
    monitor.type = m_typeCombo->currentIndex() >= 0 ? m_typeCombo->currentData().toString() : QString();
    monitor.folder = m_folder->text();
    const int access = m_access[2]->isChecked() ? 2 : m_access[1]->isChecked() ? 1 : 0;
    QStringList folders;
    QStringList types;
    // The list is collected in every access mode, not just mode 2, so choosing another mode does
    // not lose the listed sets. CollectSets has already shown its message when it fails.
    if (!m_grid->CollectSets(folders, types))
        return 0;
    CQodbs* db = Db();
    // A failure leaves the stored settings as they were, and 0 refuses the OK with the entries
    // still in the controls.
    if (!StoreAccessSettings(db, monitor, access, folders, types)) {
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return 0;
    }
    return 1;
}
