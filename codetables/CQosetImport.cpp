/*
 * Turns the rows of a spreadsheet into records of a code table. GetExportColumns prepares the
 * column descriptors, MatchImportColumns ties them to sheet columns by caption, and
 * ImportFromExcel then inserts row by row. In these descriptors tag is the field's index in the
 * record and width the index of the sheet column, with -1 for unassigned. ImportFromExcel can stop
 * after some rows are already in, so ImportCodeTableSheet runs it inside a transaction and keeps
 * the rows only when it returns 1.
 */
#include "codetables/CQoset.h"
#include "codetables/CodeSheetImport.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/CodeNumbers.h"
#include "foundation/util/LooseCompare.h"
#include "foundation/util/NumberText.h"

namespace {

QString rowPrefix(int row)
{
    // Rows are counted from 0 in the code and from 1 in messages, so row 0 reads "1行：".
    return QStringLiteral("%1行：").arg(row + 1);
}

// An empty text counts as blank too.
bool blankLeft(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// Only leading spaces go; trailing ones stay part of the code.
QString trimLeft(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

} // namespace

QString CQoImportSheet::CellText(const CQoDbCol& column) const
{
    if (currentRow < 0 || currentRow >= rows.size())
        return QString();
    const CQords& row = rows.at(currentRow);
    // An unassigned column or a row shorter than the others reads as empty text instead of
    // failing.
    return column.width >= 0 && column.width < row.GetValueCount() ? row.GetValue(column.width).ToText() : QString();
}

int CQoset::GetExportColumns(CQodbs*, int nTab, CQoDbColArray& out, int)
{
    out.clear();
    const CQoDbColArray columns = GetColumns();
    for (int i = 0; i < columns.size(); ++i) {
        CQoDbCol column = columns.at(i);
        // Unit and parent are not offered because the import takes them from the position, not
        // from the sheet.
        if (column.computed || column.kind == QoKindUnit || column.kind == QoKindParent)
            continue;
        // The tag keeps the index in the full column list, so skipped columns do not shift it:
        // with unit, code, name the code gets 1, not 0. ImportFromExcel uses it to address the
        // record's field.
        column.tag = i;
        column.width = -1;
        if (column.kind == QoKindCode)
            column.caption = GetTerm(QStringLiteral("##code@"), nTab);
        else if (column.kind == QoKindName)
            column.caption = GetTerm(QStringLiteral("##name@"), nTab);
        // Only the name is required; a missing code column makes ImportFromExcel number the rows
        // itself.
        column.optional = column.kind != QoKindName;
        out << column;
    }
    return int(out.size());
}

bool CQoset::MatchesImportCaption(int nTab, const CQoDbCol& column, const QString& caption) const
{
    const QString text = caption.trimmed();
    if (text.isEmpty())
        return false;
    // The empty check keeps a column without an alias or term from matching by accident.
    const auto same = [&](const QString& other) { return !other.isEmpty() && CompareTextLoose(text, other) == 0; };
    const QString rds = GetTerm(QStringLiteral("##rds@"), nTab);
    if (column.tag == GetCodePos() && column.kind == QoKindCode) {
        if (same(GetTerm(QStringLiteral("##code@"), nTab)) || same(QStringLiteral("编号")) ||
            same(rds + QStringLiteral("编号")) || same(QStringLiteral("编码")) || same(rds + QStringLiteral("编码")))
            return true;
    } else if (column.tag == GetNamePos() && column.kind == QoKindName) {
        if (same(GetTerm(QStringLiteral("##name@"), nTab)) || same(QStringLiteral("名称")) ||
            same(rds + QStringLiteral("名称")))
            return true;
    }
    if (same(column.caption) || same(column.alias))
        return true;
    // Asked last, when neither the fixed spellings nor the column's own caption and alias fit.
    return SetClass().GetImportCaptions(nTab, column, text);
}

bool CQoset::MatchImportColumns(int nTab, CQoImportSheet& sheet, QStringList* missing) const
{
    const int captionRow = sheet.captionRow;
    bool complete = true;
    // Without a valid caption row the descriptors keep the widths they had and nothing is added to
    // missing.
    if (captionRow < 0 || captionRow >= sheet.rows.size())
        return false;
    const CQords& captions = sheet.rows.at(captionRow);
    QList<int> taken;
    for (CQoDbCol& column : sheet.columns) {
        column.width = -1;
        for (int c = 0; c < captions.GetValueCount(); ++c) {
            // A sheet column serves one descriptor only. If two sheet columns carry the same
            // caption, the first descriptor takes the left one and the other stays free for a
            // later descriptor.
            if (!taken.contains(c) && MatchesImportCaption(nTab, column, captions.GetValue(c).ToText())) {
                column.width = c;
                taken << c;
                break;
            }
        }
        if (column.width < 0 && !column.optional) {
            complete = false;
            if (missing)
                *missing << column.caption;
        }
    }
    return complete;
}

// Stores the record from its own fields alone; a zero result makes ImportFromExcel refuse the
// whole sheet.
int CQoset::InsertImportedRow(CQodbs* db, int nTab, CQoImportSheet&, const QString&, const QString&, int)
{
    int sameName = 1;
    return InsertRecord(db, nTab, sameName);
}

int CQoset::ImportFromExcel(CQodbs* db, int nTab, const QString& unit, const QString& parent, int, const QString& text,
                            int option, CQoImportSheet& sheet, const ImportProgress& progress)
{
    const auto step = [&](const QString& status, int maximum = -1, int position = -1) {
        // Without a callback the import simply goes on; a callback returning false stops it.
        return !progress || progress(status, maximum, position);
    };
    // The position lives in a copy because the row loop below overwrites this record again and
    // again.
    CQoset position(*this);
    {
        CQoset parentRow = NewOfClass();
        int levels = 0;
        if (!position.PlaceImportedRow(db, nTab, unit, parent, parentRow, levels, 1))
            return 0;
    }
    const int existing = position.CountByCodeSubUnits(db, nTab, QString(), parent, 3);
    if (existing < 0)
        return 0;

    const int first = sheet.captionRow + 1;
    // A negative lastRow means up to the end, and a larger one is cut: with 50 rows, 80 becomes
    // 49.
    const int last = sheet.lastRow < 0 ? int(sheet.rows.size()) - 1 : qMin(sheet.lastRow, int(sheet.rows.size()) - 1);
    // Going backwards keeps the indexes still to be visited valid after a removal.
    for (int i = int(sheet.columns.size()) - 1; i >= 0; --i) {
        if (sheet.columns.at(i).width < 0)
            sheet.columns.removeAt(i);
    }
    if (!step(QStringLiteral("确定代码和名称栏")))
        return 0;
    // These index sheet.columns, not the sheet's cells, so they may be looked up only after the
    // removal above.
    int codeColumn = -1;
    int nameColumn = -1;
    for (int i = 0; i < sheet.columns.size(); ++i) {
        if (sheet.columns.at(i).tag == GetCodePos())
            codeColumn = i;
        else if (sheet.columns.at(i).tag == GetNamePos())
            nameColumn = i;
    }
    if (nameColumn < 0)
        return Refuse(db, nTab, QStringLiteral("没有必选栏：") + GetTerm(QStringLiteral("##name@"), nTab));
    const auto cell = [&](int row, int descriptor) {
        const CQords& r = sheet.rows.at(row);
        const int c = sheet.columns.at(descriptor).width;
        return c >= 0 && c < r.GetValueCount() ? r.GetValue(c).ToText() : QString();
    };

    const bool generate = codeColumn < 0;
    if (generate) {
        if (!step(QStringLiteral("生成代码")))
            return 0;
        // Cuts the parent's code off the position's code: "0103" under "01" leaves "03".
        QString segment = position.GetCode().mid(parent.size());
        int width = int(segment.size());
        // With no codes there yet, the width follows the row count, so 120 rows give 3 digits.
        // Otherwise the width of the position's code is kept.
        if (existing == 0) {
            width = int(QString::number(sheet.rows.size()).size());
            segment = ZeroPadText(segment, width);
        }
        CQoDbCol code = GetColumnByKind(QoKindCode);
        code.tag = GetCodePos();
        // Generated codes go into a new column just behind the first data row's cells. If that row
        // has 4 cells the index is 4, and a row with 2 cells is padded to 5.
        code.width = first < sheet.rows.size() ? sheet.rows.at(first).GetValueCount() : 0;
        sheet.columns << code;
        codeColumn = int(sheet.columns.size()) - 1;
        qint64 number = segment.toLongLong();
        for (int r = first; r < sheet.rows.size(); ++r) {
            // Rows without a name use up no number; the import loop skips them as well.
            if (blankLeft(cell(r, nameColumn)))
                continue;
            QList<CQov> values = sheet.rows.at(r).GetValues();
            while (values.size() <= code.width)
                values << CQov(QString());
            values[code.width] = CQov(parent + segment);
            sheet.rows[r] = CQords(values);
            StepCodeNumber(segment, true);
            ++number;
        }
        qint64 capacity = 1;
        for (int i = 0; i < width; ++i)
            capacity *= 10;
        // The number has moved past the last code given. Two digits starting at 95 with 10 named
        // rows end at 105, over the capacity of 100, and the import is refused before any insert.
        if (number >= capacity)
            return Refuse(db, nTab, QStringLiteral("##rds@的##code@容量不足！"));
    }

    QString report;
    int imported = 0;
    for (int r = first; r <= last; ++r) {
        const QString codeText = cell(r, codeColumn);
        // A skipped row is only noted in the report. Its code is tested only when codes come from
        // the sheet.
        if ((!generate && blankLeft(codeText)) || blankLeft(cell(r, nameColumn))) {
            report += rowPrefix(r) + QStringLiteral("空行\n");
            continue;
        }
        InitSchema();
        // CellText reads from this row, so it must be set before the sheet is handed to
        // InsertImportedRow.
        sheet.currentRow = r;
        for (int c = 0; c < sheet.columns.size(); ++c) {
            const int target = sheet.columns.at(c).tag;
            if (target >= 0 && target < GetValueCount())
                GetValue(target).SetFromText(cell(r, c));
        }
        // Codes from the sheet decide the position: for every row in a hierarchy, otherwise once,
        // at the first row that is not skipped. Generated codes stay at the position found at the
        // start.
        if (!generate && (UsesHierarchy(nTab) || imported == 0)) {
            CQoset placed(position);
            CQoset parentRow = NewOfClass();
            int levels = 0;
            if (!placed.PlaceImportedRow(db, nTab, unit, trimLeft(codeText), parentRow, levels, 0))
                return Refuse(db, nTab, report + rowPrefix(r) + db->GetLastError() + u'\n');
            position = placed;
        }
        // Set after the cells, so that the position and the trimmed code win over whatever the
        // sheet put into these fields.
        SetUnit(position.GetUnit());
        SetParent(position.GetParent());
        SetCode(trimLeft(codeText));
        if (!step(rowPrefix(r) + ToText(u'-'), int(sheet.rows.size()), r))
            return 0;
        if (!InsertImportedRow(db, nTab, sheet, unit, text, option))
            return Refuse(db, nTab, report + rowPrefix(r) + db->GetLastError() + u'\n');
        ++imported;
    }
    if (imported == 0)
        return Refuse(db, nTab, QStringLiteral("没有导入记录行！\n") + report);
    QString message = ReplaceTerms(QStringLiteral("导入了%1##numna@##rds@！").arg(imported), nTab);
    if (!report.isEmpty())
        message += u'\n' + report;
    db->AppendMessage(message);
    // The result of writing the log is the result of the import, so a log that fails undoes the
    // rows too.
    return WriteLog(db, nTab, u'W', QStringLiteral("从Excel中") + message);
}

bool ImportCodeTableSheet(CQodbs* db, const CQoset& record, int nTab, const QString& unit, int listOption,
                          CQoImportSheet& sheet, const CQoset::ImportProgress& progress, QString* report)
{
    // The caller shows the report: the commit and the rollback show nothing themselves.
    CQoShowErrors quiet(db, false);
    CQoset work(record);
    // Cleared first, so that the message read below cannot be left over from earlier work.
    db->SetCommitMessage(QString());
    CQoTransaction transaction(db);
    int done = transaction ? work.ImportFromExcel(db, nTab, unit, record.GetParent(), 1, QString(), listOption, sheet,
                                                  progress)
                           : 0;
    const QString message = db->GetCommitMessage();
    // A failed commit is treated like a failed import: it rolls back and reports the last error.
    if (done == 1 && !transaction.Commit())
        done = 0;
    QString told = message;
    if (done != 1) {
        transaction.Rollback(false);
        told = db->GetLastError();
    }
    db->SetCommitMessage(QString());
    if (report)
        *report = told;
    return done == 1;
}
