#include "controls/dialogs/QoPropertyPage.h"

#include "controls/dialogs/CtrlTips.h"

CQoPropertyPage::CQoPropertyPage(QWidget* parent)
    : QWidget(parent)
{
}

void CQoPropertyPage::SetupToolTips(int)
{
    // Qt keeps a tooltip with each widget, so a refresh applies the hints again the same way.
    ApplyCtrlTips(this, [this](int ctrlId) { return GetCtrlTip(ctrlId); });
}

QString CQoPropertyPage::GetCtrlTip(int)
{
    return QString();
}

void CQoPropertyPage::setVisible(bool visible)
{
    if (visible && !m_initDone) {
        m_initDone = true;
        m_inInit = 1;
        OnInitDialog();
        m_inInit = 0;
    }
    QWidget::setVisible(visible);
}

void CQoPropertyPage::OnInitDialog()
{
    SetupToolTips(0);
}
