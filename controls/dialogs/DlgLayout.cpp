/*
 * Moves, aligns and resizes the controls of hand-laid dialogs at run time. Rectangles are turned
 * into edges, worked on and turned back. Placement by anchors happens in global coordinates, so
 * the two controls may have different parents; the result is then mapped to the parent of the
 * moved control. Functions that move a control end in MoveDlgControl, which also tells a CQoDlg
 * parent the new place. Other helpers handle rows of controls, label buddies, control ids and
 * combo boxes.
 */
#include "controls/dialogs/DlgLayout.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/QoDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include <cstdlib>

namespace {

// Edges as the design counts them: right and bottom lie just past the rectangle.
struct Edges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// QRect::right() is left + width - 1, so the edge is built from the width instead: left 10 and
// width 100 give 110, not 109. rectOf can then get the width back by plain subtraction.
Edges edgesOf(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect rectOf(const Edges& e)
{
    return QRect(e.left, e.top, e.right - e.left, e.bottom - e.top);
}

// Returns false and leaves x alone when the units digit names no anchor. Code 23 means the right
// edge here and the middle in anchorY.
bool anchorX(const Edges& e, int code, int* x)
{
    switch (code % 10) {
    case 1:
        *x = e.left;
        return true;
    case 2:
        *x = (e.left + e.right) / 2;
        return true;
    case 3:
        *x = e.right;
        return true;
    default:
        return false;
    }
}

bool anchorY(const Edges& e, int code, int* y)
{
    if (code < 10 || code > 39)
        return false;
    switch (code / 10) {
    case 1:
        *y = e.top;
        return true;
    case 2:
        *y = (e.top + e.bottom) / 2;
        return true;
    case 3:
        *y = e.bottom;
        return true;
    default:
        return false;
    }
}

QRect globalRectOf(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Direct children only. Child windows are left out because their geometry is not in the parent's
// coordinates.
QList<QWidget*> childControls(const QWidget* parent)
{
    QList<QWidget*> result;
    for (QObject* obj : parent->children()) {
        if (obj->isWidgetType() && !static_cast<QWidget*>(obj)->isWindow())
            result.append(static_cast<QWidget*>(obj));
    }
    return result;
}

int rowIndex(const QList<int>& rows, int top)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (std::abs(rows.at(i) - top) < 5)
            return i;
    }
    return -1;
}

} // namespace

QRect ScaleRect(const QRect& rect, const QRect& from, const QRect& to)
{
    // Returning early here also keeps the divisions below from dividing by zero.
    if (rect.isEmpty() || from.width() <= 0 || from.height() <= 0)
        return rect;
    Edges e = edgesOf(rect);
    // Edges are scaled rather than widths, so two rectangles that share an edge still share it
    // after truncation. From width 200 to 300, edges 10 and 61 become 15 and 91.
    e.left = e.left * to.width() / from.width();
    e.right = e.right * to.width() / from.width();
    e.top = e.top * to.height() / from.height();
    e.bottom = e.bottom * to.height() / from.height();
    return rectOf(e);
}

void MoveDlgControl(QWidget* ctrl, int left, int top, int right, int bottom)
{
    if (!ctrl)
        return;
    const QRect rect = rectOf({left, top, right, bottom});
    // Only a direct CQoDlg parent is told; a control inside another container just gets its
    // geometry.
    if (auto* dlg = qobject_cast<CQoDlg*>(ctrl->parentWidget()))
        dlg->RecordControlRect(ctrl, rect);
    ctrl->setGeometry(rect);
}

void OffsetControl(QWidget* ctrl, int dx, int dy)
{
    if (!ctrl || !ctrl->parentWidget())
        return;
    const Edges e = edgesOf(ctrl->geometry().translated(dx, dy));
    MoveDlgControl(ctrl, e.left, e.top, e.right, e.bottom);
}

void PlaceControlAtRect(bool resize, QWidget* ctrl, int codeCtrl, int codeRef, const QRect& refGlobal)
{
    if (!ctrl || !ctrl->parentWidget())
        return;
    if (codeRef < 0)
        codeRef = codeCtrl;
    const Edges ref = edgesOf(refGlobal);
    Edges e = edgesOf(globalRectOf(ctrl));
    int refX = 0, ctrlX = 0, refY = 0, ctrlY = 0;
    // A direction has an offset only when both codes name an anchor in it. With the reference from
    // 100 to 200, ctrl from 20 to 50, codeCtrl 11 and codeRef 13, dx is 200 - 20 = 180 and ctrl
    // ends up from 200 to 230.
    const int dx = anchorX(ref, codeRef, &refX) && anchorX(e, codeCtrl, &ctrlX) ? refX - ctrlX : 0;
    const int dy = anchorY(ref, codeRef, &refY) && anchorY(e, codeCtrl, &ctrlY) ? refY - ctrlY : 0;
    if (!resize) {
        e.left += dx;
        e.right += dx;
        e.top += dy;
        e.bottom += dy;
    } else {
        // One edge moves and the opposite one stays: ctrl from 20 to 50 with a dx of 50 and code 3
        // becomes 20 to 100. Code 2 uses neither dx nor codeRef.
        switch (codeCtrl % 10) {
        case 1:
            e.left += dx;
            break;
        case 2:
            e.left = ref.left;
            e.right = ref.right;
            break;
        case 3:
            e.right += dx;
            break;
        default:
            break;
        }
        switch (codeCtrl >= 10 && codeCtrl <= 39 ? codeCtrl / 10 : 0) {
        case 1:
            e.top += dy;
            break;
        case 2:
            e.top = ref.top;
            e.bottom = ref.bottom;
            break;
        case 3:
            e.bottom += dy;
            break;
        default:
            break;
        }
    }
    if (e.right - e.left <= 0 || e.bottom - e.top <= 0)
        return;
    // The edges are still global here, while MoveDlgControl expects the parent's coordinates.
    const QPoint topLeft = ctrl->parentWidget()->mapFromGlobal(QPoint(e.left, e.top));
    MoveDlgControl(ctrl, topLeft.x(), topLeft.y(), topLeft.x() + e.right - e.left, topLeft.y() + e.bottom - e.top);
}

void PlaceControlBeside(bool resize, QWidget* ctrl, const QWidget* refCtrl, int codeCtrl, int codeRef)
{
    if (!refCtrl || !refCtrl->parentWidget())
        return;
    PlaceControlAtRect(resize, ctrl, codeCtrl, codeRef, globalRectOf(refCtrl));
}

int PlaceAndShiftControls(QWidget* ctrl, const QWidget* refCtrl, int codeCtrl, int codeRef,
                          const QList<QWidget*>& others)
{
    if (!ctrl)
        return 0;
    // The offset is measured from real positions, so a placement that was not carried out shifts
    // the others by 0. ctrl must not be listed in others, or it would move twice.
    const QPoint before = ctrl->pos();
    PlaceControlBeside(false, ctrl, refCtrl, codeCtrl, codeRef);
    const QPoint moved = ctrl->pos() - before;
    for (QWidget* other : others) {
        if (other)
            OffsetControl(other, moved.x(), moved.y());
    }
    return moved.x();
}

void MoveControlGroup(QWidget* a, QWidget* b, const QWidget* c)
{
    if (!a || !b || !c || !c->parentWidget() || !a->parentWidget())
        return;
    // Taken before a moves, because the loop compares the other controls with where the group
    // stood.
    const QRect group = a->geometry().united(b->geometry());
    const QPoint before = a->pos();
    // Code 10 aligns the tops and leaves the horizontal position alone.
    PlaceControlBeside(false, a, c, 10, 10);
    const QPoint moved = a->pos() - before;
    for (QWidget* other : childControls(a->parentWidget())) {
        // a has moved already. Overlapping the old group rectangle is enough, so a control that
        // only partly reaches into it moves too.
        if (other != a && other->geometry().intersects(group))
            OffsetControl(other, moved.x(), moved.y());
    }
}

void FitWindowToControl(QWidget* dlg, const QWidget* ctrl, int code)
{
    if (!dlg || !ctrl)
        return;
    // mapTo needs ctrl to be a descendant of dlg. A direction without an anchor keeps its size:
    // code 3 with the right edge at 300 makes the window 316 wide and leaves the height.
    const Edges e = edgesOf(QRect(ctrl->mapTo(dlg, QPoint(0, 0)), ctrl->size()));
    int x = 0, y = 0;
    const int width = anchorX(e, code, &x) ? x + 16 : dlg->width();
    const int height = anchorY(e, code, &y) ? y + 16 : dlg->height();
    dlg->resize(width, height);
}

QRect DialogUnitRect(int x, int y, int w, int h)
{
    // Multiplying before dividing keeps the fraction as long as possible: a width of 50 gives 350
    // / 4 = 87.
    return QRect(x * 7 / 4, y * 2, w * 7 / 4, h * 2);
}

namespace {

// A doubled ampersand is a literal one and is skipped as a pair: "A&&B" has no mnemonic, "&&&K"
// has one. A single ampersand at the very end does not count.
bool HasMnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return true;
        ++i;
    }
    return false;
}

} // namespace

void SetLabelBuddies(QWidget* dlg)
{
    const QObjectList& children = dlg->children();
    for (qsizetype i = 0; i < children.size(); ++i) {
        // Dialogs built of row widgets keep their labels one level down.
        if (auto* inner = qobject_cast<QWidget*>(children[i]);
            inner && !inner->isWindow() && !qobject_cast<QLabel*>(inner) && !inner->children().isEmpty())
            SetLabelBuddies(inner);
        auto* label = qobject_cast<QLabel*>(children[i]);
        if (!label || label->buddy() || label->textFormat() == Qt::RichText || !HasMnemonic(label->text()))
            continue;
        // The order is that of the child list, not of the screen, and the search stays among the
        // label's siblings. The first control reachable by Tab wins; without one the label stays
        // without a buddy.
        for (qsizetype j = i + 1; j < children.size(); ++j) {
            auto* w = qobject_cast<QWidget*>(children[j]);
            if (!w || qobject_cast<QLabel*>(w) || w->isWindow())
                continue;
            if (w->focusPolicy() & Qt::TabFocus) {
                label->setBuddy(w);
                break;
            }
        }
    }
}

QList<int> CollectControlRows(const QWidget* dlg)
{
    QList<int> rows;
    if (!dlg)
        return rows;
    for (const QWidget* child : childControls(dlg)) {
        const int top = child->geometry().top();
        // The first top met stands for its row: tops met as 100, 104 and 106 give the rows 100 and
        // 106.
        if (rowIndex(rows, top) < 0)
            rows.append(top);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ShiftControlRows(QWidget* dlg, const QWidget* a, int newTop, int n)
{
    if (!dlg || !a)
        return;
    // Collected before anything moves, so the row numbers stay valid while the loop shifts
    // controls.
    const QList<int> rows = CollectControlRows(dlg);
    const int first = rowIndex(rows, a->geometry().top());
    if (first < 0)
        return;
    // One dy for all keeps small differences within a row. With rows at 40, 70 and 100, a at 70,
    // newTop 40 and n 2, the last two rows go to 40 and 70 and the first stays.
    const int dy = newTop - a->geometry().top();
    for (QWidget* child : childControls(dlg)) {
        const int row = rowIndex(rows, child->geometry().top());
        if (row >= first && row < first + n)
            OffsetControl(child, 0, dy);
    }
}

void MoveControlRows(QWidget* dlg, const QWidget* a, const QWidget* b, int n)
{
    if (!b)
        return;
    ShiftControlRows(dlg, a, b->geometry().top(), n);
}

void MoveAllRowsFrom(QWidget* dlg, const QWidget* a, const QWidget* b)
{
    // The 20 bounds how many rows can move, counted from the row of a.
    MoveControlRows(dlg, a, b, 20);
}

int GetMaxCtrlId(const QWidget* dlg)
{
    int maxId = 0;
    if (!dlg)
        return 0;
    // findChildren goes through all levels, so ids inside nested containers count too.
    const QList<QWidget*> all = dlg->findChildren<QWidget*>();
    for (const QWidget* w : all)
        maxId = qMax(maxId, GetCtrlId(w));
    return maxId;
}

QString GetComboSelText(const QComboBox* combo)
{
    if (!combo || combo->currentIndex() < 0)
        return QString();
    return combo->itemText(combo->currentIndex());
}

void SelectComboItemStartingWith(QComboBox* combo, const QString& start)
{
    // findText gives -1 without a match, and setting that index would clear the selection. combo
    // must not be null here, unlike in GetComboSelText.
    const int at = combo->findText(start, Qt::MatchStartsWith | Qt::MatchCaseSensitive);
    if (at >= 0)
        combo->setCurrentIndex(at);
}
