#include "room/name_lookup.h"

#include <memory>

namespace quorin::room {

void look_up_by_system(boost::asio::any_io_executor executor, std::string host, std::string port,
                       std::function<void(Endpoints)> found) {
  using boost::asio::ip::tcp;
  auto resolver = std::make_shared<tcp::resolver>(executor);
  resolver->async_resolve(
      host, port,
      [resolver, found = std::move(found)](boost::system::error_code ec, const tcp::resolver::results_type& results) {
        Endpoints endpoints;
        if (!ec) {
          for (const auto& entry : results) endpoints.push_back(entry.endpoint());
        }
        found(std::move(endpoints));
      });
}

}  // namespace quorin::room
