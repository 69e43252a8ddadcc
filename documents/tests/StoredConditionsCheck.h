#pragma once

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

class CQodbs;

// A document's remembered query: a condition list as the document stored it is read into the
// document's choices and, where writtenBack, written back the same on closing, each entry at
// its place; a document opened on the list written reads the same again.
struct StoredConditionsCase {
    const char* name;
    QStringList stored;
    // What the document reads of it ("|"-joined).
    const char* read;
    bool writtenBack = true;
};

template <class Doc>
void CheckStoredConditions(CQodbs* db, int module, const StoredConditionsCase& c, const std::function<QString(Doc&)>& read)
{
    SCOPED_TRACE(c.name);
    Doc doc;
    doc.SetDb(db);
    doc.SetModuleNumber(module);
    doc.Conditions() = c.stored;
    doc.InitDefaults();
    EXPECT_EQ(read(doc).toStdString(), c.read);
    doc.SaveConditions();
    if (c.writtenBack) {
        EXPECT_EQ(doc.Conditions(), c.stored);
    }
    Doc again;
    again.SetDb(db);
    again.SetModuleNumber(module);
    again.Conditions() = doc.Conditions();
    again.InitDefaults();
    EXPECT_EQ(read(again).toStdString(), c.read) << "read again";
}
