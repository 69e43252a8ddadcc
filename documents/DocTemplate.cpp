/*
 * Registers document templates by key and opens documents through them. Both ways of opening
 * create the document, hand it the request, initialise it and settle conditions and unit, then
 * meet in CreateFrameAndShow, which builds the frame and view and loads the data. A failure after
 * the document exists runs AfterOpen, discards the document with its frames and returns null, so
 * callers must not keep a pointer from a failed opening.
 */
#include "documents/DocTemplate.h"

#include "documents/DocFrame.h"
#include "documents/DocStandInView.h"
#include "documents/FormDataType.h"
#include "documents/VrlDoc.h"
#include "foundation/util/MessageSink.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "shell/QoDTTree.h"
#include "shell/QoLog.h"
#include "shell/QoMainFrm.h"

#include <QMdiArea>

#include <vector>

namespace {

constexpr int kLogNew = 13;
constexpr int kLogOpen = 14;

// A static inside the function is built on first use, so templates can be added whatever the order
// in which other static objects start.
std::vector<std::unique_ptr<CQoDocTemplate>>& registry()
{
    static std::vector<std::unique_ptr<CQoDocTemplate>> templates;
    return templates;
}

void refreshFunctionTree()
{
    if (CQoDTTree* tree = GetFunctionTree())
        tree->OnRefresh();
}

} // namespace

CQoDocTemplate::CQoDocTemplate(QoDocumentMaker document, QoFrameMaker frame, QoViewMaker view, int key,
                               int copiesAllowed)
    : m_makeDocument(std::move(document))
    , m_makeFrame(std::move(frame))
    , m_makeView(std::move(view))
    , m_key(key)
    , m_copiesAllowed(copiesAllowed)
    , m_lastFlag(key)
{
}

CVrlDoc* CQoDocTemplate::CreateDocument() const
{
    CVrlDoc* doc = m_makeDocument ? m_makeDocument() : nullptr;
    // The document knows its template before InitDocument or any loading runs.
    if (doc)
        doc->SetDocTemplate(const_cast<CQoDocTemplate*>(this));
    return doc;
}

void CQoDocTemplate::discard(CVrlDoc* doc)
{
    // Deleting a frame sends no close event, so the operator is not asked to save a document that
    // never finished opening.
    for (QWidget* frame : doc->Frames())
        delete frame;
    delete doc;
}

void CQoDocTemplate::takeRequest(CVrlDoc* doc, const CQoOpenRequest& request)
{
    // The template remembers the module and flag of its latest request; until the first one the
    // flag equals the key.
    m_moduleId = request.module;
    m_lastFlag = request.flag;
    doc->SetModuleNumber(request.module);
    doc->SetRequest(request);
    doc->SetDocKey(request.flag);
}

CVrlDoc* CQoDocTemplate::OpenForRequest(const CQoOpenRequest& request, int mode, bool show, CVrlDoc* replace)
{
    CVrlDoc* doc = CreateDocument();
    if (!doc) {
        QoShowMessage(QStringLiteral("无法创建空文档。"), QoMsgKind::Error);
        return nullptr;
    }
    takeRequest(doc, request);
    doc->SetOpenMode(mode);
    doc->SetConditionsGiven(0);
    doc->InitDocument();
    // Declined conditions end the opening without a message here; the function tree is refreshed
    // instead.
    if (!doc->AskConditions(mode)) {
        doc->AfterOpen();
        discard(doc);
        refreshFunctionTree();
        return nullptr;
    }
    // Falls back to the document's own unit code, but leaves a unit chosen along with the
    // conditions untouched.
    if (!doc->IsUnitChosen())
        doc->SetUnit(doc->GetUnitCode());
    // The mode is read back from the document, so a change made while asking counts. On failure
    // the document has already been deleted and must not be used.
    if (!CreateFrameAndShow(doc->OpenMode(), doc, show))
        return nullptr;
    // The old document closes after the new one is up, so a failed opening leaves it in place.
    if (replace && replace != doc)
        replace->OnCloseDocument();
    doc->AfterOpen();
    return doc;
}

CVrlDoc* CQoDocTemplate::OpenWithConditions(const CQoOpenRequest& request, const QStringList& conditions, bool show)
{
    CVrlDoc* doc = CreateDocument();
    if (!doc) {
        QoShowMessage(QStringLiteral("无法创建空文档。"), QoMsgKind::Error);
        return nullptr;
    }
    takeRequest(doc, request);
    doc->SetOpenMode(1);
    doc->SetConditionsGiven(1);
    doc->InitDocument();
    if (!request.rightGranted) {
        doc->AfterOpen();
        QoShowMessage(QStringLiteral("你没有“%1”的访问权限！").arg(request.caption), QoMsgKind::Error);
        discard(doc);
        return nullptr;
    }
    // Takes the conditions from the caller where OpenForRequest asks the operator; a refusal is
    // therefore reported as an error.
    if (!doc->ApplyConditions(conditions)) {
        doc->AfterOpen();
        QoShowMessage(QStringLiteral("无法打开指定的“%1”！").arg(request.caption), QoMsgKind::Error);
        discard(doc);
        return nullptr;
    }
    if (!doc->IsUnitChosen())
        doc->SetUnit(doc->GetUnitCode());
    return CreateFrameAndShow(doc->OpenMode(), doc, show);
}

static QoViewMaker& defaultViewMaker()
{
    static QoViewMaker maker;
    return maker;
}

static QoFrameMaker& defaultFrameMaker()
{
    static QoFrameMaker maker;
    return maker;
}

void SetDefaultViewMaker(QoViewMaker maker)
{
    defaultViewMaker() = std::move(maker);
}

void SetDefaultFrameMaker(QoFrameMaker maker)
{
    defaultFrameMaker() = std::move(maker);
}

CQoChildFrm* CQoDocTemplate::CreateNewFrame(CVrlDoc* doc)
{
    // The template's own maker comes first, then the default one, then a plain CQoDocFrame. A
    // maker that returns null is not followed by the next choice: the opening fails.
    CQoChildFrm* frame = m_makeFrame         ? m_makeFrame()
                         : defaultFrameMaker() ? defaultFrameMaker()()
                                               : new CQoDocFrame;
    if (!frame)
        return nullptr;
    if (auto* docFrame = qobject_cast<CQoDocFrame*>(frame))
        docFrame->SetDocument(doc);
    // A frame with keys of its own (the voucher's F11, Ctrl+PageDown …) keeps them.
    if (frame->AcceleratorId() == 0)
        frame->SetAcceleratorId(kResourceId);
    // The same order of choice as for the frame, but a null view is accepted and leaves the frame
    // without one.
    QWidget* view = m_makeView ? m_makeView(doc) : defaultViewMaker() ? defaultViewMaker()(doc) : MakeStandInView(doc);
    if (view) {
        frame->SetView(view);
        doc->AddView(view);
    }
    doc->AddFrame(frame);
    CQoApp* app = GetQoApp();
    // Without a main window the frame is not placed in a document area.
    if (auto* main = qobject_cast<CQoMainFrm*>(app ? app->GetMainWindow() : nullptr))
        main->MdiArea()->addSubWindow(frame);
    return frame;
}

CVrlDoc* CQoDocTemplate::CreateFrameAndShow(int mode, CVrlDoc* doc, bool show)
{
    CQoChildFrm* frame = CreateNewFrame(doc);
    if (!frame) {
        QoShowMessage(QStringLiteral("无法创建空文档。"), QoMsgKind::Error);
        doc->AfterOpen();
        discard(doc);
        return nullptr;
    }
    doc->SetTitle();
    if (doc->OnNewDocument()) {
        // Counted once OnNewDocument agrees, even if loading then fails.
        ++m_untitled;
        doc->BeforeLoad();
        if (doc->LoadData()) {
            // The body is filled after the data is loaded, and the views are updated after both,
            // so that they draw finished rows.
            doc->FillBody(mode);
            doc->AfterLoad();
            doc->SetReadOnlyFlag(doc->IsReadOnly());
            for (QWidget* view : doc->Views()) {
                // Views are held as plain widgets, so the method is looked up by name; a view that
                // does not declare it as a slot or invokable is passed over.
                if (view->metaObject()->indexOfMethod("OnInitialUpdate()") >= 0)
                    QMetaObject::invokeMethod(view, "OnInitialUpdate");
            }
            if (show)
                frame->show();
            WriteQoLog(doc->Db(), 0, mode == 0 ? kLogNew : kLogOpen,
                       QStringLiteral("%1文档：%2").arg(mode == 0 ? QStringLiteral("新建") : QStringLiteral("打开"),
                                                         doc->Request().caption));
            return doc;
        }
    }
    // Reached when OnNewDocument or LoadData refuses; no message is shown at this point.
    doc->AfterOpen();
    discard(doc);
    return nullptr;
}

bool AddDocTemplate(std::unique_ptr<CQoDocTemplate> docTemplate)
{
    // The first template of a key stays; a refused duplicate is destroyed with the parameter that
    // owns it.
    if (!docTemplate || FindTemplate(docTemplate->Key()))
        return false;
    registry().push_back(std::move(docTemplate));
    return true;
}

CQoDocTemplate* FindTemplate(int key)
{
    for (const auto& t : registry()) {
        if (t->Key() == key)
            return t.get();
    }
    return nullptr;
}

void ClearDocTemplates()
{
    // Destroys the templates, so pointers obtained from FindTemplate are invalid afterwards.
    registry().clear();
}

CVrlDoc* OpenFormDocument(int flag, const QStringList& conditions)
{
    // The flag finds the entry, and the entry's key then finds the template. An entry without
    // icon, right or document mark gives null without a message.
    const CQoOpenRequest* item = FindEntry(flag, 0);
    if (!item || !item->icon || !item->rightGranted || !item->documentItem)
        return nullptr;
    CQoDocTemplate* docTemplate = FindTemplate(item->key);
    return docTemplate ? docTemplate->OpenWithConditions(*item, conditions, true) : nullptr;
}

CVrlDoc* OpenDocumentForKey(int key, const QString& title, const QStringList& conditions)
{
    CQoDocTemplate* docTemplate = FindTemplate(key);
    if (!docTemplate)
        return nullptr;
    CQoOpenRequest request;
    // No entry is looked up here: the module is the one the template reports, and the key serves
    // as flag too.
    request.module = docTemplate->ModuleId();
    request.key = key;
    request.flag = key;
    request.number = 0;
    request.caption = title;
    request.icon = 129;
    request.noNew = 1;
    return docTemplate->OpenWithConditions(request, conditions, true);
}
