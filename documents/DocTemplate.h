#pragma once

#include "documents/OpenRequest.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CQoChildFrm;
class CVrlDoc;
class QWidget;

// What a document template makes: its document, the frame around a view, and the view.
using QoDocumentMaker = std::function<CVrlDoc*()>;
using QoFrameMaker = std::function<CQoChildFrm*()>;
using QoViewMaker = std::function<QWidget*(CVrlDoc* doc)>;

// One kind of document as the application knows it, under its key: it opens documents for
// function-tree items, for other documents that ask for given conditions, and for the New and
// Open commands of an open document, always in the same order of steps: made, initialised,
// asked for conditions, framed, loaded, shown, logged. Frames are sub-windows of the main
// window's document area.
class CQoDocTemplate {
public:
    static constexpr int kResourceId = 307;

    CQoDocTemplate(QoDocumentMaker document, QoFrameMaker frame, QoViewMaker view, int key, int copiesAllowed);

    int Key() const { return m_key; }
    int CopiesAllowed() const { return m_copiesAllowed; }
    int ModuleId() const { return m_moduleId; }
    void SetModuleId(int module) { m_moduleId = module; }
    // The module flag of the last request opened (the key at first).
    int LastFlag() const { return m_lastFlag; }
    int UntitledCount() const { return m_untitled; }

    // Opens a document for the request in mode 0 (new) or 1 (open); the document given to be
    // replaced closes once the new one is shown. The document, or null.
    CVrlDoc* OpenForRequest(const CQoOpenRequest& request, int mode, bool show, CVrlDoc* replace);
    // Opens a document for the request with conditions given by another document (always in
    // mode 1); refused without the right or when the document does not take the conditions.
    CVrlDoc* OpenWithConditions(const CQoOpenRequest& request, const QStringList& conditions, bool show);

    // A new document of the kind, bound to nothing yet; the caller owns it.
    CVrlDoc* CreateDocument() const;
    // The frame with its view for the document, in the document area when there is one.
    CQoChildFrm* CreateNewFrame(CVrlDoc* doc);
    // Frame, load and show the document; the document, or null when it was discarded.
    CVrlDoc* CreateFrameAndShow(int mode, CVrlDoc* doc, bool show);

private:
    void takeRequest(CVrlDoc* doc, const CQoOpenRequest& request);
    static void discard(CVrlDoc* doc);

    QoDocumentMaker m_makeDocument;
    QoFrameMaker m_makeFrame;
    QoViewMaker m_makeView;
    int m_key;
    int m_copiesAllowed;
    int m_moduleId = 0;
    int m_lastFlag;
    int m_untitled = 0;
};

// ---- What a higher layer installs ----
// The view and the frame of a template that names none: the table views install theirs; without
// them a document shows in a read-only stand-in view and a plain document frame.
void SetDefaultViewMaker(QoViewMaker maker);
void SetDefaultFrameMaker(QoFrameMaker maker);

// ---- The application's templates ----
// Adds the template unless one with its key is registered already; false then (and the new
// one is dropped).
bool AddDocTemplate(std::unique_ptr<CQoDocTemplate> docTemplate);
// The registered template of the key, or null.
CQoDocTemplate* FindTemplate(int key);
// Forgets every template (the application's end, and tests).
void ClearDocTemplates();

// The document of the function-tree item (flag, template 0) opened for the conditions, or null.
CVrlDoc* OpenFormDocument(int flag, const QStringList& conditions);
// The document of the template with the key opened directly for the conditions, or null.
CVrlDoc* OpenDocumentForKey(int key, const QString& title, const QStringList& conditions);
