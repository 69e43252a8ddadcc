#pragma once

#include "codetables/CQoCodeCard.h"
#include "codetables/CQoset.h"
#include "controls/grid/MSFlexGrid.h"
#include "controls/lists/QoVrlDlg.h"
#include "views/VrlPrint.h"

#include <QList>

class CQoEdit;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The lines of a code card: name, value (a drop-down of "#co_name" and the table's list
// columns), on the card and, on QR cards, in the code.
class CQoCodeGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    explicit CQoCodeGrid(QWidget* parent = nullptr);

    // Shows the card's lines; the card stays the caller's.
    void Attach(CQodbs* db, CQoCodeCard* card);
    void LoadRows();
    // Writes the lines back into the card: trailing empty lines are dropped, the ones between
    // filled lines stay; tabs and line breaks become blanks.
    bool ApplyRows();

    std::pair<int, int> GetFixedCounts() override { return {1, 1}; }
    int GetColumnCount() override;
    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    void FillRows() override { LoadRows(); }
    QString GetCellValue(int row, int col) override;

private:
    CQodbs* m_db = nullptr;
    CQoCodeCard* m_card = nullptr;
};

// Prints the cards of the rows, several to a sheet when they fit, on its own copies.
class CQoCodePrint : public CVrlPrint {
public:
    CQoCodePrint(CQodbs* db, const CQoCodeCard& card, const QList<CQords>& rows);
    CQoCodePrint(const CQoCodePrint&) = delete;
    CQoCodePrint& operator=(const CQoCodePrint&) = delete;

    bool OnPreparePrinting(QoPrintInfo& info) override;
    void OnPrint(QPainter& painter, QoPrintInfo& info) override;

    // Where the cards of the page (from 1) go at the resolution, from the paper's edge; each
    // card's cell keeps half the gap on every side when a sheet holds more than one.
    QList<QRect> CardRects(int page, int dpiX, int dpiY) const;

private:
    CQodbs* m_db;
    CQoset m_record;
    CQoCodeCard m_card;
    QList<CQords> m_rows;
};

// The code-card window (986): one card of the selected records at a time in preview, or the
// page setup of the table's cards of the kind; stores and restores the setup, saves the code
// picture of a card and prints every card.
class CQoCodeDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    explicit CQoCodeDlg(const CQoCodeCard& card, QWidget* parent = nullptr);

    // Loads the setup and the records of the codes the card's record names; the number of
    // cards (1 without a record), 0 or below when the window is not to open.
    int Prepare();

    CQoCodeCard& Card() { return m_card; }
    const QList<CQords>& Cards() const { return m_cards; }
    int CurrentIndex() const { return m_index; }
    bool InPageSetup() const { return m_pageSetup; }
    CQoCodeGrid* Grid() const { return m_grid; }
    // Strength (1246), share (1249), height factor (1248); margins left, top, right, bottom.
    CQoEdit* NumberEdit(int id) const;
    CQoEdit* MarginEdit(int index) const { return m_margins[index]; }
    QComboBox* PaperCombo() const { return m_paper; }
    QComboBox* CardCombo() const { return m_cardSize; }
    QRadioButton* LandscapeButton() const { return m_landscape; }
    QLabel* ShareLabel() const { return m_shareLabel; }
    QPushButton* Button(int id) const;

    void UpdateModeControls();
    void ShowCurrentRecord();
    // Takes the edited setup when every value is in range; false after the first refusal,
    // with the focus on its field and the setup unchanged.
    bool ValidateSettings();
    void OnPrevious();
    void OnNext();
    void OnPageSetup();
    void OnSaveSettings();
    void OnRestoreDefaults();
    void OnSavePicture();
    // 0 the title font, 1 the caption face (with the body font's size and style), 2 the body
    // font.
    void ChooseFont(int which);
    // Prints every card; the window stays open.
    int CheckAndAccept() override;
    bool OnCommand(int commandId) override;
    // The current card fitted into the area, as the preview shows it.
    void DrawPreview(QPainter& painter, const QRect& area);

    // The registry value that keeps the last picture's path, per kind and table.
    QString PictureValueName() const;

protected:
    void OnInitDialog() override;

private:
    void writeControls();

    CQoset m_record;
    CQoCodeCard m_card;
    QList<CQords> m_cards;
    int m_index = 0;
    bool m_pageSetup = false;
    QWidget* m_setupPanel = nullptr;
    QWidget* m_preview = nullptr;
    CQoCodeGrid* m_grid = nullptr;
    CQoEdit* m_strength = nullptr;
    CQoEdit* m_share = nullptr;
    CQoEdit* m_height = nullptr;
    QLabel* m_shareLabel = nullptr;
    QLabel* m_heightLabel = nullptr;
    CQoEdit* m_margins[4] = {};
    QComboBox* m_paper = nullptr;
    QComboBox* m_cardSize = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
};

// Makes the lists and trees of code tables open the code-card window.
void InstallCodeCards();
