#include "modes/RouletteController.h"

#include "core/AppPreferences.h"
#include "core/BaseProfile.h"

namespace Roulette {

void RouletteController::ClearKeys(const char* chipsKey, const char* cheetKey) {
  for (const char* key : {chipsKey, cheetKey})
    if (AppPreferences::HasKey(key)) AppPreferences::DeleteKey(key);
}

namespace {
// A new game empties both wallets; the best-result records ("WaveKey", "SurvivalKey") stay.
[[maybe_unused]] const bool registered = [] {
  BaseProfile::SetNewGameStep(BaseProfile::NewGameStep::SurvivalRoulette, &SurvivalRouletteController::Clear);
  BaseProfile::SetNewGameStep(BaseProfile::NewGameStep::WaveRoulette, &WaveRouletteController::Clear);
  return true;
}();
}  // namespace

}  // namespace Roulette
