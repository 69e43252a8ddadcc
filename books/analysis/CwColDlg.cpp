/*
 * Wraps the column chooser grid in a dialog with confirm and cancel buttons. The caller fills the
 * grid's groups, row keys and levels before running it; on confirming, the grid rewrites its keys
 * from the rows, and 0 means no group was chosen.
 */
#include "books/analysis/CwColDlg.h"

#include "books/analysis/CwColGrid.h"
#include "controls/app/CtrlIds.h"

#include <QBoxLayout>
#include <QPushButton>

CCwColDlg::CCwColDlg(CQodbs* db, QWidget* parent)
    : CQoAppDlg(818, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("请选择输出的科目栏及其级次"));
    auto* box = new QVBoxLayout(this);
    m_grid = new CCwColGrid(this);
    box->addWidget(m_grid, 1);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确认(&S)"), this);
    SetCtrlId(ok, 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&X)"), this);
    SetCtrlId(cancel, 2);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    box->addLayout(row);
    resize(420, 360);
}

void CCwColDlg::OnInitDialog()
{
    CQoAppDlg::OnInitDialog();
    m_grid->SetupColumns();
}

int CCwColDlg::CheckAndAccept()
{
    return m_grid->ReadChoices();
}
