#pragma once

#include "views/tests/FakePrinter.h"
#include "views/tests/FakeTableDoc.h"

#include "controls/app/KelApp.h"
#include "controls/app/PrintHooks.h"
#include "controls/dialogs/MsgDlg.h"
#include "controls/export/PdfPrinter.h"
#include "foundation/util/MessageSink.h"
#include "views/PrintLoop.h"
#include "views/ViewDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

// An application whose rights can be taken away one by one.
class CRightsApp : public CKelApp {
public:
    int CheckModuleRight(int moduleId, int rightCode, int showMessage) override
    {
        asked << rightCode;
        if (!denied.contains(rightCode))
            return 1;
        if (showMessage)
            QoShowMessage(QStringLiteral("您没有权限！"), QoMsgKind::Error);
        return 0;
    }
    QSet<int> denied;
    QList<int> asked;
};

// The table view with a fixed number of body rows on a printed page (0: as laid out), recording
// every page it prints as (row page, column page) and the first body row.
class CPrintTestView : public CTestFormView {
public:
    using CTestFormView::CTestFormView;
    int RowCount(bool printing, int height = -1) override
    {
        if (printing && rowsPerPage > 0)
            return rowsPerPage;
        return CTestFormView::RowCount(printing, height);
    }
    void OnPrint(QPainter& painter, QoPrintInfo& info) override
    {
        pages << qMakePair(PrintRowPage(), PrintColumnPage());
        CTestFormView::OnPrint(painter, info);
    }
    int rowsPerPage = 0;
    QList<QPair<int, int>> pages;
};

// The print dialog and the preview answered without windows: the printout goes to a PDF file,
// the range is the one the test chooses (0: all pages).
class PrintDialogsScope {
public:
    explicit PrintDialogsScope(const QString& pdf) : pdfPath(pdf)
    {
        QoPrintDialogs dialogs;
        dialogs.printDialog = [this](QoPrintInfo& info) {
            ++shown;
            offered = info.maxPage;
            info.printer->setOutputFormat(QPrinter::PdfFormat);
            info.printer->setOutputFileName(pdfPath);
            info.fromPage = from > 0 ? from : info.minPage;
            info.toPage = to > 0 ? to : info.maxPage;
            return !cancel;
        };
        dialogs.preview = [this](QPrinter& printer, const std::function<void(QPrinter*)>& paint, QWidget*) {
            ++previews;
            if (previewPaint)
                previewPaint(printer, paint);
        };
        m_old = SetQoPrintDialogs(dialogs);
        m_oldRunner = SetQoDialogRunner([this](QDialog* dialog) {
            ++dialogRuns;
            return dialogAnswer ? dialogAnswer(dialog) : int(QDialog::Accepted);
        });
    }
    ~PrintDialogsScope()
    {
        SetQoPrintDialogs(m_old);
        SetQoDialogRunner(m_oldRunner);
    }

    QString pdfPath;
    int from = 0;
    int to = 0;
    bool cancel = false;
    int shown = 0;
    int offered = 0;
    int previews = 0;
    int dialogRuns = 0;
    std::function<int(QDialog*)> dialogAnswer;
    std::function<void(QPrinter&, const std::function<void(QPrinter*)>&)> previewPaint;

    // The preview paints its pages onto the PDF printer as the preview window paints them:
    // their count goes into previewPages and, given a path, the pages into that file.
    void KeepPreviewPages(const QString& path = QString())
    {
        previewPaint = [this, path](QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
            CQoPdfPrinter pages;
            pages.setPageLayout(printer.pageLayout());
            paint(&pages);
            previewPages = pages.PageCount();
            if (!path.isEmpty())
                pages.SaveTo(path);
        };
    }
    int previewPages = 0;

private:
    QoPrintDialogs m_old;
    QoDialogRunner m_oldRunner;
};

// The choice a print offers without a printer (NoPrinterText with "打印预览", "另存为PDF" and
// cancel), answered with `choice` (0 the preview, 1 the PDF file); the texts offered are kept.
class NoPrinterOfferScope {
public:
    NoPrinterOfferScope()
        : m_old(SetQoMsgDlgHandler([this](const QoMsgDlgRequest& request) {
              offers << request.text;
              return choice;
          }))
    {
    }
    ~NoPrinterOfferScope() { SetQoMsgDlgHandler(m_old); }

    int choice = 0;
    QStringList offers;

private:
    QoMsgDlgHandler m_old;
};

// The number of pages of a PDF file by pdfinfo; -1 when it cannot be read.
inline int PdfPageCount(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The page size line of pdfinfo ("842 x 595 pts (A4)"); empty when it cannot be read.
inline QString PdfPageSize(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([^\\n]+)"))
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The text of a PDF file by pdftotext without blanks: full-width digits and the radical forms
// some fonts map their characters to are made plain.
inline QString PdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    text.replace(QChar(0x2EDA), QChar(0x9875)); // the radical form of 页
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}
