#pragma once

#include "documents/QoDoc.h"
#include "views/FormChildFrm.h"
#include "views/ForthView.h"

#include <QPointer>
#include <QString>

class QComboBox;

// "数据字典": every declared table with its stored fields (name, caption, SQL type for the
// data file's engine and the description of the field's use), or one chosen table.
class CTabDictionaryDoc : public CQoDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 991;
    static constexpr int kCheckCmd = 43044;

    // The chosen table; empty for all.
    QString table;

    void InitDefaults() override;
    void SaveConditions() override;
    void QueryRows() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    void DefineHeadNotes(CQoFormList& form) override;
    void DefineVariables() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    // "检测" (43044) reaches the document first from the frame's toolbar and menu.
    bool OnCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) override;
};

// The comparison of the data file's tables with the declarations and, for the administrator
// "101" who agrees, the repair in one transaction. Tables found in the data file that nobody
// declares are dropped only when the report the administrator agreed to named them.
// 1 when repaired, 0 otherwise.
int CheckDictionaryTables(CQodbs* db);

// The rows of the dictionary, following the table chosen in the frame's list.
class CTabDictionaryView : public CForthView {
    Q_OBJECT
public:
    explicit CTabDictionaryView(CTabDictionaryDoc* doc, QWidget* parent = nullptr);

    void LoadLayout() override;
    // The table list of the frame closed: its first word becomes the chosen table.
    void OnTableChosen(const QString& item);
};

// The dictionary's frame: the table list (1400) in front of its toolbar.
class CTabDictionaryChild : public CFormChildFrm {
    Q_OBJECT
public:
    static constexpr int kResourceId = 991;
    CTabDictionaryChild();

    QComboBox* TableCombo() const { return m_tables; }
    void SetupToolBar(QToolBar* toolbar) override;

private:
    QPointer<QComboBox> m_tables;
};

class CQoDocTemplate;
CQoDocTemplate* MakeDictionaryTemplate();
