#pragma once

#include "calculator/CaculateChild.h"
#include "controls/dialogs/QoDlg.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQobbDocState;
class CQodbs;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The program a new consolidation starts from: one block with every keyword and its hint.
QString GetConsolidationTemplate();
// The lines of a source list: line ends unified, tabs as blanks, every line trimmed, empty
// lines dropped, duplicates (RemoveDuplicateSources) dropped.
void SplitSourceLines(const QString& text, QStringList& out);
// Drops repeated texts, the first kept (exact comparison).
void RemoveDuplicateTexts(QStringList& list);
// Drops repeated source lines, the first kept. The report part (number and sub-table) is
// compared without regard to case; the data file's path keeps its case, since two paths that
// differ only in case are two files here.
void RemoveDuplicateSources(QStringList& list);

// "报表汇总": adds into the open sub-table the number cells of the source reports that the
// report's consolidation program (or the operator's list) names, in this data file, in other
// data files of this program or in other server databases, divided by a power of ten and
// rounded. The sums stay in the dialog's target context until the caller takes them after OK;
// the only change the dialog makes is the program, which it puts into the working table's
// consolidation script (marking the document changed). Nothing in any data file is written:
// other data files are opened read-only and only when they exist and are ours.
class CBbSumDlg : public CQoDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 739;
    static constexpr int kTargetLabelId = 1137;
    static constexpr int kEditId = 1135;
    static constexpr int kShowProgramId = 1094;
    static constexpr int kRunProgramId = 1093;
    static constexpr int kShowSourcesId = 1096;
    static constexpr int kScaleEditId = 1045;
    static constexpr int kScaleSpinId = 1069;
    static constexpr int kDecimalsEditId = 1070;
    static constexpr int kDecimalsSpinId = 1071;
    static constexpr int kClearTargetId = 1067;
    // The settings a script without a header stands for.
    static constexpr int kDefaultScale = 0;
    static constexpr int kDefaultDecimals = 2;
    static constexpr int kDefaultClear = 1;

    // The document's state gives the target: its working table, report key, unit, host,
    // rights and read-only flag. The state must outlive the dialog.
    explicit CBbSumDlg(CQobbDocState* doc, QWidget* parent = nullptr);

    // 汇总(&S): adds every listed source into the target; 1 closes the dialog.
    int CheckAndAccept() override;
    // Cancel stores a changed program after asking.
    void reject() override;
    bool OnCommand(int commandId) override;

    // 0 the edit box shows the program, 1 the source list.
    void SetEditMode(int mode);
    // One step of the scale spin (up lowers the index) or of the decimals spin; false with a
    // beep at the end of the range.
    bool SpinScale(bool up);
    bool SpinDecimals(bool up);
    // Button 1093: runs the program into the source list and shows the list.
    bool GenerateSources();

    // Runs a generation program; false after its error message.
    bool RunProgram(const QString& program, QStringList& list);
    // One block over data files or server databases: values and keyword lines (-1 = not
    // given) of 文件, 账套, 年度, 母表号, 子表号.
    bool ListSourcesInFiles(const QStringList& values, const QList<int>& lines, QStringList& list);
    bool ListSourcesInDatabases(const QStringList& values, const QList<int>& lines, QStringList& list);
    // Adds one source into the target; false when the operator stops.
    bool AddSourceReport(const QString& line);
    // The folders of a ";" list, each with all its subfolders; a relative folder is taken
    // from the open data file's folder.
    void ExpandFolderList(const QString& text, QStringList& out) const;
    // The folder and every folder below it, depth first; symbolic links are not followed.
    static void AddFolderTree(const QString& folder, QStringList& out);
    // Puts a changed program into the report's script; with ask, only after the operator
    // agrees. True when the script was changed.
    bool StoreProgram(bool ask);

    // ---- State ----
    const CCaculateChildData& Target() const { return m_target; }
    QString TargetLabel() const { return m_targetLabel; }
    QString Program() const { return m_program; }
    QString SourceList() const { return m_sourceList; }
    int EditMode() const { return m_editMode; }
    int ScaleIndex() const { return m_scale; }
    int Decimals() const { return m_decimals; }
    bool ClearTarget() const { return m_clearTarget != 0; }
    void SetClearTarget(bool on);
    // What the edit box shows.
    QString EditText() const;
    void SetEditText(const QString& text);
    static QString ScaleText(int index);

protected:
    void OnInitDialog() override;

private:
    CQodbs* database() const;
    QString dataFileExt() const;
    void takeEditText();
    void showScale();
    void enableControls();
    bool canEditProgram() const;
    // The report number's and the sub-table's items of a block, checked and stepped.
    bool runBlock(bool files, const QStringList& values, const QList<int>& lines, QStringList& list);
    bool listSourcesIn(CQodbs* source, const QString& root, const QStringList& numbers, const QString& subItems,
                       QStringList& list);
    // The settings header (when the settings differ from the defaults) and the program.
    QString scriptText() const;

    CQobbDocState* m_doc;
    QString m_loadedScript;
    QString m_program;
    QString m_sourceList;
    QString m_targetLabel;
    int m_clearTarget = kDefaultClear;
    int m_scale = kDefaultScale;
    int m_decimals = kDefaultDecimals;
    int m_editMode = 0;
    CCaculateChildData m_target;

    QLabel* m_label = nullptr;
    QPlainTextEdit* m_edit = nullptr;
    QLineEdit* m_scaleEdit = nullptr;
    QLineEdit* m_decimalsEdit = nullptr;
    QCheckBox* m_clearBox = nullptr;
    QPushButton* m_showProgram = nullptr;
    QPushButton* m_showSources = nullptr;
};
