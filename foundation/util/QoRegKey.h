#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// Where a key lives. The current user's keys are the program's settings (QSettings, INI
// format, organisation "verolan"); the machine-wide keys have no counterpart on this
// platform, so nothing is read from or written to them.
enum class QoRegRoot { CurrentUser, ClassesRoot, LocalMachine };

// Result codes of CQoRegKey::Open and CQoRegKey::QueryString (0 is success).
enum QoRegResult { QoRegOk = 0, QoRegNotFound = 2, QoRegNotOpen = 6 };

// The one class through which the program keeps its settings: text values in keys.
//
// Key paths are written as in the registry, with "\" (or "/") between keys. A path that begins
// with "Software\verolan" names the same key without that beginning, since the settings file
// is the organisation's own. Value names are single names: "/" and "\" in them stay part of the
// name. Every value is text; integers are written as decimal text and read back leniently.
class CQoRegKey {
public:
    CQoRegKey();
    virtual ~CQoRegKey();
    CQoRegKey(const CQoRegKey&) = delete;
    CQoRegKey& operator=(const CQoRegKey&) = delete;

    // Opens an existing key for QueryString. Returns QoRegOk or QoRegNotFound.
    int Open(QoRegRoot root, const QString& subKey);
    void Close();
    bool IsOpen() const;

    // Reads a value of the open key, cut at its first NUL. Returns QoRegOk, QoRegNotFound or
    // QoRegNotOpen.
    int QueryString(const QString& valueName, QString& text);

    // Reads root\subKey's value; on any failure text is emptied and the result is false.
    bool ReadString(QoRegRoot root, const QString& subKey, const QString& valueName, QString& text);
    // Stores the text unless the value already holds exactly that text (then nothing is
    // written); the key is created when missing. True when the value holds the text.
    bool WriteString(QoRegRoot root, const QString& subKey, const QString& valueName, const QString& text);

    // Under the current user. When the value exists, *value gets its integer value (a text that
    // is not a number gives 0) and the result is true; otherwise *value keeps the caller's
    // default and the result is false.
    bool ReadInt(const QString& subKey, const QString& valueName, int* value);
    // Writes the value as "%d" text under the current user.
    bool WriteInt(const QString& subKey, const QString& valueName, int value);

    // The names of the key's direct subkeys. False when the key does not exist.
    bool EnumSubKeys(QoRegRoot root, const QString& subKey, QStringList& names);
    // The names and texts of the key's values, in step. sortMode 0 keeps the stored order,
    // 1 orders by name (UTF-16 code units), 2 by the integer value of the name.
    bool EnumValueNames(QoRegRoot root, const QString& subKey, QStringList& names, QStringList& values,
                        int sortMode = 0);

    bool DeleteValue(QoRegRoot root, const QString& subKey, const QString& valueName);
    // Deletes every value of the key (its subkeys stay). True when every deletion succeeded.
    bool DeleteAllValues(QoRegRoot root, const QString& subKey);
    // Deletes the key with everything below it. The root itself is never deleted.
    bool DeleteKeyTree(QoRegRoot root, const QString& subKey);

private:
    std::unique_ptr<QSettings> m_settings;
    QString m_group;
};
