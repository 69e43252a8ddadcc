/*
 * Builds the application's main window: menus, toolbar, status bar, the docked function tree and a
 * tabbed area for document windows that can paint a picture behind them. Menu items, buttons and
 * shortcuts carry command ids, and OnCommand sends an id to the frame itself, the active document
 * window or the application. Enabling runs beside this: UpdateCommandStates looks after the
 * application's commands, EnableDocumentCommands after the document ones. The document area must
 * exist before the menus are made, and the toolbar and status panes before UpdateFrameTitle runs.
 * Look, window placement and tree width are kept in the registry, the picture as a file beside the
 * program.
 */
#include "shell/QoMainFrm.h"

#include "controls/app/CQoChildFrm.h"
#include "controls/app/Calculators.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CommandStates.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/Help.h"
#include "controls/dialogs/QoDlg.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/AppLook.h"
#include "shell/QoApp.h"
#include "shell/QoDTTree.h"

#include <QCloseEvent>

#include <algorithm>
#include <iterator>

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace {

// The first three ids serve twice: as the control ids of the bars and as the commands that switch
// those bars on and off in OnCommand. The function pane's id is used here as a command alone.
constexpr int kMenuBarId = 43213;
constexpr int kToolBarId = 43120;
constexpr int kStatusBarId = 43121;
constexpr int kFunctionPaneId = 43175;
constexpr int kBackgroundPicture = 43216;
constexpr int kLoginCommand = 43100;
constexpr int kOperatorPassword = 43105;
constexpr int kPrintersCommand = 43168;
// The commands whose state the application decides.
constexpr int kAppCommands[] = {43100, 43104, 43105, 43108, 43110, 43162, 43168, 43039, 57600, 57601};
// The recent item at index i gets the id 43140 + i, so index 3 is 43143, and OnCommand subtracts
// the base again. 22 ids are free before 43162, which kAppCommands lists; a longer recent list
// would claim that id too.
constexpr int kRecentItemFirst = 43140;
// The frame's place among the dialogs' places, in their form: "Maximize" or "l,t,r,b".
const QString kPlacementValue = QStringLiteral("Rect_QoMainFrm");
const QString kMaximized = QStringLiteral("Maximize");
// The width the operator gave the function tree.
const QString kTreeWidthValue = QStringLiteral("DTBoxWidth");
constexpr int kMinTreeWidth = 120;

// The document area; paints the workspace picture when there is one.
class CQoMdiArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;
    // An empty path or a file Qt cannot load leaves a null pixmap, and paintEvent then falls back
    // to the standard background. The update call is needed because replacing the pixmap repaints
    // nothing by itself.
    void SetPicture(const QString& path)
    {
        m_picture = path.isEmpty() ? QPixmap() : QPixmap(path);
        viewport()->update();
    }

protected:
    // QMdiArea is a scroll area, so the painter has to be opened on the viewport and not on the
    // widget itself. With a picture set, the base class painting is skipped altogether.
    void paintEvent(QPaintEvent* event) override
    {
        if (m_picture.isNull()) {
            QMdiArea::paintEvent(event);
            return;
        }
        QPainter painter(viewport());
        // The fill comes before the picture so that a picture with transparent parts shows the
        // dark colour through them.
        painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is stretched to the whole viewport without keeping its proportions.
        painter.drawPixmap(viewport()->rect(), m_picture);
    }

private:
    QPixmap m_picture;
};

// Qt lists its formats in lower case, so "PNG" has to become "png" before the lookup. A name
// without a suffix is no picture. The answer depends on the image plugins present at run time.
bool isPictureSuffix(const QString& suffix)
{
    const QByteArray lower = suffix.toLower().toLatin1();
    return !lower.isEmpty() && QImageReader::supportedImageFormats().contains(lower);
}

} // namespace

QString DataFileCaption(const CSysTab& record)
{
    // Year files of several account sets share their names: the account-set folder tells them
    // apart. A server database's name holds its account-set number already.
    const QFileInfo file(record.dataFile);
    // A record with another dbKind, or without a data file, gets the bare file name, which is
    // empty when dataFile is empty.
    if (record.dbKind != 0 || record.dataFile.isEmpty())
        return file.fileName();
    // For example, "D:/data/003/2024.db" gives "003/2024.db". A file directly in a root folder has
    // no folder name and keeps its bare file name.
    const QString folder = file.absoluteDir().dirName();
    return folder.isEmpty() ? file.fileName() : folder + u'/' + file.fileName();
}

// The constructor reads the look under this key and SetAppLook writes it, so both must see the
// same internal name; otherwise the saved choice is not found at the next start. "Qolt" stands in
// when there is no application object or its internal name is empty.
QString AppLookRegKey()
{
    QString name = QStringLiteral("Qolt");
    if (CQoApp* app = GetQoApp(); app && !app->GetInternalName().isEmpty())
        name = app->GetInternalName();
    return QStringLiteral("Software\\verolan\\%1\\Workspace").arg(name);
}

// The order of the steps matters. CreateMenus ends in UpdateDocumentMenu, which asks the document
// area for its active window, and UpdateFrameTitle writes into the status panes and goes through
// the toolbar's actions, so it comes last.
CQoMainFrm::CQoMainFrm(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("CQoMainFrm"));
    auto* area = new CQoMdiArea(this);
    m_mdiArea = area;
    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    m_mdiArea->setTabsClosable(true);
    m_mdiArea->setTabsMovable(true);
    m_mdiArea->setDocumentMode(true);
    setCentralWidget(m_mdiArea);
    // Qt makes the document windows children of the viewport, not of the area, so this is where
    // eventFilter can see one of them leave.
    m_mdiArea->viewport()->installEventFilter(this);
    // A window activated again passes through here again, so the inner connection has to be
    // unique. That works with a member function but not with a lambda, which Qt cannot compare. A
    // null child means that no window is active any more; title and menus must follow that too.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* child) {
        // A document renames its window when it is first saved under a number and name; the
        // frame's title carries the active window's, so it follows the rename too.
        if (child)
            connect(child, &QWidget::windowTitleChanged, this, &CQoMainFrm::FollowChildTitle, Qt::UniqueConnection);
        UpdateFrameTitle();
        UpdateDocumentMenu();
    });

    CreateMenus();
    CreateToolBar();
    CreateStatusBar();

    m_dtBox = new CQoDTBox(this);
    m_dtBox->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable
                         | QDockWidget::DockWidgetClosable);
    addDockWidget(Qt::LeftDockWidgetArea, m_dtBox);
    // The tree is filled before its selection signal is connected, so selections made while
    // building do not run UpdateCommandStates.
    m_dtBox->Tree()->Build();
    // 新建 and 打开 follow the item chosen in the tree.
    connect(m_dtBox->Tree(), &QTreeWidget::itemSelectionChanged, this, &CQoMainFrm::UpdateCommandStates);

    int look = QoAppLookDefault;
    CQoRegKey reg;
    reg.ReadInt(AppLookRegKey(), QStringLiteral("ApplicationLook"), &look);
    look = RestoredAppLook(look);
    // The application is told the look as well, because the 外观样式 menu asks it which item to check.
    // Unlike SetAppLook, this start-up path does not write the value back to the registry.
    if (CQoApp* app = GetQoApp())
        app->SetAppLook(look);
    ApplyAppLook(this, look);

    FindBackgroundPicture();
    // A provisional size; ShowAtSavedPlacement replaces it when the frame is shown through it.
    resize(1024, 700);
    UpdateFrameTitle();
}

CQoMainFrm::~CQoMainFrm()
{
    // The document area outlives the status panes while the children go; it must not reach them.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    // Document windows destroyed together with the area leave its viewport as well, and their
    // ChildRemoved events must not reach a frame that is being torn down.
    m_mdiArea->viewport()->removeEventFilter(this);
}

CQoDTTree* CQoMainFrm::FunctionTree() const
{
    return m_dtBox ? m_dtBox->Tree() : nullptr;
}

// Pane 0 holds the ready text, 1 the operator, 2 the unit, 3 the data file and 4 the date. An
// index outside 0 to 4 gives null.
QLabel* CQoMainFrm::StatusPane(int index) const
{
    return index >= 0 && index < 5 ? m_panes[index] : nullptr;
}

void CQoMainFrm::CreateMenus()
{
    QMenuBar* bar = menuBar();
    SetCtrlId(bar, kMenuBarId);

    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    // The keys are the frame's only while no document window is active: a document window
    // takes Ctrl+N and Ctrl+O itself, and one key bound twice would do nothing.
    AddMenuCommand(file, QoCmd::FileNew, QStringLiteral("新建(&N)\tCtrl+N"));
    AddMenuCommand(file, QoCmd::FileOpen, QStringLiteral("打开(&O)...\tCtrl+O"));
    for (auto [id, key] : {std::pair{QoCmd::FileNew, Qt::Key_N}, std::pair{QoCmd::FileOpen, Qt::Key_O}}) {
        // The menu items above merely show their keys, since text after a tab binds nothing; these
        // two extra actions hold the real bindings. Their object name lets UpdateCommandStates
        // tell them from the menu items and buttons with the same ids.
        QAction* shortcut = MakeCommandAction(this, id, QString(), QKeySequence(Qt::CTRL | key));
        shortcut->setObjectName(QStringLiteral("appShortcut"));
        addAction(shortcut);
        // The id is copied under its own name because C++17 does not let a lambda capture a
        // structured binding directly.
        connect(shortcut, &QAction::triggered, this, [this, id = id] { OnCommand(id); });
    }
    // The edit menu is created before it goes into the bar because AddDocumentMenu fills both
    // menus in one pass. It is added to the bar further down, so that it stands after the file
    // menu.
    m_editMenu = new QMenu(QStringLiteral("编辑(&E)"), this);
    AddDocumentMenu(file, m_editMenu);
    file->addSeparator();
    AddMenuCommand(file, kLoginCommand, QStringLiteral("登录数据文件 ..."))->setShortcut(QKeySequence(Qt::ALT | Qt::Key_1));
    AddMenuCommand(file, kOperatorPassword, QStringLiteral("操作员密码 ..."));
    AddMenuCommand(file, kPrintersCommand, QStringLiteral("打印机管理 ..."));
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("退出(&X)"));
    // 退出 bypasses OnCommand and closes the window directly, so closeEvent still decides whether
    // the program may end.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    bar->addMenu(m_editMenu);
    QMenu* view = bar->addMenu(QStringLiteral("视图(&V)"));
    view->setObjectName(QStringLiteral("viewMenu"));
    for (auto [id, text] : {std::pair{kMenuBarId, "菜单栏"}, std::pair{kToolBarId, "工具栏"},
                            std::pair{kStatusBarId, "状态栏"}, std::pair{kFunctionPaneId, "功能框"}})
        AddMenuCommand(view, id, QString::fromUtf8(text));
    // The check marks are set on opening because the bars can also be switched from the context
    // menu and by OnChildFrameClosed.
    connect(view, &QMenu::aboutToShow, this, [this, view] { MarkShownBars(view); });
    view->addSeparator();
    QMenu* looks = view->addMenu(QStringLiteral("外观样式"));
    auto* group = new QActionGroup(this);
    // An id in the look range without a menu text gets no item. The action group makes the
    // remaining items exclusive.
    for (int id = QoAppLookFirst; id <= QoAppLookLast; ++id) {
        const QString text = AppLookMenuText(id);
        if (text.isEmpty())
            continue;
        QAction* action = AddMenuCommand(looks, id, text);
        action->setCheckable(true);
        group->addAction(action);
    }
    connect(looks, &QMenu::aboutToShow, this, [this, looks] {
        const int current = GetQoApp() ? GetQoApp()->AppLook() : QoAppLookDefault;
        for (QAction* action : looks->actions())
            action->setChecked(CommandIdOf(action) == current);
    });
    view->addSeparator();
    AddMenuCommand(view, kBackgroundPicture, QStringLiteral("改变工作区背景图片 ..."));

    QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
    QAction* helpTopics = AddMenuCommand(help, QoCmd::Help, QStringLiteral("帮助"));
    helpTopics->setShortcut(QKeySequence(Qt::Key_F1));
    QAction* contextHelp = AddMenuCommand(help, QoCmd::ContextHelp, QStringLiteral("现场帮助"));
    contextHelp->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));

    connect(file, &QMenu::aboutToShow, this, &CQoMainFrm::UpdateCommandStates);
    connect(file, &QMenu::aboutToShow, this, &CQoMainFrm::EnableDocumentCommands);
    connect(m_editMenu, &QMenu::aboutToShow, this, &CQoMainFrm::EnableDocumentCommands);
    UpdateDocumentMenu();
    // Menus and the toolbar all pass their command ids here.
    for (QMenu* menu : {file, m_editMenu, view, help}) {
        // Qt reports a submenu's choice through its parent menu too, so the 外观样式 items arrive
        // through the view menu; connecting that submenu here as well would run them twice.
        connect(menu, &QMenu::triggered, this, [this](QAction* action) {
            if (const int id = CommandIdOf(action); id > 0)
                OnCommand(id);
        });
    }
}

namespace {

constexpr int kDocumentProperties = 43030;
// Print set-ups only some documents have: shown only while the active one offers them.
constexpr int kBillPageSetup = 43035;
constexpr int kOverlayPrintSetup = 43051;

bool IsOptionalDocumentCommand(int id)
{
    return id == kBillPageSetup || id == kOverlayPrintSetup;
}
constexpr int kFind = 57636;
constexpr int kFindNextCommand = 57640;
constexpr int kReplace = 57641;

} // namespace

// Both menus are filled from one table, in table order. The call stands between 打开 and 登录 in
// CreateMenus, and that puts the document items in the middle of the file menu.
void CQoMainFrm::AddDocumentMenu(QMenu* file, QMenu* edit)
{
    struct Item {
        QMenu* menu;
        int id; // 0: a separator
        const char* text;
    };
    // The keys written after a tab are those the views take themselves.
    const Item items[] = {
        {file, 0, nullptr},
        {file, QoCmd::FileSave, "保存(&S)\tCtrl+S"},
        {file, QoCmd::SaveAs, "另存为(&A) ..."},
        {file, 0, nullptr},
        {file, QoCmd::PageSetup, "页面设置(&U) ..."},
        {file, kBillPageSetup, "单据打印页面设置 ..."},
        {file, kOverlayPrintSetup, "自定位套打设置 ..."},
        {file, QoCmd::Print, "打印(&P) ..."},
        {file, QoCmd::PrintPreview, "打印预览(&V)"},
        {file, 0, nullptr},
        {file, kDocumentProperties, "文档属性(&R) ..."},
        {edit, QoCmd::Copy, "复制(&C)\tCtrl+C"},
        {edit, QoCmd::Cut, "剪切(&T)\tCtrl+X"},
        {edit, QoCmd::Paste, "粘贴(&P)\tCtrl+V"},
        {edit, 0, nullptr},
        {edit, kFind, "查找(&F) ...\tCtrl+F"},
        {edit, kFindNextCommand, "查找下一个\tF3"},
        {edit, kReplace, "替换(&H) ...\tCtrl+H"},
        {edit, 0, nullptr},
        {edit, QoCmd::Refresh, "刷新\tF5"},
    };
    for (const Item& item : items) {
        QAction* action = item.id == 0 ? item.menu->addSeparator()
                                       : AddMenuCommand(item.menu, item.id, QString::fromUtf8(item.text));
        // File items, separators included, are remembered so that UpdateDocumentMenu can hide them
        // one by one. The edit items need no such list, because that menu is hidden as a whole.
        if (item.menu == file)
            m_documentActions << action;
    }
}

// Runs when the active window changes. The two optional print set-ups stay hidden here even with a
// document active; EnableDocumentCommands shows them when the menu opens and the document offers
// them.
void CQoMainFrm::UpdateDocumentMenu()
{
    const bool document = ActiveDocumentFrame() != nullptr;
    for (QAction* action : std::as_const(m_documentActions))
        action->setVisible(document && !IsOptionalDocumentCommand(CommandIdOf(action)));
    m_editMenu->menuAction()->setVisible(document);
}

void CQoMainFrm::EnableDocumentCommands()
{
    auto* child = ActiveDocumentFrame();
    QList<QAction*> actions = m_documentActions;
    actions << m_editMenu->actions();
    // Separators carry no command id and are passed over. Without an active document window the
    // test answers false, which also hides the optional print set-ups.
    for (QAction* action : std::as_const(actions)) {
        if (const int id = CommandIdOf(action); id > 0) {
            const bool available = QoUpdateCommandState(action, [child, id] { return child && child->IsCommandAvailable(id); });
            if (IsOptionalDocumentCommand(id))
                action->setVisible(available);
        }
    }
}

// False means that no document took the command, either because none is active, it does not offer
// the command or it refused it. For the two help commands OnCommand then opens the frame's own
// help.
bool CQoMainFrm::routeToActiveDocument(int commandId)
{
    auto* child = ActiveDocumentFrame();
    return child && child->IsCommandAvailable(commandId) && child->RouteCommand(commandId);
}

// Passes on just the ids found in the document part of the file menu or in the edit menu. For
// example, 57636 from the edit menu goes to the active document, while 43105 is not in either list
// and gives false, which leaves it to the application.
bool CQoMainFrm::RouteDocumentCommand(int commandId)
{
    QList<QAction*> actions = m_documentActions;
    actions << m_editMenu->actions();
    const bool ours = std::any_of(actions.cbegin(), actions.cend(),
                                  [commandId](const QAction* a) { return CommandIdOf(a) == commandId; });
    auto* child = ActiveDocumentFrame();
    return ours && child && child->IsCommandAvailable(commandId) && child->RouteCommand(commandId);
}

// The texts serve the toolbar buttons and the calculator shortcuts. An id missing here gives an
// action with empty text, so a new button in CreateToolBar needs its case here too.
QString CQoMainFrm::ToolButtonText(int commandId)
{
    switch (commandId) {
    case 43001: return QStringLiteral("计息器");
    case 43002: return QStringLiteral("计算器");
    case 43039: return QStringLiteral("计税器");
    case 43100: return QStringLiteral("登录");
    case 43105: return QStringLiteral("操作员密码");
    case 57600: return QStringLiteral("新建");
    case 57601: return QStringLiteral("打开");
    case 57669: return QStringLiteral("现场帮助");
    case 57670: return QStringLiteral("帮助");
    default: return QString();
    }
}

void CQoMainFrm::CreateToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("工具栏"));
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    SetCtrlId(m_toolBar, kToolBarId);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // An id of 0 marks a separator, and the icon beside it is not used.
    const std::pair<int, QStyle::StandardPixmap> buttons[] = {
        {QoCmd::FileNew, QStyle::SP_FileIcon},
        {QoCmd::FileOpen, QStyle::SP_DialogOpenButton},
        {0, QStyle::SP_CustomBase},
        {kLoginCommand, QStyle::SP_ComputerIcon},
        {kOperatorPassword, QStyle::SP_DialogApplyButton},
        {0, QStyle::SP_CustomBase},
        {QoCmd::Calculator, QStyle::SP_FileDialogDetailedView},
        {QoCmd::InterestCalculator, QStyle::SP_FileDialogInfoView},
        {QoCmd::IncomeTaxCalculator, QStyle::SP_FileDialogContentsView},
        {0, QStyle::SP_CustomBase},
        {QoCmd::Help, QStyle::SP_MessageBoxQuestion},
        {QoCmd::ContextHelp, QStyle::SP_TitleBarContextHelpButton},
    };
    for (const auto& [id, icon] : buttons) {
        if (id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = MakeCommandAction(this, id, ToolButtonText(id));
        action->setIcon(style()->standardIcon(icon));
        m_toolBar->addAction(action);
    }
    connect(m_toolBar, &QToolBar::actionTriggered, this, [this](QAction* action) { OnCommand(CommandIdOf(action)); });
    // What the active document window can make changes with its state: asked again before a
    // button is reached.
    m_toolBar->installEventFilter(this);

    // Calculator shortcuts of the whole program.
    for (auto [id, key] : {std::pair{QoCmd::Calculator, QKeySequence(Qt::Key_F12)},
                           std::pair{QoCmd::InterestCalculator, QKeySequence(Qt::CTRL | Qt::Key_F12)},
                           std::pair{QoCmd::IncomeTaxCalculator, QKeySequence(Qt::SHIFT | Qt::Key_F12)}}) {
        // These actions are separate from the buttons and are not on the toolbar, so a key press
        // reaches OnCommand once. The application-wide context makes the keys work in the
        // program's other windows too.
        QAction* action = MakeCommandAction(this, id, ToolButtonText(id), key);
        action->setShortcutContext(Qt::ApplicationShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, [this, id = id] { OnCommand(id); });
    }
}

void CQoMainFrm::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    SetCtrlId(bar, kStatusBarId);
    for (int i = 0; i < 5; ++i) {
        m_panes[i] = new QLabel(bar);
        m_panes[i]->setObjectName(QStringLiteral("statusPane%1").arg(i));
    }
    m_panes[0]->setText(QStringLiteral("就绪"));
    m_panes[1]->setFixedWidth(120);
    // Pane 0 takes the free width through its stretch factor. The other four are permanent
    // widgets, which Qt keeps at the right end and does not cover with temporary messages.
    bar->addWidget(m_panes[0], 1);
    for (int i = 1; i < 5; ++i)
        bar->addPermanentWidget(m_panes[i]);
}

// Windows stay connected after they lose activation, so a rename of one in the background also
// arrives here and must be passed over. sender() is valid only because this runs as a directly
// called slot.
void CQoMainFrm::FollowChildTitle()
{
    if (sender() == m_mdiArea->activeSubWindow())
        UpdateFrameTitle();
}

void CQoMainFrm::UpdateFrameTitle()
{
    CQoApp* app = GetQoApp();
    QString version;
    GetVersionCode(version);
    const QString title = app ? app->GetProductTitle() : QString();
    const QString unit = app ? app->SysTab().unitName : QString();
    const QString file = app ? DataFileCaption(app->SysTab()) : QString();
    // The four values go in with one call, so a "%1" inside a unit or file name is not taken for a
    // placeholder. With product P, version 2, unit U and file 003/2024.db the result is
    // "P(2)：U(003/2024.db)".
    m_baseTitle = QStringLiteral("%1(%2)：%3(%4)").arg(title, version, unit, file);
    QMdiSubWindow* child = m_mdiArea->activeSubWindow();
    setWindowTitle(child && !child->windowTitle().isEmpty() ? child->windowTitle() + QStringLiteral(" - ") + m_baseTitle
                                                            : m_baseTitle);
    const QString code = app ? app->SysTab().operatorCode : QString();
    const QString name = app ? app->SysTab().operatorName : QString();
    m_panes[1]->setText(QStringLiteral("操作：%1,%2").arg(code, name));
    m_panes[2]->setText(unit);
    m_panes[3]->setText(file);
    m_panes[4]->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The activation of another document window comes through here, so 新建 and 打开 are set for the
    // window that is now active.
    UpdateCommandStates();
}

QList<QAction*> CQoMainFrm::OwnActions() const
{
    // The document windows' actions carry the same command ids (新建, 打开) but are theirs to
    // enable: only the frame's menus, toolbar and shortcuts are the application's.
    QList<QAction*> actions = this->actions();
    actions << m_toolBar->actions();
    QList<QMenu*> menus;
    for (QAction* top : menuBar()->actions()) {
        if (top->menu())
            menus << top->menu();
    }
    // Works through a queue of menus, so submenus at any depth are reached. An action that opens a
    // submenu is not returned itself; the entries of its submenu are.
    while (!menus.isEmpty()) {
        QMenu* menu = menus.takeFirst();
        for (QAction* action : menu->actions()) {
            if (action->menu())
                menus << action->menu();
            else
                actions << action;
        }
    }
    return actions;
}

// Null both when no window is active and when the active one is not a CQoChildFrm, so callers must
// test the result.
CQoChildFrm* CQoMainFrm::ActiveDocumentFrame() const
{
    return qobject_cast<CQoChildFrm*>(m_mdiArea->activeSubWindow());
}

bool CQoMainFrm::IsDocumentNewOrOpen(int commandId)
{
    return commandId == QoCmd::FileNew || commandId == QoCmd::FileOpen;
}

void CQoMainFrm::UpdateCommandStates()
{
    CQoApp* app = GetQoApp();
    CQoChildFrm* document = ActiveDocumentFrame();
    const QList<QAction*> actions = OwnActions();
    // The order of the tests matters: 57600 and 57601, 新建 and 打开, are in kAppCommands too, so the
    // active document has to be asked before the application. An action that matches no test keeps
    // its state.
    for (QAction* action : actions) {
        const int id = CommandIdOf(action);
        // New and Open belong to the active document window when there is one; its keys do
        // too, so the frame's own keys wait until no document window is active.
        if (IsDocumentNewOrOpen(id) && document && action->objectName() != QStringLiteral("appShortcut"))
            action->setEnabled(document->IsCommandAvailable(id));
        else if (std::find(std::begin(kAppCommands), std::end(kAppCommands), id) != std::end(kAppCommands))
            QoUpdateCommandState(action, [app, id] { return app && app->IsAppCommandEnabled(id); });
        // Help acts only once its dialogs are installed; until then its buttons are disabled.
        else if (id == QoCmd::Help)
            action->setEnabled(HasHelpTopics());
        else if (id == QoCmd::ContextHelp)
            action->setEnabled(HasContextHelp());
    }
}

void CQoMainFrm::FocusFunctionTree()
{
    if (CQoDTTree* tree = FunctionTree())
        tree->setFocus(Qt::OtherFocusReason);
}

// The common entry for menus, toolbar, shortcuts and the context menu. The result tells whether
// the command was taken. The checks run from the special to the general: new and open, the
// application's permission, looks, recent items, the frame's own commands, the active document and
// at last the application.
bool CQoMainFrm::OnCommand(int commandId)
{
    // The active document window makes its own new and open items.
    if (IsDocumentNewOrOpen(commandId)) {
        // With a document window active its answer is final; a refused 新建 or 打开 does not fall back
        // to the application's.
        if (CQoChildFrm* document = ActiveDocumentFrame())
            return document->IsCommandAvailable(commandId) && document->RouteCommand(commandId);
    }
    // A command switched off (its dialog missing, a right lacking) does nothing, however it came.
    if (std::find(std::begin(kAppCommands), std::end(kAppCommands), commandId) != std::end(kAppCommands)) {
        CQoApp* app = GetQoApp();
        if (!app)
            return false;
        // 43104 alone goes on to the later steps while it is disabled; the other listed commands
        // stop here.
        if (!app->IsAppCommandEnabled(commandId) && commandId != 43104)
            return false;
    }
    if (commandId >= QoAppLookFirst && commandId <= QoAppLookLast) {
        SetAppLook(commandId);
        return true;
    }
    // The count is read anew for each command. With a count of 5 the ids 43140 to 43144 are recent
    // items, and 43142 opens the item at index 2.
    const int recentCount = GetQoApp() ? GetQoApp()->RecentMenuItemNum() : 0;
    if (commandId >= kRecentItemFirst && commandId < kRecentItemFirst + recentCount) {
        CQoDTTree* tree = FunctionTree();
        return tree && tree->OpenRecentItem(commandId - kRecentItemFirst);
    }
    switch (commandId) {
    // The bars switched off in these cases can be switched on again from the context menu, which
    // does not depend on any of them being visible.
    case kMenuBarId:
        menuBar()->setVisible(!menuBar()->isVisible());
        return true;
    case kToolBarId:
        m_toolBar->setVisible(!m_toolBar->isVisible());
        return true;
    case kStatusBarId:
        statusBar()->setVisible(!statusBar()->isVisible());
        return true;
    case kFunctionPaneId:
        m_dtBox->setVisible(!m_dtBox->isVisible());
        return true;
    case QoCmd::ChildFrameClosed:
        OnChildFrameClosed();
        return true;
    case QoCmd::Calculator:
        ShowCalculator(this);
        return true;
    case QoCmd::InterestCalculator:
        ShowInterestCalculator(this);
        return true;
    case QoCmd::IncomeTaxCalculator:
        if (CQoApp* app = GetQoApp()) {
            QString text;
            app->ShowIncomeTaxDlg(1, &text);
        }
        return true;
    case QoCmd::Help:
        // A document window being worked in opens the help on its own topic.
        if (!routeToActiveDocument(QoCmd::Help))
            ShowHelpDlg(this);
        return true;
    case QoCmd::ContextHelp:
        if (!routeToActiveDocument(QoCmd::ContextHelp))
            ShowContextHelp(QStringLiteral("主界面"), this);
        return true;
    case kBackgroundPicture: {
        // The filter is built from the formats Qt can read here, in the form "*.bmp *.png", so it
        // agrees with what isPictureSuffix accepts.
        QStringList patterns;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        const QString chosen = QFileDialog::getOpenFileName(
            this, QString(), m_backgroundPicture, QStringLiteral("图片文件 (%1)").arg(patterns.join(u' ')));
        // A cancelled dialog returns an empty name and leaves the present picture alone. The
        // command counts as handled in either case.
        if (!chosen.isEmpty())
            ChangeBackgroundPicture(chosen);
        return true;
    }
    default:
        break;
    }
    // The document comes before the application, so an id in the document menus reaches
    // OnAppCommand only when the active document did not take it.
    if (RouteDocumentCommand(commandId))
        return true;
    CQoApp* app = GetQoApp();
    return app && app->OnAppCommand(commandId) != 0;
}

// Reached both by the ChildFrameClosed command and, queued, from eventFilter. It acts only when no
// window is active, so a further call after another window took over changes nothing.
void CQoMainFrm::OnChildFrameClosed()
{
    if (m_mdiArea->activeSubWindow())
        return;
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* child : children) {
        // isHidden is true only for a window hidden explicitly, so one that is invisible merely
        // because the frame is not on screen still counts as open.
        if (child->isVisible() || !child->isHidden()) {
            m_mdiArea->setActiveSubWindow(child);
            return;
        }
    }
    // No open document is left: bars that were switched off come back, apart from the status bar,
    // and the keyboard goes to the function tree.
    menuBar()->show();
    m_toolBar->show();
    m_dtBox->show();
    UpdateFrameTitle();
    FocusFunctionTree();
}

// Ids outside the look range are ignored. The application's record, the visible style and the
// registry are set together, so that the menu's check mark and the next start agree with what is
// shown.
void CQoMainFrm::SetAppLook(int id)
{
    if (id < QoAppLookFirst || id > QoAppLookLast)
        return;
    if (CQoApp* app = GetQoApp())
        app->SetAppLook(id);
    ApplyAppLook(this, id);
    CQoRegKey reg;
    reg.WriteInt(AppLookRegKey(), QStringLiteral("ApplicationLook"), id);
}

QString CQoMainFrm::ProgramBase() const
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    QString base = program.absoluteFilePath();
    // Cuts the suffix and its dot: "C:/App/qolt.exe" loses 3 + 1 characters and becomes
    // "C:/App/qolt". A program file without a suffix keeps its full path.
    if (!program.suffix().isEmpty())
        base.chop(program.suffix().size() + 1);
    return base;
}

void CQoMainFrm::FindBackgroundPicture()
{
    const QFileInfo base(ProgramBase());
    const QStringList found = base.dir().entryList({base.fileName() + QStringLiteral("_MainFrm.*")}, QDir::Files,
                                                   QDir::Name);
    m_backgroundPicture.clear();
    // The names come sorted and the first one with a picture suffix wins, so x_MainFrm.bmp is
    // taken before x_MainFrm.png. Other files that match the pattern are skipped.
    for (const QString& name : found) {
        if (isPictureSuffix(QFileInfo(name).suffix())) {
            m_backgroundPicture = base.dir().filePath(name);
            break;
        }
    }
    // The cast relies on the constructor having created the area as a CQoMdiArea. When nothing was
    // found the path is empty and the standard background returns.
    static_cast<CQoMdiArea*>(m_mdiArea)->SetPicture(m_backgroundPicture);
}

bool CQoMainFrm::ChangeBackgroundPicture(const QString& chosen)
{
    const QFileInfo source(chosen);
    if (!source.isFile() || !isPictureSuffix(source.suffix()))
        return false;
    const QString target = ProgramBase() + QStringLiteral("_MainFrm.") + source.suffix();
    // When the operator picks the file already in place, the copy must be skipped, since removing
    // the target would delete the source. In other cases the old target goes first because
    // QFile::copy does not overwrite.
    if (QFileInfo(target).absoluteFilePath() != source.absoluteFilePath()) {
        QFile::remove(target);
        if (!QFile::copy(chosen, target))
            return false;
    }
    // Another picture of an earlier choice would win the lookup at the next start.
    const QFileInfo base(ProgramBase());
    // FindBackgroundPicture takes the first name in order, so a leftover .bmp would be chosen
    // before a new .jpg. Files without a picture suffix are left alone.
    for (const QString& name :
         base.dir().entryList({base.fileName() + QStringLiteral("_MainFrm.*")}, QDir::Files)) {
        const QString path = base.dir().filePath(name);
        if (QFileInfo(path).absoluteFilePath() != QFileInfo(target).absoluteFilePath()
            && isPictureSuffix(QFileInfo(name).suffix()))
            QFile::remove(path);
    }
    // From here on the copy beside the program is used, so the file the operator chose may be
    // moved or deleted.
    m_backgroundPicture = target;
    static_cast<CQoMdiArea*>(m_mdiArea)->SetPicture(target);
    return true;
}

void CQoMainFrm::MarkShownBars(QMenu* menu) const
{
    // Each of the four switches shows whether its bar is on, in the 视图 menu and the work
    // area's menu alike.
    const std::pair<int, const QWidget*> bars[] = {
        {kMenuBarId, menuBar()}, {kToolBarId, m_toolBar}, {kStatusBarId, statusBar()}, {kFunctionPaneId, m_dtBox}};
    for (const auto& [id, bar] : bars) {
        // A menu that lacks one of the switches is simply passed over.
        if (QAction* action = FindMenuCommand(menu, id)) {
            action->setCheckable(true);
            // setChecked does not emit triggered, so setting the mark does not run the command and
            // switch the bar.
            action->setChecked(bar && bar->isVisible());
        }
    }
}

// Builds a new menu at each call, so the marks and the recent items are those of the moment. The
// parent owns it; a caller that opens it often has to see to its deletion, as contextMenuEvent
// does.
QMenu* CQoMainFrm::CreateViewMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("查看"), parent);
    AddMenuCommand(menu, kLoginCommand, QStringLiteral("登录数据文件"));
    AddMenuCommand(menu, kMenuBarId, QStringLiteral("菜单栏"));
    AddMenuCommand(menu, kToolBarId, QStringLiteral("工具栏"));
    AddMenuCommand(menu, kStatusBarId, QStringLiteral("状态栏"));
    AddMenuCommand(menu, kFunctionPaneId, QStringLiteral("功能框"));
    MarkShownBars(menu);
    AddMenuCommand(menu, kBackgroundPicture, QStringLiteral("改变工作区背景图片"));
    AddMenuCommand(menu, QoCmd::Help, QStringLiteral("帮助"));
    AddMenuCommand(menu, QoCmd::Calculator, QStringLiteral("计算器"));
    AddMenuCommand(menu, QoCmd::InterestCalculator, QStringLiteral("计息器"));
    AddMenuCommand(menu, QoCmd::IncomeTaxCalculator, QStringLiteral("薪酬计税器"));

    const QStringList recent = FunctionTree() ? FunctionTree()->GetRecentItems() : QStringList();
    if (!recent.isEmpty()) {
        QList<QAction*> actions = menu->actions();
        QAction* before = actions.value(2);
        menu->insertSeparator(before);
        // The index i must be the item's place in GetRecentItems, because OnCommand hands the same
        // index to OpenRecentItem.
        for (int i = 0; i < recent.size(); ++i) {
            // The levels of an item are separated by line breaks and the first is left out of the
            // text: "A\nB\nC" is shown as "B / C". split returns at least one part even for an
            // empty text, so removeFirst has something to remove.
            QStringList levels = recent[i].split(u'\n');
            levels.removeFirst();
            QAction* action = MakeCommandAction(menu, kRecentItemFirst + i, levels.join(QStringLiteral(" / ")));
            menu->insertAction(before, action);
        }
    }
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { OnCommand(CommandIdOf(action)); });
    return menu;
}

void CQoMainFrm::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateViewMenu(this);
    // popup returns at once, so the menu has to outlive this call; without the attribute, menus
    // would pile up as children of the frame with each right click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// The tree's selection is saved even when the close is then refused. Placement and tree width are
// written only once the application has agreed, and without an application object nothing holds
// the close back.
void CQoMainFrm::closeEvent(QCloseEvent* event)
{
    if (CQoDTTree* tree = FunctionTree())
        tree->SaveSelectedPath();
    CQoApp* app = GetQoApp();
    if (app && !app->CanCloseWithTasks()) {
        event->ignore();
        return;
    }
    SavePlacement();
    event->accept();
}

void CQoMainFrm::ShowAtSavedPlacement()
{
    QString value;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), kPlacementValue, value);
    const QRect rect = RectFromPlacementText(value);
    // Besides the word "Maximize", a missing or unusable rectangle leads here, and so does one
    // whose centre lies on no screen. A frame last closed on a second monitor that is now
    // unplugged thus opens maximised instead of out of sight.
    if (value == kMaximized || rect.isEmpty() || !QGuiApplication::screenAt(rect.center())) {
        // The work area as well, where no window manager maximises the frame.
        setGeometry(screen()->availableGeometry());
        showMaximized();
        RestoreTreeWidth();
        return;
    }
    // The geometry is set before the frame is shown, and the tree width after that, when the frame
    // has the size in which the dock takes its share.
    setGeometry(rect);
    showNormal();
    RestoreTreeWidth();
}

void CQoMainFrm::RestoreTreeWidth()
{
    if (!m_dtBox)
        return;
    QString saved;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), kTreeWidthValue, saved);
    bool ok = false;
    int width = saved.toInt(&ok);
    // Covers a missing value, text that is no number, and zero or less.
    if (!ok || width <= 0) {
        // The first time: wide enough for the names of the modules and of their first items.
        const int frame = 2 * m_dtBox->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, m_dtBox);
        width = FunctionTree() ? FunctionTree()->PreferredWidth() + frame : 0;
    }
    // Never so wide that the documents lose their room, never so narrow that nothing reads.
    const int room = screen() ? screen()->availableGeometry().width() : this->width();
    // On a screen 1920 wide the limit is 768, so a saved 900 becomes 768 and a saved 50 becomes
    // 120. On one 250 wide two fifths would be 100; the inner qMax raises that to 120, so the
    // upper bound does not fall below the lower one.
    width = qBound(kMinTreeWidth, width, qMax(kMinTreeWidth, room * 2 / 5));
    resizeDocks({m_dtBox}, {width}, Qt::Horizontal);
    // SavePlacement stores the dock's width only with this flag set, so a width that merely came
    // from the default layout is not kept as the operator's choice.
    m_treeWidthSet = true;
}

void CQoMainFrm::SavePlacement() const
{
    CQoRegKey reg;
    // A maximised frame is stored as the word alone, without its normal rectangle. Otherwise
    // geometry() is stored, which leaves out the window border just as setGeometry in
    // ShowAtSavedPlacement does.
    reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), kPlacementValue,
                    isMaximized() ? kMaximized : PlacementText(geometry()));
    // A hidden or floating tree does not show the width it has when docked, so the value stored
    // earlier is kept.
    if (m_treeWidthSet && m_dtBox && m_dtBox->isVisible() && !m_dtBox->isFloating())
        reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), kTreeWidthValue, QString::number(m_dtBox->width()));
}

// The closing is handled by a queued call because ChildRemoved arrives while the window is still
// being taken out; the area's list of windows is examined after that has finished. Entering the
// toolbar with the mouse refreshes the buttons. Neither event is swallowed; both go on to the base
// class.
bool CQoMainFrm::eventFilter(QObject* watched, QEvent* event)
{
    // A document window leaving the document area is the closing of a child frame.
    if (watched == m_mdiArea->viewport() && event->type() == QEvent::ChildRemoved)
        QMetaObject::invokeMethod(this, &CQoMainFrm::OnChildFrameClosed, Qt::QueuedConnection);
    else if (watched == m_toolBar && event->type() == QEvent::Enter)
        UpdateCommandStates();
    return QMainWindow::eventFilter(watched, event);
}
