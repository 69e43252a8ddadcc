/*
 * Lets the operator page through and edit the attachment pictures of one voucher in a list that
 * the dialog owns. The constructor builds the button row and a viewer working directly on that
 * list, so the caller's pictures and read-only state have to be set before the dialog opens.
 * Opening it then picks the starting picture. Adding and replacing are watched: when the result
 * holds a picture over the size limit, the list goes back to what it was.
 */
#include "vouchers/CwPzFjDlg.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/QoImage.h"
#include "foundation/util/MessageSink.h"
#include "ledger/CwPzFj.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

CCwPzFjDlg::CCwPzFjDlg(QWidget* parent)
    : CQoVrlDlg(0, nullptr, nullptr, parent)
{
    setWindowTitle(QStringLiteral("凭证附件图片"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(10);
    setFont(font);
    resize(618, 426);
    auto* rows = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    for (const auto& [id, text] : std::vector<std::pair<int, QString>>{{QoCtrl::PicturePrevious, QStringLiteral("<<")},
                                                                      {QoCtrl::PictureAdd, QStringLiteral("增")},
                                                                      {QoCtrl::PictureReplace, QStringLiteral("换")},
                                                                      {QoCtrl::PictureDelete, QStringLiteral("删")},
                                                                      {QoCtrl::PictureSaveAs, QStringLiteral("存")},
                                                                      {QoCtrl::PictureEnlarge, QStringLiteral("变")},
                                                                      {QoCtrl::PictureNext, QStringLiteral(">>")}}) {
        auto* button = new QPushButton(text, this);
        SetCtrlId(button, id);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定(&S)"), this);
    SetCtrlId(ok, 1);
    auto* cancel = new QPushButton(QStringLiteral("取消(&X)"), this);
    SetCtrlId(cancel, 2);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    m_viewer = new CQoImageShow(QString(), this);
    SetCtrlId(m_viewer, 1117);
    // The viewer gets the address of m_pictures, not a copy, so SetPictures and the restore in
    // OnCommand assign into the same object and the viewer needs no new pointer.
    m_viewer->SetPictures(&m_pictures);
    rows->addLayout(buttons);
    rows->addWidget(m_viewer, 1);
}

// With three pictures an editor opens on index 2 and a reader on index 0; an empty list gives -1.
void CCwPzFjDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    // The last picture is the one just scanned or added; a reader starts from the first.
    m_viewer->SetCurrentIndex(m_pictures.isEmpty() ? -1 : (m_readOnly ? 0 : int(m_pictures.size()) - 1));
    m_viewer->SetEditable(!m_readOnly);
    m_viewer->UpdateViewerButtons();
    m_viewer->ShowCurrentPicture();
    m_viewer->UpdateViewerButtons();
}

bool CCwPzFjDlg::OnCommand(int commandId)
{
    if (commandId != QoCtrl::PictureAdd && commandId != QoCtrl::PictureReplace)
        return CQoVrlDlg::OnCommand(commandId);
    // The size is known only after the base class has run the command, so list and index are kept
    // here to undo it.
    const QList<CQoBlobItem> before = m_pictures;
    const int index = m_viewer->CurrentIndex();
    const bool handled = CQoVrlDlg::OnCommand(commandId);
    // One oversized picture is enough to restore the list, and the loop stops there so that a
    // single message appears. The command still counts as handled.
    for (const CQoBlobItem& item : std::as_const(m_pictures)) {
        if (item.bytes.GetSize() > CCwPzFj::kMaxPictureBytes) {
            m_pictures = before;
            m_viewer->SetCurrentIndex(index);
            m_viewer->ShowCurrentPicture();
            m_viewer->UpdateViewerButtons();
            QoShowMessage(CCwPzFj::OversizeMessage(), QoMsgKind::Error);
            break;
        }
    }
    return handled;
}
