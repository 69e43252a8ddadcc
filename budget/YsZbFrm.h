#pragma once

#include "budget/YsZbDoc.h"
#include "budget/YsZbView.h"
#include "budget/ZbPrint.h"
#include "controls/app/CommandTarget.h"
#include "views/AppFormView.h"
#include "views/FormChildFrm.h"

#include <QPointer>
#include <QString>

class CQoDocTemplate;
class CQoEdit;
class CQoWordCB;
class CYsZbFormView;
class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
struct QoPrintInfo;

// The window of an indicator document: the header form above the grid of its rows, in a
// vertical splitter whose upper row is as high as the document's business kind needs.
class CYsZbFrm : public CFormChildFrm1 {
    Q_OBJECT
public:
    static constexpr int kResourceId = 330;

    CYsZbFrm();

    // Splits the frame: the header form in row 0 and the grid in row 1. Runs once, when the
    // grid is first laid out; true when the panes stand.
    bool OnCreateClient(CYsZbView* grid);
    CYsZbFormView* Form() const { return m_form; }
    CYsZbView* Grid() const { return m_grid; }
    // Row 0 gets the height, row 1 the rest of the splitter.
    void SetFormHeight(int height);
    int FormHeight() const { return m_formHeight; }
    // The form while it holds the focus, else the grid.
    CQoCmdTarget* CommandTarget() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<CYsZbFormView> m_form;
    QPointer<CYsZbView> m_grid;
    int m_formHeight = 0;
};

// The header form of an indicator document (form 954): date, number, formal number, summary,
// business type or source, title, body and note of the notice, issuer. How much of it shows
// depends on the business kind. It edits the document's header and prints the notice.
class CYsZbFormView : public CAppFormView, public CQoCmdTarget {
    Q_OBJECT
public:
    static constexpr int kFormId = 954;
    enum {
        IdYear = 1001,
        IdWordLabel = 1002,
        IdSummary = 1003,
        IdNumber = 1004,
        IdTextLabel = 1005,
        IdWordNumberSuffix = 1006,
        IdWordNumber = 1007,
        IdYearLabel = 1008,
        IdInitial = 1009,
        IdTitleLabel = 1010,
        IdAdjustment = 1011,
        IdIssuer = 1012,
        IdTitle = 1013,
        IdText = 1014,
        IdNote = 1016,
        IdMonth = 1046,
        IdDay = 1047,
        IdSource = 1048,
        IdGenerateText = 1049,
        IdGenerateTitle = 1050,
        IdGenerateNote = 1051,
        IdNextNumber = 1052,
        IdNextWordNumber = 1053,
        IdWord = 1213,
        IdDefault = 3,
    };
    // The heights of the form's row by the first digit of the business kind.
    static constexpr int kRevenueHeight = 60;
    static constexpr int kReserveHeight = 135;
    static constexpr int kDistributionHeight = 230;

    explicit CYsZbFormView(CYsZbDoc* doc, QWidget* parent = nullptr);
    ~CYsZbFormView() override;

    CYsZbDoc* ZbDoc() const { return m_doc; }
    CZbPrint& Printer() { return m_print; }

    // Fills the word and issuer lists.
    Q_INVOKABLE void OnInitialUpdate() override;
    // The registered words again in the word list, the chosen one kept while still registered.
    void RefreshWords();
    // Reads the form into the header: date, number, formal number, texts, word, issuer, type.
    int ReadForm();
    // Lays the form out for the business kind, sizes the window's rows and fills the form.
    void ShowHeader();
    // The height the form's row needs for the header's business kind.
    int HeaderHeight() const;

    void OnYearChanged();
    void OnNextNumber();
    void OnNextWordNumber();
    void OnChooseSource();
    void OnGenerateBody();
    void OnGenerateNote();
    void OnGenerateTitle();
    void OnBodyFocus();
    void OnNoteFocus();
    void OnTitleFocus();

    // The notice's print: the right to print (not for a preview), the header and rows, the
    // pagination and the printer dialog. False prints nothing.
    bool OnPreparePrinting(QoPrintInfo& info);
    void OnPrint(QPainter& painter, QoPrintInfo& info);
    // 57607 (through the printer dialog), 57608 (at once) and 57609 (the preview). A print on a
    // computer without a printer offers the preview or the notice as a PDF file instead (-1).
    int PrintNotice(int commandId);

    // The row, column and spans of a control in the form's grid.
    bool ControlCell(int id, int& row, int& column, int& rowSpan, int& columnSpan) const;
    // The caption of the source button.
    QString SourceCaption() const;

    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;

protected:
    // The source document list runs modally; tests answer it.
    virtual int RunSourceDialog(QDialog& dlg);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves the controls between the form's values and the header (save: controls to values).
    void exchange(bool save);
    // The year of the year box between the data file's start year and the year after its
    // current one; else the message and the focus on the year box.
    bool checkYear();
    // The message as the connection's error, shown; the focus to the control.
    void tell(const QString& message, QWidget* focus);
    // The texts generate only for an editable distribution (kind 3x).
    bool generates() const;
    void placeControls(bool wideBody, bool wideSummary);
    QList<QWidget*> formControls() const;
    void applyReadOnly();

    QPointer<CYsZbDoc> m_doc;
    CZbPrint m_print;
    QGridLayout* m_grid = nullptr;
    CQoEdit* m_year = nullptr;
    CQoEdit* m_month = nullptr;
    CQoEdit* m_day = nullptr;
    CQoEdit* m_number = nullptr;
    QComboBox* m_word = nullptr;
    QLabel* m_yearLabel = nullptr;
    CQoEdit* m_wordNumber = nullptr;
    CQoWordCB* m_summary = nullptr;
    QRadioButton* m_initial = nullptr;
    QRadioButton* m_adjustment = nullptr;
    QPushButton* m_source = nullptr;
    QPlainTextEdit* m_title = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QLabel* m_noteLabel = nullptr;
    QLabel* m_issuerLabel = nullptr;
    QComboBox* m_issuer = nullptr;
    QWidget* m_summaryRow = nullptr;
    QWidget* m_typeRow = nullptr;
    QWidget* m_textHead = nullptr;
    QWidget* m_titleHead = nullptr;
    QWidget* m_noteHead = nullptr;
    // The values the controls show.
    QString m_yearText;
    QString m_monthText;
    QString m_dayText;
    QString m_sourceCaption;
    bool m_adjustmentChosen = false;
    bool m_filling = false;
};

// Template 330: the indicator document in its window.
CQoDocTemplate* MakeIndicatorDocTemplate();
