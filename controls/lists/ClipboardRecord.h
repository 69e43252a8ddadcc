#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class CQodbs;
class QWidget;

// The private clipboard record shared by trees, lists and list views: a header line, then one
// line per copied text, each ended by "\n". The header is the data file's kind digit (0 local,
// 1 server), "剪切" or "复制", the data file's non-secret identity, and a tab. The field after
// the tab once held the database password; it is always written empty and never read.

// The default private format of trees and lists.
inline constexpr int kQoClipboardFormat = 512;

// The clipboard type under which records of the format travel.
QString ClipboardMimeType(int format);
bool ClipboardHasFormat(int format);

// "0复制\t" and the like; without an open connection the kind is 0 and the identity empty.
QString BuildClipboardHeader(const CQodbs* db, bool cut);

// What a header tells: whether the record is a cut, whether it comes from the current data file,
// and, when it does not, the other data file opened through the ordinary login.
struct QoClipboardSource {
    bool cut = false;
    int sameDb = 0;
    std::shared_ptr<CQodbs> other;
};

enum class QoHeaderResult { Accepted, Malformed, LoginRefused };

// Reads a header line (without its "\n"). A header of another data file is accepted only when
// that file could be opened through the ordinary login.
QoHeaderResult ParseClipboardHeader(const QString& header, const CQodbs* current, QWidget* parent,
                                    QoClipboardSource& source);

// Empties the clipboard and puts the header and the lines on it under the format.
void CopyLinesToClipboard(const CQodbs* db, int format, const QStringList& lines, bool cut);

// Reads a record of the format from the clipboard into lines (text after the last "\n" is
// ignored). Returns the number of lines; 0 when there is no record. A record that is not ours,
// or whose data file cannot be opened, is refused as a whole with a message. A cut is taken off
// the clipboard once read, so it can be pasted once.
int ReadClipboardLines(QWidget* window, int format, const CQodbs* db, QStringList& lines, QoClipboardSource& source);

// Cut, copy and paste of a control whose items travel as a record of the private clipboard:
// lists and trees take the commands from here and say which texts go (GetCopyTexts) and what
// a paste does with the lines read (InsertPastedItems). Each command runs only while the
// control enables it.
class CQoClipboardItems {
public:
    virtual ~CQoClipboardItems() = default;

    virtual int GetClipboardFormat() { return kQoClipboardFormat; }
    virtual int GetCopyTexts(QStringList& texts) = 0;
    virtual void CopyItems(bool cut);
    virtual int PasteItems(QStringList& lines, QoClipboardSource& source);
    virtual void InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb) {}
    virtual void OnEditCut();
    virtual void OnEditCopy();
    virtual void OnEditPaste();

    // What the control itself answers: whether a command is enabled, its data file.
    virtual int IsCmdEnabled(int commandId) = 0;
    virtual CQodbs* Db() const = 0;
};
