#pragma once

#include "controls/lists/QoVrlDlg.h"
#include "views/VrlCard.h"

#include <QPointer>

class CQoEdit;
class CVrlCardDoc;
class QComboBox;
class QRadioButton;

// The page setup of a card kind on the current printer: the title, the two fonts with their
// colours, the paper, the orientation and the margins in millimetres. It edits working copies
// and hands them back only on OK; "默认值" removes the stored settings of the kind.
class CVrlCardPageSetupDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    // Without a document (a card printed by a list, as a bill on plain paper) db names the
    // connection and no variables are offered.
    explicit CVrlCardPageSetupDlg(CVrlCardDoc* doc, QWidget* parent = nullptr, CQodbs* db = nullptr);

    // Runs the dialog on copies of the title cell and card; on OK copies them back and returns 1.
    int EditCell(CVrlCell& title, CVrlCard& card);

    QComboBox* TitleCombo() const { return m_title; }
    QComboBox* PaperCombo() const { return m_paper; }
    QRadioButton* PortraitButton() const { return m_portrait; }
    QRadioButton* LandscapeButton() const { return m_landscape; }
    // left, top, right, bottom.
    CQoEdit* MarginEdit(int index) const { return m_margins[index]; }
    const CVrlCard& WorkingCard() const { return m_card; }
    const CVrlCell& WorkingTitle() const { return m_cell; }

    // 1028 (title) and 1030 (body): the font dialog on the font and its colour.
    void ChooseFont(bool titleFont);
    // "默认值": the kind's stored settings removed, the dialog closes with the card as it came.
    void OnDefaults();
    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    QPointer<CVrlCardDoc> m_doc;
    CVrlCell m_cell, m_keptCell;
    CVrlCard m_card, m_keptCard;
    QComboBox* m_title = nullptr;
    QComboBox* m_paper = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    CQoEdit* m_margins[4] = {};
};
