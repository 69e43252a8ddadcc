/*
 * Evaluates a report's audit formulas and lists each item with its outcome, an icon and the
 * formula. The constructor builds the list and calls RunAudit, which can be called again to refill
 * it from the current state of the document. The calculator is set up as for the formula editor,
 * so both evaluate against the same cells.
 */
#include "reports/dialogs/QobbCheck.h"

#include "calculator/CaculateChild.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/ListControlHelpers.h"
#include "foundation/database/QoTransaction.h"
#include "reports/dialogs/EditBBFmlDlg.h"
#include "reports/model/CQobbDocState.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kFailedImage = 580;
constexpr int kHoldsImage = 581;
constexpr int kNoResultImage = 610;

CQodbs* checkDb()
{
    CQoApp* app = GetQoApp();
    return app ? app->GetDb() : nullptr;
}

} // namespace

// Draws the image in code: a green tick for 581, a red cross for 580, and a grey circled question
// mark for 610 and any other id.
QIcon AuditResultIcon(int id)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen;
    pen.setWidthF(2.2);
    pen.setCapStyle(Qt::RoundCap);
    switch (id) {
    case kHoldsImage:
        pen.setColor(QColor(0, 140, 0));
        p.setPen(pen);
        p.drawPolyline(QPolygonF{QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)});
        break;
    case kFailedImage:
        pen.setColor(QColor(200, 0, 0));
        p.setPen(pen);
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    default:
        p.setPen(QPen(QColor(120, 120, 120), 1.5));
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.drawText(QRectF(2, 2, 12, 12), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    return QIcon(pixmap);
}

// The document is held by reference and read again at each run, so it must outlive the window.
CQobbCheck::CQobbCheck(const CQobbDocState& doc, QWidget* parent)
    : CQoVrlDlg(kDialogId, nullptr, checkDb(), parent), m_doc(doc), m_key(ReportCalculationKey(doc))
{
    setWindowTitle(QStringLiteral("报表审核：") + m_key);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    SetCtrlId(m_list, kListId);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    SetListGridLines(m_list, QStringLiteral("#d0d0d0"), false);
    m_list->setHeaderLabels({QStringLiteral("项目"), QStringLiteral("结果"), QStringLiteral("公式")});
    m_list->header()->resizeSection(0, 200);
    m_list->header()->resizeSection(1, 85);
    m_list->header()->resizeSection(2, 200);
    layout->addWidget(m_list);
    resize(520, 320);
    RunAudit();
}

void CQobbCheck::RunAudit()
{
    const CQobb& t = m_doc.Table();
    CCaculateChild calc;
    // One calculator serves all rows; it is prepared once, with the variables stored in the
    // report.
    PrepareReportCalculator(calc, m_doc, t.vars);
    m_list->clear();
    // A failing formula is this list's answer, not a database error box.
    CQoShowErrors quiet(checkDb(), false);
    for (int i = 0; i < t.auditNames.size(); ++i) {
        // value(i) gives an empty string if there are fewer formulas than names, so such an item
        // is listed as having no formula.
        const QString formula = t.auditFormulas.value(i);
        QString result;
        int image = kNoResultImage;
        double value = 0;
        // Blank formulas are sorted out before evaluation, so that they are not reported as
        // formula errors. Of the numbers, anything further than 1e-7 from zero holds: 1 and -1
        // pass, while 0.00000005 counts as zero and fails.
        if (formula.trimmed().isEmpty()) {
            result = QStringLiteral("无公式");
        } else if (!calc.EvaluateNumber(formula, value)) {
            result = QStringLiteral("公式错误");
        } else if (std::fabs(value) > 1e-7) {
            result = QStringLiteral("正确");
            image = kHoldsImage;
        } else {
            result = QStringLiteral("错误");
            image = kFailedImage;
        }
        auto* item = new QTreeWidgetItem(m_list, {t.auditNames.at(i), result, formula});
        item->setIcon(0, AuditResultIcon(image));
        // The image id is stored with the row, so the outcome can be read without comparing the
        // displayed text.
        item->setData(0, Qt::UserRole, image);
    }
}
