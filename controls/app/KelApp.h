#pragma once

#include "controls/app/PrintHooks.h"

#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class CQodbs;

// The application base. The program creates one object of its application class (derived
// from this) beside its QApplication; the object registers itself as the current application
// for the run, and the common controls reach it through GetKelApp. It keeps the few settings
// that controls read and the virtual operations through which the controls reach the data
// file, the settings path, the operation log and the rights check without knowing the modules.
class CKelApp {
public:
    CKelApp();
    virtual ~CKelApp();
    CKelApp(const CKelApp&) = delete;
    CKelApp& operator=(const CKelApp&) = delete;

    // The open connection; none in the base.
    virtual CQodbs* GetDb();
    virtual int GetDbKind();
    virtual int CanExportDocuments();
    // Writes an operation-log line; the base only answers 1.
    virtual int LogEvent(const QString& text);
    // The settings path below which every remembered value of the controls lives.
    virtual QString GetRegistryPath();
    // The salary income-tax calculator; the base has none and answers 0.
    virtual int ShowIncomeTaxDlg(int writable, QString* text);
    // Nonzero when the current operator holds the right; the base allows everything.
    virtual int CheckModuleRight(int moduleId, int rightCode, int showMessage);

    // The left and top margins of the paper last prepared, in tenths of a millimetre; the print
    // classes take them as the page origin.
    int PageOriginX() const { return m_pageOriginX; }
    int PageOriginY() const { return m_pageOriginY; }
    void SetPageOrigin(int x, int y);

    // The printer chosen for printing; empty means the default printer.
    QString PrinterName() const { return m_printerName; }
    void SetPrinterName(const QString& name) { m_printerName = name; }

    int RecentMenuItemNum() const { return m_recentMenuItemNum; }
    void SetRecentMenuItemNum(int n) { m_recentMenuItemNum = n; }
    // Nonzero: dialogs and typed edits switch the input method.
    int ImeAutoChange() const { return m_imeAutoChange; }
    void SetImeAutoChange(int on) { m_imeAutoChange = on; }
    // Milliseconds before a dialog's tooltip shows.
    int ToolTipWaitTime() const { return m_toolTipWaitTime; }
    void SetToolTipWaitTime(int ms) { m_toolTipWaitTime = ms; }

    // The program's main window, once the shell has made one.
    QWidget* GetMainWindow() const { return m_mainWindow; }
    void SetMainWindow(QWidget* window) { m_mainWindow = window; }

    // Makes sure the application holds the default printer, then has the printing subsystem
    // build the page layout of the paper on it and keeps it; the paper's left and top margins
    // become the page origin. False without a printer or when the printer refuses the paper.
    bool GetDefaultPrinterHandles(const QoPaperRecord& paper, void* extra = nullptr);
    // The printer the command line asks quick prints to go to ("--print-to"); empty when none.
    QString PrintToPrinter() const { return m_printToPrinter; }
    void SetPrintToPrinter(const QString& name) { m_printToPrinter = name; }
    // The printer held since the first GetDefaultPrinterHandles; empty before.
    QString HeldPrinter() const { return m_heldPrinter; }
    // The page layout built by the last successful GetDefaultPrinterHandles.
    std::optional<QPageLayout> HeldPageLayout() const { return m_heldLayout; }

private:
    struct DefaultTag {};
    explicit CKelApp(DefaultTag);
    friend CKelApp* GetKelApp();

    int m_pageOriginX = 0;
    int m_pageOriginY = 0;
    QString m_printerName;
    QString m_printToPrinter;
    int m_recentMenuItemNum = 6;
    int m_imeAutoChange = 0;
    int m_toolTipWaitTime = 2000;
    QPointer<QWidget> m_mainWindow;
    QString m_heldPrinter;
    std::optional<QPageLayout> m_heldLayout;
    CKelApp* m_previous = nullptr;
    bool m_registered = false;
};

// The current application object: the one the program created, or a plain base object with
// the default settings while none exists (so controls work in tests and tools).
CKelApp* GetKelApp();
