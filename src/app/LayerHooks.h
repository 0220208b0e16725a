#pragma once
// Installs the hooks through which lower layers reach the higher ones
// (start-up, before any subsystem runs).
void InstallLayerHooks();
