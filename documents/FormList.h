#pragma once

#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "documents/FormRecords.h"
#include "documents/FormTopWord.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;
class CQoPageSet;

// The directory of templates "QoFormList" ("文档目录"): one row per template with its title and
// flags.
class CQoFormListTable : public CQoFormTable {
public:
    CQoFormListTable() : CQoFormTable(QStringLiteral("CQoFormList")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const override;
};

// A whole document template: its directory row with the columns, the column-header blocks and
// the header and footer fields, and the connection it came from. sFna packs flags in front of
// the title: "%d\t%s" when the packed number is not 0, the title alone when it is (10000 ×
// freeze mode + 100 × frozen columns + 2 × overlay-print title + sums per printed page).
class CQoFormList : public CQoForm {
public:
    enum { ColTitle = 2, ColOpen = 3, ColTopNum = 4 };

    CQoFormList();
    CQoFormList(CQodbs* db, int nFlag, int nForm);

    // Every value to its default and the three lists emptied; the connection stays.
    void ResetTemplate();
    // Values, connection and the three lists.
    void CopyTemplate(const CQoFormList& other);
    // Equal values, and each list of the same length with every row matching a distinct row
    // of the other in any order.
    bool SameTemplate(const CQoFormList& other) const;

    CQodbs* Db() const { return m_db; }
    void SetDb(CQodbs* db) { m_db = db; }
    int FormNumber() const { return GetLong(ColSecondKey); }
    void SetKeys(int nFlag, int nForm);

    // The title: the part of sFna after its first tab, all of it without a tab.
    QString GetName() const;
    void SetName(const QString& title);
    int GetPackedFlags() const;
    void SetPackedFlags(int value);
    int OpenFlag() const { return GetLong(ColOpen); }
    int TopNum() const { return GetLong(ColTopNum); }
    void SetTopNum(int rows) { GetLong(ColTopNum) = rows; }

    // The directory row of this record's keys for the current printer.
    int Reload();
    // The stored rows of the child tables for the record's flag and the number (its own when
    // negative) into the lists; the count, negative on error.
    int LoadColumns(int number = -1);
    int LoadTopWords(int number = -1);
    int LoadHeadNotes(int number = -1);
    // Replaces the stored rows of the number (its own when negative) by the list; false on any
    // failure. No transaction of their own: callers make the change one.
    bool SaveColumns(int number = -1);
    bool SaveTopWords(int number = -1);
    bool SaveHeadNotes(int number = -1);

    // The number of header (side 0) or footer (side 1) rows: the largest row plus 1, 0 without
    // fields.
    int HeadNoteRowCount(int side) const;
    // Where the field's text ends: the nearest position right of it among the fields of its side
    // and row, 100 when there is none.
    int NextFieldPosition(const CQoFormHeadNote& field) const;

    // ---- The whole template ----
    // Loads the directory row of the keys and, when there is one, the three lists, the print
    // settings (when given) and the current operator's saved conditions (when a list is
    // given). The number of directory rows (0: no such template), -1 on an error.
    int LoadTemplate(CQodbs* db, int nFlag, int nForm, CQoPageSet* pageSet = nullptr,
                     QStringList* conditions = nullptr);
    // Writes this template under the keys, replacing what is stored there (its saved conditions
    // and disabled-menu rows too): the directory row, and with content the lists, the print
    // settings that differ from the defaults and the conditions. One change, all or nothing.
    bool SaveTemplateAs(CQodbs* db, int nFlag, int nForm, bool content, CQoPageSet* pageSet = nullptr,
                        const QStringList* conditions = nullptr);

    QList<CQoFormFormula> columns;
    QList<CQoFormTopWord> topWords;
    QList<CQoFormHeadNote> headNotes;

private:
    CQodbs* m_db = nullptr;
};

// ---- Templates as units over the seven tables, the saved conditions and the disabled menus ----
// Each is one change: a transaction of its own, or a nested level of the caller's. A failure
// leaves everything as it was, with the error in the connection.

// Deletes the template (every template of the flag for a negative number): its rows in the
// seven tables (the print settings of the current printer only), every operator's saved
// conditions of it, its disabled-menu rows and the current operator's remembered conditions.
bool DeleteFormTemplate(int nFlag, int nForm, CQodbs* db);
// Deletes only the template's rows in the seven tables (the print settings of the current
// printer only); its saved conditions and disabled-menu rows stay.
bool DeleteFormTemplateTables(int nFlag, int nForm, CQodbs* db);
// Moves one template to other keys, with its saved conditions and disabled-menu rows. The new
// keys must be free.
bool RenumberFormTemplate(int oldFlag, int newFlag, int oldForm, int newForm, CQodbs* db);
// Moves every template of a flag to another flag.
bool RenumberFormModule(int oldFlag, int newFlag, CQodbs* db);

// The largest template number stored for the flag in the directory (-1 when none); false when
// the directory cannot be read.
bool MaxStoredTemplateNumber(CQodbs* db, int nFlag, int& number);
