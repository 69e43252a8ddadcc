#pragma once

#include "controls/dialogs/QoDlg.h"

class CQoFormView;
class CQodbs;
class QCheckBox;
class QComboBox;
class QLabel;

// The lists of recent texts of the find dialog in the parameter table (CS, numbered 0 newest
// to 50), and its whole-cell flag.
namespace QoFindLists {
constexpr int FindTexts = 1000;
constexpr int ReplaceFindTexts = 1001;
constexpr int ReplaceTexts = 1002;
constexpr int WholeCell = 1003;
constexpr int MaxNumber = 50;
} // namespace QoFindLists

// Puts the text at the head of the recent list unless the combo box holds it already (in any
// letter case); the older rows move down and a row numbered past 50 goes. Runs in the caller's
// transaction; false when a statement failed.
bool PushRecentValue(CQodbs* db, int listKey, const QString& text, QComboBox* combo);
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
