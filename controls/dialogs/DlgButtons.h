#pragma once

#include <QString>

class QBoxLayout;
class QPushButton;
class QWidget;

// The two closing buttons of a dialog laid out by hand.
struct QoOkCancelButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

// Puts the accepting button (control id 1, with its text) and "&X.取消" (id 2) at the end of
// the row, pushed to the right; the buttons are children of parent. A CQoDlg sends their ids
// as commands: OK runs its checks, Cancel closes it.
QoOkCancelButtons AddOkCancelButtons(QBoxLayout* row, QWidget* parent, const QString& okText = QStringLiteral("&S.确定"));
