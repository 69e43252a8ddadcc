#pragma once

#include "controls/dialogs/VrlFormView.h"
#include "documents/QoDoc.h"
#include "sysadmin/LogDateText.h"
#include "views/FormChildFrm.h"
#include "views/ForthView.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

class QComboBox;

// "操作日志": the operation log, newest first, narrowed by date prefix, computer, operator,
// module and function. "删除" deletes exactly the rows the filter shows.
class CQoLogDoc : public CQoDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 990;
    enum { CondDate, CondComputer, CondOperator, CondModule, CondFunction, kConditionCount };

    // The filter; the form view changes it and refreshes.
    QString datePrefix;
    QString computer;
    QString oprText;
    int module = -1;
    int function = -1;

    void InitDefaults() override;
    void SaveConditions() override;
    int AskConditions(int openMode) override;
    void QueryRows() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    void DefineHeadNotes(CQoFormList& form) override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    bool OnCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) override;

    // The condition of the rows the filter shows ("Where …", or empty for all rows).
    QString BuildWhere() const;
    // 43007: deletes the shown rows and logs "清除日志" in one transaction; 1 when done.
    int OnClearLog();
    // Reads the rows again and lays out the views.
    void Refresh();
};

// The filter form above the rows.
class CQoLogView : public CVrlFormView {
    Q_OBJECT
public:
    explicit CQoLogView(CQoLogDoc* doc, QWidget* parent = nullptr);

    QComboBox* Combo(int id) const;
    void OnInitialUpdate() override;

    void FillMonthCombo();
    void FillDayCombo();
    void FillFunctionCombo();

    void OnYearChosen();
    void OnMonthChosen();
    void OnDayChosen();
    void OnComputerChosen();
    void OnOperatorChosen();
    void OnFunctionChosen();
    void OnModuleChosen();

private:
    // Fills a combo with the empty item and the values and selects the wanted one; false (the
    // empty item selected) when it is not among them.
    static bool fill(QComboBox* combo, const QStringList& values, const QString& wanted);
    // Selects the item that begins with "number "; false (the empty item) when none does.
    static bool selectNumbered(QComboBox* combo, int number);
    void refreshIf(bool changed);

    QPointer<CQoLogDoc> m_doc;
};

// The log's frame: the filter form above (a ninth of the height), the rows below.
class CQoLogChildFrm : public CFormChildFrm1 {
    Q_OBJECT
public:
    static constexpr int kResourceId = 990;
    CQoLogChildFrm();

    CQoLogView* FilterView() const { return m_filter; }
    CForthView* RowsView() const { return m_rows; }
    CQoCmdTarget* CommandTarget() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placePanes();
    QPointer<CForthView> m_rows;
    QPointer<CQoLogView> m_filter;
};

class CQoDocTemplate;
CQoDocTemplate* MakeLogTemplate();
