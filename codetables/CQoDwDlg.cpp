/*
 * Edits organisation units one at a time, in a list and a tree, and in batches for their data-file
 * settings. CQoDwDlg joins the item dialog, list and tree on top of the shared code-table classes.
 * Menus and data buttons lead to RunCommand of the list or tree, which asks IsCmdAllowed and then
 * calls the one function installed through SetUnitDataCommand. File type and summary mode are
 * stored as numbers from 0, with -1 for the default and, in the batch dialog, -2 for "leave as it
 * is"; the combo boxes show them shifted by one or two places.
 */
#include "codetables/CQoDwDlg.h"

#include "codetables/PeriodChecks.h"
#include "codetables/QosetServices.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One line of the unit form: control id, record column and UTF-8 label. An entry's place in the
// table is also its index in m_edits, so the two must keep the same order and length.
struct UnitField {
    int id;
    int column;
    const char* label;
};
// The unit's own fields, in the order they are shown; the note comes after the linked band.
const UnitField kFields[] = {
    {1004, CQodw::ColShortName, "&J.简称："}, {1013, CQodw::ColIdentCode, "&B.标识码："},
    {1007, CQodw::ColMaster, "&F.负责人："},  {1008, CQodw::ColManager, "&Z.主管："},
    {1009, CQodw::ColTel, "&T.电话："},       {1010, CQodw::ColAddress, "&A.地址："},
    {1011, CQodw::ColNote, "&N.备注："},
};

// The choice is read back as an index, so free typing is ruled out.
QComboBox* newList(QWidget* parent, int id)
{
    auto* list = new QComboBox(parent);
    list->setEditable(false);
    SetCtrlId(list, id);
    return list;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The unit item dialog

CQoDwModifyDlg::CQoDwModifyDlg(CQodbs* db, QWidget* parent)
    : CQosetModifyDlg(691, db, parent)
{
    auto* grid = new QGridLayout;
    int row = 0;
    for (int i = 0; i < kEditCount; ++i) {
        const UnitField& field = kFields[i];
        if (field.column == CQodw::ColNote) {
            // The linked data file: its folder, its type and how it is summed up.
            auto* posLabel = new QLabel(QStringLiteral("账套位置："), this);
            SetCtrlId(posLabel, 1195);
            m_filePos = new CQoEdit(this);
            SetCtrlId(m_filePos, 1012);
            auto* browse = new QPushButton(QStringLiteral("…"), this);
            SetCtrlId(browse, 1194);
            auto* typeLabel = new QLabel(QStringLiteral("账套类型："), this);
            SetCtrlId(typeLabel, 1196);
            m_fileType = newList(this, 1215);
            auto* modeLabel = new QLabel(QStringLiteral("汇总模式："), this);
            SetCtrlId(modeLabel, 1197);
            m_summaryMode = newList(this, 1216);
            auto* posRow = new QHBoxLayout;
            posRow->addWidget(m_filePos, 1);
            posRow->addWidget(browse);
            grid->addWidget(posLabel, row, 0);
            grid->addLayout(posRow, row++, 1);
            grid->addWidget(typeLabel, row, 0);
            grid->addWidget(m_fileType, row++, 1);
            grid->addWidget(modeLabel, row, 0);
            grid->addWidget(m_summaryMode, row++, 1);
            // Labels are gathered along with the inputs, so that showLinkedBand can switch the
            // whole band in one loop.
            m_band[0] = posLabel;
            m_band[1] = m_filePos;
            m_band[2] = browse;
            m_band[3] = typeLabel;
            m_band[4] = m_fileType;
            m_band[5] = modeLabel;
            m_band[6] = m_summaryMode;
        }
        auto* label = new QLabel(QString::fromUtf8(field.label), this);
        QWidget* edit = nullptr;
        if (field.column == CQodw::ColAddress) {
            m_address = new QPlainTextEdit(this);
            // Tab moves on to the next field instead of being typed into the address.
            m_address->setTabChangesFocus(true);
            m_address->setFixedHeight(m_address->fontMetrics().lineSpacing() * 3 + 12);
            // The column holds so many characters; what goes beyond is not taken.
            connect(m_address, &QPlainTextEdit::textChanged, this, [this] {
                // A width of zero or less is taken as no limit.
                const int limit = Record().GetColumnWidth(CQodw::ColAddress);
                const QString text = m_address->toPlainText();
                if (limit > 0 && text.size() > limit) {
                    QTextCursor cursor = m_address->textCursor();
                    // Replacing the text resets the cursor, so its place is noted first and kept
                    // within the shortened text: at a limit of 50, a cursor at 60 goes to 50.
                    const int position = qMin(cursor.position(), limit);
                    // This fires textChanged again; the nested call finds the text within the
                    // limit and stops there.
                    m_address->setPlainText(text.left(limit));
                    cursor = m_address->textCursor();
                    cursor.setPosition(position);
                    m_address->setTextCursor(cursor);
                }
            });
            edit = m_address;
        } else {
            // The address leaves its slot null, which is why the loops over m_edits test each
            // pointer.
            m_edits[i] = new CQoEdit(this);
            edit = m_edits[i];
        }
        SetCtrlId(edit, field.id);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
    }
    // Below code and name, above the operators.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->insertLayout(1, grid);
    // Hidden until LoadItem knows which unit is being edited.
    showLinkedBand(false);
}

// The address column is found in the table but has a null slot, so it gives null just as an
// unknown column does.
CQoEdit* CQoDwModifyDlg::EditOf(int column) const
{
    for (int i = 0; i < kEditCount; ++i) {
        if (kFields[i].column == column)
            return m_edits[i];
    }
    return nullptr;
}

void CQoDwModifyDlg::showLinkedBand(bool show)
{
    // fromControls and CheckAndAccept go by this flag, not by the widgets' visibility, when they
    // decide what to store.
    m_linkedBand = show;
    for (QWidget* widget : m_band) {
        widget->setVisible(show);
        widget->setEnabled(show);
    }
}

int CQoDwModifyDlg::LoadItem()
{
    if (!CQosetModifyDlg::LoadItem())
        return 0;
    CQoset& record = Record();
    for (int i = 0; i < kEditCount; ++i) {
        // The widths come from the record's columns, so this has to follow the base class's
        // LoadItem.
        if (m_edits[i])
            m_edits[i]->SetInputFormat(QStringLiteral("STRING"), record.GetColumnWidth(kFields[i].column));
    }
    setWindowTitle(QStringLiteral("修改核算单位"));

    // Only a leaf internal unit of the group-summary product is linked to a data file.
    const bool leaf = Mode() == ModeAdd || SubItemCount() == 0;
    const bool linked = TableType() == 0 && IsGroupSummaryProduct() && leaf;
    showLinkedBand(linked);
    if (linked) {
        CQodbs* db = Db();
        // With a local data file the position is text that may not hold the listed wildcard and
        // redirection characters; otherwise it is digits, four at most.
        if (db->IsLocalDataFile())
            m_filePos->SetInputFormat(QStringLiteral("STRING NOT *?\"<>|"), 255);
        else
            m_filePos->SetInputFormat(QStringLiteral("STRING DIGIT"), 4);
        QStringList names;
        QStringList exts;
        GetUnitDataFileTypes(names, exts);
        m_fileType->clear();
        m_fileType->addItem(QStringLiteral("默认"));
        for (int i = 0; i < names.size(); ++i)
            m_fileType->addItem(QStringLiteral("%1账套(%2%3)")
                                    .arg(names.at(i), db->IsLocalDataFile() ? QStringLiteral("*.") : QString(), exts.at(i)));
        // The default is stored as -1 and stands first, so the index is the value plus one: type 0
        // selects the first name from GetUnitDataFileTypes.
        m_fileType->setCurrentIndex(int(record.GetLong(CQodw::ColFileType)) + 1);
        m_summaryMode->clear();
        m_summaryMode->addItems({QStringLiteral("默认"), QStringLiteral("直接"), QStringLiteral("科目转换")});
        m_summaryMode->setCurrentIndex(int(record.GetLong(CQodw::ColSummaryMode)) + 1);
    }
    // Comes after the formats and widths, so the texts go into edits that are already set up.
    toControls();
    return 1;
}

void CQoDwModifyDlg::toControls()
{
    CQoset& record = Record();
    for (int i = 0; i < kEditCount; ++i) {
        if (m_edits[i])
            m_edits[i]->setText(record.GetStr(kFields[i].column));
    }
    // Runs the textChanged handler too, so an address longer than its column is shortened as soon
    // as it is shown.
    m_address->setPlainText(record.GetStr(CQodw::ColAddress));
    m_filePos->setText(record.GetStr(CQodw::ColFilePos));
}

void CQoDwModifyDlg::fromControls()
{
    CQoset& record = Record();
    for (int i = 0; i < kEditCount; ++i) {
        // GetStr gives access to the record's own field, so the assignment writes straight into
        // the record.
        if (m_edits[i])
            record.GetStr(kFields[i].column) = m_edits[i]->text();
    }
    record.GetStr(CQodw::ColAddress) = m_address->toPlainText();
    // Without the band the record keeps the position it was loaded with, though toControls has
    // filled the hidden edit.
    if (m_linkedBand)
        record.GetStr(CQodw::ColFilePos) = m_filePos->text();
}

// The access check comes before any window: a refused operator gets Rejected. ShowItem is reached
// only through here, so an override of it still has the check in front.
int CQoDwModifyDlg::RunModal()
{
    if (GetCurrentOperatorCode() != QLatin1String("101")) {
        // The unit being changed, or the code prepared for a new one.
        if (!CheckUnitAccess(Unchanged().GetCode(), true))
            return QDialog::Rejected;
    }
    return ShowItem();
}

int CQoDwModifyDlg::ShowItem()
{
    // Names the base class, because a plain RunModal would come back to the access check and from
    // there to this method without end.
    return CQosetModifyDlg::RunModal();
}

// The controls are copied into the record first, so the checks here and in the base class see what
// was typed. The base class has the last word once the unit's own fields have passed.
int CQoDwModifyDlg::CheckAndAccept()
{
    fromControls();
    CQoset& record = Record();
    // Trimmed for the test alone: a name of blanks is refused, but blanks around a real name are
    // stored as typed.
    if (record.GetStr(CQodw::ColShortName).trimmed().isEmpty()) {
        QoShowMessage(QStringLiteral("简称不能为空！"), QoMsgKind::Error);
        ShortNameEdit()->setFocus();
        return 0;
    }
    if (m_linkedBand) {
        // Undoes the shift made in LoadItem. With nothing chosen the index is -1, which would give
        // -2; qMax lifts it to -1, the default.
        record.GetLong(CQodw::ColFileType) = qMax(-1, m_fileType->currentIndex() - 1);
        record.GetLong(CQodw::ColSummaryMode) = qMax(-1, m_summaryMode->currentIndex() - 1);
    } else {
        // A unit that is not offered the band is written back with defaults, even if it carried
        // other settings when loaded.
        record.GetLong(CQodw::ColFileType) = -1;
        record.GetLong(CQodw::ColSummaryMode) = -1;
    }
    return CQosetModifyDlg::CheckAndAccept();
}

// ---------------------------------------------------------------------------------------------
// The units list and tree

namespace {
constexpr int kBatchSettings = 43221;
// The unit data commands: export, import and clearing.
constexpr int kExportUnit = 43165;
constexpr int kImportUnit = 43166;
// Tests a range, so the three ids must stay consecutive.
bool isUnitDataCommand(int id) { return id >= 43165 && id <= 43167; }

// The one function shared by list and tree. As a local static it is created at first use, so it
// can be installed at any point of start-up.
QoUnitDataCommand& unitDataCommand()
{
    static QoUnitDataCommand command;
    return command;
}

// Export and import take one unit, clearing any number of them; the external units have no
// data of their own. The operator needs the management module's right: 9 from the list, 10
// from the tree.
int unitDataAllowed(int commandId, int nTab, int selected, int right)
{
    // An empty function means that nothing is installed. Calling it would throw, so the commands
    // are refused here before runUnitData can reach it.
    if (!unitDataCommand() || nTab != 0)
        return 0;
    // With three units selected, clearing passes while export and import are refused.
    if (!(commandId == 43167 ? selected >= 1 : selected == 1))
        return 0;
    return GetQoListServices().CheckModuleRight(0, right, false) > 0 ? 1 : 0;
}

// The data commands of a units list or tree's menu, before its cut item.
void addUnitDataCommands(QMenu* menu)
{
    QAction* before = FindMenuCommand(menu, QoCmd::Cut);
    // The three entries and the separator go before the same action, so they appear in the order
    // they are inserted.
    menu->insertAction(before, MakeCommandAction(menu, 43165, QStringLiteral("导出单位数据 ....")));
    menu->insertAction(before, MakeCommandAction(menu, 43166, QStringLiteral("导入单位数据 ....")));
    menu->insertAction(before, MakeCommandAction(menu, 43167, QStringLiteral("清空单位数据 ....")));
    menu->insertSeparator(before);
}

// The dialog's data buttons and the commands they send.
const std::pair<int, int> kDataButtons[] = {{1005, 43165}, {1006, 43166}, {1007, 43167}};

// Runs the command on the codes; the year must be open for anything but the export.
bool runUnitData(int commandId, CQodbs* db, const QString& codes, QWidget* parent)
{
    if (commandId != kExportUnit && !CheckYearOpen())
        return false;
    // Relies on the caller having asked IsCmdAllowed, which makes sure that a function is
    // installed. The result is passed on unchanged.
    return unitDataCommand()(commandId, db, codes, parent);
}
} // namespace

// Replaces whatever was installed before; an empty function makes the commands unavailable again.
void SetUnitDataCommand(QoUnitDataCommand command) { unitDataCommand() = std::move(command); }

CQoDwList::CQoDwList(QWidget* parent)
    : CQosetList(parent)
{
}

// Data commands and batch settings are decided here, all others by the base class. The batch needs
// internal units, at least one selected, and the same right 9 as the data commands.
int CQoDwList::IsCmdAllowed(int commandId)
{
    if (isUnitDataCommand(commandId))
        return unitDataAllowed(commandId, TableType(), int(selectedItems().size()), 9);
    if (commandId != kBatchSettings)
        return CQosetList::IsCmdAllowed(commandId);
    if (TableType() != 0 || selectedItems().isEmpty())
        return 0;
    return GetQoListServices().CheckModuleRight(0, 9, false) > 0 ? 1 : 0;
}

bool CQoDwList::RunCommand(int commandId)
{
    if (commandId == kBatchSettings) {
        OnBatchSettings();
        return true;
    }
    if (isUnitDataCommand(commandId)) {
        // True means that the command was dealt with here, not that it ran: a refused one also
        // returns true and does not go on to the base class.
        if (!IsCmdAllowed(commandId) || StoreSelection() <= 0)
            return true;
        // StoreSelection has just put the selected codes into the record. The copy outlasts Reload
        // and is put back afterwards to select the same units again.
        const QString codes = Record().GetCode();
        if (runUnitData(commandId, Db(), codes, this) && commandId == kImportUnit) {
            Reload();
            Record().SetCode(codes);
            RestoreSelection();
        }
        setFocus();
        return true;
    }
    return CQosetList::RunCommand(commandId);
}

void CQoDwList::BuildContextMenu(QMenu* menu)
{
    // The base class builds its menu first, because the new entries are placed relative to its
    // delete and cut items.
    CQosetList::BuildContextMenu(menu);
    if (TableType() != 0)
        return;
    if (IsGroupSummaryProduct())
        menu->insertAction(FindMenuCommand(menu, QoCmd::Delete),
                           MakeCommandAction(menu, kBatchSettings, QStringLiteral("成批修改账套类型、汇总模式 ....")));
    addUnitDataCommands(menu);
}

void CQoDwList::OnBatchSettings()
{
    // Asked again here because the method is public and can be called without passing through the
    // menu.
    if (!IsCmdEnabled(kBatchSettings) || !CheckYearOpen())
        return;
    StoreSelection();
    const QString codes = Record().GetCode();
    CDwExtHZDlg dlg(Db(), this);
    dlg.SetCodeList(codes);
    // A cancelled dialog leaves the list as it is; focus returns to it either way.
    if (RunBatchDialog(dlg) == QDialog::Accepted) {
        Reload();
        Record().SetCode(codes);
        RestoreSelection();
    }
    setFocus();
}

int CQoDwList::RunBatchDialog(CDwExtHZDlg& dlg)
{
    return dlg.DoModal();
}

CQoDwTree::CQoDwTree(QWidget* parent)
    : CQosetTree(parent)
{
}

int CQoDwTree::IsCmdAllowed(int commandId)
{
    if (!isUnitDataCommand(commandId))
        return CQosetTree::IsCmdAllowed(commandId);
    const QTreeWidgetItem* item = currentItem();
    // Only the export goes from the root: it stands for every unit.
    const bool chosen = item && (commandId == kExportUnit || !NodeCode(item).isEmpty());
    return unitDataAllowed(commandId, TableType(), chosen ? 1 : 0, 10);
}

void CQoDwTree::BuildContextMenu(QMenu* menu)
{
    CQosetTree::BuildContextMenu(menu);
    if (TableType() == 0)
        addUnitDataCommands(menu);
}

bool CQoDwTree::RunCommand(int commandId)
{
    if (!isUnitDataCommand(commandId))
        return CQosetTree::RunCommand(commandId);
    if (!IsCmdAllowed(commandId) || !StoreSelection())
        return true;
    // After an import that reports changes the tree is read again and the record's unit is looked
    // up in it. Export and clearing leave the tree as it stands.
    if (runUnitData(commandId, Db(), Record().GetCode(), this) && commandId == kImportUnit) {
        Reload();
        SelectRecordCode();
    }
    setFocus();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The units dialog

CQoDwDlg::CQoDwDlg(CQodbs* db, int nTab, bool hideDataCommands, const QString& initialCode, QWidget* parent,
                   CQoDwList* list)
    : CQosetDlg(690, CQodw(), db, nTab, 0, QString(), parent, list ? list : new CQoDwList, new CQoDwTree)
    , m_hideData(hideDataCommands)
{
    // The item dialog, like the list and tree passed to the base class, is of the unit's own kind;
    // UnitItemDialog relies on this for its cast.
    SetItemDialog(new CQoDwModifyDlg(db, this));
    if (!initialCode.isEmpty())
        SetStartCode(initialCode);
    // The unit data buttons, shown where the dialog offers the data commands.
    auto* row = new QHBoxLayout;
    for (const auto& [id, command] : kDataButtons) {
        Q_UNUSED(command);
        auto* button = new QPushButton(this);
        SetCtrlId(button, id);
        button->setVisible(!m_hideData);
        row->addWidget(button);
    }
    // Found by the ids that the loop above has just set, so the captions must come after it.
    qobject_cast<QPushButton*>(FindCtrl(this, 1005))->setText(QStringLiteral("&E.导出数据"));
    qobject_cast<QPushButton*>(FindCtrl(this, 1006))->setText(QStringLiteral("&I.导入数据"));
    qobject_cast<QPushButton*>(FindCtrl(this, 1007))->setText(QStringLiteral("&K.清空数据"));
    row->addStretch(1);
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->insertLayout(box->count() - 1, row);
}

void CQoDwDlg::InitViews()
{
    // When the data commands are hidden the buttons still exist, but they are invisible and get no
    // command.
    if (!m_hideData) {
        for (const auto& [id, command] : kDataButtons)
            AddCmdButton(id, command);
    }
    CQosetDlg::InitViews();
}

CQoDwDlg::~CQoDwDlg()
{
    // Units may have been added, changed or granted here.
    GetQosetServices().MarkUnitCachesStale();
}

CQoDwModifyDlg* CQoDwDlg::UnitItemDialog() const
{
    return qobject_cast<CQoDwModifyDlg*>(ItemDialog());
}

// ---------------------------------------------------------------------------------------------
// Batch settings of leaf units

CDwExtHZDlg::CDwExtHZDlg(CQodbs* db, QWidget* parent)
    : CQoVrlDlg(940, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("成批修改末级单位的账套类型、汇总模式"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* typeLabel = new QLabel(QStringLiteral("账套类型："), this);
    SetCtrlId(typeLabel, 1219);
    // Both lists stay empty until LoadChoices fills them, so the dialog is meant to be run through
    // DoModal rather than exec.
    m_fileType = newList(this, 1001);
    auto* modeLabel = new QLabel(QStringLiteral("汇总方式："), this);
    SetCtrlId(modeLabel, 1218);
    m_summaryMode = newList(this, 1011);
    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(m_fileType, 0, 1);
    grid->addWidget(modeLabel, 1, 0);
    grid->addWidget(m_summaryMode, 1, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    layout->addLayout(buttons);
}

bool CDwExtHZDlg::LoadChoices()
{
    CQodbs* db = Db();
    QStringList names;
    QStringList exts;
    GetUnitDataFileTypes(names, exts);
    m_fileType->clear();
    // Two fixed entries stand before the types, so the index is the value plus two: type 0 is at
    // index 2.
    m_fileType->addItems({QStringLiteral("保持原状"), QStringLiteral("默认")});
    for (int i = 0; i < names.size(); ++i)
        m_fileType->addItem(QStringLiteral("%1账套(%2%3)")
                                .arg(names.at(i), db->IsLocalDataFile() ? QStringLiteral("*.") : QString(), exts.at(i)));
    m_summaryMode->clear();
    m_summaryMode->addItems(
        {QStringLiteral("保持原状"), QStringLiteral("默认"), QStringLiteral("直接"), QStringLiteral("科目转换")});

    CQodw common;
    // A negative result means that the units could not be read; the reason is shown here, and
    // DoModal then gives up without opening the dialog.
    if (common.GetCommonExtHz(db, m_codes) < 0) {
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return false;
    }
    // -2 (the units differ) shows "保持原状", -1 "默认".
    m_fileType->setCurrentIndex(int(common.GetLong(CQodw::ColFileType)) + 2);
    m_summaryMode->setCurrentIndex(int(common.GetLong(CQodw::ColSummaryMode)) + 2);
    return true;
}

int CDwExtHZDlg::DoModal()
{
    // Reads the units named in m_codes, so SetCodeList has to be called before this.
    if (!LoadChoices())
        return QDialog::Rejected;
    return exec();
}

// Undoes the shift of two made in LoadChoices: index 0 gives -2, 1 gives -1 and 2 gives type 0.
// The values go to all units in m_codes with one call; if it fails, the database's error is shown
// and 0 is returned.
int CDwExtHZDlg::CheckAndAccept()
{
    CQodbs* db = Db();
    CQodw values;
    values.InitSchema();
    // No choice (-3) keeps the value, as "保持原状" (-2) does.
    values.GetLong(CQodw::ColFileType) = m_fileType->currentIndex() - 2;
    values.GetLong(CQodw::ColSummaryMode) = m_summaryMode->currentIndex() - 2;
    if (!values.ApplyExtHzToUnits(db, m_codes)) {
        db->ShowLastError();
        return 0;
    }
    return 1;
}
