#pragma once

#include "controls/app/CommandTarget.h"
#include "controls/dialogs/QoDlg.h"
#include "controls/dialogs/QoImageRecords.h"
#include "foundation/records/CBlob.h"

#include <QGroupBox>
#include <QList>
#include <QString>

#include <functional>

class CQoPdf;
class CQoScan;
class QMenu;

// Prints one attachment in a display mode; views installs it (the print job lives there).
using QoImagePrinter = std::function<void(QWidget* parent, const CQoBlobItem& item, int displayMode)>;
QoImagePrinter SetQoImagePrinter(QoImagePrinter printer);

// The viewer of an object's pictures, laid over its group box: it pages through the host's
// list, draws a picture stretched (mode 1) or in proportion (4), shows PDF attachments in a
// PDF window when collecting them is on, and, when the host allows changes, adds, replaces and
// deletes pictures taken from a file, the scanner or the camera. Its choices are kept in the
// settings ("ImageMode", "ImageFrom", "ImageDocType", and the last file in "ImagePatrh").
class CQoImageShow : public QGroupBox, public CQoCmdTarget {
    Q_OBJECT
public:
    enum Source { FromFile = 0, FromScanner = 1, FromCamera = 2 };

    explicit CQoImageShow(const QString& title = QString(), QWidget* parent = nullptr);
    ~CQoImageShow() override;

    // The host's list (not owned; null for none).
    void SetPictures(QList<CQoBlobItem>* pictures) { m_pictures = pictures; }
    QList<CQoBlobItem>* Pictures() const { return m_pictures; }
    int CurrentIndex() const { return m_index; }
    void SetCurrentIndex(int index) { m_index = index; }
    bool IsEditable() const { return m_editable; }
    void SetEditable(bool on) { m_editable = on; }
    int DisplayMode() const { return m_mode; }
    // Only the two modes the drawing knows, 1 stretched and 4 in proportion, replace the one
    // the operator chose last; any other value (a host with no choice of its own) keeps it.
    void SetDisplayMode(int mode)
    {
        if (mode == 1 || mode == 4)
            m_mode = mode;
    }
    int PictureSource() const { return m_from; }
    // Bit 1: PDF attachments are collected and shown.
    int DocTypeFlags() const { return m_docType; }
    // The lowest index paging reaches: -1 (nothing shown) in a box, 0 in the zoom window.
    int MinimumIndex() const { return m_inZoomWindow ? 0 : -1; }
    void SetInZoomWindow(bool on) { m_inZoomWindow = on; }
    bool IsInZoomWindow() const { return m_inZoomWindow; }

    bool HasCurrentPicture() const;
    // The text painted in place of a picture ("图片", or the extension and "文档").
    QString PlaceholderText() const;
    void ShowCurrentPicture();
    // Enables the host's buttons 2020 to 2024 and 2026.
    void UpdateViewerButtons();
    // Makes the PDF window when PDF collecting is on and it does not exist yet.
    void CreatePdfWindow();
    CQoPdf* PdfWindow() const { return m_pdf; }
    // The area inside the frame, below its title.
    QRect DrawingRect() const;

    // Where new pictures come from; a test answers in place of the file dialog. Empty: none.
    using FileChooser = std::function<QString(const QString& extension, bool open)>;
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    // The context menu as it is shown: commands trimmed, the current choices checked.
    void FillContextMenu(QMenu* menu);

    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;
    bool IsPictureViewer() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A double click opens the larger copy (43050), outside that copy itself.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool inList() const;
    bool currentIsPdf() const;
    // An item read from a chosen file; false when none was chosen or it cannot be read.
    bool readItem(CQoBlobItem& item);
    // An item from the picture source; false when none came. The scanner's comes later.
    bool takeItem(int commandId, CQoBlobItem& item);
    void startScan(int commandId);
    void scanFinished(int serial, const QString& error);
    void putItem(int commandId, const CQoBlobItem& item);
    void chooseScanner();
    void zoom();
    QString chooseFile(const QString& extension, bool open);
    void changed();

    QList<CQoBlobItem>* m_pictures = nullptr;
    int m_index = 0;
    int m_mode = 1;
    int m_from = FromFile;
    int m_docType = 0;
    bool m_editable = false;
    bool m_inZoomWindow = false;
    FileChooser m_chooser;
    CQoPdf* m_pdf = nullptr;
    CQoScan* m_scan = nullptr;
    int m_scanCommand = 0;
    // The scan being waited for; an answer with another number is dropped.
    int m_scanSerial = 0;
};

// "图片显示": a larger viewer over the same list, paged with "<<" and ">>", never below the first
// picture; "另存为外部文件" saves the current one. A display mode other than 1 or 4 leaves the
// one the operator chose last.
class CQoImageShowDlg : public CQoDlg {
    Q_OBJECT
public:
    CQoImageShowDlg(QList<CQoBlobItem>* pictures, int index, int displayMode, bool editable,
                    QWidget* parent = nullptr);
    CQoImageShow* Viewer() const { return m_viewer; }

protected:
    void OnInitDialog() override;

private:
    CQoImageShow* m_viewer;
};
