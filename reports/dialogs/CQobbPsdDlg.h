#pragma once

#include "controls/dialogs/QoDlg.h"

#include <QString>

class CQoEdit;

// 密码: asks for one report password and closes with OK only on a match. It is given the
// stored form to check against (a hash, or the clear text of an older data file), never
// knows which of the report's passwords it asks for, and ignores the case of letters.
class CQobbPsdDlg : public CQoDlg {
    Q_OBJECT
public:
    explicit CQobbPsdDlg(const QString& expectedPassword, QWidget* parent = nullptr);

    CQoEdit* PasswordEdit() const { return m_edit; }
    QString EnteredPassword() const;

    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    QString m_expected;
    CQoEdit* m_edit = nullptr;
};

// Makes the prompt above the one every report password check shows.
void InstallReportPasswordPrompt();
