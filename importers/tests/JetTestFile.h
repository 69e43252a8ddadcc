#pragma once

#include "tests/support/JetWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

// The tables as a JET file at path, its folder made first; the path back.
inline QString WriteJetTestFile(const QString& path, const QList<JetTable>& tables, int jet = 4)
{
    QDir().mkpath(QFileInfo(path).path());
    QString error;
    EXPECT_TRUE(WriteJetFile(path, tables, jet, &error)) << error.toStdString();
    return path;
}
