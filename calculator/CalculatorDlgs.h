#pragma once

#include "controls/dialogs/QoDlg.h"

#include <QDateTime>
#include <QString>

class CQoEdit;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The calculator: evaluates the typed expression with the plain formula evaluator (no ledger
// functions, nothing that reads the data file) and can send the result back to its opener.
class CQoComputer : public CQoDlg {
    Q_OBJECT
public:
    CQoComputer(int canSend, const QString& expression, QWidget* parent = nullptr);

    QString Expression() const { return m_expression; }
    // After OK: the computed value as text.
    QString Result() const { return m_result; }

    // Calculates the expression; the result field shows the value or the evaluator's message.
    bool Calculate();
    void Clear();
    // Calculates and closes with OK when that succeeded.
    void Send();

    bool OnCommand(int commandId) override;
    int CheckAndAccept() override;
    QString GetCtrlTip(int ctrlId) override;

    QPlainTextEdit* ExpressionEdit() const { return m_expressionEdit; }
    QLineEdit* ResultEdit() const { return m_resultEdit; }
    QPushButton* SendButton() const { return m_send; }

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void takeValues();
    void showValues();

    int m_canSend = 0;
    QString m_expression;
    QString m_result;
    QPlainTextEdit* m_expressionEdit = nullptr;
    QLineEdit* m_resultEdit = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_calculate = nullptr;
};

// The interest calculator: simple interest on a principal between two dates (both counted)
// at a yearly, monthly or daily rate, by calendar days or with 30-day months. Its inputs are
// kept in the settings from one opening to the next.
class CQoLxDlg : public CQoDlg {
    Q_OBJECT
public:
    explicit CQoLxDlg(int canSend, QWidget* parent = nullptr);

    // Takes the controls' values, rewrites the rate when its kind changed, and computes the
    // day count and the interest.
    void Recalculate();

    QString Interest() const { return m_interest; }
    QString Days() const { return m_days; }
    QString RateText() const { return m_rate; }
    QString UnitText() const { return m_unit; }

    QString GetCtrlTip(int ctrlId) override;
    // Closing by any way keeps the inputs for the next opening.
    void done(int result) override;

    CQoEdit* PrincipalEdit() const { return m_principalEdit; }
    CQoEdit* RateEdit() const { return m_rateEdit; }
    QComboBox* KindCombo() const { return m_kindCombo; }
    QDateEdit* StartEdit() const { return m_startEdit; }
    QDateEdit* EndEdit() const { return m_endEdit; }
    QRadioButton* CalendarRadio() const { return m_calendarRadio; }
    QRadioButton* EqualMonthRadio() const { return m_equalRadio; }

    // The settings values of the inputs.
    static void SaveInputs(const QString& principal, int kind, const QString& rate, int equalMonth,
                           const QDateTime& start, const QDateTime& end);

protected:
    void OnInitDialog() override;

private:
    void takeValues();
    void showValues();

    int m_canSend = 0;
    int m_kind = 0;
    QString m_principal;
    QString m_rate = QStringLiteral("3");
    QString m_unit;
    QString m_interest;
    QString m_days;
    QDateTime m_start;
    QDateTime m_end;
    int m_equalMonth = 1;
    bool m_showing = false;

    CQoEdit* m_principalEdit = nullptr;
    QComboBox* m_kindCombo = nullptr;
    QLabel* m_unitLabel = nullptr;
    CQoEdit* m_rateEdit = nullptr;
    QDateEdit* m_startEdit = nullptr;
    QDateEdit* m_endEdit = nullptr;
    QRadioButton* m_calendarRadio = nullptr;
    QRadioButton* m_equalRadio = nullptr;
    QLineEdit* m_daysEdit = nullptr;
    QLineEdit* m_interestEdit = nullptr;
};

// Puts the two dialogs behind the calculator hooks of the controls (F12, Ctrl+F12 and the
// calculator commands everywhere). The program calls it once at start-up.
void InstallCalculators();
