/*
 * Prints one-page forms whose fields lie at stored positions, and keeps those fields and the paper
 * settings as parameter rows per list and printer. CQoPrintData packs a field into a name text and
 * a value text and reads both back, so the writing and reading halves must change together.
 * CQoPrint loads the rows, installing defaults when a list has none, then puts the variables'
 * values into the contents and draws the result. Row number 0 of a list holds the paper; fields
 * have numbers above 0.
 */
#include "views/QoPrint.h"

#include "controls/app/KelApp.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SysPrtCs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "shell/QoLog.h"
#include "views/PrintConstants.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace {

// Both are control characters that split a stored name text, so neither may occur inside a name,
// caption or content.
constexpr QChar kPartBreak(0x08);
constexpr QChar kContentBreak(0x07);
constexpr double kFontUnit = 2.5394735772853; // tenths of a millimetre per font unit

// The number before the first space, cut off with the space; false when no space follows.
bool takeLeadingNumber(QString& text, int& value)
{
    const qsizetype space = text.indexOf(u' ');
    if (space < 0)
        return false;
    value = StrToInt(text.left(space));
    text = text.mid(space + 1);
    return true;
}

} // namespace

// ----------------------------------------------------------------------------- a field

QString CQoPrintData::RowName() const
{
    // Packed as decimal digits: spacing 3, not printed and kind 2 give 312. Flag and kind must
    // stay within 0 to 9, or they change the neighbouring digit when FromRow takes the number
    // apart.
    const int flags = spacing * 100 + notPrinted * 10 + kind;
    return name + kPartBreak + extraText + kPartBreak + QString::number(extraNumber) + kPartBreak
        + QString::number(flags) + kPartBreak + caption + kContentBreak + content;
}

QString CQoPrintData::RowValues() const
{
    // Character width 4, alignment 1, no strike-out and italic give style 4101; print width 20
    // with underline gives layout 201. The face comes last in the text because it may contain
    // spaces.
    const int style = fontWidth * 1000 + alignment * 100 + strikeOut * 10 + italic;
    const int layout = printWidth * 10 + underline;
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(x)
        .arg(y)
        .arg(fontHeight)
        .arg(weight)
        .arg(style)
        .arg(layout)
        .arg(face);
}

void CQoPrintData::FromRow(int csn, const QString& csna, const QString& csval)
{
    SetDefaults();
    number = csn;
    const QStringList halves = csna.split(kContentBreak);
    const QStringList parts = halves.value(0).split(kPartBreak);
    name = parts.value(0);
    extraText = parts.value(1);
    extraNumber = StrToInt(parts.value(2));
    const int flags = StrToInt(parts.value(3));
    caption = parts.value(4);
    if (caption.isEmpty())
        caption = name;
    spacing = flags / 100;
    notPrinted = flags / 10 % 10;
    kind = flags % 10;
    content = halves.value(1);

    QString rest = csval;
    // The reset values stand in for missing numbers, so a short row keeps the defaults: "10 20 30"
    // sets x and y, but 30 has no space behind it and the font height stays as reset.
    int values[6] = {x, y, fontHeight, weight, 0, 0};
    int taken = 0;
    while (taken < 6 && takeLeadingNumber(rest, values[taken]))
        ++taken;
    // A number without a space behind it leaves it and everything after at the reset values.
    x = values[0];
    y = values[1];
    fontHeight = values[2];
    weight = values[3];
    const int style = values[4];
    const int layout = values[5];
    if (taken == 6 && !rest.isEmpty())
        face = rest;
    fontWidth = style / 1000;
    alignment = style / 100 % 10;
    strikeOut = style / 10 % 10;
    italic = style % 10;
    printWidth = layout / 10;
    underline = layout % 10;
}

int CQoPrintData::LoadOne(CQodbs* db, int list, int fieldNumber, const QString& printer)
{
    CSysPrtCs row;
    if (row.LoadFirst(db, list, fieldNumber, QString(), QString(), printer, false) <= 0)
        return -1;
    FromRow(row.GetCsN(), row.GetCsNa(), row.GetCsVal());
    return 1;
}

bool CQoPrintData::SaveOne(CQodbs* db, int list, const QString& printer) const
{
    CSysPrtCs row;
    return row.InsertRow(db, list, number, RowName(), RowValues(), printer);
}

void CQoPrintData::SplitLines(const QString& text, QStringList& lines) const
{
    lines.clear();
    int w = printWidth;
    if (w <= 0)
        w = int(text.size());
    // At a width of 1 a two-place character would make the cut 0 and the loop would not end. A
    // print width of 0 or less means no splitting. With width 4, ABCDEFGHIJ gives ABCD, EFGH and
    // IJ.
    if (w <= 1)
        w = 2;
    QString rest = text;
    while (rest.size() > w) {
        // A character beyond ASCII takes two places of the print width.
        int i = 0;
        while (i < w)
            i += rest.at(i).unicode() > 0x7F ? 2 : 1;
        const int cut = i == w ? w : w - 1;
        lines << rest.left(cut);
        rest = rest.mid(cut);
    }
    lines << rest;
}

// ----------------------------------------------------------------------------- the form

int CQoPrint::GetDefaultPages(QStringList&, QStringList&, QStringList&)
{
    return 0;
}

int CQoPrint::GetDefaultFields(int, QStringList&, QStringList&, QStringList&)
{
    return 0;
}

void CQoPrint::AddVariable(const QString& name, const QString& value)
{
    variableNames << name;
    variableValues << value;
}

bool CQoPrint::SetVariable(const QString& name, const QString& value)
{
    const qsizetype i = variableNames.indexOf(name);
    if (i < 0)
        return false;
    variableValues[i] = value;
    return true;
}

void CQoPrint::ExpandVariables()
{
    // Changes the contents in place and in the order the variables were added, so an inserted
    // value is itself searched for later names. A name that begins a longer one must be added
    // after it.
    for (CQoPrintData& f : fields)
        for (qsizetype i = 0; i < variableNames.size(); ++i)
            f.content.replace(variableNames.at(i), variableValues.value(i));
}

// Appends the fields to out and returns its size, or -1 on a database error. Defaults are
// installed only if the list has no row at all for this printer; a lone paper row is enough to
// prevent it.
int CQoPrint::LoadFields(CQodbs* db, int list, const QString& printer, QList<CQoPrintData>& out)
{
    // Quiet: the form tells the operator what is missing.
    CQoShowErrors quiet(db, false);
    CSysPrtCs row;
    QList<CQords> rows;
    int n = row.LoadRows(db, rows, list, -1, QString(), QString(), printer, false);
    if (n < 0)
        return -1;
    if (n == 0) {
        if (!InstallDefaults(db, list, printer))
            return -1;
        n = row.LoadRows(db, rows, list, -1, QString(), QString(), printer, false);
        if (n < 0)
            return -1;
    }
    for (const CQords& r : rows) {
        const int csn = r.GetValue(CSysCsTab::ColCsN).GetInt(0);
        if (csn <= 0)
            continue;
        CQoPrintData f;
        f.FromRow(csn, r.GetValue(CSysCsTab::ColCsNa).ToText(), r.GetValue(CSysCsTab::ColCsVal).ToText());
        out << f;
    }
    return int(out.size());
}

bool CQoPrint::InstallDefaults(CQodbs* db, int list, const QString& printer)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    CSysPrtCs row;
    if (row.DeleteRows(db, list, -1, QString(), QString(), printer) < 0)
        return false;
    QStringList lists, names, numbers;
    GetDefaultPages(lists, names, numbers);
    for (qsizetype i = 0; i < lists.size(); ++i) {
        if (StrToInt(lists.at(i)) != list)
            continue;
        if (!row.InsertRow(db, list, 0, names.value(i), numbers.value(i), printer))
            return false;
    }
    QStringList contents;
    names.clear();
    numbers.clear();
    GetDefaultFields(list, names, contents, numbers);
    for (qsizetype i = 0; i < names.size(); ++i) {
        CQoPrintData f;
        const QString csna = names.at(i) + kContentBreak + contents.value(i);
        f.FromRow(int(i) + 1, csna, numbers.value(i));
        // Fields of kind 2 are not installed but still use up their number: with the second of
        // three skipped, the rows get numbers 1 and 3, the same numbers GetAvailableFields gives.
        if (f.kind == 2)
            continue;
        // The rows go to the printer being installed, like its page row.
        if (!row.InsertRow(db, list, int(i) + 1, csna, numbers.value(i), printer))
            return false;
    }
    return trans.Commit();
}

bool CQoPrint::SaveField(CQodbs* db, int list, const CQoPrintData& field, int oldNumber, const QString& printer)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // A negative oldNumber means a new field. For a change the row under the old number goes
    // first, so a renumbered field does not stay behind as a second row.
    if (oldNumber >= 0 && CSysPrtCs().DeleteRows(db, list, oldNumber, QString(), QString(), printer) < 0)
        return false;
    const QString note = oldNumber < 0 ? QStringLiteral("增加：%1(%2)").arg(list).arg(field.number)
                                       : QStringLiteral("修改：%1(%2-->%3)").arg(list).arg(oldNumber).arg(field.number);
    // The log entry shares the transaction: if it cannot be written, the change is not committed.
    if (!WriteQoLog(db, GetLogType(), GetLogTask(), note) || !field.SaveOne(db, list, printer))
        return false;
    return trans.Commit();
}

bool CQoPrint::DeleteField(CQodbs* db, int list, int number, const QString& printer)
{
    CQoTransaction trans(db);
    if (!trans || CSysPrtCs().DeleteRows(db, list, number, QString(), QString(), printer) < 0
        || !WriteQoLog(db, GetLogType(), GetLogTask(), QStringLiteral("删除：%1(%2)").arg(list).arg(number)))
        return false;
    return trans.Commit();
}

int CQoPrint::GetAvailableFields(int list, QList<CQoPrintData>& out)
{
    out.clear();
    QStringList names, contents, numbers;
    GetDefaultFields(list, names, contents, numbers);
    for (qsizetype i = 0; i < names.size(); ++i) {
        CQoPrintData f;
        f.FromRow(int(i) + 1, names.at(i) + kContentBreak + contents.value(i), numbers.value(i));
        if (f.kind != 1 && f.content.count(u'#') == 1)
            out << f;
    }
    // A field installed with the layout gives way to another offering the same variable; then
    // of equal contents only the first stays.
    QList<CQoPrintData> kept;
    // If a field of kind 0 and one of kind 2 hold the same content, this pass drops the first and
    // keeps the second. It compares against the full list, so earlier drops do not change the
    // outcome.
    for (qsizetype i = 0; i < out.size(); ++i) {
        bool twin = false;
        for (qsizetype j = 0; j < out.size() && !twin; ++j)
            twin = j != i && out.at(j).content == out.at(i).content;
        if (out.at(i).kind != 2 && twin)
            continue;
        kept << out.at(i);
    }
    out.clear();
    for (const CQoPrintData& f : kept) {
        bool seen = false;
        for (const CQoPrintData& g : out)
            seen = seen || g.content == f.content;
        if (!seen)
            out << f;
    }
    return int(out.size());
}

int CQoPrint::LoadPaper(CQodbs* db, int list, const QString& printer)
{
    CSysPrtCs row;
    const int n = row.LoadFirst(db, list, 0, QString(), QString(), printer, false);
    // Without a row the paper members keep their present values.
    if (n <= 0)
        return n;
    const QStringList v = row.GetCsVal().split(u' ', Qt::SkipEmptyParts);
    paperWidth = StrToInt(v.value(0));
    paperLength = StrToInt(v.value(1));
    offsetX = StrToInt(v.value(2));
    offsetY = StrToInt(v.value(3));
    orientation = StrToInt(v.value(4));
    return n;
}

bool CQoPrint::SavePaper(CQodbs* db, int list, const QString& printer)
{
    CQoTransaction trans(db);
    CSysPrtCs row;
    if (!trans || row.DeleteRows(db, list, 0, QString(), QString(), printer) < 0)
        return false;
    // The order of the five numbers is the one LoadPaper reads them in.
    if (!row.InsertRow(db, list, 0, QStringLiteral("纸张尺寸及打印偏移量"),
                       QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(paperWidth)
                           .arg(paperLength)
                           .arg(offsetX)
                           .arg(offsetY)
                           .arg(orientation),
                       printer))
        return false;
    return trans.Commit();
}

bool CQoPrint::OnPreparePrinting(QoPrintInfo& info)
{
    CKelApp* app = GetKelApp();
    if (!info.preview && !app->CheckModuleRight(0, kPrintRight, 1))
        return false;
    if (!m_db || m_list < 0)
        return false;
    const QString printer = app->PrinterName();
    // Loads only while no fields are present, so a second run of the same form reuses them. Fields
    // marked as not printed are left out here and do not reach OnPrint.
    if (fields.isEmpty()) {
        QList<CQoPrintData> loaded;
        const int n = LoadFields(m_db, m_list, printer, loaded);
        if (n > 0)
            for (const CQoPrintData& f : loaded)
                if (f.notPrinted == 0)
                    fields << f;
        if (fields.isEmpty())
            QoShowMessage(QStringLiteral("未定义打印字域！"), QoMsgKind::Error);
    }
    {
        // A missing or unreadable paper row does not stop the job; the present paper values are
        // used.
        CQoShowErrors quiet(m_db, false);
        LoadPaper(m_db, m_list, printer);
    }
    QoPaperRecord paper;
    paper.width = paperWidth;
    paper.height = paperLength;
    paper.left = paper.top = paper.right = paper.bottom = -1;
    paper.landscape = orientation != 0;
    if (!PreparePrinterPaper(info, paper))
        return false;
    info.minPage = 1;
    info.maxPage = 1;
    return DoPreparePrinting(info);
}

void CQoPrint::OnPrint(QPainter& painter, QoPrintInfo&)
{
    // The variables go into copies, so the form can be printed again.
    const QList<CQoPrintData> kept = fields;
    ExpandVariables();
    const QList<CQoPrintData> expanded = fields;
    fields = kept;
    for (const CQoPrintData& f : expanded)
        if (!f.content.isEmpty())
            DrawField(painter, f);
}

void CQoPrint::DrawField(QPainter& painter, const CQoPrintData& field) const
{
    QPaintDevice* device = painter.device();
    // Positions are in tenths of a millimetre, so the scale is dots per tenth. On a page of 4960
    // dots and 210 mm it is about 2.362, and x 500 with offset 20 lands at dot 1228. A device that
    // reports no size in millimetres gets 1, which avoids dividing by zero.
    const double sx = device->widthMM() > 0 ? device->width() * 0.1 / device->widthMM() : 1.0;
    const double sy = device->heightMM() > 0 ? device->height() * 0.1 / device->heightMM() : 1.0;
    const double k = sy * kFontUnit;
    const int x = int((field.x + offsetX) * sx);
    const int y = int((field.y + offsetY) * sy);

    QFont font(field.face.left(31));
    font.setPixelSize(qMax(1, int(field.fontHeight * k)));
    // A stretch of 100 is the normal width, taken here as half the height: width 10 at height 20
    // gives 100. Width 0 leaves the font's own proportions.
    if (field.fontWidth > 0 && field.fontHeight > 0)
        font.setStretch(qBound(1, field.fontWidth * 200 / field.fontHeight, 4000));
    font.setWeight(QFont::Weight(qBound(1, field.weight, 1000)));
    font.setItalic(field.italic != 0);
    font.setUnderline(field.underline != 0);
    font.setLetterSpacing(QFont::AbsoluteSpacing, int(field.spacing * k));
    painter.save();
    painter.setFont(font);
    const QFontMetrics metrics(font, device);
    const int h = metrics.height();
    QStringList lines;
    field.SplitLines(field.content, lines);
    const int n = int(lines.size());
    // Centres the lines around the place of a single line: with 3 lines of height 40 the first
    // starts at y - 40 and the second at y.
    int top = y - h * (n - 1) / 2;
    for (const QString& line : lines) {
        const int width = metrics.horizontalAdvance(line);
        // x is the centre for alignment 1, the right edge for 2 and the left edge otherwise.
        const int left = field.alignment == 1 ? x - width / 2 : field.alignment == 2 ? x - width : x;
        // drawText takes the baseline, so the ascent is added to the line's top.
        painter.drawText(left, top + metrics.ascent(), line);
        top += h;
    }
    painter.restore();
}
