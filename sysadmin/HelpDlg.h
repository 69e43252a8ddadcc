#pragma once

#include "controls/dialogs/QoDlg.h"
#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoTreeCtrl.h"

#include <QString>
#include <QStringList>

class QPushButton;

// The help folder "帮助" beside the program file: its tree of files is the table of contents.
QString GetHelpFolder();

// A help file's title (its name without the last extension) and its extension (upper case,
// without the dot, empty when the name has none).
QString HelpTitleOf(const QString& path);
QString HelpExtOf(const QString& path);

// The topic tree: every folder below the help folder that holds a file somewhere, and every
// file as a topic. Links that lead out of the help folder are not followed.
class CQoHelpTree : public CQoTreeCtrl {
    Q_OBJECT
public:
    explicit CQoHelpTree(QWidget* parent = nullptr);

    void FillTree(const QString& folder);
    // The full path of a topic item; empty for a folder item.
    QString FilePathOf(const QTreeWidgetItem* item) const;
    QStringList Extensions() const { return m_exts; }

    void OpenItem() override;

private:
    // Adds the folder and everything below it; false (and nothing added) when it holds no file.
    bool addFolder(const QString& path, QTreeWidgetItem* parent);
    void onExpanded(QTreeWidgetItem* item, bool expanded);

    QString m_root;
    QStringList m_exts;
};

// "帮助主题" (F1): the topic tree; OK opens the chosen topic and leaves the dialog open for the
// next. The selection is remembered for the next F1.
class CQoHelpDlg : public CQoDlg {
    Q_OBJECT
public:
    explicit CQoHelpDlg(QWidget* parent = nullptr, const QString& folder = GetHelpFolder());
    // Keeps the selection for the next F1, however the dialog ended.
    ~CQoHelpDlg() override;

    CQoHelpTree* Tree() const { return m_tree; }
    // The topic of the window the dialog is asked from: its first topic whose title holds the
    // text is selected in place of the one remembered.
    void SetTopic(const QString& topic) { m_topic = topic; }
    // Opens the selected topic, expands a selected folder; always 0: the dialog stays.
    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    void saveSelection();
    bool selectTopic(const QString& topic);

    QString m_folder;
    QString m_topic;
    CQoHelpTree* m_tree;
};

// The files found for a topic, drawn with the icon of each file type.
class CQoContextHelpList : public CQoListCtrl {
    Q_OBJECT
public:
    explicit CQoContextHelpList(QWidget* parent = nullptr);

    QStringList files;

    void SetupImageList() override;
    void FillItems() override;
    void OpenItem() override;

private:
    QStringList m_exts;
    QStringList m_samples;
};

// Context help (Shift+F1): the help files whose title contains the topic, ignoring the case of
// Latin letters. One file is taken at once without showing the dialog; several are listed.
class CQoContextHelpDlg : public CQoDlg {
    Q_OBJECT
public:
    CQoContextHelpDlg(const QString& topic, QWidget* parent = nullptr, const QString& folder = GetHelpFolder());

    CQoContextHelpList* List() const { return m_list; }
    // The topic on entry; the chosen file's path once accepted.
    QString Text() const { return m_text; }
    // Finds the topic's files; their number.
    int Search();
    // Searches, and runs the dialog when there is a choice; the chosen file's path, or empty.
    QString Choose();

    int CheckAndAccept() override;

    // The files below the folder whose title contains the topic, depth first.
    static QStringList FindTopicFiles(const QString& folder, const QString& topic);

protected:
    void OnInitDialog() override;

private:
    QString m_topic;
    QString m_text;
    QString m_folder;
    CQoContextHelpList* m_list;
};

// Installs both dialogs as the program's help (F1 and Shift+F1).
void InstallHelpDialogs();
