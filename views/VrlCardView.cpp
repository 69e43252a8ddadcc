/*
 * Shows a card document in a window, bare or beneath a form's edit controls, and sends the same
 * card to a printer or a preview. Each view owns a core and hands it updates, painting and
 * commands; the core points to the document, which owns the cells. An update reads the stored
 * settings, takes the window's size and then scales the cells, and painting relies on that result.
 * For printing, the core passes itself to a small job object that the print loop calls back.
 * Window and pages read the same overlay flag in the core.
 */
#include "views/VrlCardView.h"

#include "controls/app/Calculators.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/lists/QoListView.h"
#include "shell/QoLog.h"
#include "views/CardPageSetupDlg.h"
#include "views/PrintConstants.h"
#include "views/PrintLoop.h"
#include "views/ViewCommandIds.h"
#include "views/VrlCardDoc.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollArea>

namespace {

// The print job of a card view: the page is the card as the view draws it, on the printer.
class CCardViewJob : public CQoPrintJob {
public:
    explicit CCardViewJob(CVrlCardViewCore& core) : m_core(core) {}

    bool OnPreparePrinting(QoPrintInfo& info) override
    {
        // Cleared first, so a refusal at any step below leaves the flag false.
        m_core.printing = false;
        CVrlCardDoc* doc = m_core.Doc();
        if (!doc)
            return false;
        if (!info.preview && !GetKelApp()->CheckModuleRight(0, kPrintRight, 1))
            return false;
        {
            CQoWaitWnd wait;
            if (!doc->card.PreparePrinter(doc->titleCell, info))
                return false;
        }
        if (!DoPreparePrinting(info))
            return false;
        // The entry is written once the dialog is accepted but before a page is drawn, so it
        // records the accepted job and not its outcome. A preview leaves none.
        if (!info.preview)
            WriteQoLog(doc->Db(), 0, kPrintLogTask, QStringLiteral("打印“%1”").arg(doc->GetTitle()));
        m_core.printing = true;
        return true;
    }

    void OnPrint(QPainter& painter, QoPrintInfo&) override
    {
        CVrlCardDoc* doc = m_core.Doc();
        if (!doc)
            return;
        CVrlCell title;
        QList<CVrlCell> cells;
        doc->SubstituteVariables(title, cells);
        PrintCardPage(painter, doc->card, title, cells, m_core.overlay, Qt::SolidLine);
    }

    void OnEndPrinting(QoPrintInfo&) override { m_core.printing = false; }

private:
    CVrlCardViewCore& m_core;
};

} // namespace

// ----------------------------------------------------------------------------- shared

CVrlCardViewCore::CVrlCardViewCore(QWidget* view, CVrlCardDoc* doc, bool queriesRows)
    : m_view(view), m_doc(doc), m_queriesRows(queriesRows)
{
}

void CVrlCardViewCore::FirstUpdate()
{
    // Update comes through here as well, so an overlay lasts no longer than the next update.
    overlay = false;
    if (!m_doc)
        return;
    QString title;
    m_doc->GetCardTitle(title, m_doc->variant);
    m_doc->card.Prepare(m_doc->Db(), GetKelApp()->PrinterName(), m_doc->CardKind(),
                        m_doc->GetTitleHeight(m_doc->variant), title, m_doc->titleCell);
}

void CVrlCardViewCore::Update()
{
    if (!m_doc)
        return;
    // The stored settings are read again: another window may have changed them.
    FirstUpdate();
    m_doc->card.designWidth = m_view->width();
    m_doc->card.designHeight = m_view->height();
    // A form queries its rows in Requery instead, so resizing it or closing the page setup does
    // not query again under the operator's entries.
    if (m_queriesRows)
        m_doc->QueryRows();
    // Scaling comes last because it works on the cells the query may have rebuilt and on the size
    // set above.
    m_doc->card.ScaleToDesignArea(m_doc->titleCell, m_doc->cells);
    m_view->update();
}

void CVrlCardViewCore::Draw(QPainter& painter, const QColor& background) const
{
    if (!m_doc)
        return;
    painter.setBackground(background);
    CVrlCell title;
    QList<CVrlCell> cells;
    m_doc->SubstituteVariables(title, cells);
    QoCardDevice device{&painter, false, 1};
    m_doc->card.LayoutCells(&device, title, cells, overlay, Qt::SolidLine);
}

int CVrlCardViewCore::Print(int commandId)
{
    QPrinter printer(QPrinter::HighResolution);
    CCardViewJob job(*this);
    QoPrintInfo info;
    info.direct = commandId == QoCmd::PrintDirect;
    return RunPrintJob(job, printer, info);
}

int CVrlCardViewCore::Preview()
{
    QPrinter printer(QPrinter::HighResolution);
    CCardViewJob job(*this);
    QoPrintInfo info;
    info.preview = true;
    return RunPrintPreview(job, printer, info, m_view);
}

int CVrlCardViewCore::OverlayPrint()
{
    // The pages read the flag through the core while they are drawn, so it must stay set until the
    // job returns. It is cleared whatever the result, and the window is repainted because its own
    // drawing reads the same flag.
    overlay = true;
    const int pages = Print(QoCmd::Print);
    overlay = false;
    m_view->update();
    return pages;
}

int CVrlCardViewCore::OverlayPreview()
{
    overlay = true;
    const int pages = Preview();
    overlay = false;
    m_view->update();
    return pages;
}

bool CVrlCardViewCore::PageSetup()
{
    if (!m_doc)
        return false;
    CVrlCardPageSetupDlg dialog(m_doc, m_view);
    if (!dialog.EditCell(m_doc->titleCell, m_doc->card))
        return false;
    Update();
    return true;
}

// True means the command belongs to the core, not that it succeeded: a refused print or a
// cancelled setup returns true too, which keeps the form from passing it to its base class.
bool CVrlCardViewCore::RunCommand(int commandId)
{
    switch (commandId) {
    case QoCmd::Print:
    case QoCmd::PrintDirect: Print(commandId); return true;
    case QoCmd::PrintPreview: Preview(); return true;
    case QoViewCmd::OverlayPrint: OverlayPrint(); return true;
    case QoViewCmd::OverlayPreview: OverlayPreview(); return true;
    case QoCmd::PageSetup: PageSetup(); return true;
    case QoCmd::SaveAs:
        if (m_doc)
            m_doc->SaveCardAs(m_view);
        return true;
    case QoCmd::Calculator: ShowCalculator(m_view); return true;
    case QoCmd::InterestCalculator: ShowInterestCalculator(m_view); return true;
    case QoCmd::IncomeTaxCalculator: {
        QString result;
        GetKelApp()->ShowIncomeTaxDlg(0, &result);
        return true;
    }
    default: return false;
    }
}

// The return value tells whether the core knows the command, the out value whether it can run now.
// For an unknown id the out value is left untouched.
bool CVrlCardViewCore::IsCommandEnabled(int commandId, bool* enabled) const
{
    switch (commandId) {
    case QoCmd::SaveAs: *enabled = m_doc && GetKelApp()->CanExportDocuments() != 0; return true;
    case QoCmd::Print:
    case QoCmd::PrintDirect:
    case QoCmd::PrintPreview:
    case QoViewCmd::OverlayPrint:
    case QoViewCmd::OverlayPreview:
    case QoCmd::PageSetup: *enabled = m_doc != nullptr; return true;
    case QoCmd::Calculator:
    case QoCmd::InterestCalculator:
    case QoCmd::IncomeTaxCalculator: *enabled = true; return true;
    default: return false;
    }
}

// ----------------------------------------------------------------------------- the plain view

CVrlCardView::CVrlCardView(CVrlCardDoc* doc, QWidget* parent) : QWidget(parent), m_core(this, doc, true)
{
    // Qt no longer clears the window before painting, so paintEvent has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (doc)
        doc->AddView(this);
}

CVrlCardView::~CVrlCardView()
{
    // Null when the document was destroyed first; then there is no list to leave.
    if (CVrlCardDoc* doc = m_core.Doc())
        doc->RemoveView(this);
}

void CVrlCardView::OnInitialUpdate()
{
    m_initialised = true;
    m_core.FirstUpdate();
    OnUpdate();
}

void CVrlCardView::OnUpdate()
{
    m_core.Update();
}

bool CVrlCardView::OnCommand(int commandId)
{
    return m_core.RunCommand(commandId);
}

bool CVrlCardView::IsCommandEnabled(int commandId)
{
    bool enabled = false;
    return m_core.IsCommandEnabled(commandId, &enabled) && enabled;
}

void CVrlCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor background = palette().color(QPalette::Base);
    painter.fillRect(rect(), background);
    m_core.Draw(painter, background);
}

void CVrlCardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_initialised)
        OnUpdate();
}

// ----------------------------------------------------------------------------- the form view

CVrlCardFrmView::CVrlCardFrmView(int formId, CVrlCardDoc* doc, QWidget* parent)
    : CAppFormView(formId, doc, parent), m_core(this, doc, false)
{
    if (doc)
        doc->AddView(this);
}

CVrlCardFrmView::~CVrlCardFrmView()
{
    if (CVrlCardDoc* doc = m_core.Doc())
        doc->RemoveView(this);
}

CVrlCardDoc* CVrlCardFrmView::CardDoc() const
{
    return m_core.Doc();
}

void CVrlCardFrmView::Requery()
{
    CVrlCardDoc* doc = CardDoc();
    if (!doc)
        return;
    SetBusy(1);
    doc->QueryRows();
    doc->SetReadOnlyFlag(doc->IsReadOnly());
    update();
}

void CVrlCardFrmView::OnEnterKey()
{
    SetBusy(1);
    QWidget* focus = focusWidget();
    const int id = focus ? GetCtrlId(focus) : 0;
    if (id == QoCmd::Ok)
        OnOkCommand();
    else if (id == QoCmd::Cancel)
        OnCancelCommand();
    else
        focusNextChild();
    SetBusy(0);
}

void CVrlCardFrmView::OnOkCommand()
{
    if (CVrlCardDoc* doc = CardDoc())
        doc->DoFileSave();
}

void CVrlCardFrmView::OnCancelCommand()
{
    CVrlCardDoc* doc = CardDoc();
    if (!doc)
        return;
    if (auto* list = qobject_cast<CQoListView*>(doc->FindView("CQoListView")))
        list->Reload();
    UpdateListState();
}

void CVrlCardFrmView::UpdateListState()
{
    CVrlCardDoc* doc = CardDoc();
    if (!doc)
        return;
    if (QWidget* list = doc->FindView("CQoListView")) {
        QString text;
        list->setEnabled(doc->CheckBeforeSave(text) == 0);
    }
}

// Positions use Qt's inclusive edges. For a cell from x 100 to 299 with both insets 5, the left is
// 105 and the width 299 - 5 - 105 = 189. With both insets -1, a control 60 wide keeps its width
// and starts at 100 + (200 - 60) / 2 = 170. A cell index out of range, such as the -1 of FindCell,
// leaves the control where it is.
void CVrlCardFrmView::PlaceControl(QWidget* control, int cell, int leftInset, int rightInset)
{
    CVrlCardDoc* doc = CardDoc();
    if (!control || !doc || cell < 0 || cell >= doc->cells.size())
        return;
    // Without a device the call serves only to get the cell's rectangle. It rests on the scales of
    // the last update, so controls are to be placed after an update, not before it.
    const QRect r = doc->card.LayoutCells(nullptr, doc->titleCell, doc->cells, false, Qt::SolidLine, cell);
    QRect g = control->geometry();
    if (rightInset >= 0) {
        // With a negative left inset the width is measured from where the control stands now,
        // before it is centred.
        const int left = leftInset >= 0 ? r.left() + leftInset : g.left();
        g.setWidth(qMax(1, r.right() - rightInset - left));
    }
    if (leftInset >= 0)
        g.moveLeft(r.left() + leftInset);
    else
        g.moveLeft(r.left() + (r.width() - g.width()) / 2);
    g.moveTop(r.top() + (r.height() - g.height()) / 2);
    control->setGeometry(g);
}

void CVrlCardFrmView::OnInitialUpdate()
{
    // The card is prepared before the base class runs, and resizing is let through only after it,
    // so a resize during the base's work does not lay out the card too early.
    m_core.FirstUpdate();
    CAppFormView::OnInitialUpdate();
    m_initialised = true;
    OnUpdate();
}

void CVrlCardFrmView::OnUpdate()
{
    m_core.Update();
}

bool CVrlCardFrmView::OnViewCommand(int commandId)
{
    // OK and Cancel are the form's own, since the core does not know them. Then the core is asked,
    // and what it does not take goes to the base class.
    switch (commandId) {
    case QoCmd::Ok: OnOkCommand(); return true;
    case QoCmd::Cancel: OnCancelCommand(); return true;
    default: break;
    }
    if (!m_core.RunCommand(commandId))
        return CAppFormView::OnViewCommand(commandId);
    // The form refreshes itself after printing.
    if (commandId == QoCmd::Print || commandId == QoCmd::PrintDirect || commandId == QoViewCmd::OverlayPrint)
        OnUpdate();
    return true;
}

bool CVrlCardFrmView::OnViewCommandEnabled(int commandId, bool* enabled)
{
    if (m_core.IsCommandEnabled(commandId, enabled))
        return true;
    return CAppFormView::OnViewCommandEnabled(commandId, enabled);
}

void CVrlCardFrmView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const std::pair<int, QString> commands[] = {
        {QoCmd::Print, QStringLiteral("打印 ...\tCtrl+P")},
        {QoCmd::PrintPreview, QStringLiteral("打印预览")},
        {QoCmd::PageSetup, QStringLiteral("打印页面设置 ...")},
        {QoCmd::SaveAs, QStringLiteral("另存为 ...")},
    };
    for (const auto& [id, text] : commands) {
        QAction* action = AddMenuCommand(&menu, id, text);
        bool enabled = false;
        action->setEnabled(m_core.IsCommandEnabled(id, &enabled) && enabled);
    }
    const QPointer<CVrlCardFrmView> self(this);
    if (QAction* chosen = menu.exec(event->globalPos()); chosen && self)
        OnViewCommand(CommandIdOf(chosen));
}

void CVrlCardFrmView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The form's own background, as its controls show it.
    const QColor background = palette().color(QPalette::Window);
    painter.fillRect(rect(), background);
    m_core.Draw(painter, background);
}

void CVrlCardFrmView::resizeEvent(QResizeEvent* event)
{
    CAppFormView::resizeEvent(event);
    if (m_initialised)
        OnUpdate();
}

void CVrlCardFrmView::FitToControls()
{
    constexpr int kMargin = 10;
    // Hidden children do not count. If the controls reach to x 599 and y 399, the minimum becomes
    // 609 by 409; with no child to count the rectangle is invalid and the minimum stays as it was.
    const QRect used = childrenRect();
    if (used.isValid())
        setMinimumSize(used.right() + kMargin, used.bottom() + kMargin);
}

QWidget* MakeScrollingForm(QWidget* form)
{
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // The form grows with the frame but not below its minimum size, so the scroll bars appear once
    // the frame is smaller than the minimum FitToControls sets.
    area->setWidgetResizable(true);
    // The frame takes ownership of the form; the frame itself has no parent yet, so the caller
    // must give it one or delete it.
    area->setWidget(form);
    return area;
}

void MoveWindowBy(QWidget* window, int dx, int dy)
{
    if (window)
        window->move(window->pos() + QPoint(dx, dy));
}
