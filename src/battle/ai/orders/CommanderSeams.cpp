/*
 * Holds the services in force; installing null falls back to gLeast, so Commander() always has an
 * object.
 */
#include "battle/ai/orders/CommanderSeams.h"

namespace {
CommanderServices gLeast;
CommanderServices* gServices = &gLeast;
}  // namespace

void InstallCommanderServices(CommanderServices* services) { gServices = services != nullptr ? services : &gLeast; }
CommanderServices& Commander() { return *gServices; }
