/*
 * Builds the find and replace dialog over a form view and passes its outcome to that view. The
 * constructor settles on one data file, lays out one of two arrangements by mode, and fills the
 * boxes from the stored lists and the cursor cell. CheckAndAccept then stores the texts before it
 * gives them to the view, so after a failed write the view keeps the search texts it had. The
 * combo filler takes its connection and list key as parameters and uses nothing of the dialog.
 */
#include "views/FindReplaceDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "documents/VrlDoc.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/NumberText.h"
#include "views/FormView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

void FillRecentCombo(CQodbs* db, int listKey, const QString& initial, QComboBox* combo)
{
    // The box must be editable before lineEdit() is asked for, as a combo box that is not editable
    // has none. The limit of 200 also cuts a longer initial text to its first 200 characters.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->clear();
    if (QLineEdit* edit = combo->lineEdit())
        edit->setMaxLength(200);
    QList<CQords> rows;
    CSysCsTab reader;
    if (db && reader.LoadRows(db, rows, listKey, -1, QString(), QString(), QString(), false) > 0) {
        QList<QPair<int, QString>> texts;
        for (const CQords& r : rows)
            texts << qMakePair(r.GetValue(CSysCsTab::ColCsN).GetInt(0), r.GetValue(CSysCsTab::ColCsVal).ToText());
        // The sort makes the entries independent of the order in which the rows were loaded:
        // numbers 2, 0, 1 become 0, 1, 2. Rows sharing a number keep their loaded order.
        std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& t : texts)
            combo->addItem(t.second);
    }
    if (initial.isEmpty() && combo->count() > 0)
        combo->setCurrentIndex(0);
    else
        combo->setCurrentText(initial);
}

namespace {

// The view's data file: the document's connection, else the application's.
CQodbs* dataFileOf(CQoFormView* view)
{
    if (view && view->Document() && view->Document()->Db())
        return view->Document()->Db();
    return GetKelApp()->GetDb();
}

} // namespace

CQoFindReplaceDlg::CQoFindReplaceDlg(CQoFormView* view, bool replace, QWidget* parent)
    : CQoDlg(751, parent ? parent : view), m_view(view), m_db(dataFileOf(view)), m_replaceMode(replace)
{
    setWindowTitle(replace ? QStringLiteral("替换") : QStringLiteral("查找"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("查找目标："), this), 0, 0);
    m_find = new QComboBox(this);
    SetCtrlId(m_find, 1000);
    grid->addWidget(m_find, 0, 1);
    // The replacement widgets are created in both modes and merely hidden for a plain find, so
    // CheckAndAccept can read m_replace without a null test.
    m_replaceLabel = new QLabel(QStringLiteral("替 换 成："), this);
    SetCtrlId(m_replaceLabel, 1005);
    m_replace = new QComboBox(this);
    SetCtrlId(m_replace, 1001);
    m_whole = new QCheckBox(QStringLiteral("全部匹配"), this);
    SetCtrlId(m_whole, 1004);
    auto* box = new QDialogButtonBox(Qt::Vertical, this);
    SetCtrlId(box->addButton(QStringLiteral("确认(&S)"), QDialogButtonBox::AcceptRole), 1);
    SetCtrlId(box->addButton(QStringLiteral("取消(&X)"), QDialogButtonBox::RejectRole), 2);
    connect(box, &QDialogButtonBox::accepted, this, &CQoFindReplaceDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CQoFindReplaceDlg::reject);
    grid->addWidget(box, 0, 2, 3, 1);
    m_find->setMinimumWidth(240);

    // The selected characters of the cursor cell, else its whole text.
    QString initial;
    if (view) {
        QString text, type;
        int length = 0, extra = 0;
        view->GetCellEditInfo(view->CursorRow(), view->CursorColumn(), view->CursorArea(), text, type, length, extra, 0);
        initial = view->SelectedCellText();
        if (initial.isEmpty())
            initial = text;
    }
    if (replace) {
        grid->addWidget(m_replaceLabel, 1, 0);
        grid->addWidget(m_replace, 1, 1);
        grid->addWidget(m_whole, 2, 1);
        FillRecentCombo(m_db, QoFindLists::ReplaceFindTexts, initial, m_find);
        // Both boxes start from the same text, so a non-empty cell text stands as its own
        // replacement until the user changes one of them.
        FillRecentCombo(m_db, QoFindLists::ReplaceTexts, initial, m_replace);
    } else {
        // The check box takes the place of the hidden replacement row.
        m_replaceLabel->hide();
        m_replace->hide();
        grid->addWidget(m_whole, 1, 1);
        FillRecentCombo(m_db, QoFindLists::FindTexts, initial, m_find);
    }
    CSysCsTab flag;
    // Without a stored row the box stays unchecked; a stored value counts as set when it reads as
    // a number other than 0.
    if (m_db && flag.LoadFirst(m_db, QoFindLists::WholeCell, 0, QString(), QString(), QString(), false) > 0)
        m_whole->setChecked(StrToInt(flag.GetCsVal()) != 0);
}

// Returns 1 when the texts were stored, else 0. An empty find text and a missing connection give 0
// without a message, a failed write shows the connection's error. The replacement is not tested,
// so it may be empty.
int CQoFindReplaceDlg::CheckAndAccept()
{
    const QString find = m_find->currentText();
    if (find.isEmpty())
        return 0;
    const QString with = m_replace->currentText();
    const bool whole = m_whole->isChecked();
    if (!m_db)
        return 0;
    if (!RememberFindTexts(m_db, m_replaceMode, find, with, whole)) {
        m_db->ShowLastError();
        return 0;
    }
    if (m_view) {
        if (m_replaceMode)
            m_view->SetReplaceTexts(find, with, whole);
        else
            m_view->SetFindText(find, whole);
    }
    return 1;
}
