// End-to-end encryption of frames and data packets.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/native/frame_cryptor.h"

namespace quorin::rtc_binding {

using native::DataPacketCryptor;
using native::EncryptedPacket;
using native::EncryptionAlgorithm;
using native::FrameCryptionState;
using native::FrameCryptionStateHandler;
using native::FrameCryptor;
using native::KeyProvider;
using native::KeyProviderOptions;

namespace frame_cryptor = native::frame_cryptor;

}  // namespace quorin::rtc_binding
