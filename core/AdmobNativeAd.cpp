/*
 * Registers the three references of the advertisement holder under their data names; there is no
 * logic here.
 */
#include "core/AdmobNativeAd.h"

#include "engine/reflect/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

ENGINE_REFLECT(AdmobNativeAd, engine::Behaviour) {
  t.Field("adContainer", &AdmobNativeAd::adContainer);
  t.Field("rawImage", &AdmobNativeAd::rawImage);
  t.Field("headingText", &AdmobNativeAd::headingText);
}
