#pragma once

#include "controls/dialogs/QoDlg.h"

#include <QString>

#include <functional>

class CQobbDocState;
class CQoEdit;

// A report password field: stored passwords are hashes, so a field can show only that one is
// set. Untouched, it keeps the stored value; touched, it holds the typed text ("" removes).
struct QoBbPasswordEntry {
    bool wasSet = false;
    bool touched = false;
    QString typed;
    // The password as far as the dialog knows it is empty.
    bool IsEmpty() const { return touched ? typed.isEmpty() : !wasSet; }
};

// "确认密码": the new passwords typed a second time, letter case aside. An empty expected
// password needs no confirmation and its field is disabled.
class CVrifiyPsd : public CQoDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 737;
    static constexpr int kReadId = 1057;
    static constexpr int kWriteId = 1045;

    CVrifiyPsd(const QString& expectedRead, const QString& expectedWrite, QWidget* parent = nullptr);
    int CheckAndAccept() override;
    CQoEdit* ReadEdit() const { return m_read; }
    CQoEdit* WriteEdit() const { return m_write; }

private:
    QString m_expectedRead;
    QString m_expectedWrite;
    CQoEdit* m_read;
    CQoEdit* m_write;
};

// "密码设置": the read-only and the modify password of a report.
class CQobbPsdSetDlg : public CQoDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 736;
    static constexpr int kReadId = 1054;
    static constexpr int kWriteId = 1045;
    static constexpr int kLabelId = 1013;
    static constexpr int kMaxLength = 20;

    // readSet and writeSet: whether the report has each password now.
    CQobbPsdSetDlg(const QString& fileLabel, bool readSet, bool writeSet, QWidget* parent = nullptr);
    int CheckAndAccept() override;

    const QoBbPasswordEntry& ReadEntry() const { return m_readEntry; }
    const QoBbPasswordEntry& WriteEntry() const { return m_writeEntry; }
    // Neither field was touched: the passwords stay as they are.
    bool Unchanged() const { return !m_readEntry.touched && !m_writeEntry.touched; }
    CQoEdit* ReadEdit() const { return m_read; }
    CQoEdit* WriteEdit() const { return m_write; }

protected:
    // Shows the confirmation; tests answer it themselves.
    virtual bool ConfirmPasswords(const QString& expectedRead, const QString& expectedWrite);

private:
    void readFields();

    QoBbPasswordEntry m_readEntry;
    QoBbPasswordEntry m_writeEntry;
    CQoEdit* m_read;
    CQoEdit* m_write;
};

// The stored form of a typed report password (a one-way hash).
using QoBbPasswordHasher = std::function<QString(const QString& typed)>;

// Stores the outcome of the setting dialog in the working table: an untouched field keeps its
// stored value, a cleared one removes it, a typed one is stored hashed. True when the table
// changed; the document then counts as changed (counter 8).
bool ApplyReportPasswords(CQobbDocState& doc, const QoBbPasswordEntry& read, const QoBbPasswordEntry& write,
                          const QoBbPasswordHasher& hash);

// "报表加密...": shows the setting dialog for the document's report and stores the result.
// run shows the dialog (modally unless a test scripts it).
bool SetReportPasswords(CQobbDocState& doc, QWidget* parent, const QoBbPasswordHasher& hash,
                        const std::function<bool(QDialog&)>& run = {});
