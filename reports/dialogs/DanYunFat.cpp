/*
 * Lets the operator choose how many decimals the selected cells show, or mark them as text, with a
 * live preview. The members m_min, m_max, m_text and m_keep hold the state; SetTextKind, SetKeep
 * and Spin change them and then call refresh, which redraws every control from them.
 * CheckAndAccept copies the state into separate result members, so these are meaningful only after
 * OK.
 */
#include "reports/dialogs/DanYunFat.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/util/NumberText.h"
#include "reports/dialogs/SpinArrows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// What the preview shows for text cells.
const QString kTextSample = QStringLiteral("文字照原样显示");
// Four characters up to the point and seven decimals, one more than kMostDecimals, so the preview
// can still show a digit being dropped when the maximum is 6.
const QString kDigits = QStringLiteral("123.1234567");

QString decimalsText(int n)
{
    return QStringLiteral("%1 位小数").arg(n);
}

} // namespace

// For text cells both limits start at 0, so switching to the number kind begins with a valid pair
// instead of the negative marker.
CDanYunFat::CDanYunFat(int minimum, int maximum, bool uniform, QWidget* parent)
    : CQoDlg(kDialogId, parent), m_min(minimum < 0 ? 0 : minimum), m_max(minimum < 0 ? 0 : maximum),
      m_text(minimum < 0), m_keep(!uniform)
{
    setWindowTitle(QStringLiteral("澜启星软件"));
    auto* layout = new QVBoxLayout(this);
    auto* kinds = new QHBoxLayout;
    m_numberButton = new QRadioButton(QStringLiteral("数值型"), this);
    m_textButton = new QRadioButton(QStringLiteral("文字型"), this);
    SetCtrlId(m_numberButton, kNumberId);
    SetCtrlId(m_textButton, kTextId);
    auto* group = new QButtonGroup(this);
    group->addButton(m_numberButton);
    group->addButton(m_textButton);
    kinds->addWidget(m_numberButton);
    kinds->addWidget(m_textButton);
    layout->addLayout(kinds);
    auto* grid = new QGridLayout;
    // Both rows report to the same Spin, which tells them apart by the id the arrows send along.
    const auto makeRow = [&](int row, const QString& name, int editId, int spinId) {
        auto* edit = new QLineEdit(this);
        SetCtrlId(edit, editId);
        edit->setReadOnly(true);
        // A shown value, never typed into.
        edit->setFocusPolicy(Qt::NoFocus);
        auto* spin = new CQoSpinArrows(spinId, this);
        connect(spin, &CQoSpinArrows::stepped, this, [this](int id, bool up) { Spin(id, up); });
        grid->addWidget(new QLabel(name, this), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(spin, row, 2);
        return edit;
    };
    m_minEdit = makeRow(0, QStringLiteral("至少保留"), kMinId, kMinSpin);
    m_maxEdit = makeRow(1, QStringLiteral("最多保留"), kMaxId, kMaxSpin);
    layout->addLayout(grid);
    m_keepBox = new QCheckBox(QStringLiteral("保持原状"), this);
    SetCtrlId(m_keepBox, kKeepId);
    layout->addWidget(m_keepBox);
    m_preview = new QLabel(this);
    SetCtrlId(m_preview, kPreviewId);
    m_preview->setAutoFillBackground(true);
    m_preview->setBackgroundRole(QPalette::Base);
    m_preview->setMinimumHeight(5 * m_preview->fontMetrics().height());
    layout->addWidget(m_preview);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    layout->addLayout(buttons);

    // The clicked signal is not raised by setChecked, so refresh can set these buttons without
    // starting another round.
    connect(m_numberButton, &QRadioButton::clicked, this, [this] { SetTextKind(false); });
    connect(m_textButton, &QRadioButton::clicked, this, [this] { SetTextKind(true); });
    connect(m_keepBox, &QCheckBox::clicked, this, [this](bool on) { SetKeep(on); });
    refresh();
}

void CDanYunFat::SetTextKind(bool text)
{
    m_text = text;
    refresh();
}

void CDanYunFat::SetKeep(bool keep)
{
    m_keep = keep;
    refresh();
}

// Text cells show 0 decimals, but m_min and m_max are left as they are, so going back to the
// number kind brings the earlier limits back.
void CDanYunFat::refresh()
{
    (m_text ? m_textButton : m_numberButton)->setChecked(true);
    m_keepBox->setChecked(m_keep);
    m_minEdit->setText(decimalsText(m_text ? 0 : m_min));
    m_maxEdit->setText(decimalsText(m_text ? 0 : m_max));
    const bool spins = !m_text && !m_keep;
    // The arrows are looked up by id and used without a null check, so both rows must exist before
    // the first refresh.
    for (const int id : {kMinSpin, kMaxSpin})
        FindCtrl(this, id)->setEnabled(spins);
    m_preview->setText(PreviewLines().join(u'\n'));
}

// Keeps 0 <= m_min <= m_max <= kMostDecimals by refusing a step that would break it; neither limit
// pushes the other. At 2 and 2 the minimum cannot rise until the maximum has been raised.
bool CDanYunFat::Spin(int spinId, bool up)
{
    if (m_text || m_keep)
        return RefuseWithBeep();
    int& value = spinId == kMinSpin ? m_min : m_max;
    bool refused = false;
    if (spinId == kMinSpin)
        refused = up ? (m_min >= kMostDecimals || m_min + 1 > m_max) : m_min <= 0;
    else
        refused = up ? m_max >= kMostDecimals : m_max - 1 < m_min;
    if (refused)
        return RefuseWithBeep();
    value += up ? 1 : -1;
    refresh();
    return true;
}

// Picks samples around the limits, so that padding up to the minimum and cutting at the maximum
// both become visible.
QStringList CDanYunFat::PreviewLines() const
{
    if (m_text)
        return {kTextSample};
    const auto formatted = [this](const QString& sample) {
        return FormatNumberPrefixed(0, m_min, m_max, false, QString(), StrToDouble(sample));
    };
    QStringList lines{QStringLiteral("123 --> ") + formatted(QStringLiteral("123"))};
    QList<int> cuts;
    if (m_max == 0)
        return lines << QStringLiteral("123.1 --> ") + formatted(QStringLiteral("123.1"));
    // Each entry is a number of decimals to show. Limits 2 and 2 give 2, 3; limits 2 and 3 give 2,
    // 3, 4, where the general case would list 3 twice; limits 1 and 4 give 1, 2, 4, 5; limits 0
    // and 3 give 3, 4.
    if (m_min == m_max)
        cuts = {m_min, m_min + 1};
    else if (m_min > 0 && m_max == m_min + 1)
        cuts = {m_min, m_max, m_max + 1};
    else if (m_min > 0)
        cuts = {m_min, m_min + 1, m_max, m_max + 1};
    else
        cuts = {m_max, m_max + 1};
    for (const int k : cuts) {
        // The 4 covers "123.", so k = 2 yields "123.12".
        const QString sample = kDigits.left(4 + k);
        lines << sample + QStringLiteral(" --> ") + formatted(sample);
    }
    return lines;
}

int CDanYunFat::CheckAndAccept()
{
    m_resultKeep = m_keep;
    // Keeping wins over the text kind: the pair then holds the plain limits and not the text
    // marker, so a caller has to ask Keep before using it.
    if (m_text && !m_keep) {
        m_resultMin = -1;
        m_resultMax = 0;
    } else {
        m_resultMin = m_min;
        m_resultMax = m_max;
    }
    return 1;
}
