#pragma once

#include <QLineEdit>

// The typed edit of dialogs and form views. It undoes every change that would make its text
// break its input format (see CheckInputFormat), groups thousands in "DOUBLE" edits, shows a
// prompt built from the format as its tooltip, turns the input method off for number and
// code formats when the application asks for it, and opens the calculators on F12.
class CQoEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CQoEdit(QWidget* parent = nullptr);

    // Stores the format and its two limits; an editable edit without a tooltip of its own
    // gets the prompt of the format as its tooltip.
    void SetInputFormat(const QString& spec, int firstLimit = -1, int secondLimit = -1);

    QString InputFormat() const { return m_format; }
    int FirstLimit() const { return m_firstLimit; }
    int SecondLimit() const { return m_secondLimit; }

    // The prompt of a format, such as "请输入非负实数（至多10位整数，至多2位小数）。".
    static QString BuildPrompt(const QString& spec, int firstLimit, int secondLimit, bool password);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void onTextChanged(const QString& text);
    void recordSelection();
    void restoreSelection();
    void groupThousands();
    bool isWritable() const;
    void openCalculator(Qt::KeyboardModifiers modifiers);

    QString m_format;
    int m_firstLimit = -1;
    int m_secondLimit = -1;
    QString m_lastText;
    int m_selStart = 0;
    int m_selEnd = 0;
    // Nonzero while the operator's own input is being processed; any other change of the
    // text comes from the program and starts, like a newly set text, with the caret at 0.
    int m_userInput = 0;
};
