#pragma once

#include "documents/DocFrame.h"
#include "documents/VrlDoc.h"

#include <QList>

class CQoToolBar;
class QKeyEvent;
class QSplitter;

// The buttons of a frame's toolbar by the frame's resource id, in order; 0 is a separator.
void RegisterFrameToolBar(int resourceId, const QList<int>& commands);
QList<int> LoadFrameToolBar(int resourceId);

// The frame of a table document: its own toolbar (command 43214 "工具栏" shows and hides it) and
// the accelerator table of its resource id. Its command prompts come from the document.
class CFormChildFrm : public CQoDocFrame {
    Q_OBJECT
public:
    explicit CFormChildFrm(int resourceId, QWidget* parent = nullptr);

    int ResourceId() const { return m_resourceId; }
    CQoToolBar* ToolBar() const { return m_toolBar; }

    // Refreshes the document's read-only flag before the buttons are set up.
    void SetupToolBar(QToolBar* toolbar) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_resourceId;
    CQoToolBar* m_toolBar;
    bool m_loaded = false;
};

// The same frame for views that handle the editing keys themselves: Delete, Ctrl+F, H, A, R, X,
// C, V, Z and Insert and Shift+Insert reach the view even where the frame's accelerators map
// them. Module views that split the frame put their panes in the splitter.
class CFormChildFrm1 : public CFormChildFrm {
    Q_OBJECT
public:
    explicit CFormChildFrm1(int resourceId, QWidget* parent = nullptr);
    ~CFormChildFrm1() override;

    QSplitter* Splitter() const { return m_splitter; }
    void SetSplitter(QSplitter* splitter) { m_splitter = splitter; }

    // Whether the key is one the view keeps from the frame's accelerators.
    static bool IsViewKey(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSplitter* m_splitter = nullptr;
};
