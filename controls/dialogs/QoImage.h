#pragma once

#include "controls/app/CommandTarget.h"
#include "foundation/database/CQoList.h"
#include "foundation/records/CBlob.h"
#include "foundation/records/CQords.h"

#include <QGroupBox>
#include <QList>
#include <QString>

#include <functional>

class CQodbs;

// The picture table "QoImage" ("图片"): the attachments of a coded object, one row each,
// numbered from 1 in list order. Values in column order: 0 KNO the owner's code, 1 RN, 2 EXT
// (the upper-case extension without dot), 3 ChImage (the whole file). A table of another
// object's pictures derives and names its own class (and so its own table).
class CQoImageTable : public CQoList {
public:
    explicit CQoImageTable(const QString& className = QStringLiteral("CQoImage"))
        : CQoList(className)
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
};

class CQoImage : public CQords {
public:
    enum { ColCode = 0, ColNumber = 1, ColExtension = 2, ColPicture = 3 };

    CQoImage();
    // A record of a derived picture table.
    explicit CQoImage(const CQoTableClass& tableClass);

    // "Where KNO='code'" (the table keeps no unit).
    QString GetPictureWhere(const QString& unit, const QString& code) const;
    // The object's pictures in their order; the count, -1 on failure.
    int LoadPictures(CQodbs* db, const QString& unit, const QString& code, QList<CQoBlobItem>& out);
    // Every picture of the object; the rows deleted, -1 on failure.
    int DeletePictures(CQodbs* db, const QString& unit, const QString& code);
    // Stores the items that hold bytes under the code, numbered from 1; old rows stay (the
    // caller deletes them first). false on failure.
    bool SavePictures(CQodbs* db, const QString& unit, const QString& code, const QList<CQoBlobItem>& items);
};

// The viewer of an object's pictures, laid over its group box: it pages through the host's
// list, draws a picture stretched (mode 1) or in proportion (4), and, when the host allows
// changes, adds, replaces and deletes pictures read from files. The display mode and the last
// file chosen are kept in the settings ("ImageMode", "ImagePatrh").
class CQoImageShow : public QGroupBox, public CQoCmdTarget {
    Q_OBJECT
public:
    explicit CQoImageShow(const QString& title = QString(), QWidget* parent = nullptr);
    ~CQoImageShow() override;

    // The host's list (not owned; null for none).
    void SetPictures(QList<CQoBlobItem>* pictures) { m_pictures = pictures; }
    QList<CQoBlobItem>* Pictures() const { return m_pictures; }
    int CurrentIndex() const { return m_index; }
    void SetCurrentIndex(int index) { m_index = index; }
    bool IsEditable() const { return m_editable; }
    void SetEditable(bool on) { m_editable = on; }
    int DisplayMode() const { return m_mode; }
    // The lowest index paging reaches: -1 (nothing shown) here.
    int MinimumIndex() const { return -1; }

    bool HasCurrentPicture() const;
    // The text painted in place of a picture ("图片", or the extension and "文档").
    QString PlaceholderText() const;
    void ShowCurrentPicture();
    // Enables the host's buttons 2020 to 2024 and 2026.
    void UpdateViewerButtons();

    // Where new pictures come from; a test answers in place of the file dialog. Empty: none.
    using FileChooser = std::function<QString(const QString& extension, bool open)>;
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;
    bool IsPictureViewer() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool inList() const;
    // An item read from a chosen file; false when none was chosen or it cannot be read.
    bool readItem(CQoBlobItem& item);
    QString chooseFile(const QString& extension, bool open);
    void changed();

    QList<CQoBlobItem>* m_pictures = nullptr;
    int m_index = 0;
    int m_mode = 1;
    bool m_editable = false;
    FileChooser m_chooser;
};
