#pragma once

#include <QString>

// Checks a file or folder name: splits it into root and rest, validates its characters, tests
// whether it exists and creates missing folders. Every operation leaves its result in the
// status, which GetStatusText turns into the message shown to the operator.
//
// Names are read with "\" between levels ("/" is taken as "\"). This platform has no drive
// letters and no network shares, so a root with a drive or a server never exists here.
class CQoFilename {
public:
    enum Status {
        StatusEmpty = 0,          // 文件名为空！
        StatusOk = 1,             // 文件名正确！
        StatusExists = 2,         // 文件名已存在！
        StatusNotLocal = 3,       // 非本机文件名！
        StatusBadDrive = 4,       // 文件名中含有无效驱动器名！
        StatusNoDrive = 5,        // 文件名无驱动器名！
        StatusFolderExists = 6,   // 此文件夹已经存在！
        StatusBadChars = -1,      // 文件名不能包含以下字母！...
        StatusNoCurrentPath = -2, // 当前路径不存在！
        StatusNoParent = -3,      // 此文件夹的父文件夹不存在！
        StatusSyntax = -4,        // 文件名语法出错！
        StatusDiskFull = -5,      // 磁盘空间不够！
        StatusIsFile = -20,       // 不是一个文件夹而是一个已存在的文件！
        StatusCreateFailed = -21, // 创建文件夹失败！
    };

    CQoFilename();
    explicit CQoFilename(const QString& path);
    virtual ~CQoFilename();

    // Stores the path and works out its parts; the status becomes 1 unless the path is empty,
    // holds a forbidden character or names a root that does not exist.
    void SetPath(const QString& path);

    // Splits a path by its form into root and rest and stores its drive or share and server.
    // Sets the status only where the path is wrong; returns the status.
    int ParsePath(const QString& path, QString& root, QString& rest);

    // When the status is 1 and the stored path names an existing file (not a folder), the
    // status becomes 2. Returns the status.
    int CheckFileExists();

    // Creates every missing folder of folderPath. The status stays 1 when every level exists or
    // was created; -20 when a level is a file, -21 when a folder could not be made, 2 when the
    // whole path is an existing file. Returns the status.
    int CreateFolderPath(const QString& folderPath);

    // Sets message to the text of the current status and returns the status.
    int GetStatusText(QString& message) const;
    // The message of a status; empty for codes without one.
    static QString StatusMessage(int status);

    const QString& GetPath() const { return m_path; }
    const QString& GetExtension() const { return m_extension; }
    const QString& GetTitle() const { return m_title; }
    // The drive letter of a drive path or the share of a network path.
    const QString& GetDrive() const { return m_drive; }
    const QString& GetServer() const { return m_server; }
    int GetStatus() const { return m_status; }

private:
    QString m_path;
    QString m_extension;
    QString m_title;
    QString m_drive;
    QString m_server;
    int m_status = StatusEmpty;
};
