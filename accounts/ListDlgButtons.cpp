/*
 * Builds the button row of a list dialog; the three editing buttons get only their control ids,
 * while the closing one is also connected to reject.
 */
#include "accounts/ListDlgButtons.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* MakeListDlgButtons(QDialog* dlg, int addId, int modifyId, int deleteId)
{
    // The row has no parent yet, so the caller must add it to a layout.
    auto* row = new QHBoxLayout;
    const auto button = [&](const QString& text, int id) {
        auto* b = new QPushButton(text, dlg);
        SetCtrlId(b, id);
        row->addWidget(b);
        return b;
    };
    button(QStringLiteral("&A.增加"), addId);
    button(QStringLiteral("&R.修改"), modifyId);
    button(QStringLiteral("&D.删除"), deleteId);
    row->addStretch(1);
    QPushButton* close = button(QStringLiteral("&X.关闭"), QoCmd::Cancel);
    QObject::connect(close, &QPushButton::clicked, dlg, &QDialog::reject);
    return row;
}
