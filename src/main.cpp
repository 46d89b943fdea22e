#include "platform/shell/qt/qt_shell.h"
#include "src/lib/startup.h"

int main(int argc, char** argv) {
  return quorin::startup::run(argc, argv, quorin::startup::build_context_on_large_stack, quorin::shell::qt::build_shell);
}
