// Forced into the 32-bit Windows VST3 wrapper's sources ahead of everything
// else: the VST3 SDK's export attribute is emptied, so the factory function's
// only export names are the ones the module definition file gives (otherwise
// the stdcall decoration adds a stray "GetPluginFactory@0"). The SDK header's
// include guard keeps its later inclusions from defining it again.
#pragma once
#include <pluginterfaces/base/fplatform.h>
#undef SMTG_EXPORT_SYMBOL
#define SMTG_EXPORT_SYMBOL
