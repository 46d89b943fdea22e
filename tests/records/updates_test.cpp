#include "records/updates.h"

#include <gtest/gtest.h>

namespace quorin::records {
namespace {

TEST(UpdatesWrite, StatusEventsAndDiagnosis) {
  UpdateStatus ready{1, 4, UpdatePhase::ready, "0.8.53", "Исправления", kMaxUpdatePackageBytes, 1000};
  const std::pair<std::string, const char*> cases[] = {
      {UpdateStatus{}.serialize(),
       R"({"controlVersion":1,"generation":0,"phase":"idle","version":null,"body":null,"downloadedBytes":0,"totalBytes":null})"},
      {UpdateStateEvent{9, ready}.serialize(),
       R"({"sequence":9,"status":{"controlVersion":1,"generation":4,"phase":"ready","version":"0.8.53",)"
       R"("body":"Исправления","downloadedBytes":268435456,"totalBytes":1000}})"},
      {serialize(DownloadEvent{download_event::Started{}}), R"({"event":"Started","data":{"contentLength":null}})"},
      {serialize(DownloadEvent{download_event::Started{5000}}), R"({"event":"Started","data":{"contentLength":5000}})"},
      {serialize(DownloadEvent{download_event::Progress{100}}), R"({"event":"Progress","data":{"chunkLength":100}})"},
      {serialize(DownloadEvent{download_event::Finished{}}), R"({"event":"Finished"})"},
      {Diagnosis{"quorin.example",
                 "0.8.52",
                 {{"Имя в адрес (DNS)", false, 12, "имя не разрешилось ни в один адрес", DiagnosisStepKind::other},
                  {"Соединение с портом 443 (HTTPS)", false, 4001, "Ошибка соединения (TimedOut; код ОС Some(110))",
                   DiagnosisStepKind::road},
                  {"Соединение с портом 80 (HTTP)", false, 3, "Ошибка соединения (ConnectionRefused; код ОС Some(111))",
                   DiagnosisStepKind::service}}}
           .serialize(),
       R"j({"host":"quorin.example","version":"0.8.52","layers":[)j"
       R"j({"name":"Имя в адрес (DNS)","ok":false,"ms":12,"detail":"имя не разрешилось ни в один адрес","род":"Иное"},)j"
       R"j({"name":"Соединение с портом 443 (HTTPS)","ok":false,"ms":4001,)j"
       R"j("detail":"Ошибка соединения (TimedOut; код ОС Some(110))","род":"Дорога"},)j"
       R"j({"name":"Соединение с портом 80 (HTTP)","ok":false,"ms":3,)j"
       R"j("detail":"Ошибка соединения (ConnectionRefused; код ОС Some(111))","род":"мы"}]})j"},
  };
  for (const auto& [written, expected] : cases) EXPECT_EQ(written, expected);
}

TEST(UpdatesPhases, NamesAndBusyPhases) {
  const std::tuple<UpdatePhase, const char*, bool> phases[] = {
      {UpdatePhase::idle, "idle", false},
      {UpdatePhase::downloading, "downloading", true},
      {UpdatePhase::verifying, "verifying", true},
      {UpdatePhase::ready, "ready", false},
      {UpdatePhase::paused, "paused", false},
      {UpdatePhase::download_failed, "download-failed", false},
      {UpdatePhase::installing, "installing", true},
      {UpdatePhase::installed, "installed", true},
      {UpdatePhase::install_unknown, "install-unknown", true},
  };
  for (const auto& [phase, name, busy] : phases) {
    EXPECT_EQ(name_of(phase), name);
    EXPECT_EQ(is_busy(phase), busy) << name;
  }
}

}  // namespace
}  // namespace quorin::records
