/*
 * Builds two exclusive groups of radio buttons whose group ids are the alignment codes themselves,
 * so a choice needs no translation on its way in or out. The constructor disables the spanning
 * codes on request and preselects a direction only when it is uniform. Acceptance reads the
 * checked ids back and turns a missing choice into "do not apply".
 */
#include "reports/dialogs/VHDuiQi.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgButtons.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char16_t* const kHorizontalNames[] = {u"居左(&A)", u"居右(&B)", u"居中(&C)", u"分散(&D)",
                                            u"跨栏居左(&E)", u"跨栏居右(&F)", u"跨栏居中(&G)", u"跨栏分散(&H)"};
const char16_t* const kVerticalNames[] = {u"居中(&I)", u"靠下(&J)", u"靠上(&K)", u"跨行(&L)"};
// Parallel to kVerticalNames. Code 3 is left out, so index 3 (跨行) carries code 4 while its control
// id is still 1052.
const int kVerticalCodes[] = {0, 1, 2, 4};

} // namespace

CQobbVHDuiQi::CQobbVHDuiQi(int horizontal, int vertical, bool horizontalUniform, bool verticalUniform,
                           bool noSpanning, QWidget* parent)
    : CQoDlg(kDialogId, parent)
{
    setWindowTitle(QStringLiteral("对齐格式"));
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    m_horizontal = new QButtonGroup(this);
    m_vertical = new QButtonGroup(this);
    auto* hBox = new QGroupBox(QStringLiteral("水平"), this);
    auto* hLayout = new QVBoxLayout(hBox);
    for (int code = 0; code < 8; ++code) {
        auto* button = new QRadioButton(QString::fromUtf16(kHorizontalNames[code]), hBox);
        SetCtrlId(button, kFirstHorizontalId + code);
        m_horizontal->addButton(button, code);
        button->setEnabled(!noSpanning || code < 4);
        hLayout->addWidget(button);
    }
    auto* vBox = new QGroupBox(QStringLiteral("垂直"), this);
    auto* vLayout = new QVBoxLayout(vBox);
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(QString::fromUtf16(kVerticalNames[i]), vBox);
        SetCtrlId(button, kFirstVerticalId + i);
        m_vertical->addButton(button, kVerticalCodes[i]);
        button->setEnabled(!noSpanning || kVerticalCodes[i] < 4);
        vLayout->addWidget(button);
    }
    vLayout->addStretch();
    groups->addWidget(hBox);
    groups->addWidget(vBox);
    layout->addLayout(groups);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    layout->addLayout(buttons);

    // button() gives null for a code that has no button, such as vertical 3; the group then starts
    // with nothing checked.
    if (horizontalUniform && m_horizontal->button(horizontal))
        m_horizontal->button(horizontal)->setChecked(true);
    if (verticalUniform && m_vertical->button(vertical))
        m_vertical->button(vertical)->setChecked(true);
}

void CQobbVHDuiQi::Choose(int buttonId)
{
    auto* button = qobject_cast<QAbstractButton*>(FindCtrl(this, buttonId));
    // setChecked would also check a disabled button, so the enabled test is what keeps this equal
    // to a click.
    if (button && button->isEnabled())
        button->setChecked(true);
}

int CQobbVHDuiQi::CheckAndAccept()
{
    m_h = m_horizontal->checkedId();
    m_v = m_vertical->checkedId();
    // checkedId() is -1 when nothing is checked. The flags must be taken before the clamp below
    // turns -1 into 0, which is a real code.
    m_applyH = m_h >= 0;
    m_applyV = m_v >= 0;
    m_h = qMax(0, m_h);
    m_v = qMax(0, m_v);
    return 1;
}
