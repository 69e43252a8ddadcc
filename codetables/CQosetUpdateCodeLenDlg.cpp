/*
 * Changes the length of one code level. RunCodeLengthChange puts the code into a copy of the
 * record and runs the dialog only if Prepare succeeds, since Prepare fills the fields and sets the
 * parent code on the record that CheckAndAccept later works from.
 */
#include "codetables/CQosetUpdateCodeLenDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

CQosetUpdateCodeLenDlg::CQosetUpdateCodeLenDlg(CQodbs* db, const CQoset& record, int nTab, QWidget* parent)
    : CQoVrlDlg(941, nullptr, db, parent), m_record(record), m_tab(nTab)
{
    setWindowTitle(QStringLiteral("修改代码级长"));
    auto* form = new QFormLayout(this);
    const auto readOnly = [this](int id) {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        SetCtrlId(edit, id);
        return edit;
    };
    m_hint = readOnly(1220);
    m_largest = readOnly(1221);
    m_smallest = readOnly(1222);
    m_current = readOnly(1223);
    m_length = new CQoEdit(this);
    // At most five characters, so the number read in CheckAndAccept cannot overflow an int.
    m_length->SetInputFormat(QStringLiteral("STRING DIGIT"));
    m_length->setMaxLength(5);
    SetCtrlId(m_length, 1224);
    form->addRow(QStringLiteral("操作提示"), m_hint);
    form->addRow(QStringLiteral("最大级长"), m_largest);
    form->addRow(QStringLiteral("最小级长"), m_smallest);
    form->addRow(QStringLiteral("当前级长"), m_current);
    form->addRow(QStringLiteral("修改成"), m_length);
    auto* box = new QDialogButtonBox(this);
    SetCtrlId(box->addButton(QStringLiteral("&S.确定"), QDialogButtonBox::AcceptRole), 1);
    SetCtrlId(box->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole), 2);
    form->addRow(box);
}

bool CQosetUpdateCodeLenDlg::Prepare()
{
    CQodbs* db = Db();
    // Select loads the stored row into m_record, whose parent is needed for the length range; this
    // copy then restores the caller's values.
    const CQoset kept(m_record);
    const QString code = m_record.GetCode();
    const int found = CQordsSql::Select(m_record, db, m_tab, QStringLiteral("Where ") + m_record.GetCodeCondition(&code, 0));
    if (found < 0)
        return false;
    if (found == 0) {
        db->ShowLastError();
        return false;
    }
    const bool hierarchical = m_record.UsesHierarchy(m_tab);
    int current = 0;
    int smallest = 0;
    int largest = 0;
    if (!m_record.GetLevelLengthRange(db, m_tab, QString(), hierarchical ? m_record.GetParent() : QString(), code,
                                      false, current, smallest, largest)) {
        // A failure that left no database error gets a general text first, so the message is not
        // blank.
        if (db->GetLastError().isEmpty())
            m_record.Refuse(db, m_tab, QStringLiteral("读取##rds@##code@信息失败！"));
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return false;
    }
    m_record.Copy(kept);
    // current is the length of the code's last segment: 010203 with current 2 gives parent 0102,
    // and the hint shows 0102xx with xx as the part to change. The parent is set after the
    // restore, which would otherwise overwrite it.
    const QString parent = code.left(code.size() - current);
    m_record.SetParent(parent);
    QString hint = QStringLiteral("调整代码");
    if (hierarchical) {
        const QString mask(current, u'x');
        hint += QStringLiteral("“%1%2”中“%2”部分的").arg(parent, mask);
    }
    m_hint->setText(hint + QStringLiteral("长度"));
    m_largest->setText(QString::number(largest));
    m_smallest->setText(QString::number(smallest));
    m_current->setText(QString::number(current));
    m_length->setText(QString::number(current));
    return true;
}

int CQosetUpdateCodeLenDlg::CheckAndAccept()
{
    CQodbs* db = Db();
    // Blank or non-numeric text reads as 0. The length is not checked here; ChangeCodeLengths
    // decides, and its error is shown.
    const int length = m_length->text().trimmed().toInt();
    m_length->setFocus();
    // The change runs on a copy, so a failed attempt leaves m_record unchanged for the next one.
    CQoset work(m_record);
    // The change keeps its own transaction.
    if (!work.ChangeCodeLengths(db, m_tab, m_record.GetCode(), length)) {
        db->ShowLastError();
        return 0;
    }
    return 1;
}

bool RunCodeLengthChange(QWidget* owner, CQodbs* db, const CQoset& record, int nTab, const QString& code)
{
    // The caller's record keeps its own code; only this copy gets the level's code.
    CQoset level(record);
    level.SetCode(code);
    CQosetUpdateCodeLenDlg dlg(db, level, nTab, owner);
    if (!dlg.Prepare())
        return false;
    return dlg.exec() == QDialog::Accepted;
}
