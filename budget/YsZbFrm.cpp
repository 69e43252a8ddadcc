/*
 * Builds the window of one indicator document: a frame with a header form above the grid, and the
 * template that creates document, frame and grid together. The header form and the document's
 * header exchange values through a few member texts: ShowHeader goes from header to boxes,
 * ReadForm from boxes to header, and handlers that change the header read the boxes first so that
 * typed text survives. The first digits of the business kind decide which controls appear and how
 * high the form is. Notice body, note and title are regenerated on focus until the user edits
 * them. Commands other than printing are passed on to the grid.
 */
#include "budget/YsZbFrm.h"

#include "budget/DocumentWordCombo.h"
#include "budget/DocumentWords.h"
#include "budget/IndicatorBalances.h"
#include "budget/YsZbDlg.h"
#include "budget/YsZbDoc.h"
#include "budget/YsZbView.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/QoWordCB.h"
#include "controls/lists/DataFileHooks.h"
#include "controls/lists/OperatorCombo.h"
#include "controls/lists/PeriodCombos.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "shell/ModuleIds.h"
#include "views/PrintConstants.h"
#include "views/PrintLoop.h"
#include "views/VrlPrint.h"
#include "views/ViewDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>

#include <tuple>
#include <utility>

namespace {

// The phrases of the summary are kept under the module and the form's number times ten plus one.
constexpr int kSummaryPhraseKey = CYsZbFormView::kFormId * 10 + 1;

// Multi-line boxes show line feeds; the header keeps carriage return and line feed.
QString toBoxText(const QString& stored)
{
    return QString(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Line ends are first reduced to plain line feeds, then all turned into pairs. "a\r\nb" becomes
// "a\nb" and then "a\r\nb" again; without the first step the pair would grow to "\r\r\n".
QString fromBoxText(const QString& shown)
{
    return QString(shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
}

// Selects the first entry that begins with the text; none (or the fallback) when no entry does.
void selectByPrefix(QComboBox* combo, const QString& text, int fallback)
{
    // An empty text has to be ruled out explicitly, because every entry starts with it and the
    // first one would be chosen. A fallback of -1 leaves the box without a choice, 0 takes its
    // first entry.
    int found = -1;
    for (int i = 0; i < combo->count() && found < 0; ++i) {
        if (!text.isEmpty() && combo->itemText(i).startsWith(text))
            found = i;
    }
    combo->setCurrentIndex(found >= 0 ? found : fallback);
}

// The job that prints the notice of the form's document through the form.
class CNoticeFormJob : public CQoPrintJob {
public:
    // The job borrows the form and does not own it. PrintNotice keeps the job on its own stack, so
    // it ends before the call on the form does.
    explicit CNoticeFormJob(CYsZbFormView* form) : m_form(form) {}
    bool OnPreparePrinting(QoPrintInfo& info) override { return m_form->OnPreparePrinting(info); }
    void OnPrint(QPainter& painter, QoPrintInfo& info) override { m_form->OnPrint(painter, info); }

private:
    CYsZbFormView* m_form;
};

} // namespace

// ----------------------------------------------------------------------------- the frame

CYsZbFrm::CYsZbFrm() : CFormChildFrm1(kResourceId)
{
    setObjectName(QStringLiteral("CYsZbFrm"));
}

// Builds the window's content once: a later call finds m_form set and returns true without looking
// at the grid it was given. Without a grid or its document it returns false before anything is
// created. The form is made here, while the grid arrives from outside, and both become panes of
// the splitter.
bool CYsZbFrm::OnCreateClient(CYsZbView* grid)
{
    if (m_form)
        return true;
    CYsZbDoc* doc = grid ? grid->ZbDoc() : nullptr;
    if (!doc)
        return false;
    m_grid = grid;
    auto* splitter = new QSplitter(Qt::Vertical);
    // Keeps the user from dragging either pane shut.
    splitter->setChildrenCollapsible(false);
    m_form = new CYsZbFormView(doc);
    // The form's row is as high as the business kind says, whatever its controls would like.
    m_form->setMinimumHeight(1);
    splitter->addWidget(m_form);
    splitter->addWidget(grid);
    SetSplitter(splitter);
    SetView(splitter);
    m_form->OnInitialUpdate();
    return true;
}

// The height is noted before the splitter is looked for, so a call that comes too early is made
// good by the next resizeEvent.
void CYsZbFrm::SetFormHeight(int height)
{
    m_formHeight = height;
    QSplitter* splitter = Splitter();
    if (!splitter || splitter->count() < 2)
        return;
    // The panes share the splitter's height less its handle.
    const int total = qMax(splitter->height() - splitter->handleWidth(), height + 1);
    // The larger of the two totals leaves the grid at least one pixel even before the window has
    // its real size. With 605 pixels, a handle of 5 and a height of 200 the panes get 200 and 400;
    // with a splitter of only 100 pixels the sizes asked for are 200 and 1.
    splitter->setSizes({height, total - height});
}

void CYsZbFrm::resizeEvent(QResizeEvent* event)
{
    CFormChildFrm1::resizeEvent(event);
    // A splitter shares a new size among its panes, which would stretch the form, so the fixed
    // height is set again. This also undoes a handle position the user dragged to earlier. Zero
    // means no height has been asked for yet.
    if (m_formHeight > 0)
        SetFormHeight(m_formHeight);
}

// The form is the target while it or one of its controls has the focus; otherwise the grid is. The
// form hands on what it does not handle itself, so grid commands work from either pane.
CQoCmdTarget* CYsZbFrm::CommandTarget() const
{
    QWidget* focus = QApplication::focusWidget();
    if (m_form && focus && (focus == m_form || m_form->isAncestorOf(focus)))
        return m_form.data();
    if (m_grid)
        return m_grid.data();
    return CFormChildFrm1::CommandTarget();
}

// ----------------------------------------------------------------------------- the form

CYsZbFormView::CYsZbFormView(CYsZbDoc* doc, QWidget* parent) : CAppFormView(kFormId, doc, parent), m_doc(doc)
{
    setObjectName(QStringLiteral("CYsZbFormView"));
    const auto label = [this](int id, const QString& text) {
        auto* l = new QLabel(text, this);
        // Labels made with -1 get no control id and cannot be found by one; ShowHeader reaches
        // such labels through their members or through the row they sit in.
        if (id > 0)
            SetCtrlId(l, id);
        return l;
    };
    const auto edit = [this](int id) {
        auto* e = new CQoEdit(this);
        SetCtrlId(e, id);
        return e;
    };
    const auto button = [this](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        SetCtrlId(b, id);
        b->setAutoDefault(false);
        return b;
    };
    const auto box = [this](int id) {
        auto* e = new QPlainTextEdit(this);
        SetCtrlId(e, id);
        // The filter reports the focus entering the box, which is when its text may be generated
        // (see eventFilter).
        e->installEventFilter(this);
        return e;
    };

    // The first line: date, number and formal number.
    auto* top = new QHBoxLayout;
    auto* dateLabel = label(-1, QStringLiteral("&T.时间："));
    m_year = edit(IdYear);
    m_year->setMaximumWidth(50);
    dateLabel->setBuddy(m_year);
    m_month = edit(IdMonth);
    m_month->setMaximumWidth(32);
    m_day = edit(IdDay);
    m_day->setMaximumWidth(32);
    auto* numberLabel = label(-1, QStringLiteral("&H.单号："));
    m_number = edit(IdNumber);
    m_number->setMaximumWidth(70);
    numberLabel->setBuddy(m_number);
    auto* nextNumber = button(IdNextNumber, QStringLiteral("最大号"));
    auto* wordLabel = label(IdWordLabel, QStringLiteral("&W.文号："));
    m_word = new QComboBox(this);
    SetCtrlId(m_word, IdWord);
    m_word->setMinimumWidth(140);
    // Words registered while the window stands are offered when the list is entered.
    m_word->installEventFilter(this);
    wordLabel->setBuddy(m_word);
    m_yearLabel = label(IdYearLabel, QStringLiteral("［2006］"));
    m_wordNumber = edit(IdWordNumber);
    m_wordNumber->setMaximumWidth(60);
    auto* suffix = label(IdWordNumberSuffix, QStringLiteral("号"));
    auto* nextWordNumber = button(IdNextWordNumber, QStringLiteral("最大号"));
    top->addWidget(dateLabel);
    top->addWidget(m_year);
    top->addWidget(label(-1, QStringLiteral("年")));
    top->addWidget(m_month);
    top->addWidget(label(-1, QStringLiteral("月")));
    top->addWidget(m_day);
    top->addWidget(label(-1, QStringLiteral("日")));
    top->addSpacing(12);
    top->addWidget(numberLabel);
    top->addWidget(m_number);
    top->addWidget(nextNumber);
    top->addSpacing(24);
    top->addWidget(wordLabel);
    top->addWidget(m_word);
    top->addWidget(m_yearLabel);
    top->addWidget(m_wordNumber);
    top->addWidget(suffix);
    top->addWidget(nextWordNumber);
    top->addStretch();

    // The summary; beside it the business type or the source document.
    m_summaryRow = new QWidget(this);
    auto* summaryLine = new QHBoxLayout(m_summaryRow);
    summaryLine->setContentsMargins(0, 0, 0, 0);
    auto* summaryLabel = label(-1, QStringLiteral("&Y.摘要："));
    m_summary = new CQoWordCB(m_summaryRow);
    SetCtrlId(m_summary, IdSummary);
    m_summary->setEditable(true);
    summaryLabel->setBuddy(m_summary);
    // The helper creates controls as children of the form; moving the label into the row makes it
    // hide and show with the row.
    summaryLabel->setParent(m_summaryRow);
    summaryLine->addWidget(summaryLabel);
    summaryLine->addWidget(m_summary, 1);
    m_typeRow = new QWidget(this);
    auto* typeLine = new QHBoxLayout(m_typeRow);
    typeLine->setContentsMargins(0, 0, 0, 0);
    m_initial = new QRadioButton(QStringLiteral("&0.年初预算"), m_typeRow);
    SetCtrlId(m_initial, IdInitial);
    m_adjustment = new QRadioButton(QStringLiteral("&1.预算调整"), m_typeRow);
    SetCtrlId(m_adjustment, IdAdjustment);
    m_source = button(IdSource, QStringLiteral("&L.指标来源"));
    m_source->setParent(m_typeRow);
    typeLine->addWidget(m_initial);
    typeLine->addWidget(m_adjustment);
    typeLine->addWidget(m_source, 1);

    // Body on the left; title, note and issuer on the right. Each text box has a head line with
    // its label and a 自动生成 button.
    const auto textHead = [&](QWidget*& head, int labelId, const QString& caption, int buttonId,
                              void (CYsZbFormView::*generateSlot)()) {
        head = new QWidget(this);
        auto* headLine = new QHBoxLayout(head);
        headLine->setContentsMargins(0, 0, 0, 0);
        QLabel* headLabel = label(labelId, caption);
        headLabel->setParent(head);
        QPushButton* generate = button(buttonId, QStringLiteral("自动生成"));
        generate->setParent(head);
        connect(generate, &QPushButton::clicked, this, generateSlot);
        headLine->addWidget(headLabel);
        headLine->addWidget(generate);
        headLine->addStretch();
        // The line goes back to the caller because the note's head also takes the issuer into it;
        // the body and the title need just the label as the owner of their shortcut.
        return std::pair{headLine, headLabel};
    };
    QLabel* textLabel = textHead(m_textHead, IdTextLabel, QStringLiteral("&R.文件正文："), IdGenerateText,
                                  &CYsZbFormView::OnGenerateBody).second;
    m_text = box(IdText);
    textLabel->setBuddy(m_text);

    QLabel* titleLabel = textHead(m_titleHead, IdTitleLabel, QStringLiteral("&T.文件标题："), IdGenerateTitle,
                                   &CYsZbFormView::OnGenerateTitle).second;
    m_title = box(IdTitle);
    m_title->setMaximumHeight(48);
    titleLabel->setBuddy(m_title);

    QHBoxLayout* noteLine = nullptr;
    std::tie(noteLine, m_noteLabel) = textHead(m_noteHead, -1, QStringLiteral("&U.文件附注："), IdGenerateNote,
                                                    &CYsZbFormView::OnGenerateNote);
    m_issuerLabel = label(-1, QStringLiteral("&Q.签发人："));
    m_issuerLabel->setParent(m_noteHead);
    m_issuer = new QComboBox(m_noteHead);
    SetCtrlId(m_issuer, IdIssuer);
    m_issuerLabel->setBuddy(m_issuer);
    // The stretch already ends the head line, so the issuer's label and box land at its right
    // edge.
    noteLine->addWidget(m_issuerLabel);
    noteLine->addWidget(m_issuer);
    m_note = box(IdNote);
    m_noteLabel->setBuddy(m_note);

    auto* hidden = button(IdDefault, QStringLiteral("默认按钮"));
    // Stays hidden for good: ShowHeader passes over this id when it shows everything.
    hidden->hide();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 4, 6, 4);
    outer->setSpacing(4);
    outer->addLayout(top);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(10);
    m_grid->setVerticalSpacing(3);
    m_grid->setColumnStretch(0, 53);
    m_grid->setColumnStretch(1, 47);
    outer->addLayout(m_grid, 1);
    // A first arrangement with every part in its own cell; ShowHeader arranges again once the kind
    // is known.
    placeControls(false, false);

    // The signal also fires when exchange(false) writes the year by program. Without the m_filling
    // test that write would start OnYearChanged, which calls exchange again while the first one is
    // still half done.
    connect(m_year, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            OnYearChanged();
    });
    connect(nextNumber, &QPushButton::clicked, this, &CYsZbFormView::OnNextNumber);
    connect(nextWordNumber, &QPushButton::clicked, this, &CYsZbFormView::OnNextWordNumber);
    connect(m_source, &QPushButton::clicked, this, &CYsZbFormView::OnChooseSource);
    if (doc)
        doc->AddView(this);
}

CYsZbFormView::~CYsZbFormView()
{
    // Undoes the AddView of the constructor, so that the document does not keep a view that is
    // being destroyed.
    if (m_doc)
        m_doc->RemoveView(this);
}

// Lays the parts out afresh, so it can be called for any change of kind. Row 0 holds the summary
// and the type row, row 1 the heads of body and title, row 2 the body beside the title, rows 3 and
// 4 the note's head and the note. Removing a widget that has no cell yet does nothing, which lets
// the first call work too. A widget that gets no cell remains a child of the form, and the caller
// must have hidden it.
void CYsZbFormView::placeControls(bool wideBody, bool wideSummary)
{
    for (QWidget* w : {m_summaryRow, m_typeRow, m_textHead, static_cast<QWidget*>(m_text), m_titleHead,
                       static_cast<QWidget*>(m_title), m_noteHead, static_cast<QWidget*>(m_note)})
        m_grid->removeWidget(w);
    m_grid->addWidget(m_summaryRow, 0, 0, 1, wideSummary ? 2 : 1);
    if (!wideSummary)
        m_grid->addWidget(m_typeRow, 0, 1);
    m_grid->addWidget(m_textHead, 1, 0);
    m_grid->addWidget(m_titleHead, 1, 1);
    // A reserve's body spans the width under the summary, as high as the title part.
    m_grid->addWidget(m_text, 2, 0, wideBody ? 1 : 3, wideBody ? 2 : 1);
    // The wide body takes both columns of row 2, so title and note would overlap it or stand below
    // it; ShowHeader drops them for these kinds.
    if (!wideBody) {
        m_grid->addWidget(m_title, 2, 1);
        m_grid->addWidget(m_noteHead, 3, 1);
        m_grid->addWidget(m_note, 4, 1);
    }
    // Without a cell the row would be painted at its old position over the wide summary.
    // ShowHeader shows it again at its start when another kind follows.
    if (wideSummary)
        m_typeRow->hide();
}

// Finds the grid cell of a control or of the nearest parent that has one: the source button has no
// cell itself and reports that of the type row, row 0 and column 1. For controls of the first
// line, which lies outside the grid, the result is false and the four positions stay as they were.
bool CYsZbFormView::ControlCell(int id, int& row, int& column, int& rowSpan, int& columnSpan) const
{
    QWidget* control = FindCtrl(this, id);
    for (QWidget* w = control; w; w = w->parentWidget()) {
        const int index = m_grid->indexOf(w);
        if (index >= 0) {
            m_grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            return true;
        }
        if (w == this)
            break;
    }
    return false;
}

QString CYsZbFormView::SourceCaption() const
{
    return m_source->text();
}

void CYsZbFormView::OnInitialUpdate()
{
    CAppFormView::OnInitialUpdate();
    if (!m_doc)
        return;
    QString word = m_doc->header.GetStr(CYsZb::ColWord);
    // The lists must be filled before ShowHeader can select in them, since it only picks among
    // existing entries.
    FillDocumentWordCombo(m_doc->Db(), m_word, &word, false);
    FillOperatorCombo(m_issuer, m_doc->Db(), m_doc->header.GetStr(CCwBill::ColCashier).trimmed(), true);
}

void CYsZbFormView::RefreshWords()
{
    if (!m_doc)
        return;
    // The current choice is handed to the refill so that it is not lost when the entries are
    // replaced.
    QString word = m_word->currentIndex() >= 0 ? m_word->currentText() : QString();
    // The former value is put back afterwards instead of a plain false, so a refill in the middle
    // of another fill does not lift that fill's guard.
    const bool filling = std::exchange(m_filling, true);
    FillDocumentWordCombo(m_doc->Db(), m_word, &word, false);
    m_filling = filling;
}

// Only the first character of the kind counts. Without a document, or with an empty kind, the
// result is the height of the distribution kinds, matching the last branch of ShowHeader.
int CYsZbFormView::HeaderHeight() const
{
    const QString kind = m_doc ? m_doc->header.GetStr(CCwBill::ColAccount) : QString();
    if (kind.startsWith(u'1'))
        return kRevenueHeight;
    if (kind.startsWith(u'2'))
        return kReserveHeight;
    return kDistributionHeight;
}

// Brings the whole form in line with the document's header, and may be repeated for another
// document or kind. The order matters: reset all controls, drop what the kind lacks, arrange the
// rest, fill in the values, and lock last, because the reset at the start makes everything
// writable.
void CYsZbFormView::ShowHeader()
{
    if (!m_doc)
        return;
    const QString kind = m_doc->header.GetStr(CCwBill::ColAccount);
    const QString kind2 = kind.left(2);
    const QChar first = kind.isEmpty() ? QChar() : kind.at(0);

    // Everything shown, enabled and writable first; the kind then takes away what it lacks.
    for (QWidget* w : formControls()) {
        if (GetCtrlId(w) == IdDefault)
            continue;
        w->show();
        if (!qobject_cast<QLabel*>(w))
            w->setEnabled(true);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(false);
        if (auto* t = qobject_cast<QPlainTextEdit*>(w))
            t->setReadOnly(false);
    }
    const auto drop = [this](std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets) {
            if (!w)
                continue;
            // Dropped controls are disabled as well as hidden; labels are merely hidden. The reset
            // above reverses both.
            w->hide();
            if (!qobject_cast<QLabel*>(w))
                w->setEnabled(false);
        }
    };
    const auto ctrl = [this](int id) { return FindCtrl(this, id); };
    bool wideBody = false;
    bool wideSummary = false;
    if (first == u'1') {
        // Kinds beginning with 1 keep the date, the number, the summary and the choice between
        // initial budget and adjustment.
        drop({ctrl(IdWordLabel), m_word, m_yearLabel, m_wordNumber, ctrl(IdWordNumberSuffix), ctrl(IdNextWordNumber),
              m_source, m_textHead, ctrl(IdTextLabel), m_text, ctrl(IdGenerateText), m_titleHead, ctrl(IdTitleLabel),
              m_title, ctrl(IdGenerateTitle), m_noteHead, m_noteLabel, m_note, ctrl(IdGenerateNote), m_issuerLabel,
              m_issuer});
    } else if (first == u'2') {
        // Kinds beginning with 2 keep the document word and the body, which then takes the full
        // width. Kind 23 also loses the two type buttons, and as the source button is gone too,
        // its summary can fill the whole row.
        drop({m_source, ctrl(IdGenerateText), m_titleHead, ctrl(IdTitleLabel), m_title, ctrl(IdGenerateTitle),
              m_noteHead, m_noteLabel, m_note, ctrl(IdGenerateNote), m_issuerLabel, m_issuer});
        wideBody = true;
        if (kind2 == QStringLiteral("23")) {
            drop({m_initial, m_adjustment});
            wideSummary = true;
        }
    } else {
        // Kind 33 keeps the source button, kind 31 the two type buttons, and kind 32 neither. An
        // empty or unlisted kind also ends up here and looks like 32.
        if (kind2 != QStringLiteral("33"))
            drop({m_source});
        if (kind2 != QStringLiteral("31"))
            drop({m_initial, m_adjustment});
    }
    placeControls(wideBody, wideSummary);

    const int height = HeaderHeight();
    // The frame is some levels up, above the splitter, so the parents are searched. A form
    // standing without such a frame simply keeps its height.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CYsZbFrm*>(w)) {
            frame->SetFormHeight(height);
            break;
        }
    }

    m_year->SetInputFormat(QStringLiteral("STRING DIGIT"), 4);
    m_month->SetInputFormat(QStringLiteral("STRING DIGIT"), 2);
    m_day->SetInputFormat(QStringLiteral("STRING DIGIT"), 2);
    m_number->SetInputFormat(QStringLiteral("STRING"), 5);
    m_wordNumber->SetInputFormat(QStringLiteral("STRING DIGIT"), 6);
    // The phrases are loaded only while the box is not bound, which spares repeated calls of
    // ShowHeader another load.
    if (!m_summary->IsBound())
        m_summary->LoadPhrases(QoModuleBudget, kSummaryPhraseKey, m_doc->Db(), QStringLiteral("'|[]\\"));
    if (m_summary->lineEdit())
        m_summary->lineEdit()->setMaxLength(60);

    const QString date = m_doc->header.GetStr(CCwBill::ColDate);
    // The date is kept as eight digits: "20240315" gives "2024", "03" and "15". A shorter or empty
    // date gives empty parts, not an error.
    m_yearText = date.left(4);
    m_monthText = date.mid(4, 2);
    m_dayText = date.mid(6, 2);
    m_adjustmentChosen = StrToInt(m_doc->header.GetStr(CCwBill::ColFlag)) != 0;
    m_filling = true;
    // A word that matches no entry leaves the box without a choice, and ReadForm takes that as an
    // empty word. The issuer falls back to the first entry instead.
    selectByPrefix(m_word, m_doc->header.GetStr(CYsZb::ColWord), -1);
    selectByPrefix(m_issuer, m_doc->header.GetStr(CCwBill::ColCashier).trimmed(), 0);
    m_filling = false;
    m_sourceCaption = QStringLiteral("指标来源");
    if (!m_doc->sourceDocument.GetStr(CCwBill::ColDocument).trimmed().isEmpty()) {
        CZbPageSet settings;
        settings.Load(m_doc->Db());
        m_sourceCaption = QStringLiteral("%1：%2").arg(QStringLiteral("指标来源"),
                                                     m_doc->sourceDocument.FormatDocumentNumber(settings.NumberStyle()));
    }
    // exchange takes the date parts, the type and the source caption from the members, so they all
    // have to be set before this call.
    exchange(false);
    applyReadOnly();
}

QList<QWidget*> CYsZbFormView::formControls() const
{
    // The form's own controls and their rows, not the insides of combos and text boxes.
    QList<QWidget*> out;
    for (QWidget* w : findChildren<QWidget*>()) {
        // Windows of their own, such as the popup list of a combo box, do not belong to the form's
        // surface.
        if (w->isWindow())
            continue;
        bool inside = false;
        // An editable combo contains a line edit, and a text box its viewport and scroll bars.
        // Showing, enabling or locking these one by one would interfere with the control that
        // manages them.
        for (QWidget* p = w->parentWidget(); p && p != this && !inside; p = p->parentWidget())
            inside = qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractScrollArea*>(p);
        if (!inside)
            out << w;
    }
    return out;
}

// Only takes rights away and never gives them back, so it relies on ShowHeader having reset the
// controls. A writable document is left untouched.
void CYsZbFormView::applyReadOnly()
{
    if (!m_doc || !m_doc->IsReadOnly())
        return;
    for (QWidget* w : formControls()) {
        if (qobject_cast<QLabel*>(w) || w->isHidden())
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // The texts stay selectable and can be copied.
            e->setReadOnly(true);
            continue;
        }
        if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
            t->setReadOnly(true);
            continue;
        }
        // Plain row widgets are passed over on purpose: disabling a row would disable the boxes
        // inside it too, and their text could no longer be selected.
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w))
            w->setEnabled(false);
    }
}

// Moves values between the boxes and the header, with the date parts and the type held in members
// on the way. The word, the issuer and the composed date are not written to the header here; a
// caller that needs them there must use ReadForm or set them itself.
void CYsZbFormView::exchange(bool save)
{
    if (!m_doc)
        return;
    CYsZb& h = m_doc->header;
    if (save) {
        m_yearText = m_year->text();
        m_monthText = m_month->text();
        m_dayText = m_day->text();
        h.GetStr(CCwBill::ColDocument) = m_number->text();
        h.GetStr(CCwBill::ColSummary) = m_summary->currentText();
        h.GetLong(CYsZb::ColWordNumber) = StrToInt(m_wordNumber->text());
        h.GetStr(CYsZb::ColTitle) = fromBoxText(m_title->toPlainText());
        h.GetStr(CYsZb::ColText) = fromBoxText(m_text->toPlainText());
        h.GetStr(CYsZb::ColNote) = fromBoxText(m_note->toPlainText());
        m_adjustmentChosen = m_adjustment->isChecked();
        return;
    }
    m_filling = true;
    m_year->setText(m_yearText);
    m_month->setText(m_monthText);
    m_day->setText(m_dayText);
    m_number->setText(h.GetStr(CCwBill::ColDocument));
    m_summary->setEditText(h.GetStr(CCwBill::ColSummary));
    m_wordNumber->setText(QString::number(h.GetLong(CYsZb::ColWordNumber)));
    // Setting the text of a box moves its cursor to the start and clears its undo history, so it
    // is done only when the text really differs.
    if (m_title->toPlainText() != toBoxText(h.GetStr(CYsZb::ColTitle)))
        m_title->setPlainText(toBoxText(h.GetStr(CYsZb::ColTitle)));
    if (m_text->toPlainText() != toBoxText(h.GetStr(CYsZb::ColText)))
        m_text->setPlainText(toBoxText(h.GetStr(CYsZb::ColText)));
    if (m_note->toPlainText() != toBoxText(h.GetStr(CYsZb::ColNote)))
        m_note->setPlainText(toBoxText(h.GetStr(CYsZb::ColNote)));
    m_initial->setChecked(!m_adjustmentChosen);
    m_adjustment->setChecked(m_adjustmentChosen);
    m_yearLabel->setText(QStringLiteral("（%1）").arg(m_yearText));
    m_source->setText(m_sourceCaption);
    m_filling = false;
}

// Brings the complete form into the header and returns 1, or 0 without a document. It checks
// nothing: an invalid date or an empty number is taken over as it stands.
int CYsZbFormView::ReadForm()
{
    if (!m_doc)
        return 0;
    exchange(true);
    CYsZb& h = m_doc->header;
    // The parts are padded to fixed widths, so 2024, 3 and 5 become "20240305", and the month
    // below is its first six digits, "202403".
    h.GetStr(CCwBill::ColDate) = ZeroPadText(m_yearText, 4) + ZeroPadText(m_monthText, 2)
        + ZeroPadText(m_dayText, 2);
    h.GetStr(CCwBill::ColMonth) = h.GetStr(CCwBill::ColDate).left(6);
    h.GetStr(CYsZb::ColWord) = m_word->currentIndex() >= 0 ? m_word->currentText() : QString();
    QString issuer;
    GetComboSelPrefix3(m_issuer, issuer);
    h.GetStr(CCwBill::ColCashier) = issuer.trimmed();
    h.GetStr(CCwBill::ColFlag) = QString::number(m_adjustmentChosen ? 1 : 0);
    return 1;
}

// With a database the message goes through its error text, so error display switched off there
// applies to it too. The focus moves last, once the message has been dealt with.
void CYsZbFormView::tell(const QString& message, QWidget* focus)
{
    CQodbs* db = m_doc ? m_doc->Db() : nullptr;
    if (db) {
        db->SetErrorText(message);
        db->ShowLastError();
    } else {
        QoShowMessage(message, QoMsgKind::Error);
    }
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// Tests m_yearText, not the box, so exchange(true) or ReadForm must have run before. The upper
// limit is one year ahead: in 2024 the year 2025 still passes and 2026 does not.
bool CYsZbFormView::checkYear()
{
    const int year = StrToInt(m_yearText);
    if (year >= GetStartYear() && year <= GetCurrentYear() + 1)
        return true;
    tell(QStringLiteral("没有录入有效的年度"), m_year);
    return false;
}

void CYsZbFormView::OnYearChanged()
{
    // All boxes are read before all are written again; otherwise the second exchange would
    // overwrite unsaved typing with the header's older values.
    exchange(true);
    m_yearLabel->setText(QStringLiteral("（%1）").arg(m_yearText));
    exchange(false);
}

void CYsZbFormView::OnNextNumber()
{
    if (!m_doc)
        return;
    exchange(true);
    if (!checkYear())
        return;
    CYsZb& h = m_doc->header;
    // The year searched is the one in the box, which need not be that of the stored date. The
    // number is only placed in the header and the box; nothing is written to the database here.
    h.GetStr(CCwBill::ColDocument) =
        CYsZb::NextDocumentNumber(m_doc->Db(), m_doc->GetUnitCode(), m_yearText, h.GetStr(CCwBill::ColDocument));
    exchange(false);
    m_number->setFocus(Qt::OtherFocusReason);
}

void CYsZbFormView::OnNextWordNumber()
{
    if (!m_doc)
        return;
    exchange(true);
    if (!checkYear())
        return;
    CYsZb& h = m_doc->header;
    // exchange leaves the word out, so it is fetched here before the search that depends on it.
    h.GetStr(CYsZb::ColWord) = m_word->currentIndex() >= 0 ? m_word->currentText() : QString();
    if (h.GetStr(CYsZb::ColWord).isEmpty()) {
        tell(kNoDocumentWordMessage, m_word);
        return;
    }
    // Numbers run separately for unit, year and word: if the highest in use is 17, the box gets
    // 18.
    h.GetLong(CYsZb::ColWordNumber) =
        CYsZb::GetMaxWordNumber(m_doc->Db(), m_doc->GetUnitCode(), m_yearText, h.GetStr(CYsZb::ColWord)) + 1;
    exchange(false);
    m_wordNumber->setFocus(Qt::OtherFocusReason);
}

int CYsZbFormView::RunSourceDialog(QDialog& dlg)
{
    return QoRunDialog(&dlg);
}

// Lets the user pick the kind-23 document the indicators come from and replaces the rows with what
// remains of it. Until the choice has passed the balance check and any question has been answered
// with yes, the rows and the source stay as they were; only the header has taken over the form's
// values.
void CYsZbFormView::OnChooseSource()
{
    if (!m_doc)
        return;
    // A plain exchange would not do: the balance check and the summary below use the header's
    // month, which ReadForm composes.
    ReadForm();
    if (!checkYear())
        return;
    CYsZbDoc* doc = m_doc;
    CYsZb filter;
    filter.SetUnit(doc->GetUnitCode());
    filter.GetStr(CCwBill::ColMonth) = m_yearText;
    filter.GetStr(CCwBill::ColAccount) = QStringLiteral("23");
    filter.GetStr(CCwBill::ColDocument) = doc->header.GetStr(CYsZb::ColSourceDocument);
    CYsZbDlg dlg(doc->Db(), filter, this);
    dlg.List()->unitSelectorMode = 0;
    dlg.List()->lockItem = true;
    dlg.List()->lockPeriod = true;
    dlg.List()->singleChoice = true;
    dlg.List()->pickMode = true;
    if (RunSourceDialog(dlg) != QDialog::Accepted)
        return;
    // The list returns its keys joined by semicolons, and only the first one counts: "12;15" gives
    // "12".
    const QString chosen = dlg.Filter().GetStr(CCwBill::ColDocument).section(u';', 0, 0);
    QList<CQords> remaining;
    const int balance = CheckSourceDocumentBalance(doc->Db(), doc->GetUnitCode(), doc->header.GetStr(CCwBill::ColMonth),
                                                   chosen, doc->modeText, remaining);
    // Zero or less refuses the choice and shows the reason. A result of 2 lets it through with a
    // remark, which is put in front of the question below.
    if (balance <= 0) {
        doc->Db()->ShowLastError();
        return;
    }
    // Choosing the same source again keeps the rows already entered.
    if (chosen == doc->header.GetStr(CYsZb::ColSourceDocument))
        return;
    // The question is asked only when entered rows would be lost; any answer other than yes leaves
    // them alone.
    if (!doc->AllRowsBlank()) {
        QString question = QStringLiteral("改变指标来源时，将清除当前已录入的指标明细表，继续吗？");
        if (balance == 2)
            question.prepend(doc->Db()->GetLastError());
        if (QoAskQuestion(question, QoMsgYesNoCancel) != QoAnswerYes)
            return;
    }
    doc->rows = remaining;
    doc->header.GetStr(CYsZb::ColSourceDocument) = chosen;
    // Starts from an empty object so that no value of the former source is left over if the new
    // summary does not fill it.
    doc->sourceDocument = CYsZb();
    doc->sourceDocument.LoadDocumentSummary(doc->Db(), doc->header.GetUnit(), doc->header.GetStr(CCwBill::ColMonth),
                                            chosen);
    if (auto* grid = qobject_cast<CYsZbView*>(doc->FindView("CYsZbView"))) {
        grid->OnRefresh();
        // The rows are new to the data file: closing asks to save them.
        grid->MarkModified();
    }
}

// Texts are generated only for kinds beginning with 3 and only while the document may be changed.
// The focus handlers depend on this test too, so entering a box of a locked document changes
// nothing.
bool CYsZbFormView::generates() const
{
    return m_doc && !m_doc->IsReadOnly() && m_doc->header.GetStr(CCwBill::ColAccount).startsWith(u'3');
}

void CYsZbFormView::OnGenerateBody()
{
    if (!generates())
        return;
    exchange(true);
    QList<CQords> built;
    int column = 0;
    int row = 0;
    // The result is not asked for: when a faulty cell stops the building, the rows before it still
    // make up the text. With no rows at all the body stays as it is.
    m_doc->BuildRows(built, column, row);
    if (built.isEmpty())
        return;
    QString text;
    m_doc->header.ComposeNoticeText(text, m_doc->Db(), built, m_doc->modeText);
    m_doc->header.GetStr(CYsZb::ColText) = text;
    // The copy is what OnBodyFocus later compares with, to tell a generated text from one the user
    // has edited.
    m_doc->generatedTexts.GetStr(CYsZb::ColText) = text;
    exchange(false);
}

void CYsZbFormView::OnGenerateNote()
{
    if (!generates())
        return;
    exchange(true);
    QString note;
    m_doc->header.ComposeIssueLines(note);
    m_doc->header.GetStr(CYsZb::ColNote) = note;
    m_doc->generatedTexts.GetStr(CYsZb::ColNote) = note;
    exchange(false);
}

void CYsZbFormView::OnGenerateTitle()
{
    if (!generates())
        return;
    exchange(true);
    const QString summary = m_doc->header.GetStr(CCwBill::ColSummary);
    // Without a summary there is nothing to make a title from, and an existing title is kept.
    if (summary.isEmpty())
        return;
    m_doc->header.GetStr(CYsZb::ColTitle) = summary;
    m_doc->generatedTexts.GetStr(CYsZb::ColTitle) = summary;
    exchange(false);
}

void CYsZbFormView::OnBodyFocus()
{
    if (!m_doc)
        return;
    exchange(true);
    const QString text = m_doc->header.GetStr(CYsZb::ColText);
    // The body is renewed while it is empty or still equals the last generated text, so it follows
    // changes in the rows; one edited character ends that. The box text comes back with carriage
    // return and line feed, so a generated text must use the same line ends to be recognised as
    // unchanged.
    if (!text.isEmpty() && text != m_doc->generatedTexts.GetStr(CYsZb::ColText))
        return;
    // A row that fails its check only limits the rows used here; it says nothing.
    CQoShowErrors quiet(m_doc->Db(), false);
    OnGenerateBody();
}

void CYsZbFormView::OnNoteFocus()
{
    if (!m_doc)
        return;
    exchange(true);
    const QString note = m_doc->header.GetStr(CYsZb::ColNote);
    // The same rule as for the body: an edited note is left alone, while an empty or unchanged one
    // follows the header.
    if (note.isEmpty() || note == m_doc->generatedTexts.GetStr(CYsZb::ColNote))
        OnGenerateNote();
}

void CYsZbFormView::OnTitleFocus()
{
    if (!m_doc)
        return;
    exchange(true);
    const QString title = m_doc->header.GetStr(CYsZb::ColTitle);
    if (title.isEmpty() || title == m_doc->generatedTexts.GetStr(CYsZb::ColTitle))
        OnGenerateTitle();
}

// Reacts to the focus entering the word list or a text box and then always passes the event on, so
// the control still receives its focus. Nothing is generated or refilled while the form itself is
// filling its controls.
bool CYsZbFormView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && !m_filling) {
        // Back from its own list the combo keeps what was just chosen there.
        if (watched == m_word) {
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                RefreshWords();
        } else if (watched == m_text)
            OnBodyFocus();
        else if (watched == m_note)
            OnNoteFocus();
        else if (watched == m_title)
            OnTitleFocus();
    }
    return CAppFormView::eventFilter(watched, event);
}

// Gathers what is to be printed and paginates it; false ends the job before any page. The print
// right is asked for only on real printing, not for a preview.
bool CYsZbFormView::OnPreparePrinting(QoPrintInfo& info)
{
    if (!m_doc)
        return false;
    if (!info.preview && !GetKelApp()->CheckModuleRight(0, kPrintRight, 1))
        return false;
    CYsZbDoc* doc = m_doc;
    m_print.SetDb(doc->Db());
    m_print.pageSet.Load(doc->Db());
    if (doc->IsReadOnly()) {
        m_print.header = doc->header;
        m_print.rows.clear();
        // Takes the header that comes with the loaded rows, so that the print keeps the document's
        // own header.
        CYsZb scratch;
        if (scratch.LoadDocument(doc->Db(), m_print.rows, doc->header.GetUnit(), doc->header.GetStr(CCwBill::ColMonth),
                                 doc->header.GetStr(CCwBill::ColDocument))
            <= 0)
            return false;
    } else {
        // A document that can still be changed is printed as it stands in the window, unsaved
        // entries included. Only a completely empty row list stops it here.
        ReadForm();
        m_print.header = doc->header;
        m_print.rows.clear();
        int column = 0;
        int row = 0;
        doc->BuildRows(m_print.rows, column, row);
        if (m_print.rows.isEmpty())
            return false;
    }
    return m_print.Paginate(info) && m_print.DoPreparePrinting(info);
}

void CYsZbFormView::OnPrint(QPainter& painter, QoPrintInfo& info)
{
    m_print.OnPrint(painter, info);
}

// Previews or prints the notice and returns the result of the run, or -1 when no printer was found
// or the job could not start. The job calls back into OnPreparePrinting and OnPrint of this form.
int CYsZbFormView::PrintNotice(int commandId)
{
    QPrinter printer(QPrinter::HighResolution);
    CNoticeFormJob job(this);
    QoPrintInfo info;
    info.printer = &printer;
    if (commandId == QoCmd::PrintPreview)
        return RunPrintPreview(job, printer, info, this);
    info.direct = commandId == QoCmd::PrintDirect;
    info.offerWithoutPrinter = true;
    printer.setDocName(CVrlPrint::JobName());
    const int pages = RunPrintJob(job, printer, info);
    if (pages < 0 && info.noPrinter) {
        // The message promises the preview or a PDF file: both are offered at once.
        const QString title = m_doc ? m_doc->header.GetStr(CYsZb::ColTitle).trimmed() : QString();
        // The callback comes back with the preview command, which returns at the branch above, so
        // this offer cannot repeat itself in a loop.
        OfferPreviewOrPdf(job, title, [this] { PrintNotice(QoCmd::PrintPreview); });
        return -1;
    }
    if (info.startFailed) {
        QoShowMessage(QStringLiteral("未能启动打印作业。"), QoMsgKind::Error);
        return -1;
    }
    return pages;
}

// Must name the same commands as RunCommand: a print command missing here would be judged by the
// grid but carried out by the form. Without a grid all other commands are unavailable.
bool CYsZbFormView::IsCmdAvailable(int commandId)
{
    switch (commandId) {
    case QoCmd::Print:
    case QoCmd::PrintDirect:
    case QoCmd::PrintPreview:
        return m_doc != nullptr;
    default: {
        auto* grid = m_doc ? qobject_cast<CYsZbView*>(m_doc->FindView("CYsZbView")) : nullptr;
        return grid ? grid->IsCmdAvailable(commandId) : false;
    }
    }
}

bool CYsZbFormView::RunCommand(int commandId)
{
    switch (commandId) {
    case QoCmd::Print:
    case QoCmd::PrintDirect:
    case QoCmd::PrintPreview:
        // True means the command was handled here, even if the printing was cancelled or failed;
        // PrintNotice reports its failures itself.
        PrintNotice(commandId);
        return true;
    default: {
        // Everything else is the grid's, as if it held the focus.
        auto* grid = m_doc ? qobject_cast<CYsZbView*>(m_doc->FindView("CYsZbView")) : nullptr;
        return grid ? grid->RunCommand(commandId) : false;
    }
    }
}

// ----------------------------------------------------------------------------- the template

CQoDocTemplate* MakeIndicatorDocTemplate()
{
    // The bar is registered under the resource id that CYsZbFrm passes to its base class, so the
    // two must stay the same.
    RegisterFrameToolBar(CYsZbFrm::kResourceId,
                         {QoCmd::FileNew, QoCmd::FileOpen, QoCmd::FileSave, 0, CYsZbDoc::CmdPrevious,
                          CYsZbDoc::CmdNext, 0, QoCmd::Print, QoCmd::PrintPreview, 0, QoCmd::Refresh, 0, QoCmd::Help});
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CYsZbDoc; },
                              []() -> CQoChildFrm* { return new CYsZbFrm; },
                              [](CVrlDoc* doc) -> QWidget* {
                                  // The template hands over the general document type; a document
                                  // of another class gets no grid. The header form is not made
                                  // here but by OnCreateClient of the frame, from the grid's
                                  // document.
                                  auto* indicator = qobject_cast<CYsZbDoc*>(doc);
                                  return indicator ? new CYsZbView(indicator) : nullptr;
                              },
                              330, 0);
}
