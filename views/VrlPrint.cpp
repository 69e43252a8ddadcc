#include "views/VrlPrint.h"

#include "controls/app/CommandIds.h"
#include "controls/app/KelApp.h"
#include "foundation/util/MessageSink.h"
#include "views/PrintConstants.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace {

// The main window stays disabled while pages go out, so no other command starts meanwhile.
class DisabledMainWindow {
public:
    DisabledMainWindow() : m_window(GetKelApp()->GetMainWindow())
    {
        if (m_window && m_window->isEnabled())
            m_window->setEnabled(false);
        else
            m_window = nullptr;
    }
    ~DisabledMainWindow()
    {
        if (m_window)
            m_window->setEnabled(true);
    }

private:
    QWidget* m_window;
};

} // namespace

QString CVrlPrint::JobName()
{
    QWidget* main = GetKelApp()->GetMainWindow();
    return main ? main->windowTitle().left(31) : QString();
}

void CVrlPrint::PreparePrinter(QPrinter& printer)
{
    const QString held = GetKelApp()->HeldPrinter();
    if (!held.isEmpty() && !QPrinterInfo::printerInfo(held).isNull())
        printer.setPrinterName(held);
}

bool CVrlPrint::DoPreparePrinting(QoPrintInfo& info)
{
    if (info.minPage > info.maxPage)
        info.maxPage = info.minPage;
    return ::DoPreparePrinting(info);
}

bool CVrlPrint::OnPreparePrinting(QoPrintInfo& info)
{
    if (!info.preview && !GetKelApp()->CheckModuleRight(0, kPrintRight, 1))
        return false;
    return DoPreparePrinting(info);
}

int CVrlPrint::Print(int commandId)
{
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer);
    QoPrintInfo info;
    info.printer = &printer;
    info.direct = commandId == QoCmd::PrintDirect;
    // A quick print goes to the printer the command line names, or not at all.
    const QString printTo = GetKelApp()->PrintToPrinter();
    if (info.direct && !printTo.isEmpty()) {
        if (QPrinterInfo::printerInfo(printTo).isNull()) {
            QoShowMessage(QStringLiteral("未能启动打印作业。"), QoMsgKind::Error);
            return -1;
        }
        printer.setPrinterName(printTo);
    }
    if (!OnPreparePrinting(info))
        return -1;
    printer.setDocName(JobName());
    int pages = 0;
    {
        DisabledMainWindow disabled;
        pages = PrintPages(*this, printer, info);
    }
    OnEndPrinting(info);
    if (info.startFailed) {
        QoShowMessage(QStringLiteral("未能启动打印作业。"), QoMsgKind::Error);
        return -1;
    }
    return pages;
}
