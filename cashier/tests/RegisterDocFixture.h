/*
 * Opens the register book document from a test and lets it read or edit cells by column kind
 * instead of position. The constructor stores the database, key and conditions, open() runs the
 * load steps in order, and the cell helpers work on the rows those steps leave.
 */
#pragma once

#include "cashier/CwJzDoc.h"
#include "views/FormAreas.h"

#include <gtest/gtest.h>

// The register book as the window opens it, without the window.
class TestJzDoc : public CCwJzDoc {
public:
    TestJzDoc(CQodbs* db, const QString& from, const QString& to, const QString& account, bool external)
    {
        SetDb(db);
        SetModuleNumber(QoModuleCashier);
        SetDocKey(kTemplateKey);
        InitDefaults();
        // Equal dates make the last condition false, so 202304 to 202304 passes false and 202304
        // to 202306 passes true.
        SetConditions(from, to, account, account.isEmpty() ? 0 : 1, external, from != to);
    }
    int open()
    {
        BeforeLoad();
        if (!LoadData())
            return 0;
        FillBody(1);
        AfterLoad();
        SetReadOnlyFlag(IsReadOnly());
        return 1;
    }
    int column(int kind) const { return ShownColumnIndex(kind); }
    QString get(int row, int kind) const { return m_rows.value(row).value(column(kind)); }
    void set(int row, int kind, const QString& text)
    {
        while (m_rows.size() <= row)
            InitBlankBody();
        const int c = column(kind);
        // The assertion returns from set() at once, so a negative column never indexes the row.
        ASSERT_GE(c, 0) << kind;
        m_rows[row][c] = text;
        m_rowFlags[row][c] = u'1';
    }
    int rowOfSummary(const QString& summary) const
    {
        for (int r = 0; r < m_rows.size(); ++r)
            if (get(r, KindSummary) == summary)
                return r;
        return -1;
    }
    QString headWords(const QString& note) const
    {
        for (const CQoFormHeadNote& n : m_template.headNotes)
            if (n.Note() == note)
                return n.Words();
        return QString();
    }
};
