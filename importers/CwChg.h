#pragma once

#include "importers/CwGrp.h"

#include <functional>

// A conversion run: the probes that find account sets of other packages, and the converters.
// A fresh one is made for each search or conversion and dropped after it; the sets a search
// finds gather in FoundSets.
class CCwChg : public CCwGrp {
public:
    // Runs the probes of a kind of database and appends what they find to FoundSets: kind 0,
    // the probes of Access files under the folder dataSource. The probes of server packages
    // (they query connection) come with their importers.
    void ProbeSources(int kind, const QString& dataSource, CQodbs* connection);

    // The path is a file of a set found already in this run.
    bool IsKnownSourceFile(const QString& path) const;

    // Visits the files under the folder, sub-folders first where the walk meets them, and
    // gives each to probeFile. A folder's walk ends at a file found already, so a folder that
    // held one package's file is not searched further by the next probes. Symbolic links are
    // not followed.
    void WalkFolder(const QString& folder, const std::function<void(const QString& path)>& probeFile);

    // 金蝶KIS: one Access file per account set; the years run from FCurrYear on, twelve
    // periods each, as far as the greatest period used.
    void ProbeJindieKis(const QString& folder);
    void ProbeJindieKisFile(const QString& path);
};
