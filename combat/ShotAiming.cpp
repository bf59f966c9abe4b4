/*
 * Keeps one unowned pointer to the current aiming, which must be uninstalled before it is
 * destroyed.
 */
#include "combat/ShotAiming.h"

namespace {
ShotAiming* installedAiming = nullptr;
}

ShotAiming* ShotAiming::Installed() { return installedAiming; }
void ShotAiming::Install(ShotAiming* aiming) { installedAiming = aiming; }
void ShotAiming::Uninstall(const ShotAiming* aiming) {
  if (installedAiming == aiming) installedAiming = nullptr;
}
