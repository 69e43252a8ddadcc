/*
 * Puts the carry-forward flags on screen by adding a remark field to the general code-table
 * dialogs. CCwBzDlg is the list and owns a CCwBzModifyDlg as its item dialog; that one moves the
 * remark between the edit and the record around the base class's own loading and accepting.
 * RunFlagsDialog opens the list modally.
 */
#include "accounts/CCwBzDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CCwBzModifyDlg::CCwBzModifyDlg(CQodbs* db, QWidget* parent)
    : CQosetModifyDlg(785, db, parent)
{
    auto* grid = new QGridLayout;
    auto* label = new QLabel(QStringLiteral("&3.备注："), this);
    m_note = new CQoEdit(this);
    SetCtrlId(m_note, 1179);
    label->setBuddy(m_note);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_note, 0, 1);
    // Below code and name.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->insertLayout(1, grid);
    if (auto* ok = qobject_cast<QPushButton*>(FindCtrl(this, 1)))
        ok->setText(QStringLiteral("&S.确认"));
}

int CCwBzModifyDlg::LoadItem()
{
    // The base loads the record first; its remark and column width are read only after that
    // succeeded.
    if (!CQosetModifyDlg::LoadItem())
        return 0;
    setWindowTitle(QStringLiteral("凭证结转标志"));
    CQoset& record = Record();
    m_note->SetInputFormat(QStringLiteral("STRING"), record.GetColumnWidth(CCwBz::ColNote));
    m_note->setText(record.GetStr(CCwBz::ColNote));
    return 1;
}

int CCwBzModifyDlg::CheckAndAccept()
{
    // The remark must be in the record before the base class checks and accepts it, otherwise the
    // typed text would be missing there.
    Record().GetStr(CCwBz::ColNote) = m_note->text();
    return CQosetModifyDlg::CheckAndAccept();
}

CCwBzDlg::CCwBzDlg(CQodbs* db, QWidget* parent, const QString& code)
    : CQosetDlg(760, CCwBz(), db, 0, 0, QString(), parent)
{
    SetItemDialog(new CCwBzModifyDlg(db, this));
    // The flags belong to the data file, not to a unit; the view state is kept as the flags'.
    Panel().unitSetting = 0;
    Panel().dialogId = 1011;
    if (!code.isEmpty())
        SetStartCode(code);
}

CCwBzModifyDlg* CCwBzDlg::FlagItemDialog() const
{
    // Gives null when the item dialog is of another class.
    return qobject_cast<CCwBzModifyDlg*>(ItemDialog());
}

void RunFlagsDialog(CQodbs* db)
{
    CCwBzDlg dlg(db, QApplication::activeWindow());
    dlg.exec();
}
