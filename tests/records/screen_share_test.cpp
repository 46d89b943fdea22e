#include "records/screen_share.h"

#include <gtest/gtest.h>

namespace quorin::records {
namespace {

std::vector<std::string> keys_of(const std::string& text) {
  std::vector<std::string> keys;
  const auto object = Json::parse(text);
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

TEST(ScreenShareWrite, RecordsInDeclarationOrder) {
  EXPECT_EQ((ShareSize{1920, 1080}).serialize(), R"({"width":1920,"height":1080})");

  NativeShareStats stats;
  stats.keyframes = 3;
  stats.targetBitrate = 2500000;
  stats.seconds = 12.5;
  EXPECT_EQ(stats.serialize(),
            R"({"alive":false,"rtpAvailable":false,"failure":null,"width":0,"height":0,"frames":0,"keyframes":3,)"
            R"("keyframeRequests":0,"bytes":0,"rejected":0,"targetBitrate":2500000,"seconds":12.5})");
  stats.failure = ShareFailure::from_message("источник закрыт: окно исчезло");
  EXPECT_NE(stats.serialize().find(R"("failure":{"code":"source-closed","message":"источник закрыт: окно исчезло"})"),
            std::string::npos);

  const std::pair<const char*, ShareFailureCode> codes[] = {
      {"повторный отказ преобразования кадра 3", ShareFailureCode::frame_conversion},
      {"источник закрыт", ShareFailureCode::source_closed},
      {"захват: источник закрыт", ShareFailureCode::capture_failed},
      {"поток захвата упал", ShareFailureCode::capture_failed},
  };
  for (const auto& [message, code] : codes) EXPECT_EQ(ShareFailure::from_message(message).code, code) << message;

  std::vector<ScreenSource> sources{
      {"screen:65537", "Экран 1 (основной)", SourceKind::screen, 2560, 1440, std::nullopt, std::nullopt, true,
       std::nullopt},
      {"window:42", "Игра", SourceKind::window, 1280, 720, 4321U, "game.exe", false, "data:image/png;base64,AA=="},
  };
  EXPECT_EQ(serialize_sources(sources),
            R"j([{"id":"screen:65537","имя":"Экран 1 (основной)","вид":"screen","ширина":2560,"высота":1440,)j"
            R"j("pid":null,"процесс":null,"основной":true,"значок":null},)j"
            R"j({"id":"window:42","имя":"Игра","вид":"window","ширина":1280,"высота":720,"pid":4321,)j"
            R"j("процесс":"game.exe","основной":false,"значок":"data:image/png;base64,AA=="}])j");
  EXPECT_EQ(serialize_sources(std::vector<ScreenSource>{}), "[]");

  EXPECT_EQ((ScreenViewerState{7, true, true, false, false}).serialize(),
            R"({"generation":"7","supported":true,"customChrome":true,"maximized":false,"fullscreen":false})");
}

TEST(ScreenShareWrite, CaptureCountersComeOutInByteOrderOfTheirKeys) {
  CaptureStatsRunning running;
  running.auditTiming = AuditTiming{};
  running.auditTiming->mapRead = {2, 900, 1500};
  running.идёт = true;
  running.очередьВидеокарты = GpuPriority::realtime;
  running.путьУменьшения = ScalePath::mips;
  const auto text = serialize(CaptureStats{running});
  const auto keys = keys_of(text);
  EXPECT_EQ(keys.size(), 16U);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.front(), "auditTiming");
  EXPECT_EQ(keys.back(), "ширина");
  const auto audit = Json::parse(text)["auditTiming"];
  std::vector<std::string> stages;
  for (const auto& item : audit.items()) stages.push_back(item.key());
  EXPECT_EQ(stages.size(), 12U);
  EXPECT_TRUE(std::is_sorted(stages.begin(), stages.end()));
  EXPECT_NE(text.find(R"("mapRead":{"count":2,"maxNs":900,"sumNs":1500})"), std::string::npos);
  EXPECT_NE(text.find(R"("enabled":true)"), std::string::npos);
  EXPECT_NE(text.find(R"("очередьВидеокарты":"реального времени")"), std::string::npos);
  EXPECT_NE(text.find(R"("путьУменьшения":"мипы")"), std::string::npos);
  running.auditTiming.reset();
  EXPECT_TRUE(serialize(CaptureStats{running}).starts_with(R"({"auditTiming":null,"failure":null,"вПолёте":0,)"));

  EXPECT_EQ(serialize(CaptureStats{CaptureStatsStopped{6200, 3, BridgeStopReason::page_silent}}),
            R"({"идёт":false,"молчалМс":6200,"придержано":3,"причинаСтопа":"мост молчал"})");
  EXPECT_EQ(serialize(CaptureStats{CaptureStatsStopped{}}),
            R"({"идёт":false,"молчалМс":0,"придержано":0,"причинаСтопа":"не вставал"})");

  const auto sound = serialize(ScreenSoundStats{ScreenSoundRunning{true, 10, 2, 1}});
  EXPECT_EQ(sound, R"({"жив":true,"идёт":true,"отУстройства":10,"подмешаноТишины":2,"пустыхОтУстройства":1})");
  const auto sound_keys = keys_of(sound);
  EXPECT_TRUE(std::is_sorted(sound_keys.begin(), sound_keys.end()));
  EXPECT_EQ(serialize(ScreenSoundStats{ScreenSoundStopped{}}), R"({"идёт":false})");
}

TEST(ScreenShareRead, RequestInBothFormsAndItsRefusals) {
  ПросьбаПоказа expected{"id-1", "wss://sfu/rtc", "tok", "window:42", std::nullopt, 1920, 30, 6000000};
  const std::pair<const char*, std::string> cases[] = {
      {R"({"requestId":"id-1","url":"wss://sfu/rtc","token":"tok","sourceId":"window:42","maxSide":1920,"fps":30,)"
       R"("maxBitrate":6000000,"pageEpoch":3})",
       "ok"},
      {R"({"requestId":"id-1","url":"wss://sfu/rtc","token":"tok","sourceId":"window:42","windowPid":null,)"
       R"("maxSide":1920,"fps":30,"maxBitrate":6000000})",
       "ok"},
      {R"(["id-1","wss://sfu/rtc","tok","window:42",null,1920,30,6000000])", "ok"},
      {R"(["id-1","wss://sfu/rtc","tok","window:42",null,1920,30])",
       "invalid length 7, expected struct ПросьбаПоказа with 8 elements"},
      {R"(["id-1","wss://sfu/rtc","tok","window:42",null,1920,30,6000000,"x"])",
       "invalid length 9, expected fewer elements in array"},
      {R"([5,"u","t"])", "invalid type: integer `5`, expected a string"},
      {R"({"requestId":"id-1","url":"u","token":"t","sourceId":"s","maxSide":1920.5,"fps":30,"maxBitrate":1})",
       "invalid type: floating point `1920.5`, expected u32"},
      {R"({"requestId":"id-1","url":"u","token":"t","sourceId":"s","windowPid":-1,"maxSide":1,"fps":1,"maxBitrate":1})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"requestId":"id-1","url":"u","token":"t","sourceId":"s","windowPid":4294967296,"maxSide":1,"fps":1,"maxBitrate":1})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"requestId":"id-1","url":"u","token":"t","sourceId":"s","fps":1,"maxBitrate":1})",
       "missing field `maxSide`"},
      {R"({"url":"u"})", "missing field `requestId`"},
      {R"("x")", "invalid type: string \"x\", expected struct ПросьбаПоказа"},
  };
  for (const auto& [json, message] : cases) {
    auto r = ПросьбаПоказа::read(Json::parse(json));
    EXPECT_EQ(r ? std::string("ok") : r.error(), message) << json;
    if (r) {
      EXPECT_EQ(*r, expected);
    }
  }
  auto clamped_later = ПросьбаПоказа::read(
      Json::parse(R"(["id","u","t","s",7,100,0,100000000])"));  // the engine clamps, the reader does not
  ASSERT_TRUE(clamped_later);
  EXPECT_EQ(clamped_later->windowPid, 7U);
  EXPECT_EQ(clamped_later->maxSide, 100U);
  EXPECT_EQ(clamped_later->fps, 0U);
  EXPECT_EQ(clamped_later->maxBitrate, 100000000U);

  EXPECT_EQ(read_screen_viewer_action(Json("minimize")).value(), ScreenViewerAction::minimize);
  EXPECT_EQ(read_screen_viewer_action(Json("toggle_maximize")).value(), ScreenViewerAction::toggle_maximize);
  auto wrong_case = read_screen_viewer_action(Json("Minimize"));
  ASSERT_FALSE(wrong_case);
  EXPECT_EQ(wrong_case.error(),
            "unknown variant `Minimize`, expected one of `state`, `ready`, `minimize`, `toggle_maximize`, "
            "`start_dragging`");
}

}  // namespace
}  // namespace quorin::records
