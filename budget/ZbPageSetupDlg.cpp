/*
 * Lets the user edit the page settings of the printed notice and stores them on OK. The state
 * lives in m_set: OnInitDialog loads it, showValues copies it into the controls, readValues brings
 * it back, and CheckAndAccept validates and saves it. Fonts and colours bypass the controls, as
 * EditFont writes them straight into m_set. The paper size is a text that ParsePaper takes apart.
 * Several lists stand for a value by their index, so they must be filled before showValues selects
 * in them.
 */
#include "budget/ZbPageSetupDlg.h"

#include "budget/DocumentWords.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "shell/ModuleIds.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kRightPageSetup = 11;

// Each entry begins with "width x length" in 0.1 mm. OnInitDialog matches this beginning and
// ParsePaper reads it, so the spacing around the x matters; the name behind it is for the user
// only.
const char* const kPapers[] = {"3556 x 2794 宽行打印纸", "2100 x 2970 A4纸", "2970 x 4200 A3纸", "1480 x 2100 A5纸",
                               "1820 x 2570 B5纸",       "2600 x 3680 8开",  "1840 x 2600 16开", "1400 x 2030 大32开"};

QColor fromColorRef(int ref)
{
    // A COLORREF has red in its lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
    return QColor(ref & 0xff, (ref >> 8) & 0xff, (ref >> 16) & 0xff);
}

int toColorRef(const QColor& c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// The leading run of ASCII digits at from; -1 when there is none.
int readPaperNumber(const QString& text, int from, int* end)
{
    // The end position is set even when no digit is found. A run too long for an int gives 0, as
    // toInt does on overflow.
    int i = from;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9')
        ++i;
    *end = i;
    return i == from ? -1 : text.mid(from, i - from).toInt();
}

} // namespace

CZbPageSetupDlg::CZbPageSetupDlg(CQodbs* db, QWidget* parent)
    : CQoVrlDlg(952, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("指标文书页面设置"));
    const auto edit = [this](int id, const QString& format, int limit) {
        auto* e = new CQoEdit(this);
        SetCtrlId(e, id);
        e->SetInputFormat(format, limit);
        // A limit of -1, as used for the line spacing, sets no maximum length.
        if (limit > 0)
            e->setMaxLength(limit);
        return e;
    };
    const auto combo = [this](int id) {
        auto* c = new QComboBox(this);
        SetCtrlId(c, id);
        return c;
    };
    const auto check = [this](int id, const QString& text) {
        auto* c = new QCheckBox(text, this);
        SetCtrlId(c, id);
        return c;
    };

    auto* fonts = new QGroupBox(QStringLiteral("字体"), this);
    auto* fontRow = new QHBoxLayout(fonts);
    const QStringList fontCaptions{QStringLiteral("&1.文号"), QStringLiteral("&2.标题"), QStringLiteral("&3.单位"),
                                   QStringLiteral("&4.正文"), QStringLiteral("&5.落款"), QStringLiteral("&6.附注")};
    // The index k selects in both fonts and fontColors, so the captions must keep the order of
    // those arrays.
    for (int k = 0; k < CZbPageSet::kFonts; ++k) {
        auto* b = new QPushButton(fontCaptions.at(k), fonts);
        SetCtrlId(b, 1033 + k);
        connect(b, &QPushButton::clicked, this, [this, k] { EditFont(k); });
        fontRow->addWidget(b);
    }

    m_paper = combo(1039);
    m_paper->setEditable(true);
    // A typed size stays in the edit line without becoming a list entry. CheckAndAccept therefore
    // reads the text and not the index.
    m_paper->setInsertPolicy(QComboBox::NoInsert);
    m_spacing = edit(1040, QStringLiteral("NUMBER"), -1);
    m_top = edit(1045, QStringLiteral("DIGIT"), 4);
    m_left = edit(1047, QStringLiteral("DIGIT"), 4);
    m_right = edit(1048, QStringLiteral("DIGIT"), 4);
    m_bottom = edit(1046, QStringLiteral("DIGIT"), 4);
    m_numberLine = edit(1042, QStringLiteral("DIGIT"), 4);
    m_titleLine = edit(1043, QStringLiteral("DIGIT"), 4);
    m_blankLines = edit(1044, QStringLiteral("DIGIT"), 1);
    m_signer = check(1072, QStringLiteral("需要签发人"));
    m_align = combo(1073);
    m_unitAtEnd = check(1074, QStringLiteral("文末加注发文单位"));
    m_noteLines = edit(1049, QStringLiteral("STRING ;1234567890"), 40);
    m_yearInNumber = check(1076, QStringLiteral("文号字中含年度"));
    m_bracket = combo(1075);
    m_lineWidth = combo(1077);
    // The clicked signal comes from the user and not from setChecked, so OnInitDialog has to call
    // followYearBox itself once the values are shown.
    connect(m_yearInNumber, &QCheckBox::clicked, this, &CZbPageSetupDlg::followYearBox);

    auto* grid = new QGridLayout;
    int row = 0;
    // Each call takes the next grid row, so the order of the calls below is the order on the
    // screen.
    const auto line = [&](const QString& label, QWidget* w, QWidget* after = nullptr) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(w, row, 1);
        if (after)
            grid->addWidget(after, row, 2);
        ++row;
    };
    line(QStringLiteral("纸张(单位0.1毫米)："), m_paper);
    line(QStringLiteral("行距(倍)："), m_spacing);
    line(QStringLiteral("页边距 上："), m_top);
    line(QStringLiteral("页边距 左："), m_left);
    line(QStringLiteral("页边距 右："), m_right);
    line(QStringLiteral("页边距 下："), m_bottom);
    line(QStringLiteral("文号行："), m_numberLine);
    line(QStringLiteral("标题行："), m_titleLine);
    line(QStringLiteral("单位行前空"), m_blankLines, new QLabel(QStringLiteral("行"), this));
    line(QStringLiteral("文号："), m_align, m_signer);
    line(QStringLiteral("在附注区域"), m_noteLines,
         new QLabel(QStringLiteral("行后，划线（多行时，行号间以“;”分隔）"), this));
    line(QStringLiteral("线粗："), m_lineWidth, m_unitAtEnd);
    line(QStringLiteral("文号中的年度括号："), m_bracket, m_yearInNumber);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&S.确认"), this);
    SetCtrlId(ok, QoCmd::Ok);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    SetCtrlId(cancel, QoCmd::Cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(fonts);
    lay->addLayout(grid);
    lay->addLayout(buttons);
}

void CZbPageSetupDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    m_set.Load(Db());

    m_paper->clear();
    QStringList papers;
    for (const char* p : kPapers)
        papers << QString::fromUtf8(p);
    // Sorted before the box is filled, so that an index found in this list is also the index in
    // the box.
    papers.sort();
    m_paper->addItems(papers);
    // The default size gives "2100 x 2970" and finds the A4 entry. A size without an entry is
    // shown as text with a suffix, which ParsePaper passes over when it reads the text back.
    const QString size = QStringLiteral("%1 x %2").arg(m_set.paperWidth).arg(m_set.paperLength);
    int found = -1;
    for (int i = 0; i < papers.size() && found < 0; ++i)
        if (papers.at(i).startsWith(size))
            found = i;
    if (found >= 0)
        m_paper->setCurrentIndex(found);
    else
        m_paper->setEditText(size + QStringLiteral(" 自定义"));

    m_align->clear();
    m_align->addItems({QStringLiteral("水平居左"), QStringLiteral("水平居中"), QStringLiteral("水平居右")});
    m_bracket->clear();
    // The index in the box is the style number itself, so styles are added from 0 without gaps.
    // The first style without an opening bracket ends the list, and 12 bounds the search.
    for (int style = 0; style < 12 && !GetOpenBracket(style).isEmpty(); ++style)
        m_bracket->addItem(GetOpenBracket(style));
    m_lineWidth->clear();
    for (int w = 1; w <= 10; ++w)
        m_lineWidth->addItem(QString::number(w));
    // The values come after the lists, since an index cannot be selected in an empty box, and
    // before followYearBox, which reads the check box they set.
    showValues();
    followYearBox();
}

void CZbPageSetupDlg::showValues()
{
    QString spacing;
    FormatNumber(spacing, 0, 0, 6, true, m_set.lineSpacing);
    // Commas are taken out so that the field holds a plain number for StrToDouble in readValues.
    m_spacing->setText(spacing.remove(u','));
    m_top->setText(QString::number(m_set.marginTop));
    m_left->setText(QString::number(m_set.marginLeft));
    m_right->setText(QString::number(m_set.marginRight));
    m_bottom->setText(QString::number(m_set.marginBottom));
    m_numberLine->setText(QString::number(m_set.numberLineTop));
    m_titleLine->setText(QString::number(m_set.titleLineTop));
    m_blankLines->setText(QString::number(m_set.blankLinesBeforeAddressee));
    m_noteLines->setText(m_set.noteLineNumbers);
    m_signer->setChecked(m_set.needSigner != 0);
    m_unitAtEnd->setChecked(m_set.issuingUnitAtEnd != 0);
    m_yearInNumber->setChecked(m_set.yearInNumber != 0);
    // An index outside the list selects nothing. readValues then gets -1, which Validate refuses
    // for the alignment and the bracket.
    m_align->setCurrentIndex(m_set.numberAlign);
    m_bracket->setCurrentIndex(m_set.bracketStyle);
    // Widths 1 to 10 stand at indexes 0 to 9, and readValues adds the 1 again. With nothing
    // selected it gets 0, which Validate refuses.
    m_lineWidth->setCurrentIndex(m_set.noteLineWidth - 1);
}

void CZbPageSetupDlg::readValues()
{
    // Takes everything except the paper size, the fonts and the colours. It overwrites m_set
    // before any check, which does no harm to a second try because the next OK reads the controls
    // anew.
    m_set.lineSpacing = StrToDouble(m_spacing->text());
    m_set.marginTop = StrToInt(m_top->text());
    m_set.marginLeft = StrToInt(m_left->text());
    m_set.marginRight = StrToInt(m_right->text());
    m_set.marginBottom = StrToInt(m_bottom->text());
    m_set.numberLineTop = StrToInt(m_numberLine->text());
    m_set.titleLineTop = StrToInt(m_titleLine->text());
    m_set.blankLinesBeforeAddressee = StrToInt(m_blankLines->text());
    m_set.noteLineNumbers = m_noteLines->text();
    m_set.needSigner = m_signer->isChecked() ? 1 : 0;
    m_set.issuingUnitAtEnd = m_unitAtEnd->isChecked() ? 1 : 0;
    m_set.yearInNumber = m_yearInNumber->isChecked() ? 1 : 0;
    m_set.numberAlign = m_align->currentIndex();
    m_set.bracketStyle = m_bracket->currentIndex();
    m_set.noteLineWidth = m_lineWidth->currentIndex() + 1;
}

void CZbPageSetupDlg::followYearBox()
{
    m_bracket->setEnabled(!m_yearInNumber->isChecked());
}

void CZbPageSetupDlg::EditFont(int k)
{
    if (k < 0 || k >= CZbPageSet::kFonts)
        return;
    // Leaving the font dialog without a choice skips the colour too, while leaving only the colour
    // dialog keeps the new font with its old colour. The choice stays in m_set until OK saves it,
    // so cancelling the page setup drops it.
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, m_set.fonts[k].ToFont(), this);
    if (!ok)
        return;
    m_set.fonts[k] = QoLogFont::FromFont(font);
    const QColor colour = QColorDialog::getColor(fromColorRef(m_set.fontColors[k]), this);
    if (colour.isValid())
        m_set.fontColors[k] = toColorRef(colour);
}

bool CZbPageSetupDlg::ParsePaper(const QString& text, int& width, int& length)
{
    // For "2100 x 2970 A4纸" the width is 2100, the " x " is skipped as non-digits, and the length
    // is 2970. Whatever follows the second number is ignored.
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    int end = i;
    width = readPaperNumber(text, i, &end);
    length = 0;
    // Comparing the text with the number written out again refuses leading zeros, as "0210" reads
    // as 210, and a run too long for an int, which reads as 0.
    if (width < 0 || !text.mid(i).startsWith(QString::number(width))) {
        width = 0;
        return false;
    }
    while (end < text.size() && !(text.at(end) >= u'0' && text.at(end) <= u'9'))
        ++end;
    int after = end;
    // A missing length becomes 0 and the result is still true. Validate then refuses it, since it
    // wants at least 500.
    length = qMax(0, readPaperNumber(text, end, &after));
    return true;
}

int CZbPageSetupDlg::CheckAndAccept()
{
    // The right is checked before m_set is touched. Each return of 0 below refuses the OK and
    // leaves the settings unsaved.
    if (!GetQoListServices().CheckModuleRight(QoModuleBudget, kRightPageSetup, true))
        return 0;
    readValues();
    // The paper size is parsed apart from readValues because it can fail. It must be in m_set
    // before Validate, which compares it with the margins and the title line.
    if (!ParsePaper(m_paper->currentText(), m_set.paperWidth, m_set.paperLength)) {
        QoShowMessage(QStringLiteral("未录入有效的纸张宽度！"), QoMsgKind::Error);
        m_paper->setFocus();
        return 0;
    }
    QString message;
    const int failed = m_set.Validate(&message);
    if (failed < 0) {
        Db()->SetErrorText(message);
        Db()->ShowLastError();
        // Pairs each code of Validate with the control to correct; -8 and -9 both lead to the
        // alignment box. A new code needs a pair here, or the focus stays where it is.
        static const QList<QPair<int, int>> focus{{-1, 1040}, {-2, 1039}, {-3, 1047},  {-4, 1045},
                                                  {-5, 1042}, {-6, 1043}, {-7, 1044},  {-8, 1073},
                                                  {-9, 1073}, {-10, 1049}, {-11, 1075}, {-12, 1077}};
        for (const auto& [code, id] : focus)
            if (code == failed)
                if (QWidget* w = FindCtrl(this, id))
                    w->setFocus();
        return 0;
    }
    bool saved = false;
    {
        // Error display is off while Save runs. The block ends the guard before ShowLastError
        // reports a failure.
        CQoShowErrors quiet(Db(), false);
        saved = m_set.Save(Db()) == 1;
    }
    if (!saved) {
        Db()->ShowLastError();
        return 0;
    }
    return 1;
}

int RunZbPageSetupDialog(CQodbs* db)
{
    // Gives 1 when the dialog was accepted and 0 when it was closed in another way.
    CZbPageSetupDlg dlg(db);
    return dlg.exec() == QDialog::Accepted ? 1 : 0;
}
