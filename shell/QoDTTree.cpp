#include "shell/QoDTTree.h"

#include "controls/app/CtrlIds.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "shell/QoApp.h"
#include "shell/AppAccessors.h"
#include "shell/QoDataType.h"

#include <QHeaderView>
#include <QKeyEvent>

CQoDTTree::CQoDTTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setObjectName(QStringLiteral("CQoDTTree"));
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OpenItem(item); });
}

void CQoDTTree::Build()
{
    clear();
    CQoApp* app = GetQoApp();
    if (!app)
        return;
    for (CQoDataType* type : app->DataTypes()) {
        if (!type->IsEnabled())
            continue;
        auto* top = new QTreeWidgetItem(this, QStringList(type->Caption()));
        top->setData(0, ModuleRole, type->ModuleId());
        type->FillTree(this, top);
    }
    if (topLevelItemCount() > 0 && !currentItem())
        setCurrentItem(topLevelItem(0));
}

QTreeWidgetItem* CQoDTTree::TopItemOf(int moduleId) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        if (top->data(0, ModuleRole).toInt() == moduleId)
            return top;
    }
    return nullptr;
}

int CQoDTTree::GetItemModule(const QTreeWidgetItem* item) const
{
    if (!item)
        return -1;
    while (item->parent())
        item = item->parent();
    bool ok = false;
    const int module = item->data(0, ModuleRole).toInt(&ok);
    return ok ? module : -1;
}

QStringList CQoDTTree::GetRecentItems() const
{
    return {};
}

bool CQoDTTree::OpenRecentItem(int)
{
    return false;
}

bool CQoDTTree::OpenItem(QTreeWidgetItem* item)
{
    if (!item)
        return false;
    CQoDataType* type = FindDataType(GetItemModule(item));
    return type && type->OnTreeOpen(item) != 0;
}

QString CQoDTTree::ItemPath(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (; item; item = item->parent())
        texts.prepend(item->text(0));
    return texts.join(u'\n');
}

void CQoDTTree::SaveSelectedPath()
{
    const QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    CQoRegKey reg;
    reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("DTTreeItem"), ItemPath(item));
}

void CQoDTTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OpenItem(currentItem());
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (QTreeWidgetItem* item = currentItem(); item && item->parent())
            setCurrentItem(item->parent());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

CQoDTBox::CQoDTBox(QWidget* parent)
    : QDockWidget(QStringLiteral("软件功能框"), parent)
    , m_tree(new CQoDTTree(this))
{
    setObjectName(QStringLiteral("CQoDTBox"));
    SetCtrlId(this, 43175);
    setWidget(m_tree);
}
