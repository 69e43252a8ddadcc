#pragma once

#include "codetables/CQoset.h"
#include "codetables/TemplateDataFile.h"
#include "controls/lists/QoVrlDlg.h"
#include "foundation/database/Qodbs.h"

#include <QTreeWidget>

class CQosetCob;
class QComboBox;
class QPushButton;

// The match tree: the template's codes lead, each showing the user's code matched to it.
class CQosetCompareTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CQosetCompareTree(QWidget* parent = nullptr);
};

// The mapping table as the operator enters it: template code, user code. Delete removes the
// selected pairs (the dialog's command 43007).
class CQosetCompareList : public QTreeWidget {
    Q_OBJECT
public:
    explicit CQosetCompareList(QWidget* parent = nullptr);

signals:
    void deletePressed();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// "科目校正" (939): corrects a code table of the open data file against a template data file.
// The tree shows which user code matches which template code; pairs entered below join the
// mapping table, which may be saved in the template; "&S.校正" makes the table the template's.
class CQosetCompareDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    CQosetCompareDlg(CQodbs* db, const CQoset& record, int nTab, QWidget* parent = nullptr);

    // Opens the template (the master data file of the open one, else a file the operator
    // picks) and builds the tree; false when the dialog is not to be shown (the reason shown).
    bool Prepare();
    // Matches again (with readMapping: with the mapping stored in the template) and refills
    // the tree, the unmatched codes and the pairs; false after showing the error.
    bool BuildMatchTree(bool readMapping);

    void OnMatch();
    void OnUnmatchedCloseUp();
    void OnSaveMapping();
    void OnDeletePairs();
    void OnExplain();
    // The correction, after the question and the backup offer, in one transaction.
    int CheckAndAccept() override;
    bool OnCommand(int commandId) override;

    CQosetCompareTree* Tree() const { return m_tree; }
    CQosetCompareList* PairList() const { return m_list; }
    QComboBox* UnmatchedCombo() const { return m_unmatchedCombo; }
    CQosetCob* TemplatePicker() const { return m_picker; }
    const CQoAccountMapping& Mapping() const { return m_mapping; }
    // The template's rows with their matches, and the user's rows left unmatched.
    const QList<CQords>& MatchedRows() const { return m_rows; }
    const QList<CQords>& UnmatchedRows() const { return m_unmatched; }
    QString TemplatePath() const { return m_templatePath; }

private:
    void fillTreeLevel(QTreeWidgetItem* parent, int& index, const QString& parentCode);
    QString nodeText(const CQords& row, const QString& parentCode) const;

    CQoset m_record;
    int m_tab;
    CQodbs m_tmpl;
    QString m_templatePath;
    int m_templateKind = 0;
    CQoAccountMapping m_mapping;
    QList<CQords> m_rows;
    QList<CQords> m_unmatched;
    CQosetCompareTree* m_tree = nullptr;
    CQosetCompareList* m_list = nullptr;
    QComboBox* m_unmatchedCombo = nullptr;
    CQosetCob* m_picker = nullptr;
};

// The "科目校正 ..." command of the maintenance list and tree; true when the table was
// corrected (the caller reloads).
bool RunTemplateCorrection(QWidget* owner, CQodbs* db, const CQoset& record, int nTab);
