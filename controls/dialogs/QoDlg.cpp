/*
 * Gives the dialogs derived from it a common command path, a checked OK, help and calculators, and
 * a window placement kept in the settings. Button clicks, the F1 and F12 keys, context menu
 * choices and clipboard changes arrive at OnCommand as ids; OK goes on to OnOK, which closes the
 * dialog only if CheckAndAccept agrees. The first showing runs OnInitDialog, then restores the
 * placement, then makes the window visible, and hiding saves the placement again. Dialogs without
 * a Qt layout have their controls scaled from the geometry recorded at that first showing.
 */
#include "controls/dialogs/QoDlg.h"

#include "controls/app/Calculators.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CommandTarget.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/Help.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/CtrlTips.h"
#include "controls/dialogs/DlgLayout.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoRegKey.h"
#include "foundation/util/TextPieces.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace {

QString readSetting(const QString& name)
{
    QString text;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), name, text);
    return text;
}
void writeSetting(const QString& name, const QString& value)
{
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), name, value);
}

// The dialog's class name as the program spells it: without namespace or template.
QString runtimeClassName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence the free below, which also accepts
    // null. If demangling fails, the raw name is used.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    const int colons = name.lastIndexOf(QLatin1String("::"));
    if (colons >= 0)
        name = name.mid(colons + 2);
    return name;
}

// Separators at either end of the menu or next to each other are left out.
void removeRedundantSeparators(QMenu* menu)
{
    const QList<QAction*> actions = menu->actions();
    QAction* previous = nullptr;
    for (QAction* action : actions) {
        // previous is the last action kept, so a separator at the start or straight after another
        // goes. From separator, A, separator, separator, B, separator this pass leaves A,
        // separator, B, separator, and the loop below takes the last.
        if (action->isSeparator() && (!previous || previous->isSeparator())) {
            menu->removeAction(action);
            delete action;
            continue;
        }
        previous = action;
    }
    while (!menu->actions().isEmpty() && menu->actions().constLast()->isSeparator()) {
        QAction* last = menu->actions().constLast();
        menu->removeAction(last);
        delete last;
    }
}

// Zero means the id is not a picture button; OnCommand relies on that to tell the two apart.
int pictureCommandOfButton(int id)
{
    switch (id) {
    case QoCtrl::PictureAdd:
        return QoCmd::New;
    case QoCtrl::PictureReplace:
        return QoCmd::Modify;
    case QoCtrl::PictureDelete:
        return QoCmd::Delete;
    case QoCtrl::PicturePrevious:
        return QoCmd::PreviousPage;
    case QoCtrl::PictureNext:
        return QoCmd::NextPage;
    case QoCtrl::PictureSaveAs:
        return QoCmd::SaveAs;
    case QoCtrl::PictureEnlarge:
        return QoCmd::PictureEnlarge;
    default:
        return 0;
    }
}

} // namespace

// The last two fields are the edges just past the rectangle, not QRect's right() and bottom(),
// which are one less: 300x200 at 10,20 gives 10,20,310,220.
QString PlacementText(const QRect& rect)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.left() + rect.width())
        .arg(rect.top() + rect.height());
}

QRect RectFromPlacementText(const QString& text)
{
    auto field = [&text](int i) { return StrToInt(GetDelimitedField(text, i, QLatin1Char(','))); };
    const int left = field(0);
    const int top = field(1);
    const int right = field(2);
    const int bottom = field(3);
    if (right - left <= 0 || bottom - top <= 0)
        return QRect();
    return QRect(left, top, right - left, bottom - top);
}

CQoDlg::CQoDlg(int templateId, QWidget* parent)
    : QDialog(parent)
    , m_templateId(templateId)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { OnCommand(QoCmd::ClipboardChanged); });
}

CQoDlg::~CQoDlg()
{
    // A dialog deleted while shown still keeps its placement.
    if (isVisible() && m_placementRestored)
        SaveWindowPlacement();
}

// Derived dialogs check and store their input here. A nonzero result closes the dialog; 0 keeps it
// open, and the check may first move the focus to the field it objects to.
int CQoDlg::CheckAndAccept()
{
    return 1;
}

void CQoDlg::BuildContextMenu(QMenu*) { }

int CQoDlg::IsCmdEnabled(int)
{
    return 1;
}

// Direct children alone are looked at, and the first visible viewer takes the command; with none,
// nothing happens.
void CQoDlg::ForwardToImageShow(int commandId)
{
    // Children in creation order, which is the order of the design's dialog templates.
    for (QObject* obj : children()) {
        if (!obj->isWidgetType())
            continue;
        auto* w = static_cast<QWidget*>(obj);
        auto* target = dynamic_cast<CQoCmdTarget*>(w);
        if (target && target->IsPictureViewer() && w->isVisible()) {
            target->RunCommand(commandId);
            return;
        }
    }
}

void CQoDlg::SetupToolTips(int)
{
    ApplyCtrlTips(this, [this](int ctrlId) { return GetCtrlTip(ctrlId); });
}

QString CQoDlg::GetCtrlTip(int)
{
    return QString();
}

void CQoDlg::OnEnterKey()
{
    // In this mode Enter walks through the fields like Tab and confirms once the OK button has the
    // focus.
    if (m_nextCtrlMode && GetCtrlId(focusWidget()) != QoCmd::Ok)
        focusNextChild();
    else
        OnOK();
}

void CQoDlg::OnClipboardChange() { }

int CQoDlg::GetRectValueName(QString* out)
{
    if (!IsResizable())
        return 0;
    // Class and template id together form the key: a CQoDirDlg with template 704 uses
    // Rect_QoDirDlg704, mid(1) dropping the leading C.
    if (out)
        *out = QStringLiteral("Rect_") + runtimeClassName(typeid(*this)).mid(1) + QString::number(m_templateId);
    return 1;
}

bool CQoDlg::OnCommand(int commandId)
{
    switch (commandId) {
    case QoCmd::Ok:
        OnOK();
        return true;
    case QoCmd::Cancel:
        reject();
        return true;
    case QoCmd::NextControl:
        OnEnterKey();
        return true;
    case QoCmd::Calculator:
        ShowCalculator(this);
        return true;
    case QoCmd::InterestCalculator:
        ShowInterestCalculator(this);
        return true;
    case QoCmd::IncomeTaxCalculator:
        GetKelApp()->ShowIncomeTaxDlg(0, nullptr);
        return true;
    case QoCmd::Help:
        // The help dialog is itself a dialog of this base; help inside it would open it again.
        if (m_templateId != 923)
            ShowHelpDlg(this);
        return true;
    case QoCmd::ContextHelp:
        ShowContextHelpForDialog();
        return true;
    case QoCmd::ClipboardChanged:
        OnClipboardChange();
        return true;
    default:
        break;
    }
    if (const int picture = pictureCommandOfButton(commandId)) {
        ForwardToImageShow(picture);
        return true;
    }
    return false;
}

void CQoDlg::OnOK()
{
    // While a check is running the button is disabled, so a second OK during a message box ends
    // here. A dialog without an OK button goes on.
    QWidget* ok = FindCtrl(this, QoCmd::Ok);
    if (ok && !ok->isEnabled())
        return;
    // The check may run code that destroys these widgets; the guards then turn null.
    QPointer<QWidget> cancel = FindCtrl(this, QoCmd::Cancel);
    QPointer<QWidget> okGuard = ok;
    QPointer<QWidget> focusBefore = focusWidget();
    // A focused button that is disabled hands the focus to the next field, and a check that
    // puts it on that very field could not be told from that move: the dialog holds the focus
    // while its buttons are off.
    if (focusBefore && (focusBefore == ok || focusBefore == cancel.data()))
        setFocus(Qt::OtherFocusReason);

    if (ok)
        ok->setEnabled(false);
    if (cancel)
        cancel->setEnabled(false);
    // Disabling the focused button moves the focus on; it goes back unless the check put it
    // on the control it complains about.
    QPointer<QWidget> focusMoved = focusWidget();
    const int accepted = CheckAndAccept();
    // The buttons must be enabled again before the focus is put back, as a disabled widget cannot
    // take it.
    if (okGuard)
        okGuard->setEnabled(true);
    if (cancel)
        cancel->setEnabled(true);
    if (accepted) {
        // Called on QDialog by name, because accept() here leads back to OnOK and would repeat the
        // check without end.
        QDialog::accept();
        return;
    }
    if (focusBefore && focusWidget() == focusMoved.data())
        focusBefore->setFocus();
}

void CQoDlg::accept()
{
    OnOK();
}

std::unique_ptr<QMenu> CQoDlg::PrepareContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    AddMenuCommand(menu.get(), QoCmd::Help, QStringLiteral("帮助(&H)\tF1"));
    AddMenuCommand(menu.get(), QoCmd::Calculator, QStringLiteral("计算器\tF12"));
    AddMenuCommand(menu.get(), QoCmd::InterestCalculator, QStringLiteral("计息器\tCtrl+F12"));
    AddMenuCommand(menu.get(), QoCmd::IncomeTaxCalculator, QStringLiteral("薪酬计税器\tShift+F12"));
    if (GetKelApp()->GetMainWindow() == this) {
        QAction* tax = FindMenuCommand(menu.get(), QoCmd::IncomeTaxCalculator);
        menu->removeAction(tax);
        delete tax;
    }
    // The derived dialog adds its entries before the tidying and enabling below, so both cover
    // them as well.
    BuildContextMenu(menu.get());
    removeRedundantSeparators(menu.get());
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            action->setEnabled(IsCmdEnabled(CommandIdOf(action)) != 0);
    }
    return menu;
}

void CQoDlg::ShowContextHelpForDialog()
{
    if (!(windowFlags() & Qt::WindowContextHelpButtonHint))
        return;
    const QString topic = m_helpTopic.isEmpty() ? windowTitle() : m_helpTopic;
    if (!topic.isEmpty())
        ShowContextHelp(topic, this);
}

void CQoDlg::SaveWindowPlacement()
{
    QString name;
    if (!GetRectValueName(&name))
        return;
    // A maximised window is stored as a word, since its geometry would bring it back screen-sized
    // but not maximised.
    writeSetting(name, isMaximized() ? QStringLiteral("Maximize") : PlacementText(geometry()));
}

// For a control moved at run time: its new place is converted from the present window size to the
// initial one, so that the next resizeEvent scales from it and does not undo the move. Controls
// not listed by restorePlacement are ignored.
void CQoDlg::RecordControlRect(QWidget* child, const QRect& rect)
{
    const int i = m_children.indexOf(QPointer<QWidget>(child));
    if (i < 0 || geometry().isEmpty() || rect.isEmpty() || m_initialRect.isEmpty())
        return;
    m_childRects[i] = ScaleRect(rect, geometry(), m_initialRect);
}

// A dialog counts as fixed by window flag, by layout constraint or by equal size limits; it then
// does not scale its controls, and GetRectValueName gives it no placement to save or restore.
bool CQoDlg::IsResizable() const
{
    if (windowFlags() & Qt::MSWindowsFixedSizeDialogHint)
        return false;
    if (layout() && layout()->sizeConstraint() == QLayout::SetFixedSize)
        return false;
    return minimumSize() != maximumSize();
}

void CQoDlg::setVisible(bool visible)
{
    if (visible && !m_initDone) {
        // Set before the call, so a setVisible made during initialisation does not start it again.
        m_initDone = true;
        m_inInit = 1;
        OnInitDialog();
        m_inInit = 0;
    }
    if (visible && !m_placementRestored) {
        // Runs after OnInitDialog, whose changes to the size belong to the initial geometry, and
        // before showing, so that the window does not jump.
        m_placementRestored = true;
        restorePlacement();
    }
    QDialog::setVisible(visible);
}

void CQoDlg::OnInitDialog()
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    // A button sends its control id as a command, as dialog buttons do in the design. Buttons
    // of a dialog owned by this one (an item dialog made in advance) belong to that dialog: its
    // 确定 or 取消 must not close this one too.
    const auto ownerOf = [](QWidget* w) {
        QWidget* owner = w->parentWidget();
        while (owner && !qobject_cast<QDialog*>(owner))
            owner = owner->parentWidget();
        return owner;
    };
    // findChildren goes down the whole tree, into owned dialogs too, hence the ownerOf test.
    // Buttons created after this are not connected.
    const QList<QAbstractButton*> buttons = findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        if (GetCtrlId(button) != 0 && ownerOf(button) == this)
            connect(button, &QAbstractButton::clicked, this, [this, button] { OnCommand(GetCtrlId(button)); });
    }
    // A button box whose accept and reject buttons carry the ids of OK and Cancel has their
    // commands from the clicks above; its own accepted and rejected signals would run them a
    // second time (the checks asked twice, a save done twice).
    for (QDialogButtonBox* box : findChildren<QDialogButtonBox*>()) {
        if (ownerOf(box) != this)
            continue;
        bool okById = false;
        bool cancelById = false;
        for (QAbstractButton* button : box->buttons()) {
            const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
            okById = okById || (role == QDialogButtonBox::AcceptRole && GetCtrlId(button) == QoCmd::Ok);
            cancelById = cancelById || (role == QDialogButtonBox::RejectRole && GetCtrlId(button) == QoCmd::Cancel);
        }
        // The two signals are cut separately: a box with an OK id but no Cancel id keeps its
        // rejected signal.
        if (okById)
            disconnect(box, &QDialogButtonBox::accepted, this, nullptr);
        if (cancelById)
            disconnect(box, &QDialogButtonBox::rejected, this, nullptr);
    }
    SetupToolTips(0);
    SetLabelBuddies(this);
}

bool CQoDlg::event(QEvent* e)
{
    if (e->type() == QEvent::EnterWhatsThisMode) {
        ShowContextHelpForDialog();
        return true;
    }
    return QDialog::event(e);
}

void CQoDlg::keyPressEvent(QKeyEvent* e)
{
    // The keypad flag is masked out, so keypad keys compare equal to Qt::NoModifier.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            break;
        e->accept();
        // m_defaultId decides what Enter means: move on through OnEnterKey, or press that button.
        if (m_defaultId == QoCmd::NextControl)
            OnEnterKey();
        else
            pressButton(m_defaultId);
        return;
    case Qt::Key_F1:
        e->accept();
        OnCommand(mods == Qt::ShiftModifier ? QoCmd::ContextHelp : QoCmd::Help);
        return;
    case Qt::Key_F12:
        if (mods == Qt::NoModifier || mods == Qt::ControlModifier || mods == Qt::ShiftModifier) {
            e->accept();
            OnCommand(mods == Qt::ControlModifier ? QoCmd::InterestCalculator
                          : mods == Qt::ShiftModifier ? QoCmd::IncomeTaxCalculator
                                                      : QoCmd::Calculator);
            return;
        }
        break;
    case Qt::Key_PageUp:
        ForwardToImageShow(QoCmd::PreviousPage);
        break;
    case Qt::Key_PageDown:
        ForwardToImageShow(QoCmd::NextPage);
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

void CQoDlg::contextMenuEvent(QContextMenuEvent* e)
{
    std::unique_ptr<QMenu> menu = PrepareContextMenu();
    QAction* chosen = menu->exec(e->globalPos());
    if (const int id = CommandIdOf(chosen))
        OnCommand(id);
    e->accept();
}

void CQoDlg::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Dialogs laid out by hand (no Qt layout) scale their controls with the window.
    if (!layout() && !m_initialRect.isEmpty() && IsResizable() && !(windowState() & Qt::WindowMinimized)) {
        // Scaling starts from the recorded rectangles each time, not from the current ones, so
        // rounding does not build up over many resizes.
        const QRect now = geometry();
        for (int i = 0; i < m_children.size(); ++i) {
            if (m_children.at(i))
                m_children.at(i)->setGeometry(ScaleRect(m_childRects.at(i), m_initialRect, now));
        }
    }
    if (m_repaintOnResize)
        update();
}

void CQoDlg::hideEvent(QHideEvent* e)
{
    // A spontaneous hide comes from the window system, as when minimising, and is not a close.
    if (!e->spontaneous() && m_placementRestored)
        SaveWindowPlacement();
    QDialog::hideEvent(e);
}

void CQoDlg::restorePlacement()
{
    QString name;
    if (!GetRectValueName(&name))
        return;
    ensurePolished();
    // A size set explicitly is kept; otherwise the dialog takes the size its contents ask for,
    // after ensurePolished has applied the style.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    m_initialRect = geometry();
    if (!layout()) {
        for (QObject* obj : children()) {
            if (!obj->isWidgetType())
                continue;
            auto* w = static_cast<QWidget*>(obj);
            // Owned windows have their own place on the screen and must not scale with this one.
            if (w->isWindow())
                continue;
            m_children.append(w);
            m_childRects.append(w->geometry());
        }
    }
    // The window may not be made smaller than it was designed.
    setMinimumSize(minimumSize().expandedTo(m_initialRect.size()));

    const QString value = readSetting(name);
    if (value == QLatin1String("Maximize")) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // A stored 200x100 for a dialog first laid out at 400x300 opens at 400x300, as Qt keeps the
    // geometry within the minimum size set above.
    const QRect rect = RectFromPlacementText(value);
    if (rect.isValid() && !rect.isEmpty())
        setGeometry(rect);
}

void CQoDlg::pressButton(int id)
{
    if (id == QoCmd::Ok) {
        OnOK();
        return;
    }
    if (id == QoCmd::Cancel) {
        reject();
        return;
    }
    // click() reaches OnCommand through the connection made in OnInitDialog. A disabled or hidden
    // button swallows the key, and an id with no button is sent as a command directly.
    auto* button = qobject_cast<QAbstractButton*>(FindCtrl(this, id));
    if (button && button->isEnabled() && button->isVisible())
        button->click();
    else if (!button)
        OnCommand(id);
}
