/*
 * Lets the user pick one entry from a combo box and keeps the chosen index in the registry, one
 * value per prompt. ShowCheckListDlg fills the dialog's public fields before it runs, OnInitDialog
 * turns them into controls, and CheckAndAccept reads the choice back and stores it. An installed
 * runner takes the place of the modal loop.
 */
#include "controls/dialogs/CheckListDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoRegKey.h"
#include "foundation/util/TextPieces.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// A local static is built on first use, so a runner can be installed even during static
// initialization.
QoCheckListRunner& runner()
{
    static QoCheckListRunner r;
    return r;
}

QString regKey()
{
    return GetAppRegPath() + QStringLiteral("\\VrlCheck");
}
} // namespace

CVrlCheckDlg::CVrlCheckDlg(QWidget* parent)
    : CQoDlg(696, parent)
{
    SetNextCtrlMode(0);
    setWindowTitle(QStringLiteral("选择"));
    auto* lay = new QVBoxLayout(this);
    m_label = new QLabel(QStringLiteral("&C.请选择："), this);
    SetCtrlId(m_label, 1036);
    m_combo = new QComboBox(this);
    SetCtrlId(m_combo, 1035);
    m_label->setBuddy(m_combo);
    auto* second = new QComboBox(this);
    SetCtrlId(second, 1037);
    second->hide();
    second->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this);
    lay->addWidget(m_label);
    lay->addWidget(m_combo);
    lay->addWidget(second);
    lay->addLayout(buttons);
}

QString CVrlCheckDlg::valueName() const
{
    return m_prompt.isEmpty() ? QStringLiteral("默认") : m_prompt;
}

void CVrlCheckDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    // An index given by the caller wins; only a negative one asks for the stored choice.
    if (m_selection < 0) {
        CQoRegKey reg;
        QString stored;
        if (reg.ReadString(QoRegRoot::CurrentUser, regKey(), valueName(), stored))
            m_selection = StrToInt(stored);
    }
    if (!m_caption.isEmpty())
        setWindowTitle(m_caption);
    if (!m_prompt.isEmpty())
        m_label->setText(m_prompt + QStringLiteral("："));
    m_combo->clear();
    m_combo->addItems(m_entries);
    // The entries must be in the combo by now. A stored 7 with five entries falls back to 0; with
    // no entries the current index stays -1, which CheckAndAccept refuses.
    if (m_selection < 0 || m_selection >= m_combo->count())
        m_selection = 0;
    m_combo->setCurrentIndex(m_selection);
}

int CVrlCheckDlg::CheckAndAccept()
{
    m_selection = m_combo->currentIndex();
    if (m_selection < 0) {
        QoShowMessage(QStringLiteral("无选择项！"), QoMsgKind::Error);
        m_combo->setFocus();
        return 0;
    }
    // Reached only with a valid choice, so cancelling leaves the stored index alone.
    CQoRegKey reg;
    reg.WriteString(QoRegRoot::CurrentUser, regKey(), valueName(), QString::number(m_selection));
    return 1;
}

QoCheckListRunner SetQoCheckListRunner(QoCheckListRunner r)
{
    QoCheckListRunner old = runner();
    runner() = std::move(r);
    return old;
}

int ShowCheckListDlg(const QString& prompt, const QString& caption, const QStringList& entries, int selection)
{
    CVrlCheckDlg dlg;
    dlg.m_prompt = prompt;
    dlg.m_caption = caption;
    dlg.m_entries = entries;
    dlg.m_selection = selection;
    // A runner that neither accepts nor rejects leaves the result at Rejected, which gives -1.
    if (runner()) {
        dlg.show();
        runner()(dlg);
        dlg.hide();
    } else {
        dlg.exec();
    }
    return dlg.result() == QDialog::Accepted ? dlg.m_selection : -1;
}

int ShowCheckListDlgText(const QString& entries, const QString& prompt, const QString& caption, int selection)
{
    QStringList list;
    SplitString(entries, QLatin1Char(';'), list, true, false, false);
    return ShowCheckListDlg(prompt, caption, list, selection);
}

int FindComboItem(QComboBox* combo, const QString& text)
{
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        // Every string starts with an empty one, so an empty text needs its own test or it would
        // match the first item. Without a match the combo's selection stays as it was.
        const bool match = text.isEmpty() ? item.isEmpty() : item.startsWith(text, Qt::CaseInsensitive);
        if (match) {
            combo->setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}
