#pragma once

#include "views/VrlPrint.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;
class CSysCsTab;

// One print field of a form: a text with variables placed at a position in tenths of a
// millimetre, with its font and alignment. Font sizes are in units of 2.5394735772853 tenths
// of a millimetre.
struct CQoPrintData {
    QString name;
    QString content;
    int number = 0;
    int x = 0;
    int y = 0;
    int fontHeight = 14;
    int fontWidth = 0;
    int weight = 400;
    int italic = 0;
    int underline = 0;
    int strikeOut = 0;
    int alignment = 0; // 0 left, 1 centred, 2 right
    QString face = QStringLiteral("宋体");
    int printWidth = 0; // half-width characters a line holds; 0 does not wrap
    QString caption;
    QString extraText;
    int extraNumber = 0;
    int kind = 0;       // 1 installed but not offered for adding, 2 offered but not installed
    int notPrinted = 0;
    int spacing = 0;

    void SetDefaults() { *this = CQoPrintData(); }
    void CopyFrom(const CQoPrintData& other) { *this = other; }

    // The row texts of SysPrtCs: name, further text and number, flags and caption separated by
    // 0x08, then 0x07 and the content; the numbers and the face separated by spaces.
    QString RowName() const;
    QString RowValues() const;
    // Reads a stored row back; the inverse of RowName and RowValues.
    void FromRow(int csn, const QString& csna, const QString& csval);

    // The field of the list and number on the printer: 1 when found, -1 when not or on error.
    int LoadOne(CQodbs* db, int list, int number, const QString& printer);
    // Inserts the field as one row; false on failure.
    bool SaveOne(CQodbs* db, int list, const QString& printer) const;

    // The content broken at the print width, a character above U+007F counting two.
    void SplitLines(const QString& content, QStringList& lines) const;
};

// A one-page form printed from print fields (bills, cheques, notices). The layout lives in
// SysPrtCs as one list per form kind and printer: the page row (CsN 0) and one row per field.
// A printer without the list gets the subclass's default layout installed the first time.
class CQoPrint : public CVrlPrint {
public:
    CQoPrint() = default;
    CQoPrint(CQodbs* db, int list) : m_db(db), m_list(list) {}

    bool OnPreparePrinting(QoPrintInfo& info) override;
    void OnPrint(QPainter& painter, QoPrintInfo& info) override;

    // The default page rows: list number text, name and the numbers text. The count.
    virtual int GetDefaultPages(QStringList& lists, QStringList& names, QStringList& numbers);
    // The default fields of a list: name, content and the numbers text. The count.
    virtual int GetDefaultFields(int list, QStringList& names, QStringList& contents, QStringList& numbers);
    virtual int GetLogType() { return 0; }
    virtual QString GetKindCode(QString& code) { code.clear(); return code; }
    virtual int GetLogTask() { return 0; }

    void AddVariable(const QString& name, const QString& value);
    bool SetVariable(const QString& name, const QString& value);
    // Puts the variables' values into every field's content, in the order they were added.
    void ExpandVariables();

    // The fields of the list on the printer, installing the defaults first when the printer has
    // none (in a transaction of its own). The count, -1 on failure.
    int LoadFields(CQodbs* db, int list, const QString& printer, QList<CQoPrintData>& fields);
    // Replaces the list's rows on the printer with the default page rows and fields, in a
    // transaction of its own (a level of the caller's); false changes nothing.
    bool InstallDefaults(CQodbs* db, int list, const QString& printer);
    // Stores a field of the list on the printer, a new one (oldNumber < 0) or in place of the
    // field oldNumber, with its line in the form's operation log; a transaction of its own,
    // false changes nothing (the reason in the connection).
    bool SaveField(CQodbs* db, int list, const CQoPrintData& field, int oldNumber, const QString& printer);
    // Deletes a field of the list on the printer with its log line; as SaveField.
    bool DeleteField(CQodbs* db, int list, int number, const QString& printer);
    // The default fields the layout editor offers for adding. The count.
    int GetAvailableFields(int list, QList<CQoPrintData>& fields);
    // The page row: 1 found (the paper and offsets set), 0 none, below 0 on error.
    int LoadPaper(CQodbs* db, int list, const QString& printer);
    // Stores the paper and offsets as the list's page row, in a transaction of its own.
    bool SavePaper(CQodbs* db, int list, const QString& printer);

    // Draws one field on the painter's device.
    void DrawField(QPainter& painter, const CQoPrintData& field) const;

    int paperWidth = 2100;
    int paperLength = 2970;
    int offsetX = 0;
    int offsetY = 0;
    int orientation = 0;
    QList<CQoPrintData> fields;
    QStringList variableNames;
    QStringList variableValues;

    CQodbs* Db() const { return m_db; }
    int List() const { return m_list; }

protected:
    CQodbs* m_db = nullptr;
    int m_list = -1;
};
