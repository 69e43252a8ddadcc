/*
 * Stores the page settings of the printed notice as numbered parameter rows and checks whether
 * they fit together. Load starts from the defaults and lays the stored rows over them. Save
 * removes the stored rows and writes one for each value that differs from a fresh default object.
 * Both use the same numbering, so a number changed on one side alone would lose stored settings.
 * Save does not call Validate, so the caller has to do that first.
 */
#include "budget/ZbPageSet.h"

#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/NumberText.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPageSetCs = 9153;
// Serves both as the count of the numeric font fields and as the field number of the face name
// that follows them.
constexpr int kFaceField = 13;
// The operation log's type and task of a change of the settings.
constexpr int kPageSetLogType = 4;
constexpr int kPageSetLogTask = 11;

// One whole-number setting: its row number, the caption stored with it and the member that holds
// it. Load and Save both walk the same table, so a new setting of this sort needs one line there.
struct IntRow {
    int csn;
    const char16_t* caption;
    int CZbPageSet::*field;
};

// Load tests 0, 4, 40 to 45 and the font numbers before it looks here, so a line using one of
// those would never be read.
const IntRow kIntRows[] = {
    {1, u"需要签发人吗", &CZbPageSet::needSigner},
    {2, u"文号对齐方式：0左、1中、2右", &CZbPageSet::numberAlign},
    {3, u"文末加注发文单位吗", &CZbPageSet::issuingUnitAtEnd},
    {5, u"文号年度括号", &CZbPageSet::bracketStyle},
    {6, u"年度在字之中", &CZbPageSet::yearInNumber},
    {7, u"附注划线粗度", &CZbPageSet::noteLineWidth},
    {10, u"", &CZbPageSet::numberLineTop},
    {11, u"", &CZbPageSet::titleLineTop},
    {12, u"", &CZbPageSet::blankLinesBeforeAddressee},
    {20, u"", &CZbPageSet::paperWidth},
    {21, u"", &CZbPageSet::paperLength},
    {30, u"", &CZbPageSet::marginLeft},
    {31, u"", &CZbPageSet::marginTop},
    {32, u"", &CZbPageSet::marginRight},
    {33, u"", &CZbPageSet::marginBottom},
};
constexpr int kLineNumbersCsn = 4;
constexpr int kFirstColorCsn = 40;

// The numeric fields of a LOGFONT in their stored order (0 height ... 12 pitch and family).
int* fontField(QoLogFont& font, int f)
{
    // The position in this list is the field part of the stored row number. Moving an entry would
    // make existing rows set a different field.
    int* const fields[] = {&font.height,        &font.width,         &font.escapement,    &font.orientation,
                           &font.weight,        &font.italic,        &font.underline,     &font.strikeOut,
                           &font.charSet,       &font.outPrecision,  &font.clipPrecision, &font.quality,
                           &font.pitchAndFamily};
    return f >= 0 && f < kFaceField ? fields[f] : nullptr;
}

QoLogFont defaultFont(int k)
{
    static const char16_t* const faces[CZbPageSet::kFonts] = {u"仿宋", u"黑体", u"宋体", u"楷体", u"宋体", u"楷体"};
    static const int heights[CZbPageSet::kFonts] = {18, 28, 18, 18, 18, 14};
    QoLogFont font;
    font.height = heights[k];
    font.weight = 400;
    font.charSet = 134; // GB2312
    font.pitchAndFamily = 32;
    font.faceName = QString::fromUtf16(faces[k]);
    return font;
}

} // namespace

CZbPageSet::CZbPageSet()
{
    for (int k = 0; k < kFonts; ++k)
        fonts[k] = defaultFont(k);
}

void CZbPageSet::SetDefaults()
{
    *this = CZbPageSet();
}

int CZbPageSet::Load(CQodbs* db)
{
    // A value without a row has its default, so the object is reset first; otherwise values from
    // earlier use would survive.
    SetDefaults();
    CSysCsTab reader;
    QList<CQords> rows;
    const int n = reader.LoadRows(db, rows, kPageSetCs, -1, QString(), QString(), QString(), false);
    if (n < 0)
        return n;
    for (const CQords& row : std::as_const(rows)) {
        const int csn = row.GetValue(CSysCsTab::ColCsN).GetInt(0);
        const QString value = row.GetStr(CSysCsTab::ColCsVal);
        if (csn == 0) {
            lineSpacing = StrToDouble(value);
        } else if (csn == kLineNumbersCsn) {
            noteLineNumbers = value;
        } else if (csn >= kFirstColorCsn && csn < kFirstColorCsn + kFonts) {
            fontColors[csn - kFirstColorCsn] = StrToInt(value);
        } else if (csn >= 100 && csn < 100 * (kFonts + 1) && csn % 100 <= kFaceField) {
            // The number splits into font and field: 213 is the face name of fonts[1], and 304 is
            // the weight of fonts[2].
            QoLogFont& font = fonts[csn / 100 - 1];
            const int f = csn % 100;
            // A LOGFONT face name has room for 31 characters and the closing null. Its fields 5 to
            // 12 are single bytes, so only the low eight bits are kept: a stored -122 becomes 134.
            if (f == kFaceField)
                font.faceName = value.left(31);
            else
                *fontField(font, f) = f >= 5 ? (StrToInt(value) & 0xFF) : StrToInt(value);
        } else {
            // A number that matches no line is ignored.
            for (const IntRow& r : kIntRows) {
                if (r.csn == csn)
                    this->*r.field = StrToInt(value);
            }
        }
    }
    return n;
}

int CZbPageSet::Save(CQodbs* db)
{
    // The early returns below leave without Commit, so the deletion, the new rows and the log
    // entry belong together.
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    CSysCsTab row;
    // All rows go first, so a value set back to its default leaves no old row that Load would pick
    // up.
    if (row.DeleteRows(db, kPageSetCs, -1, QString(), QString(), QString()) < 0)
        return 0;
    const CZbPageSet defaults;
    struct Row {
        int csn;
        QString caption;
        QString value;
    };
    QList<Row> changed;
    // The tolerance keeps rounding noise from counting as a change. The text has six decimals: 1.5
    // is stored as "1.500000".
    if (std::fabs(lineSpacing - defaults.lineSpacing) > 0.0001)
        changed.append({0, QString(), QString::asprintf("%lf", lineSpacing)});
    if (noteLineNumbers != defaults.noteLineNumbers)
        changed.append({kLineNumbersCsn, QStringLiteral("在附注区域,行后划线行号"), noteLineNumbers});
    for (const IntRow& r : kIntRows) {
        if (this->*r.field != defaults.*r.field)
            changed.append({r.csn, QString::fromUtf16(r.caption), QString::number(this->*r.field)});
    }
    for (int k = 0; k < kFonts; ++k) {
        if (fontColors[k] != defaults.fontColors[k])
            changed.append({kFirstColorCsn + k, QString(), QString::number(fontColors[k])});
        // fontField takes a font it may write to, so copies are compared instead of the constant
        // defaults.
        QoLogFont font = fonts[k];
        QoLogFont base = defaults.fonts[k];
        for (int f = 0; f < kFaceField; ++f) {
            if (*fontField(font, f) != *fontField(base, f))
                changed.append({100 * (k + 1) + f, QString(), QString::number(*fontField(font, f))});
        }
        if (font.faceName != base.faceName)
            changed.append({100 * (k + 1) + kFaceField, QString(), font.faceName});
    }
    for (const Row& r : std::as_const(changed)) {
        if (!row.InsertRow(db, kPageSetCs, r.csn, r.caption, r.value, QString()))
            return 0;
    }
    // Written inside the transaction: if the log entry fails, the settings are not committed
    // either. It is also written when every value equals its default.
    if (!GetQoListServices().WriteQoLog(db, kPageSetLogType, kPageSetLogTask, QStringLiteral("修改：指标文书打印页面设置")))
        return 0;
    return trans.Commit() ? 1 : 0;
}

int CZbPageSet::Validate(QString* message) const
{
    // Each check returns at once, so only the first problem is reported. The message pointer may
    // be null.
    const auto fail = [message](int code, const QString& text) {
        if (message)
            *message = text;
        return code;
    };
    if (lineSpacing < 0.1)
        return fail(-1, QStringLiteral("行距太小"));
    if (paperWidth < 500 || paperLength < 500)
        return fail(-2, QStringLiteral("纸张太小"));
    if (paperWidth < marginLeft + marginRight)
        return fail(-3, QStringLiteral("纸张宽度无法与纸边距匹配"));
    if (paperLength < marginTop + marginBottom)
        return fail(-4, QStringLiteral("纸张长度无法与纸边距匹配"));
    if (numberLineTop >= titleLineTop)
        return fail(-5, QStringLiteral("文号行到上纸边的距离应小开标题行到上纸边的距离"));
    // With the defaults the limit is (2970 - 200) * 3 / 4 = 2077 in whole numbers, and the title
    // line at 1800 passes.
    if (titleLineTop > (paperLength - marginBottom) * 3 / 4)
        return fail(-6, QStringLiteral("标题行位置过于靠下"));
    if (blankLinesBeforeAddressee < 0 || blankLinesBeforeAddressee > 5)
        return fail(-7, QStringLiteral("单位行前空行应在0～5之间"));
    if (numberAlign < 0)
        return fail(-8, QStringLiteral("未选择文号对齐方式"));
    if (needSigner && numberAlign == 2)
        return fail(-9, QStringLiteral("需要签发人时，文号对不能水平居右"));
    const auto trimmed = [](const QString& t) { return t.trimmed(); };
    // A blank text passes. All parts are checked for their form before any range, so "12;x" is
    // reported as badly written and not as out of range.
    if (!trimmed(noteLineNumbers).isEmpty()) {
        const QStringList parts = noteLineNumbers.split(u';');
        for (const QString& part : parts) {
            const QString p = trimmed(part);
            // all_of is true for an empty part, so emptiness needs its own test. It makes "1;;4"
            // and "1;" fail.
            if (p.isEmpty() || !std::all_of(p.cbegin(), p.cend(), IsAsciiDigit))
                return fail(-10, QStringLiteral("行号描述不正确"));
        }
        for (const QString& part : parts) {
            const int line = StrToInt(trimmed(part));
            if (line < 0 || line > 10)
                return fail(-10, QStringLiteral("行号应在0～10之间"));
        }
    }
    if (noteLineWidth < 1 || noteLineWidth > 10)
        return fail(-12, QStringLiteral("附注区域线粗应在1～10之间"));
    if (bracketStyle < 0)
        return fail(-11, QStringLiteral("未选择文号年度用括号"));
    return 0;
}
