#include "reports/calc/BbSumDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/CodeNumbers.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/ReplaceTrim.h"
#include "reports/dialogs/SpinArrows.h"
#include "reports/model/CQobbDocState.h"
#include "shell/AppAccessors.h"
#include "shell/DataFileNames.h"
#include "shell/QoApp.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QChar kSumScriptMark(0x1B);
constexpr int kSumMaxScale = 6;
constexpr int kSumMaxDecimals = 6;
// A range that steps further than this is taken for a mistake rather than run for hours.
constexpr int kSumMaxSteps = 100000;

// The keywords of a block, in the order they are tried.
const QString& sumKeyword(int i)
{
    static const QString words[5] = {QStringLiteral("文件"), QStringLiteral("账套"), QStringLiteral("年度"),
                                     QStringLiteral("母表号"), QStringLiteral("子表号")};
    return words[i];
}
enum SumKeyword { SumFile = 0, SumSet, SumYear, SumNumber, SumSubNo };

struct SumRange {
    QString first;
    QString last;
};

// Items separated by ";", each a range "a:b" or a single value; empty items are passed over.
QList<SumRange> sumRanges(const QString& value)
{
    QList<SumRange> out;
    for (const QString& item : value.split(u';')) {
        if (item.isEmpty())
            continue;
        const qsizetype colon = item.indexOf(u':');
        if (colon < 0)
            out << SumRange{item, item};
        else
            out << SumRange{item.left(colon), item.mid(colon + 1)};
    }
    return out;
}

bool isFourDigits(const QString& text)
{
    return text.size() == 4 && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isAllDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The codes of a range from its first to its last, stepping the trailing digits.
QStringList sumRangeCodes(const SumRange& range)
{
    QStringList out;
    QString code = range.first;
    for (int i = 0; i < kSumMaxSteps; ++i) {
        out << code;
        if (code == range.last || !StepCodeNumber(code, true) || code > range.last)
            break;
    }
    return out;
}

// The edit box holds "\n" line ends.
QString sumShownText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

bool failAtLine(int line, const QString& what)
{
    QoShowMessage(QStringLiteral("第%1行错误：\n\n%2").arg(line + 1).arg(what), QoMsgKind::Error);
    return false;
}

// A line's key for duplicates: the data file as written, the report part in upper case.
QString sourceKey(const QString& line)
{
    QString root;
    QString rest;
    int number = 0;
    if (SplitNumberedPath(line, root, number, rest) < 0)
        return line;
    return root + QStringLiteral("\\%1\\").arg(number) + rest.toUpper();
}

// Whether the path names the data file open on db.
bool isOpenLocalFile(CQodbs* db, const QString& path)
{
    const QFileInfo a(path);
    const QFileInfo b(db->GetDataFileName(true));
    return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

void addSumFolders(const QString& folder, QStringList& out, QSet<QString>& seen)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty()) {
        if (seen.contains(canonical))
            return;
        seen.insert(canonical);
    }
    out << folder;
    // Links are left out altogether: a link to a folder above would never end.
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    QStringList below;
    while (it.hasNext())
        below << it.next();
    below.sort();
    for (const QString& sub : std::as_const(below))
        addSumFolders(sub, out, seen);
}

} // namespace

QString GetConsolidationTemplate()
{
    CQoApp* app = GetQoApp();
    const QString ext = app && !app->GetDataFileExt().isEmpty() ? app->GetDataFileExt() : QStringLiteral("vqd");
    return QStringLiteral("开始\r\n") + QStringLiteral("  文件 ") + ext + QStringLiteral(" //在此输入要汇总的文件类型标识\r\n")
        + QStringLiteral("  账套  //请在此处输入要汇总的账套位置\r\n")
        + QStringLiteral("  年度    //请在此处输入要汇总的年份\r\n")
        + QStringLiteral("  母表号  //请在此处输入要汇总的母表号\r\n")
        + QStringLiteral("  子表号  //请在此处输入要汇总的子表号\r\n") + QStringLiteral("结束\r\n");
}

void RemoveDuplicateTexts(QStringList& list)
{
    QSet<QString> seen;
    QStringList kept;
    for (const QString& text : std::as_const(list)) {
        if (seen.contains(text))
            continue;
        seen.insert(text);
        kept << text;
    }
    list = kept;
}

void RemoveDuplicateSources(QStringList& list)
{
    QSet<QString> seen;
    QStringList kept;
    for (const QString& line : std::as_const(list)) {
        const QString key = sourceKey(line);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept << line;
    }
    list = kept;
}

void SplitSourceLines(const QString& text, QStringList& out)
{
    out.clear();
    QString rest = text;
    rest.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    rest.replace(u'\r', u'\n');
    rest.replace(u'\t', u' ');
    for (;;) {
        rest = TrimChars(rest, kQoWhiteSpace);
        if (rest.isEmpty())
            break;
        const qsizetype end = rest.indexOf(u'\n');
        if (end < 0) {
            out << rest;
            break;
        }
        out << TrimChars(rest.left(end), kQoWhiteSpace);
        rest = rest.mid(end + 1);
    }
    RemoveDuplicateSources(out);
}

// ---------------------------------------------------------------------------------------------

QString CBbSumDlg::ScaleText(int index)
{
    static const QString texts[kSumMaxScale + 1] = {QStringLiteral("不缩小"), QStringLiteral("十  倍"),
                                                    QStringLiteral("一百倍"), QStringLiteral("一千倍"),
                                                    QStringLiteral("一万倍"), QStringLiteral("十万倍"),
                                                    QStringLiteral("百万倍")};
    return index >= 0 && index <= kSumMaxScale ? texts[index] : QString();
}

CBbSumDlg::CBbSumDlg(CQobbDocState* doc, QWidget* parent) : CQoDlg(kDialogId, parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("报表汇总"));
    const CQobb& table = doc->Table();

    // The stored script: an optional header of three digits and ESC, then the program.
    m_loadedScript = table.sScript;
    m_program = m_loadedScript;
    const qsizetype mark = m_loadedScript.indexOf(kSumScriptMark);
    if (mark >= 0) {
        m_program = m_loadedScript.mid(mark + 1);
        if (mark == 3) {
            m_scale = std::clamp(m_loadedScript.at(0).unicode() - int(u'0'), 0, kSumMaxScale);
            m_decimals = std::clamp(m_loadedScript.at(1).unicode() - int(u'0'), 0, kSumMaxDecimals);
            m_clearTarget = m_loadedScript.at(2) == u'0' ? 0 : 1;
        }
    }
    // An untouched template counts as unchanged.
    if (TrimChars(m_program, kQoWhiteSpace).isEmpty())
        m_program = m_loadedScript = GetConsolidationTemplate();

    if (doc->nNo >= 0) {
        m_targetLabel = doc->sSubNo.isEmpty() ? QStringLiteral("%1%2").arg(doc->nNo).arg(table.sSubName)
                                              : QStringLiteral("%1\\%2%3").arg(doc->nNo).arg(doc->sSubNo, table.sSubName);
    }
    QStringList values;
    table.GetCellPartArray(values, doc->hasSubTable ? 3 : 0);
    m_target.Set(doc->HDO, table.DEPTAB, doc->DEP, m_targetLabel, table.nRowNum, table.nColNum, values);

    // ---- Controls ----
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("目标报表："), this));
    m_label = new QLabel(m_targetLabel, this);
    SetCtrlId(m_label, kTargetLabelId);
    head->addWidget(m_label, 1);
    layout->addLayout(head);

    m_edit = new QPlainTextEdit(this);
    SetCtrlId(m_edit, kEditId);
    m_edit->setMinimumSize(420, 220);
    layout->addWidget(m_edit, 1);

    auto* modeButtons = new QHBoxLayout;
    const auto makeButton = [this, modeButtons](int id, const QString& text) {
        auto* button = new QPushButton(text, this);
        SetCtrlId(button, id);
        button->setAutoDefault(false);
        modeButtons->addWidget(button);
        return button;
    };
    m_showProgram = makeButton(kShowProgramId, QStringLiteral("&E.编辑“源报表生成程序”"));
    makeButton(kRunProgramId, QStringLiteral("&R.用源报表程序生成源报表"));
    m_showSources = makeButton(kShowSourcesId, QStringLiteral("&F.编辑参与汇总的源报表"));
    layout->addLayout(modeButtons);

    auto* settings = new QHBoxLayout;
    // Both numbers change only through their spins.
    const auto makeNumber = [this, settings](const QString& caption, int editId, int spinId) {
        auto* label = new QLabel(caption, this);
        auto* edit = new QLineEdit(this);
        SetCtrlId(edit, editId);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setFixedWidth(70);
        label->setBuddy(edit);
        auto* spin = new CQoSpinArrows(spinId, this);
        connect(spin, &CQoSpinArrows::stepped, this, [this](int id, bool up) {
            if (id == kScaleSpinId)
                SpinScale(up);
            else
                SpinDecimals(up);
        });
        settings->addWidget(label);
        settings->addWidget(edit);
        settings->addWidget(spin);
        return edit;
    };
    m_scaleEdit = makeNumber(QStringLiteral("&A.缩小倍数："), kScaleEditId, kScaleSpinId);
    m_decimalsEdit = makeNumber(QStringLiteral("&B.小数位数："), kDecimalsEditId, kDecimalsSpinId);
    m_clearBox = new QCheckBox(QStringLiteral("&Q.清空目标表"), this);
    SetCtrlId(m_clearBox, kClearTargetId);
    m_clearBox->setChecked(m_clearTarget != 0);
    connect(m_clearBox, &QCheckBox::toggled, this, [this](bool on) { m_clearTarget = on ? 1 : 0; });
    settings->addWidget(m_clearBox);
    settings->addStretch(1);
    layout->addLayout(settings);

    auto* buttons = new QHBoxLayout;
    const QoOkCancelButtons closing = AddOkCancelButtons(buttons, this, QStringLiteral("汇总(&S)"));
    closing.ok->setDefault(true);
    closing.cancel->setText(QStringLiteral("取消(&X)"));
    layout->addLayout(buttons);

    m_edit->setPlainText(sumShownText(m_program));
    showScale();
    SetEditMode(0);
    enableControls();
}

void CBbSumDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    SetDefaultId(1);
}

CQodbs* CBbSumDlg::database() const
{
    return GetQoDb();
}

QString CBbSumDlg::dataFileExt() const
{
    CQoApp* app = GetQoApp();
    return app && !app->GetDataFileExt().isEmpty() ? app->GetDataFileExt() : QStringLiteral("vqd");
}

bool CBbSumDlg::canEditProgram() const
{
    return !m_doc->readOnly && m_doc->CheckRight(CQobbDocState::kFormatRight);
}

void CBbSumDlg::enableControls()
{
    const bool on = canEditProgram();
    for (int id : {kScaleEditId, kScaleSpinId, kDecimalsEditId, kDecimalsSpinId, kClearTargetId}) {
        if (QWidget* w = FindCtrl(this, id))
            w->setEnabled(on);
    }
}

void CBbSumDlg::showScale()
{
    m_scaleEdit->setText(ScaleText(m_scale));
    m_decimalsEdit->setText(QString::number(m_decimals));
}

QString CBbSumDlg::EditText() const
{
    return m_edit->toPlainText();
}

void CBbSumDlg::SetEditText(const QString& text)
{
    m_edit->setPlainText(sumShownText(text));
}

void CBbSumDlg::SetClearTarget(bool on)
{
    m_clearBox->setChecked(on);
    m_clearTarget = on ? 1 : 0;
}

void CBbSumDlg::takeEditText()
{
    QString& buffer = m_editMode == 0 ? m_program : m_sourceList;
    QString shown = m_edit->toPlainText();
    // The edit box shows line ends as "\n"; an unchanged text keeps its own line ends.
    if (sumShownText(buffer) == shown)
        return;
    shown.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    buffer = shown;
}

void CBbSumDlg::SetEditMode(int mode)
{
    m_edit->setReadOnly(mode == 0 && !canEditProgram());
    takeEditText();
    m_editMode = mode;
    m_showProgram->setEnabled(mode == 1);
    m_showSources->setEnabled(mode == 0);
    m_edit->setPlainText(sumShownText(mode == 0 ? m_program : m_sourceList));
}

bool CBbSumDlg::SpinScale(bool up)
{
    const int next = m_scale + (up ? -1 : 1);
    if (next < 0 || next > kSumMaxScale) {
        showScale();
        return RefuseWithBeep();
    }
    m_scale = next;
    showScale();
    return true;
}

bool CBbSumDlg::SpinDecimals(bool up)
{
    const int next = m_decimals + (up ? 1 : -1);
    if (next < 0 || next > kSumMaxDecimals)
        return RefuseWithBeep();
    m_decimals = next;
    showScale();
    return true;
}

bool CBbSumDlg::OnCommand(int commandId)
{
    switch (commandId) {
    case kShowProgramId: SetEditMode(0); return true;
    case kShowSourcesId: SetEditMode(1); return true;
    case kRunProgramId: GenerateSources(); return true;
    default: return CQoDlg::OnCommand(commandId);
    }
}

bool CBbSumDlg::GenerateSources()
{
    takeEditText();
    m_sourceList.clear();
    QStringList list;
    if (!RunProgram(m_program, list) || list.isEmpty()) {
        if (m_editMode == 1)
            m_edit->setPlainText(sumShownText(m_sourceList));
        return false;
    }
    for (const QString& line : std::as_const(list))
        m_sourceList += line + QStringLiteral("\r\n");
    m_edit->setReadOnly(false);
    if (m_editMode == 1)
        m_edit->setPlainText(sumShownText(m_sourceList));
    else
        SetEditMode(1);
    return true;
}

// ---- The generation program ----

bool CBbSumDlg::RunProgram(const QString& program, QStringList& list)
{
    QString text = program;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\t', u' ');
    bool blockComment = false;
    bool lineComment = false;
    bool inBlock = false;
    QStringList values(5);
    QList<int> lines(5, -1);
    int current = -1;
    int lineCount = 0;
    const auto at = [&text](qsizetype i, const QString& word) { return QStringView(text).mid(i).startsWith(word); };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar ch = text.at(i);
        if (blockComment) {
            if (at(i, QStringLiteral("*/"))) {
                blockComment = false;
                i += 2;
            } else {
                if (ch == u'\n')
                    ++lineCount;
                ++i;
            }
            continue;
        }
        if (lineComment) {
            if (ch == u'\n') {
                lineComment = false;
                ++lineCount;
            }
            ++i;
            continue;
        }
        if (at(i, QStringLiteral("/*"))) {
            blockComment = true;
            i += 2;
            continue;
        }
        if (at(i, QStringLiteral("//"))) {
            lineComment = true;
            i += 2;
            continue;
        }
        if (at(i, QStringLiteral("开始"))) {
            if (inBlock)
                return failAtLine(lineCount, QStringLiteral("“开始”无“”配对！"));
            inBlock = true;
            values = QStringList(5);
            lines = QList<int>(5, -1);
            current = -1;
            i += 2;
            continue;
        }
        if (at(i, QStringLiteral("结束"))) {
            if (!inBlock)
                return failAtLine(lineCount, QStringLiteral("“结束”无“开始”配对！"));
            CQodbs* db = database();
            const bool files = !db || db->IsLocalDataFile();
            if (!(files ? ListSourcesInFiles(values, lines, list) : ListSourcesInDatabases(values, lines, list)))
                return false;
            inBlock = false;
            i += 2;
            continue;
        }
        bool keyword = false;
        for (int k = 0; k < 5; ++k) {
            if (lines[k] < 0 && at(i, sumKeyword(k))) {
                current = k;
                lines[k] = lineCount;
                i += sumKeyword(k).size();
                keyword = true;
                break;
            }
        }
        if (keyword)
            continue;
        if (ch == u' ' || ch == u'\n') {
            if (ch == u'\n')
                ++lineCount;
            ++i;
            continue;
        }
        if (current < 0)
            return failAtLine(lineCount, QStringLiteral("无先导词！"));
        values[current] += ch;
        ++i;
    }
    RemoveDuplicateTexts(list);
    return true;
}

bool CBbSumDlg::ListSourcesInFiles(const QStringList& values, const QList<int>& lines, QStringList& list)
{
    return runBlock(true, values, lines, list);
}

bool CBbSumDlg::ListSourcesInDatabases(const QStringList& values, const QList<int>& lines, QStringList& list)
{
    return runBlock(false, values, lines, list);
}

bool CBbSumDlg::runBlock(bool files, const QStringList& given, const QList<int>& lines, QStringList& list)
{
    CQodbs* db = database();
    if (!db || !db->IsOpen())
        return false;
    QStringList v = given;
    while (v.size() < 5)
        v << QString();
    const QString ext = dataFileExt();
    const QString openName = db->GetDataFileName(true);
    if (v[SumFile].isEmpty())
        v[SumFile] = ext;
    if (v[SumNumber].isEmpty())
        v[SumNumber] = QString::number(m_doc->nNo);
    if (v[SumSubNo].isEmpty())
        v[SumSubNo] = m_doc->sSubNo;
    if (files) {
        if (v[SumSet].isEmpty())
            v[SumSet] = DataFileFolder(openName);
        if (v[SumYear].isEmpty())
            v[SumYear] = QFileInfo(openName).completeBaseName().left(4);
    } else {
        if (v[SumSet].isEmpty())
            v[SumSet] = openName.mid(ext.size(), 4);
        if (v[SumYear].isEmpty())
            v[SumYear] = openName.mid(ext.size() + 4, 4);
    }
    const auto lineOf = [&lines](int k) { return lines.value(k, -1); };

    // Every range is checked before any data file is opened; the numbers reach SQL only as
    // digits.
    const QList<SumRange> years = sumRanges(v[SumYear]);
    for (const SumRange& r : years) {
        if (!isFourDigits(r.first) || !isFourDigits(r.last) || r.first > r.last)
            return failAtLine(lineOf(SumYear), QStringLiteral("年度错误！"));
    }
    QList<SumRange> sets;
    if (!files) {
        sets = sumRanges(v[SumSet]);
        for (const SumRange& r : sets) {
            if (!isFourDigits(r.first) || !isFourDigits(r.last) || r.first > r.last)
                return failAtLine(lineOf(SumSet), QStringLiteral("账套号错误！"));
        }
    }
    QStringList numbers;
    for (const SumRange& r : sumRanges(v[SumNumber])) {
        if (!isAllDigits(r.first) || !isAllDigits(r.last) || StrToInt(r.first) > StrToInt(r.last))
            return failAtLine(lineOf(SumNumber), QStringLiteral("母表号错误！"));
        const int first = StrToInt(r.first);
        const int last = StrToInt(r.last);
        for (int n = first; n <= last && n - first < kSumMaxSteps; ++n)
            numbers << (n == first ? r.first : QString::number(n));
    }

    // Each candidate data file: read on the open connection when it is the open one, else
    // opened read-only, only when it exists and is one of ours.
    const auto visit = [&](const QString& name, bool exists, bool isOpen) {
        if (isOpen)
            return listSourcesIn(db, name, numbers, v[SumSubNo], list);
        if (!exists)
            return true;
        CQodbs other(db->GetKind());
        other.SetReadOnly(true);
        other.SetShowErrors(false);
        if (!other.Open(name, db->GetConnInfo()) || other.TableOrColumnExists(QStringLiteral("SysTab;BbInfo")) != 3) {
            other.Close();
            QoShowMessage(QStringLiteral("打开数据库%1失败！").arg(name), QoMsgKind::Info);
            return true;
        }
        const bool ok = listSourcesIn(&other, name, numbers, v[SumSubNo], list);
        other.Close();
        return ok;
    };

    if (files) {
        QStringList folders;
        ExpandFolderList(v[SumSet], folders);
        for (const QString& folder : std::as_const(folders)) {
            for (const SumRange& r : years) {
                for (const QString& year : sumRangeCodes(r)) {
                    QString path;
                    BuildDataFileName(path, 0, folder, year, v[SumFile]);
                    const QFileInfo info(path);
                    if (!visit(path, info.exists() && !info.isDir(), isOpenLocalFile(db, path)))
                        return false;
                }
            }
        }
        return true;
    }
    for (const SumRange& s : sets) {
        for (const QString& set : sumRangeCodes(s)) {
            for (const SumRange& r : years) {
                for (const QString& year : sumRangeCodes(r)) {
                    QString name;
                    BuildDataFileName(name, 1, set, year, v[SumFile]);
                    const bool isOpen = name.compare(openName, Qt::CaseInsensitive) == 0;
                    if (!visit(name, !isOpen && db->DatabaseExists(name), isOpen))
                        return false;
                }
            }
        }
    }
    return true;
}

bool CBbSumDlg::listSourcesIn(CQodbs* source, const QString& root, const QStringList& numbers, const QString& subItems,
                              QStringList& list)
{
    const QString target = m_doc->sSubNo;
    const QString lastPart = target.mid(target.lastIndexOf(u'\\') + 1);
    for (const QString& number : numbers) {
        for (const QString& raw : subItems.split(u';')) {
            QString item = TrimChars(raw, kQoWhiteSpace);
            item.replace(u'.', target);
            item.replace(QStringLiteral("#XH"), lastPart);
            if (item.isEmpty())
                continue;
            // The item is a Like pattern: "%" and "_" keep their meaning, a quote is only a
            // quote and "\" (the separator of sub-table levels) matches itself on both engines.
            QString pattern = item;
            pattern.replace(u'\\', QStringLiteral("\\\\"));
            const QString sql = QStringLiteral("Select sSubNo From BbInfo7 Where nNo=%1 And Rtrim(sSubNo) Like '%2'%3 "
                                               "Order By nNo,sSubNo")
                                    .arg(number, EscapeLiteral(pattern), QString::fromLatin1(kLikeEscape));
            QStringList found;
            CQoShowErrors quiet(source, false);
            if (source->QueryColumns(sql, &found, 1) < 0) {
                QoShowMessage(source->GetLastError(), QoMsgKind::Error);
                return false;
            }
            for (const QString& sSubNo : std::as_const(found))
                list << QStringLiteral("%1\\%2\\%3").arg(root, number, TrimChars(sSubNo, kQoWhiteSpace));
        }
    }
    return true;
}

void CBbSumDlg::ExpandFolderList(const QString& text, QStringList& out) const
{
    CQodbs* db = database();
    const QString base = db && db->IsOpen() && db->IsLocalDataFile() ? DataFileFolder(db->GetDataFileName(true)) : QString();
    for (const QString& raw : text.split(u';')) {
        QString item = TrimChars(raw, kQoWhiteSpace);
        if (item.isEmpty())
            continue;
        item.replace(u'\\', u'/');
        if (item.size() > 1 && item.endsWith(u'/'))
            item.chop(1);
        // A relative folder is taken from the data file's folder; the process's own current
        // folder plays no part.
        if (QDir::isRelativePath(item) && !base.isEmpty())
            item = QDir::cleanPath(QDir(base).filePath(item));
        AddFolderTree(item, out);
    }
}

void CBbSumDlg::AddFolderTree(const QString& folder, QStringList& out)
{
    QSet<QString> seen;
    addSumFolders(folder, out, seen);
}

// ---- Consolidating ----

int CBbSumDlg::CheckAndAccept()
{
    SetEditMode(1);
    QStringList lines;
    SplitSourceLines(m_sourceList, lines);
    if (lines.isEmpty()) {
        QoShowMessage(QStringLiteral("无可汇总的报表！"), QoMsgKind::Error);
        return 0;
    }
    const CQobb& table = m_doc->Table();
    if (m_clearTarget && m_target.rows > 0) {
        for (int i = 0; i < m_target.cells.size(); ++i) {
            if (i < table.numFormats.size() && table.numFormats.at(i).first >= 0
                && IsNumberText(m_target.cells.at(i), -1, -1))
                m_target.cells[i].clear();
        }
    }
    if (m_doc->nNo < 0 || m_doc->sSubNo.isEmpty()) {
        QoShowMessage(QStringLiteral("目标表号有误！"), QoMsgKind::Error);
        return 0;
    }
    for (const QString& line : std::as_const(lines)) {
        if (!AddSourceReport(line))
            return 0;
    }
    StoreProgram(false);
    return 1;
}

bool CBbSumDlg::AddSourceReport(const QString& given)
{
    QString line = given;
    // A relative data file is taken from the open data file's folder, like the folders of the
    // program.
    CQodbs* db = database();
    QString root;
    QString rest;
    int number = 0;
    if (db && db->IsOpen() && db->IsLocalDataFile() && SplitNumberedPath(line, root, number, rest) > 0
        && !root.isEmpty() && QDir::isRelativePath(QString(root).replace(u'\\', u'/'))) {
        const QString base = DataFileFolder(db->GetDataFileName(true));
        line = QDir::cleanPath(QDir(base).filePath(QString(root).replace(u'\\', u'/'))) + line.mid(root.size());
    }

    CCaculateChildData source;
    if (!source.Load(m_doc->HDO, m_doc->DEP, line)) {
        return QoAskQuestion(given + QStringLiteral("\n无法打开此报表！继续吗？"), QoMsgYesNoCancel) != QoAnswerNo;
    }
    if (source.rows != m_target.rows || source.columns != m_target.columns) {
        const QString text = QStringLiteral("源 报 表：") + given
            + QStringLiteral("\n\t%1行\t%2栏\n").arg(source.rows).arg(source.columns) + QStringLiteral("目标报表：")
            + m_targetLabel + QStringLiteral("\n\t%1行\t%2栏\n").arg(m_target.rows).arg(m_target.columns)
            + QStringLiteral("本报表和目标报表的行、栏不相等，\n") + QStringLiteral("\t本报表参与汇总吗？");
        if (QoAskQuestion(text, QoMsgYesNoCancel) == QoAnswerNo)
            return false;
    }
    // The target's number formats decide which cells take part; laid out as the source's
    // cells, since the sizes may differ.
    const CQobb& table = m_doc->Table();
    QList<QPair<int, int>> mask(qMax(0, source.rows * source.columns), qMakePair(-1, -1));
    for (int r = 0; r < qMin(source.rows, m_target.rows); ++r) {
        for (int c = 0; c < qMin(source.columns, m_target.columns); ++c) {
            const int at = r * m_target.columns + c;
            if (at < table.numFormats.size())
                mask[r * source.columns + c] = qMakePair(table.numFormats.at(at).first, table.numFormats.at(at).second);
        }
    }
    m_target.AddCells(source, mask, m_scale, m_decimals);
    return true;
}

QString CBbSumDlg::scriptText() const
{
    QString text;
    if (m_scale != kDefaultScale || m_decimals != kDefaultDecimals || m_clearTarget != kDefaultClear)
        text = QStringLiteral("%1%2%3").arg(m_scale).arg(m_decimals).arg(m_clearTarget) + kSumScriptMark;
    return text + m_program;
}

bool CBbSumDlg::StoreProgram(bool ask)
{
    if (m_editMode == 0)
        takeEditText();
    const QString script = scriptText();
    if (script == m_loadedScript)
        return false;
    if (ask && QoAskQuestion(QStringLiteral("汇总程序被改变，认可吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return false;
    m_doc->counters[9] = 1;
    const QString trimmed = TrimChars(script, kQoWhiteSpace);
    const bool isTemplate = trimmed.compare(TrimChars(GetConsolidationTemplate(), kQoWhiteSpace), Qt::CaseInsensitive) == 0;
    m_doc->Table().sScript = isTemplate ? QString() : trimmed;
    m_loadedScript = script;
    return true;
}

void CBbSumDlg::reject()
{
    takeEditText();
    StoreProgram(true);
    CQoDlg::reject();
}
