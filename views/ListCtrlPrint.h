#pragma once

#include "controls/app/CtrlFonts.h"
#include "controls/dialogs/QoDlg.h"
#include "controls/lists/ListPrint.h"
#include "views/QoPrint.h"

#include <QFont>
#include <QStringList>

class CQodbs;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// The page settings of list and grid printing, kept per list (the settings number) and printer
// as list 9002 of SysPrtCs. Lengths in tenths of a millimetre, font heights in hundredths of an
// inch; a landscape page holds its landscape width and length.
struct CListCtrlPageSet {
    enum { Title = 0, Header = 1, Footer = 2, Body = 3 };

    CListCtrlPageSet();

    QString title, header, footer = QStringLiteral("   第 %0/%1 页");
    // Title, header, footer and list fonts with their text colours (COLORREF numbers).
    QoLogFont fonts[4];
    int colours[4] = {0, 0, 0, 0};
    // Title band, header line, footer line, list row.
    int heights[4] = {120, 80, 80, 80};
    // Left, top, right, bottom.
    int margins[4] = {200, 200, 200, 200};
    int paperWidth = 2100;
    int paperLength = 2970;
    int orientation = 0;
    int number = 0;

    // Applies the stored rows of the printer; their number, -1 on a database error.
    int Load(CQodbs* db, const QString& printer);
    // Replaces the stored rows of the printer; the caller holds the transaction.
    bool Save(CQodbs* db, const QString& printer) const;

    // The font to draw with, its height made pixels of a device of the given resolution.
    QFont Font(int which, double dpi) const;
    // The settings as the exports read them.
    QoListPageSettings ToListSettings() const;
};

// "%0" becomes the page, "%1" the page count; any other "%" and the character after it stay.
QString ExpandPageNumbers(const QString& line, int pageCount, int page);
// The parts of a text between CR LF; the last part always counts.
void SplitCrLf(const QString& text, QStringList& lines);

// Prints a list or a grid as a ruled table: title, header lines, the column captions and the
// rows, footer lines with the page numbers, paginated to the paper of its page settings on the
// current printer. The columns share the printable width in their screen proportions.
class CListCtrlPrint : public CQoPrint {
public:
    CListCtrlPrint(const QoPrintTable& table, CQodbs* db);

    CListCtrlPageSet& Settings() { return m_set; }
    // Loads the page settings of the current printer and takes the columns and the lines.
    void PrepareColumns();
    // The list rows a page holds; 0 after "纸张长度太小！" when not one fits.
    int RowsPerPage(bool showMessage = true) const;

    bool OnPreparePrinting(QoPrintInfo& info) override;
    void OnBeginPrinting(QPainter& painter, QoPrintInfo& info) override;
    void OnPrint(QPainter& painter, QoPrintInfo& info) override;

    // The column widths in printer pixels, once the job has begun.
    QList<int> PrintedWidths() const { return m_dev.widths; }

    QList<int> widths;
    QList<int> alignments;
    QStringList captions;
    QStringList headerLines;
    QStringList footerLines;

private:
    QoPrintTable m_table;
    CListCtrlPageSet m_set;
    QString m_presetTitle;
    int m_rowsPerPage = 0;
    // The settings in printer pixels, made at the beginning of the job.
    struct Device {
        int heights[4] = {};
        int margins[4] = {};
        int paperWidth = 0;
        int paperLength = 0;
        double dpi = 96;
        QList<int> widths;
    } m_dev;
};

// The page setup of list printing ("页面设置"): texts, paper, line heights, margins, the four
// fonts and the orientation, saved for the current printer on OK.
class CListCtrlPageSetupDlg : public CQoDlg {
    Q_OBJECT
public:
    CListCtrlPageSetupDlg(CQodbs* db, int number, const QString& title, QWidget* parent = nullptr);

    CListCtrlPageSet& Settings() { return m_set; }
    QLineEdit* TitleEdit() const { return m_title; }
    QPlainTextEdit* HeaderEdit() const { return m_header; }
    QPlainTextEdit* FooterEdit() const { return m_footer; }
    QComboBox* PaperCombo() const { return m_paper; }
    // Line heights title, header, footer, row, then margins left, top, right, bottom (mm).
    QLineEdit* NumberEdit(int index) const { return m_numbers[index]; }
    QRadioButton* PortraitButton() const { return m_portrait; }
    QRadioButton* LandscapeButton() const { return m_landscape; }
    // The font dialog of title (0), header (1), footer (2) or list (3).
    void ChooseFont(int which);

    int CheckAndAccept() override;

private:
    CQodbs* m_db;
    CListCtrlPageSet m_set;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_header = nullptr;
    QPlainTextEdit* m_footer = nullptr;
    QComboBox* m_paper = nullptr;
    QLineEdit* m_numbers[8] = {};
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
};

// Makes lists and grids print, preview and set up their pages through the above.
void InstallListPrinting();
