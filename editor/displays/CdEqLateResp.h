// The late damping curve ("LDamp" parameters 11 to 15) as decay-time factors,
// 0.25 to 4 on a logarithmic axis.
#pragma once
#include "CdEqResp.h"

class CdEqLateResp : public CdEqResp
{
public:
    explicit CdEqLateResp(ZtProcessor* processor);

    void computeResponse() override;
};
