#pragma once

#include "controls/dialogs/QoDlg.h"
#include "reports/calc/Consolidation.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQobbDocState;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "报表汇总": adds into the open sub-table the number cells of the source reports that the
// report's consolidation program (or the operator's list) names, in this data file, in other
// data files of this program or in other server databases, divided by a power of ten and
// rounded. The rules are those of Consolidation.h; the dialog asks and shows. The sums stay in
// the dialog's target context until the caller takes them after OK; the only change the dialog
// makes is the program, which it puts into the working table's consolidation script (marking
// the document changed). Nothing in any data file is written: other data files are opened
// read-only and only when they exist and are ours.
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

    // Runs a generation program (RunConsolidationProgram); false after its error message.
    // Data files that could not be opened are named as they were met.
    bool RunProgram(const QString& program, QStringList& list);
    // Adds one source into the target; false when the operator stops.
    bool AddSourceReport(const QString& line);
    // The folders of a ";" list, each with all its subfolders (ExpandConsolidationFolders).
    void ExpandFolderList(const QString& text, QStringList& out) const;
    // Puts a changed program into the report's script; with ask, only after the operator
    // agrees. True when the script was changed.
    bool StoreProgram(bool ask);

    // ---- State ----
    const CCaculateChildData& Target() const { return m_target; }
    QString TargetLabel() const { return m_targetLabel; }
    QString Program() const { return m_script.program; }
    QString SourceList() const { return m_sourceList; }
    int EditMode() const { return m_editMode; }
    int ScaleIndex() const { return m_script.scale; }
    int Decimals() const { return m_script.decimals; }
    bool ClearTarget() const { return m_script.clearTarget != 0; }
    void SetClearTarget(bool on);
    // What the edit box shows.
    QString EditText() const;
    void SetEditText(const QString& text);
    static QString ScaleText(int index) { return QoBbSumScript::ScaleText(index); }

protected:
    void OnInitDialog() override;

private:
    void takeEditText();
    void showScale();
    void enableControls();
    bool canEditProgram() const;

    CQobbDocState* m_doc;
    QString m_loadedScript;
    // The program and its settings as now edited.
    QoBbSumScript m_script;
    QString m_sourceList;
    QString m_targetLabel;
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
