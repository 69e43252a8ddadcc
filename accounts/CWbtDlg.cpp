/*
 * Adds the unit of value to the stock item dialog and puts that dialog behind the currency list.
 * LoadItem moves the unit from the record to the edit box, and CheckAndAccept moves it back.
 */
#include "accounts/CWbtDlg.h"

#include "controls/app/CtrlIds.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CWbtModifyDlg::CWbtModifyDlg(CQodbs* db, QWidget* parent)
    : CQosetModifyDlg(809, db, parent)
{
    auto* grid = new QGridLayout;
    auto* label = new QLabel(QStringLiteral("&W.币值单位："), this);
    m_unit = new QLineEdit(this);
    SetCtrlId(m_unit, 1408);
    label->setBuddy(m_unit);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_unit, 0, 1);
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->insertLayout(1, grid);
}

int CWbtModifyDlg::LoadItem()
{
    if (!CQosetModifyDlg::LoadItem())
        return 0;
    setWindowTitle(QStringLiteral("外币"));
    m_unit->setMaxLength(Record().GetColumnWidth(CWbt::ColUnit));
    m_unit->setText(Record().GetStr(CWbt::ColUnit));
    return 1;
}

int CWbtModifyDlg::CheckAndAccept()
{
    // GetStr yields a reference, so this writes into the record; it comes before the base call so
    // that the check there sees the trimmed new unit.
    Record().GetStr(CWbt::ColUnit) = m_unit->text().trimmed();
    return CQosetModifyDlg::CheckAndAccept();
}

CWbtDlg::CWbtDlg(CQodbs* db, QWidget* parent)
    : CQosetDlg(760, CWbt(), db, 0, 0, QString(), parent)
{
    SetItemDialog(new CWbtModifyDlg(db, this));
    // The currencies belong to the data file, not to a unit.
    Panel().unitSetting = 0;
}
