/*
 * Runs one print job on a printer, in the preview or into a PDF file, with a subclass supplying
 * the pages. Print picks the printer, lets the job prepare itself, sends the pages while the main
 * window is disabled and then ends the job. Preview and PDF output hand the same job to other
 * functions of the print loop. When the preparation reports that there is no printer, the operator
 * can choose one of those two instead.
 */
#include "views/VrlPrint.h"

#include "controls/app/CommandIds.h"
#include "controls/app/KelApp.h"
#include "controls/app/SaveAs.h"
#include "controls/dialogs/MsgDlg.h"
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
        // The window is remembered only if this object disabled it, so one that was already
        // disabled stays so afterwards.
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
    // A held printer the system no longer knows is passed over, and the default stays.
    const QString held = GetKelApp()->HeldPrinter();
    if (!held.isEmpty() && !QPrinterInfo::printerInfo(held).isNull())
        printer.setPrinterName(held);
}

bool CVrlPrint::DoPreparePrinting(QoPrintInfo& info)
{
    // An empty range, such as 1 to 0, becomes the single page 1.
    if (info.minPage > info.maxPage)
        info.maxPage = info.minPage;
    // The scope operator picks the print loop's function; without it the method would call itself.
    return ::DoPreparePrinting(info);
}

bool CVrlPrint::OnPreparePrinting(QoPrintInfo& info)
{
    if (!info.preview && !GetKelApp()->CheckModuleRight(0, kPrintRight, 1))
        return false;
    return DoPreparePrinting(info);
}

int CVrlPrint::Preview(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer);
    QoPrintInfo info;
    return RunPrintPreview(*this, printer, info, parent ? parent : GetKelApp()->GetMainWindow());
}

int CVrlPrint::SaveAsPdf(const QString& path)
{
    QoPrintInfo info;
    return RunPrintToPdf(*this, path, info);
}

void CVrlPrint::OfferPreviewOrPdf()
{
    ::OfferPreviewOrPdf(*this, outputTitle, [this] { Preview(); });
}

void OfferPreviewOrPdf(CQoPrintJob& job, const QString& outputTitle, const std::function<void()>& preview)
{
    const int choice = ShowMsgDlg(3, NoPrinterText(), QStringLiteral("&V.打印预览\n&F.另存为PDF\n&X.取消"));
    if (choice == 0) {
        preview();
        return;
    }
    // Choices follow the button order: 1 is the PDF, and anything else ends without output.
    if (choice != 1)
        return;
    const QString title = outputTitle.isEmpty() ? CVrlPrint::JobName() : outputTitle;
    QString path = title;
    int type = QoSaveAsPdf, chosen = QoSaveAsPdf;
    if (!AskSaveAsFile(path, &type, &chosen, {QoSaveAsPdf}, GetKelApp()->GetMainWindow()))
        return;
    CQoExportFile file(path);
    if (!file.IsOpen()) {
        QoShowMessage(QStringLiteral("创建“%1”失败！").arg(path), QoMsgKind::Error);
        return;
    }
    // A file only when pages were written; the user's file stays as it was otherwise.
    QoPrintInfo info;
    if (RunPrintToPdf(job, file.WritePath(), info) > 0)
        file.CommitAndLog(title);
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
    info.offerWithoutPrinter = true;
    if (!OnPreparePrinting(info)) {
        // Only a missing printer brings the offer; a refused right or a cancelled dialog just
        // returns -1.
        if (info.noPrinter)
            OfferPreviewOrPdf();
        return -1;
    }
    printer.setDocName(JobName());
    int pages = 0;
    {
        DisabledMainWindow disabled;
        pages = PrintPages(*this, printer, info);
    }
    // The main window is released again by now. This runs even if the job failed to start, but not
    // when the preparation refused it.
    OnEndPrinting(info);
    if (info.startFailed) {
        QoShowMessage(QStringLiteral("未能启动打印作业。"), QoMsgKind::Error);
        return -1;
    }
    return pages;
}
