/*
 * Asks where to insert or delete rows and columns and how many, handling both axes in one run. The
 * constructor builds two lines of fields with spin arrows and fills in the current cell as the
 * start. Spin steps one field within its limits, while typed values are checked only on OK.
 * CheckAndAccept turns the texts into zero-based starts and counts, stores them in the members
 * behind the accessors and then tests them. The accessors are therefore meaningful only after it
 * has returned 1.
 */
#include "reports/dialogs/CQobbAddRowCol.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/util/CellNames.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "reports/dialogs/SpinArrows.h"
#include "reports/model/CQobbDocState.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CQobbAddRowCol::CQobbAddRowCol(bool insert, int rowCount, int colCount, int curRow, int curCol, QWidget* parent)
    : CQoDlg(kDialogId, parent), m_insert(insert), m_tableRows(rowCount), m_tableCols(colCount)
{
    setWindowTitle(QStringLiteral("行、栏操作"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const auto makeEdit = [this](int id, const QString& format) {
        auto* edit = new CQoEdit(this);
        SetCtrlId(edit, id);
        edit->SetInputFormat(format);
        return edit;
    };
    m_startRowEdit = makeEdit(kStartRowId, QStringLiteral("STRING DIGIT"));
    m_startColEdit = makeEdit(kStartColId, QStringLiteral("STRING CHAR"));
    m_rowCountEdit = makeEdit(kRowCountId, QStringLiteral("STRING DIGIT"));
    m_colCountEdit = makeEdit(kColCountId, QStringLiteral("STRING DIGIT"));
    // textEdited fires for typing but not for setText, so writing the capitals back does not call
    // this handler again.
    connect(m_startColEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper())
            m_startColEdit->setText(text.toUpper());
    });
    const QString verb = insert ? QStringLiteral("增加") : QStringLiteral("删除");
    const struct {
        QString lead;
        CQoEdit* start;
        int startSpin;
        QString middle;
        CQoEdit* count;
        int countSpin;
        QString tail;
    } lines[] = {
        {QStringLiteral("从第"), m_startRowEdit, kStartRowSpin, QStringLiteral("行处开始") + verb, m_rowCountEdit,
         kRowCountSpin, QStringLiteral("行")},
        {QStringLiteral("从第"), m_startColEdit, kStartColSpin, QStringLiteral("栏处开始") + verb, m_colCountEdit,
         kColCountSpin, QStringLiteral("栏")},
    };
    int row = 0;
    for (const auto& l : lines) {
        auto* startSpin = new CQoSpinArrows(l.startSpin, this);
        auto* countSpin = new CQoSpinArrows(l.countSpin, this);
        auto* middle = new QLabel(l.middle, this);
        SetCtrlId(middle, row == 0 ? 1047 : 1048);
        grid->addWidget(new QLabel(l.lead, this), row, 0);
        grid->addWidget(l.start, row, 1);
        grid->addWidget(startSpin, row, 2);
        grid->addWidget(middle, row, 3);
        grid->addWidget(l.count, row, 4);
        grid->addWidget(countSpin, row, 5);
        grid->addWidget(new QLabel(l.tail, this), row, 6);
        for (auto* spin : {startSpin, countSpin})
            connect(spin, &CQoSpinArrows::stepped, this, [this](int id, bool up) { Spin(id, up); });
        ++row;
    }
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    layout->addLayout(buttons);

    // The user sees rows counted from 1 and columns as letters, while curRow and curCol count from
    // 0. Row 4, column 2 is shown as 5 and C.
    m_startRowEdit->setText(QString::number(curRow + 1));
    m_startColEdit->setText(ColumnLetters(curCol));
    m_rowCountEdit->setText(QStringLiteral("0"));
    m_colCountEdit->setText(QStringLiteral("0"));
    // An empty table can only be filled from its start: 30 rows and 8 columns to begin with.
    if (rowCount <= 0) {
        m_startRowEdit->setText(QStringLiteral("1"));
        m_startRowEdit->setEnabled(false);
        FindCtrl(this, kStartRowSpin)->setEnabled(false);
        if (insert)
            m_rowCountEdit->setText(QStringLiteral("30"));
    }
    if (colCount <= 0) {
        m_startColEdit->setText(ColumnLetters(0));
        m_startColEdit->setEnabled(false);
        FindCtrl(this, kStartColSpin)->setEnabled(false);
        if (insert)
            m_colCountEdit->setText(QStringLiteral("8"));
    }
}

CQoEdit* CQobbAddRowCol::Edit(int id) const
{
    // Gives null when the id belongs to another kind of control, such as a spin.
    return qobject_cast<CQoEdit*>(FindCtrl(this, id));
}

bool CQobbAddRowCol::Spin(int spinId, bool up)
{
    // The start column is handled apart because its field holds letters, which have to become an
    // index and back. With 5 columns the indices run from 0 to 4, so a step up from E is refused,
    // as is a step down from A.
    if (spinId == kStartColSpin) {
        const int index = ColumnIndexFromLetters(m_startColEdit->text());
        if (up ? index >= m_tableCols - 1 : index < 1)
            return RefuseWithBeep();
        m_startColEdit->setText(ColumnLetters(index + (up ? 1 : -1)));
        return true;
    }
    CQoEdit* edit = nullptr;
    int low = 0, high = 0;
    switch (spinId) {
    // The arrows stop at the last existing row. The place one past it, which appends, has to be
    // typed.
    case kStartRowSpin: edit = m_startRowEdit, low = 1, high = m_tableRows; break;
    case kRowCountSpin: edit = m_rowCountEdit, low = 0, high = CQobbDocState::kMaxRows - m_tableRows; break;
    case kColCountSpin: edit = m_colCountEdit, low = 0, high = CQobbDocState::kMaxCols - m_tableCols; break;
    default: return false;
    }
    const int value = StrToInt(edit->text());
    if (up ? value >= high : value <= low)
        return RefuseWithBeep();
    edit->setText(QString::number(value + (up ? 1 : -1)));
    return true;
}

int CQobbAddRowCol::CheckAndAccept()
{
    // The results are stored before they are tested, so a refused OK leaves unusable values in
    // them until the next attempt.
    m_startRow = StrToInt(m_startRowEdit->text()) - 1;
    m_startCol = ColumnIndexFromLetters(m_startColEdit->text().trimmed());
    m_rows = StrToInt(m_rowCountEdit->text());
    m_cols = StrToInt(m_colCountEdit->text());
    // Inserting is limited by the room left in the table, deleting by what lies from the start to
    // the end. In a table of 20 rows with start row 5, m_startRow is 4, so at most 16 rows can be
    // deleted, or 880 inserted under the limit of 900.
    const int maxRows = m_insert ? CQobbDocState::kMaxRows - m_tableRows : m_tableRows - m_startRow;
    const int maxCols = m_insert ? CQobbDocState::kMaxCols - m_tableCols : m_tableCols - m_startCol;
    const struct {
        bool failed;
        const char16_t* message;
        CQoEdit* focus;
    } checks[] = {
        {m_startRow < 0 || m_startRow > m_tableRows, u"开始行不合理！", m_startRowEdit},
        {m_startCol < 0 || m_startCol > m_tableCols, u"开始栏不合理！", m_startColEdit},
        {m_rows < 0 || m_rows > maxRows, m_insert ? u"企图增加的行数太多！" : u"企图删除的行数太多！", m_rowCountEdit},
        {m_cols < 0 || m_cols > maxCols, m_insert ? u"企图增加的栏数太多！" : u"企图删除的栏数太多！", m_colCountEdit},
    };
    // Only the first failure is shown, so the order matters: a start past the end also makes the
    // deletion limit negative, but the message names the start. Counts of 0 pass, which lets the
    // user change one axis and leave the other alone.
    for (const auto& check : checks) {
        if (!check.failed)
            continue;
        QoShowMessage(QString::fromUtf16(check.message), QoMsgKind::Warning);
        check.focus->setFocus();
        return 0;
    }
    return 1;
}
