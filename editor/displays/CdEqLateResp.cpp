#include "CdEqLateResp.h"

#include "PlatCriticalSection.h"
#include "ZtCDC.h"
#include "ZtProcessor.h"

CdEqLateResp::CdEqLateResp(ZtProcessor* p) : CdEqResp(p)
{
    bind({kCdLDampLoFreq, kCdLDampLoScale, kCdLDampMidScale, kCdLDampHiFreq, kCdLDampHiScale},
         RangeMap(0.25f, 4.0f, true));  // decay-time factor
}

void CdEqLateResp::computeResponse()
{
    // As the input damping curve: only the 96-point evaluation runs under the lock.
    // Without an active late core the previous curve stays.
    PlatScopedLock hold(processor->getLock());
    if (auto* wrapper = dynamic_cast<ZtCDC*>(processor->getEffectWrapper()))
        wrapper->GetLDampResponse(response.data(), phasors.data(), kGridPoints);
}
