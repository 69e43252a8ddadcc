/*
 * Connects a document's tip mode and variable list to a selection dialog and a combo box.
 */
#include "documents/DocPrompts.h"

#include "controls/dialogs/CheckListDlg.h"
#include "documents/VrlDoc.h"

#include <QComboBox>

int AskTipDisplayMode(CVrlDoc& doc)
{
    // The dialog takes its entries as one text separated by semicolons.
    const QString entries = CVrlDoc::TipModeChoices().join(QLatin1Char(';'));
    const int chosen = ShowCheckListDlgText(entries, QString(), QStringLiteral("操作提示显示模式"), doc.TipDisplayMode());
    return doc.ChooseTipDisplayMode(chosen);
}

void FillVariableCombo(const CVrlDoc& doc, QComboBox* combo)
{
    if (!combo)
        return;
    // Emptied first, so that filling again adds no duplicates.
    combo->clear();
    combo->setEditable(true);
    for (const QoDocVariable& v : doc.Variables())
        combo->addItem(QStringLiteral("%1 %2").arg(v.name, v.description));
}
