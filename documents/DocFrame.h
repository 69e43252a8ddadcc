#pragma once

#include "controls/app/CQoChildFrm.h"

#include <QPointer>

class CVrlDoc;

// The frame of a document in the main window's document area: its toolbar texts come from the
// document's command prompts, and closing it asks the document first, which then closes with
// all its frames.
class CQoDocFrame : public CQoChildFrm {
    Q_OBJECT
public:
    explicit CQoDocFrame(QWidget* parent = nullptr);

    // The frame closes when the document does.
    void SetDocument(CVrlDoc* doc);
    CVrlDoc* Document() const { return m_doc; }

    void GetCommandText(int commandId, int& hide, QString& text) override;
    bool OnCommand(int commandId) override;
    bool IsCommandAvailable(int commandId) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<CVrlDoc> m_doc;
};
