#pragma once
// The state of one session task and its steps. The state of its publication, of the others in the
// room, of its devices and of its statistics are records of their own; the steps live in
// session_join.cpp, session_loop.cpp, session_room_events.cpp and session_leave.cpp, and those of
// each record in session_publication.cpp, session_remote_mix.cpp, session_devices.cpp and
// session_statistics.cpp.
#include <random>

#include "src/native_voice/device_state.h"
#include "src/native_voice/publication_state.h"
#include "src/native_voice/remote_state.h"
#include "src/native_voice/session.h"
#include "src/native_voice/stats_state.h"

namespace quorin::native_voice {

class SessionTask {
 public:
  SessionTask(SessionArgs& args, boost::asio::any_io_executor executor);
  ~SessionTask();
  boost::asio::awaitable<bool> run();

 private:
  using Event = records::NativeVoiceEventKind;

  // Joining: the result once the entry failed (its clean-up confirmation), none once joined.
  boost::asio::awaitable<std::optional<bool>> join();
  boost::asio::awaitable<std::optional<bool>> fail_after_room(std::string detail);
  void map_error(const std::string& detail);
  boost::asio::awaitable<std::optional<room::Publication>> publish_microphone(std::shared_ptr<MicTrack> track,
                                                                              std::string& failure);
  void prepare_loop();

  // The loop.
  boost::asio::awaitable<void> loop();
  // Each handler returns false when the session leaves.
  bool loop_head();
  bool handle_command(SessionCommand command);
  bool handle_room_event(SessionRoomEvent event);
  bool handle_republish(RepublishResult result);
  bool handle_republication(room_event::OwnTrackRepublished republished);
  // A publication the session has given up on: muted and taken down unless it is the current one.
  void drop_late_candidate(const std::shared_ptr<MicTrack>& track, std::string sid, const char* reason);
  bool handle_sample(std::optional<records::VoiceStats> sample);
  bool second_tick();
  void chain_tick();
  bool endpoint_change();
  // The device-failure event of a flow that could not be moved or restarted; false (the session leaves).
  bool report_device_move_failure(Flow flow, const std::string& text);
  void publication_check();
  bool upkeep();
  // False when the generations are exhausted (`pending_failure_` says so); `take_down` goes first.
  bool start_republish(const char* reason, std::optional<std::string> take_down = std::nullopt);
  // DTX only while the microphone transmits and no echo canceller needs the whole signal.
  bool dtx_wish() const;
  room::PublishOptions publish_options() const;
  void unpublish(std::string sid, const char* reason);
  bool refresh_known();
  bool subscription_pass();
  void mix();
  // The room's mute of the live microphone, seen on the track itself or told by an event.
  void adopt_room_mute();
  void take_room_mute();
  records::VoiceStats session_stats() const;
  void emit_chain_events(std::vector<native_dsp::MicEvent> events);
  void confirm_apm_request();
  std::expected<std::vector<native_dsp::MicEvent>, std::string> switch_recording_device(const DeviceChoice& choice,
                                                                                        const ApplyMode& mode,
                                                                                        bool& changed);
  DevicesAnswer set_devices(const command::SetDevices& request);
  bool leave_with(Event event);
  bool reconnecting() const;
  bool granted();
  bool capture_watch_holds_now() const;

  // Leaving.
  boost::asio::awaitable<bool> close_room_with_timeout();
  boost::asio::awaitable<bool> leave();

  SessionArgs& args_;
  SessionConfig& config_;
  SessionContext context_;
  boost::asio::any_io_executor executor_;
  std::shared_ptr<LoopInbox> inbox_;
  TaskSet tasks_;
  std::shared_ptr<AudioFacade> facade_;
  std::optional<rtc_binding::ProbeHandle> probe_;
  std::unique_ptr<native_dsp::MicChain> chain_;
  std::unique_ptr<native_echo::EchoReference> echo_;
  records::MicSettings settings_;
  std::shared_ptr<SessionRoom> room_;
  std::string identity_, room_name_;
  MicState mic_;
  MicSource mic_source_;
  std::optional<TaskSet::AbortHandle> feed_;
  PublicationState publishing_;
  RemoteState remote_;
  DeviceState devices_;
  StatsState stats_;
  // The loop's own state.
  Instant last_page_sign_, last_tick_, next_chain_tick_, next_second_;
  bool page_slow_ = false;
  std::optional<Instant> reconnect_since_;
  std::optional<ReplySender<std::monostate>> stop_reply_;
  std::optional<std::string> pending_failure_;
  std::minstd_rand scan_random_{0x5eed};
};

}  // namespace quorin::native_voice
