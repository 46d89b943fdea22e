#pragma once
// One command call from a page as the shell hands it to the program.
#include <map>
#include <optional>
#include <string>

#include "platform/shell/page_channel.h"
#include "platform/shell/responder.h"
#include "platform/shell/types.h"

namespace quorin::shell {

class App;

struct Invocation {
  std::string command;
  Body body;
  std::map<std::string, std::string> headers;
  std::string window;                   // label of the calling window; known from the page's channel, never sent
  std::string webview;                  // label of the calling webview (one webview per window here)
  std::optional<std::string> page_url;  // none when the page address could not be read
  bool local_page = false;              // the page came from the shell's own asset origin
  ScopeValues scope;                    // of the grants that admitted the call
  Responder responder;
  App* app = nullptr;    // the shell the call arrived at; command bodies act through it
  ChannelRoad channels;  // toward the calling page; the page's channel arguments push along it
};

}  // namespace quorin::shell
