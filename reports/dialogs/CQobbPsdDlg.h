#pragma once

#include "controls/dialogs/QoDlg.h"

#include <QString>

class CQoEdit;
class QLabel;

// 密码: asks for one report password and closes with OK only on a match. It is given the
// stored form to check against (a hash, or the clear text of an older data file), never
// knows which of the report's passwords it asks for, and ignores the case of letters.
class CQobbPsdDlg : public CQoDlg {
    Q_OBJECT
public:
    // request: the line that says which password of which report is asked for (none when "").
    explicit CQobbPsdDlg(const QString& expectedPassword, QWidget* parent = nullptr,
                         const QString& request = QString());

    CQoEdit* PasswordEdit() const { return m_edit; }
    // The request line as shown; "" when there is none.
    QString RequestText() const;
    QString EnteredPassword() const;

    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    QString m_expected;
    CQoEdit* m_edit = nullptr;
    QLabel* m_request = nullptr;
};

// Makes the prompt above the one every report password check shows.
void InstallReportPasswordPrompt();
