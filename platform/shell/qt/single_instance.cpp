/*
 * Lets a second start hand its arguments and folder to the instance already running.
 * take_single_instance first tries to connect to a local socket named after the program and the
 * user; if something answers, it sends one line of JSON and returns false. Otherwise it listens on
 * that name itself, gathers what each later connection sends, and second_start_arrived parses it
 * for the program's hook.
 */
#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

#include "platform/shell/qt/host.h"

namespace quorin::shell::qt {

namespace {

// 1048576 bytes: a connection that sends more without a newline is finished there, and its bytes
// are parsed as they stand.
constexpr qint64 hand_over_limit = 1 << 20;
constexpr int hand_over_wait_ms = 2000;

// The user's number keeps two users of one machine apart: "app" for user 1000 gives "app-1000".
QString server_name(const std::string& identifier) {
  return QString::fromStdString(identifier) + "-" + QString::number(getuid());
}

}  // namespace

// False when another instance runs: this start's arguments and folder have been handed to it.
bool Host::take_single_instance() {
  const QString name = server_name(spec_.identifier);
  {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(500)) {
      Json args = Json::array();
      for (const auto& argument : QCoreApplication::arguments()) args.push_back(argument.toStdString());
      Json message{{"args", args}, {"cwd", QDir::currentPath().toStdString()}};
      // Compact JSON escapes newlines inside strings, so the first raw newline marks the end of
      // the message.
      socket.write(QByteArray::fromStdString(message.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"));
      socket.waitForBytesWritten(hand_over_wait_ms);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(hand_over_wait_ms);
      return false;
    }
  }
  server_ = new QLocalServer(context_.get());
  // Set before listen, which creates the socket with these access rights.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name)) {
    // Nobody answered, so the socket file is left over from a run that ended without cleaning up.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
      std::fprintf(stderr, "[окно] единственный экземпляр недоступен: %s\n",
                   server_->errorString().toStdString().c_str());
      // The program still starts; later starts just cannot reach it.
      return true;
    }
  }
  QObject::connect(server_, &QLocalServer::newConnection, server_, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      auto* received = new QByteArray();
      // Runs once per socket: disconnect() cuts its signals before the buffer is freed, and the
      // message is copied out first.
      auto finish = [this, socket, received] {
        if (!received) return;
        QByteArray message = *received;
        received->clear();
        socket->disconnect();
        socket->deleteLater();
        delete received;
        second_start_arrived(message);
      };
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, received, finish] {
        received->append(socket->readAll());
        if (received->contains('\n') || received->size() > hand_over_limit) finish();
      });
      QObject::connect(socket, &QLocalSocket::disconnected, socket, finish);
      // A silent sender is cut off after two seconds; abort reports a disconnect, so finish still
      // runs with whatever came.
      QTimer::singleShot(hand_over_wait_ms, socket, [socket] { socket->abort(); });
    }
  });
  return true;
}

void Host::second_start_arrived(const QByteArray& message) {
  auto parsed = Json::parse(message.toStdString(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return;
  SecondStart start;
  if (auto args = parsed.find("args"); args != parsed.end() && args->is_array()) {
    for (const auto& argument : *args) {
      if (argument.is_string()) start.args.push_back(argument.get<std::string>());
    }
  }
  if (auto cwd = parsed.find("cwd"); cwd != parsed.end() && cwd->is_string()) start.cwd = cwd->get<std::string>();
  if (spec_.second_start) spec_.second_start(*this, start);
}

}  // namespace quorin::shell::qt
