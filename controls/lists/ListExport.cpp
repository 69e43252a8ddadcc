#include "controls/lists/ListExport.h"

#include "controls/app/UiPrompts.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoStdioFile.h"

#include <QTreeWidget>

QString ListToText(QTreeWidget* list)
{
    QString text;
    QStringList cells;
    for (int c = 0; c < list->columnCount(); ++c)
        cells << list->headerItem()->text(c);
    text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        cells.clear();
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(r)->text(c);
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return text;
}

bool ExportList(int id, QTreeWidget* list, const QString& title, CQodbs* db)
{
    if (list->topLevelItemCount() == 0) {
        QoShowMessage(QStringLiteral("空文档！"), QoMsgKind::Warning);
        return false;
    }
    int filter = 0;
    const QString path = QoAskSaveFileName(list, title + QStringLiteral(".txt"),
                                           {QStringLiteral("文本文件 (*.txt)")}, filter, QStringLiteral("txt"));
    if (path.isEmpty())
        return false;
    if (!CQoStdioFile::WriteTextFile(path, ListToText(list), true)) {
        QoShowMessage(QStringLiteral("不能写入文件“%1”！").arg(path), QoMsgKind::Error);
        return false;
    }
    return true;
}
