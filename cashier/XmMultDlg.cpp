#include "cashier/XmMultDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgLayout.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

template <typename W>
W* multPlace(int id, const QRect& rect, W* w)
{
    SetCtrlId(w, id);
    w->setGeometry(rect);
    return w;
}

} // namespace

CXmMultDlg::CXmMultDlg(CQodbs* db, bool askYear, bool askMonth, bool askDay, const QString saved[3], QWidget* parent)
    : CQoVrlDlg(948, nullptr, db, parent)
    , m_ask{askYear, askMonth, askDay}
{
    setWindowTitle(QStringLiteral("多栏记账"));
    multPlace(1150, DialogUnitRect(7, 8, 40, 12), new QLabel(QStringLiteral("&T.时间："), this));
    multPlace(2004, DialogUnitRect(50, 8, 42, 12), new QComboBox(this));
    multPlace(2005, DialogUnitRect(96, 8, 32, 12), new QComboBox(this));
    multPlace(2006, DialogUnitRect(132, 8, 32, 12), new QComboBox(this));
    multPlace(1, DialogUnitRect(60, 30, 50, 14), new QPushButton(QStringLiteral("打开(&O)"), this))->setDefault(true);
    multPlace(2, DialogUnitRect(114, 30, 50, 14), new QPushButton(QStringLiteral("取消(&X)"), this));
    resize(DialogUnitRect(0, 0, 172, 52).size());
    m_period.year = saved[0];
    m_period.month = saved[1];
    m_period.day = saved[2];
    m_period.emptyYearAllowed = askYear ? 0 : 1;
    m_period.emptyMonthAllowed = askMonth ? 0 : 1;
    m_period.emptyDayAllowed = askDay ? 0 : 1;
}

void CXmMultDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    for (int i = 0; i < 3; ++i) {
        if (!m_ask[i])
            FindCtrl(this, 2004 + i)->hide();
    }
}
