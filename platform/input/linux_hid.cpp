#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/input/hid_descriptor.h"
#include "platform/input/hid_platform.h"

namespace quorin::input::hid {

namespace {

constexpr const char* hid_class_guid = "{4d1e55b2-f16f-11cf-88cb-001111000030}";
constexpr std::size_t max_descriptor_bytes = HID_MAX_DESCRIPTOR_SIZE;

struct Known {
  std::string devnode;
  DeviceInfo info;
  std::vector<std::uint8_t> descriptor;
  std::optional<std::string> product;
  bool prepend_id = false;  // the device sends no report ids
  int fd = -1;
};

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::optional<std::vector<std::uint8_t>> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  char c;
  while (bytes.size() <= max_descriptor_bytes && in.get(c)) bytes.push_back(static_cast<std::uint8_t>(c));
  if (bytes.empty() || bytes.size() > max_descriptor_bytes) return std::nullopt;
  return bytes;
}

class LinuxHid final : public HidPlatform {
 public:
  ~LinuxHid() override {
    for (auto& [handle, known] : devices_) {
      if (known.fd >= 0) close(known.fd);
    }
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
    if (posts_fd_ >= 0) close(posts_fd_);
    if (timer_fd_ >= 0) close(timer_fd_);
  }

  bool start() {
    udev_ = udev_new();
    posts_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    timer_fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (!udev_ || posts_fd_ < 0) return false;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_) {
      udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr);
      if (udev_monitor_enable_receiving(monitor_) < 0) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
      }
    }
    std::lock_guard lock(mutex_);
    enumerate();
    return true;
  }

  std::vector<DeviceHandle> list_devices() override {
    std::lock_guard lock(mutex_);
    std::vector<DeviceHandle> handles;
    for (const auto& [handle, known] : devices_) handles.push_back(handle);
    return handles;
  }

  std::optional<DeviceInfo> device_info(DeviceHandle device) override {
    std::lock_guard lock(mutex_);
    auto found = devices_.find(device);
    if (found == devices_.end()) return std::nullopt;
    return found->second.info;
  }

  std::optional<std::vector<std::uint8_t>> report_descriptor(DeviceHandle device) override {
    std::lock_guard lock(mutex_);
    auto found = devices_.find(device);
    if (found == devices_.end()) return std::nullopt;
    return found->second.descriptor;
  }

  std::optional<std::string> product_string(const std::string& path) override {
    std::lock_guard lock(mutex_);
    for (const auto& [handle, known] : devices_) {
      if (known.info.path == path) return known.product;
    }
    return std::nullopt;
  }

  bool arm(bool on) override {
    std::lock_guard lock(mutex_);
    armed_ = on;
    if (!on) {
      for (auto& [handle, known] : devices_) close_fd(known);
    }
    return true;
  }

  // Only a game controller's node is ever opened, and only for reading its reports.
  bool open_reports(DeviceHandle device) override {
    std::lock_guard lock(mutex_);
    auto found = devices_.find(device);
    if (!armed_ || found == devices_.end()) return false;
    Known& known = found->second;
    if (known.fd >= 0) return true;
    auto usage = known.info.usage;
    if (known.info.usage_page != generic_desktop_page || (usage != 4 && usage != 5 && usage != 8)) return false;
    known.fd = ::open(known.devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (known.fd < 0) return false;
    hidraw_devinfo info{};
    if (ioctl(known.fd, HIDIOCGRAWINFO, &info) < 0) {
      close_fd(known);
      return false;
    }
    return true;
  }

  void close_reports(DeviceHandle device) override {
    std::lock_guard lock(mutex_);
    if (auto found = devices_.find(device); found != devices_.end()) close_fd(found->second);
  }

  std::uint32_t tick_ms() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
  }

  Wake wait(bool batching) override {
    bool timed = false;
    if (batching && timer_fd_ >= 0) {
      itimerspec due{};
      due.it_value.tv_nsec = std::chrono::nanoseconds(batch_interval).count();
      timed = timerfd_settime(timer_fd_, 0, &due, nullptr) == 0;
    }
    for (;;) {
      std::vector<pollfd> fds{{posts_fd_, POLLIN, 0}};
      if (monitor_) fds.push_back({udev_monitor_get_fd(monitor_), POLLIN, 0});
      std::size_t first_input = fds.size();
      if (batching) {
        if (timed) fds.push_back({timer_fd_, POLLIN, 0});
      } else {
        std::lock_guard lock(mutex_);
        for (const auto& [handle, known] : devices_) {
          if (known.fd >= 0) fds.push_back({known.fd, POLLIN, 0});
        }
      }
      int timeout = batching && !timed ? static_cast<int>(batch_interval.count()) : -1;
      int ready = poll(fds.data(), fds.size(), timeout);
      if (ready < 0) continue;
      if (ready == 0) return Wake::timer;
      if (fds[0].revents) {
        std::uint64_t count;
        (void)!read(posts_fd_, &count, sizeof count);
        return Wake::posted;
      }
      if (monitor_ && fds[1].revents && receive_change()) return Wake::device_change;
      for (std::size_t i = first_input; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        if (batching) {
          std::uint64_t expirations;
          (void)!read(timer_fd_, &expirations, sizeof expirations);
          return Wake::timer;
        }
        return Wake::input;
      }
    }
  }

  std::optional<Report> read_report() override {
    auto batch = read_batch(1);
    if (batch.empty()) return std::nullopt;
    return std::move(batch.front());
  }

  std::vector<Report> read_batch(std::size_t limit) override {
    std::lock_guard lock(mutex_);
    std::vector<Report> batch;
    for (auto& [handle, known] : devices_) {
      while (known.fd >= 0 && batch.size() < limit) {
        std::vector<std::uint8_t> bytes(max_report_bytes);
        std::size_t skip = known.prepend_id ? 1 : 0;
        ssize_t got = ::read(known.fd, bytes.data() + skip, bytes.size() - skip);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) break;
        if (got <= 0) {
          close_fd(known);  // the device went away; its removal follows from udev
          break;
        }
        bytes.resize(static_cast<std::size_t>(got) + skip);
        batch.push_back({handle, std::move(bytes)});
      }
    }
    return batch;
  }

  std::vector<DeviceChange> take_device_changes() override {
    std::lock_guard lock(mutex_);
    return std::exchange(changes_, {});
  }

  void post(std::uint32_t message) override {
    {
      std::lock_guard lock(mutex_);
      posts_.push_back(message);
    }
    std::uint64_t one = 1;
    (void)!write(posts_fd_, &one, sizeof one);
  }

  std::vector<std::uint32_t> take_posts() override {
    std::lock_guard lock(mutex_);
    return std::exchange(posts_, {});
  }

 private:
  static void close_fd(Known& known) {
    if (known.fd >= 0) close(known.fd);
    known.fd = -1;
  }

  void enumerate() {
    udev_enumerate* listing = udev_enumerate_new(udev_);
    if (!listing) return;
    udev_enumerate_add_match_subsystem(listing, "hidraw");
    udev_enumerate_scan_devices(listing);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(listing)) {
      if (udev_device* node = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry))) {
        add(node);
        udev_device_unref(node);
      }
    }
    udev_enumerate_unref(listing);
  }

  bool receive_change() {
    udev_device* node = udev_monitor_receive_device(monitor_);
    if (!node) return false;
    std::lock_guard lock(mutex_);
    std::string action = udev_device_get_action(node) ? udev_device_get_action(node) : "";
    bool changed = false;
    if (action == "add") {
      changed = add(node);
    } else if (action == "remove") {
      const char* devnode = udev_device_get_devnode(node);
      for (auto it = devices_.begin(); devnode && it != devices_.end(); ++it) {
        if (it->second.devnode != devnode) continue;
        changes_.push_back({false, it->first, it->second.info.path});
        close_fd(it->second);
        devices_.erase(it);
        changed = true;
        break;
      }
    }
    udev_device_unref(node);
    return changed;
  }

  // Everything is read from udev and sysfs: the node itself is not opened here.
  bool add(udev_device* node) {
    const char* devnode = udev_device_get_devnode(node);
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(node, "hid", nullptr);
    if (!devnode || !hid) return false;
    const char* id = udev_device_get_property_value(hid, "HID_ID");
    unsigned bus = 0, vendor = 0, product = 0;
    if (!id || std::sscanf(id, "%x:%x:%x", &bus, &vendor, &product) != 3) return false;
    const char* hid_syspath = udev_device_get_syspath(hid);
    if (!hid_syspath) return false;
    auto descriptor = read_file(std::string(hid_syspath) + "/report_descriptor");
    if (!descriptor) return false;
    auto parsed = parse_descriptor(*descriptor);
    if (!parsed) return false;
    // The interface above the HID node keeps its place in sysfs when the device is plugged again.
    udev_device* interface = udev_device_get_parent(hid);
    const char* stable = interface ? udev_device_get_syspath(interface) : hid_syspath;
    char ids[32];
    std::snprintf(ids, sizeof ids, "vid_%04x&pid_%04x", vendor & 0xFFFF, product & 0xFFFF);
    Known known;
    known.devnode = devnode;
    known.info = {static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(product), parsed->usage_page,
                  parsed->usage, lower("hid#" + std::string(ids) + "#" + stable + "#" + hid_class_guid)};
    known.descriptor = std::move(*descriptor);
    known.prepend_id = parsed->report_ids.size() == 1 && parsed->report_ids.front() == 0;
    if (const char* name = udev_device_get_property_value(hid, "HID_NAME")) known.product = name;
    DeviceHandle handle = next_++;
    changes_.push_back({true, handle, known.info.path});
    devices_.emplace(handle, std::move(known));
    return true;
  }

  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  int posts_fd_ = -1;
  int timer_fd_ = -1;
  std::mutex mutex_;
  std::map<DeviceHandle, Known> devices_;
  DeviceHandle next_ = 1;
  bool armed_ = false;
  std::vector<DeviceChange> changes_;
  std::vector<std::uint32_t> posts_;
};

}  // namespace

std::unique_ptr<HidPlatform> linux_hid_platform() {
  auto platform = std::make_unique<LinuxHid>();
  if (!platform->start()) return nullptr;
  return platform;
}

}  // namespace quorin::input::hid
