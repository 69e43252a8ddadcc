#pragma once

#include <QString>
#include <QWidget>

// The base of the program's property pages (the pages of a property sheet, such as the column
// pages of the table documents). Like the dialog base it gives every control of the page its
// hint as a tooltip, once, when the page is first shown.
class CQoPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CQoPropertyPage(QWidget* parent = nullptr);

    // Gives every control its hint: GetCtrlTip for its id, else the default hint of its kind.
    // A control without a hint keeps what it had. refresh 0 is the first set-up.
    virtual void SetupToolTips(int refresh);
    // The page's own hint of a control; empty in the base.
    virtual QString GetCtrlTip(int ctrlId);

    // 1 from construction until OnInitDialog has run.
    int IsInInit() const { return m_inInit; }

    void setVisible(bool visible) override;

protected:
    // Runs once before the page is first shown (a sheet shows a page when its tab is first
    // chosen); pages fill their controls here and call the base, which sets up the tooltips.
    virtual void OnInitDialog();

private:
    int m_inInit = 1;
    bool m_initDone = false;
};
