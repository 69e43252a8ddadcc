#pragma once

#include <QList>
#include <QString>

#include <memory>

class CQoHeldFile;
class QWidget;

// Export file types by id.
enum QoSaveAsType {
    QoSaveAsText = 0,     // "文本文件" (*.txt)
    QoSaveAsXls = 1,      // "Excel 97-2003文件" (*.xls)
    QoSaveAsXlsx = 2,     // "Excel文件" (*.xlsx)
    QoSaveAsDatabase = 3, // "Access数据库文件": an SQLite file here (*.db)
    QoSaveAsPdf = 4,      // "PDF文件" (*.pdf)
};

// The save-as dialog of list, grid and report exports. Offers the types typeIds in order,
// proposes fileName in the folder of the last save with the type of the last save, and checks
// the answer (a known extension, a name that is not empty). On true, fileName is the chosen
// path and type and chosenType the chosen type. An existing file is left in place: the export
// writes through CQoExportFile, which replaces it only once the new file is complete.
bool AskSaveAsFile(QString& fileName, int* type, int* chosenType, const QList<int>& typeIds,
                   QWidget* parent = nullptr);

// The file an export writes. The export writes to WritePath(), a new file beside the chosen
// one; Commit puts it in place of the chosen file (the old file goes to the trash) only when
// the export has succeeded. An export that fails, or is never committed, leaves the user's
// file as it was and removes its unfinished file.
class CQoExportFile {
public:
    explicit CQoExportFile(const QString& path);
    ~CQoExportFile();
    CQoExportFile(const CQoExportFile&) = delete;
    CQoExportFile& operator=(const CQoExportFile&) = delete;

    // False when no file could be made beside the chosen one.
    bool IsOpen() const;
    QString Path() const { return m_path; }
    QString WritePath() const;

    // Puts the written file in place of the chosen one; reports a failure itself.
    bool Commit();
    // Commit, then the operation-log line "“title”导出：“path”" — only when the file is in place.
    bool CommitAndLog(const QString& title);

private:
    QString m_path;
    std::unique_ptr<CQoHeldFile> m_temp;
};
