#include "vouchers/CwpzView.h"

#include "accounts/CCerCls.h"
#include "accounts/CCwBz.h"
#include "accounts/CwDataType.h"
#include "controls/app/CommandIds.h"
#include "documents/DocTemplate.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"
#include "vouchers/CwpzDoc.h"

#include <QComboBox>
#include <QSplitter>
#include <QToolBar>

namespace {

const QString kHead = QStringLiteral("HEAD");
const QString kText = QStringLiteral("TEXT");

// The budget lines' background.
const QColor kBudgetColour(0xF0, 0xF8, 0xE8);

} // namespace

CCwpzView::CCwpzView(CCwpzDoc* doc, QWidget* parent) : CCwView(doc, parent)
{
    setObjectName(QStringLiteral("CCwpzView"));
    connect(doc, &CCwpzDoc::voucherChanged, this, [this] {
        LoadLayout();
        UpdateScrollSizes(true);
    });
}

CCwpzDoc* CCwpzView::VoucherDoc() const
{
    return qobject_cast<CCwpzDoc*>(Document());
}

QString CCwpzView::fieldName(int row, int column, const QString& area) const
{
    CCwpzDoc* doc = VoucherDoc();
    const int side = NormalizeAreaName(area) == kHead ? 0 : 1;
    if (!doc || row < 0 || row >= doc->HeadRowCount(side))
        return QString();
    const int field = doc->FieldMap(side, row).value(column, -1);
    return field < 0 ? QString() : doc->Template().headNotes.value(field).Note();
}

void CCwpzView::LoadLayout()
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc) {
        CCwView::LoadLayout();
        return;
    }
    doc->SetReadOnlyFlag(doc->IsReadOnly());
    SetEditMode(!doc->ReadOnlyFlag());
    CCwView::LoadLayout();
    if (doc->OpenMode() == 0) {
        int side = 0, row = 0, position = 0;
        if (doc->FindHeadFootField(QStringLiteral("凭证号"), side, row, position))
            SetCurrentCell(row, position, 0, side ? QStringLiteral("FOOT") : kHead);
    }
    ApplyClassColour();
}

void CCwpzView::ApplyClassColour()
{
    CCwpzDoc* doc = VoucherDoc();
    CCerCls voucherClass;
    const QString letters = doc->Header().GetVoucherClassLetters();
    int colour = doc->Colour();
    if (voucherClass.LoadByLetters(letters, doc->Db(), false) >= 1) {
        const int bk = int(voucherClass.GetLong(CCerCls::ColBackground));
        if (bk > 0)
            colour = bk;
    }
    // A Windows colour value: red in the low byte.
    m_classColour = QColor(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
    viewport()->update();
}

void CCwpzView::CommitCellText(int row, int column, const QString& area, const QString& text)
{
    const QString a = NormalizeAreaName(area);
    if (a == kText) {
        CCwView::CommitCellText(row, column, area, text);
        return;
    }
    CCwpzDoc* doc = VoucherDoc();
    if (!doc)
        return;
    doc->SetCellText(row, column, a, text);
    OnHeaderFieldChanged(row, column, a);
}

void CCwpzView::OnHeaderFieldChanged(int row, int column, const QString& area)
{
    CCwpzDoc* doc = VoucherDoc();
    // The reason of a failed check stays in the connection; the save reports it.
    doc->CheckHeader();
    if (fieldName(row, column, area) == QStringLiteral("凭证字")) {
        CCwBill& h = doc->Header();
        h.NextVoucherNumber(doc->Db(), 1, false, h.GetVoucherClassLetters(), h.GetStr(CCwBill::ColMonth),
                            doc->GetUnitCode());
        ApplyClassColour();
    }
    doc->ForEachHeadFootCell(1);
    viewport()->update();
}

QColor CCwpzView::CellBackColour(const QoViewDC& dc, int row, int column, const QString& area)
{
    CCwpzDoc* doc = VoucherDoc();
    if (doc && !dc.printing && NormalizeAreaName(area) == kText) {
        if (doc->EntryMode() == 2 ? doc->IsSecondHalfColumn(column) != 0
                                  : doc->Hidden(row, 0, CCwDoc::HidBudget) == QStringLiteral("1"))
            return kBudgetColour;
    }
    if (!dc.printing && m_classColour.isValid())
        return m_classColour;
    return CCwView::CellBackColour(dc, row, column, area);
}

void CCwpzView::GoToAdjacentVoucher(int next)
{
    CCwpzDoc* doc = VoucherDoc();
    SetCurrentCell(0, 0, 0, kText);
    if (!doc->GoToAdjacentVoucher(next))
        return;
    LoadLayout();
    UpdateScrollSizes(true);
}

bool CCwpzView::IsCmdAvailable(int commandId)
{
    if (commandId == CmdPrevious || commandId == CmdNext)
        return true;
    return CCwView::IsCmdAvailable(commandId);
}

bool CCwpzView::RunCommand(int commandId)
{
    if (commandId == CmdPrevious || commandId == CmdNext) {
        GoToAdjacentVoucher(commandId == CmdNext ? 1 : 0);
        return true;
    }
    return CCwView::RunCommand(commandId);
}

// ----------------------------------------------------------------------------- the frame

CCwpzChild::CCwpzChild() : CFormChildFrm1(kResourceId)
{
    setObjectName(QStringLiteral("CCwpzChild"));
}

void CCwpzChild::showEvent(QShowEvent* event)
{
    placePanes();
    CFormChildFrm1::showEvent(event);
}

void CCwpzChild::placePanes()
{
    if (m_placed)
        return;
    auto* view = qobject_cast<CCwpzView*>(View());
    if (!view)
        return;
    m_placed = true;
    m_view = view;
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(view);
    // The attached-table pane comes with the main and attached mode.
    splitter->addWidget(new QWidget);
    splitter->setStretchFactor(0, 5);
    splitter->setStretchFactor(1, 1);
    SetSplitter(splitter);
    SetView(splitter);
}

bool CCwpzChild::OnCommand(int commandId)
{
    if (m_view && m_view->IsCmdAvailable(commandId) && m_view->RunCommand(commandId))
        return true;
    return CFormChildFrm1::OnCommand(commandId);
}

void CCwpzChild::SetupToolBar(QToolBar* toolbar)
{
    if (toolbar && !m_flags) {
        m_flags = new QComboBox(toolbar);
        m_flags->setObjectName(QStringLiteral("结转标志"));
        m_flags->setMinimumWidth(100);
        auto* doc = qobject_cast<CCwpzDoc*>(Document());
        if (doc) {
            QStringList flags[2];
            doc->Db()->QueryColumns(QStringLiteral("Select RN,NA From %1 Order By RN").arg(CCwBz().GetTableName(0)),
                                    flags, 2);
            for (int i = 0; i < flags[0].size(); ++i)
                m_flags->addItem(flags[0].at(i).trimmed() + u' ' + flags[1].value(i).trimmed());
            const int current = doc->Header().GetStr(CCwBill::ColFlag).toInt();
            for (int i = 0; i < m_flags->count(); ++i) {
                if (m_flags->itemText(i).section(u' ', 0, 0).toInt() == current) {
                    m_flags->setCurrentIndex(i);
                    break;
                }
            }
            m_flags->setEnabled(!doc->IsReadOnly());
            connect(m_flags, &QComboBox::activated, this, [this, doc](int index) {
                if (doc->IsReadOnly())
                    return;
                const int code = m_flags->itemText(index).section(u' ', 0, 0).toInt();
                if (code != doc->Header().GetStr(CCwBill::ColFlag).toInt())
                    doc->Header().GetStr(CCwBill::ColFlag) = QString::number(code);
            });
        }
        toolbar->addWidget(m_flags);
    }
    CFormChildFrm1::SetupToolBar(toolbar);
}

void InstallVouchers()
{
    RegisterFrameToolBar(CCwpzChild::kResourceId, {QoCmd::FileSave, 0, CCwpzView::CmdPrevious, CCwpzView::CmdNext,
                                                   0, QoCmd::Copy, QoCmd::Cut, QoCmd::Paste, 0, QoCmd::Help});
    SetVoucherTemplateMaker([]() {
        return new CQoDocTemplate([]() -> CVrlDoc* { return new CCwpzDoc; },
                                  []() -> CQoChildFrm* { return new CCwpzChild; },
                                  [](CVrlDoc* doc) -> QWidget* {
                                      auto* voucher = qobject_cast<CCwpzDoc*>(doc);
                                      return voucher ? new CCwpzView(voucher) : nullptr;
                                  },
                                  101, 0);
    });
}
