#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CQodbs;
class QTreeWidget;
class QWidget;

// The page settings of a list or grid as the exports read them: texts, the faces and heights of
// the title and body fonts, lengths in tenths of a millimetre, font heights in hundredths of an
// inch. The paper is held upright; the landscape flag turns it.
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

// What a list or a grid hands to printing: its columns as they are on screen and its rows.
struct QoPrintTable {
    QList<int> widths;     // screen pixels; 0 for a hidden column
    QList<int> alignments; // 0 left, 1 right, 2 centred
    QStringList captions;
    std::function<int()> rowCount;
    std::function<QString(int row, int column)> text;
};

// The columns and rows of a list control.
QoPrintTable PrintTableOfList(QTreeWidget* list);

// What lists and grids ask of the printing subsystem, which installs its store of page settings
// per printer, its page-setup dialog and its list printer here. Until it does, lists and grids
// print nothing and keep the default settings.
struct QoListPrintHooks {
    // Applies the stored settings of set.id over the defaults in set; false when none are stored.
    std::function<bool(CQodbs* db, QoListPageSettings& set)> loadPageSettings;
    // The page-setup dialog of list printing for the id and title, shown modally.
    std::function<void(int id, const QString& title, CQodbs* db, QWidget* parent)> showPageSetup;
    // Prints the table under the id's settings: command 57607 with the printer dialog, 57608 at
    // once, 0 in the print preview. The pages printed, -1 when nothing was.
    std::function<int(const QoPrintTable& table, int id, const QString& title, CQodbs* db, int command,
                      QWidget* parent)>
        print;
};

QoListPrintHooks SetQoListPrintHooks(QoListPrintHooks hooks);
const QoListPrintHooks& GetQoListPrintHooks();

// The settings of set.id through the installed store over set's values; false when none.
bool LoadListPageSettings(CQodbs* db, QoListPageSettings& set);
// The page setup of a list or grid through the installed dialog.
void ShowListPageSetup(int id, const QString& title, CQodbs* db, QWidget* parent);
// Prints a list or grid through the installed printer; -1 when nothing printed.
int PrintListTable(const QoPrintTable& table, int id, const QString& title, CQodbs* db, int command,
                   QWidget* parent);
