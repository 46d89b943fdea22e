// The key tables of the statistics dictionaries, written once: each row is (member, JSON key, type).
// The dictionaries (stats_records.h) and the decoder's tables (stats_decoder.cpp) are both made
// from these rows, so a key cannot be declared in one place and forgotten in the other.
#pragma once

// Lists the JSON keys a statistics report may fill and the C++ type each must convert to. A table
// takes a macro X and applies it to its rows, so the same rows can declare struct members and
// build decoder entries. The type decides what is accepted: integers must be written as integers
// and fit, double takes either form, and only std::optional takes null. A missing key leaves the
// member as it was made, and a key without a row is ignored. A type must contain no comma, or the
// preprocessor would split it into two arguments.
#define QUORIN_STATS_RTC(X) \
  X(id, "id", std::string)  \
  X(timestamp, "timestamp", int64_t)

// The numbers are unsigned and must be written as integers: a clockRate of 90000 is taken, but
// 90000.0, "90000" and -1 each refuse the whole report. The mime type is stored as it comes,
// without the "audio/" or "video/" check made for codec capabilities.
#define QUORIN_STATS_CODEC(X)                 \
  X(payload_type, "payloadType", uint32_t)    \
  X(transport_id, "transportId", std::string) \
  X(mime_type, "mimeType", std::string)       \
  X(clock_rate, "clockRate", uint32_t)        \
  X(channels, "channels", uint32_t)           \
  X(sdp_fmtp_line, "sdpFmtpLine", std::string)

// An SSRC uses the full 32 bits, so it needs uint32_t; a signed type would refuse values from
// 2147483648 up. The kind is a plain string, not an enum, so a value unknown here passes through
// instead of failing the report.
#define QUORIN_STATS_RTP_STREAM(X)            \
  X(ssrc, "ssrc", uint32_t)                   \
  X(kind, "kind", std::string)                \
  X(transport_id, "transportId", std::string) \
  X(codec_id, "codecId", std::string)

// packetsLost is signed because RTP loss counts can go below zero when duplicates arrive: -3 is
// valid here, while packetsReceived with -3 refuses the report.
#define QUORIN_STATS_RECEIVED_RTP_STREAM(X)        \
  X(packets_received, "packetsReceived", uint64_t) \
  X(packets_lost, "packetsLost", int64_t)          \
  X(jitter, "jitter", double)

// The longest table, with 53 rows, all of which count towards the 128 a record may have. Audio and
// video keys share it, so members that do not apply to a stream's kind keep their defaults when
// their keys are absent; a default does not prove that zero was reported. Widths differ between
// related counters: 4294967296 is accepted for framesReceived but refused for framesDecoded, and a
// refusal loses the entire report, not just the one member.
#define QUORIN_STATS_INBOUND_RTP_STREAM(X)                                                  \
  X(track_identifier, "trackIdentifier", std::string)                                       \
  X(mid, "mid", std::string)                                                                \
  X(remote_id, "remoteId", std::string)                                                     \
  X(frames_decoded, "framesDecoded", uint32_t)                                              \
  X(key_frames_decoded, "keyFramesDecoded", uint32_t)                                       \
  X(frames_rendered, "framesRendered", uint32_t)                                            \
  X(frames_dropped, "framesDropped", uint32_t)                                              \
  X(frame_width, "frameWidth", uint32_t)                                                    \
  X(frame_height, "frameHeight", uint32_t)                                                  \
  X(frames_per_second, "framesPerSecond", double)                                           \
  X(qp_sum, "qpSum", uint64_t)                                                              \
  X(total_decode_time, "totalDecodeTime", double)                                           \
  X(total_inter_frame_delay, "totalInterFrameDelay", double)                                \
  X(total_squared_inter_frame_delay, "totalSquaredInterFrameDelay", double)                 \
  X(pause_count, "pauseCount", uint32_t)                                                    \
  X(total_pauses_duration, "totalPausesDuration", double)                                   \
  X(freeze_count, "freezeCount", uint32_t)                                                  \
  X(total_freezes_duration, "totalFreezesDuration", double)                                 \
  X(last_packet_received_timestamp, "lastPacketReceivedTimestamp", double)                  \
  X(header_bytes_received, "headerBytesReceived", uint64_t)                                 \
  X(packets_discarded, "packetsDiscarded", uint64_t)                                        \
  X(fec_bytes_received, "fecBytesReceived", uint64_t)                                       \
  X(fec_packets_received, "fecPacketsReceived", uint64_t)                                   \
  X(fec_packets_discarded, "fecPacketsDiscarded", uint64_t)                                 \
  X(bytes_received, "bytesReceived", uint64_t)                                              \
  X(nack_count, "nackCount", uint32_t)                                                      \
  X(fir_count, "firCount", uint32_t)                                                        \
  X(pli_count, "pliCount", uint32_t)                                                        \
  X(total_processing_delay, "totalProcessingDelay", double)                                 \
  X(estimated_playout_timestamp, "estimatedPlayoutTimestamp", double)                       \
  X(jitter_buffer_delay, "jitterBufferDelay", double)                                       \
  X(jitter_buffer_target_delay, "jitterBufferTargetDelay", double)                          \
  X(jitter_buffer_emitted_count, "jitterBufferEmittedCount", uint64_t)                      \
  X(jitter_buffer_minimum_delay, "jitterBufferMinimumDelay", double)                        \
  X(total_samples_received, "totalSamplesReceived", uint64_t)                               \
  X(concealed_samples, "concealedSamples", uint64_t)                                        \
  X(silent_concealed_samples, "silentConcealedSamples", uint64_t)                           \
  X(concealment_events, "concealmentEvents", uint64_t)                                      \
  X(inserted_samples_for_deceleration, "insertedSamplesForDeceleration", uint64_t)          \
  X(removed_samples_for_acceleration, "removedSamplesForAcceleration", uint64_t)            \
  X(audio_level, "audioLevel", double)                                                      \
  X(total_audio_energy, "totalAudioEnergy", double)                                         \
  X(total_samples_duration, "totalSamplesDuration", double)                                 \
  X(frames_received, "framesReceived", uint64_t)                                            \
  X(decoder_implementation, "decoderImplementation", std::string)                           \
  X(playout_id, "playoutId", std::string)                                                   \
  X(power_efficient_decoder, "powerEfficientDecoder", bool)                                 \
  X(frames_assembled_from_multiple_packets, "framesAssembledFromMultiplePackets", uint64_t) \
  X(total_assembly_time, "totalAssemblyTime", double)                                       \
  X(retransmitted_packets_received, "retransmittedPacketsReceived", uint64_t)               \
  X(retransmitted_bytes_received, "retransmittedBytesReceived", uint64_t)                   \
  X(rtx_ssrc, "rtxSsrc", uint32_t)                                                          \
  X(fec_ssrc, "fecSsrc", uint32_t)

// Times and fractions are doubles and may be written as 0 or 0.25 alike, but the number of
// measurements must be an integer. The decoder checks types only, so a fractionLost above 1 would
// be stored as it is.
#define QUORIN_STATS_REMOTE_INBOUND_RTP_STREAM(X)        \
  X(local_id, "localId", std::string)                    \
  X(round_trip_time, "roundTripTime", double)            \
  X(total_round_trip_time, "totalRoundTripTime", double) \
  X(fraction_lost, "fractionLost", double)               \
  X(round_trip_time_measurements, "roundTripTimeMeasurements", uint64_t)

// Both counters are 64-bit. At 1,000,000 bytes a second a 32-bit byte count would be exceeded
// after about 4295 seconds, some 72 minutes, and the decoder would then refuse the report.
#define QUORIN_STATS_SENT_RTP_STREAM(X)    \
  X(packets_sent, "packetsSent", uint64_t) \
  X(bytes_sent, "bytesSent", uint64_t)

// Holds the only DurationMap row, qualityLimitationDurations, which expects an object whose values
// are all numbers, such as {"cpu":1.5,"none":3}; null, a bare number or a nested object refuses
// the report. The reason beside it is a plain enum, so null and strings outside its wire table are
// refused as well. A new reason string must therefore be added to that table before a report with
// it can be read, while a new key in the map needs no change.
#define QUORIN_STATS_OUTBOUND_RTP_STREAM(X)                                                \
  X(mid, "mid", std::string)                                                               \
  X(media_source_id, "mediaSourceId", std::string)                                         \
  X(remote_id, "remoteId", std::string)                                                    \
  X(rid, "rid", std::string)                                                               \
  X(header_bytes_sent, "headerBytesSent", uint64_t)                                        \
  X(retransmitted_packets_sent, "retransmittedPacketsSent", uint64_t)                      \
  X(retransmitted_bytes_sent, "retransmittedBytesSent", uint64_t)                          \
  X(rtx_ssrc, "rtxSsrc", uint32_t)                                                         \
  X(target_bitrate, "targetBitrate", double)                                               \
  X(total_encoded_bytes_target, "totalEncodedBytesTarget", uint64_t)                       \
  X(frame_width, "frameWidth", uint32_t)                                                   \
  X(frame_height, "frameHeight", uint32_t)                                                 \
  X(frames_per_second, "framesPerSecond", double)                                          \
  X(frames_sent, "framesSent", uint32_t)                                                   \
  X(huge_frames_sent, "hugeFramesSent", uint32_t)                                          \
  X(frames_encoded, "framesEncoded", uint32_t)                                             \
  X(key_frames_encoded, "keyFramesEncoded", uint32_t)                                      \
  X(qp_sum, "qpSum", uint64_t)                                                             \
  X(total_encode_time, "totalEncodeTime", double)                                          \
  X(total_packet_send_delay, "totalPacketSendDelay", double)                               \
  X(quality_limitation_reason, "qualityLimitationReason", QualityLimitationReason)         \
  X(quality_limitation_durations, "qualityLimitationDurations", DurationMap)               \
  X(quality_limitation_resolution_changes, "qualityLimitationResolutionChanges", uint32_t) \
  X(nack_count, "nackCount", uint32_t)                                                     \
  X(fir_count, "firCount", uint32_t)                                                       \
  X(pli_count, "pliCount", uint32_t)                                                       \
  X(encoder_implementation, "encoderImplementation", std::string)                          \
  X(power_efficient_encoder, "powerEfficientEncoder", bool)                                \
  X(active, "active", bool)                                                                \
  X(scalability_mode, "scalabilityMode", std::string)

// localId and the three round-trip rows repeat those of the remote inbound table with the same
// types. The tables are independent, so a change of type has to be made in both. remoteTimestamp
// is a double and may have a fraction, unlike the int64_t timestamp of the common table.
#define QUORIN_STATS_REMOTE_OUTBOUND_RTP_STREAM(X)       \
  X(local_id, "localId", std::string)                    \
  X(remote_timestamp, "remoteTimestamp", double)         \
  X(reports_sent, "reportsSent", uint64_t)               \
  X(round_trip_time, "roundTripTime", double)            \
  X(total_round_trip_time, "totalRoundTripTime", double) \
  X(round_trip_time_measurements, "roundTripTimeMeasurements", uint64_t)

// The key kind also occurs in the RTP stream and playout tables. If a record combined two such
// tables, only the part listed first would receive the value.
#define QUORIN_STATS_MEDIA_SOURCE(X)                  \
  X(track_identifier, "trackIdentifier", std::string) \
  X(kind, "kind", std::string)

// No range is enforced on the doubles, so negative echo figures in decibels are accepted and an
// audioLevel above 1 would be too. Durations are doubles, whereas droppedSamplesEvents and
// totalSamplesCaptured count and must be integers.
#define QUORIN_STATS_AUDIO_SOURCE(X)                                   \
  X(audio_level, "audioLevel", double)                                 \
  X(total_audio_energy, "totalAudioEnergy", double)                    \
  X(total_samples_duration, "totalSamplesDuration", double)            \
  X(echo_return_loss, "echoReturnLoss", double)                        \
  X(echo_return_loss_enhancement, "echoReturnLossEnhancement", double) \
  X(dropped_samples_duration, "droppedSamplesDuration", double)        \
  X(dropped_samples_events, "droppedSamplesEvents", uint32_t)          \
  X(total_capture_delay, "totalCaptureDelay", double)                  \
  X(total_samples_captured, "totalSamplesCaptured", uint64_t)

// The size keys are width and height here but frameWidth and frameHeight in the stream tables.
// Mixing them up raises no error: the unknown key is skipped and the member keeps its default.
// framesPerSecond accepts both 30 and 29.97.
#define QUORIN_STATS_VIDEO_SOURCE(X) \
  X(width, "width", uint32_t)        \
  X(height, "height", uint32_t)      \
  X(frames, "frames", uint32_t)      \
  X(frames_per_second, "framesPerSecond", double)

// The sample count is 64-bit for a reason of scale: at 48000 samples a second, 32 bits would be
// used up after about 89478 seconds, a little under 25 hours. The event count is only uint32_t,
// since one event can cover many samples.
#define QUORIN_STATS_AUDIO_PLAYOUT(X)                                   \
  X(kind, "kind", std::string)                                          \
  X(synthesized_samples_duration, "synthesizedSamplesDuration", double) \
  X(synthesized_samples_events, "synthesizedSamplesEvents", uint32_t)   \
  X(total_samples_duration, "totalSamplesDuration", double)             \
  X(total_playout_delay, "totalPlayoutDelay", double)                   \
  X(total_samples_count, "totalSamplesCount", uint64_t)

// The key id is in the common table as well. In a record that lists RtcStats ahead of this
// dictionary, the value goes to RtcStats::id and the id here stays at its default, so read the
// common one.
#define QUORIN_STATS_STREAM(X) \
  X(id, "id", std::string)     \
  X(stream_identifier, "streamIdentifier", std::string)

// Two running counts rather than a number of open channels. Both are unsigned, so code that
// subtracts them should first make sure that closed does not exceed opened.
#define QUORIN_STATS_PEER_CONNECTION(X)                   \
  X(data_channels_opened, "dataChannelsOpened", uint32_t) \
  X(data_channels_closed, "dataChannelsClosed", uint32_t)

// The state is optional: null leaves it empty, but a string outside the wire table still refuses
// the report. The identifier is signed, so -1 can be stored. Message counts are 32-bit and byte
// counts 64-bit, so the messages reach their limit at 4294967295.
#define QUORIN_STATS_DATA_CHANNEL(X)                           \
  X(label, "label", std::string)                               \
  X(protocol, "protocol", std::string)                         \
  X(data_channel_identifier, "dataChannelIdentifier", int32_t) \
  X(state, "state", std::optional<DataChannelState>)           \
  X(messages_sent, "messagesSent", uint32_t)                   \
  X(bytes_sent, "bytesSent", uint64_t)                         \
  X(messages_received, "messagesReceived", uint32_t)           \
  X(bytes_received, "bytesReceived", uint64_t)

// The two roles are plain enums and the two states are optional ones, so "dtlsState": null is
// accepted while "dtlsRole": null refuses the report. A role that is missing altogether is fine.
// The ids are strings that name other entries of the report; the decoder does not check that those
// entries exist.
#define QUORIN_STATS_TRANSPORT(X)                                         \
  X(packets_sent, "packetsSent", uint64_t)                                \
  X(packets_received, "packetsReceived", uint64_t)                        \
  X(bytes_sent, "bytesSent", uint64_t)                                    \
  X(bytes_received, "bytesReceived", uint64_t)                            \
  X(ice_role, "iceRole", IceRole)                                         \
  X(ice_local_username_fragment, "iceLocalUsernameFragment", std::string) \
  X(dtls_state, "dtlsState", std::optional<DtlsTransportState>)           \
  X(ice_state, "iceState", std::optional<IceTransportState>)              \
  X(selected_candidate_pair_id, "selectedCandidatePairId", std::string)   \
  X(local_certificate_id, "localCertificateId", std::string)              \
  X(remote_certificate_id, "remoteCertificateId", std::string)            \
  X(tls_version, "tlsVersion", std::string)                               \
  X(dtls_cipher, "dtlsCipher", std::string)                               \
  X(dtls_role, "dtlsRole", DtlsRole)                                      \
  X(srtp_cipher, "srtpCipher", std::string)                               \
  X(selected_candidate_pair_changes, "selectedCandidatePairChanges", uint32_t)

// Four plain strings, stored without decoding the certificate or checking the fingerprint. When
// there is no issuer, issuerCertificateId has to be left out, because null is refused.
#define QUORIN_STATS_CERTIFICATE(X)                             \
  X(fingerprint, "fingerprint", std::string)                    \
  X(fingerprint_algorithm, "fingerprintAlgorithm", std::string) \
  X(base64_certificate, "base64Certificate", std::string)       \
  X(issuer_certificate_id, "issuerCertificateId", std::string)

// The key state also appears in the data channel table, but with another enum, so the two wire
// tables must not be mixed. The discard counters differ in width, 32 bits for packets and 64 for
// bytes. Bitrates are doubles and accept whole numbers, whereas the request and response counts
// refuse a fraction, even 5.0.
#define QUORIN_STATS_CANDIDATE_PAIR(X)                                     \
  X(transport_id, "transportId", std::string)                              \
  X(local_candidate_id, "localCandidateId", std::string)                   \
  X(remote_candidate_id, "remoteCandidateId", std::string)                 \
  X(state, "state", std::optional<IceCandidatePairState>)                  \
  X(nominated, "nominated", bool)                                          \
  X(packets_sent, "packetsSent", uint64_t)                                 \
  X(packets_received, "packetsReceived", uint64_t)                         \
  X(bytes_sent, "bytesSent", uint64_t)                                     \
  X(bytes_received, "bytesReceived", uint64_t)                             \
  X(last_packet_sent_timestamp, "lastPacketSentTimestamp", double)         \
  X(last_packet_received_timestamp, "lastPacketReceivedTimestamp", double) \
  X(total_round_trip_time, "totalRoundTripTime", double)                   \
  X(current_round_trip_time, "currentRoundTripTime", double)               \
  X(available_outgoing_bitrate, "availableOutgoingBitrate", double)        \
  X(available_incoming_bitrate, "availableIncomingBitrate", double)        \
  X(requests_received, "requestsReceived", uint64_t)                       \
  X(requests_sent, "requestsSent", uint64_t)                               \
  X(responses_received, "responsesReceived", uint64_t)                     \
  X(responses_sent, "responsesSent", uint64_t)                             \
  X(consent_requests_sent, "consentRequestsSent", uint64_t)                \
  X(packets_discarded_on_send, "packetsDiscardedOnSend", uint32_t)         \
  X(bytes_discarded_on_send, "bytesDiscardedOnSend", uint64_t)

// priority fits in int32_t because the ICE formula tops out at 126 * 2^24 + 65535 * 2^8 + 255 =
// 2130706431, below the limit of 2147483647. Ports are int32_t as well, so 65535 fits, but so do
// -1 and 70000: the decoder sets no port range. protocol is a free string, while relayProtocol
// must be null or a string of its wire table. networkType is the one optional string, so null
// stays distinct from "".
#define QUORIN_STATS_ICE_CANDIDATE(X)                                           \
  X(transport_id, "transportId", std::string)                                   \
  X(address, "address", std::string)                                            \
  X(port, "port", int32_t)                                                      \
  X(protocol, "protocol", std::string)                                          \
  X(candidate_type, "candidateType", std::optional<IceCandidateType>)           \
  X(priority, "priority", int32_t)                                              \
  X(url, "url", std::string)                                                    \
  X(relay_protocol, "relayProtocol", std::optional<IceServerTransportProtocol>) \
  X(foundation, "foundation", std::string)                                      \
  X(related_address, "relatedAddress", std::string)                             \
  X(related_port, "relatedPort", int32_t)                                       \
  X(username_fragment, "usernameFragment", std::string)                         \
  X(tcp_type, "tcpType", std::optional<IceTcpCandidateType>)                    \
  X(network_type, "networkType", std::optional<std::string>)

// Each dictionary: (type name, key table).
#define QUORIN_STATS_DICTIONARIES(D)                                       \
  D(RtcStats, QUORIN_STATS_RTC)                                            \
  D(CodecStats, QUORIN_STATS_CODEC)                                        \
  D(RtpStreamStats, QUORIN_STATS_RTP_STREAM)                               \
  D(ReceivedRtpStreamStats, QUORIN_STATS_RECEIVED_RTP_STREAM)              \
  D(InboundRtpStreamStats, QUORIN_STATS_INBOUND_RTP_STREAM)                \
  D(RemoteInboundRtpStreamStats, QUORIN_STATS_REMOTE_INBOUND_RTP_STREAM)   \
  D(SentRtpStreamStats, QUORIN_STATS_SENT_RTP_STREAM)                      \
  D(OutboundRtpStreamStats, QUORIN_STATS_OUTBOUND_RTP_STREAM)              \
  D(RemoteOutboundRtpStreamStats, QUORIN_STATS_REMOTE_OUTBOUND_RTP_STREAM) \
  D(MediaSourceStats, QUORIN_STATS_MEDIA_SOURCE)                           \
  D(AudioSourceStats, QUORIN_STATS_AUDIO_SOURCE)                           \
  D(VideoSourceStats, QUORIN_STATS_VIDEO_SOURCE)                           \
  D(AudioPlayoutStats, QUORIN_STATS_AUDIO_PLAYOUT)                         \
  D(StreamStats, QUORIN_STATS_STREAM)                                      \
  D(PeerConnectionStats, QUORIN_STATS_PEER_CONNECTION)                     \
  D(DataChannelStats, QUORIN_STATS_DATA_CHANNEL)                           \
  D(TransportStats, QUORIN_STATS_TRANSPORT)                                \
  D(CertificateStats, QUORIN_STATS_CERTIFICATE)                            \
  D(CandidatePairStats, QUORIN_STATS_CANDIDATE_PAIR)                       \
  D(IceCandidateStats, QUORIN_STATS_ICE_CANDIDATE)
