/*
 * Plays clips through the OpenAL backends and compares what the engine believes with what the
 * backend reports. The loopback test inspects the mixed samples in memory, while the device test
 * asks the device itself. Both are skipped where the backend cannot be opened.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/audio/Synth.h"
#include "engine/object/World.h"

namespace {

TEST(OpenALLoopback, MixesPlayingSourcesIntoOurBufferAndFallsSilentWhenTheyEnd) {
  auto backend = engine::audio::OpenLoopback(48000);
  if (!backend) GTEST_SKIP() << "OpenAL Soft without the loopback extension";
  // The audio system takes ownership below, so a plain pointer is kept to look at the mix. It is
  // valid only while the system lives.
  auto* lb = backend.get();
  engine::World world;
  engine::audio::AudioSystem audio(std::move(backend));
  world.CreateObject("Ears")->AddComponent<engine::AudioListener>();
  auto* o = world.CreateObject("Siren");
  o->transform()->SetPosition({3, 0, 4});
  auto* s = o->AddComponent<engine::AudioSource>();
  s->clip = engine::AudioClip::Load("sounds/siren.wav");
  s->spatialBlend = 1;
  s->Play();
  audio.Update(0.02);
  EXPECT_EQ(lb->lastBlock().size(), 960u * 2) << "20 ms of stereo at 48 kHz";
  EXPECT_GT(lb->lastPeak(), 0.01f);
  s->Stop();
  audio.Update(0.02);
  // Silence is required from the second block after the stop; the first is not checked.
  audio.Update(0.02);
  EXPECT_EQ(lb->lastPeak(), 0.0f);
}

TEST(OpenALDevice, PlaysOnTheMachinesDevice) {
  auto backend = engine::audio::OpenDevice();
  if (!backend) GTEST_SKIP() << "no audio device on this machine";
  auto* dev = backend.get();
  engine::World world;
  engine::audio::AudioSystem audio(std::move(backend));
  auto* s = world.CreateObject("Click")->AddComponent<engine::AudioSource>();
  s->clip = engine::AudioClip::Load("sounds/car_engine.wav");
  s->loop = true;
  s->Play();
  audio.Update(0.02);
  EXPECT_TRUE(dev->DeviceSaysPlaying(1));
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_FALSE(dev->DeviceSaysPlaying(1));
}

}  // namespace
