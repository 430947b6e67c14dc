#include "CdEqEarlyResp.h"

#include "PlatCriticalSection.h"
#include "ZtCDC.h"
#include "ZtProcessor.h"

CdEqEarlyResp::CdEqEarlyResp(ZtProcessor* p) : CdEqResp(p)
{
    bind({kCdEDampLoFreq, kCdEDampLoGain, kCdEDampMidGain, kCdEDampHiFreq, kCdEDampHiGain},
         RangeMap(-24.0f, 0.0f, false));  // dB
}

void CdEqEarlyResp::computeResponse()
{
    // Host automation on the audio thread waits on this lock: the engine only
    // evaluates two shelves at the 96 phasors here; the drawing runs after it.
    PlatScopedLock hold(processor->getLock());
    if (auto* wrapper = dynamic_cast<ZtCDC*>(processor->getEffectWrapper()))
        wrapper->GetEDampResponse(response.data(), phasors.data(), kGridPoints);
}
