#pragma once

#include "controls/lists/QoVrlDlg.h"
#include "documents/FormList.h"

#include <QAbstractButton>

class CQoDoc;
class CQoEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// A number edit with the range its spin allows; OK compares the typed number with the range.
struct QoRangedField {
    QLineEdit* edit = nullptr;
    int low = 0;
    int high = 0;
    int Value() const;
    void SetValue(int value);
    bool InRange() const;
    void SetRange(int lo, int hi)
    {
        low = lo;
        high = hi;
    }
};

// The names of the scale exponents -6 to 6, in order.
const QStringList& ScaleNames();

// "修改栏属性" / "新增栏": one column of the sheet's copy of the template. Nothing reaches the data
// file; the sheet stores the template on OK.
class CQoPubPage2ModifyDlg : public CQoAppDlg {
    Q_OBJECT
public:
    CQoPubPage2ModifyDlg(CQoFormList* form, CQoDoc* doc, bool newMode, int index, QWidget* parent = nullptr);

    // The column's final place (1-based) after OK, for the list to select.
    int Order() const { return m_order.Value(); }
    int CheckAndAccept() override;
    // The minimum and maximum decimals bound each other when either is left.
    void OnLessLeft();
    void OnMoreLeft();
    void OnValueTypeChanged();

    QoRangedField m_order, m_display, m_editWidth, m_less, m_more;
    QComboBox* m_kind = nullptr;
    QComboBox* m_name = nullptr;
    CQoEdit* m_formula = nullptr;
    QRadioButton* m_number = nullptr;
    QRadioButton* m_text = nullptr;
    QRadioButton* m_left = nullptr;
    QRadioButton* m_mid = nullptr;
    QRadioButton* m_right = nullptr;
    QCheckBox* m_abbreviate = nullptr;
    QComboBox* m_wrap = nullptr;
    QComboBox* m_scale = nullptr;
    QComboBox* m_total = nullptr;
    QAbstractButton* m_formulaButton = nullptr;

private:
    CQoFormList* m_form;
    CQoDoc* m_doc;
    bool m_new;
    int m_index;
    int m_fixedKind = -1;
};

// "修改栏头单元块属性" / "新增栏头单元块": one block of the column head.
class CQoPubPage3ColPreModifyDlg : public CQoAppDlg {
    Q_OBJECT
public:
    CQoPubPage3ColPreModifyDlg(CQoFormList* form, CQoDoc* doc, bool newMode, int index, QWidget* parent = nullptr);

    // A new block found no free header cell; the editor is not shown.
    bool IsExhausted() const { return m_exhausted; }
    int CheckAndAccept() override;

    QComboBox* m_words = nullptr;
    QoRangedField m_col1, m_row1, m_col2, m_row2;

private:
    CQoFormList* m_form;
    bool m_new;
    int m_index;
    bool m_exhausted = false;
};

// "修改表头表尾字域属性" / "新增表头表尾字域": one field of the page head or foot.
class CQoPubPage4HTModifyDlg : public CQoAppDlg {
    Q_OBJECT
public:
    CQoPubPage4HTModifyDlg(CQoFormList* form, CQoDoc* doc, bool newMode, int index, QWidget* parent = nullptr);
    int CheckAndAccept() override;

    CQoEdit* m_note = nullptr;
    QComboBox* m_words = nullptr;
    QoRangedField m_line, m_position, m_length;
    QCheckBox* m_compress = nullptr;
    QRadioButton* m_head = nullptr;
    QRadioButton* m_foot = nullptr;
    QRadioButton* m_overlay = nullptr;
    QRadioButton* m_noOverlay = nullptr;

private:
    CQoFormList* m_form;
    bool m_new;
    int m_index;
};

// Runs one of the editors unless a new block found the head full; true on OK.
bool RunTemplateEditor(QDialog* editor);
