#pragma once

#include "controls/app/LogFont.h"
#include "documents/FormRecords.h"

#include <QList>
#include <QString>

class CQodbs;

// Print settings of a template, kept per printer in three tables keyed by flag, the template
// number as text and the printer. Only what differs from the defaults is stored.

// The fonts "QoFont" ("字体"): title, header, body and footer (nOrd 0 to 3).
class CQoFontTable : public CQoFormTable {
public:
    CQoFontTable() : CQoFormTable(QStringLiteral("CQoFont")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const override;
    int PrinterKeyIndex() const override;
    bool UsesFieldMode() const override { return true; }
    void NumberRows(QList<CQords>& rows) const override;
    QString OrderSuffix() const override { return QStringLiteral(",nOrd"); }
};

class CQoFont : public CQoForm {
public:
    enum { ColOrd = 2, ColPrinter = 3, ColFace = 4 };

    CQoFont();

    // Columns 4 to 17 from the font's fields, and back (the face limited to 31 characters).
    CQoFont& FromLogFont(const QoLogFont& font);
    QoLogFont ToLogFont() const;
    // All values from the printer column on are equal.
    bool SameFont(const CQoFont& other) const;
};

// The column widths "FieldWidth" ("文档栏宽"): one row per column position.
class CFieldWidthTable : public CQoFormTable {
public:
    CFieldWidthTable() : CQoFormTable(QStringLiteral("CFieldWidth")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    int PrinterKeyIndex() const override;
    bool UsesFieldMode() const override { return true; }
    void NumberRows(QList<CQords>& rows) const override;
    QString OrderSuffix() const override { return QStringLiteral(",NFIELD"); }
};

class CFieldWidth : public CQoForm {
public:
    enum { ColPrinter = 2, ColField = 3, ColWidth = 4 };
    CFieldWidth();
};

// The widths of the rows in row order, and one row per width numbered by position.
void RowsToWidths(const QList<CQords>& rows, QList<int>& widths);
void WidthsToRows(const QList<int>& widths, QList<CQords>& rows);

// The page settings "QoPageSet" ("页面设置").
class CQoPageSetTable : public CQoFormTable {
public:
    CQoPageSetTable() : CQoFormTable(QStringLiteral("CQoPageSet")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const override;
    int PrinterKeyIndex() const override;
    bool UsesFieldMode() const override { return true; }
};

// What a table document and its views hold of a template's print settings for one printer: the
// page row, four fonts, the column widths and the key text they were loaded under. The defaults
// are an A4 sheet laid landscape; in memory PageWidth × PageLength is the page as laid out,
// while a stored landscape row holds them exchanged.
class CQoPageSet : public CQoForm {
public:
    enum {
        ColPrinter = 2,
        ColAllPage = 3,
        ColSelectPage = 4,
        ColMaxPage = 5,
        ColFromPage = 6,
        ColToPage = 7,
        ColPageRow = 8,
        ColPrtPageRow = 9,
        ColPageWidth = 10,
        ColPageLength = 11,
        ColPageLeft = 12,
        ColPageTop = 13,
        ColPageRight = 14,
        ColPageBottom = 15,
        ColPageCopies = 16, // 1 portrait feed, 0 landscape
        ColTopicColor = 17,
        ColHeadColor = 18,
        ColTextColor = 19,
        ColTailColor = 20,
        ColOutBox = 21,
        ColFormLine = 22,
        ColBackground = 23,
    };
    enum { FontTitle = 0, FontHead = 1, FontBody = 2, FontTail = 3 };

    CQoPageSet();

    // Every value, font and width to its default.
    void ResetPageSet();
    void CopyPageSet(const CQoPageSet& other);
    // The fonts (as font rows), the widths and the values after the keys are equal.
    bool SamePageSet(const CQoPageSet& other) const;

    int Value(int column) const { return GetLong(column); }
    // The value as the page is laid out: a print spacing below 1 is the screen spacing.
    int EffectiveValue(int column) const;
    // The values after the keys set the same page.
    bool SameRow(const CQoPageSet& other) const;
    void SetValue(int column, int value) { GetLong(column) = value; }

    QoLogFont fonts[4];
    QString keyText = QStringLiteral("0");
    QList<int> widths;
    // Not stored: the views read the border colour where they would read the background.
    int colourMode = 0;

    // Replaces the width list (documents with built-in column widths).
    void SetDefaultWidths(const QList<int>& list) { widths = list; }

    // The printer is the given name or, without one, the application's current printer.
    int LoadPageSet(CQodbs* db, int nFlag, int number, const QString* printer = nullptr);
    int InsertPageSet(CQodbs* db, int nFlag, int number, const QString* printer = nullptr);
    int LoadFont(CQodbs* db, int nFlag, int number, int order, QoLogFont& font, const QString* printer = nullptr);
    int SaveFont(CQodbs* db, int nFlag, int number, int order, const QoLogFont& font, const QString* printer = nullptr);
    int LoadWidths(CQodbs* db, int nFlag, int number, const QString* printer = nullptr);
    bool SaveWidths(CQodbs* db, int nFlag, int number, const QString* printer = nullptr);
    // The page row and fonts of the key text's first number, the widths of its second; the
    // page-settings count, or -1 when a font or the widths failed to load.
    int LoadAll(CQodbs* db, int nFlag, const QString& key, const QString* printer = nullptr);
    // Replaces the stored settings of the key text by those that differ from the reference
    // (without one, from the defaults). One change: all or nothing.
    bool SaveAll(CQodbs* db, const CQoPageSet* reference, int nFlag, const QString& key,
                 const QString* printer = nullptr);

private:
    void exchangeIfLandscape();
};

// Stores a document's page settings (SaveAll against the document's own defaults) with the line
// "设置了“title”的页面属性" in the operation log, all or nothing in a transaction of its own
// (a level of the caller's); false with the reason in the connection.
bool SaveDocumentPageSet(CQodbs* db, CQoPageSet& pageSet, const CQoPageSet& defaults, int nFlag,
                         const QString& title);
