#include "controls/dialogs/CQoEdit.h"

#include "controls/app/Calculators.h"
#include "controls/app/KelApp.h"
#include "foundation/util/CheckInputFormat.h"
#include "foundation/util/NumberText.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

struct UserInputScope {
    explicit UserInputScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~UserInputScope() { --m_depth; }
    int& m_depth;
};

} // namespace

CQoEdit::CQoEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &CQoEdit::onTextChanged);
}

void CQoEdit::SetInputFormat(const QString& spec, int firstLimit, int secondLimit)
{
    m_format = spec;
    m_firstLimit = firstLimit;
    m_secondLimit = secondLimit;
    if (!isReadOnly() && toolTip().isEmpty())
        setToolTip(BuildPrompt(spec, firstLimit, secondLimit, echoMode() == QLineEdit::Password));
}

QString CQoEdit::BuildPrompt(const QString& spec, int firstLimit, int secondLimit, bool password)
{
    if (password && firstLimit > 0)
        return QStringLiteral("请输入") + QStringLiteral("密码，最长为%1位，可以是数字、字母组合，字母区分大小写。").arg(firstLimit);

    QString phrase;
    if (spec.startsWith(QLatin1String("NUMBER")) || spec.startsWith(QLatin1String("DOUBLE"))) {
        QStringList details;
        if (firstLimit > 0)
            details << QStringLiteral("至多%1位%2数").arg(firstLimit).arg(QStringLiteral("整"));
        if (secondLimit > 0)
            details << QStringLiteral("至多%1位%2数").arg(secondLimit).arg(QStringLiteral("小"));
        QString detail = details.join(QStringLiteral("，"));
        if (!detail.isEmpty())
            detail = QStringLiteral("（%1）").arg(detail);
        phrase = (secondLimit != 0 ? QStringLiteral("实") : QStringLiteral("整")) + QStringLiteral("数") + detail;
        if (spec.mid(6, 2) == QLatin1String(" 0"))
            phrase = QStringLiteral("非负") + phrase;
    } else if (spec.startsWith(QLatin1String("STRING DIGIT"))) {
        phrase = QStringLiteral("数字");
        if (firstLimit >= 1)
            phrase += QStringLiteral("（至多%1个）").arg(firstLimit);
    } else {
        phrase = QStringLiteral("字符");
        if (firstLimit > 0)
            phrase += QStringLiteral("（至多%1个，一个汉字算一个字符）").arg(firstLimit);
    }
    return QStringLiteral("请输入%1。").arg(phrase);
}

bool CQoEdit::event(QEvent* event)
{
    // F12 belongs to the edit, not to a calculator shortcut of the window around it.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        if (key->key() == Qt::Key_F12 && mods != (Qt::ControlModifier | Qt::ShiftModifier)) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CQoEdit::keyPressEvent(QKeyEvent* event)
{
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (event->key() == Qt::Key_F12 && mods != (Qt::ControlModifier | Qt::ShiftModifier)) {
        openCalculator(mods);
        event->accept();
        return;
    }
    // The selection before the key is what a refused change puts back.
    UserInputScope scope(m_userInput);
    recordSelection();
    QLineEdit::keyPressEvent(event);
    recordSelection();
}

void CQoEdit::inputMethodEvent(QInputMethodEvent* event)
{
    UserInputScope scope(m_userInput);
    recordSelection();
    QLineEdit::inputMethodEvent(event);
    recordSelection();
}

void CQoEdit::contextMenuEvent(QContextMenuEvent* event)
{
    UserInputScope scope(m_userInput);
    QLineEdit::contextMenuEvent(event);
}

void CQoEdit::dropEvent(QDropEvent* event)
{
    UserInputScope scope(m_userInput);
    QLineEdit::dropEvent(event);
}

void CQoEdit::mouseReleaseEvent(QMouseEvent* event)
{
    UserInputScope scope(m_userInput);
    QLineEdit::mouseReleaseEvent(event);
}

void CQoEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!GetKelApp()->ImeAutoChange())
        return;
    static const char* const kImeOff[] = {"NUMBER", "STRING", "CLASSNOSTRING", "TIMESTRING"};
    bool wanted = true;
    for (const char* keyword : kImeOff) {
        if (m_format.startsWith(QLatin1String(keyword), Qt::CaseInsensitive))
            wanted = false;
    }
    if (testAttribute(Qt::WA_InputMethodEnabled) != wanted) {
        setAttribute(Qt::WA_InputMethodEnabled, wanted);
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
}

void CQoEdit::recordSelection()
{
    if (hasSelectedText()) {
        m_selStart = selectionStart();
        m_selEnd = selectionEnd();
    } else {
        m_selStart = m_selEnd = cursorPosition();
    }
}

void CQoEdit::restoreSelection()
{
    if (m_selEnd != m_selStart)
        setSelection(m_selStart, m_selEnd - m_selStart);
    else
        setCursorPosition(m_selStart);
}

void CQoEdit::onTextChanged(const QString& text)
{
    if (!CheckInputFormat(0, m_firstLimit, text, QString(), m_format, m_secondLimit)) {
        if (text != m_lastText) {
            setText(m_lastText); // the nested notification finds the accepted text
            restoreSelection();
        }
        return;
    }
    if (text == m_lastText)
        return;
    m_lastText = text;
    if (m_format.startsWith(QLatin1String("DOUBLE")))
        groupThousands();
}

void CQoEdit::groupThousands()
{
    const QString old = text();
    if (m_userInput) {
        recordSelection();
    } else {
        // A text set by the program starts with the caret at its beginning.
        m_selStart = m_selEnd = 0;
    }
    qsizetype intEnd = old.indexOf(QLatin1Char('.'));
    if (intEnd < 0)
        intEnd = old.size();
    if (m_selStart > intEnd)
        return; // typing in the decimals leaves the grouping as it is

    QString grouped = old.left(intEnd);
    grouped.remove(QLatin1Char(','));
    for (qsizetype i = 1; i < grouped.size(); ++i) {
        if (isAsciiDigit(grouped.at(i - 1)) && (grouped.size() - i) % 3 == 0)
            grouped.insert(i, QLatin1Char(','));
    }

    // The caret stays behind the same digits it followed before.
    QString before = old.left(m_selStart);
    before.remove(QLatin1Char(','));
    for (qsizetype j = 0; j <= grouped.size(); ++j) {
        if (QString(grouped.left(j)).remove(QLatin1Char(',')) == before) {
            m_selStart = m_selEnd = int(j);
            break;
        }
    }

    const QString result = grouped + old.mid(intEnd);
    m_lastText = result;
    if (result != old)
        setText(result);
    restoreSelection();
}

bool CQoEdit::isWritable() const
{
    return !isReadOnly() && isEnabled() && isVisible();
}

void CQoEdit::openCalculator(Qt::KeyboardModifiers modifiers)
{
    const bool writable = isWritable();
    QString result;
    if (modifiers == Qt::NoModifier) {
        // The grouping of a DOUBLE edit is not part of the number.
        const QString start = DoubleToText(StrToDouble(text().remove(QLatin1Char(','))));
        if (ShowCalculator(this, writable, start, &result) && writable)
            setText(result);
    } else if (modifiers == Qt::ControlModifier) {
        if (ShowInterestCalculator(this, writable, &result) && writable)
            setText(result);
    } else if (modifiers == Qt::ShiftModifier) {
        if (GetKelApp()->ShowIncomeTaxDlg(writable, &result) && writable)
            setText(result);
    }
}
