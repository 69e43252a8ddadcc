/*
 * Sets, changes and removes the read-only and modify passwords of a report. SetReportPasswords
 * checks that the report may be changed, runs CQobbPsdSetDlg and hands its two entries to
 * ApplyReportPasswords, which stores what the hasher returns. An entry records whether a password
 * existed, whether its field was touched and what was typed: an untouched field keeps the stored
 * value. CVrifiyPsd has newly typed passwords entered a second time before the dialog accepts.
 * Both the dialog and the storing step keep the rule that a read-only password is accompanied by a
 * modify password.
 */
#include "reports/dialogs/QobbPsdSetDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/util/MessageSink.h"
#include "reports/model/CQobbDocState.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kPasswordFormat =
    QStringLiteral("STRING 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
// Stands in a field whose password is set: it shows as dots, is never stored, and the first
// change of the field throws it away.
const QString kSetFiller = QStringLiteral("00000000");

// Both dialogs build their fields here, so a password that can be typed in the first can also be
// typed in the confirmation.
CQoEdit* makePasswordEdit(QWidget* parent, int id)
{
    auto* edit = new CQoEdit(parent);
    SetCtrlId(edit, id);
    edit->setEchoMode(QLineEdit::Password);
    edit->SetInputFormat(kPasswordFormat);
    edit->setMaxLength(CQobbPsdSetDlg::kMaxLength);
    return edit;
}

} // namespace

// ----------------------------------------------------------------------------- confirmation

CVrifiyPsd::CVrifiyPsd(const QString& expectedRead, const QString& expectedWrite, QWidget* parent)
    : CQoDlg(kDialogId, parent), m_expectedRead(expectedRead), m_expectedWrite(expectedWrite)
{
    setWindowTitle(QStringLiteral("确认密码"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_read = makePasswordEdit(this, kReadId);
    m_write = makePasswordEdit(this, kWriteId);
    form->addRow(QStringLiteral("&R.确认只读权限密码:"), m_read);
    form->addRow(QStringLiteral("&M.确认修改权限密码:"), m_write);
    layout->addLayout(form);
    auto* warning = new QLabel(QStringLiteral("    警告：设置了密码之后，必须保存文件一次，以便使所设置的密码有效。"
                                              "并且要牢牢记住密码，一旦忘记了密码，将永远无法打开这个文件。"),
                               this);
    warning->setWordWrap(true);
    layout->addWidget(warning);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this, QStringLiteral("确认")).ok->setDefault(true);
    layout->addLayout(buttons);
    // An empty expected password means there is nothing to confirm. Its field is disabled and
    // stays empty, so the comparison in CheckAndAccept still succeeds for it.
    m_read->setEnabled(!expectedRead.isEmpty());
    m_write->setEnabled(!expectedWrite.isEmpty());
}

// The modify password is checked first, so if both differ only that one is reported. Returning 0
// refuses the OK, and the focus moves to the field to be corrected.
int CVrifiyPsd::CheckAndAccept()
{
    if (m_write->text().compare(m_expectedWrite, Qt::CaseInsensitive) != 0) {
        QoShowMessage(QStringLiteral("确认的修改密码与先前输入的不一致！"), QoMsgKind::Error);
        m_write->setFocus();
        return 0;
    }
    if (m_read->text().compare(m_expectedRead, Qt::CaseInsensitive) != 0) {
        QoShowMessage(QStringLiteral("确认的只读密码与先前输入的不一致！"), QoMsgKind::Error);
        m_read->setFocus();
        return 0;
    }
    return 1;
}

// ----------------------------------------------------------------------------- setting

CQobbPsdSetDlg::CQobbPsdSetDlg(const QString& fileLabel, bool readSet, bool writeSet, QWidget* parent)
    : CQoDlg(kDialogId, parent)
{
    setWindowTitle(QStringLiteral("密码设置"));
    m_readEntry.wasSet = readSet;
    m_writeEntry.wasSet = writeSet;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("设置密码可以确保文件的所有权"), this));
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    layout->addWidget(rule);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("文件:"), this));
    auto* label = new QLabel(fileLabel, this);
    SetCtrlId(label, kLabelId);
    fileRow->addWidget(label, 1);
    layout->addLayout(fileRow);
    auto* form = new QFormLayout;
    m_read = makePasswordEdit(this, kReadId);
    m_write = makePasswordEdit(this, kWriteId);
    form->addRow(QStringLiteral("&R.只读权限密码:"), m_read);
    form->addRow(QStringLiteral("&M.修改权限密码:"), m_write);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this, QStringLiteral("&S.确认")).ok->setDefault(true);
    layout->addLayout(buttons);

    // The handlers keep pointers to the entries, which are members of the dialog and so live as
    // long as its fields.
    for (auto [edit, entry] : {std::pair{m_read, &m_readEntry}, std::pair{m_write, &m_writeEntry}}) {
        if (entry->wasSet) {
            edit->setText(kSetFiller);
            edit->setToolTip(QStringLiteral("已设置密码；不改动则保持原密码，清空则取消密码。"));
        }
        connect(edit, &QLineEdit::textEdited, this, [edit, entry](const QString& text) {
            if (entry->touched)
                return;
            // Set before the field is rewritten, and from then on the handler returns at once, so
            // later typing is left as it is.
            entry->touched = true;
            if (!entry->wasSet)
                return;
            // The first change replaces the stand-in: what was typed beside it stays, a deletion
            // from it empties the field.
            const qsizetype at = text.indexOf(kSetFiller);
            edit->setText(at < 0 ? QString() : QString(text).remove(at, kSetFiller.size()));
        });
    }
}

void CQobbPsdSetDlg::readFields()
{
    if (m_readEntry.touched)
        m_readEntry.typed = m_read->text();
    if (m_writeEntry.touched)
        m_writeEntry.typed = m_write->text();
}

bool CQobbPsdSetDlg::ConfirmPasswords(const QString& expectedRead, const QString& expectedWrite)
{
    CVrifiyPsd confirm(expectedRead, expectedWrite, this);
    return confirm.exec() == QDialog::Accepted;
}

// Returns 1 to accept and 0 to stay open. The order matters: the fields are read first, then the
// cases that need no question are let through, then the missing modify password is settled, and
// only after that is the confirmation asked for.
int CQobbPsdSetDlg::CheckAndAccept()
{
    readFields();
    if (Unchanged())
        return 1;
    const bool hadPassword = m_readEntry.wasSet || m_writeEntry.wasSet;
    if (hadPassword && m_readEntry.IsEmpty() && m_writeEntry.IsEmpty())
        return 1;
    if (m_readEntry.IsEmpty() && m_writeEntry.IsEmpty())
        return 1;
    // Without a modify password the operator must agree that it will be the same as the read-only
    // one. No and Cancel both lead back to the modify field.
    if (!m_readEntry.IsEmpty() && m_writeEntry.IsEmpty()) {
        const int answer =
            QoAskQuestion(QStringLiteral("    设置了只读权限密码必须同时设置修改权密码。\r\r"
                                         "若您坚持不设置修改权限密码，则本系统自动为您设\r\r"
                                         "置修改权限密码与只读权限密码一样样。\r\r\r您愿意这样做吗？"),
                          QoMsgYesNoCancel);
        if (answer != QoAnswerYes) {
            m_write->setFocus();
            return 0;
        }
    }
    // Only what was typed anew is confirmed; a kept password needs no second typing.
    const QString confirmRead = m_readEntry.touched ? m_readEntry.typed : QString();
    const QString confirmWrite = m_writeEntry.touched ? m_writeEntry.typed : QString();
    // If nothing new was typed, as when one password is removed and the other kept, both strings
    // are empty and the confirmation is skipped.
    if ((!confirmRead.isEmpty() || !confirmWrite.isEmpty()) && !ConfirmPasswords(confirmRead, confirmWrite))
        return 0;
    QoShowMessage(QStringLiteral("请牢记密码。存盘时，系统将提示“其他设置”已改变，\r\r"
                                 "您应确保其他设置被选中并存盘，否则设置无效。"),
                  QoMsgKind::Info);
    // A read-only password never stands alone. A kept one is known only by its hash, which
    // the storing copies.
    if (m_writeEntry.IsEmpty() && m_readEntry.touched) {
        // The entry is marked as touched by hand, because setText does not trigger the handler
        // that normally does it. Without the mark the storing step would keep the old modify
        // value.
        m_writeEntry.touched = true;
        m_writeEntry.typed = m_readEntry.typed;
        m_write->setText(m_writeEntry.typed);
    }
    return 1;
}

// ----------------------------------------------------------------------------- the command

bool ApplyReportPasswords(CQobbDocState& doc, const QoBbPasswordEntry& read, const QoBbPasswordEntry& write,
                          const QoBbPasswordHasher& hash)
{
    // An empty std::function cannot be called, so without a hasher nothing is stored.
    if (!hash)
        return false;
    CQobb& t = doc.Table();
    // Gives the value to store: the old one for an untouched entry, an empty one for a cleared
    // entry, otherwise the hash of the typed text.
    const auto stored = [&](const QoBbPasswordEntry& entry, const QString& old) {
        if (!entry.touched)
            return old;
        return entry.typed.isEmpty() ? QString() : hash(entry.typed);
    };
    // Both values are worked out before either is assigned, so a failed hash leaves the report
    // with its old pair instead of half a change.
    const QString newRead = stored(read, t.sReadPsd);
    QString newWrite = stored(write, t.sWritePsd);
    // A hasher that fails must not leave a password in clear or a set password empty.
    if ((read.touched && !read.typed.isEmpty() && newRead.isEmpty())
        || (write.touched && !write.typed.isEmpty() && newWrite.isEmpty()))
        return false;
    // A read-only password never stands alone: the modify password takes it.
    if (newWrite.isEmpty())
        newWrite = newRead;
    // Compared after the modify password has been filled in, so the final pair counts. If it
    // equals the stored pair, no change is reported to the document.
    if (newRead == t.sReadPsd && newWrite == t.sWritePsd)
        return false;
    t.sReadPsd = newRead;
    t.sWritePsd = newWrite;
    doc.CountChange(true, doc.editMode, 7);
    return true;
}

bool SetReportPasswords(CQobbDocState& doc, QWidget* parent, const QoBbPasswordHasher& hash,
                        const std::function<bool(QDialog&)>& run)
{
    if (!doc.HasCells() || doc.readOnly || !doc.CheckRight(CQobbDocState::kFormatRight))
        return false;
    // Report 12 with sub-number 3 is shown as 12\3; without a sub-number the label is just 12.
    QString label = QString::number(doc.nNo);
    if (!doc.sSubNo.isEmpty())
        label += u'\\' + doc.sSubNo;
    CQobbPsdSetDlg dialog(label, !doc.Table().sReadPsd.isEmpty(), !doc.Table().sWritePsd.isEmpty(), parent);
    // A caller can pass run to handle the dialog in its own way; an empty one means the normal
    // modal exec.
    const bool accepted = run ? run(dialog) : dialog.exec() == QDialog::Accepted;
    // Accepting without touching a password ends here, so the hasher is not called and the
    // document is not marked as changed.
    if (!accepted || dialog.Unchanged())
        return false;
    return ApplyReportPasswords(doc, dialog.ReadEntry(), dialog.WriteEntry(), hash);
}
