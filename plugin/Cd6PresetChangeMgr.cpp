/*
 * Defaults its construction and destruction; behaviour comes from the base class.
 */
#include "Cd6PresetChangeMgr.h"

Cd6PresetChangeMgr::Cd6PresetChangeMgr() = default;

Cd6PresetChangeMgr::~Cd6PresetChangeMgr() = default;
