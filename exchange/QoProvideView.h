#pragma once

#include "exchange/QoProvideDoc.h"
#include "views/AppFormView.h"

#include <functional>

class CQoTreeCtrl;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTreeWidgetItem;

// The window of the data provision (form 961): the period, the unit, whether its leaf units
// are provided one by one, the names, the output folder and the tree of provision groups.
class CQoProvideView : public CAppFormView {
    Q_OBJECT
public:
    static constexpr int kFormId = 961;

    explicit CQoProvideView(CQoProvideDoc* doc, QWidget* parent = nullptr);
    ~CQoProvideView() override;

    Q_INVOKABLE void OnInitialUpdate() override;
    void OnUnitChanged() override;
    bool OnViewCommand(int commandId) override;
    bool OnViewCommandEnabled(int commandId, bool* enabled) override;

    // Controls into the document's conditions, and back.
    void ReadControls();
    void WriteControls();
    // Fills the tree from the document's groups and its selection.
    void FillItemTree();
    // The tree's states into the groups and the selection; the number of groups in use.
    int CollectCheckedItems();
    // Command 43029: the checks, the question on an existing run folder and the run. True
    // when the run went.
    Q_INVOKABLE bool OnProvide();
    // The run folder the conditions give today.
    QString BuildRunFolder();

    CQoTreeCtrl* Tree() const { return m_tree; }
    QString YearText() const { return m_yearText; }
    QString MonthText() const { return m_monthText; }

    // How the run is carried out (tests replace it): the default runs the worker in the
    // progress dialog on its own connection.
    using RunRunner = std::function<bool(CQodbs* db, const CQoProvideRun& run, QWidget* owner)>;
    static RunRunner SetRunRunner(RunRunner runner);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillItems(QTreeWidgetItem* parent, QList<CQoProvide>& items);
    int collectItems(QTreeWidgetItem* parent, QList<CQoProvide>& items, bool top);
    void refuse(const QString& text, QWidget* focus);
    void layoutTree();

    CQoProvideDoc* m_provideDoc;
    CQoTreeCtrl* m_tree = nullptr;
    QLineEdit* m_unitName = nullptr;
    QLineEdit* m_ledgerName = nullptr;
    QLineEdit* m_folder = nullptr;
    QRadioButton* m_selected = nullptr;
    QRadioButton* m_allLeaves = nullptr;
    QCheckBox* m_clearPassword = nullptr;
    QString m_yearText;
    QString m_monthText;
};

// The template of the data provision document (key 997) with its form frame and view.
class CQoDocTemplate;
CQoDocTemplate* MakeProvideDocTemplate();
// Makes the management item "数据提供" open the data provision document.
void InstallProvideDocument();
