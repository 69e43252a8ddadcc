/*
 * Builds the page setup window of a card and moves its values between the controls, two working
 * copies and the database. EditCell() seeds the copies, OnInitDialog() loads the printer's stored
 * settings into them and fills the controls, and CheckAndAccept() saves the controls' values
 * before it replaces the copies. The caller's title and card change only after an accepted run.
 * Margins are kept in tenths of a millimetre and shown in millimetres.
 */
#include "views/CardPageSetupDlg.h"

#include "controls/app/CtrlFonts.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/app/UiPrompts.h"
#include "controls/dialogs/CQoEdit.h"
#include "documents/DocPrompts.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "views/PaperSizes.h"
#include "views/PrintConstants.h"
#include "views/ViewDialogs.h"
#include "views/VrlCardDoc.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Margin edits in the order left, top, right, bottom.
const int kMarginIds[4] = {1023, 1024, 1026, 1025};

} // namespace

// With a document its connection is used and db is ignored.
CVrlCardPageSetupDlg::CVrlCardPageSetupDlg(CVrlCardDoc* doc, QWidget* parent, CQodbs* db)
    : CQoVrlDlg(708, nullptr, doc ? doc->Db() : db, parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("页面设置"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    auto* titleLabel = new QLabel(QStringLiteral("&T.标题："), this);
    m_title = new QComboBox(this);
    m_title->setEditable(true);
    m_title->setMinimumWidth(260);
    SetCtrlId(m_title, 1015);
    titleLabel->setBuddy(m_title);
    top->addWidget(titleLabel, 0, 0);
    top->addWidget(m_title, 0, 1, 1, 2);
    auto* titleFont = new QPushButton(QStringLiteral("&B.标题字体"), this);
    SetCtrlId(titleFont, 1028);
    auto* bodyFont = new QPushButton(QStringLiteral("&W.正文字体"), this);
    SetCtrlId(bodyFont, 1030);
    connect(titleFont, &QPushButton::clicked, this, [this] { ChooseFont(true); });
    connect(bodyFont, &QPushButton::clicked, this, [this] { ChooseFont(false); });
    top->addWidget(titleFont, 1, 1);
    top->addWidget(bodyFont, 1, 2);
    auto* paperLabel = new QLabel(QStringLiteral("&P.纸张："), this);
    m_paper = new QComboBox(this);
    m_paper->setEditable(true);
    SetCtrlId(m_paper, 1019);
    paperLabel->setBuddy(m_paper);
    top->addWidget(paperLabel, 2, 0);
    top->addWidget(m_paper, 2, 1, 1, 2);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* orientation = new QGroupBox(QStringLiteral("打印方向"), this);
    auto* orientationLayout = new QVBoxLayout(orientation);
    m_portrait = new QRadioButton(QStringLiteral("纵向(正常)"), orientation);
    SetCtrlId(m_portrait, 1034);
    m_landscape = new QRadioButton(QStringLiteral("横向"), orientation);
    SetCtrlId(m_landscape, 1035);
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);
    middle->addWidget(orientation);

    auto* margins = new QGroupBox(QStringLiteral("纸边距(毫米)"), this);
    auto* marginLayout = new QGridLayout(margins);
    const char* names[4] = {"左：", "上：", "右：", "下："};
    // Two pairs of label and edit go in each grid row: i = 2, the right margin, lands in row 1,
    // columns 0 and 1.
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new CQoEdit(margins);
        SetCtrlId(m_margins[i], kMarginIds[i]);
        marginLayout->addWidget(new QLabel(QString::fromUtf8(names[i]), margins), i / 2, (i % 2) * 2);
        marginLayout->addWidget(m_margins[i], i / 2, (i % 2) * 2 + 1);
    }
    marginLayout->addWidget(new QLabel(QStringLiteral("注：纸张和纸边距的\n度量单位均为毫米。"), margins), 2, 0, 1, 4);
    middle->addWidget(margins);
    layout->addLayout(middle);

    auto* buttons = new QHBoxLayout;
    auto* defaults = new QPushButton(QStringLiteral("默认值"), this);
    SetCtrlId(defaults, 1071);
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
    auto* ok = new QPushButton(QStringLiteral("&S.确认"), this);
    SetCtrlId(ok, 1027);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    auto* cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    SetCtrlId(cancel, 2);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(defaults);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

int CVrlCardPageSetupDlg::EditCell(CVrlCell& title, CVrlCard& card)
{
    m_cell = title;
    m_card = card;
    // OnDefaults() accepts the dialog too, so a return of 1 can also mean that the values came
    // back as they were passed in.
    if (QoRunDialog(this) != QDialog::Accepted)
        return 0;
    title = m_cell;
    card = m_card;
    return 1;
}

void CVrlCardPageSetupDlg::OnInitDialog()
{
    // Variables are defined only while the document has none, and before FillVariableCombo() below
    // is given the document.
    if (m_doc && m_doc->Variables().isEmpty()) {
        DefineSystemVariables(*m_doc);
        m_doc->DefineVariables();
    }
    // Kept before LoadPrintSettings() works on the card and title, so that OnDefaults() can return
    // what the dialog was called with.
    m_keptCell = m_cell;
    m_keptCard = m_card;
    {
        CQoShowErrors quiet(Db(), false);
        m_card.LoadPrintSettings(Db(), GetKelApp()->PrinterName(), m_cell);
    }
    int width = m_card.paperWidth, length = m_card.paperLength;
    // A landscape card holds its sides swapped in memory, while the combo is filled with the
    // upright sheet: 2970 x 2100 becomes 2100 x 2970.
    if (m_card.orientation != 0)
        std::swap(width, length);
    FillPaperSizeCombo(m_paper, width, length);
    const int values[4] = {m_card.paperLeft, m_card.paperTop, m_card.paperRight, m_card.paperBottom};
    for (int i = 0; i < 4; ++i) {
        m_margins[i]->SetInputFormat(QStringLiteral("NUMBER 0"));
        m_margins[i]->setText(PlainMillimetres(values[i]));
    }
    if (m_doc)
        FillVariableCombo(*m_doc, m_title);
    m_title->setEditText(m_cell.text);
    m_portrait->setChecked(m_card.orientation == 0);
    m_landscape->setChecked(m_card.orientation != 0);
    CQoVrlDlg::OnInitDialog();
}

void CVrlCardPageSetupDlg::ChooseFont(bool titleFont)
{
    // These refer into the working card, so the choice takes effect in m_card at once. A cancelled
    // font dialog returns before either is written.
    QoLogFont& font = titleFont ? m_card.titleFont : m_card.bodyFont;
    int& colour = titleFont ? m_card.titleColour : m_card.bodyColour;
    QFont shown = font.ToFont();
    QColor chosen = ColorOfColorRef(colour);
    if (!QoChooseFont(this, shown, chosen))
        return;
    QoLogFont picked = QoLogFont::FromFont(shown);
    // The card keeps its height unsigned, and the character set the face had.
    picked.height = picked.height != 0 ? qAbs(picked.height) : font.height;
    picked.charSet = font.charSet;
    font = picked;
    colour = ColorRefOf(chosen);
}

void CVrlCardPageSetupDlg::OnDefaults()
{
    if (!GetKelApp()->CheckModuleRight(0, kPageSetupRight, 1))
        return;
    if (!Db())
        return;
    // The stored settings must be gone before the window closes; on failure it stays open with the
    // working values.
    if (!m_card.ResetPrintSettings(Db(), GetKelApp()->PrinterName())) {
        Db()->ShowLastError();
        return;
    }
    // The reset worked on m_card, so both copies are put back from the kept ones.
    // QDialog::accept() is then called directly, past CheckAndAccept(), which would store the
    // controls' values again.
    m_cell = m_keptCell;
    m_card = m_keptCard;
    QDialog::accept();
}

int CVrlCardPageSetupDlg::CheckAndAccept()
{
    if (!GetKelApp()->CheckModuleRight(0, kPageSetupRight, 1))
        return 0;
    int margins[4] = {};
    // Millimetres become tenths, rounded to the nearest: "12.34" gives 123. An empty field, or
    // text that is no number, gives 0.
    for (int i = 0; i < 4; ++i)
        margins[i] = int(std::lround(m_margins[i]->text().trimmed().toDouble() * 10));
    int width = 0, length = 0;
    if (!ParsePaperSizeText(m_paper, width, length, margins, true))
        return 0;
    // The new values are gathered in edited and title, so that a failed save returns 0 with m_card
    // and m_cell still as they were.
    CVrlCard edited = m_card;
    edited.paperLeft = margins[0];
    edited.paperTop = margins[1];
    edited.paperRight = margins[2];
    edited.paperBottom = margins[3];
    // Stored upright, with the orientation.
    edited.paperWidth = width;
    edited.paperLength = length;
    edited.orientation = m_landscape->isChecked() ? 1 : 0;
    CVrlCell title = m_cell;
    title.text = m_title->currentText();
    if (!Db())
        return 0;
    // The save has to come before the swap below: a 2100 x 2970 sheet is stored that way for both
    // orientations, and only the card in memory becomes 2970 x 2100 when it is landscape.
    if (!edited.SavePrintSettings(Db(), GetKelApp()->PrinterName(), title)) {
        Db()->ShowLastError();
        return 0;
    }
    // In memory a landscape card holds its landscape paper.
    if (edited.orientation != 0)
        std::swap(edited.paperWidth, edited.paperLength);
    m_card = edited;
    m_cell = title;
    return 1;
}
