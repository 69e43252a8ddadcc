/*
 * Serves registry-style calls for opening, reading, writing, listing and deleting from an INI
 * settings file of the current user. Key paths go through settingsGroup and value names through
 * encodeValueName, joinKey puts the two together, and listing decodes the names again. Open,
 * QueryString and the listing methods share m_settings and m_group. ReadString, WriteString and
 * the listing methods reopen and close that state themselves, so a key the caller had open is
 * closed afterwards. Writes and deletions work on a settings object of their own and end with
 * synced, which tells whether the change was stored.
 */
#include "foundation/util/QoRegKey.h"

#include "foundation/util/NumberText.h"

#include <QSettings>
#include <QVariant>

#include <utility>

namespace {

// Each call makes a new object that the caller owns. With an organisation but no application name,
// QSettings uses one file for the whole organisation.
std::unique_ptr<QSettings> userSettings()
{
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("verolan"));
    // System-wide files would show values that can be neither changed nor deleted here.
    settings->setFallbacksEnabled(false);
    return settings;
}

// The settings group of a key path: "\" read as "/", empty levels dropped, and the
// organisation's own "Software\verolan" left out because the settings file is the organisation's.
QString settingsGroup(const QString& subKey)
{
    // "Software\verolan\Forms\Main" splits into four levels, loses the first two and gives
    // "Forms/Main"; "Software\verolan" alone gives an empty group, the top of the file. Both
    // levels must match, so "Software\Other" stays "Software/Other".
    QString path = subKey;
    path.replace(u'\\', u'/');
    QStringList levels = path.split(u'/', Qt::SkipEmptyParts);
    if (levels.size() >= 2 && levels.at(0).compare(u"Software", Qt::CaseInsensitive) == 0
        && levels.at(1).compare(u"verolan", Qt::CaseInsensitive) == 0)
        levels.remove(0, 2);
    return levels.join(u'/');
}

// QSettings takes "/" in a key as a group separator and refuses an empty key, while a value
// name may hold any character and the unnamed value is a value like the others. So "%", "/"
// and "\" are written as %25, %2F and %5C, the unnamed value as "@" and a value named "@" as %40.
QString encodeValueName(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("@");
    if (name == u"@")
        return QStringLiteral("%40");
    QString out;
    out.reserve(name.size());
    for (const QChar ch : name) {
        // "%" is escaped as well so that a name that looks like an escape survives: "%2F" is
        // stored as "%252F" and does not come back as "/".
        if (ch == u'%')
            out += u"%25";
        else if (ch == u'/')
            out += u"%2F";
        else if (ch == u'\\')
            out += u"%5C";
        else
            out += ch;
    }
    return out;
}

// Reverses encodeValueName in one pass: in "a%2Fb" the code at index 1 gives "/" and i skips its
// two digits, leaving "a/b". Decoded characters are not looked at again, so "%252F" gives "%2F".
// An unknown or cut-off code such as "%7A" or "%4" is kept as it stands.
QString decodeValueName(const QString& key)
{
    if (key == u"@")
        return {};
    QString out;
    out.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (key.at(i) == u'%' && i + 2 < key.size()) {
            const QString code = key.mid(i + 1, 2).toUpper();
            const QChar decoded = code == u"25" ? QChar(u'%')
                : code == u"2F"                 ? QChar(u'/')
                : code == u"5C"                 ? QChar(u'\\')
                : code == u"40"                 ? QChar(u'@')
                                                : QChar();
            if (!decoded.isNull()) {
                out += decoded;
                i += 2;
                continue;
            }
        }
        out += key.at(i);
    }
    return out;
}

QString joinKey(const QString& group, const QString& key)
{
    return group.isEmpty() ? key : group + u'/' + key;
}

// QSettings stores no empty groups, so a key exists only through a value or subkey in it. The top
// of the file counts as existing even when it holds nothing.
bool groupExists(QSettings& settings, const QString& group)
{
    if (group.isEmpty())
        return true;
    settings.beginGroup(group);
    const bool exists = !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
    settings.endGroup();
    return exists;
}

// The names come back still encoded, ready for joinKey; they must not be encoded a second time.
QStringList childKeysOf(QSettings& settings, const QString& group)
{
    settings.beginGroup(group);
    const QStringList keys = settings.childKeys();
    settings.endGroup();
    return keys;
}

// QSettings::remove takes the settings below a key along with it; a value that shares its name
// with a subkey must go alone, so whatever lies below is put back.
void removeValueOnly(QSettings& settings, const QString& key)
{
    // The values below must be read before the remove, which would take them along. Both lists are
    // relative to the same group, so they can be written back by index.
    settings.beginGroup(key);
    const QStringList below = settings.allKeys();
    QVariantList kept;
    for (const QString& k : below)
        kept << settings.value(k);
    settings.endGroup();
    settings.remove(key);
    if (below.isEmpty())
        return;
    settings.beginGroup(key);
    for (qsizetype i = 0; i < below.size(); ++i)
        settings.setValue(below.at(i), kept.at(i));
    settings.endGroup();
}

// Writes pending changes out now, because the QSettings destructor would do so without a way to
// report an error.
bool synced(QSettings& settings)
{
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

CQoRegKey::CQoRegKey() = default;

CQoRegKey::~CQoRegKey()
{
    Close();
}

int CQoRegKey::Open(QoRegRoot root, const QString& subKey)
{
    // The old key is closed first, so a failed Open leaves the object closed and not on the
    // previous key.
    Close();
    if (root != QoRegRoot::CurrentUser)
        return QoRegNotFound;
    auto settings = userSettings();
    const QString group = settingsGroup(subKey);
    if (!groupExists(*settings, group))
        return QoRegNotFound;
    m_settings = std::move(settings);
    m_group = group;
    return QoRegOk;
}

void CQoRegKey::Close()
{
    m_settings.reset();
    m_group.clear();
}

bool CQoRegKey::IsOpen() const
{
    return m_settings != nullptr;
}

int CQoRegKey::QueryString(const QString& valueName, QString& text)
{
    if (!m_settings)
        return QoRegNotOpen;
    // On either failure text is left untouched; ReadString relies on the code returned here to
    // empty it.
    const QVariant value = m_settings->value(joinKey(m_group, encodeValueName(valueName)));
    if (!value.isValid())
        return QoRegNotFound;
    text = value.toString();
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return QoRegOk;
}

bool CQoRegKey::ReadString(QoRegRoot root, const QString& subKey, const QString& valueName, QString& text)
{
    int rc = Open(root, subKey);
    if (rc == QoRegOk)
        rc = QueryString(valueName, text);
    Close();
    if (rc != QoRegOk)
        text.clear();
    return rc == QoRegOk;
}

bool CQoRegKey::WriteString(QoRegRoot root, const QString& subKey, const QString& valueName, const QString& text)
{
    QString current;
    // A missing value makes ReadString fail, so an empty text is still written when there is no
    // value yet, and skipped only when an empty one is stored.
    if (ReadString(root, subKey, valueName, current) && current == text)
        return true;
    if (root != QoRegRoot::CurrentUser)
        return false;
    auto settings = userSettings();
    settings->setValue(joinKey(settingsGroup(subKey), encodeValueName(valueName)), text);
    return synced(*settings);
}

bool CQoRegKey::ReadInt(const QString& subKey, const QString& valueName, int* value)
{
    QString text;
    if (!ReadString(QoRegRoot::CurrentUser, subKey, valueName, text))
        return false;
    // A null pointer is accepted, which makes the call a plain test for the value's existence.
    if (value)
        *value = StrToInt(text);
    return true;
}

bool CQoRegKey::WriteInt(const QString& subKey, const QString& valueName, int value)
{
    return WriteString(QoRegRoot::CurrentUser, subKey, valueName, QString::number(value));
}

bool CQoRegKey::EnumSubKeys(QoRegRoot root, const QString& subKey, QStringList& names)
{
    names.clear();
    if (Open(root, subKey) != QoRegOk)
        return false;
    m_settings->beginGroup(m_group);
    names = m_settings->childGroups();
    m_settings->endGroup();
    Close();
    return true;
}

bool CQoRegKey::EnumValueNames(QoRegRoot root, const QString& subKey, QStringList& names, QStringList& values,
                               int sortMode)
{
    names.clear();
    values.clear();
    if (Open(root, subKey) != QoRegOk)
        return false;
    bool ok = true;
    for (const QString& key : childKeysOf(*m_settings, m_group)) {
        // key comes from childKeysOf in its stored form, so it is joined as it is and decoded only
        // for the caller's list.
        const QVariant value = m_settings->value(joinKey(m_group, key));
        if (!value.isValid()) {
            ok = false;
            break;
        }
        names << decodeValueName(key);
        values << value.toString();
    }
    Close();

    // True only when a must come after b; equal items are not swapped. For the names "10", "9" and
    // "2", mode 1 gives "10", "2", "9" and mode 2 gives "2", "9", "10".
    const auto outOfOrder = [sortMode](const QString& a, const QString& b) {
        if (sortMode == 1)
            return a > b;
        return StrToInt(a) > StrToInt(b);
    };
    if (sortMode == 1 || sortMode == 2) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            for (qsizetype j = i + 1; j < names.size(); ++j) {
                if (outOfOrder(names.at(i), names.at(j))) {
                    // Both lists get the same swap, so values.at(i) keeps belonging to
                    // names.at(i).
                    names.swapItemsAt(i, j);
                    values.swapItemsAt(i, j);
                }
            }
        }
    }
    return ok;
}

bool CQoRegKey::DeleteValue(QoRegRoot root, const QString& subKey, const QString& valueName)
{
    if (root != QoRegRoot::CurrentUser)
        return false;
    auto settings = userSettings();
    const QString key = joinKey(settingsGroup(subKey), encodeValueName(valueName));
    // Deleting a value that does not exist counts as failure.
    if (!settings->contains(key))
        return false;
    removeValueOnly(*settings, key);
    return synced(*settings);
}

bool CQoRegKey::DeleteAllValues(QoRegRoot root, const QString& subKey)
{
    if (root != QoRegRoot::CurrentUser)
        return false;
    auto settings = userSettings();
    const QString group = settingsGroup(subKey);
    if (!groupExists(*settings, group))
        return false;
    // The list is a copy taken before the first removal, so deleting does not disturb the loop.
    for (const QString& key : childKeysOf(*settings, group))
        removeValueOnly(*settings, joinKey(group, key));
    return synced(*settings);
}

bool CQoRegKey::DeleteKeyTree(QoRegRoot root, const QString& subKey)
{
    if (root != QoRegRoot::CurrentUser)
        return false;
    const QString group = settingsGroup(subKey);
    // An empty group is the whole settings file.
    if (group.isEmpty())
        return false;
    // A key without values and subkeys does not exist in the settings file, so the subkeys
    // are listed before the values go.
    QStringList children;
    if (!EnumSubKeys(root, subKey, children))
        return false;
    bool ok = DeleteAllValues(root, subKey);
    // The recursive call stands before "&& ok" so that the remaining subkeys are still deleted
    // after one has failed.
    for (const QString& child : std::as_const(children))
        ok = DeleteKeyTree(root, subKey + u'\\' + child) && ok;
    auto settings = userSettings();
    settings->remove(group);
    return synced(*settings) && ok;
}
