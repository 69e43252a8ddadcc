#pragma once

#include "controls/app/CommandTarget.h"

#include <QComboBox>
#include <QString>

#include <memory>

class CQodbs;
class QMenu;

// A combo box that remembers the phrases the user saves ("具有存词功能的组合框"). Its context
// menu (on the drop-down arrow; the edit keeps its own) saves the current text as a phrase or
// deletes it. The phrases are rows of the system parameter table of the bound data file
// (Cs 9007, CsN the phrase group, CsNa the phrase key as a number, CsVal the phrase), so
// every data file has its own lists.
class CQoWordCB : public QComboBox, public CQoTipSource {
    Q_OBJECT
public:
    static constexpr int kPhraseParam = 9007;
    static constexpr int kContextMenu = 311;
    static constexpr int CmdSavePhrase = 43023;
    static constexpr int CmdDeletePhrase = 43024;

    explicit CQoWordCB(QWidget* parent = nullptr);

    // Binds the combo to its phrase list in the data file and adds the saved phrases, in the
    // order of the parameter table (by phrase). text is kept for the module that hands it in.
    // A failed read adds nothing.
    void LoadPhrases(int phraseGroup, int phraseKey, CQodbs* db, const QString& text = QString());

    int PhraseGroup() const { return m_phraseGroup; }
    int PhraseKey() const { return m_phraseKey; }
    QString BoundText() const { return m_text; }
    CQodbs* Connection() const { return m_db; }
    bool IsBound() const { return m_bound; }

    // The current text becomes a saved phrase, unless it is empty or a listed phrase begins
    // with it (letters compared without case). Nothing is listed when the row cannot be stored.
    void SavePhrase();
    // The listed phrase equal to the current text leaves the list, and its rows leave the
    // table, also when the list did not show it.
    void DeletePhrase();

    // The context menu as it would be shown; none before the combo is bound. The caller owns it.
    std::unique_ptr<QMenu> PrepareContextMenu();
    // Runs a command of the menu; false for a command the combo does not know.
    bool OnCommand(int commandId);

    QString DefaultCtrlTip() const override;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QString phraseWhere(const QString& phrase) const;

    int m_phraseGroup = 0;
    int m_phraseKey = 0;
    QString m_text;
    CQodbs* m_db = nullptr;
    bool m_bound = false;
};
