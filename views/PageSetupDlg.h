#pragma once

#include "controls/dialogs/QoDlg.h"
#include "documents/PageSet.h"

#include <QPointer>

class CQoDoc;
class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

// The name of a colour (a COLORREF) in the page setup's area list: the sixteen standard colours
// by name, any other "自定义色".
QString PageColourName(int colorRef);
// "常规", "粗体", "斜体" or "粗斜" of a font.
QString FontStyleName(const QoLogFont& font);

// Page setup of a table document: paper, orientation, margins, row spacing, the fonts and text
// colours of the four page areas and the line and background colours. It edits only the record
// it is given, and only when OK is accepted; the stored width and length follow the orientation
// (the longer side is the width of a landscape page), while the dialog shows the paper upright.
class CPageSetupDlg : public CQoDlg {
    Q_OBJECT
public:
    CPageSetupDlg(CQoDoc* doc, CQoPageSet& pageSet, QWidget* parent = nullptr);

    QComboBox* PaperCombo() const { return m_paper; }
    QRadioButton* PortraitButton() const { return m_portrait; }
    QRadioButton* LandscapeButton() const { return m_landscape; }
    // left, top, right, bottom, screen row spacing, print row spacing.
    QLineEdit* NumberEdit(int index) const { return m_edits[index]; }
    QTreeWidget* AreaList() const { return m_list; }

    // Shows the record's values (the paper upright) and the area list.
    void ShowValues();
    void FillAreaList();
    // The font dialog for the selected row (one row only).
    void OpenAreaFont();
    // The colour dialog for FormLine (0), OutBox (1) or BK (2).
    void ChooseColour(int which);
    // "&G.取默认值": the document's default page settings.
    void ResetToDefaults();

    int CheckAndAccept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CQoDoc* m_doc;
    CQoPageSet& m_record;
    CQoPageSet m_copy;
    QComboBox* m_paper = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    QLineEdit* m_edits[6] = {};
    QTreeWidget* m_list = nullptr;
    QFrame* m_swatches[3] = {};
};

// Asks the page number the printout starts counting from (1 to 9999).
class CPrintStartPageDlg : public CQoDlg {
    Q_OBJECT
public:
    explicit CPrintStartPageDlg(int page, QWidget* parent = nullptr);
    int Page() const { return m_page; }
    QLineEdit* Edit() const { return m_edit; }
    int CheckAndAccept() override;

private:
    int m_page;
    QLineEdit* m_edit = nullptr;
};

// Runs the start page dialog; true with the page entered, false when cancelled.
bool AskPrintStartPage(int& page, QWidget* parent);
