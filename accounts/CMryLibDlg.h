#pragma once

#include "controls/lists/LabelEditList.h"
#include "controls/lists/QoVrlDlg.h"

#include <QAbstractItemDelegate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CQodbs;
class CQords;

// The phrases of the summary library, most used first, edited in place: a new phrase or a
// changed one is stored when its label edit ends, each change in a transaction of its own.
class CMryLibList : public CQoLabelEditList {
    Q_OBJECT
public:
    enum { CmdImport = 43570, CmdCollect = 43571 };

    explicit CMryLibList(QWidget* parent = nullptr);

    bool IsPicker() const { return m_picker; }
    void SetPicker(bool picker) { m_picker = picker; }
    // In: the phrase to select at opening; out: the phrase picked.
    QString Phrase() const { return m_phrase; }
    void SetPhrase(const QString& phrase) { m_phrase = phrase; }

    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    int IsCmdEnabled(int commandId) override;
    bool RunCommand(int commandId) override;
    void SetupColumns() override;
    void Reload() override;
    void AddItem() override;
    void OpenItem() override;
    void ModifyItem() override;
    void OnDelete() override;
    void OnEditCopy() override;
    void OnEditPaste() override;

    void EndLabelEdit(const QString& typed, bool cancelled) override;
    // "从账簿摘要中提取": the summaries the chosen book uses in more than one voucher.
    void OnCollectFromBooks();
    // "导入": the phrases of a text file or the first sheet of a workbook.
    void OnImport();
    // Asks whether the phrases go into the library (the question's text before the list) and,
    // on Yes, stores them one by one; the phrases stored, which are then selected.
    QStringList OfferPhrases(const QString& question, const QList<CQords>& phrases);

    // The chooser of the file to import: start path, filter and default suffix; the path, or
    // empty when cancelled. Tests answer for the operator; null restores the file dialog.
    using FileChooser = std::function<QString(QWidget* parent, const QString& start, const QString& filter,
                                              const QString& suffix)>;
    static FileChooser SetFileChooser(FileChooser chooser);

private:
    // Stores each phrase as a new one in its own transaction; a refusal is shown only when it
    // is the only phrase. The phrases stored.
    QStringList storePhrases(const QList<CQords>& phrases);
    void reloadAndSelect(const QStringList& phrases);
    void showError(const QString& text);

    bool m_picker = false;
    QString m_phrase;
};

// "摘要库": the summary phrase library, kept in maintenance mode or used as the picker of a
// voucher grid's summary cell, which reads the picked phrase after OK.
class CMryLibDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    CMryLibDlg(CQodbs* db, bool picker, const QString& phrase, QWidget* parent = nullptr);

    CMryLibList* List() const { return m_list; }
    QString Phrase() const { return m_list->Phrase(); }
    // The file of default phrases offered when the library is empty: "MryLib.txt" beside the
    // program unless set.
    void SetDefaultPhraseFile(const QString& path) { m_defaultFile = path; }

    QWidget* GetLinkedList() override { return m_list; }
    void InitLinkedList() override;
    int CheckAndAccept() override;
    // Cancelling the dialog cancels a phrase still being typed: nothing is stored.
    void reject() override;

protected:
    void OnInitDialog() override;

private:
    void offerDefaultPhrases();

    CMryLibList* m_list = nullptr;
    QString m_defaultFile;
};

// The function tree's item "摘要库": the library in maintenance mode on the connection.
void RunSummaryPhraseDialog(CQodbs* db);
