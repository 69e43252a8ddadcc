#pragma once

#include "controls/dialogs/CheckListDlg.h"

#include <QLabel>
#include <QString>
#include <QStringList>

// Answers the check-list dialogs (ShowCheckListDlg) while it lives, as the operator would: the
// entry at `pick` is chosen, a pick below 0 cancels. What each dialog offered, its caption and
// its prompt are kept; the previous runner comes back when it goes.
class CheckListAnswer {
public:
    explicit CheckListAnswer(int firstPick = -1)
        : pick(firstPick)
    {
        m_previous = SetQoCheckListRunner([this](CVrlCheckDlg& dlg) {
            offered = dlg.m_entries;
            caption = dlg.m_caption;
            if (auto* label = dlg.findChild<QLabel*>())
                prompt = label->text();
            if (pick < 0) {
                dlg.reject();
                return;
            }
            dlg.m_selection = pick;
            dlg.Combo()->setCurrentIndex(pick);
            dlg.OnOK();
        });
    }
    ~CheckListAnswer() { SetQoCheckListRunner(m_previous); }
    CheckListAnswer(const CheckListAnswer&) = delete;
    CheckListAnswer& operator=(const CheckListAnswer&) = delete;

    int pick;
    QStringList offered;
    QString caption;
    QString prompt;

private:
    QoCheckListRunner m_previous;
};
