// The product's preset-change broadcaster, shared by every instance in the
// process through Cd6ProcessorConfig.
#pragma once
#include "ZtProcessorConfig.h"

class Cd6PresetChangeMgr : public ZtPresetChangeMgr
{
public:
    Cd6PresetChangeMgr();
    ~Cd6PresetChangeMgr() override;
};
