#include "platform/shell/qt/qt_shell.h"
#include "src/app/startup.h"

namespace {

std::expected<std::unique_ptr<quorin::shell::Shell>, std::string> qt_shell(quorin::shell::ShellSpec spec, int argc,
                                                                           char** argv) {
  auto shell = quorin::shell::qt::build_shell(std::move(spec), argc, argv);
  if (!shell) return std::unexpected(shell.error());
  return std::unique_ptr<quorin::shell::Shell>(std::move(*shell));
}

}  // namespace

int main(int argc, char** argv) {
  return quorin::startup::run(argc, argv, quorin::startup::build_context_on_large_stack, qt_shell);
}
