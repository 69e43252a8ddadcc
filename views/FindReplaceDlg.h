#pragma once

#include "controls/dialogs/QoDlg.h"
#include "views/FindLists.h"

class CQoFormView;
class CQodbs;
class QCheckBox;
class QComboBox;
class QLabel;

// The combo box's entries: the list's texts, newest first; the newest is selected when the
// initial text is empty, else the initial text stands in the box.
void FillRecentCombo(CQodbs* db, int listKey, const QString& initial, QComboBox* combo);

// "查找" / "替换": the text to find, in replace mode the replacement, and "全部匹配". OK
// remembers the texts and the flag in the data file and hands them to the view.
class CQoFindReplaceDlg : public CQoDlg {
    Q_OBJECT
public:
    CQoFindReplaceDlg(CQoFormView* view, bool replace, QWidget* parent = nullptr);

    QComboBox* FindBox() const { return m_find; }
    QComboBox* ReplaceBox() const { return m_replace; }
    QCheckBox* WholeBox() const { return m_whole; }
    bool IsReplaceMode() const { return m_replaceMode; }

    int CheckAndAccept() override;

private:
    CQoFormView* m_view = nullptr;
    CQodbs* m_db = nullptr;
    bool m_replaceMode = false;
    QComboBox* m_find = nullptr;
    QComboBox* m_replace = nullptr;
    QLabel* m_replaceLabel = nullptr;
    QCheckBox* m_whole = nullptr;
};
