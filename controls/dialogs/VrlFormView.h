#pragma once

#include <QWidget>

class CQoCmdTarget;

// The base of the modules' form views: per-control hints like the dialogs', and a command
// router that hands edit and record commands to the list, tree or rich text edit that has the
// focus (as the control's own command), and every other command to the view itself.
class CVrlFormView : public QWidget {
    Q_OBJECT
public:
    explicit CVrlFormView(int formId, QWidget* parent = nullptr);

    // The view's id, which keys the settings of its lists and grids.
    int FormId() const { return m_formId; }
    bool IsInInitialUpdate() const { return m_inInitialUpdate; }

    // Whether a command goes to the focused control, and under which id there (OK becomes
    // modify, Cancel becomes 43012, new and open become 43004 and 43006).
    virtual bool MapCommand(int commandId, int* mapped);
    virtual void SetupToolTips(int refresh);
    virtual QString GetCtrlTip(int ctrlId);

    // Runs a command: on the focused control when MapCommand accepts it and one takes it,
    // otherwise through OnViewCommand. False when nobody took it.
    bool RouteCommand(int commandId);
    // Whether a command is enabled: by the focused control when the command goes there,
    // otherwise by OnViewCommandEnabled; false in *handled when nobody answers.
    bool IsCommandEnabled(int commandId, bool* handled = nullptr);

    // Once the view is filled: hides the control with id 3 and sets up the tooltips.
    virtual void OnInitialUpdate();

protected:
    // The view's own commands; the base takes none.
    virtual bool OnViewCommand(int commandId);
    virtual bool OnViewCommandEnabled(int commandId, bool* enabled);

private:
    CQoCmdTarget* focusedTarget() const;

    int m_formId = 0;
    bool m_inInitialUpdate = false;
};
