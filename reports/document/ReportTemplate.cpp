/*
 * Builds the report template and opens reports through it. OpenReportDocument looks up the
 * registered template and hands it to OpenReport, which makes the document and its frame, sets
 * database and key, loads or starts the report, and shows the window. A step that fails removes
 * what was made before it and returns null.
 */
#include "reports/document/ReportTemplate.h"

#include "controls/app/CQoChildFrm.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/util/MessageSink.h"
#include "reports/document/CQobbChildFrm.h"
#include "reports/document/CQobbDoc.h"
#include "reports/document/CQobbView.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

std::unique_ptr<CQoDocTemplate> MakeReportTemplate()
{
    return std::make_unique<CQoDocTemplate>(
        [] { return new CQobbDoc; }, [] { return new CQobbChildFrm; },
        [](CVrlDoc* doc) -> QWidget* {
            // A document of another class gets no view, because the view is built on a CQobbDoc.
            auto* report = qobject_cast<CQobbDoc*>(doc);
            return report ? new CQobbView(report) : nullptr;
        },
        CQobbDoc::kTemplateKey, 1);
}

CQobbDoc* OpenReport(CQoDocTemplate& docTemplate, int reportNo, const QString& subNo, const QString& unit,
                     const QString& host, bool readOnly, bool visible)
{
    CVrlDoc* made = docTemplate.CreateDocument();
    auto* doc = qobject_cast<CQobbDoc*>(made);
    if (!doc) {
        // Frees a document of the wrong class; deleting null does nothing.
        delete made;
        QoShowMessage(QStringLiteral("没有安装报表处理模块！"), QoMsgKind::Error);
        return nullptr;
    }
    CQoChildFrm* frame = docTemplate.CreateNewFrame(doc);
    if (!frame) {
        delete doc;
        QoShowMessage(QStringLiteral("无法创建空文档。"), QoMsgKind::Error);
        return nullptr;
    }
    if (CQoApp* app = GetQoApp())
        doc->SetDb(app->GetDb());
    // Database and key must be set before the load below, which depends on them.
    doc->SetReportKey(reportNo, subNo, unit, host, readOnly);
    bool opened = false;
    if (reportNo < 0) {
        doc->SetTitle();
        opened = doc->OnNewDocument() != 0;
    } else {
        CQoWaitWnd wait;
        opened = doc->OnOpenDocument();
        wait.Hide();
        if (opened)
            doc->SetTitle();
    }
    if (!opened) {
        // Frames go before the document, because their views were built on it.
        for (QWidget* f : doc->Frames())
            delete f;
        delete doc;
        return nullptr;
    }
    // Loading can turn an editable request into a read-only report, so the flag is passed on only
    // now.
    doc->SetReadOnlyFlag(doc->IsReadOnly());
    if (visible)
        frame->show();
    // A new report asks for its rows and columns over its own window.
    if (auto* view = qobject_cast<CQobbView*>(doc->FindView()))
        view->OnInitialUpdate();
    return doc;
}

CQobbDoc* OpenReportDocument(int reportNo, const QString& subNo, const QString& unit, const QString& host,
                             bool readOnly)
{
    CQoDocTemplate* docTemplate = FindTemplate(CQobbDoc::kTemplateKey);
    if (!docTemplate) {
        QoShowMessage(QStringLiteral("没有安装报表处理模块！"), QoMsgKind::Error);
        return nullptr;
    }
    return OpenReport(*docTemplate, reportNo, subNo, unit, host, readOnly, true);
}
