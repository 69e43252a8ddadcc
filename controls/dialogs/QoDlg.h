#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>

class QMenu;

// The dialog base of the program. Every dialog gets: control hints as tooltips, Enter moving on
// to the next control, an OK that closes only when CheckAndAccept agrees, a context menu with
// help and the calculators, help on F1 and context help on Shift+F1, the calculators on F12,
// Ctrl+F12 and Shift+F12, the picture commands handed to an embedded picture viewer, notice of
// clipboard changes, and, for a dialog that can be resized, its placement kept in the settings
// ("Rect_" + class + template id).
//
// Module dialogs build their controls in the constructor (or in OnInitDialog) and give the
// controls their design ids with SetCtrlId; buttons with id 1 and 2 are OK and Cancel.
class CQoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CQoDlg(int templateId, QWidget* parent = nullptr);
    ~CQoDlg() override;

    int TemplateId() const { return m_templateId; }
    // 1 from construction until OnInitDialog has run.
    int IsInInit() const { return m_inInit; }

    // While on, Enter moves the focus to the next control instead of pressing OK.
    int NextCtrlMode() const { return m_nextCtrlMode; }
    void SetNextCtrlMode(int on) { m_nextCtrlMode = on; }
    // The topic of context help; the caption when empty.
    QString HelpTopic() const { return m_helpTopic; }
    void SetHelpTopic(const QString& topic) { m_helpTopic = topic; }
    // The id Enter sends: 3 (the next control) unless a dialog makes a button its default.
    int DefaultId() const { return m_defaultId; }
    void SetDefaultId(int id) { m_defaultId = id; }
    void SetRepaintOnResize(int on) { m_repaintOnResize = on; }

    // Validation and saving run by OK; nonzero lets the dialog close. Shows its own message
    // and focuses the offending control before answering 0.
    virtual int CheckAndAccept();
    // Lets a dialog add or remove items of its context menu.
    virtual void BuildContextMenu(QMenu* menu);
    virtual int IsCmdEnabled(int commandId);
    // Hands a command to the first visible picture viewer among the children.
    virtual void ForwardToImageShow(int commandId);
    // Gives every control its hint (GetCtrlTip, else the default hint of its kind).
    virtual void SetupToolTips(int refresh);
    virtual QString GetCtrlTip(int ctrlId);
    virtual void OnEnterKey();
    virtual void OnClipboardChange();
    // Nonzero exactly when the dialog can be resized; then out (when given) receives the
    // settings name of its placement.
    virtual int GetRectValueName(QString* out);

    // Runs a command of the dialog (menu items, keys, buttons of the picture viewer). Returns
    // false for a command the dialog does not know; dialogs add theirs and call the base.
    virtual bool OnCommand(int commandId);

    // OK: CheckAndAccept with OK and Cancel disabled meanwhile; closes when it agrees. A
    // disabled OK button makes this do nothing. accept(), Enter and the OK command all come
    // here, so a dialog that checks more before closing overrides this one.
    virtual void OnOK();
    void accept() override;

    // The context menu as it would be shown (help and calculators, BuildContextMenu, items
    // enabled by IsCmdEnabled); the caller owns it.
    std::unique_ptr<QMenu> PrepareContextMenu();
    // Context help for the help topic or the caption.
    void ShowContextHelpForDialog();

    // Writes the placement: "Maximize" or "l,t,r,b"; nothing for a dialog that cannot be resized.
    void SaveWindowPlacement();
    // A control was moved by the program: keeps its rectangle relative to the initial size of
    // the dialog, so that resizing scales from there.
    void RecordControlRect(QWidget* child, const QRect& rect);
    // Whether the window can be resized by the user.
    bool IsResizable() const;

    void setVisible(bool visible) override;

protected:
    // Runs once before the dialog is first shown; dialogs fill their controls here and call the
    // base, which sets up tooltips and the OK and Cancel buttons.
    virtual void OnInitDialog();

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void restorePlacement();
    void pressButton(int id);

    int m_inInit = 1;
    int m_templateId = 0;
    int m_nextCtrlMode = 1;
    QString m_helpTopic;
    int m_defaultId = 3;
    int m_repaintOnResize = 0;
    bool m_initDone = false;
    bool m_placementRestored = false;
    QRect m_initialRect;
    QList<QPointer<QWidget>> m_children;
    QList<QRect> m_childRects;
};

// The placement text of a rectangle ("l,t,r,b", right and bottom exclusive) and back; a text
// that is not four numbers, or a rectangle without width or height, reads as empty.
QString PlacementText(const QRect& rect);
QRect RectFromPlacementText(const QString& text);
