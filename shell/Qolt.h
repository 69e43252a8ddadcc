#pragma once

#include "shell/QoApp.h"

// The product: 澜启星财政预算和会计软件 with its five modules.
class CQolt : public CQoApp {
public:
    CQolt();

    void SetProductIdentity() override;
    void RegisterDataTypes() override;
    int GetBuildNumber() const override { return 15; }
    int HasMonthEndClosing() const override { return 1; }
};
