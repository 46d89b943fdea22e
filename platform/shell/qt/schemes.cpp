/*
 * Answers page requests for the shell's own scheme and for the program's custom schemes.
 * AssetScheme turns away methods other than GET and HEAD, then replies with a held binary message,
 * taken from the host by window label and key, or with an asset from the spec, whose HTML first
 * gets a policy written in when the asset carries one. CustomScheme runs the program's handler and
 * maps the returned status to a reply or an engine error. Both learn the asking window from the
 * header that RequestStamp sets, so its format and window_of must change together.
 */
#include <QBuffer>
#include <QIODevice>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "platform/shell/policy_meta.h"
#include "platform/shell/qt/host.h"
#include "platform/shell/spent_bytes.h"

namespace quorin::shell::qt {

namespace {

void answer(QWebEngineUrlRequestJob* job, const std::string& content_type, const Bytes& body) {
  // The job owns the buffer, which must outlive this call because the engine reads it later;
  // setData copies the bytes, so the caller's body may go at once.
  auto* buffer = new QBuffer(job);
  buffer->setData(reinterpret_cast<const char*>(body.data()), static_cast<qsizetype>(body.size()));
  buffer->open(QIODevice::ReadOnly);
  job->reply(QByteArray::fromStdString(content_type), buffer);
}

bool reads(const QWebEngineUrlRequestJob* job) {
  return job->requestMethod() == "GET" || job->requestMethod() == "HEAD";
}

// Reads out a held message without copying it; the message goes with the job.
class HeldBody final : public QIODevice {
 public:
  HeldBody(Bytes bytes, QObject* parent) : QIODevice(parent), bytes_(std::move(bytes)) { open(ReadOnly | Unbuffered); }
  // The page has its copy: the next message of this size is written over these bytes.
  ~HeldBody() override { give_back(std::move(bytes_)); }
  bool isSequential() const override { return false; }
  qint64 size() const override { return static_cast<qint64>(bytes_.size()); }

 protected:
  qint64 readData(char* data, qint64 most) override {
    const auto at = static_cast<std::size_t>(pos());
    // The inner min keeps the subtraction from wrapping when the position lies past the end. With
    // 10 bytes, position 8 and room for 16, the count is 2.
    const auto count =
        std::min<std::size_t>(static_cast<std::size_t>(most), bytes_.size() - std::min(at, bytes_.size()));
    if (count > 0) std::memcpy(data, bytes_.data() + at, count);
    return static_cast<qint64>(count);
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  Bytes bytes_;
};

std::string window_of(const QWebEngineUrlRequestJob* job, const QByteArray& secret) {
  // The header holds the secret, a colon and the label: "k:main" with the secret "k" gives "main".
  // A missing or different secret gives an empty label.
  auto stamp = job->requestHeaders().value("X-Quorin-Window");
  return stamp.startsWith(secret + ":") ? stamp.mid(secret.size() + 1).toStdString() : std::string();
}

}  // namespace

void AssetScheme::answer_held(QWebEngineUrlRequestJob* job) {
  // The caller has checked the prefix; on a path shorter than it, substr would throw.
  const auto key_text = job->requestUrl().path().toStdString().substr(kHeldMessagePath.size());
  std::uint64_t key = 0;
  const auto [end, error] = std::from_chars(key_text.data(), key_text.data() + key_text.size(), key);
  const auto label = window_of(job, secret_);
  std::optional<Bytes> held;
  // The whole rest of the path must be one number: "12x" stops before its end, and an empty or
  // overflowing text sets the error.
  if (error == std::errc() && end == key_text.data() + key_text.size() && !label.empty())
    held = host_.take_held(label, key);
  if (!held) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  job->reply("application/octet-stream", new HeldBody(std::move(*held), job));
}

void AssetScheme::requestStarted(QWebEngineUrlRequestJob* job) {
  if (!reads(job)) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const bool own_host = job->requestUrl().host() == "localhost" && job->requestUrl().port() == -1;
  if (own_host &&
      job->requestUrl().path().startsWith(QLatin1String(kHeldMessagePath.data(), kHeldMessagePath.size()))) {
    answer_held(job);
    return;
  }
  if (!own_host || !spec_.assets) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto found = spec_.assets(job->requestUrl().path(QUrl::FullyEncoded).toStdString());
  if (!found) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  std::string content_type = found->content_type;
  if (found->content_security_policy) {
    // This view points into the body that assign overwrites below, so the new page is built apart
    // first.
    std::string_view html(reinterpret_cast<const char*>(found->body.data()), found->body.size());
    auto page = with_policy_meta(html, *found->content_security_policy);
    found->body.assign(page.begin(), page.end());
    // The policy pushes the page's own charset declaration past the engine's prescan window.
    if (content_type.find("charset") == std::string::npos) content_type += ";charset=utf-8";
  }
  answer(job, content_type, found->body);
}

void CustomScheme::requestStarted(QWebEngineUrlRequestJob* job) {
  SchemeRequest request;
  request.url = job->requestUrl().toString(QUrl::FullyEncoded).toStdString();
  request.method = job->requestMethod().toStdString();
  request.window_label = window_of(job, secret_);
  SchemeResponse response;
  // An exception from the program's handler must not run on into Qt, so it becomes a failed
  // request.
  try {
    response = handler_(request);
  } catch (...) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  // The engine gets an error code in place of a status: 301 and 500 both end as RequestFailed and
  // their bodies are dropped. Within 200 to 299 the exact status is not passed on.
  if (response.status == 404) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
  } else if (response.status == 403) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
  } else if (response.status < 200 || response.status >= 300) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
  } else {
    answer(job, response.content_type, response.body);
  }
}

}  // namespace quorin::shell::qt
