/*
 * Gives the controls of a dialog or form their tooltips. ApplyCtrlTips works out how long a tip
 * stays up, then applyTo walks down the widget tree, asking the caller's function first and
 * GetDefaultCtrlTip when that gives an empty text. The default comes from the control itself, from
 * its being a combo box, or from its control id.
 */
#include "controls/dialogs/CtrlTips.h"

#include "controls/app/CommandTarget.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QWidget>

namespace {
QString tipById(int id)
{
    switch (id) {
    case 1:
        return QStringLiteral("保存新增或变更内容，确定选择事项，或执行指定功能操作后关闭对话框，进入下一步操作。");
    case 2:
        return QStringLiteral("作废刚才的对话框操作，关闭对话框后，返回前一步操作。");
    case 2020:
        return QStringLiteral("按选定的模式采集图片，放置于当前图片之后。");
    case 2021:
        return QStringLiteral("按选定的模式采集图片，置换当前图片。");
    case 2022:
        return QStringLiteral("删除当前图片。");
    case 2023:
        return QStringLiteral("前翻一张图片。");
    case 2024:
        return QStringLiteral("后翻一张图片。");
    case 57669:
        return QStringLiteral("任何时候，你都可按下Shift+F1键获得联机帮助。");
    case 57670:
        return QStringLiteral("任何时候，你都可按下F1键获得联机帮助。");
    // An id not listed gives an empty string, which applyTo takes as no hint.
    default:
        return QString();
    }
}

// Widgets whose children are their own parts, not controls of the dialog.
bool isComposite(const QWidget* w)
{
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || dynamic_cast<const CQoCmdTarget*>(w)
        || dynamic_cast<const CQoTipSource*>(w);
}

void applyTo(QWidget* parent, const std::function<QString(int)>& tipOf, int duration)
{
    for (QObject* obj : parent->children()) {
        if (!obj->isWidgetType())
            continue;
        auto* child = static_cast<QWidget*>(obj);
        // A child window, such as a dialog, is skipped together with its contents.
        if (child->isWindow())
            continue;
        QString tip = tipOf ? tipOf(GetCtrlId(child)) : QString();
        if (tip.isEmpty())
            tip = GetDefaultCtrlTip(child);
        if (!tip.isEmpty()) {
            child->setToolTip(tip);
            child->setToolTipDuration(duration);
        }
        // A composite has its own tip by now; only its inner parts are left out.
        if (!isComposite(child))
            applyTo(child, tipOf, duration);
    }
}
} // namespace

QString PhraseComboDefaultTip()
{
    return QStringLiteral("鼠标指向右边的下拉箭头，按下鼠标右键，调出操作功能菜单，可保存或删除词组。");
}

QString ListOrTreeDefaultTip(bool isList, bool hasSearchBox, bool contextMenuOn)
{
    const QString menuTip = QStringLiteral("　　按下鼠标右键，可调出操作功能菜单。");
    if (!hasSearchBox)
        return contextMenuOn ? menuTip : QString();
    const QString word = isList ? QStringLiteral("筛选") : QStringLiteral("搜索");
    QString tip = QStringLiteral("　　输入首拼音、数字、汉字可以先进行") + word + QStringLiteral("，按空格键退出") + word
        + QStringLiteral("状态。");
    if (contextMenuOn)
        tip += QLatin1Char('\n') + menuTip;
    return tip;
}

QString GetDefaultCtrlTip(const QWidget* ctrl)
{
    if (!ctrl)
        return QString();
    // The control's own answer is final, even an empty one, so this test has to come before the
    // combo box test: a combo box that is a CQoTipSource does not get the general combo hint.
    if (const auto* source = dynamic_cast<const CQoTipSource*>(ctrl))
        return source->DefaultCtrlTip();
    if (qobject_cast<const QComboBox*>(ctrl))
        return QStringLiteral("单击右边的下拉箭头，或按下箭头键，可弹出列表框供选择。");
    return tipById(GetCtrlId(ctrl));
}

void ApplyCtrlTips(QWidget* host, const std::function<QString(int ctrlId)>& tipOf)
{
    if (!host)
        return;
    // The design's automatic delay keeps a tip up ten times as long as it waits.
    const int duration = 10 * GetKelApp()->ToolTipWaitTime();
    // A wait time of 500 gives tips that stay for 5000 milliseconds.
    applyTo(host, tipOf, duration);
}
