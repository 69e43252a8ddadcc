#pragma once

#include "controls/lists/QoVrlDlg.h"
#include "foundation/records/CBlob.h"

#include <QList>

class CQoImageShow;

// "凭证附件图片": the attachment pictures of one voucher in the picture viewer, with the buttons
// to page, add, replace, delete, save and transform them. The dialog edits its own copy of the
// list; the caller takes it back after OK. A picture beyond the size limit is refused as it
// comes in, with a message naming the limit.
class CCwPzFjDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    explicit CCwPzFjDlg(QWidget* parent = nullptr);

    void SetPictures(const QList<CQoBlobItem>& pictures) { m_pictures = pictures; }
    const QList<CQoBlobItem>& Pictures() const { return m_pictures; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool IsReadOnly() const { return m_readOnly; }
    CQoImageShow* Viewer() const { return m_viewer; }

    bool OnCommand(int commandId) override;

protected:
    void OnInitDialog() override;

private:
    QList<CQoBlobItem> m_pictures;
    bool m_readOnly = false;
    CQoImageShow* m_viewer = nullptr;
};
