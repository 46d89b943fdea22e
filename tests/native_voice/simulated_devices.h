#pragma once
// A test whose sound devices are the simulated backend's speaker and 440 Hz microphone, with the
// physical admission free before and after it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio_devices/simulated.h"
#include "src/native_voice/capture_guards.h"

namespace quorin::native_voice {

class SimulatedDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    physical_admission::reset_for_test(0);
    backend->plug(quorin::audio_devices::Direction::Playout, "spk", "Колонки");
    backend->plug(quorin::audio_devices::Direction::Recording, "mic", "Микрофон", 440.0);
    quorin::audio_devices::install_backend(backend);
  }
  void TearDown() override {
    physical_admission::reset_for_test(0);
    quorin::audio_devices::install_backend(nullptr);
  }

  std::shared_ptr<quorin::audio_devices::SimulatedBackend> backend =
      std::make_shared<quorin::audio_devices::SimulatedBackend>();
};

}  // namespace quorin::native_voice
