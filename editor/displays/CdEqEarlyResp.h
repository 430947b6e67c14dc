// The input damping curve ("EDamp" parameters 3 to 7) in dB, -24 to 0 dB linear.
#pragma once
#include "CdEqResp.h"

class CdEqEarlyResp : public CdEqResp
{
public:
    explicit CdEqEarlyResp(ZtProcessor* processor);

    void computeResponse() override;
};
