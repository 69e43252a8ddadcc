/*
 * Lets the operator arrange the fields of a pre-printed form: which are printed, where, in what
 * type, and on what paper. The editor reads a form's fields and paper from the database for the
 * current printer, shows them, and sends the list's menu commands to its own handlers. Adding and
 * modifying go through a second dialog that writes the field itself; the editor then reloads the
 * list and selects the field by its number. Paper settings have their own mode, during which the
 * form choice and the field list are locked. A coordinate chart can be printed to measure
 * positions in tenths of a millimetre.
 */
#include "views/PrintSetDlg.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SysPrtCs.h"
#include "foundation/util/InstalledFonts.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "views/PaperSizes.h"
#include "views/PrintConstants.h"
#include "views/ViewDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPaintDevice>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The menu, the enabling and the dispatch of the field list all go by these two ids.
constexpr int kRulerCommand = 43019;
constexpr int kRestoreCommand = 43135;
// The order is the stored alignment value: 0 left, 1 centre, 2 right. The field dialog fills its
// box from this array and saves the chosen index, so reordering would change the meaning of saved
// fields.
const char* const kAlignments[3] = {"靠左", "居中", "靠右"};

QString tick(int on)
{
    return on ? QStringLiteral("√") : QString();
}

// A zero font width or spacing is shown as an empty cell or edit rather than as 0.
QString plainNumber(int n)
{
    return n == 0 ? QString() : QString::number(n);
}

// " 自定义" after a size no paper of the box begins with.
QString completedSizeText(QComboBox* box, const QString& text)
{
    // A text that begins one of the box's entries counts as a known paper and comes back
    // unchanged, even if it is shorter than the entry.
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(text))
            return text;
    return text + QStringLiteral(" 自定义");
}

} // namespace

// ----------------------------------------------------------------------------- the chart

void CQoPrintRuler::DrawChart(QPainter& painter, double sx, double sy)
{
    painter.save();
    // A pen of width 0 is cosmetic: it stays one device pixel wide whatever the painter's scaling,
    // so the grid lines are thin on a printer too.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    // Coordinates are tenths of a millimetre, so the cells are 5 mm squares. The last cell starts
    // at 1950 across and 2350 down, which closes the grid at about 2000 by 2400.
    for (int y = 50; y <= 2350; y += 50)
        for (int x = 50; x <= 1950; x += 50) {
            // Neighbours overlap by a tenth of a millimetre, so every line is drawn twice at most.
            const int l = int(x * sx), t = int(y * sy), r = int((x + 51) * sx), b = int((y + 51) * sy);
            // A QRect made from two corner points counts both as inside, and drawRect puts the
            // right and bottom lines one pixel past the rectangle. Taking one off brings those
            // lines back onto r and b.
            painter.drawRect(QRect(QPoint(l, t), QPoint(r, b)).adjusted(0, 0, -1, -1));
        }
    // Numbers stand every 20 mm. Those for the rows start at the left edge with their baseline 1
    // mm above the line they name; those for the columns start 2 mm left of theirs, near the top.
    for (int y = 200; y <= 2400; y += 200)
        painter.drawText(0, int((y - 10) * sy), QString::number(y));
    for (int x = 200; x <= 2000; x += 200)
        painter.drawText(int((x - 20) * sx), int(20 * sy), QString::number(x));
    painter.restore();
}

void CQoPrintRuler::OnPrint(QPainter& painter, QoPrintInfo&)
{
    QPaintDevice* device = painter.device();
    // Device pixels per tenth of a millimetre, so that the chart comes out in real size: 4200
    // pixels over 210 mm give 4200 * 0.1 / 210 = 2. A device that reports no size in millimetres
    // is drawn at one pixel per unit, which also avoids dividing by zero.
    const double sx = device->widthMM() > 0 ? device->width() * 0.1 / device->widthMM() : 1.0;
    const double sy = device->heightMM() > 0 ? device->height() * 0.1 / device->heightMM() : 1.0;
    DrawChart(painter, sx, sy);
}

// ----------------------------------------------------------------------------- the field list

CQoPrintSetList::CQoPrintSetList(CQoPrintSetDlg* dialog, QWidget* parent) : CQoListCtrl(parent), m_dialog(dialog)
{
    setObjectName(QStringLiteral("CQoPrintSetList"));
}

// The list holds no editing logic of its own: it turns command ids into calls on the dialog, which
// checks the form and the selection again before acting. Unknown ids go to the base list.
bool CQoPrintSetList::RunCommand(int commandId)
{
    switch (commandId) {
    case QoCmd::New: m_dialog->OnNewField(); return true;
    case QoCmd::Open:
    case QoCmd::Modify: m_dialog->OnModifyField(); return true;
    case QoCmd::Delete: m_dialog->OnDeleteField(); return true;
    case kRulerCommand: m_dialog->OnRuler(); return true;
    case kRestoreCommand: m_dialog->OnRestoreDefaults(); return true;
    // Reported as handled although nothing is done, so the base list's own clipboard handling does
    // not run on the fields.
    case QoCmd::Cut:
    case QoCmd::Copy:
    case QoCmd::Paste: return true;
    default: return CQoListCtrl::RunCommand(commandId);
    }
}

int CQoPrintSetList::IsCmdEnabled(int commandId)
{
    switch (commandId) {
    // These work on the form as a whole and need no selected row.
    case QoCmd::New:
    case kRulerCommand:
    case kRestoreCommand: return m_dialog->ChosenList() >= 0 ? 1 : 0;
    // These work on one field, so a row must be selected; SelectedNumber gives -1 when none is.
    case QoCmd::Open:
    case QoCmd::Modify:
    case QoCmd::Delete: return m_dialog->SelectedNumber() >= 0 ? 1 : 0;
    case QoCmd::Cut:
    case QoCmd::Copy:
    case QoCmd::Paste: return 0;
    default: return CQoListCtrl::IsCmdEnabled(commandId);
    }
}

// Reworks a menu that already has its standard entries, using the Cut entry as the anchor for the
// new ones.
void CQoPrintSetList::BuildContextMenu(QMenu* menu)
{
    QAction* cut = nullptr;
    for (QAction* action : menu->actions())
        if (CommandIdOf(action) == QoCmd::Cut)
            cut = action;
    // The chart and the defaults go before Cut; Cut, Copy and Paste leave the menu.
    for (const auto& [id, text] : {std::pair{kRulerCommand, QStringLiteral("打印坐标图")},
                                   std::pair{kRestoreCommand, QStringLiteral("恢复默认值")}}) {
        QAction* action = AddMenuCommand(menu, id, text);
        // The entry is taken out and put back in front of Cut, which leaves the two new entries in
        // the order of the loop. Without a Cut entry they stay where AddMenuCommand placed them.
        if (cut) {
            menu->removeAction(action);
            menu->insertAction(cut, action);
        }
    }
    if (cut)
        menu->insertSeparator(cut);
    // This must come last, since Cut is the insertion point above. actions() returns a list of its
    // own, so removing entries from the menu does not upset the loop.
    for (QAction* action : menu->actions()) {
        const int id = CommandIdOf(action);
        if (id == QoCmd::Cut || id == QoCmd::Copy || id == QoCmd::Paste)
            menu->removeAction(action);
    }
}

// ----------------------------------------------------------------------------- the editor

CQoPrintSetDlg::CQoPrintSetDlg(CQodbs* db, CQoPrint* print, int firstForm, QWidget* parent)
    : CQoDlg(719, parent), m_db(db), m_print(print), m_first(firstForm)
{
    setWindowTitle(QStringLiteral("自定位套打设置"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* formsLabel = new QLabel(QStringLiteral("&L.打印项目："), this);
    m_forms = new QComboBox(this);
    SetCtrlId(m_forms, 1000);
    formsLabel->setBuddy(m_forms);
    top->addWidget(formsLabel);
    top->addWidget(m_forms, 1);
    layout->addLayout(top);
    // activated is sent for a choice by the user, not for setCurrentIndex, so filling the box in
    // OnInitDialog does not load a form by way of this connection.
    connect(m_forms, &QComboBox::activated, this, [this](int index) { ChooseForm(index); });

    m_fieldList = new CQoPrintSetList(this, this);
    SetCtrlId(m_fieldList, 1004);
    m_fieldList->SetDb(db);
    layout->addWidget(m_fieldList, 1);
    layout->addWidget(new QLabel(QStringLiteral("注：上述列表框打印项目请使用右键菜单操作。"), this));

    auto* bottom = new QHBoxLayout;
    auto* offsets = new QGroupBox(QStringLiteral("&O.纸张偏移量"), this);
    auto* offsetLayout = new QGridLayout(offsets);
    const char* offsetLabels[2] = {"&H.水平：", "&V.垂直："};
    for (int i = 0; i < 2; ++i) {
        m_offsets[i] = new CQoEdit(offsets);
        // Index 0 is the horizontal offset with id 1162, index 1 the vertical one with id 1163;
        // loading and saving rely on the same order.
        SetCtrlId(m_offsets[i], 1162 + i);
        auto* label = new QLabel(QString::fromUtf8(offsetLabels[i]), offsets);
        label->setBuddy(m_offsets[i]);
        offsetLayout->addWidget(label, i, 0);
        offsetLayout->addWidget(m_offsets[i], i, 1);
    }
    bottom->addWidget(offsets);
    auto* orientation = new QGroupBox(QStringLiteral("打印方向"), this);
    auto* orientationLayout = new QVBoxLayout(orientation);
    m_portrait = new QRadioButton(QStringLiteral("纵向(正常)"), orientation);
    SetCtrlId(m_portrait, 1166);
    m_landscape = new QRadioButton(QStringLiteral("横向"), orientation);
    SetCtrlId(m_landscape, 1167);
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);
    bottom->addWidget(orientation);
    auto* paperBox = new QVBoxLayout;
    auto* paperLabel = new QLabel(QStringLiteral("&Z.纸张尺寸："), this);
    m_paper = new QComboBox(this);
    m_paper->setEditable(true);
    m_paper->setMinimumWidth(200);
    SetCtrlId(m_paper, 1008);
    paperLabel->setBuddy(m_paper);
    paperBox->addWidget(paperLabel);
    paperBox->addWidget(m_paper);
    auto* paperButtons = new QHBoxLayout;
    m_paperButton = new QPushButton(QStringLiteral("设置"), this);
    SetCtrlId(m_paperButton, 1009);
    m_paperCancel = new QPushButton(QStringLiteral("取消"), this);
    SetCtrlId(m_paperCancel, 1010);
    connect(m_paperButton, &QPushButton::clicked, this, [this] { OnPaperButton(); });
    connect(m_paperCancel, &QPushButton::clicked, this, [this] { OnPaperCancel(); });
    paperButtons->addWidget(m_paperButton);
    paperButtons->addWidget(m_paperCancel);
    paperBox->addLayout(paperButtons);
    bottom->addLayout(paperBox);
    layout->addLayout(bottom);
    // Every change is written as it is made: closing keeps them all, as Esc and the close box
    // do, and a window manager without a close box still lets the editor go.
    auto* closeRow = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("关闭(&X)"), this);
    SetCtrlId(close, 2);
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter could
    // press the close button.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    closeRow->addStretch();
    closeRow->addWidget(close);
    layout->addLayout(closeRow);
    resize(900, 480);
}

// Checks the rights first, then fills the controls from the outside in: forms, paper sizes,
// columns, and last the rows and paper of the chosen form.
void CQoPrintSetDlg::OnInitDialog()
{
    CKelApp* app = GetKelApp();
    QString code;
    if (m_print)
        m_print->GetKindCode(code);
    // The order of the tests matters, as m_print is used only once it is known to be set. A form
    // kind with a code needs its own right besides the one for page setup; an empty code skips
    // that second check.
    if (!m_print || !m_db || !app->CheckModuleRight(0, kPageSetupRight, 1)
        || (!code.isEmpty() && !app->CheckModuleRight(m_print->GetLogType(), StrToInt(code), 1))) {
        m_refused = true;
        // Queued, so the dialog is closed from the event loop after this initialization has
        // returned, not in the middle of it.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        CQoDlg::OnInitDialog();
        return;
    }
    // The three lists run in parallel: one index gives a form's number, name and count entry.
    m_print->GetDefaultPages(m_formLists, m_formNames, m_formNumbers);
    m_forms->addItems(m_formNames);
    const int index = qBound(0, m_first, int(m_formNames.size()) - 1);
    if (!m_formNames.isEmpty()) {
        m_forms->setCurrentIndex(index);
        // Setting the box's index does not call ChooseForm, so the form number is taken here by
        // hand.
        m_list = StrToInt(m_formLists.value(index));
    }
    // The sizes must be in the box before FillList, which looks up the form's paper among them.
    FillPaperSizeCombo(m_paper, 0, 0);
    for (CQoEdit* edit : m_offsets)
        edit->SetInputFormat(QStringLiteral("NUMBER"));

    m_fieldList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fieldList->setAllColumnsShowFocus(true);
    // The fourteen columns match the order of the texts built in FillList. Column 0 must stay the
    // field number, because SelectedNumber and SelectField read it back from there.
    m_fieldList->SetColumns({60, 120, 120, 120, 50, 50, 50, 50, 50, 50, 120, 50, 80, 80},
                            {QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("内容"), QStringLiteral("打印坐标"),
                             QStringLiteral("字高"), QStringLiteral("字宽"), QStringLiteral("间距"), QStringLiteral("字粗"),
                             QStringLiteral("斜体"), QStringLiteral("下划线"), QStringLiteral("字样"), QStringLiteral("对齐"),
                             QStringLiteral("打印宽度"), QStringLiteral("暂不打印")});
    FillList();
    SetPaperMode(false);
    CQoDlg::OnInitDialog();
}

// Rebuilds the rows and the paper controls from the database for the current form and printer. The
// old items are deleted and the selection is lost, so callers that need it must remember a number
// or a position beforehand.
void CQoPrintSetDlg::FillList()
{
    m_fieldList->clear();
    if (m_list < 0 || !m_print)
        return;
    const QString printer = GetKelApp()->PrinterName();
    QList<CQoPrintData> fields;
    m_print->LoadFields(m_db, m_list, printer, fields);
    for (const CQoPrintData& f : fields) {
        QStringList texts{QString::number(f.number), f.name, f.content};
        // A field with extraNumber 1 has no place or type of its own, and its row ends after
        // number, name and content.
        if (f.extraNumber != 1) {
            // A coordinate the field does not set itself is shown as a question mark. With x 120
            // and y 300, extraNumber 2 gives (120,?), 3 gives (?,300) and other values give
            // (120,300).
            const QString place = f.extraNumber == 2   ? QStringLiteral("(%1,?)").arg(f.x)
                                  : f.extraNumber == 3 ? QStringLiteral("(?,%1)").arg(f.y)
                                                       : QStringLiteral("(%1,%2)").arg(f.x).arg(f.y);
            texts << place << QString::number(f.fontHeight) << plainNumber(f.fontWidth) << plainNumber(f.spacing)
                  << QString::number(f.weight) << tick(f.italic) << tick(f.underline) << f.face
                  << QString::fromUtf8(kAlignments[qBound(0, f.alignment, 2)]) << QString::number(f.printWidth)
                  << tick(f.notPrinted);
        }
        m_fieldList->AddRow(texts);
    }
    {
        // The braces keep the silencing object alive for the paper load alone; the field load
        // above runs without it.
        CQoShowErrors quiet(m_db, false);
        m_print->LoadPaper(m_db, m_list, printer);
    }
    const QString size = PaperSizeText(m_print->paperWidth, m_print->paperLength);
    // Matched by beginning, since an entry may carry more text after the size. A size without an
    // entry is written into the edit part and marked as custom.
    const int at = m_paper->findText(size, Qt::MatchStartsWith);
    if (at >= 0)
        m_paper->setCurrentIndex(at);
    else
        m_paper->setEditText(completedSizeText(m_paper, size));
    m_offsets[0]->setText(QString::number(m_print->offsetX));
    m_offsets[1]->setText(QString::number(m_print->offsetY));
    // Orientation 0 is portrait; any other value is shown as landscape.
    m_portrait->setChecked(m_print->orientation == 0);
    m_landscape->setChecked(m_print->orientation != 0);
}

void CQoPrintSetDlg::ChooseForm(int index)
{
    if (index < 0 || index >= m_formLists.size())
        return;
    const int list = StrToInt(m_formLists.at(index));
    // The box also reports a choice of the form already shown; returning here spares a reload and
    // keeps the selected row.
    if (list == m_list)
        return;
    m_list = list;
    FillList();
}

// Switches between the editor's two states: either the fields can be edited or the paper can,
// never both. This keeps the form from changing while paper values are still unsaved.
void CQoPrintSetDlg::SetPaperMode(bool on)
{
    m_paperMode = on;
    m_forms->setEnabled(!on);
    m_fieldList->setEnabled(!on);
    m_paper->setEnabled(on);
    for (CQoEdit* edit : m_offsets)
        edit->setEnabled(on);
    m_portrait->setEnabled(on);
    m_landscape->setEnabled(on);
    m_paperButton->setText(on ? QStringLiteral("确定") : QStringLiteral("设置"));
    m_paperCancel->setVisible(on);
    // The control that had the focus may just have been disabled or hidden, so the focus moves to
    // one that is usable in the new state.
    if (m_fieldList->isEnabled())
        m_fieldList->setFocus();
    else
        m_paperButton->setFocus();
}

// One button with two roles: the first press opens the paper controls, the second checks and saves
// them. Paper needs a form number of at least 1, while the field commands also accept 0.
void CQoPrintSetDlg::OnPaperButton()
{
    if (m_list < 1)
        return;
    if (!m_paperMode) {
        SetPaperMode(true);
        return;
    }
    int width = 0, length = 0;
    // A size that cannot be read leaves paper mode on, with the entries still there to be
    // corrected.
    if (!ParsePaperSizeText(m_paper, width, length, nullptr, true))
        return;
    // The values are saved through a separate object, so m_print keeps its old paper when the
    // database refuses the new one.
    CQoPrint paper;
    paper.paperWidth = width;
    paper.paperLength = length;
    paper.offsetX = StrToInt(m_offsets[0]->text());
    paper.offsetY = StrToInt(m_offsets[1]->text());
    paper.orientation = m_landscape->isChecked() ? 1 : 0;
    if (!paper.SavePaper(m_db, m_list, GetKelApp()->PrinterName())) {
        m_db->ShowLastError();
        return;
    }
    // Reached only after a successful save; from here m_print agrees with what was stored.
    m_print->paperWidth = width;
    m_print->paperLength = length;
    m_print->offsetX = paper.offsetX;
    m_print->offsetY = paper.offsetY;
    m_print->orientation = paper.orientation;
    m_paper->setEditText(completedSizeText(m_paper, PaperSizeText(width, length)));
    SetPaperMode(false);
}

void CQoPrintSetDlg::OnPaperCancel()
{
    if (m_list < 1 || !m_paperMode)
        return;
    m_paper->setEditText(completedSizeText(m_paper, m_paper->currentText()));
    SetPaperMode(false);
}

// The number of the selected field, read from the first column, or -1 when no row is selected.
int CQoPrintSetDlg::SelectedNumber() const
{
    const QList<QTreeWidgetItem*> selected = m_fieldList->selectedItems();
    if (selected.isEmpty())
        return -1;
    return StrToInt(selected.first()->text(0));
}

// Looks for the field by number rather than by row, because a reload creates new items and may
// place the field elsewhere. False when no row has that number.
bool CQoPrintSetDlg::SelectField(int number)
{
    for (int i = 0; i < m_fieldList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_fieldList->topLevelItem(i);
        if (StrToInt(item->text(0)) == number) {
            m_fieldList->setCurrentItem(item);
            item->setSelected(true);
            m_fieldList->scrollToItem(item);
            return true;
        }
    }
    return false;
}

void CQoPrintSetDlg::OnNewField()
{
    if (m_list < 0)
        return;
    // After each accepted field the dialog opens again for another, until it is cancelled. The
    // list is reloaded in between, so the field just added is already visible and selected behind
    // the next dialog.
    for (;;) {
        CQoPrintSetModify dialog(m_db, m_list, 0, true, m_print, this);
        if (QoRunDialog(&dialog) != QDialog::Accepted)
            return;
        FillList();
        SelectField(dialog.Field().number);
    }
}

void CQoPrintSetDlg::OnModifyField()
{
    const int number = SelectedNumber();
    if (m_list < 0 || number < 0)
        return;
    CQoPrintSetModify dialog(m_db, m_list, number, false, m_print, this);
    if (QoRunDialog(&dialog) != QDialog::Accepted)
        return;
    FillList();
    // The dialog may have changed the number, so the saved one is selected: a field 3 renumbered
    // to 7 is found as 7.
    SelectField(dialog.Field().number);
}

void CQoPrintSetDlg::OnDeleteField()
{
    const int number = SelectedNumber();
    if (m_list < 0 || number < 0)
        return;
    // Anything but Yes, including No and Cancel, leaves the field alone.
    if (QoAskQuestion(QStringLiteral("真的要删除这个字域吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    const QString printer = GetKelApp()->PrinterName();
    CQoPrintData field;
    // Read afresh from the database: the row may be out of date, and the list does not show
    // extraText, on which the next check depends.
    if (field.LoadOne(m_db, m_list, number, printer) < 0) {
        QoShowMessage(QStringLiteral("该字域不存在！"), QoMsgKind::Error);
        return;
    }
    // A text here marks a built-in field, which cannot be deleted; the field dialog likewise locks
    // its name.
    if (!field.extraText.isEmpty()) {
        QoShowMessage(QStringLiteral("该字域不能删除！"), QoMsgKind::Error);
        return;
    }
    // Taken before FillList, which deletes the item it is found by.
    const int position = m_fieldList->indexOfTopLevelItem(m_fieldList->selectedItems().first());
    // A failed delete leaves both list and log as they were.
    if (!m_print->DeleteField(m_db, m_list, number, printer)) {
        m_db->ShowLastError();
        return;
    }
    FillList();
    const int count = m_fieldList->topLevelItemCount();
    if (count > 0) {
        // The row that moved into the gap is selected, or the last one if the end was deleted.
        // Deleting position 4 of five rows leaves four, and qMin(4, 3) selects position 3.
        QTreeWidgetItem* item = m_fieldList->topLevelItem(qMin(position, count - 1));
        m_fieldList->setCurrentItem(item);
        item->setSelected(true);
    }
}

void CQoPrintSetDlg::OnRestoreDefaults()
{
    if (m_list < 0)
        return;
    if (QoAskQuestion(QStringLiteral("真的要恢复默认值吗？"), QoMsgYesNo) != QoAnswerYes)
        return;
    if (!m_print->InstallDefaults(m_db, m_list, GetKelApp()->PrinterName())) {
        m_db->ShowLastError();
        return;
    }
    // Reloads the paper controls along with the rows, so both show what is now stored.
    FillList();
}

// Prints the coordinate chart for the current form as a direct print, and returns the result of
// Print, or -1 when no form is chosen.
int CQoPrintSetDlg::OnRuler()
{
    if (m_list < 0)
        return -1;
    CQoPrintRuler ruler(m_db, m_list);
    return ruler.Print(QoCmd::PrintDirect);
}

// Returns 0 in either mode so that Enter does not accept the editor; in paper mode it does nothing
// at all.
int CQoPrintSetDlg::CheckAndAccept()
{
    // Enter modifies the selected field; the editor closes only with Esc or the close box.
    if (!m_paperMode)
        OnModifyField();
    return 0;
}

// ----------------------------------------------------------------------------- the field dialog

namespace {

// One edit of the field dialog: its control id, its label, the input format it is given and the
// greatest number of characters.
struct EditSpec {
    int id;
    const char* label;
    const char* format;
    int length;
};

// The position in this table matters as much as the id: the constructor lays out labels and edits
// by index, and OnInitDialog pairs formats with edits the same way. Moving a row means changing
// the indexes there too.
const EditSpec kEdits[] = {
    {1005, "序  号：", "NUMBER 1", 4},  {1006, "字域名：", "STRING", 100}, {1009, "水平：", "NUMBER 1", 5},
    {1010, "垂直：", "NUMBER 1", 5},    {1007, "字高:", "NUMBER 1", 4},    {1016, "字宽:", "NUMBER 1", 4},
    {1018, "间距:", "NUMBER 1", 3},     {1008, "字粗:", "NUMBER 100 900", 3}, {1014, "打印宽度(字符数)：", "NUMBER 0", 3},
};

} // namespace

// Creates labels and edits in step with kEdits, so labels[i] always belongs to m_edits[i], and
// then places them by index. Values are filled in later by OnInitDialog.
CQoPrintSetModify::CQoPrintSetModify(CQodbs* db, int list, int number, bool adding, CQoPrint* print, QWidget* parent)
    : CQoAppDlg(721, nullptr, db, parent), m_list(list), m_number(number), m_adding(adding), m_print(print)
{
    auto* layout = new QGridLayout(this);
    QList<QLabel*> labels;
    for (const EditSpec& spec : kEdits) {
        auto* edit = new CQoEdit(this);
        SetCtrlId(edit, spec.id);
        edit->setMaxLength(spec.length);
        m_edits << edit;
        auto* label = new QLabel(QString::fromUtf8(spec.label), this);
        label->setBuddy(edit);
        labels << label;
    }
    m_content = new QComboBox(this);
    m_content->setEditable(true);
    SetCtrlId(m_content, 1099);
    m_face = new QComboBox(this);
    SetCtrlId(m_face, 1011);
    m_align = new QComboBox(this);
    SetCtrlId(m_align, 1015);
    m_italic = new QCheckBox(QStringLiteral("斜体"), this);
    SetCtrlId(m_italic, 1012);
    m_underline = new QCheckBox(QStringLiteral("下划线"), this);
    SetCtrlId(m_underline, 1013);
    m_notPrinted = new QCheckBox(QStringLiteral("暂不打印"), this);
    SetCtrlId(m_notPrinted, 1017);

    layout->addWidget(labels[0], 0, 0);
    layout->addWidget(m_edits[0], 0, 1);
    layout->addWidget(labels[1], 0, 2);
    layout->addWidget(m_edits[1], 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("内  容："), this), 1, 0);
    layout->addWidget(m_content, 1, 1, 1, 3);
    auto* place = new QGroupBox(QStringLiteral("打印位置坐标(单位0.1毫米)"), this);
    auto* placeLayout = new QHBoxLayout(place);
    m_xLabel = labels[2];
    m_yLabel = labels[3];
    // As children of the group box, the coordinate labels and edits disappear with it when the
    // whole group is hidden.
    labels[2]->setParent(place);
    labels[3]->setParent(place);
    m_edits[2]->setParent(place);
    m_edits[3]->setParent(place);
    placeLayout->addWidget(labels[2]);
    placeLayout->addWidget(m_edits[2]);
    placeLayout->addWidget(labels[3]);
    placeLayout->addWidget(m_edits[3]);
    layout->addWidget(place, 2, 0, 1, 4);
    auto* faceLabel = new QLabel(QStringLiteral("字样名："), this);
    layout->addWidget(faceLabel, 3, 0);
    layout->addWidget(m_face, 3, 1);
    layout->addWidget(m_italic, 3, 2);
    layout->addWidget(m_underline, 3, 3);
    // Two pairs to a row, each taking two columns: i = 0 and 1 fill row 4, i = 2 and 3 fill row 5.
    // For i = 3 the label goes to column 2 and the edit to column 3.
    for (int i = 0; i < 4; ++i) {
        layout->addWidget(labels[4 + i], 4 + i / 2, (i % 2) * 2);
        layout->addWidget(m_edits[4 + i], 4 + i / 2, (i % 2) * 2 + 1);
    }
    auto* alignLabel = new QLabel(QStringLiteral("对齐方式："), this);
    layout->addWidget(alignLabel, 6, 0);
    layout->addWidget(m_align, 6, 1);
    layout->addWidget(labels[8], 6, 2);
    layout->addWidget(m_edits[8], 6, 3);
    layout->addWidget(m_notPrinted, 7, 0);
    auto* buttons = new QHBoxLayout;
    const QoOkCancelButtons closing = AddOkCancelButtons(buttons, this, QStringLiteral("&S.确认"));
    connect(closing.ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(closing.cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons, 8, 0, 1, 4);
    // All that is hidden together for a field without a place. Number, name, content and the
    // checkbox that suspends printing are left out and stay visible.
    m_placeRows = {place, faceLabel, m_face, m_italic, m_underline, labels[4], labels[5], labels[6], labels[7],
                   m_edits[4], m_edits[5], m_edits[6], m_edits[7], alignLabel, m_align, labels[8], m_edits[8]};
}

// Finds an edit by control id. Callers use the result without a test, so the id must be one from
// kEdits; another gives nullptr.
CQoEdit* CQoPrintSetModify::Edit(int ctrlId) const
{
    for (CQoEdit* edit : m_edits)
        if (GetCtrlId(edit) == ctrlId)
            return edit;
    return nullptr;
}

void CQoPrintSetModify::OnInitDialog()
{
    const QString printer = GetKelApp()->PrinterName();
    if (m_adding) {
        setWindowTitle(QStringLiteral("增加打印字域"));
        m_field.SetDefaults();
        int largest = 0;
        // A new field is offered the number after the highest one of its form: with 12 as the
        // highest it becomes 13. The operator may change it, so CheckAndAccept tests it again.
        Db()->QueryInt(QStringLiteral("Max(CsN) From %1 Where Cs=%2").arg(CSysPrtCs().GetTableName()).arg(m_list), largest);
        m_field.number = largest + 1;
    } else {
        setWindowTitle(QStringLiteral("修改打印字域属性"));
        // The field may have gone since the list was loaded. Then the dialog is marked as not
        // found, left unfilled and closed from the event loop.
        if (m_field.LoadOne(Db(), m_list, m_number, printer) < 0) {
            QoShowMessage(QStringLiteral("该字域不存在！"), QoMsgKind::Error);
            m_notFound = true;
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
            CQoAppDlg::OnInitDialog();
            return;
        }
    }
    for (int i = 0; i < int(std::size(kEdits)); ++i)
        m_edits[i]->SetInputFormat(QString::fromUtf8(kEdits[i].format));
    QList<CQoPrintData> offered;
    if (m_print)
        m_print->GetAvailableFields(m_list, offered);
    for (const CQoPrintData& f : offered)
        m_content->addItem(QStringLiteral("%1 %2").arg(f.content, f.caption));
    m_face->addItems({QStringLiteral("宋体"), QStringLiteral("黑体")});
    for (const char* family : {"楷体", "仿宋"}) {
        // These two faces are offered only when an installed font is found for them, and under the
        // name that was found.
        const QString found = FindInstalledFont(QString::fromUtf8(family));
        if (!found.isEmpty())
            m_face->addItem(found);
    }
    // Added in array order, so the index in the box is the alignment value to store.
    for (const char* a : kAlignments)
        m_align->addItem(QString::fromUtf8(a));
    // Must follow the filling of the boxes: the face is looked up among the entries and the
    // alignment is set by index.
    showField();
    CQoAppDlg::OnInitDialog();
}

// Puts m_field into the controls, then hides what its extraNumber makes meaningless.
void CQoPrintSetModify::showField()
{
    Edit(1005)->setText(QString::number(m_field.number));
    Edit(1006)->setText(m_field.name);
    m_content->setEditText(m_field.content);
    Edit(1009)->setText(QString::number(m_field.x));
    Edit(1010)->setText(QString::number(m_field.y));
    Edit(1007)->setText(QString::number(m_field.fontHeight));
    Edit(1016)->setText(plainNumber(m_field.fontWidth));
    Edit(1018)->setText(plainNumber(m_field.spacing));
    Edit(1008)->setText(QString::number(m_field.weight));
    Edit(1014)->setText(QString::number(m_field.printWidth));
    m_face->setCurrentIndex(m_face->findText(m_field.face));
    m_align->setCurrentIndex(qBound(0, m_field.alignment, 2));
    m_italic->setChecked(m_field.italic != 0);
    m_underline->setChecked(m_field.underline != 0);
    m_notPrinted->setChecked(m_field.notPrinted != 0);
    // A built-in field keeps its name.
    Edit(1006)->setReadOnly(!m_field.extraText.isEmpty());
    const bool placed = m_field.extraNumber != 1;
    for (QWidget* w : m_placeRows)
        w->setVisible(placed);
    // Set after the group's own visibility, as each coordinate can be missing alone: extraNumber 3
    // hides x, 2 hides y, 1 hides both with the rest.
    m_xLabel->setVisible(placed && m_field.extraNumber != 3);
    Edit(1009)->setVisible(placed && m_field.extraNumber != 3);
    m_yLabel->setVisible(placed && m_field.extraNumber != 2);
    Edit(1010)->setVisible(placed && m_field.extraNumber != 2);
    // With most of the controls hidden, the dialog shrinks to what is left.
    if (!placed)
        adjustSize();
}

// Checks the entries and writes the field: 1 when it was saved, 0 to keep the dialog open. The
// values are gathered in a new record, so a refusal or a failed save leaves m_field as it was
// loaded.
int CQoPrintSetModify::CheckAndAccept()
{
    const int number = StrToInt(Edit(1005)->text());
    if (m_adding && number < 1) {
        QoShowMessage(QStringLiteral("字域的序号应不小于1！"), QoMsgKind::Error);
        Edit(1005)->setFocus();
        return 0;
    }
    CQoPrintData field;
    field.number = number;
    field.name = Edit(1006)->text();
    field.content = m_content->currentText();
    field.x = StrToInt(Edit(1009)->text());
    field.y = StrToInt(Edit(1010)->text());
    field.fontHeight = StrToInt(Edit(1007)->text());
    field.fontWidth = StrToInt(Edit(1016)->text());
    field.spacing = StrToInt(Edit(1018)->text());
    field.weight = StrToInt(Edit(1008)->text());
    field.printWidth = StrToInt(Edit(1014)->text());
    if (m_face->currentIndex() >= 0)
        field.face = m_face->currentText();
    // No choice in the box is -1, which is stored as 0, left alignment.
    field.alignment = qMax(0, m_align->currentIndex());
    field.italic = m_italic->isChecked() ? 1 : 0;
    field.underline = m_underline->isChecked() ? 1 : 0;
    field.notPrinted = m_notPrinted->isChecked() ? 1 : 0;
    // These have no control in the dialog and are carried over; otherwise saving would turn a
    // built-in or partly placed field into an ordinary one.
    field.caption = m_field.caption;
    field.extraText = m_field.extraText;
    field.extraNumber = m_field.extraNumber;
    field.kind = m_field.kind;
    const QString table = CSysPrtCs().GetTableName();
    // Only a new number is looked up. A field 5 that stays 5 would find its own row and be refused
    // as a duplicate, while 5 changed to 7 must find no 7 in the same form.
    if ((m_adding || number != m_field.number)
        && Db()->QueryCount(QStringLiteral("Select Count(*) From %1 Where Cs=%2 And CsN=%3").arg(table).arg(m_list).arg(number)) > 0) {
        QoShowMessage(QStringLiteral("字域序号重复！"), QoMsgKind::Error);
        Edit(1005)->setFocus();
        return 0;
    }
    const QString printer = GetKelApp()->PrinterName();
    // Without its form the field is logged as a plain form's.
    CQoPrint plain;
    CQoPrint* form = m_print ? m_print : &plain;
    // The fourth argument says which stored field is replaced: -1 when adding, else the number it
    // was loaded under. A field renumbered from 3 to 7 is thus still found as 3.
    if (!form->SaveField(Db(), m_list, field, m_adding ? -1 : m_field.number, printer)) {
        Db()->ShowLastError();
        return 0;
    }
    // Taken over only after the save, and last, because the old number was needed up to here.
    m_field = field;
    return 1;
}
