#pragma once

#include "budget/CYsZb.h"
#include "budget/ZbPageSet.h"
#include "views/QoPrint.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QPaintDevice;

// One line of a printed notice, in device units of the page.
struct QoZbNoticeLine {
    int page = 1;
    // The font of the settings: 0 document number, 1 title, 2 addressee, 3 body, 4 closing, 5 note.
    int font = 0;
    int top = 0;
    // 0 left, 1 centred, 2 right.
    int align = 0;
    QString text;
};

// A rule across the note area, in device units.
struct QoZbNoticeRule {
    int page = 1;
    int y = 0;
    int left = 0;
    int right = 0;
    int width = 1;
};

// Where everything of a notice goes on its pages, computed from the settings and the texts for
// a device resolution before anything is painted.
struct QoZbNoticeLayout {
    int dpiX = 0;
    int dpiY = 0;
    // The settings' lengths in device units.
    int paperWidth = 0;
    int paperLength = 0;
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
    int numberLineTop = 0;
    int titleLineTop = 0;
    int fontHeights[CZbPageSet::kFonts] = {};
    int gap = 0;
    int pages = 0;
    // Every line of every page: the number and signer line, title, addressee, body, closing
    // and the note lines of the last page.
    QList<QoZbNoticeLine> lines;
    QList<QoZbNoticeRule> rules;

    int BottomLimit() const { return paperLength - marginBottom; }
    int LeftEdge() const { return marginLeft; }
    int RightEdge() const { return paperWidth - marginRight; }
    int TextWidth() const { return paperWidth - marginRight - marginLeft; }
    // The lines of a page, in drawing order.
    QList<QoZbNoticeLine> LinesOfPage(int page) const;
};

// The notice (指标文书) of an indicator document printed as a formal document: the formal number
// with the signer on the first page, the title, the addressee, the body, the closing and, at
// the bottom of the last page, the note with its rules. The layout comes from the notice page
// settings of the data file.
// What a batch of notices says on a computer without a printer: where each notice can still be
// previewed or saved as a PDF file.
QString NoPrinterForBatchText();

class CZbPrint : public CQoPrint {
public:
    CZbPrint();
    ~CZbPrint() override;

    // The page settings as loaded (0.1 mm and font heights in 1/100 inch).
    CZbPageSet pageSet;
    // The document whose notice is printed, and its rows.
    CYsZb header;
    QList<CQords> rows;

    void SetDb(CQodbs* db) { m_db = db; }

    // One notice per key ("number" or "number_unit") in the order given: the printer dialog for
    // the first, the rest straight to the printer chosen there. Cancelling the dialog ends the
    // whole batch. Keys whose document is not found are skipped. Without a printer nothing
    // prints and that is said once. The notices printed.
    int PrintDocuments(CQodbs* db, const QString& unit, const QString& month, const QStringList& keys);

    // Pagination, then the printer dialog; false stops the job.
    bool OnPreparePrinting(QoPrintInfo& info) override;
    void OnPrint(QPainter& painter, QoPrintInfo& info) override;
    // Loads and checks the settings, prepares the printer for the paper and lays the notice out
    // for its resolution; the page count becomes the job's last page. False prints nothing.
    bool Paginate(QoPrintInfo& info);
    // Lays the notice out for the resolution (measuring on the device when one is given); the
    // number of pages, -1 when the notice text has too few lines.
    int BuildLayout(int dpiX, int dpiY, const QPaintDevice* device = nullptr);
    const QoZbNoticeLayout& Layout() const { return m_layout; }
    // The pages of the notice on the layout's device; -1 when the text cannot be split.
    int CountPages() const { return m_layout.pages > 0 ? m_layout.pages : -1; }

    // Addressee line, body, issuing-unit line and date line of the notice text; false when the
    // text has too few lines.
    bool SplitNoticeBody(QString& addressee, QString& body, QString& unitLine, QString& dateLine) const;
    // The text broken into lines no wider than the width in the font; the number of lines.
    int WrapText(const QFont& font, int width, bool indent, const QString& text, QStringList& lines,
                 const QPaintDevice* device = nullptr) const;
    // Numbers stay whole, opening brackets do not end a line, closing punctuation does not
    // start one: characters move between the finished line and the rest of its paragraph.
    static void AdjustLineBreak(QString& line, QString& rest);
    // The font k of the settings at its height in device units.
    QFont NoticeFont(int k) const;
    // The width of the text in the font.
    static double MeasureText(const QFont& font, const QString& text, const QPaintDevice* device = nullptr);
    // Draws one line of the layout.
    void DrawLine(QPainter& painter, const QoZbNoticeLine& line) const;

private:
    QoZbNoticeLayout m_layout;
};
