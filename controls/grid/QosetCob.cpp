/*
 * An editable combo for picking records by code, together with the button that opens a picker
 * dialog for it. Hooks shared by the whole program do the lookups: one lists matching rows, one
 * resolves codes to names and one runs the dialog. Typing goes through onEditChange to FillList,
 * while a chosen item, a picker result or leaving the field ends in SelectCode, which updates the
 * record, shows the names and notifies the owner. Attach must come first; without it the list
 * stays empty and SelectCode only notifies.
 */
#include "controls/grid/QosetCob.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/QoDlg.h"
#include "controls/lists/OwnerRecord.h"
#include "foundation/util/ReplaceTrim.h"
#include "foundation/util/TextPieces.h"
#include "foundation/util/TextRoutines.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

QoCodePickerHooks& hooks()
{
    static QoCodePickerHooks h;
    return h;
}

QString trimmedText(const QString& text)
{
    return TrimChars(text, kQoWhiteSpace);
}

} // namespace

// Hands back the previous hooks, so a caller can install its own for a while and then restore
// them.
QoCodePickerHooks SetQoCodePickerHooks(QoCodePickerHooks h)
{
    QoCodePickerHooks old = hooks();
    hooks() = std::move(h);
    return old;
}

const QoCodePickerHooks& GetQoCodePickerHooks() { return hooks(); }

CQosetCob::CQosetCob(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // The list offers records; a text typed is never added to it, nor completed in place.
    setInsertPolicy(QComboBox::NoInsert);
    // The completer works on the combo's own model, so whatever FillList puts there shows at once.
    // It is unfiltered because the listing hook has already chosen the rows.
    setCompleter(nullptr);
    // While the operator types, the matching records show in a list that leaves the keys to
    // the edit.
    m_typing = new QCompleter(model(), this);
    m_typing->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_typing->setWidget(lineEdit());
    connect(m_typing, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& item) { onItemChosen(item); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { onEditChange(); });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0)
            onItemChosen(itemText(index));
    });
    lineEdit()->installEventFilter(this);
}

CQosetCob::~CQosetCob() { delete m_picker.data(); }

// Can be called again to switch tables: the text typed is kept, but listed items are dropped. The
// combo takes ownership of the picker and deletes a different earlier one.
void CQosetCob::Attach(CQodbs* db, int nTab, const CQords& table, QDialog* picker, CQosetBtn* button,
                       QWidget* nameWindow, int option1, int option2, int option3, bool branch)
{
    const QString text = currentText();
    clear();
    setEditText(text);
    if (picker != m_picker) {
        delete m_picker.data();
        m_picker = picker;
        // Passing the window flags keeps the picker a separate window; setParent without them
        // would embed it in the combo.
        if (m_picker)
            m_picker->setParent(this, m_picker->windowFlags());
    }
    m_db = db;
    m_tab = nTab;
    m_table = table;
    m_selected = table;
    m_attached = true;
    m_button = button;
    m_nameWindow = nameWindow;
    m_options[0] = option1;
    m_options[1] = option2;
    m_options[2] = option3;
    m_branch = branch && table.UsesHierarchy(nTab);
    if (m_button) {
        m_button->SetLinkedPicker(this);
        m_button->setEnabled(isEnabled());
    }
}

// Listed items were fetched under the old condition, so they are dropped; showPopup refills an
// empty list.
void CQosetCob::SetCondition(const QString& condition)
{
    const QString text = currentText();
    clear();
    setEditText(text);
    m_condition = condition;
}

QString CQosetCob::GetTypedCode() const { return GetLeadingToken(trimmedText(currentText())); }

QString CQosetCob::OwnerUnit() const { return FindOwnerRecord(this).unitCode; }

CQosetBtn* CQosetCob::Button() const { return m_button; }

void CQosetCob::setShownText(const QString& text)
{
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(text);
}

// Lists the records matching the whole text and returns their number, 0 when the hook reports
// failure. Text and cursor are saved first, because clearing and adding items rewrites the edit in
// the middle of typing.
int CQosetCob::FillList()
{
    const QString text = currentText();
    const int cursor = lineEdit()->cursorPosition();
    {
        // Items come and go without touching the text typed.
        const QSignalBlocker block(this);
        clear();
        if (currentText() != text)
            setShownText(text);
    }
    if (!m_attached || !hooks().listRows)
        return 0;
    QStringList items;
    bool found = false;
    // The whole text counts: a name part is not cut at its first Chinese character.
    CQords table = m_table;
    if (hooks().listRows(m_db, table, m_tab, OwnerUnit(), text, m_condition, items, &found) < 0)
        items.clear();
    m_table = table;
    m_found = found;
    if (found)
        m_selected = m_table;
    {
        const QSignalBlocker block(this);
        addItems(items);
        // The first item becomes current on its own; the text stays as typed.
        if (currentText() != text)
            setShownText(text);
        lineEdit()->setCursorPosition(cursor);
    }
    return int(items.size());
}

// Resolves the given code, or the typed one when given is null. m_table takes the outcome either
// way, but m_selected changes only on success and so keeps the last record found. Without a
// resolving hook the code is stored and the result is false.
bool CQosetCob::SelectCode(const QString* given)
{
    if (!m_attached) {
        notifyOwner(true);
        return true;
    }
    const QString codes = given ? *given : GetTypedCode();
    QString names;
    bool found = false;
    CQords table = m_table;
    if (hooks().resolveCodes) {
        found = hooks().resolveCodes(m_db, table, m_tab, OwnerUnit(), codes, m_branch, names);
    } else {
        table.InitSchema();
        table.SetCode(codes);
    }
    names = TrimRightChars(names, QStringLiteral("/\\"));
    m_table = table;
    m_found = found;
    if (found)
        m_selected = m_table;
    // With a name window the names go there and typed text is left alone, which matters because
    // onEditChange comes here on each keystroke. Without one the edit shows code and names
    // together, trimmed so that an empty name leaves no trailing blank.
    if (m_nameWindow) {
        if (given)
            setShownText(codes);
        m_nameWindow->setProperty("text", names);
    } else {
        setShownText(trimmedText(codes + u' ' + names));
    }
    notifyOwner(true);
    return found;
}

// The signal marks a finished lookup, successful or not; the command goes out for plain typing
// too, but only to a direct parent that is a CQoDlg and only with a positive id.
void CQosetCob::notifyOwner(bool resolved)
{
    if (resolved)
        emit codeSelected();
    const int id = GetCtrlId(this);
    if (id <= 0)
        return;
    if (auto* owner = qobject_cast<CQoDlg*>(parentWidget()))
        owner->OnCommand(id);
}

void CQosetCob::onEditChange()
{
    // Remembered so that closing the list without a choice restores the latest typing.
    m_cancelText = currentText();
    FillList();
    if (count() > 0 && !m_typing->popup()->isVisible())
        m_typing->complete();
    else if (count() == 0)
        m_typing->popup()->hide();
    if (m_nameWindow)
        SelectCode(nullptr);
    else
        notifyOwner(false);
}

void CQosetCob::onItemChosen(const QString& item)
{
    m_confirmed = true;
    // The code is the first word of a list item; passing it explicitly makes SelectCode replace
    // the partly typed text.
    const QString code = GetFirstWord(item);
    SelectCode(&code);
}

void CQosetCob::showPopup()
{
    if (count() == 0)
        FillList();
    m_cancelText = currentText();
    QComboBox::showPopup();
}

void CQosetCob::hidePopup()
{
    // A choice is taken after the list has closed; until then the list was cancelled and the
    // text typed before it opened comes back.
    const bool wasShown = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (wasShown) {
        m_confirmed = false;
        setShownText(m_cancelText);
    }
}

// The button and a double click in the edit both arrive here. A cancelled picker changes nothing,
// and the focus returns to the field either way.
void CQosetCob::OpenPicker()
{
    if (isEnabled() && m_picker && hooks().runPicker) {
        QString chosen;
        if (hooks().runPicker(m_picker, m_tab, GetTypedCode(), chosen))
            SelectCode(&chosen);
    }
    setFocus();
}

void CQosetCob::keyPressEvent(QKeyEvent* e)
{
    // The arrow keys open the list, as F4 does.
    if ((e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && !(e->modifiers() & Qt::AltModifier)) {
        // The base class would step through the items on an arrow key; here the key is consumed
        // even when the list is already open.
        if (!view()->isVisible())
            showPopup();
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void CQosetCob::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    // A list opening or another window coming up is not leaving the field.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        SelectCode(nullptr);
}

// Qt also sends this event when a parent is enabled or disabled, so the button follows the combo
// in that case too.
void CQosetCob::changeEvent(QEvent* e)
{
    QComboBox::changeEvent(e);
    if (e->type() == QEvent::EnabledChange && m_button)
        m_button->setEnabled(isEnabled());
}

bool CQosetCob::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == lineEdit() && e->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            OpenPicker();
            // Consuming the double click keeps the edit from selecting a word under the picker.
            return true;
        }
    }
    return QComboBox::eventFilter(watched, e);
}

CQosetBtn::CQosetBtn(QWidget* parent) : QPushButton(QString(QChar(0x2026)), parent)
{
    // Taking the focus would make the combo lose it and run SelectCode on half-typed text before
    // the picker opens.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_picker)
            m_picker->OpenPicker();
    });
}
