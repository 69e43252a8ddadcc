#include "documents/DocFrame.h"

#include "documents/DocPrompts.h"
#include "documents/VrlDoc.h"

#include "controls/dialogs/VrlFormView.h"

#include <QCloseEvent>

CQoDocFrame::CQoDocFrame(QWidget* parent) : CQoChildFrm(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void CQoDocFrame::SetDocument(CVrlDoc* doc)
{
    if (m_doc)
        disconnect(m_doc, nullptr, this, nullptr);
    m_doc = doc;
    if (doc) {
        connect(doc, &CVrlDoc::closing, this, [this] {
            m_doc = nullptr;
            close();
        });
    }
}

void CQoDocFrame::GetCommandText(int commandId, int& hide, QString& text)
{
    hide = 0;
    text.clear();
    if (m_doc)
        m_doc->GetCommandTip(commandId, &hide, text);
}

bool CQoDocFrame::OnCommand(int commandId)
{
    if (m_doc && m_doc->OnCommand(commandId))
        return true;
    if (m_doc && commandId == CVrlDoc::TipModeCommand) {
        AskTipDisplayMode(*m_doc);
        return true;
    }
    // A form view is no command target of its own: it routes the command to its focused list
    // or takes it itself.
    if (auto* form = qobject_cast<CVrlFormView*>(View()); form && form->RouteCommand(commandId))
        return true;
    return CQoChildFrm::OnCommand(commandId);
}

bool CQoDocFrame::IsCommandAvailable(int commandId)
{
    if (CQoChildFrm::IsCommandAvailable(commandId))
        return true;
    int hide = 0;
    QString text;
    GetCommandText(commandId, hide, text);
    if (hide)
        return false;
    // The form view knows what its selection allows (a voucher chosen in a list, say).
    if (auto* form = qobject_cast<CVrlFormView*>(View())) {
        bool handled = false;
        if (form->IsCommandEnabled(commandId, &handled))
            return true;
    }
    return m_doc && m_doc->IsCommandEnabled(commandId);
}

void CQoDocFrame::closeEvent(QCloseEvent* event)
{
    if (m_doc) {
        if (!m_doc->SaveModified()) {
            event->ignore();
            return;
        }
        CVrlDoc* doc = m_doc;
        m_doc = nullptr;
        doc->OnCloseDocument();
    }
    CQoChildFrm::closeEvent(event);
}
