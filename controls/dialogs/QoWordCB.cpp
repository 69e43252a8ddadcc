#include "controls/dialogs/QoWordCB.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CtrlTips.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/MessageSink.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QList>
#include <QMenu>

namespace {

// Where the rows of one phrase list are. The conditions are written out here rather than
// left to the parameter table's builders, which drop a key below 0 or an empty text and
// match the phrase key as a prefix: either would reach the phrases of other lists.
QString listWhere(int phraseGroup, int phraseKey)
{
    return QStringLiteral("Where Cs=%1 And CsN=%2 And CsNa=%3")
        .arg(CQoWordCB::kPhraseParam)
        .arg(phraseGroup)
        .arg(QuoteText(QString::number(phraseKey)));
}

} // namespace

CQoWordCB::CQoWordCB(QWidget* parent)
    : QComboBox(parent)
{
}

void CQoWordCB::LoadPhrases(int phraseGroup, int phraseKey, CQodbs* db, const QString& text)
{
    m_phraseGroup = phraseGroup;
    m_phraseKey = phraseKey;
    m_db = db;
    m_text = text;
    m_bound = true;

    // A drop-down with an edit. The list changes only through the menu: Enter adds nothing,
    // and typing is not completed from the list, so the saved text is what was typed.
    const QString typed = currentText();
    const bool noneChosen = currentIndex() < 0;
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);

    if (!db)
        return;
    CSysCsTab rec;
    QList<CQords> rows;
    const int n = CQordsSql::Select(rec, db, 0, listWhere(phraseGroup, phraseKey) + rec.BuildOrderBy(db->GetKind(), false),
                                    &rows);
    if (n <= 0)
        return;
    for (const CQords& row : rows)
        addItem(row.GetValue(CSysCsTab::ColCsVal).ToText());
    // Adding to an empty combo would choose its first phrase; the edit keeps what it had.
    if (noneChosen) {
        setCurrentIndex(-1);
        setEditText(typed);
    }
}

void CQoWordCB::SavePhrase()
{
    const QString text = currentText();
    if (text.isEmpty() || findText(text, Qt::MatchStartsWith) >= 0)
        return;
    if (m_db) {
        CSysCsTab row;
        if (!row.InsertRow(m_db, kPhraseParam, m_phraseGroup, QString::number(m_phraseKey), text, QString())) {
            // The record layer shows nothing; a phrase listed but not stored would be gone
            // at the next load without a word.
            QoShowMessage(m_db->GetLastError(), QoMsgKind::Error);
            return;
        }
    }
    addItem(text);
    setCurrentIndex(count() - 1);
}

void CQoWordCB::DeletePhrase()
{
    const QString text = currentText();
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        // Removing the chosen item would put another phrase into the edit.
        setCurrentIndex(-1);
        removeItem(index);
        setEditText(text);
    }
    if (m_db) {
        CSysCsTab rec;
        CQordsSql::Delete(rec, m_db, 0, phraseWhere(text));
    }
}

QString CQoWordCB::phraseWhere(const QString& phrase) const
{
    return listWhere(m_phraseGroup, m_phraseKey) + QStringLiteral(" And CsVal=") + QuoteText(phrase);
}

std::unique_ptr<QMenu> CQoWordCB::PrepareContextMenu()
{
    if (!m_bound)
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    AddMenuCommand(menu.get(), CmdSavePhrase, QStringLiteral("保存词语"));
    AddMenuCommand(menu.get(), CmdDeletePhrase, QStringLiteral("删除词条"));
    return menu;
}

bool CQoWordCB::OnCommand(int commandId)
{
    switch (commandId) {
    case CmdSavePhrase:
        SavePhrase();
        return true;
    case CmdDeletePhrase:
        DeletePhrase();
        return true;
    default:
        return false;
    }
}

QString CQoWordCB::DefaultCtrlTip() const
{
    return PhraseComboDefaultTip();
}

void CQoWordCB::contextMenuEvent(QContextMenuEvent* e)
{
    std::unique_ptr<QMenu> menu = PrepareContextMenu();
    if (!menu) {
        QComboBox::contextMenuEvent(e);
        return;
    }
    e->accept();
    if (const int id = CommandIdOf(menu->exec(e->globalPos())))
        OnCommand(id);
}
