#pragma once

#include "exchange/ImportChecks.h"
#include "foundation/util/QoStdioFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class CQoImportTally;

// Readers of the interface descriptors ("Format.ini" of the audit set, "GSSM.TXT" of the
// national set) and of the tab-separated data files they describe. The descriptor text has
// its lines joined with "\n". They keep no state.

// The body of the section "[name]": the text after its header up to the next "[" anywhere,
// trimmed; blanks in the name and the header do not count. Empty when there is no such section.
QString GetIniSection(const QString& text, const QString& name);
// The value of the n-th (from 0) "key=" in the section, up to the line end, with every blank of
// the section removed; empty when there is none.
QString GetIniValue(const QString& section, const QString& key, int n = 0);

// Opens the data file of the table the descriptor describes, found by name (in any case) in
// the interface folder and only there (a regular file, never one a link leads to, and never
// one beyond the size an import reads), positioned at its first line. For each wanted column
// name positions receives its column (-1 when the table does not describe it) and columnCount
// the number of described columns. A missing section, a required column that is missing or a
// file that cannot be found or opened is shown as an error and answers false.
bool OpenFormatIniTable(int& columnCount, const QString& descriptor, const QString& table, const QStringList& wanted,
                        const QList<bool>& required, QList<int>& positions, const QString& folder,
                        CQoStdioFile& file);
bool OpenGssmTable(int& columnCount, const QString& descriptor, const QString& table, const QStringList& wanted,
                   const QList<bool>& required, QList<int>& positions, const QString& folder, CQoStdioFile& file);

// The field at the position of a national-set line, trimmed and without double quotes; empty
// for a negative position or a missing field.
QString GetStdField(const QString& line, int position);
// The date with every white-space character, "-", "/" and "." removed.
QString NormalizeDateText(const QString& text);

// A described table of the interface folder, read line by line. Lines are trimmed on the left;
// empty lines are passed over, and so are lines with fewer tab-separated fields than the table
// describes, which the tally counts as unreadable. Fields of the audit set stand as they are
// between the tabs; fields of the national set go through GetStdField.
class CQoInterfaceTable {
public:
    enum Layout { FormatIni, Gssm };

    // Opens the table with its wanted columns (all required unless required says otherwise);
    // false after the reader's message. Lines refused are counted in the tally, if given.
    bool Open(Layout layout, const QString& descriptor, const QString& folder, const QString& table,
              const QStringList& wanted, const QList<bool>& required, CQoImportTally* tally = nullptr);
    // Moves to the next usable line; false at the end, and when a line is too long to be read
    // (Failed tells it, after its message).
    bool Next();
    bool Failed() const { return m_failed; }

    // Whether the descriptor describes wanted column i.
    bool Has(int i) const { return i >= 0 && i < m_positions.size() && m_positions.at(i) >= 0; }
    // Wanted column i of the line; empty when it is not described.
    QString Field(int i) const;
    // Its number, 0 when it is absent or no plain finite number (a month, a flag, a count).
    double Number(int i) const;
    // Its whole part when that fits an int, else 0 (a month, a line number, a count).
    int Int(int i) const;
    // Its amount for a column of the data file: true with 0 when it is absent or empty; false
    // when it is no amount that column holds (ReadImportAmount).
    bool Amount(int i, double& value) const;
    bool Quantity(int i, double& value) const;
    // Counts the current line as refused for the reason.
    void Refuse(const QString& why);

private:
    bool readNumber(int i, double& value, CQoNumericColumn column) const;

    Layout m_layout = FormatIni;
    QString m_table;
    int m_columnCount = 0;
    QList<int> m_positions;
    QString m_line;
    QList<qsizetype> m_starts; // where each field of the line begins, and one past its end
    std::unique_ptr<CQoStdioFile> m_file;
    CQoImportTally* m_tally = nullptr;
    bool m_failed = false;
};
