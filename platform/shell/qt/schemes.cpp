#include <QBuffer>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

#include <string>

#include "platform/shell/policy_meta.h"
#include "platform/shell/qt/host.h"

namespace quorin::shell::qt {

namespace {

void answer(QWebEngineUrlRequestJob* job, const std::string& content_type, const Bytes& body) {
  auto* buffer = new QBuffer(job);
  buffer->setData(reinterpret_cast<const char*>(body.data()), static_cast<qsizetype>(body.size()));
  buffer->open(QIODevice::ReadOnly);
  job->reply(QByteArray::fromStdString(content_type), buffer);
}

bool reads(const QWebEngineUrlRequestJob* job) {
  return job->requestMethod() == "GET" || job->requestMethod() == "HEAD";
}

}  // namespace

void AssetScheme::requestStarted(QWebEngineUrlRequestJob* job) {
  if (!reads(job)) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  if (job->requestUrl().host() != "localhost" || job->requestUrl().port() != -1 || !spec_.assets) {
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
  auto stamp = job->requestHeaders().value("X-Quorin-Window");
  if (stamp.startsWith(secret_ + ":")) request.window_label = stamp.mid(secret_.size() + 1).toStdString();
  SchemeResponse response;
  try {
    response = handler_(request);
  } catch (...) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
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
