/*
 * Carries copied items between controls and data files as one UTF-8 text under a clipboard type
 * numbered by format. Copying puts a header naming the source data file before the lines; pasting
 * checks that header first, logs in to the source when it is not the current file, and only then
 * splits the lines. CQoClipboardItems runs both behind the control's command checks and passes the
 * lines and the source connection to InsertPastedItems.
 */
#include "controls/lists/ClipboardRecord.h"

#include "controls/app/CommandIds.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/util/MessageSink.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
const QString kCutWord = QStringLiteral("剪切");
const QString kCopyWord = QStringLiteral("复制");
} // namespace

QString ClipboardMimeType(int format)
{
    return QStringLiteral("application/x-qolt-record-%1").arg(format);
}

bool ClipboardHasFormat(int format)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(ClipboardMimeType(format));
}

QString BuildClipboardHeader(const CQodbs* db, bool cut)
{
    const QString word = cut ? kCutWord : kCopyWord;
    if (!IsDataFileOpen(db))
        return QStringLiteral("0") + word + QLatin1Char('\t');
    return QString::number(DataFileKind(db)) + word + DataFileIdentity(db) + QLatin1Char('\t');
}

QoHeaderResult ParseClipboardHeader(const QString& header, const CQodbs* current, QWidget* parent,
                                    QoClipboardSource& source)
{
    source = QoClipboardSource();
    // Ensures that the kind character and the two-character word exist; the identity runs from
    // index 3 to the tab, or to the end without one.
    if (header.size() < 3)
        return QoHeaderResult::Malformed;
    const QChar kindChar = header.at(0);
    if (kindChar != QLatin1Char('0') && kindChar != QLatin1Char('1'))
        return QoHeaderResult::Malformed;
    const QString word = header.mid(1, 2);
    if (word != kCutWord && word != kCopyWord)
        return QoHeaderResult::Malformed;
    const int tab = header.indexOf(QLatin1Char('\t'), 3);
    const QString identity = tab < 0 ? header.mid(3) : header.mid(3, tab - 3);
    // A header built without an open data file has an empty identity and is refused here.
    if (identity.isEmpty())
        return QoHeaderResult::Malformed;
    const int kind = kindChar.digitValue();
    source.cut = word == kCutWord;
    // Kind and identity must both match, letter case aside, to paste through the current
    // connection; otherwise a login is attempted.
    if (IsDataFileOpen(current) && DataFileKind(current) == kind
        && DataFileIdentity(current).compare(identity, Qt::CaseInsensitive) == 0) {
        source.sameDb = 1;
        return QoHeaderResult::Accepted;
    }
    source.other = LoginToDataFile(kind, identity, parent);
    return source.other ? QoHeaderResult::Accepted : QoHeaderResult::LoginRefused;
}

void CopyLinesToClipboard(const CQodbs* db, int format, const QStringList& lines, bool cut)
{
    QString text = BuildClipboardHeader(db, cut) + QLatin1Char('\n');
    // A line must not contain a line feed itself, or it would be read back as two.
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    // The clipboard takes ownership in setMimeData, so data is not deleted here.
    auto* data = new QMimeData;
    data->setData(ClipboardMimeType(format), text.toUtf8());
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setMimeData(data);
}

int ReadClipboardLines(QWidget* window, int format, const CQodbs* db, QStringList& lines, QoClipboardSource& source)
{
    lines.clear();
    source = QoClipboardSource();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(ClipboardMimeType(format)))
        return 0;
    const QString text = QString::fromUtf8(data->data(ClipboardMimeType(format)));
    const int headerEnd = text.indexOf(QLatin1Char('\n'));
    const QString header = headerEnd < 0 ? text : text.left(headerEnd);
    switch (ParseClipboardHeader(header, db, window, source)) {
    case QoHeaderResult::Accepted:
        break;
    case QoHeaderResult::Malformed:
        QoShowMessage(QStringLiteral("剪贴板中的内容不是本系统的记录，不能粘贴！"), QoMsgKind::Error);
        return 0;
    case QoHeaderResult::LoginRefused:
        QoShowMessage(QStringLiteral("没有登录来源数据文件，不能粘贴！"), QoMsgKind::Error);
        return 0;
    }
    // With "H\na\nb\nc" the header ends at 1 and start is 2; the loop takes a and b and leaves c,
    // which has no line feed after it.
    int start = headerEnd + 1;
    for (int end = text.indexOf(QLatin1Char('\n'), start); headerEnd >= 0 && end >= 0;
         end = text.indexOf(QLatin1Char('\n'), start)) {
        lines << text.mid(start, end - start);
        start = end + 1;
    }
    // Refused records have returned above, so their cut stays on the clipboard for another try.
    if (source.cut)
        QGuiApplication::clipboard()->clear();
    return int(lines.size());
}

// ----------------------------------------------------------------------------- the commands

void CQoClipboardItems::CopyItems(bool cut)
{
    QStringList texts;
    GetCopyTexts(texts);
    CopyLinesToClipboard(Db(), GetClipboardFormat(), texts, cut);
}

int CQoClipboardItems::PasteItems(QStringList& lines, QoClipboardSource& source)
{
    // This class is not a widget; the cast finds the control's QWidget side and gives null if it
    // has none.
    return ReadClipboardLines(dynamic_cast<QWidget*>(this), GetClipboardFormat(), Db(), lines, source);
}

void CQoClipboardItems::OnEditCut()
{
    if (IsCmdEnabled(QoCmd::Cut))
        CopyItems(true);
}

void CQoClipboardItems::OnEditCopy()
{
    if (IsCmdEnabled(QoCmd::Copy))
        CopyItems(false);
}

void CQoClipboardItems::OnEditPaste()
{
    if (!IsCmdEnabled(QoCmd::Paste))
        return;
    QStringList lines;
    // Holds the shared pointer to another data file's connection, which keeps the raw pointer
    // given to InsertPastedItems valid during that call.
    QoClipboardSource source;
    if (PasteItems(lines, source) > 0)
        InsertPastedItems(lines, source.cut, source.sameDb, source.sameDb ? Db() : source.other.get());
}
