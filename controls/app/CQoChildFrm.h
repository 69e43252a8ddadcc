#pragma once

#include <QKeySequence>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolBar>

class CQoCmdTarget;
class QAction;
class QMainWindow;

// One key of an accelerator table and the command it gives.
struct QoAccelerator {
    QKeySequence keys;
    int commandId = 0;
};

// The accelerator tables of the program's frames, by table id. The user-interface resources
// register them at start-up; a frame loads its own when it is first shown.
void RegisterAcceleratorTable(int tableId, const QList<QoAccelerator>& keys);
QList<QoAccelerator> LoadAcceleratorTable(int tableId);

// The child frame of the module windows inside the main window. It holds the view and the
// frame's toolbars, gives the frame its own accelerator table, lets the frame supply the
// texts of its toolbar buttons and status prompts from code (GetCommandText: "text\nprompt"
// and a hide flag), hides buttons on request, toggles its bars from the menu and tells the
// main window when it closes.
class QMenu;

class CQoChildFrm : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CQoChildFrm(QWidget* parent = nullptr);

    // The accelerator table the frame loads when it is first shown; set it before that.
    void SetAcceleratorId(quint16 tableId) { m_accelId = tableId; }
    quint16 AcceleratorId() const { return m_accelId; }
    // Loads the table now (the first show does it otherwise); the keys run RouteCommand. Ctrl+S
    // saves (57603) in every frame whose table leaves that key free.
    void LoadAccelerators();

    // The view shown in the frame.
    void SetView(QWidget* view);
    QWidget* View() const;
    // What carries out the frame's commands: the view when it takes commands. A frame that
    // splits its client area names the pane.
    virtual CQoCmdTarget* CommandTarget() const;
    // Adds a toolbar to the frame; its control id is the command that toggles it.
    void AddToolBar(QToolBar* bar, Qt::ToolBarArea area = Qt::TopToolBarArea);
    QToolBar* FindBar(int barId) const;
    // Adds a menu of the frame's own commands to the frame's menu bar (made on first use): the
    // items are command ids with their texts, 0 a separator. An item runs RouteCommand; when the
    // menu opens each item is enabled as IsCommandAvailable answers and checked as
    // UpdateCommandUi sets it.
    QMenu* AddFrameMenu(const QString& title, const QList<QPair<int, QString>>& items);
    // Enables each toolbar button, and the save key, as IsCommandAvailable answers now. It runs when the frame
    // shows or is activated, after every command and whenever the pointer enters a toolbar, so
    // that a button is never clicked while it would do nothing.
    void UpdateToolBarStates();

    // Gives the toolbar's buttons their texts from GetCommandText and removes the hidden ones
    // and the separators that are hidden or last.
    virtual void SetupToolBar(QToolBar* toolbar);
    // The texts of a command: "button and tooltip text\nstatus prompt", and whether its button
    // is hidden. The base has none.
    virtual void GetCommandText(int commandId, int& hide, QString& text);
    // The status prompt of a command: field 1 of its text, else field 0, else the platform's.
    QString GetMessageString(int commandId, const QString& platformPrompt = QString());

    // Runs a command: the view when it carries the command out, else the frame.
    bool RouteCommand(int commandId);
    // Whether a command can run now in this frame (enables the main window's document menu):
    // not hidden by the frame, and taken by the view or by the frame itself.
    virtual bool IsCommandAvailable(int commandId);
    // Commands of the frame itself: the toolbar toggle and help. False when not taken.
    virtual bool OnCommand(int commandId);
    // Sets the state of a menu item of the frame's commands (the toolbar toggle is checked
    // while its bar shows). False when the frame has nothing to say about the command.
    virtual bool UpdateCommandUi(QAction* action);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool toggleBar(int barId);

    QMainWindow* m_inner = nullptr;
    quint16 m_accelId = 0;
    bool m_accelLoaded = false;
    bool m_statesQueued = false;
    QList<QAction*> m_accelActions;
    // The save key every document window has, unless its table binds Ctrl+S itself.
    QPointer<QAction> m_standardKey;
};

// The toolbar of child frames: its tooltips take the frame's command text.
class CQoToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CQoToolBar(QWidget* parent = nullptr);
    explicit CQoToolBar(const QString& title, QWidget* parent = nullptr);

    // The frame's text followed by the part of the platform's tooltip from its first "(" on
    // (an accelerator hint such as "(Ctrl+S)").
    static QString ComposeToolTip(const QString& frameText, const QString& platformTip);
    // The tooltip of the action's button: ComposeToolTip with field 0 of the frame's command
    // text, or the platform's tooltip when the frame has none.
    QString ToolTipFor(QAction* action) const;

protected:
    void actionEvent(QActionEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
