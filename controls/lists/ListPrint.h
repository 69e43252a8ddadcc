#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CQodbs;
class QPainter;
class QPrinter;
class QTreeWidget;
class QWidget;

// The page settings of list printing and of the list exports, kept per settings id. Lengths in
// tenths of a millimetre, font heights in hundredths of an inch. The paper is held upright;
// the landscape flag turns it.
struct QoListPageSettings {
    QString title, header, footer = QStringLiteral("   第 %0/%1 页");
    QString titleFace = QStringLiteral("黑体"), headerFace = QStringLiteral("宋体"),
            footerFace = QStringLiteral("宋体"), bodyFace = QStringLiteral("宋体");
    int titleFontHeight = 22, headerFontHeight = 14, footerFontHeight = 14, bodyFontHeight = 14;
    int titleHeight = 120, headerLineHeight = 80, footerLineHeight = 80, rowHeight = 80;
    int left = 200, top = 200, right = 200, bottom = 200;
    int paperWidth = 2100, paperHeight = 2970;
    bool landscape = false;
    int id = 0;

    // The paper as it lies on the page: width and height swapped when landscape.
    int PageWidth() const { return landscape ? paperHeight : paperWidth; }
    int PageHeight() const { return landscape ? paperWidth : paperHeight; }
};

// What list printing asks of the printing subsystem, which installs its store of page settings
// and its page-setup dialog here. Until it does, the paper, orientation and margins chosen in
// the platform's page-setup dialog are kept per settings id in the settings.
struct QoListPrintHooks {
    // Applies the stored settings of set.id over the defaults in set; false when none are stored.
    std::function<bool(CQodbs* db, QoListPageSettings& set)> loadPageSettings;
    // The page-setup dialog of list printing for the id and title, shown modally.
    std::function<void(int id, const QString& title, CQodbs* db, QWidget* parent)> showPageSetup;
};

QoListPrintHooks SetQoListPrintHooks(QoListPrintHooks hooks);
const QoListPrintHooks& GetQoListPrintHooks();

// The settings of set.id (through the installed store, else the kept paper) over set's values.
bool LoadListPageSettings(CQodbs* db, QoListPageSettings& set);
// The page setup of a list: the installed dialog, else the platform's page-setup dialog whose
// paper, orientation and margins are kept for the id.
void ShowListPageSetup(int id, const QString& title, CQodbs* db, QWidget* parent);

// The list printer: the list's title, header lines, the column captions and the rows in a ruled
// table, footer lines with the page numbers ("%0" the page, "%1" the page count), paginated to
// the paper. The columns share the printable width in the proportions they have on screen.
class CQoListPrint {
public:
    CQoListPrint(QTreeWidget* list, int id, const QString& title, CQodbs* db);

    QoListPageSettings& Settings() { return m_set; }
    // Loads the page settings for the id and takes the columns and the header and footer lines.
    void PrepareColumns();
    // Rows per page; 0 after "纸张长度太小！" when not one row fits.
    int RowsPerPage() const;
    // Pages of the rows; an empty list prints one page. 0 when no row fits.
    int PageCount() const;
    // Draws page (from 1) on a painter whose device is the whole sheet of paper.
    void PrintPage(QPainter& painter, int page) const;
    // Sets the printer to the paper and prints the pages of its range (all when none is set).
    bool PrintTo(QPrinter& printer);
    // The print command: the right to print documents, the printer dialog, then the pages.
    bool Print(QWidget* parent = nullptr);
    // The pages in the platform's print preview.
    bool Preview(QWidget* parent = nullptr);

private:
    void applyPaper(QPrinter& printer) const;
    bool paintPages(QPrinter& printer) const;

    QTreeWidget* m_list;
    CQodbs* m_db;
    QoListPageSettings m_set;
    QList<int> m_widths;
    QList<int> m_alignments; // 0 left, 1 right, 2 centred
    QStringList m_captions;
    QStringList m_header, m_footer;
};

// "%0" becomes the page, "%1" the page count; any other "%" and the character after it stay.
QString ExpandListPageNumbers(const QString& line, int pageCount, int page);
