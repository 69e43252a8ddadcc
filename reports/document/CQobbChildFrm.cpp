/*
 * Builds the window frame of a report: its key table, two tool bars, three combo boxes and two
 * menus, all working through numeric command ids. Buttons send their id to RouteCommand, and
 * OnCommand drops a command that IsCommandAvailable refuses before the base class sees it.
 * Captions and tips share one table. State comes back the other way: ShowPressedButtons sets the
 * buttons from a map, and UpdateCommandUi asks the view directly for the menu's check marks. The
 * bars get their final set-up when the frame is first shown.
 */
#include "reports/document/CQobbChildFrm.h"
#include "reports/document/CQobbView.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QPair>

#include <algorithm>

namespace {

// The report commands with their tips; a button takes the part before the line feed.
const QHash<int, QString>& commandTips()
{
    // Built on the first call and shared by all frames; value() gives an empty string for an id
    // that is not listed.
    static const QHash<int, QString> tips{
        {32787, QStringLiteral("字体加粗")},
        {33354, QStringLiteral("去掉边框线")},
        {43308, QStringLiteral("斜体字")},
        {43309, QStringLiteral("加下划线")},
        {43310, QStringLiteral("居左")},
        {43311, QStringLiteral("居中")},
        {43312, QStringLiteral("居右")},
        {43313, QStringLiteral("母表\n报表中不随报告期变化而化的固定文字、样式和属性")},
        {43314, QStringLiteral("子表\n报表中随报告期变化而化的动态数据")},
        {43316, QStringLiteral("取数公式\n报表中用来动态提取生成子表数据公式")},
        {43319, QStringLiteral("报表计算\n使用报表公式生成当前子表数据")},
        {43320, QStringLiteral("报表审核\n使用报表审核公式审核当前子表数据勾稽关系的正确性")},
        {43323, QStringLiteral("报表汇总\n汇总指定子表数据")},
        {43325, QStringLiteral("逐行打印\n将每一个动态行和固定行结合，逐行打印报表")},
        {43326, QStringLiteral("逐栏打印\n将每一个动态栏和固定栏结合，逐栏打印报表")},
        {43327, QStringLiteral("分散居中")},
        {43328, QStringLiteral("跨栏居左")},
        {43329, QStringLiteral("跨栏居中")},
        {43330, QStringLiteral("跨栏居右")},
        {43331, QStringLiteral("跨栏分散居中")},
        {43332, QStringLiteral("跨行靠上")},
        {43333, QStringLiteral("跨行靠下")},
        {43334, QStringLiteral("垂直居中")},
        {43335, QStringLiteral("跨行居中")},
        {43336, QStringLiteral("框粗网细")},
        {43337, QStringLiteral("框粗网无")},
        {43338, QStringLiteral("框网皆细")},
        {43339, QStringLiteral("框粗")},
        {43340, QStringLiteral("框细")},
        {43341, QStringLiteral("网粗")},
        {43342, QStringLiteral("网细")},
        {43343, QStringLiteral("去掉网格线")},
        {43357, QStringLiteral("审核公式\n报表中用来审核子表数据勾稽关系正确性的公式")},
        {57603, QStringLiteral("保存\n保存当前报表")},
        {57607, QStringLiteral("打印\n打印当前报表")},
    };
    return tips;
}

// Captions of the buttons that have no tip of the report's own: the buttons carry no pictures.
QString buttonCaption(int command)
{
    // A tip without a line feed comes back whole from section(), and an id found in neither place
    // gets an empty caption. For 43319 the caption is 报表计算.
    switch (command) {
    case QoCmd::PrintPreview: return QStringLiteral("打印预览");
    case 43002: return QStringLiteral("计算器");
    case 43001: return QStringLiteral("计息器");
    case QoCmd::Cut: return QStringLiteral("剪切");
    case QoCmd::Copy: return QStringLiteral("复制");
    case QoCmd::Paste: return QStringLiteral("粘贴");
    case QoCmd::Undo: return QStringLiteral("撤消");
    case QoCmd::Redo: return QStringLiteral("恢复撤消");
    case QoCmd::Help: return QStringLiteral("帮助");
    case QoCmd::ContextHelp: return QStringLiteral("上下文帮助");
    default: return commandTips().value(command).section(u'\n', 0, 0);
    }
}

// Fills the report's key table once per process, under kResourceId; later frames use it through
// the same id. The report menu spells out keys such as F2 and F5 by hand in its captions, so a key
// changed here must be changed there too.
void registerAccelerators()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const Qt::KeyboardModifier ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    // F3 is 子表 here; the find-next of other windows (57640) has no key in a report.
    const QList<QPair<QKeyCombination, int>> keys{
        {Qt::Key_F2, 43313},
        {Qt::Key_F3, 43314},
        {Qt::Key_F4, 43316},
        {Qt::Key_F5, 43319},
        {Qt::Key_F7, 43320},
        {Qt::Key_F8, 43323},
        {Qt::Key_F12, 43002},
        {ctrl | Qt::Key_F12, 43001},
        {shift | Qt::Key_F12, 43039},
        {ctrl | Qt::Key_Return, 33359},
        {shift | Qt::Key_Return, 43354},
        {ctrl | Qt::Key_C, QoCmd::Copy},
        {ctrl | Qt::Key_Insert, QoCmd::Copy},
        {ctrl | Qt::Key_X, QoCmd::Cut},
        {shift | Qt::Key_Delete, QoCmd::Cut},
        {ctrl | Qt::Key_V, QoCmd::Paste},
        {shift | Qt::Key_Insert, QoCmd::Paste},
        {ctrl | Qt::Key_Z, QoCmd::Undo},
        {alt | Qt::Key_Backspace, QoCmd::Undo},
        {ctrl | Qt::Key_Y, QoCmd::Redo},
        {ctrl | Qt::Key_A, QoCmd::SelectAll},
        {ctrl | Qt::Key_F, 57636},
        {ctrl | Qt::Key_H, 57641},
        {ctrl | Qt::Key_R, 43025},
        {ctrl | Qt::Key_N, QoCmd::FileNew},
        {ctrl | Qt::Key_O, QoCmd::FileOpen},
        {ctrl | Qt::Key_S, QoCmd::FileSave},
        {ctrl | shift | Qt::Key_S, QoCmd::SaveAs},
        {ctrl | Qt::Key_P, QoCmd::Print},
        {alt | Qt::Key_P, QoCmd::PrintPreview},
        {ctrl | shift | Qt::Key_P, QoCmd::PageSetup},
        {ctrl | alt | shift | Qt::Key_P, QoCmd::PrintSetup},
        {Qt::Key_F1, QoCmd::Help},
        {shift | Qt::Key_F1, QoCmd::ContextHelp},
        {Qt::Key_F6, 57680},
        {shift | Qt::Key_F6, 57681},
        {alt | Qt::Key_1, 43100},
        {alt | Qt::Key_2, 43175},
    };
    // The pairs form a list because one command may have several keys: Ctrl+C and Ctrl+Insert both
    // give Copy.
    QList<QoAccelerator> table;
    for (const auto& [combination, command] : keys)
        table << QoAccelerator{QKeySequence(combination), command};
    RegisterAcceleratorTable(CQobbChildFrm::kResourceId, table);
}

} // namespace

CQobbChildFrm::CQobbChildFrm(QWidget* parent) : CQoDocFrame(parent)
{
    registerAccelerators();
    SetAcceleratorId(kResourceId);
    // 0 separates the groups.
    m_toolBar = makeBar(QStringLiteral("工具栏"), QoCmd::ToggleToolBar,
                        {QoCmd::FileSave, 0,
                         43313, 43314, 43316, 43357, 0, // modes, audit formulas
                         43325, 43326, 0, // print row by row, by column
                         QoCmd::PrintPreview, QoCmd::Print, 0,
                         43319, 43320, 43323, 43002, 43001, 0, // calculate, audit, sum, calculators
                         QoCmd::Cut, QoCmd::Copy, QoCmd::Paste, 0,
                         QoCmd::Undo, QoCmd::Redo, 0,
                         43339, 43340, 0, // frame lines
                         43341, 43342, 43343, 33354, 0, // grid lines
                         QoCmd::Help, QoCmd::ContextHelp});
    m_formatBar = makeBar(QStringLiteral("格式栏"), QoCmd::ToggleFormatBar,
                          {32787, 43308, 43309, 43310, 43311, 43312, 43327, 43328, 43329, 43330, 43331, 43332,
                           43334, 43333, 43335, 43336, 43337, 43338});
    // The font face, the font size and the zoom; the view fills and reads them.
    const int widths[3] = {200, 50, 50};
    // The control ids run on from kFontFaceCombo in array order; Combo() relies on this to turn an
    // id into an index.
    for (int i = 0; i < 3; ++i) {
        auto* combo = new QComboBox(m_formatBar);
        SetCtrlId(combo, kFontFaceCombo + i);
        combo->setFixedWidth(widths[i]);
        combo->setMaxVisibleItems(12);
        m_combos[i] = combo;
    }
    // The action list is taken before anything is inserted, so value(0) stays the bold button.
    // Both combos go in front of it, the face first and then the size; reading the list afresh
    // would put the size before the face. The zoom goes to the end.
    const QList<QAction*> buttons = m_formatBar->actions();
    m_formatBar->insertWidget(buttons.value(0), m_combos[0]);
    m_formatBar->insertWidget(buttons.value(0), m_combos[1]);
    m_formatBar->addWidget(m_combos[2]);

    // The report's own commands that have no button: rows and columns, variables, passwords,
    // the dialogs of the cell formats and the page set-up.
    AddFrameMenu(QStringLiteral("报表(&B)"),
                 {{43313, QStringLiteral("母表正文编辑状态\tF2")},
                  {43314, QStringLiteral("子表正文编辑状态\tF3")},
                  {43316, QStringLiteral("取数公式编辑状态\tF4")},
                  {0, QString()},
                  {43325, QStringLiteral("逐行打印状态(&H)")},
                  {43326, QStringLiteral("逐栏打印状态(&L)")},
                  {0, QString()},
                  {43302, QStringLiteral("增加行、栏 ...")},
                  {43317, QStringLiteral("删除行、栏 ...")},
                  {43119, QStringLiteral("变量表...")},
                  {43357, QStringLiteral("审核公式")},
                  {43324, QStringLiteral("报表加密...")},
                  {0, QString()},
                  {43319, QStringLiteral("报表计算(&R)...\tF5")},
                  {43320, QStringLiteral("报表审核(&S)...\tF7")},
                  {43323, QStringLiteral("报表汇总(&H)...\tF8")}});
    AddFrameMenu(QStringLiteral("格式(&O)"),
                 {{43301, QStringLiteral("字体 ...")},
                  {43303, QStringLiteral("表线、背景色 ...")},
                  {43304, QStringLiteral("单元格版面 ...")},
                  {43305, QStringLiteral("设置行高、栏宽 ...")},
                  {43318, QStringLiteral("单元格数值格式...")},
                  {0, QString()},
                  {QoCmd::PageSetup, QStringLiteral("打印页面设置 ...")},
                  {0, QString()},
                  {QoCmd::ToggleFormatBar, QStringLiteral("格式栏(&F)")}});
}

// Makes one bar from a list of command ids. The bar's control id is the command that toggles it,
// which is why OnCommand can look the format bar up with the command id alone.
CQoToolBar* CQobbChildFrm::makeBar(const QString& title, int id, const QList<int>& commands)
{
    auto* bar = new CQoToolBar(title);
    bar->setObjectName(title);
    SetCtrlId(bar, id);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    bar->setMovable(true);
    for (int command : commands) {
        if (command == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = MakeCommandAction(bar, command, buttonCaption(command));
        // The id is captured by value, since the loop variable is gone when the button is pressed.
        // Only triggered is connected: it fires on a click and not on setChecked, so
        // ShowPressedButtons can set buttons without running their commands.
        connect(action, &QAction::triggered, this, [this, command] { RouteCommand(command); });
        bar->addAction(action);
    }
    AddToolBar(bar);
    return bar;
}

// The id minus 1070 is the index: 1072 gives 2, the zoom.
QComboBox* CQobbChildFrm::Combo(int id) const
{
    return id >= kFontFaceCombo && id <= kZoomCombo ? m_combos[id - kFontFaceCombo] : nullptr;
}

// Buttons whose command is not in the map keep the state they have, so the caller must list a
// toggle with false to release it.
void CQobbChildFrm::ShowPressedButtons(const QHash<int, bool>& pressed)
{
    QList<QAction*> buttons = m_toolBar->actions();
    buttons += m_formatBar->actions();
    for (QAction* button : std::as_const(buttons)) {
        const auto it = pressed.find(CommandIdOf(button));
        if (it == pressed.end())
            continue;
        // Checkable comes first: a QAction does not show as checked without it.
        button->setCheckable(true);
        button->setChecked(it.value());
    }
}

// Sets hide to 0 on every call, so a value left by the caller cannot hide a button; an unlisted
// command gives an empty text.
void CQobbChildFrm::GetCommandText(int commandId, int& hide, QString& text)
{
    hide = 0;
    text = commandTips().value(commandId);
}

bool CQobbChildFrm::UpdateCommandUi(QAction* action)
{
    const int id = CommandIdOf(action);
    if (id == QoCmd::ToggleFormatBar) {
        action->setCheckable(true);
        // isHidden() tells whether the bar itself was hidden; isVisible() would also be false
        // while the frame is not on screen, and the mark would be wrong.
        action->setChecked(!m_formatBar->isHidden());
        return true;
    }
    // The modes and print modes show checked in the menu as their buttons show pressed.
    if (std::ranges::find(QoBbCmd::ModeToggles, id) != std::end(QoBbCmd::ModeToggles)) {
        if (const auto* view = qobject_cast<const CQobbView*>(View())) {
            action->setCheckable(true);
            action->setChecked(view->IsCommandPressed(id));
            return true;
        }
    }
    return CQoDocFrame::UpdateCommandUi(action);
}

// The format bar can be shown or hidden whatever the base class would say about the command.
bool CQobbChildFrm::IsCommandAvailable(int commandId)
{
    return commandId == QoCmd::ToggleFormatBar || CQoDocFrame::IsCommandAvailable(commandId);
}

bool CQobbChildFrm::OnCommand(int commandId)
{
    // Toggles on isHidden(), the same test that UpdateCommandUi uses for the check mark. The
    // command counts as handled even when no bar is found.
    if (commandId == QoCmd::ToggleFormatBar) {
        if (QToolBar* bar = FindBar(commandId))
            bar->setVisible(bar->isHidden());
        return true;
    }
    // A command that is not available now (or not built yet) does nothing, whatever key or
    // button asked for it.
    if (!IsCommandAvailable(commandId))
        return true;
    return CQoDocFrame::OnCommand(commandId);
}

// Show events come again when the frame reappears, so m_setUp limits the set-up to the first. It
// is set before the calls, so a show event raised within them would not start the set-up again.
void CQobbChildFrm::showEvent(QShowEvent* event)
{
    if (!m_setUp) {
        m_setUp = true;
        SetupToolBar(m_toolBar);
        SetupToolBar(m_formatBar);
    }
    CQoDocFrame::showEvent(event);
}
