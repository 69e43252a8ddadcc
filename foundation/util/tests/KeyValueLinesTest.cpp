/*
 * Feeds small connection-style texts to ParseKeyValueLines and checks the values, the rewritten
 * keys and the error text. Values line up with the keys by index, and an error goes either to the
 * caller's string or, without one, to the message handler that the recorder stands in for.
 */
#include "foundation/util/KeyValueLines.h"

#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

TEST(ParseKeyValueLines, ReadsKeysWithAnySeparatorAndCase)
{
    QStringList keys{"DSN", "UID", "Pswd"};
    QStringList values;
    QString error = "old";
    const QString text = QStringLiteral("  // 服务器连接设置\r\ndsn: srv01 \r\nUID：sa\r\n\r\npswd\tsecret\r\n");
    EXPECT_TRUE(ParseKeyValueLines(text, keys, values, &error));
    EXPECT_EQ(error, QString());
    // The caller's keys are changed as well: "Pswd" comes back in upper case.
    EXPECT_EQ(keys, (QStringList{"DSN", "UID", "PSWD"}));
    EXPECT_EQ(values, (QStringList{"srv01", "sa", "secret"}));
}

TEST(ParseKeyValueLines, SpaceSeparatorAndValuesWithSeparators)
{
    QStringList keys{"DSN", "UID"};
    QStringList values;
    QString error;
    EXPECT_TRUE(ParseKeyValueLines("DSN a\nUID:x y:z", keys, values, &error));
    // Only the first separator splits a line, so the second value keeps its blank and colon.
    EXPECT_EQ(values, (QStringList{"a", "x y:z"}));
}

TEST(ParseKeyValueLines, Messages)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"DSN:a", "未设置“UID”！"},
        {"", "未设置“UID”！"},
        {"DSN:a\nUID:b\nDSN:c", "“DSN”设置重复！"},
        // Only the last error is reported: the missing key comes after the duplicate.
        {"DSN:a\nDSN:b", "未设置“UID”！"},
        {"//DSN:a\nUID:b", "未设置“DSN”！"},
        // Identical lines set the key once.
        {"DSN:a\nUID:b\nDSN:a", ""},
    };
    for (const Case& c : cases) {
        QStringList keys{"dsn", "uid"};
        QStringList values{"left over"};
        QString error;
        // An empty expected error stands for success, so the return value and the text are checked
        // against each other.
        EXPECT_EQ(ParseKeyValueLines(QString::fromUtf8(c.text), keys, values, &error), *c.error == 0) << c.text;
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.text;
        // The result has one value per key even after an error, and the left-over entry is gone.
        EXPECT_EQ(values.size(), 2);
    }
}

// A short line that happens to begin another line must not hide it.
TEST(ParseKeyValueLines, EveryLineCounts)
{
    QStringList keys{"DSN", "UID"};
    QStringList values;
    QString error;
    EXPECT_FALSE(ParseKeyValueLines("D\nDSN:srv\nUID:sa\nUID:sa2x", keys, values, &error));
    EXPECT_EQ(error, QStringLiteral("“UID”设置重复！"));
    // After a duplicate the later value stands, even though the call fails.
    EXPECT_EQ(values, (QStringList{"srv", "sa2x"}));
}

TEST(ParseKeyValueLines, WithoutErrorTextTheOperatorIsTold)
{
    MessageRecorder rec;
    QStringList keys{"DSN", "UID"};
    QStringList values;
    EXPECT_FALSE(ParseKeyValueLines("DSN:a", keys, values));
    // Without an error string, the same text is shown as a message.
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("未设置“UID”！")});
    rec.messages.clear();
    EXPECT_TRUE(ParseKeyValueLines("DSN:a\nUID:b", keys, values));
    EXPECT_TRUE(rec.messages.isEmpty());
}
