#pragma once

#include <QMainWindow>
#include <QString>

class CQoChildFrm;
class CQoDTBox;
class CSysTab;
class CQoDTTree;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

// The program's main window: menu bar, toolbar, status bar, the docked function tree and the
// document area with tabbed document windows. It keeps the chosen appearance, the workspace
// background picture and a title naming product, version, unit and data file.
class CQoMainFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit CQoMainFrm(QWidget* parent = nullptr);
    ~CQoMainFrm() override;

    CQoDTTree* FunctionTree() const;
    CQoDTBox* FunctionPane() const { return m_dtBox; }
    QMdiArea* MdiArea() const { return m_mdiArea; }
    QToolBar* ToolBar() const { return m_toolBar; }
    // The status-bar panes (0 to 4); pane 1 names the operator.
    QLabel* StatusPane(int index) const;

    // Title and status panes from the product, the open data file and the operator.
    void UpdateFrameTitle();
    void FocusFunctionTree();
    // Shows the frame where the operator left it; maximised the first time, and when that place
    // lies on no screen now; the function tree as wide as he left it. Closing the frame keeps
    // its place and the tree's width for the next start.
    void ShowAtSavedPlacement();
    // Enables the application's commands in menus and the toolbar as the application decides;
    // new and open as the active document window decides while there is one.
    void UpdateCommandStates();
    // A command of a menu, the toolbar or a shortcut; true when handled.
    bool OnCommand(int commandId);
    // After a document window closed: activate another one, or bring the bars back and give
    // the function tree the focus.
    void OnChildFrameClosed();
    // Switches to an appearance (43187 to 43197) and stores it as "ApplicationLook".
    void SetAppLook(int id);
    // Copies the chosen picture beside the program as its workspace background.
    bool ChangeBackgroundPicture(const QString& chosen);
    QString BackgroundPicture() const { return m_backgroundPicture; }
    // The toolbar text of a button command; empty when the command has none.
    static QString ToolButtonText(int commandId);
    // The context menu of the frame as it would be shown now.
    QMenu* CreateViewMenu(QWidget* parent);

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The active document window, null when none is.
    CQoChildFrm* ActiveDocumentFrame() const;
    static bool IsDocumentNewOrOpen(int commandId);
    // A document window renamed itself: the frame's title follows when it is the active one.
    void FollowChildTitle();
    void CreateMenus();
    // Checks the menu bar, toolbar, status bar and function pane switches of menu that are on.
    void MarkShownBars(QMenu* menu) const;
    // The document menu: the file and edit commands of the active document frame, shown while
    // one is active and handed to it.
    void AddDocumentMenu(QMenu* file, QMenu* edit);
    void UpdateDocumentMenu();
    // The actions of the frame's own menus, toolbar and shortcuts.
    QList<QAction*> OwnActions() const;
    void EnableDocumentCommands();
    bool RouteDocumentCommand(int commandId);
    // Hands help (F1) or context help (Shift+F1) to the active document window, which knows
    // its topic; false when none takes it.
    bool routeToActiveDocument(int commandId);
    void CreateToolBar();
    void CreateStatusBar();
    void FindBackgroundPicture();
    QString ProgramBase() const;
    void SavePlacement() const;
    // The function tree's width as the operator left it, or its preferred width the first time.
    void RestoreTreeWidth();

    QToolBar* m_toolBar = nullptr;
    QList<QAction*> m_documentActions;
    QMenu* m_editMenu = nullptr;
    CQoDTBox* m_dtBox = nullptr;
    QMdiArea* m_mdiArea = nullptr;
    QLabel* m_panes[5] = {};
    QString m_backgroundPicture;
    QString m_baseTitle;
    bool m_treeWidthSet = false;
};

// The data file as the title and the status bar name it: a local file with its account-set
// folder ("某县财政局/2026.vqd"), a server database by its name.
QString DataFileCaption(const CSysTab& record);

// The settings key of the frame's own layout values ("ApplicationLook").
QString AppLookRegKey();
