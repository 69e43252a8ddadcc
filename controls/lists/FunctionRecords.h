#pragma once

#include <QString>

#include <array>

// One function of the function wizard's catalogue. Its parameters are positions in the
// wizard's parameter list, so one description serves every function that takes it.
struct QOFUN {
    QString name;
    // Positions of the parameter descriptions in argument order; -1 for none. The parameters
    // are those before the first -1.
    std::array<int, 7> params{-1, -1, -1, -1, -1, -1, -1};
    // How many leading parameters a call must give; 0 when none is required.
    int required = 0;

    // The number of parameters: the leading entries that are not -1.
    int ParamCount() const
    {
        int n = 0;
        while (n < int(params.size()) && params[size_t(n)] >= 0)
            ++n;
        return n;
    }
};

// One parameter description of the function wizard.
struct QOFUNCS {
    QString caption;
    // Shown while the parameter's edit has the focus; the caption when the catalogue gives none.
    QString help;
    // The module data type whose picker fills the parameter; negative for no picker.
    int pickerType = -1;
    // The kind of value the picker offers.
    int pickerKind = -1;
};
