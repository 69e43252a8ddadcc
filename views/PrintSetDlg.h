#pragma once

#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoVrlDlg.h"
#include "views/QoPrint.h"

#include <QPointer>

class CQoEdit;
class CQoPrintSetDlg;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The coordinate chart of a form: squares of 5 mm from 5 mm on, every 20 mm numbered, printed
// without the print offsets so that positions on a pre-printed form can be measured.
class CQoPrintRuler : public CQoPrint {
public:
    using CQoPrint::CQoPrint;
    void OnPrint(QPainter& painter, QoPrintInfo& info) override;
    // The chart on a device, in pixels per tenth of a millimetre.
    static void DrawChart(QPainter& painter, double sx, double sy);
};

// The fields of one form in the layout editor; its commands go to the editor.
class CQoPrintSetList : public CQoListCtrl {
    Q_OBJECT
public:
    CQoPrintSetList(CQoPrintSetDlg* dialog, QWidget* parent);
    bool RunCommand(int commandId) override;
    int IsCmdEnabled(int commandId) override;
    void BuildContextMenu(QMenu* menu) override;

private:
    CQoPrintSetDlg* m_dialog;
};

// The layout editor of the print fields of one print class on the current printer: the forms
// of the class, the fields of the chosen form, its paper, offsets and orientation.
class CQoPrintSetDlg : public CQoDlg {
    Q_OBJECT
public:
    CQoPrintSetDlg(CQodbs* db, CQoPrint* print, int firstForm, QWidget* parent = nullptr);

    CQodbs* Db() const { return m_db; }
    CQoPrint* Print() const { return m_print; }
    int ChosenList() const { return m_list; }
    bool IsPaperMode() const { return m_paperMode; }
    // The rights were missing: the editor closes at once.
    bool Refused() const { return m_refused; }
    QComboBox* FormsCombo() const { return m_forms; }
    CQoPrintSetList* FieldList() const { return m_fieldList; }
    QComboBox* PaperCombo() const { return m_paper; }
    CQoEdit* OffsetEdit(int index) const { return m_offsets[index]; }
    QRadioButton* LandscapeButton() const { return m_landscape; }
    QPushButton* PaperButton() const { return m_paperButton; }
    QPushButton* PaperCancelButton() const { return m_paperCancel; }

    // Fills the field list and the paper controls from the chosen form's rows.
    void FillList();
    // Another form chosen in the forms box.
    void ChooseForm(int index);
    void SetPaperMode(bool on);
    // 1009: enters the paper mode, or saves the paper and returns to the list mode.
    void OnPaperButton();
    // 1010: back to the list mode without saving.
    void OnPaperCancel();
    // 43004: the field dialog in adding mode, again after each confirmation.
    void OnNewField();
    // 43005, 43006: the selected field in the field dialog.
    void OnModifyField();
    // 43007: deletes the selected field (built-in fields stay).
    void OnDeleteField();
    // 43135: the default layout of the form again.
    void OnRestoreDefaults();
    // 43019: the coordinate chart on the default printer.
    int OnRuler();
    // Selects the field row of the number; false when none.
    bool SelectField(int number);
    // The number of the selected row; -1 when none.
    int SelectedNumber() const;

    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    CQodbs* m_db;
    CQoPrint* m_print;
    int m_first;
    int m_list = -1;
    bool m_paperMode = false;
    bool m_refused = false;
    QStringList m_formLists, m_formNames, m_formNumbers;
    QComboBox* m_forms = nullptr;
    CQoPrintSetList* m_fieldList = nullptr;
    QComboBox* m_paper = nullptr;
    CQoEdit* m_offsets[2] = {};
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    QPushButton* m_paperButton = nullptr;
    QPushButton* m_paperCancel = nullptr;
};

// One print field of a form, added (adding mode) or changed.
class CQoPrintSetModify : public CQoAppDlg {
    Q_OBJECT
public:
    CQoPrintSetModify(CQodbs* db, int list, int number, bool adding, CQoPrint* print, QWidget* parent = nullptr);

    // The field as confirmed (its number may have changed).
    const CQoPrintData& Field() const { return m_field; }
    // The field could not be loaded: the dialog cancels itself.
    bool NotFound() const { return m_notFound; }
    CQoEdit* Edit(int ctrlId) const;
    QComboBox* ContentCombo() const { return m_content; }
    QComboBox* FaceCombo() const { return m_face; }
    QComboBox* AlignCombo() const { return m_align; }

    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    void showField();

    int m_list;
    int m_number;
    bool m_adding;
    bool m_notFound = false;
    CQoPrint* m_print;
    CQoPrintData m_field;
    QList<CQoEdit*> m_edits;
    QComboBox* m_content = nullptr;
    QComboBox* m_face = nullptr;
    QComboBox* m_align = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_underline = nullptr;
    QCheckBox* m_notPrinted = nullptr;
    QList<QWidget*> m_placeRows;
    QWidget* m_xLabel = nullptr;
    QWidget* m_yLabel = nullptr;
};
