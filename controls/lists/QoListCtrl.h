#pragma once

#include "controls/app/CommandTarget.h"
#include "controls/dialogs/CQoSeach.h"
#include "controls/lists/ClipboardRecord.h"

#include <QColor>
#include <QIcon>
#include <QListView>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

#include <memory>

class CQodbs;
class QMenu;

// The list from which every list of the program derives (code-table lists, the printer list,
// period, attachment, voucher and budget lists and others): a flat list of rows in columns,
// with the column widths kept per owner and per set of headings, one command vocabulary with a
// context menu, copy, cut and paste through the private clipboard record, filtering of the rows
// by typed characters (pinyin initials too), Ctrl+click deselection, row colours, export and
// selection helpers. Module lists override the virtual operations; the base gives defaults.
//
// A row is a top-level item; its image index and its check box live in column 0.
class CQoListCtrl : public QTreeWidget, public CQoCmdTarget, public CQoClipboardItems {
    Q_OBJECT
public:
    explicit CQoListCtrl(QWidget* parent = nullptr);
    ~CQoListCtrl() override;

    CQodbs* Db() const override { return m_db; }
    void SetDb(CQodbs* db) { m_db = db; }
    int IsContextMenuEnabled() const { return m_contextMenuOn; }
    void SetContextMenuOn(int on) { m_contextMenuOn = on; }
    int IsSearchOn() const { return m_searchOn; }
    void SetSearchOn(int on) { m_searchOn = on; }
    QString SearchText() const { return m_searchText; }
    // The text the search box shows now; empty while it is hidden.
    QString SearchBoxText() const;
    bool IsSingleSelection() const { return selectionMode() == QAbstractItemView::SingleSelection; }
    void SetSingleSelection(bool single);
    // Label editing: F2 then runs the modify command.
    void SetEditLabels(bool on) { m_editLabels = on; }
    int LabelEditCancelled() const { return m_labelEditCancelled; }
    // 43008 large icons, 43009 small icons, 43010 list, 43011 details (report). The first three
    // show the rows' first column with their images in a view over the same rows and the same
    // selection, laid over the list; details is the list itself.
    int ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(int style);
    // The view of the icon and list styles; null until one of them was first chosen.
    QListView* IconView() const { return m_iconView; }
    void SetRowColours(const QList<QColor>& colours);
    QList<QColor> RowColours() const { return m_rowColours; }

    virtual void Reload();
    virtual void SetupImageList();
    virtual int GetSelectedTexts(QStringList& texts);
    int GetCopyTexts(QStringList& texts) override { return GetSelectedTexts(texts); }
    virtual void BuildContextMenu(QMenu* menu) {}
    virtual int GetContextMenuId() { return 300; }
    virtual int IsCmdAllowed(int commandId) { return 1; }
    int IsCmdEnabled(int commandId) override;
    // 0 left, 1 right, 2 centred.
    virtual int GetColumnFormat(int column) { return 0; }
    virtual void GetIconIds(QList<unsigned>& ids) {}
    virtual int GetRegName(int& id, QString& title);
    virtual int GetTitle(int& id, QString& title);
    virtual void SetupColumns() {}
    virtual void FillItems() {}
    virtual void AddItem() {}
    virtual void OpenItem() {}
    virtual void ModifyItem() {}
    virtual void OnDelete() {}
    virtual void SelectAll();
    virtual void InvertSelection();
    virtual void OnPrevPage() {}
    virtual void OnNextPage() {}
    virtual void OnExport();
    // Print and page setup need the list's identity: its id keys the page settings.
    virtual void OnPrint();
    // What OnPrint prints, in the print preview.
    void OnPrintPreview();
    virtual void OnPageSetup();
    virtual void OnPrintSetup() {}
    virtual void OnRefresh();

    // CQoCmdTarget
    bool IsCmdAvailable(int commandId) override { return IsCmdEnabled(commandId) != 0; }
    bool RunCommand(int commandId) override;
    bool IsContextMenuOn() const override { return m_contextMenuOn != 0; }

    void SetColumns(const QList<int>& widths, const QStringList& captions);
    void InsertColumns(const QList<int>& widths, const QStringList& captions, const QList<int>& formats);
    bool HasTitle();
    // Writes the column widths under the list's identity (nothing without one). Runs by itself
    // when the list is hidden, e.g. when its dialog closes.
    void SaveColumnWidths();
    void ToggleSelectedChecks();
    bool IsColumnEmpty(int column);
    // Adds a row of texts with an image index (-1 none) and a check value (-1 no box).
    QTreeWidgetItem* AddRow(const QStringList& texts, int image = -1, int check = -1);
    void SetItemImage(QTreeWidgetItem* item, int image);
    int GetIconIndex(unsigned iconId) const { return int(m_iconIds.indexOf(iconId)); }

    std::unique_ptr<QMenu> PrepareContextMenu();

protected:
    // What differs in a list view: no filtering of rows, no paging or calculator keys, and the
    // print setup item never in the menu while select all and invert always are.
    virtual bool IsListView() const { return false; }
    // The identity that keys widths, fonts and print settings: GetTitle for a list.
    virtual int GetIdentity(int& id, QString& title) { return GetTitle(id, title); }

    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    QList<unsigned> m_iconIds;

private:
    bool onChar(QChar ch, bool ctrl);
    void showSearch();
    void resetSearch();
    void runIfEnabled(int id);

    CQodbs* m_db = nullptr;
    QList<QIcon> m_icons;
    int m_contextMenuOn = 1;
    int m_searchOn = 1;
    QString m_searchText;
    int m_labelEditCancelled = 0;
    bool m_editLabels = false;
    int m_viewStyle = 43011;
    QPointer<QListView> m_iconView;
    QList<QColor> m_rowColours;
    CQoSeach m_searchBox;
    bool m_rebuilding = false;
};

// Keeps or restores the column widths of a list under "<settings path>\ListColumnWidth\<id>",
// one value per set of headings (their texts joined), the widths separated by blanks.
void PersistListColumnWidths(int id, QTreeWidget* list, bool save);

int GetListItemImage(QTreeWidget* list, int row);
QString GetListColumnHeading(QTreeWidget* list, int column);
// Selects the first row whose first column equals the text (nearest: the first not below it, or
// the last row); returns its index, -1 when none.
int SelectListItemText(QTreeWidget* list, const QString& text, bool nearest);
int SelectListItemByText(QTreeWidget* list, const QString& text);
// Selects every row whose first column is among the texts (each text once); returns the count found.
int SelectListItemsByTexts(QTreeWidget* list, const QStringList& texts);
void SelectListItemsByIndexes(QTreeWidget* list, const QList<int>& indexes);
int SelectListItemsByData(QTreeWidget* list, bool nearest, bool stopAtBlank, bool numeric, const QStringList& keys,
                          const QList<int>& columns);
// Over the selected rows, the text of the column (the image index for a negative column):
// -1 nothing selected, 1 all share the value, 0 they differ.
int GetListSelCommonValue(int column, QTreeWidget* list, QString& value);
