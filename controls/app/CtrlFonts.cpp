/*
 * Keeps a control's font and colours in the current user's settings, under a key built from the
 * control's kind and id, and puts them back on the control. The two loading functions take the
 * same path: find a starting value, lay the stored one over it, let the user change it when asked,
 * store the choice, then apply it. Both leave early when there is nothing stored to apply or the
 * user cancels. Colours are applied to trees and lists alone.
 */
#include "controls/app/CtrlFonts.h"

#include "controls/app/CtrlIds.h"
#include "controls/app/UiPrompts.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoRegKey.h"

#include <QApplication>
#include <QDialog>
#include <QListView>
#include <QTableView>
#include <QTreeView>

namespace {

QString readValue(const QString& key, const QString& name)
{
    QString text;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, key, name, text);
    return text;
}
// Tells a stored value from a missing one, which readValue cannot do because it drops the status
// and returns only the text.
bool hasValue(const QString& key, const QString& name)
{
    CQoRegKey reg;
    QString text;
    return reg.Open(QoRegRoot::CurrentUser, key) == QoRegOk && reg.QueryString(name, text) == QoRegOk;
}
void writeValue(const QString& key, const QString& name, const QString& value)
{
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, key, name, value);
}
void deleteValue(const QString& key, const QString& name)
{
    CQoRegKey().DeleteValue(QoRegRoot::CurrentUser, key, name);
}

bool isTreeOrList(const QWidget* ctrl)
{
    const QString kind = CtrlKindOf(ctrl);
    return kind == QLatin1String("TreeCtrl") || kind == QLatin1String("ListCtrl");
}

QColor systemTextColour()
{
    return QApplication::palette().color(QPalette::Text);
}

// The fields in their stored order, with their value names.
struct Field {
    const char* name;
    int QoLogFont::*member;
};
// ReadRegFont and WriteRegFont both walk this table, so an integer field added here is read and
// written alike. The face name and the colour are not int members and are handled separately in
// both.
constexpr Field kIntFields[] = {
    {"Height", &QoLogFont::height},
    {"Width", &QoLogFont::width},
    {"Escapement", &QoLogFont::escapement},
    {"Orientation", &QoLogFont::orientation},
    {"Weight", &QoLogFont::weight},
    {"Italic", &QoLogFont::italic},
    {"Underline", &QoLogFont::underline},
    {"StrikeOut", &QoLogFont::strikeOut},
    {"CharSet", &QoLogFont::charSet},
    {"OutPrecision", &QoLogFont::outPrecision},
    {"ClipPrecision", &QoLogFont::clipPrecision},
    {"Quality", &QoLogFont::quality},
    {"PitchAndFamily", &QoLogFont::pitchAndFamily},
};

} // namespace

// The declared kind wins over the class. Without one, a QTreeWidget gives "TreeCtrl" because it
// derives from QTreeView, a table view counts as a list, and null or anything else gives "Ctrl".
QString CtrlKindOf(const QWidget* ctrl)
{
    if (!ctrl)
        return QStringLiteral("Ctrl");
    const QString declared = ctrl->property(kQoCtrlKindProperty).toString();
    if (!declared.isEmpty())
        return declared;
    if (qobject_cast<const QTreeView*>(ctrl))
        return QStringLiteral("TreeCtrl");
    if (qobject_cast<const QListView*>(ctrl) || qobject_cast<const QTableView*>(ctrl))
        return QStringLiteral("ListCtrl");
    return QStringLiteral("Ctrl");
}

QString CtrlFontKey(const QWidget* ctrl, int id)
{
    // A tree with id 1005 gets "<app path>\CtrlFont\TreeCtrl\1005".
    return QStringLiteral("%1\\CtrlFont\\%2\\%3").arg(GetAppRegPath(), CtrlKindOf(ctrl)).arg(id);
}

int ReadRegFont(const QString& key, QoLogFont* font, QColor* colour)
{
    QStringList names;
    QStringList texts;
    CQoRegKey().EnumValueNames(QoRegRoot::CurrentUser, key, names, texts);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        const QString& text = texts.at(i);
        bool known = false;
        for (const Field& field : kIntFields) {
            if (name.compare(QLatin1String(field.name), Qt::CaseInsensitive) == 0) {
                // StrToInt turns the stored text into the field; a null font still marks the name
                // as known, so it is not compared further.
                if (font)
                    font->*field.member = StrToInt(text);
                known = true;
                break;
            }
        }
        if (known)
            continue;
        if (name.compare(QLatin1String("FaceName"), Qt::CaseInsensitive) == 0) {
            // A longer stored name is cut to its first 31 characters.
            if (font)
                font->faceName = text.left(31);
        } else if (name.compare(QLatin1String("Color"), Qt::CaseInsensitive) == 0) {
            if (colour)
                *colour = ColorOfColorRef(StrToInt(text));
        }
    }
    // Counts every value under the key, also names not recognised above. A key that holds only
    // "BkColor" gives 1, so LoadOrChooseCtrlFont goes on and sets the font the control already
    // had.
    return int(names.size());
}

void WriteRegFont(const QString& key, const QoLogFont& defaultFont, const QColor& defaultColour,
                  const QoLogFont& font, const QColor& colour)
{
    for (const Field& field : kIntFields) {
        const QString name = QLatin1String(field.name);
        // With a default weight of 400, a weight of 700 is written as "700"; set back to 400, the
        // value is deleted and a later read leaves that field as the caller filled it.
        if (font.*field.member == defaultFont.*field.member)
            deleteValue(key, name);
        else
            writeValue(key, name, QString::number(font.*field.member));
    }
    if (font.faceName == defaultFont.faceName)
        deleteValue(key, QStringLiteral("FaceName"));
    else
        writeValue(key, QStringLiteral("FaceName"), font.faceName);
    // Compared in the form in which they are stored, so two colours that would be stored alike
    // count as equal.
    if (ColorRefOf(colour) == ColorRefOf(defaultColour))
        deleteValue(key, QStringLiteral("Color"));
    else
        writeValue(key, QStringLiteral("Color"), QString::number(ColorRefOf(colour)));
}

void LoadOrChooseCtrlFont(QWidget* ctrl, int id, bool ask)
{
    if (!ctrl)
        return;
    const QString key = CtrlFontKey(ctrl, id);
    const QWidget* parent = ctrl->parentWidget();
    // Only a dialog that is the direct parent lends its font; a control inside a container, or
    // without a parent, is measured against the application font.
    const QFont defaultFont = qobject_cast<const QDialog*>(parent) ? parent->font() : QApplication::font();
    const QColor defaultColour = systemTextColour();
    const bool treeOrList = isTreeOrList(ctrl);

    // Font and colour must be filled before the read, since ReadRegFont overwrites only what it
    // finds stored.
    QoLogFont current = QoLogFont::FromFont(ctrl->font());
    QColor colour = treeOrList ? ctrl->palette().color(QPalette::Text) : systemTextColour();
    const int stored = ReadRegFont(key, &current, &colour);

    if (!ask) {
        if (stored == 0)
            return;
    } else {
        QFont font = current.ToFont();
        // Cancelling leaves both the settings and the control untouched, even when a stored font
        // was read above.
        if (!QoChooseFont(ctrl, font, colour))
            return;
        // Turned back into fields so that WriteRegFont can compare the choice with the default one
        // by one.
        current = QoLogFont::FromFont(font);
        WriteRegFont(key, QoLogFont::FromFont(defaultFont), defaultColour, current, colour);
    }

    ctrl->setFont(current.ToFont());
    if (treeOrList) {
        QPalette palette = ctrl->palette();
        palette.setColor(QPalette::Text, colour);
        ctrl->setPalette(palette);
    }
}

void LoadOrChooseCtrlBkColor(QWidget* ctrl, int id, bool ask)
{
    if (!ctrl)
        return;
    const QString key = CtrlFontKey(ctrl, id);
    const bool treeOrList = isTreeOrList(ctrl);
    const QColor reference = treeOrList ? ctrl->palette().color(QPalette::Base)
                                        : QApplication::palette().color(QPalette::Base);
    const QString name = QStringLiteral("BkColor");

    QColor colour;
    // A stored colour is taken first. Without one, a plain load leaves the control alone, while
    // asking opens the colour dialog on the reference colour.
    if (hasValue(key, name))
        colour = ColorOfColorRef(StrToInt(readValue(key, name)));
    else if (!ask)
        return;
    else
        colour = reference;

    if (ask) {
        if (!QoChooseColor(ctrl, colour))
            return;
        if (ColorRefOf(colour) == ColorRefOf(reference))
            deleteValue(key, name);
        else
            writeValue(key, name, QString::number(ColorRefOf(colour)));
    }

    if (treeOrList) {
        QPalette palette = ctrl->palette();
        palette.setColor(QPalette::Base, colour);
        ctrl->setPalette(palette);
        if (ask)
            ctrl->update();
    }
}
