/*
 * Keeps a control's number in a dynamic widget property and searches a parent's descendants by it.
 */
#include "controls/app/ControlId.h"

#include <QVariant>
#include <QWidget>

void SetCtrlId(QWidget* control, int id)
{
    if (control)
        control->setProperty(kQoCtrlIdProperty, id);
}

int GetCtrlId(const QWidget* control)
{
    return control ? control->property(kQoCtrlIdProperty).toInt() : 0;
}

QWidget* FindCtrlById(const QWidget* parent, int id)
{
    if (!parent)
        return nullptr;
    const auto children = parent->findChildren<QWidget*>();
    for (QWidget* child : children) {
        // A widget without the property would convert to 0, so validity is tested before the
        // number.
        const QVariant v = child->property(kQoCtrlIdProperty);
        if (v.isValid() && v.toInt() == id)
            return child;
    }
    return nullptr;
}
