#include "budget/ZbBookDlg.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"

#include <QComboBox>

int GroupOfEntry(const QString& text)
{
    return text.isEmpty() ? -1 : text.at(0).unicode() - u'A';
}

int FillItemGroupCombo(QComboBox* combo, CQodbs* db, int& group, const QList<CQords>& groups, const CQoPrj& prjUsed)
{
    combo->clear();
    for (const CQords& record : groups) {
        const int n = record.GetCode().toInt();
        if (n < 4 || n >= kQoAuxGroups)
            continue;
        if (CQoPrj(record).GetAttribute(1) != 5 && prjUsed.GetAuxiliaryModeAt(n) == 0)
            continue;
        combo->addItem(QStringLiteral("%1.%2").arg(QChar(u'A' + n), record.GetName()));
        if (n == group)
            combo->setCurrentIndex(combo->count() - 1);
    }
    if (combo->count() == 0) {
        db->SetErrorText(QStringLiteral("没有指定“财政支出功能类”科目组"));
        if (db->GetShowErrors())
            QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return 0;
    }
    if (GroupOfEntry(combo->currentText()) != group)
        combo->setCurrentIndex(0);
    group = GroupOfEntry(combo->currentText());
    return 1;
}
