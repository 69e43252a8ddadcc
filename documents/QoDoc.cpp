/*
 * Builds a table document from its template and serves its cells to the views. Reload drives the
 * chain: LoadData reads the template or takes the defaults and derives the column arrays, FillBody
 * gets the rows, AfterLoad calculates and scales them, and the page settings come last. Shown
 * positions index widths, companions, row cells and row flags; template positions index value
 * types, decimals and formulas; m_columnMap leads from the first to the second. Hooks such as
 * DefineColumns do nothing here and leave the content to the kinds of document. Compact format
 * blanks cells in the rows themselves, so saving undoes it.
 */
#include "documents/QoDoc.h"

#include "controls/app/BusyHook.h"
#include "documents/DocCalculator.h"
#include "documents/EditingView.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "foundation/util/ReplaceTrim.h"

#include <QWidget>

namespace {

constexpr int kPropertiesCommand = 43030;
constexpr int kCompactCommand = 43415;
QString trimmedOf(const QString& text)
{
    return TrimChars(text, kQoWhiteSpace);
}

// Whether a cell's text is a number of at least 10^-6 without reading it: a sign, digits and
// a point alone, with a digit other than zero before the point or among the first six
// decimals. Such a text is a number text and no zero, trimmed or not.
bool plainNonZeroNumber(const QString& text)
{
    const QChar* c = text.constData();
    const QChar* const end = c + text.size();
    if (c != end && (*c == u'+' || *c == u'-'))
        ++c;
    bool point = false;
    int decimals = 0;
    bool nonZero = false;
    for (; c != end; ++c) {
        const char16_t u = c->unicode();
        if (u >= u'0' && u <= u'9') {
            decimals += point ? 1 : 0;
            nonZero = nonZero || (u != u'0' && decimals <= 6);
        } else if (u == u'.' && !point) {
            point = true;
        } else {
            // False means undecided here, not zero: "1,234" or a text with a leading blank ends at
            // this point, and IsRowAllZero then trims the text and reads it properly.
            return false;
        }
    }
    // "-0.0000012" gives true through the 1 in its sixth decimal. "0.0000005" gives false, because
    // its first other digit is the seventh decimal, and is left to the slower reading.
    return nonZero;
}

bool isNumberType(const QString& valueType)
{
    // Only the beginning is compared, so a type with something after NUMBER is a number type too.
    return valueType.startsWith(QStringLiteral("NUMBER"));
}

bool isBodyArea(const QString& area)
{
    return area == QStringLiteral("TEXT");
}

bool isHeadArea(const QString& area)
{
    return area == QStringLiteral("HEAD");
}

} // namespace

CQoDoc::CQoDoc() = default;

CQoDoc::~CQoDoc() = default;

// ----------------------------------------------------------------------------- defaults of the kinds

void CQoDoc::SetDefaultTitle(CQoFormList&) { }

int CQoDoc::GetFormNumber()
{
    return m_request.number;
}

void CQoDoc::DefineColumns(CQoFormList&) { }

void CQoDoc::AdjustTemplate(CQoFormList&) { }

int CQoDoc::IsColumnShownByDefault(const CQoFormList&, int)
{
    // 2 leaves the column as the template has it. An override answers 1 to show the column, which
    // also makes it one that BuildDefaultTemplate insists on, or 0 to hide it.
    return 2;
}

void CQoDoc::DefineHeadNotes(CQoFormList&) { }

void CQoDoc::InitPageSettings(CQoPageSet* pageSet)
{
    if (pageSet)
        pageSet->ResetPageSet();
}

void CQoDoc::Requery()
{
    // Fetches the rows again under the template already in memory; unlike Reload, neither the
    // columns nor the page settings are loaded anew.
    FillBody(1);
    AfterLoad();
}

void CQoDoc::OnHeadFootCell(int, QString*, int) { }

void CQoDoc::BeforeColumnArrays(CQoFormList&) { }

namespace {
QoPropertiesSheetHook g_propertiesSheet = nullptr;
}

void SetQoPropertiesSheetHook(QoPropertiesSheetHook hook)
{
    g_propertiesSheet = hook;
}

QoPropertiesSheetHook GetQoPropertiesSheetHook()
{
    return g_propertiesSheet;
}

int CQoDoc::ShowsPropertyPage(int)
{
    return 1;
}

int CQoDoc::AcceptTemplateChange(int, int, int, const CQoFormList&, const CQoFormList&)
{
    return 1;
}

int CQoDoc::CheckCellValue(int, int, QString&, QString&)
{
    return 1;
}

int CQoDoc::IsRowFilled(int row, int)
{
    return IsRowBlank(row) ? 0 : 1;
}

int CQoDoc::UsesSavedTemplatePart(int)
{
    // LoadData asks with 1 for the columns, 2 for the column header blocks and 3 for the header
    // and footer fields. An override that answers 0 gets the defaults for that part, and refusing
    // part 1 drops the stored header blocks as well.
    return 1;
}

QString CQoDoc::EditFormulaText(int*, const QString& formula)
{
    return formula;
}

int CQoDoc::AllowSaveAs(const QString&, int)
{
    return 1;
}

QString CQoDoc::GetCellTip(int, int, const QString&, int*)
{
    return QString();
}

int CQoDoc::GetCompanionCell(int)
{
    // -1 means no companion. An override answers with an index from 0 into the extra cells behind
    // the shown ones, and LoadData adds m_shownCount to it.
    return -1;
}

std::unique_ptr<CQoDocCalculator> CQoDoc::MakeCalculator()
{
    return std::make_unique<CQoDocCalculator>();
}

// ----------------------------------------------------------------------------- the template

int CQoDoc::ApplyShownColumns(CQoFormList& form)
{
    // The type of a column carries its state: the bare identifier when hidden, the identifier plus
    // 100 when shown, so column 7 holds 7 or 107. The answers are kept because the fallback below
    // needs them a second time.
    QList<int> answers;
    bool anyShown = false;
    for (qsizetype k = 0; k < form.columns.size(); ++k) {
        const int answer = IsColumnShownByDefault(form, int(k));
        answers << answer;
        CQoFormFormula& column = form.columns[k];
        const int id = column.Identifier();
        if (answer == 1) {
            column.GetLong(CQoFormFormula::ColType) = id + 100;
            anyShown = true;
        } else if (answer == 0) {
            column.GetLong(CQoFormFormula::ColType) = id;
        } else if (column.IsShown()) {
            anyShown = true;
        }
    }
    // With nothing shown, the first column that has identifier 0 or was left open with answer 2 is
    // switched on. If there is no such column, the template stays without a shown column and the
    // result is still 1.
    if (!anyShown) {
        for (qsizetype k = 0; k < form.columns.size(); ++k) {
            CQoFormFormula& column = form.columns[k];
            if (column.Identifier() == 0 || answers[k] == 2) {
                column.GetLong(CQoFormFormula::ColType) = column.Identifier() + 100;
                break;
            }
        }
    }
    return 1;
}

int CQoDoc::BuildDefaultTemplate()
{
    // Works as a test of m_template: the default columns go into a scratch template, and 0 comes
    // back when m_template lacks one that has a nonzero identifier and answer 1. Missing columns
    // are not added; on success only the shown states of m_template are applied again. LoadData
    // uses the result to judge a stored template, DoFileSave to refuse saving.
    CQoFormList defaults(m_template.Db(), m_docKey, GetFormNumber());
    DefineColumns(defaults);
    if (!ApplyShownColumns(defaults))
        return 0;
    if (defaults.columns.isEmpty())
        return ApplyShownColumns(m_template);
    for (qsizetype i = 0; i < defaults.columns.size(); ++i) {
        const int id = defaults.columns[i].Identifier();
        if (id == 0 || IsColumnShownByDefault(defaults, int(i)) != 1)
            continue;
        if (ColumnIndex(id, &m_template) < 0)
            return 0;
    }
    return ApplyShownColumns(m_template);
}

int CQoDoc::MergeDefaultHeadNotes()
{
    // Compares and changes nothing in m_template. The editable fields must match by Note() in both
    // directions: with defaults A and B, a template holding only A fails, and so does one holding
    // A, B and C. Fields that are not editable play no part.
    CQoFormList defaults(m_template.Db(), m_docKey, m_request.number);
    DefineHeadNotes(defaults);
    const auto everyEditableHasPartner = [](const QList<CQoFormHeadNote>& a, const QList<CQoFormHeadNote>& b) {
        for (const CQoFormHeadNote& field : a) {
            if (!field.IsEditable())
                continue;
            const bool found = std::any_of(b.begin(), b.end(), [&field](const CQoFormHeadNote& other) {
                return other.IsEditable() && other.Note() == field.Note();
            });
            if (!found)
                return false;
        }
        return true;
    };
    return everyEditableHasPartner(defaults.headNotes, m_template.headNotes)
            && everyEditableHasPartner(m_template.headNotes, defaults.headNotes)
        ? 1
        : 0;
}

int AddColumnTopWord(const CQoFormList& form, int templateColumn, int shownPosition, CQoFormTopWord& block)
{
    if (templateColumn < 0 || templateColumn >= form.columns.size())
        return 0;
    const CQoFormFormula column = form.columns[templateColumn];
    QString text = column.GetName();
    // A name that brings its own breaks or a backslash is taken as it is; other names are wrapped
    // to the column.
    if (!text.contains(u'\\') && !text.contains(u'\n') && !text.contains(u'\r')) {
        // Fact() packs the display width in the hundreds and the field length below: 1204 wraps at
        // 12, 8 has no width and wraps at its length 8, and 0 falls back to 10.
        int width = column.Fact() / 100;
        if (width == 0)
            width = column.Fact() % 100;
        if (width == 0)
            width = 10;
        text = WrapTextEvenly(text, width);
    }
    // Blocks count columns and header rows from 1 while shownPosition counts from 0, hence the
    // added 1. The block covers the whole height of the column header.
    block.Set(shownPosition + 1, 1, shownPosition + 1, form.TopNum(), text);
    return 1;
}

void CQoDoc::BuildDefaultTopWords(CQoFormList& form)
{
    form.topWords.clear();
    // Counts shown columns only, so a hidden column leaves no gap between the blocks.
    int p = 0;
    for (qsizetype i = 0; i < form.columns.size(); ++i) {
        if (!form.columns[i].IsShown())
            continue;
        CQoFormTopWord block;
        AddColumnTopWord(form, int(i), p, block);
        form.topWords << block;
        ++p;
    }
}

void CQoDoc::AddTopWordsForColumns(CQoFormList& form, const QList<int>& identifiers)
{
    // Blocks are appended without a look at those present, so a column that already has one ends
    // up with two. Unknown and hidden columns are passed over.
    for (int id : identifiers) {
        const int index = ColumnIndex(id, &form);
        const int position = ShownColumnIndex(id, &form);
        if (index < 0 || position < 0)
            continue;
        CQoFormTopWord block;
        AddColumnTopWord(form, index, position, block);
        form.topWords << block;
    }
}

int CQoDoc::ShownColumnIndex(int identifier, const CQoFormList* form) const
{
    // Without a form the document's own template is searched. The remainder by 100 lets callers
    // pass the identifier or the shown type: 7 and 107 find the same column. A hidden column gives
    // -1 just like an unknown one; ColumnIndex finds it all the same.
    const CQoFormList& t = form ? *form : m_template;
    int position = 0;
    for (const CQoFormFormula& column : t.columns) {
        if (column.Identifier() == identifier % 100)
            return column.IsShown() ? position : -1;
        if (column.IsShown())
            ++position;
    }
    return -1;
}

int CQoDoc::ColumnIndex(int identifier, const CQoFormList* form) const
{
    const CQoFormList& t = form ? *form : m_template;
    for (qsizetype i = 0; i < t.columns.size(); ++i) {
        if (t.columns[i].Identifier() == identifier % 100)
            return int(i);
    }
    return -1;
}

int MarkColumnsByIdArray(const CQoFormList& form, int& first, QList<int>& found, const QList<int>& identifiers)
{
    // Tells whether the wanted columns stand side by side among the shown ones. Marks "0110" give
    // 1 with first = 1, "0101" gives 0 also with first = 1. Hidden columns leave no mark and so do
    // not separate neighbours. When none is found the result is 1 with first = -1, so callers have
    // to look at first too.
    found.clear();
    first = -1;
    QString marks;
    for (const CQoFormFormula& column : form.columns) {
        if (!column.IsShown())
            continue;
        const bool marked = identifiers.contains(column.Identifier());
        if (marked) {
            found << column.Identifier();
            if (first < 0)
                first = int(marks.size());
        }
        marks += marked ? u'1' : u'0';
    }
    const qsizetype start = marks.indexOf(u'1');
    if (start < 0)
        return 1;
    qsizetype end = start;
    while (end < marks.size() && marks.at(end) == u'1')
        ++end;
    return marks.indexOf(u'1', end) < 0 ? 1 : 0;
}

int MarkColumnsById(const CQoFormList& form, int& first, QList<int>& found, std::initializer_list<int> identifiers)
{
    // An empty list returns before first and found are set, so both keep what the caller had in
    // them.
    if (identifiers.size() < 1)
        return 0;
    return MarkColumnsByIdArray(form, first, found, QList<int>(identifiers));
}

// ----------------------------------------------------------------------------- opening and loading

void CQoDoc::InitDocument()
{
    m_extraCells = 0;
    m_totalsRows = 0;
    m_noSeparators = 0;
    m_freeFreezeModes = 0;
    m_freezeMode = 0;
    m_frozenColumns = 0;
    CQoApp* app = GetQoApp();
    CQodbs* db = app ? app->GetDb() : m_db;
    m_template.ResetTemplate();
    m_template.SetDb(db);
    m_template.SetKeys(m_docKey, m_request.number);
    if (!db || m_template.LoadByKeys(db, m_docKey, m_request.number) < 1) {
        // The keys are set once more after a failed load, so that the default title goes onto a
        // template carrying this document's own keys.
        m_template.SetKeys(m_docKey, m_request.number);
        SetDefaultTitle(m_template);
    }
    CVrlDoc::InitDocument();
}

void CQoDoc::ClearArrays()
{
    // The arrays belong together and are emptied as one. m_shownCount is not touched here;
    // LoadData sets it to 0 itself before counting again.
    m_widths.clear();
    m_columnMap.clear();
    m_companion.clear();
    m_alignment.clear();
    m_valueType.clear();
    m_fieldLength.clear();
    m_mostDecimals.clear();
    m_fewestDecimals.clear();
    m_columnKind.clear();
    m_scale.clear();
    m_totalMode.clear();
    m_formula.clear();
    m_wrapMode.clear();
    m_abbreviate.clear();
    m_rows.clear();
    m_rowFlags.clear();
    m_headMap.clear();
    m_footMap.clear();
    m_headCells.clear();
    m_footCells.clear();
    m_headFlags.clear();
    m_footFlags.clear();
}

int CQoDoc::LoadData()
{
    m_shownCount = 0;
    m_incompleteTemplate = false;
    m_template.ResetTemplate();
    m_template.SetDb(m_db);
    m_template.SetKeys(m_docKey, m_request.number);
    ClearArrays();
    const int n = GetFormNumber();

    // A stored template without a single column header row is treated like a missing one and gets
    // the default title.
    if (m_template.LoadByKeys(m_db, m_docKey, m_request.number) < 1 || m_template.TopNum() < 1) {
        m_template.SetKeys(m_docKey, m_request.number);
        SetDefaultTitle(m_template);
    } else {
        m_request.spare = m_template.GetPackedFlags();
    }
    const int packed = m_template.GetPackedFlags();
    // The packed flags hold the freeze mode, two digits of frozen columns and two digits left
    // alone here: 10305 means mode 1 with 3 columns. AfterLoad checks both values and packs them
    // again.
    m_freezeMode = packed / 10000;
    m_frozenColumns = (packed / 100) % 100;

    // Stored header blocks are read only under stored columns that passed the test, because blocks
    // refer to shown positions and would sit over the wrong columns of another set.
    if (UsesSavedTemplatePart(1) && m_template.LoadColumns(n) > 0) {
        if (!ApplyShownColumns(m_template))
            return 0;
        if (!BuildDefaultTemplate()) {
            // The stored template lacks a column the document needs: it is shown with the
            // default columns, and what is stored (with the menus withheld from operators)
            // stays for the administrator to mend or delete.
            m_incompleteTemplate = true;
            DefineColumns(m_template);
            if (!ApplyShownColumns(m_template))
                return 0;
            BuildDefaultTopWords(m_template);
        } else if (!(UsesSavedTemplatePart(2) && m_template.LoadTopWords(n) > 0)) {
            BuildDefaultTopWords(m_template);
        }
    } else {
        DefineColumns(m_template);
        if (!ApplyShownColumns(m_template))
            return 0;
        BuildDefaultTopWords(m_template);
    }

    // Stored fields count only when their editable ones agree with the defaults. The comparison
    // has to follow the loading, as it reads m_template.headNotes.
    if (!(UsesSavedTemplatePart(3) && m_template.LoadHeadNotes() > 0 && MergeDefaultHeadNotes()))
        DefineHeadNotes(m_template);

    // Comes before the arrays are built, so that changes made by an override reach the widths, the
    // column map and the formulas.
    AdjustTemplate(m_template);
    if (m_template.columns.isEmpty())
        return 0;

    ClearArrays();
    for (qsizetype i = 0; i < m_template.columns.size(); ++i) {
        const CQoFormFormula& column = m_template.columns[i];
        if (!column.IsShown())
            continue;
        // The hundreds of Fact() are the width, the rest is the field length: 1204 is 12 wide and
        // takes 4. This list follows shown positions, unlike the arrays of buildColumnArrays.
        m_widths << column.Fact() / 100;
        m_columnMap << int(i);
        ++m_shownCount;
    }
    m_companion = QList<int>(m_shownCount, -1);
    BeforeColumnArrays(m_template);
    buildColumnArrays();

    for (int s = 0; s < m_shownCount; ++s) {
        // The companion's text sits behind the shown cells of the same row: with 5 shown columns,
        // answer 2 means cell 7. The override must have room for it in m_extraCells, which sets
        // the length of a blank row.
        const int c = GetCompanionCell(s);
        if (c >= 0)
            m_companion[s] = m_shownCount + c;
    }

    // Header and footer fields by side, then by horizontal position.
    QList<CQoFormHeadNote>& notes = m_template.headNotes;
    // Header fields sort before footer fields as long as positions stay below 1000. The maps built
    // further down hold indexes into this list, so the order must not change after them.
    const auto key = [](const CQoFormHeadNote& f) { return 1000 * f.IsTail() + f.Position(); };
    for (qsizetype e = 0; e < notes.size(); ++e) {
        for (qsizetype f = e + 1; f < notes.size(); ++f) {
            if (key(notes[f]) < key(notes[e]))
                std::swap(notes[e], notes[f]);
        }
    }

    const bool startPageField = std::any_of(notes.begin(), notes.end(), [](const CQoFormHeadNote& f) {
        return !f.IsEditable() && f.Words().contains(QStringLiteral("#printstartpage"));
    });
    // 0 means that no field prints a start page. With such a field the number already set is kept,
    // but at least 1.
    m_printStartPage = startPageField ? qMax(1, m_printStartPage) : 0;

    for (int side = 0; side < 2; ++side) {
        QList<QList<int>>& maps = side ? m_footMap : m_headMap;
        QList<QStringList>& cells = side ? m_footCells : m_headCells;
        QStringList& flags = side ? m_footFlags : m_headFlags;
        for (int r = 0; r < m_template.HeadNoteRowCount(side); ++r) {
            QList<int> map;
            // Only editable fields get a cell; the map leads from the cell's place in its row to
            // the field's index in headNotes. Map, cells and flags of a row therefore have the
            // same length.
            for (qsizetype i = 0; i < notes.size(); ++i) {
                if (notes[i].IsTail() == side && notes[i].Row() == r && notes[i].IsEditable())
                    map << int(i);
            }
            maps << map;
            cells << QStringList(map.size(), QString());
            flags << QString(map.size(), u'0');
        }
    }
    return 1;
}

void CQoDoc::buildColumnArrays()
{
    // Hidden columns are included, so these arrays are indexed by template position and a shown
    // position has to go through m_columnMap first.
    for (const CQoFormFormula& column : std::as_const(m_template.columns)) {
        const QoColumnSpec spec = column.GetProperties();
        m_alignment << spec.alignment;
        m_valueType << spec.valueType;
        m_fieldLength << column.Fact() % 100;
        m_mostDecimals << column.More();
        m_fewestDecimals << column.Less();
        m_columnKind << spec.kind;
        m_scale << spec.scale;
        m_totalMode << spec.totalMode;
        m_formula << spec.formula;
        m_wrapMode << spec.wrapMode;
        m_abbreviate << spec.abbreviate;
    }
    // "@k@" in a formula takes over the formula of the k-th template column as it stands.
    if (!std::any_of(m_formula.begin(), m_formula.end(), [](const QString& f) { return f.contains(u'@'); }))
        return;
    // One pass also settles chains: if column 1 refers to @2@ and column 2 to @3@, step 2 brings
    // "@3@" into column 1 and step 3 replaces it in both. Columns of value type "0" neither give
    // nor take a formula, and a column's reference to itself stays in the text.
    for (qsizetype k = 0; k < m_formula.size(); ++k) {
        if (m_valueType[k] == QStringLiteral("0"))
            continue;
        const QString reference = QStringLiteral("@%1@").arg(k + 1);
        for (qsizetype j = 0; j < m_formula.size(); ++j) {
            if (j != k && m_valueType[j] != QStringLiteral("0"))
                m_formula[j].replace(reference, m_formula[k]);
        }
    }
}

void CQoDoc::FillBody(int query)
{
    {
        CQoBusy wait;
        if (query)
            QueryRows();
        else
            FillBlank();
    }
    if (m_rows.isEmpty())
        InitBlankBody();
}

void CQoDoc::FillBlank()
{
    InitBlankBody();
}

void CQoDoc::NewBlankRow(QStringList& row, QString& flags)
{
    // The row has a cell for each shown column followed by the extra cells, while flags exist for
    // shown columns only. m_shownCount and m_extraCells must be settled before this is called.
    row = QStringList(m_shownCount + m_extraCells, QString());
    flags = QString(m_shownCount, u'0');
}

void CQoDoc::InitBlankBody()
{
    // Appends one blank row to those present and clears nothing; InsertRows calls it repeatedly
    // for that reason.
    QStringList row;
    QString flags;
    NewBlankRow(row, flags);
    m_rows << row;
    m_rowFlags << flags;
}

void CQoDoc::restoreDefaultTopWords(const QString& message)
{
    if (QoAskQuestion(message + QStringLiteral("\n要恢复默认栏头吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    // The defaults apply in memory at once and stay there even when there is no connection or the
    // saving fails.
    BuildDefaultTopWords(m_template);
    CQodbs* db = m_template.Db();
    if (!db)
        return;
    // The old blocks go only together with the new ones being written.
    CQoTransaction trans(db, CQoTransaction::ShowErrors);
    if (trans && m_template.SaveTopWords(GetFormNumber()))
        trans.Commit();
}

void CQoDoc::AfterLoad()
{
    if (m_rows.isEmpty())
        InitBlankBody();
    // Calculating and scaling run on full rows, ahead of the compact format, which blanks repeated
    // cells.
    CalculateColumns();
    ScaleNumberColumns();

    QString message;
    // A template without a column header has nothing to check.
    if (m_template.TopNum() >= 1
        && !CheckTopWords(ShownColumnCount(m_template.columns), m_template.TopNum(), m_template.topWords, &message))
        restoreDefaultTopWords(message);

    if (m_compactFormat)
        ApplyCompactFormat(1);

    // Totals rows stay only if some shown column with totals mode 1 is a number column or has a
    // nonzero kind.
    bool summed = false;
    for (int p = 0; p < m_shownCount && !summed; ++p) {
        const int m = m_columnMap[p];
        summed = (isNumberType(m_valueType[m]) || m_columnKind[m] != 0) && m_totalMode[m] == 1;
    }
    if (!summed)
        m_totalsRows = 0;

    CVrlDoc::AfterLoad();

    // Unless the document allows other modes, only 0 and 1 survive, and mode 0 carries no frozen
    // columns. Packed flags 20305 thus become 5: mode 2 is dropped, the 3 columns with it, and the
    // last two digits are kept.
    if (!m_freeFreezeModes && m_freezeMode != 1)
        m_freezeMode = 0;
    if (m_frozenColumns < 0 || m_frozenColumns > 99 || m_freezeMode == 0)
        m_frozenColumns = 0;
    const int packed = 10000 * m_freezeMode + 100 * m_frozenColumns + m_template.GetPackedFlags() % 100;
    m_template.SetPackedFlags(packed);
    m_request.spare = packed;

    if (m_reSort && m_sortInForce && !m_sortSpec.isEmpty())
        SortRows(m_sortSpec);
}

int CQoDoc::Reload()
{
    BeforeLoad();
    if (!LoadData()) {
        AfterOpen();
        return 0;
    }
    FillBody(m_openMode);
    AfterLoad();
    m_readOnly = IsReadOnly();
    // The defaults must be in place before LoadAll, since the tables store only what differs from
    // them.
    InitPageSettings(&m_pageSet);
    if (m_pageSet.LoadAll(m_db, m_docKey, FormatKeyPair(m_request.number, GetFormNumber())) < 0) {
        AfterOpen();
        return 0;
    }
    // The template's column widths win over whatever widths the page settings brought along.
    m_pageSet.widths = m_widths;
    return 1;
}

int CQoDoc::HasUnsavedChanges(QString& prompt)
{
    prompt.clear();
    return IsViewEditing();
}

int CQoDoc::DoFileSave()
{
    if (!BuildDefaultTemplate()) {
        QoShowMessage(QStringLiteral("编辑栏不全！"), QoMsgKind::Error);
        return 0;
    }
    if (!MergeDefaultHeadNotes()) {
        QoShowMessage(QStringLiteral("表头、表尾编辑项目不全！"), QoMsgKind::Error);
        return 0;
    }
    // Compact rows have blanks where a text repeats the one above, and saving them would store
    // those blanks. The full rows are restored for LoadUnit and SaveData, and the compact view
    // comes back whether or not they succeed. Typed edits are forgotten only after a success.
    const bool compact = m_compactFormat != 0;
    if (compact)
        ToggleMode();
    const bool ok = LoadUnit() && SaveData(0);
    if (compact)
        ToggleMode();
    if (!ok)
        return 0;
    ForgetViewEdits();
    return 1;
}

int CQoDoc::SaveModified()
{
    if (!CVrlDoc::SaveModified())
        return 0;
    // Saved, or given up with No: either way nothing typed is pending any more.
    ForgetViewEdits();
    return 1;
}

int CQoDoc::IsViewEditing() const
{
    if (m_readOnly)
        return 0;
    // Only views that are a CQoEditingView can hold edits; others are passed over. One view with
    // unsaved edits is enough.
    for (QWidget* view : Views()) {
        if (auto* editing = dynamic_cast<CQoEditingView*>(view); editing && editing->HasUnsavedEdits())
            return 1;
    }
    return 0;
}

void CQoDoc::ForgetViewEdits()
{
    for (QWidget* view : Views()) {
        if (auto* editing = dynamic_cast<CQoEditingView*>(view))
            editing->ForgetUnsavedEdits();
    }
}

namespace {

// After the properties sheet stored a change or went back to the defaults. A document being
// edited keeps its rows and takes the stored template when it next opens; a read-only one (a
// book, a report) has nothing to lose: it loads again and its views lay themselves out.
void takeStoredTemplate(CQoDoc& doc)
{
    // When the reload fails the views are not told to lay themselves out.
    if (!doc.IsReadOnly() || !doc.Reload())
        return;
    for (QWidget* view : doc.Views()) {
        // The slot is looked up by name, so this code needs no view class; a view without
        // OnDocumentChanged() is left alone.
        if (view->metaObject()->indexOfMethod("OnDocumentChanged()") >= 0)
            QMetaObject::invokeMethod(view, "OnDocumentChanged");
    }
}

} // namespace

bool CQoDoc::OnCommand(int commandId)
{
    switch (commandId) {
    case kPropertiesCommand:
        if (QoPropertiesSheetHook sheet = GetQoPropertiesSheetHook(); sheet && sheet(*this))
            takeStoredTemplate(*this);
        // True also when the sheet changed nothing or is not installed: the command is dealt with
        // here and does not reach the base class.
        return true;
    case kCompactCommand:
        if (IsCommandEnabled(kCompactCommand))
            ToggleMode();
        return true;
    default:
        return CVrlDoc::OnCommand(commandId);
    }
}

bool CQoDoc::IsCommandEnabled(int commandId)
{
    switch (commandId) {
    case kPropertiesCommand:
        return GetQoPropertiesSheetHook() != nullptr;
    case kCompactCommand: {
        // Needs a form view and at least one shown column that is no number, because
        // ApplyCompactFormat passes over number columns.
        if (!FindView("CQoFormView"))
            return false;
        for (int p = 0; p < m_shownCount; ++p) {
            if (!IsNumberColumn(p))
                return true;
        }
        return false;
    }
    default:
        return CVrlDoc::IsCommandEnabled(commandId);
    }
}

// ----------------------------------------------------------------------------- cells

bool CQoDoc::IsNumberColumn(int column) const
{
    // Takes a shown position; the bounds are checked before m_columnMap is read, so positions of
    // extra cells simply give false.
    return column >= 0 && column < m_shownCount && isNumberType(m_valueType.value(m_columnMap[column]));
}

QString CQoDoc::GetCellText(int row, int column, const QString& area)
{
    if (isBodyArea(area)) {
        if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
            return QString();
        const bool shown = column < m_shownCount;
        const int companion = shown ? m_companion.value(column, -1) : -1;
        // A companion's text stands in for the cell and is returned as stored, like the extra
        // cells. Only a shown cell without companion goes through the number format.
        const QString text = companion >= 0 ? m_rows[row].value(companion) : m_rows[row][column];
        if (!shown || companion >= 0)
            return text;
        return ShownNumberText(column, text);
    }
    // An area other than TEXT and HEAD is taken as the footer.
    const QList<QStringList>& cells = isHeadArea(area) ? m_headCells : m_footCells;
    return row >= 0 && row < cells.size() ? cells[row].value(column) : QString();
}

QString CQoDoc::ShownNumberText(int column, const QString& text) const
{
    // Text in a number column that does not read as a number is shown as typed, an empty cell or a
    // remark for instance.
    if (column < 0 || column >= m_shownCount || !IsNumberColumn(column) || !IsNumberText(text, -1, -1))
        return text;
    const int m = m_columnMap[column];
    QString shownText =
        FormatNumberPrefixed(0, m_fewestDecimals[m], m_mostDecimals[m], false, QString(), StrToDouble(text));
    if (m_noSeparators)
        shownText.remove(u',');
    return shownText;
}

void CQoDoc::GetCellEditInfo(int row, int column, const QString& area, QString& text, QString& valueType,
                             int& length, int& decimals)
{
    // Gives the cell's own stored text, not the companion or the formatted number that GetCellText
    // shows. The outputs start as an empty STRING, which is what a place out of range leaves.
    text.clear();
    valueType = QStringLiteral("STRING");
    length = 0;
    decimals = 0;
    if (isBodyArea(area)) {
        if (row >= 0 && row < m_rows.size())
            text = m_rows[row].value(column);
        if (column >= 0 && column < m_shownCount) {
            const int m = m_columnMap[column];
            valueType = m_valueType[m];
            length = m_fieldLength[m];
            decimals = m_mostDecimals[m];
        }
        return;
    }
    const bool head = isHeadArea(area);
    const QList<QStringList>& cells = head ? m_headCells : m_footCells;
    const QList<QList<int>>& maps = head ? m_headMap : m_footMap;
    if (row < 0 || row >= cells.size() || column < 0 || column >= cells[row].size())
        return;
    text = cells[row][column];
    length = m_template.headNotes.value(maps[row][column]).EditLength();
}

void CQoDoc::SetCellText(int row, int column, const QString& area, const QString& text)
{
    // Only stores the text: no flag is set and nothing is recalculated. A place out of range is
    // ignored without notice.
    if (isBodyArea(area)) {
        if (row >= 0 && row < m_rows.size() && column >= 0 && column < m_rows[row].size())
            m_rows[row][column] = text;
        return;
    }
    QList<QStringList>& cells = isHeadArea(area) ? m_headCells : m_footCells;
    if (row >= 0 && row < cells.size() && column >= 0 && column < cells[row].size())
        cells[row][column] = text;
}

void CQoDoc::InsertRows(int n)
{
    // Works at the end of the table. With 3 rows, -5 removes all 3, and the last step adds a blank
    // one so that the body is never empty.
    if (n > 0) {
        for (int i = 0; i < n; ++i)
            InitBlankBody();
    } else if (n < 0) {
        const qsizetype remove = qMin(m_rows.size(), qsizetype(-n));
        m_rows.resize(m_rows.size() - remove);
        m_rowFlags.resize(m_rowFlags.size() - qMin(m_rowFlags.size(), remove));
    }
    if (m_rows.isEmpty())
        InitBlankBody();
}

void CQoDoc::ShiftRowsInBlock(int position, int blockEnd, int n)
{
    // Moves the rows position to blockEnd by n while the number of rows stays the same. With 10
    // rows and block 2 to 4, n = 3 drops rows 5 to 7 and puts 3 blanks at 2, so the block lands on
    // 5 to 7. A move past the end is cut to the rows available there.
    const int count = int(m_rows.size());
    if (position < 0 || blockEnd < position || blockEnd >= count)
        return;
    QStringList blank;
    QString blankFlags;
    NewBlankRow(blank, blankFlags);
    if (n >= 1) {
        const int take = qMin(n, count - blockEnd - 1);
        m_rows.remove(blockEnd + 1, take);
        m_rowFlags.remove(blockEnd + 1, take);
        for (int i = 0; i < take; ++i) {
            m_rows.insert(position, blank);
            m_rowFlags.insert(position, blankFlags);
        }
    } else {
        // Upwards the rows above the block are lost: for block 2 to 4 and n = -3 only 2 rows are
        // free, so the block lands on 0 to 2. The blanks go in below first, which leaves the
        // indexes above unchanged for the removal. n = 0 moves nothing.
        const int take = qMin(-n, position);
        for (int i = 0; i < take; ++i) {
            m_rows.insert(blockEnd + 1, blank);
            m_rowFlags.insert(blockEnd + 1, blankFlags);
        }
        m_rows.remove(position - take, take);
        m_rowFlags.remove(position - take, take);
    }
}

int CQoDoc::IsRowBlank(int row) const
{
    // A row that does not exist counts as blank. Below, only shown cells are looked at, so text in
    // an extra cell does not make a row filled.
    if (row < 0 || row >= m_rows.size())
        return 1;
    for (int p = 0; p < m_shownCount; ++p) {
        if (!trimmedOf(m_rows[row].value(p)).isEmpty())
            return 0;
    }
    return 1;
}

int CQoDoc::AllRowsBlank() const
{
    for (int r = 0; r < m_rows.size(); ++r) {
        if (!IsRowBlank(r))
            return 0;
    }
    return 1;
}

int CQoDoc::IsRowAllZero(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return 1;
    for (int p = 0; p < m_shownCount; ++p) {
        if (!IsNumberColumn(p))
            continue;
        // The amounts of a table are mostly plain numbers that are plainly not zero.
        const QStringList& cells = m_rows[row];
        // Agrees with the full test further down, whose limit of 10^-7 is smaller than the least
        // number accepted here.
        if (p < cells.size() && plainNonZeroNumber(cells.at(p)))
            return 0;
        const QString text = trimmedOf(cells.value(p));
        if (text.isEmpty())
            continue;
        // Text that is no number counts as content, so a remark in a number column keeps the row
        // from being all zero. Empty cells and text columns do not matter.
        if (!IsNumberText(text, -1, -1) || qAbs(StrToDouble(text)) > 0.0000001)
            return 0;
    }
    return 1;
}

int CQoDoc::IsColumnBlank(int column) const
{
    for (const QStringList& row : m_rows) {
        if (!trimmedOf(row.value(column)).isEmpty())
            return 0;
    }
    return 1;
}

int CQoDoc::RemoveShownColumn(int s)
{
    if (s < 0 || s >= m_shownCount)
        return 0;
    for (QStringList& row : m_rows) {
        if (s < row.size())
            row.removeAt(s);
    }
    for (QString& flags : m_rowFlags) {
        if (s < flags.size())
            flags.remove(s, 1);
    }
    m_widths.removeAt(s);
    m_companion.removeAt(s);
    CQoFormFormula& column = m_template.columns[m_columnMap[s]];
    // Taking off the 100 hides the column but leaves it in the template, so the arrays indexed by
    // template position stay valid. The map entry is needed to find the column and is removed only
    // afterwards.
    column.GetLong(CQoFormFormula::ColType) = column.Type() % 100;
    m_columnMap.removeAt(s);
    // Blocks count columns from 1. Removing shown position 1 gives c = 2: a block 2 to 2 goes, 1
    // to 3 shrinks to 1 to 2, and 3 to 4 moves to 2 to 3.
    const int c = s + 1;
    QList<CQoFormTopWord>& blocks = m_template.topWords;
    for (qsizetype i = 0; i < blocks.size();) {
        CQoFormTopWord& b = blocks[i];
        if (b.Col1() == c && b.Col2() == c) {
            blocks.removeAt(i);
            continue;
        }
        if (c < b.Col1())
            b.GetLong(CQoFormTopWord::ColCol1) -= 1;
        if (b.Col2() >= c)
            b.GetLong(CQoFormTopWord::ColCol2) -= 1;
        ++i;
    }
    --m_shownCount;
    return 1;
}

bool CQoDoc::FindHeadFootField(const QString& name, int& side, int& row, int& position) const
{
    // The header is searched before the footer and the first match wins. The maps list editable
    // fields only, so other fields are not found; without a match the outputs keep their values.
    for (int s = 0; s < 2; ++s) {
        const QList<QList<int>>& maps = s ? m_footMap : m_headMap;
        for (int r = 0; r < maps.size(); ++r) {
            for (int p = 0; p < maps[r].size(); ++p) {
                if (m_template.headNotes.value(maps[r][p]).Note() == name) {
                    side = s;
                    row = r;
                    position = p;
                    return true;
                }
            }
        }
    }
    return false;
}

void CQoDoc::ForEachHeadFootCell(int flag)
{
    for (int s = 0; s < 2; ++s) {
        QList<QList<int>>& maps = s ? m_footMap : m_headMap;
        QList<QStringList>& cells = s ? m_footCells : m_headCells;
        for (int r = 0; r < maps.size(); ++r) {
            // The hook gets the field's index in headNotes, not its place in the row, and a
            // pointer to the cell so that it can change the text.
            for (int p = 0; p < maps[r].size(); ++p)
                OnHeadFootCell(maps[r][p], &cells[r][p], flag);
        }
    }
}

void CQoDoc::ApplyCompactFormat(int on)
{
    for (int p = 0; p < m_shownCount; ++p) {
        const int m = m_columnMap[p];
        if (isNumberType(m_valueType[m]) || !m_abbreviate[m])
            continue;
        const int companion = m_companion[p];
        if (on) {
            // Goes upwards so that each cell is compared with a neighbour still holding its text:
            // A, A, A becomes A and two blanks. Going down, the third A would meet a blank and
            // stay.
            for (qsizetype r = m_rows.size() - 1; r >= 1; --r) {
                if (m_rows[r][p] != m_rows[r - 1][p])
                    continue;
                m_rows[r][p].clear();
                if (companion >= 0)
                    m_rows[r][companion].clear();
            }
        } else {
            // Goes downwards so that a restored text can be passed on: A and two blanks become A,
            // A, A. Rows that IsRowFilled reports as not filled stay empty, so blank rows at the
            // end do not take on the last text.
            for (qsizetype r = 1; r < m_rows.size(); ++r) {
                if (!m_rows[r][p].isEmpty() || !IsRowFilled(int(r), p))
                    continue;
                m_rows[r][p] = m_rows[r - 1][p];
                if (companion >= 0)
                    m_rows[r][companion] = m_rows[r - 1][companion];
            }
        }
    }
}

void CQoDoc::ToggleMode()
{
    // The cells themselves are rewritten, so the views have to be told afterwards to read them
    // again.
    m_compactFormat = m_compactFormat ? 0 : 1;
    ApplyCompactFormat(m_compactFormat);
    for (QWidget* view : Views()) {
        if (view->metaObject()->indexOfMethod("OnDocumentChanged()") >= 0)
            QMetaObject::invokeMethod(view, "OnDocumentChanged");
    }
}
