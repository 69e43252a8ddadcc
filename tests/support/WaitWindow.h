#pragma once

#include <QApplication>
#include <QLabel>
#include <QWidget>

// Whether a busy window ("正在工作......") is on the screen now.
inline bool WaitWindowShown()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("正在工作......"))
                return true;
        }
    }
    return false;
}
