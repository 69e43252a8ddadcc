/*
 * Keeps the pointer to the current application object and gives the base class's default answers.
 * Each registered object remembers the one before it and restores it on destruction, so nested
 * objects must go in reverse order of creation.
 */
#include "controls/app/KelApp.h"

namespace {
CKelApp*& current()
{
    static CKelApp* app = nullptr;
    return app;
}
} // namespace

CKelApp::CKelApp()
    : m_previous(current())
    , m_registered(true)
{
    current() = this;
}

// Leaves m_registered false, so the fallback object never becomes current.
CKelApp::CKelApp(DefaultTag) { }

CKelApp::~CKelApp()
{
    if (m_registered && current() == this)
        current() = m_previous;
}

CQodbs* CKelApp::GetDb()
{
    return nullptr;
}

int CKelApp::GetDbKind()
{
    return 0;
}

int CKelApp::CanExportDocuments()
{
    return 1;
}

int CKelApp::LogEvent(const QString&)
{
    return 1;
}

QString CKelApp::GetRegistryPath()
{
    return QStringLiteral("Software\\verolan");
}

int CKelApp::ShowIncomeTaxDlg(int, QString*)
{
    return 0;
}

int CKelApp::CheckModuleRight(int, int, int)
{
    return 1;
}

void CKelApp::SetPageOrigin(int x, int y)
{
    m_pageOriginX = x;
    m_pageOriginY = y;
}

bool CKelApp::GetDefaultPrinterHandles(const QoPaperRecord& paper, void* extra)
{
    // The printer is looked up once and then held; a later change of the system default is not
    // noticed.
    if (m_heldPrinter.isEmpty()) {
        const QString printer = QoDefaultPrinterName();
        if (printer.isEmpty())
            return false;
        m_heldPrinter = printer;
    }
    // A refused paper leaves no layout held, so nothing prints with the previous paper's.
    m_heldLayout = QoCheckPrinterPaper(paper, m_heldPrinter, extra);
    if (!m_heldLayout)
        return false;
    SetPageOrigin(paper.left, paper.top);
    return true;
}

CKelApp* GetKelApp()
{
    if (current())
        return current();
    // Settings made on the fallback stay there; an application object created later starts with
    // its own defaults.
    static CKelApp fallback{CKelApp::DefaultTag{}};
    return &fallback;
}
