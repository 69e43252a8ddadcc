#pragma once

#include "exchange/QoDrvDoc.h"
#include "exchange/QoDrvGrid.h"
#include "views/AppFormView.h"

#include <QPointer>

// The window of the external data document (form 971): the unit, the year, the begin day, the
// "至" box with the end day, and below them the document's grid, which fetches again whenever
// one of them changes.
class CQoDrvView : public CAppFormView {
    Q_OBJECT
public:
    static constexpr int kFormId = 971;
    static constexpr int kGridId = 1001;

    explicit CQoDrvView(CQoDrvDoc* doc, QWidget* parent = nullptr);
    ~CQoDrvView() override;

    CQoDrvGrid* Grid() const { return m_grid; }
    // Invokable: the document template runs a view's first update through the meta-object.
    Q_INVOKABLE void OnInitialUpdate() override;

    void OnPeriodComboChanged(int comboId) override;
    void ShowDayCombos() override;
    void OnUnitChanged() override;

    // The period of the combos into the document, then a new fetch.
    void Refetch();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutGrid();

    CQoDrvDoc* m_drvDoc;
    // The document owns the grid; the view only shows it.
    QPointer<CQoDrvGrid> m_grid;
    QWidget* m_conditionRow = nullptr;
};

// The template of the external data document (key 998) with its form frame and view.
class CQoDocTemplate;
CQoDocTemplate* MakeDrvDocTemplate();
// Makes the management item "外部数据读取接口" open the external data document.
void InstallDrvDocument();
